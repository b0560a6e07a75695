#include "Unit_VoxidraConfiguration2014.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"
#include "Unit_VoxidraConfiguration2014SplashForm.h"

#include "Unit_FakeCloudServer.h"

#include "branding/Unit_BrandingConfig.h"
#include "https/Unit_HttpsWithCertCheck.h"
#include "settings/Unit_RegistryKey.h"
#include "winutil/Unit_DataProtection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include "FreshUserFolders.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The configuration window as the central object sees it, recording what it is told.
class TFakeConfigurationView : public IConfigurationView {
public:
    void Initialize() override { mCalls << QStringLiteral("Initialize"); }
    void StateSignedIn() override {
        mCalls << QStringLiteral("StateSignedIn");
        mShown = true;
    }
    void StateSignedOut() override {
        mCalls << QStringLiteral("StateSignedOut");
        mShown = false;
    }
    void ZOLTStartGracePeriod() override { mCalls << QStringLiteral("ZOLTStartGracePeriod"); }
    void LanguageChanged() override {}
    void SecondTick() override {}
    void RepaintOpenClient() override {}
    void RepaintReplicators() override { mCalls << QStringLiteral("RepaintReplicators"); }
    void LumedraStateChanged() override {}
    void IntegrationStateChanged(const QString&) override {}
    void ZOLTMessageReceived() override { ++mZOLTMessages; }
    void ZOLTStateChanged() override { mCalls << QStringLiteral("ZOLTStateChanged"); }
    QString SelectedReplicatorId() const override { return mSelectedId; }
    int SelectedScriptIndex() const override { return mSelectedScript; }
    void SelectReplicator(const QString& aId, int aScriptIndex) override {
        mSelectedId = aId;
        mSelectedScript = aScriptIndex;
        mCalls << QStringLiteral("SelectReplicator ") + aId + QLatin1Char(' ') +
                      QString::number(aScriptIndex);
    }
    void ReplicatorSynchronizationMessage(const QString& aId, const QString& aMessage) override {
        mCalls << QStringLiteral("SyncMessage ") + aId + QLatin1Char(' ') + aMessage;
    }
    bool IsShown() const override { return mShown; }
    void Hide() override { mShown = false; }
    void BringToFront() override {}
    void RequestSignOut() { FireSignOutRequested(); }

    QStringList mCalls;
    bool mShown = false;
    QString mSelectedId;
    int mSelectedScript = -1;
    int mZOLTMessages = 0;
};

const QByteArray kSignInResult =
    R"({"SecurityToken":"tok-123","SecurityTokenExpirationTime":"2099-01-01 00:00:00","Email":"jan@example.com",)"
    R"("UserName":"Jan","UserGuid":"U1","TenantName":"Demo","TenantGuid":"T1","Host":"127.0.0.1:PORT/api",)"
    R"("CorventHost":"https://127.0.0.1:PORT/log/","SessionCookie":"cookie-9","ApiSettings":"StoreDatasourceSettingsLocal=True"})";

TFakeCloudAnswer Answer(int aStatus, const QByteArray& aBody) {
    TFakeCloudAnswer answer;
    answer.mStatus = aStatus;
    answer.mBody = aBody;
    return answer;
}

const QByteArray kList =
    R"({"InfoRecords":[{"ReplicatorId":"R2","ApplicationName":"Zeta"},)"
    R"({"ReplicatorId":"R1","ApplicationName":"alpha"}],"ServerTime":"2026-12-16 08:00:00"})";

class CentralObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHttps(); }

    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        UseFreshUserFolders(mHome);
        ASSERT_TRUE(mCloud.Start());
        SetHttpsExtraCaFile(mCloud.CaFile());
        mCloud.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
            if (aRequest.mPath == "/signin/token") {
                aAnswer = mTokenAnswer;
                aAnswer.mBody.replace("PORT", QByteArray::number(mCloud.Port()));
                return true;
            }
            if (aRequest.mPath == "/api/datasourcedata" || aRequest.mPath == "/api/datasourceinfo" ||
                aRequest.mPath == "/signin/products" || aRequest.mPath == "/api/triggerscript" ||
                aRequest.mPath == "/api/checkscheduler" ||
                aRequest.mPath == "/api/AddHashToBrowserScriptUrl") {
                aAnswer = mOtherAnswer;
                return true;
            }
            if (aRequest.mPath == "/api/integration") {
                if (aRequest.mMethod == "GET" && mAsyncListAnswer && aRequest.mQuery.contains("nolog=1")) {
                    aAnswer = *mAsyncListAnswer;
                } else if (aRequest.mMethod == "GET") {
                    aAnswer = mListAnswers.size() > 1 ? mListAnswers.front() : mListAnswers.back();
                    if (mListAnswers.size() > 1)
                        mListAnswers.erase(mListAnswers.begin());
                } else {
                    aAnswer = mChangeAnswer;
                }
                return true;
            }
            return false;
        });
        mTokenAnswer.mBody = kSignInResult;
        mListAnswers = {Answer(200, kList)};
        mChangeAnswer.mBody = kList;
    }

    // A signed-in central object whose list holds kList.
    std::unique_ptr<TVoxidraConfiguration2014> SignedIn() {
        auto central = MakeCentral();
        central->Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=pw")});
        EXPECT_TRUE(central->IsSignedIn());
        mCloud.ClearRequests();
        return central;
    }

    std::unique_ptr<TVoxidraConfiguration2014> MakeCentral() {
        TProgramSettings settings;
        settings.mSignInApiBase = mCloud.BaseUrl() + QStringLiteral("signin/");
        settings.mToolSocketPath = mHome.filePath(QStringLiteral("tool.sock"));
        settings.mServiceSocketPath = mHome.filePath(QStringLiteral("service.sock"));
        TVoxidraConfiguration2014Environment environment;
        environment.mStartTimer = false;
        environment.mSleep = [this](int aMs) { mSlept += aMs; };
        environment.mShowError = [this](const QString& aText) { mErrors << aText; };
        environment.mCreateWizard = [this]() -> std::unique_ptr<IRecognitionWizardView> {
            return mWizardFactory ? mWizardFactory() : nullptr;
        };
        environment.mCreateConfigurationView = [this] {
            auto view = std::make_unique<TFakeConfigurationView>();
            mView = view.get();
            return view;
        };
        return std::make_unique<TVoxidraConfiguration2014>(settings, environment);
    }

    std::vector<TFakeCloudRequest> RequestsTo(const QByteArray& aPath) const {
        std::vector<TFakeCloudRequest> found;
        for (const auto& request : mCloud.Requests())
            if (request.mPath == aPath)
                found.push_back(request);
        return found;
    }

    // The asynchronous clients answer on their own time.
    std::vector<TFakeCloudRequest> WaitForRequestsTo(const QByteArray& aPath) const {
        QElapsedTimer waited;
        waited.start();
        while (RequestsTo(aPath).empty() && waited.elapsed() < 5000)
            QThread::msleep(10);
        return RequestsTo(aPath);
    }

    QTemporaryDir mHome;
    TFakeCloudServer mCloud;
    TFakeCloudAnswer mTokenAnswer;
    std::vector<TFakeCloudAnswer> mListAnswers;       // in turn; the last one repeats
    std::optional<TFakeCloudAnswer> mAsyncListAnswer; // for the periodic requests, when set
    TFakeCloudAnswer mChangeAnswer;
    TFakeCloudAnswer mOtherAnswer = Answer(200, "https://x/#hash");
    TFakeConfigurationView* mView = nullptr;
    int mSlept = 0;
    QStringList mErrors;
    std::function<std::unique_ptr<IRecognitionWizardView>()> mWizardFactory;
};

TEST_F(CentralObjectTest, SignInFromTheCommandLineKeepsTheSessionAndListsIntegrations) {
    const auto probe = THttpsWithCertCheck::GetNoAuth(mCloud.BaseUrl() + QStringLiteral("echo"),
                                                      QStringLiteral("application/json"), 2000);
    ASSERT_EQ(probe.ResponseStatus, eHttpsWithCertCheckResponseStatusSuccess)
        << probe.ResponseBody.toStdString();
    auto central = MakeCentral();
    central->Start({QStringLiteral("-username=jan@example.com"), QStringLiteral("password=pw")});

    ASSERT_TRUE(central->IsSignedIn()) << central->LoginForm()->StateText().toStdString();
    const auto tokens = RequestsTo("/signin/token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].mMethod, "POST");
    EXPECT_EQ(tokens[0].Header("Authorization"), "Basic " + QByteArray("jan@example.com:pw").toBase64());
    EXPECT_TRUE(tokens[0].mBody.contains(R"("ApplicationType":"CallerLookupSetup")"));
    EXPECT_TRUE(tokens[0].mBody.contains(R"("ProductName":"Tavrin")"));

    const auto lists = RequestsTo("/api/integration");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].mQuery, "userguid=U1&tenantguid=T1");
    EXPECT_EQ(lists[0].Header("Authorization"), "Bearer tok-123");

    EXPECT_EQ(central->SignInResult().TenantGuid, QStringLiteral("T1"));
    EXPECT_TRUE(central->StoreDatasourceSettingsLocal());
    ASSERT_EQ(central->ReplicatorList().size(), 2u);
    EXPECT_EQ(central->ReplicatorList()[0].ApplicationName, QStringLiteral("alpha")) << "sorted by name";
    EXPECT_TRUE(mView->mShown);
    EXPECT_FALSE(central->LoginForm()->isVisible());
    EXPECT_FALSE(central->SplashForm()->isVisible());
    EXPECT_EQ(central->SecondsUntilRequestReplicatorProgress(), 15);

    TSignInStore store(Brand().Product);
    EXPECT_EQ(store.LoadSessionCookie(), QStringLiteral("cookie-9"));
    const auto key = TRegistryKey::Open(store.KeyPath());
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->ReadString(QStringLiteral("ExtraPass")).isEmpty());
    EXPECT_FALSE(key->ValueExists(QStringLiteral("Password"))) << "a command-line sign-in saves nothing";
}

TEST_F(CentralObjectTest, TheCloudLogNeverCarriesTheTokenOrTheCookie) {
    auto central = MakeCentral();
    central->Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=pw")});
    ASSERT_TRUE(central->IsSignedIn());
    // The sign-in flushed its own line; the list request left one more.
    central->Stop();
    const auto posts = WaitForRequestsTo("/log/bulklog");
    ASSERT_FALSE(posts.empty());
    QByteArray all;
    for (const auto& post : posts) {
        EXPECT_EQ(post.Header("Authorization"), "Bearer tok-123");
        all += post.mBody;
    }
    EXPECT_TRUE(all.contains("gettoken response: ")) << all.toStdString();
    EXPECT_FALSE(all.contains("tok-123"));
    EXPECT_FALSE(all.contains("cookie-9"));
    EXPECT_TRUE(all.contains("[OS]"));
}

TEST_F(CentralObjectTest, FailedSignInsShowWhyInTheSignInWindow) {
    struct Case {
        const char* mName;
        TFakeCloudAnswer mAnswer;
        const char* mExpected;
    };
    TFakeCloudAnswer refused;
    refused.mStatus = 401;
    refused.mBody = R"({"Exception":"Invalid user name or password"})";
    TFakeCloudAnswer slow;
    slow.mBody = kSignInResult;
    slow.mDelayMs = 2600;
    TFakeCloudAnswer empty;
    empty.mBody = R"({"Email":"jan@example.com"})";
    TFakeCloudAnswer broken;
    broken.mStatus = 500;
    broken.mBody = "";
    const Case cases[] = {
        {"refused", refused, "Invalid user name or password"},
        {"timeout", slow, "Timeout"},
        {"no token", empty, "Unable to sign in"},
        {"server error", broken, "ProtocolError"},
    };
    for (const auto& c : cases) {
        mTokenAnswer = c.mAnswer;
        auto central = MakeCentral();
        central->Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=wrong")});
        // Nothing is stored: the window comes back with the server's reason.
        EXPECT_FALSE(central->IsSignedIn()) << c.mName;
        EXPECT_EQ(central->LoginForm()->StateText(), QString::fromLatin1(c.mExpected)) << c.mName;
        EXPECT_TRUE(central->LoginForm()->isVisible()) << c.mName;
        EXPECT_FALSE(central->SplashForm()->isVisible()) << c.mName;
        EXPECT_FALSE(mView->mShown) << c.mName;
        const auto stored = TSignInStore(Brand().Product).LoadStoredSignInData();
        EXPECT_TRUE(!stored || stored->mPassword.isEmpty()) << c.mName;
        EXPECT_TRUE(RequestsTo("/api/integration").empty()) << c.mName;
        mCloud.ClearRequests();
    }
}

TEST_F(CentralObjectTest, StartChoosesItsCredentials) {
    struct Case {
        const char* mName;
        QStringList mArguments;
        bool mLegacy;
        std::optional<TStoredSignInData> mStored;
        const char* mUsername;
        bool mSignsIn;
    };
    const Case cases[] = {
        {"both switches",
         {QStringLiteral("-username=cli@example.com"), QStringLiteral("-password=pw")},
         false,
         std::nullopt,
         "cli@example.com",
         true},
        {"only a user name",
         {QStringLiteral("/USERNAME=cli@example.com")},
         false,
         TStoredSignInData{false, QStringLiteral("stored@example.com"), QString()},
         "stored@example.com",
         false},
        {"legacy key", {}, true, std::nullopt, "legacy@example.com", true},
        {"stored, remember me",
         {},
         false,
         TStoredSignInData{true, QStringLiteral("stored@example.com"), QStringLiteral("pw")},
         "stored@example.com",
         true},
        {"stored, no remember me",
         {},
         false,
         TStoredSignInData{false, QStringLiteral("stored@example.com"), QStringLiteral("pw")},
         "stored@example.com",
         false},
        {"nothing stored", {}, false, std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        TRegistryKey::DeleteKey(TSignInStore(Brand().Product).KeyPath());
        TSignInStore store(Brand().Product);
        if (c.mStored)
            store.SaveStoredSignInData(*c.mStored);
        if (c.mLegacy) {
            auto legacy = TRegistryKey::Create(TSignInStore::LegacyKeyPath());
            legacy->WriteString(QStringLiteral("Username"), QStringLiteral("legacy@example.com"));
            legacy->WriteString(QStringLiteral("Password"), ProtectTextFixedEntropy(QStringLiteral("pw")));
        }
        auto central = MakeCentral();
        central->Start(c.mArguments);
        EXPECT_EQ(central->LoginForm()->Username(), QString::fromLatin1(c.mUsername)) << c.mName;
        EXPECT_EQ(central->IsSignedIn(), c.mSignsIn) << c.mName;
        EXPECT_EQ(central->LoginForm()->isVisible(), !c.mSignsIn) << c.mName;
        EXPECT_FALSE(TRegistryKey::KeyExists(TSignInStore::LegacyKeyPath())) << c.mName;
    }
}

TEST_F(CentralObjectTest, SignOutForgetsThePasswordButKeepsTheUserName) {
    TSignInStore(Brand().Product)
        .SaveStoredSignInData({true, QStringLiteral("jan@example.com"), QStringLiteral("pw")});
    auto central = MakeCentral();
    central->Start({});
    ASSERT_TRUE(central->IsSignedIn());
    mView->RequestSignOut();
    QCoreApplication::processEvents(); // the request is handled after the click, as a queued call
    EXPECT_FALSE(central->IsSignedIn());
    EXPECT_FALSE(mView->mShown);
    EXPECT_TRUE(central->LoginForm()->isVisible());
    EXPECT_EQ(central->SecondsUntilRequestReplicatorList(), -1);
    const auto stored = TSignInStore(Brand().Product).LoadStoredSignInData();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->mRememberMe);
    EXPECT_EQ(stored->mUsername, QStringLiteral("jan@example.com"));
    EXPECT_TRUE(stored->mPassword.isEmpty());
}

TEST_F(CentralObjectTest, SignInFromTheWindowSavesWhatTheUserChose) {
    auto central = MakeCentral();
    central->Start({});
    ASSERT_FALSE(central->IsSignedIn());
    central->LoginForm()->SetUsername(QStringLiteral("jan@example.com"));
    central->LoginForm()->SetPassword(QStringLiteral("pw"));
    central->LoginForm()->SetRememberMe(false);
    auto* button = central->LoginForm()->findChild<QPushButton*>(QStringLiteral("Button_SignIn"));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(central->IsSignedIn());
    const auto stored = TSignInStore(Brand().Product).LoadStoredSignInData();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->mRememberMe);
    EXPECT_EQ(stored->mUsername, QStringLiteral("jan@example.com"));
    EXPECT_TRUE(stored->mPassword.isEmpty());
}

TEST_F(CentralObjectTest, CountdownsFireOnTheTickAfterTheyReachZero) {
    auto central = MakeCentral();
    central->Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=pw")});
    ASSERT_TRUE(central->IsSignedIn());
    mCloud.ClearRequests();
    // The list countdown starts at 30: the periodic request goes out on the 31st tick.
    for (int tick = 1; tick <= 30; ++tick)
        central->SecondTimerTimer();
    EXPECT_TRUE(RequestsTo("/api/integration").empty());
    central->SecondTimerTimer();
    const auto lists = WaitForRequestsTo("/api/integration");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].mQuery, "userguid=U1&tenantguid=T1&nolog=1");
}

TEST_F(CentralObjectTest, ListsAreSortedByNameIgnoringCaseAndChangesRebuildTheMenu) {
    mListAnswers = {Answer(200, R"({"InfoRecords":[{"ReplicatorId":"B","ApplicationName":"beta"},)"
                                R"({"ReplicatorId":"A","ApplicationName":"Alpha"}]})")};
    auto central = SignedIn();
    ASSERT_EQ(central->ReplicatorList().size(), 2u);
    EXPECT_EQ(central->ReplicatorList()[0].ApplicationName, QStringLiteral("Alpha"));
    EXPECT_EQ(central->ReplicatorList()[1].ApplicationName, QStringLiteral("beta"));
    EXPECT_TRUE(mView->mCalls.contains(QStringLiteral("RepaintReplicators")));

    // The same list again only repaints the selected page.
    mView->mCalls.clear();
    central->ConfigurationFormLumedraReset();
    EXPECT_FALSE(mView->mCalls.contains(QStringLiteral("RepaintReplicators")))
        << mView->mCalls.join(u',').toStdString();
    EXPECT_TRUE(mView->mCalls.contains(QStringLiteral("SelectReplicator  -1")));
}

TEST_F(CentralObjectTest, EqualNamesKeepTheOrderOfThePairwiseExchangeSort) {
    mListAnswers = {Answer(
        200, QStringLiteral(u"{\"InfoRecords\":[{\"ReplicatorId\":\"S1\",\"ApplicationName\":\"same\"},"
                            u"{\"ReplicatorId\":\"B\",\"ApplicationName\":\"beta\"},"
                            u"{\"ReplicatorId\":\"S2\",\"ApplicationName\":\"Same\"},"
                            u"{\"ReplicatorId\":\"A\",\"ApplicationName\":\"Alpha\"},"
                            u"{\"ReplicatorId\":\"E\",\"ApplicationName\":\"\u00c9clair\"},"
                            u"{\"ReplicatorId\":\"S3\",\"ApplicationName\":\"same\"}]}")
                 .toUtf8())};
    auto central = SignedIn();
    QStringList order;
    for (const auto& record : central->ReplicatorList())
        order << record.ReplicatorId;
    // A stable sort would give S1 before S2; only A to Z are lowered, so the accented name comes last.
    EXPECT_EQ(order, (QStringList{"A", "B", "S2", "S1", "S3", "E"}));
}

TEST_F(CentralObjectTest, CreatingWithLocalSettingsSendsOnlyThePlaceholderToTheCloud) {
    auto central = SignedIn(); // the sign-in result keeps data source settings locally
    mChangeAnswer.mBody =
        R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"alpha"},)"
        R"({"ReplicatorId":"R2","ApplicationName":"Zeta"},{"ReplicatorId":"N1","ApplicationName":"New"}]})";
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    command.ApplicationName = QStringLiteral("New");
    command.DatasourceType = QStringLiteral("hubspot");
    command.DatasourceSettings = {{QStringLiteral("ApiKey"), QStringLiteral("secret-key")}};
    central->CreateIntegration(command);

    const auto posts = RequestsTo("/api/integration");
    // The scheduler check of an integration that synchronises locally goes to the local service.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].mMethod, "POST");
    EXPECT_TRUE(posts[0].mBody.contains(R"("DatasourceSettings":{"Source":"Local"})"))
        << posts[0].mBody.toStdString();
    EXPECT_FALSE(posts[0].mBody.contains("secret-key"));
    EXPECT_EQ(mView->mSelectedId, QStringLiteral("N1"));
    EXPECT_EQ(mSlept, 250);
    for (const auto& record : central->CorventQueue())
        EXPECT_FALSE(record.Message.contains(QLatin1String("DatasourceSettings")))
            << record.Message.toStdString();
}

TEST_F(CentralObjectTest, TheNewIntegrationIsFoundAlsoWhenTheCountStaysTheSame) {
    auto central = SignedIn();
    // Another computer deleted R2 meanwhile: two before, two after, and one of them is new.
    mChangeAnswer.mBody = R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"alpha"},)"
                          R"({"ReplicatorId":"N1","ApplicationName":"New"}]})";
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    command.ApplicationName = QStringLiteral("New");
    central->CreateIntegration(command);
    EXPECT_EQ(mView->mSelectedId, QStringLiteral("N1"));

    // An answer without a new id selects nothing new and asks for no scheduler check.
    mSlept = 0;
    central->CreateIntegration(command);
    EXPECT_EQ(mSlept, 0);
}

// The wizard as the central object sees it, recording the answers it gets.
class TRecordingWizard : public TMinimalRecognitionWizard {
public:
    void DatasourceRequestDataResponse(const QString& aId, const QString& aFail,
                                       const TJsonValue* aResult) override {
        mAnswers << QStringLiteral("data ") + aId + QLatin1Char(' ') + aFail + QLatin1Char(' ') +
                        (aResult ? aResult->toText() : QStringLiteral("<none>"));
    }
    void DatasourceRequestInfoResponse(const QString& aId, const QString& aFail,
                                       const TJsonValue* aResult) override {
        mAnswers << QStringLiteral("info ") + aId + QLatin1Char(' ') + aFail + QLatin1Char(' ') +
                        (aResult ? aResult->toText() : QStringLiteral("<none>"));
    }
    QStringList mAnswers;
};

TEST_F(CentralObjectTest, PreviewsThroughTheCloudReachTheWizardWithTheirRequestIds) {
    TRecordingWizard* wizard = nullptr;
    mWizardFactory = [&] {
        auto made = std::make_unique<TRecordingWizard>();
        wizard = made.get();
        return made;
    };
    mOtherAnswer = Answer(200, R"({"Fields":["Name"]})");
    auto central = SignedIn();
    const TVoxidra2014CommunicationIdentifierValueRecordArray settings = {
        {QStringLiteral("ApiKey"), QStringLiteral("k")}};
    central->RequestDatasourceDataFromCloud(QStringLiteral("hubspot"), QStringLiteral("REQ-1"), settings, 0);
    central->RequestDatasourceInfoFromCloud(QStringLiteral("hubspot"), QStringLiteral("REQ-2"), settings,
                                            QStringLiteral("Tables"));
    QElapsedTimer waited;
    waited.start();
    while (wizard->mAnswers.size() < 2 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(wizard->mAnswers,
              (QStringList{R"(data REQ-1  {"Fields":["Name"]})", R"(info REQ-2  {"Fields":["Name"]})"}));
    const auto data = RequestsTo("/api/datasourcedata");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(
        data[0].mBody,
        R"({"TenantGuid":"T1","UserGuid":"U1","DatasourceType":"hubspot","DatasourceSettings":{"ApiKey":"k"}})")
        << "no ReturnSize for a count of 0";
    const auto info = RequestsTo("/api/datasourceinfo");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_TRUE(info[0].mBody.endsWith(R"("DatasourceSettings":{"ApiKey":"k"},"Info":"Tables"})"))
        << info[0].mBody.toStdString();
}

TEST_F(CentralObjectTest, TheProductCheckAsksTheSignInApi) {
    mOtherAnswer = Answer(200, R"({"Product":"Tavrin","CurrentVersion":"2014.2"})");
    auto central = SignedIn();
    EXPECT_EQ(central->GetProductVersion().CurrentVersion, QStringLiteral("2014.2"));
    const auto products = RequestsTo("/signin/products");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].mQuery, "product=Tavrin&application=CallerLookupSetup");
    EXPECT_EQ(products[0].Header("Authorization"), "Bearer tok-123");
}

TEST_F(CentralObjectTest, TestCallFieldsStartAsDefaultsAndSavedValuesReplaceSix) {
    auto text = [](const TVoxidra2014CommunicationIdentifierValueRecordArray& aBag, const char* aName) {
        return VariantValueToText(
            GetIdentifierValue(aBag, QString::fromLatin1(aName), QStringLiteral("<none>")));
    };
    {
        auto central = MakeCentral();
        const auto& fields = central->TestScriptCallFields();
        ASSERT_EQ(fields.size(), 8u);
        EXPECT_EQ(text(fields, "Caller number"), QStringLiteral("0123456789"));
        EXPECT_EQ(text(fields, "Ddi name"), QStringLiteral("Support"));
        EXPECT_EQ(text(fields, "Application name"), QString());
    }
    {
        auto key = TRegistryKey::Create(TSignInStore(Brand().Product).KeyPath());
        key->WriteString(QStringLiteral("TestScriptValues/Number"), QStringLiteral("0201234567"));
        key->WriteString(QStringLiteral("TestScriptValues/DDI"), QStringLiteral("300"));
    }
    auto central = MakeCentral();
    const auto& fields = central->TestScriptCallFields();
    EXPECT_EQ(text(fields, "Caller number"), QStringLiteral("0201234567"));
    EXPECT_EQ(text(fields, "Ddi number"), QStringLiteral("300"));
    EXPECT_EQ(text(fields, "Device number"), QString()) << "a missing saved value reads as empty";
    EXPECT_EQ(text(fields, "Start time").size(), 19);
}

TEST_F(CentralObjectTest, UpdatesSendThePartsUpdateKinds) {
    auto central = SignedIn();
    TVoxidra2014CommunicationCommandReplicatorInfoRecord rename;
    rename.ReplicatorId = QStringLiteral("R1");
    rename.ApplicationName = QStringLiteral("renamed");
    rename.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateReplicatorName;
    central->UpdateReplicator(rename, true);
    auto puts = RequestsTo("/api/integration");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].mMethod, "PUT");
    EXPECT_TRUE(puts[0].mBody.contains(R"("UpdateType":"ApplicationName")")) << puts[0].mBody.toStdString();

    // A script that already has the asked state sends nothing.
    mCloud.ClearRequests();
    central->EnableScript(QStringLiteral("R1"), 0, true);
    EXPECT_TRUE(RequestsTo("/api/integration").empty());
}

TEST_F(CentralObjectTest, ARefusedSynchronizeShowsTheServersTextOnThePage) {
    auto central = SignedIn();
    mChangeAnswer = Answer(400, R"({"Exception":"x"})");
    central->SynchronizeIntegration(QStringLiteral("R1"));
    EXPECT_TRUE(mView->mCalls.contains(
        QStringLiteral(R"(SyncMessage R1 {"Exception":"x"} (Status=ProtocolError, Code=Bad Request))")))
        << mView->mCalls.join(u'|').toStdString();
    ASSERT_FALSE(central->CorventQueue().empty());
    EXPECT_TRUE(
        central->CorventQueue().back().Message.contains(QLatin1String("; Error={\"Exception\":\"x\"}")) ||
        central->CorventQueue().back().Message.contains(
            QLatin1String("; Error={\"Exception\":\"x\"} (Status=ProtocolError")))
        << central->CorventQueue().back().Message.toStdString();

    mChangeAnswer = Answer(200, kList);
    central->DeleteIntegration(QStringLiteral("R1"));
    EXPECT_TRUE(mView->mSelectedId.isEmpty()) << "deleting leaves no selection";
    const auto deletes = RequestsTo("/api/integration");
    ASSERT_FALSE(deletes.empty());
    EXPECT_EQ(deletes.back().mQuery, "userguid=U1&tenantguid=T1&integrationguid=R1");
}

TEST_F(CentralObjectTest, ThreeFailedPeriodicListsInARowEmptyTheList) {
    auto central = SignedIn();
    ASSERT_EQ(central->ReplicatorList().size(), 2u);
    mListAnswers = {Answer(500, "")};
    auto runUntilListRequest = [&](size_t aCount) {
        for (int tick = 0; tick < 40 && RequestsTo("/api/integration").size() < aCount; ++tick)
            central->SecondTimerTimer();
        WaitForRequestsTo("/api/integration");
        // Let the answer come back to the main thread.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 300)
            QCoreApplication::processEvents();
    };
    runUntilListRequest(1);
    runUntilListRequest(2);
    EXPECT_EQ(central->ReplicatorList().size(), 2u) << "two failures keep the list";
    runUntilListRequest(3);
    QElapsedTimer answered;
    answered.start();
    while (!central->ReplicatorList().empty() && answered.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(central->ReplicatorList().empty()) << "the third empties it";
    EXPECT_EQ(central->LumedraState(), eLumedraStateNotOk);
}

TEST_F(CentralObjectTest, ATokenCloseToItsEndIsRefreshedAndAFailedRefreshSignsOut) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    mTokenAnswer.mBody =
        QByteArray(kSignInResult)
            .replace("2099-01-01 00:00:00",
                     now.addSecs(250).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8());
    auto central = SignedIn();
    TFakeCloudAnswer refused;
    refused.mStatus = 401;
    refused.mBody = R"({"Exception":"expired"})";
    mTokenAnswer = refused;
    for (int tick = 0; tick < 19; ++tick)
        central->SecondTimerTimer();
    EXPECT_TRUE(RequestsTo("/signin/token").empty());
    central->SecondTimerTimer();
    EXPECT_EQ(RequestsTo("/signin/token").size(), 1u) << "the 20th tick checks the token";
    // 250 s left: still signed in after the failed refresh; at 50 s left the next check signs out.
    EXPECT_TRUE(central->IsSignedIn());
}

// The user used to land in the sign-in window without a word about why.
TEST_F(CentralObjectTest, AnExpiredSessionSaysWhyTheSignInWindowIsBack) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    mTokenAnswer.mBody =
        QByteArray(kSignInResult)
            .replace("2099-01-01 00:00:00",
                     now.addSecs(50).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8());
    auto central = SignedIn();
    mTokenAnswer = Answer(401, R"({"Exception":"expired"})");
    for (int tick = 0; tick < 20; ++tick)
        central->SecondTimerTimer();
    ASSERT_FALSE(central->IsSignedIn()) << "under 60 s left after a failed refresh";
    EXPECT_EQ(central->LoginForm()->StateText(), QStringLiteral("Your session has expired, please sign in again"));
    EXPECT_TRUE(central->LoginForm()->isVisible());

    // A sign-out the user asked for needs no explanation.
    central.reset();
    mTokenAnswer = Answer(200, kSignInResult);
    auto other = SignedIn();
    mView->RequestSignOut();
    QCoreApplication::processEvents();
    ASSERT_FALSE(other->IsSignedIn());
    EXPECT_FALSE(other->LoginForm()->StateText().contains(QLatin1String("expired")));
}

TEST_F(CentralObjectTest, EveryCallGoesOutWithItsMethodAddressAndBearer) {
    mTokenAnswer.mBody =
        QByteArray(kSignInResult)
            .replace(R"("ApiSettings":"StoreDatasourceSettingsLocal=True")", R"("ApiSettings":"")");
    mListAnswers = {
        Answer(200, R"({"InfoRecords":[{"ReplicatorId":"C1","ApplicationName":"Cloud","CloudSync":true,)"
                    R"("Enabled":true,"DatasourceSettings":{"ApiKey":"k"}}]})")};
    mChangeAnswer = mListAnswers.back();
    auto central = SignedIn();
    struct Case {
        const char* mName;
        std::function<void()> mCall;
        QByteArray mMethod;
        QByteArray mPath;
        QByteArray mQuery;
        const char* mBodyPart;
    };
    TVoxidra2014CommunicationCommandTriggerScriptRecord trigger;
    trigger.CSDFilename = QStringLiteral("crm.csd");
    const Case cases[] = {
        {"list", [&] { central->ConfigurationFormLumedraReset(); }, "GET", "/api/integration",
         "userguid=U1&tenantguid=T1", nullptr},
        {"enable", [&] { central->EnableIntegration(QStringLiteral("C1"), false); }, "PUT",
         "/api/integration", "", R"("UpdateType":"Enabled")"},
        {"synchronize", [&] { central->SynchronizeIntegration(QStringLiteral("C1")); }, "PUT",
         "/api/integration", "", R"("UpdateType":"Synchronize")"},
        {"scheduler", [&] { central->CheckScheduler(QStringLiteral("C1")); }, "GET", "/api/checkscheduler",
         "userguid=U1&tenantguid=T1&integrationguid=C1", nullptr},
        {"trigger", [&] { central->TriggerScript(trigger); }, "POST", "/api/triggerscript", "",
         R"({"CSDFilename":"crm.csd","CSDParams":{},"CallFields":{},"RecognitionFields":{}})"},
        {"hash", [&] { central->AddHashToBrowserScriptUrl(QStringLiteral("https://x/?a=1&b=2")); }, "GET",
         "/api/AddHashToBrowserScriptUrl", "url=https%3A%2F%2Fx%2F%3Fa%3D1%26b%3D2", nullptr},
        {"delete", [&] { central->DeleteIntegration(QStringLiteral("C1")); }, "DELETE", "/api/integration",
         "userguid=U1&tenantguid=T1&integrationguid=C1", nullptr},
    };
    for (const auto& c : cases) {
        mCloud.ClearRequests();
        c.mCall();
        // The cloud log posts on its own; only the call's own request counts here.
        const auto requests = RequestsTo(c.mPath);
        ASSERT_FALSE(requests.empty()) << c.mName;
        const auto& request = requests.front();
        EXPECT_EQ(request.mMethod, c.mMethod) << c.mName;
        EXPECT_EQ(request.mPath, c.mPath) << c.mName;
        EXPECT_EQ(request.mQuery, c.mQuery) << c.mName;
        EXPECT_EQ(request.Header("Authorization"), "Bearer tok-123") << c.mName;
        EXPECT_EQ(request.Header("Content-Type"), "application/json") << c.mName;
        if (c.mBodyPart) {
            EXPECT_TRUE(request.mBody.contains(c.mBodyPart))
                << c.mName << ": " << request.mBody.toStdString();
        }
    }
    EXPECT_EQ(central->AddHashToBrowserScriptUrl(QStringLiteral("https://x/")),
              QStringLiteral("https://x/#hash"));
}

TEST_F(CentralObjectTest, FailedCallsLeaveTheirLogLinesAndAFailedSaveIsShown) {
    auto central = SignedIn();
    mOtherAnswer = Answer(500, "oops");
    TVoxidra2014CommunicationCommandTriggerScriptRecord trigger;
    EXPECT_FALSE(central->TriggerScript(trigger));
    EXPECT_TRUE(central->CorventQueue().back().Message.endsWith(
        QLatin1String("; Response failed (Status=ProtocolError, Code=Internal Server Error, Body=oops)")))
        << central->CorventQueue().back().Message.toStdString();

    mChangeAnswer = Answer(500, "");
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    command.ApplicationName = QStringLiteral("New");
    central->CreateIntegration(command);
    ASSERT_EQ(mErrors.size(), 1);
    EXPECT_TRUE(mErrors[0].startsWith(QLatin1String("Unable to save the recognition\n")))
        << mErrors[0].toStdString();
    EXPECT_TRUE(mErrors[0].contains(QLatin1String("(Status=ProtocolError, Code=Internal Server Error)")));
    EXPECT_EQ(central->ReplicatorList().size(), 2u) << "the list stays as it was";
}

TEST_F(CentralObjectTest, QueuedLogLinesLeaveWithinTenTicksAndWithoutALogHostTheyAreDropped) {
    auto central = SignedIn();
    TVoxidra2014CommunicationCommandTriggerScriptRecord trigger;
    central->TriggerScript(trigger); // leaves one log line
    ASSERT_FALSE(central->CorventQueue().empty());
    for (int tick = 0; tick < 10; ++tick)
        central->SecondTimerTimer();
    EXPECT_TRUE(central->CorventQueue().empty());
    EXPECT_FALSE(WaitForRequestsTo("/log/bulklog").empty());

    mTokenAnswer.mBody =
        QByteArray(kSignInResult).replace(R"("CorventHost":"https://127.0.0.1:PORT/log/",)", "");
    auto withoutLogHost = SignedIn();
    withoutLogHost->TriggerScript(trigger);
    ASSERT_FALSE(withoutLogHost->CorventQueue().empty());
    for (int tick = 0; tick < 10; ++tick)
        withoutLogHost->SecondTimerTimer();
    EXPECT_TRUE(withoutLogHost->CorventQueue().empty());
    EXPECT_TRUE(RequestsTo("/log/bulklog").empty());
}

TEST_F(CentralObjectTest, AListAskedForInOneSessionNeverReachesTheNext) {
    TFakeCloudAnswer stale =
        Answer(200, R"({"InfoRecords":[{"ReplicatorId":"OLD","ApplicationName":"stale"}]})");
    stale.mDelayMs = 800;
    mAsyncListAnswer = stale;
    mListAnswers = {Answer(200, R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"one"}]})"),
                    Answer(200, R"({"InfoRecords":[{"ReplicatorId":"R3","ApplicationName":"three"}]})")};
    auto central = SignedIn();
    for (int tick = 0; tick < 31; ++tick)
        central->SecondTimerTimer(); // the periodic request goes out and is answered late
    mView->RequestSignOut();
    QCoreApplication::processEvents();
    ASSERT_FALSE(central->IsSignedIn());
    central->LoginForm()->SetPassword(QStringLiteral("pw"));
    central->LoginForm()->findChild<QPushButton*>(QStringLiteral("Button_SignIn"))->click();
    ASSERT_TRUE(central->IsSignedIn());
    ASSERT_EQ(central->ReplicatorList().size(), 1u);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(central->ReplicatorList().size(), 1u);
    QByteArray requests;
    for (const auto& request : mCloud.Requests())
        requests += request.mMethod + ' ' + request.mPath + '?' + request.mQuery + '\n';
    EXPECT_EQ(central->ReplicatorList()[0].ReplicatorId, QStringLiteral("R3")) << requests.toStdString();
}

TEST_F(CentralObjectTest, ATriggerScriptThatTimesOutLogsTheStatusName) {
    auto central = SignedIn();
    mOtherAnswer.mDelayMs = 10500; // past the call's 10-second time-out
    TVoxidra2014CommunicationCommandTriggerScriptRecord trigger;
    EXPECT_FALSE(central->TriggerScript(trigger));
    EXPECT_TRUE(central->CorventQueue().back().Message.endsWith(
        QLatin1String("; Response failed (Status=Timeout, Code=, Body=)")))
        << central->CorventQueue().back().Message.toStdString();
}

} // namespace
