#include "Unit_WizardFinish.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TVoxidra2014CommunicationReplicatorDatasourceFieldRecord Field(const char* aLabel, const char* aType,
                                                               const char* aDefinition = "") {
    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = QString::fromUtf8(aLabel);
    field.FieldType = QString::fromUtf8(aType);
    field.FieldDefinition = QString::fromUtf8(aDefinition);
    return field;
}

struct TUseCase {
    const char* mName;
    std::function<void(TVoxidra2014CommunicationCommandReplicatorInfoRecord&)> mUse;
    bool mDisabled;
};

TEST(WizardFinish, AFieldStaysEnabledWhereverItIsUsed) {
    auto script = [](auto aFill) {
        return [aFill](TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) {
            TVoxidra2014CommunicationReplicatorScriptRecord s;
            aFill(s);
            aRecord.Scripts.push_back(s);
        };
    };
    const std::vector<TUseCase> cases = {
        {"nowhere", [](auto&) {}, true},
        {"notification header",
         [](auto& r) { r.NotificationTemplate.Header = QStringLiteral("Call from $(Email)"); }, false},
        {"notification body",
         [](auto& r) {
             r.NotificationTemplate.Body = {QStringLiteral("x"), QStringLiteral("$(EMAIL)")};
         },
         false},
        {"exe path", script([](auto& s) { s.ApplicationExePath = QStringLiteral("/bin/$(email)"); }), false},
        {"arguments", script([](auto& s) { s.ApplicationArguments = QStringLiteral("--to=$(eMail)"); }),
         false},
        {"web page", script([](auto& s) { s.WebPage = QStringLiteral("https://x/?q=$(Email)"); }), false},
        {"macro parameter", script([](auto& s) {
             s.CSDParams = {{QStringLiteral("p"), QStringLiteral("$(Email)")}};
         }),
         false},
        {"keystroke", script([](auto& s) {
             s.KeyStrokes = {{0, kKeystrokeRecognitionFieldText, QStringLiteral("$(Email)")}};
         }),
         false},
        {"catalogue required", script([](auto& s) { s.XmlFile = QStringLiteral("needs.xml"); }), false},
        {"catalogue optional", script([](auto& s) { s.XmlFile = QStringLiteral("maybe.xml"); }), false},
        {"catalogue that does not name it", script([](auto& s) { s.XmlFile = QStringLiteral("other.xml"); }),
         true},
        {"virtual $(", [](auto& r) { r.DatasourceFields.push_back(Field("V", "Custom field", "$(Email)@")); },
         false},
        {"virtual $LEFT(",
         [](auto& r) { r.DatasourceFields.push_back(Field("V", "Custom field", "$LEFT(Email,3)")); }, false},
        {"virtual $RIGHT(",
         [](auto& r) { r.DatasourceFields.push_back(Field("V", "Custom field", "$RIGHT(Email,2)")); }, false},
        {"virtual in other case",
         [](auto& r) { r.DatasourceFields.push_back(Field("V", "Custom field", "$LEFT(email,3)")); }, true},
        {"a token missing its bracket",
         [](auto& r) { r.NotificationTemplate.Header = QStringLiteral("$(Email"); }, true},
    };
    QStringList asked;
    const TScriptAvailabilityLookup availability = [&](const QString& aFile) {
        asked << aFile;
        TScriptAvailabilityRecord record;
        if (aFile == QLatin1String("needs"))
            record.RequiredRecognitionFields = {QStringLiteral("EMAIL")};
        if (aFile == QLatin1String("maybe"))
            record.OptionalRecognitionFields = {QStringLiteral("email")};
        return record;
    };
    for (const TUseCase& c : cases) {
        TVoxidra2014CommunicationCommandReplicatorInfoRecord record;
        record.DatasourceFields = {Field("Email", "Email")};
        c.mUse(record);
        UpdateDisabledDatasourceFields(record, availability);
        EXPECT_EQ(record.DatasourceFields[0].Disabled, c.mDisabled) << c.mName;
    }
    EXPECT_TRUE(asked.contains(QStringLiteral("needs")));
}

TEST(WizardFinish, PhoneNameAndVirtualFieldsAreNeverDisabled) {
    TVoxidra2014CommunicationCommandReplicatorInfoRecord record;
    record.DatasourceFields = {Field("Tel", "Phone number"), Field("Who", "Name"), Field("V", "Email", "x"),
                               Field("Lower", "phone number"), Field("Was", "Custom field")};
    record.DatasourceFields[4].Disabled = false;
    UpdateDisabledDatasourceFields(record, {});
    const bool expected[] = {false, false, false, true, true};
    for (size_t i = 0; i < record.DatasourceFields.size(); ++i)
        EXPECT_EQ(record.DatasourceFields[i].Disabled, expected[i])
            << record.DatasourceFields[i].FieldLabel.toStdString();
}

TEST(WizardFinish, ScriptsSendWhatTheirTypeNeedsAndTestValuesGo) {
    TVoxidra2014CommunicationCommandReplicatorInfoRecord record;
    const TVoxidra2014CommunicationReplicatorScriptTypeEnum types[] = {
        eVoxidra2014CommunicationReplicatorScriptTypeServerCSD,
        eVoxidra2014CommunicationReplicatorScriptTypeCSD,
        eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage,
        eVoxidra2014CommunicationReplicatorScriptTypeFindApplication};
    for (auto type : types) {
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        script.ScriptType = type;
        script.IncludeRecognitionFields = script.IncludeCallFields = true;
        script.RecognitionFields = {{QStringLiteral("Name"), QStringLiteral("Jan")}};
        script.CallFields = {{QStringLiteral("Caller number"), QStringLiteral("1")}};
        record.Scripts.push_back(script);
    }
    PrepareSettingsForFinish(record, QStringLiteral("Eigen applicatie"), {});
    EXPECT_EQ(record.ApplicationName, QStringLiteral("Eigen applicatie"));
    const bool included[] = {true, true, false, false};
    for (size_t i = 0; i < record.Scripts.size(); ++i) {
        EXPECT_EQ(record.Scripts[i].IncludeRecognitionFields, included[i]) << i;
        EXPECT_EQ(record.Scripts[i].IncludeCallFields, included[i]) << i;
        EXPECT_TRUE(record.Scripts[i].RecognitionFields.empty()) << i;
        EXPECT_TRUE(record.Scripts[i].CallFields.empty()) << i;
    }
}

TEST(WizardFinish, AScriptsChangeCarriesOnlyWhatItChanges) {
    TVoxidra2014CommunicationCommandReplicatorInfoRecord record;
    record.ReplicatorId = QStringLiteral("R1");
    record.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts;
    record.CloudSync = true;
    record.ApplicationName = QStringLiteral("Demo");
    record.Enabled = false;
    record.AutoUpdateFlags = QStringLiteral("day");
    record.NumberSettings = {{QStringLiteral("AreaCode"), QStringLiteral("20")}};
    record.NotificationTemplate.Header = QStringLiteral("Incoming call");
    record.NotificationTemplate.Body = {QStringLiteral("$(Name)")};
    record.DatasourceType = QStringLiteral("hubspot simple");
    record.DatasourceSettings = {{QStringLiteral("ApiKey"), QStringLiteral("k")}};
    record.WizardSettings = {{QStringLiteral("xmlfile"), QStringLiteral("demo")}};
    record.DatasourceFields = {Field("Name", "Name")};
    record.Scripts.emplace_back();
    PrepareSettingsForFinish(record, QStringLiteral("Custom application"), {});
    EXPECT_EQ(record.ReplicatorId, QStringLiteral("R1"));
    EXPECT_TRUE(record.CloudSync);
    EXPECT_EQ(record.DatasourceFields.size(), 1u);
    EXPECT_EQ(record.Scripts.size(), 1u);
    EXPECT_TRUE(record.ApplicationName.isEmpty());
    EXPECT_TRUE(record.Enabled);
    EXPECT_TRUE(record.AutoUpdateFlags.isEmpty());
    EXPECT_TRUE(record.NumberSettings.empty());
    EXPECT_TRUE(record.NotificationTemplate.Header.isEmpty());
    EXPECT_TRUE(record.NotificationTemplate.Body.isEmpty());
    EXPECT_TRUE(record.DatasourceType.isEmpty());
    EXPECT_TRUE(record.DatasourceSettings.empty());
    EXPECT_TRUE(record.WizardSettings.empty());
}

} // namespace
