// The configuration window wired to the central object, against the fake cloud's demo tenant: each
// action sends exactly its update, and a dialog left with Cancel or without a change sends nothing.

#include "SignedInProgram.h"
#include "Unit_IntegrationDialogs.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_ServiceControl.h"
#include "Unit_VoxidraConfiguration2014ConfigurationForm.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"

#include "Unit_FakeCloudDemoTenant.h"

#include "EventLoopWait.h"
#include "QtPrinters.h"

#include "json/Unit_JsonValue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QString kSheet = QStringLiteral("{D3E0D3E0-0002-4000-8000-000000000002}");

class TScriptedDialogs : public IIntegrationDialogs {
public:
    std::optional<TLocationAnswer> AskLocationInfo(QWidget*, const QString&, const QString&) override {
        return mLocation;
    }
    std::optional<QString> AskReplicatorName(QWidget*, const QString&) override { return mName; }
    std::optional<TSynchronizationAnswer> AskSynchronizationInfo(QWidget*, bool, const QString&,
                                                                 bool) override {
        return mSynchronization;
    }
    std::optional<TLocationAnswer> mLocation;
    std::optional<QString> mName;
    std::optional<TSynchronizationAnswer> mSynchronization;
};

class TStillServiceControl : public IServiceControl {
public:
    TServiceStateEnum State() const override { return eServiceRunning; }
    void Refresh() override {}
    bool Start() override { return true; }
    bool Restart() override { return true; }
};

class ConfigurationWiringTest : public SignedInProgramTest {
protected:
    void SetUp() override {
        mHoldings = InstallDemoTenant(mCloud);
        ASSERT_NO_FATAL_FAILURE(StartCloud());
        mEnvironment.mCreateWizard = [this](const IDatasourceTypeList&, const IScriptCatalogue&) {
            auto wizard = std::make_unique<TIdleRecognitionWizard>();
            mIdleWizard = wizard.get();
            return wizard;
        };
        mEnvironment.mCreateIntegrationDialogs = [this](TVoxidraConfiguration2014&) {
            auto dialogs = std::make_unique<TScriptedDialogs>();
            mDialogs = dialogs.get();
            return dialogs;
        };
        mEnvironment.mCreateServiceControl = [] { return std::make_unique<TStillServiceControl>(); };
        MakeProgram();
        mForm = dynamic_cast<TVoxidraConfiguration2014ConfigurationForm*>(mWindow.mView->Window());
        ASSERT_NE(mForm, nullptr);
        mForm->SetConfirmationHandler([](QWidget*, const QString&) { return true; });
        ASSERT_NO_FATAL_FAILURE(SignIn());
        mForm->SelectReplicator(kSheet, -1);
        mCloud.ClearRequests();
    }

    // The integration calls this action made (the cloud log posts on its own and is left out).
    std::vector<TFakeCloudRequest> IntegrationCalls() const {
        std::vector<TFakeCloudRequest> calls;
        for (const auto& request : mCloud.Requests())
            if (request.mPath == "/api/integration")
                calls.push_back(request);
        return calls;
    }

    void Click(const char* aName) {
        if (auto* panel = mForm->findChild<TKeyPressPanel*>(QString::fromLatin1(aName)))
            emit panel->clicked();
        else if (auto* button = mForm->findChild<QPushButton*>(QString::fromLatin1(aName)))
            button->click();
        else
            ADD_FAILURE() << "no component " << aName;
    }

    // The schedule of the integration as the cloud holds it; nothing when its record has none.
    std::optional<QString> StoredSchedule(const QString& aId) const {
        const auto record = ParseJson(QString::fromUtf8(mHoldings->Record(aId)));
        const TJsonValue* schedule = record ? record->member(u"AutoUpdateFlags") : nullptr;
        if (!schedule)
            return std::nullopt;
        return schedule->text();
    }

    TVoxidraConfiguration2014ConfigurationForm* mForm = nullptr;
    TScriptedDialogs* mDialogs = nullptr;
    TIdleRecognitionWizard* mIdleWizard = nullptr;
    std::shared_ptr<const TFakeCloudDemoHoldings> mHoldings;
};

TEST_F(ConfigurationWiringTest, DialogsSendTheirPartialUpdatesAndNothingWithoutAChange) {
    struct Case {
        const char* mName;
        std::function<void()> mAnswer;
        const char* mLink;
        std::vector<const char*> mBodyParts; // empty: nothing may be sent
    };
    const Case cases[] = {
        // First: once a change shows the integration as pending, "synchronize now" waits for it.
        {"synchronize now", [] {}, "Button_ReplicatorSynchronizeNow", {R"("UpdateType":"Synchronize")"}},
        {"rename cancelled", [&] { mDialogs->mName.reset(); }, "mActionReplicatorRename", {}},
        {"rename unchanged",
         [&] { mDialogs->mName = QStringLiteral("Customer sheet"); },
         "mActionReplicatorRename",
         {}},
        {"rename",
         [&] { mDialogs->mName = QStringLiteral("Customers"); },
         "mActionReplicatorRename",
         {R"("ApplicationName":"Customers")", R"("UpdateType":"ApplicationName")"}},
        {"location cancelled", [&] { mDialogs->mLocation.reset(); }, "mActionReplicatorLocationInfo", {}},
        {"location",
         [&] {
             mDialogs->mLocation =
                 IIntegrationDialogs::TLocationAnswer{QStringLiteral("20"), QStringLiteral("31")};
         },
         "mActionReplicatorLocationInfo",
         {R"("AreaCode":"20")", R"("CountryCode":"31")", R"("UpdateType":"NumberSettings")"}},
        {"schedule cancelled",
         [&] { mDialogs->mSynchronization.reset(); },
         "mActionReplicatorSynchronizationInfo",
         {}},
        {"schedule",
         [&] {
             mDialogs->mSynchronization =
                 IIntegrationDialogs::TSynchronizationAnswer{QStringLiteral("D1"), false};
         },
         "mActionReplicatorSynchronizationInfo",
         {R"("AutoUpdateFlags":"D1")", R"("UpdateType":"SynchronizationInfo")"}},
        // Last: a disabled integration offers no "synchronize now".
        {"disable", [] {}, "Button_ReplicatorEnable", {R"("UpdateType":"Enabled")"}},
    };
    for (const auto& c : cases) {
        mCloud.ClearRequests();
        mForm->SelectReplicator(kSheet, -1);
        c.mAnswer();
        Click(c.mLink);
        const auto calls = IntegrationCalls();
        if (c.mBodyParts.empty()) {
            EXPECT_TRUE(calls.empty()) << c.mName;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.mName;
        EXPECT_EQ(calls[0].mMethod, "PUT") << c.mName;
        EXPECT_TRUE(calls[0].mBody.contains(("\"IntegrationGuid\":\"" + kSheet + "\"").toUtf8())) << c.mName;
        for (const char* part : c.mBodyParts)
            EXPECT_TRUE(calls[0].mBody.contains(part)) << c.mName << ": " << calls[0].mBody.toStdString();
    }
    // The renamed integration is listed under its new name.
    EXPECT_EQ(mCentral->GetReplicatorInfoRecord(kSheet).ApplicationName, QStringLiteral("Customers"));
}

// "Only synchronize manually" was never stored: an empty schedule was left out of the update, and the
// cloud keeps the schedule it holds for a member that is not there. The schedule goes from every day
// to manual through the synchronization dialog, and through a whole change as the wizard finishes it;
// the cloud's record says what was stored.
TEST_F(ConfigurationWiringTest, AManualScheduleIsStoredAloneAndInAWholeChange) {
    const auto byDialog = [&](const QString& aSchedule) {
        mDialogs->mSynchronization = IIntegrationDialogs::TSynchronizationAnswer{aSchedule, false};
        Click("mActionReplicatorSynchronizationInfo");
    };
    const auto byWizard = [&](const QString& aSchedule) {
        mCentral->ConfigurationFormOpenWizardFormRecognition(
            kSheet, eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        ASSERT_NE(mIdleWizard->mCommands, nullptr);
        const auto listed = mCentral->GetReplicatorInfoRecord(kSheet);
        TVoxidra2014CommunicationCommandReplicatorInfoRecord record;
        record.ReplicatorId = kSheet;
        record.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll;
        record.ApplicationName = listed.ApplicationName;
        record.Enabled = listed.Enabled;
        record.NotificationTemplate = listed.NotificationTemplate;
        record.DatasourceType = listed.DatasourceType;
        record.AutoUpdateFlags = aSchedule;
        EXPECT_TRUE(mIdleWizard->mCommands->FinishIntegration(record));
    };
    struct Case {
        const char* mName;
        std::function<void(const QString&)> mChange;
        const char* mUpdateType;
        // What the page says afterwards; nothing for a change that shows itself pending.
        const char* mPageSays;
    };
    const Case cases[] = {
        {"the synchronization dialog", byDialog, R"("UpdateType":"SynchronizationInfo")",
         "Automatic synchronization disabled"},
        {"a whole change", byWizard, R"("UpdateType":"All")", nullptr},
    };
    auto* next = mForm->findChild<QLabel*>(QStringLiteral("Label_ReplicatorSynchronizationNext"));
    ASSERT_NE(next, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        for (const QString& schedule : {QStringLiteral("day"), QString()}) {
            mCloud.ClearRequests();
            mForm->SelectReplicator(kSheet, -1);
            c.mChange(schedule);
            const auto calls = IntegrationCalls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_TRUE(calls[0].mBody.contains(c.mUpdateType)) << calls[0].mBody.toStdString();
            EXPECT_EQ(StoredSchedule(kSheet), std::optional<QString>(schedule))
                << "what the cloud holds after " << schedule.toStdString() << ": "
                << mHoldings->Record(kSheet).toStdString();
            EXPECT_EQ(mCentral->GetReplicatorInfoRecord(kSheet).AutoUpdateFlags, schedule);
        }
        // The page says so once the cloud's list has it.
        mForm->SelectReplicator(kSheet, -1);
        if (c.mPageSays) {
            EXPECT_EQ(next->text(), QString::fromLatin1(c.mPageSays));
        }
    }
    EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
}

// Enabling or disabling an unlinked script used to throw the user back to "General information".
TEST_F(ConfigurationWiringTest, EnablingAnUnlinkedScriptKeepsItsPageShown) {
    TVoxidra2014CommunicationCommandReplicatorInfoRecord scripts;
    scripts.ReplicatorId = QStringLiteral("DefaultScripts");
    scripts.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts;
    for (const char* name : {"Open the ticket", "Open the invoice"}) {
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        script.Name = QString::fromLatin1(name);
        script.Enabled = true;
        scripts.Scripts.push_back(script);
    }
    mCentral->UpdateReplicator(scripts, true);
    ASSERT_EQ(mCentral->GetReplicatorInfoRecord(QStringLiteral("DefaultScripts")).Scripts.size(), 2u);
    auto* button = mForm->findChild<QPushButton*>(QStringLiteral("Button_ScriptEnable"));
    ASSERT_NE(button, nullptr);
    for (const bool enabledAfter : {false, true}) {
        mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 1);
        mCloud.ClearRequests();
        button->click();
        ASSERT_EQ(IntegrationCalls().size(), 1u);
        EXPECT_EQ(mCentral->GetReplicatorInfoRecord(QStringLiteral("DefaultScripts")).Scripts[1].Enabled,
                  enabledAfter);
        EXPECT_EQ(mForm->SelectedReplicatorId(), QStringLiteral("DefaultScripts"));
        EXPECT_EQ(mForm->SelectedScriptIndex(), 1);
        EXPECT_EQ(button->text(), enabledAfter ? QStringLiteral("Disable") : QStringLiteral("Enable"));
    }
}

// The sign-in window used to stay in the old language until the next start.
TEST_F(ConfigurationWiringTest, TheSignInWindowFollowsALanguageChange) {
    auto* language = mForm->findChild<QComboBox*>(QStringLiteral("ComboBox_GeneralInformationLanguage"));
    ASSERT_NE(language, nullptr);
    auto* signIn = mCentral->LoginForm()->findChild<QPushButton*>(QStringLiteral("Button_SignIn"));
    ASSERT_NE(signIn, nullptr);
    EXPECT_EQ(signIn->text(), QStringLiteral("Sign in"));
    language->setCurrentIndex(1);
    EXPECT_EQ(signIn->text(), QStringLiteral("Aanmelden"));
    language->setCurrentIndex(0);
    EXPECT_EQ(signIn->text(), QStringLiteral("Sign in"));
}

TEST_F(ConfigurationWiringTest, DeleteRemovesTheIntegrationShown) {
    Click("BitBtn_ReplicatorDelete");
    const auto calls = IntegrationCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mMethod, "DELETE");
    EXPECT_TRUE(calls[0].mQuery.endsWith("&integrationguid=" + QUrl::toPercentEncoding(kSheet)))
        << calls[0].mQuery.toStdString();
    EXPECT_TRUE(mCentral->GetReplicatorInfoRecord(kSheet).ReplicatorId.isEmpty());
    EXPECT_TRUE(mForm->SelectedReplicatorId().isEmpty());
}

// Changes made while the cloud is unreachable used to close the dialog or do nothing, without a word.
TEST_F(ConfigurationWiringTest, AChangeTheCloudDoesNotTakeSaysSoAndTheWindowKeepsTheCloudsState) {
    TVoxidra2014CommunicationCommandReplicatorInfoRecord scripts;
    scripts.ReplicatorId = QStringLiteral("DefaultScripts");
    scripts.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts;
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.Name = QStringLiteral("Open the ticket");
    script.Enabled = true;
    scripts.Scripts.push_back(script);
    mCentral->UpdateReplicator(scripts, true);
    ASSERT_EQ(mCentral->GetReplicatorInfoRecord(QStringLiteral("DefaultScripts")).Scripts.size(), 1u);
    mCloud.Stop();

    struct Case {
        const char* mName;
        QString mId;
        int mScript;
        std::function<void()> mAnswer;
        const char* mControl;
    };
    const Case cases[] = {
        {"rename", kSheet, -1, [&] { mDialogs->mName = QStringLiteral("Customers"); },
         "mActionReplicatorRename"},
        {"disable", kSheet, -1, [] {}, "Button_ReplicatorEnable"},
        {"location", kSheet, -1,
         [&] {
             mDialogs->mLocation =
                 IIntegrationDialogs::TLocationAnswer{QStringLiteral("20"), QStringLiteral("31")};
         },
         "mActionReplicatorLocationInfo"},
        {"schedule", kSheet, -1,
         [&] {
             mDialogs->mSynchronization =
                 IIntegrationDialogs::TSynchronizationAnswer{QStringLiteral("week"), false};
         },
         "mActionReplicatorSynchronizationInfo"},
        {"disable script", QStringLiteral("DefaultScripts"), 0, [] {}, "Button_ScriptEnable"},
        // A failed delete said nothing.
        {"delete", kSheet, -1, [] {}, "BitBtn_ReplicatorDelete"},
    };
    for (const auto& c : cases) {
        mErrors.clear();
        mForm->SelectReplicator(c.mId, c.mScript);
        c.mAnswer();
        Click(c.mControl);
        ASSERT_EQ(mErrors.size(), 1) << c.mName;
        // A refused delete said that the recognition could not be saved.
        const QString said =
            QLatin1String(std::string(c.mName) == "delete" ? "Unable to delete the recognition\n"
                                                           : "Unable to save the recognition\n");
        EXPECT_TRUE(mErrors[0].startsWith(said)) << c.mName << ": " << mErrors[0].toStdString();
        EXPECT_FALSE(mErrors[0].contains(QStringLiteral("(Status="))) << mErrors[0].toStdString();
        EXPECT_GT(mErrors[0].size(), said.size()) << c.mName << ": the reason is said";
        // The page the user acted on stays, showing the integration as the cloud last listed it.
        EXPECT_EQ(mForm->SelectedReplicatorId(), c.mId) << c.mName;
        EXPECT_EQ(mForm->SelectedScriptIndex(), c.mScript) << c.mName;
    }
    const auto sheet = mCentral->GetReplicatorInfoRecord(kSheet);
    EXPECT_EQ(sheet.ApplicationName, QStringLiteral("Customer sheet"));
    EXPECT_TRUE(sheet.Enabled);
    EXPECT_TRUE(mCentral->GetReplicatorInfoRecord(QStringLiteral("DefaultScripts")).Scripts[0].Enabled);
    mForm->SelectReplicator(kSheet, -1);
    EXPECT_EQ(mForm->findChild<QPushButton*>(QStringLiteral("Button_ReplicatorEnable"))->text(),
              QStringLiteral("Disable"));
}

// Three failed periodic list requests in a row were read as an empty list: a minute after the cloud
// stopped answering, every integration vanished from the window, and "Connect" showed nothing.
TEST_F(ConfigurationWiringTest, WhileTheCloudIsDownTheListStaysAndTheLineSaysSoUntilItIsBack) {
    const size_t listed = mWindow.mModel->Integrations().size();
    ASSERT_GT(listed, 0u);
    const uint16_t port = mCloud.Port();
    mCloud.Stop();
    auto* line = mForm->findChild<QLabel*>(QStringLiteral("Label_LumedraState"));
    ASSERT_NE(line, nullptr);
    const auto sheetInMenu = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return mForm->findChild<TKeyPressPanel*>(QStringLiteral("MenuReplicator:") + kSheet) != nullptr;
    };
    // Longer than the list's patience: more failed periodic requests than the three it waits for. The
    // first goes out within 31 ticks of the sign-in, and each is armed again to go 31 ticks after the
    // one before: every 31 ticks in a row send one.
    for (int failures = 1; failures <= 4; ++failures) {
        for (int tick = 0; tick < 31; ++tick)
            mCentral->SecondTimerTimer();
        ASSERT_TRUE(WaitUntil([&] { return mCentral->LumedraAsyncErrorCounter() == failures; }));
    }
    EXPECT_EQ(mWindow.mModel->Integrations().size(), listed);
    EXPECT_TRUE(sheetInMenu()) << "the integrations stay in the window";
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(
        line->text().startsWith(QLatin1String("Configuration Tool lost connection to the server (since ")))
        << line->text().toStdString();

    // Connect says what failed, in words: it said "Status=ConnectFailure".
    Click("Button_LumedraReset");
    EXPECT_TRUE(line->text().startsWith(
        QLatin1String("Connecting to the server failed: The server could not be reached (since ")))
        << line->text().toStdString();
    EXPECT_TRUE(sheetInMenu());

    // Back when the cloud answers.
    ASSERT_TRUE(mCloud.Start(port));
    Click("Button_LumedraReset");
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(mWindow.mModel->CloudState(), eLumedraStateOK);
    EXPECT_TRUE(sheetInMenu());
    EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
}

// Behind a guest network's sign-in page (status 200 and a page in place of the list), Connect read the
// page as an empty list: no integrations where three were listed, and a user who believed them gone
// made them again. The list stays and the line says why; a change behind the page is refused as such
// and its re-read keeps the list too. Once the network lets the requests through, the periodic list
// brings the line back by itself.
TEST_F(ConfigurationWiringTest, ConnectBehindAGuestNetworksPageKeepsTheListAndSaysWhy) {
    const size_t listed = mWindow.mModel->Integrations().size();
    ASSERT_GT(listed, 0u);
    auto* line = mForm->findChild<QLabel*>(QStringLiteral("Label_LumedraState"));
    ASSERT_NE(line, nullptr);
    mCloud.SetHandler([](const TFakeCloudRequest&, TFakeCloudAnswer& aAnswer) {
        aAnswer.mContentType = "text/html";
        aAnswer.mBody = "<html><body><form>Accept the terms of the guest network</form></body></html>";
        return true;
    });
    Click("Button_LumedraReset");
    EXPECT_EQ(mWindow.mModel->Integrations().size(), listed);
    EXPECT_TRUE(line->isVisible());
    // Too long for the line: the whole text is its tip.
    const QString said = line->toolTip().isEmpty() ? line->text() : line->toolTip();
    EXPECT_TRUE(said.startsWith(QLatin1String(
        "Connecting to the server failed: The answer was not the list of recognitions (since ")))
        << said.toStdString();

    mForm->SelectReplicator(kSheet, -1);
    mDialogs->mName = QStringLiteral("Customers");
    Click("mActionReplicatorRename");
    ASSERT_EQ(mErrors.size(), 1);
    EXPECT_EQ(mErrors[0],
              QStringLiteral("Unable to save the recognition\nThe answer was not the list of recognitions"));
    EXPECT_EQ(mWindow.mModel->Integrations().size(), listed);
    EXPECT_EQ(mCentral->GetReplicatorInfoRecord(kSheet).ApplicationName, QStringLiteral("Customer sheet"));
    EXPECT_EQ(mForm->SelectedReplicatorId(), kSheet);

    InstallDemoTenant(mCloud);
    mCloud.ClearRequests();
    // The next periodic request goes out within 31 ticks.
    for (int tick = 0; tick < 31; ++tick)
        mCentral->SecondTimerTimer();
    ASSERT_TRUE(WaitUntil([&] { return !mWindow.mModel->CloudProblem().has_value(); }))
        << line->text().toStdString();
    EXPECT_FALSE(line->isVisible()) << line->text().toStdString();
    EXPECT_EQ(mWindow.mModel->CloudState(), eLumedraStateOK);
    EXPECT_EQ(mWindow.mModel->Integrations().size(), listed);
}

// An integration made here used to show an empty source line and "Can only be modified from computer"
// with no name: the window's summary was not wired and the cloud did not keep the creating computer.
TEST_F(ConfigurationWiringTest, AnIntegrationMadeHereShowsItsSourceAndOffersConfigure) {
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    command.ApplicationName = QStringLiteral("Phone list");
    command.DatasourceType = QStringLiteral("excel");
    command.DatasourceSettings = {{QStringLiteral("File"), QStringLiteral("/home/ann/phones.xlsx")}};
    command.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll;
    mCentral->CreateIntegration(command);
    const QString id = mForm->SelectedReplicatorId();
    ASSERT_FALSE(id.isEmpty());
    const auto created = mCentral->GetReplicatorInfoRecord(id);
    EXPECT_EQ(created.ApplicationName, QStringLiteral("Phone list"));
    EXPECT_FALSE(created.CreatorComputerName.isEmpty());

    auto* summary = mForm->findChild<QLabel*>(QStringLiteral("Label_ReplicatorSourceInfo"));
    auto* configure = mForm->findChild<TKeyPressPanel*>(QStringLiteral("mActionReplicatorSourceInfo"));
    auto* cannot = mForm->findChild<QLabel*>(QStringLiteral("Label_ReplicatorSourceInfoCannotModify"));
    ASSERT_TRUE(summary && configure && cannot);
    EXPECT_EQ(summary->text(),
              mCentral->GetDatasourceSummary(created.DatasourceType, created.DatasourceSettings));
    EXPECT_EQ(summary->text(), QStringLiteral("Recognition from excel file /home/ann/phones.xlsx"));
    EXPECT_TRUE(configure->isVisibleTo(mForm));
    EXPECT_FALSE(cannot->isVisibleTo(mForm));
    // A picture for a person to look at, beside the test.
    mForm->grab().save(QDir::current().filePath(QStringLiteral("config-source-made-here.png")));

    // One made on another computer names that computer and offers no Configure.
    mForm->SelectReplicator(QStringLiteral("{D3E0D3E0-0002-4000-8000-000000000002}"), -1);
    EXPECT_FALSE(configure->isVisibleTo(mForm));
    EXPECT_EQ(cannot->text(), QStringLiteral("Can only be modified from computer demo-pc"));
}

} // namespace
