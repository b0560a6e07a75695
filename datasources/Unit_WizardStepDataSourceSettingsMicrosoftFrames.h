#pragma once

#include "Unit_WizardStepDataSourceSettingsVendorOAuthFrame.h"

class QLineEdit;

// The three pages that sign in with a Microsoft work or school account, on the one application the
// service registered with Microsoft.
class TWizardStepDataSourceSettingsMicrosoftFrame : public TWizardStepDataSourceSettingsVendorOAuthFrame {
    Q_OBJECT
public:
    using TWizardStepDataSourceSettingsVendorOAuthFrame::TWizardStepDataSourceSettingsVendorOAuthFrame;

protected:
    // The sign-in address with the client and the redirect, then aTail (state, scope, response type).
    QString MicrosoftAddress(const QString& aTail);
    std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;
    QString ClientId() const;
};

class TWizardStepDataSourceSettingsBusinessCentralFrame : public TWizardStepDataSourceSettingsMicrosoftFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsBusinessCentralFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                      const QString& aDatasourceHeader);

    QLabel* Label_PopupDomain = nullptr;
    QLineEdit* Edit_PopupDomain = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    void SettingEditChanged() override;
    QString AuthorizationAddress(const QString& aState) override;
};

class TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame
    : public TWizardStepDataSourceSettingsMicrosoftFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame(QWidget* aOwner,
                                                              const QString& aDatasourceIdentifier,
                                                              const QString& aDatasourceHeader);

    QLabel* Label_ServiceUrl = nullptr;
    QLineEdit* Edit_ServiceUrl = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    void SettingEditChanged() override;
    QString AuthorizationAddress(const QString& aState) override;
};

class TWizardStepDataSourceSettingsOfficeFrame : public TWizardStepDataSourceSettingsMicrosoftFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsOfficeFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                             const QString& aDatasourceHeader);

    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

protected:
    QString AuthorizationAddress(const QString& aState) override;
    bool ReadTokenAnswer(const TVendorHttpResponse& aResponse) override;
};

// The organisation address of a Dynamics online page as the scope and the settings take it: lower
// case, "https://" in front (in place of "http://"), nothing but "/" after the Dynamics domain. Empty
// for an empty input.
QString DynamicsServiceUrl(const QString& aTyped);
// The address can go into a sign-in address: "https://", a plain host name, "/".
bool IsDynamicsServiceUrl(const QString& aUrl);
