#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// The program's own JSON model. Wire texts must come back exactly as the cloud and the local service
// wrote them: objects keep their member order and duplicate members (lookup takes the first), numbers
// keep the text they were written with, and strings are UTF-16 like the rest of the program.
enum class TJsonKind { Null, Boolean, Number, String, Array, Object };

class TJsonValue {
public:
    TJsonValue() = default;

    static TJsonValue Null() { return TJsonValue(); }
    static TJsonValue Boolean(bool aValue);
    static TJsonValue String(const QString& aText);
    // aLexeme must already be a valid JSON number; the parser and the factories below guarantee that.
    static TJsonValue NumberLexeme(const QString& aLexeme);
    static TJsonValue Integer(qint64 aValue);
    static TJsonValue Unsigned(quint64 aValue);
    // The shortest text that reads back as the same double; non-finite values have no JSON form and
    // become null.
    static TJsonValue Double(double aValue);
    static TJsonValue Array();
    static TJsonValue Object();

    TJsonKind kind() const { return mKind; }
    bool isNull() const { return mKind == TJsonKind::Null; }
    bool isBoolean() const { return mKind == TJsonKind::Boolean; }
    bool isNumber() const { return mKind == TJsonKind::Number; }
    bool isString() const { return mKind == TJsonKind::String; }
    bool isArray() const { return mKind == TJsonKind::Array; }
    bool isObject() const { return mKind == TJsonKind::Object; }

    bool toBoolean() const { return mKind == TJsonKind::Boolean && mBoolean; }
    // The string's text, or the number's lexeme as written.
    const QString& text() const { return mText; }
    double toDouble() const;
    // The number as a whole 64-bit value, when it is one (5.0 and 1e2 are; 5.5 is not).
    std::optional<qint64> toInteger() const;

    // Arrays and objects.
    int size() const { return static_cast<int>(mItems.size()); }
    const TJsonValue& at(int aIndex) const { return mItems[static_cast<size_t>(aIndex)]; }
    TJsonValue& at(int aIndex) { return mItems[static_cast<size_t>(aIndex)]; }
    const std::vector<TJsonValue>& items() const { return mItems; }

    // Objects only: the member's name at a position, and the first member of a name.
    const QString& nameAt(int aIndex) const { return mNames[static_cast<size_t>(aIndex)]; }
    const TJsonValue* member(QStringView aName) const;
    TJsonValue* member(QStringView aName);

    // Appends an element (arrays) or a member (objects); the added value is returned for filling in.
    TJsonValue& append(TJsonValue aValue);
    TJsonValue& add(const QString& aName, TJsonValue aValue);

    // The program's one text form: compact, insertion order, pure ASCII.
    QString toText() const;
    void writeText(QString& aOut) const;

private:
    friend class TJsonParser;

    TJsonKind mKind = TJsonKind::Null;
    bool mBoolean = false;
    QString mText;
    std::vector<TJsonValue> mItems;
    std::vector<QString> mNames; // parallel to mItems for objects
};

struct TJsonParseError {
    int mOffset = 0; // in UTF-16 code units
    QString mMessage;
};

// RFC 8259: any value at the top level, surrounding white space allowed, nothing else after it.
std::optional<TJsonValue> ParseJson(QStringView aText, TJsonParseError* aError = nullptr);

// Appends aText as a JSON string literal in the program's text form.
void WriteJsonStringLiteral(QString& aOut, QStringView aText);
