#pragma once

// The program as the end-to-end tests drive it: a fresh user's folders, the fake cloud on loopback with
// its certificate trusted, and the central object signed in to a tenant there. A test gives the cloud
// its tenant (InstallDemoTenant before StartCloud, or a handler after), changes in mSettings and
// mEnvironment what its program needs, and signs in.

#include "ProgramParts.h"
#include "Unit_VoxidraConfiguration2014.h"
#include "Unit_VoxidraConfiguration2014WizardForm.h"
#include "Unit_WizardSteps.h"

#include "Unit_FakeCloudServer.h"

#include "FreshUserFolders.h"

#include "https/Unit_HttpsWithCertCheck.h"

#include <QDialog>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class SignedInProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHttps(); }

    // The cloud listens; the program's settings point at it and at nobody's local service, and its
    // environment runs no second timer, never sleeps and keeps the errors it shows in mErrors.
    void StartCloud() {
        ASSERT_TRUE(mHome.isValid());
        UseFreshUserFolders(mHome);
        ASSERT_TRUE(mCloud.Start());
        SetHttpsExtraCaFile(mCloud.CaFile());
        mSettings.mSignInApiBase = mCloud.BaseUrl() + QStringLiteral("signin/");
        mSettings.mToolSocketPath = ToolSocket();
        mSettings.mServiceSocketPath = mHome.filePath(QStringLiteral("nobody.sock"));
        mEnvironment.mStartTimer = false;
        mEnvironment.mSleep = [](int) {};
        mEnvironment.mShowError = [this](const QString& aText) { mErrors << aText; };
    }

    // The sign-in answer for Jan (user U1) of tenant T1, whose web API and log are this cloud's.
    QByteArray JanTokenAnswer() const {
        return R"({"SecurityToken":"tok-1","SecurityTokenExpirationTime":"2099-01-01 00:00:00",)"
               R"("Email":"jan@example.com","UserName":"Jan","UserGuid":"U1","TenantName":"Demo",)"
               R"("TenantGuid":"T1","IntegrationOne":true,"Host":"127.0.0.1:)" +
               QByteArray::number(mCloud.Port()) + R"(/api","CorventHost":"https://127.0.0.1:)" +
               QByteArray::number(mCloud.Port()) + R"(/log/"})";
    }

    // What the cloud was asked to change of its integrations: every call but the list's, in order.
    std::vector<TFakeCloudRequest> Changes() const {
        std::vector<TFakeCloudRequest> found;
        for (const auto& request : mCloud.Requests())
            if (request.mPath == "/api/integration" && request.mMethod != "GET")
                found.push_back(request);
        return found;
    }

    // Where the local service finds the program.
    QString ToolSocket() const { return mHome.filePath(QStringLiteral("tool.sock")); }

    // The real recognition wizard with the presets of aPresets; mWizard is the one the program makes,
    // and the errors it shows go to mErrors too.
    void UseRealWizard(const QString& aPresets) {
        mEnvironment.mCreateWizard =
            [this, aPresets](const IDatasourceTypeList& aTypes,
                             const IScriptCatalogue& aScripts) -> std::unique_ptr<IRecognitionWizardView> {
            auto wizard = std::make_unique<TVoxidraConfiguration2014WizardForm>(
                nullptr,
                std::make_unique<TWizardSteps>(
                    aPresets, [](const QString&) { return true; }, aTypes, aScripts, CreateScriptWizardForm),
                aPresets);
            wizard->SetOnShowError([this](const QString& aText) { mErrors << aText; });
            mWizard = wizard.get();
            return wizard;
        };
    }

    // Runs aSteps once the wizard the test opens next is up, inside its modal loop; whatever they did,
    // the modal loop then ends, so that the test goes on.
    void WhenShown(std::function<void()> aSteps) {
        QTimer::singleShot(0, [this, aSteps = std::move(aSteps)] {
            aSteps();
            if (mWizard->isVisible())
                mWizard->done(QDialog::Rejected);
        });
    }

    void MakeProgram() {
        AddUnassignedParts(mEnvironment, mSettings);
        ProbeConfigurationWindow(mEnvironment, mWindow);
        mCentral = std::make_unique<TVoxidraConfiguration2014>(mSettings, mEnvironment);
    }

    // The sign-in from the command line, as the demo tenant's user unless told; makes the program first
    // when the test has not.
    void SignIn(const QString& aUsername = QStringLiteral("demo@voxidra.example"),
                const QString& aPassword = QStringLiteral("demo")) {
        if (!mCentral)
            MakeProgram();
        mCentral->Start({QStringLiteral("username=") + aUsername, QStringLiteral("password=") + aPassword});
        ASSERT_TRUE(mCentral->IsSignedIn());
    }

    QTemporaryDir mHome;
    TFakeCloudServer mCloud;
    QStringList mErrors;
    TProgramSettings mSettings;
    TVoxidraConfiguration2014Environment mEnvironment;
    // The configuration window of the program and what it reads.
    TConfigurationWindowProbe mWindow;
    // Goes first, while what its environment reports to is still there.
    std::unique_ptr<TVoxidraConfiguration2014> mCentral;
    TVoxidraConfiguration2014WizardForm* mWizard = nullptr;
};
