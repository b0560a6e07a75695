/*
 * Loads a branding configuration file, checks it and stores its values in one process-wide store
 * that Brand reads and SetBrand replaces. LoadBrandingConfigFile decodes the bytes, rewrites every
 * line end as CR LF, has Check accept or refuse the text, then lets Apply lay the string members
 * of Config over the current values. The expected Hash is Digest of the salt followed by the
 * compact rendering that WriteDisplayText makes of the Config object, so Check and UpdateHash
 * depend on that rendering staying exactly the same. Check turns any exception into a message that
 * begins "Exception: ".
 */
#include "Unit_BrandingConfig.h"

#include "winutil/Unit_WindowsHelpers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>

#include <exception>

namespace {

// A function-local static, so there is one store, built on first use; Brand hands out a reference
// that also sees later SetBrand calls.
TBrandValues& BrandStore() {
    static TBrandValues values;
    return values;
}

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; unassigned bytes keep their Latin-1 value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only double quotes get a backslash; backslashes and control characters pass unchanged, so a"b
// becomes "a\"b". The output feeds the digest, so changing the escaping changes every hash.
void WriteDisplayString(QString& aOut, const QString& aText) {
    aOut += u'"';
    for (const QChar c : aText) {
        if (c == u'"')
            aOut += u'\\';
        aOut += c;
    }
    aOut += u'"';
}

void WriteDisplayText(QString& aOut, const TJsonValue& aValue) {
    switch (aValue.kind()) {
    case TJsonKind::Null:
        aOut += u"null";
        break;
    case TJsonKind::Boolean:
        aOut += aValue.toBoolean() ? u"true" : u"false";
        break;
    case TJsonKind::Number:
        aOut += aValue.text();
        break;
    case TJsonKind::String:
        WriteDisplayString(aOut, aValue.text());
        break;
    case TJsonKind::Array:
        aOut += u'[';
        for (int i = 0; i < aValue.size(); ++i) {
            if (i > 0)
                aOut += u',';
            WriteDisplayText(aOut, aValue.at(i));
        }
        aOut += u']';
        break;
    case TJsonKind::Object:
        aOut += u'{';
        for (int i = 0; i < aValue.size(); ++i) {
            if (i > 0)
                aOut += u',';
            WriteDisplayString(aOut, aValue.nameAt(i));
            aOut += u':';
            WriteDisplayText(aOut, aValue.at(i));
        }
        aOut += u'}';
        break;
    }
}

const TJsonValue* ConfigOf(const TJsonValue& aDocument) {
    const TJsonValue* config = aDocument.member(u"Config");
    return config && config->isObject() ? config : nullptr;
}

// Returns an empty string for an accepted document, otherwise the first failure in this order:
// empty, unparsable or not an object, no Config object, wrong hash, bad product.
QString CheckDocument(const QString& aJson, const QString& aSalt) {
    if (aJson.isEmpty())
        return QStringLiteral("Empty configuration file");
    const std::optional<TJsonValue> document = ParseJson(aJson);
    if (!document || !document->isObject())
        return QStringLiteral("Invalid json");
    const TJsonValue* config = ConfigOf(*document);
    if (!config)
        return QStringLiteral("Could not find Config pair");
    const TJsonValue* hash = document->member(u"Hash");
    // A missing or non-string Hash becomes an empty string and is compared with the digest like
    // any other value.
    const QString expected = hash && hash->isString() ? hash->text() : QString();
    if (expected != TBrandingConfig::Digest(*config, aSalt))
        return QStringLiteral("Invalid hash");
    // A genuine file with a product that would escape its folders is refused as a whole, so none of
    // its values are applied.
    const TJsonValue* product = config->member(u"Product");
    if (product && product->isString() && !TBrandingConfig::IsSafeProduct(product->text()))
        return QStringLiteral("Invalid product name");
    return QString();
}

} // namespace

const TBrandValues& Brand() {
    return BrandStore();
}

void SetBrand(const TBrandValues& aValues) {
    BrandStore() = aValues;
}

QString BrandingSalt() {
    return QStringLiteral(VOX_BRANDING_SALT);
}

// The catch clauses keep Check from throwing, so the loader only ever sees a failure as returned
// text.
QString TBrandingConfig::Check(const QString& aJson, const QString& aSalt) {
    try {
        return CheckDocument(aJson, aSalt);
    } catch (const std::exception& e) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception: ");
    }
}

// Returns the input unchanged when it is not an object or has no Config object. Otherwise it
// renders the whole document again in compact form, so the original layout and line ends are lost.
QString TBrandingConfig::UpdateHash(const QString& aJson, const QString& aSalt) {
    std::optional<TJsonValue> document = ParseJson(aJson);
    if (!document || !document->isObject())
        return aJson;
    const TJsonValue* config = ConfigOf(*document);
    if (!config)
        return aJson;
    const QString digest = Digest(*config, aSalt);
    if (TJsonValue* hash = document->member(u"Hash"))
        *hash = TJsonValue::String(digest);
    else
        document->add(QStringLiteral("Hash"), TJsonValue::String(digest));
    return DisplayText(*document);
}

QString TBrandingConfig::DisplayText(const TJsonValue& aValue) {
    QString out;
    WriteDisplayText(out, aValue);
    return out;
}

// The salt goes first, so the same Config gives a different digest under a different salt.
QString TBrandingConfig::Digest(const TJsonValue& aConfig, const QString& aSalt) {
    return Md5HexOfText(aSalt + DisplayText(aConfig));
}

// The UTF-8 and UTF-16 byte-order marks are checked first and dropped. Any other input is read one
// byte per character: 0x41 stays A, while 0x80 to 0x9F are looked up in the table.
QString TBrandingConfig::DecodeFileText(const QByteArray& aBytes) {
    if (aBytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(aBytes.mid(3));
    if (aBytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder.decode(aBytes.mid(2));
    }
    if (aBytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        return decoder.decode(aBytes.mid(2));
    }
    QString text;
    text.reserve(aBytes.size());
    for (const char b : aBytes) {
        const auto u = static_cast<unsigned char>(b);
        text += QChar(u >= 0x80 && u < 0xA0 ? kCp1252High[u - 0x80] : char16_t(u));
    }
    return text;
}

bool TBrandingConfig::IsSafeProduct(const QString& aProduct) {
    // The size counts UTF-16 units. A lone "." and any name containing "..", such as a..b, are
    // refused, but .a passes.
    if (aProduct.isEmpty() || aProduct.size() > 64 || aProduct == u"." || aProduct.contains(u".."))
        return false;
    for (const QChar c : aProduct) {
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127 ||
            c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Only string members replace values; a missing or non-string member keeps the value from aBase,
// so a partial file changes only what it names.
TBrandValues TBrandingConfig::Apply(const TJsonValue& aConfig, const TBrandValues& aBase) {
    TBrandValues values = aBase;
    const auto take = [&aConfig](const char16_t* aName, QString& aValue) {
        const TJsonValue* member = aConfig.member(aName);
        if (member && member->isString())
            aValue = member->text();
    };
    take(u"Product", values.Product);
    take(u"SigninMethod", values.SigninMethod);
    take(u"ProductHeader", values.ProductHeader);
    take(u"Application", values.Application);
    take(u"UsernameIdentifier", values.UsernameIdentifier);
    take(u"WebsiteAddress", values.WebsiteAddress);
    take(u"ManualExtension", values.ManualExtension);
    take(u"WebsiteCaption", values.WebsiteCaption);
    take(u"PasswordEncryption", values.PasswordEncryption);
    take(u"FontRegular", values.FontRegular);
    take(u"FontBold", values.FontBold);
    return values;
}

void LoadBrandingConfig() {
    LoadBrandingConfigFile(QCoreApplication::applicationDirPath() + QStringLiteral("/branding.config"));
}

// A missing file is no error and leaves the brand as it was; a file that exists but cannot be
// opened throws.
void LoadBrandingConfigFile(const QString& aFileName, const QString& aSalt) {
    QFile file(aFileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EBrandingConfigError(QStringLiteral("Exception: ") + file.errorString());
    // The text is taken line by line and joined with CR LF, whatever line ends the file has.
    QString text = TBrandingConfig::DecodeFileText(file.readAll());
    // CR LF has to go first, or the next step would turn its CR into a second line end.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));

    const QString error = TBrandingConfig::Check(text, aSalt);
    if (!error.isEmpty())
        throw EBrandingConfigError(error);
    // Check has just accepted this same text, so the document and its Config object exist here.
    const std::optional<TJsonValue> document = ParseJson(text);
    // Applied over the current Brand(), so values from earlier loads or SetBrand stay where the
    // file is silent.
    SetBrand(TBrandingConfig::Apply(*document->member(u"Config"), Brand()));
}
