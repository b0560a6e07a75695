/*
 * Builds the Voze settings page with a single domain edit and appends the tenant GUID to the
 * settings the base frame collects. The GUID comes from the callback each time the settings are
 * taken.
 */
#include "Unit_WizardStepDataSourceSettingsVozeFrame.h"

#include <QLabel>
#include <QLineEdit>

TWizardStepDataSourceSettingsVozeFrame::TWizardStepDataSourceSettingsVozeFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    std::function<QString()> aTenantGuid)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader)
    , mTenantGuid(std::move(aTenantGuid)) {
    // Only the domain is stored back into the page; a stored tenant is never read.
    Edit_Domain =
        AddSettingEdit(0, QStringLiteral("Domain"), QStringLiteral("InstanceDomain"), &Label_Domain);
    Edit_Domain->setToolTip(QStringLiteral("Full base domain for screenpop"));
    // The checking status goes at top 159.
    SetCheckingTop(159);
}

void TWizardStepDataSourceSettingsVozeFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_Domain->setText(Translate(QStringLiteral("Domain")));
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsVozeFrame::GetDatasourceSettings() const {
    auto settings = TWizardStepDataSourceSettingsFrame::GetDatasourceSettings();
    // With no callback, the TenantGuid entry is still added, empty, so the key is always present
    // in the settings.
    settings.push_back({QStringLiteral("TenantGuid"), mTenantGuid ? mTenantGuid() : QString()});
    return settings;
}
