// The program's JSON codec.
//
// Its fast path leans on the inside of Qt's strings, which Qt does not document and may change in
// any release:
// - QString::data_ptr(), the QStringPrivate (QArrayDataPointer) of a text: the block its units lie
//   in (d_ptr()) and where they start in it;
// - that block's reference count, QArrayData::ref_, to which a parse adds many references at once
//   and from which a dropped document takes back, in one operation per block, the references of all
//   its texts in it;
// - QStringPrivate(d, ptr, n) handed to QString's constructor: a text on a part of a block that
//   holds one of those references;
// - a dropped document is freed without its members being destroyed one by one: their texts'
//   references are given back that way instead.
// Why: a large answer's texts (strings, number lexemes, member names) then lie in a few blocks, not
// one allocation each, and freeing it costs a few atomic operations, not one per text; that is most
// of what a parse and a drop of a long integration list cost otherwise (bench/bench_json_codec).
// It was checked on Qt 6.4, Debian 12's, and is built only there (VOX_JSON_SHARED_TEXTS in the
// header). Any other Qt, or the CMake option VOX_JSON_PLAIN, gets the plain path: every text an
// ordinary QString of its own and a document destroyed member by member, slower and correct. The
// build makes both and runs the JSON tests over each (test_core_json, test_core_json_plain).
#include "Unit_JsonValue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const QString TJsonValue::sNoText;

// ---------------------------------------------------------------------------------------------------
// Room for members

namespace {

// Blocks that a parse places many arrays of members in, one after the other. Each array holds a
// reference to its block, and the block is freed when the last array in it goes, on whichever thread
// that is; blocks are kept small, like the parse's text blocks, so that one array kept from a large
// answer does not keep the answer in memory.
struct TJsonMembersBlock {
    std::atomic<std::ptrdiff_t> mReferences;
};

// Every array of members has a word before it: the block it lies in, or null when it has heap room
// of its own.
constexpr size_t kMembersHeader = sizeof(TJsonMembersBlock*);
static_assert(alignof(TJsonMember) <= kMembersHeader);

void ReleaseMembersBlock(TJsonMembersBlock* aBlock, std::ptrdiff_t aReferences) noexcept {
    if (aBlock->mReferences.fetch_sub(aReferences, std::memory_order_acq_rel) == aReferences) {
        aBlock->~TJsonMembersBlock();
        ::operator delete(aBlock);
    }
}

// The blocks of one parse.
class TJsonMembersPool {
public:
    TJsonMembersPool() = default;
    TJsonMembersPool(const TJsonMembersPool&) = delete;
    TJsonMembersPool& operator=(const TJsonMembersPool&) = delete;
    ~TJsonMembersPool() { leaveBlock(); }

    // Room for aBytes of members in a block, or null for an array too large for one.
    void* allocate(size_t aBytes) {
        if (aBytes > kLargest)
            return nullptr;
        const size_t need = kMembersHeader + ((aBytes + kMembersHeader - 1) & ~(kMembersHeader - 1));
        if (mRoom < need || mLeft == 0)
            newBlock();
        char* const at = mNext;
        new (at) TJsonMembersBlock*(mBlock);
        mNext += need;
        mRoom -= need;
        --mLeft;
        return at + kMembersHeader;
    }

private:
    static constexpr size_t kBlockBytes = 32 * 1024;
    // Where a block's room starts, after its count, as aligned as the heap's own room.
    static constexpr size_t kBlockStart = alignof(std::max_align_t);
    static_assert(sizeof(TJsonMembersBlock) <= kBlockStart);
    // Larger arrays (a long list's own) get heap room of their own rather than a block mostly theirs.
    static constexpr size_t kLargest = kBlockBytes / 8;
    // References taken on a block when it is opened, more than it can hand out (an array takes at
    // least two words), so handing one out to an array costs no atomic operation; the unused ones are
    // given back when the block is left. The pool holds one more of its own meanwhile.
    static constexpr std::ptrdiff_t kCredit = kBlockBytes / (2 * kMembersHeader);

    void newBlock() {
        leaveBlock();
        void* const room = ::operator new(kBlockBytes);
        mBlock = new (room) TJsonMembersBlock{};
        mBlock->mReferences.store(kCredit + 1, std::memory_order_relaxed);
        mNext = static_cast<char*>(room) + kBlockStart;
        mRoom = kBlockBytes - kBlockStart;
        mLeft = kCredit;
    }

    void leaveBlock() noexcept {
        if (mBlock)
            ReleaseMembersBlock(mBlock, mLeft + 1);
        mBlock = nullptr;
        mRoom = 0;
        mLeft = 0;
    }

    TJsonMembersBlock* mBlock = nullptr;
    char* mNext = nullptr;
    size_t mRoom = 0;
    std::ptrdiff_t mLeft = 0;
};

// The pool that arrays of members made on this thread go to: set only while a parse moves members
// into place.
thread_local TJsonMembersPool* tMembersPool = nullptr;

class TJsonMembersPoolInUse {
public:
    explicit TJsonMembersPoolInUse(TJsonMembersPool& aPool)
        : mOuter(tMembersPool) {
        tMembersPool = &aPool;
    }
    TJsonMembersPoolInUse(const TJsonMembersPoolInUse&) = delete;
    TJsonMembersPoolInUse& operator=(const TJsonMembersPoolInUse&) = delete;
    ~TJsonMembersPoolInUse() { tMembersPool = mOuter; }

private:
    TJsonMembersPool* const mOuter;
};

} // namespace

void* AllocateJsonMembers(size_t aBytes) {
    if (TJsonMembersPool* const pool = tMembersPool)
        if (void* const members = pool->allocate(aBytes))
            return members;
    void* const room = ::operator new(kMembersHeader + aBytes);
    new (room) TJsonMembersBlock*(nullptr);
    return static_cast<char*>(room) + kMembersHeader;
}

namespace {

// The block that aMembers lie in; when they have heap room of their own, that is freed and the
// result is null.
TJsonMembersBlock* FreeUnlessInBlock(void* aMembers) noexcept {
    void* const room = static_cast<char*>(aMembers) - kMembersHeader;
    TJsonMembersBlock* const block = *static_cast<TJsonMembersBlock**>(room);
    if (!block)
        ::operator delete(room);
    return block;
}

} // namespace

void FreeJsonMembers(void* aMembers) noexcept {
    if (!aMembers)
        return;
    if (TJsonMembersBlock* const block = FreeUnlessInBlock(aMembers))
        ReleaseMembersBlock(block, 1);
}

TJsonValue::TJsonValue(const TJsonValue& aOther)
    : mKind(aOther.mKind)
    , mBoolean(aOther.mBoolean) {
    if (aOther.hasMembers())
        new (&mMembers) TJsonMembers(aOther.mMembers);
    else
        new (&mText) QString(aOther.mText);
}

// A moved-from value keeps its kind and is left empty, as the members themselves are.
TJsonValue::TJsonValue(TJsonValue&& aOther) noexcept
    : mKind(aOther.mKind)
    , mBoolean(aOther.mBoolean) {
    if (aOther.hasMembers())
        new (&mMembers) TJsonMembers(std::move(aOther.mMembers));
    else
        new (&mText) QString(std::move(aOther.mText));
}

TJsonValue& TJsonValue::operator=(const TJsonValue& aOther) {
    if (this != &aOther) {
        // Copied first: aOther may live inside this value.
        TJsonValue copy(aOther);
        *this = std::move(copy);
    }
    return *this;
}

TJsonValue& TJsonValue::operator=(TJsonValue&& aOther) noexcept {
    if (this != &aOther) {
        // Taken first: aOther may live inside this value.
        TJsonValue taken(std::move(aOther));
        this->~TJsonValue();
        new (this) TJsonValue(std::move(taken));
    }
    return *this;
}

#if VOX_JSON_SHARED_TEXTS
// Lets go of all that the members of a container hold at once. A parsed document's texts lie in a
// few blocks, and its member arrays in a few more, each block counting the references to it in one
// atomic counter; letting go of every name and text on its own cost an atomic operation each, and
// each of them held back the reads of the walk over the document behind it. Here the references to
// a block are counted as the walk goes and given back in one operation when the walk is done with
// that block; the last one goes as any text's does, so a block is freed just as it would be
// otherwise, on whichever thread lets go of it last.
class TJsonReleaser {
public:
    TJsonReleaser() = default;
    TJsonReleaser(const TJsonReleaser&) = delete;
    TJsonReleaser& operator=(const TJsonReleaser&) = delete;

    ~TJsonReleaser() {
        for (TTexts& texts : mTexts)
            giveBack(texts);
        if (mBlock)
            ReleaseMembersBlock(mBlock, mBlockReferences);
    }

    // Lets go of everything aMembers hold and of their room. The members are not destroyed one by
    // one afterwards: this does all that their destructors would.
    void release(TJsonMembers& aMembers) noexcept {
        TJsonMember* const members = aMembers.data();
        if (!members)
            return; // an empty container that never had room
        // A parse places each array after those of its members, so walking the members from the
        // last one goes down through memory in order; what comes next is asked for ahead.
        PrefetchBelow(members);
        for (size_t i = aMembers.size(); i-- > 0;) {
            TJsonMember& member = members[i];
            text(member.mName);
            TJsonValue& value = member.mValue;
            if (value.hasMembers())
                release(value.mMembers);
            else
                text(value.mText);
        }
        room(members);
    }

private:
    // The references held on one block of texts, and the units of one text in it.
    struct TTexts {
        QTypedArrayData<char16_t>* mData = nullptr;
        char16_t* mUnits = nullptr;
        int mReferences = 0;
    };

    // A parse's texts and its shared member names lie in a few blocks at any one place.
    static constexpr size_t kTextBlocks = 4;

    static void PrefetchBelow(const void* aAt) {
        constexpr size_t kLines = 16;
        const char* const at = static_cast<const char*>(aAt);
        for (size_t line = 1; line <= kLines; ++line)
            __builtin_prefetch(at - 64 * line);
    }

    void text(QString& aText) noexcept {
        QStringPrivate& text = aText.data_ptr();
        QTypedArrayData<char16_t>* const data = text.d_ptr();
        if (!data)
            return; // no storage of its own: empty, or a literal's
        for (TTexts& texts : mTexts)
            if (texts.mData == data) {
                ++texts.mReferences;
                return;
            }
        TTexts& oldest = mTexts[mOldest];
        mOldest = (mOldest + 1) % kTextBlocks;
        giveBack(oldest);
        oldest = TTexts{data, text.data(), 1};
    }

    static void giveBack(TTexts& aTexts) noexcept {
        if (!aTexts.mData)
            return;
        // One reference is kept back until the others are given, so that only an ordinary text's
        // destruction can free the block.
        if (aTexts.mReferences > 1)
            aTexts.mData->ref_.fetchAndAddRelease(-(aTexts.mReferences - 1));
        const QString last(QStringPrivate(aTexts.mData, aTexts.mUnits, 0));
        aTexts = TTexts{};
    }

    void room(TJsonMember* aMembers) noexcept {
        TJsonMembersBlock* const block = FreeUnlessInBlock(aMembers);
        if (!block)
            return;
        if (block != mBlock) {
            if (mBlock)
                ReleaseMembersBlock(mBlock, mBlockReferences);
            mBlock = block;
            mBlockReferences = 0;
        }
        ++mBlockReferences;
    }

    std::array<TTexts, kTextBlocks> mTexts{};
    size_t mOldest = 0;
    TJsonMembersBlock* mBlock = nullptr;
    std::ptrdiff_t mBlockReferences = 0;
};

#endif

TJsonValue::~TJsonValue() {
    if (!hasMembers()) {
        mText.~QString();
#if VOX_JSON_SHARED_TEXTS
    } else if (!mMembers.empty()) {
        TJsonReleaser releaser;
        releaser.release(mMembers);
#endif
    } else {
        mMembers.~TJsonMembers();
    }
}

void TJsonValue::becomeContainer(TJsonKind aKind) {
    if (hasMembers())
        return;
    mText.~QString();
    new (&mMembers) TJsonMembers();
    mKind = aKind;
    mBoolean = false;
}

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
    v.becomeContainer(TJsonKind::Array);
    return v;
}

TJsonValue TJsonValue::Object() {
    TJsonValue v;
    v.becomeContainer(TJsonKind::Object);
    return v;
}

double TJsonValue::toDouble() const {
    if (mKind != TJsonKind::Number)
        return 0.0;
    // Most numbers of a record are whole and short: up to 15 digits they are exactly a double, read
    // here without the general conversion, which a long list would pay for every field.
    const qsizetype length = mText.size();
    const QChar* units = mText.constData();
    const bool negative = length > 0 && units[0] == u'-';
    const qsizetype digits = length - (negative ? 1 : 0);
    if (digits > 0 && digits <= 15) {
        qint64 whole = 0;
        qsizetype i = negative ? 1 : 0;
        for (; i < length; ++i) {
            const char16_t unit = units[i].unicode();
            if (unit < u'0' || unit > u'9')
                break;
            whole = whole * 10 + (unit - u'0');
        }
        if (i == length)
            return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    }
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
    for (const TJsonMember& m : mMembers)
        if (m.mName == aName)
            return &m.mValue;
    return nullptr;
}

TJsonValue* TJsonValue::member(QStringView aName) {
    return const_cast<TJsonValue*>(static_cast<const TJsonValue*>(this)->member(aName));
}

TJsonValue& TJsonValue::append(TJsonValue aValue) {
    becomeContainer(TJsonKind::Array);
    return mMembers.emplace_back(TJsonMember{QString(), std::move(aValue)}).mValue;
}

TJsonValue& TJsonValue::add(const QString& aName, TJsonValue aValue) {
    becomeContainer(TJsonKind::Object);
    return mMembers.emplace_back(TJsonMember{aName, std::move(aValue)}).mValue;
}

// ---------------------------------------------------------------------------------------------------
// Writer

namespace {

// Asks the processor for the cache lines of [aFrom, aFrom + aBytes) ahead of their use.
void PrefetchLines(const void* aFrom, size_t aBytes) {
    constexpr size_t kLine = 64;
    const char* const from = static_cast<const char*>(aFrom);
    for (size_t at = 0; at < aBytes; at += kLine)
        __builtin_prefetch(from + at);
}

// The characters of 32..127 that go out as they are; the rest of that range gets a reverse solidus.
constexpr std::array<bool, 128> kPlainAscii = [] {
    std::array<bool, 128> plain{};
    for (int c = 32; c < 128; ++c)
        plain[static_cast<size_t>(c)] = c != '"' && c != '\\' && c != '/';
    return plain;
}();

} // namespace

// Writes the text form straight into the UTF-16 buffer of the result, in one pass over the values.
// Every character of the form is ASCII and so one unit. The room grows as the text does, by half
// again, and a long list gets room for all its members once its first is written, so a large document
// is grown a few times, not many. Measuring the whole length first read every value of a large
// document from memory twice, and that cost more than the few growths.
class TJsonWriter {
public:
    // Writes at the end of aOut.
    explicit TJsonWriter(QString& aOut)
        : mOut(aOut)
        , mBefore(aOut.size()) {
        mNext = reinterpret_cast<char16_t*>(aOut.data()) + mBefore;
        mEnd = mNext;
    }

    // Leaves aOut exactly as long as what was written.
    ~TJsonWriter() {
        const qsizetype size = mNext - reinterpret_cast<char16_t*>(mOut.data());
        mOut.resize(size);
        // The room left over is given back when it is a good part of the whole.
        if (mOut.capacity() - size > std::max<qsizetype>(size / 8, 512))
            mOut.squeeze();
    }

    void value(const TJsonValue& aValue) {
        switch (aValue.kind()) {
        case TJsonKind::Null:
            room(4);
            ascii("null", 4);
            break;
        case TJsonKind::Boolean:
            room(5);
            if (aValue.toBoolean())
                ascii("true", 4);
            else
                ascii("false", 5);
            break;
        case TJsonKind::Number: {
            // A lexeme is a valid JSON number, so it is ASCII already.
            const QString& lexeme = aValue.mText;
            room(lexeme.size());
            mNext = std::copy_n(lexeme.utf16(), lexeme.size(), mNext);
            break;
        }
        case TJsonKind::String:
            string(aValue.mText);
            break;
        case TJsonKind::Array:
        case TJsonKind::Object: {
            const bool object = aValue.mKind == TJsonKind::Object;
            room(1);
            *mNext++ = object ? u'{' : u'[';
            const TJsonMember* const members = aValue.mMembers.data();
            const size_t count = aValue.mMembers.size();
            const qsizetype start = offset();
            // A large document is far larger than the processor's caches, and the member arrays
            // are reached one from the other: each first read of one waited for memory in turn.
            PrefetchLines(members, std::min<size_t>(count, cPrefetchedMembers) * sizeof(TJsonMember));
            for (size_t i = 0; i < count; ++i) {
                const TJsonMember& member = members[i];
                // What the next member's name and value hold lies elsewhere in memory: asked for now,
                // it has come by the time this member is written.
                if (i + 1 < count)
                    Prefetch(members[i + 1]);
                if (i > 0) {
                    room(1);
                    *mNext++ = u',';
                }
                if (object) {
                    // The name's room holds its colon too.
                    string(member.mName, 1);
                    *mNext++ = u':';
                }
                value(member.mValue);
                // A long list is mostly records alike: once the first is written, room for as many
                // more as follow is made at once, instead of growing by half again many times over
                // (each growth of a block that cannot grow in place copies it whole). Only for
                // records of a record's size, and never more than a large answer's worth. The later
                // records of a list tend to be a little longer (their numbers have more digits): an
                // eighth more is made, so that a growth by half again at the very end is rare.
                if (i == 0 && count >= cLongList) {
                    const qsizetype first = offset() - start + 1;
                    if (first <= cLargestRecord) {
                        const qsizetype rest = first * static_cast<qsizetype>(count - 1);
                        room(std::min(rest + rest / 8 + 1, cLargestAdvance));
                    }
                }
            }
            room(1);
            *mNext++ = object ? u'}' : u']';
            break;
        }
        }
    }

    // aText as a string literal, with aAfter more units of room after it.
    void string(QStringView aText, qsizetype aAfter = 0) {
        static const char kHex[] = "0123456789ABCDEF";
        const qsizetype size = aText.size();
        // A unit takes at most six ("\uXXXX"); a long text is measured rather than given room for
        // six times its length.
        room((size <= cMeasureFrom ? 2 + 6 * size : stringLength(aText)) + aAfter);
        char16_t* out = mNext;
        *out++ = u'"';
        const char16_t* const end = aText.utf16() + size;
        for (const char16_t* p = aText.utf16(); p < end; ++p) {
            const qsizetype plain = CopyPlainUnits(p, end, out);
            out += plain;
            p += plain;
            if (p == end)
                break;
            const char16_t u = *p;
            *out++ = u'\\';
            if (const char16_t letter = ShortEscape(u)) {
                *out++ = letter;
                continue;
            }
            // Everything else outside 32..127 is escaped per UTF-16 code unit, so a surrogate pair
            // becomes two escapes.
            *out++ = u'u';
            *out++ = static_cast<char16_t>(kHex[(u >> 12) & 0xF]);
            *out++ = static_cast<char16_t>(kHex[(u >> 8) & 0xF]);
            *out++ = static_cast<char16_t>(kHex[(u >> 4) & 0xF]);
            *out++ = static_cast<char16_t>(kHex[u & 0xF]);
        }
        *out++ = u'"';
        mNext = out;
    }

private:
    // The lists whose room is made from their first member, the largest such member and the most
    // room made so.
    static constexpr size_t cLongList = 64;
    // The members of an array asked for at once, as they are about to be written: a record's worth.
    static constexpr size_t cPrefetchedMembers = 32;
    static constexpr qsizetype cLargestRecord = 64 * 1024;
    static constexpr qsizetype cLargestAdvance = 64 * 1024 * 1024;

    // How far into aOut the next unit goes.
    qsizetype offset() const { return mNext - reinterpret_cast<const char16_t*>(mOut.constData()); }

    // Texts up to this length get room for their longest escaped form.
    static constexpr qsizetype cMeasureFrom = 4096;

    // The number of units string() writes for aText.
    static qsizetype stringLength(QStringView aText) {
        qsizetype total = 2 + aText.size();
        const char16_t* const end = aText.utf16() + aText.size();
        for (const char16_t* p = aText.utf16(); p < end; ++p) {
            p += PlainUnits(p, end);
            if (p == end)
                break;
            total += ShortEscape(*p) ? 1 : 5;
        }
        return total;
    }

    // Asks for what aMember's name and value hold (a name's and a text's units, a container's first
    // members), which lie elsewhere in memory.
    static void Prefetch(const TJsonMember& aMember) {
        __builtin_prefetch(aMember.mName.constData());
        const TJsonValue& value = aMember.mValue;
        __builtin_prefetch(value.hasMembers() ? static_cast<const void*>(value.mMembers.data())
                                              : static_cast<const void*>(value.mText.constData()));
    }

    // Room for aUnits more units at mNext.
    void room(qsizetype aUnits) {
        if (mEnd - mNext < aUnits) [[unlikely]]
            grow(aUnits);
    }

    // Kept out of line, so that room() is a comparison wherever it is asked for.
    [[gnu::noinline]] void grow(qsizetype aUnits) {
        char16_t* const begin = reinterpret_cast<char16_t*>(mOut.data());
        const qsizetype used = mNext - begin;
        const qsizetype written = used - mBefore;
        // Half again of what this writer wrote so far. Made as room of exactly that size: a plain
        // resize lets QString round a large text's room up to nearly twice what it holds, and room
        // that large is fresh memory from the system every time, each page of it faulted in.
        mOut.reserve(used + std::max(aUnits, std::max<qsizetype>(written / 2, 256)));
        mOut.resize(mOut.capacity());
        char16_t* const moved = reinterpret_cast<char16_t*>(mOut.data());
        mNext = moved + used;
        mEnd = moved + mOut.size();
    }

#if defined(__SSE2__)
    // Of eight units, a pair of bits set for each that goes out as it is.
    static unsigned PlainMask(__m128i aUnits) {
        const __m128i first = _mm_set1_epi16(32);
        const __m128i lastAbove = _mm_set1_epi16(127 - 32);
        const __m128i zero = _mm_setzero_si128();
        // 32..127: the unit less 32 (below 32 it wraps round to a large value) is at most 95.
        const __m128i ascii = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(aUnits, first), lastAbove), zero);
        const __m128i escaped = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(aUnits, _mm_set1_epi16(u'"')),
                                                          _mm_cmpeq_epi16(aUnits, _mm_set1_epi16(u'\\'))),
                                             _mm_cmpeq_epi16(aUnits, _mm_set1_epi16(u'/')));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(escaped, ascii)));
    }
#endif

    static bool IsPlain(char16_t aUnit) {
        return aUnit < 128 && kPlainAscii[aUnit];
    }

    // How many units from aBegin on go out as they are; strings are mostly such runs, so they are
    // looked at eight units at a time where the processor can.
    static qsizetype PlainUnits(const char16_t* aBegin, const char16_t* aEnd) {
        return ScanPlainUnits<false>(aBegin, aEnd, nullptr);
    }

    // The same, and copies those units to aOut. Eight units are copied while they are looked at,
    // whatever they are: what needs an escape is written over afterwards. That never reaches past
    // the room of the string, since each of the eight takes at least one unit of it.
    static qsizetype CopyPlainUnits(const char16_t* aBegin, const char16_t* aEnd, char16_t* aOut) {
        return ScanPlainUnits<true>(aBegin, aEnd, aOut);
    }

    template <bool aCopy>
    static qsizetype ScanPlainUnits(const char16_t* aBegin, const char16_t* aEnd, char16_t* aOut) {
        const char16_t* p = aBegin;
#if defined(__SSE2__)
        for (; aEnd - p >= 8; p += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if constexpr (aCopy) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(aOut), units);
                aOut += 8;
            }
            const unsigned plain = PlainMask(units);
            if (plain != 0xFFFF)
                return (p - aBegin) + std::countr_one(plain) / 2;
        }
#endif
        for (; p < aEnd && IsPlain(*p); ++p)
            if constexpr (aCopy)
                *aOut++ = *p;
        return p - aBegin;
    }

    // The character after the reverse solidus when aUnit has a two-character escape, else 0.
    static char16_t ShortEscape(char16_t aUnit) {
        switch (aUnit) {
        case u'"':
        case u'\\':
        case u'/':
            return aUnit;
        case u'\b':
            return u'b';
        case u'\t':
            return u't';
        case u'\n':
            return u'n';
        case u'\f':
            return u'f';
        case u'\r':
            return u'r';
        default:
            return 0;
        }
    }

    void ascii(const char* aText, qsizetype aLength) {
        for (qsizetype i = 0; i < aLength; ++i)
            mNext[i] = static_cast<char16_t>(aText[i]);
        mNext += aLength;
    }

    QString& mOut;
    const qsizetype mBefore;
    char16_t* mNext = nullptr;
    char16_t* mEnd = nullptr;
};

void WriteJsonStringLiteral(QString& aOut, QStringView aText) {
    TJsonWriter writer(aOut);
    writer.string(aText);
}

void TJsonValue::writeText(QString& aOut) const {
    TJsonWriter writer(aOut);
    writer.value(*this);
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

#if VOX_JSON_SHARED_TEXTS

// References to a block of texts taken ahead, many at once: handing out a text (or one more copy of
// a shared name) then costs no atomic operation of its own on the count that all texts of the block
// share, which made up a good part of a large parse. What is not handed out is given back, while the
// holder's own reference still keeps the block alive, so the count is exact again when the parse is
// over.
class TJsonReferenceCredit {
public:
    TJsonReferenceCredit() = default;
    TJsonReferenceCredit(const TJsonReferenceCredit&) = delete;
    TJsonReferenceCredit& operator=(const TJsonReferenceCredit&) = delete;
    ~TJsonReferenceCredit() { giveBack(); }

    // aHeld must hold a reference of its own to its block as long as credit on it is left.
    void open(QString& aHeld) {
        giveBack();
        mData = aHeld.data_ptr().d_ptr();
    }

    // A further reference to the block, as a text [aUnits, aUnits + aCount) of it.
    QString share(char16_t* aUnits, qsizetype aCount) {
        if (mLeft == 0) {
            mData->ref_.fetchAndAddRelaxed(kStep);
            mLeft = kStep;
        }
        --mLeft;
        return QString(QStringPrivate(mData, aUnits, aCount));
    }

    void giveBack() {
        if (mLeft > 0)
            mData->ref_.fetchAndAddOrdered(-mLeft);
        mLeft = 0;
    }

private:
    static constexpr int kStep = 1024;

    QTypedArrayData<char16_t>* mData = nullptr;
    int mLeft = 0;
};

// The decoded texts of one parse (strings, number lexemes, member names) are written one after the
// other into a few large blocks instead of one allocation each; each text is a QString that shares
// its block, zero-terminated like any other. Copying such a text into a record copies nothing, and
// freeing a document frees blocks, not texts. A block lives as long as any text in it: blocks are
// kept small so that one text kept from a large answer does not keep the answer in memory.
class TJsonTextArena {
public:
    // Room for aCount units and the terminating zero; write the text there, then take() it.
    char16_t* reserve(qsizetype aCount) {
        if (mRoom < aCount + 1)
            newBlock(aCount + 1);
        return mNext;
    }

    // The aCount units just written at reserve()'s position.
    QString take(qsizetype aCount) {
        if (aCount == 0)
            return QString();
        mNext[aCount] = u'\0';
        QString text = mCredit.share(mNext, aCount);
        mNext += aCount + 1;
        mRoom -= aCount + 1;
        return text;
    }

    QString copy(QStringView aText) {
        std::copy_n(aText.utf16(), aText.size(), reserve(aText.size()));
        return take(aText.size());
    }

private:
    static constexpr qsizetype kBlockUnits = 16 * 1024;

    void newBlock(qsizetype aAtLeast) {
        // A text too large for a block gets one of its own size.
        const qsizetype units = std::max(aAtLeast, kBlockUnits);
        mCredit.giveBack();
        mBlock = QString(units, Qt::Uninitialized);
        mCredit.open(mBlock);
        mNext = reinterpret_cast<char16_t*>(mBlock.data());
        mRoom = units;
    }

    QString mBlock;               // holds one reference to the block being filled
    TJsonReferenceCredit mCredit; // declared after mBlock: given back before it lets go
    char16_t* mNext = nullptr;
    qsizetype mRoom = 0;
};

#else

// Without the fast path every text is a QString of its own, copied from a scratch buffer that the
// parse reuses for the texts it decodes.
class TJsonTextArena {
public:
    // Room for aCount units; write the text there, then take() it.
    char16_t* reserve(qsizetype aCount) {
        if (static_cast<qsizetype>(mScratch.size()) < aCount)
            mScratch.resize(static_cast<size_t>(aCount));
        return mScratch.data();
    }

    // The aCount units just written at reserve()'s position.
    QString take(qsizetype aCount) {
        if (aCount == 0)
            return QString();
        return QString(reinterpret_cast<const QChar*>(mScratch.data()), aCount);
    }

    QString copy(QStringView aText) { return aText.isEmpty() ? QString() : aText.toString(); }

private:
    std::u16string mScratch;
};

#endif

// A member name that the parse hands out again and again, with credit on its block.
struct TJsonSharedName {
    QString mName;
#if VOX_JSON_SHARED_TEXTS
    TJsonReferenceCredit mCredit; // declared after mName: given back before it lets go
#endif
    // The name as a text writes it when it needs no escapes, up to its closing quotation mark, so
    // that the name is recognised in a text without looking for where it ends first; mWrittenLength
    // is 0 for a name that is too long for that or is written with escapes.
    static constexpr qsizetype kWritten = 32;
    std::array<char16_t, kWritten> mWritten; // filled by set(), the only way a length comes
    qsizetype mWrittenLength = 0;
    bool mUsed = false; // the empty name is a name too

    void set(QString aName) {
        mUsed = true;
#if VOX_JSON_SHARED_TEXTS
        mCredit.giveBack();
        mName = std::move(aName);
        if (!mName.isEmpty())
            mCredit.open(mName);
#else
        mName = std::move(aName);
#endif
        const qsizetype size = mName.size();
        const char16_t* const units = reinterpret_cast<const char16_t*>(mName.constData());
        const bool plain = size < kWritten && std::none_of(units, units + size, [](char16_t aUnit) {
                               return aUnit == u'"' || aUnit == u'\\' || aUnit < 0x20;
                           });
        mWritten.fill(u'\0');
        mWrittenLength = 0;
        if (plain) {
            std::copy_n(units, size, mWritten.data());
            mWritten[static_cast<size_t>(size)] = u'"';
            mWrittenLength = size + 1;
        }
    }

    // Whether the text at aAt (before aEnd) is this name and its closing quotation mark.
    bool writtenAt(const char16_t* aAt, const char16_t* aEnd) const {
        const qsizetype length = mWrittenLength;
        if (length == 0 || aEnd - aAt < length)
            return false;
#if defined(__SSE2__)
        // Eight units at a time where the text goes on far enough; the units past the name are
        // not compared.
        if (aEnd - aAt >= ((length + 7) & ~qsizetype(7))) {
            for (qsizetype at = 0; at < length; at += 8) {
                const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(aAt + at));
                const __m128i name = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mWritten.data() + at));
                const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(text, name)));
                const qsizetype compared = std::min<qsizetype>(length - at, 8);
                const unsigned wanted = compared == 8 ? 0xFFFFu : (1u << (2 * compared)) - 1;
                if ((equal & wanted) != wanted)
                    return false;
            }
            return true;
        }
#endif
        return std::equal(aAt, aAt + length, mWritten.data());
    }

    QString share() {
        if (mName.isEmpty())
            return QString();
#if VOX_JSON_SHARED_TEXTS
        return mCredit.share(mName.data_ptr().data(), mName.size());
#else
        return mName;
#endif
    }
};

} // namespace

// Builds arrays and objects on one scratch stack and moves each into a vector of its exact size in
// the parse's blocks of members, shares the text of member names that repeat (every record of a list
// has the same ones) and keeps every text in the arena above: a large answer costs a few allocations
// of blocks, not one per array or object (nor, on the fast path, one per text), and freeing it as few.
class TJsonParser {
public:
    explicit TJsonParser(QStringView aText)
        : mBegin(aText.utf16())
        , mPos(mBegin)
        , mEnd(mBegin + aText.size()) {}

    std::optional<TJsonValue> parseDocument() {
        skipWhitespace();
        mStack.emplace_back();
        if (!parseValue(0, 0))
            return std::nullopt;
        skipWhitespace();
        if (mPos != mEnd)
            return fail("unexpected text after the value");
        return std::move(mStack.front().mValue);
    }

    TJsonParseError mError;

private:
    std::nullopt_t fail(const char* aMessage) {
        if (mError.mMessage.isEmpty()) {
            mError.mOffset = static_cast<int>(mPos - mBegin);
            mError.mMessage = QString::fromLatin1(aMessage);
        }
        return std::nullopt;
    }

    char16_t peek() const { return mPos < mEnd ? *mPos : u'\0'; }

    void skipWhitespace() {
        // Compact texts, the usual kind, have none: one comparison says so.
        while (mPos < mEnd && *mPos <= u' ' &&
               (*mPos == u' ' || *mPos == u'\n' || *mPos == u'\r' || *mPos == u'\t'))
            ++mPos;
    }

    bool literal(const char* aWord, qsizetype aLength) {
        if (mEnd - mPos < aLength)
            return false;
        for (qsizetype i = 0; i < aLength; ++i)
            if (mPos[i] != static_cast<char16_t>(aWord[i]))
                return false;
        mPos += aLength;
        return true;
    }

    // Values are parsed straight into their place on the stack, aSlot, which is a fresh (null) value.
    // It is named by its position: the stack may move while a nested array or object grows it.
    TJsonValue& slot(size_t aSlot) { return mStack[aSlot].mValue; }

    bool parseValue(size_t aSlot, int aDepth) {
        if (aDepth > kMaxDepth) {
            fail("nesting too deep");
            return false;
        }
        switch (peek()) {
        case u'{':
            return parseObject(aSlot, aDepth);
        case u'[':
            return parseArray(aSlot, aDepth);
        default:
            return parseScalar(slot(aSlot));
        }
    }

    bool parseScalar(TJsonValue& aOut) {
        switch (peek()) {
        case u'"':
            aOut.mKind = TJsonKind::String;
            return parseString(aOut.mText);
        case u't':
            if (literal("true", 4)) {
                aOut.mKind = TJsonKind::Boolean;
                aOut.mBoolean = true;
                return true;
            }
            break;
        case u'f':
            if (literal("false", 5)) {
                aOut.mKind = TJsonKind::Boolean;
                return true;
            }
            break;
        case u'n':
            if (literal("null", 4))
                return true;
            break;
        case u'-':
        case u'0':
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7':
        case u'8':
        case u'9':
            return parseNumber(aOut);
        default:
            break;
        }
        fail("invalid value");
        return false;
    }

    static bool isDigit(char16_t aUnit) { return aUnit >= u'0' && aUnit <= u'9'; }

    bool digits() {
        const char16_t* start = mPos;
        while (mPos < mEnd && isDigit(*mPos))
            ++mPos;
        return mPos > start;
    }

    bool parseNumber(TJsonValue& aOut) {
        const char16_t* start = mPos;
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
        aOut.mText = mArena.copy(QStringView(start, mPos));
        return true;
    }

    // The first unit of [aFrom, mEnd) that ends a run of plain string text: a quotation mark, a
    // reverse solidus or a control character; mEnd when there is none. Strings are most of a
    // document, so they are searched eight units at a time where the processor allows.
    const char16_t* endOfPlainText(const char16_t* aFrom) const {
        const char16_t* p = aFrom;
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i backslash = _mm_set1_epi16(u'\\');
        const __m128i lastControl = _mm_set1_epi16(0x1F);
        const __m128i zero = _mm_setzero_si128();
        for (; mEnd - p >= 8; p += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // A unit at most 0x1F is one that the saturating subtraction takes to zero.
            const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(units, lastControl), zero);
            const __m128i stop = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)), control);
            if (const int mask = _mm_movemask_epi8(stop))
                return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
        }
#endif
        for (; p < mEnd; ++p)
            if (*p == u'"' || *p == u'\\' || *p < 0x20)
                return p;
        return mEnd;
    }

    // Finds the closing quotation mark of the string at mPos (aEnd) and whether the string holds
    // escapes. A string with a control character, or cut off, is refused where its first fault lies,
    // so an invalid escape before either is the one reported.
    bool scanString(const char16_t*& aEnd, bool& aEscaped) {
        aEscaped = false;
        const char16_t* p = endOfPlainText(mPos + 1);
        for (; p < mEnd; p = endOfPlainText(p)) {
            if (*p == u'"') {
                aEnd = p;
                return true;
            }
            if (*p < 0x20)
                break;
            // A reverse solidus: the escape is checked when the string is decoded; here it only
            // must not hide the closing quotation mark.
            aEscaped = true;
            if (mEnd - p <= 2) {
                p = mEnd;
                break;
            }
            p += 2;
        }
        if (aEscaped) {
            std::u16string scratch(static_cast<size_t>(p - mPos), u'\0');
            char16_t* out = scratch.data();
            ++mPos;
            if (!unescape(p, out))
                return false;
        }
        mPos = p;
        fail(p == mEnd ? "unterminated string" : "control character in string");
        return false;
    }

    // Decodes the escapes of [mPos, aEnd) into aOut, which has room for as many units: every escape
    // is longer than what it stands for. An invalid escape is reported just after its letter.
    bool unescape(const char16_t* aEnd, char16_t*& aOut) {
        while (mPos < aEnd) {
#if defined(__SSE2__)
            // The text up to the next reverse solidus is copied eight units at a time, whatever they
            // are; what comes from an escape is written over them. That stays within aOut's room,
            // as no unit ever comes out further along than it went in.
            const __m128i backslash = _mm_set1_epi16(u'\\');
            while (aEnd - mPos >= 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mPos));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(aOut), units);
                const unsigned escape =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, backslash)));
                if (escape == 0) {
                    mPos += 8;
                    aOut += 8;
                    continue;
                }
                const int plain = __builtin_ctz(escape) / 2;
                mPos += plain;
                aOut += plain;
                break;
            }
            if (mPos == aEnd)
                break;
#endif
            const char16_t c = *mPos;
            if (c != u'\\') {
                *aOut++ = c;
                ++mPos;
                continue;
            }
            if (aEnd - mPos < 2) {
                // Only a text cut off right after the reverse solidus ends so; scanString says so.
                mPos = aEnd;
                return true;
            }
            const char16_t e = mPos[1];
            mPos += 2;
            switch (e) {
            case u'"':
            case u'\\':
            case u'/':
                *aOut++ = e;
                break;
            case u'b':
                *aOut++ = u'\b';
                break;
            case u'f':
                *aOut++ = u'\f';
                break;
            case u'n':
                *aOut++ = u'\n';
                break;
            case u'r':
                *aOut++ = u'\r';
                break;
            case u't':
                *aOut++ = u'\t';
                break;
            case u'u': {
                // Each escape is one UTF-16 unit, so a surrogate pair written as two escapes comes
                // back as the same two units without any pairing logic.
                int value = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = mPos + i < aEnd ? HexDigitValue(mPos[i]) : -1;
                    if (digit < 0) {
                        fail("invalid \\u escape");
                        return false;
                    }
                    value = (value << 4) | digit;
                }
                *aOut++ = static_cast<char16_t>(value);
                mPos += 4;
                break;
            }
            default:
                fail("invalid escape");
                return false;
            }
        }
        return true;
    }

    bool parseString(QString& aOut) {
        const char16_t* end;
        bool escaped;
        if (!scanString(end, escaped))
            return false;
        ++mPos; // opening quote
        const qsizetype raw = end - mPos;
        char16_t* const begin = mArena.reserve(raw);
        char16_t* out = begin;
        if (!escaped) {
            std::copy_n(mPos, raw, begin);
            out += raw;
        } else if (!unescape(end, out)) {
            return false;
        }
        aOut = mArena.take(out - begin);
        mPos = end + 1;
        return true;
    }

    // A member name: most have no escapes and repeat, so they are looked up in the shared names
    // without making a text of their own first. They also come in the same order again and again
    // (every record of a list has the same ones): the name that followed the last one the time
    // before is tried first, straight on the text.
    bool parseName(QString& aOut) {
        const uint8_t expected = mNameAfter[mLastName];
        TJsonSharedName& guess = mNameCache[expected];
        if (guess.writtenAt(mPos + 1, mEnd)) {
            aOut = guess.share();
            mPos += 1 + guess.mWrittenLength;
            mLastName = expected;
            return true;
        }
        const char16_t* end;
        bool escaped;
        if (!scanString(end, escaped))
            return false;
        uint8_t slot;
        if (!escaped) {
            slot = sharedName(QStringView(mPos + 1, end), aOut);
            mPos = end + 1;
        } else {
            QString decoded;
            if (!parseString(decoded))
                return false;
            slot = sharedName(decoded, aOut);
        }
        mNameAfter[mLastName] = slot;
        mLastName = slot;
        return true;
    }

    // Makes aOut the shared text of aName, and says which of the shared names it is. A name is looked
    // for in a few places from the one its hash gives, and a new one takes the first free place of
    // them: two names of a document that hash alike then do not take each other's place in every
    // record. Only when all are taken does a new name replace the first.
    uint8_t sharedName(QStringView aName, QString& aOut) {
        const size_t home = nameHash(aName) % kNameCacheSize;
        size_t slot = home;
        bool found = false;
        for (size_t probe = 0; probe < kNameProbes; ++probe) {
            const size_t at = (home + probe) % kNameCacheSize;
            const TJsonSharedName& cached = mNameCache[at];
            if (!cached.mUsed) {
                slot = at;
                break;
            }
            // Names are short: a plain comparison of the units beats the general one. (constData,
            // not utf16: that would give an empty cached name storage of its own.)
            if (cached.mName.size() == aName.size() &&
                std::memcmp(cached.mName.constData(), aName.utf16(), static_cast<size_t>(aName.size()) * 2) ==
                    0) {
                slot = at;
                found = true;
                break;
            }
        }
        TJsonSharedName& cached = mNameCache[slot];
        if (!found)
            cached.set(mArena.copy(aName));
        aOut = cached.share();
        return static_cast<uint8_t>(slot);
    }

    // Tells apart the few names a document repeats; a collision only costs a copy of the name.
    static size_t nameHash(QStringView aName) {
        const size_t n = static_cast<size_t>(aName.size());
        if (n == 0)
            return 0;
        const char16_t* u = aName.utf16();
        return (n * 0x9E3779B1u) ^ (u[0] * 31u) ^ (u[n / 2] * 131u) ^ (u[n - 1] * 0x2545u);
    }

    // Makes the value at aSlot a container of aKind that holds the members stacked since aBase.
    void takeFromStack(size_t aSlot, TJsonKind aKind, size_t aBase) {
        TJsonValue& out = slot(aSlot);
        out.becomeContainer(aKind);
        const auto from = mStack.begin() + static_cast<ptrdiff_t>(aBase);
        const TJsonMembersPoolInUse inUse(mMembersPool);
        out.mMembers.assign(std::make_move_iterator(from), std::make_move_iterator(mStack.end()));
        mStack.erase(from, mStack.end());
    }

    bool parseArray(size_t aSlot, int aDepth) {
        ++mPos;
        skipWhitespace();
        if (peek() == u']') {
            ++mPos;
            slot(aSlot).becomeContainer(TJsonKind::Array);
            return true;
        }
        const size_t base = mStack.size();
        for (;;) {
            skipWhitespace();
            mStack.emplace_back();
            if (!parseValue(mStack.size() - 1, aDepth + 1))
                return false;
            skipWhitespace();
            if (peek() == u',') {
                ++mPos;
                continue;
            }
            if (peek() == u']') {
                ++mPos;
                takeFromStack(aSlot, TJsonKind::Array, base);
                return true;
            }
            fail("expected , or ]");
            return false;
        }
    }

    bool parseObject(size_t aSlot, int aDepth) {
        ++mPos;
        skipWhitespace();
        if (peek() == u'}') {
            ++mPos;
            slot(aSlot).becomeContainer(TJsonKind::Object);
            return true;
        }
        const size_t base = mStack.size();
        for (;;) {
            skipWhitespace();
            if (peek() != u'"') {
                fail("expected a member name");
                return false;
            }
            if (!parseName(mStack.emplace_back().mName))
                return false;
            skipWhitespace();
            if (peek() != u':') {
                fail("expected :");
                return false;
            }
            ++mPos;
            skipWhitespace();
            if (!parseValue(mStack.size() - 1, aDepth + 1))
                return false;
            skipWhitespace();
            if (peek() == u',') {
                ++mPos;
                continue;
            }
            if (peek() == u'}') {
                ++mPos;
                takeFromStack(aSlot, TJsonKind::Object, base);
                return true;
            }
            fail("expected , or }");
            return false;
        }
    }

    static constexpr size_t kNameCacheSize = 256;
    static constexpr size_t kNameProbes = 4;
    static_assert(kNameCacheSize <= 256, "a shared name's place is one byte");

    const char16_t* mBegin;
    const char16_t* mPos;
    const char16_t* mEnd;
    TJsonTextArena mArena;
    TJsonMembersPool mMembersPool;
    std::vector<TJsonMember> mStack;
    std::array<TJsonSharedName, kNameCacheSize> mNameCache;
    // For each shared name, the one that came after it last.
    std::array<uint8_t, kNameCacheSize> mNameAfter{};
    uint8_t mLastName = 0;
};

int HexDigitValue(char16_t aUnit) {
    if (aUnit >= u'0' && aUnit <= u'9')
        return aUnit - u'0';
    if (aUnit >= u'a' && aUnit <= u'f')
        return aUnit - u'a' + 10;
    if (aUnit >= u'A' && aUnit <= u'F')
        return aUnit - u'A' + 10;
    return -1;
}

std::optional<TJsonValue> ParseJson(QStringView aText, TJsonParseError* aError) {
    TJsonParser parser(aText);
    auto result = parser.parseDocument();
    if (!result && aError)
        *aError = parser.mError;
    return result;
}
