#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QComboBox;

// Zendesk and its legacy type: a user, the account's address and a secret that is either the user's
// password or an API key; the list decides under which key the secret is written.
class TWizardStepDataSourceSettingsZendeskFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsZendeskFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                              const QString& aDatasourceHeader);

    QLabel* Label_Username = nullptr;
    QLineEdit* Edit_Username = nullptr;
    QLabel* Label_Url = nullptr;
    QLineEdit* Edit_Url = nullptr;
    QComboBox* ComboBox_Method = nullptr;
    QLineEdit* Edit_Method = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;
};
