#pragma once

#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

// A Zoho sign-in that learns the user's region: Zoho names the accounts server of the account in its
// redirect to the relay (accounts-server), and the page takes the tokens from the accounts host of that
// region and keeps the region as the setting Domain. The value only chooses one of the known region
// suffixes; it is never used as a host, or the code and the client secret would go wherever it named.
class TWizardStepDataSourceSettingsZohoCRMFrame : public TWizardStepDataSourceSettingsOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsZohoCRMFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                              const QString& aDatasourceHeader,
                                              const QString& aAuthorizationUrl, const QString& aClientId,
                                              const QString& aClientSecret, const QString& aScope,
                                              const QString& aRedirectUrl);

    // The region suffix of the last exchange (".com" when the redirect named none of the known ones).
    const QString& Domain() const { return mDomain; }
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;

    // The suffix for an accounts server: the first of the known regions it ends with, else ".com".
    static QString RegionSuffix(const QString& aAccountsServer);

protected:
    QString TokenUrl(const QString& aResponseUrl) override;

private:
    QString mDomain;
};
