// The scripts step and the problem text of a script.

#include "Unit_ScriptProblemText.h"
#include "Unit_VoxidraConfiguration2014WizardForm.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepScriptsFrame.h"
#include "Unit_WizardSteps.h"

#include "records/Unit_IdentifierValueRecord.h"

#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using TScript = TVoxidra2014CommunicationReplicatorScriptRecord;
using TFields = TVoxidra2014CommunicationReplicatorDatasourceFieldArray;

TFields Fields(const QStringList& aLabels) {
    TFields fields;
    for (const QString& label : aLabels) {
        TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
        field.FieldLabel = label;
        fields.push_back(field);
    }
    return fields;
}

TScript Script(const char* aName, TVoxidra2014CommunicationReplicatorScriptTypeEnum aType) {
    TScript script;
    InitReplicatorScriptRecord(script);
    script.Name = QString::fromUtf8(aName);
    script.ScriptType = aType;
    return script;
}

TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord Key(const char* aExtra) {
    TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord key;
    key.VirtualKey = kKeystrokeRecognitionFieldText;
    key.ExtraValue = QString::fromUtf8(aExtra);
    return key;
}

TEST(ScriptProblemText, FirstUnknownTokenWhereTheKindUsesItThenInTheKeys) {
    const TFields fields = Fields({"Phone", "Name"});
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
    for (const auto& c : cases)
        EXPECT_EQ(ScriptProblemText(*c.mScript, fields, translate), QString::fromUtf8(c.mProblem))
            << c.mScript->Name.toStdString();
    EXPECT_EQ(ScriptProblemText(page, fields, [](const QString& aText) { return QStringLiteral("nl ") + aText; }),
              QStringLiteral("nl Unknown recognition field in webpage: Company"));
}

// A script wizard that records what it was asked and answers as told.
struct TScriptWizardLog {
    QStringList mCalls;
    bool mFinish = true;
    bool mThrow = false;
    TScript mResult;
};

class TFakeScriptWizard : public IScriptWizardPort {
public:
    explicit TFakeScriptWizard(TScriptWizardLog& aLog)
        : mLog(aLog) {}
    void ApplyStaticLanguage() override { mLog.mCalls << QStringLiteral("language"); }
    bool CreateScript() override { return false; }
    bool CreateScript(const TFields& aFields, const TVoxidra2014CommunicationIdentifierValueRecordArray&) override {
        mLog.mCalls << QStringLiteral("create %1 %2").arg(aFields.size()).arg(mTranslateEvent ? "wired" : "unwired");
        return mLog.mFinish;
    }
    bool UpdateScript(const TFields&, const TVoxidra2014CommunicationIdentifierValueRecordArray&, const TScript& aScript,
                      bool aSkipToKeys) override {
        mLog.mCalls << QStringLiteral("update %1 keys=%2 next=%3").arg(aScript.Name).arg(aSkipToKeys).arg(AlwaysNext());
        if (mLog.mThrow)
            throw std::runtime_error("broken");
        return mLog.mFinish;
    }
    TScript GetScriptRecord() const override { return mLog.mResult; }

private:
    TScriptWizardLog& mLog;
};

struct TScriptsFixture {
    TScriptWizardLog mLog;
    QStringList mErrors;
    QStringList mShown;
    bool mConfirm = true;
    int mStateChanges = 0;
    std::unique_ptr<TWizardStepScriptsFrame> mStep;

    void Make(const TWizardPresetScripts& aPreset = {}, bool aSingle = false) {
        mStep = std::make_unique<TWizardStepScriptsFrame>(
            nullptr, aPreset, Fields({"Phone"}), TVoxidra2014CommunicationIdentifierValueRecordArray{},
            QStringLiteral("Acme"), aSingle,
            [this](QWidget*) { return std::make_unique<TFakeScriptWizard>(mLog); },
            QStringLiteral(VOX_FIXTURES "/scripts"));
        mStep->SetOnShowError([this](const QString& aText) { mErrors << aText; });
        mStep->SetOnConfirm([this](const QString&) { return mConfirm; });
        mStep->SetOnShowWizardForm([this](QObject*, bool aShow) { mShown << (aShow ? "show" : "hide"); });
        mStep->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mStep->SetOnTranslate([](QObject*, const QString& aText) { return aText; });
        mStep->Initialize();
    }
    QStringList Names() const {
        QStringList names;
        for (const auto& script : mStep->Scripts())
            names << script.Name;
        return names;
    }
};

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
    EXPECT_EQ(scripts[0].XmlApplication, QStringLiteral("Acme"));
    // Hints: the subheader, the problem, and a disabled script says so.
    EXPECT_EQ(f.mStep->ScriptButton(0)->toolTip(), QStringLiteral("Shows the caller in the CRM"));
    EXPECT_EQ(f.mStep->ScriptButton(0)->property("ImageIndex").toInt(), 0);
    EXPECT_EQ(f.mStep->ScriptButton(2)->toolTip(),
              QStringLiteral("Unknown recognition field in application arguments: Customer"));
    EXPECT_EQ(f.mStep->ScriptButton(2)->property("ImageIndex").toInt(), 1);
    EXPECT_EQ(f.mStep->ScriptButton(2)->objectName(), QStringLiteral("Script2"));
    EXPECT_EQ(f.mStep->ScriptDeleteButton(2)->geometry(), QRect(734 - 23, 2 * 58 + 22, 16, 16));
    EXPECT_EQ(f.mStep->ScriptDeleteButton(2)->toolTip(), QStringLiteral("Remove this script"));
    // Read once: showing the step again reads nothing more.
    f.mStep->Initialize();
    EXPECT_EQ(f.mStep->Scripts().size(), 3u);
}

TEST(WizardStepScripts, AtMostFourAndAPresetMayListMore) {
    TScriptsFixture f;
    f.Make({{"Open CRM.xml", "Open CRM.xml", "Open CRM.xml"}, {}, {}});
    EXPECT_TRUE(f.mStep->Button_AddScript->isEnabled());
    f.mLog.mResult = Script("Mine", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    f.mStep->Button_AddScript->click();
    EXPECT_EQ(f.mLog.mCalls, (QStringList{"language", "create 1 wired"}));
    EXPECT_EQ(f.Names().last(), QStringLiteral("Mine"));
    EXPECT_FALSE(f.mStep->Button_AddScript->isEnabled());
    f.mStep->Button_AddScriptClick();
    EXPECT_EQ(f.mStep->Scripts().size(), 4u);

    TScriptsFixture many;
    many.Make({{"Open CRM.xml", "Open CRM.xml", "Open CRM.xml", "Open CRM.xml", "Start app.xml"}, {}, {}});
    EXPECT_EQ(many.mStep->Scripts().size(), 5u);
    EXPECT_FALSE(many.mStep->Button_AddScript->isEnabled());
}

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
    EXPECT_TRUE(f.mLog.mCalls.contains(QStringLiteral("update Open the CRM keys=0 next=0")));
    EXPECT_TRUE(f.mShown.isEmpty()) << "a change from the list keeps the wizard window";
}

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

TEST(WizardStepScripts, SkipOnlyWithoutScriptsAndNeverInAChangeOfTheScriptsAlone) {
    TScriptsFixture f;
    f.Make();
    EXPECT_FALSE(f.mStep->Button_Skip->isHidden());
    EXPECT_FALSE(f.mStep->ReadyToProceed());
    EXPECT_EQ(f.mStep->Label_Subheader->text(), QStringLiteral("You can add one or more scripts."));
    f.mStep->SetScripts({Script("One", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage)});
    EXPECT_TRUE(f.mStep->Button_Skip->isHidden());
    EXPECT_TRUE(f.mStep->ReadyToProceed());
    EXPECT_EQ(f.mStep->Label_Subheader->text(), QStringLiteral("You can add one or more scripts. Click Next when finished."));

    TScriptsFixture single;
    single.Make({}, true);
    EXPECT_TRUE(single.mStep->Button_Skip->isHidden());
    EXPECT_TRUE(single.mStep->ReadyToProceed());
    EXPECT_EQ(single.mStep->Label_Subheader->text(), QStringLiteral("You can add one or more scripts. Click OK when finished."));
    single.mStep->SetPageSubHeader(QStringLiteral("Own text"));
    EXPECT_EQ(single.mStep->Label_Subheader->text(), QStringLiteral("Own text"));
}

TEST(WizardStepScripts, OpenScriptTakesTheLastOfThatFileAndShowsTheWizardAgainWhateverHappens) {
    TScriptsFixture f;
    f.Make({{"Open CRM.xml", "Start app.xml", "Open CRM.xml"}, {}, {}});
    auto scripts = f.mStep->Scripts();
    scripts[2].Name = QStringLiteral("Last");
    f.mStep->SetScripts(scripts);
    f.mLog.mResult = Script("Opened", eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    f.mStep->OpenScript(QStringLiteral("Open CRM.xml"), true);
    EXPECT_TRUE(f.mLog.mCalls.contains(QStringLiteral("update Last keys=1 next=1")));
    EXPECT_EQ(f.Names(), (QStringList{"Open the CRM", "Start the program", "Opened"}));
    EXPECT_EQ(f.mShown, (QStringList{"hide", "show"}));

    // Only the exact name; none found: nothing happens.
    f.mLog.mCalls.clear();
    f.mStep->OpenScript(QStringLiteral("open crm.xml"), false);
    EXPECT_TRUE(f.mLog.mCalls.isEmpty());

    f.mShown.clear();
    f.mLog.mThrow = true;
    EXPECT_THROW(f.mStep->OpenScript(QStringLiteral("Start app.xml"), false), std::runtime_error);
    EXPECT_EQ(f.mShown, (QStringList{"hide", "show"}));
    EXPECT_EQ(f.Names()[1], QStringLiteral("Start the program"));
}

// Through the wizard: a preset's scripts, one of them opened at once, and the wizard's own way of
// telling of an error.
TEST(WizardStepScripts, APresetOpensItsScriptThroughTheWizard) {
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
    TVoxidraConfiguration2014WizardForm wizard(
        nullptr,
        std::make_unique<TWizardSteps>(
            presets.path(), [](const QString&) { return true; },
            [&log](QWidget*) { return std::make_unique<TFakeScriptWizard>(log); }, QStringLiteral(VOX_FIXTURES "/scripts")),
        presets.path());
    QStringList errors;
    wizard.SetOnShowError([&](const QString& aText) { errors << aText; });
    wizard.CreateReplicator();
    auto* application = dynamic_cast<TWizardStepApplicationFrame*>(wizard.VisibleStepFrame());
    ASSERT_NE(application, nullptr);
    const auto items = application->ListView_Applications->findItems(QStringLiteral("Scripted"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    application->ListView_Applications->setCurrentItem(items.first());
    application->ListView_ApplicationsClick(items.first());
    wizard.Button_NextClick();
    auto* scripts = dynamic_cast<TWizardStepScriptsFrame*>(wizard.VisibleStepFrame());
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(errors, QStringList{"Illegal or missing script file"});
    EXPECT_TRUE(log.mCalls.contains(QStringLiteral("update Open the CRM keys=0 next=1"))) << log.mCalls.join(u' ').toStdString();
    ASSERT_EQ(scripts->Scripts().size(), 1u);
    EXPECT_EQ(scripts->Scripts()[0].Name, QStringLiteral("Opened"));
}

} // namespace
