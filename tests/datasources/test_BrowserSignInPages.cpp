// The pages that sign in in the program's own browser window (InfusionSoft, Outreach, Zoho Desk,
// Bullhorn), made through the pool as the wizard makes them. The window is a stand-in that plays
// addresses; the token endpoints are the fake vendor on loopback.

#include "FakeAuthBrowserDialog.h"
#include "SettingsText.h"

#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsBrowserSignInFrame.h"
#include "Unit_WizardStepDataSourceSettingsInfusionSoftFrame.h"
#include "Unit_WizardStepDataSourceSettingsOutreachFrame.h"

#include "QuietPageServices.h"
#include "Unit_FakeOAuthVendor.h"

#include "https/Unit_HttpsWithCertCheck.h"
#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAuthEndpoints.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The build's values the pages are handed.
QMap<QString, QString> gBuildValues;

// The pages' services with the in-app browser played by aScript; no relay sign-in opens the user's browser.
TDatasourcePageServices Services(TFakeAuthBrowserScript& aScript) {
    // TOAuthBrowser with empty arguments gives the relay sign-ins nothing to open; only the in-app
    // window below is ever used.
    TDatasourcePageServices services = PageServicesWith(TOAuthBrowser({}, {}), gBuildValues);
    // Every page this pool makes gets a TFakeAuthBrowserDialog that writes into aScript, which the
    // factory holds by reference, so aScript must outlive the pool.
    services.mCreateAuthBrowserDialog = FakeAuthBrowserFactory(aScript);
    return services;
}

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

// Host the pages are told to use for the web-site redirect; the expected addresses in the cases
// below are written on it.
const QString kWebSite = QStringLiteral("www.voxidra.example");
const QString kRelay = QStringLiteral("relay.voxidra.example");

// One fake vendor server serves the whole suite, while each test gets its own script, pool and
// page.
class BrowserSignInPages : public ::testing::Test {
protected:
    // HTTPS is set up before the server starts, and the server's CA and host routing are installed
    // before any page opens a connection, so every token request reaches the fake server over TLS.
    static void SetUpTestSuite() {
        InitHttps();
        sVendor =
            new TFakeOAuthServer({QStringLiteral("accounts.zoho.com"), QStringLiteral("accounts.zoho.eu")});
        ASSERT_TRUE(sVendor->Start());
        SetHttpsExtraCaFile(sVendor->CaFile());
        // Routes the two account host names to the fake server, so a page that picks either region
        // still reaches it.
        SetVendorHttpConnectTo({sVendor->ConnectTo(QStringLiteral("accounts.zoho.com")),
                                sVendor->ConnectTo(QStringLiteral("accounts.zoho.eu"))});
        SetOAuthRelayHost(kRelay);
        SetVendorHostOverrides(
            {{QStringLiteral("VoxidraWebSite"), kWebSite},
             {QStringLiteral("InfusionSoftAccounts"), QStringLiteral("accounts.infusionsoft.example")},
             {QStringLiteral("InfusionSoftApi"), sVendor->Host()},
             {QStringLiteral("OutreachApi"), sVendor->Host()},
             {QStringLiteral("BullhornAuth"), sVendor->Host()}});
        // For each vendor X this stores "X.ClientId" = "X-id" and "X.ClientSecret" = "X-secret/+".
        // The "/+" tests form encoding: it must reach the token body as "X-secret%2F%2B".
        for (const char* vendor : {"InfusionSoft", "Outreach", "ZohoDesk", "Bullhorn"}) {
            gBuildValues.insert(QString::fromLatin1(vendor) + QStringLiteral(".ClientId"),
                                QString::fromLatin1(vendor) + QStringLiteral("-id"));
            gBuildValues.insert(QString::fromLatin1(vendor) + QStringLiteral(".ClientSecret"),
                                QString::fromLatin1(vendor) + QStringLiteral("-secret/+"));
        }
    }
    static void TearDownTestSuite() {
        // Clears the global routing before the server is deleted, so later suites cannot reach a
        // server that no longer exists.
        SetVendorHttpConnectTo({});
        SetVendorHostOverrides({});
        delete sVendor;
        sVendor = nullptr;
    }
    // Each test starts with no recorded requests; the loops below clear them again before each
    // case.
    void SetUp() override { sVendor->Server().ClearRequests(); }

    // Makes the page through the pool by identifier, as the wizard does, replacing any earlier
    // page; every identifier used here is expected to make a browser sign-in frame, which the cast
    // relies on.
    void Open(const char* aIdentifier) {
        mPage.reset(static_cast<TWizardStepDataSourceSettingsBrowserSignInFrame*>(
            mPool.CreateWizardStepFrame(QString::fromLatin1(aIdentifier), nullptr)));
        ASSERT_TRUE(mPage) << aIdentifier;
        // The page calls this when it moves the wizard on by itself. The settings are captured at
        // that moment because they can change afterwards, as mSettingsAtNext and mSettingsAfter
        // show.
        mPage->SetOnCommandNext(
            [this](QObject*, bool) { mNextSettings << SettingsText(mPage->DatasourceSettings()); });
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->Initialize();
        mPage->ApplyStaticLanguage();
    }
    // Connect, and wait until the exchange (if one started) has answered.
    void SignIn(const QStringList& aAddresses) {
        mScript.mAddresses = aAddresses;
        mPage->Button_ConnectClick();
        // The token exchange goes on after the click returns. qWaitFor runs the event loop until
        // the page stops exchanging, for up to 15 s; when no code was taken, Exchanging is false
        // at once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !mPage->Exchanging(); }, 15000));
    }
    // Only paths ending in "/token" are kept, which covers all three token paths used here
    // ("/token", "/oauth/token", "/oauth/v2/token").
    static std::vector<TFakeCloudRequest> TokenRequests() {
        std::vector<TFakeCloudRequest> found;
        for (const TFakeCloudRequest& request : sVendor->Server().Requests())
            if (request.mPath.endsWith("/token"))
                found.push_back(request);
        return found;
    }

    static TFakeOAuthServer* sVendor;
    // Declared before mPool, so the script exists when the pool's factory captures it.
    TFakeAuthBrowserScript mScript;
    TVoxidraConfiguration2014DatasourcePool mPool{Services(mScript)};
    // Declared after mPool, so the page is destroyed before the pool that made it.
    std::unique_ptr<TWizardStepDataSourceSettingsBrowserSignInFrame> mPage;
    // One entry per time the page moved the wizard on, in the form SettingsText gives.
    QStringList mNextSettings;
    int mStateChanges = 0;
};
TFakeOAuthServer* BrowserSignInPages::sVendor = nullptr;

struct RedirectCase {
    const char* mType;
    // Addresses the window reaches after the authorisation address; "{STATE}" becomes the state
    // the page put there.
    std::vector<const char*> mAddresses;
    // The code that reached the token endpoint; none when no exchange was made.
    const char* mCode;
    // Whether the page itself closed the window; false means the window was left for the user to
    // close.
    bool mClosedByPage;
    const char* mFault;
};

// A code counts only when it comes on the page's own redirect address with this sign-in's state.
// Where it may stand differs by type: the web-site redirect takes "code" after another parameter,
// but the relay redirects take it only directly after "?". The code is decoded, then form-encoded
// again for the token request, so "code=a%26b%3D" in the address becomes "a&b=" and reaches the
// body as "code=a%26b%3D".
TEST_F(BrowserSignInPages, OnlyTheRedirectThatEndsTheSignInGivesItsCode) {
    const RedirectCase cases[] = {
        {"Infusionsoft",
         {"https://accounts.infusionsoft.example/app/login",
          "https://www.voxidra.example/webapi/oauth2?code=c1&scope=full%7Cacme.example&state={STATE}"},
         "c1",
         true,
         "the redirect to the service's web site"},
        {"Infusionsoft",
         {"https://www.voxidra.example/webapi/oauth2?scope=full%7Cacme.example&code=c2&state={STATE}"},
         "c2",
         true,
         "InfusionSoft's code after another parameter"},
        {"Infusionsoft",
         {"https://www.voxidra.example/webapi/oauth2?code=a%26b%3D&scope=full%7Cacme.example&state={STATE}"},
         "a%26b%3D",
         true,
         "an encoded \"&\" that cut the code (decoded before splitting)"},
        {"Infusionsoft",
         {"https://accounts.infusionsoft.example/app/oauth/authorize?code=evil&scope=full%7Cacme.example"
          "&state={STATE}"},
         nullptr,
         false,
         "a code on a vendor page that is not the redirect"},
        {"Infusionsoft",
         {"https://www.voxidra.example.evil.example/webapi/oauth2?code=evil&scope=full%7Cacme.example"
          "&state={STATE}"},
         nullptr,
         false,
         "a host that only begins like the redirect's"},
        {"Outreach",
         {"https://relay.voxidra.example/webapi/oauth2?code=o1&state={STATE}"},
         "o1",
         true,
         "the relay redirect"},
        {"Outreach",
         {"https://relay.voxidra.example/webapi/oauth2?state={STATE}&code=o2"},
         nullptr,
         false,
         "\"&code=\" taken where only \"?code=\" counts"},
        {"ZohoDesk",
         {"https://accounts.zoho.com/signin",
          "https://relay.voxidra.example/webapi/oauth2?code=1000.ab.cd&location=us&state={STATE}"},
         "1000.ab.cd",
         true,
         "the relay redirect with a code of dots"},
        {"ZohoDesk",
         {"https://relay.voxidra.example/webapi/oauth2?location=us&code=z2&state={STATE}"},
         nullptr,
         false,
         "\"&code=\" taken where only \"?code=\" counts"},
        // A code the sign-in did not ask for (a page of the vendor's, or a frame in it, that sends the
        // browser to the redirect with a code of its own) is not taken.
        {"Infusionsoft",
         {"https://www.voxidra.example/webapi/oauth2?code=evil&scope=full%7Cacme.example"
          "&state=client2020FORGED"},
         nullptr,
         false,
         "an InfusionSoft redirect with another state"},
        {"Infusionsoft",
         {"https://www.voxidra.example/webapi/oauth2?code=evil&scope=full%7Cacme.example"},
         nullptr,
         false,
         "an InfusionSoft redirect without a state"},
        {"Outreach",
         {"https://relay.voxidra.example/webapi/oauth2?code=evil"},
         nullptr,
         false,
         "an Outreach redirect without a state"},
        {"ZohoDesk",
         {"https://relay.voxidra.example/webapi/oauth2?code=evil&state=client2020FORGED"},
         nullptr,
         false,
         "a Zoho Desk redirect with another state"},
        {"Bullhorn",
         {"https://app.bullhorn.example/login",
          "https://relay.voxidra.example/webapi/oauth2?code=b1&state={STATE}"},
         "b1",
         true,
         "the registered redirect bringing the state back"},
        {"Bullhorn",
         {"https://relay.voxidra.example/webapi/oauth2?code=b2&state=client2020FORGED"},
         nullptr,
         false,
         "a redirect with another state"},
        {"Bullhorn",
         {"https://relay.voxidra.example/webapi/oauth2?code=b3"},
         nullptr,
         false,
         "a redirect without a state"},
        {"Bullhorn",
         {"https://relay.voxidra.example/webapi/oauth2?state={STATE}&code=b4"},
         nullptr,
         false,
         "\"&code=\" taken where only \"?code=\" counts"},
        {"Bullhorn",
         {"https://app.bullhorn.example/done?code=b5&state={STATE}"},
         nullptr,
         false,
         "a vendor page that carries the state and a code is not the redirect"},
    };
    // Each case reopens the page and clears requests and captured settings, so no case sees what
    // an earlier one left.
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.mFault);
        sVendor->Server().ClearRequests();
        mNextSettings.clear();
        // An access token that carries an Outreach domain; the other vendors take it as it is.
        const QByteArray tokens = "{\"access_token\":\"" + QByteArray("{\"bento\":\"d\"}").toBase64() +
                                  "\",\"refresh_token\":\"R\"}";
        // The same answer is installed at all three token paths, so whichever type the case opens
        // is answered.
        for (const char* path : {"/token", "/oauth/token", "/oauth/v2/token"})
            sVendor->SetTokenAnswer(path, tokens);
        Open(c.mType);
        QStringList addresses;
        for (const char* address : c.mAddresses)
            addresses << QString::fromLatin1(address);
        SignIn(addresses);
        // The page closes the window only when it accepts a redirect; an address it refuses or
        // ignores leaves the window to the user.
        EXPECT_EQ(mScript.mClosedByPage, c.mClosedByPage);
        const auto requests = TokenRequests();
        // A null mCode means no exchange may have started: no token request, only the general
        // failure text, and the wizard not moved on.
        if (!c.mCode) {
            EXPECT_TRUE(requests.empty());
            EXPECT_EQ(mPage->StateText(),
                      QStringLiteral("Unable to connect. Please check your username/password"));
            EXPECT_TRUE(mNextSettings.isEmpty());
            continue;
        }
        // Exactly one exchange per sign-in.
        ASSERT_EQ(requests.size(), 1u);
        // Only the code's part of the body is checked here; the whole body is compared in the test
        // below.
        EXPECT_TRUE(requests[0].mBody.contains("code=" + QByteArray(c.mCode)))
            << requests[0].mBody.toStdString();
        EXPECT_EQ(mNextSettings.size(), 1);
    }
}

// The redirect test refuses every address on the relay redirect path, including the one whose code
// the page will not take because "state" comes first, so neither address is ever loaded; the
// vendor's login page is not refused.
TEST_F(BrowserSignInPages, RedirectAddressesAreRefusedSoTheCodeStaysHere) {
    Open("Outreach");
    sVendor->SetTokenAnswer("/oauth/token", "{\"access_token\":\"A\",\"refresh_token\":\"R\"}");
    SignIn({QStringLiteral("https://api.outreach.example/login"),
            QStringLiteral("https://relay.voxidra.example/webapi/oauth2?state=x&code=late"),
            QStringLiteral("https://relay.voxidra.example/webapi/oauth2?code=o1")});
    // Both redirect addresses are held back from the relay, the unrecognised one too.
    EXPECT_EQ(mScript.mRefused,
              QStringList({QStringLiteral("https://relay.voxidra.example/webapi/oauth2?state=x&code=late"),
                           QStringLiteral("https://relay.voxidra.example/webapi/oauth2?code=o1")}));
}

// mRedirect is the one address played. In the texts, "{API}" stands for the fake server's host,
// "{STATE}" for the state of the opened address and "{TOKEN}" for the JWT built below.
struct RequestCase {
    const char* mType;
    const char* mRedirect;
    const char* mAuthorization;
    const char* mTokenPath;
    const char* mBody;
    const char* mSettingsAtNext;
    const char* mSettingsAfter;
};

// Compares for each type the opened authorisation address, the caption, the single POST to the
// token path (form body, empty query), the state text, and the settings at move-on and after.
// Domains come from different places: "full%7Cacme.example" decodes to "full|acme.example" and
// gives "acme.example"; the JWT's "bento" gives "acme"; the chosen region gives ".com". After
// moving on, every case except the second has an emptied AccessToken.
TEST_F(BrowserSignInPages, EachVendorGetsItsAddressesAndTokenRequest) {
    const RequestCase cases[] = {
        {"Infusionsoft",
         "https://www.voxidra.example/webapi/oauth2?code=c%2F1&scope=full%7Cacme.example&state={STATE}",
         "https://accounts.infusionsoft.example/app/oauth/authorize?client_id=InfusionSoft-id"
         "&redirect_uri=https%3A%2F%2Fwww.voxidra.example%2Fwebapi%2Foauth2&scope=full&response_type=code"
         "&state={STATE}",
         "/token",
         "client_id=InfusionSoft-id&client_secret=InfusionSoft-secret%2F%2B"
         "&redirect_uri=https%3A%2F%2Fwww.voxidra.example%2Fwebapi%2Foauth2&grant_type=authorization_code&"
         "code=c%2F1",
         "Domain=acme.example;RefreshToken=R;AccessToken=A",
         "Domain=acme.example;RefreshToken=R;AccessToken="},
        {"Outreach", "https://relay.voxidra.example/webapi/oauth2?code=o1&state={STATE}",
         "https://{API}/oauth/authorize?scope=prospects.read&client_id=Outreach-id&response_type=code"
         "&redirect_uri=https%3A%2F%2Frelay.voxidra.example%2Fwebapi%2Foauth2&state={STATE}",
         "/oauth/token",
         "client_id=Outreach-id&client_secret=Outreach-secret%2F%2B"
         "&redirect_uri=https%3A%2F%2Frelay.voxidra.example%2Fwebapi%2Foauth2&grant_type=authorization_code&"
         "code=o1",
         "AccessToken={TOKEN};RefreshToken=R;Domain=acme", "AccessToken={TOKEN};RefreshToken=R;Domain=acme"},
        {"ZohoDesk", "https://relay.voxidra.example/webapi/oauth2?code=1000.z&state={STATE}",
         "https://accounts.zoho.com/oauth/v2/auth?client_id=ZohoDesk-id"
         "&redirect_uri=https%3A%2F%2Frelay.voxidra.example%2Fwebapi%2Foauth2"
         "&scope=ZohoSupport.basic.READ%2cZohoSupport.contacts.READ&response_type=code&access_type=offline"
         "&state={STATE}",
         "/oauth/v2/token",
         "grant_type=authorization_code&code=1000.z&client_id=ZohoDesk-id&client_secret=ZohoDesk-secret%2F%2B"
         "&redirect_uri=https%3A%2F%2Frelay.voxidra.example%2Fwebapi%2Foauth2",
         "Domain=.com;AccessToken=A;RefreshToken=R", "Domain=.com;AccessToken=;RefreshToken=R"},
        {"Bullhorn", "https://relay.voxidra.example/webapi/oauth2?code=b%2B1&state={STATE}",
         "https://{API}/oauth/authorize?client_id=Bullhorn-id&response_type=code&state={STATE}",
         "/oauth/token",
         "grant_type=authorization_code&code=b%2B1&client_id=Bullhorn-id&client_secret=Bullhorn-secret%2F%2B",
         "RefreshToken=R;AccessToken=A", "RefreshToken=R;AccessToken="},
    };
    // An Outreach token carrying its domain, as a JWT.
    const QString outreachToken =
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
        QString::fromLatin1(QByteArray("{\"bento\":\"acme\",\"x\":1}")
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
        QStringLiteral(".c2ln");
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.mType);
        sVendor->Server().ClearRequests();
        mNextSettings.clear();
        const bool outreach = QByteArray(c.mType) == "Outreach";
        const QString access = outreach ? outreachToken : QStringLiteral("A");
        sVendor->SetTokenAnswer(c.mTokenPath,
                                "{\"access_token\":\"" + access.toLatin1() + "\",\"refresh_token\":\"R\"}");
        Open(c.mType);
        SignIn({QString::fromLatin1(c.mRedirect)});
        // The state is read back from the opened address, so the expected texts can hold whatever
        // state the page generated.
        const QString state = QueryParameterValue(mScript.mOpenedUrl, QStringLiteral("state"));
        auto expand = [&](const char* aText) {
            return QString::fromLatin1(aText)
                .replace(QLatin1String("{API}"), sVendor->Host())
                .replace(QLatin1String("{STATE}"), state)
                .replace(QLatin1String("{TOKEN}"), outreachToken);
        };
        EXPECT_EQ(mScript.mOpenedUrl, expand(c.mAuthorization));
        // The caption is the type followed by " authorization", with the identifier "Infusionsoft"
        // shown as "InfusionSoft".
        EXPECT_EQ(mScript.mCaption,
                  QString::fromLatin1(c.mType == QByteArray("Infusionsoft") ? "InfusionSoft" : c.mType) +
                      QStringLiteral(" authorization"));
        const auto requests = TokenRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].mMethod, "POST");
        EXPECT_EQ(requests[0].mPath, c.mTokenPath);
        EXPECT_TRUE(requests[0].mQuery.isEmpty()) << "nothing of the exchange belongs in the address";
        EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(requests[0].mBody, expand(c.mBody).toLatin1());
        EXPECT_EQ(mPage->StateText(),
                  QString::fromLatin1(c.mType == QByteArray("Infusionsoft") ? "InfusionSoft" : c.mType) +
                      QStringLiteral(" connection token received succesfully"));
        ASSERT_EQ(mNextSettings.size(), 1) << "the page moves the wizard on by itself";
        // mSettingsAtNext is what the page held when it moved the wizard on, and mSettingsAfter is
        // what it holds now.
        EXPECT_EQ(mNextSettings[0], expand(c.mSettingsAtNext));
        EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), expand(c.mSettingsAfter));
    }
}

// The first redirect's scope "full%7C" decodes to "full|" with nothing after the bar, so it is
// refused with a message and the window stays open. The second has "FULL%7Cbeta.example": the
// upper-case "FULL" is still accepted and "beta.example" becomes the domain. mAfterEach runs after
// each address, so states[0] is the text after the first address only.
TEST_F(BrowserSignInPages, InfusionSoftNeedsTheDomainInTheScope) {
    Open("Infusionsoft");
    QStringList states;
    mScript.mAfterEach = [&] { states << mPage->StateText(); };
    SignIn(
        {QStringLiteral("https://www.voxidra.example/webapi/oauth2?code=c1&scope=full%7C&state={STATE}"),
         QStringLiteral(
             "https://www.voxidra.example/webapi/oauth2?code=c2&scope=FULL%7Cbeta.example&state={STATE}")});
    EXPECT_EQ(states.value(0), QStringLiteral("OAuth scope did not contain a domain"));
    EXPECT_TRUE(mScript.mClosedByPage) << "the window stays open for a second try";
    EXPECT_EQ(static_cast<TWizardStepDataSourceSettingsInfusionSoftFrame*>(mPage.get())->Domain(),
              QStringLiteral("beta.example"));
}

TEST_F(BrowserSignInPages, AFailedExchangeOrAClosedWindowLeavesThePageNotReady) {
    struct Case {
        QByteArray mBody;
        int mStatus;
        const char* mFault;
        const char* mSaid = "";         // what the vendor said, after the page's own text
        const char* mType = "Bullhorn"; // Outreach needs both tokens
    } cases[] = {
        {"{\"error\":\"invalid_grant\",\"error_description\":\"Code expired\"}", 400,
         "an error status taken as tokens", ". invalid_grant: Code expired"},
        {"<html>busy</html>", 200, "an answer that is not JSON", ". The vendor's answer was not understood"},
        {"{\"refresh_token\":\"R\"}", 200, "an answer without access token counted as signed in",
         ". The answer held no access token"},
        // Some vendors refuse with 200.
        {"{\"error\":\"invalid_grant\",\"error_description\":\"Code expired\"}", 200,
         "a refusal with 200 said nothing", ". invalid_grant: Code expired"},
        {"{\"access_token\":\"A\\u0000\",\"refresh_token\":\"R\"}", 200, "a token with a NUL kept",
         ". The vendor's answer was not understood"},
        {"", 302, "a redirect followed with the code", ". The vendor sent the sign-in elsewhere"},
        {"{\"access_token\":\"A\"}", 200, "an Outreach answer without its refresh token",
         ". The answer held no refresh token", "Outreach"},
        {"{\"refresh_token\":\"R\"}", 200, "an Outreach answer without its access token",
         ". The answer held no access token", "Outreach"},
    };
    // Each case plays a relay redirect with the code first and this sign-in's state, so an
    // exchange always starts and only the answer differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFault);
        mNextSettings.clear();
        sVendor->SetTokenAnswer("/oauth/token", c.mBody, c.mStatus);
        Open(c.mType);
        SignIn({QStringLiteral("https://relay.voxidra.example/webapi/oauth2?code=b1&state={STATE}")});
        EXPECT_EQ(mPage->StateText(),
                  QStringLiteral("Unable to connect. Please check your username/password") +
                      QString::fromLatin1(c.mSaid));
        EXPECT_TRUE(mNextSettings.isEmpty());
        if (c.mBody.contains("access_token") && QByteArray(c.mType) == "Bullhorn") {
            EXPECT_TRUE(mPage->AccessToken().isEmpty() && mPage->RefreshToken().isEmpty());
        }
    }
    Open("Bullhorn");
    SignIn({});
    EXPECT_FALSE(mPage->ReadyToProceed()) << "closing the window without a code";
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Unable to connect. Please check your username/password"));
}

// A vendor that refuses at its sign-in page sends the window to the redirect address with why and the
// state instead of a code (RFC 6749, section 4.1.2.1): the window closes and the page says why. The
// refusal of another sign-in leaves the window open, as any address that is not this sign-in's end.
TEST_F(BrowserSignInPages, ARefusalAtTheVendorsPageClosesTheWindowAndSaysWhy) {
    const QString sentence = QStringLiteral("Unable to connect. Please check your username/password");
    struct Case {
        const char* mType;
        const char* mRedirect;
    };
    // The first entry redirects to the web site and the others to the relay; each is built by
    // OAuthErrorRedirect with an error, a description and a state.
    const Case vendors[] = {
        {"Infusionsoft", "https://www.voxidra.example/webapi/oauth2"},
        {"Outreach", "https://relay.voxidra.example/webapi/oauth2"},
        {"ZohoDesk", "https://relay.voxidra.example/webapi/oauth2"},
        {"Bullhorn", "https://relay.voxidra.example/webapi/oauth2"},
    };
    for (const Case& c : vendors) {
        SCOPED_TRACE(c.mType);
        const QString redirect = QString::fromLatin1(c.mRedirect);
        sVendor->Server().ClearRequests();
        mNextSettings.clear();
        Open(c.mType);
        // The stand-in window puts the sign-in's state where the address says "{STATE}".
        SignIn({OAuthErrorRedirect(redirect, QStringLiteral("access_denied"),
                                   QStringLiteral("End-User aborted interaction"), QStringLiteral("OURSTATE"))
                    .replace(QStringLiteral("OURSTATE"), QStringLiteral("{STATE}"))});
        EXPECT_TRUE(mScript.mClosedByPage) << "the window waited for a token that cannot come";
        // The page appends ". error: description" from the redirect to its general sentence.
        EXPECT_EQ(mPage->StateText(),
                  sentence + QStringLiteral(". access_denied: End-User aborted interaction"));
        EXPECT_TRUE(TokenRequests().empty());
        EXPECT_TRUE(mNextSettings.isEmpty());
        EXPECT_FALSE(mPage->ReadyToProceed());

        SignIn({OAuthErrorRedirect(redirect, QStringLiteral("access_denied"), QStringLiteral("Not yours"),
                                   QStringLiteral("client2020FORGED"))});
        EXPECT_FALSE(mScript.mClosedByPage) << "another sign-in's refusal ended this one";
        // The foreign refusal adds no reason to the text.
        EXPECT_EQ(mPage->StateText(), sentence);
    }
}

// Each Connect makes a new state of 40 characters starting with "client2020" and appends it last
// as "&state=".
TEST_F(BrowserSignInPages, BullhornSendsANewStateEachTimeAndShowsItsInformationLine) {
    Open("Bullhorn");
    SignIn({});
    const QString first = QueryParameterValue(mScript.mOpenedUrl, QStringLiteral("state"));
    SignIn({});
    const QString second = QueryParameterValue(mScript.mOpenedUrl, QStringLiteral("state"));
    // 40 characters in all, the 10-character prefix included.
    EXPECT_EQ(first.size(), 40);
    EXPECT_TRUE(first.startsWith(QLatin1String("client2020")));
    EXPECT_NE(first, second);
    EXPECT_TRUE(mScript.mOpenedUrl.endsWith(QStringLiteral("&state=") + second));
    EXPECT_EQ(mScript.mMessage,
              QStringLiteral("This window will close automatically when a token has been received"));
}

// Picking index 1 of ComboBox_Domain moves both the opened authorisation address and the token
// request's Host header to the second region's account host, and the settings record "Domain=.eu".
// Switching back to index 0 leaves the page not ready.
TEST_F(BrowserSignInPages, ZohoDeskSignsInAtTheChosenRegion) {
    Open("ZohoDesk");
    auto* domain = mPage->findChild<QComboBox*>(QStringLiteral("ComboBox_Domain"));
    ASSERT_TRUE(domain);
    domain->setCurrentIndex(1);
    sVendor->SetTokenAnswer("/oauth/v2/token", "{\"access_token\":\"A\",\"refresh_token\":\"R\"}");
    SignIn({QStringLiteral("https://relay.voxidra.example/webapi/oauth2?code=1000.z&state={STATE}")});
    EXPECT_TRUE(mScript.mOpenedUrl.startsWith(QLatin1String("https://accounts.zoho.eu/oauth/v2/auth?")));
    const auto requests = TokenRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Host"), "accounts.zoho.eu");
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()),
              QStringLiteral("Domain=.eu;AccessToken=;RefreshToken=R"));
    domain->setCurrentIndex(0);
    EXPECT_FALSE(mPage->ReadyToProceed()) << "tokens of the European region stored under \".com\"";
}

// A returned settings bag replaces the page's refresh token only when it holds a non-empty
// RefreshToken; a missing or empty one keeps "R". Three addresses are played so that each type
// finds one it takes; the page closes the window there, and the rest are not played.
TEST_F(BrowserSignInPages, APreviewWithoutARefreshTokenKeepsThePagesOwn) {
    for (const char* type : {"Infusionsoft", "ZohoDesk", "Bullhorn"}) {
        SCOPED_TRACE(type);
        sVendor->SetTokenAnswer("/token", "{\"access_token\":\"A\",\"refresh_token\":\"R\"}");
        sVendor->SetTokenAnswer("/oauth/token", "{\"access_token\":\"A\",\"refresh_token\":\"R\"}");
        sVendor->SetTokenAnswer("/oauth/v2/token", "{\"access_token\":\"A\",\"refresh_token\":\"R\"}");
        Open(type);
        SignIn(
            {QStringLiteral(
                 "https://www.voxidra.example/webapi/oauth2?code=c1&scope=full%7Cacme.example&state={STATE}"),
             QStringLiteral("https://relay.voxidra.example/webapi/oauth2?code=c1&state={STATE}"),
             QStringLiteral("https://relay.voxidra.example/webapi/oauth2?code=b1&state={STATE}")});
        mPage->ApplyReturnedDatasourceSettings({{QStringLiteral("Other"), QStringLiteral("x")}});
        EXPECT_EQ(mPage->RefreshToken(), QStringLiteral("R"));
        mPage->ApplyReturnedDatasourceSettings({{QStringLiteral("RefreshToken"), QString()}});
        EXPECT_EQ(mPage->RefreshToken(), QStringLiteral("R"));
        mPage->ApplyReturnedDatasourceSettings({{QStringLiteral("RefreshToken"), QStringLiteral("R2")}});
        EXPECT_EQ(mPage->RefreshToken(), QStringLiteral("R2"));
    }
}

// The token answer is held back by a gate, so the page is dropped mid-exchange, either by hiding
// it (left) or by destroying it (closed).
TEST_F(BrowserSignInPages, APageLeftOrClosedDuringTheExchangeDropsIt) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "left");
        mNextSettings.clear();
        auto gate = std::make_shared<TFakeCloudGate>();
        // With only an access token, the answer would be enough to move the wizard on if the page
        // still took it.
        TFakeCloudAnswer slow = FakeAnswer(200, "{\"access_token\":\"A\"}");
        slow.mGate = gate;
        sVendor->Server().ClearRequests();
        sVendor->Server().SetAnswer("/oauth/token", slow);
        Open("Bullhorn");
        mPage->show();
        mScript.mAddresses = {
            QStringLiteral("https://relay.voxidra.example/webapi/oauth2?code=b1&state={STATE}")};
        mPage->Button_ConnectClick();
        // The exchange is under way and Connect is disabled while it lasts.
        ASSERT_TRUE(mPage->Exchanging());
        EXPECT_FALSE(mPage->Button_Connect->isEnabled()) << "a second sign-in while the first is exchanged";
        // Waiting until the vendor has the request makes sure the drop happens during the
        // exchange, not before it starts.
        ASSERT_TRUE(sVendor->Server().WaitForRequests(1, 10000));
        if (close) {
            // Returns without waiting for the vendor.
            mPage.reset();
        } else {
            // Hiding the page counts as leaving it: the exchange is dropped at once and Connect is
            // enabled again.
            mPage->hide();
            EXPECT_FALSE(mPage->Exchanging());
            EXPECT_TRUE(mPage->Button_Connect->isEnabled());
        }
        // Releasing the gate lets the vendor answer after the page has already dropped the
        // exchange.
        gate->Open();
        // The exchange's thread has ended by now: whatever it sent is in the queue.
        QCoreApplication::processEvents();
        EXPECT_TRUE(mNextSettings.isEmpty()) << "the wizard moved on from a page that was left";
    }
}

// An empty client secret makes the page report the vendor as not configured and never show the
// window. The value is put back after each type so later tests still see it.
TEST_F(BrowserSignInPages, ABuildWithoutTheVendorsApplicationSaysSoAndOpensNothing) {
    const std::pair<const char*, const char*> types[] = {{"Infusionsoft", "InfusionSoft"},
                                                         {"Outreach", "Outreach"},
                                                         {"ZohoDesk", "ZohoDesk"},
                                                         {"Bullhorn", "Bullhorn"}};
    for (const auto& [type, vendor] : types) {
        SCOPED_TRACE(type);
        const QString name = QString::fromLatin1(vendor) + QStringLiteral(".ClientSecret");
        const QString kept = gBuildValues.value(name);
        gBuildValues.insert(name, QString());
        Open(type);
        // The counter is reset just before the sign-in, so only windows this sign-in opens are
        // counted.
        mScript.mShown = 0;
        SignIn({});
        EXPECT_EQ(mScript.mShown, 0);
        EXPECT_TRUE(mPage->StateText().endsWith(QLatin1String(" is not configured in this version")));
        gBuildValues.insert(name, kept);
    }
}

// The whole token, JWT dots included, is Base64-decoded as one text, and the domain is the value
// after the "bento" marker, up to its closing quote or the end of the text. Reading stops at a
// zero byte, so a marker after it is not found. Bytes that are not valid UTF-8 elsewhere do not
// stop it. A missing marker or an empty token gives an empty domain.
TEST(OutreachDomain, IsReadFromTheAccessToken) {
    auto base64 = [](const QByteArray& aText) { return QString::fromLatin1(aText.toBase64()); };
    auto base64url = [](const QByteArray& aText) {
        return QString::fromLatin1(
            aText.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    struct Case {
        QString mToken;
        const char* mDomain;
        const char* mFault;
    } cases[] = {
        {base64("{\"user\":7,\"bento\":\"acme\",\"x\":1}"), "acme", "a token that is Base64 as a whole"},
        {QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + base64url("{\"bento\":\"acme-eu\",\"s\":\"\xff\xfe\"}") +
             QStringLiteral(".sig"),
         "acme-eu", "a JWT decoded as one Base64 text"},
        {base64("{\"bento\":\"open"), "open", "a domain running to the end of the text"},
        {base64("{\"user\":7}"), "", "a token without the marker"},
        {base64(QByteArray("{\"x\":1}\0{\"bento\":\"hidden\"}", 26)), "", "text after a zero read on"},
        {QString(), "", "an empty token"},
    };
    // Each token is checked on its own, with mFault printed if it fails.
    for (const Case& c : cases)
        EXPECT_EQ(DomainFromOutreachAccessToken(c.mToken), QString::fromLatin1(c.mDomain)) << c.mFault;
}

} // namespace
