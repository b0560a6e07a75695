/*
 * Tests number cleaning and international formatting per country, and the telephony defaults that
 * feed the shared formatter. ExpectFormats runs each case through a new wizard set to a country
 * and area code. It checks CleanNumber, the result, information and error of
 * InternationalFormatEx, and that InternationalFormat gives the same result. The defaults tests
 * write a settings file first, then call ReadTelephonyLocationDefaults; only after that do
 * DefaultCountryCode, DefaultAreaCode and InternationalNumberFormat reflect the new location.
 */
#include "branding/Unit_BrandingConfig.h"
#include "phone/Unit_NumberWizard2013.h"
#include "phone/Unit_TelephonyLocationSources.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One formatting case: the raw number, the expected cleaned text, the expected international form
// (empty when the number cannot be dialled from abroad), the expected information (not checked
// when null) and the expected error text.
struct FormatCase {
    const char* number;
    const char* cleaned;
    const char* form;
    const char* information;
    const char* error;
};

// Every information string for the Netherlands ends with these access codes, so Nl appends them to
// the head each case names.
const char kNlTail[] = "; Native international access code=00; Native long distance access code=0";

// Each case gets its own wizard, so no country, area or earlier result carries over from one case
// to the next.
void ExpectFormats(const char* aCountry, const char* aArea, const std::vector<FormatCase>& aCases) {
    for (const FormatCase& c : aCases) {
        TNumberWizard2013 wizard;
        wizard.SetCountryCode(QString::fromUtf8(aCountry));
        wizard.SetAreaCode(QString::fromUtf8(aArea));
        const QString number = QString::fromUtf8(c.number);
        EXPECT_EQ(wizard.CleanNumber(number), QString::fromUtf8(c.cleaned)) << c.number;
        QString information;
        // Seeded with a value no case expects, so even an expected empty error proves that
        // InternationalFormatEx wrote it.
        QString error = QStringLiteral("stale");
        EXPECT_EQ(wizard.InternationalFormatEx(number, information, error), QString::fromUtf8(c.form))
            << c.number;
        if (c.information) {
            EXPECT_EQ(information, QString::fromUtf8(c.information)) << c.number;
        }
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.number;
        EXPECT_EQ(wizard.InternationalFormat(number), QString::fromUtf8(c.form)) << c.number;
    }
}

// For example, Nl("internal number; BasePart=123") gives "internal number; BasePart=123; Native
// international access code=00; Native long distance access code=0".
std::string Nl(const char* aHead) {
    return std::string(aHead) + kNlTail;
}

} // namespace

TEST(NumberWizardSetup, StripsPrefixesAndTheLongDistanceCodeOfTheArea) {
    TNumberWizard2013 wizard;
    wizard.SetAreaCode(QStringLiteral("020"));
    EXPECT_EQ(wizard.AreaCode(), "020"); // no country yet, so nothing to strip
    // The plus sign and leading zeros go, so "+0031" becomes "31"; now that the country is known,
    // its long-distance "0" is stripped from the stored area, and "020" becomes "20".
    wizard.SetCountryCode(QStringLiteral("+0031"));
    EXPECT_EQ(wizard.CountryCode(), "31");
    EXPECT_EQ(wizard.CountryName(), "Netherlands");
    EXPECT_EQ(wizard.AreaCode(), "20");
    EXPECT_EQ(wizard.InternationalAccessCode(), "00");
    EXPECT_EQ(wizard.LongDistanceAccessCode(), "0");

    // A code that cleans to nothing leaves CountryCode empty, yet the name found for the previous
    // code stays.
    wizard.SetCountryCode(QStringLiteral("+0"));
    EXPECT_EQ(wizard.CountryCode(), "");
    EXPECT_EQ(wizard.CountryName(), "Netherlands");

    struct Case {
        const char* country;
        const char* name;
        const char* international;
        const char* longDistance;
    };
    // An empty access code means the country has none: France dials abroad with no digits, and the
    // United States and Italy have no long-distance code; the unknown "999" yields nothing at all.
    const Case cases[] = {
        {"1", "United States", "011", ""}, {"7", "Russia", "810", "8"},   {"353", "Ireland", "00", "0"},
        {"61", "Australia", "0011", "0"},  {"55", "Brazil", "00", "0"},   {"33", "France", "", "0"},
        {"39", "Italy", "00", ""},         {"36", "Hungary", "00", "06"}, {"999", "", "", ""},
    };
    for (const Case& c : cases) {
        TNumberWizard2013 w;
        w.SetCountryCode(QString::fromUtf8(c.country));
        EXPECT_EQ(w.CountryName(), QString::fromUtf8(c.name)) << c.country;
        EXPECT_EQ(w.InternationalAccessCode(), QString::fromUtf8(c.international)) << c.country;
        EXPECT_EQ(w.LongDistanceAccessCode(), QString::fromUtf8(c.longDistance)) << c.country;
    }
}

// Traces: a local "1234567" gains the area, giving 31 + 20 + 1234567; "+31 (0)20…" keeps the "(0)"
// digit when cleaned but drops it when formatted; service and authority numbers format to "" and
// say "dialable only"; a "#31#" prefix is read as a country; "%2B" is percent-decoded to "+";
// "+888" is an unknown country.
TEST(NumberWizardFormats, NetherlandsWithAreaCode020) {
    const std::string full =
        Nl("national format; CountryCode=31 (Netherlands);full number; BasePart=201234567");
    const std::string local =
        Nl("national format; CountryCode=31 (Netherlands);local number; BasePart=1234567");
    const std::string intl = Nl("international format; CountryCode=31 (Netherlands); BasePart=201234567");
    const std::string service =
        Nl("national format; CountryCode=31 (Netherlands);dialable only number; BasePart=08001234");
    const std::string authority = Nl("public authority;dialable only number; BasePart=14020");
    const std::string internal = Nl("internal number; BasePart=123");
    const std::string empty = Nl("internal number; BasePart=");
    ExpectFormats("31", "020",
                  {
                      {"020-1234567", "0201234567", "31201234567", full.c_str(), ""},
                      {"1234567", "1234567", "31201234567", local.c_str(), ""},
                      {"+31 (0)20 123 45 67", "+310201234567", "31201234567", intl.c_str(), ""},
                      {"0031201234567", "+31201234567", "31201234567", intl.c_str(), ""},
                      {"08001234", "08001234", "", service.c_str(), ""},
                      {"0900-1234567", "09001234567", "", nullptr, ""},
                      {"116123", "116123", "", nullptr, ""},
                      {"14020", "14020", "", authority.c_str(), ""},
                      {"140201", "140201", "", nullptr, ""},
                      {"1402012", "1402012", "31201402012", nullptr, ""},
                      {"123", "123", "123", internal.c_str(), ""},
                      {"", "", "", empty.c_str(), "Number too short"},
                      {"#31#020 1234567", "#31#0201234567", "31201234567", full.c_str(), ""},
                      {"x#31#0201234567", "#31#0201234567", "31201234567", nullptr, ""},
                      {"#3#0201234567", "+30201234567", "30201234567", nullptr, ""},
                      {"020 1234567#31#", "020123456731", "3120123456731", nullptr, ""},
                      {"callto:+31201234567?call", "+31201234567", "31201234567", intl.c_str(), ""},
                      {"callto:31201234567 ?call ", "+31201234567", "31201234567", nullptr, ""},
                      {"+0201234567", "0201234567", "31201234567", full.c_str(), ""},
                      {"%2B31201234567", "+31201234567", "31201234567", intl.c_str(), ""},
                      {"%2b31%2020%201234567", "+31201234567", "31201234567", nullptr, ""},
                      {"612345678", "0612345678", "31612345678", nullptr, ""},
                      {"0612345678", "0612345678", "31612345678", nullptr, ""},
                      {"123456", "123456", "3120123456", nullptr, ""},
                      {"12345678", "12345678", "3112345678", nullptr, ""},
                      {"441234567890", "+441234567890", "441234567890", nullptr, ""},
                      {"+49 (0)30 1234567", "+49301234567", "49301234567", nullptr, ""},
                      {"+39 06 12345678", "+390612345678", "390612345678", nullptr, ""},
                      {"+7 495 123-45-67", "+74951234567", "74951234567", nullptr, ""},
                      {"+888 123456", "+888123456", "", nullptr, "Country code not recognized"},
                      {"+31", "+31", "", nullptr, "Number too short"},
                  });
}

// When decoding is not applied, the "2" of "%2B" stays as a digit, so "%2B31201234567%" cleans to
// "+231201234567".
TEST(NumberWizardFormats, BrokenPercentEscapesLeaveTheTextAsItWas) {
    // Decoding either succeeds as a whole or is not applied; nothing throws.
    ExpectFormats("31", "020",
                  {
                      {"%2B31201234567%", "+231201234567", "231201234567", nullptr, ""},
                      {"%FF0201234567", "0201234567", "31201234567", nullptr, ""},
                      {"%zz0201234567", "0201234567", "31201234567", nullptr, ""},
                      {"0201234567%2", "02012345672", "312012345672", nullptr, ""},
                  });
}

// "(212) 555-1234" has no leading "1", so it is national: 1 + 2125551234. "1 212 555 1234" starts
// with the country code and is read as international. In "011 31…" the international access code
// becomes "+".
TEST(NumberWizardFormats, UnitedStatesHasNoLongDistanceRule) {
    const std::string us =
        "national format; CountryCode=1 (United States);unknown numbertype; BasePart=2125551234"
        "; Native international access code=011; Native long distance access code=";
    ExpectFormats("1", "",
                  {
                      {"(212) 555-1234", "2125551234", "12125551234", us.c_str(), ""},
                      {"1 212 555 1234", "+12125551234", "12125551234", nullptr, ""},
                      {"011 31 20 1234567", "+31201234567", "31201234567", nullptr, ""},
                      {"5551234", "5551234", "15551234", nullptr, ""},
                  });
    // With no long-distance code no number counts as local, so a stored area code is never added.
    ExpectFormats("1", "212", {{"555-1234", "5551234", "15551234", nullptr, ""}});
}

// A national number gets its leading "0" once, as "470…" becomes "0470…" while "0470…" stays as it
// is. The short "12345" is left as an internal number, and "3247012345" is taken to start with the
// country code 32.
TEST(NumberWizardFormats, BelgiumRewritesEachNumberOnlyOnce) {
    ExpectFormats("32", "02",
                  {
                      {"470 12 34 56", "0470123456", "32470123456", nullptr, ""},
                      {"0470 12 34 56", "0470123456", "32470123456", nullptr, ""},
                      {"21234567", "021234567", "3221234567", nullptr, ""},
                      {"1234567", "1234567", "3221234567", nullptr, ""},
                      {"12345", "12345", "12345", nullptr, ""},
                      {"32470123456", "+32470123456", "32470123456", nullptr, ""},
                      {"3247012345", "+3247012345", "3247012345", nullptr, ""},
                  });
}

// "1599123456" is read as international "+1599…", while "1512345", "0800…" and "0707…" format to
// "" as numbers not dialled from abroad.
TEST(NumberWizardFormats, IrelandServiceNumbersAndMobiles) {
    ExpectFormats("353", "01",
                  {
                      {"87 123 4567", "0871234567", "353871234567", nullptr, ""},
                      {"01 234 5678", "012345678", "35312345678", nullptr, ""},
                      {"2345678", "2345678", "35312345678", nullptr, ""},
                      {"1512345", "1512345", "", nullptr, ""},
                      {"1599123456", "+1599123456", "1599123456", nullptr, ""},
                      {"0800123456", "0800123456", "", nullptr, ""},
                      {"0707123456", "0707123456", "", nullptr, ""},
                  });
}

// Each block checks its own country's codes: "0011" abroad from Australia, "8 10" abroad and "8"
// long distance in Russia, and in Brazil a "0" placed before "11987654321".
TEST(NumberWizardFormats, OtherCountriesUseTheirOwnAccessCodes) {
    ExpectFormats("33", "", // France dials abroad with no digits of its own
                  {
                      {"06 12 34 56 78", "0612345678", "33612345678", nullptr, ""},
                      {"+33 6 12 34 56 78", "+33612345678", "33612345678", nullptr, ""},
                  });
    ExpectFormats("61", "02",
                  {
                      {"0011 31 20 1234567", "+31201234567", "31201234567", nullptr, ""},
                      {"(02) 9876 5432", "0298765432", "61298765432", nullptr, ""},
                  });
    ExpectFormats("7", "495",
                  {
                      {"8 10 31 20 1234567", "+31201234567", "31201234567", nullptr, ""},
                      {"8 495 123-45-67", "84951234567", "74951234567", nullptr, ""},
                  });
    ExpectFormats("55", "11",
                  {
                      {"11987654321", "011987654321", "5511987654321", nullptr, ""},
                      {"98765432", "98765432", "551198765432", nullptr, ""},
                  });
}

// The order of sources: a readable settings file wins over the prefix and the region (32/002
// despite "31" and "NL"). A missing file falls back to the prefix, then to the region, which is
// matched without regard to case ("ie"). A bad prefix or an unknown region gives nothing. The area
// code comes only from the file.
TEST(TelephonyDefaults, ComeFromTheSettingsThenTheLocale) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Caller Lookup Setup.conf"));
    {
        // The settings object lives in its own block, so its destructor writes the file before
        // anything reads it.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Telephony/CountryCode"), QStringLiteral("32"));
        settings.setValue(QStringLiteral("Telephony/AreaCode"), QStringLiteral("002"));
    }
    struct Case {
        QString settings;
        const char* prefix;
        const char* region;
        const char* country;
        const char* area;
    };
    const Case cases[] = {
        {file, "31", "NL", "32", "002"},  {dir.filePath(QStringLiteral("none.conf")), "+31", "BE", "31", ""},
        {QString(), "", "IE", "353", ""}, {QString(), "", "ie", "353", ""},
        {QString(), "", "KZ", "7", ""},   {QString(), "x1", "", "", ""},
        {QString(), "", "ZZ", "", ""},
    };
    for (const Case& c : cases) {
        const TTelephonyLocationSources sources{c.settings, QString::fromUtf8(c.prefix),
                                                QString::fromUtf8(c.region)};
        ReadTelephonyLocationDefaults(sources);
        EXPECT_EQ(DefaultCountryCode(), QString::fromUtf8(c.country)) << c.prefix << c.region;
        EXPECT_EQ(DefaultAreaCode(), QString::fromUtf8(c.area)) << c.prefix << c.region;
    }
    // The stored "002" comes back with its leading zero stripped, as "2".
    EXPECT_EQ(GetTelephonyAreaCode({file, {}, {}}), "2");
    EXPECT_EQ(GetUserCountryCallingCode({file, QString(), QStringLiteral("DE")}), "49");
}

// The shared formatter follows whichever ReadTelephonyLocationDefaults ran last: first the file's
// Netherlands with area 020, then prefix "32" for Belgium, which turns "470123456" into
// "32470123456".
TEST(TelephonyDefaults, DriveTheSharedFormatter) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Caller Lookup Setup.conf"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Telephony/CountryCode"), QStringLiteral("31"));
        settings.setValue(QStringLiteral("Telephony/AreaCode"), QStringLiteral("020"));
    }
    ReadTelephonyLocationDefaults({file, QString(), QString()});
    EXPECT_EQ(InternationalNumberFormat(QStringLiteral("1234567")), "31201234567");
    QString information;
    QString error;
    // A service number formats to "" with no error; only the information says why.
    EXPECT_EQ(InternationalNumberFormatEx(QStringLiteral("08001234"), information, error), "");
    EXPECT_TRUE(information.contains(QStringLiteral(";dialable only number"))) << information.toStdString();
    EXPECT_EQ(error, "");

    ReadTelephonyLocationDefaults({QString(), QStringLiteral("32"), QString()});
    EXPECT_EQ(InternationalNumberFormat(QStringLiteral("470123456")), "32470123456");
}

// With no sources given, ReadTelephonyLocationDefaults reads the brand's settings file, which sits
// in a folder named after the product under XDG_CONFIG_HOME; the test points that variable at a
// temporary folder.
TEST(TelephonyDefaults, ReadTheBrandsSettingsFileUnderTheUsersConfigFolder) {
    QTemporaryDir dir;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    TBrandValues brand;
    brand.Product = QStringLiteral("Acme");
    SetBrand(brand);
    EXPECT_EQ(TelephonySettingsFileName(), dir.path() + QStringLiteral("/Acme/Caller Lookup Setup.conf"));
    {
        QSettings settings(TelephonySettingsFileName(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Telephony/CountryCode"), QStringLiteral("353"));
        settings.setValue(QStringLiteral("Telephony/AreaCode"), QStringLiteral("01"));
    }
    ReadTelephonyLocationDefaults();
    EXPECT_EQ(DefaultCountryCode(), "353");
    EXPECT_EQ(DefaultAreaCode(), "01");
    EXPECT_EQ(GetTelephonyAreaCode(), "1");
    EXPECT_EQ(InternationalNumberFormat(QStringLiteral("2345678")), "35312345678");
    // The brand and the environment variable are put back, so later tests in this process see the
    // defaults again.
    SetBrand(TBrandValues());
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}
