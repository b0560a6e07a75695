#pragma once

#include "Unit_WizardStepFrame.h"

#include <QStringList>

#include <vector>

// The base of every data source's settings page: the wizard's step of kind DatasourceSettings. This is
// the part of it the wizard relies on: the type it configures, its settings, the preview it read and
// the clear event; the request states, the test read and the status line build on it.
class TWizardStepDataSourceSettingsFrame : public TWizardStepFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                       const QString& aDatasourceHeader);
    ~TWizardStepDataSourceSettingsFrame() override;

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepDatasourceSettings;
    }

    const QString& DatasourceIdentifier() const { return mDatasourceIdentifier; }
    const QString& DatasourceHeader() const { return mDatasourceHeader; }
    // The settings the page's controls hold, under the type's own keys.
    TVoxidra2014CommunicationIdentifierValueRecordArray DatasourceSettings() const { return GetDatasourceSettings(); }
    virtual TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const;
    virtual void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings);

    // The last successful preview: field descriptions and rows of cell texts.
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray PreviewFields() const { return GetPreviewFields(); }
    std::vector<QStringList> PreviewRows() const { return GetPreviewRows(); }
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray GetPreviewFields() const;
    std::vector<QStringList> GetPreviewRows() const;

    // Raised when a choice on the page changes what the preview will hold.
    void SetOnDatasourceClear(TNotifyEvent aEvent) { mDatasourceClearEvent = std::move(aEvent); }

protected:
    void DoDatasourceClear();
    void ClearPreviewFields() { mPreviewFields.clear(); }
    void ClearPreviewRows() { mPreviewRows.clear(); }

    QString mDatasourceIdentifier;
    QString mDatasourceHeader;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mPreviewFields;
    std::vector<QStringList> mPreviewRows;

private:
    TNotifyEvent mDatasourceClearEvent;
};
