#pragma once

#include "Unit_WizardStepDataSourceSettingsBrowserSignInFrame.h"

class QComboBox;
class QLabel;

// Zoho Desk: the sign-in in the program's browser with the relay's redirect address, at the Zoho
// accounts server of the region the user picks.
class TWizardStepDataSourceSettingsZohoDeskFrame : public TWizardStepDataSourceSettingsBrowserSignInFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsZohoDeskFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                               const QString& aDatasourceHeader);

    QLabel* Label_Domain = nullptr;
    QComboBox* ComboBox_Domain = nullptr;

    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void ApplyReturnedDatasourceSettings(
        const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    // ".eu" when the second item is chosen, else ".com".
    QString SelectedDomain() const;

protected:
    QString AuthorizationUrl() override;
    bool IsRedirect(const QString& aURL) const override;
    void ClearTokensForSignIn() override;
    bool TakeRedirect(const QString& aURL) override;
    TVendorHttpRequest TokenRequest(const QString& aCode) const override;

private:
    QString AccountsBase() const;
    void ComboBox_DomainChange();

    QString mAuthorizationUrl;
};
