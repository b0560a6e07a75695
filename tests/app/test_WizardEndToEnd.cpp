// The real wizard, opened by the central object as the configuration window asks, finishing into the
// fake cloud.

#include "SignedInProgram.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepClientNotificationFrame.h"
#include "Unit_WizardStepScriptsFrame.h"

#include "QtPrinters.h"

#include <QCommandLinkButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>

namespace {

const QByteArray kList =
    R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"CRM","DatasourceType":"hubspot simple",)"
    R"x("NotificationTemplate":{"Header":"$(Name)","Body":["Old line"]},)x"
    R"("DatasourceFields":[{"FieldLabel":"Name","Identifier":"1","FieldType":"Name"}]}],)"
    R"("ServerTime":"2026-12-16 08:00:00"})";

class WizardEndToEndTest : public SignedInProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartCloud());
        mCloud.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
            if (aRequest.mPath == "/signin/token")
                aAnswer.mBody =
                    R"({"SecurityToken":"tok-1","SecurityTokenExpirationTime":"2099-01-01 00:00:00",)"
                    R"("Email":"jan@example.com","UserName":"Jan","UserGuid":"U1","TenantName":"Demo",)"
                    R"("TenantGuid":"T1","IntegrationOne":true,"Host":"127.0.0.1:)" +
                    QByteArray::number(mCloud.Port()) + R"(/api","CorventHost":"https://127.0.0.1:)" +
                    QByteArray::number(mCloud.Port()) + R"(/log/"})";
            else if (aRequest.mPath == "/api/integration")
                aAnswer.mBody = kList;
            else
                aAnswer.mBody = "{}";
            return true;
        });
        UseRealWizard(QStringLiteral(VOX_SOURCE_DIR "/resources/applications"));
        ASSERT_NO_FATAL_FAILURE(SignIn(QStringLiteral("jan@example.com"), QStringLiteral("pw")));
        ASSERT_NE(mWizard, nullptr);
        mCloud.ClearRequests();
    }

    // Runs aSteps once the wizard's window is up, inside its modal loop.
    void WhenShown(std::function<void()> aSteps) {
        QTimer::singleShot(0, mWizard, [this, aSteps] {
            ASSERT_TRUE(mWizard->isVisible());
            aSteps();
            // Whatever happened, the modal loop must end for the test to go on.
            if (mWizard->isVisible())
                mWizard->done(QDialog::Rejected);
        });
    }

    std::vector<TFakeCloudRequest> Changes() const {
        std::vector<TFakeCloudRequest> found;
        for (const auto& request : mCloud.Requests())
            if (request.mPath == "/api/integration" && request.mMethod != "GET")
                found.push_back(request);
        return found;
    }
};

TEST_F(WizardEndToEndTest, AddingAnApplicationStoresTheIntegrationInTheCloud) {
    WhenShown([this] {
        auto* application = dynamic_cast<TWizardStepApplicationFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(application, nullptr);
        QList<QListWidgetItem*> items = application->ListView_Applications->findItems(
            QStringLiteral("Quayside Phone Book"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        application->ListView_Applications->setCurrentItem(items.first());
        application->ListView_ApplicationsClick(items.first());
        mWizard->Button_Next->click(); // information
        auto* scripts = dynamic_cast<TWizardStepScriptsFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(scripts, nullptr);
        // Without a script Next waits; the user goes on without one.
        EXPECT_FALSE(mWizard->Button_Next->isEnabled());
        scripts->Button_Skip->click();
        ASSERT_EQ(mWizard->Button_Next->text(), QStringLiteral("Finish"));
        mWizard->Button_Next->click();
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_EQ(mWizard->result(), QDialog::Accepted);
    // A preset without recognition of its own keeps its scripts with the unlinked ones.
    const auto changes = Changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].mMethod, "POST");
    EXPECT_TRUE(changes[0].mBody.contains("DefaultScripts")) << changes[0].mBody.toStdString();
    EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WizardEndToEndTest, ConfiguringTheNotificationUpdatesTheIntegration) {
    WhenShown([this] {
        auto* notification = dynamic_cast<TWizardStepClientNotificationFrame*>(mWizard->VisibleStepFrame());
        ASSERT_NE(notification, nullptr);
        // The stored token shows as the field's name.
        EXPECT_EQ(notification->RichEdit_NotificationTemplateHeader->toPlainText(), QStringLiteral("Name"));
        EXPECT_EQ(notification->NotificationTemplate().Header, QStringLiteral("$(Name)"));
        EXPECT_TRUE(mWizard->Button_Back->isHidden());
        QTextCursor start(notification->RichEdit_NotificationTemplateHeader->document());
        notification->RichEdit_NotificationTemplateHeader->setTextCursor(start);
        notification->RichEdit_NotificationTemplateHeader->insertPlainText(QStringLiteral("Call from "));
        ASSERT_EQ(mWizard->Button_Next->text(), QStringLiteral("OK"));
        mWizard->Button_Next->click();
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QStringLiteral("R1"), eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification);
    const auto changes = Changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].mMethod, "PUT");
    EXPECT_TRUE(changes[0].mBody.contains(R"x("Header":"Call from $(Name)")x"))
        << changes[0].mBody.toStdString();
}

} // namespace
