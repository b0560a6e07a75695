// The wizard's controller, without a window, finishing through the central object's session into the
// fake cloud: what each Finish sends, what the user is told, and what the controller keeps.

#include "SignedInProgram.h"
#include "Unit_WizardController.h"

#include "QtPrinters.h"

#include "json/Unit_JsonValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The list the cloud holds, and answers every change with: R2 is the integration the changes are of.
const QByteArray kList =
    R"({"InfoRecords":[{"ReplicatorId":"R2","ApplicationName":"Helpdesk","DatasourceType":"Trengo",)"
    R"("Enabled":true,"AutoUpdateFlags":"week","NumberSettings":{"AreaCode":"591","CountryCode":"998"},)"
    R"("DatasourceSettings":{"Token":"trengo-demo-token"},)"
    R"x("NotificationTemplate":{"Header":"$(Name)","Body":[]},)x"
    R"("DatasourceFields":[{"FieldLabel":"Name","Identifier":"name","FieldType":"Name"},)"
    R"({"FieldLabel":"Phone","Identifier":"phone","FieldType":"Phone number"}]},)"
    // R4: a whole configuration, every part of it made by the user.
    R"({"ReplicatorId":"R4","ApplicationName":"Desk","DatasourceType":"Trengo","Enabled":true,)"
    R"("AutoUpdateFlags":"day","NumberSettings":{"AreaCode":"20","CountryCode":"31"},)"
    R"("DatasourceSettings":{"Token":"trengo-demo-token"},)"
    R"x("NotificationTemplate":{"Header":"Incoming call","Body":["Company: $(Company)"]},)x"
    R"("DatasourceFields":[{"FieldLabel":"Name","Identifier":"name","FieldType":"Name"},)"
    R"({"FieldLabel":"Phone","Identifier":"phone","FieldType":"Phone number"},)"
    R"({"FieldLabel":"Company","Identifier":"company","FieldType":"Custom field"}],)"
    R"x("Scripts":[{"Name":"Look up","ScriptType":"OpenWebPage","WebPage":"https://crm.example/?q=$(Company)&n=$(Name)"}],)x"
    R"("WizardSettings":{"xmlfile":"Trengo desk.xml","xmldatasourceid":"Trengo"}}],)"
    R"("ServerTime":"2026-12-16 08:00:00"})";

// The cloud's answer to a create: the list with the integration it stored.
const QByteArray kListAfterCreate = QByteArray(kList).replace(
    R"("InfoRecords":[)", R"("InfoRecords":[{"ReplicatorId":"R3","ApplicationName":"Custom application",)"
                          R"("DatasourceType":"Trengo","Enabled":true},)");

// The wizard as the central object makes it: the controller below takes its lists and the central
// object's commands.
class TControllerWizard : public TIdleRecognitionWizard {
public:
    const IDatasourceTypeList* mTypes = nullptr;
    const IScriptCatalogue* mScripts = nullptr;
};

// The configuration window as it is made, counting how often it is told to select.
class TCountingView : public IConfigurationView {
public:
    TCountingView(std::unique_ptr<IConfigurationView> aView, QStringList& aSelections)
        : mView(std::move(aView))
        , mSelections(aSelections) {}
    void Initialize() override { mView->Initialize(); }
    void StateSignedIn() override { mView->StateSignedIn(); }
    void StateSignedOut() override { mView->StateSignedOut(); }
    void ZOLTStartGracePeriod() override { mView->ZOLTStartGracePeriod(); }
    void LanguageChanged() override { mView->LanguageChanged(); }
    void SecondTick() override { mView->SecondTick(); }
    void RepaintOpenClient() override { mView->RepaintOpenClient(); }
    void RepaintReplicators() override { mView->RepaintReplicators(); }
    void LumedraStateChanged() override { mView->LumedraStateChanged(); }
    void IntegrationStateChanged(const QString& aId) override { mView->IntegrationStateChanged(aId); }
    void ZOLTMessageReceived() override { mView->ZOLTMessageReceived(); }
    void ZOLTStateChanged() override { mView->ZOLTStateChanged(); }
    QString SelectedReplicatorId() const override { return mView->SelectedReplicatorId(); }
    int SelectedScriptIndex() const override { return mView->SelectedScriptIndex(); }
    void SelectReplicator(const QString& aId, int aScriptIndex) override {
        mSelections << aId;
        mView->SelectReplicator(aId, aScriptIndex);
    }
    void ReplicatorSynchronizationMessage(const QString& aId, const QString& aMessage) override {
        mView->ReplicatorSynchronizationMessage(aId, aMessage);
    }
    bool IsShown() const override { return mView->IsShown(); }
    void Hide() override { mView->Hide(); }
    void BringToFront() override { mView->BringToFront(); }
    QWidget* Window() override { return mView->Window(); }

private:
    std::unique_ptr<IConfigurationView> mView;
    QStringList& mSelections;
};

// The window's side of the sequence without widgets: a step is made for every plan, holds what the
// user put into it and stores that as its page would.
class TRecordedSteps : public IWizardStepHost {
public:
    struct TStep {
        TWizardStepPlan mPlan;
        TWizardStepHolding mHolds;
        std::function<void(TVoxidra2014CommunicationCommandReplicatorInfoRecord&)> mStore;
    };

    bool MakeStep(const TWizardStepPlan& aPlan) override {
        // A settings page is made for its type, and the fields for the type of the page before them.
        TWizardStepHolding holds;
        if (aPlan.mStep == eVoxidra2014ConfigurationStepDatasourceSettings ||
            aPlan.mStep == eVoxidra2014ConfigurationStepDatasourceFields)
            holds.mDatasourceType = aPlan.mDatasourceType;
        mSteps.push_back({aPlan, holds, {}});
        if (mCollected)
            GiveBack(mSteps.back(), *mCollected);
        return true;
    }
    // As the window does, a step made is given what was collected for it (the settings of a change,
    // the fields, the options once stored, the template and the scripts); left as it is, it stores
    // that back.
    static void GiveBack(TStep& aStep, const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) {
        const bool change = !aRecord.ReplicatorId.isEmpty();
        switch (aStep.mPlan.mStep) {
        case eVoxidra2014ConfigurationStepDatasourceSettings:
            if (change) {
                aStep.mHolds.mSettings = aRecord.DatasourceSettings;
                aStep.mStore = [type = aStep.mPlan.mDatasourceType,
                                settings = aRecord.DatasourceSettings](auto& aTo) {
                    aTo.DatasourceType = type;
                    aTo.DatasourceSettings = settings;
                };
            }
            break;
        case eVoxidra2014ConfigurationStepDatasourceFields:
            if (!aRecord.DatasourceFields.empty()) {
                aStep.mHolds.mFields = aRecord.DatasourceFields;
                aStep.mStore = [fields = aRecord.DatasourceFields](auto& aTo) {
                    aTo.DatasourceFields = fields;
                };
            }
            break;
        case eVoxidra2014ConfigurationStepDatasourceOptions:
            if (change || !aRecord.NumberSettings.empty())
                aStep.mStore = [flags = aRecord.AutoUpdateFlags,
                                numbers = aRecord.NumberSettings](auto& aTo) {
                    aTo.AutoUpdateFlags = flags;
                    aTo.NumberSettings = numbers;
                };
            break;
        case eVoxidra2014ConfigurationStepClientNotification:
            aStep.mStore = [notification = aRecord.NotificationTemplate](auto& aTo) {
                aTo.NotificationTemplate = notification;
            };
            break;
        case eVoxidra2014ConfigurationStepScripts:
            aStep.mStore = [scripts = aRecord.Scripts](auto& aTo) { aTo.Scripts = scripts; };
            break;
        default:
            break;
        }
    }
    void DiscardSteps(size_t aFrom) override { mSteps.resize(aFrom); }
    TWizardStepHolding Holding(size_t aIndex) const override { return mSteps.at(aIndex).mHolds; }
    bool StepCanGoOn(size_t, bool) override { return true; }
    bool StoreDataStep(size_t aIndex,
                       TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) const override {
        if (!mSteps.at(aIndex).mStore)
            return false;
        mSteps[aIndex].mStore(aRecord);
        return true;
    }
    void ShowStep(size_t aIndex) override { mShown = static_cast<int>(aIndex); }
    void StepStays() override {}

    // The user's input on the step on show.
    TStep& Shown() { return mSteps.at(static_cast<size_t>(mShown)); }
    // The steps made, by kind (with the type a step is planned for).
    QStringList Made() const {
        QStringList made;
        for (const TStep& step : mSteps)
            made << (ConfigurationStepName(step.mPlan.mStep) +
                     (step.mPlan.mDatasourceType.isEmpty() ? QString() : u' ' + step.mPlan.mDatasourceType));
        return made;
    }

    // The record the steps are given back from; none: they start empty.
    const TVoxidra2014CommunicationCommandReplicatorInfoRecord* mCollected = nullptr;
    std::vector<TStep> mSteps;
    int mShown = -1;
};

enum class TCloud { eAnswers, eRefuses, eLosesTheAnswer };

class WizardControllerTest : public SignedInProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartCloud());
        mCloud.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
            if (aRequest.mPath == "/signin/token") {
                aAnswer.mBody = JanTokenAnswer();
            } else if (aRequest.mPath == "/api/integration" && aRequest.mMethod != "GET" &&
                       mMode == TCloud::eRefuses) {
                aAnswer.mStatus = 400;
                aAnswer.mBody = R"({"Message":"Refused"})";
            } else if (aRequest.mPath == "/api/integration" && aRequest.mMethod != "GET" &&
                       mMode == TCloud::eLosesTheAnswer) {
                aAnswer.mDrop = true;
            } else if (aRequest.mPath == "/api/integration") {
                aAnswer.mBody = aRequest.mMethod == "POST" ? kListAfterCreate : kList;
            } else {
                aAnswer.mBody = "{}";
            }
            return true;
        });
        AddUnassignedParts(mEnvironment, mSettings);
        mEnvironment.mCreateConfigurationView =
            [make = std::move(mEnvironment.mCreateConfigurationView),
             this](const IConfigurationModel& aModel, IConfigurationCommands& aCommands,
                   IServiceControl& aServiceControl) -> std::unique_ptr<IConfigurationView> {
            return std::make_unique<TCountingView>(make(aModel, aCommands, aServiceControl), mSelections);
        };
        mEnvironment.mCreateWizard = [this](const IDatasourceTypeList& aTypes,
                                            const IScriptCatalogue& aScripts) {
            auto wizard = std::make_unique<TControllerWizard>();
            wizard->mTypes = &aTypes;
            wizard->mScripts = &aScripts;
            mWizardView = wizard.get();
            return wizard;
        };
        ASSERT_NO_FATAL_FAILURE(SignIn(QStringLiteral("jan@example.com"), QStringLiteral("pw")));
        ASSERT_NE(mWizardView, nullptr);
        mController = std::make_unique<TWizardController>(*mWizardView->mTypes, *mWizardView->mScripts,
                                                          mPresets.path());
        ASSERT_NE(mWizardView->mCommands, nullptr);
        mController->SetCommands(mWizardView->mCommands);
        mController->SetStepHost(&mSteps);
        mCloud.ClearRequests();
        mErrors.clear();
    }

    QTemporaryDir mPresets;
    TControllerWizard* mWizardView = nullptr;
    TRecordedSteps mSteps;
    std::unique_ptr<TWizardController> mController;
    TCloud mMode = TCloud::eAnswers;
    // The integrations the window was told to select, in order.
    QStringList mSelections;
};

QString Member(const QByteArray& aBody, const char16_t* aObject, const char16_t* aName) {
    const auto body = ParseJson(QString::fromUtf8(aBody));
    if (!body || !body->isObject())
        return QStringLiteral("<no object>");
    const TJsonValue* object = aObject ? body->member(aObject) : &*body;
    const TJsonValue* value = object ? object->member(aName) : nullptr;
    return value ? value->toText() : QStringLiteral("<none>");
}

// The first aCount of aList.
QStringList mid(const QStringList& aList, int aCount) {
    return aList.mid(0, aCount);
}

// What a user enters on the Trengo steps from the settings page on, with Next after each: aToken on
// the page, a name field, the options, a template and no scripts; the summary is left on show.
void EnterTrengoSteps(TWizardController& aController, TRecordedSteps& aSteps, const QString& aToken) {
    aSteps.Shown().mHolds.mDatasourceType = QStringLiteral("Trengo");
    aSteps.Shown().mHolds.mSettings = {{QStringLiteral("Token"), aToken}};
    aSteps.Shown().mStore = [aToken](auto& aRecord) {
        aRecord.DatasourceType = QStringLiteral("Trengo");
        aRecord.DatasourceSettings = {{QStringLiteral("Token"), aToken}};
    };
    aController.Next(false);
    aSteps.Shown().mHolds.mDatasourceType = QStringLiteral("Trengo");
    aSteps.Shown().mHolds.mFields = {
        {QStringLiteral("Name"), QStringLiteral("name"), QStringLiteral("Name"), {}, {}, false}};
    aSteps.Shown().mStore = [fields = aSteps.Shown().mHolds.mFields](auto& aRecord) {
        aRecord.DatasourceFields = fields;
    };
    aController.Next(false);
    aSteps.Shown().mStore = [](auto& aRecord) {
        aRecord.AutoUpdateFlags = QStringLiteral("day");
        aRecord.NumberSettings = {{QStringLiteral("AreaCode"), QString()},
                                  {QStringLiteral("CountryCode"), QStringLiteral("31")}};
    };
    aController.Next(false);
    aSteps.Shown().mStore = [](auto& aRecord) {
        aRecord.NotificationTemplate.Header = QStringLiteral("$(Name)");
    };
    aController.Next(false);
    aSteps.Shown().mStore = [](auto&) {};
    aController.Next(false);
}

// Each Finish sends one change and says what came of it: the cloud's list taken and the wizard closed;
// a refusal, or an answer lost, said in words with everything collected kept for another try.
TEST_F(WizardControllerTest, FinishSendsOneChangeAndKeepsWhatWasCollectedWhenItIsNotStored) {
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.Name = QStringLiteral("Open");
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
    struct TCase {
        const char* mName;
        std::function<void()> mCollect;
        TCloud mCloud;
        const char* mMethod;
        const char* mUpdateType;      // nullptr: a create carries none
        const char* mApplicationName; // as sent
        bool mStored;
        const char* mSaid;       // the start of what the user is told; nullptr: nothing
        QStringList mSelections; // what the window was told to select, in order
        // The step the user is left on, and what closing the wizard asks then.
        const char* mLeftOn;
        const char* mCloseAsks;
    };
    const char* const notFinished = "The installation is not finished. Are you sure you want to exit?";
    const char* const changed = "You have not finished changing the settings. Are you sure you want to exit?";
    // A custom configuration, every step walked as the window would store it.
    const auto create = [this] {
        mController->StartCreate();
        mSteps.Shown().mHolds.mChoice = QString();
        mController->Next(false);
        mSteps.Shown().mHolds.mDatasourceType = QStringLiteral("Trengo");
        mController->Next(false);
        EnterTrengoSteps(*mController, mSteps, QStringLiteral("typed"));
        EXPECT_EQ(mSteps.Made(), (QStringList{"application", "datasourcetype", "datasourcesettings Trengo",
                                              "datasourcefields Trengo", "datasourceoptions Trengo",
                                              "clientnotification", "scripts", "finish"}));
    };
    // R2's whole configuration, changed from its settings page on.
    const auto change = [this] {
        mController->StartUpdate(mCentral->GetReplicatorInfoRecord(QStringLiteral("R2")),
                                 eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        EXPECT_EQ(mSteps.Made(), QStringList{"datasourcesettings Trengo"});
        EXPECT_FALSE(mController->VisiblePlan()->mSingleStep);
        EnterTrengoSteps(*mController, mSteps, QStringLiteral("new"));
        EXPECT_EQ(mSteps.Made().size(), 6);
    };
    const auto scriptsOnly = [this, script] {
        mController->StartUpdate(mCentral->GetReplicatorInfoRecord(QStringLiteral("R2")),
                                 eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts);
        EXPECT_EQ(mSteps.Made(), QStringList{"scripts"});
        EXPECT_TRUE(mController->VisiblePlan()->mSingleStep);
        mSteps.Shown().mStore = [script](auto& aRecord) { aRecord.Scripts = {script}; };
    };
    const TCase cases[] = {
        // clang-format off
        {"create, answered", create, TCloud::eAnswers, "POST", nullptr, R"("Custom application")", true,
         nullptr, {"R3"}, "finish", ""},
        {"create, refused", create, TCloud::eRefuses, "POST", nullptr, R"("Custom application")", false,
         "Unable to save the recognition", {}, "finish", notFinished},
        {"create, answer lost", create, TCloud::eLosesTheAnswer, "POST", nullptr, R"("Custom application")",
         false, "Unable to save the recognition", {}, "finish", notFinished},
        {"change, answered", change, TCloud::eAnswers, "PUT", R"("All")", R"("Helpdesk")", true, nullptr,
         {"R2"}, "finish", ""},
        {"change, refused", change, TCloud::eRefuses, "PUT", R"("All")", R"("Helpdesk")", false,
         "Unable to save the recognition", {"R2"}, "finish", changed},
        {"change, answer lost", change, TCloud::eLosesTheAnswer, "PUT", R"("All")", R"("Helpdesk")", false,
         "Unable to save the recognition", {"R2"}, "finish", changed},
        {"scripts only, answered", scriptsOnly, TCloud::eAnswers, "PUT", R"("Scripts")", "<none>", true,
         nullptr, {"R2"}, "scripts", ""},
        {"scripts only, refused", scriptsOnly, TCloud::eRefuses, "PUT", R"("Scripts")", "<none>", false,
         "Unable to save the recognition", {"R2"}, "scripts", changed},
        {"scripts only, answer lost", scriptsOnly, TCloud::eLosesTheAnswer, "PUT", R"("Scripts")", "<none>",
         false, "Unable to save the recognition", {"R2"}, "scripts", changed},
        // clang-format on
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mMode = c.mCloud;
        c.mCollect();
        // OK on a single-step change stores its step first.
        const bool singleStep = mController->VisiblePlan()->mSingleStep;
        mCloud.ClearRequests();
        mErrors.clear();
        mSelections.clear();

        EXPECT_EQ(singleStep ? mController->FinishSingleStep() : mController->Finish(), c.mStored);
        const TVoxidra2014CommunicationCommandReplicatorInfoRecord collected = mController->Collected();
        EXPECT_EQ(collected.Scripts.size(), singleStep ? 1u : 0u);

        // A create goes out once: a second copy would store a second integration. A change whose
        // connection closed unanswered libcurl may send again on a fresh connection, as it does for
        // every PUT.
        const auto changes = Changes();
        ASSERT_FALSE(changes.empty());
        if (c.mCloud != TCloud::eLosesTheAnswer || QByteArray(c.mMethod) == "POST") {
            EXPECT_EQ(changes.size(), 1u) << "one Finish, one change";
        }
        for (const auto& sent : changes)
            EXPECT_EQ(sent.mMethod, QByteArray(c.mMethod));
        EXPECT_EQ(Member(changes[0].mBody, nullptr, u"UpdateType"),
                  c.mUpdateType ? QString::fromLatin1(c.mUpdateType) : QStringLiteral("<none>"));
        EXPECT_EQ(Member(changes[0].mBody, u"IntegrationSettings", u"ApplicationName"),
                  QString::fromLatin1(c.mApplicationName));
        if (c.mSaid) {
            ASSERT_EQ(mErrors.size(), 1);
            EXPECT_TRUE(mErrors[0].startsWith(QLatin1String(c.mSaid))) << mErrors[0].toStdString();
        } else {
            EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(QLatin1Char('|')).toStdString();
        }
        // What was collected is prepared for the cloud on a copy: the steps keep what the user made.
        EXPECT_EQ(mController->Collected().ApplicationName, collected.ApplicationName);
        EXPECT_EQ(mController->Collected().Scripts.size(), collected.Scripts.size());
        EXPECT_EQ(mSelections, c.mSelections);
        ASSERT_NE(mController->VisiblePlan(), nullptr);
        EXPECT_EQ(ConfigurationStepName(mController->VisiblePlan()->mStep), QLatin1String(c.mLeftOn));
        EXPECT_EQ(mController->CloseQuestion(), QLatin1String(c.mCloseAsks));
    }
}

// Back to an earlier step and Next again: the steps after it stay while its choice is the one they were
// made for, and go when it is another; with what they collected when the source is another, without it
// when the same source's settings or fields changed. Back passes over the fields a live search skips.
TEST_F(WizardControllerTest, AChoiceMadeAnewDropsTheLaterStepsAndBackPassesOverSkippedOnes) {
    const QStringList all{"application",
                          "datasourcetype",
                          "datasourcesettings Trengo",
                          "datasourcefields Trengo",
                          "datasourceoptions Trengo",
                          "clientnotification",
                          "scripts",
                          "finish"};
    using TChange = std::function<void(TRecordedSteps::TStep&)>;
    struct TCase {
        const char* mName;
        int mBacks; // from the summary
        TChange mChange;
        QStringList mMade; // after Next
        const char* mShown;
        size_t mFields;      // collected after Next
        const char* mHeader; // the template's header collected after Next
    };
    const TChange none = [](TRecordedSteps::TStep&) {};
    const TChange otherType = [](TRecordedSteps::TStep& aStep) {
        aStep.mHolds.mDatasourceType = QStringLiteral("Freshdesk");
    };
    const TChange otherToken = [](TRecordedSteps::TStep& aStep) {
        aStep.mHolds.mSettings = {{QStringLiteral("Token"), QStringLiteral("other")}};
        aStep.mStore = [](auto& aRecord) {
            aRecord.DatasourceType = QStringLiteral("Trengo");
            aRecord.DatasourceSettings = {{QStringLiteral("Token"), QStringLiteral("other")}};
        };
    };
    const TChange otherFields = [](TRecordedSteps::TStep& aStep) {
        aStep.mHolds.mFields = {{QStringLiteral("Phone"),
                                 QStringLiteral("phone"),
                                 QStringLiteral("Phone number"),
                                 {},
                                 {},
                                 false}};
        aStep.mStore = [fields = aStep.mHolds.mFields](auto& aRecord) { aRecord.DatasourceFields = fields; };
    };
    const TCase cases[] = {
        // Another source: nothing made for the one before stays.
        {"the same type", 6, none, all, "datasourcesettings", 1, "$(Name)"},
        {"another type", 6, otherType, mid(all, 2) << "datasourcesettings Freshdesk", "datasourcesettings", 0,
         ""},
        // The same source read anew: the later steps are made again, what they collected stays, but
        // for the token of a field that is gone.
        {"the same settings", 5, none, all, "datasourcefields", 1, "$(Name)"},
        {"other settings", 5, otherToken, mid(all, 4), "datasourcefields", 1, "$(Name)"},
        {"the same fields", 4, none, all, "datasourceoptions", 1, "$(Name)"},
        {"other fields", 4, otherFields, mid(all, 5), "datasourceoptions", 1, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mController->StartCreate();
        mController->Next(false);
        mSteps.Shown().mHolds.mDatasourceType = QStringLiteral("Trengo");
        mController->Next(false);
        EnterTrengoSteps(*mController, mSteps, QStringLiteral("typed"));
        ASSERT_EQ(mSteps.Made(), all);
        for (int i = 0; i < c.mBacks; ++i)
            mController->Back();
        c.mChange(mSteps.Shown());
        mController->Next(false);
        EXPECT_EQ(mSteps.Made(), c.mMade);
        EXPECT_EQ(ConfigurationStepName(mController->VisiblePlan()->mStep), QLatin1String(c.mShown));
        EXPECT_EQ(mController->Collected().DatasourceFields.size(), c.mFields);
        EXPECT_EQ(mController->Collected().NotificationTemplate.Header, QLatin1String(c.mHeader));
    }

    // A live search needs no fields, nor a synchronisation: the fields are made, passed over, and passed
    // over again on the way back.
    mController->StartCreate();
    mController->Next(false);
    mSteps.Shown().mHolds.mDatasourceType = QStringLiteral("Archie LIVE");
    mController->Next(false);
    mSteps.Shown().mStore = [](auto& aRecord) { aRecord.DatasourceType = QStringLiteral("Archie LIVE"); };
    mController->Next(false);
    EXPECT_EQ(ConfigurationStepName(mController->VisiblePlan()->mStep), QLatin1String("clientnotification"));
    EXPECT_EQ(mSteps.Made(), (QStringList{"application", "datasourcetype", "datasourcesettings Archie LIVE",
                                          "datasourcefields Archie LIVE", "clientnotification"}));
    EXPECT_EQ(mController->Collected().AutoUpdateFlags, QStringLiteral("never"));
    mController->Back();
    EXPECT_EQ(ConfigurationStepName(mController->VisiblePlan()->mStep), QLatin1String("datasourcesettings"));
}

// A change of the fields or of a setting after stepping on, and the same file chosen again: the steps
// after it are made again, and what the user made on them reaches the cloud as they made it: the
// schedule, the number settings, the template, the scripts and the stored wizard settings. Only the
// token of a field that is gone is taken out, and the steps made again say so. Each of these changes
// used to empty all of it: Finish sent no schedule, no header, "Scripts":[] and "WizardSettings":{}.
TEST_F(WizardControllerTest, AChangeOfFieldsOrSettingsKeepsWhatItDidNotTouch) {
    mSteps.mCollected = &mController->Collected();
    const QString kPage = QStringLiteral("https://crm.example/?q=$(Company)&n=$(Name)");
    TVoxidra2014CommunicationReplicatorScriptRecord lookUp;
    lookUp.Name = QStringLiteral("Look up");
    lookUp.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
    lookUp.WebPage = kPage;
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray fields = {
        {QStringLiteral("Name"), QStringLiteral("name"), QStringLiteral("Name"), {}, {}, false},
        {QStringLiteral("Phone"), QStringLiteral("phone"), QStringLiteral("Phone number"), {}, {}, false},
        {QStringLiteral("Company"),
         QStringLiteral("company"),
         QStringLiteral("Custom field"),
         {},
         {},
         false}};

    const auto shown = [this] { return ConfigurationStepName(mController->VisiblePlan()->mStep); };
    const auto backTo = [&](const char* aStep) {
        while (shown() != QLatin1String(aStep) && mController->VisibleStep() > 0)
            mController->Back();
        ASSERT_EQ(shown(), QLatin1String(aStep));
    };
    // The fields step on show holds aFields, as the user left them.
    const auto holdFields = [this](TVoxidra2014CommunicationReplicatorDatasourceFieldArray aFields) {
        mSteps.Shown().mHolds.mFields = aFields;
        mSteps.Shown().mStore = [aFields](auto& aRecord) { aRecord.DatasourceFields = aFields; };
    };
    const auto holdToken = [this](const QString& aToken) {
        mSteps.Shown().mHolds.mSettings = {{QStringLiteral("Token"), aToken}};
        mSteps.Shown().mStore = [aToken](auto& aRecord) {
            aRecord.DatasourceType = QStringLiteral("Trengo");
            aRecord.DatasourceSettings = {{QStringLiteral("Token"), aToken}};
        };
    };
    const auto holdOptions = [this](const QString& aFlags, const QString& aArea) {
        mSteps.Shown().mStore = [aFlags, aArea](auto& aRecord) {
            aRecord.AutoUpdateFlags = aFlags;
            aRecord.NumberSettings = {{QStringLiteral("AreaCode"), aArea},
                                      {QStringLiteral("CountryCode"), QStringLiteral("31")}};
        };
    };

    // R4 changed as a whole: Next from its page to the options, as the user found them.
    const auto change = [&] {
        mController->StartUpdate(mCentral->GetReplicatorInfoRecord(QStringLiteral("R4")),
                                 eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        mController->Next(false);
        mController->Next(false);
        ASSERT_EQ(shown(), QLatin1String("datasourceoptions"));
    };
    // The same made anew, every step walked to the summary.
    const auto create = [&] {
        mController->StartCreate();
        mController->Next(false);
        mSteps.Shown().mHolds.mDatasourceType = QStringLiteral("Trengo");
        mController->Next(false);
        mSteps.Shown().mHolds.mDatasourceType = QStringLiteral("Trengo");
        holdToken(QStringLiteral("trengo-demo-token"));
        mController->Next(false);
        holdFields(fields);
        mController->Next(false);
        holdOptions(QStringLiteral("day"), QStringLiteral("20"));
        mController->Next(false);
        mSteps.Shown().mStore = [](auto& aRecord) {
            aRecord.NotificationTemplate.Header = QStringLiteral("Incoming call");
            aRecord.NotificationTemplate.Body = {QStringLiteral("Company: $(Company)")};
        };
        mController->Next(false);
        mSteps.Shown().mStore = [lookUp](auto& aRecord) { aRecord.Scripts = {lookUp}; };
        mController->Next(false);
        ASSERT_EQ(shown(), QLatin1String("finish"));
    };

    auto typed = fields;
    typed[2].FieldType = QStringLiteral("Name");
    auto renamed = fields;
    renamed[2].FieldLabel = QStringLiteral("Firm");
    struct TRow {
        const char* mName;
        std::function<void()> mRedo; // from where the walk stands; Next is pressed on to the summary
        const char* mFlags;
        const char* mArea;
        const char* mToken;
        const char* mCompanyField; // label and type of the third field as sent
        const char* mBody;         // the template's one body line as sent
        QString mWebPage;          // the script's page as sent
        QStringList mTakenOut;     // said on the template and the scripts steps made again
    };
    const TRow rows[] = {
        {"a field's type changed",
         [&] {
             backTo("datasourcefields");
             holdFields(typed);
         },
         "day",
         "20",
         "trengo-demo-token",
         "Company Name",
         "Company: $(Company)",
         kPage,
         {}},
        {"a label renamed",
         [&] {
             backTo("datasourcefields");
             holdFields(renamed);
         },
         "day",
         "20",
         "trengo-demo-token",
         "Firm Custom field",
         "Company: ",
         QStringLiteral("https://crm.example/?q=&n=$(Name)"),
         {"Company"}},
        {"a setting typed again after Back",
         [&] {
             backTo("datasourcesettings");
             holdToken(QStringLiteral("trengo-other-token"));
             mController->Next(false);
             ASSERT_EQ(shown(), QLatin1String("datasourcefields")) << "the fields are made anew";
             EXPECT_TRUE(mSteps.Made().back().startsWith(QLatin1String("datasourcefields")));
         },
         "day",
         "20",
         "trengo-other-token",
         "Company Custom field",
         "Company: $(Company)",
         kPage,
         {}},
        {"Back from the options step, then a field's type",
         [&] {
             backTo("datasourceoptions");
             holdOptions(QStringLiteral("hour"), QStringLiteral("21"));
             mController->Back();
             holdFields(typed);
         },
         "hour",
         "21",
         "trengo-demo-token",
         "Company Name",
         "Company: $(Company)",
         kPage,
         {}},
        {"the same file again",
         [&] {
             backTo("datasourcesettings");
             mController->DatasourceChosenAnew();
             mController->Next(true);
             ASSERT_EQ(shown(), QLatin1String("datasourcefields")) << "the fields are made anew";
         },
         "day",
         "20",
         "trengo-demo-token",
         "Company Custom field",
         "Company: $(Company)",
         kPage,
         {}},
    };
    struct TOpen {
        const char* mName;
        std::function<void()> mWalk;
        const char* mMethod;
        const char* mWizardSettings;
    };
    const TOpen opens[] = {
        {"change", change, "PUT", R"({"xmlfile":"Trengo desk.xml","xmldatasourceid":"Trengo"})"},
        // A custom configuration's empty preset file is left out of what is written.
        {"create", create, "POST", "{}"},
    };
    for (const TOpen& open : opens) {
        for (const TRow& row : rows) {
            SCOPED_TRACE(std::string(open.mName) + ", " + row.mName);
            // Each row on its own: one that fails leaves the others to be walked.
            [&] {
                ASSERT_NO_FATAL_FAILURE(open.mWalk());
                ASSERT_NO_FATAL_FAILURE(row.mRedo());
                for (int guard = 0; guard < 10 && shown() != QLatin1String("finish"); ++guard)
                    mController->Next(false);
                ASSERT_EQ(shown(), QLatin1String("finish"));
                EXPECT_EQ(mController->FieldsTakenOutOfTemplate(), row.mTakenOut);
                EXPECT_EQ(mController->FieldsTakenOutOfScripts(), row.mTakenOut);
                mCloud.ClearRequests();
                ASSERT_TRUE(mController->Finish());

                const auto changes = Changes();
                ASSERT_EQ(changes.size(), 1u);
                EXPECT_EQ(changes[0].mMethod, QByteArray(open.mMethod));
                const QByteArray& body = changes[0].mBody;
                const auto settings = [&](const char16_t* aName) {
                    return Member(body, u"IntegrationSettings", aName);
                };
                if (QByteArray(open.mMethod) == "PUT") {
                    EXPECT_EQ(Member(body, nullptr, u"UpdateType"), QStringLiteral(R"("All")"));
                }
                EXPECT_EQ(settings(u"AutoUpdateFlags"), u'"' + QLatin1String(row.mFlags) + u'"');
                EXPECT_EQ(
                    settings(u"NumberSettings"),
                    QStringLiteral(R"({"AreaCode":"%1","CountryCode":"31"})").arg(QLatin1String(row.mArea)));
                EXPECT_EQ(settings(u"DatasourceSettings"),
                          QStringLiteral(R"({"Token":"%1"})").arg(QLatin1String(row.mToken)));
                EXPECT_EQ(settings(u"NotificationTemplate"),
                          QStringLiteral(R"({"Header":"Incoming call","Body":["%1"]})")
                              .arg(QLatin1String(row.mBody)));
                EXPECT_EQ(settings(u"WizardSettings"), QLatin1String(open.mWizardSettings));

                const auto sent = ParseJson(QString::fromUtf8(body));
                ASSERT_TRUE(sent);
                const TJsonValue* integration = sent->member(u"IntegrationSettings");
                ASSERT_NE(integration, nullptr);
                const TJsonValue* scripts = integration->member(u"Scripts");
                ASSERT_TRUE(scripts && scripts->isArray() && scripts->size() == 1) << body.toStdString();
                EXPECT_EQ(scripts->at(0).member(u"WebPage")->text(), row.mWebPage);
                const TJsonValue* sentFields = integration->member(u"DatasourceFields");
                ASSERT_TRUE(sentFields && sentFields->isArray() && sentFields->size() == 3)
                    << body.toStdString();
                const TJsonValue& third = sentFields->at(2);
                EXPECT_EQ(third.member(u"FieldLabel")->text() + u' ' + third.member(u"FieldType")->text(),
                          QLatin1String(row.mCompanyField));
            }();
        }
    }

    // Another type afterwards starts the later steps afresh: the template the fields were taken out
    // of is gone, and the new steps say nothing of it.
    ASSERT_NO_FATAL_FAILURE(create());
    backTo("datasourcefields");
    holdFields(renamed);
    mController->Next(false);
    ASSERT_EQ(mController->FieldsTakenOutOfTemplate(), QStringList{"Company"});
    backTo("datasourcetype");
    mSteps.Shown().mHolds.mDatasourceType = QStringLiteral("Freshdesk");
    mController->Next(false);
    EXPECT_TRUE(mController->Collected().NotificationTemplate.Body.isEmpty());
    EXPECT_TRUE(mController->FieldsTakenOutOfTemplate().isEmpty());
    EXPECT_TRUE(mController->FieldsTakenOutOfScripts().isEmpty());
}

} // namespace
