// The recognition fields step: the field rules, virtual columns and the columns that show them.

#include "Unit_RecognitionFields.h"
#include "Unit_VirtualColumnConfigurationForm.h"
#include "Unit_WizardIconButton.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"

#include "phone/Unit_NumberWizard2013.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using TFields = TVoxidra2014CommunicationReplicatorDatasourceFieldArray;

// The identifier is a copy of the label, so matching by identifier and matching by label agree
// until a test sets one apart; type and definition default to empty.
TVoxidra2014CommunicationReplicatorDatasourceFieldRecord Field(const char* aLabel, const char* aType = "",
                                                               const char* aDefinition = "") {
    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = QString::fromUtf8(aLabel);
    field.Identifier = field.FieldLabel;
    field.FieldType = QString::fromUtf8(aType);
    field.FieldDefinition = QString::fromUtf8(aDefinition);
    return field;
}

// Collects the item texts of a list widget in row order, for comparing previews and the dialog's
// field list.
QStringList Items(const QListWidget* aList) {
    QStringList texts;
    for (int i = 0; i < aList->count(); ++i)
        texts << aList->item(i)->text();
    return texts;
}

// The row's cells line up with aFields by position: cell i is the value of field i, whatever its
// label.
QString Expand(const QString& aDefinition, const TFields& aFields, const QStringList& aRow) {
    return ExpandVirtualDefinition(aDefinition, aFields, aRow);
}

TEST(RecognitionFields, LeftAndRightPartsByCount) {
    // A value of five characters, by every count that matters, and counts that are no integer.
    const TFields fields{Field("Zip")};
    const QStringList row{QStringLiteral("12345")};
    // A positive count takes that many characters and is capped at the length, so 6 gives all
    // five. A negative count drops that many from the other end: -1 gives 2345 on the left and
    // 1234 on the right, and -5 or less leaves nothing. Zero, blanks around the digits, a lone or
    // doubled minus and 99999999999, beyond the range of a 32-bit int, give an empty part; a
    // leading plus is accepted.
    const struct {
        const char* mCount;
        const char* mLeft;
        const char* mRight;
    } cases[] = {
        {"-5", "", ""},     {"-6", "", ""},        {"-1", "2345", "1234"},  {"0", "", ""},
        {"1", "1", "5"},    {"4", "1234", "2345"}, {"5", "12345", "12345"}, {"6", "12345", "12345"},
        {"+2", "12", "45"}, {"x", "", ""},         {" 4", "", ""},          {"4 ", "", ""},
        {"", "", ""},       {"-", "", ""},         {"--1", "", ""},         {"99999999999", "", ""},
    };
    for (const auto& c : cases) {
        const QString count = QString::fromLatin1(c.mCount);
        EXPECT_EQ(Expand(QStringLiteral("[$LEFT(Zip,%1)]").arg(count), fields, row),
                  QStringLiteral("[%1]").arg(QLatin1String(c.mLeft)))
            << "LEFT " << c.mCount;
        // The field name inside the function is matched ignoring letter case, so zip finds Zip.
        EXPECT_EQ(Expand(QStringLiteral("[$RIGHT(zip,%1)]").arg(count), fields, row),
                  QStringLiteral("[%1]").arg(QLatin1String(c.mRight)))
            << "RIGHT " << c.mCount;
    }
}

TEST(RecognitionFields, DefinitionsAreExpandedInOnePass) {
    const TFields fields{Field("A"), Field("B"), Field("Name"), Field("V", "", "$(A)")};
    // Cell 0 holds a token, which shows whether a substituted value is expanded again.
    const QStringList row{QStringLiteral("$(B)"), QStringLiteral("b"), QStringLiteral("Jan"), QString()};
    // Traces: in $($(B)) only the inner token names a field, giving $(b). LEFT of A's value $(B)
    // by 2 is $(, and with RIGHT of b it makes $(b, which is also kept as text. Names ignore case,
    // virtual fields such as V and unknown names stay as written, and an unclosed function and
    // stray dollars are copied unchanged.
    const struct {
        const char* mDefinition;
        const char* mValue;
    } cases[] = {
        // A value holding a token is taken as it stands.
        {"$(A)-$(B)", "$(B)-b"},
        {"$(name) $(NAME)", "Jan Jan"},
        {"$(Other) and $(V)", "$(Other) and $(V)"}, // unknown and virtual fields stay
        {"$($(B))", "$(b)"},
        {"$LEFT(A,2)$RIGHT(B,9)", "$(b"},
        {"$LEFT(Name,2", "$LEFT(Name,2"},
        {"$$(B)$", "$b$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expand(QString::fromUtf8(c.mDefinition), fields, row), QString::fromUtf8(c.mValue))
            << c.mDefinition;
    // A row shorter than the fields gives empty values.
    EXPECT_EQ(Expand(QStringLiteral("<$(B)>"), fields, {QStringLiteral("a")}), QStringLiteral("<>"));
}

TEST(RecognitionFields, AtMostAHundredPartTokensPerFieldAndFunction) {
    const TFields fields{Field("Zip"), Field("City")};
    const QStringList row{QStringLiteral("12"), QStringLiteral("Ede")};
    // 101 LEFT tokens on Zip: the first 100 give 1 each and the 101st stays as text. RIGHT on Zip
    // and LEFT on City are counted apart, so they still expand to 2 and E.
    const QString definition = QStringLiteral("$LEFT(Zip,1)").repeated(101) +
                               QStringLiteral("$RIGHT(Zip,1)") + QStringLiteral("$LEFT(City,1)");
    EXPECT_EQ(Expand(definition, fields, row),
              QStringLiteral("1").repeated(100) + QStringLiteral("$LEFT(Zip,1)") + QStringLiteral("2E"));
}

TEST(RecognitionFields, PhoneLikeValues) {
    // After a pair of matching quotes around the value is removed, every character must be a
    // digit, blank, +, (, ), -, *, # or ?. In these cases five such characters suffice and four do
    // not: '12345 has one quote left, and letters, dots and an empty value fail.
    const struct {
        const char* mValue;
        bool mPhone;
    } cases[] = {
        {"0201234567", true}, {"+31 (0)20-123", true}, {"12345", true},       {"*31#?", true},
        {"1234", false},      {"'06-12345678'", true}, {"\"12345\"", true},   {"\"1234\"", false},
        {"'12345", false},    {"020 12a45", false},    {"020.123456", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPhoneLikeValue(QString::fromUtf8(c.mValue)), c.mPhone) << c.mValue;
}

TEST(RecognitionFields, AColumnStartsAsPhoneNumberOnlyWhenEveryValueLooksLikeOne) {
    const TFields fields{Field("Phone"), Field("Mixed"), Field("Empty"), Field("Mail", "email")};
    const std::vector<QStringList> rows{
        {QStringLiteral("+31 (0)20 1234567"), QStringLiteral("0201234567"), QString(),
         QStringLiteral("0201234567")},
        {QString(), QStringLiteral("020-CALL-ME"), QString(), QString()},
        {QStringLiteral("(020) 123 45 67")},
    };
    // Empty cells are passed over, but a column of only empty cells is not a phone column. The
    // single 020-CALL-ME makes Mixed a custom field although its other value is a phone number.
    const TRecognitionFields model(fields, rows);
    EXPECT_EQ(model.InitialType(0), eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber);
    EXPECT_EQ(model.InitialType(1), eVoxidra2014CommunicationDatasourceFieldTypeCustomField);
    EXPECT_EQ(model.InitialType(2), eVoxidra2014CommunicationDatasourceFieldTypeCustomField);
    // A stored type wins, in any letter case.
    EXPECT_EQ(model.InitialType(3), eVoxidra2014CommunicationDatasourceFieldTypeEmail);
    // Short rows were padded, and each field's test value is its cell in the first row.
    EXPECT_EQ(model.Rows()[2].size(), 4);
    EXPECT_EQ(model.Fields()[1].DefaultTestValue, QStringLiteral("0201234567"));
}

TEST(RecognitionFields, TheChecksRunInOrderAndStopAtTheFirst) {
    const auto translate = [](const QString& aText) { return aText; };
    // The order shown: an empty name is reported first, then a missing phone number field, then a
    // repeated name. Two Name fields without a phone field report the phone number, and so does an
    // empty list. Repeated names are found ignoring case and reported in lower case.
    const struct {
        TFields mFields;
        const char* mProblem;
    } cases[] = {
        {{}, "At least one field must be a phone number"},
        {{Field("", "Name"), Field("Name", "Name")}, "Fieldnames may not be empty"},
        {{Field("Name", "Name"), Field("name", "Name")}, "At least one field must be a phone number"},
        {{Field("Tel", "Phone number"), Field("Full Name", "Name"), Field("FULL name", "Email")},
         "Fieldnames must be unique. full name exists more than once"},
        // The type is the untranslated caption, compared as it is stored.
        {{Field("Tel", "phone number")}, "At least one field must be a phone number"},
        {{Field("Tel", "Phone number"), Field("Name", "Name")}, ""},
    };
    for (const auto& c : cases) {
        // No rows are given: the checks look only at the fields.
        const TRecognitionFields model(c.mFields, {});
        EXPECT_EQ(model.FieldsProblem(translate), QString::fromUtf8(c.mProblem)) << c.mProblem;
    }
    // The name goes into the translated text, in place of its first "$Field".
    const TRecognitionFields twice({Field("Tel", "Phone number"), Field("TEL", "Name")}, {});
    // The callback receives the untranslated text, and only the first $Field of what it returns is
    // replaced, here by tel, the lower-case form of the repeated name.
    EXPECT_EQ(twice.FieldsProblem([](const QString&) { return QStringLiteral("$Field: $Field twice"); }),
              QStringLiteral("tel: $Field twice"));
}

TEST(RecognitionFields, VirtualFieldsAreAddedChangedAndDeletedWithTheirCells) {
    TRecognitionFields model({Field("Zip"), Field("City")},
                             {{QStringLiteral("1234AB"), QStringLiteral("Ede")}, {QStringLiteral("9999ZZ")}});
    // The virtual field is appended after the plain ones with identifier -1, and its cell is
    // computed in every row. The short second row is padded first, so its City is empty and LEFT
    // of 9999ZZ by 4 gives 9999.
    model.AddVirtualField(QStringLiteral("Zip digits"), QStringLiteral("Custom field"),
                          QStringLiteral("$LEFT(Zip,4)"));
    ASSERT_EQ(model.Count(), 3);
    EXPECT_EQ(model.Fields()[2].Identifier, QStringLiteral("-1"));
    EXPECT_EQ(model.Fields()[2].DefaultTestValue, QStringLiteral("1234"));
    EXPECT_EQ(model.Rows()[1], (QStringList{"9999ZZ", "", "9999"}));
    // PlainFieldLabels leaves the virtual field out.
    EXPECT_EQ(model.PlainFieldLabels(), (QStringList{"Zip", "City"}));

    // Changing the definition recomputes the cells of every row and the test value: $(City)
    // ($RIGHT(Zip,2)) on Ede and 1234AB gives Ede (AB).
    model.ChangeVirtualField(2, QStringLiteral("Place"), QStringLiteral("City"),
                             QStringLiteral("$(City) ($RIGHT(Zip,2))"));
    EXPECT_EQ(model.Rows()[0][2], QStringLiteral("Ede (AB)"));
    EXPECT_EQ(model.Fields()[2].DefaultTestValue, QStringLiteral("Ede (AB)"));

    // Deleting removes the field's cell from every row and shifts the later fields down; the
    // virtual cell keeps its value Ede (AB) although its definition names Zip.
    model.DeleteField(0);
    EXPECT_EQ(model.Rows()[0], (QStringList{"Ede", "Ede (AB)"}));
    EXPECT_EQ(model.Fields()[0].FieldLabel, QStringLiteral("City"));
}

TEST(RecognitionFields, PresetTypesGoByExactNameInTypeOrder) {
    TRecognitionFields model({Field("Tel"), Field("tel"), Field("Mail", "Name")}, {});
    TFieldTypesArray types;
    // A preset type is given to a field only when a listed name equals its label exactly, so
    // lower-case tel stays untyped. Tel is listed under two types and ends as Phone number, and
    // Mail's stored Name is replaced by Email.
    types[eVoxidra2014CommunicationDatasourceFieldTypeEmail] = QStringList{"Tel", "Mail"};
    types[eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber] = QStringList{"Tel"};
    model.ApplyPresetTypes(types);
    EXPECT_EQ(model.Fields()[0].FieldType, QStringLiteral("Phone number"));
    EXPECT_EQ(model.Fields()[1].FieldType, QString());
    EXPECT_EQ(model.Fields()[2].FieldType, QStringLiteral("Email"));
}

// ---------------------------------------------------------------------------------------------------
// The step's columns.

struct TFieldsStepFixture {
    // The step is made on the heap without a parent; the fixture owns it.
    std::unique_ptr<TWizardStepDataSourceFieldsFrame> mStep;
    // Decides the virtual column dialog's result; while empty, the dialog counts as rejected, so
    // tests that open no dialog need not set it.
    std::function<int(TVoxidraConfiguration2014VirtualColumnConfigurationForm&)> mAnswer;
    // The labels the dialog's field list showed when it was last handed to the callback.
    QStringList mDialogLabels;
    int mStateChanges = 0;

    TFieldsStepFixture(const TFields& aFields, const std::vector<QStringList>& aRows) {
        // No parent widget; the last argument names the source type.
        mStep = std::make_unique<TWizardStepDataSourceFieldsFrame>(nullptr, aFields, aRows,
                                                                   QStringLiteral("excel"));
        // Area code 20 and country code 31 give the international form in previews: 0201234567
        // loses its leading 0 and becomes +31201234567.
        mStep->SetOnGetAreaCode([](QObject*) { return QStringLiteral("20"); });
        mStep->SetOnGetCountryCode([](QObject*) { return QStringLiteral("31"); });
        mStep->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        // The step hands the configured dialog to this callback and takes the returned code as the
        // dialog's result, so tests can edit the dialog and accept or reject it without user
        // input.
        mStep->SetOnExecuteVirtualColumnDialog(
            [this](TVoxidraConfiguration2014VirtualColumnConfigurationForm& aDialog) {
                mDialogLabels = Items(aDialog.ListBox_RecognitionFields);
                return mAnswer ? mAnswer(aDialog) : int(QDialog::Rejected);
            });
        // Called after all callbacks are set, since the previews it builds already use the area
        // and country codes.
        mStep->Initialize();
    }
};

TEST(WizardStepFields, ColumnsShowNamesTypesAndPhoneNumbersInInternationalForm) {
    TFieldsStepFixture f({Field("Tel"), Field("Name", "name")},
                         {{QStringLiteral("0201234567"), QStringLiteral("Jan")}, {QStringLiteral("12345")}});
    EXPECT_EQ(f.mStep->Label_Header->text(), QStringLiteral("Configure the recognition fields"));
    EXPECT_EQ(f.mStep->NameEdit(0)->text(), QStringLiteral("Tel"));
    EXPECT_EQ(f.mStep->TypeBox(0)->currentText(), QStringLiteral("Phone number"));
    EXPECT_EQ(f.mStep->TypeBox(1)->currentText(), QStringLiteral("Name"));
    // The type box holds one row per field type.
    EXPECT_EQ(f.mStep->TypeBox(1)->count(), kDatasourceFieldTypeCount);
    // A cell of five characters is shown as it is.
    EXPECT_EQ(Items(f.mStep->PreviewList(0)), (QStringList{"+31201234567", "12345"}));
    EXPECT_EQ(Items(f.mStep->PreviewList(1)), (QStringList{"Jan", ""}));
    // Another type shows the cells as they are; the columns have no virtual buttons.
    f.mStep->TypeBox(0)->setCurrentIndex(eVoxidra2014CommunicationDatasourceFieldTypeCustomField);
    EXPECT_EQ(Items(f.mStep->PreviewList(0)), (QStringList{"0201234567", "12345"}));
    // Plain columns get neither delete nor configure buttons; only virtual ones do.
    EXPECT_EQ(f.mStep->DeleteButton(0), nullptr);
    // Previews never show a vertical scroll bar, however many rows there are.
    EXPECT_EQ(f.mStep->PreviewList(0)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// A national number showed as an empty cell until the options step had a country code: three of five
// numbers vanished from a new user's first integration.
TEST(WizardStepFields, ANumberWithoutItsInternationalFormShowsAsItStands) {
    TFieldsStepFixture f({Field("Tel")}, {{QStringLiteral("0201234567")},
                                          {QStringLiteral("+31 20 7654321")},
                                          {QStringLiteral("(020) 555 1234")},
                                          {QString()}});
    // The empty codes are set after construction, so InitializeFocus rebuilds the previews with
    // them.
    f.mStep->SetOnGetAreaCode([](QObject*) { return QString(); });
    f.mStep->SetOnGetCountryCode([](QObject*) { return QString(); });
    f.mStep->InitializeFocus();
    // Without codes, a national number shows as stored. One that already starts with +31 still
    // loses its blanks, the parenthesised form stays as typed, and the empty cell stays empty.
    EXPECT_EQ(Items(f.mStep->PreviewList(0)),
              (QStringList{"0201234567", "+31207654321", "(020) 555 1234", ""}));
}

// Changing the source of an integration laid its stored fields over the new preview by position: with
// a column gone, every later field showed the values, and took the test value, of another column.
TEST(WizardStepFields, StoredFieldsFindTheirColumnsByIdentifierInANewPreview) {
    // Builds a field whose identifier differs from its label, so matching by identifier can be
    // told apart from matching by label or by place.
    auto identified = [](const char* aLabel, const char* aIdentifier, const char* aType,
                         const char* aDefinition = "") {
        auto field = Field(aLabel, aType, aDefinition);
        field.Identifier = QString::fromUtf8(aIdentifier);
        return field;
    };
    // The source now has phone, city and a new mail column; the name column is gone.
    TFieldsStepFixture f(
        {identified("phone", "phone", ""), identified("city", "city", ""), identified("mail", "mail", "")},
        {{QStringLiteral("0201234567"), QStringLiteral("Delft"), QStringLiteral("a@b.nl")}});
    // Tel finds the phone column and Town the city column by identifier. Name's column is gone,
    // and Short is virtual with identifier -1. Tel's stale test value must give way to the
    // preview's cell.
    TFields stored{identified("Tel", "phone", "Phone number"), identified("Name", "name", "Name"),
                   identified("Short", "-1", "Custom field", "$LEFT(Town,3)"),
                   identified("Town", "city", "City")};
    stored[0].DefaultTestValue = QStringLiteral("stale");
    // The preview's phone, city and mail fields are replaced by the stored ones, and mail, found
    // in no stored field, is kept.
    f.mStep->ApplyStoredFields(stored);

    const TFields shown = f.mStep->DatasourceFields();
    QStringList labels, tests;
    for (const auto& field : shown) {
        labels << field.FieldLabel;
        tests << field.DefaultTestValue;
    }
    EXPECT_EQ(labels, (QStringList{"Tel", "Name", "Short", "Town", "mail"})) << "new columns come last";
    // Short's definition names the stored label Town, which now reads Delft, so LEFT by 3 gives
    // Del. Name has no cell and an empty test value, and mail brings its own cell.
    EXPECT_EQ(tests, (QStringList{"0201234567", "", "Del", "Delft", "a@b.nl"}));
    EXPECT_EQ(shown[1].FieldType, QStringLiteral("Name"))
        << "a field whose column is gone keeps its settings";
    EXPECT_EQ(f.mStep->TypeBox(3)->currentText(), QStringLiteral("City"));
    EXPECT_EQ(Items(f.mStep->PreviewList(0)), QStringList{"+31201234567"});
    // Name's column is gone, so its one preview row is empty.
    EXPECT_EQ(Items(f.mStep->PreviewList(1)), QStringList{""});
    EXPECT_EQ(Items(f.mStep->PreviewList(3)), QStringList{"Delft"});

    // A source that names none of its columns is matched by place.
    TFields bare{Field("x"), Field("y")};
    for (auto& field : bare)
        field.Identifier.clear();
    TFieldsStepFixture g(bare, {{QStringLiteral("1"), QStringLiteral("2")}});
    TFields storedBare{Field("First"), Field("Second")};
    for (auto& field : storedBare)
        field.Identifier.clear();
    // With no identifiers on either side, First takes column 0 and Second column 1, so the second
    // preview shows 2.
    g.mStep->ApplyStoredFields(storedBare);
    EXPECT_EQ(Items(g.mStep->PreviewList(1)), QStringList{"2"});
    EXPECT_EQ(g.mStep->DatasourceFields().size(), 2u);
}

TEST(WizardStepFields, FieldsOkTellsWhyAndStoresLabelsWithoutParentheses) {
    TFieldsStepFixture f({Field("Tel"), Field("Name")},
                         {{QStringLiteral("0201234567"), QStringLiteral("Jan")}});
    // A closing parenthesis is removed from a typed name before the check, so TEL) clashes with
    // Tel and is reported in lower case as tel.
    f.mStep->NameEdit(1)->setText(QStringLiteral("TEL)"));
    EXPECT_FALSE(f.mStep->FieldsOK());
    EXPECT_EQ(f.mStep->Label_StopReason->text(),
              QStringLiteral("Fieldnames must be unique. tel exists more than once"));
    f.mStep->NameEdit(1)->setText(QStringLiteral("Full (name)"));
    // Name is set by hand; the check itself passes on unique names and a phone field.
    f.mStep->TypeBox(1)->setCurrentIndex(eVoxidra2014CommunicationDatasourceFieldTypeName);
    EXPECT_TRUE(f.mStep->FieldsOK());
    EXPECT_TRUE(f.mStep->Label_StopReason->text().isEmpty());
    const TFields stored = f.mStep->DatasourceFields();
    // Only closing parentheses are removed: Full (name) is stored as Full (name.
    EXPECT_EQ(stored[1].FieldLabel, QStringLiteral("Full (name"));
    EXPECT_EQ(stored[1].FieldType, QStringLiteral("Name"));
    // Tel kept the phone number type it started with, stored as its untranslated caption.
    EXPECT_EQ(stored[0].FieldType, QStringLiteral("Phone number"));
}

TEST(WizardStepFields, ARefusalOnScreenFollowsTheTypesChosenAfterIt) {
    // abc is not phone-like, so no column starts as a phone number and the phone check refuses.
    TFieldsStepFixture f({Field("Tel"), Field("Name")}, {{QStringLiteral("abc"), QStringLiteral("Jan")}});
    const QString noPhone = QStringLiteral("At least one field must be a phone number");
    EXPECT_FALSE(f.mStep->FieldsOK());
    EXPECT_EQ(f.mStep->Label_StopReason->text(), noPhone);
    // A change that does not mend it leaves it; the one that does takes it away.
    f.mStep->TypeBox(1)->setCurrentIndex(eVoxidra2014CommunicationDatasourceFieldTypeEmail);
    EXPECT_EQ(f.mStep->Label_StopReason->text(), noPhone);
    f.mStep->TypeBox(0)->setCurrentIndex(eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber);
    EXPECT_TRUE(f.mStep->Label_StopReason->text().isEmpty());
    // Following the types does not yet take the columns into the records: a rebuild shows them.
    f.mStep->InitializeFocus();
    // The rebuild starts again from the preview's own guess, custom field for abc, not from the
    // type picked on screen.
    EXPECT_EQ(f.mStep->TypeBox(0)->currentIndex(), eVoxidra2014CommunicationDatasourceFieldTypeCustomField);
}

TEST(WizardStepFields, TheStripGrowsWithTheFieldsAndScrollsWhenTheAreaIsNarrower) {
    TFields fields;
    for (const char* label : {"a", "b", "c", "d", "e"})
        fields.push_back(Field(label));
    // Five plain fields and no rows, so the strip's width depends only on the column count.
    TFieldsStepFixture f(fields, {});
    // A hidden window hears of its size only when shown.
    f.mStep->show();
    f.mStep->resize(900, 498);
    // Five columns of 150 make 750; a margin of 15, the 20-wide add button and another 15 bring
    // the strip to 800, which fits in 900 without a bar.
    EXPECT_EQ(f.mStep->Panel_FieldsInner->width(), 800);
    EXPECT_TRUE(f.mStep->ScrollBar_Fields->isHidden());
    // The add button sits 15 past the last column and 15 from the top.
    EXPECT_EQ(f.mStep->AddButton()->pos(), QPoint(5 * 150 + 15, 15));

    f.mStep->resize(500, 498);
    // At 500 wide the panel is narrower than the strip's 800, so the bar appears, 17 high,
    // stepping one column of 150 at a time.
    ASSERT_FALSE(f.mStep->ScrollBar_Fields->isHidden());
    EXPECT_EQ(f.mStep->ScrollBar_Fields->height(), 17);
    EXPECT_EQ(f.mStep->ScrollBar_Fields->singleStep(), 150);
    const int area = f.mStep->Panel_Fields->width();
    // The bar's maximum is the part of the strip that does not fit in the panel.
    EXPECT_EQ(f.mStep->ScrollBar_Fields->maximum(), 800 - area);
    f.mStep->ScrollBar_Fields->setValue(150);
    // The bar's value moves the strip left by the same number of pixels.
    EXPECT_EQ(f.mStep->Panel_FieldsInner->x(), -150);
    // The columns end above the bar.
    EXPECT_EQ(f.mStep->Panel_FieldsInner->height(), f.mStep->Panel_Fields->height() - 17);
    // A rebuild keeps the position where it still fits.
    f.mStep->InitializeFocus();
    EXPECT_EQ(f.mStep->Panel_FieldsInner->x(), -150);
}

TEST(WizardStepFields, AddingConfiguringAndDeletingAVirtualColumn) {
    // One label equals a type caption and another holds a comma; both must reach the dialog
    // unchanged.
    TFieldsStepFixture f({Field("Phone number"), Field("a,b"), Field("Zip")},
                         {{QStringLiteral("0201234567"), QStringLiteral("x"), QStringLiteral("1234AB")}});
    // Checks the defaults the dialog opens with for a new column, then names it Digits and defines
    // it as the first four characters of Zip.
    f.mAnswer = [](TVoxidraConfiguration2014VirtualColumnConfigurationForm& aDialog) {
        EXPECT_EQ(aDialog.ColumnCaption(), QStringLiteral("My Column Name"));
        EXPECT_EQ(aDialog.ColumnType(), eVoxidra2014CommunicationDatasourceFieldTypeCustomField);
        aDialog.SetColumnCaption(QStringLiteral("Digits"));
        aDialog.SetColumnDefinition(QStringLiteral("$LEFT(Zip,4)"));
        return int(QDialog::Accepted);
    };
    // The typed name is not in any record yet; the dialog's list shows Tel only if adding reads
    // the columns first.
    f.mStep->NameEdit(0)->setText(QStringLiteral("Tel"));
    f.mStep->AddButton()->click();
    // Labels with a blank or a comma stay whole.
    EXPECT_EQ(f.mDialogLabels, (QStringList{"Tel", "a,b", "Zip"}));
    // The virtual column comes after the three plain ones, at index 3, and LEFT of 1234AB by 4
    // gives 1234.
    ASSERT_NE(f.mStep->PreviewList(3), nullptr);
    EXPECT_EQ(Items(f.mStep->PreviewList(3)), QStringList{"1234"});
    // The virtual column has a configure button, which the later steps use.
    ASSERT_NE(f.mStep->ConfigureButton(3), nullptr);
    EXPECT_EQ(f.mStep->NameEdit(0)->text(), QStringLiteral("Tel")) << "adding reads the columns first";

    // Cancel changes nothing, whatever was typed.
    f.mAnswer = [](TVoxidraConfiguration2014VirtualColumnConfigurationForm& aDialog) {
        // The dialog opens with the column's current definition.
        EXPECT_EQ(aDialog.ColumnDefinition(), QStringLiteral("$LEFT(Zip,4)"));
        aDialog.SetColumnDefinition(QStringLiteral("changed"));
        return int(QDialog::Rejected);
    };
    f.mStep->ConfigureButton(3)->click();
    // The rejected dialog had set its definition to changed, and the stored definition is still
    // LEFT(Zip,4).
    EXPECT_EQ(f.mStep->DatasourceFields()[3].FieldDefinition, QStringLiteral("$LEFT(Zip,4)"));

    f.mAnswer = [](TVoxidraConfiguration2014VirtualColumnConfigurationForm& aDialog) {
        aDialog.SetColumnType(eVoxidra2014CommunicationDatasourceFieldTypeCity);
        aDialog.SetColumnDefinition(QStringLiteral("$RIGHT(Zip,2)"));
        return int(QDialog::Accepted);
    };
    // Accepted with type City and RIGHT(Zip,2): 1234AB gives AB in the record, its test value and
    // the preview.
    f.mStep->ConfigureButton(3)->click();
    TFields stored = f.mStep->DatasourceFields();
    EXPECT_EQ(stored[3].FieldType, QStringLiteral("City"));
    EXPECT_EQ(stored[3].DefaultTestValue, QStringLiteral("AB"));
    EXPECT_EQ(Items(f.mStep->PreviewList(3)), QStringList{"AB"});

    // Deleting keeps what was typed into the other columns.
    f.mStep->NameEdit(1)->setText(QStringLiteral("Name"));
    f.mStep->DeleteButton(3)->click();
    stored = f.mStep->DatasourceFields();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].FieldLabel, QStringLiteral("Name"));
    // With the virtual column gone, no column has a delete button.
    EXPECT_EQ(f.mStep->DeleteButton(2), nullptr);
}

// The dialog rebuilt the columns, its button with them, and the focus fell on to the wizard's Back:
// the next Enter went back a step. It returns to the button that opened the dialog.
TEST(WizardStepFields, TheFocusReturnsToTheButtonThatOpenedTheColumnDialog) {
    TFieldsStepFixture f({Field("Phone number"), Field("Zip")},
                         {{QStringLiteral("0201234567"), QStringLiteral("1234AB")}});
    f.mStep->show();
    f.mStep->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.mStep.get()));
    struct Case {
        const char* Label;
        bool Add;
        QDialog::DialogCode Answer;
    };
    const Case cases[] = {
        {"a column added", true, QDialog::Accepted},
        {"adding cancelled", true, QDialog::Rejected},
        {"a column changed", false, QDialog::Accepted},
        {"a change cancelled", false, QDialog::Rejected},
    };
    // Space presses the focused button as a user would. The first case adds the virtual column at
    // index 2 that the two change cases then configure; the cancelled add leaves none.
    for (const Case& c : cases) {
        // Captures c by reference; the callback runs only during this iteration's key click.
        f.mAnswer = [&](TVoxidraConfiguration2014VirtualColumnConfigurationForm& aDialog) {
            aDialog.SetColumnDefinition(QStringLiteral("$LEFT(Zip,2)"));
            return int(c.Answer);
        };
        // The button is looked up afresh each time because the dialog rebuilds the columns,
        // buttons included, and an earlier pointer need not still name the same button.
        const auto button = [&]() -> QWidget* {
            return c.Add ? static_cast<QWidget*>(f.mStep->AddButton()) : f.mStep->ConfigureButton(2);
        };
        ASSERT_NE(button(), nullptr) << c.Label;
        button()->setFocus();
        QTest::keyClick(button(), Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), button()) << c.Label;
    }
}

TEST(WizardStepFields, StoredFieldsReplaceThePreviewsOwn) {
    TFieldsStepFixture f({Field("Tel")}, {{QStringLiteral("0201234567"), QStringLiteral("1234AB")}});
    // The stored fields replace the preview's single field. The row's second cell, 1234AB, is
    // replaced by Code's computed value: RIGHT of 0201234567 by 2 gives 67, and the column gets a
    // delete button.
    f.mStep->SetDatasourceFields({Field("Tel", "Phone number"), Field("Code", "", "$RIGHT(Tel,2)")});
    EXPECT_EQ(Items(f.mStep->PreviewList(1)), QStringList{"67"});
    EXPECT_EQ(f.mStep->DatasourceFields()[1].DefaultTestValue, QStringLiteral("67"));
    EXPECT_NE(f.mStep->DeleteButton(1), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// The virtual column dialog.

TEST(VirtualColumnDialog, ClicksPutTokensAtTheCursorInClickOrder) {
    TVoxidraConfiguration2014VirtualColumnConfigurationForm dialog;
    dialog.SetDatasourceFieldLabels({QStringLiteral("Phone number"), QStringLiteral("a,b")});
    dialog.Initialize();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Configure your column"));
    EXPECT_EQ(dialog.size(), QSize(450, 375));
    // Imitates a mouse click on a row: make it current, then run the handler the list's click is
    // connected to.
    const auto click = [&](int aRow) {
        dialog.ListBox_RecognitionFields->setCurrentRow(aRow);
        dialog.ListBox_RecognitionFieldsClick();
    };
    click(0);
    click(1);
    // Each click inserts $(label) at the cursor with the whole label, comma included, and clears
    // the list's selection afterwards.
    EXPECT_EQ(dialog.ColumnDefinition(), QStringLiteral("$(Phone number)$(a,b)"));
    EXPECT_TRUE(dialog.ListBox_RecognitionFields->selectedItems().isEmpty());
    // A selection is replaced, and the cursor ends after the token.
    dialog.SetColumnDefinition(QStringLiteral("[x]"));
    // Selects the x at position 1; the token replaces it, and the cursor ends at 1 plus the six
    // characters of $(a,b), which is 7.
    dialog.Edit_Definition->setSelection(1, 1);
    click(1);
    EXPECT_EQ(dialog.ColumnDefinition(), QStringLiteral("[$(a,b)]"));
    EXPECT_EQ(dialog.Edit_Definition->cursorPosition(), 7);
    // Nothing selected in the list: nothing happens.
    dialog.ListBox_RecognitionFieldsClick();
    EXPECT_EQ(dialog.ColumnDefinition(), QStringLiteral("[$(a,b)]"));
}

// Enter on a field inserted it and closed the dialog, which pressed OK: one field per opening. Enter and
// Space insert the list's current field, the one Tab or the arrows came to, as a click does, and the
// dialog stays.
TEST(VirtualColumnDialog, EnterAndSpaceOnAFieldInsertItAndTheDialogStays) {
    TVoxidraConfiguration2014VirtualColumnConfigurationForm dialog;
    dialog.SetDatasourceFieldLabels({QStringLiteral("First"), QStringLiteral("Last")});
    dialog.Initialize();
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QListWidget* list = dialog.ListBox_RecognitionFields;
    // Tab makes the first item current without selecting it.
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // Return inserts the current field although no item is selected.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dialog.ColumnDefinition(), QStringLiteral("$(First)"));
    EXPECT_TRUE(dialog.isVisible());
    // A result of 0 shows that Return did not press OK.
    EXPECT_EQ(dialog.result(), 0) << "Enter went on to OK";
    // After inserting, the focus moves to the definition edit.
    EXPECT_EQ(QApplication::focusWidget(), dialog.Edit_Definition);

    list->setFocus(Qt::TabFocusReason);
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Space);
    list->setCurrentRow(0);
    // Keypad Enter, sent with its keypad modifier, acts like Return.
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dialog.ColumnDefinition(), QStringLiteral("$(First)$(Last)$(First)"));
    EXPECT_TRUE(dialog.isVisible());
    // Without a current field, Enter is the dialog's again.
    list->setCurrentItem(nullptr);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST(VirtualColumnDialog, TypingReplacesTheDefaultName) {
    TVoxidraConfiguration2014VirtualColumnConfigurationForm dialog;
    dialog.Initialize();
    dialog.show();
    // The default name is selected once shown, so typing replaces it instead of adding to it.
    EXPECT_EQ(dialog.Edit_Name->selectedText(), QStringLiteral("My Column Name"));
    QTest::keyClicks(dialog.Edit_Name, QStringLiteral("Zip"));
    EXPECT_EQ(dialog.ColumnCaption(), QStringLiteral("Zip"));
}

TEST(VirtualColumnDialog, TheTypeReadsCustomFieldOutsideTheTenAndKeepsItsRowOnAnUnknownWrite) {
    TVoxidraConfiguration2014VirtualColumnConfigurationForm dialog;
    // Every caption passes through the translate callback, as the nl: prefix shows.
    dialog.SetOnTranslate([](QObject*, const QString& aText) { return QStringLiteral("nl:") + aText; });
    dialog.Initialize();
    EXPECT_EQ(dialog.ComboBox_Type->itemText(0), QStringLiteral("nl:Phone number"));
    EXPECT_EQ(dialog.Label_Name->text(), QStringLiteral("nl:Column name"));
    dialog.SetColumnType(eVoxidra2014CommunicationDatasourceFieldTypeEmail);
    // 10 and -1 match no type row, so the row set for Email stays current.
    dialog.SetColumnType(10);
    dialog.SetColumnType(-1);
    EXPECT_EQ(dialog.ColumnType(), eVoxidra2014CommunicationDatasourceFieldTypeEmail);
    dialog.ComboBox_Type->addItem(QStringLiteral("eleventh"));
    dialog.ComboBox_Type->setCurrentIndex(10);
    // A row past the ten type rows, or no row at all, reads as custom field.
    EXPECT_EQ(dialog.ColumnType(), eVoxidra2014CommunicationDatasourceFieldTypeCustomField);
    dialog.ComboBox_Type->setCurrentIndex(-1);
    EXPECT_EQ(dialog.ColumnType(), eVoxidra2014CommunicationDatasourceFieldTypeCustomField);
}

TEST(WizardIconButton, EnterAndSpaceClickAndTheTagFollowsFocusAndHover) {
    QWidget parent;
    TWizardIconButton button(TWizardIconButton::eAdd, &parent);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    // Return and Space each give one click.
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    // The button has a fixed size of 20 by 20.
    EXPECT_EQ(button.size(), QSize(20, 20));
    QFocusEvent in(QEvent::FocusIn);
    // The focus events are sent straight to the button: focus in sets Tag to 1 and focus out sets
    // it back to 0.
    QApplication::sendEvent(&button, &in);
    EXPECT_EQ(button.Tag(), 1);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&button, &out);
    EXPECT_EQ(button.Tag(), 0);
}

} // namespace
