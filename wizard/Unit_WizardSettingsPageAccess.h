/*
 * Declares the forwarders with only forward-declared frame classes, so including this header does
 * not pull in the settings page's header. Every function but AsSettingsPage and AsStep calls
 * through aPage, so each needs a non-null page, such as one AsSettingsPage has returned.
 */
#pragma once

#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QStringList>

#include <vector>

class TWizardStepFrame;
class TWizardStepDataSourceSettingsFrame;

// What the wizard reads from and writes to a data source's settings page, in one place.
TWizardStepDataSourceSettingsFrame* AsSettingsPage(TWizardStepFrame* aStep);
TWizardStepFrame* AsStep(TWizardStepDataSourceSettingsFrame* aPage);
QString PageDatasourceIdentifier(TWizardStepDataSourceSettingsFrame* aPage);
TVoxidra2014CommunicationIdentifierValueRecordArray
PageDatasourceSettings(TWizardStepDataSourceSettingsFrame* aPage);
void SetPageDatasourceSettings(TWizardStepDataSourceSettingsFrame* aPage,
                               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings);
TVoxidra2014CommunicationReplicatorDatasourceFieldArray
PagePreviewFields(TWizardStepDataSourceSettingsFrame* aPage);
std::vector<QStringList> PagePreviewRows(TWizardStepDataSourceSettingsFrame* aPage);
// aEvent is moved into the page.
void SetPageOnDatasourceClear(TWizardStepDataSourceSettingsFrame* aPage, TNotifyEvent aEvent);
