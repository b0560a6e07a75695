/*
 * Drives the screen-pop script wizard and its step pages without running the dialog modally. The
 * fixture builds a TVoxidraConfiguration2014ScriptWizardForm on the fixture scripts folder and
 * gives it a TFakeScriptCatalogue in which every key is an available unlinked script. Its test
 * hook records each script it is handed and returns mTestSucceeds. Each wizard test starts with
 * PrepareCreateScript or PrepareUpdateScript, which rebuild the step pages. It then makes choices
 * on the type page, which add pages, moves with Button_NextClick and Button_BackClick, and reads
 * the result through GetScriptRecord. Keyboard tests first show the window and wait until it is
 * active. Later tests build single pages on their own: SetScriptRecord, then Initialize.
 */
#include "FakeScriptCatalogue.h"
#include "Unit_VoxidraConfiguration2014ScriptWizardForm.h"
#include "Unit_WizardStepScriptCSDParamsFrame.h"
#include "Unit_WizardStepScriptFindApplicationFrame.h"
#include "Unit_WizardStepScriptKeystrokesFrame.h"
#include "Unit_WizardStepScriptOpenApplicationFrame.h"
#include "Unit_WizardStepScriptOpenWebpageFrame.h"
#include "Unit_WizardStepScriptTypeFrame.h"

#include "Unit_KeyPressPanel.h"
#include "Unit_ScriptWizardPort.h"
#include "Unit_VirtualKeyboardFrame.h"
#include "Unit_VirtualKeyboardKey.h"

#include "EventLoopWait.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The fixture folder lies under the VOX_TEST_FIXTURES environment variable. If the variable is
// unset, the path becomes "/wizard-scripts" at the file system root.
QString ScriptsFolder() {
    return qEnvironmentVariable("VOX_TEST_FIXTURES") + QStringLiteral("/wizard-scripts");
}

TVoxidra2014CommunicationReplicatorDatasourceFieldRecord Field(const char* aLabel, const char* aType) {
    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = QString::fromLatin1(aLabel);
    field.FieldType = QString::fromLatin1(aType);
    return field;
}

// Two of the four fields have the email type, with different case ("email", "Email"). Mail comes
// first, so token tests can show that the first field of a type is the one used.
TVoxidra2014CommunicationReplicatorDatasourceFieldArray SomeFields() {
    return {Field("Phone", "Phone number"), Field("Mail", "email"), Field("Second mail", "Email"),
            Field("Company", "Organization")};
}

// The record starts from InitScriptAvailabilityRecord, so members not set here keep their initial
// values. The lists are moved in, because the parameters are taken by value.
TScriptAvailabilityRecord
Availability(bool aUnlinked, QStringList aFields = {},
             std::vector<TVoxidra2014CommunicationDatasourceFieldTypeEnum> aTypes = {},
             const char* aCaption = "") {
    TScriptAvailabilityRecord record;
    InitScriptAvailabilityRecord(record);
    record.UnlinkedScript = aUnlinked;
    record.RequiredRecognitionFields = std::move(aFields);
    record.RequiredRecognitionTypes = std::move(aTypes);
    record.Caption = QString::fromLatin1(aCaption);
    return record;
}

// A script wizard over the fixture catalogue, driven without its modal run.
class ScriptWizardFixture : public ::testing::Test {
protected:
    // The eight keys name fixture scripts whose kinds decide which pages each choice adds. Every
    // key is reported available and unlinked, so the type page offers all of them whatever the
    // fields are.
    void SetUp() override {
        TScriptWizardOptions options;
        options.mScriptsFolder = ScriptsFolder();
        options.mWebSearchAddress = QStringLiteral("https://search.example.invalid/?q=");
        mForm = std::make_unique<TVoxidraConfiguration2014ScriptWizardForm>(nullptr, options);
        mCatalogue = {"SkipKeys", "WithKeys", "Search", "Static", "Macro", "Local", "Start", "Nothing"};
        mScripts.mFilenames = mCatalogue;
        mScripts.mAvailability = [](const QString&) { return Availability(true); };
        mForm->SetScriptCatalogue(&mScripts);
        // The hook never runs a script. It stores a copy for the test and returns whatever outcome
        // the test has set.
        mForm->SetOnTestScript([this](QObject*,
                                      const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                                      const TVoxidra2014CommunicationReplicatorDatasourceFieldArray&) {
            mTested.push_back(aScript);
            return mTestSucceeds;
        });
        // Applies the static language once, before any test reads captions such as "Next" or
        // "Finish".
        mForm->ApplyStaticLanguage();
    }

    // Shown and active, as a window manager makes a new window; typing needs the active window.
    void ShowActive() {
        mForm->show();
        mForm->activateWindow();
        // A fatal assert here returns only from ShowActive, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowActive(mForm.get()));
    }
    TWizardStepScriptTypeFrame* TypePage() {
        // The type page is the first step only in create mode. The dynamic_cast gives null when
        // the first page is of another kind.
        return dynamic_cast<TWizardStepScriptTypeFrame*>(mForm->StepFrames().at(0));
    }
    void ChoosePredefined(const QString& aKey) {
        TWizardStepScriptTypeFrame* page = TypePage();
        // Looks the key up in the page's own key list and calls the change handler with that
        // index, as a choice in the combo box would. The ASSERT stops a key the page does not list
        // from being passed as -1.
        const int index = static_cast<int>(page->ExistingScriptFilenames().indexOf(aKey));
        ASSERT_GE(index, 0) << aKey.toStdString();
        page->ComboBoxExistingScriptChange(index);
    }
    std::vector<TVoxidra2014ConfigurationStepEnum> Kinds() {
        std::vector<TVoxidra2014ConfigurationStepEnum> kinds;
        for (TWizardStepScriptFrame* page : mForm->StepFrames())
            kinds.push_back(page->GetStepType());
        return kinds;
    }
    TWizardStepScriptKeystrokesFrame* OpenKeystrokePage();
    TVoxidra2014ConfigurationStepEnum VisibleKind() { return mForm->VisibleStepFrame()->GetStepType(); }
    // The forward button stores its role in the dynamic property "Tag". The role is separate from
    // its caption, which AlwaysNext can change.
    int NextRole() { return mForm->Button_Next->property("Tag").toInt(); }
    template <typename T>
    T* Visible() {
        return dynamic_cast<T*>(mForm->VisibleStepFrame());
    }

    TFakeScriptCatalogue mScripts;
    std::unique_ptr<TVoxidraConfiguration2014ScriptWizardForm> mForm;
    QStringList mCatalogue;
    std::vector<TVoxidra2014CommunicationReplicatorScriptRecord> mTested;
    bool mTestSucceeds = true;
};

using S = TVoxidra2014ConfigurationStepEnum;
// Short names for the step kinds, used in the expected page lists.
constexpr S kType = eVoxidra2014ConfigurationStepScriptType;
constexpr S kFind = eVoxidra2014ConfigurationStepScriptFindApplication;
constexpr S kOpen = eVoxidra2014ConfigurationStepScriptOpenApplication;
constexpr S kWeb = eVoxidra2014ConfigurationStepScriptOpenWebpage;
constexpr S kParams = eVoxidra2014ConfigurationStepScriptCSDParams;
constexpr S kKeys = eVoxidra2014ConfigurationStepScriptKeystrokes;

TEST_F(ScriptWizardFixture, TheTypePageHidesTheButtonsAndEachChoiceMovesOnToItsPages) {
    struct Case {
        const char* mChoice;       // an own kind, or a catalogue key
        std::vector<S> mPages;     // after the choice
        int mRole;                 // of the forward button on the page after the type page
        std::vector<S> mAfterNext; // after pressing it, when it is Next
    };
    // Own kinds are chosen with their buttons, and catalogue keys through the combo handler. Which
    // pages a key adds, and whether the page after the type page ends with Finish, depends on its
    // fixture file. For example, "SkipKeys" and "WithKeys" both open the find page, but only
    // "WithKeys" goes on to a keystroke page. mRole -1 marks a choice that must stay on the type
    // page.
    const Case cases[] = {
        {"FindApplication", {kType, kFind}, eScriptWizardNextRoleNext, {kType, kFind, kKeys}},
        {"OpenApplication", {kType, kOpen}, eScriptWizardNextRoleNext, {kType, kOpen, kKeys}},
        {"OpenWebPage", {kType, kWeb}, eScriptWizardNextRoleFinish, {}},
        {"SkipKeys", {kType, kFind}, eScriptWizardNextRoleFinish, {}},
        {"WithKeys", {kType, kFind}, eScriptWizardNextRoleNext, {kType, kFind, kKeys}},
        {"Search", {kType, kWeb}, eScriptWizardNextRoleFinish, {}},
        {"Static", {kType, kParams}, eScriptWizardNextRoleFinish, {}},
        {"Macro", {kType, kParams}, eScriptWizardNextRoleFinish, {}},
        {"Local", {kType, kParams}, eScriptWizardNextRoleFinish, {}},
        {"Nothing", {kType}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mChoice);
        // Preparing again for each case resets the wizard to the type page alone, so the cases do
        // not depend on each other.
        mForm->PrepareCreateScript(SomeFields(), {});
        EXPECT_TRUE(mForm->Button_Next->isHidden());
        EXPECT_TRUE(mForm->Button_Back->isHidden());
        EXPECT_TRUE(mForm->Button_TestScript->isHidden());
        const QString choice = QString::fromLatin1(c.mChoice);
        if (choice == u"FindApplication")
            TypePage()->Button_FindApplication->click();
        else if (choice == u"OpenApplication")
            TypePage()->Button_OpenApplication->click();
        else if (choice == u"OpenWebPage")
            TypePage()->Button_OpenWebpage->click();
        else
            ChoosePredefined(choice);
        EXPECT_EQ(Kinds(), c.mPages);
        if (c.mRole < 0) {
            EXPECT_EQ(mForm->VisibleStep(), 0) << "a predefined script of no kind stays on the type page";
            continue;
        }
        EXPECT_EQ(mForm->VisibleStep(), 1);
        EXPECT_FALSE(mForm->Button_Back->isHidden());
        EXPECT_FALSE(mForm->Button_TestScript->isHidden());
        EXPECT_EQ(NextRole(), c.mRole);
        EXPECT_EQ(mForm->Button_Next->text(),
                  c.mRole == eScriptWizardNextRoleFinish ? QStringLiteral("Finish") : QStringLiteral("Next"));
        // Pressing Next adds the keystroke page and makes it the last page, so the button's role
        // becomes Finish.
        if (c.mRole == eScriptWizardNextRoleNext) {
            mForm->Button_NextClick();
            EXPECT_EQ(Kinds(), c.mAfterNext);
            EXPECT_EQ(NextRole(), eScriptWizardNextRoleFinish);
        }
    }
}

// From "Script name" Tab went to the automatic-execution box, so that an address typed after a Tab ticked
// the box at every blank and went nowhere: the name, then the page's own fields, then the rest.
TEST_F(ScriptWizardFixture, TabGoesFromTheNameToThePagesOwnFieldsAndThenToTheRest) {
    // Tab needs a shown, active window, or QTest key clicks would not move the focus.
    ASSERT_NO_FATAL_FAILURE(ShowActive());
    // These two controls end every detail page's tab order. The macro case lists its own order
    // because it has no automatic-execution box.
    const QStringList common = {"CheckBox_AutoExecute", "Button_Disable"};
    const struct {
        const char* mChoice; // an own kind, or a catalogue key
        QStringList mOrder;
    } cases[] = {
        {"OpenWebPage",
         QStringList{"Edit_ScriptName", "Edit_Link", "ListBox_RecognitionFields", "ListBox_CallFields"} +
             common},
        {"OpenApplication", QStringList{"Edit_ScriptName", "Edit_Link", "Button_LinkBrowse", "Edit_Arguments",
                                        "ListBox_RecognitionFields", "ListBox_CallFields"} +
                                common},
        {"FindApplication",
         QStringList{"Edit_ScriptName", "CheckBox_ApplicationExePath", "Edit_ApplicationExePath",
                     "Button_ApplicationExePathBrowse", "CheckBox_StartWhenNotActive",
                     "CheckBox_ApplicationCaption", "Edit_ApplicationCaption",
                     "Button_ChooseFromAListOfActiveApplications"} +
             common},
        // A server-side macro has no automatic-execution box.
        {"Macro",
         {"Edit_ScriptName", "Parameter_Flag", "Parameter_Count", "Parameter_Key", "Parameter_Exact",
          "Parameter_Secret", "Parameter_Mode", "Parameter_Free", "Button_Disable"}},
    };
    for (const auto& c : cases) {
        mForm->PrepareCreateScript(SomeFields(), {});
        const QString choice = QString::fromLatin1(c.mChoice);
        if (choice == u"FindApplication")
            TypePage()->Button_FindApplication->click();
        else if (choice == u"OpenApplication")
            TypePage()->Button_OpenApplication->click();
        else if (choice == u"OpenWebPage")
            TypePage()->Button_OpenWebpage->click();
        else
            ChoosePredefined(choice);
        auto* page = dynamic_cast<TWizardStepScriptDetailsFrame*>(mForm->VisibleStepFrame());
        ASSERT_NE(page, nullptr) << c.mChoice;
        EXPECT_EQ(QApplication::focusWidget(), page->Edit_ScriptName)
            << c.mChoice << ": the page opens on the name";
        // Focus is set with TabFocusReason so the name box gets focus as a Tab would give it.
        page->Edit_ScriptName->setFocus(Qt::TabFocusReason);
        QStringList order;
        // The walk stops when focus leaves the page, so the wizard's own buttons are not recorded.
        // The limit of 30 stops an endless cycle inside the page.
        for (int i = 0; i < 30 && page->isAncestorOf(QApplication::focusWidget()); ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(order, c.mOrder) << c.mChoice;
    }
    mForm->hide();
}

// Enter on a field of either list pressed Finish and stored the script without the field, without a
// word. Enter and Space put the list's current field into the address, as a click does, and the wizard
// stays; Enter in the address then finishes, with the fields in it.
TEST_F(ScriptWizardFixture, EnterAndSpaceOnAFieldPutItIntoTheAddressAndTheWizardStays) {
    ASSERT_NO_FATAL_FAILURE(ShowActive());
    mForm->PrepareCreateScript(SomeFields(), {});
    TypePage()->Button_OpenWebpage->click();
    auto* page = Visible<TWizardStepScriptOpenWebpageFrame>();
    ASSERT_NE(page, nullptr);
    // The address is set before the field presses so that each token can be checked as appended to
    // the end of a known text.
    page->Edit_Link->setText(QStringLiteral("https://crm.example/?q="));
    // Tab into the address selects it all; End leaves the caret where the selection ended, at the end.
    page->Edit_Link->setFocus(Qt::TabFocusReason);
    // End moves the caret to the end of the address, so every inserted token is appended.
    QTest::keyClick(page->Edit_Link, Qt::Key_End);
    const struct {
        QListWidget* mList;
        int mRow;
        Qt::Key mKey;
    } presses[] = {
        {page->ListBox_RecognitionFields, 3, Qt::Key_Return},
        {page->ListBox_CallFields, 0, Qt::Key_Space},
        {page->ListBox_CallFields, 1, Qt::Key_Enter},
    };
    for (const auto& press : presses) {
        // Tab into a list makes an item current without selecting it.
        press.mList->setFocus(Qt::TabFocusReason);
        // NoUpdate makes the row current without selecting it, as Tab into the list does. Enter
        // and Space must act on the current row, not on a selection.
        press.mList->setCurrentRow(press.mRow, QItemSelectionModel::NoUpdate);
        QTest::keyClick(press.mList, press.mKey);
        EXPECT_TRUE(mForm->isVisible());
        // A result of 0 shows that the dialog was neither accepted nor rejected by the key.
        EXPECT_EQ(mForm->result(), 0) << "the key went on to Finish";
        EXPECT_EQ(QApplication::focusWidget(), page->Edit_Link)
            << "the address takes the focus, as on a click";
    }
    // Recognition row 3 is Company and gives "$(Company)". Call-field rows 0 and 1 give "#(Caller
    // number)" and "#(Caller name)". Recognition fields use $( ) and call fields use #( ).
    EXPECT_EQ(page->Edit_Link->text(),
              QStringLiteral("https://crm.example/?q=$(Company)#(Caller number)#(Caller name)"));
    // Return in the address finishes the wizard with the tokens kept in the stored address.
    QTest::keyClick(page->Edit_Link, Qt::Key_Return);
    EXPECT_EQ(mForm->result(), int(QDialog::Accepted));
    EXPECT_EQ(mForm->GetScriptRecord().WebPage, page->Edit_Link->text());
}

// "My Custom Script" opened unselected, so that what the user typed was added to it.
TEST_F(ScriptWizardFixture, TheDefaultNameIsSelectedWhenTheBoxTakesTheFocus) {
    ASSERT_NO_FATAL_FAILURE(ShowActive());
    enum THow { ePageOpens, eTab, eClick };
    const struct {
        const char* mWhat;
        THow mHow;
        // An empty stored name makes the page show its default name "My Custom Script". The three
        // default-name cases expect "Lookup" only, so typing replaced the whole default.
        const char* mStoredName; // empty: a new script
        const char* mAfterTyping;
    } cases[] = {
        {"the page opens", ePageOpens, "", "Lookup"},
        {"Tab", eTab, "", "Lookup"},
        {"a click", eClick, "", "Lookup"},
        // A name of the user's own stays: a click places the cursor, here at the end.
        {"a click on an own name", eClick, "Stored", "StoredLookup"},
    };
    for (const auto& c : cases) {
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        InitReplicatorScriptRecord(script);
        script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
        script.Name = QString::fromLatin1(c.mStoredName);
        // PrepareUpdateScript opens the stored web-page script directly on its page, so the name
        // box is on screen without a choice on the type page.
        mForm->PrepareUpdateScript(SomeFields(), {}, script, false);
        mForm->show();
        mForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mForm.get()));
        auto* page = Visible<TWizardStepScriptOpenWebpageFrame>();
        ASSERT_NE(page, nullptr);
        QLineEdit* name = page->Edit_ScriptName;
        // Focus moves to the address first, so Tab and click each bring focus into the name box
        // anew.
        if (c.mHow != ePageOpens)
            page->Edit_Link->setFocus(Qt::OtherFocusReason);
        if (c.mHow == eTab)
            QTest::keyClick(page->Edit_Link, Qt::Key_Backtab);
        else if (c.mHow == eClick)
            QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(name->width() - 4, name->height() / 2));
        ASSERT_TRUE(name->hasFocus()) << c.mWhat;
        QTest::keyClicks(name, QStringLiteral("Lookup"));
        EXPECT_EQ(name->text(), QString::fromLatin1(c.mAfterTyping)) << c.mWhat;
    }
    mForm->hide();
}

TEST_F(ScriptWizardFixture, ChoosingTheSameKindAgainKeepsTheInputAnotherKindStartsAfresh) {
    mForm->PrepareCreateScript({}, {});
    TypePage()->Button_FindApplication->click();
    Visible<TWizardStepScriptFindApplicationFrame>()->Edit_ApplicationCaption->setText(
        QStringLiteral("Editor"));
    mForm->Button_NextClick();
    // Adds one keystroke, so that coming back to the same kind must keep the keystroke page and
    // not only the find page.
    Visible<TWizardStepScriptKeystrokesFrame>()->KeyboardCommand(65);
    mForm->Button_BackClick();
    // Two Backs go from the keystroke page to the find page and then to the type page.
    mForm->Button_BackClick();
    ASSERT_EQ(VisibleKind(), kType);

    TypePage()->Button_FindApplication->click();
    EXPECT_EQ(Kinds(), (std::vector<S>{kType, kFind, kKeys}));
    EXPECT_EQ(Visible<TWizardStepScriptFindApplicationFrame>()->Edit_ApplicationCaption->text(),
              QStringLiteral("Editor"));

    mForm->Button_BackClick();
    // Choosing another kind replaces the pages after the type page. The record starts again with
    // an empty caption.
    TypePage()->Button_OpenApplication->click();
    EXPECT_EQ(Kinds(), (std::vector<S>{kType, kOpen}));
    EXPECT_EQ(mForm->GetScriptRecord().ScriptType,
              eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication);
    EXPECT_TRUE(mForm->GetScriptRecord().ApplicationCaption.isEmpty());
}

TEST_F(ScriptWizardFixture, FieldTypeTokensOfAPredefinedScriptBecomeTheIntegrationsFields) {
    mForm->PrepareCreateScript(SomeFields(), {});
    ChoosePredefined(QStringLiteral("Search"));
    ASSERT_NE(Visible<TWizardStepScriptOpenWebpageFrame>(), nullptr);
    // The fixture's "Search" address holds field-type tokens. The mail type resolves to Mail, the
    // first email field, and types with no matching field become empty.
    EXPECT_EQ(Visible<TWizardStepScriptOpenWebpageFrame>()->Edit_Link->text(),
              QStringLiteral("https://mail.example.invalid/?q=$(Mail)&name=&city="))
        << "the first field of the type wins; types the integration lacks are deleted";
    // A script from the catalogue offers a link back to its file's defaults.
    EXPECT_FALSE(Visible<TWizardStepScriptOpenWebpageFrame>()->ResetDefaultsLink()->isHidden());

    mForm->Button_BackClick();
    ChoosePredefined(QStringLiteral("Static"));
    ASSERT_NE(Visible<TWizardStepScriptCSDParamsFrame>(), nullptr);
    const auto record = Visible<TWizardStepScriptCSDParamsFrame>()->GetScriptRecord();
    ASSERT_EQ(record.CSDParams.size(), 1u);
    // The "Static" script stores its single parameter with the field-type token already resolved
    // to the integration's field.
    EXPECT_EQ(std::get<QString>(record.CSDParams[0].Value), QStringLiteral("$(Mail)"));

    const struct {
        const char* mText;
        const char* mResolved;
    } cases[] = {
        {"%(EMAIL)", "$(Mail)"},       {"%(Phone number) %(organization)", "$(Phone) $(Company)"},
        {"%(Uri)%(Custom field)", ""}, {"%(Unknown)", "%(Unknown)"},
        {"no tokens", "no tokens"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveFieldTypeTokens(QString::fromLatin1(c.mText), SomeFields()),
                  QString::fromLatin1(c.mResolved))
            << c.mText;
    // With no fields at all, a known type token is deleted.
    EXPECT_EQ(ResolveFieldTypeTokens(QStringLiteral("%(Email)"), {}), QString());
}

TEST_F(ScriptWizardFixture, ACaptionChangedAfterTheKeysPageKeepsCaptionAndKeys) {
    mForm->PrepareCreateScript({}, {});
    TypePage()->Button_FindApplication->click();
    Visible<TWizardStepScriptFindApplicationFrame>()->Edit_ApplicationCaption->setText(QStringLiteral("Old"));
    mForm->Button_NextClick();
    // Adds a keystroke before going back, so the later Next must keep it while the caption
    // changes.
    Visible<TWizardStepScriptKeystrokesFrame>()->KeyboardCommand(66);
    mForm->Button_BackClick();
    Visible<TWizardStepScriptFindApplicationFrame>()->Edit_ApplicationCaption->setText(QStringLiteral("New"));
    mForm->Button_NextClick();
    ASSERT_EQ(VisibleKind(), kKeys);
    // On the keystroke page the forward button is Finish, so this press accepts the dialog.
    mForm->Button_NextClick();
    EXPECT_EQ(mForm->result(), QDialog::Accepted);
    const auto record = mForm->GetScriptRecord();
    EXPECT_EQ(record.ApplicationCaption, QStringLiteral("New"));
    ASSERT_EQ(record.KeyStrokes.size(), 1u);
    EXPECT_EQ(record.KeyStrokes[0].VirtualKey, 66u);
    // A find-application script built through the wizard does not hand on the call fields, unlike
    // the macro script in UpdatingBuildsThePageOfTheStoredKind.
    EXPECT_FALSE(record.IncludeCallFields);
}

TEST_F(ScriptWizardFixture, AlwaysNextShowsNextOnTheLastPageAndStillFinishes) {
    // AlwaysNext changes only the caption. The role stays Finish on the last page, and pressing it
    // still accepts.
    mForm->SetAlwaysNext(true);
    mForm->PrepareCreateScript({}, {});
    TypePage()->Button_OpenWebpage->click();
    EXPECT_EQ(mForm->Button_Next->text(), QStringLiteral("Next"));
    EXPECT_EQ(NextRole(), eScriptWizardNextRoleFinish);
    mForm->Button_NextClick();
    EXPECT_EQ(mForm->result(), QDialog::Accepted);
    // A new web-page script starts with the search address from the wizard options.
    EXPECT_EQ(mForm->GetScriptRecord().WebPage, QStringLiteral("https://search.example.invalid/?q="));
}

TEST_F(ScriptWizardFixture, LastModifiedIsTheTimeInUtc) {
    const QByteArray previous = qgetenv("TZ");
    // tzset makes the C library read the new TZ, so the local time differs from UTC during the
    // stamp.
    qputenv("TZ", "Europe/Amsterdam");
    tzset();
    mForm->PrepareCreateScript({}, {});
    TypePage()->Button_OpenWebpage->click();
    // The stamp must fall between the UTC times read just before and just after Finish.
    const TDateTime before = DateTimeFromQDateTime(QDateTime::currentDateTimeUtc());
    mForm->Button_NextClick();
    const TDateTime after = DateTimeFromQDateTime(QDateTime::currentDateTimeUtc());
    const TDateTime local = DateTimeFromQDateTime(QDateTime::currentDateTime());
    // TZ is restored before any assertion, so a failing check cannot leave the zone set for later
    // tests.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
    const TDateTime stamped = mForm->GetScriptRecord().LastModified;
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
    // The local reading must differ from the stamp by more than 0.5/24, which is half an hour if
    // these values count days. This shows that the stamp is not local time.
    EXPECT_GT(std::abs(local - stamped), 0.5 / 24) << "Amsterdam is never on UTC";
}

TEST_F(ScriptWizardFixture, TestingRunsTheVisiblePagesScriptAndShowsTheOutcome) {
    mForm->PrepareCreateScript({}, {});
    // On the type page there is no script yet. The hook is not called and the failure text is
    // shown.
    mForm->Button_TestScriptClick();
    EXPECT_TRUE(mTested.empty()) << "the type page has no script to test";
    EXPECT_EQ(mForm->Label_TestScriptResult->text(), QStringLiteral("Failed to execute script"));

    TypePage()->Button_OpenWebpage->click();
    Visible<TWizardStepScriptOpenWebpageFrame>()->Edit_Link->setText(
        QStringLiteral("https://a.example.invalid/"));
    mForm->Button_TestScriptClick();
    ASSERT_EQ(mTested.size(), 1u);
    EXPECT_EQ(mTested[0].WebPage, QStringLiteral("https://a.example.invalid/"));
    EXPECT_EQ(mForm->Label_TestScriptResult->text(), QStringLiteral("Script executed successfully"));
    // The label follows the hook's return value. After the outcome is flipped, the same script
    // shows the failure text.
    mTestSucceeds = false;
    mForm->Button_TestScriptClick();
    EXPECT_EQ(mForm->Label_TestScriptResult->text(), QStringLiteral("Failed to execute script"));
}

// Esc on a script page threw the script away without a word, where the recognition wizard asks. It
// asks the same, through the window's question, whenever something would be lost; Cancel still closes
// at once, as it always did.
TEST_F(ScriptWizardFixture, EscAsksBeforeAnUnfinishedScriptIsThrownAway) {
    QStringList asked;
    bool answer = false;
    // The hook records each question and checks that every question is of the discard kind. Its
    // answer decides whether the wizard closes.
    mForm->SetOnConfirm([&](const QString& aText, TQuestionKind aKind) {
        EXPECT_EQ(aKind, TQuestionKind::eDiscard);
        asked << aText;
        return answer;
    });
    TVoxidra2014CommunicationReplicatorScriptRecord stored;
    InitReplicatorScriptRecord(stored);
    stored.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
    stored.Name = QStringLiteral("CRM page");
    stored.WebPage = QStringLiteral("https://crm.example/?q=#(Caller number)");
    const QString unfinished =
        QStringLiteral("The installation is not finished. Are you sure you want to exit?");
    // A stored script gets a different question than a new one, so the text checked tells which
    // case the wizard took.
    const QString changed =
        QStringLiteral("You have not finished changing the settings. Are you sure you want to exit?");
    struct Case {
        const char* mLabel;
        bool mStored;      // a change of the stored script, else a new one
        bool mChooseKind;  // a new script: past the type page
        bool mEdit;        // the name changed on the page
        bool mEsc;         // else Cancel
        QString mQuestion; // empty: closes without asking
    };
    const Case cases[] = {
        {"a new script on the type page", false, false, false, true, QString()},
        {"a new script past the type page", false, true, false, true, unfinished},
        {"a stored script as it was", true, false, false, true, QString()},
        {"a stored script changed", true, false, true, true, changed},
        {"Cancel on a changed script", true, false, true, false, QString()},
    };
    ASSERT_NO_FATAL_FAILURE(ShowActive());
    for (const Case& c : cases) {
        // Each case runs with No and then Yes. An iteration that closed the window shows it again
        // before preparing.
        for (const bool yes : {false, true}) {
            if (!mForm->isVisible()) {
                ASSERT_NO_FATAL_FAILURE(ShowActive());
            }
            if (c.mStored)
                mForm->PrepareUpdateScript(SomeFields(), {}, stored, false);
            else
                mForm->PrepareCreateScript(SomeFields(), {});
            if (c.mChooseKind)
                TypePage()->Button_OpenWebpage->click();
            if (c.mEdit)
                Visible<TWizardStepScriptOpenWebpageFrame>()->Edit_ScriptName->setText(
                    QStringLiteral("Other"));
            asked.clear();
            answer = yes;
            // The key goes to the focused widget, as a user's Esc would, or to the form when
            // nothing has focus.
            if (c.mEsc)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : mForm.get(),
                                Qt::Key_Escape);
            else
                mForm->Button_Cancel->click();
            const std::string row = std::string(c.mLabel) + (yes ? ", Yes" : ", No");
            EXPECT_EQ(asked, c.mQuestion.isEmpty() ? QStringList() : QStringList{c.mQuestion}) << row;
            // The window closes when no question was asked or when Yes was answered. It then
            // reports Rejected.
            const bool closes = c.mQuestion.isEmpty() || yes;
            EXPECT_EQ(mForm->isVisible(), !closes) << row;
            if (closes) {
                EXPECT_EQ(mForm->result(), int(QDialog::Rejected)) << row;
            }
        }
    }
    mForm->hide();
}

// The type page opened with no focus, and the first Tab went to Cancel.
TEST_F(ScriptWizardFixture, TheTypePageStartsOnItsFirstChoice) {
    ASSERT_NO_FATAL_FAILURE(ShowActive());
    mForm->PrepareCreateScript(SomeFields(), {});
    // Preparing a new script puts focus on the first type button, and one Tab moves to the second.
    EXPECT_EQ(QApplication::focusWidget(), TypePage()->Button_FindApplication);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), TypePage()->Button_OpenApplication);
    // Back on the type page from a later one: on the first choice again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(VisibleKind(), kOpen);
    mForm->Button_BackClick();
    EXPECT_EQ(QApplication::focusWidget(), TypePage()->Button_FindApplication);
    mForm->hide();
}

// Opens a new find-application script's keystroke page, the list with the focus, as the user comes there.
TWizardStepScriptKeystrokesFrame* ScriptWizardFixture::OpenKeystrokePage() {
    // Clears any earlier Accepted result so that the caller's result checks start from 0.
    mForm->setResult(0);
    if (!mForm->isVisible()) {
        ShowActive();
        // ShowActive can only fail through a fatal assert, so HasFatalFailure is checked, and null
        // tells the caller to stop.
        if (::testing::Test::HasFatalFailure())
            return nullptr;
    }
    mForm->PrepareCreateScript(SomeFields(), {});
    TypePage()->Button_FindApplication->click();
    auto* find = Visible<TWizardStepScriptFindApplicationFrame>();
    if (!find)
        return nullptr;
    // A caption is filled in because the find page is not ready to go on without a checked,
    // non-blank search text.
    find->Edit_ApplicationCaption->setText(QStringLiteral("Notepad"));
    mForm->Button_NextClick();
    return Visible<TWizardStepScriptKeystrokesFrame>();
}

// Letters typed into the keystroke page were ignored: a typed character adds its key, as choosing it on
// the keyboard on screen does, Shift with it for a capital and a key's second character. Enter, once the
// letters were taken, finished the wizard and stored the script without it: Enter and keypad Enter are
// keys of the script too, and the wizard stays open.
TEST_F(ScriptWizardFixture, ATypedKeyAddsItsKeyOnTheKeystrokePage) {
    struct TPress {
        Qt::Key mKey;
        Qt::KeyboardModifiers mModifiers = Qt::NoModifier;
    };
    using TKeys = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Row {
        const char* mLabel;
        QString mTyped;
        std::vector<TPress> mThen;
        bool mCtrlOnScreen; // Ctrl latched on the keyboard on screen first
        TKeys mKeys;        // modifiers and virtual key of each keystroke
    };
    // Each character gives one keystroke. "B" carries the modifier value that Shift+Enter also
    // carries. "!" gives the same virtual key as "1" with that same modifier, and space and "."
    // each give their own key.
    const Row rows[] = {
        {"aB1! .",
         QStringLiteral("aB1! ."),
         {},
         false,
         {{0, 65}, {160, 66}, {0, 49}, {160, 49}, {0, 32}, {0, 190}}},
        {"ab\u23CE", QStringLiteral("ab"), {{Qt::Key_Return}}, false, {{0, 65}, {0, 66}, {0, 13}}},
        {"keypad Enter", QString(), {{Qt::Key_Enter, Qt::KeypadModifier}}, false, {{0, 13}}},
        {"Shift+Enter", QString(), {{Qt::Key_Return, Qt::ShiftModifier}}, false, {{160, 13}}},
        {"Enter after Ctrl on screen", QString(), {{Qt::Key_Return}}, true, {{162, 13}}},
        // A command for the window is no keystroke of the script.
        {"Ctrl+S", QString(), {{Qt::Key_S, Qt::ControlModifier}}, false, {}},
        {"Ctrl+Enter and Alt+Enter",
         QString(),
         {{Qt::Key_Return, Qt::ControlModifier}, {Qt::Key_Return, Qt::AltModifier}},
         false,
         {}},
    };
    for (const Row& row : rows) {
        TWizardStepScriptKeystrokesFrame* keys = OpenKeystrokePage();
        ASSERT_NE(keys, nullptr) << row.mLabel;
        ASSERT_EQ(QApplication::focusWidget(), keys->Panel_ActionFocus) << "the page starts in its list";
        if (row.mCtrlOnScreen)
            for (TVirtualKeyboardKey* key : keys->VirtualKeyboardFrame()->Keys())
                if (key->Modifier() == 162) {
                    key->Click();
                    break;
                }
        QTest::keyClicks(QApplication::focusWidget(), row.mTyped);
        for (const TPress& press : row.mThen)
            QTest::keyClick(QApplication::focusWidget(), press.mKey, press.mModifiers);
        TKeys typed;
        for (const auto& keystroke : keys->GetScriptRecord().KeyStrokes)
            typed.emplace_back(keystroke.Modifiers, keystroke.VirtualKey);
        EXPECT_EQ(typed, row.mKeys) << row.mLabel;
        // The insertion point sits after the last added keystroke, so its index equals the number
        // of keystrokes.
        EXPECT_EQ(keys->CursorIndex(), static_cast<int>(row.mKeys.size())) << row.mLabel;
        EXPECT_TRUE(mForm->isVisible()) << row.mLabel << ": the wizard closed";
        EXPECT_EQ(mForm->result(), 0) << row.mLabel;
    }
    mForm->hide();
}

// What has the keyboard: a key on screen by its caption, anything else by its name.
QString FocusName() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("nothing");
    auto* key = qobject_cast<TVirtualKeyboardKey*>(focused);
    // Keys on screen have no object name, so their caption identifies them. Keys with a blank
    // caption read as "key " followed by nothing.
    if (key && key->objectName().isEmpty())
        return QStringLiteral("key ") + key->KeyCaption();
    return focused->objectName();
}

// Keys as the user presses them, to whatever has the keyboard (an open menu has it while it is open).
void Press(Qt::Key aKey, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
    // While a menu is open it is the active popup and takes the keys. processEvents lets the key's
    // effects, such as menus opening or focus moving, settle before the next check.
    QWidget* to =
        QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, aKey, aModifiers);
    QApplication::processEvents();
}

// Tab on the keystroke page went Test script, Back, Finish, Cancel: a field, a pause or any key on
// screen could not be had without the mouse. Tab comes to the keys on screen (the arrows go from key to
// key there) and to the three extra keys, whose menus Space opens under the key. Finish, Back and
// Cancel stay where Tab reaches them, and Esc still asks.
TEST_F(ScriptWizardFixture, TheKeystrokePageIsWalkedWithTheKeyboardAlone) {
    QStringList asked;
    mForm->SetOnConfirm([&](const QString& aText, TQuestionKind) {
        asked << aText;
        return false;
    });
    TWizardStepScriptKeystrokesFrame* keys = OpenKeystrokePage();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(FocusName(), QStringLiteral("Panel_ActionFocus"));
    // Presses Tab until focus comes back to the list, at most 12 times, and records each stop.
    const auto tabStops = [&] {
        QStringList stops;
        for (int i = 0; i < 12 && (stops.isEmpty() || stops.last() != u"Panel_ActionFocus"); ++i) {
            Press(Qt::Key_Tab);
            stops << FocusName();
        }
        return stops;
    };
    EXPECT_EQ(tabStops(), (QStringList{"key Esc", "Key_Pause", "Key_CallField", "Key_RecognitionField",
                                       "Button_TestScript", "Button_Back", "Button_Next", "Button_Cancel",
                                       "Panel_ActionFocus"}));

    // Ctrl+C on the keys on screen: down the left edge to Ctrl, Space latches it, then over to C.
    QStringList walked;
    // The first Tab from the list reaches the key Esc on screen. Five Downs then walk the left
    // edge to Ctrl.
    Press(Qt::Key_Tab);
    for (const Qt::Key arrow : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
        Press(arrow);
        walked << FocusName();
    }
    // Space on Ctrl latches it. Up and three Rights then reach C, and Space there adds Ctrl + C
    // and sends focus back to the list.
    Press(Qt::Key_Space);
    for (const Qt::Key arrow : {Qt::Key_Up, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}) {
        Press(arrow);
        walked << FocusName();
    }
    EXPECT_EQ(walked, (QStringList{"key `", "key ", "key Caps", "key ", "key Ctrl", "key ", "key Z", "key X",
                                   "key C"}));
    Press(Qt::Key_Space);
    EXPECT_EQ(FocusName(), QStringLiteral("Panel_ActionFocus")) << "the key went into the list";

    // Each extra key: Tab to it, Space opens its menu under it, Down and Enter choose the first entry.
    const auto chooseFirst = [&](const char* aKey, QMenu* aMenu, int aTabs) {
        for (int i = 0; i < aTabs; ++i)
            Press(Qt::Key_Tab);
        ASSERT_EQ(FocusName(), QString::fromLatin1(aKey));
        QWidget* key = QApplication::focusWidget();
        Press(Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return aMenu->isVisible(); })) << aKey;
        // The menu opens at the key's bottom-left corner in global coordinates.
        EXPECT_EQ(aMenu->pos(), key->mapToGlobal(QPoint(0, key->height()))) << aKey;
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        EXPECT_FALSE(aMenu->isVisible()) << aKey;
        EXPECT_EQ(FocusName(), QStringLiteral("Panel_ActionFocus")) << aKey;
    };
    // Tab comes back to the key on screen last used, C, and goes on from there.
    ASSERT_NO_FATAL_FAILURE(chooseFirst("Key_Pause", keys->PopupMenu_Sleep, 2));
    ASSERT_NO_FATAL_FAILURE(chooseFirst("Key_CallField", keys->PopupMenu_CallFields, 3));
    ASSERT_NO_FATAL_FAILURE(chooseFirst("Key_RecognitionField", keys->PopupMenu_RecognitionFields, 4));

    // Esc in an open menu closes the menu; on a key it asks before the script goes.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), QStringLiteral("Key_Pause"));
    Press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys->PopupMenu_Sleep->isVisible(); }));
    // The first Esc closes the menu without asking. The second, on the key, asks once, and the
    // hook's false answer keeps the wizard open.
    Press(Qt::Key_Escape);
    EXPECT_FALSE(keys->PopupMenu_Sleep->isVisible());
    EXPECT_TRUE(asked.isEmpty()) << "Esc in the menu asked";
    EXPECT_EQ(FocusName(), QStringLiteral("Key_Pause"));
    Press(Qt::Key_Escape);
    EXPECT_EQ(asked.size(), 1);
    ASSERT_TRUE(mForm->isVisible());

    // Back in the list: "ab" and Enter, then Tab on to Finish, and Enter there finishes.
    keys->Panel_ActionFocus->setFocus();
    // "ab" and Return add A, B and Enter, and the wizard stays open.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    Press(Qt::Key_Return);
    ASSERT_TRUE(mForm->isVisible());
    // Seven Tabs go C, Pause, CallField, RecognitionField, Test script, Back and then Finish.
    for (int i = 0; i < 7; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), QStringLiteral("Button_Next"));
    EXPECT_EQ(mForm->Button_Next->text(), QStringLiteral("Finish"));
    Press(Qt::Key_Return);
    EXPECT_EQ(mForm->result(), int(QDialog::Accepted));
    QStringList boxes;
    // Each of the three menus gave its first entry, so the boxes read the first pause, the first
    // call field and the first recognition field, between Ctrl + C and the typed keys.
    for (const auto& keystroke : mForm->GetScriptRecord().KeyStrokes)
        boxes << KeystrokeBoxText(keystroke, SomeFields(), {}).mText;
    EXPECT_EQ(boxes, (QStringList{"Ctrl + C", "Pause 10ms", "Callfield Caller number", "Recognition Phone",
                                  "A", "B", "Enter"}));
}

TEST_F(ScriptWizardFixture, UpdatingBuildsThePageOfTheStoredKind) {
    struct Case {
        TVoxidra2014CommunicationReplicatorScriptTypeEnum mKind;
        const char* mSubType;
        bool mSkipToKeys;
        std::vector<S> mPages;
    };
    // A stored script opens on the page of its kind. A web page with subtype "StaticWithCSDParams"
    // opens the parameters page, skipping to keys leaves only the keystroke page, and no kind
    // falls back to the type page. In every case the visible step is 0.
    const Case cases[] = {
        {eVoxidra2014CommunicationReplicatorScriptTypeServerCSD, "", false, {kParams}},
        {eVoxidra2014CommunicationReplicatorScriptTypeCSD, "", false, {kParams}},
        {eVoxidra2014CommunicationReplicatorScriptTypeFindApplication, "", false, {kFind}},
        {eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication, "", false, {kOpen}},
        {eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage, "", false, {kWeb}},
        {eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage, "StaticWithCSDParams", false, {kParams}},
        {eVoxidra2014CommunicationReplicatorScriptTypeFindApplication, "", true, {kKeys}},
        {eVoxidra2014CommunicationReplicatorScriptTypeNone, "", false, {kType}},
    };
    for (const Case& c : cases) {
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        InitReplicatorScriptRecord(script);
        script.ScriptType = c.mKind;
        script.ScriptSubType = QString::fromLatin1(c.mSubType);
        script.Name = QStringLiteral("Stored");
        mForm->PrepareUpdateScript(SomeFields(), {}, script, c.mSkipToKeys);
        EXPECT_EQ(Kinds(), c.mPages) << c.mKind << " " << c.mSubType;
        EXPECT_EQ(mForm->VisibleStep(), 0);
    }
    // A macro script hands the call fields on.
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeCSD;
    script.Name = QStringLiteral("Stored");
    mForm->PrepareUpdateScript({}, {}, script, false);
    // The macro script has only its parameters page, so this Next finishes.
    mForm->Button_NextClick();
    EXPECT_TRUE(mForm->GetScriptRecord().IncludeCallFields);
}

TEST_F(ScriptWizardFixture, EditingKeysReachTheKeystrokePageOnlyWhileItIsShown) {
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
    script.ApplicationCaption = QStringLiteral("Editor");
    mForm->PrepareUpdateScript({}, {}, script, false);
    mForm->show();
    QApplication::setActiveWindow(mForm.get());
    mForm->Button_NextClick();
    auto* keys = Visible<TWizardStepScriptKeystrokesFrame>();
    ASSERT_NE(keys, nullptr);
    keys->KeyboardCommand(65);
    keys->KeyboardCommand(66);
    ASSERT_TRUE(keys->Panel_ActionFocus->hasFocus());
    // The list acts on the Backspace release, not the press. One of the two keystrokes goes.
    QKeyEvent backspace(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(keys->Panel_ActionFocus, &backspace);
    EXPECT_EQ(keys->GetScriptRecord().KeyStrokes.size(), 1u);

    // After Back the keystroke page still exists, so its record can be checked again after the
    // caption edit below.
    mForm->Button_BackClick();
    auto* find = Visible<TWizardStepScriptFindApplicationFrame>();
    find->Edit_ApplicationCaption->setFocus();
    // The caret goes to position 6, the end of "Editor", so one Backspace removes the final 'r'.
    find->Edit_ApplicationCaption->setCursorPosition(6);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(find->Edit_ApplicationCaption, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(find->Edit_ApplicationCaption, &release);
    EXPECT_EQ(find->Edit_ApplicationCaption->text(), QStringLiteral("Edito"))
        << "the edit keeps its own keys";
    // The Backspace typed in the caption edit did not reach the hidden keystroke page: it still
    // has one keystroke.
    EXPECT_EQ(keys->GetScriptRecord().KeyStrokes.size(), 1u);
    mForm->hide();
}

TEST(ScriptWizardPort, TheProgramsFactoryRunsTheRealWizardWithTheCallersEvents) {
    // The factory returns the port interface. Its setters are called before CreateScript, so they
    // must reach the window it shows.
    std::unique_ptr<IScriptWizardPort> port = CreateScriptWizardForm(nullptr);
    port->SetOnTranslate(
        [](QObject*, const QString& aText) { return aText == u"Next" ? QStringLiteral("Volgende") : aText; });
    port->ApplyStaticLanguage();
    port->SetAlwaysNext(true);
    QString shownCaption;
    // The zero-delay timer fires once CreateScript's modal loop is running. It finds the wizard as
    // the active modal widget, chooses a web page and presses the forward button, which ends the
    // loop.
    QTimer::singleShot(0, [&] {
        auto* form =
            qobject_cast<TVoxidraConfiguration2014ScriptWizardForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "the wizard runs modally";
        auto* type = dynamic_cast<TWizardStepScriptTypeFrame*>(form->VisibleStepFrame());
        ASSERT_NE(type, nullptr);
        type->Button_OpenWebpage->click();
        shownCaption = form->Button_Next->text();
        form->Button_NextClick();
    });
    ASSERT_TRUE(port->CreateScript());
    EXPECT_EQ(shownCaption, QStringLiteral("Volgende"))
        << "AlwaysNext and the caller's translation reach the window";
    EXPECT_EQ(port->GetScriptRecord().ScriptType, eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    // A new script keeps the default name when nothing is typed.
    EXPECT_EQ(port->GetScriptRecord().Name, QStringLiteral("My Custom Script"));
}

// ---------------------------------------------------------------------------------------------------
// Type page

TEST(ScriptTypePage, OffersWhatTheRecognitionFieldsAllow) {
    using E = TVoxidra2014CommunicationDatasourceFieldTypeEnum;
    // Labels and type captions appear in cases that differ from the required ones, to show that
    // matching ignores case.
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray company = {
        Field("company", "Custom field")};
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray both = {Field("PHONE", "Phone number"),
                                                                          Field("Company", "ORGANIZATION")};
    struct Case {
        TScriptAvailabilityRecord mRecord;
        TVoxidra2014CommunicationReplicatorDatasourceFieldArray mFields;
        bool mOffered;
        const char* mWhy;
    };
    // A required label must be present, in any case. A linked script needs at least one field. A
    // required type must match the caption of some field, and an unknown caption counts as a
    // custom field.
    const Case cases[] = {
        {Availability(true, {"Phone", "Company"}), company, false, "one required label missing"},
        {Availability(true, {"Phone", "Company"}), both, true, "labels in another case"},
        {Availability(false), {}, false, "linked script without an integration"},
        {Availability(false), company, true, "linked script with fields"},
        {Availability(true), {}, true, "unlinked without requirements"},
        {Availability(true), both, true, "unlinked without requirements, with fields"},
        {Availability(false, {}, {E::eVoxidra2014CommunicationDatasourceFieldTypeOrganization}), both, true,
         "type from a caption in another case"},
        {Availability(false, {}, {E::eVoxidra2014CommunicationDatasourceFieldTypeEmail}), both, false,
         "type missing"},
        {Availability(false, {}, {E::eVoxidra2014CommunicationDatasourceFieldTypeCustomField}),
         {Field("x", "Something else")},
         true,
         "an unknown caption counts as a custom field"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptAvailabilityOffered(c.mRecord, c.mFields), c.mOffered) << c.mWhy;
}

TEST(ScriptTypePage, TheListKeepsKeysAndItemsAlignedAndFillingChoosesNothing) {
    TFakeScriptCatalogue scripts;
    scripts.mFilenames = {"a", "hidden", "b"};
    // "hidden" requires the field Fax, which the page's fields lack. The combo box then lists only
    // a and b, so its rows no longer line up with the three keys.
    scripts.mAvailability = [](const QString& aKey) {
        return aKey == u"hidden" ? Availability(true, {"Fax"})
                                 : Availability(true, {}, {}, aKey == u"b" ? "Bee" : "");
    };
    TWizardStepScriptTypeFrame page(nullptr, &scripts, {Field("Phone", "Phone number")});
    int nexts = 0;
    page.SetOnCommandNext([&](QObject*, bool) { ++nexts; });
    // Filling the combo box leaves no item current and does not move the wizard on.
    page.Initialize();
    EXPECT_EQ(nexts, 0);
    ASSERT_EQ(page.ComboBox_ExistingScript->count(), 2);
    EXPECT_EQ(page.ComboBox_ExistingScript->currentIndex(), -1);
    EXPECT_EQ(page.ComboBox_ExistingScript->itemText(0), QStringLiteral("a"))
        << "an empty caption shows the key";
    EXPECT_EQ(page.ComboBox_ExistingScript->itemText(1), QStringLiteral("Bee"));
    // Row 1 is "b", shown by its caption "Bee". Choosing it reports one forward move and selects
    // b.xml, with no own kind set.
    emit page.ComboBox_ExistingScript->activated(1);
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(page.ScriptXml(), QStringLiteral("b.xml"));
    EXPECT_EQ(page.ScriptType(), eVoxidra2014CommunicationReplicatorScriptTypeNone);
    // An own kind clears the file chosen before.
    page.Button_OpenWebpage->click();
    EXPECT_EQ(nexts, 2);
    EXPECT_TRUE(page.ScriptXml().isEmpty());
    EXPECT_EQ(page.ScriptType(), eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
}

// ---------------------------------------------------------------------------------------------------
// Find-application page and the picker

TEST(FindApplicationPage, ANewScriptSearchesBothWaysAndIsReadyOnceOneSearchTextIsFilled) {
    TWizardStepScriptFindApplicationFrame page(nullptr, {});
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    page.SetScriptRecord(script);
    page.Initialize();
    // A new script searches by both program path and caption, but is not ready until a checked
    // search text holds more than blanks and the script has a name.
    EXPECT_EQ(page.Edit_ScriptName->text(), QStringLiteral("My Custom Script"));
    EXPECT_TRUE(page.CheckBox_ApplicationExePath->isChecked());
    EXPECT_TRUE(page.CheckBox_ApplicationCaption->isChecked());
    EXPECT_FALSE(page.ReadyToProceed());
    page.Edit_ApplicationCaption->setText(QStringLiteral("   "));
    EXPECT_FALSE(page.ReadyToProceed()) << "blanks are no search text";
    page.Edit_ApplicationCaption->setText(QStringLiteral("Editor"));
    EXPECT_TRUE(page.ReadyToProceed());
    page.CheckBox_ApplicationCaption->setChecked(false);
    EXPECT_FALSE(page.ReadyToProceed()) << "an unchecked search text does not count";
    // Unchecking the caption disables its edit and leaves the caption out of the record.
    EXPECT_FALSE(page.Edit_ApplicationCaption->isEnabled());
    EXPECT_TRUE(page.GetScriptRecord().ApplicationCaption.isEmpty());
    page.Edit_ScriptName->clear();
    page.CheckBox_ApplicationCaption->setChecked(true);
    EXPECT_FALSE(page.ReadyToProceed()) << "a script needs a name";
    EXPECT_EQ(page.CheckBox_AutoExecute->text(), QStringLiteral("Automatically execute this action"));
}

TEST(FindApplicationPage, AStoredExeOnlyScriptAndThePredefinedDefaults) {
    TWizardStepScriptFindApplicationFrame page(nullptr, SomeFields());
    page.SetScriptsFolder(ScriptsFolder());
    // Language 19 selects the file's translated help text for the subheader.
    page.SetOnGetCurrentLanguageId([](QObject*) { return uint16_t(19); });
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    script.XmlFile = QStringLiteral("skipkeys.xml");
    script.ApplicationExePath = QStringLiteral("/usr/bin/other");
    script.ApplicationStartWhenNotActive = true;
    page.SetScriptRecord(script);
    page.Initialize();
    EXPECT_FALSE(page.CheckBox_ApplicationCaption->isChecked());
    EXPECT_FALSE(page.Edit_ApplicationCaption->isEnabled());
    // An unchecked search is shown greyed: disabled, with C0C0C0 text.
    EXPECT_EQ(page.Edit_ApplicationCaption->palette().color(QPalette::Text), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(page.CheckBox_ApplicationExePath->isChecked());
    EXPECT_FALSE(page.Label_SubHeaderHelp->isHidden());
    EXPECT_EQ(page.Label_SubHeaderHelp->text(), QStringLiteral("Zoekt het mailprogramma"));
    // geometry().bottom() is the last pixel row, so the name label starts 12 pixels below the help
    // text.
    EXPECT_EQ(page.Label_ScriptName->y(), page.Label_SubHeaderHelp->geometry().bottom() + 1 + 12);
    ASSERT_FALSE(page.ResetDefaultsLink()->isHidden());
    // Reset puts back the file's program and caption text, with the field-type token left
    // unresolved, and leaves both boxes as they were.
    page.ActionResetDefaultsClick();
    EXPECT_EQ(page.Edit_ApplicationExePath->text(), QStringLiteral("/usr/bin/mailer"));
    EXPECT_EQ(page.Edit_ApplicationCaption->text(), QStringLiteral("Mail - %(Email)"))
        << "the file's own text";
    EXPECT_FALSE(page.CheckBox_ApplicationCaption->isChecked()) << "the boxes stay as they are";
    EXPECT_EQ(
        page.CheckBox_AutoExecute->text(),
        QStringLiteral(
            "Automatically execute this action when there is a single match (may require a client update)"));
    // Pressing the disable button stores the script as disabled and offers Enable.
    page.Button_DisableClick();
    EXPECT_FALSE(page.GetScriptRecord().Enabled);
    EXPECT_EQ(page.Label_Disable->text(), QStringLiteral("This action is currently disabled"));
    EXPECT_EQ(page.Button_Disable->text(), QStringLiteral("Enable"));
}

// Programs here have no name ending of their own: a file is one when the user may run it.
TEST(ProgramFileDialog, ProgramsAreTheFilesTheUserMayRunAndAllFilesShowsTheRest) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto make = [&](const char* aName, QFileDevice::Permissions aPermissions) {
        QFile file(folder.filePath(QString::fromLatin1(aName)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(aPermissions);
    };
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // crm may be run but has no ending. crm.exe has the ending but may not be run, so the Programs
    // filter must judge by permission alone.
    make("crm", readable | QFileDevice::ExeOwner);
    make("crm.exe", readable);
    make("notes.txt", readable);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("bin")));

    QFileDialog dialog;
    OfferProgramFiles(dialog);
    dialog.setDirectory(folder.path());
    // The dialog reads a folder once its view asks for it.
    dialog.show();
    // The model and the type combo are found by the object names the Qt file dialog gives them.
    auto* model = dialog.findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(model && types && dialog.proxyModel());
    const auto shown = [&] {
        QAbstractProxyModel& view = *dialog.proxyModel();
        QStringList names;
        const QModelIndex root = view.mapFromSource(model->index(folder.path()));
        for (int row = 0; row < view.rowCount(root); ++row)
            names << view.index(row, 0, root).data().toString();
        names.sort();
        return names;
    };
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Programs (*)"));
    const QStringList programs{"bin", "crm"};
    // The model fills asynchronously, so the list is polled until it matches. Folders stay listed
    // under the Programs filter.
    EXPECT_TRUE(WaitUntil([&] { return shown() == programs; })) << shown().join(u' ').toStdString();
    // As the user chooses another filter.
    types->setCurrentIndex(1);
    emit types->activated(1);
    emit types->textActivated(types->itemText(1));
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("All files (*)"));
    const QStringList all{"bin", "crm", "crm.exe", "notes.txt"};
    EXPECT_TRUE(WaitUntil([&] { return shown() == all; })) << shown().join(u' ').toStdString();
}

// One window with a 32 by 32 icon and one with a null image. The int argument is ignored.
std::vector<TRunningApplicationInfo> TwoApplications(int) {
    QImage big(32, 32, QImage::Format_ARGB32);
    big.fill(Qt::red);
    return {{QStringLiteral("Editor - notes.txt"), big, QStringLiteral("/usr/bin/editor")},
            {QStringLiteral("Mail"), QImage(), QStringLiteral("/usr/bin/mail")}};
}

TEST(RunningApplicationsPicker, OkOnlyWithAFocusedItemAndCancelGivesNothing) {
    TRunningApplicationsForm picker(nullptr, TwoApplications);
    picker.Initialize();
    ASSERT_EQ(picker.ListView_Applications->topLevelItemCount(), 2);
    // OK stays disabled until an item is current.
    EXPECT_EQ(picker.ListView_Applications->columnWidth(0), 629);
    EXPECT_FALSE(picker.Button_OK->isEnabled());
    const int small = picker.ListView_Applications->iconSize().width();
    // The big icon is scaled down to the list's icon size, and the window without an image gets a
    // generic icon.
    EXPECT_EQ(picker.ActiveApplications()[0]->Icon.availableSizes().value(0), QSize(small, small));
    EXPECT_FALSE(picker.ActiveApplications()[1]->Icon.isNull()) << "a generic icon for a window without one";
    picker.ListView_Applications->setCurrentItem(picker.ListView_Applications->topLevelItem(1));
    EXPECT_TRUE(picker.Button_OK->isEnabled());
    // Cancel gives Rejected and leaves both selections empty. A later OK on the current item,
    // Mail, fills them.
    picker.Button_CancelClick();
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_TRUE(picker.SelectedApplicationCaption().isEmpty());
    EXPECT_TRUE(picker.SelectedApplicationExePath().isEmpty());
    picker.Button_OKClick();
    EXPECT_EQ(picker.SelectedApplicationCaption(), QStringLiteral("Mail"));
    EXPECT_EQ(picker.SelectedApplicationExePath(), QStringLiteral("/usr/bin/mail"));
}

TEST(RunningApplicationsPicker, PickingFillsAndChecksBothSearches) {
    TWizardStepScriptFindApplicationFrame page(nullptr, {});
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    script.ApplicationCaption = QStringLiteral("old");
    page.SetScriptRecord(script);
    // The stored caption alone leaves the path search unchecked. Picking a window must check both
    // searches.
    ASSERT_FALSE(page.CheckBox_ApplicationExePath->isChecked());
    page.SetApplicationsSource(TwoApplications);
    int changes = 0;
    page.SetOnStateChanged([&](QObject*) { ++changes; });
    // The picker hook replaces the dialog's run: it picks the first window, presses OK and returns
    // the result.
    page.SetOnPickerShown([](TRunningApplicationsForm& aPicker) {
        aPicker.ListView_Applications->setCurrentItem(aPicker.ListView_Applications->topLevelItem(0));
        aPicker.Button_OKClick();
        return aPicker.result();
    });
    page.Button_ChooseFromAListOfActiveApplicationsClick();
    EXPECT_TRUE(page.CheckBox_ApplicationExePath->isChecked());
    EXPECT_TRUE(page.CheckBox_ApplicationCaption->isChecked());
    EXPECT_EQ(page.Edit_ApplicationCaption->text(), QStringLiteral("Editor - notes.txt"));
    EXPECT_EQ(page.Edit_ApplicationExePath->text(), QStringLiteral("/usr/bin/editor"));
    EXPECT_GT(changes, 0);

    // A cancelled picker leaves the edits as the first pick left them.
    page.SetOnPickerShown([](TRunningApplicationsForm& aPicker) {
        aPicker.Button_CancelClick();
        return aPicker.result();
    });
    page.Button_ChooseFromAListOfActiveApplicationsClick();
    EXPECT_EQ(page.Edit_ApplicationCaption->text(), QStringLiteral("Editor - notes.txt"))
        << "cancel changes nothing";
}

TEST(RunningApplicationsPicker, ListsShownTopLevelWindowsOfOtherProgramsWithACaption) {
    const auto window = [](quint64 aHandle, const char* aCaption, qint64 aPid, bool aVisible,
                           bool aTransient) {
        TDesktopWindow entry;
        entry.mHandle = aHandle;
        entry.mCaption = QString::fromLatin1(aCaption);
        entry.mProcessId = aPid;
        entry.mVisible = aVisible;
        entry.mTransient = aTransient;
        return entry;
    };
    // Only windows 1 and 7 should pass. The others have an empty caption, are transient, are
    // hidden, have the caption "Program Manager", or belong to process 99, the own process passed
    // below.
    const std::vector<TDesktopWindow> windows = {window(1, "Editor", 10, true, false),
                                                 window(2, "", 10, true, false),
                                                 window(3, "Dialog", 10, true, true),
                                                 window(4, "Hidden", 10, false, false),
                                                 window(5, "Program Manager", 11, true, false),
                                                 window(6, "Own", 99, true, false),
                                                 window(7, "Mail", 12, true, false)};
    std::vector<quint64> listed;
    for (const auto& entry : ListedApplicationWindows(windows, 99))
        listed.push_back(entry.mHandle);
    EXPECT_EQ(listed, (std::vector<quint64>{1, 7}));
}

// ---------------------------------------------------------------------------------------------------
// Start-application and web-page pages

TEST(StartApplicationPage, TokensReplaceTheArgumentsSelectionWhateverTheProgramEditHolds) {
    TWizardStepScriptOpenApplicationFrame page(nullptr, SomeFields());
    page.SetOnTranslate([](QObject*, const QString& aText) {
        return aText == u"Caller number" ? QStringLiteral("Nummer beller") : aText;
    });
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    script.ApplicationExePath = QStringLiteral("/usr/bin/editor");
    script.ApplicationArguments = QStringLiteral("--a X --b");
    page.SetScriptRecord(script);
    page.Initialize();
    // With fields there are nine call fields. The first shows the translated name.
    ASSERT_EQ(page.ListBox_CallFields->count(), 9);
    EXPECT_EQ(page.ListBox_CallFields->item(0)->text(), QStringLiteral("Nummer beller"));

    // The arguments selection "X" at index 4 is replaced, even though the program edit has focus
    // and its own selection.
    page.Edit_Arguments->setSelection(4, 1);
    page.Edit_Link->setFocus();
    page.Edit_Link->setSelection(0, 4);
    page.ListBoxCallFieldsClick(page.ListBox_CallFields->item(0));
    EXPECT_EQ(page.Edit_Arguments->text(), QStringLiteral("--a #(Caller number) --b"))
        << "untranslated token";
    EXPECT_EQ(page.Edit_Link->text(), QStringLiteral("/usr/bin/editor"));
    // The token "#(Caller number)" is 16 characters long, so the caret moves from 4 to 20.
    EXPECT_EQ(page.Edit_Arguments->cursorPosition(), 20) << "the caret follows the token";

    // Recognition row 3 is Company. Its token goes in at the caret, right after the call-field
    // token.
    page.ListBoxRecognitionFieldsClick(page.ListBox_RecognitionFields->item(3));
    EXPECT_EQ(page.Edit_Arguments->text(), QStringLiteral("--a #(Caller number)$(Company) --b"));
    // A click on no item changes nothing.
    page.ListBoxCallFieldsClick(nullptr);
    EXPECT_EQ(page.Edit_Arguments->text(), QStringLiteral("--a #(Caller number)$(Company) --b"));
    EXPECT_EQ(page.GetScriptRecord().ApplicationArguments,
              QStringLiteral("--a #(Caller number)$(Company) --b"));
}

TEST(StartApplicationPage, AProgramWithFieldTokensIsMarkedAsOneThatNeverStarts) {
    TWizardStepScriptOpenApplicationFrame page(nullptr, SomeFields());
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    script.ApplicationExePath = QStringLiteral("/opt/$(Company)/run");
    page.SetScriptRecord(script);
    page.Initialize();
    // A field token in the program path turns the text red and adds a tooltip. A plain path turns
    // it back to black and clears the tooltip.
    EXPECT_EQ(page.Edit_Link->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_FALSE(page.Edit_Link->toolTip().isEmpty());
    page.Edit_Link->setText(QStringLiteral("/opt/crm/run"));
    EXPECT_EQ(page.Edit_Link->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_TRUE(page.Edit_Link->toolTip().isEmpty());
}

TEST(StartApplicationPage, WithoutFieldsTheCallFieldsMoveLeftWithoutTheApplicationName) {
    // The third argument is an empty QString.
    TWizardStepScriptOpenApplicationFrame page(nullptr, {}, QString());
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    page.SetScriptRecord(script);
    page.Initialize();
    // With no fields the recognition list is hidden, and the call-field list and its label move to
    // x 20. The list has eight entries, one fewer than with fields.
    EXPECT_TRUE(page.ListBox_RecognitionFields->isHidden());
    EXPECT_EQ(page.ListBox_CallFields->count(), 8);
    EXPECT_EQ(page.ListBox_CallFields->x(), 20);
    EXPECT_EQ(page.Label_CallFields->x(), 20);
    EXPECT_TRUE(page.Edit_Link->text().isEmpty()) << "no Windows program path on this desktop";
    EXPECT_TRUE(page.Edit_Arguments->text().isEmpty());
}

TEST(StartApplicationPage, APlaceholderInTheProgramIsSelectedWithItsBrackets) {
    const struct {
        const char* mProgram;
        const char* mSelected;
    } cases[] = {
        {"/opt/[program folder]/run", "[program folder]"}, {"a[b", ""}, {"a]b[c]", "[c]"}, {"plain", ""}};
    for (const auto& c : cases) {
        TWizardStepScriptOpenApplicationFrame page(nullptr, {});
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        InitReplicatorScriptRecord(script);
        script.ApplicationExePath = QString::fromLatin1(c.mProgram);
        page.SetScriptRecord(script);
        page.Initialize();
        EXPECT_EQ(page.Edit_Link->selectedText(), QString::fromLatin1(c.mSelected)) << c.mProgram;
    }
}

TEST(StartApplicationPage, TheResetLinkPutsTheFilesProgramAndArgumentsBack) {
    TWizardStepScriptOpenApplicationFrame page(nullptr, {});
    page.SetScriptsFolder(ScriptsFolder());
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    script.XmlFile = QStringLiteral("Start.xml");
    script.ApplicationExePath = QStringLiteral("changed");
    page.SetScriptRecord(script);
    // The reset link is already offered after SetScriptRecord, without Initialize.
    ASSERT_FALSE(page.ResetDefaultsLink()->isHidden());
    page.ActionResetDefaultsClick();
    EXPECT_EQ(page.Edit_Link->text(), QStringLiteral("/opt/[program folder]/run"));
    EXPECT_EQ(page.Edit_Arguments->text(), QStringLiteral("--number #(Caller number)"));
}

TEST(WebpagePage, TokensGoIntoTheAddressAndAnEmptyAddressOffersTheSearch) {
    TWizardStepScriptOpenWebpageFrame page(nullptr, SomeFields(),
                                           QStringLiteral("https://search.example.invalid/?q="));
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    page.SetScriptRecord(script);
    page.Initialize();
    // A new web page starts with the search address, and a recognition token is appended to it.
    EXPECT_EQ(page.Edit_Link->text(), QStringLiteral("https://search.example.invalid/?q="));
    page.ListBoxRecognitionFieldsClick(page.ListBox_RecognitionFields->item(0));
    EXPECT_EQ(page.GetScriptRecord().WebPage, QStringLiteral("https://search.example.invalid/?q=$(Phone)"));
    EXPECT_TRUE(page.ResetDefaultsLink()->isHidden()) << "an own script has no default";
    // Broken at the page's margin, the caption's words are the same; the box stays inside the page.
    EXPECT_EQ(page.CheckBox_AutoExecute->text().replace(u'\n', u' '),
              QStringLiteral(
                  "Automatically execute this action when the phone number has a single match in this CRM "
                  "(may require a client update)"));
    // The wrapped caption's right edge stays within 20 pixels of the page's 758 width and above
    // the disable button.
    EXPECT_LE(page.CheckBox_AutoExecute->geometry().right(), 758 - 20);
    EXPECT_LT(page.CheckBox_AutoExecute->geometry().bottom(), page.Button_Disable->geometry().top());
}

// ---------------------------------------------------------------------------------------------------
// Macro parameters page

class ParametersPageFixture : public ::testing::Test {
protected:
    void Open(const TVoxidra2014CommunicationIdentifierValueRecordArray& aStored,
              TVoxidra2014CommunicationReplicatorScriptTypeEnum aKind =
                  eVoxidra2014CommunicationReplicatorScriptTypeServerCSD) {
        // Four settings of different value types, so tokens can resolve strings, numbers and
        // booleans.
        TVoxidra2014CommunicationIdentifierValueRecordArray settings = {
            {QStringLiteral("ApiKey"), QStringLiteral("k-123")},
            {QStringLiteral("Rate"), 2.5},
            {QStringLiteral("Active"), true},
            {QStringLiteral("Host"), QStringLiteral("crm.example.invalid")}};
        mPage = std::make_unique<TWizardStepScriptCSDParamsFrame>(nullptr, settings, SomeFields());
        mPage->SetScriptsFolder(ScriptsFolder());
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        InitReplicatorScriptRecord(script);
        script.ScriptType = aKind;
        script.XmlFile = QStringLiteral("Macro.xml");
        script.Name = QStringLiteral("Macro");
        script.CSDParams = aStored;
        mPage->SetScriptRecord(script);
        mPage->Initialize();
    }
    template <typename T>
    T* Control(const char* aIdentifier) {
        // Each parameter's control is named "Parameter_" plus its identifier.
        return mPage->Panel_Arguments->findChild<T*>(QStringLiteral("Parameter_") +
                                                     QLatin1String(aIdentifier));
    }
    TVariantValue Stored(const char* aIdentifier) {
        // A parameter missing from the record reads as an empty TVariantValue.
        return GetIdentifierValue(mPage->GetScriptRecord().CSDParams, QString::fromLatin1(aIdentifier),
                                  TVariantValue());
    }

    std::unique_ptr<TWizardStepScriptCSDParamsFrame> mPage;
};

TEST_F(ParametersPageFixture, EachPresentationGetsItsControlFilledFromTheDefaults) {
    Open({});
    EXPECT_FALSE(mPage->Label_SubHeaderHelp->isHidden());
    ASSERT_NE(Control<QCheckBox>("Flag"), nullptr);
    EXPECT_TRUE(Control<QCheckBox>("Flag")->isChecked());
    // The checkbox sits at (0, 3) and the Count edit at (154, 26), 571 wide. Rows are 26 apart.
    EXPECT_EQ(Control<QCheckBox>("Flag")->pos(), QPoint(0, 3));
    ASSERT_NE(Control<QLineEdit>("Count"), nullptr);
    EXPECT_EQ(Control<QLineEdit>("Count")->text(), QStringLiteral("3"));
    EXPECT_EQ(Control<QLineEdit>("Count")->geometry().topLeft(), QPoint(154, 26));
    EXPECT_EQ(Control<QLineEdit>("Count")->width(), 571);
    // The edit shows the setting token, but the stored value is the setting's value.
    EXPECT_EQ(Control<QLineEdit>("Key")->text(), QStringLiteral("@(apikey)"))
        << "the token stays in the edit";
    EXPECT_EQ(Control<QLineEdit>("Secret")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Control<QLineEdit>("Key")->echoMode(), QLineEdit::Normal);
    ASSERT_NE(Control<QComboBox>("Mode"), nullptr);
    EXPECT_FALSE(Control<QComboBox>("Mode")->isEditable());
    EXPECT_EQ(Control<QComboBox>("Mode")->currentText(), QStringLiteral("fast")) << "chosen ignoring case";
    EXPECT_TRUE(Control<QComboBox>("Free")->isEditable());
    EXPECT_EQ(Control<QComboBox>("Free")->currentText(), QStringLiteral("x"));
    ASSERT_NE(Control<QLineEdit>("Rate"), nullptr);
    EXPECT_TRUE(Control<QLineEdit>("Rate")->isHidden());
    // Free is the seventh visible parameter, so it sits at 6 * 26. The hidden Rate takes no row.
    EXPECT_EQ(Control<QComboBox>("Free")->y(), 6 * 26) << "the hidden parameter takes no room";
    EXPECT_TRUE(mPage->CheckBox_AutoExecute->isHidden()) << "a server script runs on the server";

    EXPECT_TRUE(std::get<bool>(Stored("Flag")));
    EXPECT_EQ(std::get<int32_t>(Stored("Count")), 3);
    EXPECT_EQ(std::get<QString>(Stored("Key")), QStringLiteral("k-123")) << "the setting goes in as stored";
    // "^(" matches only the exact case, so "^(apikey)" stays while the rest resolves.
    EXPECT_EQ(std::get<QString>(Stored("Exact")), QStringLiteral("^(apikey)/k-123"))
        << "^( needs the exact case";
    // A hidden parameter is read back as text in the C locale, so 2.5 keeps its '.'.
    EXPECT_EQ(std::get<QString>(Stored("Rate")), QStringLiteral("2.5"))
        << "a hidden value is read back, C locale";
    EXPECT_EQ(std::get<QString>(Stored("Mode")), QStringLiteral("fast"));
    EXPECT_FALSE(mPage->GetScriptRecord().AutoExecute);
}

TEST_F(ParametersPageFixture, StoredValuesBeatDefaultsAndBadInputReadsBackSafely) {
    Open({{QStringLiteral("Flag"), false},
          {QStringLiteral("Count"), int32_t(7)},
          {QStringLiteral("Key"), QStringLiteral("k-123")},
          {QStringLiteral("Mode"), QStringLiteral("medium")}},
         eVoxidra2014CommunicationReplicatorScriptTypeCSD);
    EXPECT_FALSE(Control<QCheckBox>("Flag")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("Count")->text(), QStringLiteral("7"));
    // A stored value equal to a secret setting's value is shown as that setting's token.
    EXPECT_EQ(Control<QLineEdit>("Key")->text(), QStringLiteral("@(apikey)"))
        << "a stored key shows as the default's token, never in the clear";
    // "medium" is not an option, so no item is chosen and the stored value is empty.
    EXPECT_EQ(Control<QComboBox>("Mode")->currentIndex(), -1) << "a value that is no option selects nothing";
    EXPECT_EQ(std::get<QString>(Stored("Mode")), QString());
    EXPECT_FALSE(mPage->CheckBox_AutoExecute->isHidden());

    Control<QLineEdit>("Count")->setText(QStringLiteral("12a"));
    // "12a" is not a whole number and reads back as 0.
    EXPECT_EQ(std::get<int32_t>(Stored("Count")), 0);
    Control<QLineEdit>("Secret")->setText(QStringLiteral("@(PassWord)"));
    Control<QLineEdit>("Key")->setText(QStringLiteral("prefix @(APIKEY)"));
    EXPECT_EQ(Control<QLineEdit>("Key")->text(), QStringLiteral("prefix @(APIKEY)"))
        << "nothing is put in while typing";
    // Tokens are resolved only when the record is read. The edit keeps what was typed, and
    // "@(APIKEY)" resolves whatever its case.
    EXPECT_EQ(std::get<QString>(Stored("Key")), QStringLiteral("prefix k-123"));

    TVoxidra2014CommunicationIdentifierValueRecordArray typed = {
        {QStringLiteral("Key"), QStringLiteral("my k-123")}};
    // Reopening with a stored value that contains a key's value masks that edit.
    Open(typed);
    EXPECT_EQ(Control<QLineEdit>("Key")->echoMode(), QLineEdit::Password)
        << "an edit showing a key is masked";
}

TEST(ParametersPage, AScriptWithoutParametersSaysSo) {
    TWizardStepScriptCSDParamsFrame page(nullptr, {}, {});
    page.SetScriptsFolder(ScriptsFolder());
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeCSD;
    script.XmlFile = QStringLiteral("Local.xml");
    script.CSDParams = {{QStringLiteral("Old"), QStringLiteral("x")}};
    page.SetScriptRecord(script);
    const auto* label = page.Panel_Arguments->findChild<QLabel*>(QStringLiteral("Label_NoParameters"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("This script has no parameters"));
    EXPECT_TRUE(label->font().italic());
    // With no parameters the page shows the italic label and drops the stored "Old" value.
    EXPECT_TRUE(page.GetScriptRecord().CSDParams.empty());
    EXPECT_TRUE(page.ReadyToProceed());
    page.Edit_ScriptName->clear();
    EXPECT_FALSE(page.ReadyToProceed());
}

TEST(ParametersPage, SettingTokens) {
    // "apiKey" and "ApiKey" differ only in case, to show which one each token form picks.
    const TVoxidra2014CommunicationIdentifierValueRecordArray settings = {
        {QStringLiteral("apiKey"), QStringLiteral("lower")},
        {QStringLiteral("ApiKey"), QStringLiteral("upper")},
        {QStringLiteral("Rate"), 0.1},
        {QStringLiteral("Count"), int64_t(-4)},
        {QStringLiteral("On"), true},
        {QStringLiteral("Off"), false},
        {QStringLiteral("None"), TVariantValue()}};
    const struct {
        const char* mText;
        const char* mResult;
    } cases[] = {
        {"@(APIKEY)", "lower"},
        {"^(ApiKey)", "upper"},
        {"^(apikey)", "^(apikey)"},
        {"^(Rate)", "0.1"},
        {"^(Count)", "-4"},
        {"^(On)^(Off)", "-10"},
        {"@(On)", "True"},
        {"^(None)", ""},
        {"@(Missing)", "@(Missing)"},
        {"x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubstituteSettingTokens(QString::fromLatin1(c.mText), settings),
                  QString::fromLatin1(c.mResult))
            << c.mText;
    // The identifiers checked here count as secret by their names. Host does not.
    EXPECT_TRUE(IsSecretSettingIdentifier(QStringLiteral("PassWord")));
    EXPECT_TRUE(IsSecretSettingIdentifier(QStringLiteral("apiKey")));
    EXPECT_TRUE(IsSecretSettingIdentifier(QStringLiteral("ClientSecret")));
    EXPECT_TRUE(IsSecretSettingIdentifier(QStringLiteral("RefreshToken")));
    EXPECT_FALSE(IsSecretSettingIdentifier(QStringLiteral("Host")));
}

} // namespace
