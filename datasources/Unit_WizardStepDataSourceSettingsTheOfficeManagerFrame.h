#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QPushButton;

// The Office Manager: the tenant's and the user's API GUIDs, the customer's domain and the custom
// phone fields, which the data source can detect itself.
class TWizardStepDataSourceSettingsTheOfficeManagerFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsTheOfficeManagerFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                       const QString& aDatasourceHeader);

    QLabel* Label_TenantApiGuid = nullptr;
    QLineEdit* Edit_TenantApiGuid = nullptr;
    QLabel* Label_UserApiGuid = nullptr;
    QLineEdit* Edit_UserApiGuid = nullptr;
    QLabel* Label_Domain = nullptr;
    QLineEdit* Edit_Domain = nullptr;
    QLabel* Label_CustomPhoneFields = nullptr;
    QLineEdit* Edit_CustomPhoneFields = nullptr;
    QPushButton* Button_GetDefaultCustomPhoneFields = nullptr;

    void ApplyStaticLanguage() override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;

    void Button_GetDefaultCustomPhoneFieldsClick();

protected:
    void SettingEditChanged() override;
};
