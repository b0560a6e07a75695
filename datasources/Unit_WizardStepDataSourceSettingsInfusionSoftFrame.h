#pragma once

#include "Unit_WizardStepDataSourceSettingsBrowserSignInFrame.h"

// InfusionSoft: the sign-in in the program's browser, redirected to the service's web site; the
// account's domain comes with the code, in the granted scope.
class TWizardStepDataSourceSettingsInfusionSoftFrame
    : public TWizardStepDataSourceSettingsBrowserSignInFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsInfusionSoftFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                   const QString& aDatasourceHeader);

    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void ApplyReturnedDatasourceSettings(
        const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    const QString& Domain() const { return mDomain; }
    // "https://", the service's web-site host, "/webapi/oauth2".
    static QString RedirectAddress();

protected:
    QString AuthorizationUrl() override;
    bool IsRedirect(const QString& aURL) const override;
    void ClearTokensForSignIn() override;
    bool TakeRedirect(const QString& aURL) override;
    TVendorHttpRequest TokenRequest(const QString& aCode) const override;

private:
    QString mDomain;
};

// The first "full|" (any letter case) taken out of an InfusionSoft scope, which leaves the domain.
QString DomainFromInfusionSoftScope(const QString& aScope);
