#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <functional>

// Voze, served by the cloud alone: the address of the customer's instance. The settings carry the
// tenant of the user signed in when they are taken.
class TWizardStepDataSourceSettingsVozeFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsVozeFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                           const QString& aDatasourceHeader,
                                           std::function<QString()> aTenantGuid);

    QLabel* Label_Domain = nullptr;
    QLineEdit* Edit_Domain = nullptr;

    void ApplyStaticLanguage() override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;

private:
    std::function<QString()> mTenantGuid;
};
