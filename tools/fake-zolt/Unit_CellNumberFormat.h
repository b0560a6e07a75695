#pragma once

#include <QString>

// A number of a workbook's cell as the office program shows it in English (USA) through the cell's
// number format code, the workbook's own or a built-in one: dates, times with decimals of the second
// and elapsed times ([h]:mm:ss); digits padded with zeros, fixed and grouped decimals, percentages,
// literal and quoted text, currency symbols and the sections for negatives and zero. A code it cannot
// render (fractions, exponents, conditions, other digit systems and calendars, quarters and weeks)
// shows the number as the general format does, never a half-rendered text.
class TCellNumberFormat {
public:
    // The code of a built-in format (a style's numFmtId below 164 without a code in the workbook), as
    // Calc and Excel show it in English (USA); empty for the general format and ids it does not know.
    static QString BuiltInCode(int aFormatId);

    // aValue through aCode; aDate1904: the workbook counts its dates from 1 January 1904.
    static QString Text(double aValue, const QString& aCode, bool aDate1904);

    // aValue as the general format shows it: at most 15 significant digits, no trailing zeros, and an
    // exponent for the very large and the very small.
    static QString General(double aValue);
};
