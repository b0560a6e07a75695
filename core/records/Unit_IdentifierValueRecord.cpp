/*
 * Compares, converts and serialises loose variant values and identifier/value arrays. Equality is
 * decided across kinds: text is read as a number or a truth value when the other side is a number
 * or a bool, and an empty value counts as empty text. The comma-text path collects each item's
 * text form in a case-insensitive name=value list, quotes the lines into one comma text, and reads
 * that text back as text values. The JSON path writes numbers, bools and strings through Write
 * helpers that leave out values equal to their default, and reads every member back as text or
 * bool. IndexOfTextIgnoreCase is a separate lookup that folds only ASCII letters.
 */
#include "Unit_IdentifierValueRecord.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// ---------------------------------------------------------------------------------------------------
// Loose values

bool IsIntegerKind(const TVariantValue& aValue) {
    // bool, float and double are not integer kinds here.
    return std::holds_alternative<int8_t>(aValue) || std::holds_alternative<int16_t>(aValue) ||
           std::holds_alternative<int32_t>(aValue) || std::holds_alternative<int64_t>(aValue) ||
           std::holds_alternative<uint64_t>(aValue);
}

bool IsFloatKind(const TVariantValue& aValue) {
    return std::holds_alternative<float>(aValue) || std::holds_alternative<double>(aValue);
}

// Every integer kind fits a 128-bit signed value, so they compare without loss.
__int128 IntegerOf(const TVariantValue& aValue) {
    // Kinds that are not integers, bool and text included, give 0, so callers must check the kind
    // before trusting the result.
    return std::visit(
        [](const auto& v) -> __int128 {
            using V = std::decay_t<decltype(v)>;
            // bool has to be excluded explicitly because std::is_integral_v<bool> is true.
            if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>)
                return static_cast<__int128>(v);
            else
                return 0;
        },
        aValue);
}

// Text and empty values fall through to IntegerOf and so give 0.0.
double DoubleOf(const TVariantValue& aValue) {
    if (const auto* f = std::get_if<float>(&aValue))
        return *f;
    if (const auto* d = std::get_if<double>(&aValue))
        return *d;
    return static_cast<double>(IntegerOf(aValue));
}

bool NumbersEqual(const TVariantValue& aLeft, const TVariantValue& aRight) {
    // Exact 128-bit comparison: int64 9007199254740993 and uint64 9007199254740992 differ here,
    // although both become 9007199254740992 as doubles.
    if (IsIntegerKind(aLeft) && IsIntegerKind(aRight))
        return IntegerOf(aLeft) == IntegerOf(aRight);
    // Any float side sends both sides through double.
    return DoubleOf(aLeft) == DoubleOf(aRight);
}

// The text read as a number, independent of the user's locale, or nothing.
std::optional<TVariantValue> NumberFromText(const QString& aText) {
    // Trimmed first, so " 42 " reads as 42. QString's conversions use the C locale, so "1,5" is
    // not a number.
    const QString trimmed = aText.trimmed();
    bool ok = false;
    const qlonglong whole = trimmed.toLongLong(&ok);
    if (ok)
        return TVariantValue(static_cast<int64_t>(whole));
    // Reached for values above the int64 range, such as 18446744073709551615, before falling back
    // to double.
    const qulonglong big = trimmed.toULongLong(&ok);
    if (ok)
        return TVariantValue(static_cast<uint64_t>(big));
    const double d = trimmed.toDouble(&ok);
    if (ok)
        return TVariantValue(d);
    return std::nullopt;
}

bool TextEqualsNumber(const QString& aText, const TVariantValue& aNumber) {
    const auto number = NumberFromText(aText);
    // Text that is not a number never equals a number.
    if (!number)
        return false;
    // A single keeps fewer digits than the text: compare at its own precision.
    if (const auto* f = std::get_if<float>(&aNumber))
        return static_cast<float>(DoubleOf(*number)) == *f;
    return NumbersEqual(*number, aNumber);
}

std::optional<bool> TruthOf(const TVariantValue& aValue) {
    // Texts are "true" or "false" in any case, or else a number: "0" gives false and "2.5" gives
    // true. "yes", empty text and the empty value give nothing.
    if (const auto* b = std::get_if<bool>(&aValue))
        return *b;
    if (IsIntegerKind(aValue))
        return IntegerOf(aValue) != 0;
    if (IsFloatKind(aValue))
        return DoubleOf(aValue) != 0.0;
    if (const auto* s = std::get_if<QString>(&aValue)) {
        if (s->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        if (const auto number = NumberFromText(*s))
            return TruthOf(*number);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------
// Comma text

bool CommaTextNeedsQuotes(const QString& aLine) {
    // Control characters, the space, the comma and the quote force quoting. An empty line needs
    // none and is written bare.
    for (const QChar c : aLine)
        if (c.unicode() <= u' ' || c == u',' || c == u'"')
            return true;
    return false;
}

// A case-insensitive name=value list, as the macro libraries have always received it.
class TNameValueList {
public:
    // An empty value deletes the name instead of storing "name=". Because names match
    // case-insensitively, "Mode" followed by "mode" leaves a single line at the first position,
    // spelled "mode".
    void setValue(const QString& aName, const QString& aValue) {
        const int index = indexOfName(aName);
        if (aValue.isEmpty()) {
            if (index >= 0)
                mLines.removeAt(index);
            return;
        }
        const QString line = aName + QLatin1Char('=') + aValue;
        if (index >= 0)
            mLines[index] = line;
        else
            mLines.append(line);
    }
    const QStringList& lines() const { return mLines; }

private:
    // The name is the text before the first '=', or the whole line when there is none.
    int indexOfName(const QString& aName) const {
        for (int i = 0; i < mLines.size(); ++i) {
            const qsizetype eq = mLines[i].indexOf(QLatin1Char('='));
            const QStringView name = eq < 0 ? QStringView(mLines[i]) : QStringView(mLines[i]).left(eq);
            if (name.compare(aName, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    QStringList mLines;
};

// The value's comma-text form, or nothing when the kind has none or does not convert.
std::optional<QString> CommaTextValue(const TVariantValue& aValue) {
    return std::visit(
        [](const auto& v) -> std::optional<QString> {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) {
                return v;
            } else if constexpr (std::is_same_v<V, bool>) {
                // true is written as "-1" and false as "0".
                return v ? QStringLiteral("-1") : QStringLiteral("0");
            } else if constexpr (std::is_same_v<V, uint64_t>) {
                // A uint64 above the int64 maximum has no text form here, so its item is dropped.
                if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                    return std::nullopt;
                return QString::number(static_cast<qint64>(v));
            } else if constexpr (std::is_integral_v<V>) {
                return QString::number(static_cast<qint64>(v));
            } else if constexpr (std::is_same_v<V, float>) {
                // Rounds half to even, as the Windows version's Round does.
                const double rounded = std::nearbyint(static_cast<double>(v));
                // For example 2.5f becomes "2" and 3.5f becomes "4". A NaN, an infinity or a value
                // beyond the int64 range drops the item.
                if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0 ||
                    rounded < -9223372036854775808.0)
                    return std::nullopt;
                return QString::number(static_cast<qint64>(rounded));
            } else if constexpr (std::is_same_v<V, double>) {
                // The user's decimal separator without digit grouping, as macro libraries have always
                // read it. QLocale() is the user's locale unless the program chose another.
                QLocale locale;
                locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
                // The shortest 'g' form that round-trips, so 1234.5 is written as "1234,5" in a
                // locale with a decimal comma.
                return locale.toString(v, 'g', QLocale::FloatingPointShortest);
            } else {
                // The empty value and any other kind produce no text, so the item is left out.
                return std::nullopt;
            }
        },
        aValue);
}

// The JSON number of an integer or single value as a 32-bit integer, or nothing when it does not fit.
std::optional<int32_t> Int32Of(const TVariantValue& aValue) {
    // Floats round half to even like the comma text does. For example 3000000000.0f does not fit
    // and gives nothing.
    if (const auto* f = std::get_if<float>(&aValue)) {
        const double rounded = std::nearbyint(static_cast<double>(*f));
        if (!std::isfinite(rounded) || rounded > INT32_MAX || rounded < INT32_MIN)
            return std::nullopt;
        return static_cast<int32_t>(rounded);
    }
    const __int128 v = IntegerOf(aValue);
    if (v > INT32_MAX || v < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(v);
}

} // namespace

// Cases are tried in order: empty values, two texts, either side a bool, text against a number,
// and two numbers.
bool VariantValuesEqual(const TVariantValue& aLeft, const TVariantValue& aRight) {
    const bool leftEmpty = std::holds_alternative<std::monostate>(aLeft);
    const bool rightEmpty = std::holds_alternative<std::monostate>(aRight);
    if (leftEmpty || rightEmpty) {
        // An empty value reads as the empty text.
        const auto* text = std::get_if<QString>(leftEmpty ? &aRight : &aLeft);
        // The empty value equals itself and "", but not 0 or false.
        return (leftEmpty && rightEmpty) || (text && text->isEmpty());
    }
    const auto* leftText = std::get_if<QString>(&aLeft);
    const auto* rightText = std::get_if<QString>(&aRight);
    const bool leftBool = std::holds_alternative<bool>(aLeft);
    const bool rightBool = std::holds_alternative<bool>(aRight);
    // Two texts compare exactly and case-sensitively, so "1" and "1.0" differ even though both
    // read as 1.
    if (leftText && rightText)
        return *leftText == *rightText;
    // true equals 2 and "TRUE", but a bool never equals "yes" because that text has no truth
    // value.
    if (leftBool || rightBool) {
        const auto l = TruthOf(aLeft);
        const auto r = TruthOf(aRight);
        return l && r && *l == *r;
    }
    // "1.0" equals the integer 1: it parses as the double 1.0, which compares equal to 1.0.
    if (leftText)
        return TextEqualsNumber(*leftText, aRight);
    if (rightText)
        return TextEqualsNumber(*rightText, aLeft);
    return NumbersEqual(aLeft, aRight);
}

// Uses "True"/"False" and C-locale numbers, unlike the comma text's "-1"/"0" and locale decimals.
// The empty value gives empty text.
QString VariantValueToText(const TVariantValue& aValue) {
    if (const auto* b = std::get_if<bool>(&aValue))
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    if (const auto* d = std::get_if<double>(&aValue))
        return QString::number(*d, 'g', QLocale::FloatingPointShortest);
    if (const auto* f = std::get_if<float>(&aValue))
        return QString::number(static_cast<double>(*f), 'g', QLocale::FloatingPointShortest);
    // uint64 is printed separately because narrowing it to qint64 would turn values above the
    // int64 maximum negative.
    if (IsIntegerKind(aValue))
        return std::holds_alternative<uint64_t>(aValue)
                   ? QString::number(std::get<uint64_t>(aValue))
                   : QString::number(static_cast<qint64>(IntegerOf(aValue)));
    if (const auto* s = std::get_if<QString>(&aValue))
        return *s;
    return QString();
}

// Returns the first item whose identifier matches exactly (case-sensitive). Later duplicates are
// never seen.
TVariantValue GetIdentifierValue(const TVoxidra2014CommunicationIdentifierValueRecordArray& aArray,
                                 const QString& aIdentifier, const TVariantValue& aDefault) {
    for (const auto& item : aArray)
        if (item.Identifier == aIdentifier)
            return item.Value;
    return aDefault;
}

// Overwrites the first match or appends, so this function never adds a second item with the same
// identifier.
void SetIdentifierValue(TVoxidra2014CommunicationIdentifierValueRecordArray& aArray,
                        const QString& aIdentifier, const TVariantValue& aValue) {
    for (auto& item : aArray)
        if (item.Identifier == aIdentifier) {
            item.Value = aValue;
            return;
        }
    aArray.push_back({aIdentifier, aValue});
}

namespace {

// Each item in aFrom needs an equal value under the first same-named item of aTo.
bool EveryItemHasCounterpart(const TVoxidra2014CommunicationIdentifierValueRecordArray& aFrom,
                             const TVoxidra2014CommunicationIdentifierValueRecordArray& aTo) {
    for (const auto& item : aFrom) {
        const TVoxidra2014CommunicationIdentifierValueRecord* counterpart = nullptr;
        for (const auto& other : aTo)
            if (other.Identifier == item.Identifier) {
                counterpart = &other;
                break;
            }
        if (!counterpart || !VariantValuesEqual(item.Value, counterpart->Value))
            return false;
    }
    return true;
}

} // namespace

bool IdentifierValueArraysEqual(const TVoxidra2014CommunicationIdentifierValueRecordArray& aLeft,
                                const TVoxidra2014CommunicationIdentifierValueRecordArray& aRight) {
    // Requiring the same size and checking both directions ignores order: {a=1, b="2"} equals
    // {b=2, a="1"}.
    return aLeft.size() == aRight.size() && EveryItemHasCounterpart(aLeft, aRight) &&
           EveryItemHasCounterpart(aRight, aLeft);
}

void CopyIdentifierValueArray(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSource,
                              TVoxidra2014CommunicationIdentifierValueRecordArray& aDestination) {
    aDestination = aSource;
}

QString StringListToCommaText(const QStringList& aLines) {
    // A lone empty line is written as a pair of quotes so that it reads back as one empty item.
    // Empty text reads back as an empty list.
    if (aLines.size() == 1 && aLines.first().isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (int i = 0; i < aLines.size(); ++i) {
        if (i)
            out.append(QLatin1Char(','));
        const QString& line = aLines[i];
        if (CommaTextNeedsQuotes(line)) {
            out.append(QLatin1Char('"'));
            // Inner quotes are doubled: a"b becomes "a""b".
            out.append(QString(line).replace(QLatin1String("\""), QLatin1String("\"\"")));
            out.append(QLatin1Char('"'));
        } else {
            out.append(line);
        }
    }
    return out;
}

QStringList CommaTextToStringList(const QString& aText) {
    QStringList lines;
    const qsizetype n = aText.size();
    qsizetype p = 0;
    auto isBlank = [&](qsizetype i) {
        // NUL is not counted as blank, so it stays part of an unquoted item.
        return i < n && aText[i].unicode() >= 1 && aText[i].unicode() <= u' ';
    };
    while (isBlank(p))
        ++p;
    while (p < n) {
        QString item;
        if (aText[p] == u'"') {
            // Quoted: a doubled quote stands for one; an unterminated quote runs to the end.
            ++p;
            while (p < n) {
                if (aText[p] == u'"') {
                    if (p + 1 < n && aText[p + 1] == u'"') {
                        item.append(QLatin1Char('"'));
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item.append(aText[p++]);
            }
        } else {
            // Everything up to a blank or a comma, a NUL included: every character moves the reader on.
            const qsizetype start = p;
            // Blanks end an item just as a comma does, so "a b" reads as two items.
            while (p < n && !isBlank(p) && aText[p] != u',')
                ++p;
            item = aText.mid(start, p - start);
        }
        lines.append(item);
        while (isBlank(p))
            ++p;
        // "a,,b" gives "a", "", "b". A comma that is the very last character adds a final empty
        // item, but "a, " gives only "a" because the blanks are skipped before the end is reached.
        if (p < n && aText[p] == u',') {
            if (p + 1 == n)
                lines.append(QString());
            do
                ++p;
            while (isBlank(p));
        }
    }
    return lines;
}

// Empty identifiers and values with no comma form are skipped. Through the name list, a later item
// with an empty text removes an earlier item of the same name. When no line remains the result is
// empty text, not a pair of quotes.
QString IdentifierValueArrayToCommaText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aArray) {
    TNameValueList list;
    for (const auto& item : aArray) {
        if (item.Identifier.isEmpty())
            continue;
        if (const auto text = CommaTextValue(item.Value))
            list.setValue(item.Identifier, *text);
    }
    return list.lines().isEmpty() ? QString() : StringListToCommaText(list.lines());
}

TVoxidra2014CommunicationIdentifierValueRecordArray IdentifierValueArrayFromCommaText(const QString& aText) {
    TVoxidra2014CommunicationIdentifierValueRecordArray bag;
    for (const QString& line : CommaTextToStringList(aText)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' or starting with '=' are skipped. "a=b=c" becomes identifier "a" with
        // value "b=c", and every value stays text.
        if (eq <= 0)
            continue;
        SetIdentifierValue(bag, line.left(eq), line.mid(eq + 1));
    }
    return bag;
}

void AddIdentifierValueArrayToJson(TJsonValue& aObject,
                                   const TVoxidra2014CommunicationIdentifierValueRecordArray& aArray) {
    for (const auto& item : aArray) {
        const TVariantValue& v = item.Value;
        // Integers and floats go out as 32-bit integers: values that do not fit are left out, and
        // 0 is left out because it equals the default.
        if (IsIntegerKind(v) || std::holds_alternative<float>(v)) {
            if (const auto number = Int32Of(v))
                WriteJsonInteger(aObject, item.Identifier, *number, 0);
        } else if (const auto* d = std::get_if<double>(&v)) {
            // 0.0 and non-finite doubles are omitted by WriteJsonDouble.
            WriteJsonDouble(aObject, item.Identifier, *d, 0);
        } else if (const auto* b = std::get_if<bool>(&v)) {
            // Bools are always written, false included.
            aObject.add(item.Identifier, TJsonValue::Boolean(*b));
        } else if (const auto* s = std::get_if<QString>(&v)) {
            WriteJsonString(aObject, item.Identifier, *s);
        }
    }
}

TJsonValue
IdentifierValueArrayToJsonObject(const TVoxidra2014CommunicationIdentifierValueRecordArray& aArray) {
    TJsonValue object = TJsonValue::Object();
    AddIdentifierValueArrayToJson(object, aArray);
    return object;
}

QString IdentifierValueArrayToJsonText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aArray) {
    return IdentifierValueArrayToJsonObject(aArray).toText();
}

void IdentifierValueArrayFromJson(const TJsonValue& aObject,
                                  TVoxidra2014CommunicationIdentifierValueRecordArray& aArray) {
    aArray.clear();
    // Anything but an object leaves the array empty.
    if (!aObject.isObject())
        return;
    aArray.reserve(static_cast<size_t>(aObject.size()));
    for (int i = 0; i < aObject.size(); ++i) {
        const TJsonValue& value = aObject.at(i);
        TVariantValue v;
        switch (value.kind()) {
        case TJsonKind::String:
        case TJsonKind::Number:
            // Numbers are kept as the text the JSON value gives, so they come back as text and not
            // as numbers.
            v = value.text();
            break;
        case TJsonKind::Boolean:
            v = value.toBoolean();
            break;
        default:
            // Null, arrays and nested objects become empty text, which keeps the member's
            // identifier.
            v = QString();
            break;
        }
        aArray.push_back({aObject.nameAt(i), std::move(v)});
    }
}

void IdentifierValueArrayFromJsonText(const QString& aText,
                                      TVoxidra2014CommunicationIdentifierValueRecordArray& aArray) {
    // Cleared first, so unparsable text or a non-object document leaves an empty array.
    aArray.clear();
    const auto document = ParseJson(aText);
    if (document && document->isObject())
        IdentifierValueArrayFromJson(*document, aArray);
}

QString ReadJsonString(const TJsonValue& aObject, QStringView aName, const QString& aDefault) {
    const TJsonValue* v = aObject.member(aName);
    return v && v->isString() ? v->text() : aDefault;
}

void WriteJsonString(TJsonValue& aObject, const QString& aName, const QString& aValue,
                     const QString& aDefault) {
    // Values equal to the default are left out, and a reader passing the same default restores
    // them.
    if (aValue != aDefault)
        aObject.add(aName, TJsonValue::String(aValue));
}

int32_t ReadJsonInteger(const TJsonValue& aObject, QStringView aName, int32_t aDefault) {
    const TJsonValue* v = aObject.member(aName);
    if (!v)
        return aDefault;
    const auto whole = v->toInteger();
    // A missing member, a non-integer or a value outside 32 bits, such as 3000000000, gives
    // aDefault.
    if (!whole || *whole > INT32_MAX || *whole < INT32_MIN)
        return aDefault;
    return static_cast<int32_t>(*whole);
}

void WriteJsonInteger(TJsonValue& aObject, const QString& aName, qint64 aValue, qint64 aDefault) {
    if (aValue != aDefault)
        aObject.add(aName, TJsonValue::Integer(aValue));
}

double ReadJsonDouble(const TJsonValue& aObject, QStringView aName, double aDefault) {
    const TJsonValue* v = aObject.member(aName);
    return v && v->isNumber() ? v->toDouble() : aDefault;
}

void WriteJsonDouble(TJsonValue& aObject, const QString& aName, double aValue, double aDefault) {
    // JSON has no form for NaN or infinity, so those are never written.
    if (aValue != aDefault && std::isfinite(aValue))
        aObject.add(aName, TJsonValue::Double(aValue));
}

bool ReadJsonBoolean(const TJsonValue& aObject, QStringView aName, bool aDefault) {
    const TJsonValue* v = aObject.member(aName);
    return v && v->isBoolean() ? v->toBoolean() : aDefault;
}

void WriteJsonBoolean(TJsonValue& aObject, const QString& aName, bool aValue, bool aDefault) {
    if (aValue != aDefault)
        aObject.add(aName, TJsonValue::Boolean(aValue));
}

TDateTime ReadJsonDateTime(const TJsonValue& aObject, QStringView aName, TDateTime aDefault) {
    const TJsonValue* v = aObject.member(aName);
    TDateTime value;
    // Only a string in the exact "yyyy-MM-dd HH:mm:ss" form counts. A date without a time gives
    // aDefault.
    if (v && v->isString() && TryParseDateTimeText(v->text(), value))
        return value;
    return aDefault;
}

QString ReadJsonStringArrayAsCommaText(const TJsonValue& aObject, QStringView aName,
                                       const QString& aDefault) {
    const TJsonValue* array = GetJsonArrayMember(aObject, aName);
    // Non-string elements are skipped. A present array with no strings gives empty text, not
    // aDefault.
    if (!array)
        return aDefault;
    QStringList lines;
    for (const TJsonValue& element : array->items())
        if (element.isString())
            lines.append(element.text());
    return lines.isEmpty() ? QString() : StringListToCommaText(lines);
}

const TJsonValue* GetJsonObjectMember(const TJsonValue& aObject, QStringView aName) {
    const TJsonValue* v = aObject.member(aName);
    // Null when the member is absent or of another kind.
    return v && v->isObject() ? v : nullptr;
}

const TJsonValue* GetJsonArrayMember(const TJsonValue& aObject, QStringView aName) {
    const TJsonValue* v = aObject.member(aName);
    return v && v->isArray() ? v : nullptr;
}

QString JsonObjectToText(const TJsonValue& aObject) {
    return aObject.toText();
}

QString JsonArrayToText(const TJsonValue& aArray) {
    return aArray.toText();
}

int IndexOfTextIgnoreCase(const QString& aText, const QStringList& aList, int aDefault) {
    // Only A–Z are folded, so "É" and "é" do not match. The first matching index is returned,
    // after a length check.
    auto fold = [](QChar c) { return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c; };
    for (int i = 0; i < aList.size(); ++i) {
        const QString& entry = aList[i];
        if (entry.size() != aText.size())
            continue;
        bool same = true;
        for (qsizetype k = 0; k < entry.size() && same; ++k)
            same = fold(entry[k]) == fold(aText[k]);
        if (same)
            return i;
    }
    return aDefault;
}
