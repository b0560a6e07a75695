// The central object's service to the wizards, the pool and script tests, against the fake cloud.

#include "EventLoopWait.h"
#include "ProgramParts.h"
#include "Unit_VoxidraConfiguration2014.h"

#include "Unit_FakeCloudDemoTenant.h"
#include "Unit_FakeCloudServer.h"

#include "FreshUserFolders.h"
#include "QtPrinters.h"

#include "https/Unit_HttpsWithCertCheck.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "settings/Unit_RegistryKey.h"
#include "json/Unit_JsonValue.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

// The wizard as the central object sees it, recording what it is told and able to raise its events.
class TRecordingWizard : public IRecognitionWizardView {
public:
    // Each preparing call is added to mCalls by name, so tests compare the exact order of calls.
    // For example, opening the wizard for a new integration yields CreateReplicator followed by
    // ShowModal.
    void CreateReplicator() override { mCalls << QStringLiteral("CreateReplicator"); }
    void UpdateReplicator(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
                          TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum) override {
        // The update kind is dropped, so recorded calls differ only by replicator id, in the form
        // "UpdateReplicator R1". That is also why a scripts-only open and a full open of the same
        // integration record the same text.
        mCalls << QStringLiteral("UpdateReplicator ") + aRecord.ReplicatorId;
    }
    void ShowModal() override { mCalls << QStringLiteral("ShowModal"); }
    // Tests set mOpen to true to act as if the window were already showing. The central object
    // then only calls BringToFront and reports an error; it prepares nothing again.
    bool IsOpen() const override { return mOpen; }
    void BringToFront() override { mCalls << QStringLiteral("BringToFront"); }
    // These two events are accepted and ignored; no test looks for them in mCalls.
    void SecondTick() override {}
    void LanguageChanged() override {}
    void DatasourceRequestDataResponse(const QString& aId, const QString& aFail,
                                       const TJsonValue* aResult) override {
        mAnswers << QStringLiteral("data ") + aId + QLatin1Char('|') + aFail + QLatin1Char('|') +
                        (aResult ? aResult->toText() : QStringLiteral("<none>"));
    }
    void DatasourceRequestInfoResponse(const QString& aId, const QString& aFail,
                                       const TJsonValue* aResult) override {
        // This is the same layout as the data answers with an "info" prefix, so a test can tell
        // which kind of request an answer belongs to.
        mAnswers << QStringLiteral("info ") + aId + QLatin1Char('|') + aFail + QLatin1Char('|') +
                        (aResult ? aResult->toText() : QStringLiteral("<none>"));
    }

    using IRecognitionWizardView::DoDatasourceConfigurationStarted;
    using IRecognitionWizardView::DoGetDatasourceSummary;
    using IRecognitionWizardView::DoTestScript;

    // The central object hands its commands over here. AFinishedWizardIsStoredWhereItBelongs later
    // calls FinishIntegration through mCommands, so that test relies on this having run during
    // sign-in.
    void SetCommands(IWizardCommands* aCommands) override { mCommands = aCommands; }

    IWizardCommands* mCommands = nullptr;
    QStringList mCalls;
    QStringList mAnswers;
    bool mOpen = false;
    // The lists the central object made the wizard with.
    const IDatasourceTypeList* mTypes = nullptr;
    // The mCreateWizard factory sets both pointers to the lists it is passed. Tests read mTypes
    // after SignedIn to check cloud permission and step frames.
    const IScriptCatalogue* mScripts = nullptr;
};

// Stands in for the screen-pop executer. Preparing a script copies the two field bags into it.
// Running a script records it in mRun and returns mResult, so nothing is opened.
class TRecordingExecuter : public IScreenpopExecuterPort {
public:
    void PrepareScriptRecord(TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                             const Settings& aRecognition, const Settings& aCall,
                             const TVoxidra2014CommunicationReplicatorDatasourceFieldArray&) override {
        // Copying the bags here lets tests read the call fields a test run used straight from
        // mRun[n].CallFields.
        aScript.RecognitionFields = aRecognition;
        aScript.CallFields = aCall;
    }
    QString ExecutePopup(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) override {
        // The stored copy holds the script exactly as it would have run, including a web address
        // the central object rewrote before running it.
        mRun.push_back(aScript);
        return mResult;
    }
    std::vector<TVoxidra2014CommunicationReplicatorScriptRecord> mRun;
    QString mResult;
};

// Stands in for the dialog that asks for call values before a test. It records which fields were
// offered and returns mAnswerOk, where false acts as Cancel.
class TRecordingCallFieldDialog : public ICallFieldValuesDialogPort {
public:
    bool Execute(TTestCallFieldValues& aValues, const TTestCallFieldChoice& aShown) override {
        // The dialog is gone after the test: what it saw is kept by the one who made it.
        if (mSeen)
            mSeen->push_back(aShown);
        // Only non-empty typed values overwrite aValues, so any field left empty keeps whatever
        // the dialog started with. With mTyped cleared, a run therefore uses the values saved by
        // an earlier run.
        if (mAnswerOk)
            for (int i = 0; i < eTestCallFieldCount; ++i)
                if (!mTyped[i].isEmpty())
                    aValues[i] = mTyped[i];
        return mAnswerOk;
    }
    // Points at the fixture's mDialogsSeen, which is set in the factory. A null pointer means
    // nothing is recorded.
    std::vector<TTestCallFieldChoice>* mSeen = nullptr;
    // This is indexed by TTestCallField from 0 to eTestCallFieldCount - 1.
    TTestCallFieldValues mTyped;
    bool mAnswerOk = true;
};

// Freed by the central object after its run: what it saw is kept by the fixture.
class TRecordingScriptWizard : public IScriptWizardPort {
public:
    // Both references are to fixture members, which outlive every script wizard the central object
    // makes and frees.
    TRecordingScriptWizard(QStringList& aCalls, bool& aTested)
        : mCalls(aCalls)
        , mTested(aTested) {}
    void ApplyStaticLanguage() override { mCalls << QStringLiteral("ApplyStaticLanguage"); }
    // Returns mOk; false stands for a cancelled wizard, after which nothing may be sent to the
    // cloud.
    bool CreateScript() override {
        mCalls << QStringLiteral("CreateScript");
        return mOk;
    }
    bool CreateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                      const Settings&) override {
        // The field count is recorded so a test can see which overload was called and with how
        // many fields.
        mCalls << QStringLiteral("CreateScript fields=") + QString::number(aFields.size());
        return mOk;
    }
    bool UpdateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray&, const Settings&,
                      const TVoxidra2014CommunicationReplicatorScriptRecord& aScript, bool) override {
        // mTested becomes true only if all four members inherited from the port convert to true
        // when UpdateScript runs. This shows that the central object wired them before editing.
        mCalls << QStringLiteral("UpdateScript ") + aScript.Name;
        // A test from inside the wizard reaches the central object.
        mTested = mTestScriptEvent && mTranslateEvent && mGetCurrentLanguageIdEvent && mScripts;
        return mOk;
    }
    // This fixed name lets tests find the wizard's result in the sent body and check where it was
    // placed among the existing scripts.
    TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const override {
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        script.Name = QStringLiteral("Made in the wizard");
        return script;
    }
    QStringList& mCalls;
    bool& mTested;
    bool mOk = true;
};

QByteArray SignInResult(uint16_t aPort, bool aIntegrationOne) {
    return R"({"SecurityToken":"tok-1","SecurityTokenExpirationTime":"2099-01-01 00:00:00","Email":"jan@example.com",)"
           R"("UserName":"Jan","UserGuid":"U1","TenantName":"Demo","TenantGuid":"T1","IntegrationOne":)" +
           QByteArray(aIntegrationOne ? "true" : "false") + R"(,"Host":"127.0.0.1:)" +
           QByteArray::number(aPort) + R"(/api","CorventHost":"https://127.0.0.1:)" +
           QByteArray::number(aPort) + R"(/log/","ApiSettings":"Region=eu"})";
}

// Holds R1 with scripts A and B, R9 with a type this program does not know, and a DefaultScripts
// record with D1 to D3. The unlinked-scripts case expects D1, D2, D3, W1, W2 in a PUT.
const QByteArray kListWithDefaultScripts =
    R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"CRM","DatasourceType":"hubspot simple",)"
    R"("Scripts":[{"Name":"A"},{"Name":"B"}]},{"ReplicatorId":"R9","ApplicationName":"Newer","DatasourceType":"FutureCRM"},)"
    R"({"ReplicatorId":"DefaultScripts","Scripts":[{"Name":"D1"},{"Name":"D2"},{"Name":"D3"}]}],)"
    R"("ServerTime":"2026-12-16 08:00:00"})";
// Has only R1, so unlinked scripts have no record to join, and storing them must create one with a
// POST.
const QByteArray kListWithoutDefaultScripts =
    R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"CRM","DatasourceType":"hubspot simple",)"
    R"("Scripts":[{"Name":"A"},{"Name":"B"}]}],"ServerTime":"2026-12-16 08:00:00"})";

// Each test builds a signed-in central object against the fake cloud, with every window replaced
// by a recorder. The cloud's handler reads mList and mIntegrationOne under mMutex, and SetList
// writes mList under the same lock.
class WizardServiceTest : public ::testing::Test {
protected:
    // HTTPS setup runs once for the whole suite, before any fake cloud starts.
    static void SetUpTestSuite() { InitHttps(); }

    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        // Each test starts from empty user folders inside its own temporary directory, so saved
        // values from one test do not reach the next.
        UseFreshUserFolders(mHome);
        ASSERT_TRUE(mCloud.Start());
        // Makes the fake cloud's certificate authority acceptable to the certificate check, so
        // HTTPS calls to the local server succeed.
        SetHttpsExtraCaFile(mCloud.CaFile());
        mCloud.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
            std::lock_guard lock(mMutex);
            // The handler answers by path only. The sign-in answer is built per request from the
            // current port and tenant flag.
            if (aRequest.mPath == "/signin/token") {
                aAnswer.mBody = SignInResult(mCloud.Port(), mIntegrationOne);
            } else if (aRequest.mPath == "/api/integration") {
                aAnswer.mBody = mList;
            } else if (aRequest.mPath == "/api/datasourcedata" || aRequest.mPath == "/api/datasourceinfo") {
                // The second argument is true only for the info path, so each preview kind is
                // checked against its own expected body. A body that does not match gets a 400
                // with the problem text.
                const QString problem =
                    FakeCloudPreviewBodyProblem(aRequest.mBody, aRequest.mPath == "/api/datasourceinfo");
                if (!problem.isEmpty()) {
                    aAnswer.mStatus = 400;
                    aAnswer.mBody = problem.toUtf8();
                } else {
                    aAnswer = mPreviewAnswer;
                }
            } else if (aRequest.mPath == "/api/triggerscript") {
                aAnswer = mTriggerAnswer;
            } else if (aRequest.mPath == "/api/AddHashToBrowserScriptUrl") {
                aAnswer.mContentType = "text/plain";
                // The signing service is imitated by echoing the decoded url query item with
                // "#signed" appended. A signed address is therefore the original address plus
                // "#signed".
                aAnswer.mBody = QUrlQuery(QString::fromUtf8(aRequest.mQuery))
                                    .queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded)
                                    .toUtf8() +
                                "#signed";
            } else {
                aAnswer.mBody = "{}";
            }
            // Returning true means every request gets an answer; paths not listed get "{}".
            return true;
        });
        mPreviewAnswer.mBody = FakeCloudPreviewAnswer();
        mTriggerAnswer.mBody = "{}";
    }

    // Creates a central object wired to the recorders, signs in with fixed credentials and expects
    // success. It then clears the recorded requests, so the sign-in and the first list fetch never
    // count in a test.
    std::unique_ptr<TVoxidraConfiguration2014> SignedIn() {
        TProgramSettings settings;
        settings.mSignInApiBase = mCloud.BaseUrl() + QStringLiteral("signin/");
        settings.mToolSocketPath = mHome.filePath(QStringLiteral("tool.sock"));
        // Nobody listens here: every pipe write fails.
        settings.mServiceSocketPath = mHome.filePath(QStringLiteral("nobody.sock"));
        settings.mBrowserScriptHost = QStringLiteral("scripts.voxidra.example");
        settings.mExporterPath = mExporterPath;
        TVoxidraConfiguration2014Environment environment;
        environment.mStartTimer = false;
        // A no-op sleep keeps any waiting inside the central object from slowing the tests.
        environment.mSleep = [](int) {};
        // Errors are collected instead of shown, so tests compare their exact texts.
        environment.mShowError = [this](const QString& aText) { mErrors << aText; };
        // A fixed local clock. The Start time the call-field test expects comes from here.
        environment.mNowLocal = [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5)); };
        // The returned unique_ptr hands the wizard to the caller, while mWizard keeps a raw
        // pointer for the tests. Each SignedIn replaces that pointer with the newest wizard.
        environment.mCreateWizard = [this](const IDatasourceTypeList& aTypes,
                                           const IScriptCatalogue& aScripts) {
            auto wizard = std::make_unique<TRecordingWizard>();
            wizard->mTypes = &aTypes;
            wizard->mScripts = &aScripts;
            mWizard = wizard.get();
            return wizard;
        };
        environment.mCreateScreenpopExecuter = [this] {
            auto executer = std::make_unique<TRecordingExecuter>();
            mExecuter = executer.get();
            return executer;
        };
        environment.mCreateCallFieldValuesDialog = [this] {
            // Each dialog is copy-constructed from mDialogTemplate. Changes to the template
            // therefore reach only dialogs made after them, which is why tests set it before
            // calling WizardFormTestScript.
            auto dialog = std::make_unique<TRecordingCallFieldDialog>(mDialogTemplate);
            dialog->mSeen = &mDialogsSeen;
            return dialog;
        };
        environment.mCreateScriptWizard = [this](QWidget*) {
            auto wizard = std::make_unique<TRecordingScriptWizard>(mScriptWizardCalls, mScriptWizardTested);
            // mOk is copied when the wizard is made, so mScriptWizardOk must be set before the
            // call that opens the script wizard.
            wizard->mOk = mScriptWizardOk;
            return wizard;
        };
        AddUnassignedParts(environment, settings);
        auto central = std::make_unique<TVoxidraConfiguration2014>(settings, environment);
        // Credentials are passed as name=value arguments, the form Start reads them in.
        central->Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=pw")});
        EXPECT_TRUE(central->IsSignedIn());
        // Clearing here leaves only the requests a test itself causes, though the session's own
        // list and log calls may still arrive later.
        mCloud.ClearRequests();
        return central;
    }

    // Matches the path exactly; the query string is kept apart in mQuery and is not compared.
    std::vector<TFakeCloudRequest> RequestsTo(const QByteArray& aPath) const {
        std::vector<TFakeCloudRequest> found;
        for (const auto& request : mCloud.Requests())
            if (request.mPath == aPath)
                found.push_back(request);
        return found;
    }

    // Answers arrive through the event loop.
    bool WaitForAnswers(qsizetype aCount) const {
        // mWizard must already exist, so this is called only after SignedIn. It waits until at
        // least aCount answers are recorded, then returns false on timeout.
        return WaitUntil([&] { return mWizard->mAnswers.size() >= aCount; });
    }

    // The lock matches the handler's, because the server may read mList while a test swaps it.
    void SetList(const QByteArray& aList) {
        std::lock_guard lock(mMutex);
        mList = aList;
    }

    QTemporaryDir mHome;
    TFakeCloudServer mCloud;
    std::mutex mMutex;
    // Read only when the sign-in answer is built, so changing it affects the next SignedIn.
    bool mIntegrationOne = true;
    QByteArray mList = kListWithDefaultScripts;
    TFakeCloudAnswer mPreviewAnswer;
    TFakeCloudAnswer mTriggerAnswer;
    QString mExporterPath;
    QStringList mErrors;
    TRecordingWizard* mWizard = nullptr;
    TRecordingExecuter* mExecuter = nullptr;
    // The template each new call-field dialog is copied from.
    TRecordingCallFieldDialog mDialogTemplate;
    std::vector<TTestCallFieldChoice> mDialogsSeen;
    bool mScriptWizardOk = true;
    QStringList mScriptWizardCalls;
    bool mScriptWizardTested = false;
};

TEST_F(WizardServiceTest, RequestsGoToTheCloudOnlyWhereTheTypeAndTenantAllowIt) {
    struct Case {
        const char* type;
        bool integrationOne;
        bool cloudSync;
        bool cloud;
    };
    // Cases are grouped by tenant flag. The same type can expect different routes under different
    // tenants.
    const Case cases[] = {
        // Live search is always looked up in the cloud, whatever the flag and the tenant.
        {"Forth LIVE", false, false, true},
        {"Sanday LIVE", true, false, true},
        // Cloud-capable: only when the tenant allows it and the integration uses it.
        {"hubspot simple", true, true, true},
        {"hubspot simple", true, false, false},
        {"hubspot simple", false, true, false},
        // Cloud only: always.
        {"Voze", false, false, true},
        // Local sources never.
        {"excel", true, true, false},
        {"dossiflow", true, true, false},
        {"SageCRM", true, true, false},
        // A type this version does not know is not sent to the cloud on a guess.
        {"FutureCRM", true, true, false},
    };
    // The central object signs in twice, because the tenant's IntegrationOne flag comes only from
    // the sign-in answer.
    for (const bool integrationOne : {false, true}) {
        mIntegrationOne = integrationOne;
        auto central = SignedIn();
        for (const Case& c : cases) {
            // Only cases for the current tenant flag run. The cloud-capable type with CloudSync
            // off, for example, is checked only under IntegrationOne true and expects no cloud
            // route.
            if (c.integrationOne != integrationOne)
                continue;
            EXPECT_EQ(central->IsCloudRoute(c.type, c.cloudSync), c.cloud)
                << c.type << " IntegrationOne=" << integrationOne << " CloudSync=" << c.cloudSync;
        }
        // The types the wizard reads carry the same rule without the flag.
        EXPECT_EQ(mWizard->mTypes->IsCloudMethodAllowed(QStringLiteral("hubspot simple")), integrationOne);
        // A local type is refused the cloud method whatever the tenant allows.
        EXPECT_FALSE(mWizard->mTypes->IsCloudMethodAllowed(QStringLiteral("excel")));
    }
}

TEST_F(WizardServiceTest, PreviewBodiesAreWhatTheCloudExpects) {
    auto central = SignedIn();
    // The slash in the key shows up as "k\/1" in every expected body, so the body writer escapes
    // '/'.
    const Settings key = {{QStringLiteral("ApiKey"), QStringLiteral("k/1")}};
    struct Case {
        std::function<void()> send;
        QByteArray path;
        QByteArray body;
    };
    // Optional members are left out when empty: a ReturnSize of 0, an empty type and an empty Info
    // each remove their member from the body.
    const Case cases[] = {
        {[&] {
             central->RequestDatasourceDataFromCloud(QStringLiteral("Voze"), QStringLiteral("1"), key, 50);
         },
         "/api/datasourcedata",
         R"({"TenantGuid":"T1","UserGuid":"U1","DatasourceType":"Voze","DatasourceSettings":{"ApiKey":"k\/1"},"ReturnSize":50})"},
        {[&] {
             central->RequestDatasourceDataFromCloud(QStringLiteral("Voze"), QStringLiteral("2"), key, 0);
         },
         "/api/datasourcedata",
         R"({"TenantGuid":"T1","UserGuid":"U1","DatasourceType":"Voze","DatasourceSettings":{"ApiKey":"k\/1"}})"},
        {[&] { central->RequestDatasourceDataFromCloud(QString(), QStringLiteral("3"), {}, 5); },
         "/api/datasourcedata",
         R"({"TenantGuid":"T1","UserGuid":"U1","DatasourceSettings":{},"ReturnSize":5})"},
        {[&] {
             central->RequestDatasourceInfoFromCloud(QStringLiteral("Voze"), QStringLiteral("4"), key,
                                                     QStringLiteral("Tables"));
         },
         "/api/datasourceinfo",
         R"({"TenantGuid":"T1","UserGuid":"U1","DatasourceType":"Voze","DatasourceSettings":{"ApiKey":"k\/1"},"Info":"Tables"})"},
        {[&] {
             central->RequestDatasourceInfoFromCloud(QStringLiteral("Voze"), QStringLiteral("5"), {},
                                                     QString());
         },
         "/api/datasourceinfo",
         R"({"TenantGuid":"T1","UserGuid":"U1","DatasourceType":"Voze","DatasourceSettings":{}})"},
    };
    // Each case clears the requests and answers, then waits for the wizard's answer before reading
    // what was sent. That way the request has surely reached the cloud.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        mCloud.ClearRequests();
        mWizard->mAnswers.clear();
        cases[i].send();
        ASSERT_TRUE(WaitForAnswers(1));
        const auto sent = RequestsTo(cases[i].path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].mBody, cases[i].body);
        // The bearer token is the SecurityToken from SignInResult.
        EXPECT_EQ(sent[0].Header("Authorization"), "Bearer tok-1");
        // The fake cloud took the body: the answer carries no failure.
        EXPECT_TRUE(mWizard->mAnswers[0].contains(QStringLiteral("||{")))
            << mWizard->mAnswers[0].toStdString();
    }
}

TEST_F(WizardServiceTest, CloudAnswersReachTheWizardAsTheyCame) {
    auto central = SignedIn();
    // A wizard request on the cloud route, answered with the preview.
    central->WizardFormDatasourceRequestData(QStringLiteral("Forth LIVE"), QStringLiteral("7"), {}, 50,
                                             false);
    ASSERT_TRUE(WaitForAnswers(1));
    // A success forwards the body exactly as the cloud sent it, with an empty failure.
    EXPECT_EQ(mWizard->mAnswers[0], QStringLiteral("data 7||") + QString::fromUtf8(FakeCloudPreviewAnswer()));

    // Not JSON: no result object, and no error either.
    mPreviewAnswer.mBody = "<html>busy</html>";
    central->WizardFormDatasourceRequestInfo(QStringLiteral("Forth LIVE"), QStringLiteral("8"), {},
                                             QStringLiteral("X"), false);
    ASSERT_TRUE(WaitForAnswers(2));
    // A body that is not JSON gives neither a result nor a failure text.
    EXPECT_EQ(mWizard->mAnswers[1], QStringLiteral("info 8||<none>"));

    // A failure: why in words, made from the failure as it came (never the client's text of a reason
    // phrase, " - " and the body), and no result.
    mPreviewAnswer.mStatus = 500;
    mPreviewAnswer.mBody = "{\"Exception\":\"Vendor down\"}";
    central->WizardFormDatasourceRequestData(QStringLiteral("Forth LIVE"), QStringLiteral("9"), {}, 50,
                                             false);
    ASSERT_TRUE(WaitForAnswers(3));
    // From a JSON failure body, only the Exception member becomes the reason.
    EXPECT_EQ(mWizard->mAnswers[2], QStringLiteral("data 9|Vendor down|<none>"));
    mPreviewAnswer.mStatus = 404;
    mPreviewAnswer.mContentType = "text/plain";
    mPreviewAnswer.mBody = "no such collection - ask the vendor";
    central->WizardFormDatasourceRequestInfo(QStringLiteral("Forth LIVE"), QStringLiteral("10"), {},
                                             QStringLiteral("X"), false);
    ASSERT_TRUE(WaitForAnswers(4));
    // A plain-text failure becomes the status's reason phrase, ": ", and the body. Here that is
    // "Not Found: ...".
    EXPECT_EQ(mWizard->mAnswers[3],
              QStringLiteral("info 10|Not Found: no such collection - ask the vendor|<none>"));
    // Exactly two info requests in this test went on the cloud route, ids 8 and 10.
    EXPECT_TRUE(RequestsTo("/api/datasourceinfo").size() == 2u);
}

TEST_F(WizardServiceTest, EveryUnsentLocalRequestIsAnsweredAsWhatItAsked) {
    auto central = SignedIn();
    // Two failures before the first answer is handled: both are answered, each with its own kind.
    central->WizardFormDatasourceRequestData(QStringLiteral("excel"), QStringLiteral("11"), {}, 50, true);
    central->WizardFormDatasourceRequestInfo(QStringLiteral("adodb"), QStringLiteral("12"), {},
                                             QStringLiteral("Tables"), true);
    // Both answers are queued rather than given inside the call that made the request.
    EXPECT_TRUE(mWizard->mAnswers.isEmpty()) << "answered after the request call has returned";
    ASSERT_TRUE(WaitForAnswers(2));
    // The extra pass lets any duplicate answer arrive before the list is compared, so a third
    // entry would show.
    QCoreApplication::processEvents();
    const QString reason = QStringLiteral("Failed to send message to the Caller Lookup Service");
    // One answer per request, in request order, each keeping its own kind and id, with the pipe
    // failure as its reason.
    EXPECT_EQ(mWizard->mAnswers,
              (QStringList{QStringLiteral("data 11|") + reason + QStringLiteral("|<none>"),
                           QStringLiteral("info 12|") + reason + QStringLiteral("|<none>")}));
    // The session's own requests (the list, the cloud log) may come and go meanwhile.
    EXPECT_TRUE(RequestsTo("/api/datasourcedata").empty() && RequestsTo("/api/datasourceinfo").empty())
        << "local requests never go to the cloud";
}

TEST_F(WizardServiceTest, SummariesAndPagesComeFromThePool) {
    auto central = SignedIn();
    // The summary comes from the pool of types, even for the type meaning no recognition.
    EXPECT_EQ(mWizard->DoGetDatasourceSummary(QStringLiteral("none"), {}),
              QStringLiteral("No recognition has been configured"));
    EXPECT_EQ(mWizard->DoGetDatasourceSummary(QStringLiteral("hubspot simple"), {}),
              QStringLiteral("Recognition from HubSpot"));
    // A type the pool does not know has no step frame; a null frame is what makes opening the
    // wizard refuse it.
    EXPECT_EQ(mWizard->mTypes->CreateWizardStepFrame(QStringLiteral("FutureCRM"), nullptr), nullptr);
}

TEST_F(WizardServiceTest, OpeningTheWizardPreparesItOnceAndRefusesTypesWithoutTheirPage) {
    auto central = SignedIn();
    central->ConfigurationFormOpenWizardFormRecognition(
        QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    // A new integration prepares the wizard once, then shows it.
    EXPECT_EQ(mWizard->mCalls, (QStringList{"CreateReplicator", "ShowModal"}));

    mWizard->mCalls.clear();
    central->ConfigurationFormOpenWizardFormRecognition(
        QStringLiteral("R1"), eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts);
    EXPECT_EQ(mWizard->mCalls, (QStringList{"UpdateReplicator R1", "ShowModal"}));

    // Already open: the error, the window to the front, and nothing prepared again.
    mWizard->mCalls.clear();
    // Acts as if the window were still open from an earlier call.
    mWizard->mOpen = true;
    central->ConfigurationFormOpenWizardFormRecognition(
        QStringLiteral("R1"), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_EQ(mWizard->mCalls, (QStringList{"BringToFront"}));
    EXPECT_EQ(mErrors, (QStringList{"The recognition wizard is already open"}));

    // A type of a newer version: its settings would be overwritten by another type's page.
    mWizard->mOpen = false;
    mWizard->mCalls.clear();
    mErrors.clear();
    // R9's type has no page here, so opening it fully shows one error and does not touch the
    // wizard.
    central->ConfigurationFormOpenWizardFormRecognition(
        QStringLiteral("R9"), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_TRUE(mWizard->mCalls.isEmpty());
    ASSERT_EQ(mErrors.size(), 1);
    EXPECT_EQ(mErrors[0], QStringLiteral("Unknown data source type \"FutureCRM\""));
    // Its scripts can still be changed: that never touches the data source.
    mErrors.clear();
    // A scripts-only open of R9 goes ahead, because it never shows the type's page.
    central->ConfigurationFormOpenWizardFormRecognition(
        QStringLiteral("R9"), eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts);
    EXPECT_EQ(mWizard->mCalls, (QStringList{"UpdateReplicator R9", "ShowModal"}));
    EXPECT_TRUE(mErrors.isEmpty());
}

TEST_F(WizardServiceTest, AFinishedWizardIsStoredWhereItBelongs) {
    struct Case {
        const char* name;
        QByteArray list;
        QString replicatorId;
        QString type;
        QByteArray method;
        QStringList scriptsSent;
    };
    const Case cases[] = {
        {"change", kListWithDefaultScripts, "R1", "hubspot simple", "PUT", {"W1", "W2"}},
        {"new integration", kListWithDefaultScripts, "", "hubspot simple", "POST", {"W1", "W2"}},
        // Scripts without recognition join the unlinked scripts.
        {"unlinked scripts", kListWithDefaultScripts, "", "none", "PUT", {"D1", "D2", "D3", "W1", "W2"}},
        {"first unlinked scripts", kListWithoutDefaultScripts, "", "none", "POST", {"W1", "W2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before signing in, so the list the central object loads is this case's.
        SetList(c.list);
        auto central = SignedIn();
        TVoxidra2014CommunicationCommandReplicatorInfoRecord record;
        InitCommandReplicatorInfoRecord(record);
        record.ReplicatorId = c.replicatorId;
        record.DatasourceType = c.type;
        record.Scripts.resize(2);
        record.Scripts[0].Name = QStringLiteral("W1");
        record.Scripts[1].Name = QStringLiteral("W2");
        // Goes the same way as a wizard finishing through its commands.
        mWizard->mCommands->FinishIntegration(record);
        std::vector<TFakeCloudRequest> changes;
        // GET requests are list reads, not changes. Only the one write counts.
        for (const auto& request : RequestsTo("/api/integration"))
            if (request.mMethod != "GET")
                changes.push_back(request);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].mMethod, c.method);
        const auto body = ParseJson(QString::fromUtf8(changes[0].mBody));
        ASSERT_TRUE(body);
        const TJsonValue* settings = body->member(u"IntegrationSettings");
        ASSERT_TRUE(settings);
        QStringList names;
        if (const TJsonValue* scripts = settings->member(u"Scripts"))
            for (const TJsonValue& script : scripts->items())
                names << (script.member(u"Name") ? script.member(u"Name")->text() : QString());
        EXPECT_EQ(names, c.scriptsSent);
        // Scripts without recognition are stored under the DefaultScripts record, whether that
        // record is created or updated.
        if (c.type == u"none") {
            EXPECT_EQ(settings->member(u"IntegrationGuid") ? settings->member(u"IntegrationGuid")->text()
                                                           : QString(),
                      QStringLiteral("DefaultScripts"));
        }
    }
}

TEST_F(WizardServiceTest, ScriptsOfTheConfigurationWindowGoThroughTheScriptWizard) {
    SetList(kListWithoutDefaultScripts);
    auto central = SignedIn();
    // Reads the recorded requests anew on each call, so every check sees what has been sent so
    // far.
    auto changes = [&] {
        std::vector<TFakeCloudRequest> found;
        for (const auto& request : RequestsTo("/api/integration"))
            if (request.mMethod != "GET")
                found.push_back(request);
        return found;
    };
    // A new unlinked script creates the integration that holds them.
    central->ConfigurationFormOpenWizardFormScript(QStringLiteral("DefaultScripts"), -1);
    EXPECT_EQ(mScriptWizardCalls, (QStringList{"ApplyStaticLanguage", "CreateScript"}));
    ASSERT_EQ(changes().size(), 1u);
    EXPECT_EQ(changes()[0].mMethod, "POST");

    // A new script of an integration is added after its own.
    mCloud.ClearRequests();
    // A new script for R1 keeps A and B first, so the body starts with A's record.
    central->ConfigurationFormOpenWizardFormScript(QStringLiteral("R1"), -1);
    ASSERT_EQ(changes().size(), 1u);
    EXPECT_EQ(changes()[0].mMethod, "PUT");
    EXPECT_TRUE(changes()[0].mBody.contains(R"([{"Name":"A")")) << changes()[0].mBody.toStdString();
    EXPECT_TRUE(changes()[0].mBody.contains(R"("Name":"Made in the wizard")"));

    // Editing replaces the script in its place; every event is wired on this path too.
    mCloud.ClearRequests();
    mScriptWizardCalls.clear();
    // Index 1 is script B. The wizard's result takes its place, after A, and B leaves the body.
    central->ConfigurationFormOpenWizardFormScript(QStringLiteral("R1"), 1);
    EXPECT_EQ(mScriptWizardCalls, (QStringList{"ApplyStaticLanguage", "UpdateScript B"}));
    EXPECT_TRUE(mScriptWizardTested);
    ASSERT_EQ(changes().size(), 1u);
    const QByteArray body = changes()[0].mBody;
    EXPECT_LT(body.indexOf(R"("Name":"A")"), body.indexOf(R"("Name":"Made in the wizard")"));
    EXPECT_FALSE(body.contains(R"("Name":"B")"));

    // Cancelled, or an index that is not there: nothing is sent.
    mCloud.ClearRequests();
    // A cancelled script wizard sends nothing.
    mScriptWizardOk = false;
    central->ConfigurationFormOpenWizardFormScript(QStringLiteral("R1"), 0);
    mScriptWizardOk = true;
    // R1 has scripts only at 0 and 1, so index 2 opens nothing and sends nothing.
    central->ConfigurationFormOpenWizardFormScript(QStringLiteral("R1"), 2);
    EXPECT_TRUE(changes().empty());
}

// A default script record of the given type, for tests to fill in only what they need.
TVoxidra2014CommunicationReplicatorScriptRecord
Script(TVoxidra2014CommunicationReplicatorScriptTypeEnum aType) {
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.ScriptType = aType;
    return script;
}

TEST_F(WizardServiceTest, ATestAsksOnlyTheCallFieldsTheScriptUses) {
    using E = TTestCallField;
    struct Case {
        const char* name;
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        std::vector<E> asked; // empty: no dialog at all
    };
    auto keystrokes = Script(eVoxidra2014CommunicationReplicatorScriptTypeFindApplication);
    // Only the #(...) token counts as a call field, and it is matched regardless of letter case.
    // The plain "Name" text in the first keystroke asks for nothing.
    keystrokes.KeyStrokes = {{0, 185, QStringLiteral("Name")}, {0, 193, QStringLiteral("#(caller NAME)")}};
    auto web = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    web.WebPage = QStringLiteral("https://crm.example/?ddi=#(Ddi number)");
    auto program = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication);
    program.ApplicationExePath = QStringLiteral("/usr/bin/crm");
    // Two tokens in the arguments ask for exactly those two fields.
    program.ApplicationArguments = QStringLiteral("--call #(CallRecordingId) --device #(Device name)");
    auto plain = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    // $(Name) is a recognition field, not a call field, so this script shows no dialog.
    plain.WebPage = QStringLiteral("https://crm.example/$(Name)");
    // All seven call fields; both macro kinds are expected to ask for every one.
    const std::vector<E> all = {eTestCallFieldCallerNumber,   eTestCallFieldCallerName,
                                eTestCallFieldDeviceNumber,   eTestCallFieldDeviceName,
                                eTestCallFieldDdiNumber,      eTestCallFieldDdiName,
                                eTestCallFieldCallRecordingId};
    const Case cases[] = {
        {"keystroke token in other letter case", keystrokes, {eTestCallFieldCallerName}},
        {"web page", web, {eTestCallFieldDdiNumber}},
        {"program arguments", program, {eTestCallFieldDeviceName, eTestCallFieldCallRecordingId}},
        {"local macro", Script(eVoxidra2014CommunicationReplicatorScriptTypeCSD), all},
        {"cloud macro", Script(eVoxidra2014CommunicationReplicatorScriptTypeServerCSD), all},
        {"no call field", plain, {}},
    };
    auto central = SignedIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mDialogsSeen.clear();
        // A test with no dialog still counts as passed.
        EXPECT_TRUE(central->WizardFormTestScript(c.script, {}));
        if (c.asked.empty()) {
            EXPECT_TRUE(mDialogsSeen.empty());
            continue;
        }
        ASSERT_EQ(mDialogsSeen.size(), 1u);
        // The dialog's choice must be true exactly for the fields the case asks and false for
        // every other.
        for (int i = 0; i < eTestCallFieldCount; ++i)
            EXPECT_EQ(mDialogsSeen[0][i], std::find(c.asked.begin(), c.asked.end(), i) != c.asked.end()) << i;
    }
}

TEST_F(WizardServiceTest, TheCallFieldValuesOfATestAreKeptButTheRecordingIdOnlyForTheRun) {
    auto central = SignedIn();
    auto script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.WebPage = QStringLiteral("https://crm.example/?n=#(Caller number)");

    // Cancel runs nothing.
    mDialogTemplate.mAnswerOk = false;
    // Cancelling reports a failed test, runs nothing and saves no values.
    EXPECT_FALSE(central->WizardFormTestScript(script, {}));
    EXPECT_TRUE(mExecuter->mRun.empty());
    EXPECT_FALSE(TRegistryKey::Open(QStringLiteral("Software\\Tavrin\\Caller Lookup Setup")) &&
                 TRegistryKey::Open(QStringLiteral("Software\\Tavrin\\Caller Lookup Setup"))
                     ->SubKeyExists(QStringLiteral("TestScriptValues")));

    mDialogTemplate.mAnswerOk = true;
    // Three fields are typed. The recording id is used for this run but must not be saved.
    mDialogTemplate.mTyped[eTestCallFieldCallerNumber] = QStringLiteral("0301112233");
    mDialogTemplate.mTyped[eTestCallFieldDdiName] = QStringLiteral("Sales");
    mDialogTemplate.mTyped[eTestCallFieldCallRecordingId] = QStringLiteral("rec-77");
    EXPECT_TRUE(central->WizardFormTestScript(script, {}));
    ASSERT_EQ(mExecuter->mRun.size(), 1u);
    const Settings& call = mExecuter->mRun[0].CallFields;
    auto value = [&](const Settings& aBag, const char* aName) {
        return VariantValueToText(GetIdentifierValue(aBag, QString::fromLatin1(aName), QString()));
    };
    EXPECT_EQ(value(call, "Caller number"), QStringLiteral("0301112233"));
    EXPECT_EQ(value(call, "CallRecordingId"), QStringLiteral("rec-77"));
    // Start time comes from the fixed clock of the environment.
    EXPECT_EQ(value(call, "Start time"), QStringLiteral("2026-12-16 09:30:05"));
    EXPECT_EQ(value(call, "Email"), QStringLiteral("jan@example.com"));
    // This is the ApiSettings member of the sign-in answer.
    EXPECT_EQ(value(call, "UserApiSettings"), QStringLiteral("Region=eu"));
    EXPECT_EQ(value(call, "UserGuid"), QStringLiteral("U1"));

    const auto key = TRegistryKey::Open(QStringLiteral("Software\\Tavrin\\Caller Lookup Setup"));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString(QStringLiteral("TestScriptValues/Number")), QStringLiteral("0301112233"));
    EXPECT_EQ(key->ReadString(QStringLiteral("TestScriptValues/DDIName")), QStringLiteral("Sales"));
    // The device was never typed here, yet it is saved. Values the dialog started with are stored
    // along with the typed ones.
    EXPECT_EQ(key->ReadString(QStringLiteral("TestScriptValues/Device")), QStringLiteral("100"));
    // Of the seven call fields, only the recording id is left out of the saved values.
    EXPECT_FALSE(key->ValueExists(QStringLiteral("TestScriptValues/CallRecordingId")));

    // The next run starts from the saved six, without the recording id: its first test, where the user
    // types nothing, runs with them.
    central.reset();
    auto next = SignedIn();
    // Nothing typed, so the dialog's starting values, loaded from the saved ones, are what the run
    // uses.
    mDialogTemplate.mTyped = {};
    EXPECT_TRUE(next->WizardFormTestScript(script, {}));
    ASSERT_EQ(mExecuter->mRun.size(), 1u);
    const Settings& fields = mExecuter->mRun[0].CallFields;
    EXPECT_EQ(value(fields, "Caller number"), QStringLiteral("0301112233"));
    EXPECT_EQ(value(fields, "Ddi name"), QStringLiteral("Sales"));
    EXPECT_EQ(value(fields, "CallRecordingId"), QString());
}

TEST_F(WizardServiceTest, ACloudMacroThatFailsIsAFailedTest) {
    auto central = SignedIn();
    auto macro = Script(eVoxidra2014CommunicationReplicatorScriptTypeServerCSD);
    macro.CSDFileName = QStringLiteral("crm.csd");
    macro.CSDParams = {{QStringLiteral("Mode"), QStringLiteral("fast")}};
    // The field's default test value must appear in the body sent to the cloud.
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray fields(1);
    fields[0].Identifier = QStringLiteral("name");
    fields[0].DefaultTestValue = QStringLiteral("Jan");
    struct Case {
        int status;
        QByteArray body;
        bool passed;
        const char* error;
    };
    // Why, in words, as every failed call says it: the service's JSON and a proxy's page were shown
    // as they came.
    const Case cases[] = {
        {200, "{}", true, nullptr},
        {500, "Macro stopped at line 3", false, "Macro stopped at line 3"},
        {500, R"({"Exception":"Macro not found"})", false, "Macro not found"},
        {502, "<html><body>Bad gateway</body></html>", false, "Bad Gateway"},
        {500, "", false, "Internal Server Error"},
        // Nothing said about why is still a failure.
        {418, "<html></html>", false, "Failed to execute script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        mErrors.clear();
        mCloud.ClearRequests();
        // Each case changes only the trigger answer. The request body is checked the same way
        // every time.
        mTriggerAnswer.mStatus = c.status;
        mTriggerAnswer.mBody = c.body;
        EXPECT_EQ(central->WizardFormTestScript(macro, fields), c.passed);
        // Success shows no error. A failure shows exactly one, worded as the case's error text.
        EXPECT_EQ(mErrors, c.error ? QStringList{QString::fromLatin1(c.error)} : QStringList());
        const auto sent = RequestsTo("/api/triggerscript");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].mBody.contains(R"("CSDFilename":"crm.csd")")) << sent[0].mBody.toStdString();
        EXPECT_TRUE(sent[0].mBody.contains(R"("Mode")"));
        EXPECT_TRUE(sent[0].mBody.contains(R"("jan@example.com")"));
        EXPECT_TRUE(sent[0].mBody.contains(R"("name")") && sent[0].mBody.contains(R"("Jan")"));
    }
    // A cloud macro is only sent, never handed to the local executer, whatever the answer.
    EXPECT_TRUE(mExecuter->mRun.empty()) << "a cloud macro never runs here";
}

TEST_F(WizardServiceTest, OnlyTheBrowserScriptSiteGetsTheSignedAddress) {
    auto central = SignedIn();
    struct Case {
        const char* address;
        bool signedAddress;
    };
    // Only https on the configured host or one of its subdomains, in any letter case, is signed.
    // Look-alike suffixes, the host in a query or path, and user info before another host are not.
    const Case cases[] = {
        {"https://scripts.voxidra.example/open?x=1", true},
        {"https://SCRIPTS.voxidra.example/open", true},
        {"https://eu.scripts.voxidra.example/open", true},
        {"https://scripts.voxidra.example.evil.example/", false},
        {"https://evil.example/?next=scripts.voxidra.example", false},
        {"https://evilscripts.voxidra.example/", false},
        {"http://scripts.voxidra.example/open", false},
        {"https://user@evil.example/scripts.voxidra.example", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        mCloud.ClearRequests();
        mExecuter->mRun.clear();
        auto script = Script(eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage);
        script.WebPage = QString::fromLatin1(c.address);
        EXPECT_TRUE(central->WizardFormTestScript(script, {}));
        ASSERT_EQ(mExecuter->mRun.size(), 1u);
        // Signing costs one call to the cloud; unsigned addresses make none.
        EXPECT_EQ(RequestsTo("/api/AddHashToBrowserScriptUrl").size(), c.signedAddress ? 1u : 0u);
        // The executer gets the signed address where one applies, and the address unchanged
        // otherwise.
        EXPECT_EQ(mExecuter->mRun[0].WebPage, c.signedAddress
                                                  ? QString::fromLatin1(c.address) + QStringLiteral("#signed")
                                                  : QString::fromLatin1(c.address));
    }
}

TEST_F(WizardServiceTest, ConfiguringTheOutlookTypeStartsTheExporter) {
    // The marker file gains one line each time the exporter script runs.
    const QString marker = mHome.filePath(QStringLiteral("exporter-started"));
    mExporterPath = mHome.filePath(QStringLiteral("Dossiflow"));
    {
        QFile exporter(mExporterPath);
        ASSERT_TRUE(exporter.open(QIODevice::WriteOnly));
        // A shell script that appends "started" to the marker stands in for the exporter.
        exporter.write("#!/bin/sh\necho started >> '" + QFile::encodeName(marker) + "'\n");
    }
    // Only the owner may run it, which is enough for the central object to start it.
    QFile::setPermissions(mExporterPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto central = SignedIn();

    // The local type comes first and must not start the exporter; only the second call may.
    mWizard->DoDatasourceConfigurationStarted(QStringLiteral("excel"));
    mWizard->DoDatasourceConfigurationStarted(QStringLiteral("dossiflow"));
    // The shell makes the file before it writes the line: wait for the whole line, not the file.
    auto written = [&] {
        QFile started(marker);
        return started.open(QIODevice::ReadOnly) ? started.readAll() : QByteArray();
    };
    ASSERT_TRUE(WaitUntil([&] { return written().endsWith('\n'); })) << "the exporter was not started";
    // A single line shows it was started once, by the second type only.
    EXPECT_EQ(written(), "started\n") << "once, for the Outlook type only";
    // Its autostart is not touched while only the wizard needs it.
    EXPECT_FALSE(QFile::exists(TXdgAutostart::FileFor(Brand().ProductHeader + QStringLiteral(" Dossiflow"))));
}

} // namespace
