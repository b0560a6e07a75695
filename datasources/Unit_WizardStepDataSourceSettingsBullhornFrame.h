#pragma once

#include "Unit_WizardStepDataSourceSettingsBrowserSignInFrame.h"

// Bullhorn: the sign-in in the program's browser. The authorisation address names no redirect: the
// vendor sends the browser to the one registered for the application, the service's relay redirect
// address (as Outreach and Zoho Desk name it). The page knows its redirect by that address, and takes
// its code only when it brings back the random state the page sent.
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
