#pragma once

#include "Unit_WizardStepDataSourceSettingsRelaySignInFrame.h"

class QLineEdit;
class QRadioButton;

// Salesforce: an OAuth sign-in through the relay (kept as a refresh token), or a user name, password,
// security token and SOAP address that the service uses directly. Both write settings version 3.
class TWizardStepDataSourceSettingsSalesforceFrame : public TWizardStepDataSourceSettingsRelaySignInFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsSalesforceFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                 const QString& aDatasourceHeader);

    QRadioButton* RadioButton_ConnectorOAuth = nullptr;
    QRadioButton* RadioButton_ConnectorUsernamePassword = nullptr;
    QLabel* Label_Username = nullptr;
    QLineEdit* Edit_Username = nullptr;
    QLabel* Label_Password = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QLabel* Label_Token = nullptr;
    QLineEdit* Edit_Token = nullptr;
    QLabel* Label_SoapUrl = nullptr;
    QLineEdit* Edit_SoapUrl = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    void Button_ConnectClick();
    void UpdateModeControls();
    const QString& RefreshToken() const { return mRefreshToken; }

    // The vendor's login host with the SOAP path of the given API version.
    static QString SoapUrl(const QString& aVersion);

protected:
    void CodeReceived(const QString& aCode,
                      const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;
    void SettingEditChanged() override;
    // Only the refresh token is kept.
    TNeededTokens NeededTokens() const override { return TNeededTokens::eRefresh; }

private:
    void TokenAnswer(const TVendorHttpResponse& aResponse);

    QString mRefreshToken;
};
