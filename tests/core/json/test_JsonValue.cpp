#include "json/Unit_JsonValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

QString RoundTrip(const QString& aText) {
    const auto value = ParseJson(aText);
    return value ? value->toText() : QStringLiteral("<invalid>");
}

TEST(JsonValue, KeepsMemberOrderAndNumberLexemesThroughARoundTrip) {
    struct Case {
        const char16_t* mInput;
        const char16_t* mOutput;
    };
    const Case cases[] = {
        {u"{\"b\":1,\"a\":2}", u"{\"b\":1,\"a\":2}"},
        {u"{\"x\":1.50}", u"{\"x\":1.50}"},
        {u"[1E+2,-0,0.000,12345678901234567890123]", u"[1E+2,-0,0.000,12345678901234567890123]"},
        {u" { \"a\" : [ true , false , null ] } ", u"{\"a\":[true,false,null]}"},
        {u"\"top-level string\"", u"\"top-level string\""},
        {u"{\"dup\":1,\"dup\":2}", u"{\"dup\":1,\"dup\":2}"},
        {u"{\"a\\u0062\":1,\"ab\":2,\"s\\/\":3}", u"{\"ab\":1,\"ab\":2,\"s\\/\":3}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundTrip(QString::fromUtf16(c.mInput)), QString::fromUtf16(c.mOutput))
            << QString::fromUtf16(c.mInput).toStdString();
}

TEST(JsonValue, AnEmptyMemberNameIsANameLikeAnyOther) {
    // First in its document too, where the parser has no names yet.
    const QString text = QStringLiteral(R"({"":1,"a":{"":[]},"":3})");
    const auto value = ParseJson(text);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->size(), 3);
    EXPECT_EQ(value->nameAt(0), QString());
    EXPECT_EQ(value->member(u"")->text(), QStringLiteral("1"));
    EXPECT_EQ(value->toText(), text);
}

TEST(JsonValue, DuplicateMembersAreKeptAndTheFirstWins) {
    const auto value = ParseJson(u"{\"a\":\"first\",\"b\":0,\"a\":\"second\"}");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->size(), 3);
    EXPECT_EQ(value->member(u"a")->text(), QStringLiteral("first"));
    EXPECT_EQ(value->member(u"A"), nullptr);
}

TEST(JsonValue, WriterEscapesToPureAscii) {
    struct Case {
        QString mText;
        const char* mExpected;
    };
    const Case cases[] = {
        {QStringLiteral("\"quote\" \\ /slash"), R"("\"quote\" \\ \/slash")"},
        {QString::fromUtf16(u"\b\t\n\f\r"), R"("\b\t\n\f\r")"},
        {QString::fromUtf16(u"caf\u00e9"), R"("caf\u00E9")"},
        {QString::fromUtf16(u"\U0001F600"), R"("\uD83D\uDE00")"},
        {QString(QChar(0x1F)) + QChar(0x7F) + QChar(0x80), "\"\\u001F\x7F\\u0080\""},
        {QString(QChar(0)), R"("\u0000")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TJsonValue::String(c.mText).toText(), QString::fromLatin1(c.mExpected)) << c.mExpected;

    // Longer texts are looked at in blocks: what needs escaping is found at every place of a block,
    // and what does not is left at every place.
    const std::pair<char16_t, const char*> units[] = {
        {u'"', R"(\")"},     {u'\\', R"(\\)"},      {u'/', R"(\/)"}, {0x1F, R"(\u001F)"},
        {0x80, R"(\u0080)"}, {0xFFFF, R"(\uFFFF)"}, {0x7F, "\x7F"},  {u' ', " "},
    };
    for (const auto& [unit, form] : units)
        for (int at = 0; at < 20; ++at) {
            QString text(20, u'x');
            text[at] = QChar(unit);
            const QString expected =
                u'"' + QString(at, u'x') + QString::fromLatin1(form) + QString(19 - at, u'x') + u'"';
            EXPECT_EQ(TJsonValue::String(text).toText(), expected) << form << " at " << at;
        }

    // Plain units are copied eight at a time before they are looked at; a long text gets room for
    // exactly its escaped form, so what needs escaping near its end has the least room to spare.
    for (const int length : {4097, 4103, 4104, 4105})
        for (int fromEnd = 1; fromEnd <= 10; ++fromEnd)
            for (const auto& [unit, form] : {units[0], units[4]}) {
                QString text(length, u'x');
                text[length - fromEnd] = QChar(unit);
                const QString expected = u'"' + QString(length - fromEnd, u'x') + QString::fromLatin1(form) +
                                         QString(fromEnd - 1, u'x') + u'"';
                EXPECT_EQ(TJsonValue::String(text).toText(), expected) << length << " " << fromEnd;
            }
}

// The parser recognises a member name that comes where a name came before without looking for its
// end first: here each record's first name is expected to be the one of the record before. Names
// that only begin like the one expected, or go on past it, or differ from it in any place, or are
// written with escapes, or are too long to be recognised so, are still read as they are.
TEST(JsonValue, MemberNamesAreReadAsWrittenWhateverCameBefore) {
    struct TName {
        QString mWritten;
        QString mName;
    };
    const auto plain = [](const QString& aName) { return TName{aName, aName}; };
    std::vector<std::vector<TName>> cases = {
        {plain(QStringLiteral("ReplicatorId")), plain(QStringLiteral("Name"))},
        {plain(QStringLiteral("abc")), plain(QStringLiteral("abcd")), plain(QStringLiteral("ab")),
         plain(QStringLiteral("abc")), plain(QString())},
        // A name written with escapes can begin like the written form of one that came in its place.
        {TName{QStringLiteral(R"(a\\)"), QStringLiteral("a\\")},
         TName{QStringLiteral(R"(a\"b)"), QStringLiteral("a\"b")},
         TName{QStringLiteral(R"(\u0041b)"), QStringLiteral("Ab")}, plain(QStringLiteral("Ab")),
         TName{QStringLiteral(R"(a\/)"), QStringLiteral("a/")}, plain(QStringLiteral("a"))},
    };
    // Names that take the same place in the parser's table of names, and more names than it holds.
    cases.push_back({plain(QStringLiteral("FieldType")), plain(QStringLiteral("Keystrokes")),
                     plain(QStringLiteral("LastUpdateFinished")), plain(QStringLiteral("RecordCount"))});
    std::vector<TName> many;
    for (int i = 0; i < 600; ++i)
        many.push_back(plain(QStringLiteral("name%1").arg(i * 7919 % 600)));
    cases.push_back(many);
    // Names on both sides of the longest recognised one, and names that differ from one of them
    // in a single place.
    for (const int length : {7, 8, 9, 30, 31, 32, 33}) {
        const QString base(length, u'n');
        std::vector<TName> names{plain(base)};
        for (int at = 0; at < length; ++at) {
            QString other = base;
            other[at] = u'm';
            names.push_back(plain(other));
            names.push_back(plain(base));
        }
        cases.push_back(names);
    }
    for (const std::vector<TName>& names : cases) {
        QString text = QStringLiteral("[");
        for (int round = 0; round < 3; ++round)
            for (const TName& name : names)
                text += QStringLiteral(R"({"%1":1,"q":2},)").arg(name.mWritten);
        text += QStringLiteral("{}]");
        const auto value = ParseJson(text);
        ASSERT_TRUE(value) << text.toStdString();
        int at = 0;
        for (int round = 0; round < 3; ++round)
            for (const TName& name : names) {
                const TJsonValue& object = value->at(at++);
                ASSERT_EQ(object.size(), 2);
                EXPECT_EQ(object.nameAt(0), name.mName) << name.mWritten.toStdString();
                EXPECT_EQ(object.nameAt(1), QStringLiteral("q"));
            }
        // Cut off inside a name that came before: refused where the text ends, as any such text.
        for (const TName& name : names) {
            const QString cut = QStringLiteral(R"([{"%1":1},{"%1)").arg(name.mWritten);
            TJsonParseError error;
            EXPECT_FALSE(ParseJson(cut, &error)) << cut.toStdString();
            EXPECT_EQ(error.mOffset, cut.size()) << cut.toStdString();
        }
    }
}

TEST(JsonValue, ParserDecodesEscapesIncludingSurrogatePairs) {
    const auto value = ParseJson(uR"(["\u00e9\u00E9", "\uD83D\uDE00", "\/\"\\\b\f\n\r\t", "\uDE00"])");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->at(0).text(), QString::fromUtf16(u"\u00e9\u00e9"));
    EXPECT_EQ(value->at(1).text(), QString::fromUtf16(u"\U0001F600"));
    EXPECT_EQ(value->at(2).text(), QString::fromUtf16(u"/\"\\\b\f\n\r\t"));
    // A lone low surrogate survives as the unit it is, and goes out as the same escape.
    EXPECT_EQ(value->at(3).toText(), QStringLiteral("\"\\uDE00\""));
}

TEST(JsonValue, RejectsWhatIsNotJson) {
    const char16_t* cases[] = {
        u"",      u"{",       u"{\"a\":}", u"{\"a\" 1}",     u"[1,]",
        u"[01]",  u"[1.]",    u"[.5]",     u"[+1]",          u"[1e]",
        u"tru",   u"nul",     u"\"abc",    u"\"\\x\"",       u"\"\\u12G4\"",
        u"{a:1}", u"{'a':1}", u"[1] [2]",  u"\"tab\there\"", u"{\"a\":1,}",
        u"[NaN]",
    };
    for (const auto* c : cases)
        EXPECT_FALSE(ParseJson(QString::fromUtf16(c))) << QString::fromUtf16(c).toStdString();
}

TEST(JsonValue, ErrorOffsetStaysWithinTheText) {
    struct Case {
        const char16_t* mText;
        int mOffset;
    };
    const Case cases[] = {
        {u"\"\\", 2},    {u"{\"a\":\"\\", 7}, {u"[\"x\\", 4}, {u"\"\\u", 3},
        {u"\"\\u00", 3}, {u"\"abc", 4},       {u"[1,", 3},    {u"\"\\x\"", 3},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.mText);
        SCOPED_TRACE(text.toStdString());
        TJsonParseError error;
        EXPECT_FALSE(ParseJson(text, &error));
        EXPECT_EQ(error.mOffset, c.mOffset);
        EXPECT_LE(error.mOffset, text.size());
    }
}

TEST(JsonValue, RefusesHostileNestingInsteadOfOverflowingTheStack) {
    const QString deep = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    TJsonParseError error;
    EXPECT_FALSE(ParseJson(deep, &error));
    EXPECT_FALSE(error.mMessage.isEmpty());
    const QString fine = QString(200, QLatin1Char('[')) + QString(200, QLatin1Char(']'));
    EXPECT_TRUE(ParseJson(fine));
}

TEST(JsonValue, NumbersAsIntegersAndDoubles) {
    struct Case {
        const char16_t* mLexeme;
        std::optional<qint64> mInteger;
        double mDouble;
    };
    const Case cases[] = {
        {u"5", 5, 5.0},
        {u"-12", -12, -12.0},
        {u"5.0", 5, 5.0},
        {u"1e2", 100, 100.0},
        {u"5.5", std::nullopt, 5.5},
        {u"9223372036854775807", INT64_MAX, 9223372036854775807.0},
        {u"1e300", std::nullopt, 1e300},
        {u"0", 0, 0.0},
        {u"-0", 0, -0.0},
        {u"999999999999999", 999999999999999, 999999999999999.0},
        {u"-999999999999999", -999999999999999, -999999999999999.0},
        {u"9007199254740993", 9007199254740993, 9007199254740992.0},
        {u"12345678901234567890", std::nullopt, 12345678901234567890.0},
        {u"0.1", std::nullopt, 0.1},
    };
    for (const auto& c : cases) {
        const QString lexeme = QString::fromUtf16(c.mLexeme);
        const auto value = ParseJson(lexeme);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->toInteger(), c.mInteger) << lexeme.toStdString();
        // Exactly the double the general conversion gives, the sign of a zero included.
        EXPECT_EQ(value->toDouble(), c.mDouble) << lexeme.toStdString();
        EXPECT_EQ(value->toDouble(), lexeme.toDouble()) << lexeme.toStdString();
        EXPECT_EQ(std::signbit(value->toDouble()), std::signbit(c.mDouble)) << lexeme.toStdString();
    }
}

TEST(JsonValue, DoublesAreWrittenInTheShortestFormThatReadsBack) {
    for (const double d : {0.1, 1.0 / 3.0, 44197.5625, 1e-300, -2.5e20}) {
        const TJsonValue value = TJsonValue::Double(d);
        const auto back = ParseJson(value.toText());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->toDouble(), d) << value.toText().toStdString();
    }
    EXPECT_EQ(TJsonValue::Double(0.1).toText(), QStringLiteral("0.1"));
    EXPECT_TRUE(TJsonValue::Double(std::numeric_limits<double>::infinity()).isNull());
}

TEST(JsonValue, StringsAreFoundWhereverTheirEndsFallInALongText) {
    // Quotation marks, escapes and control characters at every position of a run of plain text,
    // beside units above 0x7FFF that must not pass for control characters.
    for (int at = 0; at < 20; ++at) {
        const QString before = QString(at, QChar(0x4E2D));
        const QString after = QString(17, QChar(0xD800 + at));
        const QString quote = QStringLiteral("\"");
        const auto escaped = ParseJson(quote + before + QStringLiteral("\\n") + after + quote);
        ASSERT_TRUE(escaped) << at;
        EXPECT_EQ(escaped->text(), before + QChar(u'\n') + after);
        const auto ended = ParseJson(QStringLiteral("[\"") + before + QStringLiteral("\",\"") + after +
                                     QStringLiteral("\"]"));
        ASSERT_TRUE(ended) << at;
        EXPECT_EQ(ended->at(0).text(), before);
        EXPECT_EQ(ended->at(1).text(), after);
        EXPECT_FALSE(ParseJson(quote + before + QChar(0x1F) + after + quote)) << at;
        EXPECT_FALSE(ParseJson(quote + before + QChar(u'\\'))) << at;
    }
}

TEST(JsonValue, ParsedTextsAreOrdinaryIndependentTexts) {
    QString kept;
    QString name;
    {
        const auto value = ParseJson(QStringLiteral(R"({"first":"ab","second":["c\u00e9",12.5],"big":")") +
                                     QString(100000, QLatin1Char('x')) + QStringLiteral("\"}"));
        ASSERT_TRUE(value);
        const TJsonValue& first = *value->member(u"first");
        // Zero-terminated, as texts handed on to C interfaces must be.
        EXPECT_EQ(first.text().utf16()[2], u'\0');
        EXPECT_EQ(value->member(u"second")->at(0).text().utf16()[2], u'\0');
        EXPECT_EQ(value->member(u"second")->at(1).text().utf16()[4], u'\0');
        kept = first.text();
        name = value->nameAt(1);
        QString changed = value->member(u"second")->at(0).text();
        changed.append(QStringLiteral("zz"));
        EXPECT_EQ(value->member(u"second")->at(0).text(), QString::fromUtf16(u"c\u00e9"));
        EXPECT_EQ(value->member(u"big")->text().size(), 100000);
    }
    // They outlive their document, and changing one leaves the others alone.
    EXPECT_EQ(kept, QStringLiteral("ab"));
    kept.append(QStringLiteral("cdefgh"));
    EXPECT_EQ(kept, QStringLiteral("abcdefgh"));
    EXPECT_EQ(name, QStringLiteral("second"));
}

// The fast path lays a parse's texts one after the other in shared blocks; the plain path, which every
// Qt but the one it was checked on builds (test_core_json_plain runs these cases over it), gives each
// text storage of its own. Whichever path the build says it has is the one it has.
TEST(JsonValue, AParsesTextsShareBlocksOnlyWhereTheFastPathIsBuilt) {
    const auto value = ParseJson(QStringLiteral(R"(["ab","cd"])"));
    ASSERT_TRUE(value);
    const QString& first = value->at(0).text();
    const QString& second = value->at(1).text();
    const bool together = first.constData() + first.size() + 1 == second.constData();
    EXPECT_EQ(together, VOX_JSON_SHARED_TEXTS != 0);
}

TEST(JsonValue, ATextKeptFromADroppedDocumentIsItsStorageAlone) {
    // Large enough for several blocks and for every kind of text many times over: member names
    // that repeat, strings and number lexemes.
    QString text = QStringLiteral("[");
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral(R"({"name":"value %1","count":%1},)").arg(i);
    text += QStringLiteral("{}]");
    for (const bool keepName : {false, true}) {
        QString kept;
        {
            const auto value = ParseJson(text);
            ASSERT_TRUE(value);
            kept = keepName ? value->at(4321).nameAt(0) : value->at(4321).member(u"name")->text();
        }
        EXPECT_EQ(kept, keepName ? QStringLiteral("name") : QStringLiteral("value 4321"));
        // Only this text holds what it lies in now: the document's texts and the parser's shared
        // names have all let go of it, none too often.
        EXPECT_TRUE(kept.isDetached()) << keepName;
    }
}

// A dropped document gives back the references of its texts block by block, however its texts lie:
// shared member names, texts that fill blocks of their own one after the other, and texts made by
// hand beside them, with or without storage of their own. Each kept text is the only holder of its
// storage afterwards, so no reference is given back too few or too many times.
TEST(JsonValue, ADroppedDocumentLetsGoOfEveryTextOnceWhereverItLies) {
    QString text = QStringLiteral("[");
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral(R"({"name":"short %1","long":"%2","n":%1},)")
                    .arg(i)
                    .arg(QString(20000 + i, QChar(u'a' + i)));
    text += QStringLiteral("{}]");
    enum class TKeep { Short, Long, Name, Number, ByHand };
    for (const TKeep keep : {TKeep::Short, TKeep::Long, TKeep::Name, TKeep::Number, TKeep::ByHand}) {
        QString kept;
        {
            auto document = ParseJson(text);
            ASSERT_TRUE(document);
            // Texts of no block of the parse amid those of the parse.
            for (int i = 0; i < 12; i += 3) {
                document->at(i).add(QStringLiteral("literal"), TJsonValue::String(QStringLiteral("fixed")));
                document->at(i).add(QString::number(i), TJsonValue::String(QStringLiteral("hand %1").arg(i)));
            }
            const TJsonValue& record = document->at(7);
            switch (keep) {
            case TKeep::Short:
                kept = record.member(u"name")->text();
                break;
            case TKeep::Long:
                kept = record.member(u"long")->text();
                break;
            case TKeep::Name:
                kept = record.nameAt(1);
                break;
            case TKeep::Number:
                kept = record.member(u"n")->text();
                break;
            case TKeep::ByHand:
                kept = document->at(6).member(u"6")->text();
                break;
            }
        }
        const QString expected[] = {QStringLiteral("short 7"), QString(20007, QChar(u'h')),
                                    QStringLiteral("long"), QStringLiteral("7"), QStringLiteral("hand 6")};
        EXPECT_EQ(kept, expected[static_cast<int>(keep)]) << static_cast<int>(keep);
        EXPECT_TRUE(kept.isDetached()) << static_cast<int>(keep);
    }
}

// A parse places the members of many arrays and objects in blocks they share: a part of a large
// document, kept by moving, copying or assigning it, or dropped on another thread, lives exactly as long
// as it is held, and freeing the rest does not take its members with it. A later parse of the same size
// gets back the freed room, so a block freed too early shows as a changed value.
TEST(JsonValue, APartKeptFromADroppedDocumentOutlivesItHoweverItWasKept) {
    QString text = QStringLiteral("[");
    for (int i = 0; i < 5000; ++i)
        text +=
            QStringLiteral(R"({"name":"value %1","tags":[%1,"t",{"deep":[true,null]}],"empty":{}},)").arg(i);
    text += QStringLiteral("[]]");
    const auto expected = [](int aIndex) {
        return QStringLiteral(R"({"name":"value %1","tags":[%1,"t",{"deep":[true,null]}],"empty":{}})")
            .arg(aIndex);
    };
    enum class TKeep { Move, Copy, AssignMove, Tags, DropOnAnotherThread };
    for (const TKeep keep :
         {TKeep::Move, TKeep::Copy, TKeep::AssignMove, TKeep::Tags, TKeep::DropOnAnotherThread}) {
        TJsonValue kept;
        std::vector<TJsonValue> others;
        {
            auto document = ParseJson(text);
            ASSERT_TRUE(document);
            switch (keep) {
            case TKeep::Move:
                kept = TJsonValue(std::move(document->at(2500)));
                break;
            case TKeep::Copy:
                kept = document->at(2500);
                break;
            case TKeep::AssignMove:
                kept = std::move(document->at(2500));
                break;
            case TKeep::Tags:
                kept = std::move(*document->at(2500).member(u"tags"));
                break;
            case TKeep::DropOnAnotherThread:
                kept = std::move(document->at(2500));
                // Parts of the document are let go on several threads at once, the rest here.
                for (int i = 0; i < 8; ++i)
                    others.push_back(std::move(document->at(2501 + i)));
                break;
            }
        }
        if (keep == TKeep::DropOnAnotherThread) {
            std::vector<std::thread> threads;
            for (TJsonValue& other : others)
                threads.emplace_back([dropped = std::move(other)]() mutable { dropped = TJsonValue(); });
            for (std::thread& thread : threads)
                thread.join();
        }
        const auto again = ParseJson(text);
        ASSERT_TRUE(again);
        QString want =
            keep == TKeep::Tags ? QStringLiteral(R"([2500,"t",{"deep":[true,null]}])") : expected(2500);
        EXPECT_EQ(kept.toText(), want) << static_cast<int>(keep);
        // A kept part still grows like any value, and the other document stays as it was.
        if (kept.isArray())
            kept.append(TJsonValue::Integer(1));
        else
            kept.add(QStringLiteral("more"), TJsonValue::Integer(1));
        want.chop(1);
        EXPECT_EQ(kept.toText(),
                  want + (kept.isArray() ? QStringLiteral(",1]") : QStringLiteral(",\"more\":1}")));
        EXPECT_EQ(again->at(2500).toText(), expected(2500)) << static_cast<int>(keep);
    }
}

TEST(JsonValue, ValuesCopyMoveAndAssignAsValues) {
    TJsonValue list = *ParseJson(QStringLiteral(R"([{"a":[1,"x"]},"s",7])"));
    const TJsonValue copy = list;
    list.at(0).member(u"a")->append(TJsonValue::Boolean(true));
    EXPECT_EQ(copy.toText(), QStringLiteral(R"([{"a":[1,"x"]},"s",7])"));
    EXPECT_EQ(list.toText(), QStringLiteral(R"([{"a":[1,"x",true]},"s",7])"));

    // Assigning a part of a value to that value.
    TJsonValue inner = list;
    inner = inner.at(0);
    EXPECT_EQ(inner.toText(), QStringLiteral(R"({"a":[1,"x",true]})"));
    inner = std::move(*inner.member(u"a"));
    EXPECT_EQ(inner.toText(), QStringLiteral(R"([1,"x",true])"));
    inner = inner;
    EXPECT_EQ(inner.toText(), QStringLiteral(R"([1,"x",true])"));

    // Between kinds in both directions.
    TJsonValue changing = TJsonValue::String(QStringLiteral("t"));
    changing = copy;
    EXPECT_EQ(changing.size(), 3);
    changing = TJsonValue::NumberLexeme(QStringLiteral("1.50"));
    EXPECT_EQ(changing.text(), QStringLiteral("1.50"));
    EXPECT_EQ(changing.size(), 0);

    // Adding to a value that is not a container makes it one.
    TJsonValue grown;
    grown.append(TJsonValue::Integer(1));
    EXPECT_EQ(grown.toText(), QStringLiteral("[1]"));
    TJsonValue named = TJsonValue::String(QStringLiteral("gone"));
    named.add(QStringLiteral("k"), TJsonValue());
    EXPECT_EQ(named.toText(), QStringLiteral(R"({"k":null})"));
    EXPECT_TRUE(named.text().isEmpty());
}

// The writer grows its text as it goes: a document far larger than its first room, with texts on both
// sides of the length from which a text is measured before it is written, comes out whole.
TEST(JsonValue, ALargeDocumentIsWrittenWholeWhateverItsTextsNeed) {
    QString expected = QStringLiteral("[");
    for (int i = 0; i < 3000; ++i) {
        if (i > 0)
            expected += u',';
        expected += QStringLiteral(R"({"n":%1,"s":"%2","p":"a\/b\"c","t":true,"z":null,"e":[]})")
                        .arg(i)
                        .arg(QString(i % 50, u'x'));
    }
    for (const int length : {4095, 4096, 4097, 20000}) {
        QString escaped;
        for (int i = 0; i < length; ++i)
            escaped += i % 3 == 0 ? QStringLiteral("\\u00E9") : QStringLiteral("y");
        expected += QStringLiteral(",\"") + escaped + u'"';
    }
    expected += u']';
    const std::optional<TJsonValue> document = ParseJson(expected);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->toText(), expected);
    QString appended = QStringLiteral("[1,");
    document->writeText(appended);
    EXPECT_EQ(appended, QStringLiteral("[1,") + expected);
}

TEST(JsonValue, WritingAppendsToWhatIsThere) {
    QString out = QStringLiteral("prefix:");
    TJsonValue::String(QString(5000, QChar(0xE9))).writeText(out);
    EXPECT_EQ(out.size(), 7 + 2 + 5000 * 6);
    EXPECT_TRUE(out.startsWith(QStringLiteral("prefix:\"\\u00E9")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("\\u00E9\"")));
    WriteJsonStringLiteral(out, u"/");
    EXPECT_TRUE(out.endsWith(QStringLiteral("\"\\/\"")));
}

} // namespace
