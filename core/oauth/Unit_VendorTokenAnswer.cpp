/*
 * Reads and checks what a vendor sends back after an OAuth sign-in: the token endpoint's JSON
 * body, and a refusal carried in the redirect address. Tokens pass through IsUsableOAuthToken
 * before they are kept. Both kinds of refusal reach the user through VendorErrorInWords.
 */
#include "Unit_VendorTokenAnswer.h"

#include "https/Unit_FailureInWords.h"
#include "https/Unit_UrlEncoding.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

bool IsUsableOAuthToken(QStringView aToken) {
    if (aToken.isEmpty() || aToken.size() > kMaxOAuthTokenLength)
        return false;
    // Each character must lie in 0x20 to 0x7E, so a blank passes, while a line feed (0x0A) or an
    // "é" (0xE9) makes the whole token unusable.
    for (const QChar c : aToken)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

bool ReadVendorTokenAnswer(const QString& aBody, TVendorTokens& aTokens) {
    // Cleared first so every false return leaves both tokens empty.
    aTokens = {};
    const std::optional<TJsonValue> answer = ParseJson(aBody);
    if (!answer || !answer->isObject())
        return false;
    // Filled in a local copy and moved out only at the end, so a good access_token followed by a
    // bad refresh_token still yields no token at all.
    TVendorTokens read;
    for (const auto& [name, token] :
         {std::pair{u"access_token", &read.mAccessToken}, std::pair{u"refresh_token", &read.mRefreshToken}}) {
        *token = ReadJsonString(*answer, name);
        // An empty token is not checked, so a missing member still lets the answer succeed.
        if (!token->isEmpty() && !IsUsableOAuthToken(*token))
            return false;
    }
    aTokens = std::move(read);
    return true;
}

QString VendorErrorInWords(const QString& aError, const QString& aDescription) {
    const QString error = OneLineOfText(aError);
    const QString description = OneLineOfText(aDescription);
    // The separator appears only when both parts are present: "invalid_client" with an empty
    // description gives "invalid_client", not "invalid_client: ".
    return OutsideTextInWords(error.isEmpty() || description.isEmpty()
                                  ? error + description
                                  : error + QStringLiteral(": ") + description);
}

QString VendorRefusalInRedirect(const QString& aRedirectUrl, const QString& aState) {
    // The relay may hand the address on with its "&" written as in HTML; the query is form-encoded, so
    // a "+" is a blank ("End-User+aborted+interaction").
    const QString url = QString(aRedirectUrl)
                            .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                            .replace(QLatin1Char('+'), QStringLiteral("%20"));
    // An empty aState never matches, so a redirect without a state cannot be taken as this
    // sign-in's refusal.
    if (aState.isEmpty() || QueryParameterValue(url, QStringLiteral("state")) != aState)
        return QString();
    return VendorErrorInWords(QueryParameterValue(url, QStringLiteral("error")),
                              QueryParameterValue(url, QStringLiteral("error_description")));
}
