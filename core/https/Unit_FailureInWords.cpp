#include "Unit_FailureInWords.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

namespace {

struct TPlainStatus {
    const char* mStatus;
    const char* mWords;
};
const TPlainStatus kPlainStatuses[] = {
    {"NameResolutionFailure", "The server's name could not be found"},
    {"ConnectFailure", "The server could not be reached"},
    {"ConnectionClosed", "The connection was closed before the answer came"},
    {"ReceiveFailure", "The connection broke off"},
    {"SendFailure", "The connection broke off"},
    {"KeepAliveFailure", "The connection broke off"},
    {"TrustFailure", "The server's certificate was not accepted"},
    {"SecureChannelFailure", "No secure connection could be made"},
    {"Connect timeout", "The server did not answer in time"},
    {"Timeout", "The server did not answer in time"},
};

} // namespace

QString MessageOfJsonBody(const QString& aBody) {
    const auto body = ParseJson(aBody);
    if (!body || !body->isObject())
        return QString();
    for (const char16_t* name : {u"Exception", u"Message", u"message", u"error_description", u"error"}) {
        const QString text = ReadJsonString(*body, name).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QString StatusInWords(const QString& aStatusName) {
    for (const TPlainStatus& status : kPlainStatuses)
        if (aStatusName == QLatin1String(status.mStatus))
            return QString::fromLatin1(status.mWords);
    return QString();
}

bool LooksLikeMarkup(const QString& aText) {
    const QString text = aText.trimmed();
    return text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('[')) ||
           text.startsWith(QLatin1Char('<'));
}

TCallFailure CallFailureOf(const THttpsWithCertCheckResponse& aResponse) {
    return TCallFailure{aResponse.ResponseBody, aResponse.ResponseStatus, aResponse.ResponseCode,
                        THttpsWithCertCheck::ResponseCodeText(aResponse.ResponseCode)};
}

TCallOutcome OutcomeOf(const TCallFailure& aFailure) {
    if (aFailure.Status != 0)
        return TCallOutcome::eAnswered;
    switch (aFailure.State) {
    case eHttpsWithCertCheckResponseStatusNameResolutionFailure:
    case eHttpsWithCertCheckResponseStatusProxyNameResolutionFailure:
    case eHttpsWithCertCheckResponseStatusConnectFailure:
    case eHttpsWithCertCheckResponseStatusTrustFailure:
        return TCallOutcome::eNotSent;
    default:
        return TCallOutcome::eUnknown;
    }
}

QString CallFailureLogText(const TCallFailure& aFailure) {
    return aFailure.Body + QStringLiteral(" (Status=") +
           HttpsWithCertCheckResponseStatusName(aFailure.State) + QStringLiteral(", Code=") +
           aFailure.Phrase + QLatin1Char(')');
}

QString CallFailureInWords(const TCallFailure& aFailure) {
    if (const QString message = MessageOfJsonBody(aFailure.Body); !message.isEmpty())
        return message;
    if (const QString words = StatusInWords(HttpsWithCertCheckResponseStatusName(aFailure.State));
        !words.isEmpty())
        return words;
    if (!aFailure.Phrase.isEmpty())
        return aFailure.Phrase;
    if (!aFailure.Body.trimmed().isEmpty() && !LooksLikeMarkup(aFailure.Body))
        return aFailure.Body.trimmed();
    return QString();
}
