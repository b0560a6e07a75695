/*
 * Implements the name tables and the reset, copy and compare helpers for the cloud API records.
 * Each enum becomes text by indexing a fixed table with its value. Where a way back exists, text
 * becomes an enum by a case-insensitive scan of the same table. Reset helpers assign a
 * value-initialised record, copy helpers are plain assignment, and equality helpers compare chosen
 * fields record by record and whole arrays by position through one template.
 */
#include "Unit_CommunicationRecords.h"

#include <algorithm>
#include <array>

namespace {

// Casting the enum to size_t and checking it against N makes any value past the table give the
// empty text instead of reading beyond the array. Example: LogTypeTag with Scheduler (3) reads
// kLogTypeTags[3], "[SC]".
template <typename T, size_t N>
QString NameOf(const std::array<const char*, N>& aNames, T aValue) {
    const auto index = static_cast<size_t>(aValue);
    return index < N ? QString::fromLatin1(aNames[index]) : QString();
}

// Positions follow the application enum. The trailing empty entry gives Unknown (3) the empty
// text.
const std::array<const char*, 4> kApplicationNames = {"Client", "CallerLookupSetup", "CRMConnector", ""};

// One tag per log type in enum order, twelve in all, from Oskel (0) to Other (11). A new log type
// needs its tag at the same position.
const std::array<const char*, 12> kLogTypeTags = {"[OS]",   "[PA]", "[LU]",   "[SC]",     "[PL]",    "[MK]",
                                                  "[PIPE]", "[DS]", "[ZOLT]", "[CLIENT]", "[TIZZO]", "[OT]"};

// The trailing empty entry is the name of None (5). ScriptTypeFromName never reaches it with a
// non-empty name, since no non-empty text equals the empty one.
const std::array<const char*, 6> kScriptTypeNames = {"ServerCSD",       "CSD",         "FindApplication",
                                                     "OpenApplication", "OpenWebPage", ""};

// Sized by kDatasourceFieldTypeCount, so the enum, that count and these ten captions must stay in
// step. The same captions are what DatasourceFieldTypeFromCaption matches against.
const std::array<const char*, kDatasourceFieldTypeCount> kFieldTypeCaptions = {
    "Phone number", "Name",        "Email", "Address",      "City",
    "Country",      "Destination", "Uri",   "Organization", "Custom field"};

// Each name is the suffix of its enum value, in order, from All (0) to ReplicatorName (8).
const std::array<const char*, 9> kUpdateNames = {
    "All",     "ApplicationName",     "ClientNotification", "Enabled",       "NumberSettings",
    "Scripts", "SynchronizationInfo", "Synchronize",        "ReplicatorName"};

// The four-iterator std::equal returns false when the lengths differ, so arrays of different sizes
// are unequal without a separate size check. Elements are compared by position, so the same
// records in another order are unequal.
template <typename A, typename Equal>
bool ArraysEqualInOrder(const A& aLeft, const A& aRight, Equal aEqual) {
    return std::equal(aLeft.begin(), aLeft.end(), aRight.begin(), aRight.end(), aEqual);
}

} // namespace

QString ApplicationEnumName(TVoxidra2014CommunicationApplicationEnum aValue) {
    return NameOf(kApplicationNames, aValue);
}

QString LogTypeTag(TVoxidra2014CommunicationLogTypeEnum aValue) {
    return NameOf(kLogTypeTags, aValue);
}

QString ScriptTypeName(TVoxidra2014CommunicationReplicatorScriptTypeEnum aValue) {
    return NameOf(kScriptTypeNames, aValue);
}

TVoxidra2014CommunicationReplicatorScriptTypeEnum ScriptTypeFromName(const QString& aName) {
    // Empty text skips the scan and gives None. A match returns the table position as the enum,
    // for example "openwebpage" gives OpenWebPage (4).
    if (!aName.isEmpty())
        for (size_t i = 0; i < kScriptTypeNames.size(); ++i)
            if (aName.compare(QLatin1String(kScriptTypeNames[i]), Qt::CaseInsensitive) == 0)
                return static_cast<TVoxidra2014CommunicationReplicatorScriptTypeEnum>(i);
    return eVoxidra2014CommunicationReplicatorScriptTypeNone;
}

QString DatasourceFieldTypeCaption(TVoxidra2014CommunicationDatasourceFieldTypeEnum aValue) {
    return NameOf(kFieldTypeCaptions, aValue);
}

TVoxidra2014CommunicationDatasourceFieldTypeEnum DatasourceFieldTypeFromCaption(const QString& aCaption) {
    // There is no empty guard here: the empty caption matches no entry and falls through to
    // CustomField, as does any unknown text. "uri" matches "Uri" and gives URI (7).
    for (size_t i = 0; i < kFieldTypeCaptions.size(); ++i)
        if (aCaption.compare(QLatin1String(kFieldTypeCaptions[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TVoxidra2014CommunicationDatasourceFieldTypeEnum>(i);
    return eVoxidra2014CommunicationDatasourceFieldTypeCustomField;
}

QString ReplicatorInfoUpdateName(TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aValue) {
    return NameOf(kUpdateNames, aValue);
}

// ---------------------------------------------------------------------------------------------------

void InitEventGetTokenResultRecord(TVoxidra2014CommunicationEventGetTokenResultRecord& aRecord) {
    // Assigning a value-initialised record puts every field back to its default member
    // initialiser. Each Init helper below works the same way.
    aRecord = {};
}

void InitEventProductResultRecord(TVoxidra2014CommunicationEventProductResultRecord& aRecord) {
    aRecord = {};
}

TVoxidra2014CommunicationCommandLogRecord MakeCommandLogRecord(const QString& aUserGuid,
                                                               const QString& aTenantGuid,
                                                               const QString& aEmail, TDateTime aTime,
                                                               TVoxidra2014CommunicationLogTypeEnum aLogType,
                                                               const QString& aMessage) {
    TVoxidra2014CommunicationCommandLogRecord record;
    record.UserGuid = aUserGuid;
    record.TenantGuid = aTenantGuid;
    record.Email = aEmail;
    // The time goes out as text made by FormatDateTimeText, not as a TDateTime. The log type stays
    // an enum in MessageType.
    record.ClientTime = FormatDateTimeText(aTime);
    record.MessageType = aLogType;
    record.Message = aMessage;
    return record;
}

// ---------------------------------------------------------------------------------------------------

void CopyDatasourceFieldArray(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aSource,
                              TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDestination) {
    // Plain vector assignment: the destination ends as an element-by-element copy of the source,
    // whatever it held before.
    aDestination = aSource;
}

bool DatasourceFieldRecordsEqual(const TVoxidra2014CommunicationReplicatorDatasourceFieldRecord& aLeft,
                                 const TVoxidra2014CommunicationReplicatorDatasourceFieldRecord& aRight) {
    // FieldType is compared as text. DefaultTestValue and Disabled are not compared, so two fields
    // that differ only there count as equal.
    return aLeft.FieldLabel == aRight.FieldLabel && aLeft.Identifier == aRight.Identifier &&
           aLeft.FieldType == aRight.FieldType && aLeft.FieldDefinition == aRight.FieldDefinition;
}

bool DatasourceFieldArraysEqual(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aLeft,
                                const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aRight) {
    return ArraysEqualInOrder(aLeft, aRight, DatasourceFieldRecordsEqual);
}

bool KeystrokeRecordsEqual(const TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord& aLeft,
                           const TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord& aRight) {
    // All three fields take part: a keystroke is equal only with the same modifiers, key code and
    // extra text.
    return aLeft.Modifiers == aRight.Modifiers && aLeft.VirtualKey == aRight.VirtualKey &&
           aLeft.ExtraValue == aRight.ExtraValue;
}

bool KeystrokeArraysEqual(const TVoxidra2014CommunicationReplicatorScriptKeystrokeArray& aLeft,
                          const TVoxidra2014CommunicationReplicatorScriptKeystrokeArray& aRight) {
    return ArraysEqualInOrder(aLeft, aRight, KeystrokeRecordsEqual);
}

bool CSDFieldRecordsEqual(const TVoxidra2014CommunicationScriptCSDFieldRecord& aLeft,
                          const TVoxidra2014CommunicationScriptCSDFieldRecord& aRight) {
    // DefaultValue goes through VariantValuesEqual rather than ==. Options must hold the same
    // texts in the same order.
    return aLeft.Identifier == aRight.Identifier &&
           VariantValuesEqual(aLeft.DefaultValue, aRight.DefaultValue) &&
           aLeft.ValueType == aRight.ValueType && aLeft.PresentationType == aRight.PresentationType &&
           aLeft.Options == aRight.Options;
}

bool CSDFieldArraysEqual(const TVoxidra2014CommunicationScriptCSDFieldArray& aLeft,
                         const TVoxidra2014CommunicationScriptCSDFieldArray& aRight) {
    return ArraysEqualInOrder(aLeft, aRight, CSDFieldRecordsEqual);
}

void InitReplicatorScriptRecord(TVoxidra2014CommunicationReplicatorScriptRecord& aRecord) {
    aRecord = {};
}

void CopyReplicatorScriptArray(const TVoxidra2014CommunicationReplicatorScriptArray& aSource,
                               TVoxidra2014CommunicationReplicatorScriptArray& aDestination) {
    aDestination = aSource;
}

bool ReplicatorScriptRecordsEqual(const TVoxidra2014CommunicationReplicatorScriptRecord& aLeft,
                                  const TVoxidra2014CommunicationReplicatorScriptRecord& aRight) {
    // Nested arrays are compared through their own array equality. XmlSkipKeys, XmlApplication,
    // IncludeRecognitionFields, IncludeCallFields, RecognitionFields and CallFields are left out.
    // LastModified is compared, so a copy with another time stamp is a different script.
    return aLeft.Name == aRight.Name && aLeft.SubHeader == aRight.SubHeader &&
           aLeft.ScriptType == aRight.ScriptType && aLeft.ScriptSubType == aRight.ScriptSubType &&
           aLeft.XmlFile == aRight.XmlFile && aLeft.Enabled == aRight.Enabled &&
           aLeft.Primary == aRight.Primary && aLeft.CSDFileName == aRight.CSDFileName &&
           IdentifierValueArraysEqual(aLeft.CSDParams, aRight.CSDParams) &&
           CSDFieldArraysEqual(aLeft.CSDParamDefinitions, aRight.CSDParamDefinitions) &&
           aLeft.ApplicationCaption == aRight.ApplicationCaption &&
           aLeft.ApplicationExePath == aRight.ApplicationExePath &&
           aLeft.ApplicationStartWhenNotActive == aRight.ApplicationStartWhenNotActive &&
           aLeft.ApplicationArguments == aRight.ApplicationArguments && aLeft.WebPage == aRight.WebPage &&
           KeystrokeArraysEqual(aLeft.KeyStrokes, aRight.KeyStrokes) &&
           aLeft.AutoExecute == aRight.AutoExecute && aLeft.LastModified == aRight.LastModified;
}

bool ReplicatorScriptArraysEqual(const TVoxidra2014CommunicationReplicatorScriptArray& aLeft,
                                 const TVoxidra2014CommunicationReplicatorScriptArray& aRight) {
    return ArraysEqualInOrder(aLeft, aRight, ReplicatorScriptRecordsEqual);
}

void InitNotificationTemplate(TVoxidra2014CommunicationNotificationTemplateRecord& aRecord) {
    aRecord = {};
}

void CopyNotificationTemplate(const TVoxidra2014CommunicationNotificationTemplateRecord& aSource,
                              TVoxidra2014CommunicationNotificationTemplateRecord& aDestination) {
    aDestination = aSource;
}

bool NotificationTemplatesEqual(const TVoxidra2014CommunicationNotificationTemplateRecord& aLeft,
                                const TVoxidra2014CommunicationNotificationTemplateRecord& aRight) {
    // Header and every body line must match in order, so a template with the same lines rearranged
    // differs.
    return aLeft.Header == aRight.Header && aLeft.Body == aRight.Body;
}

// ---------------------------------------------------------------------------------------------------

void InitCommandReplicatorInfoRecord(TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) {
    // The defaults differ from record to record: here Enabled is true and CloudSync is false.
    aRecord = {};
}

void InitEventReplicatorInfoRecord(TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) {
    // Here Enabled and CloudSync become false and RecordCount becomes -1.
    aRecord = {};
}

void InitEventReplicatorListResultRecord(TVoxidra2014CommunicationEventReplicatorListResultRecord& aRecord) {
    // InfoRecords is emptied and ServerTime is set to 0.
    aRecord = {};
}
