#include "Unit_SessionRules.h"

#include "records/Unit_DateTimeValue.h"
#include "json/Unit_JsonValue.h"

#include <QUrl>

bool CountdownStep(int& aCountdown) {
    if (aCountdown < 0)
        return false;
    --aCountdown;
    return aCountdown == -1;
}

qint64 SecondsRemaining(TDateTime aExpiryUtc, const QDateTime& aNowUtc) {
    const QDateTime local = DateTimeToQDateTime(aExpiryUtc);
    const QDateTime expiry(local.date(), local.time(), Qt::UTC);
    // msecsTo truncates toward zero when divided, as the Windows version's whole-second difference does.
    return aNowUtc.msecsTo(expiry) / 1000;
}

TTokenCheck TokenCheckBeforeRefresh(TDateTime aExpiryUtc, const QDateTime& aNowUtc) {
    return aExpiryUtc > 0 && SecondsRemaining(aExpiryUtc, aNowUtc) < 300 ? TTokenCheck::eRefresh
                                                                         : TTokenCheck::eNothing;
}

TTokenCheck TokenCheckAfterRefresh(TDateTime aExpiryUtc, const QDateTime& aNowUtc) {
    if (aExpiryUtc <= 0)
        return TTokenCheck::eSignOut;
    const qint64 remaining = SecondsRemaining(aExpiryUtc, aNowUtc);
    if (remaining < 60)
        return TTokenCheck::eSignOut;
    return remaining > 300 ? TTokenCheck::eReload : TTokenCheck::eNothing;
}

int ScheduledListCountdown(bool aSignedIn, int aSeconds, int aCurrent, bool aAnyRemoteEnabled) {
    if (!aSignedIn)
        return -1;
    if (aSeconds != 0)
        return aSeconds;
    if (aCurrent <= 10)
        return aCurrent;
    return aAnyRemoteEnabled ? 10 : std::min(aCurrent, 30);
}

TListAnswerOutcome ListAnswerPolicy(int aErrorCounter, bool aValid, TLumedraStateEnum aState) {
    TListAnswerOutcome outcome;
    outcome.mErrorCounter = aValid ? 0 : aErrorCounter + 1;
    // An error or no answer is no list: applied as an empty one, it emptied the window a minute after
    // the cloud stopped answering. The last list stays; the third failure in a row says the connection
    // is lost.
    outcome.mApply = aValid;
    outcome.mState = aState;
    if (!aValid && outcome.mErrorCounter <= 2)
        return outcome;
    outcome.mStateChanged = true;
    if (aValid)
        outcome.mState = eLumedraStateOK;
    else if (aState != eLumedraStateNeverOk)
        outcome.mState = eLumedraStateNotOk;
    return outcome;
}

std::optional<QString> ApiBaseUrlOf(const QString& aHost) {
    QString base = aHost.trimmed();
    if (base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        base = QStringLiteral("https://") + base.mid(8);
    else if (base.contains(QLatin1String("://")))
        return std::nullopt;
    else
        base.prepend(QLatin1String("https://"));
    if (!base.endsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    return base;
}

QString QueryValue(const QString& aValue) {
    return QString::fromLatin1(QUrl::toPercentEncoding(aValue));
}
