// How the in-app sign-in recognises its redirect address and reads values from an address.

#include "Unit_AuthBrowserDialog.h"

#include "https/Unit_UrlEncoding.h"

#include <gtest/gtest.h>

namespace {

// One address, whether it must count as the redirect, and the text printed beside the failure when
// IsRedirectAddress disagrees.
struct RedirectCase {
    const char* mUrl;
    bool mIsRedirect;
    const char* mFault;
};

// The cases show what a match rests on: scheme, host without regard to case, effective port
// (":443" on https equals no port) and the exact path. The query is ignored, so a redirect with or
// without "?code=" matches. A longer path, a path below, another host that begins alike, user info
// before "@", plain http, port 8443 or the redirect named only inside another page's query all
// fail.
TEST(AuthBrowserAddresses, OnlyTheRedirectAddressItselfCounts) {
    const QString redirect = QStringLiteral("https://www.voxidra.example/webapi/oauth2");
    const RedirectCase cases[] = {
        {"https://www.voxidra.example/webapi/oauth2?code=abc", true, "the redirect with its code"},
        {"https://www.voxidra.example/webapi/oauth2", true, "the redirect without a query"},
        {"https://WWW.Voxidra.Example/webapi/oauth2?code=abc", true, "host letters differ only in case"},
        {"https://www.voxidra.example:443/webapi/oauth2?code=abc", true, "the default port written out"},
        {"https://www.voxidra.example/webapi/oauth2x?code=abc", false, "a longer path taken as the redirect"},
        {"https://www.voxidra.example/webapi/oauth2/more?code=abc", false, "a path below the redirect"},
        {"https://www.voxidra.example.evil.example/webapi/oauth2?code=abc", false,
         "a host that merely begins like the redirect's"},
        {"https://www.voxidra.example@evil.example/webapi/oauth2?code=abc", false,
         "user info hiding another host"},
        {"http://www.voxidra.example/webapi/oauth2?code=abc", false, "the same address without TLS"},
        {"https://www.voxidra.example:8443/webapi/oauth2?code=abc", false, "another port"},
        {"https://vendor.example/login?next=https://www.voxidra.example/webapi/oauth2&code=abc", false,
         "a vendor page that mentions the redirect in its query"},
        {"about:blank", false, "the empty page"},
    };
    // Each case is checked on its own, so one failing address does not hide the others.
    for (const RedirectCase& c : cases)
        EXPECT_EQ(IsRedirectAddress(QString::fromLatin1(c.mUrl), redirect), c.mIsRedirect) << c.mFault;
    // With an empty redirect address, even the exact address is refused.
    EXPECT_FALSE(IsRedirectAddress(QStringLiteral("https://www.voxidra.example/webapi/oauth2"), QString()))
        << "no redirect address given matches everything";
}

// mValue is the expected value after decoding, written as UTF-8; mPlace says where the name may
// stand.
struct ParameterCase {
    const char* mUrl;
    const char* mName;
    TQueryParameterPlace mPlace;
    const char* mValue;
    const char* mFault;
};

// The query is split at "&" and "=" first and only then percent-decoded, so "code=a%26b%3Dc"
// yields "a&b=c" and not "a". eFirstOnly takes the name only as the first parameter after "?", and
// eAnywhere takes any parameter whose whole name matches with case kept, so "xcode" and "Code"
// never match "code". The fragment is never read. A missing query, a missing name or "code=" all
// give an empty string.
TEST(AuthBrowserAddresses, QueryValuesAreSplitBeforeTheyAreDecoded) {
    constexpr auto any = TQueryParameterPlace::eAnywhere;
    constexpr auto first = TQueryParameterPlace::eFirstOnly;
    const ParameterCase cases[] = {
        {"https://h/r?code=abc&scope=full%7Cacme.example", "scope", any, "full|acme.example",
         "an encoded bar not decoded"},
        {"https://h/r?code=a%26b%3Dc&state=s", "code", any, "a&b=c", "a value cut at its encoded \"&\""},
        {"https://h/r?state=s&code=abc", "code", any, "abc", "a parameter after the first missed"},
        {"https://h/r?state=s&code=abc", "code", first, "", "\"&code=\" taken where only \"?code=\" counts"},
        {"https://h/r?code=abc&state=s", "code", first, "abc", "the first parameter missed"},
        {"https://h/r?xcode=1&code=2", "code", any, "2", "a name that only ends like the one sought"},
        {"https://h/r?Code=1", "code", any, "", "names compared without regard to case"},
        {"https://h/r?code=abc#code=frag", "code", any, "abc", "the fragment read as query"},
        {"https://h/r#x?code=frag", "code", any, "", "a \"?\" in the fragment taken as the query"},
        {"https://h/r?code=", "code", any, "", "an empty value"},
        {"https://h/r", "code", any, "", "an address without a query"},
        {"https://h/r?code=%E2%82%AC", "code", any, "\u20ac", "UTF-8 bytes not decoded as one character"},
    };
    // The expected text is read as UTF-8, so the three percent-encoded bytes must come back as the
    // single character U+20AC.
    for (const ParameterCase& c : cases)
        EXPECT_EQ(QueryParameterValue(QString::fromLatin1(c.mUrl), QString::fromLatin1(c.mName), c.mPlace),
                  QString::fromUtf8(c.mValue))
            << c.mFault;
}

} // namespace
