#pragma once

// A call's outcome by its name in GoogleTest's messages: a scoped enumeration has no printer of its own
// there, and a failing row showed it as "4-byte object <02-00 00-00>".

#include "https/Unit_FailureInWords.h"

#include <ostream>

inline void PrintTo(TCallOutcome aOutcome, std::ostream* aStream) {
    switch (aOutcome) {
    case TCallOutcome::eAnswered:
        *aStream << "eAnswered";
        return;
    case TCallOutcome::eNotSent:
        *aStream << "eNotSent";
        return;
    case TCallOutcome::eUnknown:
        *aStream << "eUnknown";
        return;
    }
    *aStream << "TCallOutcome(" << static_cast<int>(aOutcome) << ')';
}
