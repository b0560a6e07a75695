#include "Unit_CellNumberFormat.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The sections of a code: at its semicolons outside quotes, escapes and brackets.
QStringList Sections(const QString& aCode) {
    QStringList sections{QString()};
    for (qsizetype i = 0; i < aCode.size(); ++i) {
        const QChar c = aCode[i];
        qsizetype end = i;
        if (c == u'"') {
            end = aCode.indexOf(u'"', i + 1);
        } else if (c == u'[') {
            end = aCode.indexOf(u']', i + 1);
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            end = i + 1;
        } else if (c == u';') {
            sections << QString();
            continue;
        }
        if (end < 0 || end >= aCode.size())
            end = aCode.size() - 1;
        sections.back() += aCode.mid(i, end - i + 1);
        i = end;
    }
    return sections;
}

bool IsColour(const QString& aName) {
    for (const char* colour : {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow"})
        if (aName.compare(QLatin1String(colour), Qt::CaseInsensitive) == 0)
            return true;
    return aName.startsWith(QLatin1String("color"), Qt::CaseInsensitive);
}

// A piece of a date or time section of a format code.
struct TFormatPiece {
    enum class TKind {
        // Quoted text, an escaped character or a separator, shown as it stands.
        Literal,
        // The letters of a part of the date or the time (lowercase), or AM/PM and A/P.
        Part,
        // An elapsed count in brackets ([h], [mm], [ss]): hours, minutes or seconds past a day.
        Elapsed,
        // The decimals of the seconds: a point and a zero for each decimal shown.
        Fraction,
        // What is not rendered here: a quarter, a week, an era, a calendar or another digit system.
        Unknown
    };
    TKind Kind;
    QString Text;
};

// The pieces of the first section of a code; brackets of a language, a currency or a colour
// ([$-409], [Red]) are nothing in a text.
std::vector<TFormatPiece> FormatPieces(const QString& aCode) {
    using TKind = TFormatPiece::TKind;
    std::vector<TFormatPiece> pieces;
    const auto afterSeconds = [&pieces] {
        for (auto at = pieces.rbegin(); at != pieces.rend(); ++at)
            if (at->Kind != TKind::Literal)
                return at->Kind != TKind::Unknown && at->Text.startsWith(u's');
        return false;
    };
    for (qsizetype i = 0; i < aCode.size(); ++i) {
        const QChar c = aCode[i];
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype end = aCode.indexOf(u'"', i + 1);
            pieces.push_back({TKind::Literal, aCode.mid(i + 1, (end < 0 ? aCode.size() : end) - i - 1)});
            i = end < 0 ? aCode.size() : end;
        } else if (c == u'\\' && i + 1 < aCode.size()) {
            pieces.push_back({TKind::Literal, aCode.mid(++i, 1)});
        } else if (c == u'[') {
            const qsizetype end = aCode.indexOf(u']', i + 1);
            const QString inside = aCode.mid(i + 1, (end < 0 ? aCode.size() : end) - i - 1);
            if (!inside.isEmpty() && QStringLiteral("hHmMsS").contains(inside[0]) &&
                inside.count(inside[0]) == inside.size())
                pieces.push_back({TKind::Elapsed, inside.toLower()});
            else if (!inside.startsWith(u'$') && !IsColour(inside))
                pieces.push_back({TKind::Unknown, inside});
            i = end < 0 ? aCode.size() : end;
        } else if (c == u'_' || c == u'*') {
            ++i; // room for a character, or a fill: nothing in a text
        } else if (aCode.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            pieces.push_back({TKind::Part, QStringLiteral("AM/PM")});
            i += 4;
        } else if (aCode.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
            pieces.push_back({TKind::Part, QStringLiteral("A/P")});
            i += 2;
        } else if (c == u'.' && i + 1 < aCode.size() && aCode[i + 1] == u'0' && afterSeconds()) {
            qsizetype end = i + 1;
            while (end < aCode.size() && aCode[end] == u'0')
                ++end;
            pieces.push_back({TKind::Fraction, aCode.mid(i, end - i)});
            i = end - 1;
        } else if (QStringLiteral("yYmMdDhHsS").contains(c)) {
            qsizetype end = i;
            while (end < aCode.size() && aCode[end].toLower() == c.toLower())
                ++end;
            pieces.push_back({TKind::Part, aCode.mid(i, end - i).toLower()});
            i = end - 1;
        } else if (c.isLetter()) {
            pieces.push_back({TKind::Unknown, QString(c)});
        } else {
            pieces.push_back({TKind::Literal, QString(c)});
        }
    }
    return pieces;
}

// aValue rounded to aDecimals decimals, half away from zero.
double RoundedTo(double aValue, int aDecimals) {
    const double scale = std::pow(10.0, aDecimals);
    return std::round(aValue * scale) / scale;
}

// The whole number below a value rounded to the 15 significant digits a double holds, so that a value
// a hair below a whole day counts as that day.
double ApproximateFloor(double aValue) {
    return std::floor(QString::number(aValue, 'g', 15).toDouble());
}

// The clock of a serial date as the office program shows it: the seconds of the day rounded only to
// the digits the serial holds beside its days and then cut, never rounded up, so that 23:59:59.6 is
// still 23:59:59 and a time never moves to the next minute or day; the fraction of a second rounded
// to aDecimals, or cut where rounding would make it a whole second.
struct TClock {
    qint64 Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
    // The decimals of the second, aDecimals digits.
    QString Fraction;
};

QString FractionDigits(double aFraction, int aDecimals) {
    if (aDecimals == 0)
        return QString();
    const double scale = std::pow(10.0, aDecimals);
    double rounded = std::round(aFraction * scale);
    if (rounded >= scale)
        rounded = std::trunc(aFraction * scale);
    return QString::number(static_cast<qint64>(rounded)).rightJustified(aDecimals, u'0');
}

TClock ClockOfSerial(double aSerial, int aDecimals) {
    TClock clock;
    const double time = aSerial - ApproximateFloor(aSerial);
    if (time <= 0 || time >= 1) {
        clock.Fraction = QString(aDecimals, u'0');
        return clock;
    }
    const double raw = time * 86400.0;
    // Rounded to nanoseconds at most, and to fewer decimals the more digits the days take.
    const double days = std::fabs(aSerial);
    const int decimals = days >= 1 ? std::clamp(10 - static_cast<int>(std::ceil(std::log10(days))), 2, 9) : 9;
    double seconds = RoundedTo(raw, decimals);
    if (seconds >= 86400.0)
        seconds = raw;
    clock.Hours = static_cast<qint64>(seconds / 3600);
    seconds -= static_cast<double>(clock.Hours) * 3600;
    clock.Minutes = static_cast<int>(seconds / 60);
    seconds -= clock.Minutes * 60;
    clock.Seconds = static_cast<int>(seconds);
    clock.Fraction = FractionDigits(seconds - clock.Seconds, aDecimals);
    return clock;
}

// An elapsed time: the whole of the serial in seconds, rounded to the decimals shown, counted in the
// unit of the bracket ([h], [m] or [s]) without wrapping at a day, and the smaller units within it.
std::optional<TClock> ElapsedOfSerial(double aSerial, QChar aUnit, int aDecimals) {
    const double scale = std::pow(10.0, aDecimals);
    const double units = std::round(std::fabs(aSerial) * 86400.0 * scale);
    // The office program shows an error beyond what 32 bits of seconds hold.
    if (units / scale > 4294967295.0)
        return std::nullopt;
    const auto whole = static_cast<qint64>(units / scale);
    TClock clock;
    clock.Fraction = QString::number(static_cast<qint64>(units) % static_cast<qint64>(scale))
                         .rightJustified(aDecimals, u'0');
    if (aDecimals == 0)
        clock.Fraction.clear();
    if (aUnit == u'h') {
        clock.Hours = whole / 3600;
        clock.Minutes = static_cast<int>(whole % 3600 / 60);
        clock.Seconds = static_cast<int>(whole % 60);
    } else if (aUnit == u'm') {
        clock.Minutes = static_cast<int>(std::min<qint64>(whole / 60, INT_MAX));
        clock.Seconds = static_cast<int>(whole % 60);
    } else {
        clock.Seconds = static_cast<int>(std::min<qint64>(whole, INT_MAX));
    }
    return clock;
}

// A serial date as the first section of the code shows it, in English names as Calc shows them in that
// language; none when the section holds what is not rendered here.
std::optional<QString> FormatSerialDate(double aSerial, const QString& aCode, bool aDate1904) {
    using TKind = TFormatPiece::TKind;
    const std::vector<TFormatPiece> pieces = FormatPieces(aCode);
    const auto isMinute = [&pieces](size_t aAt) {
        // "m" is the minute right after an hour or right before a second, else the month.
        if (pieces[aAt].Kind == TKind::Elapsed)
            return true;
        for (size_t j = aAt; j-- > 0;)
            if (pieces[j].Kind != TKind::Literal && pieces[j].Kind != TKind::Fraction)
                return pieces[j].Text[0] == u'h';
        for (size_t j = aAt + 1; j < pieces.size(); ++j)
            if (pieces[j].Kind != TKind::Literal && pieces[j].Kind != TKind::Fraction)
                return pieces[j].Text[0] == u's';
        return false;
    };
    int decimals = 0;
    const TFormatPiece* elapsed = nullptr;
    bool dateParts = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const TFormatPiece& piece = pieces[i];
        if (piece.Kind == TKind::Unknown)
            return std::nullopt;
        if (piece.Kind == TKind::Fraction)
            decimals = static_cast<int>(piece.Text.size()) - 1;
        // The office program shows no more than nine decimals of a second.
        if (decimals > 9)
            return std::nullopt;
        if (piece.Kind == TKind::Elapsed && !elapsed)
            elapsed = &piece;
        if (piece.Kind == TKind::Part &&
            (piece.Text[0] == u'y' || piece.Text[0] == u'd' || (piece.Text[0] == u'm' && !isMinute(i))))
            dateParts = true;
    }
    // An elapsed count beside a date is not rendered here.
    if (elapsed && dateParts)
        return std::nullopt;
    std::optional<TClock> clock;
    QDate date;
    if (elapsed) {
        clock = ElapsedOfSerial(aSerial, elapsed->Text[0], decimals);
        if (!clock)
            return std::nullopt;
    } else {
        // A number of days no calendar reaches has no date to show.
        if (std::fabs(aSerial) > 1e9)
            return std::nullopt;
        clock = ClockOfSerial(aSerial, decimals);
        // Counted from 30 December 1899, as Calc counts them; Excel's own count before March 1900
        // holds a 29 February 1900 that never was, which no contact's date reaches.
        const auto days = static_cast<qint64>(ApproximateFloor(aSerial));
        date = aDate1904 ? QDate(1904, 1, 1).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    const bool twelveHours = std::any_of(pieces.begin(), pieces.end(), [](const TFormatPiece& aPiece) {
        return aPiece.Kind == TKind::Part && aPiece.Text.contains(u'/');
    });
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    static const char* const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    auto padded = [](qint64 aValue, qsizetype aWidth) {
        return QString::number(aValue).rightJustified(aWidth, u'0');
    };
    const qint64 hour =
        twelveHours && !elapsed ? (clock->Hours % 12 == 0 ? 12 : clock->Hours % 12) : clock->Hours;
    // An elapsed time below zero shows its minus, unless it rounds to none.
    QString text = elapsed && aSerial < 0 &&
                           (clock->Hours || clock->Minutes || clock->Seconds || clock->Fraction.toLongLong())
                       ? QStringLiteral("-")
                       : QString();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const TFormatPiece& piece = pieces[i];
        if (piece.Kind == TKind::Literal) {
            text += piece.Text;
            continue;
        }
        if (piece.Kind == TKind::Fraction) {
            text += u'.' + clock->Fraction;
            continue;
        }
        const QChar kind = piece.Text[0];
        const qsizetype n = piece.Text.size();
        if (kind == u'y')
            text += n <= 2 ? padded(date.year() % 100, 2) : QString::number(date.year());
        else if (kind == u'm' && isMinute(i))
            text += padded(clock->Minutes, n >= 2 ? 2 : 1);
        else if (kind == u'm')
            text += n >= 5   ? QString(QLatin1Char(kMonths[date.month() - 1][0]))
                    : n == 4 ? QLatin1String(kMonths[date.month() - 1])
                    : n == 3 ? QLatin1String(kMonths[date.month() - 1]).left(3)
                             : padded(date.month(), n);
        else if (kind == u'd')
            text += n >= 4   ? QString(QLatin1String(kDays[date.dayOfWeek() - 1]))
                    : n == 3 ? QLatin1String(kDays[date.dayOfWeek() - 1]).left(3)
                             : padded(date.day(), n);
        else if (kind == u'h')
            text += padded(hour, n >= 2 ? 2 : 1);
        else if (kind == u's')
            text += padded(clock->Seconds, n >= 2 ? 2 : 1);
        else if (piece.Text == u"AM/PM")
            text += clock->Hours < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        else if (piece.Text == u"A/P")
            text += clock->Hours < 12 ? QStringLiteral("A") : QStringLiteral("P");
    }
    return text;
}

// The decimal digits of a number that is not negative, rounded to aDecimals places as the office
// program rounds: to the 15 significant digits a double holds first, then half away from zero, so that
// 1.005 shows as 1.01 although the double lies just below it. The integer part has no leading zeros
// (empty for a number below one); the fraction has aDecimals digits.
struct TRoundedDigits {
    QString Integer;
    QString Fraction;
};

// The 15 significant digits of a finite number that is not negative, the first before the point, and
// the power of ten that the first stands for.
struct TSignificantDigits {
    QString Digits;
    int Exponent = 0;
};

TSignificantDigits SignificantDigits(double aValue) {
    const QString scientific = QString::number(aValue, 'e', 14);
    const qsizetype e = scientific.indexOf(u'e');
    return {scientific.left(1) + scientific.mid(2, e - 2), scientific.mid(e + 1).toInt()};
}

TRoundedDigits RoundedDigits(double aValue, int aDecimals) {
    const auto [digits, exponent] = SignificantDigits(aValue);
    // The digits to keep: the integer's and aDecimals more.
    const qsizetype keep = exponent + 1 + aDecimals;
    QString kept = keep <= 0 ? QString() : digits.left(keep).leftJustified(keep, u'0');
    if (keep >= 0 && keep < digits.size() && digits[keep] >= u'5') {
        qsizetype at = kept.size() - 1;
        while (at >= 0 && kept[at] == u'9')
            kept[at--] = u'0';
        if (at >= 0)
            kept[at] = QChar(kept[at].unicode() + 1);
        else
            kept.prepend(u'1');
    }
    TRoundedDigits rounded;
    const qsizetype integerLength = kept.size() - aDecimals;
    if (integerLength >= 0) {
        rounded.Integer = kept.left(integerLength);
        rounded.Fraction = kept.mid(integerLength);
    } else {
        rounded.Fraction = QString(-integerLength, u'0') + kept;
    }
    while (rounded.Integer.startsWith(u'0'))
        rounded.Integer.remove(0, 1);
    return rounded;
}

// What a section of a number format is made of.
struct TNumberToken {
    enum class TKind { Literal, Digit, Point, Grouping, Scaling, Percent, General };
    TKind Kind;
    // The literal's text, or the digit placeholder: 0 pads with a zero, ? with a blank, # with nothing.
    QString Text;
};

// The tokens of a section; none when it holds what is not rendered here (a fraction, an exponent, a
// condition, another digit system, a text placeholder), so the number shows as the general format does.
std::optional<std::vector<TNumberToken>> NumberTokens(const QString& aSection) {
    using TKind = TNumberToken::TKind;
    std::vector<TNumberToken> tokens;
    const auto literal = [&](const QString& aText) { tokens.push_back({TKind::Literal, aText}); };
    bool point = false;
    for (qsizetype i = 0; i < aSection.size(); ++i) {
        const QChar c = aSection[i];
        if (c == u'"') {
            const qsizetype end = aSection.indexOf(u'"', i + 1);
            literal(aSection.mid(i + 1, (end < 0 ? aSection.size() : end) - i - 1));
            i = end < 0 ? aSection.size() : end;
        } else if (c == u'\\') {
            literal(aSection.mid(++i, 1));
        } else if (c == u'_') {
            // Room as wide as the next character, which a text shows as a blank.
            literal(QStringLiteral(" "));
            ++i;
        } else if (c == u'*') {
            ++i; // a fill up to the column's width: nothing in a text
        } else if (c == u'[') {
            const qsizetype end = aSection.indexOf(u']', i + 1);
            const QString inside = aSection.mid(i + 1, (end < 0 ? aSection.size() : end) - i - 1);
            i = end < 0 ? aSection.size() : end;
            // [$€-413]: the currency symbol, the rest names its language; [Red]: a colour.
            if (inside.startsWith(u'$'))
                literal(inside.mid(1).section(u'-', 0, 0));
            else if (!IsColour(inside))
                return std::nullopt;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            tokens.push_back({TKind::Digit, QString(c)});
        } else if (c == u'.' && !point) {
            point = true;
            tokens.push_back({TKind::Point, QString()});
        } else if (c == u',') {
            tokens.push_back({TKind::Grouping, QString()});
        } else if (c == u'%') {
            tokens.push_back({TKind::Percent, QStringLiteral("%")});
        } else if (aSection.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0) {
            tokens.push_back({TKind::General, QString()});
            i += 6;
        } else if (c == u'@' || c == u'/' ||
                   ((c == u'E' || c == u'e') && i + 1 < aSection.size() &&
                    (aSection[i + 1] == u'+' || aSection[i + 1] == u'-'))) {
            return std::nullopt;
        } else {
            literal(QString(c));
        }
    }
    // A comma between digits of the integer groups them by thousands; one after the last digit divides
    // by a thousand; any other stands for itself.
    const auto isDigit = [](const TNumberToken& aToken) { return aToken.Kind == TKind::Digit; };
    const auto pointAt = std::find_if(tokens.begin(), tokens.end(),
                                      [](const TNumberToken& aToken) { return aToken.Kind == TKind::Point; });
    for (auto at = tokens.begin(); at != tokens.end(); ++at) {
        if (at->Kind != TKind::Grouping)
            continue;
        const bool digitBefore = std::any_of(tokens.begin(), at, isDigit);
        if (digitBefore && std::none_of(at + 1, tokens.end(), isDigit))
            at->Kind = TKind::Scaling;
        else if (!digitBefore || at > pointAt || std::none_of(at + 1, pointAt, isDigit))
            *at = {TKind::Literal, QStringLiteral(",")};
    }
    return tokens;
}

// A number that is not negative through one section; none when the section is not rendered here.
// aShownZero: whether the digits shown, once rounded, are all zero.
std::optional<QString> NumberSectionText(double aValue, const QString& aSection, bool* aShownZero) {
    using TKind = TNumberToken::TKind;
    const auto tokens = NumberTokens(aSection);
    if (!tokens)
        return std::nullopt;
    bool grouping = false;
    bool point = false;
    std::vector<QChar> integerPlaceholders;
    std::vector<QChar> fractionPlaceholders;
    for (const TNumberToken& token : *tokens) {
        if (token.Kind == TKind::Percent)
            aValue *= 100;
        else if (token.Kind == TKind::Scaling)
            aValue /= 1000;
        else if (token.Kind == TKind::Grouping)
            grouping = true;
        else if (token.Kind == TKind::Point)
            point = true;
        else if (token.Kind == TKind::Digit && point)
            fractionPlaceholders.push_back(token.Text[0]);
        else if (token.Kind == TKind::Digit)
            integerPlaceholders.push_back(token.Text[0]);
    }
    const TRoundedDigits digits = RoundedDigits(aValue, static_cast<int>(fractionPlaceholders.size()));
    *aShownZero = digits.Integer.isEmpty() && std::all_of(digits.Fraction.begin(), digits.Fraction.end(),
                                                          [](QChar aDigit) { return aDigit == u'0'; });
    // The general format shows every number that is not zero with its digits, however small (Calc
    // writes an unformatted cell with the code General).
    if (std::any_of(tokens->begin(), tokens->end(),
                    [](const TNumberToken& aToken) { return aToken.Kind == TKind::General; }))
        *aShownZero = aValue == 0;

    // The integer's digits go to its placeholders from the right; the leftmost takes any beyond them.
    const qsizetype placeholders = static_cast<qsizetype>(integerPlaceholders.size());
    std::vector<QString> integerParts(integerPlaceholders.size());
    for (qsizetype p = placeholders - 1, d = digits.Integer.size() - 1; p >= 0; --p, --d) {
        if (d >= 0)
            integerParts[p] = digits.Integer[d];
        else if (integerPlaceholders[p] == u'0')
            integerParts[p] = QStringLiteral("0");
        else if (integerPlaceholders[p] == u'?')
            integerParts[p] = QStringLiteral(" ");
        if (p == 0 && d > 0)
            integerParts[0].prepend(digits.Integer.left(d));
    }
    if (grouping) {
        qsizetype remaining = 0;
        for (const QString& part : integerParts)
            remaining += std::count_if(part.begin(), part.end(), [](QChar aChar) { return aChar.isDigit(); });
        for (QString& part : integerParts) {
            QString grouped;
            for (const QChar c : part) {
                grouped += c;
                if (c.isDigit() && --remaining > 0 && remaining % 3 == 0)
                    grouped += u',';
            }
            part = grouped;
        }
    }
    // Trailing zeros of the fraction drop where their placeholders are # (and become blanks for ?).
    std::vector<QString> fractionParts;
    for (const QChar digit : digits.Fraction)
        fractionParts.emplace_back(digit);
    for (size_t f = fractionParts.size();
         f-- > 0 && fractionPlaceholders[f] != u'0' && fractionParts[f] == u"0";)
        fractionParts[f] = fractionPlaceholders[f] == u'?' ? QStringLiteral(" ") : QString();

    QString text;
    size_t integerAt = 0;
    size_t fractionAt = 0;
    bool afterPoint = false;
    for (const TNumberToken& token : *tokens) {
        switch (token.Kind) {
        case TKind::Literal:
        case TKind::Percent:
            text += token.Text;
            break;
        case TKind::Digit:
            text += afterPoint ? fractionParts[fractionAt++] : integerParts[integerAt++];
            break;
        case TKind::Point:
            // A format without integer placeholders still shows the integer's digits.
            if (integerPlaceholders.empty())
                text += digits.Integer;
            // As in Calc, a point whose decimals all dropped goes too.
            if (fractionParts.empty() ||
                !std::all_of(fractionParts.begin(), fractionParts.end(), std::mem_fn(&QString::isEmpty)))
                text += u'.';
            afterPoint = true;
            break;
        case TKind::General:
            text += TCellNumberFormat::General(aValue);
            break;
        case TKind::Grouping:
        case TKind::Scaling:
            break;
        }
    }
    return text;
}

// A section that shows a date or a time: one that holds a part of either.
bool IsDateSection(const QString& aSection) {
    const std::vector<TFormatPiece> pieces = FormatPieces(aSection);
    return std::any_of(pieces.begin(), pieces.end(), [](const TFormatPiece& aPiece) {
        return aPiece.Kind == TFormatPiece::TKind::Part || aPiece.Kind == TFormatPiece::TKind::Elapsed;
    });
}

} // namespace

QString TCellNumberFormat::BuiltInCode(int aFormatId) {
    switch (aFormatId) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 5:
        return QStringLiteral(R"("$"#,##0_);\("$"#,##0\))");
    case 6:
        return QStringLiteral(R"("$"#,##0_);[Red]\("$"#,##0\))");
    case 7:
        return QStringLiteral(R"("$"#,##0.00_);\("$"#,##0.00\))");
    case 8:
        return QStringLiteral(R"("$"#,##0.00_);[Red]\("$"#,##0.00\))");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/??");
    case 14:
        return QStringLiteral("m/d/yyyy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("m/d/yyyy h:mm");
    case 37:
        return QStringLiteral(R"(#,##0_);\(#,##0\))");
    case 38:
        return QStringLiteral(R"(#,##0_);[Red]\(#,##0\))");
    case 39:
        return QStringLiteral(R"(#,##0.00_);\(#,##0.00\))");
    case 40:
        return QStringLiteral(R"(#,##0.00_);[Red]\(#,##0.00\))");
    case 41:
        return QStringLiteral(R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))");
    case 42:
        return QStringLiteral(R"(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))");
    case 43:
        return QStringLiteral(R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))");
    case 44:
        return QStringLiteral(R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        // The ones East Asian versions number 27 to 36 and 50 to 58 show the short date.
        return (aFormatId >= 27 && aFormatId <= 36) || (aFormatId >= 50 && aFormatId <= 58)
                   ? QStringLiteral("m/d/yyyy")
                   : QString();
    }
}

QString TCellNumberFormat::Text(double aValue, const QString& aCode, bool aDate1904) {
    // No office program writes these; a file that does gets its text, not a date of no day.
    if (!std::isfinite(aValue))
        return General(aValue);
    const QStringList sections = Sections(aCode);
    if (IsDateSection(sections.front()))
        return FormatSerialDate(aValue, sections.front(), aDate1904).value_or(General(aValue));
    // A section with a condition ([<0], [>=100]) decides by it rather than by the sign: not rendered.
    for (const QString& section : sections)
        if (section.startsWith(QLatin1String("[<")) || section.startsWith(QLatin1String("[>")) ||
            section.startsWith(QLatin1String("[=")))
            return General(aValue);
    // One section serves every number, the negative ones with a minus before; with two, the second
    // shows the negative ones as they are written, and with three, the third shows zero. A fourth
    // is for texts.
    const QString* section = &sections[0];
    bool minus = aValue < 0;
    if (aValue < 0 && sections.size() >= 2) {
        section = &sections[1];
        minus = false;
    } else if (aValue == 0 && sections.size() >= 3) {
        section = &sections[2];
    }
    if (section->isEmpty() && sections.size() == 1)
        return General(aValue);
    bool shownZero = false;
    const std::optional<QString> text = NumberSectionText(std::fabs(aValue), *section, &shownZero);
    if (!text)
        return General(aValue);
    // A negative number that rounds to zero shows no minus, as in Calc.
    return minus && !shownZero ? u'-' + *text : *text;
}

QString TCellNumberFormat::General(double aValue) {
    if (aValue == 0 || !std::isfinite(aValue))
        return aValue == 0 ? QStringLiteral("0") : QString::number(aValue);
    auto [digits, exponent] = SignificantDigits(std::fabs(aValue));
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    const QString sign = aValue < 0 ? QStringLiteral("-") : QString();
    const QString mantissa = digits.left(1) + (digits.size() > 1 ? u'.' + digits.mid(1) : QString());
    // As Calc writes them: three digits for a large exponent, at least two for a small one; the very
    // large from 10^16, the very small below 10^-9 or needing more than 17 decimals.
    if (exponent >= 16)
        return sign + mantissa + QStringLiteral("E+") + QString::number(exponent).rightJustified(3, u'0');
    if (exponent < -9 || digits.size() - 1 - exponent > 17)
        return sign + mantissa + QStringLiteral("E-") + QString::number(-exponent).rightJustified(2, u'0');
    if (exponent < 0)
        return sign + QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    const QString integer = digits.left(exponent + 1).leftJustified(exponent + 1, u'0');
    const QString fraction = digits.mid(exponent + 1);
    return sign + integer + (fraction.isEmpty() ? QString() : u'.' + fraction);
}
