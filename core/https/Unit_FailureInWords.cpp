/*
 * Turns a failed request into text for a user or for the log. CallFailureOf captures a response as
 * a TCallFailure. CallFailureInWords then tries, in order, the service's JSON message, the state's
 * words, the reason phrase and a body that is plain words. OutcomeOf tells from the status and
 * state whether the request can have reached the server. OutsideTextInWords and LooksLikeMarkup
 * cut outside text to one short printable line and tell documents apart from words.
 */
#include "Unit_FailureInWords.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

QString MessageOfJsonBody(const QString& aBody) {
    // Only a JSON object's keys are searched: a body that is not JSON, or is an array or a plain
    // value, has no message.
    const auto body = ParseJson(aBody);
    if (!body || !body->isObject())
        return QString();
    // The first key with a non-blank value wins, so {"Message":"a","error":"b"} gives "a". A value
    // of spaces alone is skipped.
    for (const char16_t* name : {u"Exception", u"Message", u"message", u"error_description", u"error"}) {
        const QString text = ReadJsonString(*body, name).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QString StateInWords(THttpsWithCertCheckResponseStatusEnum aState) {
    // Every state is named, so that a state added to the enumeration cannot go without its words
    // unnoticed: the compiler asks for it here.
    switch (aState) {
    case eHttpsWithCertCheckResponseStatusNameResolutionFailure:
        return QStringLiteral("The server's name could not be found");
    case eHttpsWithCertCheckResponseStatusConnectFailure:
        return QStringLiteral("The server could not be reached");
    case eHttpsWithCertCheckResponseStatusConnectionClosed:
        return QStringLiteral("The connection was closed before the answer came");
    case eHttpsWithCertCheckResponseStatusReceiveFailure:
    case eHttpsWithCertCheckResponseStatusSendFailure:
    case eHttpsWithCertCheckResponseStatusKeepAliveFailure:
        return QStringLiteral("The connection broke off");
    case eHttpsWithCertCheckResponseStatusTrustFailure:
        return QStringLiteral("The server's certificate was not accepted");
    case eHttpsWithCertCheckResponseStatusSecureChannelFailure:
        return QStringLiteral("No secure connection could be made");
    case eHttpsWithCertCheckResponseStatusTimeout:
        return QStringLiteral("The server did not answer in time");
    case eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded:
        return QStringLiteral("The answer was too large");
    case eHttpsWithCertCheckResponseStatusSuccess:
    case eHttpsWithCertCheckResponseStatusPipelineFailure:
    case eHttpsWithCertCheckResponseStatusRequestCanceled:
    case eHttpsWithCertCheckResponseStatusProtocolError:
    case eHttpsWithCertCheckResponseStatusServerProtocolViolation:
    case eHttpsWithCertCheckResponseStatusPending:
    case eHttpsWithCertCheckResponseStatusProxyNameResolutionFailure:
    case eHttpsWithCertCheckResponseStatusUnknownError:
    case eHttpsWithCertCheckResponseStatusCacheEntryNotFound:
    case eHttpsWithCertCheckResponseStatusRequestProhibitedByCachePolicy:
    case eHttpsWithCertCheckResponseStatusRequestProhibitedByProxy:
        return QString();
    }
    // Reached only for a number outside the enumeration, which has no words.
    return QString();
}

QString OneLineOfText(const QString& aText) {
    QString line;
    for (const QChar c : aText) {
        if (c == u'\r' || c == u'\n')
            break;
        if (c.isPrint())
            line += c;
    }
    // simplified trims both ends and folds each run of spaces into one.
    return line.simplified();
}

QString OutsideTextInWords(const QString& aText) {
    QString text = OneLineOfText(aText);
    // Keeps 197 characters and appends "...", so a 250-character line comes back exactly 200 long.
    if (text.size() > kMaxOutsideTextLength)
        text = text.left(kMaxOutsideTextLength - 3) + QStringLiteral("...");
    return text;
}

QString NotFromTheServiceInWords() {
    return QStringLiteral("The answer did not come from the service");
}

bool LooksLikeMarkup(const QString& aText) {
    const QString text = aText.trimmed();
    // Any text that begins with '<' counts as markup without being parsed.
    if (text.startsWith(QLatin1Char('<')))
        return true;
    // A "[" alone says nothing: every ODBC diagnostic starts with its SQLSTATE in brackets ("[42501]
    // ERROR: permission denied"), and a "{" may begin words too. Only a document is no words.
    if (!text.startsWith(QLatin1Char('{')) && !text.startsWith(QLatin1Char('[')))
        return false;
    const std::optional<TJsonValue> document = ParseJson(text);
    // Only text that parses whole as an object or an array counts. "[42501] ERROR" does not parse,
    // so it stays words.
    return document && (document->isObject() || document->isArray());
}

TCallFailure CallFailureOf(const THttpsWithCertCheckResponse& aResponse) {
    return TCallFailure{aResponse.ResponseBody, aResponse.ResponseStatus, aResponse.ResponseCode,
                        THttpsWithCertCheck::ResponseCodeText(aResponse.ResponseCode)};
}

TCallOutcome OutcomeOf(const TCallFailure& aFailure) {
    // Any HTTP status means the server answered, whatever the transport state says.
    if (aFailure.Status != 0)
        return TCallOutcome::eAnswered;
    switch (aFailure.State) {
    case eHttpsWithCertCheckResponseStatusNameResolutionFailure:
    case eHttpsWithCertCheckResponseStatusProxyNameResolutionFailure:
    // With no status, only these states fail before anything is sent: name lookup, connection or
    // certificate trust. Every other state, timeouts included, leaves it open whether the server
    // acted.
    case eHttpsWithCertCheckResponseStatusConnectFailure:
    case eHttpsWithCertCheckResponseStatusTrustFailure:
        return TCallOutcome::eNotSent;
    default:
        return TCallOutcome::eUnknown;
    }
}

QString CallFailureLogText(const TCallFailure& aFailure) {
    // For example, body "x", state Timeout and code 0 give "x (Status=Timeout, Code=)", since 0
    // has no phrase.
    return aFailure.Body + QStringLiteral(" (Status=") +
           HttpsWithCertCheckResponseStatusName(aFailure.State) + QStringLiteral(", Code=") +
           aFailure.Phrase + QLatin1Char(')');
}

QString CallFailureInWords(const TCallFailure& aFailure, TBodyAfterPhrase aBodyAfterPhrase) {
    // Worked example: a 404 with state ProtocolError and body "no such collection". The body holds
    // no JSON message and ProtocolError has no words, so the phrase "Not Found" is used. eYes
    // gives "Not Found: no such collection" and eNo gives "Not Found".
    if (const QString message = MessageOfJsonBody(aFailure.Body); !message.isEmpty())
        return message;
    if (const QString words = StateInWords(aFailure.State); !words.isEmpty())
        return words;
    const QString body = aFailure.Body.trimmed();
    // A body of whitespace alone counts as no body.
    const bool bodyIsWords = !body.isEmpty() && !LooksLikeMarkup(body);
    if (!aFailure.Phrase.isEmpty())
        return bodyIsWords && aBodyAfterPhrase == TBodyAfterPhrase::eYes
                   ? aFailure.Phrase + QStringLiteral(": ") + body
                   : aFailure.Phrase;
    return bodyIsWords ? body : QString();
}
