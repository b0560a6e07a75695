/*
 * Converts the web API's records to and from JSON text. Writers build a TJsonValue tree with the
 * WriteJson* helpers and turn it into text. Readers parse through ParseObject, reset the record
 * with its Init function first, and then fill fields from members, so unparsable text leaves only
 * defaults. Nested parts such as bags, the notification template, datasource fields, keystrokes
 * and scripts each have a To/From pair that the command writers and ReadReplicatorInfo reuse.
 * Integration settings all go through AddIntegrationSettings, whose TSettingsFor mode picks the
 * members a create or an update writes; IntegrationSettingsAsSent runs that writer and reads its
 * output back.
 */
#include "Unit_CommunicationJson.h"

#include "records/Unit_IdentifierValueRecord.h"

namespace {

// The answer as a JSON object, or nothing: readers then keep their defaults.
std::optional<TJsonValue> ParseObject(const QString& aText) {
    // A document that parses but is an array or a scalar is rejected too. For example, "[1]"
    // yields nullopt, and the caller returns with its record still at the Init defaults.
    auto document = ParseJson(aText);
    if (document && document->isObject())
        return document;
    return std::nullopt;
}

// Stands in for a missing member. It has static storage, so the references the two helpers below
// return stay valid after they return, and the FromJson readers still run and clear or
// re-initialise their output.
const TJsonValue kNoValue;

// Returns what GetJsonObjectMember finds for aName, or kNoValue when it finds nothing.
const TJsonValue& ObjectMemberOrNone(const TJsonValue& aObject, QStringView aName) {
    const TJsonValue* member = GetJsonObjectMember(aObject, aName);
    return member ? *member : kNoValue;
}

// The array counterpart of ObjectMemberOrNone, built on GetJsonArrayMember.
const TJsonValue& ArrayMemberOrNone(const TJsonValue& aObject, QStringView aName) {
    const TJsonValue* member = GetJsonArrayMember(aObject, aName);
    return member ? *member : kNoValue;
}

// The bag member is added unconditionally, even for an empty bag. The WriteJson* members, by
// contrast, are written only when they differ from their default.
void AddBag(TJsonValue& aObject, const QString& aName,
            const TVoxidra2014CommunicationIdentifierValueRecordArray& aBag) {
    aObject.add(aName, IdentifierValueArrayToJsonObject(aBag));
}

// Keystroke codes are unsigned 32-bit; a modifier set with a high byte above 127 does not fit a signed
// integer, so they are read and written as such.
uint32_t ReadJsonUInt32(const TJsonValue& aObject, QStringView aName) {
    // A missing member or a non-integer gives 0, and so does a value outside 0..UINT32_MAX. For
    // example, -1 and 4294967296 both read as 0, while 2147483664 (a high byte of 128) is kept.
    const TJsonValue* v = aObject.member(aName);
    const auto whole = v ? v->toInteger() : std::nullopt;
    return whole && *whole >= 0 && *whole <= UINT32_MAX ? static_cast<uint32_t>(*whole) : 0;
}

// What AddIntegrationSettings writes: a create's settings, or an update's, which either change the
// schedule (and say it also when it is empty) or leave it as the cloud holds it.
enum class TSettingsFor { eCreate, eUpdate, eScheduleUpdate };

// Adds an IntegrationSettings object to aParent and fills it. All modes write the same members up
// to Enabled, including the template, DatasourceFields and Scripts containers, which are added
// even when empty.
void AddIntegrationSettings(TJsonValue& aParent,
                            const TVoxidra2014CommunicationIntegrationBaseRecord& aSettings,
                            TSettingsFor aFor) {
    // add returns a reference to the child inside aParent's tree, so every write below lands in
    // aParent's document.
    TJsonValue& settings = aParent.add(QStringLiteral("IntegrationSettings"), TJsonValue::Object());
    WriteJsonString(settings, QStringLiteral("IntegrationGuid"), aSettings.IntegrationGuid);
    WriteJsonString(settings, QStringLiteral("ApplicationName"), aSettings.ApplicationName);
    AddBag(settings, QStringLiteral("NumberSettings"), aSettings.NumberSettings);
    // NotificationTemplateToJson, DatasourceFieldToJson and ReplicatorScriptArrayToJson fill the
    // freshly added child in place.
    NotificationTemplateToJson(settings.add(QStringLiteral("NotificationTemplate"), TJsonValue::Object()),
                               aSettings.NotificationTemplate);
    WriteJsonString(settings, QStringLiteral("DatasourceType"), aSettings.DatasourceType);
    DatasourceFieldToJson(settings.add(QStringLiteral("DatasourceFields"), TJsonValue::Array()),
                          aSettings.DatasourceFields);
    AddBag(settings, QStringLiteral("DatasourceSettings"), aSettings.DatasourceSettings);
    ReplicatorScriptArrayToJson(settings.add(QStringLiteral("Scripts"), TJsonValue::Array()),
                                aSettings.Scripts);
    AddBag(settings, QStringLiteral("WizardSettings"), aSettings.WizardSettings);
    // The cloud keeps the schedule it holds for a member that is not there: an update that sets
    // "Only synchronize manually" (the empty schedule) must say so, or it is never stored.
    if (aFor == TSettingsFor::eScheduleUpdate)
        settings.add(QStringLiteral("AutoUpdateFlags"), TJsonValue::String(aSettings.AutoUpdateFlags));
    else
        WriteJsonString(settings, QStringLiteral("AutoUpdateFlags"), aSettings.AutoUpdateFlags);
    // The service reads a missing Enabled or CloudSync as false: only true is ever written.
    WriteJsonBoolean(settings, QStringLiteral("Enabled"), aSettings.Enabled, false);
    // Both update modes stop here. TimeZone and CloudSync are sent only on create, so an update
    // never changes them.
    if (aFor != TSettingsFor::eCreate)
        return;
    WriteJsonString(settings, QStringLiteral("TimeZone"), aSettings.TimeZone);
    WriteJsonBoolean(settings, QStringLiteral("CloudSync"), aSettings.CloudSync, false);
}

// Reads one integration as the list answer and IntegrationSettingsAsSent present it. Init comes
// first, so each member that is absent keeps the record's default.
void ReadReplicatorInfo(const TJsonValue& aObject,
                        TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) {
    InitEventReplicatorInfoRecord(aRecord);
    aRecord.ReplicatorId = ReadJsonString(aObject, u"ReplicatorId");
    // The list answer carries ReplicatorId. The settings body that AddIntegrationSettings writes
    // carries only IntegrationGuid, so this fallback is what gives IntegrationSettingsAsSent an
    // id.
    if (aRecord.ReplicatorId.isEmpty())
        aRecord.ReplicatorId = ReadJsonString(aObject, u"IntegrationGuid");
    aRecord.ApplicationName = ReadJsonString(aObject, u"ApplicationName");
    aRecord.Enabled = ReadJsonBoolean(aObject, u"Enabled", false);
    aRecord.AutoUpdateFlags = ReadJsonString(aObject, u"AutoUpdateFlags");
    IdentifierValueArrayFromJson(ObjectMemberOrNone(aObject, u"NumberSettings"), aRecord.NumberSettings);
    NotificationTemplateFromJson(ObjectMemberOrNone(aObject, u"NotificationTemplate"),
                                 aRecord.NotificationTemplate);
    aRecord.DatasourceType = ReadJsonString(aObject, u"DatasourceType");
    DatasourceFieldFromJson(ArrayMemberOrNone(aObject, u"DatasourceFields"), aRecord.DatasourceFields);
    IdentifierValueArrayFromJson(ObjectMemberOrNone(aObject, u"DatasourceSettings"),
                                 aRecord.DatasourceSettings);
    ReplicatorScriptArrayFromJson(ArrayMemberOrNone(aObject, u"Scripts"), aRecord.Scripts);
    IdentifierValueArrayFromJson(ObjectMemberOrNone(aObject, u"WizardSettings"), aRecord.WizardSettings);
    aRecord.TimeZone = ReadJsonString(aObject, u"TimeZone");
    aRecord.CloudSync = ReadJsonBoolean(aObject, u"CloudSync", false);
    aRecord.LastUpdateRemark = ReadJsonString(aObject, u"LastUpdateRemark");
    // The four times read as 0 when absent.
    aRecord.LastUpdateStarted = ReadJsonDateTime(aObject, u"LastUpdateStarted", 0);
    aRecord.LastUpdateFinished = ReadJsonDateTime(aObject, u"LastUpdateFinished", 0);
    aRecord.NextUpdate = ReadJsonDateTime(aObject, u"NextUpdate", 0);
    aRecord.SynchronizedTimeStamp = ReadJsonDateTime(aObject, u"SynchronizedTimeStamp", 0);
    aRecord.RecordCount = ReadJsonInteger(aObject, u"RecordCount", 0);
    aRecord.ProgressUrl = ReadJsonString(aObject, u"ProgressUrl");
    aRecord.CreatorComputerName = ReadJsonString(aObject, u"CreatorComputerName");
    aRecord.CreatorWindowsUserName = ReadJsonString(aObject, u"CreatorWindowsUserName");
    aRecord.AutoUpdateDelta = ReadJsonBoolean(aObject, u"AutoUpdateDelta", false);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Sign-in, product, log and trigger script

QString CommandGetTokenToJsonText(const TVoxidra2014CommunicationCommandGetTokenRecord& aRecord) {
    TJsonValue object = TJsonValue::Object();
    // The application type goes out as the name ApplicationEnumName gives; members with empty text
    // are left out by the convention.
    WriteJsonString(object, QStringLiteral("ApplicationType"), ApplicationEnumName(aRecord.ApplicationType));
    WriteJsonString(object, QStringLiteral("SigninMethod"), aRecord.SigninMethod);
    WriteJsonString(object, QStringLiteral("SigninMethodUrl"), aRecord.SigninMethodUrl);
    WriteJsonString(object, QStringLiteral("ProductName"), aRecord.ProductName);
    WriteJsonString(object, QStringLiteral("ComputerDescription"), aRecord.ComputerDescription);
    WriteJsonString(object, QStringLiteral("SessionCookie"), aRecord.SessionCookie);
    return JsonObjectToText(object);
}

void EventGetTokenResultFromJsonText(const QString& aText,
                                     TVoxidra2014CommunicationEventGetTokenResultRecord& aRecord) {
    // aRecord is an out parameter. It is reset before parsing so that a failed parse leaves no
    // values from a previous call.
    InitEventGetTokenResultRecord(aRecord);
    const auto document = ParseObject(aText);
    if (!document)
        return;
    const TJsonValue& o = *document;
    aRecord.Exception = ReadJsonString(o, u"Exception");
    aRecord.ImportantMessage = ReadJsonString(o, u"ImportantMessage");
    aRecord.SecurityToken = ReadJsonString(o, u"SecurityToken");
    aRecord.SigninMethod = ReadJsonString(o, u"SigninMethod");
    aRecord.SessionCookie = ReadJsonString(o, u"SessionCookie");
    aRecord.SecurityTokenExpirationTime = ReadJsonDateTime(o, u"SecurityTokenExpirationTime", 0);
    aRecord.Email = ReadJsonString(o, u"Email");
    aRecord.UserName = ReadJsonString(o, u"UserName");
    aRecord.UserGuid = ReadJsonString(o, u"UserGuid");
    aRecord.UserIsAdmin = ReadJsonBoolean(o, u"UserIsAdmin", false);
    aRecord.TenantName = ReadJsonString(o, u"TenantName");
    aRecord.TenantGuid = ReadJsonString(o, u"TenantGuid");
    aRecord.IntegrationOne = ReadJsonBoolean(o, u"IntegrationOne", false);
    aRecord.BrandName = ReadJsonString(o, u"BrandName");
    aRecord.BrandLogoUrl = ReadJsonString(o, u"BrandLogoUrl");
    aRecord.BrandWebsiteUrl = ReadJsonString(o, u"BrandWebsiteUrl");
    aRecord.BrandSupportUrl = ReadJsonString(o, u"BrandSupportUrl");
    aRecord.CurrentVersion = ReadJsonString(o, u"CurrentVersion");
    aRecord.CurrentVersionUpdateLink = ReadJsonString(o, u"CurrentVersionUpdateLink");
    aRecord.BetaVersions = ReadJsonString(o, u"BetaVersions");
    aRecord.ApiSettings = ReadJsonString(o, u"ApiSettings");
    aRecord.UserSettings = ReadJsonString(o, u"UserSettings");
    aRecord.Host = ReadJsonString(o, u"Host");
    aRecord.CorventHost = ReadJsonString(o, u"CorventHost");
    // A JSON array of fingerprints becomes a single comma-separated text.
    aRecord.WhitelistedFingerprints = ReadJsonStringArrayAsCommaText(o, u"WhitelistedFingerprints");
}

void EventProductResultFromJsonText(const QString& aText,
                                    TVoxidra2014CommunicationEventProductResultRecord& aRecord) {
    // Same pattern as the token reader: reset, then fill only from a parsed object.
    InitEventProductResultRecord(aRecord);
    const auto document = ParseObject(aText);
    if (!document)
        return;
    aRecord.Product = ReadJsonString(*document, u"Product");
    aRecord.Application = ReadJsonString(*document, u"Application");
    aRecord.CurrentVersion = ReadJsonString(*document, u"CurrentVersion");
    aRecord.CurrentVersionUpdateLink = ReadJsonString(*document, u"CurrentVersionUpdateLink");
    aRecord.BetaVersions = ReadJsonString(*document, u"BetaVersions");
}

QString CommandLogArrayToJsonText(const TVoxidra2014CommunicationCommandLogRecordArray& aRecords) {
    // Who logged is known to the service from the bearer token; the body carries only the lines.
    TJsonValue array = TJsonValue::Array();
    for (const auto& record : aRecords) {
        TJsonValue& object = array.append(TJsonValue::Object());
        WriteJsonString(object, QStringLiteral("ClientTime"), record.ClientTime);
        WriteJsonString(object, QStringLiteral("Message"), record.Message);
        // MessageType goes through add rather than WriteJsonString, so every line carries its tag,
        // even when that tag is empty.
        object.add(QStringLiteral("MessageType"), TJsonValue::String(LogTypeTag(record.MessageType)));
    }
    // The body is a bare array of lines, not an object.
    return JsonArrayToText(array);
}

QString CommandTriggerScriptToJsonText(const TVoxidra2014CommunicationCommandTriggerScriptRecord& aRecord) {
    TJsonValue object = TJsonValue::Object();
    WriteJsonString(object, QStringLiteral("CSDFilename"), aRecord.CSDFilename);
    // The three bags are always present through AddBag, even when they are empty.
    AddBag(object, QStringLiteral("CSDParams"), aRecord.CSDParams);
    AddBag(object, QStringLiteral("CallFields"), aRecord.CallFields);
    AddBag(object, QStringLiteral("RecognitionFields"), aRecord.RecognitionFields);
    return JsonObjectToText(object);
}

// ---------------------------------------------------------------------------------------------------
// Recognition fields, keystrokes, template and scripts

void DatasourceFieldToJson(TJsonValue& aArray,
                           const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    // Appends one object per field, in order. Disabled appears only when it is true, and empty
    // texts are left out.
    for (const auto& field : aFields) {
        TJsonValue& object = aArray.append(TJsonValue::Object());
        WriteJsonString(object, QStringLiteral("FieldLabel"), field.FieldLabel);
        WriteJsonString(object, QStringLiteral("Identifier"), field.Identifier);
        WriteJsonString(object, QStringLiteral("FieldType"), field.FieldType);
        WriteJsonString(object, QStringLiteral("FieldDefinition"), field.FieldDefinition);
        WriteJsonString(object, QStringLiteral("DefaultTestValue"), field.DefaultTestValue);
        WriteJsonBoolean(object, QStringLiteral("Disabled"), field.Disabled, false);
    }
}

// Elements that are not objects are skipped rather than turned into blank fields or keystrokes that
// the user never made.
void DatasourceFieldFromJson(const TJsonValue& aArray,
                             TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    // The array is cleared first, so the result holds only this array's fields, even when kNoValue
    // is passed for a missing member.
    aFields.clear();
    for (const TJsonValue& element : aArray.items()) {
        if (!element.isObject())
            continue;
        TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
        field.FieldLabel = ReadJsonString(element, u"FieldLabel");
        field.Identifier = ReadJsonString(element, u"Identifier");
        field.FieldType = ReadJsonString(element, u"FieldType");
        field.FieldDefinition = ReadJsonString(element, u"FieldDefinition");
        field.DefaultTestValue = ReadJsonString(element, u"DefaultTestValue");
        field.Disabled = ReadJsonBoolean(element, u"Disabled", false);
        aFields.push_back(std::move(field));
    }
}

void KeystrokeArrayToJson(TJsonValue& aArray,
                          const TVoxidra2014CommunicationReplicatorScriptKeystrokeArray& aKeystrokes) {
    // A zero code is left out. ReadJsonUInt32 reads a missing code back as 0, so zero survives a
    // round trip.
    for (const auto& keystroke : aKeystrokes) {
        TJsonValue& object = aArray.append(TJsonValue::Object());
        WriteJsonInteger(object, QStringLiteral("Modifiers"), keystroke.Modifiers, 0);
        WriteJsonInteger(object, QStringLiteral("VirtualKey"), keystroke.VirtualKey, 0);
        WriteJsonString(object, QStringLiteral("ExtraValue"), keystroke.ExtraValue);
    }
}

void KeystrokeArrayFromJson(const TJsonValue& aArray,
                            TVoxidra2014CommunicationReplicatorScriptKeystrokeArray& aKeystrokes) {
    // The array is cleared first, and only object elements become keystrokes.
    aKeystrokes.clear();
    for (const TJsonValue& element : aArray.items()) {
        if (!element.isObject())
            continue;
        TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord keystroke;
        // Read through ReadJsonUInt32 rather than ReadJsonInteger; a value outside the unsigned
        // 32-bit range becomes 0.
        keystroke.Modifiers = ReadJsonUInt32(element, u"Modifiers");
        keystroke.VirtualKey = ReadJsonUInt32(element, u"VirtualKey");
        keystroke.ExtraValue = ReadJsonString(element, u"ExtraValue");
        aKeystrokes.push_back(std::move(keystroke));
    }
}

// Header is omitted when empty. Body is always written, one string per line in order, so an empty
// template still carries "Body": [].
void NotificationTemplateToJson(TJsonValue& aObject,
                                const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate) {
    WriteJsonString(aObject, QStringLiteral("Header"), aTemplate.Header);
    TJsonValue& body = aObject.add(QStringLiteral("Body"), TJsonValue::Array());
    for (const QString& line : aTemplate.Body)
        body.append(TJsonValue::String(line));
}

void NotificationTemplateFromJson(const TJsonValue& aObject,
                                  TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate) {
    // The template is reset first. A missing or non-array Body returns with only Header set,
    // leaving Body as Init made it.
    InitNotificationTemplate(aTemplate);
    aTemplate.Header = ReadJsonString(aObject, u"Header");
    const TJsonValue* body = GetJsonArrayMember(aObject, u"Body");
    if (!body)
        return;
    // Every element keeps its line, so the template keeps its shape even around odd elements.
    for (const TJsonValue& element : body->items()) {
        // Strings and numbers go through text() and booleans through toText(); anything else
        // becomes an empty line. For example, a four-element Body of a string, a number, true and
        // null gives four lines.
        if (element.isString() || element.isNumber())
            aTemplate.Body.append(element.text());
        else if (element.isBoolean())
            aTemplate.Body.append(element.toText());
        else
            aTemplate.Body.append(QString());
    }
}

// Writes into an existing object value and returns the same reference. The Keystrokes array is
// always added, even when empty.
TJsonValue& ReplicatorScriptToJson(TJsonValue& aObject,
                                   const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    TJsonValue& o = aObject;
    WriteJsonString(o, QStringLiteral("Name"), aScript.Name);
    WriteJsonString(o, QStringLiteral("SubHeader"), aScript.SubHeader);
    // The script type goes out as the name ScriptTypeName gives, and it is read back through
    // ScriptTypeFromName.
    WriteJsonString(o, QStringLiteral("ScriptType"), ScriptTypeName(aScript.ScriptType));
    WriteJsonString(o, QStringLiteral("ScriptSubType"), aScript.ScriptSubType);
    WriteJsonString(o, QStringLiteral("XmlFile"), aScript.XmlFile);
    // Both read as true when missing, so only false is written.
    WriteJsonBoolean(o, QStringLiteral("Enabled"), aScript.Enabled, true);
    WriteJsonBoolean(o, QStringLiteral("Primary"), aScript.Primary, true);
    WriteJsonString(o, QStringLiteral("CSDFileName"), aScript.CSDFileName);
    AddBag(o, QStringLiteral("CSDParams"), aScript.CSDParams);
    WriteJsonString(o, QStringLiteral("ApplicationCaption"), aScript.ApplicationCaption);
    WriteJsonString(o, QStringLiteral("ApplicationExePath"), aScript.ApplicationExePath);
    WriteJsonBoolean(o, QStringLiteral("ApplicationStartWhenNotActive"),
                     aScript.ApplicationStartWhenNotActive, false);
    WriteJsonString(o, QStringLiteral("ApplicationArguments"), aScript.ApplicationArguments);
    WriteJsonString(o, QStringLiteral("WebPage"), aScript.WebPage);
    // The member is written as "Keystrokes"; the reader also accepts the "KeyStrokes" spelling.
    KeystrokeArrayToJson(o.add(QStringLiteral("Keystrokes"), TJsonValue::Array()), aScript.KeyStrokes);
    WriteJsonBoolean(o, QStringLiteral("XmlSkipKeys"), aScript.XmlSkipKeys, false);
    WriteJsonString(o, QStringLiteral("XmlApplication"), aScript.XmlApplication);
    WriteJsonBoolean(o, QStringLiteral("IncludeCallFields"), aScript.IncludeCallFields, false);
    WriteJsonBoolean(o, QStringLiteral("IncludeRecognitionFields"), aScript.IncludeRecognitionFields, false);
    AddBag(o, QStringLiteral("RecognitionFields"), aScript.RecognitionFields);
    AddBag(o, QStringLiteral("CallFields"), aScript.CallFields);
    WriteJsonBoolean(o, QStringLiteral("AutoExecute"), aScript.AutoExecute, false);
    // Written as a double and omitted when it is 0, which ReadJsonDouble also gives for a missing
    // member.
    WriteJsonDouble(o, QStringLiteral("LastModified"), aScript.LastModified, 0);
    return o;
}

// Builds a fresh object and delegates to the in-place overload above.
TJsonValue ReplicatorScriptToJson(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    TJsonValue object = TJsonValue::Object();
    ReplicatorScriptToJson(object, aScript);
    return object;
}

QString ReplicatorScriptToJsonText(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    return JsonObjectToText(ReplicatorScriptToJson(aScript));
}

// Appends one object per script, in order, each filled in place.
void ReplicatorScriptArrayToJson(TJsonValue& aArray,
                                 const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) {
    for (const auto& script : aScripts)
        ReplicatorScriptToJson(aArray.append(TJsonValue::Object()), script);
}

void ReplicatorScriptFromJson(const TJsonValue& aObject,
                              TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    // The script is reset first, so any member the object lacks keeps the Init value. The read
    // order differs from the write order, but each field is independent.
    InitReplicatorScriptRecord(aScript);
    const TJsonValue& o = aObject;
    aScript.Name = ReadJsonString(o, u"Name");
    aScript.SubHeader = ReadJsonString(o, u"SubHeader");
    aScript.ScriptSubType = ReadJsonString(o, u"ScriptSubType");
    aScript.XmlFile = ReadJsonString(o, u"XmlFile");
    aScript.CSDFileName = ReadJsonString(o, u"CSDFileName");
    aScript.ApplicationCaption = ReadJsonString(o, u"ApplicationCaption");
    aScript.ApplicationExePath = ReadJsonString(o, u"ApplicationExePath");
    aScript.ApplicationArguments = ReadJsonString(o, u"ApplicationArguments");
    aScript.WebPage = ReadJsonString(o, u"WebPage");
    aScript.XmlApplication = ReadJsonString(o, u"XmlApplication");
    aScript.ScriptType = ScriptTypeFromName(ReadJsonString(o, u"ScriptType"));
    aScript.Enabled = ReadJsonBoolean(o, u"Enabled", true);
    aScript.Primary = ReadJsonBoolean(o, u"Primary", true);
    aScript.ApplicationStartWhenNotActive = ReadJsonBoolean(o, u"ApplicationStartWhenNotActive", false);
    aScript.XmlSkipKeys = ReadJsonBoolean(o, u"XmlSkipKeys", false);
    aScript.IncludeRecognitionFields = ReadJsonBoolean(o, u"IncludeRecognitionFields", false);
    aScript.IncludeCallFields = ReadJsonBoolean(o, u"IncludeCallFields", false);
    aScript.AutoExecute = ReadJsonBoolean(o, u"AutoExecute", false);
    IdentifierValueArrayFromJson(ObjectMemberOrNone(o, u"CSDParams"), aScript.CSDParams);
    // CSDParamDefinitions has no JSON member, so a script read from JSON always ends with it
    // empty.
    aScript.CSDParamDefinitions.clear();
    // Older records spell the member KeyStrokes.
    const TJsonValue* keystrokes = GetJsonArrayMember(o, u"Keystrokes");
    if (!keystrokes)
        keystrokes = GetJsonArrayMember(o, u"KeyStrokes");
    // kNoValue is passed when neither spelling is found, so KeystrokeArrayFromJson still clears
    // the keystrokes.
    KeystrokeArrayFromJson(keystrokes ? *keystrokes : kNoValue, aScript.KeyStrokes);
    IdentifierValueArrayFromJson(ObjectMemberOrNone(o, u"RecognitionFields"), aScript.RecognitionFields);
    IdentifierValueArrayFromJson(ObjectMemberOrNone(o, u"CallFields"), aScript.CallFields);
    aScript.LastModified = ReadJsonDouble(o, u"LastModified", 0);
}

void ReplicatorScriptFromJsonText(const QString& aText,
                                  TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    // Reset here because ReplicatorScriptFromJson runs only on a parsed object. On bad text the
    // record is left at the Init defaults.
    InitReplicatorScriptRecord(aScript);
    if (const auto document = ParseObject(aText))
        ReplicatorScriptFromJson(*document, aScript);
}

void ReplicatorScriptArrayFromJson(const TJsonValue& aArray,
                                   TVoxidra2014CommunicationReplicatorScriptArray& aScripts) {
    // Cleared first. Each object element gets a new record at the back that is filled in place;
    // non-objects are skipped.
    aScripts.clear();
    for (const TJsonValue& element : aArray.items()) {
        if (!element.isObject())
            continue;
        aScripts.emplace_back();
        ReplicatorScriptFromJson(element, aScripts.back());
    }
}

// ---------------------------------------------------------------------------------------------------
// Integrations

QString
CommandIntegrationCreateToJsonText(const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aRecord) {
    // A create sends the user and tenant, the settings in eCreate mode (including TimeZone and
    // CloudSync), and the computer and Windows user names.
    TJsonValue object = TJsonValue::Object();
    WriteJsonString(object, QStringLiteral("UserGuid"), aRecord.UserGuid);
    WriteJsonString(object, QStringLiteral("TenantGuid"), aRecord.TenantGuid);
    AddIntegrationSettings(object, aRecord.IntegrationSettings, TSettingsFor::eCreate);
    WriteJsonString(object, QStringLiteral("ComputerName"), aRecord.ComputerName);
    WriteJsonString(object, QStringLiteral("WindowsUserName"), aRecord.WindowsUserName);
    return JsonObjectToText(object);
}

namespace {

void AddUpdateSettings(TJsonValue& aParent,
                       const TVoxidra2014CommunicationCommandIntegrationUpdateRecord& aRecord) {
    // UpdateAll and UpdateSynchronizationInfo change the schedule, so AutoUpdateFlags is written
    // even when empty. Every other update type leaves out an empty value, and the cloud keeps its
    // own schedule.
    const bool setsSchedule =
        aRecord.UpdateType == eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll ||
        aRecord.UpdateType == eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronizationInfo;
    AddIntegrationSettings(aParent, aRecord.IntegrationSettings,
                           setsSchedule ? TSettingsFor::eScheduleUpdate : TSettingsFor::eUpdate);
}

} // namespace

QString
CommandIntegrationUpdateToJsonText(const TVoxidra2014CommunicationCommandIntegrationUpdateRecord& aRecord) {
    TJsonValue object = TJsonValue::Object();
    WriteJsonString(object, QStringLiteral("UserGuid"), aRecord.UserGuid);
    WriteJsonString(object, QStringLiteral("TenantGuid"), aRecord.TenantGuid);
    AddUpdateSettings(object, aRecord);
    // UpdateType is always written, by the name ReplicatorInfoUpdateName gives.
    object.add(QStringLiteral("UpdateType"),
               TJsonValue::String(ReplicatorInfoUpdateName(aRecord.UpdateType)));
    WriteJsonString(object, QStringLiteral("ComputerName"), aRecord.ComputerName);
    WriteJsonString(object, QStringLiteral("WindowsUserName"), aRecord.WindowsUserName);
    return JsonObjectToText(object);
}

TVoxidra2014CommunicationEventReplicatorInfoRecord
IntegrationSettingsAsSent(const TVoxidra2014CommunicationCommandIntegrationUpdateRecord& aRecord) {
    // Runs the same writer into a scratch object and reads it back, so the record holds exactly
    // what the body carries. For example, an empty ApplicationName is omitted and reads back
    // empty, and TimeZone and CloudSync are never written for an update, so they come back as
    // defaults.
    TJsonValue parent = TJsonValue::Object();
    AddUpdateSettings(parent, aRecord);
    TVoxidra2014CommunicationEventReplicatorInfoRecord record;
    // AddUpdateSettings always adds IntegrationSettings, so member() finds it here.
    ReadReplicatorInfo(*parent.member(u"IntegrationSettings"), record);
    return record;
}

bool ReplicatorListResultFromJsonText(const QString& aText,
                                      TVoxidra2014CommunicationEventReplicatorListResultRecord& aRecord) {
    // Reset first, so that on a false return the record is the empty list.
    InitEventReplicatorListResultRecord(aRecord);
    const auto document = ParseObject(aText);
    if (!document)
        return false;
    const TJsonValue* infoRecords = GetJsonArrayMember(*document, u"InfoRecords");
    if (infoRecords) {
        // Reserved for every element, although elements that are not objects are skipped below.
        aRecord.InfoRecords.reserve(static_cast<size_t>(infoRecords->size()));
        for (const TJsonValue& element : infoRecords->items()) {
            // Anything but an object would become an integration without an id.
            if (!element.isObject())
                continue;
            aRecord.InfoRecords.emplace_back();
            ReadReplicatorInfo(element, aRecord.InfoRecords.back());
        }
    }
    // ServerTime is read even when InfoRecords is missing, and the result depends only on the
    // array. For example, {"ServerTime":…} alone sets ServerTime and returns false.
    aRecord.ServerTime = ReadJsonDateTime(*document, u"ServerTime", 0);
    return infoRecords != nullptr;
}
