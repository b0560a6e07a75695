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
    R"({"FieldLabel":"Phone","Identifier":"phone","FieldType":"Phone number"}]}],)"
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
        return true;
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
// made for, and go with what they collected when it is another. Back passes over the fields a live
// search skips.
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
        size_t mFields;     // collected after Next
        bool mTemplateKept; // what a later step collected is still collected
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
        {"the same type", 6, none, all, "datasourcesettings", 1, true},
        {"another type", 6, otherType, mid(all, 2) << "datasourcesettings Freshdesk", "datasourcesettings", 0,
         false},
        {"the same settings", 5, none, all, "datasourcefields", 1, true},
        {"other settings", 5, otherToken, mid(all, 4), "datasourcefields", 0, false},
        {"the same fields", 4, none, all, "datasourceoptions", 1, true},
        {"other fields", 4, otherFields, mid(all, 5), "datasourceoptions", 1, false},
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
        EXPECT_EQ(mController->Collected().NotificationTemplate.Header.isEmpty(), !c.mTemplateKept);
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

} // namespace
