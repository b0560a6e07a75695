#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

// Redtail: the user's name and password are sent once to Redtail's authentication endpoint, with the
// service's API key, in exchange for the user's key; the integration keeps only that key. The API key
// is a value of the build, never shown, logged or stored with an integration.
class TWizardStepDataSourceSettingsRedtailFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsRedtailFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                              const QString& aDatasourceHeader);

    QLabel* Label_Username = nullptr;
    QLineEdit* Edit_Username = nullptr;
    QLabel* Label_Password = nullptr;
    QLineEdit* Edit_Password = nullptr;

    void ApplyStaticLanguage() override;
    // Signs in and, with a key, starts the test read; always false (the test read's answer moves the
    // wizard on).
    bool FinishConfiguration() override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    // Restores nothing: the user signs in again to change an integration.
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    const QString& UserKey() const { return mUserKey; }

    // The sign-in waits this long at most, connecting included.
    static constexpr int kSignInTimeoutMs = 30000;
    static constexpr QPoint kStatePoint{12, 184};

private:
    // The status text of a failed sign-in; empty when the key was received.
    QString SignIn();

    QString mUserKey;
};
