#pragma once

#include <QDateTime>
#include <QString>

// A moment as the cloud records carry it: days since 1899-12-30 with the time of day as the fraction,
// without a time zone (the cloud texts carry none either).
using TDateTime = double;

// The one date and time form of the program, on the wire and on screen.
inline constexpr auto kDateFormat = "yyyy-MM-dd";
inline constexpr auto kTimeFormat = "HH:mm:ss";
inline constexpr auto kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

TDateTime DateTimeFromQDateTime(const QDateTime& aValue);
// The calendar date and wall-clock time of aValue, as local time.
QDateTime DateTimeToQDateTime(TDateTime aValue);
TDateTime DateTimeNow();

// Reads exactly "yyyy-MM-dd HH:mm:ss"; false for anything else, including a date alone.
bool TryParseDateTimeText(const QString& aText, TDateTime& aValue);
QString FormatDateTimeText(TDateTime aValue);
QString FormatDateText(TDateTime aValue);
QString FormatTimeText(TDateTime aValue);
