#include "Unit_WizardStepDataSourceSettingsFrame.h"

TWizardStepDataSourceSettingsFrame::TWizardStepDataSourceSettingsFrame(QWidget* aOwner,
                                                                       const QString& aDatasourceIdentifier,
                                                                       const QString& aDatasourceHeader)
    : TWizardStepFrame(aOwner)
    , mDatasourceIdentifier(aDatasourceIdentifier)
    , mDatasourceHeader(aDatasourceHeader) {}

TWizardStepDataSourceSettingsFrame::~TWizardStepDataSourceSettingsFrame() = default;

TVoxidra2014CommunicationIdentifierValueRecordArray TWizardStepDataSourceSettingsFrame::GetDatasourceSettings() const {
    return {};
}

void TWizardStepDataSourceSettingsFrame::SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray&) {}

TVoxidra2014CommunicationReplicatorDatasourceFieldArray TWizardStepDataSourceSettingsFrame::GetPreviewFields() const {
    return mPreviewFields;
}

std::vector<QStringList> TWizardStepDataSourceSettingsFrame::GetPreviewRows() const {
    return mPreviewRows;
}

void TWizardStepDataSourceSettingsFrame::DoDatasourceClear() {
    if (mDatasourceClearEvent)
        mDatasourceClearEvent(this);
}
