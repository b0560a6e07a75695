#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One row of the telephony country list. The rules use the telephony service's notation: E country
// code, F area code, G subscriber number, digits dialled as they stand, other letters control codes.
struct TCountryDialRecord {
    QString ListEntry; // the telephony country id
    QString Name;
    uint32_t CountryCode = 0;
    QString SameAreaRule;
    QString LongDistanceRule;
    QString InternationalRule;
    // The ISO 3166 region the row stands for, which picks a default from the locale's territory;
    // empty where no region has this row's calling code.
    QString Region;

    bool operator==(const TCountryDialRecord&) const = default;
};

// The whole list, in its fixed order.
const std::vector<TCountryDialRecord>& CountryDialTable();

// The first row whose ListEntry is exactly aListEntry; an empty record when none is.
TCountryDialRecord FindCountryByCode(const QString& aListEntry);
// The country of a number or calling code (digits): "1" and "7" are the United States and Russia;
// otherwise its first 2, 3 and then 4 characters are tried as a list entry.
TCountryDialRecord FindCountryOfNumber(const QString& aNumber);
// The first row of an ISO 3166 region code; an empty record when none is.
TCountryDialRecord FindCountryByRegion(const QString& aRegion);

// The rule's digits in order, everything else dropped ("S011EFG" gives "011").
QString DialRuleDigits(const QString& aRule);

// The digits of a country's calling code as a user writes it ("31", "+31" or "0031", the
// international prefix of most countries), at most as many as the longest code of the table has and
// not starting with 0; the empty text for anything else ("031", "+0031", "3 1", "31a").
QString CallingCodeDigits(const QString& aText);

// The calling code of a Windows geographic id, or the empty text. Kept so that stored geographic ids
// still mean what they meant; nothing on this platform produces them.
QString GetUserGeoCallingCode(int aGeoId);
