// Token answers of the vendors' endpoints: which tokens are kept, and which answers give none.

#include "oauth/Unit_VendorTokenAnswer.h"

#include <gtest/gtest.h>

namespace {

TEST(VendorTokenAnswer, KeepsOnlyTokensAHeaderCanCarryAndElseNeitherToken) {
    struct TCase {
        const char* mName;
        QString mBody;
        bool mRead;
        QString mAccess;
        QString mRefresh;
    };
    const QString longest(kMaxOAuthTokenLength, QLatin1Char('t'));
    const TCase cases[] = {
        {"both tokens", QStringLiteral(R"({"access_token":"A.b-c_~/+=","refresh_token":"R"})"), true,
         QStringLiteral("A.b-c_~/+="), QStringLiteral("R")},
        {"the whole visible range, blank to tilde",
         QStringLiteral(R"({"access_token":" ~","refresh_token":""})"), true, QStringLiteral(" ~"),
         QString()},
        {"a token of the longest length", QStringLiteral(R"({"access_token":")") + longest + "\"}", true,
         longest, QString()},
        {"a missing or empty token is no token", QStringLiteral(R"({"refresh_token":""})"), true, QString(),
         QString()},
        {"a token that is a number", QStringLiteral(R"({"access_token":12,"refresh_token":"R"})"), true,
         QString(), QStringLiteral("R")},
        {"one character more than the longest",
         QStringLiteral(R"({"access_token":"A","refresh_token":")") + longest + "x\"}",
         false,
         {},
         {}},
        {"a line break",
         QStringLiteral(R"({"access_token":"A\r\nSet-Cookie: x","refresh_token":"R"})"),
         false,
         {},
         {}},
        {"a NUL", QStringLiteral(R"({"access_token":"A\u0000","refresh_token":"R"})"), false, {}, {}},
        {"an escape character",
         QStringLiteral(R"({"access_token":"A","refresh_token":"\u001b[0m"})"),
         false,
         {},
         {}},
        {"DEL", QStringLiteral(R"({"access_token":"A\u007f"})"), false, {}, {}},
        {"a letter beyond ASCII", QStringLiteral(R"({"access_token":"caf\u00e9"})"), false, {}, {}},
        {"not an object", QStringLiteral(R"(["A"])"), false, {}, {}},
        {"not JSON", QStringLiteral("<html>"), false, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        TVendorTokens tokens{QStringLiteral("old"), QStringLiteral("old")};
        EXPECT_EQ(ReadVendorTokenAnswer(c.mBody, tokens), c.mRead);
        EXPECT_EQ(tokens.mAccessToken, c.mAccess);
        EXPECT_EQ(tokens.mRefreshToken, c.mRefresh);
    }
}

} // namespace
