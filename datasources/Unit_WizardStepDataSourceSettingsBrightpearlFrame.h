#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QComboBox;

// Brightpearl: the app reference and token, the account, and its domain, chosen from the list the data
// source gives as soon as the page opens.
class TWizardStepDataSourceSettingsBrightpearlFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsBrightpearlFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                  const QString& aDatasourceHeader);

    QLabel* Label_Reference = nullptr;
    QLineEdit* Edit_Reference = nullptr;
    QLabel* Label_Token = nullptr;
    QLineEdit* Edit_Token = nullptr;
    QLabel* Label_Account = nullptr;
    QLineEdit* Edit_Account = nullptr;
    QLabel* Label_Domain = nullptr;
    QComboBox* ComboBox_Domain = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void Initialize() override;
    void InitializeFocus() override;

private:
    void RequestDomains();

    // The stored domain, selected once the list has come.
    QString mSettingDomain;
};
