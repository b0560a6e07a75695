// The redirect that ends an in-app OAuth sign-in, as a vendor's page sends the browser there: whether
// an address is the redirect, and its query values. A value written into a query with the program's
// own encoder reads back unchanged, whatever stands around it.
#include "FuzzSupport.h"

#include "Unit_OAuthRedirect.h"

#include "https/Unit_UrlEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const QString text = FuzzText(aData, aSize);
    (void)IsRedirectAddress(text, QStringLiteral("https://www.voxidra.example/webapi/oauth2"));
    (void)IsRedirectAddress(QStringLiteral("https://www.voxidra.example/webapi/oauth2?code=1"), text);
    for (const char* name : {"code", "state", "scope"}) {
        (void)QueryParameterValue(text, QString::fromLatin1(name));
        (void)QueryParameterValue(text, QString::fromLatin1(name), TQueryParameterPlace::eFirstOnly);
    }

    const QString url = QStringLiteral("https://h.example/r?state=s&code=") + PercentEncode(text) +
                        QStringLiteral("&scope=x#code=fragment");
    if (QueryParameterValue(url, QStringLiteral("code")) != text)
        FuzzFinding("an encoded code read back otherwise", url);
    return 0;
}
