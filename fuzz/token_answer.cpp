// A vendor's token answer as any vendor, or a hostile server, sends it: a token that is taken is the
// answer's own string, 1 to 16 KiB of visible ASCII, fit for an HTTP header; an answer that is refused
// leaves both tokens empty.
#include "FuzzSupport.h"

#include "oauth/Unit_VendorTokenAnswer.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

namespace {

bool FitsAHeader(const QString& aToken) {
    if (aToken.isEmpty() || aToken.size() > 16 * 1024)
        return false;
    for (QChar c : aToken)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const QString body = FuzzText(aData, aSize);
    TVendorTokens tokens{QStringLiteral("stale"), QStringLiteral("stale")};
    const bool taken = ReadVendorTokenAnswer(body, tokens);
    if (!taken) {
        if (!tokens.mAccessToken.isEmpty() || !tokens.mRefreshToken.isEmpty())
            FuzzFinding("a refused answer left a token", body);
        return 0;
    }
    const auto answer = ParseJson(body);
    if (!answer || !answer->isObject())
        FuzzFinding("tokens taken from an answer that is no JSON object", body);
    for (const auto& [name, token] : {std::pair{u"access_token", &tokens.mAccessToken},
                                      std::pair{u"refresh_token", &tokens.mRefreshToken}}) {
        if (token->isEmpty())
            continue;
        if (!FitsAHeader(*token))
            FuzzFinding("a token that no header can carry", *token);
        if (*token != ReadJsonString(*answer, QStringView(name)))
            FuzzFinding("a token that is not the answer's own", body);
    }
    return 0;
}
