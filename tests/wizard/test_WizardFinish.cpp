/*
 * Checks the wizard's finishing helpers on records built by hand, with no form involved.
 * UpdateDisabledDatasourceFields sets each datasource field's Disabled flag from every place that
 * can name the field: notification texts, script texts, catalogue entries reached through an
 * availability lookup, and virtual field definitions. TakeOutFieldTokens strips the tokens of
 * fields that are gone and reports whether the template or the scripts held any.
 * PrepareSettingsForFinish trims a record to what its update kind and script types need. Each test
 * fills a record, calls one helper and compares every member that helper should have kept, changed
 * or emptied.
 */
#include "Unit_WizardFinish.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Builds a field from UTF-8 texts. The definition defaults to empty, and a non-empty one is what
// makes a field virtual in the cases below; every other member keeps the record's default.
TVoxidra2014CommunicationReplicatorDatasourceFieldRecord Field(const char* aLabel, const char* aType,
                                                               const char* aDefinition = "") {
    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = QString::fromUtf8(aLabel);
    field.FieldType = QString::fromUtf8(aType);
    field.FieldDefinition = QString::fromUtf8(aDefinition);
    return field;
}

// One way a record can refer to the Email field: mName is printed when a case fails, mUse adds the
// reference to a fresh record, and mDisabled is the flag the field must end with.
struct TUseCase {
    const char* mName;
    std::function<void(TVoxidra2014CommunicationCommandReplicatorInfoRecord&)> mUse;
    bool mDisabled;
};

// Each reference on its own must keep Email enabled. Tokens count in any letter case ($(Email),
// $(EMAIL), $(email), $(eMail)), but a lower-case email inside a custom field's $LEFT( does not
// count, and neither does a token with no closing bracket.
TEST(WizardFinish, AFieldStaysEnabledWhereverItIsUsed) {
    // Turns a function that fills one script into a use that appends that script, so the script
    // cases differ only in the member they fill.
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
             // The token sits in the second body line, so every line of the body has to be
             // searched.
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
             // The token travels in the keystroke's ExtraValue, the member TakeOutFieldTokens
             // empties in the next test.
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
    // Every name the lookup is asked about, checked once all cases have run.
    QStringList asked;
    // Answers in the catalogue's place: "needs" requires EMAIL, "maybe" offers email as optional,
    // and any other name gets an empty record, so "other.xml" names nothing. Both spellings keep
    // Email enabled, so catalogue names match in any letter case.
    const TScriptAvailabilityLookup availability = [&](const QString& aFile) {
        asked << aFile;
        TScriptAvailabilityRecord record;
        if (aFile == QLatin1String("needs"))
            record.RequiredRecognitionFields = {QStringLiteral("EMAIL")};
        if (aFile == QLatin1String("maybe"))
            record.OptionalRecognitionFields = {QStringLiteral("email")};
        return record;
    };
    // Each case starts from a fresh record holding only Email, so one case's reference cannot
    // carry over to the next.
    for (const TUseCase& c : cases) {
        TVoxidra2014CommunicationCommandReplicatorInfoRecord record;
        record.DatasourceFields = {Field("Email", "Email")};
        c.mUse(record);
        UpdateDisabledDatasourceFields(record, availability);
        EXPECT_EQ(record.DatasourceFields[0].Disabled, c.mDisabled) << c.mName;
    }
    // The script file "needs.xml" is looked up as "needs": the lookup gets the name without its
    // extension.
    EXPECT_TRUE(asked.contains(QStringLiteral("needs")));
}

// A field that is gone takes its tokens, in any letter case, out of every text a token may stand in,
// and says where it took them from; the token of a field whose name only begins the same stays.
TEST(WizardFinish, AGoneFieldsTokensAreTakenOutWhereverTheyStand) {
    TVoxidra2014CommunicationCommandReplicatorInfoRecord record;
    // The header is one lower-case token and nothing else, so it must end up empty.
    record.NotificationTemplate.Header = QStringLiteral("$(company)");
    // $(Company2) begins with the gone name, but its bracket does not close right after it, so it
    // stays.
    record.NotificationTemplate.Body = {QStringLiteral("At $(Company) for $(Company2)"), QStringLiteral("x")};
    TVoxidra2014CommunicationReplicatorScriptRecord program;
    program.ApplicationExePath = QStringLiteral("/opt/$(COMPANY)/crm");
    program.ApplicationArguments = QStringLiteral("--firm $(Company) --id $(Id)");
    // Of the two keystrokes, only the one holding the Company token is emptied.
    program.KeyStrokes = {{0, 185, QStringLiteral("$(Company)")}, {0, 185, QStringLiteral("$(Id)")}};
    TVoxidra2014CommunicationReplicatorScriptRecord macro;
    // One parameter mixes a gone token with a kept one; the other is an int, which has no text to
    // search.
    macro.CSDParams = {{QStringLiteral("Who"), QStringLiteral("$(Company) $(Id)")},
                       {QStringLiteral("Count"), int32_t(3)}};
    record.Scripts = {program, macro};

    // Company stood in several texts of each area, yet each list names it once: there is one entry
    // per gone field and area, not one per place.
    const TFieldTokensTakenOut taken = TakeOutFieldTokens(record, {QStringLiteral("Company")});
    EXPECT_EQ(taken.mFromTemplate, QStringList{"Company"});
    EXPECT_EQ(taken.mFromScripts, QStringList{"Company"});
    EXPECT_EQ(record.NotificationTemplate.Header, QString());
    // Removal leaves the text around the token untouched: "At $(Company) for" becomes "At  for",
    // with two spaces.
    EXPECT_EQ(record.NotificationTemplate.Body, (QStringList{"At  for $(Company2)", "x"}));
    EXPECT_EQ(record.Scripts[0].ApplicationExePath, QStringLiteral("/opt//crm"));
    EXPECT_EQ(record.Scripts[0].ApplicationArguments, QStringLiteral("--firm  --id $(Id)"));
    EXPECT_EQ(record.Scripts[0].KeyStrokes[0].ExtraValue, QString());
    EXPECT_EQ(record.Scripts[0].KeyStrokes[1].ExtraValue, QStringLiteral("$(Id)"));
    EXPECT_EQ(VariantValueToText(record.Scripts[1].CSDParams[0].Value), QStringLiteral(" $(Id)"));
    EXPECT_TRUE(std::holds_alternative<int32_t>(record.Scripts[1].CSDParams[1].Value))
        << "a value without a token keeps its kind";

    // A field named nowhere: nothing taken out, nothing said.
    const TFieldTokensTakenOut none = TakeOutFieldTokens(record, {QStringLiteral("Email")});
    EXPECT_TRUE(none.mFromTemplate.isEmpty());
    EXPECT_TRUE(none.mFromScripts.isEmpty());
}

// Phone number fields, Name fields and any field with a definition stay enabled with no reference
// at all. Type names match only in their exact case, so "phone number" is disabled. "Was" is set
// enabled beforehand and still ends disabled, so the flag is worked out afresh rather than only
// switched on.
TEST(WizardFinish, PhoneNameAndVirtualFieldsAreNeverDisabled) {
    TVoxidra2014CommunicationCommandReplicatorInfoRecord record;
    record.DatasourceFields = {Field("Tel", "Phone number"), Field("Who", "Name"), Field("V", "Email", "x"),
                               Field("Lower", "phone number"), Field("Was", "Custom field")};
    record.DatasourceFields[4].Disabled = false;
    // An empty lookup is enough, as the record holds no scripts.
    UpdateDisabledDatasourceFields(record, {});
    const bool expected[] = {false, false, false, true, true};
    for (size_t i = 0; i < record.DatasourceFields.size(); ++i)
        EXPECT_EQ(record.DatasourceFields[i].Disabled, expected[i])
            << record.DatasourceFields[i].FieldLabel.toStdString();
}

// Only ServerCSD and CSD scripts keep their flags for sending recognition and call fields, while
// all four types lose their value lists, so no test value leaves with the record. The name passed
// in becomes ApplicationName.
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
        // Both flags start on and both lists start filled, so each change seen afterwards is the
        // helper's own.
        script.IncludeRecognitionFields = script.IncludeCallFields = true;
        script.RecognitionFields = {{QStringLiteral("Name"), QStringLiteral("Jan")}};
        script.CallFields = {{QStringLiteral("Caller number"), QStringLiteral("1")}};
        record.Scripts.push_back(script);
    }
    PrepareSettingsForFinish(record, QStringLiteral("Eigen applicatie"), {});
    EXPECT_EQ(record.ApplicationName, QStringLiteral("Eigen applicatie"));
    // In the order of types: the two CSD kinds keep the flags; web page and find application lose
    // them.
    const bool included[] = {true, true, false, false};
    for (size_t i = 0; i < record.Scripts.size(); ++i) {
        EXPECT_EQ(record.Scripts[i].IncludeRecognitionFields, included[i]) << i;
        EXPECT_EQ(record.Scripts[i].IncludeCallFields, included[i]) << i;
        EXPECT_TRUE(record.Scripts[i].RecognitionFields.empty()) << i;
        EXPECT_TRUE(record.Scripts[i].CallFields.empty()) << i;
    }
}

// A scripts-only update keeps ReplicatorId, CloudSync, the fields and the scripts, and clears the
// rest. ApplicationName ends empty even though "Custom application" is passed, and Enabled, set
// false here, comes back true.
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
