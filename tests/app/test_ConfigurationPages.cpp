// The configuration window's pages and status line on their own, over a fake model and commands and a
// host of the test's own: what each enables for an integration by where it synchronises and was made,
// and for the local service in each of its states.
#include "ConfigurationFormFixture.h"
#include "Unit_ConfigurationIntegrationPage.h"
#include "Unit_ConfigurationPageHost.h"
#include "Unit_ConfigurationStatusLine.h"
#include "Unit_ConfigurationUnlinkedScriptPage.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The frame's own part: the selection, the clock and the confirmation box.
struct TFakePageHost : IConfigurationPageHost {
    QString Selected;
    int Script = -1;
    uint64_t Tick = 5000000;
    QString SelectedReplicatorId() const override { return Selected; }
    int SelectedScriptIndex() const override { return Script; }
    TDateTime NowUtc() const override { return 46000.5; }
    TDateTime NowLocal() const override { return 46000.5; }
    uint64_t TickMs() const override { return Tick; }
    bool Confirm(const QString&) override { return false; }
};

enum TOrigin { eCloudSynchronised, eMadeElsewhere, eMadeHere };

TVoxidra2014CommunicationEventReplicatorInfoRecord IntegrationOf(TOrigin aOrigin) {
    auto record = TFakeCentral::Integration(QStringLiteral("R"), QStringLiteral("CRM"));
    record.CloudSync = aOrigin == eCloudSynchronised;
    record.CreatorComputerName =
        aOrigin == eMadeHere ? QStringLiteral("this-pc") : QStringLiteral("other-pc");
    return record;
}

bool Shown(QWidget& aPage, const char* aName) {
    auto* widget = aPage.findChild<QWidget*>(QString::fromLatin1(aName));
    return widget && widget->isVisibleTo(&aPage);
}

bool Enabled(QWidget& aPage, const char* aName) {
    auto* widget = aPage.findChild<QWidget*>(QString::fromLatin1(aName));
    return widget && widget->isEnabled();
}

// The service's states as the service manager reports them.
constexpr TServiceStateEnum kServiceStates[] = {eServiceNotInstalled, eServiceStopped, eServiceStartPending,
                                                eServiceStopPending, eServiceRunning};

} // namespace

// Only an integration this computer synchronises itself waits for the local service; one the cloud
// synchronises or another computer made shows its state and may be synchronised whatever the service
// does here. Only what this computer made, or the cloud synchronises, may be configured here.
TEST(ConfigurationPages, IntegrationPageByOriginAndServiceState) {
    struct Case {
        const char* mName;
        TOrigin mOrigin;
        bool mConfigurable;
        bool mNeedsService;
    };
    const Case cases[] = {
        {"synchronised in the cloud", eCloudSynchronised, true, false},
        {"made on another computer", eMadeElsewhere, false, false},
        {"made on this computer", eMadeHere, true, true},
    };
    for (const Case& c : cases) {
        for (const TServiceStateEnum state : kServiceStates) {
            SCOPED_TRACE(std::string(c.mName) + ", service state " + std::to_string(state));
            TFakeCentral model;
            model.List = {IntegrationOf(c.mOrigin)};
            model.ZOLTState = state;
            TFakePageHost host;
            host.Selected = QStringLiteral("R");
            TConfigurationIntegrationPage page(host, model, model, nullptr);
            page.ShowReplicator(QStringLiteral("R"));

            EXPECT_EQ(Shown(page, "mActionReplicatorSourceInfo"), c.mConfigurable);
            EXPECT_EQ(Shown(page, "Label_ReplicatorSourceInfoCannotModify"), !c.mConfigurable);
            const bool serviceAnswers = !c.mNeedsService || state == eServiceRunning;
            EXPECT_EQ(Enabled(page, "Button_ReplicatorSynchronizeNow"), serviceAnswers);
            EXPECT_EQ(page.findChild<QLabel*>("Label_ReplicatorSynchronizationNext")->text(),
                      serviceAnswers ? QStringLiteral("Automatic synchronization disabled")
                                     : QStringLiteral("Synchronization service is not active"));
            EXPECT_TRUE(Enabled(page, "Button_ReplicatorEnable"));
            EXPECT_TRUE(Enabled(page, "BitBtn_ReplicatorDelete"));
            EXPECT_TRUE(model.Calls.isEmpty()) << model.Calls.join(u' ').toStdString();
        }
    }
}

// An unlinked script has nothing to do with the local service: its page offers the same in every state.
TEST(ConfigurationPages, UnlinkedScriptPageInEveryServiceState) {
    for (const TServiceStateEnum state : kServiceStates) {
        SCOPED_TRACE("service state " + std::to_string(state));
        TFakeCentral model;
        model.List = {
            TFakeCentral::DefaultScripts({TFakeCentral::Script(QStringLiteral("Web page"), false)})};
        model.ZOLTState = state;
        TFakePageHost host;
        host.Selected = kDefaultScriptsId;
        host.Script = 0;
        TConfigurationUnlinkedScriptPage page(host, model, model, nullptr);
        page.ShowScriptSettings();
        EXPECT_TRUE(Enabled(page, "Button_ScriptEnable"));
        EXPECT_EQ(page.findChild<QPushButton*>("Button_ScriptEnable")->text(), QStringLiteral("Enable"));
        EXPECT_TRUE(Enabled(page, "BitBtn_CallFieldScriptDelete"));
        page.findChild<QPushButton*>("Button_ScriptEnable")->click();
        EXPECT_EQ(model.Calls, QStringList({QStringLiteral("ScriptEnable:DefaultScripts:0:true")}));
    }
}

// The status line offers to start a service that is installed and not running, and to restart one
// that runs signed in but has gone silent; the button goes to the service control it was handed.
TEST(ConfigurationPages, StatusLineOffersWhatTheServiceNeeds) {
    struct Case {
        TServiceStateEnum mState;
        bool mHeardFrom;
        const char* mButton; // empty: no button
        int mStarts;
        int mRestarts;
    };
    const Case cases[] = {
        {eServiceNotInstalled, true, "", 0, 0}, {eServiceStopped, true, "Start", 1, 0},
        {eServiceStartPending, true, "", 0, 0}, {eServiceStopPending, true, "Start", 1, 0},
        {eServiceRunning, true, "", 0, 0},      {eServiceRunning, false, "Restart", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("service state " + std::to_string(c.mState) + (c.mHeardFrom ? ", heard" : ", silent"));
        TFakeCentral model;
        model.ZOLTState = c.mState;
        TFakePageHost host;
        TFakeServiceControl service;
        TConfigurationStatusLine line(host, model, model, service, nullptr);
        if (c.mHeardFrom)
            line.ZOLTMessageReceived();
        line.LumedraStateChanged();
        auto* button = line.findChild<QPushButton*>("Button_ZOLTStart");
        EXPECT_EQ(button->isVisibleTo(&line), *c.mButton != 0);
        if (*c.mButton) {
            EXPECT_EQ(button->text(), QString::fromLatin1(c.mButton));
            button->click();
        }
        EXPECT_EQ(service.Starts, c.mStarts);
        EXPECT_EQ(service.Restarts, c.mRestarts);
        EXPECT_TRUE(model.Calls.isEmpty()) << model.Calls.join(u' ').toStdString();
    }
}
