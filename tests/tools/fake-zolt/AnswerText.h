#pragma once

#include "Unit_FakeLocalSources.h"

// An answer of the fake local sources as a test compares it: the result's JSON text, or the error.
inline QString ResultText(const TFakeLocalSources::TAnswer& aAnswer) {
    return aAnswer.Error.isEmpty() && aAnswer.Result ? aAnswer.Result->toText()
                                                     : QStringLiteral("error: ") + aAnswer.Error;
}
