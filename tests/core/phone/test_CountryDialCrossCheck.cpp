/*
 * Checks every row of CountryDialTable against libphonenumber's metadata. For each row with a
 * region, the library's calling code for that region must equal the row's code. The library's
 * national prefix must also equal the digits of the row's long-distance rule. Rows in deviations
 * are skipped, and the count of checked rows proves no other row is skipped. A second pass checks
 * which region the library gives for the calling code of each row without a region.
 */
#include "phone/Unit_CountryDialRecord.h"

#include <phonenumbers/phonenumberutil.h>

#include <QHash>

#include <algorithm>

#include <gtest/gtest.h>

using i18n::phonenumbers::PhoneNumberUtil;

// Every row's calling code and national (long-distance) prefix against libphonenumber's metadata.
TEST(CountryDialCrossCheck, CallingCodeAndNationalPrefixOfEveryRow) {
    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    // Rows that differ on purpose, or that libphonenumber has no region for.
    const QHash<QString, const char*> deviations = {
        {"1", "the United States row has no long-distance rule, so national numbers keep their digits"},
        {"269", "Mayotte is +262 today, but every +269 (Comoros) number finds this row by its prefix; "
                "another code would rewrite those numbers"},
        {"684", "American Samoa is +1 684 today, but +684 numbers find this row by their prefix"},
        {"6721", "Antarctica has no region; its bases use Norfolk Island's code"},
        {"800", "a non-geographic service"},
        {"870", "a non-geographic service"},
        {"871", "a retired INMARSAT ocean-region code"},
        {"872", "a retired INMARSAT ocean-region code"},
        {"873", "a retired INMARSAT ocean-region code"},
        {"874", "a retired INMARSAT ocean-region code"},
    };
    int checked = 0;
    for (const TCountryDialRecord& row : CountryDialTable()) {
        SCOPED_TRACE(row.ListEntry.toStdString() + " " + row.Name.toStdString());
        if (deviations.contains(row.ListEntry)) {
            // A deviating row must have no region. Entry "1" is the only exception: it has a
            // region but a long-distance rule that differs from the library.
            EXPECT_TRUE(row.Region.isEmpty() || row.ListEntry == u"1");
            continue;
        }
        ASSERT_FALSE(row.Region.isEmpty());
        const std::string region = row.Region.toStdString();
        EXPECT_EQ(util->GetCountryCodeForRegion(region), static_cast<int>(row.CountryCode));
        std::string nationalPrefix;
        util->GetNddPrefixForRegion(region, true, &nationalPrefix);
        EXPECT_EQ(DialRuleDigits(row.LongDistanceRule).toStdString(), nationalPrefix);
        ++checked;
    }
    // There are 248 rows, the table size the other test checks, so 248 - 10 = 238 rows must pass
    // the comparison.
    EXPECT_EQ(checked, 248 - deviations.size());

    // The rows without a region carry the calling code of what they stand for: where libphonenumber
    // knows the code, the region it names; where it is retired or moved, none.
    const struct {
        const char* mListEntry;
        const char* mRegionOfItsCode;
    } others[] = {{"800", "001"}, {"870", "001"}, {"6721", "NF"}, {"269", "KM"}, {"684", "ZZ"},
                  {"871", "ZZ"},  {"872", "ZZ"},  {"873", "ZZ"},  {"874", "ZZ"}};
    for (const auto& o : others) {
        SCOPED_TRACE(o.mListEntry);
        const auto& table = CountryDialTable();
        const auto row = std::find_if(table.begin(), table.end(), [&](const TCountryDialRecord& aRow) {
            return aRow.ListEntry == QLatin1String(o.mListEntry);
        });
        ASSERT_NE(row, table.end());
        std::string region;
        // In the expected values, "001" is libphonenumber's region for non-geographic codes and
        // "ZZ" is its unknown region.
        util->GetRegionCodeForCountryCode(static_cast<int>(row->CountryCode), &region);
        EXPECT_EQ(region, o.mRegionOfItsCode);
    }
}
