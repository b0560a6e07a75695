#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

// Whether a parse keeps its texts in shared blocks through Qt's undocumented string internals (the
// top of Unit_JsonValue.cpp says which and why): only on the Qt version that was checked, and never
// with VOX_JSON_PLAIN. Everything else gets the plain path, which gives the same values.
#if !defined(VOX_JSON_PLAIN) && QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) &&                                   \
    QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#define VOX_JSON_SHARED_TEXTS 1
#else
#define VOX_JSON_SHARED_TEXTS 0
#endif

// The program's own JSON model. Wire texts must come back exactly as the cloud and the local service
// wrote them: objects keep their member order and duplicate members (lookup takes the first), numbers
// keep the text they were written with, and strings are UTF-16 like the rest of the program.
enum class TJsonKind { Null, Boolean, Number, String, Array, Object };

struct TJsonMember;

// Room for the members of arrays and objects. A parse places them in blocks shared by many arrays
// (freeing a large answer then gives back blocks, not an allocation per array); everywhere else they
// come from the heap. Either kind is given back the same way, so values move and copy freely.
void* AllocateJsonMembers(size_t aBytes);
void FreeJsonMembers(void* aMembers) noexcept;

template <typename T>
struct TJsonMembersAllocator {
    using value_type = T;
    TJsonMembersAllocator() noexcept = default;
    template <typename U>
    TJsonMembersAllocator(const TJsonMembersAllocator<U>&) noexcept {}
    T* allocate(size_t aCount) { return static_cast<T*>(AllocateJsonMembers(aCount * sizeof(T))); }
    void deallocate(T* aMembers, size_t) noexcept { FreeJsonMembers(aMembers); }
    friend bool operator==(const TJsonMembersAllocator&, const TJsonMembersAllocator&) { return true; }
};

using TJsonMembers = std::vector<TJsonMember, TJsonMembersAllocator<TJsonMember>>;

class TJsonValue {
public:
    TJsonValue() noexcept
        : mText() {}
    TJsonValue(const TJsonValue& aOther);
    TJsonValue(TJsonValue&& aOther) noexcept;
    TJsonValue& operator=(const TJsonValue& aOther);
    TJsonValue& operator=(TJsonValue&& aOther) noexcept;
    ~TJsonValue();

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
    // The string's text, or the number's lexeme as written; empty for the other kinds.
    const QString& text() const { return hasMembers() ? sNoText : mText; }
    double toDouble() const;
    // The number as a whole 64-bit value, when it is one (5.0 and 1e2 are; 5.5 is not).
    std::optional<qint64> toInteger() const;

    // Arrays and objects (0 for the other kinds).
    inline int size() const;
    inline const TJsonValue& at(int aIndex) const;
    inline TJsonValue& at(int aIndex);

    // The elements of an array, or the values of an object's members, in order.
    class TItems;
    inline TItems items() const;

    // Objects only: the member's name at a position, and the first member of a name.
    inline const QString& nameAt(int aIndex) const;
    const TJsonValue* member(QStringView aName) const;
    TJsonValue* member(QStringView aName);

    // Appends an element (arrays) or a member (objects); the added value is returned for filling in.
    // A value of another kind becomes an empty array or object first.
    TJsonValue& append(TJsonValue aValue);
    TJsonValue& add(const QString& aName, TJsonValue aValue);

    // The program's one text form: compact, insertion order, pure ASCII.
    QString toText() const;
    void writeText(QString& aOut) const;

private:
    friend class TJsonParser;
    friend class TJsonWriter;
    friend class TJsonReleaser;

    bool hasMembers() const { return mKind == TJsonKind::Array || mKind == TJsonKind::Object; }
    // Makes this a fresh container of aKind, or leaves it as it is when it is one already.
    void becomeContainer(TJsonKind aKind);

    static const QString sNoText;

    TJsonKind mKind = TJsonKind::Null;
    bool mBoolean = false;
    // Arrays and objects hold their members, every other kind its text (empty for null and the
    // booleans): a value takes the room of the larger of the two, not of both.
    union {
        QString mText;
        TJsonMembers mMembers; // elements of an array have no name
    };
};

struct TJsonMember {
    QString mName;
    TJsonValue mValue;
};

class TJsonValue::TItems {
public:
    class TIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TJsonValue;
        using difference_type = std::ptrdiff_t;
        using pointer = const TJsonValue*;
        using reference = const TJsonValue&;

        TIterator() = default;
        explicit TIterator(const TJsonMember* aAt)
            : mAt(aAt) {}
        const TJsonValue& operator*() const { return mAt->mValue; }
        const TJsonValue* operator->() const { return &mAt->mValue; }
        TIterator& operator++() {
            ++mAt;
            return *this;
        }
        TIterator operator++(int) {
            TIterator before = *this;
            ++mAt;
            return before;
        }
        bool operator==(const TIterator& aOther) const = default;

    private:
        const TJsonMember* mAt = nullptr;
    };

    TItems(const TJsonMember* aBegin, const TJsonMember* aEnd)
        : mBegin(aBegin)
        , mEnd(aEnd) {}
    TIterator begin() const { return TIterator(mBegin); }
    TIterator end() const { return TIterator(mEnd); }
    bool empty() const { return mBegin == mEnd; }

private:
    const TJsonMember* mBegin;
    const TJsonMember* mEnd;
};

int TJsonValue::size() const {
    return hasMembers() ? static_cast<int>(mMembers.size()) : 0;
}

const TJsonValue& TJsonValue::at(int aIndex) const {
    return mMembers[static_cast<size_t>(aIndex)].mValue;
}

TJsonValue& TJsonValue::at(int aIndex) {
    return mMembers[static_cast<size_t>(aIndex)].mValue;
}

TJsonValue::TItems TJsonValue::items() const {
    if (!hasMembers())
        return TItems(nullptr, nullptr);
    return TItems(mMembers.data(), mMembers.data() + mMembers.size());
}

const QString& TJsonValue::nameAt(int aIndex) const {
    return mMembers[static_cast<size_t>(aIndex)].mName;
}

struct TJsonParseError {
    int mOffset = 0; // in UTF-16 code units
    QString mMessage;
};

// RFC 8259: any value at the top level, surrounding white space allowed, nothing else after it.
std::optional<TJsonValue> ParseJson(QStringView aText, TJsonParseError* aError = nullptr);

// The value of one hexadecimal digit (0-9, a-f, A-F), as the "\u" escapes of JSON and the "%" escapes
// of addresses write them; -1 for any other unit.
int HexDigitValue(char16_t aUnit);

// Appends aText as a JSON string literal in the program's text form.
void WriteJsonStringLiteral(QString& aOut, QStringView aText);
