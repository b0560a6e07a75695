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

// The wizard as the central object sees it: a view whose Finish is the controller's, through the
// event the central object assigns.
class TControllerWizard : public TIdleRecognitionWizard, public IWizardCommands {
public:
    bool FinishIntegration(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) override {
        return DoWizardFinished(aRecord);
    }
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
        mController->SetCommands(mWizardView);
        mCloud.ClearRequests();
        mErrors.clear();
    }

    QTemporaryDir mPresets;
    TControllerWizard* mWizardView = nullptr;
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

// Walks a custom configuration through every step as the window would store them; the step kinds
// the controller plans on the way, in order.
QStringList CollectNewIntegration(TWizardController& aController) {
    QStringList planned;
    TWizardStepPlan plan = aController.StartCreate();
    planned << ConfigurationStepName(plan.mStep);
    aController.StoreApplication(QString());
    plan = aController.StepAfter(eVoxidra2014ConfigurationStepApplication, QString());
    planned << ConfigurationStepName(plan.mStep);
    plan = aController.StepAfter(eVoxidra2014ConfigurationStepDatasourceType, QStringLiteral("Trengo"));
    planned << ConfigurationStepName(plan.mStep) + QLatin1Char(' ') + plan.mDatasourceType;
    auto& collected = aController.Collected();
    collected.DatasourceType = QStringLiteral("Trengo");
    collected.DatasourceSettings = {{QStringLiteral("Token"), QStringLiteral("typed")}};
    plan = aController.StepAfter(eVoxidra2014ConfigurationStepDatasourceSettings, collected.DatasourceType);
    planned << ConfigurationStepName(plan.mStep);
    collected.DatasourceFields = {
        {QStringLiteral("Name"), QStringLiteral("name"), QStringLiteral("Name"), {}, {}, false}};
    plan = aController.StepAfter(eVoxidra2014ConfigurationStepDatasourceFields, collected.DatasourceType);
    planned << ConfigurationStepName(plan.mStep);
    collected.AutoUpdateFlags = QStringLiteral("day");
    collected.NumberSettings = {{QStringLiteral("AreaCode"), QString()},
                                {QStringLiteral("CountryCode"), QStringLiteral("31")}};
    plan = aController.StepAfter(eVoxidra2014ConfigurationStepDatasourceOptions, QString());
    planned << ConfigurationStepName(plan.mStep);
    collected.NotificationTemplate.Header = QStringLiteral("$(Name)");
    plan = aController.StepAfter(eVoxidra2014ConfigurationStepClientNotification, QString());
    planned << ConfigurationStepName(plan.mStep);
    plan = aController.StepAfter(eVoxidra2014ConfigurationStepScripts, QString());
    planned << ConfigurationStepName(plan.mStep);
    plan = aController.StepAfter(eVoxidra2014ConfigurationStepFinish, QString());
    planned << ConfigurationStepName(plan.mStep);
    return planned;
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
    };
    const auto create = [this] {
        EXPECT_EQ(
            CollectNewIntegration(*mController),
            (QStringList{"application", "datasourcetype", "datasourcesettings Trengo", "datasourcefields",
                         "datasourceoptions", "clientnotification", "scripts", "finish", ""}));
    };
    const auto change = [this] {
        const TWizardStepPlan plan =
            mController->StartUpdate(mCentral->GetReplicatorInfoRecord(QStringLiteral("R2")),
                                     eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        EXPECT_EQ(ConfigurationStepName(plan.mStep), QStringLiteral("datasourcesettings"));
        EXPECT_EQ(plan.mDatasourceType, QStringLiteral("Trengo"));
        EXPECT_FALSE(plan.mSingleStep);
        mController->Collected().DatasourceSettings = {{QStringLiteral("Token"), QStringLiteral("new")}};
    };
    const auto scriptsOnly = [this, script] {
        const TWizardStepPlan plan =
            mController->StartUpdate(mCentral->GetReplicatorInfoRecord(QStringLiteral("R2")),
                                     eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts);
        EXPECT_EQ(ConfigurationStepName(plan.mStep), QStringLiteral("scripts"));
        EXPECT_TRUE(plan.mSingleStep);
        mController->Collected().Scripts = {script};
    };
    const TCase cases[] = {
        {"create, answered",
         create,
         TCloud::eAnswers,
         "POST",
         nullptr,
         R"("Custom application")",
         true,
         nullptr,
         {"R3"}},
        {"create, refused",
         create,
         TCloud::eRefuses,
         "POST",
         nullptr,
         R"("Custom application")",
         false,
         "Unable to save the recognition",
         {}},
        {"create, answer lost",
         create,
         TCloud::eLosesTheAnswer,
         "POST",
         nullptr,
         R"("Custom application")",
         false,
         "Unable to save the recognition",
         {}},
        {"change, answered",
         change,
         TCloud::eAnswers,
         "PUT",
         R"("All")",
         R"("Helpdesk")",
         true,
         nullptr,
         {"R2"}},
        {"change, refused",
         change,
         TCloud::eRefuses,
         "PUT",
         R"("All")",
         R"("Helpdesk")",
         false,
         "Unable to save the recognition",
         {"R2"}},
        {"change, answer lost",
         change,
         TCloud::eLosesTheAnswer,
         "PUT",
         R"("All")",
         R"("Helpdesk")",
         false,
         "Unable to save the recognition",
         {"R2"}},
        {"scripts only, answered",
         scriptsOnly,
         TCloud::eAnswers,
         "PUT",
         R"("Scripts")",
         "<none>",
         true,
         nullptr,
         {"R2"}},
        {"scripts only, refused",
         scriptsOnly,
         TCloud::eRefuses,
         "PUT",
         R"("Scripts")",
         "<none>",
         false,
         "Unable to save the recognition",
         {"R2"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mMode = c.mCloud;
        c.mCollect();
        const TVoxidra2014CommunicationCommandReplicatorInfoRecord collected = mController->Collected();
        mCloud.ClearRequests();
        mErrors.clear();
        mSelections.clear();

        EXPECT_EQ(mController->Finish(), c.mStored);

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
    }
}

} // namespace
