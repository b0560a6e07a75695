#pragma once

#include "Unit_WizardStepDataSourceSettingsVendorOAuthFrame.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The OAuth pages on an application the service registered with the vendor: the user chooses where
// the account lives and presses Connect; each vendor has a step of its own.

struct TIntercomServerRecord {
    QString Country;
    QString BaseUrlPrefix;
};

// Intercom: the service lists the servers; only an access token is kept, and test reads renew it.
class TWizardStepDataSourceSettingsIntercomFrame : public TWizardStepDataSourceSettingsVendorOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsIntercomFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                               const QString& aDatasourceHeader);

    QLabel* Label_Server = nullptr;
    QComboBox* ComboBox_Server = nullptr;

    void Initialize() override;
    void InitializeFocus() override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void ApplyReturnedDatasourceSettings(
        const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;
    void Button_ConnectClick() override;

    const std::vector<TIntercomServerRecord>& Servers() const { return mServers; }

protected:
    QString AuthorizationAddress(const QString& aState) override;
    std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;
    bool ReadTokenAnswer(const TVendorHttpResponse& aResponse) override;
    QString TokenFailureText() const override;
    bool ForgetsAccessToken() const override { return false; }
    void ClearTokens() override { mAccessToken.clear(); }

private:
    void ReadServers(const TJsonValue* aInfoResult);

    QString mBaseUrlPrefix;
    std::vector<TIntercomServerRecord> mServers;
};

// Moneybird: the token request is a JSON object.
class TWizardStepDataSourceSettingsMoneybirdFrame : public TWizardStepDataSourceSettingsVendorOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsMoneybirdFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                const QString& aDatasourceHeader);

    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    QString AuthorizationAddress(const QString& aState) override;
    std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;
};

// MYOB: the business comes back in the address the vendor returned the browser to.
class TWizardStepDataSourceSettingsMyobFrame : public TWizardStepDataSourceSettingsVendorOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsMyobFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                           const QString& aDatasourceHeader);

    QLabel* Label_Region = nullptr;
    QComboBox* ComboBox_Region = nullptr;

    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    QString AuthorizationAddress(const QString& aState) override;
    std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;

private:
    QString mBusinessId;
};

// QuickBooks: a production or a sandbox application; the company comes back in the returned address.
class TWizardStepDataSourceSettingsQuickbooksFrame : public TWizardStepDataSourceSettingsVendorOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsQuickbooksFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                 const QString& aDatasourceHeader);

    QCheckBox* CheckBox_Sandbox = nullptr;

    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    QString AuthorizationAddress(const QString& aState) override;
    std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;

private:
    QString mCompanyId;
    // The application the sign-in was started with: its code is good only for that one.
    bool mSignInSandbox = false;
};

// Smokeball: the region chooses the sign-in host; the application has no secret.
class TWizardStepDataSourceSettingsSmokeballFrame : public TWizardStepDataSourceSettingsVendorOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsSmokeballFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                const QString& aDatasourceHeader);

    QLabel* Label_HostUrl = nullptr;
    QLineEdit* Edit_HostUrl = nullptr;
    QLabel* Label_Region = nullptr;
    QComboBox* ComboBox_Region = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    QString AuthorizationAddress(const QString& aState) override;
    std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;

private:
    QString AuthorizationHost() const;
};

// The businessId of the address MYOB returned the browser to: the name compared without regard to
// case, "&amp;" read as "&", the value as it stands.
QString MyobBusinessId(const QString& aResponseUrl);
// The realmId of the address QuickBooks returned the browser to (exact name), decoded.
QString QuickbooksCompanyId(const QString& aResponseUrl);
// An Intercom server prefix that can stand in a host name: empty, or labels of a-z, 0-9 and "-", each
// followed by ".".
bool IsIntercomPrefix(const QString& aPrefix);
