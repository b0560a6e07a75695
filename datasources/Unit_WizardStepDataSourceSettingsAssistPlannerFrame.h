#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

// AssistPlanner: a client id and secret with the token and API domains of the customer's instance.
class TWizardStepDataSourceSettingsAssistPlannerFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsAssistPlannerFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                    const QString& aDatasourceHeader);

    QLabel* Label_ClientId = nullptr;
    QLineEdit* Edit_ClientId = nullptr;
    QLabel* Label_ClientSecret = nullptr;
    QLineEdit* Edit_ClientSecret = nullptr;
    QLabel* Label_TokenDomain = nullptr;
    QLineEdit* Edit_TokenDomain = nullptr;
    QLabel* Label_ApiDomain = nullptr;
    QLineEdit* Edit_ApiDomain = nullptr;

    void ApplyStaticLanguage() override;
};
