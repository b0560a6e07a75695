// The scripts step and the problem text of a script; the step with the real script wizard.

#include "FakeDatasourceTypes.h"
#include "FinishWith.h"
#include "Unit_FieldsTakenOutLabel.h"
#include "Unit_ScriptProblemText.h"
#include "Unit_VoxidraConfiguration2014WizardForm.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepScriptsFrame.h"
#include "Unit_WizardSteps.h"

#include "Unit_VoxidraConfiguration2014ScriptWizardForm.h"
#include "Unit_WizardStepScriptOpenWebpageFrame.h"
#include "Unit_WizardStepScriptTypeFrame.h"

#include "FreshUserFolders.h"

#include "cloudapi/Unit_CommunicationJson.h"
#include "records/Unit_DateTimeValue.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "settings/Unit_ProgramSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace {

using TScript = TVoxidra2014CommunicationReplicatorScriptRecord;
using TFields = TVoxidra2014CommunicationReplicatorDatasourceFieldArray;

// Builds a field array that sets only each label, in the order given; every other member keeps its
// default construction. The problem-text checks and the fixture's single "Phone" field rely on the
// label alone.
TFields Fields(const QStringList& aLabels) {
    TFields fields;
    for (const QString& label : aLabels) {
        TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
        field.FieldLabel = label;
        fields.push_back(field);
    }
    return fields;
}

// InitReplicatorScriptRecord runs first so that every member not set here starts from the
// program's defaults. Only then are the name (read as UTF-8) and the type written over them.
TScript Script(const char* aName, TVoxidra2014CommunicationReplicatorScriptTypeEnum aType) {
    TScript script;
    InitReplicatorScriptRecord(script);
    script.Name = QString::fromUtf8(aName);
    script.ScriptType = aType;
    return script;
}

// Every key made here is a recognition-field-text keystroke whose ExtraValue holds the text. That
// lets a case place "$(...)" tokens in a script's keys.
TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord Key(const char* aExtra) {
    TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord key;
    key.VirtualKey = kKeystrokeRecognitionFieldText;
    key.ExtraValue = QString::fromUtf8(aExtra);
    return key;
}

// By the expected results, each script type checks its own part before the keys. CSD and server
// CSD check their parameters, open-application checks its arguments, and open-webpage checks its
// page. Find-application checks only its keys, ignoring arguments and webpage. Field names match
// without regard to case: "$(phone)", "$(NAME)" and "$(PHONE)" pass against "Phone" and "Name".
// Within a part, the first unknown token wins: "x $(City) $(Zip)" reports City. The server script
// reports its parameter token Zip, not the key token Other.
TEST(ScriptProblemText, FirstUnknownTokenWhereTheKindUsesItThenInTheKeys) {
    const TFields fields = Fields({"Phone", "Name"});
    // An identity translator makes each expected message the plain English text.
    const auto translate = [](const QString& aText) { return aText; };
    auto csd = Script("csd", eVoxidra2014CommunicationReplicatorScriptTypeCSD);
    SetIdentifierValue(csd.CSDParams, QStringLiteral("A"), QStringLiteral("$(phone) ok"));
    SetIdentifierValue(csd.CSDParams, QStringLiteral("B"), QStringLiteral("x $(City) $(Zip)"));
    auto server = Script("server", eVoxidra2014CommunicationReplicatorScriptTypeServerCSD);
    SetIdentifierValue(server.CSDParams, QStringLiteral("A"), QStringLiteral("$(Zip)"));
    server.KeyStrokes = {Key("$(Other)")};
    auto application = Script("app", eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication);
    application.ApplicationArguments = QStringLiteral("/q $(NAME) $(Customer)");
    application.WebPage = QStringLiteral("$(Ignored)");
    auto page = Script("page", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    page.WebPage = QStringLiteral("https://x/?q=$(Phone)&c=$(Company)");
    auto knownPage = Script("known", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    knownPage.WebPage = QStringLiteral("https://x/?q=$(PHONE)");
    knownPage.KeyStrokes = {Key("$(name)"), Key("$(Missing)")};
    auto find = Script("find", eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
    find.ApplicationArguments = QStringLiteral("$(Ignored)");
    find.WebPage = QStringLiteral("$(Ignored)");
    find.KeyStrokes = {Key("$(Phone)"), Key("a $(Email) b")};
    auto findFine = find;
    findFine.KeyStrokes = {Key("$(Phone)")};
    auto closedFirst = Script("closed", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    closedFirst.WebPage = QStringLiteral("a) $(Company)");

    // Each case pairs a script with its expected message; an empty string means no problem is
    // found.
    const struct {
        const TScript* mScript;
        const char* mProblem;
    } cases[] = {
        {&csd, "Unknown recognition field in script parameters: City"},
        {&server, "Unknown recognition field in script parameters: Zip"},
        {&application, "Unknown recognition field in application arguments: Customer"},
        {&page, "Unknown recognition field in webpage: Company"},
        {&knownPage, "Unknown recognition field in keys: Missing"},
        {&find, "Unknown recognition field in keys: Email"},
        {&findFine, ""},
        // A ")" before the first "$(" hides the token.
        {&closedFirst, ""},
    };
    // The script name is streamed with each failure so the case that broke can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(ScriptProblemText(*c.mScript, fields, translate), QString::fromUtf8(c.mProblem))
            << c.mScript->Name.toStdString();
    // With a prefixing translator, the translated text starts the message and the field name still
    // ends it.
    EXPECT_EQ(
        ScriptProblemText(page, fields, [](const QString& aText) { return QStringLiteral("nl ") + aText; }),
        QStringLiteral("nl Unknown recognition field in webpage: Company"));
}

// A script wizard that records what it was asked and answers as told.
struct TScriptWizardLog {
    // Each port call is appended as text, in call order, so a test can compare the whole sequence.
    QStringList mCalls;
    // Returned by CreateScript and UpdateScript; false plays the part of the user cancelling the
    // wizard.
    bool mFinish = true;
    // When set, UpdateScript throws after logging, so the call still shows in mCalls.
    bool mThrow = false;
    // Handed back by GetScriptRecord whatever was asked, so it becomes the script the step stores
    // on a finish.
    TScript mResult;
};

// A fresh fake is made each time the step's factory is called, but all of them write to the one
// shared log. The fixture can therefore read the calls after the fake is gone.
class TFakeScriptWizard : public IScriptWizardPort {
public:
    explicit TFakeScriptWizard(TScriptWizardLog& aLog)
        : mLog(aLog) {}
    // Logged so the order of "language" before "create" can be checked.
    void ApplyStaticLanguage() override { mLog.mCalls << QStringLiteral("language"); }
    // The overload without fields is neither logged nor finished; the step is expected to use the
    // one with fields.
    bool CreateScript() override { return false; }
    // Logs how many fields the step passed and whether mTranslateEvent was set by then. "create 1
    // wired" means one field and translation already hooked up.
    bool CreateScript(const TFields& aFields,
                      const TVoxidra2014CommunicationIdentifierValueRecordArray&) override {
        mLog.mCalls
            << QStringLiteral("create %1 %2").arg(aFields.size()).arg(mTranslateEvent ? "wired" : "unwired");
        return mLog.mFinish;
    }
    // Logs the script's name, aSkipToKeys as 0 or 1, and what AlwaysNext() reports at this moment.
    // Cases match these strings exactly, for example "update Last keys=1 next=1".
    bool UpdateScript(const TFields&, const TVoxidra2014CommunicationIdentifierValueRecordArray&,
                      const TScript& aScript, bool aSkipToKeys) override {
        mLog.mCalls << QStringLiteral("update %1 keys=%2 next=%3")
                           .arg(aScript.Name)
                           .arg(aSkipToKeys)
                           .arg(AlwaysNext());
        // The throw comes after the log line so a caller can check both that the call happened and
        // that the step survives the exception.
        if (mLog.mThrow)
            throw std::runtime_error("broken");
        return mLog.mFinish;
    }
    // Always the configured result, even when the wizard "cancelled"; the step must look at the
    // returned bool before using it.
    TScript GetScriptRecord() const override { return mLog.mResult; }

private:
    // Held by reference: the log must outlive every fake the factory creates.
    TScriptWizardLog& mLog;
};

// Collects what the step reports through its callbacks so the cases can check errors,
// confirmations, wizard show/hide and state changes.
struct TScriptsFixture {
    TScriptWizardLog mLog;
    QStringList mErrors;
    QStringList mShown;
    // The answer given to every confirmation the step asks, read at the moment it asks.
    bool mConfirm = true;
    // Counts state-change callbacks so a case can check that a change was announced.
    int mStateChanges = 0;
    TFakeScriptCatalogue mScripts;
    std::unique_ptr<TWizardStepScriptsFrame> mStep;

    // Builds the step with one recognition field "Phone", the application name "Acme", the single
    // flag, a factory returning fakes bound to mLog, the catalogue and the fixtures' script
    // folder. The callbacks are set before Initialize because Initialize reads the preset files
    // and may report errors right away.
    void Make(const TWizardPresetScripts& aPreset = {}, bool aSingle = false) {
        mStep = std::make_unique<TWizardStepScriptsFrame>(
            nullptr, aPreset, Fields({"Phone"}), TVoxidra2014CommunicationIdentifierValueRecordArray{},
            QStringLiteral("Acme"), aSingle,
            [this](QWidget*) { return std::make_unique<TFakeScriptWizard>(mLog); }, mScripts,
            QStringLiteral(VOX_FIXTURES "/scripts"));
        mStep->SetOnShowError([this](const QString& aText) { mErrors << aText; });
        mStep->SetOnConfirm([this](const QString&, TQuestionKind) { return mConfirm; });
        mStep->SetOnShowWizardForm([this](QObject*, bool aShow) { mShown << (aShow ? "show" : "hide"); });
        mStep->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mStep->SetOnTranslate([](QObject*, const QString& aText) { return aText; });
        mStep->Initialize();
    }
    // Script names in the step's own order.
    QStringList Names() const {
        QStringList names;
        for (const auto& script : mStep->Scripts())
            names << script.Name;
        return names;
    }
};

// Per the expectations, the first list yields enabled scripts, the file read from the second list
// is disabled, and the named file is primary. The lower-case "open crm.xml" still yields a script,
// while "missing.xml" gives one error and no entry.
TEST(WizardStepScripts, PresetScriptsAreReadAndAMissingFileIsToldOnceAndLeftOut) {
    TScriptsFixture f;
    f.Make({{"Open CRM.xml", "missing.xml", "open crm.xml"}, {"Start app.xml"}, "Start app.xml"});
    EXPECT_EQ(f.mErrors, QStringList{"Illegal or missing script file"});
    EXPECT_EQ(f.Names(), (QStringList{"Open the CRM", "Open the CRM", "Start the program"}));
    const auto scripts = f.mStep->Scripts();
    EXPECT_TRUE(scripts[0].Enabled);
    EXPECT_FALSE(scripts[2].Enabled);
    EXPECT_TRUE(scripts[2].Primary);
    EXPECT_FALSE(scripts[0].Primary);
    // XmlApplication comes from the application name given to the step, not from the file.
    EXPECT_EQ(scripts[0].XmlApplication, QStringLiteral("Acme"));
    EXPECT_EQ(scripts[2].ApplicationExePath, QStringLiteral("/usr/bin/true"));
    // "$(Customer)" is not among the step's only field "Phone", which is why the third button
    // carries a problem text and image 1.
    EXPECT_EQ(scripts[2].ApplicationArguments, QStringLiteral("--who $(Customer)"));
    // Hints: the subheader, the problem, and a disabled script says so.
    EXPECT_EQ(f.mStep->ScriptButton(0)->toolTip(), QStringLiteral("Shows the caller in the CRM"));
    EXPECT_EQ(f.mStep->ScriptButton(0)->property("ImageIndex").toInt(), 0);
    EXPECT_EQ(f.mStep->ScriptButton(2)->toolTip(),
              QStringLiteral("Unknown recognition field in application arguments: Customer"));
    EXPECT_EQ(f.mStep->ScriptButton(2)->property("ImageIndex").toInt(), 1);
    EXPECT_EQ(f.mStep->ScriptButton(2)->objectName(), QStringLiteral("Script2"));
    // Delete buttons sit at a right offset and a fixed row pitch of 58: for index 2 the box is x =
    // 734 - 23 = 711, y = 2 * 58 + 22 = 138, size 16 by 16.
    EXPECT_EQ(f.mStep->ScriptDeleteButton(2)->geometry(), QRect(734 - 23, 2 * 58 + 22, 16, 16));
    EXPECT_EQ(f.mStep->ScriptDeleteButton(2)->toolTip(), QStringLiteral("Remove this script"));
    // Read once: showing the step again reads nothing more.
    f.mStep->Initialize();
    // Still three: a second Initialize neither reads the files again nor repeats the error.
    EXPECT_EQ(f.mStep->Scripts().size(), 3u);
}

// Tokens of fields that are gone were taken out of the scripts: the step says which, under its
// buttons however many scripts it lists, and says nothing while none were.
TEST(WizardStepScripts, SaysWhichGoneFieldsWereTakenOut) {
    TScriptsFixture f;
    f.Make();
    // Hidden until a non-empty list of taken-out fields is given.
    EXPECT_TRUE(f.mStep->Label_FieldsTakenOut->isHidden());
    f.mStep->ShowFieldsTakenOut({QStringLiteral("Company")});
    EXPECT_FALSE(f.mStep->Label_FieldsTakenOut->isHidden());
    EXPECT_EQ(f.mStep->Label_FieldsTakenOut->text(),
              QStringLiteral("Taken out of the scripts because these recognition fields are gone: Company"));
    // With no scripts the label sits below the skip button.
    EXPECT_GT(f.mStep->Label_FieldsTakenOut->y(), f.mStep->Button_Skip->geometry().bottom());
    f.mStep->SetScripts({Script("Mine", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage)});
    // Once a script is listed it moves below the add button instead.
    EXPECT_GT(f.mStep->Label_FieldsTakenOut->y(), f.mStep->Button_AddScript->geometry().bottom());
    EXPECT_FALSE(f.mStep->Label_FieldsTakenOut->isHidden());
    // An empty list hides it again.
    f.mStep->ShowFieldsTakenOut({});
    EXPECT_TRUE(f.mStep->Label_FieldsTakenOut->isHidden());
}

// Three preset scripts plus one added reach the limit of four. A preset of five is kept whole and
// leaves adding disabled.
TEST(WizardStepScripts, AtMostFourAndAPresetMayListMore) {
    TScriptsFixture f;
    f.Make({{"Open CRM.xml", "Open CRM.xml", "Open CRM.xml"}, {}, {}});
    EXPECT_TRUE(f.mStep->Button_AddScript->isEnabled());
    f.mLog.mResult = Script("Mine", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    f.mStep->Button_AddScript->click();
    // The step applies the wizard's language before creating, and passes its one field with
    // translation already wired.
    EXPECT_EQ(f.mLog.mCalls, (QStringList{"language", "create 1 wired"}));
    EXPECT_EQ(f.Names().last(), QStringLiteral("Mine"));
    EXPECT_FALSE(f.mStep->Button_AddScript->isEnabled());
    // Calling the handler directly at the limit adds nothing, so the limit is checked there and
    // not only through the button's enabled state.
    f.mStep->Button_AddScriptClick();
    EXPECT_EQ(f.mStep->Scripts().size(), 4u);

    TScriptsFixture many;
    // Five files in one preset are all read, past the limit that applies to adding.
    many.Make({{"Open CRM.xml", "Open CRM.xml", "Open CRM.xml", "Open CRM.xml", "Start app.xml"}, {}, {}});
    EXPECT_EQ(many.mStep->Scripts().size(), 5u);
    EXPECT_FALSE(many.mStep->Button_AddScript->isEnabled());
}

// With mFinish false, both adding and changing return without a result, and the list must stay
// equal to what it was.
TEST(WizardStepScripts, CancellingTheScriptWizardChangesNothing) {
    TScriptsFixture f;
    f.Make({{"Open CRM.xml"}, {}, {}});
    const auto before = f.mStep->Scripts();
    f.mLog.mFinish = false;
    f.mStep->Button_AddScriptClick();
    f.mStep->ScriptButton(0)->click();
    EXPECT_TRUE(ReplicatorScriptArraysEqual(f.mStep->Scripts(), before));
    // OK replaces the script that was clicked.
    f.mLog.mFinish = true;
    f.mLog.mResult = Script("Changed", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    f.mStep->ScriptButton(0)->click();
    EXPECT_EQ(f.Names(), QStringList{"Changed"});
    // A change from the list opens the wizard on its first page: keys=0 and next=0.
    EXPECT_TRUE(f.mLog.mCalls.contains(QStringLiteral("update Open the CRM keys=0 next=0")));
    EXPECT_TRUE(f.mShown.isEmpty()) << "a change from the list keeps the wizard window";
}

// The step asks before every delete. A no keeps both scripts; a yes removes the clicked one and
// announces a state change.
TEST(WizardStepScripts, DeletingAsksFirst) {
    TScriptsFixture f;
    f.Make({{"Open CRM.xml", "Start app.xml"}, {}, {}});
    f.mConfirm = false;
    f.mStep->ScriptDeleteButton(0)->click();
    EXPECT_EQ(f.mStep->Scripts().size(), 2u);
    f.mConfirm = true;
    const int before = f.mStateChanges;
    f.mStep->ScriptDeleteButton(0)->click();
    EXPECT_EQ(f.Names(), QStringList{"Start the program"});
    EXPECT_GT(f.mStateChanges, before);
}

// Without scripts, skipping is offered and Next is not ready. A single-step change never offers
// skipping and says OK rather than Next.
TEST(WizardStepScripts, SkipOnlyWithoutScriptsAndNeverInAChangeOfTheScriptsAlone) {
    TScriptsFixture f;
    f.Make();
    EXPECT_FALSE(f.mStep->Button_Skip->isHidden());
    EXPECT_FALSE(f.mStep->ReadyToProceed());
    EXPECT_EQ(f.mStep->Label_Subheader->text(), QStringLiteral("You can add one or more scripts."));
    f.mStep->SetScripts({Script("One", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage)});
    EXPECT_TRUE(f.mStep->Button_Skip->isHidden());
    EXPECT_TRUE(f.mStep->ReadyToProceed());
    EXPECT_EQ(f.mStep->Label_Subheader->text(),
              QStringLiteral("You can add one or more scripts. Click Next when finished."));

    TScriptsFixture single;
    single.Make({}, true);
    EXPECT_TRUE(single.mStep->Button_Skip->isHidden());
    EXPECT_TRUE(single.mStep->ReadyToProceed());
    EXPECT_EQ(single.mStep->Label_Subheader->text(),
              QStringLiteral("You can add one or more scripts. Click OK when finished."));
    // A page subheader set from outside replaces the computed text.
    single.mStep->SetPageSubHeader(QStringLiteral("Own text"));
    EXPECT_EQ(single.mStep->Label_Subheader->text(), QStringLiteral("Own text"));
}

// Two scripts come from "Open CRM.xml"; renaming the third shows that OpenScript picks the last
// one made from that file. A rename does not change which file a script came from.
TEST(WizardStepScripts, OpenScriptTakesTheLastOfThatFileAndShowsTheWizardAgainWhateverHappens) {
    TScriptsFixture f;
    f.Make({{"Open CRM.xml", "Start app.xml", "Open CRM.xml"}, {}, {}});
    auto scripts = f.mStep->Scripts();
    scripts[2].Name = QStringLiteral("Last");
    f.mStep->SetScripts(scripts);
    f.mLog.mResult = Script("Opened", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    // true asks for the keys page (keys=1). The fake's AlwaysNext reports 1 here, unlike a click
    // from the list. The result replaces the script at index 2.
    f.mStep->OpenScript(QStringLiteral("Open CRM.xml"), true);
    EXPECT_TRUE(f.mLog.mCalls.contains(QStringLiteral("update Last keys=1 next=1")));
    EXPECT_EQ(f.Names(), (QStringList{"Open the CRM", "Start the program", "Opened"}));
    // The outer wizard is hidden while the script wizard runs and shown again after.
    EXPECT_EQ(f.mShown, (QStringList{"hide", "show"}));

    // Only the exact name; none found: nothing happens.
    f.mLog.mCalls.clear();
    // File names compare exactly here: the lower-case name finds nothing, so no wizard call is
    // made.
    f.mStep->OpenScript(QStringLiteral("open crm.xml"), false);
    EXPECT_TRUE(f.mLog.mCalls.isEmpty());

    f.mShown.clear();
    // The exception from the wizard reaches the caller. Even so, the outer wizard is shown again
    // and the script keeps its old record.
    f.mLog.mThrow = true;
    EXPECT_THROW(f.mStep->OpenScript(QStringLiteral("Start app.xml"), false), std::runtime_error);
    EXPECT_EQ(f.mShown, (QStringList{"hide", "show"}));
    EXPECT_EQ(f.Names()[1], QStringLiteral("Start the program"));
}

// Through the wizard: a preset's scripts, one of them opened at once, and the wizard's own way of
// telling of an error.
TEST(WizardStepScripts, APresetOpensItsScriptThroughTheWizard) {
    // A preset file in a temporary folder: one script opened at once and primary, and one whose
    // file does not exist.
    QTemporaryDir presets;
    ASSERT_TRUE(presets.isValid());
    QFile preset(QDir(presets.path()).filePath(QStringLiteral("Scripted.xml")));
    ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
    preset.write(R"(<?xml version="1.0" encoding="utf-8"?>
<application><datasource><id>Scripted</id><type>none</type>
<script><filename>Open CRM.xml</filename><initialstate>opened</initialstate><primary>1</primary></script>
<script><filename>missing.xml</filename></script>
</datasource></application>)");
    preset.close();

    TScriptWizardLog log;
    log.mResult = Script("Opened", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    const TFakeDatasourceTypeList types;
    const TFakeScriptCatalogue catalogue;
    // The real wizard form with real steps; only the script wizard is the fake, and every preset
    // name is accepted.
    TVoxidraConfiguration2014WizardForm wizard(
        nullptr,
        std::make_unique<TWizardSteps>(
            presets.path(), [](const QString&) { return true; }, types, catalogue,
            [&log](QWidget*) { return std::make_unique<TFakeScriptWizard>(log); },
            QStringLiteral(VOX_FIXTURES "/scripts")),
        presets.path());
    QStringList errors;
    wizard.SetOnShowError([&](const QString& aText) { errors << aText; });
    wizard.CreateReplicator();
    auto* application = dynamic_cast<TWizardStepApplicationFrame*>(wizard.VisibleStepFrame());
    ASSERT_NE(application, nullptr);
    const auto items =
        application->ListView_Applications->findItems(QStringLiteral("Scripted"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    application->ListView_Applications->setCurrentItem(items.first());
    // Picking the preset and pressing Next reaches the scripts step. The "opened" script is sent
    // to the wizard right away with next=1, and its result replaces it.
    application->ListView_ApplicationsClick(items.first());
    wizard.Button_NextClick();
    auto* scripts = dynamic_cast<TWizardStepScriptsFrame*>(wizard.VisibleStepFrame());
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(errors, QStringList{"Illegal or missing script file"});
    EXPECT_TRUE(log.mCalls.contains(QStringLiteral("update Open the CRM keys=0 next=1")))
        << log.mCalls.join(u' ').toStdString();
    ASSERT_EQ(scripts->Scripts().size(), 1u);
    EXPECT_EQ(scripts->Scripts()[0].Name, QStringLiteral("Opened"));
}

// ---------------------------------------------------------------------------------------------------
// The scripts step with the program's own script wizard, as the main form wires it: the nested window
// runs modally, and the test acts in it from inside its modal run.

// Hands each script wizard that opens to the next driver in line once its modal run has begun, and
// closes it when the driver left it open, so that a failed check never leaves the test in the loop.
class TScriptWizardDriver : public QObject {
public:
    using TDrive = std::function<void(TVoxidraConfiguration2014ScriptWizardForm&)>;

    // Installed on the application so that a Show event of any script wizard form, wherever it is
    // created, reaches the filter.
    TScriptWizardDriver() { qApp->installEventFilter(this); }
    ~TScriptWizardDriver() override { qApp->removeEventFilter(this); }

    // Drives are taken first in, first out, one per script wizard that shows.
    void Then(TDrive aDrive) { mDrives.push_back(std::move(aDrive)); }
    bool AllDriven() const { return mDrives.empty(); }
    // Counts every script wizard shown, including one with no drive waiting.
    int mOpened = 0;

protected:
    // Only Show events of a script wizard form are of interest; everything else passes through
    // untouched.
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
        auto* form = aEvent->type() == QEvent::Show
                         ? qobject_cast<TVoxidraConfiguration2014ScriptWizardForm*>(aWatched)
                         : nullptr;
        if (!form)
            return false;
        ++mOpened;
        TDrive drive;
        // Without a waiting drive the form is only activated, then closed with a failure.
        if (!mDrives.empty()) {
            drive = std::move(mDrives.front());
            mDrives.pop_front();
        }
        // Guarded because the form may be gone by the time the queued call runs or after the drive
        // closes it.
        QPointer<TVoxidraConfiguration2014ScriptWizardForm> guarded(form);
        // Queued so the call runs from the form's own modal loop after the show has finished.
        // Calling the drive here would act before the window was up.
        QMetaObject::invokeMethod(
            this,
            [guarded, drive] {
                // A window manager activates the new modal window; the offscreen platform leaves that
                // to us, and typing needs it (the pages follow the caret only in the focused edit).
                if (guarded) {
                    guarded->activateWindow();
                    if (!QTest::qWaitForWindowActive(guarded))
                        ADD_FAILURE() << "the script wizard never became the active window";
                }
                if (guarded && drive)
                    drive(*guarded);
                // A form still open after its drive would keep the test inside its modal loop
                // forever. Rejecting it ends that run and lets the test go on.
                if (guarded && guarded->isVisible()) {
                    ADD_FAILURE() << "the script wizard was left open";
                    guarded->reject();
                }
            },
            Qt::QueuedConnection);
        // Returning false lets the Show event reach the form as usual.
        return false;
    }

private:
    // Drives waiting for the next script wizard to show.
    std::deque<TDrive> mDrives;
};

// Clicks the item of aList that shows aText, as the user does.
void ClickItem(QListWidget* aList, const QString& aText) {
    // Exactly one item must show the text; a failing ASSERT returns only from this helper.
    const auto items = aList->findItems(aText, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << aText.toStdString();
    // The click goes to the viewport at the item's centre, so the list's own mouse handling and
    // signals run as they would for a user.
    QTest::mouseClick(aList->viewport(), Qt::LeftButton, {}, aList->visualItemRect(items.first()).center());
}

// The identifier is the lower-cased label, so "Phone" gets "phone"; the test value is what a
// script test fills in.
TVoxidra2014CommunicationReplicatorDatasourceFieldRecord TestField(const char* aLabel, const char* aType,
                                                                   const char* aTestValue) {
    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = QString::fromUtf8(aLabel);
    field.Identifier = field.FieldLabel.toLower();
    field.FieldType = QString::fromUtf8(aType);
    field.DefaultTestValue = QString::fromUtf8(aTestValue);
    return field;
}

// The recognition wizard with its real steps and the real script wizard (the steps' default factory,
// as the main form has it), opened for a change of the scripts of an integration with a phone and a
// mail field.
class WizardScriptsThroughScriptWizard : public ::testing::Test {
protected:
    // A fresh user folder in a temporary home makes the program settings start from their built-in
    // values. The wizard uses CreateScriptWizardForm, so the real script wizard opens.
    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        // The program settings decide what a new web-page script starts with: the built-in ones here.
        UseFreshUserFolders(mHome);
        mWizard = std::make_unique<TVoxidraConfiguration2014WizardForm>(
            nullptr,
            std::make_unique<TWizardSteps>(
                mPresets.path(), [](const QString&) { return true; }, mTypes, mScripts,
                CreateScriptWizardForm),
            mPresets.path());
        // Records every text the wizard and its nested windows ask to translate, and returns it
        // unchanged.
        mWizard->SetOnTranslate([this](QObject*, const QString& aText) {
            mTranslated << aText;
            return aText;
        });
        // The catalogue: one entry for the integration's phone field, one that needs a field it lacks.
        mScripts.mFilenames = {QStringLiteral("Dial"), QStringLiteral("Company card")};
        mScripts.mAvailability = [](const QString& aFilename) {
            TScriptAvailabilityRecord record;
            record.Caption = aFilename + QStringLiteral(" script");
            record.RequiredRecognitionFields = {aFilename == u"Dial" ? QStringLiteral("phone")
                                                                     : QStringLiteral("Company")};
            return record;
        };
        // Records the script and the field count handed to a script test, and reports success.
        mWizard->SetOnTestScript([this](QObject*, const TScript& aScript, const TFields& aFields) {
            mTested.push_back(aScript);
            mTestedFieldCount = static_cast<int>(aFields.size());
            return true;
        });
        mWizard->SetCommands(&mCommands);
        // Records each question and its kind, and agrees to all of them.
        mWizard->SetOnConfirm([this](const QString& aText, TQuestionKind aKind) {
            mQuestions << aText;
            mQuestionKinds.push_back(aKind);
            return true;
        });
    }

    // A drive still queued means a script wizard the case waited for never showed.
    void TearDown() override {
        EXPECT_TRUE(mDriver.AllDriven()) << "a script wizard that was expected never opened";
    }

    // The step of a scripts-only change of an integration that has aStoredScripts scripts.
    TWizardStepScriptsFrame* OpenForScripts(int aStoredScripts) {
        // The stored integration "R7" with a phone and a mail field and aStoredScripts
        // open-application scripts named "Stored 1" onward.
        TVoxidra2014CommunicationEventReplicatorInfoRecord stored;
        InitEventReplicatorInfoRecord(stored);
        stored.ReplicatorId = QStringLiteral("R7");
        stored.DatasourceType = QStringLiteral("crm");
        stored.DatasourceFields = {TestField("Phone", "Phone number", "0201234567"),
                                   TestField("Mail", "Email", "ann@example.invalid")};
        for (int i = 0; i < aStoredScripts; ++i) {
            TScript script = Script("", eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication);
            script.Name = QStringLiteral("Stored %1").arg(i + 1);
            script.ApplicationExePath = QStringLiteral("/usr/bin/crm");
            stored.Scripts.push_back(script);
        }
        // Kept for comparison with what the step lists and what the finished change carries.
        mStored = stored.Scripts;
        // A scripts-only update opens the wizard straight on the scripts step, with OK in place of
        // Next.
        mWizard->UpdateReplicator(stored, eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts);
        mWizard->show();
        // Null when the visible step is not the scripts step; callers assert on it.
        return dynamic_cast<TWizardStepScriptsFrame*>(mWizard->VisibleStepFrame());
    }

    QTemporaryDir mHome;
    QTemporaryDir mPresets;
    TFakeDatasourceTypeList mTypes;
    TFakeScriptCatalogue mScripts;
    // Each finished record is stored in order; the return value is what the owner reports about
    // storing it.
    TFinishWith mCommands{[this](const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) {
        mFinished.push_back(aRecord);
        return mCloudAccepts;
    }};
    std::unique_ptr<TVoxidraConfiguration2014WizardForm> mWizard;
    TScriptWizardDriver mDriver;
    QStringList mTranslated;
    QStringList mQuestions;
    std::vector<TQuestionKind> mQuestionKinds;
    std::vector<TScript> mTested;
    int mTestedFieldCount = -1;
    std::vector<TVoxidra2014CommunicationCommandReplicatorInfoRecord> mFinished;
    // Whether the owner reports the record as stored.
    bool mCloudAccepts = true;
    std::vector<TScript> mStored;
};

TEST_F(WizardScriptsThroughScriptWizard,
       AWebPageScriptMadeAndChangedInTheScriptWizardReachesTheFinishedChange) {
    // Three stored scripts plus the one made here reach the limit of four.
    TWizardStepScriptsFrame* step = OpenForScripts(3);
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(mWizard->Button_Next->text(), QStringLiteral("OK"));
    // The settings' search address ends in "q=", so the phone token follows it directly.
    const QString search = TProgramSettings().mWebSearchAddress;
    // "$(...)" marks a recognition field and "#(...)" a call field.
    const QString address = search + QStringLiteral("$(Phone)&name=#(Caller name)");

    mDriver.Then([&](TVoxidraConfiguration2014ScriptWizardForm& aForm) {
        // Above the recognition wizard, which stays on show for an added script.
        EXPECT_EQ(aForm.parentWidget(), mWizard.get());
        EXPECT_TRUE(aForm.isModal());
        EXPECT_TRUE(mWizard->isVisible());
        EXPECT_EQ(aForm.windowTitle(), QStringLiteral("Application pop-up installation"));
        EXPECT_EQ(aForm.Button_Cancel->text(), QStringLiteral("Cancel"));
        auto* type = dynamic_cast<TWizardStepScriptTypeFrame*>(aForm.VisibleStepFrame());
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->Label_Header->text(), QStringLiteral("Add a new script"));
        EXPECT_TRUE(aForm.Button_Next->isHidden());
        // The catalogue came through the step and the wizard: only what the fields allow is offered.
        ASSERT_EQ(type->ComboBox_ExistingScript->count(), 1);
        EXPECT_EQ(type->ComboBox_ExistingScript->itemText(0), QStringLiteral("Dial script"));
        EXPECT_EQ(type->ComboBox_ExistingScript->currentIndex(), -1);

        EXPECT_EQ(type->Button_OpenWebpage->text(), QStringLiteral("Open a webpage"));
        type->Button_OpenWebpage->click();
        auto* web = dynamic_cast<TWizardStepScriptOpenWebpageFrame*>(aForm.VisibleStepFrame());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->Label_Header->text(), QStringLiteral("Enter the webpage you want to open"));
        EXPECT_EQ(web->Label_RecognitionFields->text(),
                  QStringLiteral("Click on a recognition field to add it to the webpage"));
        EXPECT_EQ(web->Label_CallFields->text(),
                  QStringLiteral("Click on a call field to add it to the webpage"));
        // Broken at the page's margin, the caption's words are the same.
        EXPECT_EQ(web->CheckBox_AutoExecute->text().replace(u'\n', u' '),
                  QStringLiteral(
                      "Automatically execute this action when the phone number has a single match in this CRM"
                      " (may require a client update)"));
        EXPECT_EQ(aForm.Button_Next->text(), QStringLiteral("Finish"));
        EXPECT_FALSE(aForm.Button_TestScript->isHidden());
        EXPECT_EQ(web->Edit_ScriptName->text(), QStringLiteral("My Custom Script"));
        EXPECT_EQ(web->Edit_Link->text(), search);
        ASSERT_TRUE(search.endsWith(QStringLiteral("q=")));
        EXPECT_EQ(web->ListBox_RecognitionFields->count(), 2);
        EXPECT_EQ(web->ListBox_CallFields->count(), 9);

        // Typing into the edits through key events needs the form active, which the driver ensures
        // before calling this drive.
        web->Edit_ScriptName->clear();
        QTest::keyClicks(web->Edit_ScriptName, QStringLiteral("Look up caller"));
        // Inserted at the caret, which sits at the end of the search address, so the link grows in
        // order into the expected address.
        ClickItem(web->ListBox_RecognitionFields, QStringLiteral("Phone"));
        QTest::keyClicks(web->Edit_Link, QStringLiteral("&name="));
        ClickItem(web->ListBox_CallFields, QStringLiteral("Caller name"));
        EXPECT_EQ(web->Edit_Link->text(), address);
        web->CheckBox_AutoExecute->click();

        // A test goes out through the recognition wizard, which adds the fields' test values.
        aForm.Button_TestScript->click();
        EXPECT_EQ(aForm.Label_TestScriptResult->text(), QStringLiteral("Script executed successfully"));
        aForm.Button_Next->click();
        EXPECT_EQ(aForm.result(), QDialog::Accepted);
    });
    // Returns only after the script wizard's modal run has ended.
    step->Button_AddScript->click();
    EXPECT_EQ(mDriver.mOpened, 1);
    ASSERT_EQ(mTested.size(), 1u);
    EXPECT_EQ(mTested[0].WebPage, address);
    EXPECT_EQ(mTestedFieldCount, 2);
    ASSERT_EQ(mTested[0].RecognitionFields.size(), 2u);
    // The script under test carries the Phone field with its default test value.
    EXPECT_EQ(mTested[0].RecognitionFields[0].Identifier, QStringLiteral("Phone"));
    EXPECT_EQ(VariantValueToText(mTested[0].RecognitionFields[0].Value), QStringLiteral("0201234567"));
    // The nested window's texts were translated by the recognition wizard's owner.
    for (const char* text :
         {"Application pop-up installation", "Enter the webpage you want to open", "Finish"})
        EXPECT_TRUE(mTranslated.contains(QString::fromUtf8(text))) << text;

    // The step lists it as the fourth, and a fifth is refused without opening the script wizard.
    ASSERT_EQ(step->Scripts().size(), 4u);
    EXPECT_EQ(step->ScriptButton(3)->text(), QStringLiteral("Look up caller"));
    EXPECT_EQ(step->ScriptButton(3)->property("ImageIndex").toInt(), 0);
    EXPECT_EQ(step->Label_Subheader->text(),
              QStringLiteral("You can add one or more scripts. Click OK when finished."));
    // At four scripts the button is disabled, and a direct call to its handler opens no wizard
    // either.
    EXPECT_FALSE(step->Button_AddScript->isEnabled());
    step->Button_AddScriptClick();
    EXPECT_EQ(mDriver.mOpened, 1);
    EXPECT_EQ(step->Scripts().size(), 4u);

    // A click on it opens it again on its own page, as it was made; Finish replaces it in place.
    mDriver.Then([&](TVoxidraConfiguration2014ScriptWizardForm& aForm) {
        auto* web = dynamic_cast<TWizardStepScriptOpenWebpageFrame*>(aForm.VisibleStepFrame());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(aForm.StepFrames().size(), 1u);
        EXPECT_TRUE(aForm.Button_Back->isHidden());
        EXPECT_EQ(aForm.Button_Next->text(), QStringLiteral("Finish"));
        EXPECT_EQ(web->Edit_ScriptName->text(), QStringLiteral("Look up caller"));
        EXPECT_EQ(web->Edit_Link->text(), address);
        EXPECT_TRUE(web->CheckBox_AutoExecute->isChecked());
        // The page opens with the keyboard in its first box, the name selected: the user goes to
        // its end to add to it.
        EXPECT_EQ(QApplication::focusWidget(), web->Edit_ScriptName);
        QTest::keyClick(web->Edit_ScriptName, Qt::Key_End);
        QTest::keyClicks(web->Edit_ScriptName, QStringLiteral(" by phone"));
        aForm.Button_Next->click();
    });
    step->ScriptButton(3)->click();
    EXPECT_EQ(mDriver.mOpened, 2);
    ASSERT_EQ(step->Scripts().size(), 4u);
    EXPECT_EQ(step->ScriptButton(3)->text(), QStringLiteral("Look up caller by phone"));
    // The stored scripts keep their places; only the clicked one changed.
    EXPECT_EQ(step->Scripts()[2].Name, QStringLiteral("Stored 3"));

    // OK hands the integration on with the stored scripts and the new one at the end.
    const TDateTime before = DateTimeFromQDateTime(QDateTime::currentDateTimeUtc());
    mWizard->Button_Next->click();
    ASSERT_EQ(mFinished.size(), 1u);
    const auto& finished = mFinished[0];
    EXPECT_EQ(finished.ReplicatorId, QStringLiteral("R7"));
    EXPECT_EQ(finished.UpdateType, eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts);
    ASSERT_EQ(finished.Scripts.size(), 4u);
    for (size_t i = 0; i < mStored.size(); ++i)
        EXPECT_TRUE(ReplicatorScriptRecordsEqual(finished.Scripts[i], mStored[i])) << i;
    const TScript& made = finished.Scripts[3];
    // The test values used during the script test are not kept in the stored script.
    EXPECT_TRUE(made.RecognitionFields.empty()) << "test values never leave the wizard";
    EXPECT_GT(made.LastModified, before - 1.0 / 24 / 60);
    EXPECT_LE(made.LastModified, before);
    // What the cloud is sent for the script.
    const QString json = ReplicatorScriptToJsonText(made);
    const QString expected =
        QStringLiteral(R"({"Name":"Look up caller by phone","ScriptType":"OpenWebPage","Primary":false,)"
                       R"("CSDParams":{},"WebPage":")") +
        QString(address).replace(u'/', QStringLiteral("\\/")) +
        QStringLiteral(R"(","Keystrokes":[],"RecognitionFields":{},"CallFields":{},)"
                       R"("AutoExecute":true,"LastModified":)");
    EXPECT_TRUE(json.startsWith(expected)) << json.toStdString() << "\n" << expected.toStdString();
    // The phone field is always sent; the mail field, which no script uses, is marked unused.
    ASSERT_EQ(finished.DatasourceFields.size(), 2u);
    EXPECT_FALSE(finished.DatasourceFields[0].Disabled);
    // The mail field is marked unused because no script refers to it.
    EXPECT_TRUE(finished.DatasourceFields[1].Disabled);
    // Nothing was asked on the way to OK.
    EXPECT_TRUE(mQuestions.isEmpty());
}

// A call field typed in the recognition-field form got the green check when the script was made, and the
// problem mark only when the step was shown again.
TEST_F(WizardScriptsThroughScriptWizard, ACallFieldTypedAsARecognitionFieldIsMarkedWhenTheScriptIsMade) {
    // Starts with no stored scripts, so the new script is the only button.
    TWizardStepScriptsFrame* step = OpenForScripts(0);
    ASSERT_NE(step, nullptr);
    mDriver.Then([&](TVoxidraConfiguration2014ScriptWizardForm& aForm) {
        auto* type = dynamic_cast<TWizardStepScriptTypeFrame*>(aForm.VisibleStepFrame());
        ASSERT_NE(type, nullptr);
        type->Button_OpenWebpage->click();
        auto* web = dynamic_cast<TWizardStepScriptOpenWebpageFrame*>(aForm.VisibleStepFrame());
        ASSERT_NE(web, nullptr);
        // A call field's name written in recognition-field form; the wizard accepts it when the
        // script is made.
        web->Edit_Link->setText(QStringLiteral("https://crm.example/?q=$(Caller number)"));
        aForm.Button_Next->click();
        EXPECT_EQ(aForm.result(), QDialog::Accepted);
    });
    step->Button_AddScript->click();
    ASSERT_EQ(step->Scripts().size(), 1u);
    ASSERT_NE(step->ScriptButton(0), nullptr);
    // The step then marks it with image 1 and the unknown-field text.
    EXPECT_EQ(step->ScriptButton(0)->property("ImageIndex").toInt(), 1);
    EXPECT_EQ(step->ScriptButton(0)->toolTip(),
              QStringLiteral("Unknown recognition field in webpage: Caller number"));
    // Hidden so the wizard does not stay on show after the case.
    mWizard->hide();
}

// The wizard's own confirmation used to replace the step's: "delete this script?" came with the
// question icon and Yes as default, so Enter deleted a script for good.
TEST_F(WizardScriptsThroughScriptWizard, DeletingAScriptAsksWithAWarningAndNoAsTheDefault) {
    TWizardStepScriptsFrame* step = OpenForScripts(2);
    ASSERT_NE(step, nullptr);
    // Through the wizard's own question, as the user meets it.
    mWizard->SetOnConfirm({});
    struct TAsked {
        QMessageBox::Icon mIcon = QMessageBox::NoIcon;
        bool mNoIsDefault = false;
        QString mText;
    };
    // Schedules an answer that runs inside the message box's modal loop. It records the box's
    // icon, whether No is the default and the text, then presses Return or clicks Yes.
    auto answerWith = [](TAsked& aAsked, int aKey) {
        // The box is modal: it is answered from inside its own loop.
        QTimer::singleShot(0, [&aAsked, aKey] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "no question was asked";
            aAsked.mIcon = box->icon();
            aAsked.mNoIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            aAsked.mText = box->text();
            if (aKey == Qt::Key_Return)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(QMessageBox::Yes)->click();
        });
    };
    TAsked byEnter;
    answerWith(byEnter, Qt::Key_Return);
    step->ScriptDeleteButton(0)->click();
    // Return pressed the default button, and the default is No, so the script stays.
    EXPECT_EQ(byEnter.mIcon, QMessageBox::Warning);
    EXPECT_TRUE(byEnter.mNoIsDefault);
    EXPECT_EQ(byEnter.mText,
              QStringLiteral("Are you sure you want to delete this script? This action cannot be reversed."));
    EXPECT_EQ(step->Scripts().size(), 2u) << "Enter keeps the script";

    TAsked byYes;
    answerWith(byYes, 0);
    // Yes removes the first script, leaving "Stored 2".
    step->ScriptDeleteButton(0)->click();
    ASSERT_EQ(step->Scripts().size(), 1u);
    EXPECT_EQ(step->Scripts()[0].Name, QStringLiteral("Stored 2"));

    // An owner that asks itself is told that the question destroys.
    mWizard->SetOnConfirm([this](const QString& aText, TQuestionKind aKind) {
        mQuestions << aText;
        mQuestionKinds.push_back(aKind);
        return false;
    });
    step->ScriptDeleteButton(0)->click();
    ASSERT_EQ(mQuestionKinds.size(), 1u);
    EXPECT_EQ(mQuestionKinds[0], TQuestionKind::eDestructive);
    mWizard->hide();
}

// Cancelling a script wizard with typed changes leaves the step and the outer wizard as they were.
TEST_F(WizardScriptsThroughScriptWizard, CancellingTheScriptWizardLeavesTheStepAsItWas) {
    TWizardStepScriptsFrame* step = OpenForScripts(1);
    ASSERT_NE(step, nullptr);
    mDriver.Then([&](TVoxidraConfiguration2014ScriptWizardForm& aForm) {
        auto* type = dynamic_cast<TWizardStepScriptTypeFrame*>(aForm.VisibleStepFrame());
        ASSERT_NE(type, nullptr);
        type->Button_OpenWebpage->click();
        auto* web = dynamic_cast<TWizardStepScriptOpenWebpageFrame*>(aForm.VisibleStepFrame());
        ASSERT_NE(web, nullptr);
        // Appended to the default name; both edits are thrown away by the cancel.
        QTest::keyClicks(web->Edit_ScriptName, QStringLiteral(" never kept"));
        ClickItem(web->ListBox_RecognitionFields, QStringLiteral("Mail"));
        aForm.Button_Cancel->click();
        EXPECT_EQ(aForm.result(), QDialog::Rejected);
    });
    step->Button_AddScript->click();
    EXPECT_EQ(mDriver.mOpened, 1);
    EXPECT_TRUE(ReplicatorScriptArraysEqual(step->Scripts(), mStored));
    // No second button exists, so the step returns null for an index past its scripts.
    EXPECT_EQ(step->ScriptButton(1), nullptr);
    // One stored script is below the limit, so adding stays possible.
    EXPECT_TRUE(step->Button_AddScript->isEnabled());
    EXPECT_TRUE(mWizard->isVisible());

    // Nothing changed, so closing asks nothing; and the next script wizard starts afresh.
    mDriver.Then([&](TVoxidraConfiguration2014ScriptWizardForm& aForm) {
        EXPECT_EQ(aForm.StepFrames().size(), 1u);
        EXPECT_NE(dynamic_cast<TWizardStepScriptTypeFrame*>(aForm.VisibleStepFrame()), nullptr);
        aForm.Button_Cancel->click();
    });
    step->Button_AddScript->click();
    EXPECT_EQ(mDriver.mOpened, 2);
    // Rejecting after no change asks no question and finishes nothing.
    mWizard->reject();
    EXPECT_TRUE(mQuestions.isEmpty());
    EXPECT_FALSE(mWizard->isVisible());
    EXPECT_TRUE(mFinished.empty());
}

} // namespace
