#pragma once

#include "records/Unit_CommunicationRecords.h"
#include "json/Unit_JsonValue.h"

#include <QString>

// JSON forms of the web API records. Writers follow the program's convention (a member is written only
// when it differs from its default); readers start from the record's defaults and never fail.

// Sign-in, product, log and trigger script.
QString CommandGetTokenToJsonText(const TVoxidra2014CommunicationCommandGetTokenRecord& aRecord);
void EventGetTokenResultFromJsonText(const QString& aText,
                                     TVoxidra2014CommunicationEventGetTokenResultRecord& aRecord);
void EventProductResultFromJsonText(const QString& aText,
                                    TVoxidra2014CommunicationEventProductResultRecord& aRecord);
QString CommandLogArrayToJsonText(const TVoxidra2014CommunicationCommandLogRecordArray& aRecords);
QString CommandTriggerScriptToJsonText(const TVoxidra2014CommunicationCommandTriggerScriptRecord& aRecord);

// Recognition fields, keystrokes, template and scripts.
void DatasourceFieldToJson(TJsonValue& aArray,
                           const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields);
void DatasourceFieldFromJson(const TJsonValue& aArray,
                             TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields);
void KeystrokeArrayToJson(TJsonValue& aArray,
                          const TVoxidra2014CommunicationReplicatorScriptKeystrokeArray& aKeystrokes);
void KeystrokeArrayFromJson(const TJsonValue& aArray,
                            TVoxidra2014CommunicationReplicatorScriptKeystrokeArray& aKeystrokes);
void NotificationTemplateToJson(TJsonValue& aObject,
                                const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate);
void NotificationTemplateFromJson(const TJsonValue& aObject,
                                  TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate);

// Fills aObject (an object value) with the script's members; returns it for chaining.
TJsonValue& ReplicatorScriptToJson(TJsonValue& aObject,
                                   const TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
TJsonValue ReplicatorScriptToJson(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
QString ReplicatorScriptToJsonText(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
void ReplicatorScriptArrayToJson(TJsonValue& aArray,
                                 const TVoxidra2014CommunicationReplicatorScriptArray& aScripts);
void ReplicatorScriptFromJson(const TJsonValue& aObject,
                              TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
void ReplicatorScriptFromJsonText(const QString& aText,
                                  TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
void ReplicatorScriptArrayFromJson(const TJsonValue& aArray,
                                   TVoxidra2014CommunicationReplicatorScriptArray& aScripts);

// Integrations.
QString
CommandIntegrationCreateToJsonText(const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aRecord);
QString
CommandIntegrationUpdateToJsonText(const TVoxidra2014CommunicationCommandIntegrationUpdateRecord& aRecord);
// The settings of an update as its body carries them, read back as the list reads an integration: what
// the list shows of them once the cloud has made the update. A text or a setting left out of the body
// for being empty comes back missing, as the cloud stores it.
TVoxidra2014CommunicationEventReplicatorInfoRecord
IntegrationSettingsAsSent(const TVoxidra2014CommunicationCommandIntegrationUpdateRecord& aRecord);
// Reads the answers of the list, create, update and delete calls alike; false when aText is no JSON
// object with an InfoRecords array (aRecord is then the empty list).
bool ReplicatorListResultFromJsonText(const QString& aText,
                                      TVoxidra2014CommunicationEventReplicatorListResultRecord& aRecord);
