#pragma once

#include "Unit_WizardStepDataSourceSettingsVendorOAuthFrame.h"

class QComboBox;
class QLineEdit;

// The OAuth pages on an application the customer registered with the vendor: the client id and secret
// are typed on the page and stored with the integration beside the tokens.

class TWizardStepDataSourceSettingsAdsolutFrame : public TWizardStepDataSourceSettingsVendorOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsAdsolutFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                              const QString& aDatasourceHeader);

    QLabel* Label_ClientId = nullptr;
    QLineEdit* Edit_ClientId = nullptr;
    QLabel* Label_ClientSecret = nullptr;
    QLineEdit* Edit_ClientSecret = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    void SettingEditChanged() override;
    QString AuthorizationAddress(const QString& aState) override;
    std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;
};

class TWizardStepDataSourceSettingsHelpScoutFrame : public TWizardStepDataSourceSettingsVendorOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsHelpScoutFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                const QString& aDatasourceHeader);

    QLabel* Label_AppId = nullptr;
    QLineEdit* Edit_AppId = nullptr;
    QLabel* Label_AppSecret = nullptr;
    QLineEdit* Edit_AppSecret = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    void SettingEditChanged() override;
    QString AuthorizationAddress(const QString& aState) override;
    std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;
};

// Clio keeps only the refresh token; the region chooses the vendor's address.
class TWizardStepDataSourceSettingsClioFrame : public TWizardStepDataSourceSettingsVendorOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsClioFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                           const QString& aDatasourceHeader);

    QLabel* Label_Domain = nullptr;
    QComboBox* ComboBox_Domain = nullptr;
    QLabel* Label_ClientId = nullptr;
    QLineEdit* Edit_ClientId = nullptr;
    QLabel* Label_ClientSecret = nullptr;
    QLineEdit* Edit_ClientSecret = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    void SettingEditChanged() override;
    QString AuthorizationAddress(const QString& aState) override;
    std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;
    bool ReadTokenAnswer(const TVendorHttpResponse& aResponse) override;
    QString TokenFailureText() const override;
    TNeededTokens NeededTokens() const override { return TNeededTokens::eRefresh; }
    bool ForgetsAccessToken() const override { return false; }

private:
    // The selected region's base address ("https://host"), empty with none selected.
    QString RegionAddress() const;
};

class TWizardStepDataSourceSettingsServiceNowFrame : public TWizardStepDataSourceSettingsVendorOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsServiceNowFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                 const QString& aDatasourceHeader);

    QLabel* Label_Domain = nullptr;
    QLineEdit* Edit_Domain = nullptr;
    QLabel* Label_TableName = nullptr;
    QLineEdit* Edit_TableName = nullptr;
    QLabel* Label_ClientId = nullptr;
    QLineEdit* Edit_ClientId = nullptr;
    QLabel* Label_ClientSecret = nullptr;
    QLineEdit* Edit_ClientSecret = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    void SettingEditChanged() override;
    QString AuthorizationAddress(const QString& aState) override;
    std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;
};

// The ServiceNow instance address of what was typed: lower case, "https://" in front (in place of
// "http://"), no "/" at the end, the vendor's instance domain behind. Empty for an empty input.
QString ServiceNowInstanceUrl(const QString& aTyped);
// The address has the form "https://host" with a plain host, so the sign-in and the client secret go
// only to a ServiceNow instance the user named.
bool IsServiceNowInstanceUrl(const QString& aUrl);
