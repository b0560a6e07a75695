#pragma once

#include "records/Unit_ConfigurationTypes.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// The session's rules as plain functions, so that their tables are tested on their own: countdowns,
// the token check, the list schedule, the answer policy of the periodic list and the base addresses.

// One tick of a countdown: 0 or more counts down, and the step from 0 to -1 fires; -1 stays off.
bool CountdownStep(int& aCountdown);

enum class TTokenCheck { eNothing, eRefresh, eSignOut, eReload };
// Seconds from aNowUtc to the expiry (a UTC day count; 0 or less: none known), truncated toward zero.
qint64 SecondsRemaining(TDateTime aExpiryUtc, const QDateTime& aNowUtc);
// Before a refresh: refresh when an expiry is known and fewer than 300 seconds remain.
TTokenCheck TokenCheckBeforeRefresh(TDateTime aExpiryUtc, const QDateTime& aNowUtc);
// After it: sign out without an expiry or under 60 seconds, reload above 300, else nothing.
TTokenCheck TokenCheckAfterRefresh(TDateTime aExpiryUtc, const QDateTime& aNowUtc);

// The list countdown after a re-arm with aSeconds (0: the periodic rule).
int ScheduledListCountdown(bool aSignedIn, int aSeconds, int aCurrent, bool aAnyRemoteEnabled);

// What the answer of a periodic list request does.
struct TListAnswerOutcome {
    bool mApply = false; // read and apply the answer; a failed one never is
    int mErrorCounter = 0;
    TLumedraStateEnum mState = eLumedraStateNeverOk;
    bool mStateChanged = false;
};
// aValid: the answer is a JSON object with an InfoRecords array.
TListAnswerOutcome ListAnswerPolicy(int aErrorCounter, bool aValid, TLumedraStateEnum aState);

// The web API's base from a host: "https://" put in front when there is no scheme (a prefix in any
// letter case is accepted), a "/" at the end; nothing for any other scheme.
std::optional<QString> ApiBaseUrlOf(const QString& aHost);
// A query value as it must travel: percent-encoded.
QString QueryValue(const QString& aValue);
