/*
 * Thin forwarders to the data source settings page, kept in one file that includes the page's full
 * class so that callers need only forward declarations.
 */
#include "Unit_WizardSettingsPageAccess.h"

#include "Unit_WizardStepDataSourceSettingsFrame.h"

// Gives null when aStep is not a settings page, so the result must be checked.
TWizardStepDataSourceSettingsFrame* AsSettingsPage(TWizardStepFrame* aStep) {
    return dynamic_cast<TWizardStepDataSourceSettingsFrame*>(aStep);
}

// The upcast needs the full class definition, which is why it lives here and not in the header.
TWizardStepFrame* AsStep(TWizardStepDataSourceSettingsFrame* aPage) {
    return aPage;
}

QString PageDatasourceIdentifier(TWizardStepDataSourceSettingsFrame* aPage) {
    return aPage->DatasourceIdentifier();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
PageDatasourceSettings(TWizardStepDataSourceSettingsFrame* aPage) {
    return aPage->DatasourceSettings();
}

void SetPageDatasourceSettings(TWizardStepDataSourceSettingsFrame* aPage,
                               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    aPage->SetDatasourceSettings(aSettings);
}

TVoxidra2014CommunicationReplicatorDatasourceFieldArray
PagePreviewFields(TWizardStepDataSourceSettingsFrame* aPage) {
    return aPage->PreviewFields();
}

std::vector<QStringList> PagePreviewRows(TWizardStepDataSourceSettingsFrame* aPage) {
    return aPage->PreviewRows();
}

void SetPageOnDatasourceClear(TWizardStepDataSourceSettingsFrame* aPage, TNotifyEvent aEvent) {
    aPage->SetOnDatasourceClear(std::move(aEvent));
}
