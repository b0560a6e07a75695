/*
 * Declares the values exchanged with the cloud web API: sign-in and product results, log lines,
 * script triggers, integrations and replicator info. It also declares the enums they carry and the
 * helpers that name, parse, reset, copy and compare them. Each enum's order is also the index into
 * a name table in the matching source, so a value's position fixes its wire text. Records nest: a
 * script holds keystrokes, CSD parameter definitions and identifier-value arrays, while
 * integration and replicator info records hold scripts, datasource fields and a notification
 * template.
 */
#pragma once

#include "records/Unit_DateTimeValue.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The records in which the program talks to the cloud web API. They are plain values with an
// initialiser each; their JSON forms live in cloudapi/Unit_CommunicationJson.

// ---------------------------------------------------------------------------------------------------
// Sign-in, product, log and trigger script

enum TVoxidra2014CommunicationApplicationEnum {
    // Values run from 0 to 3 in this order and index the name table directly, so inserting a value
    // here shifts every name after it.
    eVoxidra2014CommunicationApplicationClient,
    eVoxidra2014CommunicationApplicationCallerLookupSetup,
    eVoxidra2014CommunicationApplicationCRMConnector,
    eVoxidra2014CommunicationApplicationUnknown,
};
// The wire name; Unknown has none.
QString ApplicationEnumName(TVoxidra2014CommunicationApplicationEnum aValue);

enum TVoxidra2014CommunicationLogTypeEnum {
    // Each position indexes the tag table: ZOLTPipe is 6 and gives "[PIPE]", Other is 11 and gives
    // "[OT]". A new value needs its tag at the same position in the table.
    eVoxidra2014CommunicationLogTypeOskel,
    eVoxidra2014CommunicationLogTypePavo,
    eVoxidra2014CommunicationLogTypeLumedra,
    eVoxidra2014CommunicationLogTypeScheduler,
    eVoxidra2014CommunicationLogTypePlugin,
    eVoxidra2014CommunicationLogTypeMakeCall,
    eVoxidra2014CommunicationLogTypeZOLTPipe,
    eVoxidra2014CommunicationLogTypeZOLTDatasource,
    eVoxidra2014CommunicationLogTypeZOLT,
    eVoxidra2014CommunicationLogTypeClient,
    eVoxidra2014CommunicationLogTypeTizzo,
    eVoxidra2014CommunicationLogTypeOther,
};
// The tag sent as MessageType, brackets included ("[SC]").
QString LogTypeTag(TVoxidra2014CommunicationLogTypeEnum aValue);

struct TVoxidra2014CommunicationCommandGetTokenRecord {
    // Stays Unknown, which has no wire name, until a caller sets the application.
    TVoxidra2014CommunicationApplicationEnum ApplicationType = eVoxidra2014CommunicationApplicationUnknown;
    QString SigninMethod;
    QString SigninMethodUrl;
    QString ProductName;
    QString ComputerDescription;
    QString SessionCookie;
};

// InitEventGetTokenResultRecord resets every field to its default: empty texts, false flags and a
// zero expiry time.
struct TVoxidra2014CommunicationEventGetTokenResultRecord {
    QString Exception;
    QString ImportantMessage;
    QString SecurityToken;
    QString SigninMethod;
    QString SessionCookie;
    // Stays 0 until set; every TDateTime field in these records uses the same zero default.
    TDateTime SecurityTokenExpirationTime = 0;
    QString Email;
    QString UserName;
    QString UserGuid;
    bool UserIsAdmin = false;
    QString TenantName;
    QString TenantGuid;
    bool IntegrationOne = false;
    QString BrandName;
    QString BrandLogoUrl;
    QString BrandWebsiteUrl;
    QString BrandSupportUrl;
    QString CurrentVersion;
    QString CurrentVersionUpdateLink;
    QString BetaVersions;
    QString ApiSettings;
    QString UserSettings;
    QString Host;
    QString CorventHost;
    // Kept as comma text and used for nothing; in particular it never relaxes certificate checks.
    QString WhitelistedFingerprints;
};

struct TVoxidra2014CommunicationEventProductResultRecord {
    QString Product;
    QString Application;
    QString CurrentVersion;
    QString CurrentVersionUpdateLink;
    QString BetaVersions;
};

struct TVoxidra2014CommunicationCommandLogRecord {
    QString UserGuid;
    // This is text, not a TDateTime: MakeCommandLogRecord fills it by formatting the time with
    // FormatDateTimeText.
    QString ClientTime;
    QString Email;
    QString TenantGuid;
    // Stays Other unless set; MakeCommandLogRecord takes it from its log type argument.
    TVoxidra2014CommunicationLogTypeEnum MessageType = eVoxidra2014CommunicationLogTypeOther;
    QString Message;
};
using TVoxidra2014CommunicationCommandLogRecordArray = std::vector<TVoxidra2014CommunicationCommandLogRecord>;

struct TVoxidra2014CommunicationCommandTriggerScriptRecord {
    QString CSDFilename;
    TVoxidra2014CommunicationIdentifierValueRecordArray CSDParams;
    TVoxidra2014CommunicationIdentifierValueRecordArray CallFields;
    TVoxidra2014CommunicationIdentifierValueRecordArray RecognitionFields;
};

// Both Init helpers reset every field to its declared default. MakeCommandLogRecord instead builds
// a filled log record from its arguments.
void InitEventGetTokenResultRecord(TVoxidra2014CommunicationEventGetTokenResultRecord& aRecord);
void InitEventProductResultRecord(TVoxidra2014CommunicationEventProductResultRecord& aRecord);
TVoxidra2014CommunicationCommandLogRecord
MakeCommandLogRecord(const QString& aUserGuid, const QString& aTenantGuid, const QString& aEmail,
                     TDateTime aTime, TVoxidra2014CommunicationLogTypeEnum aLogType, const QString& aMessage);

// ---------------------------------------------------------------------------------------------------
// Recognition fields, scripts and the notification template

enum TVoxidra2014CommunicationReplicatorScriptTypeEnum {
    // Positions index the name table: ServerCSD is 0 through OpenWebPage at 4. None (5) has the
    // empty name, so ScriptTypeName(None) gives the empty text.
    eVoxidra2014CommunicationReplicatorScriptTypeServerCSD,
    eVoxidra2014CommunicationReplicatorScriptTypeCSD,
    eVoxidra2014CommunicationReplicatorScriptTypeFindApplication,
    eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication,
    eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage,
    eVoxidra2014CommunicationReplicatorScriptTypeNone,
};
// Gives the wire name by position; a value outside 0 to 5 gives the empty text.
QString ScriptTypeName(TVoxidra2014CommunicationReplicatorScriptTypeEnum aValue);
// Ignores letter case; None for anything else, the empty text included.
TVoxidra2014CommunicationReplicatorScriptTypeEnum ScriptTypeFromName(const QString& aName);

enum TVoxidra2014CommunicationDatasourceFieldTypeEnum {
    // Positions 0 to 9 match the caption table; for example URI is 7 with the caption "Uri".
    // CustomField comes last and is also the result for an unknown caption.
    eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber,
    eVoxidra2014CommunicationDatasourceFieldTypeName,
    eVoxidra2014CommunicationDatasourceFieldTypeEmail,
    eVoxidra2014CommunicationDatasourceFieldTypeAddress,
    eVoxidra2014CommunicationDatasourceFieldTypeCity,
    eVoxidra2014CommunicationDatasourceFieldTypeCountry,
    eVoxidra2014CommunicationDatasourceFieldTypeDestination,
    eVoxidra2014CommunicationDatasourceFieldTypeURI,
    eVoxidra2014CommunicationDatasourceFieldTypeOrganization,
    eVoxidra2014CommunicationDatasourceFieldTypeCustomField,
};
// Must equal the number of values in the enum above, since it sizes the caption table that
// DatasourceFieldTypeCaption indexes by value.
inline constexpr int kDatasourceFieldTypeCount = 10;
// Gives the caption by position, so PhoneNumber gives "Phone number"; a value outside 0 to 9 gives
// the empty text.
QString DatasourceFieldTypeCaption(TVoxidra2014CommunicationDatasourceFieldTypeEnum aValue);
// Ignores letter case; CustomField for anything else.
TVoxidra2014CommunicationDatasourceFieldTypeEnum DatasourceFieldTypeFromCaption(const QString& aCaption);

// Compared by value in CSDFieldRecordsEqual. A field record that is not set holds String here.
enum TVoxidra2014CommunicationCSDParamValueTypeEnum {
    eVoxidra2014CommunicationCSDParamValueTypeBoolean,
    eVoxidra2014CommunicationCSDParamValueTypeInteger,
    eVoxidra2014CommunicationCSDParamValueTypeString,
};

// Compared by value in CSDFieldRecordsEqual. A field record that is not set holds Edit here.
enum TVoxidra2014CommunicationCSDParamPresentationTypeEnum {
    eVoxidra2014CommunicationCSDParamPresentationTypeCheckbox,
    eVoxidra2014CommunicationCSDParamPresentationTypeEdit,
    eVoxidra2014CommunicationCSDParamPresentationTypeEditPassword,
    eVoxidra2014CommunicationCSDParamPresentationTypeListbox,
    eVoxidra2014CommunicationCSDParamPresentationTypeListboxFixed,
    eVoxidra2014CommunicationCSDParamPresentationTypeHidden,
};

// FieldType is kept as text, not as the datasource field enum. DatasourceFieldRecordsEqual
// compares it as text, together with the label, identifier and definition.
struct TVoxidra2014CommunicationReplicatorDatasourceFieldRecord {
    QString FieldLabel;
    QString Identifier;
    QString FieldType;
    QString FieldDefinition;
    // Not compared by DatasourceFieldRecordsEqual, so two fields that differ only here, or only in
    // Disabled, count as the same field.
    QString DefaultTestValue;
    bool Disabled = false;
};
using TVoxidra2014CommunicationReplicatorDatasourceFieldArray =
    std::vector<TVoxidra2014CommunicationReplicatorDatasourceFieldRecord>;

// Keystroke codes are Windows virtual-key codes on the wire: integrations are shared with Windows
// installations of the same tenant.
struct TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord {
    // KeystrokeRecordsEqual compares Modifiers, VirtualKey and ExtraValue, and
    // KeystrokeArraysEqual compares keystrokes by position, so their order in a script counts.
    uint32_t Modifiers = 0;
    uint32_t VirtualKey = 0;
    QString ExtraValue;
};
using TVoxidra2014CommunicationReplicatorScriptKeystrokeArray =
    std::vector<TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord>;

// The tool's own keystroke codes, beside the Windows ones.
inline constexpr uint32_t kKeystrokePause = 184;
inline constexpr uint32_t kKeystrokeRecognitionFieldText = 185;
inline constexpr uint32_t kKeystrokeCallFieldText = 193;
inline constexpr uint32_t kKeystrokeRightAlt = 194;

// DefaultValue is compared through VariantValuesEqual and Options in order. An unset field is a
// String value shown in an Edit box.
struct TVoxidra2014CommunicationScriptCSDFieldRecord {
    QString Identifier;
    TVariantValue DefaultValue;
    TVoxidra2014CommunicationCSDParamValueTypeEnum ValueType =
        eVoxidra2014CommunicationCSDParamValueTypeString;
    TVoxidra2014CommunicationCSDParamPresentationTypeEnum PresentationType =
        eVoxidra2014CommunicationCSDParamPresentationTypeEdit;
    QStringList Options;
};
using TVoxidra2014CommunicationScriptCSDFieldArray =
    std::vector<TVoxidra2014CommunicationScriptCSDFieldRecord>;

// Body is a list of lines. NotificationTemplatesEqual compares it line by line, in order, together
// with Header.
struct TVoxidra2014CommunicationNotificationTemplateRecord {
    QString Header;
    QStringList Body;
};

// ScriptType defaults to None and Enabled to true, and InitReplicatorScriptRecord restores exactly
// these defaults.
struct TVoxidra2014CommunicationReplicatorScriptRecord {
    QString Name;
    QString SubHeader;
    TVoxidra2014CommunicationReplicatorScriptTypeEnum ScriptType =
        eVoxidra2014CommunicationReplicatorScriptTypeNone;
    QString ScriptSubType;
    QString XmlFile;
    bool Enabled = true;
    bool Primary = false;
    QString CSDFileName;
    TVoxidra2014CommunicationIdentifierValueRecordArray CSDParams;
    TVoxidra2014CommunicationScriptCSDFieldArray CSDParamDefinitions;
    QString ApplicationCaption;
    QString ApplicationExePath;
    bool ApplicationStartWhenNotActive = false;
    QString ApplicationArguments;
    QString WebPage;
    TVoxidra2014CommunicationReplicatorScriptKeystrokeArray KeyStrokes;
    // The fields from here to CallFields are left out of ReplicatorScriptRecordsEqual. AutoExecute
    // and LastModified after them are compared again.
    bool XmlSkipKeys = false;
    QString XmlApplication;
    bool IncludeRecognitionFields = false;
    bool IncludeCallFields = false;
    TVoxidra2014CommunicationIdentifierValueRecordArray RecognitionFields;
    TVoxidra2014CommunicationIdentifierValueRecordArray CallFields;
    bool AutoExecute = false;
    // Compared for equality, so two copies of a script that differ only in this time count as
    // different scripts.
    TDateTime LastModified = 0;
};
using TVoxidra2014CommunicationReplicatorScriptArray =
    std::vector<TVoxidra2014CommunicationReplicatorScriptRecord>;

// The equality routines below skip some fields on purpose (the ones a script or field gets from its
// surroundings rather than from the user). They answer "is this the same script", never "is there
// something to save".
void CopyDatasourceFieldArray(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aSource,
                              TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDestination);
// True when the label, identifier, type text and definition match. DefaultTestValue and Disabled
// are ignored.
bool DatasourceFieldRecordsEqual(const TVoxidra2014CommunicationReplicatorDatasourceFieldRecord& aLeft,
                                 const TVoxidra2014CommunicationReplicatorDatasourceFieldRecord& aRight);
// Equal only with the same length and equal records at each position, so the same fields in
// another order are unequal; the other array comparisons below work the same way.
bool DatasourceFieldArraysEqual(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aLeft,
                                const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aRight);

bool KeystrokeRecordsEqual(const TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord& aLeft,
                           const TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord& aRight);
bool KeystrokeArraysEqual(const TVoxidra2014CommunicationReplicatorScriptKeystrokeArray& aLeft,
                          const TVoxidra2014CommunicationReplicatorScriptKeystrokeArray& aRight);

// Identifier, ValueType, PresentationType and Options are compared directly, and DefaultValue
// through VariantValuesEqual.
bool CSDFieldRecordsEqual(const TVoxidra2014CommunicationScriptCSDFieldRecord& aLeft,
                          const TVoxidra2014CommunicationScriptCSDFieldRecord& aRight);
bool CSDFieldArraysEqual(const TVoxidra2014CommunicationScriptCSDFieldArray& aLeft,
                         const TVoxidra2014CommunicationScriptCSDFieldArray& aRight);

void InitReplicatorScriptRecord(TVoxidra2014CommunicationReplicatorScriptRecord& aRecord);
void CopyReplicatorScriptArray(const TVoxidra2014CommunicationReplicatorScriptArray& aSource,
                               TVoxidra2014CommunicationReplicatorScriptArray& aDestination);
// CSDParams are compared through IdentifierValueArraysEqual, while CSDParamDefinitions and
// KeyStrokes go through their own array comparisons.
bool ReplicatorScriptRecordsEqual(const TVoxidra2014CommunicationReplicatorScriptRecord& aLeft,
                                  const TVoxidra2014CommunicationReplicatorScriptRecord& aRight);
bool ReplicatorScriptArraysEqual(const TVoxidra2014CommunicationReplicatorScriptArray& aLeft,
                                 const TVoxidra2014CommunicationReplicatorScriptArray& aRight);

void InitNotificationTemplate(TVoxidra2014CommunicationNotificationTemplateRecord& aRecord);
void CopyNotificationTemplate(const TVoxidra2014CommunicationNotificationTemplateRecord& aSource,
                              TVoxidra2014CommunicationNotificationTemplateRecord& aDestination);
bool NotificationTemplatesEqual(const TVoxidra2014CommunicationNotificationTemplateRecord& aLeft,
                                const TVoxidra2014CommunicationNotificationTemplateRecord& aRight);

// ---------------------------------------------------------------------------------------------------
// Integrations

// The integration id under which the tenant's screen-pop scripts that belong to no integration are
// kept: listed, changed and shown as an integration of its own.
inline const QString kDefaultScriptsId = QStringLiteral("DefaultScripts");

// Positions index the update name table, from All (0) to ReplicatorName (8). Each name is the
// value's text without its prefix.
enum TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum {
    eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll,
    eVoxidra2014CommunicationCommandReplicatorInfoUpdateApplicationName,
    eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification,
    eVoxidra2014CommunicationCommandReplicatorInfoUpdateEnabled,
    eVoxidra2014CommunicationCommandReplicatorInfoUpdateNumberSettings,
    eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts,
    eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronizationInfo,
    eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronize,
    eVoxidra2014CommunicationCommandReplicatorInfoUpdateReplicatorName,
};
// A value outside 0 to 8 gives the empty text.
QString ReplicatorInfoUpdateName(TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aValue);

// Enabled and CloudSync both default to true here, unlike the replicator info records below, where
// CloudSync defaults to false.
struct TVoxidra2014CommunicationIntegrationBaseRecord {
    QString IntegrationGuid;
    QString ApplicationName;
    TVoxidra2014CommunicationIdentifierValueRecordArray NumberSettings;
    TVoxidra2014CommunicationNotificationTemplateRecord NotificationTemplate;
    QString DatasourceType;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray DatasourceFields;
    TVoxidra2014CommunicationIdentifierValueRecordArray DatasourceSettings;
    TVoxidra2014CommunicationReplicatorScriptArray Scripts;
    TVoxidra2014CommunicationIdentifierValueRecordArray WizardSettings;
    QString AutoUpdateFlags;
    bool Enabled = true;
    QString TimeZone;
    bool CloudSync = true;
};

struct TVoxidra2014CommunicationCommandIntegrationCreateRecord {
    QString UserGuid;
    QString TenantGuid;
    TVoxidra2014CommunicationIntegrationBaseRecord IntegrationSettings;
    QString ComputerName;
    QString WindowsUserName;
};

struct TVoxidra2014CommunicationCommandIntegrationUpdateRecord {
    QString UserGuid;
    QString TenantGuid;
    TVoxidra2014CommunicationIntegrationBaseRecord IntegrationSettings;
    // Defaults to All (0).
    TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum UpdateType =
        eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll;
    QString ComputerName;
    QString WindowsUserName;
};

// Enabled defaults to true but CloudSync to false, and InitCommandReplicatorInfoRecord resets the
// record to these.
struct TVoxidra2014CommunicationCommandReplicatorInfoRecord {
    QString TenantGuid;
    QString SecurityToken;
    TDateTime SecurityTokenExpirationTime = 0;
    QString ComputerName;
    QString WindowsUserName;
    QString ReplicatorId;
    TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum UpdateType =
        eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll;
    QString ApplicationName;
    bool Enabled = true;
    QString AutoUpdateFlags;
    bool CloudSync = false;
    TVoxidra2014CommunicationIdentifierValueRecordArray NumberSettings;
    TVoxidra2014CommunicationNotificationTemplateRecord NotificationTemplate;
    QString DatasourceType;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray DatasourceFields;
    TVoxidra2014CommunicationIdentifierValueRecordArray DatasourceSettings;
    TVoxidra2014CommunicationReplicatorScriptArray Scripts;
    TVoxidra2014CommunicationIdentifierValueRecordArray WizardSettings;
    QString LogInfo;
};

// Enabled and CloudSync default to false. RecordCount starts at -1 rather than 0, so a count that
// was never set differs from a count of zero.
struct TVoxidra2014CommunicationEventReplicatorInfoRecord {
    QString ReplicatorId;
    QString ApplicationName;
    bool Enabled = false;
    QString AutoUpdateFlags;
    TVoxidra2014CommunicationIdentifierValueRecordArray NumberSettings;
    TVoxidra2014CommunicationNotificationTemplateRecord NotificationTemplate;
    QString DatasourceType;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray DatasourceFields;
    TVoxidra2014CommunicationIdentifierValueRecordArray DatasourceSettings;
    TVoxidra2014CommunicationReplicatorScriptArray Scripts;
    TVoxidra2014CommunicationIdentifierValueRecordArray WizardSettings;
    QString TimeZone;
    bool CloudSync = false;
    QString LastUpdateRemark;
    TDateTime LastUpdateStarted = 0;
    TDateTime LastUpdateFinished = 0;
    TDateTime NextUpdate = 0;
    TDateTime SynchronizedTimeStamp = 0;
    // Stays -1 until set; InitEventReplicatorInfoRecord brings it back to -1, not 0.
    int32_t RecordCount = -1;
    QString ProgressUrl;
    QString CreatorComputerName;
    QString CreatorWindowsUserName;
    bool AutoUpdateDelta = false;
};
using TVoxidra2014CommunicationEventReplicatorInfoArray =
    std::vector<TVoxidra2014CommunicationEventReplicatorInfoRecord>;

// InfoRecords starts empty and ServerTime starts at 0.
struct TVoxidra2014CommunicationEventReplicatorListResultRecord {
    TVoxidra2014CommunicationEventReplicatorInfoArray InfoRecords;
    TDateTime ServerTime = 0;
};

// Each helper resets its record to the member defaults above; for example, an event info record
// gets Enabled false and RecordCount -1.
void InitCommandReplicatorInfoRecord(TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord);
void InitEventReplicatorInfoRecord(TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord);
void InitEventReplicatorListResultRecord(TVoxidra2014CommunicationEventReplicatorListResultRecord& aRecord);
