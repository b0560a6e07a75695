// A user who pauses longer than the cloud keeps an idle connection, then signs in again or finishes the
// wizard: the real windows against the fake cloud, which closes a kept connection once it has waited
// that long for the next request, as web servers do.

#include "SignedInProgram.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepScriptsFrame.h"

#include "EventLoopWait.h"
#include "QtPrinters.h"

#include "Unit_KeyPressPanel.h"

#include <QCommandLinkButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class PauseEndToEndTest : public SignedInProgramTest {
protected:
    // Set by the cloud's thread once it has stored the integration.
    std::atomic<bool> mStored{false};

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartCloud());
        mCloud.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
            const QByteArray port = QByteArray::number(mCloud.Port());
            if (aRequest.mPath == "/signin/token")
                aAnswer.mBody =
                    R"({"SecurityToken":"tok-1","SecurityTokenExpirationTime":"2099-01-01 00:00:00",)"
                    R"("Email":"jan@example.com","UserName":"Jan","UserGuid":"U1","TenantName":"Demo",)"
                    R"("TenantGuid":"T1","IntegrationOne":true,"Host":"127.0.0.1:)" +
                    port + R"(/api","CorventHost":"https://127.0.0.1:)" + port + R"(/log/"})";
            else if (aRequest.mPath == "/api/integration") {
                // The cloud answers a create, as every read, with the tenant's list.
                if (aRequest.mMethod == "POST")
                    mStored = true;
                aAnswer.mBody = mStored ? R"({"InfoRecords":[{"ReplicatorId":"N1",)"
                                          R"("ApplicationName":"Quayside Phone Book"}],)"
                                          R"("ServerTime":"2026-12-16 08:00:00"})"
                                        : R"({"InfoRecords":[],"ServerTime":"2026-12-16 08:00:00"})";
            } else
                aAnswer.mBody = "{}";
            return true;
        });
        UseRealWizard(QStringLiteral(VOX_SOURCE_DIR "/resources/applications"));
        ASSERT_NO_FATAL_FAILURE(SignIn(QStringLiteral("jan@example.com"), QStringLiteral("pw")));
    }

    // The pause: the cloud closes every connection that waits for a request, and the test waits until
    // it has (the cloud's idle limit is cut short for that and then restored).
    void PausePastTheIdleLimit() {
        mCloud.SetIdleLimitMs(1);
        ASSERT_TRUE(mCloud.WaitForIdleCloses(mCloud.IdleCloses() + 1, 10000));
        mCloud.SetIdleLimitMs(10000);
        mCloud.ClearRequests();
    }

    size_t Posts(const QByteArray& aPath) const {
        size_t posts = 0;
        for (const auto& request : mCloud.Requests())
            posts += request.mPath == aPath && request.mMethod == "POST";
        return posts;
    }
};

// Signing in more than the cloud's keep-alive after the last request failed with "ConnectionClosed":
// the POST went into the connection the cloud had closed, and the guard that keeps a POST from going out
// twice refused libcurl's second try.
TEST_F(PauseEndToEndTest, SigningOutAndInAfterAPauseSignsInAtTheFirstTry) {
    ASSERT_NO_FATAL_FAILURE(PausePastTheIdleLimit());
    auto* signOut = mWindow.mView->Window()->findChild<TKeyPressPanel*>(QStringLiteral("mActionSignOut"));
    ASSERT_NE(signOut, nullptr);
    emit signOut->clicked();
    ASSERT_TRUE(WaitUntil([this] { return !mCentral->IsSignedIn(); }));

    TVoxidraConfiguration2014LoginForm* login = mCentral->LoginForm();
    ASSERT_TRUE(login->isVisible());
    login->findChild<QLineEdit*>(QStringLiteral("Edit_Email"))->setText(QStringLiteral("jan@example.com"));
    login->findChild<QLineEdit*>(QStringLiteral("Edit_Password"))->setText(QStringLiteral("pw"));
    login->findChild<QPushButton*>(QStringLiteral("Button_SignIn"))->click();
    EXPECT_TRUE(mCentral->IsSignedIn()) << login->StateText().toStdString();
    EXPECT_EQ(Posts("/signin/token"), 1u);
    EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
}

// Finish after the same pause said "Unable to save the recognition / The connection was closed before
// the answer came", though the cloud never saw the integration.
TEST_F(PauseEndToEndTest, FinishAfterAPauseStoresTheIntegrationAtTheFirstTry) {
    ASSERT_NE(mWizard, nullptr);
    QString problem = QStringLiteral("the wizard did not open");
    WhenShown([&] {
        auto* application = dynamic_cast<TWizardStepApplicationFrame*>(mWizard->VisibleStepFrame());
        problem = QStringLiteral("no application step");
        if (!application)
            return;
        const QList<QListWidgetItem*> items = application->ListView_Applications->findItems(
            QStringLiteral("Quayside Phone Book"), Qt::MatchExactly);
        problem = QStringLiteral("no Quayside Phone Book");
        if (items.size() != 1)
            return;
        application->ListView_Applications->setCurrentItem(items.first());
        application->ListView_ApplicationsClick(items.first());
        mWizard->Button_Next->click();
        auto* scripts = dynamic_cast<TWizardStepScriptsFrame*>(mWizard->VisibleStepFrame());
        problem = QStringLiteral("no scripts step");
        if (!scripts)
            return;
        scripts->Button_Skip->click();
        problem = QStringLiteral("no Finish");
        if (mWizard->Button_Next->text() != QStringLiteral("Finish"))
            return;
        // The user reads the last page for a while before pressing Finish.
        PausePastTheIdleLimit();
        mWizard->Button_Next->click();
        problem.clear();
    });
    mCentral->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    ASSERT_EQ(problem, QString());
    EXPECT_EQ(mWizard->result(), QDialog::Accepted);
    EXPECT_EQ(Posts("/api/integration"), 1u);
    EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
}

} // namespace
