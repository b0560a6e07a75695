/*
 * Drives the configuration wizard form through whole runs, using a step factory whose steps log to
 * a shared TStepLog when they are made and when they are shown. The fixture makes settings pages
 * through the type list's mCreatePage hook and keeps them in mPages. It also wires the form's
 * callbacks to lists of started types, requests, questions and errors, while TFinishWith keeps
 * each submitted record and answers with mCloudAccepts. Tests press Next and Back, edit the steps'
 * public members between presses, and then check which steps were made, shown, kept or deleted and
 * what record reached the finish command.
 */
#include "FakeDatasourceTypes.h"
#include "FinishWith.h"
#include "QtPrinters.h"
#include "Unit_VirtualColumnConfigurationForm.h"
#include "Unit_VoxidraConfiguration2014WizardForm.h"
#include "Unit_WizardIconButton.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"
#include "Unit_WizardStepFrame.h"
#include "WizardTestFolder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// What the fake steps saw: the kinds made, in order, and the kinds shown, in order.
struct TStepLog {
    // Filled by the constructors, so a step that is made but never shown still appears here.
    QStringList mCreated;
    // Filled by InitializeFocus, the call the form makes on a step it brings up; the Back walks
    // are read from this list too.
    QStringList mShown;
};

// The step's name as ConfigurationStepName gives it, such as "datasourcesettings"; the case tables
// and VisibleKind compare against these names.
QString Kind(TVoxidra2014ConfigurationStepEnum aStep) {
    return ConfigurationStepName(aStep);
}

// Base of every step the factory makes. It reports its kind, answers readiness from mReady, keeps
// the headers it is given and logs each answer it receives. Next, Changed and Test expose the
// frame's protected CommandNext, StateChanged and TestScript, so a test can act as the step itself
// would.
class TFakeStep : public TWizardStepFrame {
public:
    TFakeStep(QWidget* aParent, TVoxidra2014ConfigurationStepEnum aKind, TStepLog& aLog)
        : TWizardStepFrame(aParent)
        , mKind(aKind)
        , mLog(aLog) {
        // Logged in the constructor, so the order of mCreated is the order in which the factory
        // was asked for steps.
        mLog.mCreated << Kind(aKind);
    }
    TVoxidra2014ConfigurationStepEnum GetStepType() const override { return mKind; }
    void InitializeFocus() override { mLog.mShown << Kind(mKind); }
    bool GetReadyToProceed() const override { return mReady; }
    void SetPageHeader(const QString& aText) override { mHeader = aText; }
    void SetPageSubHeader(const QString& aText) override { mSubHeader = aText; }
    // Only the failure text is logged; tests count entries to see whether an answer arrived and
    // how often.
    void DatasourceRequestDataResponse(const QString& aFail, const TJsonValue*) override {
        mAnswers << aFail;
    }
    void DatasourceRequestInfoResponse(const QString& aFail, const TJsonValue*) override {
        // The prefix tells information answers apart from data answers in the same list.
        mAnswers << QStringLiteral("info ") + aFail;
    }
    void Next(bool aFlag = false) { CommandNext(aFlag); }
    void Changed() { StateChanged(); }
    // The script is tested with an empty second argument; the result is what the form's
    // test-script callback answers.
    bool Test(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
        return TestScript(aScript, {});
    }

    TVoxidra2014ConfigurationStepEnum mKind;
    TStepLog& mLog;
    // Read by GetReadyToProceed; a test flips it and calls Changed to see whether Next follows.
    bool mReady = true;
    QString mHeader;
    QString mSubHeader;
    QStringList mAnswers;
};

// The application step: mSelected is the preset named, and it is left empty for a custom
// configuration.
class TFakeApplicationStep : public TFakeStep, public IWizardApplicationStep {
public:
    TFakeApplicationStep(QWidget* aParent, TStepLog& aLog)
        : TFakeStep(aParent, eVoxidra2014ConfigurationStepApplication, aLog) {}
    QString SelectedApplication() const override { return mSelected; }
    QString mSelected;
};

class TFakeApplicationDatasourceStep : public TFakeStep, public IWizardApplicationDatasourceStep {
public:
    TFakeApplicationDatasourceStep(QWidget* aParent, TStepLog& aLog)
        : TFakeStep(aParent, eVoxidra2014ConfigurationStepApplicationDatasource, aLog) {}
    // After the base initialisation, the preset's first data source becomes the choice; a test may
    // overwrite mId before pressing Next, as it does with "Source 2".
    void Initialize() override {
        TFakeStep::Initialize();
        mId = GetApplicationDatasourceId(0);
    }
    QString DatasourceId() const override { return mId; }
    QString mId;
};

class TFakeTypeStep : public TFakeStep, public IWizardDatasourceTypeStep {
public:
    TFakeTypeStep(QWidget* aParent, TStepLog& aLog)
        : TFakeStep(aParent, eVoxidra2014ConfigurationStepDatasourceType, aLog) {}
    QString SelectedDatasourceType() const override { return mSelected; }
    // "crm" by default, a synchronised type with a settings page, so the custom order runs every
    // step.
    QString mSelected = QStringLiteral("crm");
};

// Hands back mFields as they stand, and keeps the area- and country-code callbacks the form
// installs, so a test can call them and see which codes the form would supply.
class TFakeFieldsStep : public TFakeStep, public IWizardDatasourceFieldsStep {
public:
    TFakeFieldsStep(QWidget* aParent, TStepLog& aLog,
                    TVoxidra2014CommunicationReplicatorDatasourceFieldArray aFields, QString aIdentifier)
        : TFakeStep(aParent, eVoxidra2014ConfigurationStepDatasourceFields, aLog)
        , mFields(std::move(aFields))
        , mIdentifier(std::move(aIdentifier)) {}
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray DatasourceFields() const override {
        return mFields;
    }
    void
    SetDatasourceFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) override {
        mFields = aFields;
    }
    QString DatasourceIdentifier() const override { return mIdentifier; }
    bool FieldsOK() override { return mOK; }
    void SetOnGetAreaCode(TGetStringEvent aEvent) override { mAreaCode = std::move(aEvent); }
    void SetOnGetCountryCode(TGetStringEvent aEvent) override { mCountryCode = std::move(aEvent); }
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mFields;
    QString mIdentifier;
    bool mOK = true;
    TGetStringEvent mAreaCode;
    TGetStringEvent mCountryCode;
};

// Defaults of "day", "20" and "31". FixCloudSync also sets mCloudFixed, so a test can see whether
// the form pinned the cloud choice instead of offering it.
class TFakeOptionsStep : public TFakeStep, public IWizardDatasourceOptionsStep {
public:
    TFakeOptionsStep(QWidget* aParent, TStepLog& aLog)
        : TFakeStep(aParent, eVoxidra2014ConfigurationStepDatasourceOptions, aLog) {}
    QString Synchronization() const override { return mSync; }
    void SetSynchronization(const QString& a) override { mSync = a; }
    bool CloudSync() const override { return mCloud; }
    void SetCloudSync(bool a) override { mCloud = a; }
    void FixCloudSync(bool a) override {
        mCloud = a;
        mCloudFixed = true;
    }
    QString AreaCode() const override { return mArea; }
    void SetAreaCode(const QString& a) override { mArea = a; }
    QString CountryCode() const override { return mCountry; }
    void SetCountryCode(const QString& a) override { mCountry = a; }
    QString mSync = QStringLiteral("day");
    bool mCloud = false;
    bool mCloudFixed = false;
    QString mArea = QStringLiteral("20");
    QString mCountry = QStringLiteral("31");
};

class TFakeNotificationStep : public TFakeStep, public IWizardClientNotificationStep {
public:
    TFakeNotificationStep(QWidget* aParent, TStepLog& aLog)
        : TFakeStep(aParent, eVoxidra2014ConfigurationStepClientNotification, aLog) {}
    TVoxidra2014CommunicationNotificationTemplateRecord NotificationTemplate() const override {
        return mTemplate;
    }
    void SetNotificationTemplate(const TVoxidra2014CommunicationNotificationTemplateRecord& a) override {
        mTemplate = a;
    }
    // Keeps the labels the form reports as taken out.
    void ShowFieldsTakenOut(const QStringList& aLabels) override { mTakenOut = aLabels; }
    TVoxidra2014CommunicationNotificationTemplateRecord mTemplate;
    QStringList mTakenOut;
};

class TFakeScriptsStep : public TFakeStep, public IWizardScriptsStep {
public:
    TFakeScriptsStep(QWidget* aParent, TStepLog& aLog, TWizardPresetScripts aPreset, QString aXmlApplication)
        : TFakeStep(aParent, eVoxidra2014ConfigurationStepScripts, aLog)
        , mPreset(std::move(aPreset))
        , mXmlApplication(std::move(aXmlApplication)) {}
    TVoxidra2014CommunicationReplicatorScriptArray Scripts() const override { return mScripts; }
    void SetScripts(const TVoxidra2014CommunicationReplicatorScriptArray& a) override { mScripts = a; }
    // Logs each opened script by its file name, with "+keys" appended when aKeys is set.
    void OpenScript(const QString& aFile, bool aKeys) override { mOpened << aFile + (aKeys ? "+keys" : ""); }
    void ShowFieldsTakenOut(const QStringList& aLabels) override { mTakenOut = aLabels; }
    TVoxidra2014CommunicationReplicatorScriptArray mScripts;
    QStringList mTakenOut;
    TWizardPresetScripts mPreset;
    QString mXmlApplication;
    QStringList mOpened;
};

// Joins the name, the summary text and the script count with " | ", so one string such as "one |
// from crm | 0" shows all three.
class TFakeSummaryStep : public TFakeStep, public IWizardSummaryStep {
public:
    TFakeSummaryStep(QWidget* aParent, TStepLog& aLog)
        : TFakeStep(aParent, eVoxidra2014ConfigurationStepFinish, aLog) {}
    void ShowSummary(const QString& aName, const QString& aSummary,
                     const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) override {
        mSummary = aName + QStringLiteral(" | ") + aSummary + QStringLiteral(" | ") +
                   QString::number(aScripts.size());
    }
    QString mSummary;
};

// A settings page whose test read the test scripts: FinishConfiguration answers mFinish.
class TFakeSettingsPage : public TWizardStepDataSourceSettingsFrame {
public:
    // The data source type serves as both the type and the identifier arguments. The page logs
    // itself under the settings kind because it comes from mCreatePage rather than from the step
    // factory.
    TFakeSettingsPage(QWidget* aOwner, const QString& aType, TStepLog& aLog)
        : TWizardStepDataSourceSettingsFrame(aOwner, aType, aType)
        , mLog(aLog) {
        mLog.mCreated << Kind(eVoxidra2014ConfigurationStepDatasourceSettings);
    }
    void InitializeFocus() override { mLog.mShown << Kind(eVoxidra2014ConfigurationStepDatasourceSettings); }
    // Counts calls and answers mFinish. With false, the tests expect the wizard to stay on the
    // page until a later Next(true).
    bool FinishConfiguration() override {
        ++mFinishCalls;
        return mFinish;
    }
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override {
        return mSettings;
    }
    void
    SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override {
        mSettings = aSettings;
    }
    void DatasourceRequestDataResponse(const QString& aFail, const TJsonValue*) override {
        mAnswers << aFail;
    }
    void DatasourceRequestInfoResponse(const QString& aFail, const TJsonValue* aResult) override {
        // Logs "info", the failure text, a space and the result as text, or nothing after the
        // space when the result is null.
        mAnswers << QStringLiteral("info ") + aFail + QLatin1Char(' ') +
                        (aResult ? aResult->toText() : QString());
    }
    // Calls the frame's protected clear, as when the user picks the source again.
    void Clear() { DoDatasourceClear(); }
    void Next(bool aFlag) { CommandNext(aFlag); }
    // Takes a fresh request identifier and stores it as the page's pending one, then sends a data
    // request for 50 rows with the settings the page holds; the fixture logs the request.
    void Ask() {
        SetAsyncRequestIdentifier(NewAsyncRequestIdentifier());
        DatasourceRequestData(DatasourceIdentifier(), AsyncRequestIdentifier(), mSettings, 50);
    }
    // Does the same for an information request, with aInfo naming what is asked for.
    void AskInfo(const QString& aInfo) {
        SetAsyncRequestIdentifier(NewAsyncRequestIdentifier());
        DatasourceRequestInfo(DatasourceIdentifier(), AsyncRequestIdentifier(), mSettings, aInfo);
    }

    TStepLog& mLog;
    bool mFinish = true;
    int mFinishCalls = 0;
    TVoxidra2014CommunicationIdentifierValueRecordArray mSettings;
    QStringList mAnswers;
};

// The factory the form is built with: each Create call makes the matching step, parented to the
// given widget, and DatasourceTypes and ScriptCatalogue answer from the lists held here.
class TFakeSteps : public IWizardStepFactory {
public:
    explicit TFakeSteps(TStepLog& aLog)
        : mLog(aLog) {}
    const IDatasourceTypeList& DatasourceTypes() const override { return mTypes; }
    const IScriptCatalogue& ScriptCatalogue() const override { return mScripts; }
    TWizardStepFrame* CreateApplicationStep(QWidget* p) override { return new TFakeApplicationStep(p, mLog); }
    TWizardStepFrame* CreateApplicationDatasourceStep(QWidget* p) override {
        return new TFakeApplicationDatasourceStep(p, mLog);
    }
    TWizardStepFrame* CreateDatasourceInformationStep(QWidget* p) override {
        return new TFakeStep(p, eVoxidra2014ConfigurationStepDatasourceInformation, mLog);
    }
    TWizardStepFrame* CreateDatasourceTypeStep(QWidget* p) override { return new TFakeTypeStep(p, mLog); }
    TWizardStepFrame* CreateDatasourceFieldsStep(
        QWidget* p, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
        const std::vector<QStringList>& aRows, const QString& aId, const TFieldTypesArray& aTypes) override {
        // Kept so a test can see which field-type names the preset gave, such as Who for Name.
        mFieldTypes = aTypes;
        // With mRealFieldsStep set, the program's own fields frame is built from the same
        // arguments and its column dialog is answered by mColumnDialog, so keys and focus travel
        // through real widgets.
        if (mRealFieldsStep) {
            auto* step = new TWizardStepDataSourceFieldsFrame(p, aFields, aRows, aId, aTypes);
            step->SetOnExecuteVirtualColumnDialog(mColumnDialog);
            return step;
        }
        return new TFakeFieldsStep(p, mLog, aFields, aId);
    }
    TWizardStepFrame* CreateDatasourceOptionsStep(QWidget* p, const QString&) override {
        return new TFakeOptionsStep(p, mLog);
    }
    TWizardStepFrame*
    CreateClientNotificationStep(QWidget* p, bool aSingle,
                                 const TVoxidra2014CommunicationReplicatorDatasourceFieldArray&) override {
        auto* step = new TFakeNotificationStep(p, mLog);
        // aSingle is forwarded, so a single-step change gets the step in its one-frame form.
        step->SetSingleFrameWizard(aSingle);
        return step;
    }
    TWizardStepFrame* CreateScriptsStep(QWidget* p, bool aSingle, const TWizardPresetScripts& aPreset,
                                        const TVoxidra2014CommunicationReplicatorDatasourceFieldArray&,
                                        const TVoxidra2014CommunicationIdentifierValueRecordArray&,
                                        const QString& aXml) override {
        auto* step = new TFakeScriptsStep(p, mLog, aPreset, aXml);
        step->SetSingleFrameWizard(aSingle);
        return step;
    }
    TWizardStepFrame* CreateSummaryStep(QWidget* p) override { return new TFakeSummaryStep(p, mLog); }
    TStepLog& mLog;
    TFieldTypesArray mFieldTypes;
    // The program's own fields step, its column dialog answered by mColumnDialog.
    bool mRealFieldsStep = false;
    std::function<int(TVoxidraConfiguration2014VirtualColumnConfigurationForm&)> mColumnDialog;
    // Only "live" is a live-search type.
    TFakeDatasourceTypeList mTypes{{{"live", "Live", "", false, false, false, true}}};
    TFakeScriptCatalogue mScripts;
};

// Builds a preset body with one datasource per type, numbered "Source 1", "Source 2" and so on,
// and aExtra placed inside every datasource. For {"crm", "other"}, "Source 2" has type other; an
// empty list gives an application with no datasource.
QByteArray PresetXml(const QStringList& aTypes, const QByteArray& aExtra = {}) {
    QByteArray xml = "<application>";
    int i = 0;
    for (const QString& type : aTypes)
        xml += "<datasource><id>Source " + QByteArray::number(++i) + "</id><type>" + type.toUtf8() +
               "</type>" + aExtra + "</datasource>";
    return xml + "</application>";
}

// The wizard with fake steps, a fake pool and a fake owner.
class WizardFormTest : public ::testing::Test {
protected:
    // Writes the presets the tests choose from, each known by its file's base name, before the
    // form is made with the folder's path.
    void SetUp() override {
        mFolder.Write(
            QStringLiteral("One.xml"),
            PresetXml({QStringLiteral("crm")},
                      "<fieldtype><value>Name</value><fieldname>Who</fieldname></fieldtype>"
                      "<stepheader><steptype>datasourcesettings</steptype><header><default>Sign in to "
                      "One</default></header></stepheader>"
                      "<basesetting><identifier>Region</identifier><value>eu</value></basesetting>"
                      "<clientnotification><requiredfield>tel</requiredfield>"
                      "<line><recognitionfield>Tel</recognitionfield></line>"
                      "<line><text><default>Customer</default></text></line></clientnotification>"));
        mFolder.Write(QStringLiteral("Live.xml"), PresetXml({QStringLiteral("live")}));
        mFolder.Write(
            QStringLiteral("Info.xml"),
            PresetXml({QStringLiteral("none")},
                      "<script><initialstate>opened</initialstate><filename>s.xml</filename></script>"));
        mFolder.Write(QStringLiteral("Two.xml"), PresetXml({QStringLiteral("crm"), QStringLiteral("other")}));
        // The first of TwoNone's two sources has type none.
        mFolder.Write(QStringLiteral("TwoNone.xml"),
                      PresetXml({QStringLiteral("none"), QStringLiteral("crm")}));
        mFolder.Write(QStringLiteral("Skip.xml"),
                      PresetXml({QStringLiteral("crm")}, "<skipstep>datasourceoptions</skipstep>"));
        // A preset with no datasource, which the form refuses.
        mFolder.Write(QStringLiteral("Empty.xml"), PresetXml({}));
        // A non-XML file that shares Skip's base name; choosing Skip still reads Skip.xml, as the
        // skipped-step case expects.
        mFolder.Write(QStringLiteral("Skip.pdf"), "%PDF");
        Make();
    }

    // Builds a fresh form around a new factory and wires every callback to the fixture's lists.
    // The form owns the factory once it is moved in; mSteps is a plain pointer that is valid while
    // mWizard lives.
    void Make() {
        auto steps = std::make_unique<TFakeSteps>(mLog);
        mSteps = steps.get();
        mWizard =
            std::make_unique<TVoxidraConfiguration2014WizardForm>(nullptr, std::move(steps), mFolder.Path());
        // Pages come from this hook: "nopage" gets none, and every other type gets a page that is
        // also kept in mPages, so a test reaches the newest one through mPages.back().
        mSteps->mTypes.mCreatePage = [this](const QString& aType,
                                            QWidget* aOwner) -> TWizardStepDataSourceSettingsFrame* {
            if (aType == QLatin1String("nopage"))
                return nullptr;
            auto* page = new TFakeSettingsPage(aOwner, aType, mLog);
            mPages.push_back(page);
            return page;
        };
        mWizard->SetOnDatasourceConfigurationStarted(
            [this](QObject*, const QString& aType) { mStarted << aType; });
        mWizard->SetOnDatasourceRequestData(
            [this](QObject*, const QString& aType, const QString&,
                   const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, int32_t aCount,
                   bool aCloudSync) {
                // The settings the page typed go out with the request, as they are.
                QStringList settings;
                for (const auto& setting : aSettings)
                    settings << setting.Identifier + QLatin1Char('=') + VariantValueToText(setting.Value);
                // Logged as type, row count, cloud flag and settings, with the bool printed as 0
                // or 1, for instance "crm 50 0 Key=typed;Region=eu".
                mRequests << QStringLiteral("%1 %2 %3 %4")
                                 .arg(aType)
                                 .arg(aCount)
                                 .arg(aCloudSync)
                                 .arg(settings.join(QLatin1Char(';')));
            });
        // Information requests carry the typed settings just as well: a list of tables or sheets is
        // asked of the database or workbook those settings name.
        mWizard->SetOnDatasourceRequestInfo(
            [this](QObject*, const QString& aType, const QString&,
                   const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo,
                   bool aCloudSync) {
                QStringList settings;
                for (const auto& setting : aSettings)
                    settings << setting.Identifier + QLatin1Char('=') + VariantValueToText(setting.Value);
                // Logged as type, "info", what was asked, cloud flag and settings, as in "crm info
                // Collections 0 Key=typed;Region=eu".
                mRequests << QStringLiteral("%1 info %2 %3 %4")
                                 .arg(aType, aInfo)
                                 .arg(aCloudSync)
                                 .arg(settings.join(QLatin1Char(';')));
            });
        // Answers "from" followed by the type; the summary step shows this between the name and
        // the script count.
        mWizard->SetOnGetDatasourceSummary(
            [](QObject*, const QString& aType, const auto&) { return QStringLiteral("from ") + aType; });
        mWizard->SetCommands(&mCommands);
        // Each question is logged and answered with mAnswerYes, which is No unless a test sets it;
        // one test removes this callback to get the form's own message box.
        mWizard->SetOnConfirm([this](const QString& aText, TQuestionKind) {
            mQuestions << aText;
            return mAnswerYes;
        });
        mWizard->SetOnShowError([this](const QString& aText) { mErrors << aText; });
        // The computer's own codes, "10" and "31"; the fields step gets these when the record has
        // no number settings.
        mWizard->SetOnGetComputerAreaCode([](QObject*) { return QStringLiteral("10"); });
        mWizard->SetOnGetComputerCountryCode([](QObject*) { return QStringLiteral("31"); });
    }

    // Null when the visible frame is not one of this file's steps, as with the real fields frame.
    TFakeStep* Visible() { return dynamic_cast<TFakeStep*>(mWizard->VisibleStepFrame()); }
    TWizardStepFrame* VisibleFrame() { return mWizard->VisibleStepFrame(); }
    // Empty when no frame is visible.
    QString VisibleKind() { return VisibleFrame() ? Kind(VisibleFrame()->StepType()) : QString(); }

    // Names the preset on the visible application step and moves on from it. A failed ASSERT ends
    // only this helper, so the caller carries on and fails on its own checks.
    void ChooseApplication(const QString& aName) {
        auto* application = dynamic_cast<TFakeApplicationStep*>(VisibleFrame());
        ASSERT_NE(application, nullptr);
        application->mSelected = aName;
        application->Next();
    }
    // Presses Next until the summary step is visible.
    void NextToSummary() {
        // The guard of 20 presses stops a step that never becomes ready from holding the loop
        // forever.
        for (int guard = 0; guard < 20 && VisibleKind() != QLatin1String("finish"); ++guard)
            mWizard->Button_NextClick();
        ASSERT_EQ(VisibleKind(), QStringLiteral("finish"));
    }
    // Frames the form lets go of are deleted later; delivering the pending deletions first lets a
    // QPointer to them read null.
    static void ProcessDeferredDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TPresetFolder mFolder;
    TStepLog mLog;
    TFakeSteps* mSteps = nullptr;
    // The owner's finish: keeps each record it is handed and answers mCloudAccepts, so a test can
    // refuse a save.
    TFinishWith mCommands{[this](const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) {
        mFinished.push_back(aRecord);
        return mCloudAccepts;
    }};
    std::unique_ptr<TVoxidraConfiguration2014WizardForm> mWizard;
    // Held as QPointer, so a page the form deleted reads null.
    std::vector<QPointer<TFakeSettingsPage>> mPages;
    QStringList mStarted;
    QStringList mRequests;
    QStringList mQuestions;
    QStringList mErrors;
    bool mAnswerYes = false;
    std::vector<TVoxidra2014CommunicationCommandReplicatorInfoRecord> mFinished;
    // Whether the owner reports the record as stored.
    bool mCloudAccepts = true;
};

// Each case walks one kind of configuration to the summary, compares the steps made with the steps
// shown, then walks Back to the start.
TEST_F(WizardFormTest, PresetTypeAndLiveSearchChooseTheSteps) {
    const QString app = QStringLiteral("application"), type = QStringLiteral("datasourcetype"),
                  settings = QStringLiteral("datasourcesettings"),
                  fields = QStringLiteral("datasourcefields"), options = QStringLiteral("datasourceoptions"),
                  notification = QStringLiteral("clientnotification"), scripts = QStringLiteral("scripts"),
                  finish = QStringLiteral("finish"), pick = QStringLiteral("applicationdatasource"),
                  info = QStringLiteral("datasourceinformation");
    // mCreated and mShown differ where a step is made but passed over: a live-search type gets a
    // fields step that is never shown, and Skip's skipstep keeps the options step off screen.
    // mAutoUpdate is the sync the record ends with: "never" for live search, and empty for type
    // none.
    struct TCase {
        const char* mName;
        const char* mPreset; // empty: custom configuration
        const char* mType;   // chosen on the type step (custom configuration only)
        QStringList mCreated;
        QStringList mShown;
        const char* mAutoUpdate;
    };
    const std::vector<TCase> cases = {
        {"custom, synchronised type",
         "",
         "crm",
         {app, type, settings, fields, options, notification, scripts, finish},
         {app, type, settings, fields, options, notification, scripts, finish},
         "day"},
        {"custom, live-search type",
         "",
         "live",
         {app, type, settings, fields, notification, scripts, finish},
         {app, type, settings, notification, scripts, finish},
         "never"},
        {"one data source",
         "One",
         "",
         {app, settings, fields, options, notification, scripts, finish},
         {app, settings, fields, options, notification, scripts, finish},
         "day"},
        {"one live-search data source",
         "Live",
         "",
         {app, settings, fields, notification, scripts, finish},
         {app, settings, notification, scripts, finish},
         "never"},
        {"one data source of type none",
         "Info",
         "",
         {app, info, scripts, finish},
         {app, info, scripts, finish},
         ""},
        {"two data sources",
         "Two",
         "",
         {app, pick, settings, fields, options, notification, scripts, finish},
         {app, pick, settings, fields, options, notification, scripts, finish},
         "day"},
        {"two data sources, the chosen one none",
         "TwoNone",
         "",
         {app, pick, info, scripts, finish},
         {app, pick, info, scripts, finish},
         ""},
        {"a skipped step is made but not shown",
         "Skip",
         "",
         {app, settings, fields, options, notification, scripts, finish},
         {app, settings, fields, notification, scripts, finish},
         "day"},
    };
    // The same form serves every case: CreateReplicator starts it afresh, and mLog is reset so
    // each case logs only its own steps.
    for (const TCase& c : cases) {
        mLog = {};
        mWizard->CreateReplicator();
        // The preset is chosen first; only the custom order shows a type step, and only then is a
        // type set on it.
        if (auto* typeStep = [&]() -> TFakeTypeStep* {
                ChooseApplication(QString::fromUtf8(c.mPreset));
                return dynamic_cast<TFakeTypeStep*>(VisibleFrame());
            }())
            typeStep->mSelected = QString::fromUtf8(c.mType);
        NextToSummary();
        EXPECT_EQ(mLog.mCreated, c.mCreated) << c.mName;
        EXPECT_EQ(mLog.mShown, c.mShown) << c.mName;
        EXPECT_EQ(mWizard->CurrentSettings().AutoUpdateFlags, QString::fromUtf8(c.mAutoUpdate)) << c.mName;

        // Back returns along the shown steps only, passing over the skipped ones.
        QStringList back;
        // Each Back logs the one step it shows. For shown {app, type, settings, notification,
        // scripts, finish}, the walk gives {scripts, notification, settings, type, app}: the shown
        // list without the summary, reversed.
        while (mWizard->VisibleStep() > 0) {
            mLog.mShown.clear();
            mWizard->Button_BackClick();
            back << mLog.mShown;
        }
        QStringList expectedBack = c.mShown;
        expectedBack.removeLast();
        std::reverse(expectedBack.begin(), expectedBack.end());
        EXPECT_EQ(back, expectedBack) << c.mName;
        // On the first step, Back is hidden.
        EXPECT_TRUE(mWizard->Button_Back->isHidden()) << c.mName;
    }
}

// The One preset gives the page its header and base settings, gives the fields step its field
// types and gives the notification step a template, and all of this reaches the finished record.
TEST_F(WizardFormTest, APresetShapesItsStepsAndTheRecord) {
    mWizard->CreateReplicator();
    ChooseApplication(QStringLiteral("one"));
    ASSERT_EQ(VisibleKind(), QStringLiteral("datasourcesettings"));
    // The newest page is the one made for the preset's crm source.
    TFakeSettingsPage* page = mPages.back();
    // The header the preset gives the step and its base settings.
    EXPECT_EQ(page->Label_Header->text(), QStringLiteral("Sign in to One"));
    EXPECT_EQ(VariantValueToText(GetIdentifierValue(page->mSettings, QStringLiteral("Region"), QString())),
              QStringLiteral("eu"));
    // The started callback fires once, with the type of the chosen source.
    EXPECT_EQ(mStarted, QStringList{QStringLiteral("crm")});
    // The name is kept as it was chosen, in lower case, while the file found is One.xml, whose
    // full path is also stored under xmlfile.
    EXPECT_EQ(mWizard->CurrentSettings().ApplicationName, QStringLiteral("one"));
    EXPECT_TRUE(mWizard->ApplicationXmlFile().endsWith(QStringLiteral("/One.xml")));
    EXPECT_TRUE(VariantValueToText(GetIdentifierValue(mWizard->CurrentSettings().WizardSettings,
                                                      QStringLiteral("xmlfile"), QString()))
                    .endsWith(QStringLiteral("/One.xml")));
    mWizard->Button_NextClick();
    auto* fields = dynamic_cast<TFakeFieldsStep*>(VisibleFrame());
    ASSERT_NE(fields, nullptr);
    // The preset's fieldtype entry, Name to Who, reached the factory.
    EXPECT_EQ(mSteps->mFieldTypes[eVoxidra2014CommunicationDatasourceFieldTypeName],
              QStringList{QStringLiteral("Who")});
    // Without number settings the computer's own codes serve.
    ASSERT_TRUE(fields->mAreaCode);
    EXPECT_EQ(fields->mAreaCode(nullptr), QStringLiteral("10"));
    EXPECT_EQ(fields->mCountryCode(nullptr), QStringLiteral("31"));
    // The fifth member carries the value that a script test receives for Tel further down.
    fields->mFields = {{QStringLiteral("Tel"),
                        QStringLiteral("1"),
                        QStringLiteral("Phone number"),
                        {},
                        QStringLiteral("0201234567"),
                        false}};
    // The first Next leaves the fields step and the second leaves the options step.
    mWizard->Button_NextClick();
    mWizard->Button_NextClick();
    // The preset's notification, as its required field is there.
    auto* notification = dynamic_cast<TFakeNotificationStep*>(VisibleFrame());
    ASSERT_NE(notification, nullptr);
    // The required "tel" is met by the field Tel, so the preset's template is used: its
    // recognition-field line becomes the header $(Tel) and its text line becomes the body.
    EXPECT_EQ(notification->mTemplate.Header, QStringLiteral("$(Tel)"));
    EXPECT_EQ(notification->mTemplate.Body, QStringList{QStringLiteral("Customer")});
    NextToSummary();
    EXPECT_EQ(dynamic_cast<TFakeSummaryStep*>(VisibleFrame())->mSummary,
              QStringLiteral("one | from crm | 0"));
    EXPECT_EQ(mWizard->Button_Next->text(), QStringLiteral("Finish"));

    // A script test gets every recognition field with its test value.
    TVoxidra2014CommunicationReplicatorScriptRecord tested;
    mWizard->SetOnTestScript(
        [&](QObject*, const TVoxidra2014CommunicationReplicatorScriptRecord& aScript, const auto&) {
            tested = aScript;
            return true;
        });
    // Even an empty script is sent with every recognition field and its test value.
    EXPECT_TRUE(Visible()->Test(TVoxidra2014CommunicationReplicatorScriptRecord{}));
    ASSERT_EQ(tested.RecognitionFields.size(), 1u);
    EXPECT_EQ(tested.RecognitionFields[0].Identifier, QStringLiteral("Tel"));
    EXPECT_EQ(VariantValueToText(tested.RecognitionFields[0].Value), QStringLiteral("0201234567"));

    // Finish submits the working record once; the area code 20 is the options step's default.
    mWizard->Button_NextClick();
    ASSERT_EQ(mFinished.size(), 1u);
    const auto& record = mFinished[0];
    EXPECT_EQ(record.ApplicationName, QStringLiteral("one"));
    EXPECT_EQ(record.DatasourceType, QStringLiteral("crm"));
    EXPECT_EQ(record.AutoUpdateFlags, QStringLiteral("day"));
    EXPECT_EQ(
        VariantValueToText(GetIdentifierValue(record.NumberSettings, QStringLiteral("AreaCode"), QString())),
        QStringLiteral("20"));
    EXPECT_EQ(record.DatasourceFields.size(), 1u);
    EXPECT_EQ(mWizard->result(), QDialog::Accepted);
}

TEST_F(WizardFormTest, APresetThatOpensAScriptAndAPresetThatCannotBeRead) {
    mWizard->CreateReplicator();
    // The lower-case "info" still finds Info.xml.
    ChooseApplication(QStringLiteral("info"));
    mWizard->Button_NextClick();
    // With type none, the information step leads straight on to the scripts step.
    auto* scripts = dynamic_cast<TFakeScriptsStep*>(VisibleFrame());
    ASSERT_NE(scripts, nullptr);
    // The preset's script is opened at once, without keys, and is listed among the enabled preset
    // scripts.
    EXPECT_EQ(scripts->mOpened, QStringList{QStringLiteral("s.xml")});
    EXPECT_EQ(scripts->mPreset.mEnabledScripts, QStringList{QStringLiteral("s.xml")});
    // The scripts step gets the file's base name, "Info", as the application.
    EXPECT_EQ(scripts->mXmlApplication, QStringLiteral("Info"));
    EXPECT_EQ(mWizard->CurrentSettings().DatasourceType, QStringLiteral("none"));

    // A preset without data sources is refused with a message; the custom order follows.
    mWizard->CreateReplicator();
    // A preset with no datasource gives one error, leaves no application record and falls back to
    // the custom order.
    ChooseApplication(QStringLiteral("Empty"));
    EXPECT_EQ(mErrors, QStringList{QStringLiteral("Unable to read the application xml file")});
    EXPECT_FALSE(mWizard->HasApplicationRecord());
    EXPECT_TRUE(mWizard->ApplicationXmlFile().isEmpty());
    EXPECT_EQ(VisibleKind(), QStringLiteral("datasourcetype"));

    // A preset that is not there: silently none.
    mWizard->CreateReplicator();
    // With no file named Gone, there is no second error, the custom order follows and no
    // application name is set.
    ChooseApplication(QStringLiteral("Gone"));
    EXPECT_EQ(mErrors.size(), 1);
    EXPECT_EQ(VisibleKind(), QStringLiteral("datasourcetype"));
    EXPECT_TRUE(mWizard->CurrentSettings().ApplicationName.isEmpty());
}

TEST_F(WizardFormTest, LaterStepsAreKeptForTheSameChoiceAndDiscardedForAnother) {
    // Going Back and then Next again keeps the later steps while the choice stays the same, and
    // throws them away once it changes.
    mWizard->CreateReplicator();
    ChooseApplication(QString());
    // Cleared so that mPages.back() is this run's page.
    mPages.clear();
    mWizard->Button_NextClick(); // type step: "crm"
    ASSERT_EQ(VisibleKind(), QStringLiteral("datasourcesettings"));
    QPointer<TFakeSettingsPage> page = mPages.back();
    page->mSettings = {{QStringLiteral("User"), QStringLiteral("u")},
                       {QStringLiteral("Key"), QStringLiteral("k")}};
    mWizard->Button_NextClick();
    auto* fields = dynamic_cast<TFakeFieldsStep*>(VisibleFrame());
    fields->mFields = {{QStringLiteral("Tel"), {}, QStringLiteral("Phone number"), {}, {}, false}};
    mWizard->Button_NextClick();
    ASSERT_EQ(VisibleKind(), QStringLiteral("datasourceoptions"));
    QPointer<TWizardStepFrame> options = VisibleFrame();

    // The same settings in another order: kept, and the page's test read is asked for once more.
    mWizard->Button_BackClick();
    // Back twice reaches the page, whose settings are then given in another order.
    mWizard->Button_BackClick();
    ASSERT_EQ(VisibleKind(), QStringLiteral("datasourcesettings"));
    page->mSettings = {{QStringLiteral("Key"), QStringLiteral("k")},
                       {QStringLiteral("User"), QStringLiteral("u")}};
    // The page would now hold on its read, yet with the settings unchanged the wizard moves
    // straight on; FinishConfiguration is still called once more.
    page->mFinish = false;
    const int finishCalls = page->mFinishCalls;
    mWizard->Button_NextClick();
    EXPECT_EQ(page->mFinishCalls, finishCalls + 1);
    EXPECT_EQ(VisibleKind(), QStringLiteral("datasourcefields"));
    mWizard->Button_NextClick();
    ProcessDeferredDeletes();
    // The options step is the same object as before, not one made again.
    EXPECT_EQ(VisibleFrame(), options.data());

    // The same type again on the type step: kept.
    mWizard->Button_BackClick();
    // Three presses of Back reach the type step; Next with the same type brings back the same page
    // and leaves the frame count unchanged.
    mWizard->Button_BackClick();
    mWizard->Button_BackClick();
    ASSERT_EQ(VisibleKind(), QStringLiteral("datasourcetype"));
    const size_t before = mWizard->StepFrames().size();
    mWizard->Button_NextClick();
    EXPECT_EQ(VisibleFrame(), page.data());
    EXPECT_EQ(mWizard->StepFrames().size(), before);

    // Changed settings: the later steps go, to be made again from the new read, and the wizard waits
    // on the page for its test read. What was collected on them stays: the new fields step gets the
    // fields back.
    page->mSettings = {{QStringLiteral("Key"), QStringLiteral("other")}};
    mWizard->Button_NextClick();
    ProcessDeferredDeletes();
    EXPECT_TRUE(options.isNull());
    EXPECT_EQ(VisibleFrame(), page.data());
    // Only the application step, the type step and the page remain, while the collected fields
    // stay in the working record.
    EXPECT_EQ(mWizard->StepFrames().size(), 3u);
    EXPECT_EQ(mWizard->CurrentSettings().DatasourceFields.size(), 1u);
    // The page reads by itself and moves on once the read succeeded.
    page->Next(true);
    EXPECT_EQ(VisibleKind(), QStringLiteral("datasourcefields"));
    EXPECT_EQ(dynamic_cast<TFakeFieldsStep*>(VisibleFrame())->mFields.size(), 1u);

    // Another type: the page goes too.
    mWizard->Button_BackClick();
    // Back twice reaches the type step, where another type is chosen.
    mWizard->Button_BackClick();
    dynamic_cast<TFakeTypeStep*>(VisibleFrame())->mSelected = QStringLiteral("other");
    mWizard->Button_NextClick();
    ProcessDeferredDeletes();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(mPages.back()->DatasourceIdentifier(), QStringLiteral("other"));
}

// The type step compared its choice with the working record's type, which only a page that has read
// its data sets: Back from a page still waiting, then the same type, gave an empty page.
TEST_F(WizardFormTest, TheSameTypeAgainKeepsAPageThatHasNotReadYet) {
    // The page below never answers its read, so the working record's type stays empty throughout.
    mWizard->CreateReplicator();
    ChooseApplication(QString());
    mPages.clear();
    mWizard->Button_NextClick(); // type step: "crm"
    ASSERT_EQ(VisibleKind(), QStringLiteral("datasourcesettings"));
    QPointer<TFakeSettingsPage> page = mPages.back();
    page->mSettings = {{QStringLiteral("Key"), QStringLiteral("typed")}};
    page->mFinish = false;
    mWizard->Button_NextClick();
    ASSERT_EQ(VisibleFrame(), page.data()) << "the page waits for its read";
    ASSERT_TRUE(mWizard->CurrentSettings().DatasourceType.isEmpty());

    // Back, then Next with the same type: the waiting page comes back with what was typed, and no
    // second page is made.
    mWizard->Button_BackClick();
    mWizard->Button_NextClick();
    ProcessDeferredDeletes();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(VisibleFrame(), page.data());
    EXPECT_EQ(mPages.size(), 1u);
    EXPECT_EQ(VariantValueToText(GetIdentifierValue(page->mSettings, QStringLiteral("Key"), QString())),
              QStringLiteral("typed"));

    mWizard->Button_BackClick();
    // Another type throws the waiting page away and makes one for "other".
    dynamic_cast<TFakeTypeStep*>(VisibleFrame())->mSelected = QStringLiteral("other");
    mWizard->Button_NextClick();
    ProcessDeferredDeletes();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(mPages.back()->DatasourceIdentifier(), QStringLiteral("other"));
}

// Choosing the preset that was chosen already used to count as another choice: the fields, the
// template and the scripts were thrown away without a word.
TEST_F(WizardFormTest, TheSamePresetAgainKeepsTheWorkAndAnotherDiscardsIt) {
    mWizard->CreateReplicator();
    ChooseApplication(QStringLiteral("Two"));
    auto* pick = dynamic_cast<TFakeApplicationDatasourceStep*>(VisibleFrame());
    ASSERT_NE(pick, nullptr);
    // Choosing the second source gives a settings page of type other.
    pick->mId = QStringLiteral("Source 2");
    mWizard->Button_NextClick();
    ASSERT_EQ(VisibleKind(), QStringLiteral("datasourcesettings"));
    EXPECT_EQ(mPages.back()->DatasourceIdentifier(), QStringLiteral("other"));
    QPointer<TFakeSettingsPage> page = mPages.back();
    mWizard->Button_NextClick();
    dynamic_cast<TFakeFieldsStep*>(VisibleFrame())->mFields = {
        {QStringLiteral("Tel"), {}, QStringLiteral("Phone number"), {}, {}, false}};
    mWizard->Button_NextClick();
    ASSERT_EQ(VisibleKind(), QStringLiteral("datasourceoptions"));
    QPointer<TWizardStepFrame> options = VisibleFrame();
    // The frame count with every step up to the options step made.
    const size_t steps = mWizard->StepFrames().size();

    // Back all the way to the application step.
    while (mWizard->VisibleStep() > 0)
        mWizard->Button_BackClick();
    // The same preset again keeps every step, returns to the source pick and keeps the collected
    // fields.
    ChooseApplication(QStringLiteral("Two"));
    ProcessDeferredDeletes();
    EXPECT_EQ(mWizard->StepFrames().size(), steps);
    EXPECT_EQ(VisibleFrame(), pick);
    EXPECT_EQ(mWizard->CurrentSettings().DatasourceFields.size(), 1u) << "the fields stay collected";
    // The data source chosen from the preset stays chosen: Next goes on to its kept page.
    mWizard->Button_NextClick();
    EXPECT_EQ(VisibleFrame(), page.data());
    EXPECT_FALSE(options.isNull());

    // Another preset starts afresh.
    while (mWizard->VisibleStep() > 0)
        mWizard->Button_BackClick();
    // Another preset drops the kept steps and the fields, and takes the new name.
    ChooseApplication(QStringLiteral("One"));
    ProcessDeferredDeletes();
    EXPECT_TRUE(options.isNull());
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(mWizard->CurrentSettings().DatasourceFields.empty());
    EXPECT_EQ(mWizard->CurrentSettings().ApplicationName, QStringLiteral("One"));
}

TEST_F(WizardFormTest, OnlyTheStepOnShowMovesTheWizardOn) {
    mWizard->CreateReplicator();
    ChooseApplication(QString());
    mPages.clear();
    mWizard->Button_NextClick();
    ASSERT_EQ(VisibleKind(), QStringLiteral("datasourcesettings"));
    QPointer<TFakeSettingsPage> page = mPages.back();
    mWizard->Button_BackClick();
    ASSERT_EQ(VisibleKind(), QStringLiteral("datasourcetype"));
    // A sign-in or a test read of the page that ends after Back.
    page->Next(true);
    // The Next(true) of a page that is no longer visible is ignored, and the type step stays on
    // show.
    EXPECT_EQ(VisibleKind(), QStringLiteral("datasourcetype"));
    // Next brings a settings page up again; that page, now visible, moves the wizard on to the
    // fields step.
    mWizard->Button_NextClick();
    auto* shown = dynamic_cast<TFakeSettingsPage*>(VisibleFrame());
    ASSERT_TRUE(shown);
    shown->Next(true);
    EXPECT_EQ(VisibleKind(), QStringLiteral("datasourcefields"));
}

TEST_F(WizardFormTest, AnswersReachOnlyTheVisibleStepThatAskedAndOnlyOnce) {
    mWizard->CreateReplicator();
    ChooseApplication(QStringLiteral("One"));
    TFakeSettingsPage* page = mPages.back();
    page->mSettings = {{QStringLiteral("Key"), QStringLiteral("typed")},
                       {QStringLiteral("Region"), QStringLiteral("eu")}};
    page->Ask();
    // 50 rows, cloud 0, and the settings in the order they were typed.
    EXPECT_EQ(mRequests, QStringList{QStringLiteral("crm 50 0 Key=typed;Region=eu")});
    const QString id = page->AsyncRequestIdentifier();
    ASSERT_FALSE(id.isEmpty());

    // Request identifiers are numbers held as text; one more than the pending identifier belongs
    // to no request and is dropped.
    mWizard->DatasourceRequestDataResponse(QString::number(id.toLongLong() + 1), QStringLiteral("other id"),
                                           nullptr);
    mWizard->DatasourceRequestDataResponse(id, QStringLiteral("first"), nullptr);
    mWizard->DatasourceRequestDataResponse(id, QStringLiteral("again"), nullptr);
    mWizard->DatasourceRequestDataResponse(QString(), QStringLiteral("empty"), nullptr);
    // Only the first answer to the pending identifier is passed on, and it clears that identifier,
    // so the repeated answer and the empty identifier reach nobody.
    EXPECT_EQ(page->mAnswers, QStringList{QStringLiteral("first")});
    EXPECT_TRUE(page->AsyncRequestIdentifier().isEmpty());

    // An information answer with an empty identifier reaches no step that never asked.
    mWizard->DatasourceRequestInfoResponse(QString(), QStringLiteral("empty"), nullptr);
    EXPECT_EQ(page->mAnswers.size(), 1);

    // An information request goes out with the settings as typed, and only its answer comes back.
    mRequests.clear();
    // The information request goes out with the same settings as the data request.
    page->AskInfo(QStringLiteral("Collections"));
    EXPECT_EQ(mRequests, QStringList{QStringLiteral("crm info Collections 0 Key=typed;Region=eu")});
    const QString infoId = page->AsyncRequestIdentifier();
    // The JSON result is passed as a pointer, and the page logs it as text.
    const auto collections = ParseJson(QStringLiteral(R"({"Result":["contacts"]})"));
    mWizard->DatasourceRequestInfoResponse(QString::number(infoId.toLongLong() + 1), QStringLiteral("other"),
                                           nullptr);
    mWizard->DatasourceRequestInfoResponse(infoId, QString(), &*collections);
    // The empty failure text leaves two spaces between "info" and the result.
    EXPECT_EQ(page->mAnswers,
              (QStringList{QStringLiteral("first"), QStringLiteral(R"(info  {"Result":["contacts"]})")}));
    // Reset to the data answer alone for the last part.
    page->mAnswers = QStringList{QStringLiteral("first")};

    // An answer after the user moved on reaches nobody.
    page->Ask();
    // Ask, then Next before the answer comes: neither the page left behind nor the fields step now
    // shown receives the late answers.
    const QString late = page->AsyncRequestIdentifier();
    mWizard->Button_NextClick();
    auto* fields = Visible();
    mWizard->DatasourceRequestDataResponse(late, QStringLiteral("late"), nullptr);
    mWizard->DatasourceRequestInfoResponse(late, QStringLiteral("late"), nullptr);
    EXPECT_EQ(page->mAnswers.size(), 1);
    EXPECT_TRUE(fields->mAnswers.isEmpty());
}

TEST_F(WizardFormTest, ClosingANewIntegrationAsksOnceThereIsSomethingToLose) {
    // A fresh wizard with nothing chosen closes without asking. After a preset is chosen, Cancel
    // asks; No keeps the wizard open, and Yes closes it with nothing submitted.
    mWizard->CreateReplicator();
    mWizard->show();
    mWizard->reject();
    EXPECT_TRUE(mQuestions.isEmpty());
    EXPECT_FALSE(mWizard->isVisible());

    mWizard->CreateReplicator();
    ChooseApplication(QStringLiteral("One"));
    mWizard->show();
    mAnswerYes = false;
    mWizard->Button_CancelClick();
    EXPECT_EQ(mQuestions, QStringList{QStringLiteral(
                              "The installation is not finished. Are you sure you want to exit?")});
    EXPECT_TRUE(mWizard->isVisible());
    mAnswerYes = true;
    mWizard->reject();
    EXPECT_FALSE(mWizard->isVisible());
    EXPECT_TRUE(mFinished.empty());
}

// A stored integration used by the change tests: ReplicatorId R1, preset One, type crm, weekly
// sync, area code 30, one Tel field, a header naming Tel, one script "Open", and cloud sync on.
TVoxidra2014CommunicationEventReplicatorInfoRecord Stored() {
    TVoxidra2014CommunicationEventReplicatorInfoRecord record;
    InitEventReplicatorInfoRecord(record);
    record.ReplicatorId = QStringLiteral("R1");
    record.ApplicationName = QStringLiteral("One");
    record.Enabled = true;
    record.CloudSync = true;
    record.AutoUpdateFlags = QStringLiteral("week");
    record.DatasourceType = QStringLiteral("crm");
    record.DatasourceSettings = {{QStringLiteral("Key"), QStringLiteral("k")}};
    record.NumberSettings = {{QStringLiteral("AreaCode"), QStringLiteral("30")}};
    record.DatasourceFields = {{QStringLiteral("Tel"), {}, QStringLiteral("Phone number"), {}, {}, false}};
    record.NotificationTemplate.Header = QStringLiteral("$(Tel)");
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.Name = QStringLiteral("Open");
    record.Scripts = {script};
    // The stored path lies outside the preset folder and ends in a lower-case one.xml; the change
    // tests expect One's header back from it, so the preset is found again by its file name.
    record.WizardSettings = {
        {QStringLiteral("xmlfile"), QStringLiteral("C:\\Program Files\\Tool\\applications\\one.xml")}};
    return record;
}

// What a user made on the notification step (a header naming the field Tel, and aBody) and on the
// scripts step (the script "Open" on aWebPage).
struct TMadeLater {
    TVoxidra2014CommunicationNotificationTemplateRecord mNotification;
    TVoxidra2014CommunicationReplicatorScriptRecord mScript;
};
// Builds the template and script of the comment above, with aBody as the only body line.
TMadeLater MadeLater(const QString& aBody, const QString& aWebPage) {
    TMadeLater made;
    made.mNotification.Header = QStringLiteral("$(Tel)");
    made.mNotification.Body = {aBody};
    made.mScript.Name = QStringLiteral("Open");
    made.mScript.WebPage = aWebPage;
    return made;
}

// A page whose source is chosen anew frees the steps after it, which are made again from the new
// preview. The clear used to empty the collected fields, template and scripts too: choosing the same
// file again threw away everything made on the later steps, of a new integration and of a change.
TEST_F(WizardFormTest, AClearingPageFreesTheStepsAfterItAndKeepsWhatWasMadeOnThem) {
    // Three ways of reaching the settings page with work behind it. Each case clears the page and
    // reads again, then checks that the remade steps get back the fields, template, scripts and
    // options, and that Finish submits them.
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray made = {
        {QStringLiteral("Tel"), QStringLiteral("c1"), QStringLiteral("Phone number"), {}, {}, false}};
    const TMadeLater later = MadeLater(QStringLiteral("Made by hand"), QString());
    const auto& notification = later.mNotification;
    const auto& script = later.mScript;
    struct TCase {
        const char* mName;
        std::function<void()> mOpen; // ends on the settings page
        // The options the step made again shows: the user's, or the stored integration's.
        const char* mArea;
        const char* mCountry;
        const char* mSync;
    };
    // A new integration whose user types aArea as the area code on the options step.
    const auto newIntegration = [&](const QString& aArea) {
        // aArea is copied into the returned function because that function runs after
        // newIntegration has returned; everything else is captured by reference and outlives the
        // loop.
        return [&, aArea] {
            mWizard->CreateReplicator();
            ChooseApplication(QStringLiteral("One"));
            mWizard->Button_NextClick();
            dynamic_cast<TFakeFieldsStep*>(VisibleFrame())->mFields = made;
            mWizard->Button_NextClick(); // options
            auto* options = dynamic_cast<TFakeOptionsStep*>(VisibleFrame());
            ASSERT_NE(options, nullptr);
            options->mArea = aArea;
            options->mCountry = QStringLiteral("44");
            options->mSync = QStringLiteral("hour");
            mWizard->Button_NextClick(); // notification
            dynamic_cast<TFakeNotificationStep*>(VisibleFrame())->mTemplate = notification;
            mWizard->Button_NextClick(); // scripts
            dynamic_cast<TFakeScriptsStep*>(VisibleFrame())->mScripts = {script};
            mWizard->Button_NextClick(); // summary
            // Back from the summary until the settings page shows.
            while (VisibleKind() != QLatin1String("datasourcesettings"))
                mWizard->Button_BackClick();
        };
    };
    const TCase cases[] = {
        {"new integration", newIntegration(QStringLiteral("10")), "10", "44", "hour"},
        // Mobile numbers, or a country without area codes: the options the user stored are still
        // theirs, known by the country code they always hold.
        {"new integration without an area code", newIntegration(QString()), "", "44", "hour"},
        {"change",
         [&] {
             // A change opens straight on the page, with everything made later already stored.
             auto stored = Stored();
             stored.DatasourceFields = made;
             stored.NotificationTemplate = notification;
             stored.Scripts = {script};
             mWizard->UpdateReplicator(stored, eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
         },
         "30", "", "week"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        c.mOpen();
        ASSERT_EQ(VisibleKind(), QStringLiteral("datasourcesettings"));
        // Every step up to and including the page stays, which is the page's index plus one.
        const size_t kept = static_cast<size_t>(mWizard->VisibleStep()) + 1;
        // The clear drops the later frames at once: the count falls without deferred deletions
        // being delivered.
        mPages.back()->Clear();
        EXPECT_EQ(mWizard->StepFrames().size(), kept);
        // The page reads and moves on, and the fields step is made anew.
        mPages.back()->Next(true);
        auto* fields = dynamic_cast<TFakeFieldsStep*>(VisibleFrame());
        ASSERT_NE(fields, nullptr);
        EXPECT_TRUE(DatasourceFieldArraysEqual(fields->mFields, made))
            << "the new fields step gets the fields";
        mWizard->Button_NextClick(); // options
        // A new integration's options went back to this computer's and the step's defaults.
        auto* options = dynamic_cast<TFakeOptionsStep*>(VisibleFrame());
        ASSERT_NE(options, nullptr);
        // A new integration gets back the user's area code (10 or empty), 44 and hour; a change
        // gets the stored 30, no country code and week.
        EXPECT_EQ(options->mArea, QString::fromLatin1(c.mArea));
        EXPECT_EQ(options->mCountry, QString::fromLatin1(c.mCountry));
        EXPECT_EQ(options->mSync, QString::fromLatin1(c.mSync));
        mWizard->Button_NextClick();
        auto* shownTemplate = dynamic_cast<TFakeNotificationStep*>(VisibleFrame());
        ASSERT_NE(shownTemplate, nullptr);
        EXPECT_EQ(shownTemplate->mTemplate.Header, notification.Header);
        EXPECT_EQ(shownTemplate->mTemplate.Body, notification.Body);
        mWizard->Button_NextClick();
        auto* scripts = dynamic_cast<TFakeScriptsStep*>(VisibleFrame());
        ASSERT_NE(scripts, nullptr);
        ASSERT_EQ(scripts->mScripts.size(), 1u);
        EXPECT_EQ(scripts->mScripts[0].Name, QStringLiteral("Open"));
        NextToSummary();
        // Finish: the record still holds the script, the body, the fields, the sync and the area
        // code.
        mWizard->Button_NextClick();
        ASSERT_FALSE(mFinished.empty());
        EXPECT_EQ(mFinished.back().Scripts.size(), 1u);
        EXPECT_EQ(mFinished.back().NotificationTemplate.Body, notification.Body);
        EXPECT_TRUE(DatasourceFieldArraysEqual(mFinished.back().DatasourceFields, made));
        EXPECT_EQ(mFinished.back().AutoUpdateFlags, QString::fromLatin1(c.mSync));
        EXPECT_EQ(VariantValueToText(
                      GetIdentifierValue(mFinished.back().NumberSettings, QStringLiteral("AreaCode"), {})),
                  QString::fromLatin1(c.mArea));
    }
}

// Both questions asked with Yes as their default: Esc, then Enter, threw the whole wizard away.
TEST_F(WizardFormTest, LeavingAnUnfinishedWizardAsksWithNoAsTheDefault) {
    // Each case leaves something unsaved, presses Esc and answers the form's own box with Enter.
    struct TCase {
        const char* mName;
        std::function<void()> mOpen; // leaves something to lose
        const char* mQuestion;
    };
    const TCase cases[] = {
        {"new integration",
         [this] {
             mWizard->CreateReplicator();
             ChooseApplication(QStringLiteral("One"));
         },
         "The installation is not finished. Are you sure you want to exit?"},
        {"change",
         [this] {
             mWizard->UpdateReplicator(Stored(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
             // Typed settings followed by Next leave a change with something to lose.
             mPages.back()->mSettings = {{QStringLiteral("Key"), QStringLiteral("typed")}};
             mWizard->Button_NextClick();
         },
         "You have not finished changing the settings. Are you sure you want to exit?"},
    };
    // With an empty callback, the form asks through its own QMessageBox.
    mWizard->SetOnConfirm({});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        c.mOpen();
        mWizard->show();
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool noIsDefault = false;
        QString text;
        // The box is modal: it is answered from inside its own loop, as the user would, with Enter.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "no question was asked";
            icon = box->icon();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            text = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // Esc on the wizard raises the question; this call returns once the box has been answered.
        QTest::keyClick(mWizard.get(), Qt::Key_Escape);
        EXPECT_EQ(text, QLatin1String(c.mQuestion));
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_TRUE(noIsDefault);
        // Enter took the default button, No, so the wizard stays.
        EXPECT_TRUE(mWizard->isVisible()) << "Enter keeps the wizard";
        mWizard->hide();
    }
}

TEST_F(WizardFormTest, AChangeStartsOnTheSettingsPageWithTheStoredValues) {
    mWizard->UpdateReplicator(Stored(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    // A change shows only the settings page, filled with the stored settings.
    ASSERT_EQ(mWizard->StepFrames().size(), 1u);
    TFakeSettingsPage* page = mPages.back();
    EXPECT_EQ(VisibleFrame(), page);
    EXPECT_EQ(VariantValueToText(GetIdentifierValue(page->mSettings, QStringLiteral("Key"), QString())),
              QStringLiteral("k"));
    // The preset of the stored path is read again, with its header on the page.
    EXPECT_TRUE(mWizard->HasApplicationRecord());
    EXPECT_EQ(page->Label_Header->text(), QStringLiteral("Sign in to One"));
    EXPECT_TRUE(mWizard->CurrentSettings().CloudSync);
    EXPECT_TRUE(mWizard->Button_Back->isHidden());
    // The single-step changes further down expect 2 in this property.
    EXPECT_EQ(mWizard->Button_Next->property("Tag").toInt(), 0);

    page->Ask();
    // Cloud 1, taken from the stored CloudSync.
    EXPECT_EQ(mRequests, QStringList{QStringLiteral("crm 50 1 Key=k")});

    mWizard->Button_NextClick();
    auto* fields = dynamic_cast<TFakeFieldsStep*>(VisibleFrame());
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->mFields.size(), 1u);
    // The stored area code 30 is used instead of the computer's 10.
    EXPECT_EQ(fields->mAreaCode(nullptr), QStringLiteral("30"));
    mWizard->Button_NextClick();
    auto* options = dynamic_cast<TFakeOptionsStep*>(VisibleFrame());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->mSync, QStringLiteral("week"));
    EXPECT_EQ(options->mArea, QStringLiteral("30"));
    EXPECT_TRUE(options->mCloud);
    EXPECT_TRUE(options->mCloudFixed) << "a change sends no cloud choice: the step must not offer one";

    // Nothing changed: no question. A change: the change's question.
    mWizard->show();
    // Nothing was changed, so closing asks nothing and the wizard hides.
    mWizard->reject();
    EXPECT_TRUE(mQuestions.isEmpty());
    EXPECT_FALSE(mWizard->isVisible());

    // Opened again, with the sync changed to hour on the options step, which leaves something to
    // lose.
    mWizard->UpdateReplicator(Stored(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    mWizard->Button_NextClick();
    mWizard->Button_NextClick();
    dynamic_cast<TFakeOptionsStep*>(VisibleFrame())->mSync = QStringLiteral("hour");
    mWizard->Button_NextClick();
    mWizard->show();
    mWizard->reject();
    EXPECT_EQ(mQuestions,
              QStringList{QStringLiteral(
                  "You have not finished changing the settings. Are you sure you want to exit?")});
    EXPECT_TRUE(mWizard->isVisible());
    mWizard->hide();
}

// A field renamed after stepping on: the steps after the fields are made again, and each gets what
// was collected for it; a token of the old name is taken out of the template and the script, and both
// steps say which field it was. The options step came up with "Only synchronize manually" and no
// numbers, the template empty and the scripts step without a script.
TEST_F(WizardFormTest, StepsMadeAgainAfterAFieldChangeGetWhatWasCollectedButTheGoneFieldsTokens) {
    // The body names the field as $(tel) and the web page as $(Tel), so both letter cases have to
    // be taken out.
    const TMadeLater made =
        MadeLater(QStringLiteral("Call from $(tel)"), QStringLiteral("https://crm.example/?t=$(Tel)"));
    const auto& notification = made.mNotification;
    const auto& script = made.mScript;
    struct TCase {
        const char* mName;
        std::function<void()> mOpen; // ends on the options step
        const char* mSync;
        const char* mArea;
    };
    const TCase cases[] = {
        {"new integration",
         [&] {
             mWizard->CreateReplicator();
             ChooseApplication(QStringLiteral("One"));
             mWizard->Button_NextClick();
             dynamic_cast<TFakeFieldsStep*>(VisibleFrame())->mFields = {
                 {QStringLiteral("Tel"), {}, QStringLiteral("Phone number"), {}, {}, false}};
             mWizard->Button_NextClick();
             auto* typed = dynamic_cast<TFakeOptionsStep*>(VisibleFrame());
             typed->mSync = QStringLiteral("hour");
             typed->mArea = QStringLiteral("21");
             mWizard->Button_NextClick();
             dynamic_cast<TFakeNotificationStep*>(VisibleFrame())->mTemplate = notification;
             mWizard->Button_NextClick();
             dynamic_cast<TFakeScriptsStep*>(VisibleFrame())->mScripts = {script};
             mWizard->Button_NextClick(); // summary
             mWizard->Button_BackClick();
             mWizard->Button_BackClick();
             mWizard->Button_BackClick();
         },
         "hour", "21"},
        {"change",
         [&] {
             auto stored = Stored();
             stored.NotificationTemplate = notification;
             stored.Scripts = {script};
             mWizard->UpdateReplicator(stored, eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
             mWizard->Button_NextClick();
             // A change opens on the page; two presses of Next reach the options step.
             mWizard->Button_NextClick();
         },
         "week", "30"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Each case on its own: one that fails leaves the other to be walked.
        [&] {
            c.mOpen();
            ASSERT_EQ(VisibleKind(), QStringLiteral("datasourceoptions"));
            QPointer<TWizardStepFrame> options = VisibleFrame();
            // Kept so the rename can be shown to leave the wizard settings as they were.
            const auto wizardSettings = mWizard->CurrentSettings().WizardSettings;
            mWizard->Button_BackClick();
            // Tel becomes Phone on the fields step, so Tel's tokens now belong to a gone field.
            dynamic_cast<TFakeFieldsStep*>(VisibleFrame())->mFields[0].FieldLabel = QStringLiteral("Phone");
            mWizard->Button_NextClick();
            ProcessDeferredDeletes();
            EXPECT_TRUE(options.isNull()) << "the options are made again";
            auto* madeAgain = dynamic_cast<TFakeOptionsStep*>(VisibleFrame());
            ASSERT_NE(madeAgain, nullptr);
            // The remade options step gets what was collected: hour and 21 as typed, or the stored
            // week and 30.
            EXPECT_EQ(madeAgain->mSync, QLatin1String(c.mSync));
            EXPECT_EQ(madeAgain->mArea, QLatin1String(c.mArea));
            EXPECT_EQ(mWizard->CurrentSettings().DatasourceFields.at(0).FieldLabel, QStringLiteral("Phone"));
            EXPECT_EQ(mWizard->CurrentSettings().ApplicationName, QStringLiteral("One"));
            EXPECT_EQ(mWizard->CurrentSettings().DatasourceType, QStringLiteral("crm"));
            EXPECT_TRUE(
                IdentifierValueArraysEqual(mWizard->CurrentSettings().WizardSettings, wizardSettings));

            mWizard->Button_NextClick();
            auto* shownTemplate = dynamic_cast<TFakeNotificationStep*>(VisibleFrame());
            ASSERT_NE(shownTemplate, nullptr);
            // The header was only $(Tel), so it empties; the body loses the lower-case token and
            // keeps "Call from ".
            EXPECT_EQ(shownTemplate->mTemplate.Header, QString());
            EXPECT_EQ(shownTemplate->mTemplate.Body, QStringList{QStringLiteral("Call from ")});
            EXPECT_EQ(shownTemplate->mTakenOut, QStringList{QStringLiteral("Tel")});
            mWizard->Button_NextClick();
            auto* scripts = dynamic_cast<TFakeScriptsStep*>(VisibleFrame());
            ASSERT_NE(scripts, nullptr);
            ASSERT_EQ(scripts->mScripts.size(), 1u);
            // The web page keeps its text up to the removed token.
            EXPECT_EQ(scripts->mScripts[0].WebPage, QStringLiteral("https://crm.example/?t="));
            EXPECT_EQ(scripts->mTakenOut, QStringList{QStringLiteral("Tel")});
        }();
    }
}

TEST_F(WizardFormTest, SingleStepChangesShowOKWithoutBack) {
    struct TCase {
        TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum mKind;
        const char* mStep;
    };
    // Each single-step change has exactly one frame, with OK in place of Next and no Back.
    for (const TCase& c : {TCase{eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts, "scripts"},
                           TCase{eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification,
                                 "clientnotification"}}) {
        mFinished.clear();
        mQuestions.clear();
        mWizard->UpdateReplicator(Stored(), c.mKind);
        ASSERT_EQ(mWizard->StepFrames().size(), 1u) << c.mStep;
        EXPECT_EQ(VisibleKind(), QString::fromUtf8(c.mStep));
        EXPECT_EQ(mWizard->Button_Next->property("Tag").toInt(), 2);
        EXPECT_EQ(mWizard->Button_Next->text(), QStringLiteral("OK"));
        EXPECT_TRUE(mWizard->Button_Back->isHidden());
        EXPECT_FALSE(mWizard->Button_Next->isHidden());

        // An edit that was not confirmed with OK is asked about on closing.
        mWizard->show();
        // Each step holds the stored content (one script with the preset name One, or the header
        // $(Tel)), and the edit made here is not yet confirmed.
        if (auto* scripts = dynamic_cast<TFakeScriptsStep*>(VisibleFrame())) {
            EXPECT_EQ(scripts->mScripts.size(), 1u);
            EXPECT_EQ(scripts->mXmlApplication, QStringLiteral("One"));
            scripts->mScripts.emplace_back();
        } else {
            auto* notification = dynamic_cast<TFakeNotificationStep*>(VisibleFrame());
            EXPECT_EQ(notification->mTemplate.Header, QStringLiteral("$(Tel)"));
            notification->mTemplate.Header = QStringLiteral("Call");
        }
        // Closing asks once; the answer is No, so OK then submits.
        mWizard->reject();
        EXPECT_EQ(mQuestions.size(), 1) << c.mStep;
        mWizard->Button_NextClick();
        ASSERT_EQ(mFinished.size(), 1u) << c.mStep;
        mWizard->hide();
    }
    // The scripts change carries the scripts and not the rest; the template change the template.
    EXPECT_EQ(mFinished[0].NotificationTemplate.Header, QStringLiteral("Call"));
    // mFinished is cleared at the top of each pass, so the check above read the notification
    // change. A scripts change again carries two scripts, the identifier and the cloud flag, with
    // no type or application name.
    mWizard->UpdateReplicator(Stored(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts);
    mFinished.clear();
    dynamic_cast<TFakeScriptsStep*>(VisibleFrame())->mScripts.emplace_back();
    mWizard->Button_NextClick();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].Scripts.size(), 2u);
    EXPECT_EQ(mFinished[0].ReplicatorId, QStringLiteral("R1"));
    EXPECT_TRUE(mFinished[0].DatasourceType.isEmpty());
    EXPECT_TRUE(mFinished[0].ApplicationName.isEmpty());
    EXPECT_TRUE(mFinished[0].CloudSync);
}

// A save the cloud refused used to close the wizard all the same: everything entered was lost.
TEST_F(WizardFormTest, ARefusedSaveKeepsTheWizardOpenForAnotherTry) {
    // Each case reaches a finish, has the first save refused and then has it accepted.
    struct TCase {
        const char* mName;
        std::function<void()> mOpen;
    };
    const TCase cases[] = {
        {"new integration",
         [&] {
             mWizard->CreateReplicator();
             ChooseApplication(QString());
             dynamic_cast<TFakeTypeStep*>(VisibleFrame())->mSelected = QStringLiteral("crm");
             NextToSummary();
         }},
        {"scripts change",
         [&] {
             mWizard->UpdateReplicator(Stored(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts);
             dynamic_cast<TFakeScriptsStep*>(VisibleFrame())->mScripts.emplace_back();
         }},
        {"notification change",
         [&] {
             mWizard->UpdateReplicator(
                 Stored(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification);
             dynamic_cast<TFakeNotificationStep*>(VisibleFrame())->mTemplate.Header = QStringLiteral("Call");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mFinished.clear();
        mQuestions.clear();
        c.mOpen();
        mWizard->show();
        // Rejected is set first, so an Accepted result can only come from a save.
        mWizard->setResult(QDialog::Rejected);
        const auto before = mWizard->CurrentSettings();
        mCloudAccepts = false;
        mWizard->Button_NextClick();
        ASSERT_EQ(mFinished.size(), 1u);
        EXPECT_TRUE(mWizard->isVisible());
        EXPECT_NE(mWizard->result(), QDialog::Accepted);
        EXPECT_TRUE(mWizard->Button_Next->isEnabled()) << "Finish can be tried again";
        // The working record is what the user entered, not the form it took for the cloud.
        EXPECT_EQ(mWizard->CurrentSettings().ApplicationName, before.ApplicationName);
        EXPECT_EQ(mWizard->CurrentSettings().NumberSettings.size(), before.NumberSettings.size());
        // Closing still asks, and the default No keeps the wizard open.
        mWizard->reject();
        EXPECT_EQ(mQuestions.size(), 1) << "closing still asks: the work is not saved";
        ASSERT_TRUE(mWizard->isVisible());

        // The same content is tried again and accepted: the wizard closes as Accepted, and both
        // submissions match.
        mCloudAccepts = true;
        mWizard->Button_NextClick();
        ASSERT_EQ(mFinished.size(), 2u);
        EXPECT_FALSE(mWizard->isVisible());
        EXPECT_EQ(mWizard->result(), QDialog::Accepted);
        EXPECT_EQ(mFinished[1].ApplicationName, mFinished[0].ApplicationName);
        EXPECT_EQ(mFinished[1].DatasourceFields.size(), mFinished[0].DatasourceFields.size());
        EXPECT_TRUE(ReplicatorScriptArraysEqual(mFinished[1].Scripts, mFinished[0].Scripts));
    }
}

TEST_F(WizardFormTest, ATypeWithoutAPageAddsNoStep) {
    mWizard->CreateReplicator();
    ChooseApplication(QString());
    dynamic_cast<TFakeTypeStep*>(VisibleFrame())->mSelected = QStringLiteral("nopage");
    // With no page, the wizard stays on the type step with its two frames, and no configuration is
    // reported as started.
    mWizard->Button_NextClick();
    EXPECT_EQ(VisibleKind(), QStringLiteral("datasourcetype"));
    EXPECT_EQ(mWizard->StepFrames().size(), 2u);
    EXPECT_TRUE(mStarted.isEmpty());

    TVoxidra2014CommunicationEventReplicatorInfoRecord stored = Stored();
    stored.DatasourceType = QStringLiteral("nopage");
    // A change of such a type has no step at all, and ShowModal returns without the wizard
    // showing.
    mWizard->UpdateReplicator(stored, eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_TRUE(mWizard->StepFrames().empty());
    mWizard->ShowModal();
    EXPECT_FALSE(mWizard->isVisible());
}

// After "Configure your column" the focus was put back on "+", and the next Enter, meant for Next,
// clicked "+" again: the dialog came back instead of the next step. The Enter after the dialog goes Next;
// Enter on "+" reached by Tab still opens the dialog, and Tab goes on from "+".
TEST_F(WizardFormTest, EnterAfterTheColumnDialogGoesNext) {
    // The real fields frame is used, so keys travel through its own widgets.
    mSteps->mRealFieldsStep = true;
    QStringList dialogs;
    // Records the caption the dialog opened with, fills in a column named Area built from Tel, and
    // accepts.
    mSteps->mColumnDialog = [&](TVoxidraConfiguration2014VirtualColumnConfigurationForm& aDialog) {
        dialogs << aDialog.ColumnCaption();
        aDialog.SetColumnCaption(QStringLiteral("Area"));
        aDialog.SetColumnDefinition(QStringLiteral("$LEFT(Tel,3)"));
        return int(QDialog::Accepted);
    };
    // Sends a key to whichever widget holds the focus, then lets the queued events run. A failed
    // ASSERT ends only the lambda, so each call is wrapped in ASSERT_NO_FATAL_FAILURE.
    const auto press = [](Qt::Key aKey) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), aKey);
        QApplication::processEvents();
    };
    // Key presses and focus need an active window, hence show, activate and wait.
    mWizard->show();
    mWizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWizard.get()));
    mWizard->CreateReplicator();
    ChooseApplication(QStringLiteral("One"));
    mWizard->Button_NextClick();
    auto* fields = dynamic_cast<TWizardStepDataSourceFieldsFrame*>(VisibleFrame());
    ASSERT_NE(fields, nullptr);
    fields->SetDatasourceFields(
        {{QStringLiteral("Tel"), QStringLiteral("Tel"), QStringLiteral("Phone number"), {}, {}, false}});
    // The step puts the focus on the first field's name.
    fields->InitializeFocus();
    ASSERT_EQ(QApplication::focusWidget(), fields->NameEdit(0));
    // Tel's name, its type, then "+".
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), fields->AddButton());
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
    // Return on "+" opened the dialog once, with its starting caption.
    EXPECT_EQ(dialogs, QStringList{"My Column Name"}) << "Enter on + opens the dialog";
    EXPECT_EQ(QApplication::focusWidget(), fields->AddButton()) << "the focus is back on +";
    ASSERT_NE(fields->NameEdit(1), nullptr);
    // The accepted dialog added a second row named Area.
    EXPECT_EQ(fields->NameEdit(1)->text(), QStringLiteral("Area"));
    // Return with the focus on "+" straight after the dialog goes Next.
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
    EXPECT_EQ(dialogs.size(), 1) << "the second Enter opened the dialog again";
    EXPECT_EQ(VisibleKind(), QStringLiteral("datasourceoptions"));
    // The virtual column counts among the collected fields, making 2.
    EXPECT_EQ(mWizard->CurrentSettings().DatasourceFields.size(), 2u);

    // Back on the step: Space on "+" after the dialog opens it again, and Tab goes on from "+".
    mWizard->Button_BackClick();
    ASSERT_EQ(VisibleFrame(), fields);
    // TabFocusReason puts the focus on "+" as if it had been reached by Tab.
    fields->AddButton()->setFocus(Qt::TabFocusReason);
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Space));
    ASSERT_EQ(QApplication::focusWidget(), fields->AddButton());
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Space));
    // Each Space opened the dialog: one from before plus two.
    EXPECT_EQ(dialogs.size(), 3);
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
    // Tab from "+" goes on to the Back button.
    EXPECT_EQ(QApplication::focusWidget(), mWizard->Button_Back);
    mWizard->hide();
}

TEST_F(WizardFormTest, NextFollowsTheVisibleStepsReadiness) {
    mWizard->CreateReplicator();
    // On the application step, before any choice, Next is hidden.
    EXPECT_TRUE(mWizard->Button_Next->isHidden());
    ChooseApplication(QString());
    auto* type = Visible();
    EXPECT_TRUE(mWizard->Button_Next->isEnabled());
    // mReady false followed by Changed disables Next, and true followed by Changed enables it
    // again.
    type->mReady = false;
    type->Changed();
    EXPECT_FALSE(mWizard->Button_Next->isEnabled());
    type->mReady = true;
    type->Changed();
    EXPECT_TRUE(mWizard->Button_Next->isEnabled());
    EXPECT_EQ(mWizard->Button_Next->text(), QStringLiteral("Next"));
    EXPECT_FALSE(mWizard->Button_Back->isHidden());
}

} // namespace
