#include "Unit_DateTimeValue.h"

#include <cmath>
#include <iterator>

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
    // Exactly "yyyy-MM-dd HH:mm:ss" in ASCII digits: Qt's own parser accepts one-digit fields and other
    // looseness. Read by hand, as every record of a long list carries some.
    static constexpr char16_t kForm[] = u"dddd-dd-dd dd:dd:dd";
    constexpr qsizetype kLength = std::size(kForm) - 1;
    if (aText.size() != kLength)
        return false;
    int fields[6] = {};
    int field = 0;
    for (qsizetype i = 0; i < kLength; ++i) {
        const char16_t unit = aText.at(i).unicode();
        if (kForm[i] == u'd') {
            if (unit < u'0' || unit > u'9')
                return false;
            fields[field] = fields[field] * 10 + (unit - u'0');
        } else if (unit != kForm[i]) {
            return false;
        } else {
            ++field;
        }
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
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
