#include "cloudapi/Unit_CommunicationJson.h"

#include <gtest/gtest.h>

namespace {

using TBag = TVoxidra2014CommunicationIdentifierValueRecordArray;

// ---------------------------------------------------------------------------------------------------
// Golden bodies: what the service receives, byte for byte.

TVoxidra2014CommunicationIntegrationBaseRecord FullIntegration() {
    TVoxidra2014CommunicationIntegrationBaseRecord s;
    s.IntegrationGuid = QStringLiteral("G1");
    s.ApplicationName = QString::fromUtf16(u"Caf\u00e9 CRM");
    // Setting values keep their type: the string "31" is written quoted and true as a JSON
    // boolean.
    s.NumberSettings = {{QStringLiteral("CountryCode"), QStringLiteral("31")},
                        {QStringLiteral("StripZero"), true}};
    s.NotificationTemplate.Header = QStringLiteral("Caller");
    s.NotificationTemplate.Body = {QStringLiteral("$(Name)"), QStringLiteral("#(Caller number)")};
    s.DatasourceType = QStringLiteral("hubspot");
    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = QStringLiteral("Name");
    field.Identifier = QStringLiteral("firstname");
    field.FieldType = QStringLiteral("Name");
    field.Disabled = true;
    s.DatasourceFields = {field};
    s.DatasourceSettings = {{QStringLiteral("ApiKey"), QStringLiteral("k/1")}};
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.Name = QStringLiteral("Open");
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
    script.WebPage = QStringLiteral("https://x/a");
    s.Scripts = {script};
    s.TimeZone = QStringLiteral("W. Europe Standard Time");
    return s;
}

// Shared start of the IntegrationSettings object, stopping where create and update bodies part.
// Its script shows that Primary false, an empty CSDParams, Keystrokes, RecognitionFields and
// CallFields are written anyway, and WizardSettings is always an empty object. The "~" raw string
// delimiters are needed because that text contains ")".
const char* const kSettingsUpToEnabled =
    R"({"IntegrationGuid":"G1","ApplicationName":"Caf\u00E9 CRM","NumberSettings":{"CountryCode":"31","StripZero":true},)"
    R"~("NotificationTemplate":{"Header":"Caller","Body":["$(Name)","#(Caller number)"]},"DatasourceType":"hubspot",)~"
    R"("DatasourceFields":[{"FieldLabel":"Name","Identifier":"firstname","FieldType":"Name","Disabled":true}],)"
    R"("DatasourceSettings":{"ApiKey":"k\/1"},)"
    R"("Scripts":[{"Name":"Open","ScriptType":"OpenWebPage","Primary":false,"CSDParams":{},"WebPage":"https:\/\/x\/a",)"
    R"("Keystrokes":[],"RecognitionFields":{},"CallFields":{}}],"WizardSettings":{},"Enabled":true)";

// A create body adds TimeZone and CloudSync after Enabled, nesting the settings object between the
// tenant and computer members.
TEST(CommunicationJson, CreateBody) {
    TVoxidra2014CommunicationCommandIntegrationCreateRecord create;
    create.UserGuid = QStringLiteral("U1");
    create.TenantGuid = QStringLiteral("T1");
    create.IntegrationSettings = FullIntegration();
    create.ComputerName = QStringLiteral("PC1");
    create.WindowsUserName = QStringLiteral("jan");
    EXPECT_EQ(
        CommandIntegrationCreateToJsonText(create),
        QStringLiteral(R"({"UserGuid":"U1","TenantGuid":"T1","IntegrationSettings":)") +
            QLatin1String(kSettingsUpToEnabled) +
            QStringLiteral(
                R"(,"TimeZone":"W. Europe Standard Time","CloudSync":true},"ComputerName":"PC1","WindowsUserName":"jan"})"));
}

// An update body closes the settings object right after Enabled and then names the update type.
TEST(CommunicationJson, UpdateBodyHasNoTimeZoneOrCloudSyncAndAlwaysAnUpdateType) {
    TVoxidra2014CommunicationCommandIntegrationUpdateRecord update;
    update.UserGuid = QStringLiteral("U1");
    update.TenantGuid = QStringLiteral("T1");
    update.IntegrationSettings = FullIntegration();
    update.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateReplicatorName;
    update.ComputerName = QStringLiteral("PC1");
    update.WindowsUserName = QStringLiteral("jan");
    EXPECT_EQ(CommandIntegrationUpdateToJsonText(update),
              QStringLiteral(R"({"UserGuid":"U1","TenantGuid":"T1","IntegrationSettings":)") +
                  QLatin1String(kSettingsUpToEnabled) +
                  QStringLiteral(
                      R"(},"UpdateType":"ReplicatorName","ComputerName":"PC1","WindowsUserName":"jan"})"));

    // A default update record still writes the empty bags, an empty AutoUpdateFlags, Enabled true
    // and UpdateType "All", so All is the default update type and Enabled defaults to true; empty
    // GUIDs and names are left out.
    TVoxidra2014CommunicationCommandIntegrationUpdateRecord empty;
    EXPECT_EQ(
        CommandIntegrationUpdateToJsonText(empty),
        QStringLiteral(R"({"IntegrationSettings":{"NumberSettings":{},"NotificationTemplate":{"Body":[]},)"
                       R"("DatasourceFields":[],"DatasourceSettings":{},"Scripts":[],"WizardSettings":{},)"
                       R"("AutoUpdateFlags":"","Enabled":true},"UpdateType":"All"})"));
}

// "Only synchronize manually" is the empty schedule, and the cloud keeps the schedule it holds for a
// member that is not there: the updates that set the schedule say it also when it is empty; the
// others leave it out, so that they keep what the cloud holds, as a create leaves it to its default.
TEST(CommunicationJson, UpdatesThatSetTheScheduleWriteItAlsoWhenEmpty) {
    struct Case {
        TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum mType;
        bool mWritten;
    };
    // Only All and SynchronizationInfo count as updates that set the schedule.
    const Case cases[] = {
        {eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll, true},
        {eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronizationInfo, true},
        {eVoxidra2014CommunicationCommandReplicatorInfoUpdateApplicationName, false},
        {eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification, false},
        {eVoxidra2014CommunicationCommandReplicatorInfoUpdateEnabled, false},
        {eVoxidra2014CommunicationCommandReplicatorInfoUpdateNumberSettings, false},
        {eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts, false},
        {eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronize, false},
        {eVoxidra2014CommunicationCommandReplicatorInfoUpdateReplicatorName, false},
    };
    // The record is reused: the first check runs with an empty AutoUpdateFlags, then a non-empty
    // value must be written for every update type, followed by a comma because Enabled comes next.
    for (const Case& c : cases) {
        TVoxidra2014CommunicationCommandIntegrationUpdateRecord update;
        update.UpdateType = c.mType;
        EXPECT_EQ(
            CommandIntegrationUpdateToJsonText(update).contains(QLatin1String(R"("AutoUpdateFlags":"")")),
            c.mWritten)
            << ReplicatorInfoUpdateName(c.mType).toStdString();
        update.IntegrationSettings.AutoUpdateFlags = QStringLiteral("week");
        EXPECT_TRUE(CommandIntegrationUpdateToJsonText(update).contains(
            QLatin1String(R"("AutoUpdateFlags":"week",)")))
            << ReplicatorInfoUpdateName(c.mType).toStdString();
    }
    // A create never writes an empty schedule.
    TVoxidra2014CommunicationCommandIntegrationCreateRecord create;
    EXPECT_FALSE(CommandIntegrationCreateToJsonText(create).contains(QLatin1String("AutoUpdateFlags")));
}

// Enabled and CloudSync are written only when true; with both false, neither member appears.
TEST(CommunicationJson, ADisabledIntegrationWithoutCloudSyncSendsNeither) {
    TVoxidra2014CommunicationCommandIntegrationCreateRecord create;
    create.IntegrationSettings.Enabled = false;
    create.IntegrationSettings.CloudSync = false;
    const QString body = CommandIntegrationCreateToJsonText(create);
    EXPECT_FALSE(body.contains(QLatin1String("Enabled")));
    EXPECT_FALSE(body.contains(QLatin1String("CloudSync")));
}

// A script with all members set, used both to pin the written order and to check reading it back.
TVoxidra2014CommunicationReplicatorScriptRecord FullScript() {
    TVoxidra2014CommunicationReplicatorScriptRecord s;
    s.Name = QStringLiteral("N");
    s.SubHeader = QStringLiteral("S");
    s.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeCSD;
    s.ScriptSubType = QStringLiteral("sub");
    s.XmlFile = QStringLiteral("x.xml");
    s.Enabled = false;
    s.Primary = true;
    s.CSDFileName = QStringLiteral("m.csd");
    // Parameter values are typed; int32_t(1) is written as the bare number 1.
    s.CSDParams = {{QStringLiteral("P"), int32_t(1)}};
    s.CSDParamDefinitions = {
        TVoxidra2014CommunicationScriptCSDFieldRecord{QStringLiteral("P"), int32_t(1), {}, {}, {}}};
    s.ApplicationCaption = QStringLiteral("Cap");
    s.ApplicationExePath = QStringLiteral("C:\\app.exe");
    s.ApplicationStartWhenNotActive = true;
    s.ApplicationArguments = QStringLiteral("-a");
    s.WebPage = QStringLiteral("w");
    // The second keystroke is default-constructed and is written as {} because each of its members
    // is left out at its default.
    s.KeyStrokes = {{0xA2000010u, 65, QStringLiteral("e")}, {}};
    s.XmlSkipKeys = true;
    s.XmlApplication = QStringLiteral("app");
    s.IncludeRecognitionFields = true;
    s.IncludeCallFields = true;
    s.RecognitionFields = {{QStringLiteral("Name"), QStringLiteral("x")}};
    s.CallFields = {{QStringLiteral("Caller number"), QStringLiteral("0123")}};
    s.AutoExecute = true;
    s.LastModified = 44197.5625;
    return s;
}

// The written order differs from the order of assignment: IncludeCallFields comes before
// IncludeRecognitionFields. Primary true is left out because a missing Primary reads back as true,
// Modifiers is written as an unsigned decimal, and the backslash in the path becomes "\\".
TEST(CommunicationJson, ScriptObjectWithEveryMember) {
    EXPECT_EQ(
        ReplicatorScriptToJsonText(FullScript()),
        QStringLiteral(
            R"({"Name":"N","SubHeader":"S","ScriptType":"CSD","ScriptSubType":"sub","XmlFile":"x.xml","Enabled":false,)"
            R"("CSDFileName":"m.csd","CSDParams":{"P":1},"ApplicationCaption":"Cap","ApplicationExePath":"C:\\app.exe",)"
            R"("ApplicationStartWhenNotActive":true,"ApplicationArguments":"-a","WebPage":"w",)"
            R"("Keystrokes":[{"Modifiers":2717909008,"VirtualKey":65,"ExtraValue":"e"},{}],"XmlSkipKeys":true,)"
            R"("XmlApplication":"app","IncludeCallFields":true,"IncludeRecognitionFields":true,)"
            R"("RecognitionFields":{"Name":"x"},"CallFields":{"Caller number":"0123"},"AutoExecute":true,)"
            R"("LastModified":44197.5625})"));
}

// ReplicatorScriptRecordsEqual skips some members, as a later test shows, so those members are
// compared one by one after it.
TEST(CommunicationJson, ScriptReadsBackAsWritten) {
    const auto original = FullScript();
    TVoxidra2014CommunicationReplicatorScriptRecord back;
    ReplicatorScriptFromJsonText(ReplicatorScriptToJsonText(original), back);
    // Definitions come only from script files, never from JSON.
    auto expected = original;
    expected.CSDParamDefinitions.clear();
    EXPECT_TRUE(ReplicatorScriptRecordsEqual(back, expected));
    EXPECT_EQ(back.KeyStrokes[0].Modifiers, 0xA2000010u);
    EXPECT_EQ(back.LastModified, original.LastModified);
    EXPECT_TRUE(back.IncludeCallFields && back.IncludeRecognitionFields && back.XmlSkipKeys);
    EXPECT_EQ(back.XmlApplication, QStringLiteral("app"));
    EXPECT_TRUE(IdentifierValueArraysEqual(back.CallFields, original.CallFields));

    // A day count with many digits survives exactly.
    TVoxidra2014CommunicationReplicatorScriptRecord precise;
    precise.LastModified = 44197.123456789012;
    // Reading into the same record must replace LastModified rather than keep the earlier value.
    ReplicatorScriptFromJsonText(ReplicatorScriptToJsonText(precise), back);
    EXPECT_EQ(back.LastModified, precise.LastModified);
}

// A missing Enabled or Primary reads as true, but text that is not an object leaves the record as
// constructed, where Primary is false. Type names match without regard to case, and an unknown
// name gives None. Keystrokes are taken from "Keystrokes" when present, otherwise from
// "KeyStrokes", and entries that are not objects are skipped.
TEST(CommunicationJson, ScriptReadingDefaultsAndSpellings) {
    struct Case {
        const char* mJson;
        bool mEnabled;
        bool mPrimary;
        TVoxidra2014CommunicationReplicatorScriptTypeEnum mType;
        size_t mKeystrokes;
    };
    const Case cases[] = {
        {R"({"Primary":false})", true, false, eVoxidra2014CommunicationReplicatorScriptTypeNone, 0},
        {R"({})", true, true, eVoxidra2014CommunicationReplicatorScriptTypeNone, 0},
        {R"({"Enabled":false,"ScriptType":"openwebpage"})", false, true,
         eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage, 0},
        {R"({"ScriptType":"Browser"})", true, true, eVoxidra2014CommunicationReplicatorScriptTypeNone, 0},
        {R"({"KeyStrokes":[{"VirtualKey":65},{}]})", true, true,
         eVoxidra2014CommunicationReplicatorScriptTypeNone, 2},
        {R"({"Keystrokes":[{"VirtualKey":65}],"KeyStrokes":[{},{},{}]})", true, true,
         eVoxidra2014CommunicationReplicatorScriptTypeNone, 1},
        {R"({"Keystrokes":[1,{"VirtualKey":9}]})", true, true,
         eVoxidra2014CommunicationReplicatorScriptTypeNone, 1},
        {R"([1,2])", true, false, eVoxidra2014CommunicationReplicatorScriptTypeNone, 0},
    };
    for (const auto& c : cases) {
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        ReplicatorScriptFromJsonText(QString::fromLatin1(c.mJson), script);
        EXPECT_EQ(script.Enabled, c.mEnabled) << c.mJson;
        EXPECT_EQ(script.Primary, c.mPrimary) << c.mJson;
        EXPECT_EQ(script.ScriptType, c.mType) << c.mJson;
        EXPECT_EQ(script.KeyStrokes.size(), c.mKeystrokes) << c.mJson;
    }
    // A None script type is left out of the written object.
    TVoxidra2014CommunicationReplicatorScriptRecord none;
    EXPECT_FALSE(ReplicatorScriptToJsonText(none).contains(QLatin1String("ScriptType")));
}

// ReplicatorScriptRecordsEqual ignores CallFields, XmlApplication and IncludeCallFields but not
// WebPage; DatasourceFieldRecordsEqual ignores Disabled and DefaultTestValue but not
// FieldDefinition.
TEST(CommunicationJson, EqualityRoutinesSkipTheirSurroundingsOnPurpose) {
    auto a = FullScript();
    auto b = a;
    b.CallFields.clear();
    b.XmlApplication = QStringLiteral("other");
    b.IncludeCallFields = false;
    EXPECT_TRUE(ReplicatorScriptRecordsEqual(a, b));
    b.WebPage = QStringLiteral("changed");
    EXPECT_FALSE(ReplicatorScriptRecordsEqual(a, b));

    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord f1{
        QStringLiteral("L"), QStringLiteral("id"), QStringLiteral("Name"), {}, {}, false};
    auto f2 = f1;
    f2.Disabled = true;
    f2.DefaultTestValue = QStringLiteral("sample");
    EXPECT_TRUE(DatasourceFieldRecordsEqual(f1, f2));
    f2.FieldDefinition = QStringLiteral("x");
    EXPECT_FALSE(DatasourceFieldRecordsEqual(f1, f2));
}

// Every body entry becomes a line: numbers keep their lexeme ("12.50"), booleans their word and
// null an empty line. A Body that is not an array clears the lines rather than keeping the earlier
// ones.
TEST(CommunicationJson, TemplateBodyKeepsEveryLine) {
    TVoxidra2014CommunicationNotificationTemplateRecord t;
    NotificationTemplateFromJson(*ParseJson(uR"({"Header":"H","Body":["a",12.50,true,null]})"), t);
    EXPECT_EQ(t.Header, QStringLiteral("H"));
    EXPECT_EQ(t.Body, (QStringList{"a", "12.50", "true", ""}));
    NotificationTemplateFromJson(*ParseJson(uR"({"Body":"not an array"})"), t);
    EXPECT_TRUE(t.Body.isEmpty());
}

// ---------------------------------------------------------------------------------------------------
// Sign-in, log and trigger script

TEST(CommunicationJson, SignInRequestHasOnlyWhatIsSet) {
    // Only members that are set are written: an Unknown application type is left out, and the
    // slashes of the URL are escaped.
    TVoxidra2014CommunicationCommandGetTokenRecord request;
    request.ApplicationType = eVoxidra2014CommunicationApplicationCallerLookupSetup;
    request.ProductName = QStringLiteral("Tavrin");
    EXPECT_EQ(CommandGetTokenToJsonText(request),
              QStringLiteral(R"({"ApplicationType":"CallerLookupSetup","ProductName":"Tavrin"})"));

    request.ApplicationType = eVoxidra2014CommunicationApplicationUnknown;
    request.SigninMethod = QStringLiteral("oidc");
    request.SigninMethodUrl = QStringLiteral("https://id/x");
    request.ComputerDescription = QStringLiteral("PC1 (Linux 6)");
    request.SessionCookie = QStringLiteral("c=1");
    EXPECT_EQ(
        CommandGetTokenToJsonText(request),
        QStringLiteral(R"({"SigninMethod":"oidc","SigninMethodUrl":"https:\/\/id\/x","ProductName":"Tavrin",)"
                       R"~("ComputerDescription":"PC1 (Linux 6)","SessionCookie":"c=1"})~"));
}

// Member types are taken strictly: the string "true" does not set UserIsAdmin.
// WhitelistedFingerprints must be an array and is joined into one comma-separated text, quoting
// entries that hold a space.
TEST(CommunicationJson, SignInResult) {
    TVoxidra2014CommunicationEventGetTokenResultRecord result;
    EventGetTokenResultFromJsonText(
        QStringLiteral(
            R"({"SecurityToken":"tok","SecurityTokenExpirationTime":"2021-02-03 04:05:06","UserIsAdmin":"true",)"
            R"("IntegrationOne":true,"Host":"api.example","WhitelistedFingerprints":["AA BB","CC"],"UserName":"jan",)"
            R"("TenantGuid":"T","Exception":""})"),
        result);
    EXPECT_EQ(result.SecurityToken, QStringLiteral("tok"));
    EXPECT_EQ(FormatDateTimeText(result.SecurityTokenExpirationTime), QStringLiteral("2021-02-03 04:05:06"));
    EXPECT_FALSE(result.UserIsAdmin);
    EXPECT_TRUE(result.IntegrationOne);
    EXPECT_EQ(result.Host, QStringLiteral("api.example"));
    EXPECT_EQ(result.WhitelistedFingerprints, QStringLiteral("\"AA BB\",CC"));
    EXPECT_EQ(result.UserName, QStringLiteral("jan"));

    // Reading the second answer resets the members it lacks, such as SecurityToken. An expiration
    // time with "T" between date and time does not parse and gives 0, and a fingerprint string
    // that is not an array gives empty text.
    EventGetTokenResultFromJsonText(
        QStringLiteral(
            R"({"WhitelistedFingerprints":"AA","SecurityTokenExpirationTime":"2021-02-03T04:05:06"})"),
        result);
    EXPECT_TRUE(result.WhitelistedFingerprints.isEmpty());
    EXPECT_EQ(result.SecurityTokenExpirationTime, 0);
    EXPECT_TRUE(result.SecurityToken.isEmpty());

    // Text that is not JSON leaves the record at its defaults.
    EventGetTokenResultFromJsonText(QStringLiteral("<html>502</html>"), result);
    EXPECT_TRUE(result.Host.isEmpty());

    TVoxidra2014CommunicationEventProductResultRecord product;
    EventProductResultFromJsonText(
        QStringLiteral(R"({"Product":"P","CurrentVersion":"1.2","BetaVersions":3})"), product);
    EXPECT_EQ(product.Product, QStringLiteral("P"));
    EXPECT_EQ(product.CurrentVersion, QStringLiteral("1.2"));
    EXPECT_TRUE(product.BetaVersions.isEmpty());
}

// Of the values given to MakeCommandLogRecord, only the client time, the message and the type tag
// reach the body; an empty message is left out.
TEST(CommunicationJson, BulkLogBodyCarriesOnlyTimeMessageAndTag) {
    TDateTime when = 0;
    ASSERT_TRUE(TryParseDateTimeText(QStringLiteral("2021-02-03 04:05:06"), when));
    const TVoxidra2014CommunicationCommandLogRecordArray records = {
        MakeCommandLogRecord(QStringLiteral("U"), QStringLiteral("T"), QStringLiteral("e@x"), when,
                             eVoxidra2014CommunicationLogTypeScheduler, QStringLiteral("a/b")),
        MakeCommandLogRecord(QStringLiteral("U"), QStringLiteral("T"), QStringLiteral("e@x"), when,
                             eVoxidra2014CommunicationLogTypeZOLT, QString()),
        MakeCommandLogRecord(QStringLiteral("U"), QStringLiteral("T"), QStringLiteral("e@x"), when,
                             eVoxidra2014CommunicationLogTypeOther, QString::fromUtf16(u"\u00e9")),
    };
    // MakeCommandLogRecord stores the time already formatted as text when it builds the record.
    EXPECT_EQ(records[0].ClientTime, QStringLiteral("2021-02-03 04:05:06"));
    EXPECT_EQ(
        CommandLogArrayToJsonText(records),
        QStringLiteral(R"([{"ClientTime":"2021-02-03 04:05:06","Message":"a\/b","MessageType":"[SC]"},)"
                       R"({"ClientTime":"2021-02-03 04:05:06","MessageType":"[ZOLT]"},)"
                       R"({"ClientTime":"2021-02-03 04:05:06","Message":"\u00E9","MessageType":"[OT]"}])"));
    EXPECT_EQ(CommandLogArrayToJsonText({}), QStringLiteral("[]"));

    // Tags are indexed by enum value from 0 up to Other, so adding a log type before Other shifts
    // this table.
    const char* tags[] = {"[OS]",   "[PA]", "[LU]",   "[SC]",     "[PL]",    "[MK]",
                          "[PIPE]", "[DS]", "[ZOLT]", "[CLIENT]", "[TIZZO]", "[OT]"};
    for (int i = 0; i <= eVoxidra2014CommunicationLogTypeOther; ++i)
        EXPECT_EQ(LogTypeTag(static_cast<TVoxidra2014CommunicationLogTypeEnum>(i)), QLatin1String(tags[i]));
}

// CSDParams, CallFields and RecognitionFields are written even when empty, while CSDFilename
// appears only once it is set.
TEST(CommunicationJson, TriggerScriptBodyAlwaysHasItsThreeBags) {
    TVoxidra2014CommunicationCommandTriggerScriptRecord trigger;
    EXPECT_EQ(CommandTriggerScriptToJsonText(trigger),
              QStringLiteral(R"({"CSDParams":{},"CallFields":{},"RecognitionFields":{}})"));
    trigger.CSDFilename = QStringLiteral("m.csd");
    trigger.CallFields = {{QStringLiteral("Caller number"), QStringLiteral("0123")}};
    EXPECT_EQ(
        CommandTriggerScriptToJsonText(trigger),
        QStringLiteral(
            R"({"CSDFilename":"m.csd","CSDParams":{},"CallFields":{"Caller number":"0123"},"RecognitionFields":{}})"));
}

// ---------------------------------------------------------------------------------------------------
// The integration list

TEST(CommunicationJson, IntegrationList) {
    // ReplicatorId falls back to IntegrationGuid when absent, numeric setting values are read as
    // text, and script Primary defaults to true.
    TVoxidra2014CommunicationEventReplicatorListResultRecord list;
    ReplicatorListResultFromJsonText(
        QStringLiteral(
            R"({"InfoRecords":[)"
            R"({"IntegrationGuid":"G1","ApplicationName":"A","Enabled":true,"NumberSettings":{"Len":10},)"
            R"("LastUpdateFinished":"2021-02-03 04:05:06","ProgressUrl":"https://p/1","CloudSync":true},)"
            R"({"ReplicatorId":"R2","IntegrationGuid":"G2","RecordCount":12,"Scripts":[{"Name":"S"}],)"
            R"("DatasourceFields":[{"FieldLabel":"L"}],"NotificationTemplate":{"Header":"H","Body":["x"]}},)"
            R"(42,{"ReplicatorId":""}],"ServerTime":"2022-01-01 00:00:00"})"),
        list);
    // Three records, because the entry 42 is not an object and is skipped, while
    // {"ReplicatorId":""} still counts.
    ASSERT_EQ(list.InfoRecords.size(), 3u);
    const auto& first = list.InfoRecords[0];
    EXPECT_EQ(first.ReplicatorId, QStringLiteral("G1"));
    EXPECT_TRUE(first.Enabled);
    EXPECT_TRUE(first.CloudSync);
    EXPECT_EQ(first.RecordCount, 0);
    // The number 10 comes back as the string "10".
    EXPECT_EQ(std::get<QString>(first.NumberSettings[0].Value), QStringLiteral("10"));
    EXPECT_EQ(FormatDateTimeText(first.LastUpdateFinished), QStringLiteral("2021-02-03 04:05:06"));
    EXPECT_EQ(first.ProgressUrl, QStringLiteral("https://p/1"));
    const auto& second = list.InfoRecords[1];
    EXPECT_EQ(second.ReplicatorId, QStringLiteral("R2"));
    EXPECT_EQ(second.RecordCount, 12);
    ASSERT_EQ(second.Scripts.size(), 1u);
    EXPECT_TRUE(second.Scripts[0].Primary);
    EXPECT_EQ(second.DatasourceFields.size(), 1u);
    EXPECT_EQ(second.NotificationTemplate.Body, QStringList{QStringLiteral("x")});
    EXPECT_TRUE(list.InfoRecords[2].ReplicatorId.isEmpty());
    EXPECT_EQ(FormatDateTimeText(list.ServerTime), QStringLiteral("2022-01-01 00:00:00"));

    // mIsList: the answer is a list at all, an object with an InfoRecords array; a guest network's or
    // a proxy's page with status 200 is not, and must not empty the window as an empty list would.
    struct Case {
        const char* mJson;
        size_t mCount;
        bool mHasServerTime;
        bool mIsList;
    };
    // ServerTime is set only when it parses as date-time text, and an InfoRecords that is an
    // object instead of an array does not count as a list.
    const Case cases[] = {
        {R"({"InfoRecords":[],"ServerTime":"2022-01-01 00:00:00"})", 0, true, true},
        {R"({"InfoRecords":{},"ServerTime":"2022-01-01 00:00:00"})", 0, true, false},
        {R"({"InfoRecords":[{}],"ServerTime":"yesterday"})", 1, false, true},
        {R"([{"ReplicatorId":"x"}])", 0, false, false},
        {"[]", 0, false, false},
        {"{}", 0, false, false},
        {"<html>proxy</html>", 0, false, false},
        {"", 0, false, false},
    };
    // The same record is reused, so each read must clear InfoRecords and ServerTime rather than
    // keep the values of the previous case.
    for (const auto& c : cases) {
        EXPECT_EQ(ReplicatorListResultFromJsonText(QString::fromLatin1(c.mJson), list), c.mIsList) << c.mJson;
        EXPECT_EQ(list.InfoRecords.size(), c.mCount) << c.mJson;
        EXPECT_EQ(list.ServerTime != 0, c.mHasServerTime) << c.mJson;
    }
}

} // namespace
