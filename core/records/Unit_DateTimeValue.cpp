#include "Unit_DateTimeValue.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const qint64 kDayZeroJulian = QDate(1899, 12, 30).toJulianDay();
constexpr double kMsecsPerDay = 86400000.0;

TDateTime FromParts(const QDate& aDate, const QTime& aTime) {
    const double days = static_cast<double>(aDate.toJulianDay() - kDayZeroJulian);
    return days + aTime.msecsSinceStartOfDay() / kMsecsPerDay;
}

// Calendar parts, kept apart from QDateTime so that a wall-clock time inside a daylight-saving gap is
// not moved by an hour.
std::pair<QDate, QTime> ToParts(TDateTime aValue) {
    const double days = std::floor(aValue);
    qint64 msecs = std::llround((aValue - days) * kMsecsPerDay);
    qint64 julian = kDayZeroJulian + static_cast<qint64>(days);
    if (msecs >= 86400000) {
        msecs -= 86400000;
        ++julian;
    }
    return {QDate::fromJulianDay(julian), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs))};
}

} // namespace

TDateTime DateTimeFromQDateTime(const QDateTime& aValue) {
    return aValue.isValid() ? FromParts(aValue.date(), aValue.time()) : 0;
}

QDateTime DateTimeToQDateTime(TDateTime aValue) {
    const auto [date, time] = ToParts(aValue);
    return QDateTime(date, time);
}

TDateTime DateTimeNow() {
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}

bool TryParseDateTimeText(const QString& aText, TDateTime& aValue) {
    // Qt's own parser accepts one-digit fields and other looseness; the form here is fixed.
    static const QRegularExpression kForm(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    const auto match = kForm.match(aText);
    if (!match.hasMatch())
        return false;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return false;
    aValue = FromParts(date, time);
    return true;
}

QString FormatDateText(TDateTime aValue) {
    return ToParts(aValue).first.toString(QLatin1String(kDateFormat));
}

QString FormatTimeText(TDateTime aValue) {
    return ToParts(aValue).second.toString(QLatin1String(kTimeFormat));
}

QString FormatDateTimeText(TDateTime aValue) {
    return FormatDateText(aValue) + QLatin1Char(' ') + FormatTimeText(aValue);
}
