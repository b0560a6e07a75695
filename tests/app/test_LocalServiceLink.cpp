// The central object's link to the local service, over real sockets with the fake service.

#include "EventLoopWait.h"
#include "ProgramParts.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_Voxidra2014LogForm.h"
#include "Unit_VoxidraConfiguration2014.h"

#include "FakeLocalService.h"
#include "Unit_FakeCloudDemoTenant.h"
#include "Unit_FakeCloudServer.h"
#include "Unit_FakeLocalServiceProtocol.h"

#include "FreshUserFolders.h"
#include "OdbcTestFolder.h"
#include "QtPrinters.h"

#include "branding/Unit_BrandingConfig.h"
#include "https/Unit_HttpsWithCertCheck.h"
#include "pipes/Unit_PipePartnerPolicy.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "settings/Unit_RegistryKey.h"
#include "winutil/Unit_DataProtection.h"
#include "zolt/Unit_ZOLTApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <unistd.h>

namespace {

// The test process stands in for the signed local service; anybody else is refused.
class TThisProcessOnly : public IPipePartnerPolicy {
public:
    QString CheckPartner(qint64 aProcessId, uid_t aUserId, const QString&) const override {
        return aProcessId == ::getpid() && aUserId == ::getuid() ? QString() : QStringLiteral("not the test");
    }
};

QString kSheetId() {
    return QStringLiteral("{D3E0D3E0-0002-4000-8000-000000000002}");
}

// The wizard, keeping the answers it is handed.
class TAnswerWizard : public TIdleRecognitionWizard {
public:
    void DatasourceRequestDataResponse(const QString& aId, const QString& aFail,
                                       const TJsonValue* aResult) override {
        mAnswers << QStringLiteral("data ") + aId + QLatin1Char('|') + aFail + QLatin1Char('|') +
                        (aResult ? aResult->toText() : QString());
    }
    void DatasourceRequestInfoResponse(const QString& aId, const QString& aFail,
                                       const TJsonValue* aResult) override {
        mAnswers << QStringLiteral("info ") + aId + QLatin1Char('|') + aFail + QLatin1Char('|') +
                        (aResult ? aResult->toText() : QString());
    }
    // A line of the wizard, or of one of its pages, which the wizard hands on as its own.
    void Log(const QString& aLine) { DoLog(aLine); }
    QStringList mAnswers;
};

// Runs nothing; hands the central object the lines a macro library logs while it runs.
class TLoggingScreenpopExecuter : public TDesktopFreeScreenpopExecuter {
public:
    void SetOnLog(std::function<void(const QString&)> aEvent) override { mLog = std::move(aEvent); }
    std::function<void(const QString&)> mLog;
};

class LocalServiceLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHttps(); }

    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        UseFreshUserFolders(mHome);
        TFakeCloudDemoTenant tenant;
        tenant.mStoreSettingsLocally = StoreSettingsLocally();
        InstallDemoTenant(mCloud, tenant);
        ASSERT_TRUE(mCloud.Start());
        SetHttpsExtraCaFile(mCloud.CaFile());
        mService.SetToolSocketPath(ToolSocket());
        ASSERT_TRUE(mService.Start());
    }

    void TearDown() override { mService.Stop(); }

    virtual bool StoreSettingsLocally() const { return false; }
    QString ToolSocket() const { return mHome.filePath(QStringLiteral("tizzo.sock")); }

    std::unique_ptr<TVoxidraConfiguration2014> SignedIn(bool aExpectIntroduction = true) {
        TProgramSettings settings;
        settings.mSignInApiBase = mCloud.BaseUrl() + QStringLiteral("signin/");
        if (!mDefaultSockets) {
            settings.mToolSocketPath = ToolSocket();
            settings.mServiceSocketPath = mService.SocketPath();
        }
        TVoxidraConfiguration2014Environment environment;
        environment.mStartTimer = false;
        environment.mSleep = [](int) {};
        environment.mCreateWizard = [this](const IDatasourceTypeList&, const IScriptCatalogue&) {
            auto wizard = std::make_unique<TAnswerWizard>();
            mWizard = wizard.get();
            return wizard;
        };
        environment.mPipePartnerPolicy = mPartnerPolicy;
        environment.mPipeMessageSizeLimit = mPipeMessageSizeLimit;
        environment.mCreateScreenpopExecuter = [this] {
            auto executer = std::make_unique<TLoggingScreenpopExecuter>();
            mExecuter = executer.get();
            return executer;
        };
        AddUnassignedParts(environment, settings);
        ProbeConfigurationWindow(environment, mWindow);
        auto central = std::make_unique<TVoxidraConfiguration2014>(settings, environment);
        central->ShowLogForm();
        const size_t before = mService.Received().size();
        mCentral = central.get();
        central->Start({QStringLiteral("username=demo@voxidra.example"), QStringLiteral("password=demo")});
        EXPECT_TRUE(central->IsSignedIn());
        // The service records a message after the writer has gone: let the introduction arrive first.
        if (aExpectIntroduction) {
            EXPECT_TRUE(mService.WaitForMessages(before + 1, 5000));
        }
        return central;
    }

    // The session key as the service learns it: from ExtraPass in the user's settings.
    QByteArray SessionKey() const {
        const auto key = TRegistryKey::Open(QStringLiteral("Software\\Tavrin\\Caller Lookup Setup"));
        if (!key)
            return {};
        const QString text = UnprotectTextWithEntropy(key->ReadString(QStringLiteral("ExtraPass")),
                                                      CRYPTPROTECT_LOCAL_MACHINE, FixedProtectionEntropy());
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }

    void SendToTool(const QString& aText, bool aEncipher, const QByteArray& aKey = {}) {
        const QString text = aEncipher ? ProtectTextWithEntropy(aText, CRYPTPROTECT_LOCAL_MACHINE,
                                                                aKey.isEmpty() ? SessionKey() : aKey)
                                       : aText;
        const size_t received = mCentral ? ReceivedLines(*mCentral) : 0;
        const auto result = TFakeLocalService::Write(ToolSocket(), TFakeLocalService::Utf16Le(text));
        ASSERT_TRUE(result.Connected);
        // The message reaches the central object through the main thread's event queue; one that is
        // refused never shows, so the wait has a limit.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 3000 && (!mCentral || ReceivedLines(*mCentral) == received))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    static size_t ReceivedLines(const TVoxidraConfiguration2014& aCentral) {
        return static_cast<size_t>(TrafficLog(aCentral).count(QLatin1String("[PIPE RX] ")));
    }

    QStringList Deciphered() const {
        QStringList texts;
        for (const auto& message : mService.Received())
            texts << (message.Deciphered.isEmpty() ? message.Text : message.Deciphered);
        return texts;
    }

    // The first deciphered message that contains all of aParts, waiting for it to arrive.
    QString WaitForMessageWith(const QStringList& aParts) const {
        QElapsedTimer waited;
        waited.start();
        do {
            for (const QString& text : Deciphered())
                if (std::all_of(aParts.begin(), aParts.end(),
                                [&](const QString& aPart) { return text.contains(aPart); }))
                    return text;
            QThread::msleep(10);
        } while (waited.elapsed() < 5000);
        return QString();
    }

    static QString TrafficLog(const TVoxidraConfiguration2014& aCentral) {
        const auto* memo = aCentral.LogForm()->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Logs"));
        return memo ? memo->toPlainText() : QString();
    }

    QTemporaryDir mHome;
    TFakeCloudServer mCloud;
    TFakeLocalService mService{mHome.filePath(QStringLiteral("zolt.sock"))};
    // The rule the central object is handed for both directions of the link; set before SignedIn.
    std::shared_ptr<const IPipePartnerPolicy> mPartnerPolicy = std::make_shared<TThisProcessOnly>();
    // The program is started without socket settings, as an installation starts it.
    bool mDefaultSockets = false;
    // What the tool's socket takes in one message; 0 for the transport's own limit. Set before SignedIn.
    qint64 mPipeMessageSizeLimit = 0;
    // The central object the test talks to, for waiting on its traffic log, and what its configuration
    // window reads.
    TVoxidraConfiguration2014* mCentral = nullptr;
    TConfigurationWindowProbe mWindow;
    TAnswerWizard* mWizard = nullptr;
    TLoggingScreenpopExecuter* mExecuter = nullptr;
};

TEST_F(LocalServiceLinkTest, SignInIntroducesTheToolAndAuthMeRepeatsIt) {
    auto central = SignedIn();
    ASSERT_TRUE(mService.WaitForMessages(1, 5000));
    const QString introduction = mService.Received().front().Text;
    EXPECT_TRUE(introduction.contains(QLatin1String("\"command\":\"extrapass\"")))
        << introduction.toStdString();
    EXPECT_TRUE(introduction.contains(QLatin1String("\"product\":\"Tavrin\"")));
    const QByteArray firstKey = SessionKey();
    EXPECT_EQ(firstKey.size(), 76);

    mService.ClearReceived();
    SendToTool(QStringLiteral("{\"Event\":\"authme\"}"), false);
    ASSERT_TRUE(mService.WaitForMessages(1, 5000));
    EXPECT_TRUE(mService.Received().front().Text.contains(QLatin1String("extrapass")));
    EXPECT_EQ(SessionKey(), firstKey) << "authme keeps the session's key";

    // The next session has a key of its own.
    central.reset();
    auto next = SignedIn();
    EXPECT_NE(SessionKey(), firstKey);
}

// "Sign out" in the configuration window reaches a listening service before the session ends, so the
// service stops synchronising for the user who left.
TEST_F(LocalServiceLinkTest, SigningOutTellsTheService) {
    TFakeLocalServiceProtocol conversation(mService, QStringLiteral("Tavrin"), ToolSocket());
    mService.SetOnMessage(
        [&](const TFakeLocalService::TReceived& aMessage) { conversation.Handle(aMessage); });
    auto central = SignedIn();
    // The service asks who is signed in once it knows the key; the tool tells it.
    ASSERT_TRUE(WaitUntil([&] { return conversation.SignedInUser() == u"demo@voxidra.example"; }));
    auto* window = mWindow.mView->Window();
    ASSERT_NE(window, nullptr);
    auto* signOut = window->findChild<TKeyPressPanel*>(QStringLiteral("mActionSignOut"));
    ASSERT_NE(signOut, nullptr);
    emit signOut->clicked();
    ASSERT_TRUE(WaitUntil([&] { return !central->IsSignedIn(); }));
    EXPECT_TRUE(WaitUntil([&] { return conversation.SignedInUser().isEmpty(); }))
        << "the service was not told: " << Deciphered().join(u'\n').toStdString();
    EXPECT_FALSE(WaitForMessageWith({QStringLiteral("\"Command\":\"SignOut\"")}).isEmpty());
}

TEST_F(LocalServiceLinkTest, MessagesBeforeStartAndAfterStopReachNoHandler) {
    TProgramSettings settings;
    settings.mSignInApiBase = mCloud.BaseUrl() + QStringLiteral("signin/");
    settings.mToolSocketPath = ToolSocket();
    settings.mServiceSocketPath = mService.SocketPath();
    TVoxidraConfiguration2014Environment environment;
    environment.mStartTimer = false;
    environment.mSleep = [](int) {};
    environment.mPipePartnerPolicy = mPartnerPolicy;
    AddUnassignedParts(environment, settings);
    auto central = std::make_unique<TVoxidraConfiguration2014>(settings, environment);
    central->ShowLogForm();
    mCentral = central.get();
    // Not started: an authme would make the tool introduce itself; it must go unheard.
    SendToTool(QStringLiteral("{\"Event\":\"authme\"}"), false);
    EXPECT_EQ(ReceivedLines(*central), 0u);
    EXPECT_TRUE(mService.Received().empty());

    central->Start({QStringLiteral("username=demo@voxidra.example"), QStringLiteral("password=demo")});
    ASSERT_TRUE(mService.WaitForMessages(1, 5000));
    central->Stop();
    mService.ClearReceived();
    const size_t before = ReceivedLines(*central);
    SendToTool(QStringLiteral("{\"Event\":\"authme\"}"), false);
    EXPECT_EQ(ReceivedLines(*central), before);
    EXPECT_FALSE(mService.WaitForMessages(1, 300));
}

TEST_F(LocalServiceLinkTest, EncipheredMessagesInBothDirections) {
    auto central = SignedIn();
    mService.SetSessionKey(SessionKey());
    mService.ClearReceived();

    SendToTool(QStringLiteral("{\"Event\":\"sendsignindata\"}"), true);
    ASSERT_TRUE(mService.WaitForMessages(1, 5000));
    const auto answer = mService.Received().front();
    EXPECT_TRUE(answer.Deciphered.contains(QLatin1String("\"Command\":\"SignIn\"")))
        << answer.Text.toStdString();
    EXPECT_TRUE(answer.Deciphered.contains(QLatin1String("demo@voxidra.example")));
    EXPECT_FALSE(answer.Text.contains(QLatin1String("SignIn"))) << "it travels enciphered";
    EXPECT_FALSE(TrafficLog(*central).contains(QLatin1String("\"demo\"")))
        << "no password in the traffic log";

    // Stray characters after the last brace are dropped before the codec reads it: the keep-alive
    // takes effect and leaves no error.
    ASSERT_TRUE(mWindow.mModel->ServiceSignedInAs().isEmpty());
    const size_t queued = central->CorventQueue().size();
    SendToTool(
        QStringLiteral("{\"Response\":\"KeepAliveEvent\",\"Result\":{\"Username\":\"u\",\"Tasks\":[]}}xx"),
        true);
    EXPECT_EQ(mWindow.mModel->ServiceSignedInAs(), QStringLiteral("u"));
    EXPECT_EQ(central->CorventQueue().size(), queued);
}

TEST_F(LocalServiceLinkTest, UndecipherableMessagesAreLoggedAndGoNoFurther) {
    auto central = SignedIn();
    const size_t queued = central->CorventQueue().size();
    const QByteArray wrongKey = QStringLiteral("{00000000-0000-0000-0000-000000000000}").toUtf8();
    struct Case {
        const char* mName;
        QString mText;
        bool mEncipher;
        QByteArray mKey;
    };
    const Case cases[] = {
        {"wrong key", QStringLiteral("{\"Event\":\"ShowLogs\"}"), true, wrongKey},
        {"authme with blanks", QStringLiteral("{ \"Event\":\"authme\" }"), false, {}},
        {"garbage", QStringLiteral("not base64 at all"), false, {}},
    };
    for (const auto& c : cases)
        SendToTool(c.mText, c.mEncipher, c.mKey);
    ASSERT_EQ(central->CorventQueue().size(), queued + 3);
    for (size_t i = queued; i < central->CorventQueue().size(); ++i)
        EXPECT_TRUE(central->CorventQueue()[i].Message.startsWith(
            QLatin1String("Empty decoded pipe message. OriginalMessage=")))
            << central->CorventQueue()[i].Message.toStdString();
}

// What the wizard, a page, a macro and the pipe link log goes to the service's log host: a password in
// any of their lines must not travel with it.
TEST_F(LocalServiceLinkTest, LinesForTheCloudLogAreQueuedWithoutTheirSecrets) {
    auto central = SignedIn();
    ASSERT_NE(mExecuter, nullptr);
    ASSERT_TRUE(mExecuter->mLog);
    const size_t queued = central->CorventQueue().size();
    struct Case {
        const char* mSource;
        std::function<void()> mLog;
        const char* mKept; // what stays readable of the line
    };
    const Case cases[] = {
        {"wizard",
         [&] {
             mWizard->Log(QStringLiteral(
                 R"(GetInfo request: {"DatasourceType":"Kinabase","Request":{"Secret":"wizard-s3cret"}})"));
         },
         "GetInfo request"},
        {"page",
         [&] {
             mWizard->Log(QStringLiteral("Sign-in of the page refused: Username=jan;Password=page-s3cret"));
         },
         "Sign-in of the page refused"},
        {"macro", [&] { mExecuter->mLog(QStringLiteral("CRM login as jan with password=macro-s3cret")); },
         "CRM login as jan"},
        {"pipe",
         [&] {
             SendToTool(QStringLiteral(R"({"Event":"NoSuchEvent","Params":{"Password":"pipe-s3cret"}})"),
                        true);
         },
         "Invalid Event/Response"},
    };
    for (const Case& c : cases)
        c.mLog();
    const auto& records = central->CorventQueue();
    ASSERT_GE(records.size(), queued + std::size(cases));
    QString sent;
    for (size_t i = queued; i < records.size(); ++i)
        sent += records[i].Message + QLatin1Char('\n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mSource);
        EXPECT_TRUE(sent.contains(QLatin1String(c.mKept))) << sent.toStdString();
        EXPECT_FALSE(sent.contains(QLatin1String(c.mSource) + QLatin1String("-s3cret")))
            << sent.toStdString();
    }
}

TEST_F(LocalServiceLinkTest, AMissingServiceFailsTheWriteWithTheTransportsText) {
    mService.Stop();
    auto central = SignedIn(false);
    EXPECT_TRUE(TrafficLog(*central).contains(QLatin1String("[PIPE TX FAILED E=")))
        << TrafficLog(*central).toStdString();
}

TEST_F(LocalServiceLinkTest, MessagesFromAnUncheckedPeerNeverReachTheCodec) {
    // The program's own rule: a signed running image. The test process is not signed, so the tool
    // does not introduce itself to it either.
    mPartnerPolicy = std::make_shared<TSignedPartnerPolicy>();
    auto central = SignedIn(false);
    SendToTool(QStringLiteral("{\"Event\":\"authme\"}"), false);
    EXPECT_FALSE(TrafficLog(*central).contains(QLatin1String("[PIPE RX] {\"Event\":\"authme\"}")));
}

// The rule handed to the central object is the one both directions apply, not one of the link's own:
// its refusal, in its own words, stops what the tool writes, and it is the rule asked about the sender
// of what the service writes, which then goes unheard.
TEST_F(LocalServiceLinkTest, TheHandedInPartnerRuleJudgesBothDirections) {
    class TRefuseEveryone : public IPipePartnerPolicy {
    public:
        QString CheckPartner(qint64, uid_t, const QString&) const override {
            ++mAsked;
            return QStringLiteral("refused by the test's rule");
        }
        mutable std::atomic<int> mAsked = 0;
    };
    auto rule = std::make_shared<TRefuseEveryone>();
    mPartnerPolicy = rule;
    auto central = SignedIn(false);
    EXPECT_TRUE(TrafficLog(*central).contains(
        QLatin1String("[PIPE TX FAILED E=Pipe error: refused by the test's rule")))
        << TrafficLog(*central).toStdString();
    EXPECT_FALSE(mService.WaitForMessages(1, 300)) << "the introduction reached the service";

    const int askedBefore = rule->mAsked;
    SendToTool(QStringLiteral("{\"Event\":\"authme\"}"), false);
    EXPECT_EQ(rule->mAsked, askedBefore + 1) << "the sender was not judged by the handed-in rule";
    EXPECT_FALSE(TrafficLog(*central).contains(QLatin1String("[PIPE RX] ")));
}

// The whole conversation with a service that speaks its side of the protocol.
TEST_F(LocalServiceLinkTest, TheServiceLearnsTheKeyAndTheToolFollowsItsReports) {
    TFakeLocalServiceProtocol conversation(mService, QStringLiteral("Tavrin"), ToolSocket());
    mService.SetOnMessage(
        [&](const TFakeLocalService::TReceived& aMessage) { conversation.Handle(aMessage); });
    auto central = SignedIn();
    // Introduced, the service asks who is signed in and gets the session's own credentials.
    ASSERT_TRUE(WaitUntil([&] { return conversation.SignedInUser() == u"demo@voxidra.example"; }));
    EXPECT_EQ(conversation.SessionKey(), SessionKey());
    ASSERT_TRUE(WaitUntil([&] { return mWindow.mModel->ServiceSignedInAs() == u"demo@voxidra.example"; }));

    ASSERT_TRUE(conversation.SendProgress(kSheetId(), QStringLiteral("Running"), 10, 5.0));
    ASSERT_TRUE(
        WaitUntil([&] { return mWindow.mModel->IntegrationProgress(kSheetId()).TaskStatus == u"Running"; }));
    // Progress of an integration the tenant no longer has is dropped with the next integration list.
    const QString gone = QStringLiteral("{D3E0D3E0-0009-4000-8000-00000000FFFF}");
    ASSERT_TRUE(conversation.SendProgress(gone, QStringLiteral("Running"), 1, 1.0));
    ASSERT_TRUE(
        WaitUntil([&] { return mWindow.mModel->IntegrationProgress(gone).TaskStatus == u"Running"; }));
    central->ConfigurationFormLumedraReset();
    EXPECT_TRUE(mWindow.mModel->IntegrationProgress(gone).TaskStatus.isEmpty());
    EXPECT_EQ(mWindow.mModel->IntegrationProgress(kSheetId()).TaskStatus, QStringLiteral("Running"));

    // A keep-alive keeps the progress of the tasks it lists and drops the others'.
    auto progressOfTheSheet = [&] { return mWindow.mModel->IntegrationProgress(kSheetId()).TaskStatus; };
    auto keepAlivesHandled = [&] { return TrafficLog(*central).count(QLatin1String("\"KeepAliveEvent\"")); };
    ASSERT_TRUE(conversation.SendKeepAlive({kSheetId()}));
    ASSERT_TRUE(WaitUntil([&] { return keepAlivesHandled() == 1; }));
    EXPECT_EQ(progressOfTheSheet(), QStringLiteral("Running"));
    ASSERT_TRUE(conversation.SendKeepAlive({}));
    ASSERT_TRUE(WaitUntil([&] { return keepAlivesHandled() == 2; }));
    EXPECT_TRUE(progressOfTheSheet().isEmpty()) << progressOfTheSheet().toStdString();

    central->LogForm()->hide();
    ASSERT_TRUE(conversation.SendShowLogs());
    EXPECT_TRUE(WaitUntil([&] { return central->LogForm()->isVisible(); }));
    EXPECT_TRUE(TrafficLog(*central).contains(QLatin1String("[PIPE RX] {\"Event\":\"ShowLogs\"}")));
}

// An installed program is started with no socket settings: it must meet the service where the service
// listens and listen where the service writes, by the names both are known by, in the user's runtime
// folder. The names are written out here, not taken from the program, so that a changed name shows.
TEST_F(LocalServiceLinkTest, WithoutSettingsTheSocketsAreTheKnownNamesInTheRuntimeFolder) {
    const QString folder = mHome.filePath(QStringLiteral("run")) + QStringLiteral("/Tavrin/");
    ASSERT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/Tavrin/"), folder);
    TFakeLocalService service(folder + QStringLiteral("ZOLT20151029"));
    const QString toolSocket = folder + QStringLiteral("Tizzo20151029");
    service.SetToolSocketPath(toolSocket);
    TFakeLocalServiceProtocol conversation(service, QStringLiteral("Tavrin"), toolSocket);
    service.SetOnMessage(
        [&](const TFakeLocalService::TReceived& aMessage) { conversation.Handle(aMessage); });
    // The service stops before the conversation it hands messages to is gone, also when a check fails.
    struct TStopFirst {
        TFakeLocalService& mService;
        ~TStopFirst() { mService.Stop(); }
    } stopFirst{service};
    ASSERT_TRUE(service.Start());
    mDefaultSockets = true;
    auto central = SignedIn(false);
    // The introduction reaches the service's socket; the service's question reaches the program's, whose
    // answer signs the user in at the service.
    ASSERT_TRUE(service.WaitForMessages(1, 5000));
    EXPECT_TRUE(service.Received().front().Text.contains(QLatin1String("\"command\":\"extrapass\"")));
    EXPECT_TRUE(WaitUntil([&] { return conversation.SignedInUser() == u"demo@voxidra.example"; }))
        << TrafficLog(*central).toStdString();
    EXPECT_TRUE(mService.Received().empty()) << "nothing goes to a socket the test named";
}

TEST_F(LocalServiceLinkTest, PreviewsOfLocalSourcesAreAnsweredByTheService) {
    TFakeLocalServiceProtocol conversation(mService, QStringLiteral("Tavrin"), ToolSocket());
    mService.SetOnMessage(
        [&](const TFakeLocalService::TReceived& aMessage) { conversation.Handle(aMessage); });
    auto central = SignedIn();
    ASSERT_TRUE(WaitUntil([&] { return !conversation.SessionKey().isEmpty(); }));
    const QString file = mHome.filePath(QStringLiteral("klanten.csv"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Name;Phone\r\nJan Jansen;+31201234567\r\n");
    }
    // A cloud-capable type without cloud synchronisation is read here too; the service reads the file
    // the settings name, and says so when it is not there.
    central->WizardFormDatasourceRequestData(QStringLiteral("csv/text file"), QStringLiteral("31"),
                                             {{QStringLiteral("filename"), file}}, 50, true);
    central->WizardFormDatasourceRequestInfo(QStringLiteral("Kinabase"), QStringLiteral("32"),
                                             {{QStringLiteral("AppID"), QStringLiteral("kinabase-app")},
                                              {QStringLiteral("Secret"), QStringLiteral("kinabase-secret")}},
                                             QStringLiteral("Collections"), false);
    central->WizardFormDatasourceRequestData(QStringLiteral("excel"), QStringLiteral("33"),
                                             {{QStringLiteral("File"), QStringLiteral("/data/klanten.xlsx")}},
                                             50, false);
    ASSERT_TRUE(WaitUntil([&] { return mWizard->mAnswers.size() == 3; }));
    mWizard->mAnswers.sort();
    EXPECT_EQ(
        mWizard->mAnswers[0],
        QStringLiteral("data 31||{\"DatasourceFields\":[{\"FieldLabel\":\"Name\",\"Identifier\":\"Name\","
                       "\"FieldType\":\"string\"},{\"FieldLabel\":\"Phone\",\"Identifier\":\"Phone\","
                       "\"FieldType\":\"string\"}],\"DatasourceRows\":[[\"Jan Jansen\",\"+31201234567\"]],"
                       "\"TotalRecords\":1}"));
    EXPECT_TRUE(mWizard->mAnswers[1].startsWith(QLatin1String("data 33|File not found: /data/klanten.xlsx")))
        << mWizard->mAnswers[1].toStdString();
    // The service's list comes back as the one member Result of the answer.
    EXPECT_EQ(mWizard->mAnswers[2],
              QStringLiteral(R"(info 32||{"Result":[{"Slug":"contacts","Caption":"Contacts","Count":2},)"
                             R"({"Slug":"companies","Caption":"Companies","Count":1}]})"));
    const QString asked =
        WaitForMessageWith({QStringLiteral("\"WizardGetData\""), QStringLiteral("\"Id\":\"31\"")});
    EXPECT_TRUE(asked.contains(QLatin1String("\"DatasourceType\":\"csv\\/text file\"")))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains(QLatin1String("\"ReturnSize\":50")));
}

// Connection strings the way the Data Link dialog and users write them, with passwords holding every
// character that ends a value somewhere; the traffic log shows no piece of any.
TEST_F(LocalServiceLinkTest, TheTrafficLogShowsNoPieceOfAnOdbcPassword) {
    struct Case {
        QString connection;
        QStringList pieces;
    };
    const Case cases[] = {
        {QStringLiteral("DSN=Contacts;UID=jan;PWD=correct horse battery"),
         {QStringLiteral("correct"), QStringLiteral("horse"), QStringLiteral("battery")}},
        {QStringLiteral("DSN=Contacts;PWD=tabfirst\ttabsecond;UID=jan"),
         {QStringLiteral("tabfirst"), QStringLiteral("tabsecond")}},
        {QStringLiteral("DSN=Contacts;PWD={semifirst;semisecond}"),
         {QStringLiteral("semifirst"), QStringLiteral("semisecond")}},
        {QStringLiteral("DSN=Contacts;PWD=commafirst,commasecond"),
         {QStringLiteral("commafirst"), QStringLiteral("commasecond")}},
        {QStringLiteral("DSN=Contacts;PWD=ampfirst&ampsecond"),
         {QStringLiteral("ampfirst"), QStringLiteral("ampsecond")}},
        {QStringLiteral("DSN=Contacts;PWD=quotefirst'quotesecond"),
         {QStringLiteral("quotefirst"), QStringLiteral("quotesecond")}},
        {QStringLiteral("DSN=Contacts;PWD={bracefirst}}bracesecond{bracethird}"),
         {QStringLiteral("bracefirst"), QStringLiteral("bracesecond"), QStringLiteral("bracethird")}},
        {QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DSN=Contacts;PWD=olefirst olesecond\""),
         {QStringLiteral("olefirst"), QStringLiteral("olesecond")}},
        {QStringLiteral(
             "Provider=MSDASQL.1;Extended Properties=\"DSN=Contacts;PWD={olbfirst;\"\"olbsecond\"\"}\""),
         {QStringLiteral("olbfirst"), QStringLiteral("olbsecond")}},
        {QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Jet OLEDB:Database Password=jetfirst jetsecond"),
         {QStringLiteral("jetfirst"), QStringLiteral("jetsecond")}},
    };
    auto central = SignedIn();
    int id = 60;
    for (const Case& c : cases) {
        const TVoxidra2014CommunicationIdentifierValueRecordArray settings = {
            {QStringLiteral("connectionstring"), c.connection}};
        // The table request (its settings under Params.Request) and the test query (under
        // Params.DatasourceSettings), through the real pipe lines into the real window.
        central->WizardFormDatasourceRequestInfo(QStringLiteral("adodb"), QString::number(++id), settings,
                                                 QStringLiteral("tables"), false);
        central->WizardFormDatasourceRequestData(QStringLiteral("adodb"), QString::number(++id), settings, 10,
                                                 false);
    }
    const QString last = QStringLiteral("\"Id\":\"%1\"").arg(id);
    ASSERT_TRUE(WaitUntil([&] { return TrafficLog(*central).contains(last); }))
        << TrafficLog(*central).toStdString();
    const QString log = TrafficLog(*central);
    EXPECT_EQ(log.count(QLatin1String("[PIPE TX] {\"Command\":\"WizardGetInfo\"")), std::size(cases));
    for (const Case& c : cases)
        for (const QString& piece : c.pieces)
            EXPECT_FALSE(log.contains(piece)) << piece.toStdString() << " of " << c.connection.toStdString();
}

TEST_F(LocalServiceLinkTest, AnOdbcDatabaseIsReadByTheServiceOverItsSocket) {
    ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady());
    // Made before the conversation, whose threads still read it while they finish.
    TFakeLocalSources sources;
    TFakeLocalServiceProtocol conversation(mService, QStringLiteral("Tavrin"), ToolSocket());
    conversation.SetLocalSources(&sources);
    mService.SetOnMessage(
        [&](const TFakeLocalService::TReceived& aMessage) { conversation.Handle(aMessage); });
    auto central = SignedIn();
    ASSERT_TRUE(WaitUntil([&] { return !conversation.SessionKey().isEmpty(); }));
    const TVoxidra2014CommunicationIdentifierValueRecordArray connection = {
        {QStringLiteral("connectionstring"), QStringLiteral("DSN=Contacts;PWD=unused")}};
    central->WizardFormDatasourceRequestInfo(QStringLiteral("adodb"), QStringLiteral("41"), connection,
                                             QStringLiteral("tables"), false);
    auto query = connection;
    query.push_back({QStringLiteral("query"), QStringLiteral("SELECT name FROM contacts\r\n")});
    central->WizardFormDatasourceRequestData(QStringLiteral("adodb"), QStringLiteral("42"), query, 10, false);
    ASSERT_TRUE(WaitUntil([&] { return mWizard->mAnswers.size() == 2; }));
    // Each request is answered on its own, so the answers may come in either order.
    mWizard->mAnswers.sort();
    EXPECT_EQ(mWizard->mAnswers[1],
              QStringLiteral(R"(info 41||{"DefaultDatabase":"","Schema":{"":["contacts","we;ird"]}})"));
    EXPECT_TRUE(mWizard->mAnswers[0].startsWith(QLatin1String("data 42||")))
        << mWizard->mAnswers[0].toStdString();
    EXPECT_TRUE(mWizard->mAnswers[0].endsWith(QLatin1String(R"("TotalRecords":3})")))
        << mWizard->mAnswers[0].toStdString();
    // The connection's password never reaches the traffic log.
    EXPECT_FALSE(TrafficLog(*central).contains(QLatin1String("unused")));
}

// The service serves each request apart: a query that never ends delays no other answer, and is cut
// off by its time-out.
TEST_F(LocalServiceLinkTest, AnEndlessQueryHoldsUpNoOtherRequestOfTheService) {
    ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady());
    TFakeLocalSources sources;
    sources.SetQueryTimeout(std::chrono::milliseconds(8000));
    TFakeLocalServiceProtocol conversation(mService, QStringLiteral("Tavrin"), ToolSocket());
    conversation.SetLocalSources(&sources);
    mService.SetOnMessage(
        [&](const TFakeLocalService::TReceived& aMessage) { conversation.Handle(aMessage); });
    auto central = SignedIn();
    ASSERT_TRUE(WaitUntil([&] { return !conversation.SessionKey().isEmpty(); }));
    TVoxidra2014CommunicationIdentifierValueRecordArray endless = {
        {QStringLiteral("connectionstring"), QStringLiteral("DSN=Contacts")},
        {QStringLiteral("query"),
         QStringLiteral(
             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT max(x) FROM n")}};
    central->WizardFormDatasourceRequestData(QStringLiteral("adodb"), QStringLiteral("51"), endless, 10,
                                             false);
    ASSERT_TRUE(WaitForMessageWith({QStringLiteral("\"Id\":\"51\"")}).size());
    auto quick = endless;
    quick[1].Value = QStringLiteral("SELECT name FROM contacts");
    central->WizardFormDatasourceRequestData(QStringLiteral("adodb"), QStringLiteral("52"), quick, 10, false);
    ASSERT_TRUE(WaitUntil([&] { return !mWizard->mAnswers.isEmpty(); }));
    EXPECT_TRUE(mWizard->mAnswers[0].startsWith(QLatin1String("data 52||")))
        << mWizard->mAnswers[0].toStdString();
    ASSERT_TRUE(WaitUntil([&] { return mWizard->mAnswers.size() == 2; }));
    EXPECT_TRUE(mWizard->mAnswers[1].startsWith(
        QLatin1String("data 51|The query did not finish within 8000 ms and was cancelled|")))
        << mWizard->mAnswers[1].toStdString();
}

// The service's answer to a preview of large values was over what the tool's socket takes in one
// message: the socket refused it unread and the request waited for ever. It now ends with the reason
// at once, and the next request is answered as usual. The limit is lowered to keep the files small.
TEST_F(LocalServiceLinkTest, ARequestWhoseAnswerIsRefusedForItsSizeEndsWithTheReason) {
    mPipeMessageSizeLimit = 64 * 1024;
    TFakeLocalServiceProtocol conversation(mService, QStringLiteral("Tavrin"), ToolSocket());
    mService.SetOnMessage(
        [&](const TFakeLocalService::TReceived& aMessage) { conversation.Handle(aMessage); });
    auto central = SignedIn();
    ASSERT_TRUE(WaitUntil([&] { return !conversation.SessionKey().isEmpty(); }));
    const QString large = mHome.filePath(QStringLiteral("notes.csv"));
    const QString small = mHome.filePath(QStringLiteral("klanten.csv"));
    {
        QFile out(large);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Name;Notes\r\n");
        for (int row = 0; row < 50; ++row)
            out.write("Jan " + QByteArray::number(row) + ';' + QByteArray(1000, 'n') + "\r\n");
        QFile other(small);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("Name;Phone\r\nJan Jansen;+31201234567\r\n");
    }
    central->WizardFormDatasourceRequestData(QStringLiteral("csv/text file"), QStringLiteral("71"),
                                             {{QStringLiteral("filename"), large}}, 50, false);
    ASSERT_TRUE(WaitUntil([&] { return mWizard->mAnswers.size() == 1; }));
    EXPECT_EQ(mWizard->mAnswers[0],
              QStringLiteral("data 71|The answer of the Caller Lookup Service was too large to receive (more "
                             "than 64 KiB)|"));
    EXPECT_TRUE(
        TrafficLog(*central).contains(QLatin1String("[PIPE RX FAILED E=a message over 64 KiB was refused")))
        << TrafficLog(*central).toStdString();
    central->WizardFormDatasourceRequestData(QStringLiteral("csv/text file"), QStringLiteral("72"),
                                             {{QStringLiteral("filename"), small}}, 50, false);
    ASSERT_TRUE(WaitUntil([&] { return mWizard->mAnswers.size() == 2; }));
    EXPECT_TRUE(mWizard->mAnswers[1].startsWith(QLatin1String("data 72||{\"DatasourceFields\"")))
        << mWizard->mAnswers[1].toStdString();
}

// A service that takes a request and never answers left the page waiting: each request now ends when
// two minutes have passed (the one-second tick, driven here by hand) with the reason, and an answer
// that comes in time is handed on as it came and ends the wait.
TEST_F(LocalServiceLinkTest, ARequestTheServiceDoesNotAnswerEndsAfterTwoMinutesWithTheReason) {
    // The service reads every message and answers none.
    auto central = SignedIn();
    const size_t before = mService.Received().size();
    central->WizardFormDatasourceRequestData(QStringLiteral("csv/text file"), QStringLiteral("81"),
                                             {{QStringLiteral("filename"), QStringLiteral("/data/a.csv")}},
                                             50, false);
    central->WizardFormDatasourceRequestInfo(QStringLiteral("adodb"), QStringLiteral("82"),
                                             {{QStringLiteral("connectionstring"), QStringLiteral("DSN=x")}},
                                             QStringLiteral("tables"), false);
    ASSERT_TRUE(mService.WaitForMessages(before + 2, 5000));
    for (int second = 0; second < 100; ++second)
        central->SecondTimerTimer();
    central->WizardFormDatasourceRequestData(QStringLiteral("csv/text file"), QStringLiteral("83"),
                                             {{QStringLiteral("filename"), QStringLiteral("/data/b.csv")}},
                                             50, false);
    ASSERT_TRUE(mService.WaitForMessages(before + 3, 5000));
    for (int second = 100; second < 119; ++second)
        central->SecondTimerTimer();
    QCoreApplication::processEvents();
    EXPECT_TRUE(mWizard->mAnswers.isEmpty()) << mWizard->mAnswers.join(u'\n').toStdString();
    central->SecondTimerTimer();
    const QString reason = QStringLiteral("The Caller Lookup Service did not answer within 120 seconds");
    EXPECT_EQ(mWizard->mAnswers, (QStringList{QStringLiteral("data 81|") + reason + u'|',
                                              QStringLiteral("info 82|") + reason + u'|'}));

    // 83 has waited 20 seconds; its answer comes, and no second end follows.
    SendToTool(QStringLiteral(R"({"Response":"WizardGetDataResponse","Id":"83","Error":"File not found"})"),
               true);
    ASSERT_EQ(mWizard->mAnswers.size(), 3);
    EXPECT_EQ(mWizard->mAnswers[2], QStringLiteral("data 83|File not found|"));
    for (int second = 0; second < 200; ++second)
        central->SecondTimerTimer();
    QCoreApplication::processEvents();
    EXPECT_EQ(mWizard->mAnswers.size(), 3) << mWizard->mAnswers.join(u'\n').toStdString();
}

// A tenant that keeps data source settings on this computer: the real settings go to the local service.
class LocalSettingsTest : public LocalServiceLinkTest {
protected:
    bool StoreSettingsLocally() const override { return true; }
};

TEST_F(LocalSettingsTest, CreateSendsTheRealSettingsLocallyAndDeleteSendsAnEmptyBag) {
    auto central = SignedIn();
    mService.SetSessionKey(SessionKey());
    mService.ClearReceived();

    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    command.ApplicationName = QStringLiteral("Local sheet");
    command.DatasourceType = QStringLiteral("excel");
    command.DatasourceSettings = {{QStringLiteral("FileName"), QStringLiteral("/home/u/sheet.xlsx")},
                                  {QStringLiteral("Password"), QStringLiteral("p4ss")}};
    central->CreateIntegration(command);
    const auto posts = [&] {
        std::vector<TFakeCloudRequest> found;
        for (const auto& request : mCloud.Requests())
            if (request.mPath == "/api/integration" && request.mMethod == "POST")
                found.push_back(request);
        return found;
    }();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(posts[0].mBody.contains(R"("DatasourceSettings":{"Source":"Local"})"));
    EXPECT_FALSE(posts[0].mBody.contains("p4ss"));

    QString newId;
    for (const auto& record : mWindow.mModel->Integrations())
        if (record.ApplicationName == u"Local sheet")
            newId = record.ReplicatorId;
    ASSERT_FALSE(newId.isEmpty());
    const QString local = WaitForMessageWith({QStringLiteral("SetDatasourceSettingsLocal"), newId});
    ASSERT_FALSE(local.isEmpty());
    EXPECT_TRUE(local.contains(QLatin1String("sheet.xlsx")));
    EXPECT_TRUE(VariantValueToText(
                    GetIdentifierValue(central->GetReplicatorInfoRecord(newId).DatasourceSettings,
                                       QStringLiteral("FileName"), QString())) == u"/home/u/sheet.xlsx")
        << "the list shows the settings the local service keeps";

    // A partial update carries the placeholder too.
    mCloud.ClearRequests();
    central->EnableIntegration(newId, false);
    bool putSeen = false;
    for (const auto& request : mCloud.Requests())
        if (request.mMethod == "PUT") {
            putSeen = true;
            EXPECT_TRUE(request.mBody.contains(R"("DatasourceSettings":{"Source":"Local"})"))
                << request.mBody.toStdString();
        }
    EXPECT_TRUE(putSeen);

    mService.ClearReceived();
    central->DeleteIntegration(newId);
    const QString cleared = WaitForMessageWith(
        {QStringLiteral("SetDatasourceSettingsLocal"), newId, QStringLiteral("\"DatasourceSettings\":\"\"")});
    EXPECT_FALSE(cleared.isEmpty()) << Deciphered().join(u'\n').toStdString();
}

} // namespace
