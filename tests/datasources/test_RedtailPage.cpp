// The Redtail page against the fake authentication endpoint.

#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsRedtailFrame.h"

#include "EventLoopWait.h"
#include "QtPrinters.h"
#include "QuietPageServices.h"
#include "SettingsText.h"
#include "Unit_FakeOAuthVendor.h"

#include "https/Unit_HttpsWithCertCheck.h"
#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAuthEndpoints.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "threads/Unit_BackgroundWork.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The build's values the pages are handed.
QMap<QString, QString> gBuildValues;

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

// The API key reaches the pages only through gBuildValues, and the failure test checks that no
// status text ever contains it.
constexpr const char* kApiKey = "0A1B2C3D-0000-4000-8000-REDTAILKEY01";
// The answers below are set for exactly this text, colon and trailing blank included.
constexpr const char* kUser = "ann:smith ";
// The failure test checks that the password in use, like this one with its blank, never appears in
// the status text.
constexpr const char* kPassword = "s3cret pass";

// The suite shares one server, while each test builds a new pool and page. The tests drive the
// page through its Next, show and hide calls and then read its status, kept key and test reads.
class RedtailPageTest : public ::testing::Test {
protected:
    // Runs once, before any fixture and so before any mPool is built. That is why the API key is
    // already in gBuildValues when the pool member hands it to the pages.
    static void SetUpTestSuite() {
        InitHttps();
        sFake = new TFakeRedtailApi(QString::fromLatin1(kApiKey));
        // A fatal assertion here returns from this function, so if the server does not start,
        // neither its CA file nor the API key is set.
        ASSERT_TRUE(sFake->Start());
        // The page's HTTPS requests to the server on loopback only pass the certificate check
        // because its CA file is added here.
        SetHttpsExtraCaFile(sFake->CaFile());
        gBuildValues.insert(QStringLiteral("Redtail.ApiKey"), QString::fromLatin1(kApiKey));
    }
    static void TearDownTestSuite() {
        delete sFake;
        sFake = nullptr;
    }
    // The host override is set again for each test because AnUnreachableRedtailSaysSo points it at
    // an unused port, and the tests after it must reach the server again.
    void SetUp() override {
        SetVendorHostOverrides({{QStringLiteral("RedtailApi"), sFake->Host()}});
        // Requests left over from an earlier test would spoil the request counts the tests assert.
        sFake->Server().ClearRequests();
        // The pool hands back its base frame type; qobject_cast gives null for any other frame,
        // and the ASSERT_TRUE below catches that.
        mPage.reset(qobject_cast<TWizardStepDataSourceSettingsRedtailFrame*>(
            mPool.CreateWizardStepFrame(QStringLiteral("Redtail"), nullptr)));
        ASSERT_TRUE(mPage);
        // Each test read the page starts is recorded as settings text, so the tests can count
        // reads and see the key that was sent.
        mPage->SetOnDatasourceRequestData([this](QObject*, const QString&, const QString&,
                                                 const Settings& aSettings,
                                                 int32_t) { mTestReads << SettingsText(aSettings); });
        mPage->Initialize();
        mPage->ApplyStaticLanguage();
    }
    // Next on the page, and the wait until the sign-in has been answered.
    void SignIn(const char* aUser = kUser, const char* aPassword = kPassword) {
        mPage->Edit_Username->setText(QString::fromLatin1(aUser));
        mPage->Edit_Password->setText(QString::fromLatin1(aPassword));
        // Next returns false because it only starts the sign-in. WaitUntil then runs the event
        // loop until SigningIn is false, which is after the answer has been handled, whether it
        // succeeded or failed.
        EXPECT_FALSE(mPage->FinishConfiguration());
        EXPECT_TRUE(WaitUntil([this] { return !mPage->SigningIn(); }));
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static TFakeRedtailApi* sFake;
    // Built for each test, after SetUpTestSuite has filled gBuildValues.
    TVoxidraConfiguration2014DatasourcePool mPool{PageServicesWith(TOAuthBrowser({}, {}), gBuildValues)};
    std::unique_ptr<TWizardStepDataSourceSettingsRedtailFrame> mPage;
    QStringList mTestReads;
};
TFakeRedtailApi* RedtailPageTest::sFake = nullptr;

TEST_F(RedtailPageTest, TheUserKeyIsAllTheIntegrationKeeps) {
    // The user_key has blanks around it; the check below expects "KEY-42", so the page trims the
    // key before keeping it.
    sFake->SetAnswer(QString::fromLatin1(kUser), QString::fromLatin1(kPassword),
                     FakeAnswer(200, R"({"authenticated_user":{"user_key":"  KEY-42 ","name":"Ann"}})"));
    // Before any sign-in, the page does not let the wizard go on.
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(mPage->Edit_Password->echoMode(), QLineEdit::Password);
    SignIn();
    // Exactly one GET with an empty query: the credentials do not travel in the address.
    const auto requests = sFake->Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mMethod, "GET");
    EXPECT_TRUE(requests[0].mQuery.isEmpty());
    EXPECT_EQ(requests[0].Header("Accept"), "application/json");
    EXPECT_EQ(mPage->UserKey(), QStringLiteral("KEY-42"));
    // The only setting the test read carries is the user key.
    EXPECT_EQ(mTestReads, QStringList{QStringLiteral("UserKey=KEY-42")});
    // No DatasourceRequestDataResponse has come yet, so the page still shows that it is checking.
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Checking Redtail"));
    EXPECT_EQ(mPage->Label_State->pos(), QPoint(12, 184));
    // While that test read is outstanding, Next sends the credentials no second time.
    EXPECT_FALSE(mPage->FinishConfiguration());
    // The second Next added no request and no read.
    EXPECT_EQ(sFake->Server().Requests().size(), 1u);
    EXPECT_EQ(mTestReads.size(), 1);
}

// Each case signs in again on the same page. The answer is set only for kPassword, and the
// expected status shows that other credentials get [401] Unauthorized.
TEST_F(RedtailPageTest, EachFailureSaysWhyAndNeverShowsTheSecrets) {
    struct TCase {
        const char* mName;
        TFakeCloudAnswer mAnswer;
        const char* mPassword; // the answer is set for kPassword
        // The exact status text expected: the page's own sentence, then the reason, if any.
        QString mStatus;
    };
    // The hostile message case works like this: U+202E and NUL are removed, leaving "Locked out
    // now" (14 characters). Then "x" fills the text up to 197 characters (14 + 183), and "..."
    // brings the length to 200. The line break after the 300,000 x's lies beyond the cut.
    const std::vector<TCase> cases = {
        {"wrong password", FakeAnswer(200), "wrong",
         "Unable to retrieve user key. Redtail returned [401] Unauthorized"},
        {"a key of blanks", FakeAnswer(200, R"({"authenticated_user":{"user_key":"   "}})"), kPassword,
         "Unable to retrieve user key. Redtail returned an empty value"},
        {"no key member", FakeAnswer(200, R"({"authenticated_user":{}})"), kPassword,
         "Unable to retrieve user key. Redtail returned an empty value"},
        {"a message", FakeAnswer(200, R"({"message":" Account locked "})"), kPassword,
         "Unable to retrieve user key. Account locked"},
        {"a message of blanks", FakeAnswer(200, R"({"message":"  "})"), kPassword,
         "Unable to retrieve user key"},
        {"a user that is not an object", FakeAnswer(200, R"({"authenticated_user":"x"})"), kPassword,
         "Unable to retrieve user key"},
        // What came instead of an answer is said in words, never as a reader's error ("invalid value").
        {"not JSON", FakeAnswer(200, "<html>"), kPassword,
         "Unable to retrieve user key. The vendor's answer was not understood"},
        {"an array", FakeAnswer(200, "[]"), kPassword,
         "Unable to retrieve user key. The vendor's answer was not understood"},
        {"an empty answer", FakeAnswer(200), kPassword, "Unable to retrieve user key. The answer was empty"},
        {"a redirect",
         [] {
             // A 302 pointing elsewhere is reported, not followed.
             TFakeCloudAnswer answer = FakeAnswer(302);
             answer.mExtraHeaders = {{"Location", "https://elsewhere.example/api/public/v1/authentication"}};
             return answer;
         }(),
         kPassword, "Unable to retrieve user key. The vendor sent the sign-in elsewhere"},
        // A hostile message: one line of plain text, cut to length.
        {"a message of 300,049 characters with line breaks, NUL and a turned text",
         FakeAnswer(200, "{\"message\":\"Locked\\u202E out\\u0000 now" + QByteArray(300000, 'x') +
                             "\\r\\nSecond line\"}"),
         kPassword,
         "Unable to retrieve user key. Locked out now" + QString(200 - 17, QLatin1Char('x')) +
             QStringLiteral("...")},
        {"a server error", FakeAnswer(503, "down"), kPassword,
         "Unable to retrieve user key. Redtail returned [503] Service Unavailable"},
        // What kept the answer away, in the words of every other page, not libcurl's ("Server returned
        // nothing").
        {"the connection dropped",
         [] {
             // mDrop closes the connection without any answer.
             TFakeCloudAnswer answer;
             answer.mDrop = true;
             return answer;
         }(),
         kPassword, "Unable to retrieve user key. The connection was closed before the answer came"},
        {"an answer over the size limit",
         [] {
             // The body opens a JSON string that never closes, and the fill makes it one byte
             // larger than kMaxBodySize. The expected status shows that the size limit is
             // reported, not the broken JSON.
             TFakeCloudAnswer answer = FakeAnswer(200, R"({"message":")");
             answer.mFillSize = TVendorHttpClient::kMaxBodySize + 1;
             return answer;
         }(),
         kPassword, "Unable to retrieve user key. The answer was too large"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        sFake->SetAnswer(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), c.mAnswer);
        // Reads are cleared so each case can check that a failed sign-in starts none.
        mTestReads.clear();
        SignIn(kUser, c.mPassword);
        EXPECT_EQ(mPage->StateText(), c.mStatus);
        // Neither the API key nor the password in use may appear in any failure text.
        EXPECT_FALSE(mPage->StateText().contains(QString::fromLatin1(kApiKey)));
        EXPECT_FALSE(mPage->StateText().contains(QString::fromLatin1(c.mPassword)));
        EXPECT_TRUE(mTestReads.isEmpty());
    }
}

TEST_F(RedtailPageTest, AKeyThatCannotBeATokenIsRefusedAndNothingIsKept) {
    struct TCase {
        const char* mName;
        QByteArray mKey; // JSON text of the user_key member
    };
    const std::vector<TCase> cases = {
        {"a line break", R"("KEY\r\nX-Injected: 1")"},
        {"a NUL", R"("KEY\u0000X")"},
        {"an escape character", R"("KEY\u001b[31m")"},
        {"a letter outside ASCII", R"("KEY-\u00e9")"},
        {"over 16 KiB", '"' + QByteArray(16 * 1024 + 1, 'k') + '"'},
        {"3,000,000 characters", '"' + QByteArray(3000000, 'k') + '"'},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // A good sign-in first, so that KEY-1 is kept before the bad key arrives.
        sFake->SetAnswer(QString::fromLatin1(kUser), QString::fromLatin1(kPassword),
                         FakeAnswer(200, R"({"authenticated_user":{"user_key":"KEY-1"}})"));
        mTestReads.clear();
        SignIn();
        ASSERT_EQ(mPage->UserKey(), QStringLiteral("KEY-1"));
        // Answering the outstanding test read with an error ends it. Without this, the next Next
        // would not sign in again, as TheUserKeyIsAllTheIntegrationKeeps shows.
        mPage->DatasourceRequestDataResponse(QStringLiteral("preview failed"), nullptr);
        mTestReads.clear();
        sFake->SetAnswer(QString::fromLatin1(kUser), QString::fromLatin1(kPassword),
                         FakeAnswer(200, R"({"authenticated_user":{"user_key":)" + c.mKey + "}}"));
        SignIn();
        // A refused key gives the bare sentence, with no reason after it.
        EXPECT_EQ(mPage->StateText(), QStringLiteral("Unable to retrieve user key"));
        EXPECT_TRUE(mTestReads.isEmpty());
        // The refused key replaces nothing: the settings still hold KEY-1.
        EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), QStringLiteral("UserKey=KEY-1"));
    }
    // The longest key a token may be is kept.
    const QByteArray longest(16 * 1024, 'k');
    sFake->SetAnswer(QString::fromLatin1(kUser), QString::fromLatin1(kPassword),
                     FakeAnswer(200, R"({"authenticated_user":{"user_key":")" + longest + "\"}}"));
    SignIn();
    EXPECT_EQ(mPage->UserKey(), QString::fromLatin1(longest));
}

TEST_F(RedtailPageTest, ASilentRedtailHoldsNothingUpAndBackDropsItsAnswer) {
    // The gate holds the answer on the server until Open is called.
    auto gate = std::make_shared<TFakeCloudGate>();
    TFakeCloudAnswer held = FakeAnswer(200, R"({"authenticated_user":{"user_key":"KEY-LATE"}})");
    held.mGate = gate;
    sFake->SetAnswer(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), held);
    // Shown first, so that hide below counts as leaving the page.
    mPage->show();
    mPage->Edit_Username->setText(QString::fromLatin1(kUser));
    mPage->Edit_Password->setText(QString::fromLatin1(kPassword));
    EXPECT_FALSE(mPage->FinishConfiguration());
    EXPECT_TRUE(mPage->SigningIn());
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Checking Redtail"));
    // The window's timers go on while Redtail is silent.
    int ticks = 0;
    // Ticks every 10 ms. At least three ticks while the request waits at the server show that the
    // window's event loop is not blocked by the sign-in.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // Waits up to 15000 ms for the request to reach the server, so the answer is really being
    // held.
    ASSERT_TRUE(sFake->Server().WaitForRequests(1, 15000));
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
    EXPECT_TRUE(mPage->SigningIn());
    // Next again sends nothing more.
    EXPECT_FALSE(mPage->FinishConfiguration());
    // Back: the sign-in is dropped, and its answer, once it comes, starts nothing.
    mPage->hide();
    // hide ends the sign-in at once, before any answer.
    EXPECT_FALSE(mPage->SigningIn());
    gate->Open();
    // Hiding also cleared the "Checking Redtail" text.
    EXPECT_TRUE(mPage->StateText().isEmpty()) << mPage->StateText().toStdString();
    // The answer has come and been handed to the window's thread before the checks look.
    WaitForBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_TRUE(mTestReads.isEmpty());
    EXPECT_TRUE(mPage->UserKey().isEmpty());
    EXPECT_EQ(sFake->Server().Requests().size(), 1u);
}

TEST_F(RedtailPageTest, AFailedSignInKeepsTheEarlierKey) {
    sFake->SetAnswer(QString::fromLatin1(kUser), QString::fromLatin1(kPassword),
                     FakeAnswer(200, R"({"authenticated_user":{"user_key":"KEY-1"}})"));
    SignIn();
    // Ends the outstanding test read so the next Next signs in again.
    mPage->DatasourceRequestDataResponse(QStringLiteral("preview failed"), nullptr);
    SignIn(kUser, "wrong");
    // The failed second sign-in leaves the first key in the settings.
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), QStringLiteral("UserKey=KEY-1"));
}

TEST_F(RedtailPageTest, AnUnreachableRedtailSaysSo) {
    // A loopback port with nothing listening, so the connection is refused. SetUp restores the
    // server's host for the next test.
    SetVendorHostOverrides(
        {{QStringLiteral("RedtailApi"), QStringLiteral("127.0.0.1:%1").arg(UnusedLoopbackPort())}});
    SignIn();
    // In the words of every other page, not libcurl's ("Couldn't connect to server").
    EXPECT_EQ(mPage->StateText(),
              QStringLiteral("Unable to retrieve user key. The server could not be reached"));
}

TEST_F(RedtailPageTest, AnExistingIntegrationShowsEmptyInputs) {
    int changes = 0;
    // Counts the page's state-changed notifications.
    mPage->SetOnStateChanged([&](QObject*) { ++changes; });
    mPage->SetDatasourceSettings({{QStringLiteral("UserKey"), QStringLiteral("KEY-OLD")},
                                  {QStringLiteral("Username"), QStringLiteral("ann")}});
    // Loading stored settings notifies exactly once.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(mPage->Edit_Username->text().isEmpty());
    EXPECT_FALSE(mPage->ReadyToProceed());
    // Neither the stored key nor the user name is shown or given back: the settings carry an empty
    // UserKey.
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), QStringLiteral("UserKey="));
}

} // namespace
