#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

// SuiteCRM Online: the client id and secret of an API client and the address of the instance.
class TWizardStepDataSourceSettingsSuiteCRMOnlineFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsSuiteCRMOnlineFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                     const QString& aDatasourceHeader);

    QLabel* Label_ClientId = nullptr;
    QLineEdit* Edit_ClientId = nullptr;
    QLabel* Label_ClientSecret = nullptr;
    QLineEdit* Edit_ClientSecret = nullptr;
    QLabel* Label_Url = nullptr;
    QLineEdit* Edit_Url = nullptr;

    void ApplyStaticLanguage() override;
};
