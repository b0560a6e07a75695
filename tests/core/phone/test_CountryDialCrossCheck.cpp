#include "phone/Unit_CountryDialRecord.h"

#include <phonenumbers/phonenumberutil.h>

#include <QHash>

#include <gtest/gtest.h>

inline void PrintTo(const QString& aText, std::ostream* aOut) {
    *aOut << '"' << aText.toStdString() << '"';
}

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
    EXPECT_EQ(checked, 248 - deviations.size());

    // The rows without a region still carry the calling code of what they stand for.
    const struct {
        int code;
        const char* region;
    } others[] = {{800, "001"}, {870, "001"}, {672, "NF"}, {269, "KM"}};
    for (const auto& o : others) {
        std::string region;
        util->GetRegionCodeForCountryCode(o.code, &region);
        EXPECT_EQ(region, o.region) << o.code;
    }
}
