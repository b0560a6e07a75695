// Token answers of the vendors' endpoints: which tokens are kept, and which answers give none.

#include "oauth/Unit_VendorTokenAnswer.h"

#include <gtest/gtest.h>

namespace {

// Every case starts with both tokens set to "old", so the expectations show what each answer
// leaves behind. An accepted answer overwrites both fields, and a missing, empty or non-string
// token becomes empty. A refused answer returns false and clears both, so no "old" value survives
// it. One bad token refuses the whole answer, even when the other token is good.
TEST(VendorTokenAnswer, KeepsOnlyTokensAHeaderCanCarryAndElseNeitherToken) {
    struct TCase {
        const char* mName;
        QString mBody;
        bool mRead;
        QString mAccess;
        QString mRefresh;
    };
    // The longest string a token may have. One case adds an 'x' to it, so that a token one
    // character over the limit refuses the answer.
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
        // The "old" values must be replaced or cleared in every case. This catches a reader that
        // only writes the tokens it finds.
        TVendorTokens tokens{QStringLiteral("old"), QStringLiteral("old")};
        // The return value says whether the body was accepted, whatever the token fields then
        // hold.
        EXPECT_EQ(ReadVendorTokenAnswer(c.mBody, tokens), c.mRead);
        EXPECT_EQ(tokens.mAccessToken, c.mAccess);
        EXPECT_EQ(tokens.mRefreshToken, c.mRefresh);
    }
}

// The refusal a vendor's sign-in page sends to the redirect address instead of a code, as a relay hands
// it on or the in-app window reports it.
TEST(VendorTokenAnswer, ARefusalInARedirectIsReadOnlyForItsOwnState) {
    // The state of the sign-in under way. Only a redirect that carries exactly this state yields
    // words.
    const QString ours = QStringLiteral("client2020ABC");
    struct TCase {
        const char* mName;
        QString mUrl;
        QString mWords;
    };
    // The expected words are "error: description", or only the error when there is no description.
    // An empty string means no refusal was read. The "&amp;" case shows the state is still found
    // when a relay has rewritten "&". In the control-character case, "x%07y" gives "xy", and the
    // description ends before the encoded line break, so "two" is never shown.
    const TCase cases[] = {
        {"blanks written as \"+\"",
         QStringLiteral("https://r/webapi/oauth2?error=access_denied&error_description=End-User+aborted+"
                        "interaction&state=client2020ABC"),
         QStringLiteral("access_denied: End-User aborted interaction")},
        {"an encoded \"&\" and \"=\" stay in the text",
         QStringLiteral("https://r/?state=client2020ABC&error=invalid_scope&error_description=a%26b%3Dc"),
         QStringLiteral("invalid_scope: a&b=c")},
        {"\"&\" written as in HTML by the relay",
         QStringLiteral("https://r/?error=access_denied&amp;state=client2020ABC"),
         QStringLiteral("access_denied")},
        {"encoded line breaks and control characters",
         QStringLiteral("https://r/?error=x%07y&error_description=one%E2%80%AE%0D%0Atwo&state=client2020ABC"),
         QStringLiteral("xy: one")},
        {"another sign-in's state", QStringLiteral("https://r/?error=access_denied&state=client2020OTHER"),
         QString()},
        {"no state", QStringLiteral("https://r/?error=access_denied"), QString()},
        {"a code, no error", QStringLiteral("https://r/?code=c&state=client2020ABC"), QString()},
        {"no query", QStringLiteral("https://r/webapi/oauth2"), QString()},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(VendorRefusalInRedirect(c.mUrl, ours), c.mWords) << c.mName;
    // With no sign-in under way the own state is empty, and even a redirect with an empty state
    // must give nothing. An empty state never matches.
    EXPECT_TRUE(VendorRefusalInRedirect(QStringLiteral("https://r/?error=e&state="), QString()).isEmpty())
        << "no sign-in under way";
}

} // namespace
