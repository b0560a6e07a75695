// The protected-text reader (stored passwords, the session key, texts of the local service): any text
// either is refused or gives a blob whose text form reads back to it; and any text, protected, comes
// back unchanged.
#include "FuzzSupport.h"

#include "winutil/Unit_DataProtection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const QString text = FuzzText(aData, aSize);
    (void)UnprotectTextFixedEntropy(text);

    QByteArray blob;
    if (ProtectedTextToBlob(text, blob)) {
        QByteArray again;
        if (!ProtectedTextToBlob(ProtectedBlobToText(blob), again) || again != blob)
            FuzzFinding("a blob's text form does not read back");
    }

    // The protected form ends with a NUL, so a text keeps what comes before its first one.
    const QString plain = text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
    const QString protectedText = ProtectTextFixedEntropy(text);
    if (protectedText.isEmpty())
        FuzzFinding("a text could not be protected");
    if (UnprotectTextFixedEntropy(protectedText) != plain)
        FuzzFinding("a protected text comes back changed");
    return 0;
}
