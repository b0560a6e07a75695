// The brand file beside the program, as it is loaded at start: any bytes, and the same document with a
// valid digest, so that the checks after the digest and the applying of the values are reached too. A
// loaded brand never names an unsafe product.
#include "FuzzSupport.h"

#include "branding/Unit_BrandingConfig.h"

namespace {

// Empty when the file loaded, else the error it was refused with.
QString Load(const QString& aPath, const QByteArray& aBytes) {
    WriteFuzzFile(aPath, aBytes);
    SetBrand(TBrandValues());
    QString error;
    try {
        LoadBrandingConfigFile(aPath, QStringLiteral("fuzz salt"));
    } catch (const EBrandingConfigError& aError) {
        error = aError.message();
        if (error.isEmpty())
            FuzzFinding("a brand file is refused without a reason");
        if (Brand() != TBrandValues())
            FuzzFinding("a refused brand file changed the brand");
    }
    if (!TBrandingConfig::IsSafeProduct(Brand().Product))
        FuzzFinding("a loaded brand names an unsafe product", Brand().Product);
    return error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const QString path = FuzzScratchFolder() + QStringLiteral("/branding.config");
    const QByteArray bytes = FuzzBytes(aData, aSize);
    (void)Load(path, bytes);

    const QString text = TBrandingConfig::DecodeFileText(bytes);
    const QString signedText = TBrandingConfig::UpdateHash(text, QStringLiteral("fuzz salt"));
    // The digest's text form escapes only quotation marks, so a signed document need not be JSON, and
    // one with a backslash reads back as another document; only one that signs to itself again is
    // what the service would have made.
    if (signedText != text && ParseJson(signedText) &&
        TBrandingConfig::UpdateHash(signedText, QStringLiteral("fuzz salt")) == signedText) {
        const QString error = Load(path, QByteArray("\xEF\xBB\xBF") + signedText.toUtf8());
        if (!error.isEmpty() && error != u"Invalid product name")
            FuzzFinding("a signed brand file is refused", error);
    }
    SetBrand(TBrandValues());
    return 0;
}
