#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <QStringList>

class QTreeWidget;

// The Outlook address books of the user's profile, as the local service reports them (the exporter
// reads them, not this program): a ticked list of address books with their number of contacts.
class TWizardStepDataSourceSettingsOutlookFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsOutlookFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                              const QString& aDatasourceHeader);

    QTreeWidget* ListView_AddressBooksSettings = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void Initialize() override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

private:
    void FillAddressBooks(const TJsonValue& aResult);
    void ApplyStoredTicks();

    // The entry id of each row, at the row's index.
    QStringList mListViewEntryIds;
    // The address books of the settings handed to the page, applied when the list arrives; without the
    // key, every address book with contacts is ticked.
    bool mHasStoredEntryIds = false;
    QStringList mStoredEntryIds;
};
