/*
 * Tests TZOLTApi, which writes outgoing JSON commands as exact text and reads incoming JSON
 * messages. It calls one handler per recognized event or response and keeps a progress record per
 * integration guid. The fixture gives every test a fresh data folder and installs a handler for
 * every event; each handler checks that the sender is the api object and appends one line, such as
 * GetDataResponse 4||{...}. Take returns and clears those lines, so each check sees only what its
 * own step raised. ProcessZOLTMessage answers with an empty text on success and with one of three
 * error texts otherwise.
 */
#include "zolt/Unit_ZOLTApi.h"

#include "winutil/Unit_DataProtection.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records every event the codec raises, in order, as one line each.
class ZOLTApi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        // Redirects the data folder to the fixture's temporary folder; nothing in the fixture
        // restores the old value.
        qputenv("XDG_DATA_HOME", QFile::encodeName(mHome.path()));
        mApi.SetOnAuthMe([this](QObject* aSender) { Record(aSender, QStringLiteral("AuthMe")); });
        mApi.SetOnSendSigninData(
            [this](QObject* aSender) { Record(aSender, QStringLiteral("SendSigninData")); });
        mApi.SetOnShowLogs([this](QObject* aSender) { Record(aSender, QStringLiteral("ShowLogs")); });
        mApi.SetOnStateChanged([this](QObject* aSender) { Record(aSender, QStringLiteral("StateChanged")); });
        mApi.SetOnIntegrationStateChanged([this](QObject* aSender, const QString& aGuid) {
            Record(aSender, QStringLiteral("IntegrationStateChanged ") + aGuid);
        });
        mApi.SetOnSetLocalDatasourceSettings([this](QObject* aSender, const QString& aText) {
            Record(aSender, QStringLiteral("SetLocalDatasourceSettings ") + aText);
        });
        mApi.SetOnGetDataResponse(
            [this](QObject* aSender, const QString& aId, const QString& aError, const TJsonValue* aResult) {
                // A response without a usable result arrives with a null pointer and is logged as
                // none, so a null result stays distinct from an empty one.
                Record(aSender, QStringLiteral("GetDataResponse %1|%2|%3")
                                    .arg(aId, aError, aResult ? aResult->toText() : QStringLiteral("none")));
            });
        mApi.SetOnGetInfoResponse(
            [this](QObject* aSender, const QString& aId, const QString& aError, const TJsonValue* aResult) {
                Record(aSender, QStringLiteral("GetInfoResponse %1|%2|%3")
                                    .arg(aId, aError, aResult ? aResult->toText() : QStringLiteral("none")));
            });
    }
    void Record(QObject* aSender, const QString& aLine) {
        EXPECT_EQ(aSender, &mApi);
        mEvents << aLine;
    }
    // Copying then clearing lets a test discard events it does not check, as it does after
    // StoreRunning.
    QStringList Take() {
        QStringList events = mEvents;
        mEvents.clear();
        return events;
    }
    // Puts a Running record for the guid in the store through the simulation entry, with progress
    // 1 and percentage 1.0.
    void StoreRunning(const QString& aGuid) {
        mApi.SimulatedProgressEvent(aGuid, QStringLiteral("Running"), QStringLiteral("Reading"), QString(), 1,
                                    1.0);
    }

    QTemporaryDir mHome;
    TZOLTApi mApi;
    QStringList mEvents;
};

// Each outgoing message must match character for character, so member order, the escaped slash in
// k\/1 and the key spelling all matter. The last two kinds use a lower-case command key and the
// others use Command.
TEST_F(ZOLTApi, OutgoingMessagesCharacterForCharacter) {
    TVoxidra2014CommunicationIdentifierValueRecordArray settings;
    // Of these five settings only ApiKey and Ssl reach the messages below: the empty text, the
    // zero port and the 64-bit value are left out, while a false Ssl is kept.
    SetIdentifierValue(settings, QStringLiteral("ApiKey"), QStringLiteral("k/1"));
    SetIdentifierValue(settings, QStringLiteral("Empty"), QString());
    SetIdentifierValue(settings, QStringLiteral("Port"), int32_t(0));
    SetIdentifierValue(settings, QStringLiteral("Ssl"), false);
    SetIdentifierValue(settings, QStringLiteral("Big"), int64_t(1) << 40);
    // A copy that also holds a Resource setting, which GetInfoMessage must overwrite with its own
    // resource rather than add a second one.
    TVoxidra2014CommunicationIdentifierValueRecordArray withResource = settings;
    SetIdentifierValue(withResource, QStringLiteral("Resource"), QStringLiteral("old"));

    const struct {
        const char* name;
        QString actual;
        const char* expected;
    } cases[] = {
        {"sign out", TZOLTApi::SignOutMessage(), R"({"Command":"SignOut"})"},
        {"check scheduler", TZOLTApi::CheckSchedulerMessage(), R"({"Command":"CheckScheduler"})"},
        {"get data, empty bag",
         TZOLTApi::GetDataMessage(QStringLiteral("123"), QStringLiteral("Odbc"), {}, 25),
         R"({"Command":"WizardGetData","Params":{"ReturnSize":25,"DatasourceType":"Odbc","DatasourceSettings":{}},"Id":"123"})"},
        {"get data, defaults left out as in every bag's object form",
         TZOLTApi::GetDataMessage(QStringLiteral("7"), QStringLiteral("Excel"), settings, 5),
         R"({"Command":"WizardGetData","Params":{"ReturnSize":5,"DatasourceType":"Excel","DatasourceSettings":{"ApiKey":"k\/1","Ssl":false}},"Id":"7"})"},
        {"get info",
         TZOLTApi::GetInfoMessage(QStringLiteral("8"), QStringLiteral("Excel"), settings,
                                  QStringLiteral("sheets")),
         R"({"Command":"WizardGetInfo","Params":{"DatasourceType":"Excel","Request":{"ApiKey":"k\/1","Ssl":false,"Resource":"sheets"}},"Id":"8"})"},
        {"get info replaces a Resource setting",
         TZOLTApi::GetInfoMessage(QStringLiteral("9"), QStringLiteral("X"), withResource,
                                  QStringLiteral("tables")),
         R"({"Command":"WizardGetInfo","Params":{"DatasourceType":"X","Request":{"ApiKey":"k\/1","Ssl":false,"Resource":"tables"}},"Id":"9"})"},
        {"local settings",
         TZOLTApi::SetDatasourceSettingsLocalMessage(QStringLiteral("{G}"), QStringLiteral(R"({"a":"b"})")),
         R"({"command":"SetDatasourceSettingsLocal","Params":{"IntegrationGuid":"{G}","DatasourceSettings":"{\"a\":\"b\"}"}})"},
        {"extrapass", TZOLTApi::GetPipeExtraPassMessage(QStringLiteral("1000"), QStringLiteral("Tavrin")),
         R"({"command":"extrapass","userkey":"1000","product":"Tavrin"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected)) << c.name;
}

// The Command member comes first and Params holds exactly five members in a fixed order. The three
// brand values are copied in unchanged. The password is sent only in a protected form that
// UnprotectTextFixedEntropy turns back into the original.
TEST_F(ZOLTApi, SignInCarriesTheBrandAndTheProtectedPassword) {
    mApi.SetBrandValues({QStringLiteral("Brand \u00E9"), QStringLiteral("sso"), QStringLiteral("md5")});
    const QString text = mApi.SignInMessage(QStringLiteral("ann@example.com"), QStringLiteral("pw"));
    const auto json = ParseJson(text);
    ASSERT_TRUE(json);
    EXPECT_EQ(json->nameAt(0), QStringLiteral("Command"));
    EXPECT_EQ(ReadJsonString(*json, u"Command"), QStringLiteral("SignIn"));
    const TJsonValue* params = GetJsonObjectMember(*json, u"Params");
    ASSERT_TRUE(params);
    const QStringList order = {QStringLiteral("Username"), QStringLiteral("Password"),
                               QStringLiteral("Product"), QStringLiteral("SigninMethod"),
                               QStringLiteral("PasswordEncryption")};
    ASSERT_EQ(params->size(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(params->nameAt(i), order[i]);
    EXPECT_EQ(ReadJsonString(*params, u"Username"), QStringLiteral("ann@example.com"));
    EXPECT_EQ(ReadJsonString(*params, u"Product"), QStringLiteral("Brand \u00E9"));
    EXPECT_EQ(ReadJsonString(*params, u"SigninMethod"), QStringLiteral("sso"));
    EXPECT_EQ(ReadJsonString(*params, u"PasswordEncryption"), QStringLiteral("md5"));
    const QString password = ReadJsonString(*params, u"Password");
    EXPECT_NE(password, QStringLiteral("pw"));
    EXPECT_EQ(UnprotectTextFixedEntropy(password), QStringLiteral("pw"));
    EXPECT_TRUE(text.contains(QStringLiteral("Brand \\u00E9"))); // pure ASCII on the wire
}

// Names match only as spelled here: authme and sendsignindata in lower case, ShowLogs in mixed
// case, while ErrorKinds shows AuthMe is rejected. A non-empty Event is used even when a Response
// is present, and an empty Event falls through to the Response. CommandError is accepted without
// calling any handler.
TEST_F(ZOLTApi, EventTable) {
    // GetInfo wraps a text or array result as {"Result":...} and passes an object as it is. A
    // missing result, a number result or a non-empty Error leaves the handler an error text and no
    // result. Local settings drop entries with an empty guid, and a later entry whose guid differs
    // only in letter case replaces the value under the first spelling. A guid whose settings are
    // empty is removed. The rest are joined with commas, and an entry holding a quote is quoted
    // with its quotes doubled.
    const struct {
        const char* message;
        const char* events; // joined with " / "
    } cases[] = {
        {R"({"Event":"authme"})", "AuthMe"},
        {R"({"Event":"authme","Response":"SignInResponse"})", "AuthMe"},
        {R"({"Event":"","Response":"sendsignindata"})", "SendSigninData"},
        {R"({"Event":"ShowLogs"})", "ShowLogs"},
        {R"({"Event":"CommandError","Error":"x"})", ""},
        {R"({"Response":"WizardGetDataResponse","Id":"4","Error":"","Result":{"Rows":[]}})",
         R"(GetDataResponse 4||{"Rows":[]})"},
        {R"({"Response":"WizardGetDataResponse","Id":"4","Error":"bad","Result":[1]})",
         "GetDataResponse 4|bad|none"},
        {R"({"Response":"WizardGetInfoResponse","Id":"5","Error":"","Result":"x"})",
         R"(GetInfoResponse 5||{"Result":"x"})"},
        {R"({"Response":"WizardGetInfoResponse","Id":"5","Error":"","Result":["a",1]})",
         R"(GetInfoResponse 5||{"Result":["a",1]})"},
        {R"({"Response":"WizardGetInfoResponse","Id":"5","Error":"","Result":{"t":1}})",
         R"(GetInfoResponse 5||{"t":1})"},
        {R"({"Response":"WizardGetInfoResponse","Id":"5","Error":""})",
         "GetInfoResponse 5|Empty response|none"},
        {R"({"Response":"WizardGetInfoResponse","Id":"5","Error":"","Result":7})",
         "GetInfoResponse 5|Unknown error|none"},
        {R"({"Response":"WizardGetInfoResponse","Id":"5","Error":"denied","Result":"x"})",
         "GetInfoResponse 5|denied|none"},
        {R"({"Event":"LocalDatasourceSettings","Result":[{"IntegrationGuid":"{A}","DatasourceSettings":"{\"k\":1}"},{"IntegrationGuid":"","DatasourceSettings":"z"},{"IntegrationGuid":"{B}","DatasourceSettings":"b1"},{"IntegrationGuid":"{b}","DatasourceSettings":"b2"},{"IntegrationGuid":"{C}","DatasourceSettings":"c"},{"IntegrationGuid":"{C}","DatasourceSettings":""}]})",
         R"(SetLocalDatasourceSettings "{A}={""k"":1}",{B}=b2)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mApi.ProcessZOLTMessage(QString::fromUtf8(c.message)), QString()) << c.message;
        EXPECT_EQ(Take().join(QStringLiteral(" / ")), QString::fromUtf8(c.events)) << c.message;
    }
}

// There are three error kinds. Text that is not a JSON object cannot be deserialized. A missing or
// unknown Event/Response name, including the wrong-case AuthMe, is invalid. A known event whose
// Result is missing or of the wrong JSON type gives Error= followed by the reason. Every text ends
// with the original message.
TEST_F(ZOLTApi, ErrorKinds) {
    const QString prefix = QStringLiteral("TZOLTAPI.ProcessZOLTMessage() failed. ");
    const struct {
        const char* message;
        QString expected;
    } cases[] = {
        {"not json", prefix + QStringLiteral("Message could not be deserialized. Message=not json")},
        {"[1,2]", prefix + QStringLiteral("Message could not be deserialized. Message=[1,2]")},
        {R"({"Event":"NoSuchEvent"})",
         prefix + QStringLiteral(R"(Invalid Event/Response. Message={"Event":"NoSuchEvent"})")},
        {R"({"Id":"1"})", prefix + QStringLiteral(R"(Invalid Event/Response. Message={"Id":"1"})")},
        {R"({"Event":"AuthMe"})",
         prefix + QStringLiteral(R"(Invalid Event/Response. Message={"Event":"AuthMe"})")},
        {R"({"Event":"SignedInEvent"})",
         prefix + QStringLiteral(
                      R"(Error=Result is missing or not an object. Message={"Event":"SignedInEvent"})")},
        {R"({"Event":"KeepAliveEvent","Result":[]})",
         prefix +
             QStringLiteral(
                 R"(Error=Result is missing or not an object. Message={"Event":"KeepAliveEvent","Result":[]})")},
        {R"({"Event":"ReplicationProgressEvent","Result":"x"})",
         prefix +
             QStringLiteral(
                 R"(Error=Result is missing or not an object. Message={"Event":"ReplicationProgressEvent","Result":"x"})")},
        {R"({"Event":"LocalDatasourceSettings","Result":{}})",
         prefix +
             QStringLiteral(
                 R"(Error=Result is missing or not an array. Message={"Event":"LocalDatasourceSettings","Result":{}})")},
    };
    // A stored Running record lets the last checks show that the failed messages did not touch the
    // store, not even the failed KeepAliveEvent, which otherwise prunes unlisted records.
    StoreRunning(QStringLiteral("{R}"));
    Take();
    for (const auto& c : cases) {
        EXPECT_EQ(mApi.ProcessZOLTMessage(QString::fromUtf8(c.message)), c.expected);
        // No error raises any handler.
        EXPECT_TRUE(Take().isEmpty()) << c.message;
    }
    // The third kind changes no state.
    EXPECT_EQ(mApi.ZOLTSignedInAs(), QString());
    EXPECT_EQ(mApi.ZOLTIntegrationGuids(), QStringList{QStringLiteral("{R}")});
}

// The echoed message keeps the key PassWord but hides the values under both it and Password,
// nested or at top level.
TEST_F(ZOLTApi, ErrorTextsMaskTheSecretsTheyEcho) {
    const QString error = mApi.ProcessZOLTMessage(
        QStringLiteral(R"({"Event":"Unknown","DatasourceSettings":{"PassWord":"hunter2"},"Password":"p9"})"));
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("TZOLTAPI.ProcessZOLTMessage() failed. Invalid Event/Response. Message=")));
    EXPECT_FALSE(error.contains(QStringLiteral("hunter2")));
    EXPECT_FALSE(error.contains(QStringLiteral("p9")));
    EXPECT_TRUE(error.contains(QStringLiteral("PassWord")));
}

TEST_F(ZOLTApi, AnExceptionInAHandlerBecomesTheThirdErrorKind) {
    // Replaces the recording handler with one that throws, for this test only.
    mApi.SetOnShowLogs([](QObject*) { throw std::runtime_error("handler broke"); });
    // The exception's what() text takes the place of the reason after Error=.
    EXPECT_EQ(
        mApi.ProcessZOLTMessage(QStringLiteral(R"({"Event":"ShowLogs"})")),
        QStringLiteral(
            R"(TZOLTAPI.ProcessZOLTMessage() failed. Error=handler broke. Message={"Event":"ShowLogs"})"));
}

// StateChanged fires only when the signed-in name actually changes: a sign-in response with the
// same name and a second sign-out raise nothing.
TEST_F(ZOLTApi, SignedInNameChangesRaiseStateChangedOnce) {
    const char* signedIn = R"({"Event":"SignedInEvent","Result":{"Username":"ann"}})";
    EXPECT_EQ(mApi.ProcessZOLTMessage(QString::fromUtf8(signedIn)), QString());
    EXPECT_EQ(mApi.ZOLTSignedInAs(), QStringLiteral("ann"));
    EXPECT_EQ(Take(), QStringList{QStringLiteral("StateChanged")});
    mApi.ProcessZOLTMessage(QStringLiteral(R"({"Response":"SignInResponse","Result":{"Username":"ann"}})"));
    EXPECT_TRUE(Take().isEmpty());
    mApi.ProcessZOLTMessage(QStringLiteral(R"({"Event":"SignedOutEvent"})"));
    EXPECT_EQ(mApi.ZOLTSignedInAs(), QString());
    EXPECT_EQ(Take(), QStringList{QStringLiteral("StateChanged")});
    mApi.ProcessZOLTMessage(QStringLiteral(R"({"Event":"SignedOutEvent"})"));
    EXPECT_TRUE(Take().isEmpty());
}

TEST_F(ZOLTApi, ProgressStoreForgetsIntegrationsThatAreGone) {
    // As many integrations as a large tenant reports, each once and then once more.
    constexpr int cCount = 40000;
    // Guids are numbered G-0 up to G-39999, and each reports its own index as Progress, so a
    // looked-up record shows which report it came from.
    const auto report = [&](int aIndex, const char* aStatus) {
        return mApi.ProcessZOLTMessage(
            QStringLiteral(
                R"({"Event":"ReplicationProgressEvent","Result":{"IntegrationGuid":"{G-%1}","TaskStatus":"%2","ProgressInfo":{"Progress":%1}}})")
                .arg(aIndex)
                .arg(QLatin1String(aStatus)));
    };
    // The second round updates the 40000 records in place: the count stays the same and G-0 stays
    // first.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < cCount; ++i)
            ASSERT_EQ(report(i, "Running"), QString());
    Take();
    EXPECT_EQ(mApi.ZOLTIntegrationGuids().size(), cCount);
    EXPECT_EQ(mApi.ZOLTIntegrationGuids().front(), QStringLiteral("{G-0}"));
    // Lookup ignores letter case.
    EXPECT_EQ(mApi.GetZOLTIntegrationProgressInfo(QStringLiteral("{g-39999}")).ProgressInfoProgress, 39999);
    // An Idle report ends the task and raises one state event.
    EXPECT_EQ(report(5, "Idle"), QString());
    EXPECT_EQ(Take(), QStringList{QStringLiteral("IntegrationStateChanged {G-5}")});

    // Keeps only the listed guids, matched without regard to case. G-5 is already gone after Idle,
    // so two remain, in the order they were first stored and with their stored spelling.
    mApi.ForgetIntegrationsOtherThan(
        {QStringLiteral("{g-39999}"), QStringLiteral("{G-7}"), QStringLiteral("{G-5}")});
    EXPECT_EQ(mApi.ZOLTIntegrationGuids(),
              (QStringList{QStringLiteral("{G-7}"), QStringLiteral("{G-39999}")}));
    EXPECT_TRUE(Take().isEmpty()) << "the integrations are gone; nobody is told about their progress";
    // An unknown guid yields a record with progress -1.
    EXPECT_EQ(mApi.GetZOLTIntegrationProgressInfo(QStringLiteral("{G-8}")).ProgressInfoProgress, -1);
}

// A KeepAliveEvent removes every Running record whose guid is not in its Tasks list, matching
// without regard to case. It raises a state event per removed record, and a Failed record stays.
TEST_F(ZOLTApi, KeepAlivePrunesRunningRecordsNotListed) {
    mApi.ProcessZOLTMessage(QStringLiteral(R"({"Event":"SignedInEvent","Result":{"Username":"ann"}})"));
    StoreRunning(QStringLiteral("{A}"));
    StoreRunning(QStringLiteral("{B}"));
    StoreRunning(QStringLiteral("{C}"));
    mApi.SimulatedProgressEvent(QStringLiteral("{D}"), QStringLiteral("Failed"), QString(),
                                QStringLiteral("x"), 0, 0);
    Take();
    // {b} is listed in another letter case; {D} failed and stays.
    EXPECT_EQ(mApi.ProcessZOLTMessage(QStringLiteral(
                  R"({"Event":"KeepAliveEvent","Result":{"Username":"ann","Tasks":["{b}"]}})")),
              QString());
    // Removed records are reported from the most recently stored backwards, C before A.
    EXPECT_EQ(Take(), (QStringList{QStringLiteral("IntegrationStateChanged {C}"),
                                   QStringLiteral("IntegrationStateChanged {A}")}));
    EXPECT_EQ(mApi.ZOLTIntegrationGuids(), (QStringList{QStringLiteral("{B}"), QStringLiteral("{D}")}));
    mApi.ProcessZOLTMessage(
        QStringLiteral(R"({"Event":"KeepAliveEvent","Result":{"Username":"ann","Tasks":[]}})"));
    EXPECT_EQ(Take(), QStringList{QStringLiteral("IntegrationStateChanged {B}")});
    // No Tasks array at all prunes the same way.
    StoreRunning(QStringLiteral("{E}"));
    Take();
    // A different user name raises StateChanged before the prune event.
    mApi.ProcessZOLTMessage(QStringLiteral(R"({"Event":"KeepAliveEvent","Result":{"Username":"bob"}})"));
    EXPECT_EQ(Take(),
              (QStringList{QStringLiteral("StateChanged"), QStringLiteral("IntegrationStateChanged {E}")}));
}

// A progress event stores the task status, the progress fields and the time it arrived, and raises
// a state event.
TEST_F(ZOLTApi, ProgressEventsStoreRunningTasksAndRemoveEndedOnes) {
    const QString running = QStringLiteral(
        R"({"Event":"ReplicationProgressEvent","Result":{"IntegrationGuid":"{P}","TaskStatus":"Replicating","ProgressInfo":{"Status":"Reading","Progress":120,"Percentage":45.5,"FailReason":""}}})");
    const TDateTime before = DateTimeNow();
    EXPECT_EQ(mApi.ProcessZOLTMessage(running), QString());
    EXPECT_EQ(Take(), QStringList{QStringLiteral("IntegrationStateChanged {P}")});
    TZOLTIntegrationProgressInfoRecord record = mApi.GetZOLTIntegrationProgressInfo(QStringLiteral("{p}"));
    EXPECT_EQ(record.TaskStatus, QStringLiteral("Replicating"));
    EXPECT_EQ(record.ProgressInfoStatus, QStringLiteral("Reading"));
    EXPECT_EQ(record.ProgressInfoProgress, 120);
    EXPECT_DOUBLE_EQ(record.ProgressInfoPercentage, 45.5);
    EXPECT_GE(record.ReceivedTime, before);

    // Without ProgressInfo both progress and percentage fall back to -1, overwriting 120 and 45.5.
    mApi.ProcessZOLTMessage(QStringLiteral(
        R"({"Event":"ReplicationProgressEvent","Result":{"IntegrationGuid":"{P}","TaskStatus":"Replicating"}})"));
    record = mApi.GetZOLTIntegrationProgressInfo(QStringLiteral("{P}"));
    EXPECT_EQ(record.ProgressInfoProgress, -1);
    EXPECT_DOUBLE_EQ(record.ProgressInfoPercentage, -1.0);
    Take();

    // Completed, Cancelled, Idle and an empty status each remove the stored record and raise a
    // state event.
    for (const char* status : {"Completed", "Cancelled", "Idle", ""}) {
        StoreRunning(QStringLiteral("{P}"));
        Take();
        mApi.ProcessZOLTMessage(
            QStringLiteral(
                R"({"Event":"ReplicationProgressEvent","Result":{"IntegrationGuid":"{P}","TaskStatus":"%1"}})")
                .arg(QLatin1String(status)));
        EXPECT_EQ(Take(), QStringList{QStringLiteral("IntegrationStateChanged {P}")}) << status;
        EXPECT_TRUE(mApi.ZOLTIntegrationGuids().isEmpty()) << status;
    }
    // Nothing stored, nothing to remove: no event.
    mApi.ProcessZOLTMessage(QStringLiteral(
        R"({"Event":"ReplicationProgressEvent","Result":{"IntegrationGuid":"{P}","TaskStatus":"Completed"}})"));
    // A report without IntegrationGuid stores nothing and raises no event.
    mApi.ProcessZOLTMessage(
        QStringLiteral(R"({"Event":"ReplicationProgressEvent","Result":{"TaskStatus":"Running"}})"));
    EXPECT_TRUE(Take().isEmpty());
    EXPECT_EQ(mApi.GetZOLTIntegrationProgressInfo(QStringLiteral("{none}")).ProgressInfoProgress, -1);
}

// Progress reports can also arrive as a document whose Message member is a string holding the
// report JSON. On this path a Completed report is stored, and true comes back.
TEST_F(ZOLTApi, ProgressUrlStoresCompletedAndRejectsBadDocuments) {
    const QString completed = QStringLiteral(
        R"({"Message":"{\"IntegrationGuid\":\"{U}\",\"TaskStatus\":\"Completed\",\"ProgressInfo\":{\"Progress\":10,\"FailReason\":\"none\"}}"})");
    EXPECT_TRUE(mApi.ProcessProgressUrl(completed));
    EXPECT_EQ(Take(), QStringList{QStringLiteral("IntegrationStateChanged {U}")});
    EXPECT_EQ(mApi.GetZOLTIntegrationProgressInfo(QStringLiteral("{U}")).TaskStatus,
              QStringLiteral("Completed"));
    EXPECT_EQ(mApi.GetZOLTIntegrationProgressInfo(QStringLiteral("{U}")).FailReason, QStringLiteral("none"));

    // An Idle report returns false yet still raises a state event for the guid.
    EXPECT_FALSE(mApi.ProcessProgressUrl(
        QStringLiteral(R"({"Message":"{\"IntegrationGuid\":\"{U}\",\"TaskStatus\":\"Idle\"}"})")));
    EXPECT_EQ(Take(), QStringList{QStringLiteral("IntegrationStateChanged {U}")});
    // A Message that is an object, empty, lacking a guid or not JSON, and a document that is not
    // JSON at all, each return false and raise nothing.
    for (const char* bad :
         {R"({"Message":{"IntegrationGuid":"{U}","TaskStatus":"Running"}})", R"({"Message":""})",
          R"({"Message":"{\"TaskStatus\":\"Running\"}"})", R"({"Message":"not json"})", "garbage"})
        EXPECT_FALSE(mApi.ProcessProgressUrl(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(Take().isEmpty());

    mApi.SimulatedProgressEvent(QStringLiteral("{U}"), QStringLiteral("Completed"), QString(), QString(), 3,
                                3.0);
    mApi.SimulatedProgressEvent(QStringLiteral("{V}"), QStringLiteral("Running"), QString(), QString(), 3,
                                3.0);
    // Removes Completed records and leaves Running ones.
    mApi.ClearCompletedMessages();
    EXPECT_EQ(mApi.ZOLTIntegrationGuids(), QStringList{QStringLiteral("{V}")});
}

} // namespace
