/*
 * Tests the translator: its built-in Dutch table, how brand tokens are filled in, the rules for
 * reading table lines, how locales map to language ids, and the byte format of the Dutch resource.
 * A source scan also checks that every literal the program translates has a Dutch row. The fixture
 * selects Dutch with the default brand values before each test and restores those values after it,
 * because the brand is shared state. TranslatedLiterals is the regex scanner behind the coverage
 * test, and its own test pins down which calls it recognizes.
 */
#include "branding/Unit_BrandingConfig.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetBrand(TBrandValues());
        mTranslator.SetLanguageId(TVoxidraConfiguration2014Translator::kLanguageDutch);
    }
    void TearDown() override { SetBrand(TBrandValues()); }

    // Translates through whichever language is selected at the time; several tests switch away
    // from Dutch and still call it.
    QString Dutch(const char* aEnglish) const { return mTranslator.Translate(QString::fromUtf8(aEnglish)); }

    TVoxidraConfiguration2014Translator mTranslator;
};

// The English literals handed to the translator in a source text: the text argument of any call whose
// name contains "Translate" (Translate, DoTranslate, FireTranslate, ForwardTranslate, TranslateText,
// mOnTranslate ...), optionally after a sender argument and inside QStringLiteral or QString. A text
// written as adjacent literals over several lines is one text.
QStringList TranslatedLiterals(const QString& aSource) {
    // Group 1 collects one or more adjacent string literals, each optionally prefixed with u. They
    // may follow an optional first argument that is this, nullptr or a single word plus a comma,
    // and may sit inside one of the listed wrappers. A call whose text is a variable, such as
    // Translate(aText), has no literal there and is not matched; a literal in a later argument is
    // not captured either.
    static const QRegularExpression call(
        QStringLiteral(R"re(\b\w*Translate\w*\s*\(\s*(?:(?:this|nullptr|\w+)\s*,\s*)?)re"
                       R"re((?:(?:QStringLiteral|QString::fromUtf8|QString|QLatin1String)\s*\(\s*)?)re"
                       R"re(((?:u?"(?:[^"\\]|\\.)*"\s*)+))re"));
    // Pulls the inside of each literal out of the captured run, so pieces written on separate
    // lines join into one text.
    static const QRegularExpression piece(QStringLiteral(R"re(u?"((?:[^"\\]|\\.)*)")re"));
    QStringList literals;
    for (auto it = call.globalMatch(aSource); it.hasNext();) {
        QString text;
        for (auto pieces = piece.globalMatch(it.next().captured(1)); pieces.hasNext();)
            text += pieces.next().captured(1);
        // Only escaped quotes and escaped backslashes are undone; any other escape stays as
        // written in the source.
        text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        literals << text;
    }
    return literals;
}

} // namespace

// The Dutch table is registered under 19 with the caption "Nederlands", and it is the only
// language listed; 9 has no table.
TEST_F(TranslatorTest, BuiltInDutchTableIsLoadedUnderItsCaption) {
    EXPECT_TRUE(mTranslator.HasLanguage(19));
    EXPECT_EQ(mTranslator.LanguageCaption(19), "Nederlands");
    EXPECT_FALSE(mTranslator.HasLanguage(9));
    EXPECT_EQ(mTranslator.Languages(), QList<uint16_t>{19});
}

// Brand tokens in the translations are filled with the default brand values. Lookup ignores case,
// so all three spellings of "address" give "Adres". "$Application" is not a brand token and stays
// as written. Unknown and empty texts come back unchanged.
TEST_F(TranslatorTest, DutchRowsAsTheServiceWroteThem) {
    struct Case {
        const char* english;
        const char* dutch;
    };
    const Case cases[] = {
        {"$Application authorization", "$Application autorisatie"},
        {"$BrandApplication is not installed on this computer",
         "Tavrin Quibo Plus Configuration Tool is niet geinstalleerd op de computer"},
        {"$BrandApplication version", "Tavrin Quibo Plus Configuration Tool versie"},
        {"Enter your $BrandProductHeader credentials", "Voer uw Tavrin Quibo Plus verificatiegegevens in"},
        {"Fieldnames must be unique. $Field exists more than once",
         "Veldnamen moeten uniek zijn. $Field bestaat meer dan een keer"},
        {"Your $Count application integrations have been automatically converted.",
         "Uw $Count applicatie integraties zijn automatisch geconverteerd."},
        {"A newer version is available", "Er is een nieuwere versie beschikbaar"},
        {"Address", "Adres"},
        {"address", "Adres"},
        {"ADDRESS", "Adres"},
        {"$Application connection token received succesfully",
         "$Application verbindingstoken met succes ontvangen"},
        {"Not a text of this program", "Not a text of this program"},
        {" (A-Z)", " (A-Z)"},
        {" (a-z)", " (a-z)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dutch(c.english), QString::fromUtf8(c.dutch)) << c.english;
}

// Languages without a table, including 0 and 0xFFFF, give the English text, yet brand tokens are
// still filled in.
TEST_F(TranslatorTest, OtherLanguagesShowTheEnglishTextWithTheBrandFilledIn) {
    for (const uint16_t language : {uint16_t(9), uint16_t(12), uint16_t(0), uint16_t(0xFFFF)}) {
        mTranslator.SetLanguageId(language);
        EXPECT_EQ(Dutch("Address"), "Address") << language;
        EXPECT_EQ(Dutch("Enter your $BrandProductHeader credentials"),
                  "Enter your Tavrin Quibo Plus credentials")
            << language;
        EXPECT_EQ(Dutch("$Application authorization"), "$Application authorization") << language;
    }
}

// Tokens match only in exact case and need no word boundary, so "$BrandProductHeaderX" still has
// its token replaced, and the X stays after the value.
TEST_F(TranslatorTest, BrandTokensAreReplacedInOrderAndInExactCase) {
    TBrandValues brand;
    brand.ProductHeader = QStringLiteral("Header of $BrandApplication");
    brand.Application = QStringLiteral("App");
    SetBrand(brand);
    mTranslator.SetLanguageId(9);
    // The product header goes in first, so a token inside it is filled in by the second replacement.
    EXPECT_EQ(Dutch("$BrandProductHeader"), "Header of App");
    EXPECT_EQ(Dutch("$BrandApplication and $BrandApplication"), "App and App");
    EXPECT_EQ(Dutch("$brandapplication $BRANDPRODUCTHEADER"), "$brandapplication $BRANDPRODUCTHEADER");
    EXPECT_EQ(Dutch("$BrandProductHeaderX"), "Header of AppX");
}

// Lines starting with "//" or ";" are skipped, as are lines with an empty key or no "=" at all,
// and "Empty=" gives no row. A line splits at its first "=". Keys ignore case, and the later
// duplicate wins ("KEY=Two"). Spaces are kept on both sides. Brand tokens are filled in the
// translation.
TEST_F(TranslatorTest, TableLinesFollowTheResourceRules) {
    mTranslator.LoadLanguageLines(12,
                                  {
                                      QStringLiteral("//translations"),
                                      QStringLiteral("// Comment=Commentaire"),
                                      QStringLiteral(";Ignored=Ignore"),
                                      QStringLiteral("=x"),
                                      QStringLiteral("Empty="),
                                      QStringLiteral("No equals sign"),
                                      QStringLiteral("a=b=c"),
                                      QStringLiteral("Key=One"),
                                      QStringLiteral("KEY=Two"),
                                      QStringLiteral(" Spaced = kept "),
                                      QStringLiteral("Brand=Marque $BrandApplication"),
                                      QString(),
                                  },
                                  QStringLiteral("Francais"));
    mTranslator.SetLanguageId(12);
    struct Case {
        const char* english;
        const char* translated;
    };
    const Case cases[] = {
        {"// Comment", "// Comment"},
        {";Ignored", ";Ignored"},
        {"", ""},
        {"Empty", "Empty"},
        {"a", "b=c"},
        {"key", "Two"},
        {"Key", "Two"},
        {" Spaced ", " kept "},
        {"Spaced", "Spaced"},
        {"Brand", "Marque Tavrin Quibo Plus Configuration Tool"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dutch(c.english), QString::fromUtf8(c.translated)) << c.english;
    EXPECT_EQ(mTranslator.LanguageCaption(12), "Francais");
    // The rows left are "a", "key", " Spaced " and "Brand": four.
    EXPECT_EQ(mTranslator.Keys(12).size(), 4);
}

// No LANG_DEUTSCH resource exists under "Text", yet 7 is still registered with an empty table, so
// lookups return the English text.
TEST_F(TranslatorTest, AMissingResourceGivesAnEmptyTable) {
    mTranslator.LoadLanguage(7, QStringLiteral("Text"), QStringLiteral("LANG_DEUTSCH"),
                             QStringLiteral("Deutsch"));
    EXPECT_TRUE(mTranslator.HasLanguage(7));
    EXPECT_TRUE(mTranslator.Keys(7).isEmpty());
    mTranslator.SetLanguageId(7);
    EXPECT_EQ(Dutch("Address"), "Address");
}

// Every language not in the table, including AnyLanguage and C, maps to 9, the same id as English.
TEST(TranslatorLanguage, MapsLocalesToWindowsPrimaryLanguageIds) {
    struct Case {
        QLocale::Language language;
        uint16_t id;
    };
    const Case cases[] = {
        {QLocale::English, 9},     {QLocale::Dutch, 19},   {QLocale::German, 7},      {QLocale::French, 12},
        {QLocale::Spanish, 10},    {QLocale::Italian, 16}, {QLocale::Portuguese, 22}, {QLocale::Zulu, 9},
        {QLocale::AnyLanguage, 9}, {QLocale::C, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TVoxidraConfiguration2014Translator::PrimaryLanguageId(c.language), c.id) << c.language;
}

// Every byte of the Dutch resource must be below 128, and CR and LF must only appear as a CR LF
// pair. The file starts with the "//translations" header and ends with a line break.
TEST(TranslationTable, IsSevenBitTextWithCrLfLinesAndTranslatesEveryRow) {
    QFile file(QStringLiteral(":/Text/LANG_NEDERLANDS"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("//translations\r\n"));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 128u) << "byte " << i;
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at byte " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare carriage return at byte " << i;
        }
    }

    // Reparses the rows the way the table rules do, lower-casing each key to match the
    // case-insensitive lookup.
    const QStringList lines = TVoxidraConfiguration2014Translator::ResourceLines(
        QStringLiteral("Text"), QStringLiteral("LANG_NEDERLANDS"));
    QHash<QString, QString> english; // lower-case English text -> translation
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("//")))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // The "=" must come after at least one character; an empty key would be skipped by the
        // loader and its row lost.
        ASSERT_GT(equals, 0) << line.toStdString();
        const QString key = line.left(equals).toLower();
        const QString translation = line.mid(equals + 1);
        EXPECT_FALSE(translation.trimmed().isEmpty()) << line.toStdString();
        // Lookup ignores case, so a second row for the same text in other letter case would silently
        // replace the first one's translation (" (A-Z)" and " (a-z)" cannot both have rows).
        if (english.contains(key)) {
            EXPECT_EQ(english.value(key), translation) << "conflicting rows for " << key.toStdString();
        }
        english.insert(key, translation);
    }
    // The service's own table has 353 distinct texts (two are listed twice); the rest are the program's.
    EXPECT_GE(english.size(), 353);
    TVoxidraConfiguration2014Translator translator;
    // The translator's key count must equal the distinct lower-cased texts, so case-variant rows
    // collapse into one key there as well.
    EXPECT_EQ(translator.Keys(19).size(), english.size());
}

// Pins down what the scanner accepts: a sender argument, the u prefix, QString wrappers, escaped
// quotes and backslashes, and literals joined across lines. A variable argument, an uncalled
// literal and a literal in a later argument are not picked up.
TEST(TranslationCoverage, TheScannerFindsTranslatedLiterals) {
    const QString source = QStringLiteral(R"src(
        Label->setText(Translate(QStringLiteral("Sign in")));
        const QString s = DoTranslate(this, u"Say \"hi\"") + FireTranslate(QString("Back"));
        mOnTranslate(aSender, "Cancel"); TranslateText(QStringLiteral("a\\b"));
        Translate(aText); QStringLiteral("Not passed");
        mTranslate(QStringLiteral("One text "
                                  "over two lines"), "Not passed either");
    )src");
    EXPECT_EQ(TranslatedLiterals(source),
              (QStringList{"Sign in", "Say \"hi\"", "Back", "Cancel", "a\\b", "One text over two lines"}));
}

// Walks the listed folders under VOX_SOURCE_DIR and collects every literal the scanner finds. Each
// text containing a run of three letters must have a Dutch key when lower-cased, matching the
// table's case-insensitive lookup.
TEST(TranslationCoverage, EveryTextTheProgramTranslatesHasADutchRow) {
    TVoxidraConfiguration2014Translator translator;
    const QStringList keys = translator.Keys(19);
    const QSet<QString> known(keys.begin(), keys.end());
    const QString root = QStringLiteral(VOX_SOURCE_DIR);
    static const QRegularExpression kWord(QStringLiteral("[A-Za-z]{3,}"));
    QStringList missing;
    QSet<QString> found;
    for (const char* folder : {"app", "wizard", "datasources", "screenpop", "widgets", "core"}) {
        QDirIterator it(root + u'/' + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // A file that cannot be opened is skipped without failing the test.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString& text : TranslatedLiterals(QString::fromUtf8(file.readAll()))) {
                found.insert(text);
                // Texts without a word, such as " (A-Z)", read the same in every language.
                if (!text.contains(kWord))
                    continue;
                if (!known.contains(text.toLower()))
                    missing << path.mid(root.size() + 1) + QStringLiteral(": ") + text;
            }
        }
    }
    // A scanner that reads nothing would find nothing missing.
    EXPECT_TRUE(found.contains(QStringLiteral("Contacting the verification server")))
        << found.size() << " texts found under " << root.toStdString();
    // Nor would one that reads only the first line of a text written over several.
    EXPECT_TRUE(found.contains(
        QStringLiteral("The sign-in window could not be opened: the program's browser component "
                       "is missing or damaged. Reinstalling the program should mend it.")));
    // A text used in many places is reported once per file, but repeats within one file collapse
    // here.
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "texts without a Dutch row:\n" << missing.join(u'\n').toStdString();
    // Writes the number of distinct translated literals into the test's recorded properties.
    RecordProperty("translated_literals", static_cast<int>(found.size()));
}
