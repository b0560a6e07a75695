#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <memory>

class TVendorTokenRequest;
struct TVendorHttpResponse;

// Redtail: the user's name and password are sent once to Redtail's authentication endpoint, with the
// service's API key, in exchange for the user's key; the integration keeps only that key. The API key
// is a value of the build, never shown, logged or stored with an integration. The sign-in runs beside the
// window's thread, so that a Redtail that is slow to answer holds nothing up; leaving the page drops it.
class TWizardStepDataSourceSettingsRedtailFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsRedtailFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                              const QString& aDatasourceHeader);
    ~TWizardStepDataSourceSettingsRedtailFrame() override;

    QLabel* Label_Username = nullptr;
    QLineEdit* Edit_Username = nullptr;
    QLabel* Label_Password = nullptr;
    QLineEdit* Edit_Password = nullptr;

    void ApplyStaticLanguage() override;
    // Starts the sign-in, which starts the test read once the key has come; always false (the test
    // read's answer moves the wizard on).
    bool FinishConfiguration() override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    // Restores nothing: the user signs in again to change an integration.
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    const QString& UserKey() const { return mUserKey; }
    // A sign-in is under way.
    bool SigningIn() const { return mSignInRequest != nullptr; }

    // The sign-in waits this long at most, connecting included.
    static constexpr int kSignInTimeoutMs = 30000;
    static constexpr QPoint kStatePoint{12, 184};

protected:
    // The user went Back (or on) while the sign-in ran: its answer would start a test read for a page
    // no longer shown.
    void hideEvent(QHideEvent* aEvent) override;

private:
    void SignInAnswer(const TVendorHttpResponse& aResponse);
    // The status text of a failed sign-in; empty when the key was received (and kept).
    QString ReadSignInAnswer(const TVendorHttpResponse& aResponse);

    QString mUserKey;
    std::unique_ptr<TVendorTokenRequest> mSignInRequest;
};
