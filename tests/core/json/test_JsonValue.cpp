#include "json/Unit_JsonValue.h"

#include <gtest/gtest.h>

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
        {u"\"\\", 2},         {u"{\"a\":\"\\", 7}, {u"[\"x\\", 4}, {u"\"\\u", 3},
        {u"\"\\u00", 3},      {u"\"abc", 4},         {u"[1,", 3},      {u"\"\\x\"", 3},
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
    };
    for (const auto& c : cases) {
        const auto value = ParseJson(QString::fromUtf16(c.mLexeme));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->toInteger(), c.mInteger) << QString::fromUtf16(c.mLexeme).toStdString();
        EXPECT_DOUBLE_EQ(value->toDouble(), c.mDouble);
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

} // namespace
