/*
 * Tests CountryDialTable and its lookups. It covers the table's size, order and unique entries,
 * and a set of rows compared field by field. It also covers lookups by list entry, by the leading
 * digits of a number, by region and by geographic id, and the reduction of a dial rule to its
 * digits. A row's ListEntry is its key and can differ from its CountryCode, so several rows may
 * share one calling code.
 */
#include "phone/Unit_CountryDialRecord.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(CountryDialTable, HoldsEveryRowOnceInItsOrder) {
    const auto& table = CountryDialTable();
    ASSERT_EQ(table.size(), 248u);
    EXPECT_EQ(table.front().ListEntry, "1");
    EXPECT_EQ(table.back().ListEntry, "998");
    EXPECT_EQ(table.back().Name, "Uzbekistan");
    QSet<QString> entries;
    int oddRows = 0;
    for (const TCountryDialRecord& r : table) {
        EXPECT_FALSE(entries.contains(r.ListEntry)) << r.ListEntry.toStdString();
        entries.insert(r.ListEntry);
        EXPECT_NE(r.CountryCode, 0u) << r.ListEntry.toStdString();
        EXPECT_FALSE(r.InternationalRule.isEmpty()) << r.ListEntry.toStdString();
        // A row is counted as odd when its entry is not the decimal calling code. For example,
        // Canada's entry "107" has code 1.
        if (r.ListEntry != QString::number(r.CountryCode))
            ++oddRows;
    }
    EXPECT_EQ(oddRows, 37);
}

TEST(CountryDialTable, KeepsTheRowsWithGivenRulesAndTheNamesLetterForLetter) {
    const TCountryDialRecord rows[] = {
        {"1", "United States", 1, "G", "", "S011EFG", "US"},
        {"107", "Canada", 1, "G", "1FG", "011EFG", "CA"},
        {"31", "Netherlands", 31, "G", "0FG", "00EFG", "NL"},
        {"32", "Belgium", 32, "0FG", "0FG", "00EFG", "BE"},
        {"33", "France", 33, "0IG", "0IG", "SEFG", "FR"},
        {"44", "United Kingdom", 44, "G", "0FG", "00EFG", "GB"},
        {"49", "Germany", 49, "G", "0FG", "00EFG", "DE"},
        {"353", "Ireland", 353, "G", "0FG", "00EFG", "IE"},
        {"55", "Brazil", 55, "G", "0LFG", "00MEFG", "BR"},
        {"61", "Australia", 61, "G", "0FG", "0011EFG", "AU"},
        {"7", "Russia", 7, "G", "8WFG", "8W10EFG", "RU"},
        {"705", "Kazakhstan", 7, "G", "8WFG", "8W10EFG", "KZ"},
    };
    // Whole records are compared, so every field of each row must equal the expected one,
    // including the rules.
    for (const TCountryDialRecord& row : rows)
        EXPECT_EQ(FindCountryByCode(row.ListEntry), row) << row.ListEntry.toStdString();

    const struct {
        const char* entry;
        QString name;
        uint32_t code;
    } named[] = {
        {"225", QStringLiteral(u"C\u00F4te d\u2019Ivoire"), 225},
        {"239", QStringLiteral(u"S\u00E3o Tom\u00E9 and Pr\u00EDncipe"), 239},
        {"103", QStringLiteral("Bahamas, The"), 1},
        {"220", QStringLiteral("Gambia, The"), 220},
        {"106", QStringLiteral("Virgin Islands, British"), 1},
        {"389", QStringLiteral("Macedonia, Former Yugoslav Republic of"), 389},
        {"243", QStringLiteral("Congo (DRC)"), 243},
        {"853", QStringLiteral("Macao S.A.R."), 853},
        {"852", QStringLiteral("Hong Kong SAR"), 852},
        {"500", QStringLiteral("Falkland Islands (Islas Malvinas)"), 500},
        {"679", QStringLiteral("Fiji Islands"), 679},
        {"2691", QStringLiteral("Comoros"), 269},
        {"379", QStringLiteral("Vatican City"), 39},
        {"444", QStringLiteral("Jersey"), 44},
        {"471", QStringLiteral("Svalbard"), 47},
        {"5399", QStringLiteral("Guantanamo Bay"), 53},
        {"6102", QStringLiteral("Christmas Island"), 61},
        {"6721", QStringLiteral("Antarctica"), 672},
    };
    // Names are compared letter for letter, including the non-ASCII letters and the typographic
    // apostrophe.
    for (const auto& n : named) {
        const TCountryDialRecord r = FindCountryByCode(QString::fromUtf8(n.entry));
        EXPECT_EQ(r.Name, n.name) << n.entry;
        EXPECT_EQ(r.CountryCode, n.code) << n.entry;
    }
    // An unknown entry, or one with a leading blank, gives a default record. The lookup matches
    // the entry exactly, without trimming.
    EXPECT_EQ(FindCountryByCode(QStringLiteral("999")), TCountryDialRecord());
    EXPECT_EQ(FindCountryByCode(QStringLiteral(" 31")), TCountryDialRecord());
}

TEST(CountryDialLookup, FindsTheCountryOfANumber) {
    const struct {
        const char* number;
        const char* entry;
    } cases[] = {
        {"12125551234", "1"}, {"1", "1"}, {"74951234567", "7"}, {"77011234567", "7"}, {"31201234567", "31"},
        {"353123456", "353"}, {"35", ""}, {"2691234", "269"},   {"5399123", "53"},    {"6701234", "670"},
        {"888123", ""},       {"", ""},   {"0031", ""},
    };
    // The result is the row whose entry is the number's calling code. So "353123456" finds "353"
    // rather than "35", "5399123" finds "53" rather than "5399", and "2691234" finds "269". Digits
    // alone that form no code give an empty entry, as do an empty number and a leading "00".
    for (const auto& c : cases)
        EXPECT_EQ(FindCountryOfNumber(QString::fromUtf8(c.number)).ListEntry, QString::fromUtf8(c.entry))
            << c.number;
}

TEST(CountryDialLookup, RuleDigitsAndGeographicIds) {
    // Only the digits of a rule are kept: "8W10EFG" gives "810", and "SEFG" gives "".
    EXPECT_EQ(DialRuleDigits(QStringLiteral("S011EFG")), "011");
    EXPECT_EQ(DialRuleDigits(QStringLiteral("8W10EFG")), "810");
    EXPECT_EQ(DialRuleDigits(QStringLiteral("SEFG")), "");
    const struct {
        int id;
        const char* code;
    } geo[] = {{176, "31"}, {6, "355"}, {244, "1"}, {302, "297"}, {271, "381"}, {0, ""}, {175, ""}, {-1, ""}};
    for (const auto& g : geo)
        EXPECT_EQ(GetUserGeoCallingCode(g.id), QString::fromUtf8(g.code)) << g.id;
    // Region lookup ignores letter case. "GG" gives "441", its own entry, even though the area
    // shares calling code 44. An empty region gives a default record.
    EXPECT_EQ(FindCountryByRegion(QStringLiteral("nl")).ListEntry, "31");
    EXPECT_EQ(FindCountryByRegion(QStringLiteral("GG")).ListEntry, "441");
    EXPECT_EQ(FindCountryByRegion(QString()), TCountryDialRecord());
}
