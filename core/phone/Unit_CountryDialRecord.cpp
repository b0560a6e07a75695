/*
 * Builds the telephony country list once from a compiled-in table of UTF-16 rows and answers
 * lookups against it by list entry, number prefix or region. It also holds small helpers that pull
 * digits out of dial rules and calling-code text. Each lookup walks the shared vector in table
 * order and returns the first match. When nothing matches, it returns a default-constructed record
 * whose CountryCode is 0, and callers test for that 0.
 */
#include "Unit_CountryDialRecord.h"

#include <QHash>

#include <algorithm>

namespace {

// Raw form of one record, held as pointers to literals so the array can be constexpr; the field
// order must match the rows of the included table and the brace order in BuildTable.
struct TCountryDialRow {
    const char16_t* mListEntry;
    const char16_t* mName;
    uint32_t mCountryCode;
    const char16_t* mSameAreaRule;
    const char16_t* mLongDistanceRule;
    const char16_t* mInternationalRule;
    const char16_t* mRegion;
};

constexpr TCountryDialRow kCountryDialRows[] = {
#include "Unit_CountryDialTable.inc"
};

// Copies each raw row into a record in table order; reserving the array's size up front means the
// vector never reallocates while it fills.
std::vector<TCountryDialRecord> BuildTable() {
    std::vector<TCountryDialRecord> table;
    table.reserve(std::size(kCountryDialRows));
    for (const TCountryDialRow& row : kCountryDialRows) {
        table.push_back({QString::fromUtf16(row.mListEntry), QString::fromUtf16(row.mName), row.mCountryCode,
                         QString::fromUtf16(row.mSameAreaRule), QString::fromUtf16(row.mLongDistanceRule),
                         QString::fromUtf16(row.mInternationalRule), QString::fromUtf16(row.mRegion)});
    }
    return table;
}

// Geographic id to calling-code text, built on the first call; an id that is not listed yields an
// empty QString through QHash::value.
const QHash<int, QString>& GeoCallingCodes() {
    static const QHash<int, QString> codes = {
        {6, "355"},   {10, "1"},    {12, "61"},   {14, "43"},  {21, "32"},   {23, "880"},  {32, "55"},
        {37, "673"},  {39, "1"},    {40, "855"},  {42, "94"},  {45, "86"},   {61, "45"},   {68, "353"},
        {70, "372"},  {75, "420"},  {77, "358"},  {84, "33"},  {94, "49"},   {108, "358"}, {111, "62"},
        {113, "91"},  {118, "39"},  {122, "81"},  {124, "1"},  {138, "856"}, {140, "371"}, {141, "370"},
        {145, "423"}, {147, "352"}, {167, "60"},  {176, "31"}, {177, "47"},  {178, "977"}, {201, "63"},
        {215, "65"},  {217, "34"},  {221, "46"},  {242, "44"}, {244, "1"},   {251, "84"},  {269, "381"},
        {270, "382"}, {271, "381"}, {273, "599"}, {302, "297"}};
    return codes;
}

} // namespace

// A function-local static, so the conversion runs once, on first use, with thread-safe
// initialisation, and the reference stays valid for the rest of the process.
const std::vector<TCountryDialRecord>& CountryDialTable() {
    static const std::vector<TCountryDialRecord> table = BuildTable();
    return table;
}

TCountryDialRecord FindCountryByCode(const QString& aListEntry) {
    for (const TCountryDialRecord& record : CountryDialTable()) {
        if (record.ListEntry == aListEntry)
            return record;
    }
    return {};
}

// A leading "1" or "7" short-circuits whatever follows it ("12125551234" gives the row "1").
// Otherwise prefixes grow from 2 to 4 characters and the first hit wins, so for "353861234567" the
// entry "35" is tried before "353". A text shorter than the length is tried whole each time.
TCountryDialRecord FindCountryOfNumber(const QString& aNumber) {
    if (aNumber.startsWith(u'1'))
        return FindCountryByCode(QStringLiteral("1"));
    if (aNumber.startsWith(u'7'))
        return FindCountryByCode(QStringLiteral("7"));
    for (int length = 2; length <= 4; ++length) {
        TCountryDialRecord record = FindCountryByCode(aNumber.left(length));
        if (record.CountryCode != 0)
            return record;
    }
    return {};
}

TCountryDialRecord FindCountryByRegion(const QString& aRegion) {
    if (aRegion.isEmpty())
        return {};
    for (const TCountryDialRecord& record : CountryDialTable()) {
        if (record.Region.compare(aRegion, Qt::CaseInsensitive) == 0)
            return record;
    }
    return {};
}

QString DialRuleDigits(const QString& aRule) {
    QString digits;
    for (const QChar c : aRule) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

// longest is computed once: the decimal digit count of the largest CountryCode in the table, at
// least 1. Only one "+" or one "00" is removed, so "0031" gives "31", but "+0031" keeps "0031" and
// is then rejected for its leading 0. The length is checked before the digits.
QString CallingCodeDigits(const QString& aText) {
    static const qsizetype longest = [] {
        qsizetype digits = 1;
        for (const TCountryDialRecord& country : CountryDialTable())
            digits = std::max(digits, QString::number(country.CountryCode).size());
        return digits;
    }();
    QString digits = aText;
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    else if (digits.startsWith(QLatin1String("00")))
        digits.remove(0, 2);
    if (digits.isEmpty() || digits.size() > longest || digits.front() == u'0')
        return {};
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return allDigits ? digits : QString();
}

// An unknown id gives the empty text through the QHash::value default.
QString GetUserGeoCallingCode(int aGeoId) {
    return GeoCallingCodes().value(aGeoId);
}
