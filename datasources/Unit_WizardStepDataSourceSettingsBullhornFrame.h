#pragma once

#include "Unit_WizardStepDataSourceSettingsBrowserSignInFrame.h"

// Bullhorn: the sign-in in the program's browser. The vendor sends the browser to the redirect address
// registered for the application, so the page knows its redirect by the random state it sent.
class TWizardStepDataSourceSettingsBullhornFrame : public TWizardStepDataSourceSettingsBrowserSignInFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsBullhornFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                               const QString& aDatasourceHeader);

    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void ApplyReturnedDatasourceSettings(
        const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    QString AuthorizationUrl() override;
    bool IsRedirect(const QString& aURL) const override;
    QString AuthorizationFormMessage() override;
    void ClearTokensForSignIn() override;
    bool TakeRedirect(const QString& aURL) override;
    TVendorHttpRequest TokenRequest(const QString& aCode) const override;

private:
    QString mAuthorizationUrl;
};
