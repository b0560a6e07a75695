/*
 * Tests the branding configuration: a JSON file whose "Config" object is signed by an uppercase
 * MD5 hex digest, kept beside it as "Hash". The digest covers a salt followed by a compact display
 * text of the Config object. SignedFile builds valid files through UpdateHash, and Check returns
 * the error text of a file's content, empty when it passes. LoadBrandingConfigFile decodes a file
 * by its byte order mark, checks it and applies its string members to the global brand values read
 * through Brand(). The BrandingFile fixture resets those global values around each test so that no
 * applied brand leaks into another test.
 */
#include "branding/Unit_BrandingConfig.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every signed file and digest in these tests uses this salt, so the same file checked with any
// other salt fails as "Invalid hash".
const QString kSalt = QStringLiteral("Test salt of the unit tests");

// A valid file for a Config text, made with the test salt.
QString SignedFile(const QString& aConfig) {
    // Wraps the config in an outer object with an empty Hash member and lets UpdateHash fill it
    // in; e.g. {"Product":"Acme"} becomes {"Config":{"Product":"Acme"},"Hash":"<32 hex digits>"}.
    return TBrandingConfig::UpdateHash(
        QStringLiteral("{\"Config\":") + aConfig + QStringLiteral(",\"Hash\":\"\"}"), kSalt);
}

// Fixture for tests that change the global brand state and write files into a temporary directory
// that lives as long as the test.
class BrandingFile : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown keeps a brand applied here from reaching any other
    // test, whatever order the tests run in.
    void SetUp() override { SetBrand(TBrandValues()); }
    void TearDown() override { SetBrand(TBrandValues()); }

    // Every call writes the same file name and truncates what an earlier call wrote, so a loop can
    // reuse one path; a failed open is reported but the test goes on.
    QString Write(const QByteArray& aBytes) {
        const QString name = mDir.filePath(QStringLiteral("branding.config"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(aBytes);
        return name;
    }

    QTemporaryDir mDir;
};

} // namespace

// Pins the built-in values that stay in force when no valid file is loaded; later tests compare
// Brand() against a default TBrandValues and so rely on these.
TEST(BrandingDefaults, AreTheBuiltInBrand) {
    const TBrandValues v;
    EXPECT_EQ(v.Product, "Tavrin");
    EXPECT_EQ(v.SigninMethod, "");
    EXPECT_EQ(v.ProductHeader, "Tavrin Quibo Plus");
    EXPECT_EQ(v.Application, "Tavrin Quibo Plus Configuration Tool");
    EXPECT_EQ(v.UsernameIdentifier, "Email");
    EXPECT_EQ(v.WebsiteAddress, "");
    EXPECT_EQ(v.ManualExtension, "");
    EXPECT_EQ(v.WebsiteCaption, "");
    EXPECT_EQ(v.PasswordEncryption, "none");
    EXPECT_EQ(v.FontRegular, "Segoe UI");
    EXPECT_EQ(v.FontBold, "Segoe UI");
    // Only the length of the built-in salt is checked, not its content.
    EXPECT_EQ(BrandingSalt().size(), 57);
}

// DisplayText is the text that gets hashed, so any change to it changes every digest: members stay
// in file order, whitespace between tokens is dropped, numbers keep their lexeme (1.0 and 1E5 stay
// as written), and strings are unescaped except for quotes.
TEST(BrandingDisplayText, KeepsFileOrderLexemesAndEscapesOnlyQuotes) {
    struct Case {
        const char* json;
        const char* display;
    };
    // The string escape "\\" becomes one backslash and "\/" becomes a slash, while "\"" stays
    // escaped; a tab escape turns into a raw tab character.
    const Case cases[] = {
        {R"( { "b" : "2", "a" : "1" } )", R"({"b":"2","a":"1"})"},
        {R"({"q":"say \"hi\""})", R"({"q":"say \"hi\""})"},
        {R"({"p":"C:\\dir\/x"})", R"({"p":"C:\dir/x"})"},
        {R"({"n":1.0,"e":1E5,"m":-0})", R"({"n":1.0,"e":1E5,"m":-0})"},
        {R"({"t":true,"f":false,"z":null,"a":[1, "x" ,{}]})",
         R"({"t":true,"f":false,"z":null,"a":[1,"x",{}]})"},
        {R"({"tab":"a\tb"})", "{\"tab\":\"a\tb\"}"},
    };
    // The input JSON is streamed with each check, so a failing case names its input.
    for (const Case& c : cases) {
        const auto value = ParseJson(QString::fromUtf8(c.json));
        ASSERT_TRUE(value) << c.json;
        EXPECT_EQ(TBrandingConfig::DisplayText(*value), QString::fromUtf8(c.display)) << c.json;
    }
}

// Characters outside ASCII are hashed as question marks, so "Café" and "Cafü" give one digest; a
// surrogate pair counts as one character, which is why "Caf" plus an emoji matches them too.
TEST(BrandingDigest, IsUpperCaseMd5OfSaltAndDisplayTextWithQuestionMarksForNonAscii) {
    // Expected values computed independently: md5 over the salt followed by the display text.
    const auto plain = ParseJson(QStringLiteral(R"({"Product" : "Acme", "Version":1.0})"));
    EXPECT_EQ(TBrandingConfig::Digest(*plain, kSalt), "519CDCB510D568CD99142F28D509BF95");
    const auto accented = ParseJson(QStringLiteral(R"({"Product":"Caf\u00e9"})"));
    EXPECT_EQ(TBrandingConfig::Digest(*accented, kSalt), "4518A4AC7AC97E272568E67B2FC3982A");
    const auto otherAccent = ParseJson(QStringLiteral(R"({"Product":"Caf\u00fc"})"));
    EXPECT_EQ(TBrandingConfig::Digest(*otherAccent, kSalt), "4518A4AC7AC97E272568E67B2FC3982A");
    // A character outside the BMP is one character, so one question mark, as for every digest.
    const auto emoji = ParseJson(QStringLiteral(R"({"Product":"Caf\ud83d\ude00"})"));
    EXPECT_EQ(TBrandingConfig::Digest(*emoji, kSalt), "4518A4AC7AC97E272568E67B2FC3982A");
}

// The bad files are built from one valid file: swapping the two Config members keeps the JSON
// valid but changes the display text, and lowercasing the hash shows that the comparison is case
// sensitive.
TEST(BrandingCheck, GivesTheErrorTextOfEachKindOfFile) {
    const QString valid = SignedFile(QStringLiteral(R"({"Product":"Acme","ProductHeader":"Acme Plus"})"));
    QString reordered = valid;
    reordered.replace(QStringLiteral(R"("Product":"Acme","ProductHeader":"Acme Plus")"),
                      QStringLiteral(R"("ProductHeader":"Acme Plus","Product":"Acme")"));
    // Guards the case list: if the replace matched nothing, the "reordered" case would be the
    // valid file and would pass for the wrong reason.
    ASSERT_NE(reordered, valid);
    const auto document = ParseJson(valid);
    // Reads the hash as it stands in the file, so those exact digits can be replaced by their
    // lowercase form.
    const QString hash = document->member(u"Hash")->text();
    QString lowerCase = valid;
    lowerCase.replace(hash, hash.toLower());
    ASSERT_NE(lowerCase, valid);

    struct Case {
        QString json;
        const char* error;
    };
    // The errors follow the order of the checks: empty text, then text that is not a JSON object,
    // then a missing or non-object Config, then a missing, non-string or wrong Hash. A Config
    // given as a string is reported as not found rather than as a bad hash.
    const Case cases[] = {
        {valid, ""},
        {QString(), "Empty configuration file"},
        {QStringLiteral("[1,2]"), "Invalid json"},
        {QStringLiteral("{\"Config\":"), "Invalid json"},
        {QStringLiteral("\"text\""), "Invalid json"},
        {QStringLiteral(R"({"Hash":"00"})"), "Could not find Config pair"},
        {QStringLiteral(R"({"Config":"Acme","Hash":"00"})"), "Could not find Config pair"},
        {reordered, "Invalid hash"},
        {lowerCase, "Invalid hash"},
        {QStringLiteral(R"({"Config":{"Product":"Acme"}})"), "Invalid hash"},
        {QStringLiteral(R"({"Config":{"Product":"Acme"},"Hash":5})"), "Invalid hash"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TBrandingConfig::Check(c.json, kSalt), QString::fromUtf8(c.error)) << c.json.toStdString();

    // The same file made with another salt is not the service's.
    EXPECT_EQ(TBrandingConfig::Check(valid, QStringLiteral("another salt")), "Invalid hash");
}

// A product must be 1 to 64 characters and must not be "." or "..". It may contain no ".."
// anywhere, no slash or backslash, and no control character, including DEL and U+0085.
TEST(BrandingCheck, RejectsAProductThatIsNotOneSafePathComponent) {
    struct Case {
        QString product;
        bool safe;
    };
    const Case cases[] = {
        {QStringLiteral("Acme"), true},
        {QStringLiteral("Acme Phone 2.0"), true},
        {QString(64, u'x'), true},
        {QString(65, u'x'), false},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a..b"), false},
        {QStringLiteral("../etc"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a\x7f"), false},
        {QStringLiteral("a\u0085"), false},
    };
    // Each product is checked twice, directly through IsSafeProduct and inside a correctly signed
    // file; the second shows that Check rejects an unsafe product even when its hash is right.
    for (const Case& c : cases) {
        EXPECT_EQ(TBrandingConfig::IsSafeProduct(c.product), c.safe) << c.product.toStdString();
        TJsonValue config = TJsonValue::Object();
        config.add(QStringLiteral("Product"), TJsonValue::String(c.product));
        const QString file = SignedFile(config.toText());
        EXPECT_EQ(TBrandingConfig::Check(file, kSalt).isEmpty(), c.safe) << c.product.toStdString();
    }
}

// UpdateHash appends a Hash member when there is none; text that is not an object, or has no
// Config member, comes back unchanged.
TEST(BrandingUpdateHash, AddsOrReplacesTheHashAndLeavesOtherTextsAlone) {
    const QString made =
        TBrandingConfig::UpdateHash(QStringLiteral(R"({"Config":{"Product":"Acme"}})"), kSalt);
    // The added member comes after Config with no whitespace and holds exactly the digest of the
    // Config object.
    EXPECT_EQ(made, QStringLiteral(R"({"Config":{"Product":"Acme"},"Hash":")") +
                        TBrandingConfig::Digest(*ParseJson(QStringLiteral(R"({"Product":"Acme"})")), kSalt) +
                        QStringLiteral("\"}"));
    EXPECT_EQ(TBrandingConfig::Check(made, kSalt), "");
    EXPECT_EQ(TBrandingConfig::UpdateHash(QStringLiteral("[1]"), kSalt), "[1]");
    EXPECT_EQ(TBrandingConfig::UpdateHash(QStringLiteral(R"({"x":1})"), kSalt), R"({"x":1})");
}

// Only members whose value is a string are applied: the numeric FontBold is ignored and keeps its
// default, as does every member the file lacks.
TEST_F(BrandingFile, AppliesOnlyTheStringMembersItHas) {
    LoadBrandingConfigFile(Write(SignedFile(QStringLiteral(R"({"Product":"Acme","FontBold":12})")).toUtf8()),
                           kSalt);
    TBrandValues expected;
    expected.Product = QStringLiteral("Acme");
    EXPECT_EQ(Brand(), expected);
}

TEST_F(BrandingFile, AppliesEveryValueOfAFullFile) {
    const QString config = QStringLiteral(
        R"({"Product":"P","SigninMethod":"S","ProductHeader":"PH","Application":"A","UsernameIdentifier":"U",)"
        R"("WebsiteAddress":"https://w","ManualExtension":"M","WebsiteCaption":"W","PasswordEncryption":"E",)"
        R"("FontRegular":"FR","FontBold":"FB","Unknown":"x"})");
    LoadBrandingConfigFile(Write(SignedFile(config).toUtf8()), kSalt);
    // Values follow the field order of TBrandValues; the file's Unknown member matches no field
    // and is ignored without error.
    const TBrandValues expected{"P", "S", "PH", "A", "U", "https://w", "M", "W", "E", "FR", "FB"};
    EXPECT_EQ(Brand(), expected);
}

TEST_F(BrandingFile, ReadsEachEncodingItsByteOrderMarkNames) {
    // The Config holds a non-ASCII character, so a wrongly decoded file also fails its hash.
    const QString file = SignedFile(QStringLiteral(u"{\"Product\":\"Caf\u00e9\"}"));
    // The encoders add no byte order mark of their own, so each case puts the mark in front by
    // hand.
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    // toLatin1 stores "é" as a single byte, which decodes to the same character as Windows-1252,
    // so the file without a mark reads back to the same text.
    QByteArray cp1252 = file.toLatin1();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8 BOM", QByteArray("\xEF\xBB\xBF") + file.toUtf8()},
        {"UTF-16LE BOM", QByteArray("\xFF\xFE") + QByteArray(le.encode(file))},
        {"UTF-16BE BOM", QByteArray("\xFE\xFF") + QByteArray(be.encode(file))},
        {"no BOM, 8-bit", cp1252},
    };
    for (const Case& c : cases) {
        // Resets the brand each round, so a case that applies nothing cannot pass on the previous
        // case's value.
        SetBrand(TBrandValues());
        EXPECT_NO_THROW(LoadBrandingConfigFile(Write(c.bytes), kSalt)) << c.name;
        EXPECT_EQ(Brand().Product, QStringLiteral(u"Caf\u00e9")) << c.name;
    }
}

// Bytes from 0x80 to 0x9F follow the Windows-1252 table rather than standing for Latin-1 control
// characters, as the expected euro sign and curly quote show.
TEST_F(BrandingFile, ReadsAFileWithoutBomAsWindows1252) {
    EXPECT_EQ(TBrandingConfig::DecodeFileText(QByteArray("\x80\xE9\x93x")),
              QStringLiteral(u"\u20AC\u00E9\u201Cx"));
    // The bytes of a UTF-8 file without a mark are taken one by one, as the service's tool does.
    EXPECT_EQ(TBrandingConfig::DecodeFileText(QByteArray("\xC3\xA9")), QStringLiteral(u"\u00C3\u00A9"));
}

// A missing file is not an error and changes nothing; each invalid file throws
// EBrandingConfigError carrying the same text Check gives, and none of them changes the brand.
TEST_F(BrandingFile, LeavesTheDefaultsWhenTheFileIsMissingOrInvalid) {
    EXPECT_NO_THROW(LoadBrandingConfigFile(mDir.filePath(QStringLiteral("absent.config")), kSalt));
    EXPECT_EQ(Brand(), TBrandValues());

    const QString valid = SignedFile(QStringLiteral(R"({"Product":"Acme"})"));
    // Changing the Config after signing keeps the JSON valid but breaks the hash.
    const QString tampered = QString(valid).replace(QStringLiteral("Acme"), QStringLiteral("Evil"));
    // This file is correctly signed, so only the product check stops it, and its ProductHeader is
    // not applied either.
    const QString unsafe = SignedFile(QStringLiteral(R"({"Product":"../../x","ProductHeader":"H"})"));
    struct Case {
        QByteArray bytes;
        const char* error;
    };
    // A file holding only a UTF-8 byte order mark counts as empty, so the mark is removed before
    // the empty check.
    const Case cases[] = {
        {QByteArray(), "Empty configuration file"}, {QByteArray("\xEF\xBB\xBF"), "Empty configuration file"},
        {QByteArray("[]"), "Invalid json"},         {tampered.toUtf8(), "Invalid hash"},
        {unsafe.toUtf8(), "Invalid product name"},
    };
    for (const Case& c : cases) {
        const QString name = Write(c.bytes);
        try {
            LoadBrandingConfigFile(name, kSalt);
            // Reached only when the load did not throw.
            ADD_FAILURE() << "no exception for " << c.error;
        } catch (const EBrandingConfigError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
        EXPECT_EQ(Brand(), TBrandValues()) << c.error;
    }
}

// LF, CRLF and bare CR between tokens are plain whitespace and do not enter the digest, which
// covers the display text of the parsed Config rather than the file's bytes.
TEST_F(BrandingFile, AcceptsAnyLineEndsAroundTheJson) {
    const QString config = QStringLiteral(R"({"Product":"Acme"})");
    const QString hash = TBrandingConfig::Digest(*ParseJson(config), kSalt);
    const QString text = QStringLiteral("{\n  \"Config\": ") + config +
                         QStringLiteral(",\r\n  \"Hash\": \"") + hash + QStringLiteral("\"\r}\n");
    LoadBrandingConfigFile(Write(text.toUtf8()), kSalt);
    EXPECT_EQ(Brand().Product, "Acme");
}
