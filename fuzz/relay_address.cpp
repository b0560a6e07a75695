// The decoders of the address at which a vendor called the service's OAuth relay (the relay hands it on
// as ResponseUrl): percent-decoding, the query parameters the sign-in pages read from it, and the
// encoder it must agree with.
#include "FuzzSupport.h"

#include "https/Unit_UrlEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const QString text = FuzzText(aData, aSize);
    const QString decoded = PercentDecode(text).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    for (const char* name : {"state", "code", "accounts-server"}) {
        const QString value = ExtractUrlQueryParameter(decoded, QString::fromLatin1(name));
        if (value.contains(QLatin1Char('&')))
            FuzzFinding("a query parameter ran past the next \"&\"", value);
        if (!value.isEmpty() && !decoded.contains(QLatin1Char('=') + value))
            FuzzFinding("a query parameter that the address does not hold", value);
    }
    // Encoding keeps only unreserved characters, and decoding gives the text back.
    const QString encoded = PercentEncode(text);
    for (const QChar c : encoded)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'.' && c != u'_' &&
            c != u'~' && c != u'%')
            FuzzFinding("an encoded text holds a reserved character", encoded);
    if (PercentDecode(encoded) != QString::fromUtf8(text.toUtf8()))
        FuzzFinding("an encoded text decodes to another", encoded);
    return 0;
}
