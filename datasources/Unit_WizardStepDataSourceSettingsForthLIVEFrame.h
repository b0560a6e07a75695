#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

// Forth, looked up live: the client id and secret of the customer's API client.
class TWizardStepDataSourceSettingsForthLIVEFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsForthLIVEFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                const QString& aDatasourceHeader);

    QLabel* Label_ClientId = nullptr;
    QLineEdit* Edit_ClientId = nullptr;
    QLabel* Label_ClientSecret = nullptr;
    QLineEdit* Edit_ClientSecret = nullptr;

    void ApplyStaticLanguage() override;
};
