/*
 * Tests the pure session rules with fixed inputs and no timers or network. It covers a countdown
 * step that fires once its counter runs out, and the token action chosen from the time left before
 * expiry, both before and after a refresh. It also covers the list countdown to schedule, how a
 * run of list answers moves the error counter and state, and how a host becomes an https API base
 * address.
 */
#include "Unit_SessionRules.h"

#include "QtPrinters.h"

#include "records/Unit_DateTimeValue.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionRules, ACountdownOfNFiresOnTickNPlusOne) {
    // For each start, stepping stops at the first fire. A start of 2 must fire on tick 3, and a
    // start of 0 on tick 1, leaving the counter at -1 in every case.
    for (int start : {0, 1, 2, 30}) {
        int countdown = start;
        int firedOn = 0;
        for (int tick = 1; tick <= 40 && firedOn == 0; ++tick)
            if (CountdownStep(countdown))
                firedOn = tick;
        EXPECT_EQ(firedOn, start + 1) << start;
        EXPECT_EQ(countdown, -1);
    }
    // A counter of -1 is switched off: stepping it never fires and never changes it.
    int off = -1;
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_FALSE(CountdownStep(off));
    EXPECT_EQ(off, -1);
}

TEST(SessionRules, TokenCheck) {
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 0, 0), Qt::UTC);
    // The expiry is now plus aSeconds. It is rebuilt from date and time alone, which drops the UTC
    // spec, before DateTimeFromQDateTime converts it into the form the rules take.
    auto expiryIn = [&](qint64 aSeconds) {
        const QDateTime at = now.addSecs(aSeconds);
        return DateTimeFromQDateTime(QDateTime(at.date(), at.time()));
    };
    struct Case {
        qint64 mSeconds;
        TTokenCheck mBefore;
        TTokenCheck mAfter;
    };
    // 300 s is the boundary. Before a refresh, under 300 s left (even an expiry already past) asks
    // for a refresh. After a refresh, over 300 s asks for a reload, 60 to 300 s does nothing, and
    // under 60 s signs out.
    const Case cases[] = {
        {3600, TTokenCheck::eNothing, TTokenCheck::eReload},
        {301, TTokenCheck::eNothing, TTokenCheck::eReload},
        {300, TTokenCheck::eNothing, TTokenCheck::eNothing}, // exactly 300 does nothing either way
        {299, TTokenCheck::eRefresh, TTokenCheck::eNothing},
        {60, TTokenCheck::eRefresh, TTokenCheck::eNothing},
        {59, TTokenCheck::eRefresh, TTokenCheck::eSignOut},
        {-10, TTokenCheck::eRefresh, TTokenCheck::eSignOut},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TokenCheckBeforeRefresh(expiryIn(c.mSeconds), now), c.mBefore) << c.mSeconds;
        EXPECT_EQ(TokenCheckAfterRefresh(expiryIn(c.mSeconds), now), c.mAfter) << c.mSeconds;
    }
    // An expiry of 0 means none is known, and the two rules treat it oppositely.
    EXPECT_EQ(TokenCheckBeforeRefresh(0, now), TTokenCheck::eNothing)
        << "no expiry known: nothing to refresh";
    EXPECT_EQ(TokenCheckAfterRefresh(0, now), TTokenCheck::eSignOut);
}

TEST(SessionRules, ListSchedule) {
    struct Case {
        bool mSignedIn;
        int mSeconds;
        int mCurrent;
        bool mRemote;
        int mExpected;
    };
    // When signed out the result is -1. A positive mSeconds is taken as it is. With 0 seconds the
    // current countdown is capped at 30, or at 10 when mRemote; for example, 45 gives 30 and
    // remote 11 gives 10. A current of -1 stays -1.
    const Case cases[] = {
        {false, 2, 30, false, -1}, {true, 2, 30, false, 2}, {true, 0, 30, false, 30},
        {true, 0, 45, false, 30},  {true, 0, 30, true, 10}, {true, 0, 11, true, 10},
        {true, 0, 10, true, 10},   {true, 0, 5, true, 5},   {true, 0, -1, true, -1},
        {true, 0, -1, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScheduledListCountdown(c.mSignedIn, c.mSeconds, c.mCurrent, c.mRemote), c.mExpected)
            << c.mSignedIn << ' ' << c.mSeconds << ' ' << c.mCurrent << ' ' << c.mRemote;
}

TEST(SessionRules, PeriodicListAnswersOverASequence) {
    struct Step {
        bool mValid;
        bool mApply;
        TLumedraStateEnum mState;
    };
    // Never OK yet: failures keep "never"; a good answer makes it OK; then the third failure in a row
    // says not OK. A failed answer is never applied: it used to empty the list from the third on.
    const Step steps[] = {
        {false, false, eLumedraStateNeverOk}, {false, false, eLumedraStateNeverOk},
        {false, false, eLumedraStateNeverOk}, {true, true, eLumedraStateOK},
        {false, false, eLumedraStateOK},      {false, false, eLumedraStateOK},
        {false, false, eLumedraStateNotOk},   {false, false, eLumedraStateNotOk},
        {true, true, eLumedraStateOK},
    };
    // Counter and state carry from one answer to the next, so each row's expectation depends on
    // all earlier rows. After the good answer at index 3, failures at indexes 4 and 5 keep OK and
    // the one at 6 turns it to NotOk.
    int counter = 0;
    TLumedraStateEnum state = eLumedraStateNeverOk;
    int index = 0;
    for (const auto& step : steps) {
        const TListAnswerOutcome outcome = ListAnswerPolicy(counter, step.mValid, state);
        EXPECT_EQ(outcome.mApply, step.mApply) << index;
        EXPECT_EQ(outcome.mState, step.mState) << index;
        counter = outcome.mErrorCounter;
        state = outcome.mState;
        ++index;
    }
}

TEST(SessionRules, BaseAddresses) {
    struct Case {
        const char* mHost;
        const char* mBase; // nullptr: refused
    };
    const Case cases[] = {
        {"api.example.com", "https://api.example.com/"},
        {"https://api.example.com/", "https://api.example.com/"},
        {"HTTPS://api.example.com/v1", "https://api.example.com/v1/"},
        {"127.0.0.1:4443/api", "https://127.0.0.1:4443/api/"},
        {"http://api.example.com/", nullptr},
        {"ftp://api.example.com/", nullptr},
    };
    for (const auto& c : cases) {
        const auto base = ApiBaseUrlOf(QString::fromLatin1(c.mHost));
        if (c.mBase)
            EXPECT_EQ(base.value_or(QStringLiteral("<refused>")), QString::fromLatin1(c.mBase)) << c.mHost;
        else
            EXPECT_FALSE(base.has_value()) << c.mHost;
    }
    // Reserved characters such as : / ? = & { } are percent-encoded, while letters, digits and -
    // stay as they are.
    EXPECT_EQ(QueryValue(QStringLiteral("https://x/?a=1&b=2")),
              QStringLiteral("https%3A%2F%2Fx%2F%3Fa%3D1%26b%3D2"));
    EXPECT_EQ(QueryValue(QStringLiteral("{G-1}")), QStringLiteral("%7BG-1%7D"));
}

} // namespace
