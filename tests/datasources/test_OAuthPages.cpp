// The pages that sign in with OAuth through the service's relay, made through the pool as the wizard
// makes them, against the fake relay, token endpoints and browser.

#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"
#include "Unit_WizardStepDataSourceSettingsZohoCRMFrame.h"

#include "EventLoopWait.h"
#include "FakeOAuthRelay.h"
#include "QtPrinters.h"
#include "QuietPageServices.h"
#include "SettingsText.h"

#include "https/Unit_HttpsWithCertCheck.h"
#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAuthEndpoints.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The build's values the pages are handed.
QMap<QString, QString> gBuildValues;

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

// The relay address the page polls for its code. SetUp empties its script before each test, so the
// fake answers a poll with the fake browser's code unless a test scripts otherwise.
constexpr const char* kPollPath = "/api/oauth/getcodeClient";
// The regional account hosts the fake also serves. Setup maps each one through ConnectTo, so a
// token request still carries the region's name in its Host header, which the region test checks.
const QStringList kZohoHosts{"accounts.zoho.com", "accounts.zoho.com.au", "accounts.zoho.eu",
                             "accounts.zoho.in",  "accounts.zoho.com.cn", "accounts.zoho.jp"};

// Fixture: the fake relay lives for the whole suite, while each test gets its own fake browser,
// pool and page. A page comes only from Open, and a second Open replaces the first page.
class OAuthPagesTest : public ::testing::Test {
protected:
    // Starts the one fake relay that every test of the suite shares, points each vendor host name
    // the pages look up at it, and fills the build values each page reads. Each application gets
    // client id "<app>-id" and secret "<app>-secret&=+", so the token body must show the secret's
    // "&", "=" and "+" as %26, %3D and %2B.
    static void SetUpTestSuite() {
        sFake = StartFakeOAuthRelay(kZohoHosts);
        ASSERT_NE(sFake, nullptr);
        QMap<QString, QString> hosts;
        for (const char* name : {"HubSpotApp", "HubSpotApi", "KleosIdentity", "TeamleaderApp", "TribeCRMAuth",
                                 "ZohoAccounts", "ZohoAccountsEU", "GoogleAccounts", "GoogleOAuthApi"})
            hosts.insert(QString::fromLatin1(name), sFake->Host());
        // Every named vendor host resolves to the fake's one host, so every sign-in address begins
        // with Base().
        SetVendorHostOverrides(hosts);
        QStringList connectTo;
        for (const QString& host : kZohoHosts)
            connectTo << sFake->ConnectTo(host);
        // Requests to the regional hosts reach the fake's listener, but keep the regional name
        // they were sent to.
        SetVendorHttpConnectTo(connectTo);
        for (const char* application :
             {"HubSpot", "Kleos", "Teamleader", "TribeCRM", "Zoho", "ZohoDesk", "GSuite"}) {
            // For example, "Zoho" gets "Zoho.ClientId" = "zoho-id" and "Zoho.ClientSecret" =
            // "zoho-secret&=+".
            gBuildValues.insert(QString::fromLatin1(application) + QStringLiteral(".ClientId"),
                                QString::fromLatin1(application).toLower() + QStringLiteral("-id"));
            gBuildValues.insert(QString::fromLatin1(application) + QStringLiteral(".ClientSecret"),
                                QString::fromLatin1(application).toLower() + QStringLiteral("-secret&=+"));
        }
    }
    // Clears the connect-to list before the fake is deleted, so the regional names no longer lead
    // to its listener.
    static void TearDownTestSuite() {
        SetVendorHttpConnectTo({});
        delete sFake;
        sFake = nullptr;
    }
    // Each test starts with no recorded requests and an empty relay script, so counts such as
    // RequestsTo(...).size() see only that test's traffic.
    void SetUp() override {
        sFake->Server().ClearRequests();
        sFake->Server().SetScript(kPollPath, {});
    }
    // Frees the page while the pool and fake browser it was built over still exist.
    void TearDown() override { mPage.reset(); }

    // Builds the page for the identifier through the pool, as the wizard does. It stops the test
    // if the page is missing or is not an OAuth page. It then records CommandNext and each test
    // read, and readies the page before any click.
    void Open(const char* aIdentifier) {
        mPage.reset(mPool.CreateWizardStepFrame(QString::fromLatin1(aIdentifier), nullptr));
        ASSERT_TRUE(mPage) << aIdentifier;
        // qobject_cast gives null for a page that is not an OAuth frame, and the ASSERT below then
        // ends the test.
        mOAuthPage = qobject_cast<TWizardStepDataSourceSettingsOAuthFrame*>(mPage.get());
        ASSERT_TRUE(mOAuthPage);
        // The wizard answers CommandNext by calling FinishConfiguration, which starts the test read.
        mOAuthPage->SetOnCommandNext([this](QObject*, bool) {
            ++mNextCalls;
            mStatusAtNext = StatusText();
            mOAuthPage->FinishConfiguration();
        });
        // Each test read's settings are kept as text, so a test can check which tokens the read
        // was given.
        mOAuthPage->SetOnDatasourceRequestData([this](QObject*, const QString&, const QString&,
                                                      const Settings& aSettings,
                                                      int32_t) { mTestReads << SettingsText(aSettings); });
        mOAuthPage->Initialize();
        mOAuthPage->ApplyStaticLanguage();
    }
    // Connect, and wait until the sign-in has ended (code handled, failure or nothing to wait for).
    void ConnectAndWait() {
        // When the click fails at once (no browser, or no client values), the page is already idle
        // and the wait returns straight away.
        mOAuthPage->Button_ConnectClick();
        ASSERT_TRUE(WaitUntil([this] { return Idle(); }));
    }
    // The sign-in is over once the page neither polls the relay nor waits on a token exchange.
    bool Idle() const { return !mOAuthPage->Polling() && !mOAuthPage->Exchanging(); }
    // The preview answer of the test read; the wizard then takes the settings to store.
    Settings AnswerTestRead() {
        const std::optional<TJsonValue> preview =
            ParseJson(u"{\"DatasourceFields\":[],\"DatasourceRows\":[]}");
        mOAuthPage->DatasourceRequestDataResponse(QString(), &*preview);
        return mOAuthPage->DatasourceSettings();
    }
    // The redirect address on the fake host, percent-encoded. The same text appears in both the
    // sign-in address and the token body.
    QString Redirect() const {
        return PercentEncode(QStringLiteral("https://") + sFake->Host() + QStringLiteral("/webapi/oauth2"));
    }
    QString Base() const { return QStringLiteral("https://") + sFake->Host(); }
    QString StatusText() const { return mOAuthPage->StateText(); }

    // Set by SetUpTestSuite. The fixture's member initialisers use it, and gtest builds each
    // fixture only after the suite setup has run.
    static TFakeOAuthServer* sFake;
    std::unique_ptr<TFakeOAuthBrowser> mBrowser = std::make_unique<TFakeOAuthBrowser>(*sFake);
    TVoxidraConfiguration2014DatasourcePool mPool{PageServicesWith(mBrowser->Browser(), gBuildValues)};
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> mPage;
    TWizardStepDataSourceSettingsOAuthFrame* mOAuthPage = nullptr;
    // Counts CommandNext calls; each test's loop resets it to zero.
    int mNextCalls = 0;
    // The status text at the moment of CommandNext, before FinishConfiguration replaces it.
    QString mStatusAtNext;
    QStringList mTestReads;
};
TFakeOAuthServer* OAuthPagesTest::sFake = nullptr;

TEST_F(OAuthPagesTest, EachTypeSignsInAtItsVendorAndStoresTheRefreshToken) {
    // One case per page type. mApplication is the prefix of the build values' client id and
    // secret. mAddress is the expected sign-in address, with the sign-in's state put in for STATE.
    struct TCase {
        const char* mIdentifier;
        const char* mApplication;
        QString mAddress; // with STATE for the state
        QByteArray mTokenPath;
        QString mStored; // settings after the test read
    };
    const QString redirect = Redirect();
    const std::vector<TCase> cases = {
        {"hubspot simple", "hubspot",
         Base() + "/oauth/authorize?client_id=hubspot-id&redirect_uri=" + redirect +
             "&state=STATE&response_type=code&scope=oauth%20crm.objects.owners.read%20crm.objects.orders.read"
             "%20crm.objects.leads.read%20crm.objects.contacts.write%20crm.objects.companies.write"
             "%20crm.objects.companies.read%20crm.lists.read%20crm.objects.deals.read%20crm.objects.contacts."
             "read",
         "/oauth/v1/token", "RefreshToken=R;AccessToken=;DatasourceVersion=3"},
        {"Kleos", "kleos",
         Base() + "/KLEOSIDENTITYv4/connect/authorize?client_id=kleos-id&redirect_uri=" + redirect +
             "&state=STATE&response_type=code&scope=openid+profile+offline_access+kleosStateful+kleosLegal+"
             "kleosLegalApiClient",
         "/KLEOSIDENTITYv4/connect/token", "RefreshToken=R;AccessToken="},
        {"Teamleader", "teamleader",
         Base() + "/oauth2/authorize?client_id=teamleader-id&redirect_uri=" + redirect +
             "&state=STATE&response_type=code",
         "/oauth2/access_token", "RefreshToken=R;AccessToken="},
        {"tribecrm", "tribecrm",
         Base() + "/oauth2/auth?client_id=tribecrm-id&redirect_uri=" + redirect +
             "&state=STATE&response_type=code&scope=read offline",
         "/oauth2/token", "RefreshToken=R;AccessToken="},
        {"zohocrm2 simple", "zoho",
         Base() + "/oauth/v2/auth?client_id=zoho-id&redirect_uri=" + redirect +
             "&state=STATE&response_type=code&access_type=offline&scope=ZohoCRM.modules.ALL",
         "/oauth/v2/token", "RefreshToken=R;AccessToken=;Domain=.eu"},
        {"GSuite", "gsuite",
         Base() + "/o/oauth2/v2/auth?client_id=gsuite-id&redirect_uri=" + redirect +
             "&state=STATE&response_type=code&access_type=offline&prompt=consent"
             "&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcontacts.readonly",
         "/token", "RefreshToken=R;AccessToken=;DatasourceVersion=2"},
    };
    // Each case opens a fresh page over the same fake, so requests, reads and counters are reset
    // first.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mIdentifier);
        sFake->Server().ClearRequests();
        mTestReads.clear();
        mNextCalls = 0;
        // The token endpoint answers with access token A and refresh token R, so the checks below
        // can follow each one.
        sFake->SetTokenAnswer(c.mTokenPath, R"({"access_token":"A","refresh_token":"R","expires_in":3600})");
        // The relay's code is the code itself: a "%" in it is sent as "%25", never decoded first.
        mBrowser->SetCode(QStringLiteral("c/1 2%41"));
        // Open replaces the page of the previous case.
        Open(c.mIdentifier);
        ConnectAndWait();

        // The relay is polled with the same state that the sign-in address carried, so the first
        // polled state fills STATE.
        const QStringList polled = sFake->PolledStates();
        ASSERT_FALSE(polled.isEmpty());
        EXPECT_EQ(mBrowser->LastUrl(), QString(c.mAddress).replace(QStringLiteral("STATE"), polled[0]));
        // One exchange per sign-in: a second POST would mean the code was sent twice.
        const auto tokenRequests = sFake->RequestsTo(c.mTokenPath);
        ASSERT_EQ(tokenRequests.size(), 1u);
        const TFakeCloudRequest& token = tokenRequests[0];
        EXPECT_EQ(token.mMethod, "POST");
        EXPECT_TRUE(token.mQuery.isEmpty());
        EXPECT_EQ(token.Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(token.Header("Accept"), "application/json");
        // Worked example: the code "c/1 2%41" becomes c%2F1%202%2541, and "hubspot-secret&=+"
        // becomes hubspot-secret%26%3D%2B. The fields come in this order: client_id,
        // client_secret, redirect_uri, grant_type, code.
        EXPECT_EQ(QString::fromLatin1(token.mBody), QStringLiteral("client_id=") + c.mApplication +
                                                        "-id&client_secret=" + c.mApplication +
                                                        "-secret%26%3D%2B&redirect_uri=" + redirect +
                                                        "&grant_type=authorization_code&code=c%2F1%202%2541");

        // CommandNext sees the success text; FinishConfiguration then replaces it with the
        // "Checking" text while the test read runs.
        EXPECT_EQ(mStatusAtNext, mOAuthPage->DatasourceHeader() + " connection token received succesfully");
        EXPECT_EQ(StatusText(), "Checking " + mOAuthPage->DatasourceHeader());
        // The test read gets the access token; the integration keeps the refresh token only.
        EXPECT_EQ(mNextCalls, 1);
        ASSERT_EQ(mTestReads.size(), 1);
        EXPECT_TRUE(mTestReads[0].startsWith(QStringLiteral("RefreshToken=R;AccessToken=A")));
        // The stored settings hold an empty AccessToken. Some types add DatasourceVersion, and the
        // Zoho type adds the Domain of its region.
        EXPECT_EQ(SettingsText(AnswerTestRead()), c.mStored);
        // After a sign-in the connect button is back and the stop-waiting button is hidden again.
        EXPECT_FALSE(mOAuthPage->Button_Connect->isHidden());
        EXPECT_TRUE(mOAuthPage->Button_StopWaiting->isHidden());
    }
}

TEST_F(OAuthPagesTest, GSuiteOpensAPrivateChromeWindowAndElseTheDefaultBrowser) {
    // With no code, the sign-in keeps polling, so both clicks below only launch a browser.
    mBrowser->SetCode(QString());
    Open("GSuite");
    // When google-chrome is installed it is started with "--incognito" and the address, two
    // arguments in all. Otherwise xdg-open gets the address alone.
    mBrowser->SetInstalledPrograms({QStringLiteral("xdg-open"), QStringLiteral("google-chrome")});
    mOAuthPage->Button_ConnectClick();
    // A second click while the first sign-in still polls starts a new launch.
    mBrowser->SetInstalledPrograms({QStringLiteral("xdg-open")});
    mOAuthPage->Button_ConnectClick();
    const auto launches = mBrowser->Launches();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].mProgram, QStringLiteral("/usr/bin/google-chrome"));
    ASSERT_EQ(launches[0].mArguments.size(), 2);
    EXPECT_EQ(launches[0].mArguments[0], QStringLiteral("--incognito"));
    EXPECT_TRUE(
        launches[0].mArguments[1].startsWith(Base() + QStringLiteral("/o/oauth2/v2/auth?client_id=")));
    EXPECT_EQ(launches[1].mProgram, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_EQ(launches[1].mArguments.size(), 1);
    // Neither launch gave a code, so the page is still waiting after the second click.
    EXPECT_TRUE(mOAuthPage->Polling());
}

TEST_F(OAuthPagesTest, ZohoTakesTheTokensFromTheRegionTheRedirectNamesAndNoOtherHost) {
    // mRedirectExtra is added to the relay's redirect. mDomain is the region suffix the token host
    // and the stored Domain must get.
    struct TCase {
        const char* mName;
        QString mRedirectExtra;
        const char* mDomain;
    };
    // The region comes only from a known suffix at the end of accounts-server. "&amp;" works as a
    // separator. ".com.cn" is matched before ".com". A missing or unknown server falls back to
    // ".com". "evil.example/.jp" yields ".jp", so the tokens still go to accounts.zoho.jp.
    const std::vector<TCase> cases = {
        {"Australia", "&accounts-server=https%3A%2F%2Faccounts.zoho.com.au", ".com.au"},
        {"separators written as &amp;", "&amp;accounts-server=https%3A%2F%2Faccounts.zoho.eu&amp;location=eu",
         ".eu"},
        {"China before .com", "&accounts-server=https%3A%2F%2Faccounts.zoho.com.cn", ".com.cn"},
        {"no accounts server", "", ".com"},
        {"a hostile accounts server", "&accounts-server=https%3A%2F%2Fevil.example", ".com"},
        {"a hostile host ending in a region", "&accounts-server=https%3A%2F%2Fevil.example%2F.jp", ".jp"},
    };
    // ZohoBigin uses the "zohodesk" client values; the other two use "zoho".
    for (const char* identifier : {"zohocrm simple", "ZohoBigin", "ZohoRecruit"}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(identifier) + ": " + c.mName);
            sFake->Server().ClearRequests();
            mTestReads.clear();
            sFake->SetTokenAnswer("/oauth/v2/token", R"({"access_token":"A","refresh_token":"R"})");
            mBrowser->SetRedirectExtra(c.mRedirectExtra);
            Open(identifier);
            ConnectAndWait();
            const auto tokenRequests = sFake->RequestsTo("/oauth/v2/token");
            ASSERT_EQ(tokenRequests.size(), 1u);
            // The Host header shows which regional name the exchange was sent to, whatever host
            // accounts-server named.
            EXPECT_EQ(tokenRequests[0].Header("Host"), "accounts.zoho" + QByteArray(c.mDomain));
            EXPECT_TRUE(tokenRequests[0].mBody.startsWith(
                QStringLiteral("client_id=%1-id&")
                    .arg(QString::fromLatin1(identifier) == u"ZohoBigin" ? "zohodesk" : "zoho")
                    .toLatin1()));
            // These types store AccessToken before RefreshToken. The Domain is the region suffix,
            // for example ".com.au" for the Australian case.
            EXPECT_EQ(SettingsText(AnswerTestRead()),
                      QStringLiteral("AccessToken=;RefreshToken=R;Domain=") + c.mDomain);
        }
    }
    // The scopes keep their commas as they are; the address always asks for offline access.
    EXPECT_TRUE(mBrowser->LastUrl().contains(
        QStringLiteral("&response_type=code&access_type=offline&scope=ZohoRecruit.modules.READ,ZohoRecruit."
                       "modules.call.CREATE,")));
}

TEST_F(OAuthPagesTest, AFailedZohoExchangeKeepsTheRegion) {
    // A 400 with an error field fails the exchange after the region has been read from the
    // redirect.
    sFake->SetTokenAnswer("/oauth/v2/token", R"({"error":"invalid_code"})", 400);
    mBrowser->SetRedirectExtra(QStringLiteral("&accounts-server=https%3A%2F%2Faccounts.zoho.in"));
    Open("zohocrm simple");
    ConnectAndWait();
    EXPECT_EQ(StatusText(),
              QStringLiteral("Unable to connect. Please check your username/password. invalid_code"));
    EXPECT_FALSE(mOAuthPage->ReadyToProceed());
    // The tokens stay empty, but the region the redirect named (".in") is still in the settings.
    EXPECT_EQ(SettingsText(mOAuthPage->DatasourceSettings()),
              QStringLiteral("AccessToken=;RefreshToken=;Domain=.in"));
}

TEST_F(OAuthPagesTest, FailuresOfTheRelayAndTheTokenEndpointAreShown) {
    // mRelay empty means the poll is answered with the fake browser's code "code". mReady is
    // whether the page may go on despite the shown failure.
    struct TCase {
        const char* mName;
        std::vector<TFakeCloudAnswer> mRelay; // scripted relay answers; the fake browser's code when empty
        TFakeCloudAnswer mToken;
        QString mStatus;
        bool mReady;
    };
    const std::vector<TCase> cases = {
        {"the relay has no code",
         {FakeAnswer(200, "{}")},
         FakeAnswer(200),
         "Unable to retrieve token. Kleos OAuth server returned empty token",
         false},
        // A guest network's page answers the poll in the relay's place.
        {"the relay's answer is a page",
         {FakeAnswer(200, "<html><body>Accept the terms to go on</body></html>")},
         FakeAnswer(200),
         "Unable to retrieve token. The answer did not come from the service",
         false},
        {"the token endpoint refuses",
         {},
         FakeAnswer(400, R"({"error":"invalid_grant","access_token":"A"})"),
         "Unable to connect. Please check your username/password. invalid_grant",
         false},
        // A guest network's page, or any page where the tokens belong.
        {"the token answer is not JSON",
         {},
         FakeAnswer(200, "<html>"),
         "Unable to connect. Please check your username/password. The vendor's answer was not understood",
         false},
        // A token goes into HTTP headers at the service: anything but 1 to 16 KiB of visible ASCII is
        // no token, and the other one of the answer is not kept either.
        {"a token with a line break",
         {},
         FakeAnswer(200, R"({"access_token":"A\r\nX-Injected: 1","refresh_token":"R"})"),
         "Unable to connect. Please check your username/password. The vendor's answer was not understood",
         false},
        {"a refresh token of 16 KiB and one more",
         {},
         FakeAnswer(200, R"({"access_token":"A","refresh_token":")" + QByteArray(16 * 1024 + 1, 'r') + "\"}"),
         "Unable to connect. Please check your username/password. The vendor's answer was not understood",
         false},
        // No usable answer: the user of this page typed no password, so the cause follows, in the words
        // of the cloud's failures.
        {"no answer within the bound",
         {},
         [] {
             TFakeCloudAnswer answer = FakeAnswer(200, R"({"access_token":"A","refresh_token":"R"})");
             // 11 s is past the page's 10 s request bound, so the answer never arrives in time.
             answer.mDelayMs = 11000; // past the request's 10 s
             return answer;
         }(),
         "Unable to connect. Please check your username/password. The server did not answer in time",
         false},
        {"the connection dropped",
         {},
         [] {
             TFakeCloudAnswer answer;
             answer.mDrop = true;
             return answer;
         }(),
         "Unable to connect. Please check your username/password. The connection was closed before the "
         "answer came",
         false},
        {"an answer over the size limit",
         {},
         [] {
             TFakeCloudAnswer answer = FakeAnswer(200, R"({"access_token":")");
             // The body is filled to one byte past the client's limit, so it is cut off before any
             // token is read.
             answer.mFillSize = TVendorHttpClient::kMaxBodySize + 1;
             return answer;
         }(),
         "Unable to connect. Please check your username/password. The answer was too large",
         false},
        // The code and the client's secret go nowhere but the token endpoint.
        {"a redirect elsewhere",
         {},
         [] {
             // A 307 pointing at another host must not be followed: the code and secret would go
             // with it.
             TFakeCloudAnswer answer = FakeAnswer(307);
             answer.mExtraHeaders = {{"Location", "https://elsewhere.example/token"}};
             return answer;
         }(),
         "Unable to connect. Please check your username/password. The vendor sent the sign-in elsewhere",
         false},
        {"an error page",
         {},
         FakeAnswer(500, "<html>down</html>"),
         "Unable to connect. Please check your username/password. Internal Server Error",
         false},
        // Kept as the Windows version has it: no access token is a failure to show, but the refresh
        // token is what an integration keeps, so the page can go on.
        {"only a refresh token",
         {},
         FakeAnswer(200, R"({"refresh_token":"R"})"),
         "Unable to connect. Please check your username/password. The answer held no access token",
         true},
        // Some vendors answer their token errors with 200.
        {"a refusal with status 200",
         {},
         FakeAnswer(200, R"({"error":"invalid_grant","error_description":"The code has expired"})"),
         "Unable to connect. Please check your username/password. invalid_grant: The code has expired",
         false},
    };
    // Every case opens a fresh Kleos page, with the relay script and the token answer set first.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        sFake->Server().SetScript(kPollPath, c.mRelay);
        // When the relay is scripted, the browser gives no code, so only the scripted answer
        // reaches the page.
        mBrowser->SetCode(c.mRelay.empty() ? QStringLiteral("code") : QString());
        sFake->Server().SetAnswer("/KLEOSIDENTITYv4/connect/token", c.mToken);
        mNextCalls = 0;
        Open("Kleos");
        ConnectAndWait();
        EXPECT_EQ(StatusText(), c.mStatus);
        EXPECT_EQ(mOAuthPage->ReadyToProceed(), c.mReady);
        // No failure, not even "only a refresh token", makes the page press Next by itself.
        EXPECT_EQ(mNextCalls, 0);
        // The access token is never kept. The refresh token stays only in the case that may go on.
        EXPECT_TRUE(mOAuthPage->AccessToken().isEmpty());
        EXPECT_EQ(mOAuthPage->RefreshToken().isEmpty(), !c.mReady);
    }
}

// A vendor that refuses at its sign-in page sends the browser to the relay with why instead of a code
// (RFC 6749, section 4.1.2.1); the relay hands that address on with an empty code.
TEST_F(OAuthPagesTest, ARefusalAtTheVendorsPageSaysWhyWhenItIsOurs) {
    // Every refusal starts with the same sentence. The refusal's error, and its description after
    // ": ", follow only when the refusal carries this sign-in's state.
    const QString sentence =
        QStringLiteral("Unable to retrieve token. Kleos OAuth server returned empty token");
    struct TCase {
        const char* mName;
        QString mError;
        QString mDescription;
        // Empty means the redirect carries the state of the sign-in in progress.
        const char* mRedirectState; // the sign-in's own when empty
        QString mStatus;
    };
    // Control characters and the direction mark are dropped, and the text ends at the first line
    // break, so "first" BEL " line" RLO CRLF "second line" shows "first line". For the 400 d's,
    // "access_denied: " (15) + 182 d's + "..." (3) = 200 characters.
    const std::vector<TCase> cases = {
        {"the user pressed Deny", QStringLiteral("access_denied"),
         QStringLiteral("End-User aborted interaction"), "",
         sentence + QStringLiteral(". access_denied: End-User aborted interaction")},
        {"an administrator must consent", QStringLiteral("consent_required"),
         QStringLiteral("AADSTS65001: The user or administrator has not consented & must"), "",
         sentence + QStringLiteral(". consent_required: AADSTS65001: The user or administrator has not "
                                   "consented & must")},
        {"a scope refused, without a description", QStringLiteral("invalid_scope"), QString(), "",
         sentence + QStringLiteral(". invalid_scope")},
        // A hostile vendor's text is one line of plain text, cut to length.
        {"line breaks, control characters and a turned text", QStringLiteral("access_denied"),
         QStringLiteral("first") + QChar(7) + QStringLiteral(" line") + QChar(0x202E) +
             QStringLiteral("\r\nsecond line"),
         "", sentence + QStringLiteral(". access_denied: first line")},
        {"an endless description", QStringLiteral("access_denied"), QString(400, QLatin1Char('d')), "",
         sentence + QStringLiteral(". access_denied: ") + QString(200 - 18, QLatin1Char('d')) +
             QStringLiteral("...")},
        // The refusal of another sign-in says nothing about this one.
        {"another sign-in's refusal", QStringLiteral("access_denied"), QStringLiteral("Not yours"),
         "client2020OTHERSTATE", sentence},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mBrowser->SetRefusal(c.mError, c.mDescription);
        mBrowser->SetRedirectState(QString::fromLatin1(c.mRedirectState));
        sFake->SetTokenAnswer("/KLEOSIDENTITYv4/connect/token",
                              R"({"access_token":"A","refresh_token":"R"})");
        mNextCalls = 0;
        Open("Kleos");
        ConnectAndWait();
        EXPECT_EQ(StatusText(), c.mStatus);
        EXPECT_FALSE(mOAuthPage->ReadyToProceed());
        EXPECT_EQ(mNextCalls, 0);
        // A refusal never leads to an exchange, even with a token answer ready at the endpoint.
        EXPECT_TRUE(sFake->RequestsTo("/KLEOSIDENTITYv4/connect/token").empty()) << "a code was exchanged";
    }
    // Clears the refusal and redirect state on the fake browser.
    mBrowser->SetRefusal(QString(), QString());
    mBrowser->SetRedirectState(QString());
}

TEST_F(OAuthPagesTest, AStaleAnswerAfterCancelOrASecondConnectIsIgnored) {
    // With no code, the sign-in keeps polling until it is cancelled, restarted or given a code by
    // hand.
    mBrowser->SetCode(QString()); // the user has not finished signing in
    sFake->SetTokenAnswer("/oauth2/token", R"({"access_token":"A","refresh_token":"R"})");
    Open("tribecrm");

    mOAuthPage->Button_ConnectClick();
    // Each sign-in has its own state; the page accepts codes and failures only for the one it is
    // waiting for.
    const QString first = mOAuthPage->WaitingForState();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(mOAuthPage->Button_Connect->isHidden());
    EXPECT_FALSE(mOAuthPage->Label_WaitingForOAUTHVerification->isHidden());
    // Cancelling stops the polling and brings back the connect button.
    mOAuthPage->Button_StopWaitingClick();
    EXPECT_FALSE(mOAuthPage->Polling());
    EXPECT_FALSE(mOAuthPage->Button_Connect->isHidden());
    // What the relay had posted just before the cancel still arrives.
    QCoreApplication::postEvent(mOAuthPage,
                                new TOAuthCodeReceivedEvent({first, {QStringLiteral("stale"), {}, {}}}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sFake->RequestsTo("/oauth2/token").empty());

    mOAuthPage->Button_ConnectClick();
    const QString second = mOAuthPage->WaitingForState();
    // A second click while waiting replaces the sign-in with a new state, so `second` becomes
    // stale.
    mOAuthPage->Button_ConnectClick();
    const QString third = mOAuthPage->WaitingForState();
    EXPECT_NE(second, third);
    // A code and a failure for the replaced state both arrive. Neither may exchange, end the wait
    // or change the state being waited for.
    QCoreApplication::postEvent(mOAuthPage,
                                new TOAuthCodeReceivedEvent({second, {QStringLiteral("stale"), {}, {}}}));
    QCoreApplication::postEvent(mOAuthPage,
                                new TOAuthFailedEvent({second, {QStringLiteral("stale failure"), {}}}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sFake->RequestsTo("/oauth2/token").empty());
    EXPECT_EQ(mOAuthPage->WaitingForState(), third);
    EXPECT_TRUE(mOAuthPage->Polling());

    // The sign-in in progress still completes, and only its state was asked for from then on.
    sFake->Server().ClearRequests();
    // The fake relay hands out the code "fresh" for the third state, and the page's next poll
    // picks it up.
    sFake->DeliverCode(third, QStringLiteral("fresh"), QString(), QString());
    ASSERT_TRUE(WaitUntil([this] { return Idle(); }));
    const QStringList polled = sFake->PolledStates();
    EXPECT_EQ(QSet<QString>(polled.begin(), polled.end()), QSet<QString>{third});
    const auto tokens = sFake->RequestsTo("/oauth2/token");
    ASSERT_EQ(tokens.size(), 1u);
    // The exchanged code is the fresh one, and CommandNext runs exactly once.
    EXPECT_TRUE(tokens[0].mBody.endsWith("&code=fresh"));
    EXPECT_EQ(mNextCalls, 1);
}

TEST_F(OAuthPagesTest, ACodeWhoseRedirectNamesAnotherStateIsRefused) {
    // The redirect names a state the page never made, so the code it carries is not exchanged.
    mBrowser->SetRedirectState(QStringLiteral("client2020ATTACKERSTATE0000000000000000"));
    sFake->SetTokenAnswer("/oauth2/token", R"({"access_token":"A","refresh_token":"R"})");
    Open("tribecrm");
    ConnectAndWait();
    EXPECT_EQ(StatusText(), QStringLiteral("Unable to retrieve token"));
    EXPECT_TRUE(sFake->RequestsTo("/oauth2/token").empty());
    EXPECT_FALSE(mOAuthPage->ReadyToProceed());
}

TEST_F(OAuthPagesTest, WithoutTheApplicationsValuesOrABrowserNothingIsWaitedFor) {
    // The launch fails, so the page shows it, does not poll and keeps the connect button.
    mBrowser->SetLaunchSucceeds(false);
    Open("Teamleader");
    mOAuthPage->Button_ConnectClick();
    EXPECT_EQ(StatusText(), QStringLiteral("Unable to open the web browser"));
    EXPECT_FALSE(mOAuthPage->Polling());
    EXPECT_FALSE(mOAuthPage->Button_Connect->isHidden());

    // An empty client secret counts as "not configured": no browser is launched and nothing is
    // polled.
    gBuildValues.insert(QStringLiteral("Teamleader.ClientSecret"), QString());
    Open("Teamleader");
    const size_t launched = mBrowser->Launches().size();
    mOAuthPage->Button_ConnectClick();
    // Restored straight after the click, since gBuildValues is shared by every later test of the
    // suite.
    gBuildValues.insert(QStringLiteral("Teamleader.ClientSecret"), QStringLiteral("teamleader-secret&=+"));
    EXPECT_EQ(StatusText(), QStringLiteral("Sign-in to Teamleader is not configured in this version"));
    EXPECT_EQ(mBrowser->Launches().size(), launched);
    EXPECT_FALSE(mOAuthPage->Polling());
}

TEST_F(OAuthPagesTest, LeavingThePageEndsTheSignIn) {
    mBrowser->SetCode(QString());
    // For each type, hiding the page stops the polling and brings back the connect button.
    for (const char* identifier : {"hubspot simple", "zohocrm simple", "GSuite"}) {
        SCOPED_TRACE(identifier);
        Open(identifier);
        mOAuthPage->show();
        mOAuthPage->Button_ConnectClick();
        ASSERT_TRUE(mOAuthPage->Polling());
        mOAuthPage->hide();
        EXPECT_FALSE(mOAuthPage->Polling());
        EXPECT_FALSE(mOAuthPage->Button_Connect->isHidden());
    }
}

TEST_F(OAuthPagesTest, TheWaitingLabelCountsDotsAndAnExistingIntegrationNeedsANewSignIn) {
    mBrowser->SetCode(QString());
    Open("hubspot simple");
    int changes = 0;
    mOAuthPage->SetOnStateChanged([&](QObject*) { ++changes; });
    // Loading settings that hold a refresh token counts as one state change. The old token is not
    // kept, so a new sign-in is needed before the page is ready.
    mOAuthPage->SetDatasourceSettings({{QStringLiteral("RefreshToken"), QStringLiteral("old")}});
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(mOAuthPage->ReadyToProceed());
    // The stored text shows an empty RefreshToken and the version this type always adds.
    EXPECT_EQ(SettingsText(mOAuthPage->DatasourceSettings()),
              QStringLiteral("RefreshToken=;AccessToken=;DatasourceVersion=3"));
    mOAuthPage->Button_ConnectClick();
    QStringList shown;
    // The first 30 characters of the label stay fixed. Each tick adds a dot, and after four dots
    // the next tick clears them, so six ticks show ".", "..", "...", "....", "", ".".
    for (int i = 0; i < 6; ++i) {
        mOAuthPage->SecondTick();
        shown << mOAuthPage->Label_WaitingForOAUTHVerification->text().mid(30);
    }
    EXPECT_EQ(shown, (QStringList{".", "..", "...", "....", "", "."}));
}

} // namespace
