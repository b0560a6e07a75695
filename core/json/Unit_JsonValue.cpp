#include "Unit_JsonValue.h"

#include <QHashFunctions>

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

TJsonValue TJsonValue::Boolean(bool aValue) {
    TJsonValue v;
    v.mKind = TJsonKind::Boolean;
    v.mBoolean = aValue;
    return v;
}

TJsonValue TJsonValue::String(const QString& aText) {
    TJsonValue v;
    v.mKind = TJsonKind::String;
    v.mText = aText;
    return v;
}

TJsonValue TJsonValue::NumberLexeme(const QString& aLexeme) {
    TJsonValue v;
    v.mKind = TJsonKind::Number;
    v.mText = aLexeme;
    return v;
}

TJsonValue TJsonValue::Integer(qint64 aValue) {
    return NumberLexeme(QString::number(aValue));
}

TJsonValue TJsonValue::Unsigned(quint64 aValue) {
    return NumberLexeme(QString::number(aValue));
}

TJsonValue TJsonValue::Double(double aValue) {
    if (!std::isfinite(aValue))
        return Null();
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
    return NumberLexeme(QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer)));
}

TJsonValue TJsonValue::Array() {
    TJsonValue v;
    v.mKind = TJsonKind::Array;
    return v;
}

TJsonValue TJsonValue::Object() {
    TJsonValue v;
    v.mKind = TJsonKind::Object;
    return v;
}

double TJsonValue::toDouble() const {
    if (mKind != TJsonKind::Number)
        return 0.0;
    // QString::toDouble always reads the C locale, which is the JSON form.
    return mText.toDouble();
}

std::optional<qint64> TJsonValue::toInteger() const {
    if (mKind != TJsonKind::Number)
        return std::nullopt;
    bool ok = false;
    const qint64 whole = mText.toLongLong(&ok);
    if (ok)
        return whole;
    const double d = mText.toDouble(&ok);
    // 2^63 itself does not fit; anything below it in magnitude that is integral does.
    if (!ok || d != std::floor(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

const TJsonValue* TJsonValue::member(QStringView aName) const {
    if (mKind != TJsonKind::Object)
        return nullptr;
    for (size_t i = 0; i < mNames.size(); ++i)
        if (mNames[i] == aName)
            return &mItems[i];
    return nullptr;
}

TJsonValue* TJsonValue::member(QStringView aName) {
    return const_cast<TJsonValue*>(static_cast<const TJsonValue*>(this)->member(aName));
}

TJsonValue& TJsonValue::append(TJsonValue aValue) {
    mItems.push_back(std::move(aValue));
    return mItems.back();
}

TJsonValue& TJsonValue::add(const QString& aName, TJsonValue aValue) {
    mNames.push_back(aName);
    mItems.push_back(std::move(aValue));
    return mItems.back();
}

// ---------------------------------------------------------------------------------------------------
// Writer

void WriteJsonStringLiteral(QString& aOut, QStringView aText) {
    static const char kHex[] = "0123456789ABCDEF";
    aOut.append(QLatin1Char('"'));
    // Characters that go out as they are are copied in runs.
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const char16_t u = aText[i].unicode();
        const bool plain = u >= 32 && u <= 127 && u != u'"' && u != u'\\' && u != u'/';
        if (plain)
            continue;
        aOut.append(aText.sliced(runStart, i - runStart));
        runStart = i + 1;
        switch (u) {
        case u'"':
            aOut.append(QLatin1String("\\\""));
            break;
        case u'\\':
            aOut.append(QLatin1String("\\\\"));
            break;
        case u'/':
            aOut.append(QLatin1String("\\/"));
            break;
        case u'\b':
            aOut.append(QLatin1String("\\b"));
            break;
        case u'\t':
            aOut.append(QLatin1String("\\t"));
            break;
        case u'\n':
            aOut.append(QLatin1String("\\n"));
            break;
        case u'\f':
            aOut.append(QLatin1String("\\f"));
            break;
        case u'\r':
            aOut.append(QLatin1String("\\r"));
            break;
        default: {
            // DEL (127) is ASCII and goes out raw; everything else outside 32..127 is escaped per
            // UTF-16 code unit, so a surrogate pair becomes two escapes.
            const char escape[6] = {
                '\\', 'u', kHex[(u >> 12) & 0xF], kHex[(u >> 8) & 0xF], kHex[(u >> 4) & 0xF], kHex[u & 0xF]};
            aOut.append(QLatin1String(escape, 6));
        }
        }
    }
    aOut.append(aText.sliced(runStart));
    aOut.append(QLatin1Char('"'));
}

void TJsonValue::writeText(QString& aOut) const {
    switch (mKind) {
    case TJsonKind::Null:
        aOut.append(QLatin1String("null"));
        break;
    case TJsonKind::Boolean:
        aOut.append(mBoolean ? QLatin1String("true") : QLatin1String("false"));
        break;
    case TJsonKind::Number:
        aOut.append(mText);
        break;
    case TJsonKind::String:
        WriteJsonStringLiteral(aOut, mText);
        break;
    case TJsonKind::Array:
        aOut.append(QLatin1Char('['));
        for (size_t i = 0; i < mItems.size(); ++i) {
            if (i)
                aOut.append(QLatin1Char(','));
            mItems[i].writeText(aOut);
        }
        aOut.append(QLatin1Char(']'));
        break;
    case TJsonKind::Object:
        aOut.append(QLatin1Char('{'));
        for (size_t i = 0; i < mItems.size(); ++i) {
            if (i)
                aOut.append(QLatin1Char(','));
            WriteJsonStringLiteral(aOut, mNames[i]);
            aOut.append(QLatin1Char(':'));
            mItems[i].writeText(aOut);
        }
        aOut.append(QLatin1Char('}'));
        break;
    }
}

QString TJsonValue::toText() const {
    QString out;
    writeText(out);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Parser

namespace {

// Deep enough for any real document, shallow enough that hostile nesting cannot exhaust the stack.
constexpr int kMaxDepth = 512;

} // namespace

// Builds arrays and objects on one scratch stack and moves each into a vector of its exact size, and
// shares the text of member names that repeat (every record of a list has the same ones): both save
// most of the allocations a large answer would otherwise cost.
class TJsonParser {
public:
    explicit TJsonParser(QStringView aText)
        : mText(aText) {}

    std::optional<TJsonValue> parseDocument() {
        skipWhitespace();
        TJsonValue value;
        if (!parseValue(value, 0))
            return std::nullopt;
        skipWhitespace();
        if (mPos != mText.size())
            return fail("unexpected text after the value");
        return value;
    }

    TJsonParseError mError;

private:
    std::nullopt_t fail(const char* aMessage) {
        if (mError.mMessage.isEmpty()) {
            mError.mOffset = static_cast<int>(mPos);
            mError.mMessage = QString::fromLatin1(aMessage);
        }
        return std::nullopt;
    }

    bool atEnd() const { return mPos >= mText.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : mText[mPos].unicode(); }

    void skipWhitespace() {
        while (!atEnd()) {
            const char16_t c = peek();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                break;
            ++mPos;
        }
    }

    bool literal(QLatin1String aWord) {
        if (mText.sliced(mPos).startsWith(aWord)) {
            mPos += aWord.size();
            return true;
        }
        return false;
    }

    // aOut is always a fresh (null) value, so its members are set in place.
    bool parseValue(TJsonValue& aOut, int aDepth) {
        if (aDepth > kMaxDepth) {
            fail("nesting too deep");
            return false;
        }
        switch (peek()) {
        case u'{':
            return parseObject(aOut, aDepth);
        case u'[':
            return parseArray(aOut, aDepth);
        case u'"': {
            QString s;
            if (!parseString(s))
                return false;
            aOut.mKind = TJsonKind::String;
            aOut.mText = std::move(s);
            return true;
        }
        case u't':
            if (literal(QLatin1String("true"))) {
                aOut = TJsonValue::Boolean(true);
                return true;
            }
            break;
        case u'f':
            if (literal(QLatin1String("false"))) {
                aOut = TJsonValue::Boolean(false);
                return true;
            }
            break;
        case u'n':
            if (literal(QLatin1String("null"))) {
                aOut = TJsonValue::Null();
                return true;
            }
            break;
        default:
            if (peek() == u'-' || (peek() >= u'0' && peek() <= u'9'))
                return parseNumber(aOut);
        }
        fail("invalid value");
        return false;
    }

    bool digits() {
        const qsizetype start = mPos;
        while (!atEnd() && peek() >= u'0' && peek() <= u'9')
            ++mPos;
        return mPos > start;
    }

    bool parseNumber(TJsonValue& aOut) {
        const qsizetype start = mPos;
        if (peek() == u'-')
            ++mPos;
        if (peek() == u'0') {
            ++mPos;
        } else if (!digits()) {
            fail("invalid number");
            return false;
        }
        if (peek() == u'.') {
            ++mPos;
            if (!digits()) {
                fail("invalid number");
                return false;
            }
        }
        if (peek() == u'e' || peek() == u'E') {
            ++mPos;
            if (peek() == u'+' || peek() == u'-')
                ++mPos;
            if (!digits()) {
                fail("invalid number");
                return false;
            }
        }
        aOut.mKind = TJsonKind::Number;
        aOut.mText = mText.sliced(start, mPos - start).toString();
        return true;
    }

    bool hex4(char16_t& aOut) {
        if (mPos + 4 > mText.size())
            return false;
        char16_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = mText[mPos + i].unicode();
            int digit;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                return false;
            value = static_cast<char16_t>((value << 4) | digit);
        }
        mPos += 4;
        aOut = value;
        return true;
    }

    // A member name: most have no escapes and repeat, so they are looked up in the shared names
    // without making a text of their own first.
    bool parseName(QString& aOut) {
        const qsizetype start = mPos + 1;
        qsizetype end = start;
        while (end < mText.size()) {
            const char16_t c = mText[end].unicode();
            if (c == u'"') {
                aOut = sharedName(mText.sliced(start, end - start));
                mPos = end + 1;
                return true;
            }
            if (c == u'\\' || c < 0x20)
                break;
            ++end;
        }
        QString escaped;
        if (!parseString(escaped))
            return false;
        aOut = sharedName(escaped);
        return true;
    }

    bool parseString(QString& aOut) {
        ++mPos; // opening quote
        // Most strings have no escapes: copy them in one piece.
        qsizetype runStart = mPos;
        for (;;) {
            if (atEnd()) {
                fail("unterminated string");
                return false;
            }
            const char16_t c = peek();
            if (c == u'"') {
                aOut.append(mText.sliced(runStart, mPos - runStart));
                ++mPos;
                return true;
            }
            if (c < 0x20) {
                fail("control character in string");
                return false;
            }
            if (c != u'\\') {
                ++mPos;
                continue;
            }
            aOut.append(mText.sliced(runStart, mPos - runStart));
            ++mPos;
            if (atEnd()) {
                // Cut off after the reverse solidus: the error lies at the end, not past it.
                fail("unterminated string");
                return false;
            }
            const char16_t e = peek();
            ++mPos;
            switch (e) {
            case u'"':
                aOut.append(QChar(u'"'));
                break;
            case u'\\':
                aOut.append(QChar(u'\\'));
                break;
            case u'/':
                aOut.append(QChar(u'/'));
                break;
            case u'b':
                aOut.append(QChar(u'\b'));
                break;
            case u'f':
                aOut.append(QChar(u'\f'));
                break;
            case u'n':
                aOut.append(QChar(u'\n'));
                break;
            case u'r':
                aOut.append(QChar(u'\r'));
                break;
            case u't':
                aOut.append(QChar(u'\t'));
                break;
            case u'u': {
                // Each escape is one UTF-16 unit, so a surrogate pair written as two escapes comes
                // back as the same two units without any pairing logic.
                char16_t unit;
                if (!hex4(unit)) {
                    fail("invalid \\u escape");
                    return false;
                }
                aOut.append(QChar(unit));
                break;
            }
            default:
                fail("invalid escape");
                return false;
            }
            runStart = mPos;
        }
    }

    // Moves the values stacked since aBase (and their names, for objects) into aOut.
    void takeFromStack(TJsonValue& aOut, size_t aBase, bool aWithNames) {
        aOut.mItems.reserve(mValueStack.size() - aBase);
        std::move(mValueStack.begin() + static_cast<ptrdiff_t>(aBase), mValueStack.end(),
                  std::back_inserter(aOut.mItems));
        mValueStack.resize(aBase);
        if (aWithNames) {
            aOut.mNames.reserve(aOut.mItems.size());
            const auto nameBase = mNameStack.size() - aOut.mItems.size();
            std::move(mNameStack.begin() + static_cast<ptrdiff_t>(nameBase), mNameStack.end(),
                      std::back_inserter(aOut.mNames));
            mNameStack.resize(nameBase);
        }
    }

    QString sharedName(QStringView aName) {
        QString& slot = mNameCache[qHash(aName) % kNameCacheSize];
        if (slot != aName)
            slot = aName.toString();
        return slot;
    }

    bool parseArray(TJsonValue& aOut, int aDepth) {
        ++mPos;
        aOut.mKind = TJsonKind::Array;
        skipWhitespace();
        if (peek() == u']') {
            ++mPos;
            return true;
        }
        const size_t base = mValueStack.size();
        for (;;) {
            skipWhitespace();
            TJsonValue element;
            if (!parseValue(element, aDepth + 1))
                return false;
            mValueStack.push_back(std::move(element));
            skipWhitespace();
            if (peek() == u',') {
                ++mPos;
                continue;
            }
            if (peek() == u']') {
                ++mPos;
                takeFromStack(aOut, base, false);
                return true;
            }
            fail("expected , or ]");
            return false;
        }
    }

    bool parseObject(TJsonValue& aOut, int aDepth) {
        ++mPos;
        aOut.mKind = TJsonKind::Object;
        skipWhitespace();
        if (peek() == u'}') {
            ++mPos;
            return true;
        }
        const size_t base = mValueStack.size();
        for (;;) {
            skipWhitespace();
            if (peek() != u'"') {
                fail("expected a member name");
                return false;
            }
            QString name;
            if (!parseName(name))
                return false;
            skipWhitespace();
            if (peek() != u':') {
                fail("expected :");
                return false;
            }
            ++mPos;
            skipWhitespace();
            TJsonValue value;
            if (!parseValue(value, aDepth + 1))
                return false;
            mNameStack.push_back(std::move(name));
            mValueStack.push_back(std::move(value));
            skipWhitespace();
            if (peek() == u',') {
                ++mPos;
                continue;
            }
            if (peek() == u'}') {
                ++mPos;
                takeFromStack(aOut, base, true);
                return true;
            }
            fail("expected , or }");
            return false;
        }
    }

    static constexpr size_t kNameCacheSize = 256;

    QStringView mText;
    qsizetype mPos = 0;
    std::vector<TJsonValue> mValueStack;
    std::vector<QString> mNameStack;
    std::array<QString, kNameCacheSize> mNameCache;
};

std::optional<TJsonValue> ParseJson(QStringView aText, TJsonParseError* aError) {
    TJsonParser parser(aText);
    auto result = parser.parseDocument();
    if (!result && aError)
        *aError = parser.mError;
    return result;
}
