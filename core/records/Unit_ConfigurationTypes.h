#pragma once

#include "records/Unit_CommunicationRecords.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The configuration side's shared vocabulary: wizard steps, application presets, catalogue
// availability, synchronisation progress and the event types between windows, pages and the central
// object.

enum TVoxidra2014ConfigurationStepEnum {
    eVoxidra2014ConfigurationStepApplication,
    eVoxidra2014ConfigurationStepApplicationDatasource,
    eVoxidra2014ConfigurationStepClientNotification,
    eVoxidra2014ConfigurationStepDatasourceFields,
    eVoxidra2014ConfigurationStepDatasourceInformation,
    eVoxidra2014ConfigurationStepDatasourceOptions,
    eVoxidra2014ConfigurationStepDatasourceSettings,
    eVoxidra2014ConfigurationStepDatasourceType,
    eVoxidra2014ConfigurationStepFinish,
    eVoxidra2014ConfigurationStepScripts,
    eVoxidra2014ConfigurationStepScriptCSDParams,
    eVoxidra2014ConfigurationStepScriptFindApplication,
    eVoxidra2014ConfigurationStepScriptKeystrokes,
    eVoxidra2014ConfigurationStepScriptOpenApplication,
    eVoxidra2014ConfigurationStepScriptOpenWebpage,
    eVoxidra2014ConfigurationStepScriptType,
    eVoxidra2014ConfigurationStepUndefined,
};
// The lower-case name used in preset files; Undefined has none.
QString ConfigurationStepName(TVoxidra2014ConfigurationStepEnum aStep);
// Exact match only: "ScriptType" is not a step name.
TVoxidra2014ConfigurationStepEnum ConfigurationStepFromName(const QString& aName);

struct TStepHeaderRecord {
    TVoxidra2014ConfigurationStepEnum Step = eVoxidra2014ConfigurationStepUndefined;
    QString Header;
};

// Per recognition field type, in the type order, the preset's field names of that type.
using TFieldTypesArray = std::array<QStringList, kDatasourceFieldTypeCount>;

struct TVoxidra2014ConfigurationApplicationDatasourceRecord {
    QString Id;
    QString Description;
    QString DatasourceType;
    TVoxidra2014CommunicationIdentifierValueRecordArray BaseSettings;
    TFieldTypesArray FieldTypes;
    QStringList EnabledScripts;
    QStringList DisabledScripts;
    QString PrimaryScript;
    QString OpenScript;
    bool OpenScriptKeys = false;
    std::vector<TVoxidra2014ConfigurationStepEnum> SkipSteps;
    std::vector<TStepHeaderRecord> StepHeaders;
    std::vector<TStepHeaderRecord> StepSubHeaders;
    QStringList DefaultClientNotification;
    QStringList DefaultClientNotificationRequiredFields;
};

struct TVoxidra2014ConfigurationApplicationRecord {
    QString DisplayName;
    std::vector<TVoxidra2014ConfigurationApplicationDatasourceRecord> Datasources;
};

struct TScriptAvailabilityRecord {
    QString Caption;
    bool UnlinkedScript = false;
    QStringList RequiredRecognitionFields;
    QStringList OptionalRecognitionFields;
    std::vector<TVoxidra2014CommunicationDatasourceFieldTypeEnum> RequiredRecognitionTypes;
};

struct TZOLTIntegrationProgressInfoRecord {
    TDateTime ReceivedTime = 0;
    QString TaskStatus;
    QString ProgressInfoStatus;
    int32_t ProgressInfoProgress = -1;
    double ProgressInfoPercentage = -1.0;
    QString FailReason;
};

enum TLumedraStateEnum { eLumedraStateOK, eLumedraStateNotOk, eLumedraStateNeverOk };

// The local synchronisation service's state in the codes of the Windows service manager, which the
// status line and the integration page read; not installed also when the service cannot be asked.
enum TServiceStateEnum : uint32_t {
    eServiceNotInstalled = 0,
    eServiceStopped = 1,
    eServiceStartPending = 2,
    eServiceStopPending = 3,
    eServiceRunning = 4,
    eServiceContinuePending = 5,
    eServicePausePending = 6,
    eServicePaused = 7,
};

void InitApplicationDatasourceRecord(TVoxidra2014ConfigurationApplicationDatasourceRecord& aRecord);
void InitApplicationRecord(TVoxidra2014ConfigurationApplicationRecord& aRecord);
void InitScriptAvailabilityRecord(TScriptAvailabilityRecord& aRecord);
void InitZOLTIntegrationProgressInfoRecord(TZOLTIntegrationProgressInfoRecord& aRecord);

// The value of the first argument name=value whose name matches; aDefault when none does. Without
// aCaseSensitive both names are compared in lower case; with aAllowPrefix "-name" and "/name" match too.
// The arguments are the program's own (without its path) unless a list is given.
QString GetCommandLineValue(const QString& aName, const QString& aDefault, bool aCaseSensitive,
                            bool aAllowPrefix);
QString GetCommandLineValue(const QStringList& aArguments, const QString& aName, const QString& aDefault,
                            bool aCaseSensitive, bool aAllowPrefix);

// ---------------------------------------------------------------------------------------------------
// Event types. The sender comes first, as everywhere in the program; an unassigned event is an empty
// std::function and the raising side supplies its fixed default.

using TNotifyEvent = std::function<void(QObject* aSender)>;
using TBooleanEvent = std::function<void(QObject* aSender, bool aFlag)>;
using TStringEvent = std::function<void(QObject* aSender, const QString& aString)>;
using TGetIntegerEvent = std::function<int32_t(QObject* aSender)>;
using TGetStringEvent = std::function<QString(QObject* aSender)>;
using TGetCurrentLanguageIdEvent = std::function<uint16_t(QObject* aSender)>;
using TIntegerToStringEvent = std::function<QString(QObject* aSender, int32_t aInteger)>;
using TStringToBooleanEvent = std::function<bool(QObject* aSender, const QString& aString)>;
using TStringToStringEvent = std::function<QString(QObject* aSender, const QString& aString)>;
using TGetDatasourceSummaryEvent =
    std::function<QString(QObject* aSender, const QString& aType,
                          const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings)>;
using TDatasourceRequestDataEvent = std::function<void(
    QObject* aSender, const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, int32_t aCount)>;
using TDatasourceRequestDataCloudSyncEvent = std::function<void(
    QObject* aSender, const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, int32_t aCount, bool aCloudSync)>;
using TDatasourceRequestInfoEvent = std::function<void(
    QObject* aSender, const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo)>;
using TDatasourceRequestInfoCloudSyncEvent = std::function<void(
    QObject* aSender, const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo,
    bool aCloudSync)>;
using TTestScriptEvent = std::function<bool(
    QObject* aSender, const TVoxidra2014CommunicationReplicatorScriptRecord& aReplicatorScriptRecord,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields)>;
