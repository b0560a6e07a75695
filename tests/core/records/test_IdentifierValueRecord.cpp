/*
 * Exercises the identifier-value bag, a vector of identifier and variant-value pairs, with its
 * JSON and comma-text forms and the JSON and date-time helpers beside it. Lookup and setting go by
 * exact identifier. Values compare loosely across text, numbers and booleans, and bags compare
 * without regard to order. Reading JSON back turns every member into text or a boolean, so round
 * trips are checked with the loose equality. Tests that change the process-wide locale through
 * QLocale::setDefault put the saved locale back before they end.
 */
#include "records/Unit_IdentifierValueRecord.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using TBag = TVoxidra2014CommunicationIdentifierValueRecordArray;

// Yields a marker that can never equal an expected text, so a value holding a number or boolean
// fails visibly instead of reading as empty.
QString TextOf(const TVariantValue& aValue) {
    const auto* text = std::get_if<QString>(&aValue);
    return text ? *text : QStringLiteral("<not a text>");
}

TEST(SettingsBag, LookupIsCaseSensitiveAndTheFirstMatchWins) {
    TBag bag = {{QStringLiteral("Port"), QStringLiteral("1")}, {QStringLiteral("Port"), QStringLiteral("2")}};
    EXPECT_EQ(TextOf(GetIdentifierValue(bag, QStringLiteral("Port"), QString())), QStringLiteral("1"));
    EXPECT_EQ(TextOf(GetIdentifierValue(bag, QStringLiteral("port"), QStringLiteral("dflt"))),
              QStringLiteral("dflt"));
}

TEST(SettingsBag, SetOverwritesInPlaceOrAppends) {
    // Setting A keeps its first position even though the value changes kind from integer to text.
    // The new identifier C is appended, giving size 3.
    TBag bag = {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}};
    SetIdentifierValue(bag, QStringLiteral("A"), QStringLiteral("x"));
    SetIdentifierValue(bag, QStringLiteral("C"), true);
    ASSERT_EQ(bag.size(), 3u);
    EXPECT_EQ(bag[0].Identifier, QStringLiteral("A"));
    EXPECT_EQ(TextOf(bag[0].Value), QStringLiteral("x"));
    EXPECT_EQ(bag[2].Identifier, QStringLiteral("C"));
}

TEST(SettingsBag, LooseValueEquality) {
    struct Case {
        TVariantValue mLeft;
        TVariantValue mRight;
        bool mEqual;
    };
    // Each case is also run with the sides swapped. Text is compared with numbers by value, so
    // "1.50" equals 1.5. true equals "True" but not "yes". The unsigned maximum does not equal -1
    // even though it has the same bits. An empty value equals an empty string but not zero.
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc"), true},
        {QStringLiteral("abc"), QStringLiteral("ABC"), false},
        {QStringLiteral("5"), int32_t(5), true},
        {int64_t(5), QStringLiteral("5"), true},
        {QStringLiteral("1.50"), 1.5, true},
        {QStringLiteral("1.5"), 1.5f, true},
        {QStringLiteral("abc"), int32_t(0), false}, // never a conversion error
        {QStringLiteral(""), int32_t(0), false},
        {int8_t(-1), int64_t(-1), true},
        {uint64_t(UINT64_MAX), int64_t(-1), false},
        {int32_t(2), 2.0, true},
        {true, true, true},
        {true, false, false},
        {true, QStringLiteral("True"), true},
        {false, QStringLiteral("0"), true},
        {true, QStringLiteral("yes"), false},
        {std::monostate{}, QString(), true},
        {std::monostate{}, int32_t(0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VariantValuesEqual(c.mLeft, c.mRight), c.mEqual)
            << VariantValueToText(c.mLeft).toStdString() << " vs "
            << VariantValueToText(c.mRight).toStdString();
        EXPECT_EQ(VariantValuesEqual(c.mRight, c.mLeft), c.mEqual) << "symmetry";
    }
}

TEST(SettingsBag, LooseEqualityDoesNotDependOnTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    // A Dutch locale uses a comma as its decimal separator, so matching "1.5" with 1.5 shows the
    // text is read with a fixed dot.
    EXPECT_TRUE(VariantValuesEqual(QStringLiteral("1.5"), 1.5));
    QLocale::setDefault(saved);
}

TEST(SettingsBag, EqualityIgnoresOrderButNotSize) {
    const TBag a = {{QStringLiteral("A"), 1}, {QStringLiteral("B"), QStringLiteral("x")}};
    // b holds A as the text "1" where a holds the integer 1, so the bag comparison relies on loose
    // value equality as well as ignoring order.
    const TBag b = {{QStringLiteral("B"), QStringLiteral("x")}, {QStringLiteral("A"), QStringLiteral("1")}};
    TBag c = a;
    c.push_back({QStringLiteral("C"), true});
    EXPECT_TRUE(IdentifierValueArraysEqual(a, b));
    EXPECT_FALSE(IdentifierValueArraysEqual(a, c));
    EXPECT_FALSE(IdentifierValueArraysEqual(c, a));
    // Same size, but one identifier of the second is missing from the first.
    const TBag d = {{QStringLiteral("A"), 1}, {QStringLiteral("A"), 1}};
    // d is the same size as a, but a's B has no counterpart in d, so size alone does not decide
    // equality in either direction.
    EXPECT_FALSE(IdentifierValueArraysEqual(a, d));
    EXPECT_FALSE(IdentifierValueArraysEqual(d, a));
}

TEST(SettingsBag, ABagReadBackFromJsonEqualsTheBagItWasWrittenFrom) {
    const TBag bag = {{QStringLiteral("Count"), int32_t(3)},
                      {QStringLiteral("Ratio"), 0.25},
                      {QStringLiteral("On"), false},
                      {QStringLiteral("Name"), QStringLiteral("x y")}};
    TBag back;
    // The bag read back holds texts and booleans instead of the original int and double, so this
    // passes only through loose equality.
    IdentifierValueArrayFromJsonText(IdentifierValueArrayToJsonText(bag), back);
    EXPECT_TRUE(IdentifierValueArraysEqual(bag, back));
}

TEST(SettingsBag, JsonFormWritesNoZeroOrEmptyTextButAlwaysBooleans) {
    const TBag bag = {{QStringLiteral("Zero"), int32_t(0)},
                      {QStringLiteral("Empty"), QString()},
                      {QStringLiteral("Off"), false},
                      {QStringLiteral("Single"), 2.5f},
                      {QStringLiteral("Big"), int64_t(1) << 40},
                      {QStringLiteral("Text"), QString::fromUtf16(u"\u00e9/")},
                      {QStringLiteral("None"), std::monostate{}},
                      {QStringLiteral("Half"), 0.5}};
    EXPECT_EQ(IdentifierValueArrayToJsonText(bag),
              QStringLiteral(R"({"Off":false,"Single":2,"Text":"\u00E9\/","Half":0.5})"));
}

TEST(SettingsBag, ReadingJsonGivesOneTextOrBooleanPerMemberInOrder) {
    TBag bag;
    IdentifierValueArrayFromJsonText(
        QStringLiteral(R"({"n":5,"s":"str","t":true,"z":null,"a":[1],"o":{},"f":1.50})"), bag);
    // Every member becomes one entry, in document order. Numbers keep their source text, so 1.50
    // stays "1.50". Null, arrays and objects become empty text.
    ASSERT_EQ(bag.size(), 7u);
    const char* names[] = {"n", "s", "t", "z", "a", "o", "f"};
    for (size_t i = 0; i < bag.size(); ++i)
        EXPECT_EQ(bag[i].Identifier, QLatin1String(names[i]));
    EXPECT_EQ(TextOf(bag[0].Value), QStringLiteral("5"));
    EXPECT_EQ(TextOf(bag[1].Value), QStringLiteral("str"));
    EXPECT_EQ(std::get<bool>(bag[2].Value), true);
    EXPECT_EQ(TextOf(bag[3].Value), QString());
    EXPECT_EQ(TextOf(bag[4].Value), QString());
    EXPECT_EQ(TextOf(bag[5].Value), QString());
    EXPECT_EQ(TextOf(bag[6].Value), QStringLiteral("1.50"));
}

TEST(SettingsBag, ReadingWhatIsNotAJsonObjectGivesAnEmptyBag) {
    for (const char* text : {"[1,2]", "not json", "", "\"text\"", "{\"a\":1"}) {
        // The stale entry shows that the bag is cleared on bad input, not left as it was.
        TBag bag = {{QStringLiteral("stale"), 1}};
        IdentifierValueArrayFromJsonText(QString::fromLatin1(text), bag);
        EXPECT_TRUE(bag.empty()) << text;
    }
}

TEST(SettingsBag, CommaText) {
    struct Case {
        TBag mBag;
        const char* mExpected;
    };
    // Items with a space, comma, quote or tab are quoted whole, with inner quotes doubled, and
    // true is written as -1. Entries with an empty identifier, empty text or null are left out,
    // and so is the unsigned maximum. Floats round half to even: 2.5 to 2, 3.5 to 4, -2.5 to -2.
    const Case cases[] = {
        {{{QStringLiteral("Name"), QStringLiteral("two words")},
          {QStringLiteral("Active"), true},
          {QStringLiteral("Count"), int32_t(3)}},
         R"("Name=two words",Active=-1,Count=3)"},
        {{}, ""},
        {{{QStringLiteral("Q"), QStringLiteral("say \"hi\"")}}, R"("Q=say ""hi""")"},
        {{{QStringLiteral("C"), QStringLiteral("a,b")}, {QStringLiteral("T"), QStringLiteral("a\tb")}},
         "\"C=a,b\",\"T=a\tb\""},
        // The list ignores case: the second identifier takes the first one's line.
        {{{QStringLiteral("Port"), int32_t(1)},
          {QStringLiteral("X"), int32_t(0)},
          {QStringLiteral("port"), int32_t(2)}},
         "port=2,X=0"},
        {{{QStringLiteral("Half"), 2.5f}, {QStringLiteral("Odd"), 3.5f}, {QStringLiteral("Neg"), -2.5f}},
         "Half=2,Odd=4,Neg=-2"},
        {{{QString(), QStringLiteral("skipped")},
          {QStringLiteral("E"), QString()},
          {QStringLiteral("N"), std::monostate{}}},
         ""},
        {{{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("a"), QString()}}, ""},
        {{{QStringLiteral("Big"), uint64_t(UINT64_MAX)}, {QStringLiteral("Ok"), uint64_t(7)}}, "Ok=7"},
        {{{QStringLiteral("L"), int64_t(1) << 40}}, "L=1099511627776"},
    };
    // In the A/a case, a takes over A's line, and its empty value then removes that line, so the
    // whole text is empty.
    for (const auto& c : cases)
        EXPECT_EQ(IdentifierValueArrayToCommaText(c.mBag), QString::fromLatin1(c.mExpected)) << c.mExpected;
}

TEST(SettingsBag, CommaTextDoublesUseTheUsersDecimalSeparatorWithoutGrouping) {
    const QLocale saved;
    const TBag bag = {
        {QStringLiteral("Big"), 1234567.5}, {QStringLiteral("Small"), 0.1}, {QStringLiteral("Whole"), 3.0}};
    // 1234567.5 is expected with no grouping separators, while 3.0 loses its fraction.
    const struct {
        QLocale mLocale;
        const char* mExpected;
    } cases[] = {
        {QLocale(QLocale::Dutch, QLocale::Netherlands), R"("Big=1234567,5","Small=0,1",Whole=3)"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Big=1234567.5,Small=0.1,Whole=3"},
    };
    // Under the Dutch locale the decimal comma forces quoting, because a comma also separates
    // items.
    for (const auto& c : cases) {
        QLocale::setDefault(c.mLocale);
        EXPECT_EQ(IdentifierValueArrayToCommaText(bag), QString::fromLatin1(c.mExpected));
    }
    QLocale::setDefault(saved);
}

TEST(SettingsBag, CommaTextReadsBackWhatItWrote) {
    const QStringList lines = {QStringLiteral("Name=two words"), QStringLiteral("Q=say \"hi\""),
                               QStringLiteral("Plain=1"), QStringLiteral("Comma=a,b"),
                               QStringLiteral("Url=https://x/?a=b")};
    // The round trip restores quotes, commas inside items and an equals sign inside a value.
    EXPECT_EQ(CommaTextToStringList(StringListToCommaText(lines)), lines);
    // Unquoted blanks also separate items, and blanks around items are dropped. An unclosed quote
    // runs to the end of the text.
    EXPECT_EQ(CommaTextToStringList(QStringLiteral("  a b ,c,\"d")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(CommaTextToStringList(QStringLiteral("a,")), (QStringList{"a", ""}));
    EXPECT_TRUE(CommaTextToStringList(QString()).isEmpty());
    // A NUL is neither a blank nor a separator: it belongs to its item, and the reader ends.
    const QChar nul(u'\0');
    const struct {
        QString mText;
        QStringList mLines;
    } nulCases[] = {
        {QString(nul), {QString(nul)}},
        {QStringLiteral("a") + nul + QStringLiteral("b,c"),
         {QStringLiteral("a") + nul + QStringLiteral("b"), "c"}},
        {QStringLiteral("2.1,") + nul + QStringLiteral(" 2.2"), {"2.1", QString(nul), "2.2"}},
        {QStringLiteral("\"q") + nul + QStringLiteral("\""), {QStringLiteral("q") + nul}},
    };
    // In the third case the NUL becomes an item of its own, and the blank after it still
    // separates, giving three items.
    for (const auto& c : nulCases)
        EXPECT_EQ(CommaTextToStringList(c.mText), c.mLines);
    const QStringList withNul = {QStringLiteral("Signer") + nul + QStringLiteral("Name"), "Other"};
    EXPECT_EQ(CommaTextToStringList(StringListToCommaText(withNul)), withNul);

    // Each line is split at its first equals sign, so the Url value keeps its later one.
    const TBag bag = IdentifierValueArrayFromCommaText(StringListToCommaText(lines));
    ASSERT_EQ(bag.size(), 5u);
    EXPECT_EQ(TextOf(GetIdentifierValue(bag, QStringLiteral("Url"), QString())),
              QStringLiteral("https://x/?a=b"));
}

TEST(JsonHelpers, ReadersTakeTheDefaultForMissingOrOtherKinds) {
    const auto object =
        *ParseJson(uR"({"s":"text","n":7,"f":5.5,"big":4294967296,"neg":-3,"t":true,"st":"true",
        "ns":"5","whole":5.0,"arr":["a","b c",1,"d"],"sarr":"x","o":{}})");
    EXPECT_EQ(ReadJsonString(object, u"s", QStringLiteral("d")), QStringLiteral("text"));
    // Every reader returns the default when the key is missing, differs only in letter case, or
    // holds another JSON kind. Text is never converted, so "5" is not read as an integer.
    EXPECT_EQ(ReadJsonString(object, u"n", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ReadJsonString(object, u"S", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ReadJsonInteger(object, u"n", -1), 7);
    EXPECT_EQ(ReadJsonInteger(object, u"f", -1), -1);
    // The integer reader takes whole numbers only: 5.5 and the out-of-range 4294967296 give the
    // default, while 5.0 gives 5.
    EXPECT_EQ(ReadJsonInteger(object, u"big", -1), -1);
    EXPECT_EQ(ReadJsonInteger(object, u"neg", -1), -3);
    EXPECT_EQ(ReadJsonInteger(object, u"ns", -1), -1);
    EXPECT_EQ(ReadJsonInteger(object, u"whole", -1), 5);
    EXPECT_DOUBLE_EQ(ReadJsonDouble(object, u"f", 0), 5.5);
    EXPECT_DOUBLE_EQ(ReadJsonDouble(object, u"s", 9), 9);
    EXPECT_TRUE(ReadJsonBoolean(object, u"t", false));
    EXPECT_FALSE(ReadJsonBoolean(object, u"st", false));
    // The string elements are joined as comma text, with quoting where needed, and the number 1 is
    // skipped.
    EXPECT_EQ(ReadJsonStringArrayAsCommaText(object, u"arr", QStringLiteral("d")),
              QStringLiteral("a,\"b c\",d"));
    EXPECT_EQ(ReadJsonStringArrayAsCommaText(object, u"sarr", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_NE(GetJsonObjectMember(object, u"o"), nullptr);
    EXPECT_EQ(GetJsonObjectMember(object, u"arr"), nullptr);
    EXPECT_NE(GetJsonArrayMember(object, u"arr"), nullptr);
    EXPECT_EQ(GetJsonArrayMember(object, u"o"), nullptr);
}

TEST(JsonHelpers, WritersOnlyWriteWhatDiffersFromTheDefault) {
    // A key is added only when its value differs from the default, which is empty or zero unless a
    // last argument gives another. Keys appear in call order.
    TJsonValue object = TJsonValue::Object();
    WriteJsonString(object, QStringLiteral("a"), QString());
    WriteJsonString(object, QStringLiteral("b"), QStringLiteral("X"), QStringLiteral("x"));
    WriteJsonInteger(object, QStringLiteral("c"), 0);
    WriteJsonInteger(object, QStringLiteral("d"), -1, 0);
    WriteJsonDouble(object, QStringLiteral("e"), 0.0);
    WriteJsonDouble(object, QStringLiteral("f"), 1.25);
    WriteJsonBoolean(object, QStringLiteral("g"), true, true);
    WriteJsonBoolean(object, QStringLiteral("h"), false, true);
    EXPECT_EQ(JsonObjectToText(object), QStringLiteral(R"({"b":"X","d":-1,"f":1.25,"h":false})"));
}

TEST(JsonHelpers, DateTimesHaveOneFixedForm) {
    struct Case {
        const char* mText;
        bool mParses;
    };
    // Only the exact form yyyy-MM-dd HH:mm:ss with two-digit fields parses. A T separator, extra
    // blanks, 30 February, hour 24 and year 0000 are all refused, while 9999-12-31 is accepted.
    const Case cases[] = {
        {"2021-02-03 04:05:06", true},   {"2020-01-31 13:45:00", true},
        {"03-02-2021", false},           {"2021-02-03", false},
        {"2021-02-03T04:05:06", false},  {"2021-2-3 4:5:6", false},
        {"2021-02-30 00:00:00", false},  {"", false},
        {"2021-02-03 24:00:00", false},  {"2021-02-03 04:05:06 ", false},
        {" 2021-02-03 04:05:06", false}, {"2021-02-03 04:05:6x", false},
        {"2021/02/03 04:05:06", false},  {"+021-02-03 04:05:06", false},
        {"0000-01-01 00:00:00", false},  {"9999-12-31 23:59:59", true},
    };
    for (const auto& c : cases) {
        TJsonValue object = TJsonValue::Object();
        object.add(QStringLiteral("t"), TJsonValue::String(QString::fromLatin1(c.mText)));
        const TDateTime value = ReadJsonDateTime(object, u"t", -7);
        // A parsed value formats back to the same text, and a refused one leaves the default -7.
        if (c.mParses)
            EXPECT_EQ(FormatDateTimeText(value), QString::fromLatin1(c.mText));
        else
            EXPECT_EQ(value, -7) << c.mText;
    }
    TDateTime moment = 0;
    // Digits of other scripts are digits, but not of this form.
    EXPECT_FALSE(TryParseDateTimeText(QStringLiteral("\u0662\u0660\u0662\u0661-02-03 04:05:06"), moment));
    EXPECT_FALSE(TryParseDateTimeText(QStringLiteral("2021-02-03 04:05:0\uFF16"), moment));
    // The value is a day count with a fraction: noon on 1899-12-31 gives 1.5, so that date is day
    // 1 and .5 is 12:00.
    ASSERT_TRUE(TryParseDateTimeText(QStringLiteral("1899-12-31 12:00:00"), moment));
    EXPECT_DOUBLE_EQ(moment, 1.5);
    EXPECT_EQ(FormatDateText(moment), QStringLiteral("1899-12-31"));
    EXPECT_EQ(FormatTimeText(moment), QStringLiteral("12:00:00"));
}

TEST(JsonHelpers, IndexOfTextIgnoreCase) {
    const QStringList list = {QStringLiteral("Alpha"), QString(), QStringLiteral("beta")};
    EXPECT_EQ(IndexOfTextIgnoreCase(QStringLiteral("ALPHA"), list, -1), 0);
    EXPECT_EQ(IndexOfTextIgnoreCase(QStringLiteral("Beta"), list, -1), 2);
    // The empty text matches the empty entry at index 1. When nothing matches, the last argument
    // comes back, as the 42 case shows.
    EXPECT_EQ(IndexOfTextIgnoreCase(QString(), list, -1), 1);
    EXPECT_EQ(IndexOfTextIgnoreCase(QStringLiteral("gamma"), list, 42), 42);
    // Only ASCII letters fold.
    EXPECT_EQ(IndexOfTextIgnoreCase(QString::fromUtf16(u"\u00c9"), {QString::fromUtf16(u"\u00e9")}, -1), -1);
}

} // namespace
