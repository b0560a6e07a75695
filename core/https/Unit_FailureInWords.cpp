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

std::optional<TCallErrorParts> SplitCallError(const QString& aCallError) {
    static const QString statusMark = QStringLiteral(" (Status=");
    static const QString codeMark = QStringLiteral(", Code=");
    const qsizetype statusAt = aCallError.lastIndexOf(statusMark);
    if (statusAt < 0 || !aCallError.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QString tail =
        aCallError.mid(statusAt + statusMark.size(), aCallError.size() - statusAt - statusMark.size() - 1);
    const qsizetype codeAt = tail.lastIndexOf(codeMark);
    return TCallErrorParts{aCallError.left(statusAt), codeAt < 0 ? tail : tail.left(codeAt),
                           codeAt < 0 ? QString() : tail.mid(codeAt + codeMark.size()).trimmed()};
}

QString CallErrorInWords(const QString& aCallError) {
    const auto parts = SplitCallError(aCallError);
    if (!parts) {
        // Not a call's error text: an exception's own message.
        if (const QString message = MessageOfJsonBody(aCallError); !message.isEmpty())
            return message;
        return LooksLikeMarkup(aCallError) ? QString() : aCallError.trimmed();
    }
    const QString& body = parts->Body;
    const QString& status = parts->Status;
    const QString& phrase = parts->Phrase;
    if (const QString message = MessageOfJsonBody(body); !message.isEmpty())
        return message;
    if (const QString words = StatusInWords(status); !words.isEmpty())
        return words;
    if (!phrase.isEmpty())
        return phrase;
    if (!body.trimmed().isEmpty() && !LooksLikeMarkup(body))
        return body.trimmed();
    return QString();
}
