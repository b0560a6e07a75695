#include "Unit_VendorTokenAnswer.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

bool IsUsableOAuthToken(QStringView aToken) {
    if (aToken.isEmpty() || aToken.size() > kMaxOAuthTokenLength)
        return false;
    for (const QChar c : aToken)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

bool ReadVendorTokenAnswer(const QString& aBody, TVendorTokens& aTokens) {
    aTokens = {};
    const std::optional<TJsonValue> answer = ParseJson(aBody);
    if (!answer || !answer->isObject())
        return false;
    TVendorTokens read;
    for (const auto& [name, token] :
         {std::pair{u"access_token", &read.mAccessToken}, std::pair{u"refresh_token", &read.mRefreshToken}}) {
        *token = ReadJsonString(*answer, name);
        if (!token->isEmpty() && !IsUsableOAuthToken(*token))
            return false;
    }
    aTokens = std::move(read);
    return true;
}
