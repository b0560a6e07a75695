// The OAuth pages with a layout of their own: what their common sign-in does (Connect, the relay's
// code, the exchange, the hand-over to the test read), and per page its address, token request,
// settings and ready rule. The browser and the vendor are the fakes of tools/fake-cloud on loopback.

#include "SettingsText.h"
#include "Unit_VendorTokenRequest.h"
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsMicrosoftFrames.h"
#include "Unit_WizardStepDataSourceSettingsOwnClientOAuthFrames.h"
#include "Unit_WizardStepDataSourceSettingsServiceClientOAuthFrames.h"

#include "FakeOAuthRelay.h"
#include "QtPrinters.h"
#include "QuietPageServices.h"

#include "https/Unit_FailureInWords.h"
#include "https/Unit_HttpsWithCertCheck.h"
#include "oauth/Unit_OAuthEndpoints.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The build's values the pages are handed.
QMap<QString, QString> gBuildValues;

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

// Token path served through the "MicrosoftLogin" host override. SetUp gives it the answer
// {"access_token":"A","refresh_token":"R"} before every test, and tests that change that answer or
// count its requests refer to it by this constant.
const QByteArray kMicrosoftToken = "/common/oauth2/v2.0/token";

// One fake vendor server is shared by the whole suite, while each test gets a fresh fake browser,
// datasource pool and page. Open builds a page and hooks its callbacks, and SignIn drives it from
// Connect to the end of the code exchange. mNextSettings and mStateChanges then show what the page
// handed to the wizard.
class VendorOAuthPages : public ::testing::Test {
protected:
    // Runs once, before any test, so the routing and build values set here hold for every test in
    // the suite.
    static void SetUpTestSuite() {
        // Hosts built from what the user typed or the service sent reach the fake by name.
        const QStringList byName{
            QStringLiteral("acme.service-now.com"),  QStringLiteral("api.eu.intercom.io"),
            QStringLiteral("auth.smokeball.com.au"), QStringLiteral("auth.smokeball.com.uk"),
            QStringLiteral("eu.app.clio.com"),       QStringLiteral("ca.app.clio.com"),
            QStringLiteral("au.app.clio.com")};
        // The fake is told these names so it answers requests carrying them. If it cannot start,
        // the ASSERT stops the suite setup here and sVendor stays null.
        sVendor = StartFakeOAuthRelay(byName);
        ASSERT_NE(sVendor, nullptr);
        QStringList connectTo;
        for (const QString& name : byName)
            connectTo << sVendor->ConnectTo(name);
        SetVendorHttpConnectTo(connectTo);
        // Named endpoints whose host comes from the program's own table are pointed straight at
        // the fake. This is why most expected sign-in and token addresses begin with Login().
        const QString host = sVendor->Host();
        SetVendorHostOverrides({{QStringLiteral("MicrosoftLogin"), host},
                                {QStringLiteral("AdsolutLogin"), host},
                                {QStringLiteral("ClioUS"), host},
                                {QStringLiteral("Moneybird"), host},
                                {QStringLiteral("QuickBooksAppCenter"), host},
                                {QStringLiteral("QuickBooksOAuth"), host},
                                {QStringLiteral("MyobSecure"), host},
                                {QStringLiteral("HelpScoutSecure"), host},
                                {QStringLiteral("HelpScoutApi"), host}});
        // Each listed key gets "<key>-id" and "<key>-secret", for example "Moneybird.ClientId" =
        // "Moneybird-id". These are the literal values the expected URLs, bodies and Basic headers
        // spell out.
        for (const char* vendor : {"Moneybird", "MYOB", "QuickBooks", "QuickBooksSandbox", "Intercom"}) {
            gBuildValues.insert(QString::fromLatin1(vendor) + QStringLiteral(".ClientId"),
                                QString::fromLatin1(vendor) + QStringLiteral("-id"));
            gBuildValues.insert(QString::fromLatin1(vendor) + QStringLiteral(".ClientSecret"),
                                QString::fromLatin1(vendor) + QStringLiteral("-secret"));
        }
        gBuildValues.insert(QStringLiteral("Smokeball.ClientId"), QStringLiteral("smokeball-id"));
        gBuildValues.insert(QStringLiteral("Microsoft.ClientId"),
                            QStringLiteral("0a1b2c3d-0000-4000-8000-00000000abcd"));
        // The secret holds "&" and "=" so the expected body proves it is form-encoded:
        // "ms&secret=1" must arrive as "ms%26secret%3D1".
        gBuildValues.insert(QStringLiteral("Microsoft.ClientSecret"), QStringLiteral("ms&secret=1"));
    }
    // Routing and overrides are emptied before the shared server is deleted, in the reverse order
    // of SetUpTestSuite.
    static void TearDownTestSuite() {
        SetVendorHttpConnectTo({});
        SetVendorHostOverrides({});
        delete sVendor;
        sVendor = nullptr;
    }
    // The shared server keeps what earlier tests did, so each test starts it with no recorded
    // requests, no required Basic client and the default token answer. RequestsTo then counts only
    // this test's calls.
    void SetUp() override {
        sVendor->Server().ClearRequests();
        sVendor->ForgetBasicClients();
        sVendor->SetTokenAnswer(kMicrosoftToken, R"({"access_token":"A","refresh_token":"R"})");
    }

    // Creates the page the pool registers under aIdentifier and casts it to TPage. It returns
    // null, after a failed EXPECT, when the pool knows no such page or builds another class, so
    // callers ASSERT on the result. Resetting mPage destroys any page opened earlier in the same
    // test.
    template <class TPage>
    TPage* Open(const char* aIdentifier) {
        mPage.reset(mPool.CreateWizardStepFrame(QString::fromLatin1(aIdentifier), nullptr));
        EXPECT_TRUE(mPage) << aIdentifier;
        if (!mPage)
            return nullptr;
        // Next captures the settings text at the moment of the hand-over. Tests compare it with
        // DatasourceSettings read later, which can differ, for example with the access token
        // emptied.
        mPage->SetOnCommandNext(
            [this](QObject*, bool) { mNextSettings << SettingsText(mPage->DatasourceSettings()); });
        // Counts every state-change signal, so a test can check that an edit, or a Connect with
        // nothing to open, still told the wizard.
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->Initialize();
        mPage->ApplyStaticLanguage();
        auto* page = dynamic_cast<TPage*>(mPage.get());
        EXPECT_TRUE(page) << aIdentifier;
        return page;
    }
    // Connects and waits until the code has come back from the relay and been exchanged.
    void SignIn(TWizardStepDataSourceSettingsVendorOAuthFrame* aPage) {
        // Connect must start polling at once. If it does not, the failure message shows the page's
        // state text.
        aPage->Button_Connect->click();
        ASSERT_TRUE(aPage->Polling()) << aPage->StateText().toStdString();
        // The fake browser's redirect reaches the relay, and the page receives the code and
        // exchanges it. The wait ends when both polling and exchanging are over, whether the
        // sign-in succeeded or failed, within 15000 ms. A failed ASSERT in this void helper only
        // returns from it.
        ASSERT_TRUE(QTest::qWaitFor([aPage] { return !aPage->Polling() && !aPage->Exchanging(); }, 15000));
    }
    // The redirect address the pages send: the fake's "/webapi/oauth2" over https. Each page's
    // expected URL uses it either plain or PercentEncode'd.
    QString Relay() const {
        return QStringLiteral("https://") + sVendor->Host() + QStringLiteral("/webapi/oauth2");
    }
    // Base of the sign-in and token addresses that reach the fake through the host overrides.
    QString Login() const { return QStringLiteral("https://") + sVendor->Host(); }

    // Shared by every test. It is created in SetUpTestSuite and deleted in TearDownTestSuite.
    static TFakeOAuthServer* sVendor;
    // Declared before mPool because members are built in declaration order, and mPool's
    // initializer takes mBrowser.Browser().
    TFakeOAuthBrowser mBrowser{*sVendor};
    TVoxidraConfiguration2014DatasourcePool mPool{PageServicesWith(mBrowser.Browser(), gBuildValues)};
    // Declared after mPool and mBrowser, so it is destroyed before them. Its callbacks capture
    // this.
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> mPage;
    QStringList mNextSettings;
    int mStateChanges = 0;
};
TFakeOAuthServer* VendorOAuthPages::sVendor = nullptr;

// --- the common sign-in -------------------------------------------------------------------------------

TEST_F(VendorOAuthPages, ASignInHandsTheTokensToTheTestReadAndThenForgetsTheAccessToken) {
    // The BusinessCentral page with its default address, which meets its ready rule without any
    // typing.
    auto* page = Open<TWizardStepDataSourceSettingsBusinessCentralFrame>("BusinessCentral");
    ASSERT_TRUE(page);
    // A code with reserved characters reaches Microsoft encoded once: "/" as "%2F", not "%252F", and a
    // "%" of the code as "%25", the code not being decoded on the way.
    mBrowser.SetCode(QStringLiteral("0.A/b+c==%2F"));
    SignIn(page);
    // The state the fake saw polled first. It is 40 characters long, and the sign-in address must
    // carry the same value.
    const QString state = sVendor->PolledStates().value(0);
    EXPECT_EQ(state.size(), 40);
    EXPECT_EQ(
        mBrowser.LastUrl(),
        Login() +
            QStringLiteral("/common/oauth2/v2.0/authorize?client_id=0a1b2c3d-0000-4000-8000-00000000abcd"
                           "&redirect_uri=") +
            PercentEncode(Relay()) + QStringLiteral("&state=") + state +
            QStringLiteral(
                "&response_type=code&response_mode=query"
                "&scope=offline_access+https://api.businesscentral.dynamics.com/user_impersonation"));
    // Exactly one exchange. The client secret and code are each encoded once, and the redirect
    // address is encoded as in the sign-in address.
    const auto requests = sVendor->RequestsTo(kMicrosoftToken);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mBody,
              "client_id=0a1b2c3d-0000-4000-8000-00000000abcd&client_secret=ms%26secret%3D1"
              "&redirect_uri=" +
                  PercentEncode(Relay()).toLatin1() +
                  "&grant_type=authorization_code&code=0.A%2Fb%2Bc%3D%3D%252F");
    EXPECT_EQ(page->StateText(), QStringLiteral("Business Central connection token received succesfully"));
    // Next fires once, and the hand-over carries both tokens. DatasourceSettings read afterwards
    // has AccessToken empty while RefreshToken is kept.
    ASSERT_EQ(mNextSettings.size(), 1);
    EXPECT_EQ(
        mNextSettings[0],
        QStringLiteral("PopUpUrlBase=https://businesscentral.dynamics.com/;AccessToken=A;RefreshToken=R"));
    EXPECT_EQ(
        SettingsText(page->DatasourceSettings()),
        QStringLiteral("PopUpUrlBase=https://businesscentral.dynamics.com/;AccessToken=;RefreshToken=R"))
        << "the stored integration carries only the refresh token";
    EXPECT_TRUE(page->Button_Connect->isVisible() || !page->Button_StopWaiting->isVisible());
}

// With the address emptied, the sign-in still succeeds but the ready rule fails. Next is not
// fired, and the access token stays on the page.
TEST_F(VendorOAuthPages, ASignInWhoseRuleIsNotMetKeepsItsTokensAndStays) {
    auto* page = Open<TWizardStepDataSourceSettingsBusinessCentralFrame>("BusinessCentral");
    ASSERT_TRUE(page);
    // Setting text and then clearing it changes the field twice, so the rule is run for an empty
    // field.
    page->Edit_PopupDomain->setText(QStringLiteral(" "));
    page->Edit_PopupDomain->clear();
    EXPECT_FALSE(page->Button_Connect->isEnabled());
    page->Edit_PopupDomain->setText(QStringLiteral("  "));
    EXPECT_FALSE(page->Button_Connect->isEnabled()) << "blanks only are no address";
    // Connect is forced on and the field emptied with signals blocked. The rule is not run again,
    // so a sign-in starts with no address.
    page->Button_Connect->setEnabled(true);
    page->Edit_PopupDomain->blockSignals(true);
    page->Edit_PopupDomain->clear();
    page->Edit_PopupDomain->blockSignals(false);
    SignIn(page);
    EXPECT_EQ(page->StateText(), QStringLiteral("Business Central connection token received succesfully"));
    EXPECT_TRUE(mNextSettings.isEmpty());
    EXPECT_EQ(page->AccessToken(), QStringLiteral("A"));
}

TEST_F(VendorOAuthPages, AFailedExchangeEndsWithTheConnectTextAndNoTokens) {
    // mSaid is the part appended after the page's own failure sentence. mType picks the page,
    // defaulting to BusinessCentral.
    struct Case {
        const char* mName;
        QByteArray mAnswer;
        int mStatus;
        const char* mSaid = "";                // what the vendor said, after the page's own text
        const char* mType = "BusinessCentral"; // Clio keeps only the refresh token
    };
    const Case cases[] = {
        {"refused", R"({"error":"invalid_grant"})", 400, ". invalid_grant"},
        {"not JSON", "<html>", 200, ". The vendor's answer was not understood"},
        {"no access token", R"({"refresh_token":"R"})", 200, ". The answer held no access token"},
        // Some vendors answer their token errors with 200.
        {"refused with 200", R"({"error":"invalid_grant","error_description":"AADSTS70008: expired"})", 200,
         ". invalid_grant: AADSTS70008: expired"},
        {"a token with a control character", "{\"access_token\":\"A\\u001b[2J\",\"refresh_token\":\"R\"}",
         200, ". The vendor's answer was not understood"},
        {"a token of 2 MiB",
         "{\"access_token\":\"" + QByteArray(2 * 1024 * 1024, 'a') + "\",\"refresh_token\":\"R\"}", 200,
         ". The vendor's answer was not understood"},
        {"a token beyond ASCII", "{\"access_token\":\"A\",\"refresh_token\":\"R\\u00e9\"}", 200,
         ". The vendor's answer was not understood"},
        {"only an access token for Clio", R"({"access_token":"A"})", 200,
         ". The answer held no refresh token", "Clio"},
        {"Clio refusing with 200", R"({"error":"invalid_client"})", 200, ". invalid_client", "Clio"},
    };
    // Each case opens a fresh page, and Open drops the previous one. mNextSettings is not cleared
    // between cases, so staying empty means no case ever fired Next.
    for (const Case& c : cases) {
        const bool clio = QByteArray(c.mType) == "Clio";
        auto* page = Open<TWizardStepDataSourceSettingsVendorOAuthFrame>(c.mType);
        ASSERT_TRUE(page);
        // The Clio page gets a client id and secret first, because its sign-in uses them.
        if (clio)
            page->SetDatasourceSettings({{QStringLiteral("ClientID"), QStringLiteral("clio id")},
                                         {QStringLiteral("ClientSecret"), QStringLiteral("s")}});
        // Clio's token path is "/oauth/token", and the other pages use kMicrosoftToken. The status
        // lets an error come back with 200.
        sVendor->SetTokenAnswer(clio ? QByteArray("/oauth/token") : kMicrosoftToken, c.mAnswer, c.mStatus);
        SignIn(page);
        // Every failure starts with the same sentence and appends the vendor's part. For example,
        // a 400 with {"error":"invalid_grant"} ends in ". invalid_grant", and an answer the page
        // cannot read ends in its own explanation.
        EXPECT_EQ(page->StateText(),
                  QStringLiteral("Unable to connect. Please check your username/password") +
                      QString::fromLatin1(c.mSaid))
            << c.mName;
        EXPECT_TRUE(mNextSettings.isEmpty()) << c.mName;
        EXPECT_FALSE(page->ReadyToProceed()) << c.mName;
        // A failure leaves neither token on the page, not even the one the answer did hold.
        EXPECT_TRUE(page->AccessToken().isEmpty() && page->RefreshToken().isEmpty()) << c.mName;
    }
}

TEST_F(VendorOAuthPages, AnEmptyCodeIsNotExchanged) {
    auto* page = Open<TWizardStepDataSourceSettingsOfficeFrame>("Office");
    ASSERT_TRUE(page);
    // An empty code makes the fake browser never come back, so the page keeps waiting, and the
    // code-less answer is sent by hand below.
    mBrowser.SetCode(QString());
    page->Button_Connect->click();
    const QString state = page->WaitingForState();
    page->Button_Connect->click();
    // The relay's answer for the sign-in the page waits for carries no code.
    TOAuthCodeReceivedEvent empty({page->WaitingForState(), TOAUTHPollingThreadCodeReceivedMessageRecord{}});
    QCoreApplication::sendEvent(page, &empty);
    // The code-less answer ends both the wait and any exchange, and it shows the plain failure
    // sentence with nothing appended.
    EXPECT_FALSE(page->Polling());
    EXPECT_FALSE(page->Exchanging());
    EXPECT_EQ(page->StateText(), QStringLiteral("Unable to connect. Please check your username/password"));
    EXPECT_NE(page->WaitingForState(), state) << "every Connect draws a new state";
}

// Microsoft refuses at its sign-in page when an administrator must consent first; it sends the browser
// to the relay with why and the state instead of a code.
TEST_F(VendorOAuthPages, ARefusalAtTheVendorsPageEndsTheSignInWithWhy) {
    auto* page = Open<TWizardStepDataSourceSettingsOfficeFrame>("Office");
    ASSERT_TRUE(page);
    // The fake browser returns an error and a description instead of a code. The state text shows
    // them as "error: description" after the page's own sentence.
    mBrowser.SetRefusal(QStringLiteral("consent_required"),
                        QStringLiteral("AADSTS65001: The user or administrator has not consented to use the "
                                       "application"));
    SignIn(page);
    EXPECT_EQ(page->StateText(),
              QStringLiteral("Unable to retrieve token. Office OAuth server returned empty "
                             "token. consent_required: AADSTS65001: The user or "
                             "administrator has not consented to use the application"));
    // A refusal at the sign-in page never reaches the token endpoint.
    EXPECT_TRUE(sVendor->RequestsTo(kMicrosoftToken).empty()) << "a code was exchanged";
    EXPECT_TRUE(mNextSettings.isEmpty());
    EXPECT_FALSE(page->ReadyToProceed());
    EXPECT_FALSE(page->Button_Connect->isHidden()) << "Connect is offered again";
}

TEST_F(VendorOAuthPages, ACodeAfterThePageWasLeftMovesNothing) {
    auto* page = Open<TWizardStepDataSourceSettingsOfficeFrame>("Office");
    ASSERT_TRUE(page);
    // Shown first, so that hide below is a real change the page reacts to.
    page->show();
    mBrowser.SetCode(QString());
    page->Button_Connect->click();
    ASSERT_TRUE(page->Polling());
    const QString state = page->WaitingForState();
    // Hiding the page ends its wait.
    page->hide();
    EXPECT_FALSE(page->Polling()) << "a page that is left stops waiting";
    TOAUTHPollingThreadCodeReceivedMessageRecord record;
    record.Code = QStringLiteral("late");
    // A code arrives with the state the page waited for before it was hidden. processEvents lets
    // any queued work run before the checks that nothing started.
    TOAuthCodeReceivedEvent late({state, record});
    QCoreApplication::sendEvent(page, &late);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->Exchanging());
    EXPECT_TRUE(mNextSettings.isEmpty());
}

TEST_F(VendorOAuthPages, ConnectTwiceWaitsForTheSecondStateOnlyAndCancelEndsTheWait) {
    auto* page = Open<TWizardStepDataSourceSettingsOfficeFrame>("Office");
    ASSERT_TRUE(page);
    // The browser never comes back, so the page keeps waiting.
    mBrowser.SetCode(QString());
    // Each click draws a new state, and the page waits only for the newest one.
    page->Button_Connect->click();
    const QString first = page->WaitingForState();
    page->Button_Connect->click();
    const QString second = page->WaitingForState();
    EXPECT_NE(first, second);
    EXPECT_TRUE(page->Polling());
    // Stop waiting ends polling and hides the waiting label. isVisibleTo(page) judges the label
    // against the page itself, because the page is never shown.
    page->Button_StopWaiting->click();
    EXPECT_FALSE(page->Polling());
    EXPECT_FALSE(page->Label_WaitingForOAUTHVerification->isVisibleTo(page));
    EXPECT_FALSE(page->Button_Connect->isHidden());
}

// --- the Microsoft pages ------------------------------------------------------------------------------

TEST(DynamicsServiceUrl, NormalisesTheOrganisationAddress) {
    struct Case {
        const char* mTyped;
        const char* mUrl;
        bool mUsable;
    };
    const Case cases[] = {
        {"  HTTPS://Contoso.crm4.Dynamics.com  ", "https://contoso.crm4.dynamics.com/", true},
        {"contoso.crm.dynamics.com/api/data/v9.2/", "https://contoso.crm.dynamics.com/", true},
        {"http://contoso.crm.dynamics.com", "https://contoso.crm.dynamics.com/", true},
        {"contoso.example.org/path", "https://contoso.example.org/path/", false},
        {"contoso", "https://contoso/", true},
        {"contoso&prompt=none#.dynamics.com", "https://contoso&prompt=none#.dynamics.com/", false},
        {"   ", "", false},
    };
    for (const Case& c : cases) {
        const QString url = DynamicsServiceUrl(QString::fromLatin1(c.mTyped));
        EXPECT_EQ(url, QString::fromLatin1(c.mUrl)) << c.mTyped;
        EXPECT_EQ(IsDynamicsServiceUrl(url), c.mUsable) << c.mTyped;
    }
}

TEST_F(VendorOAuthPages, DynamicsSignsInForTheNormalisedOrganisation) {
    auto* page = Open<TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame>("msdcrmonline odata simple");
    ASSERT_TRUE(page);
    // Connect stays off while the address is empty or only blanks.
    EXPECT_FALSE(page->Button_Connect->isEnabled());
    page->Edit_ServiceUrl->setText(QStringLiteral("   "));
    EXPECT_FALSE(page->Button_Connect->isEnabled());
    // Even with no address, the settings list all three keys with empty values.
    EXPECT_EQ(SettingsText(page->DatasourceSettings()),
              QStringLiteral("ServiceUrl=;AccessToken=;RefreshToken="));
    // The typed "main.aspx" path and capitals are dropped by the normalising traced in
    // DynamicsServiceUrl's cases.
    page->Edit_ServiceUrl->setText(QStringLiteral("Contoso.crm4.dynamics.com/main.aspx"));
    ASSERT_TRUE(page->Button_Connect->isEnabled());
    SignIn(page);
    // This page puts the scope before the state and adds prompt=login. The scope is the normalised
    // address followed by "/user_impersonation".
    EXPECT_EQ(
        mBrowser.LastUrl(),
        Login() +
            QStringLiteral("/common/oauth2/v2.0/authorize?client_id=0a1b2c3d-0000-4000-8000-00000000abcd"
                           "&redirect_uri=") +
            PercentEncode(Relay()) +
            QStringLiteral(
                "&scope=offline_access+https://contoso.crm4.dynamics.com//user_impersonation&state=") +
            sVendor->PolledStates().value(0) +
            QStringLiteral("&response_type=code&response_mode=query&prompt=login"));
    EXPECT_EQ(page->StateText(), QStringLiteral("Dynamics connection token received succesfully"));
    EXPECT_EQ(mNextSettings.value(0),
              QStringLiteral("ServiceUrl=https://contoso.crm4.dynamics.com/;AccessToken=A;RefreshToken=R"));
}

TEST_F(VendorOAuthPages, OfficeAsksForTheContactsAndIsNotReadyAfterReopening) {
    auto* page = Open<TWizardStepDataSourceSettingsOfficeFrame>("Office");
    ASSERT_TRUE(page);
    // A restored refresh token alone does not make the page ready; a new sign-in is needed.
    page->SetDatasourceSettings({{QStringLiteral("RefreshToken"), QStringLiteral("old")}});
    EXPECT_FALSE(page->ReadyToProceed());
    SignIn(page);
    // The Office page asks for contacts and the user profile. Its scope comes after response_mode,
    // unlike the BusinessCentral page's order.
    EXPECT_TRUE(mBrowser.LastUrl().endsWith(QStringLiteral(
        "&response_type=code&response_mode=query&scope=https://graph.microsoft.com/contacts.read+"
        "https://graph.microsoft.com/user.read+offline_access")))
        << mBrowser.LastUrl().toStdString();
    EXPECT_EQ(page->StateText(), QStringLiteral("Office connection token received succesfully"));
    // The Office page hands over RefreshToken before AccessToken.
    EXPECT_EQ(mNextSettings.value(0), QStringLiteral("RefreshToken=R;AccessToken=A"));
}

TEST_F(VendorOAuthPages, BusinessCentralRestoresItsAddressAndTheDesignValueWhenMissing) {
    auto* page = Open<TWizardStepDataSourceSettingsBusinessCentralFrame>("BusinessCentral");
    ASSERT_TRUE(page);
    // The stored address is shown as it is, but the stored token is not taken back.
    page->SetDatasourceSettings({{QStringLiteral("PopUpUrlBase"), QStringLiteral("https://bc.example/")},
                                 {QStringLiteral("RefreshToken"), QStringLiteral("old")}});
    EXPECT_EQ(page->Edit_PopupDomain->text(), QStringLiteral("https://bc.example/"));
    EXPECT_FALSE(page->ReadyToProceed()) << "tokens are never restored";
    // Settings without PopUpUrlBase put the default address back into the field.
    page->SetDatasourceSettings({});
    EXPECT_EQ(page->Edit_PopupDomain->text(), QStringLiteral("https://businesscentral.dynamics.com/"));
}

TEST_F(VendorOAuthPages, TheWaitingLabelCyclesThroughFiveDotCounts) {
    auto* page = Open<TWizardStepDataSourceSettingsOfficeFrame>("Office");
    ASSERT_TRUE(page);
    mBrowser.SetCode(QString());
    // Shown so the waiting label is in play. SecondTick is called directly, so no timer is
    // involved.
    page->show();
    page->Button_Connect->click();
    QStringList texts;
    for (int i = 0; i < 6; ++i) {
        page->SecondTick();
        // The text from index 30 onward is only the dots.
        texts << page->Label_WaitingForOAUTHVerification->text().mid(30);
    }
    // Traced: the ticks give 1, 2, 3, 4, 0 and then 1 dot, so the counts 0 to 4 repeat.
    EXPECT_EQ(texts, QStringList({".", "..", "...", "....", "", "."}));
    page->hide();
}

// --- the pages on the user's own client -----------------------------------------------------------------

TEST_F(VendorOAuthPages, AdsolutSignsInWithTheTypedClientByBasicAuthentication) {
    auto* page = Open<TWizardStepDataSourceSettingsAdsolutFrame>("Adsolut");
    ASSERT_TRUE(page);
    // Connect needs both the client id and the secret, and the secret field hides what is typed.
    EXPECT_FALSE(page->Button_Connect->isEnabled());
    EXPECT_EQ(page->Edit_ClientSecret->echoMode(), QLineEdit::Password);
    page->Edit_ClientId->setText(QStringLiteral("my-client"));
    EXPECT_FALSE(page->Button_Connect->isEnabled());
    page->Edit_ClientSecret->setText(QStringLiteral("s3cr+t"));
    ASSERT_TRUE(page->Button_Connect->isEnabled());
    sVendor->SetTokenAnswer("/auth/core/connect/token", R"({"access_token":"A","refresh_token":"R"})");
    mBrowser.SetCode(QStringLiteral("c/1"));
    SignIn(page);
    // The sign-in address encodes the scope's spaces as %20 but leaves the redirect address
    // unencoded, unlike the body below.
    EXPECT_TRUE(mBrowser.LastUrl().startsWith(
        Login() +
        QStringLiteral(
            "/auth/core/connect/authorize?response_type=code&client_id=my-client&scope=IDLang%20WK.")))
        << mBrowser.LastUrl().toStdString();
    EXPECT_TRUE(mBrowser.LastUrl().endsWith(QStringLiteral("%20profile&redirect_uri=") + Relay() +
                                            QStringLiteral("&state=") + sVendor->PolledStates().value(0)));
    const auto requests = sVendor->RequestsTo("/auth/core/connect/token");
    ASSERT_EQ(requests.size(), 1u);
    // Each value is form-encoded on its own: "s3cr+t" becomes "s3cr%2Bt" and "c/1" becomes
    // "c%2F1".
    EXPECT_EQ(requests[0].mBody,
              "client_id=my-client&client_secret=s3cr%2Bt&grant_type=authorization_code&code=c%2F1"
              "&redirect_uri=" +
                  PercentEncode(Relay()).toLatin1());
    // Each part form-encoded before they are joined, as a token endpoint decodes them.
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic " + QByteArray("my%2Dclient:s3cr%2Bt").toBase64());
    // The settings keep the secret exactly as typed, not encoded.
    EXPECT_EQ(mNextSettings.value(0),
              QStringLiteral("ClientId=my-client;ClientSecret=s3cr+t;AccessToken=A;RefreshToken=R"));
}

TEST_F(VendorOAuthPages, AdsolutsClientReachesAStrictTokenEndpointWhateverItHolds) {
    struct Case {
        const char* mClientId;
        const char8_t* mSecret;
    };
    const Case cases[] = {
        {"my-client", u8"50%off"},
        {"my-client", u8"a+b"},
        {"my-client", u8"pass:word"},
        {"my-client", u8"this&that"},
        {"my-client", u8"geheim-\u00e9\u00df"},
        {"client id:1", u8"s p a c e"},
    };
    for (const Case& c : cases) {
        // The u8 literal is read back as UTF-8, so the non-ASCII secret reaches the field intact.
        const QString secret = QString::fromUtf8(reinterpret_cast<const char*>(c.mSecret));
        SCOPED_TRACE(secret.toStdString());
        // SetUp ran once for the whole loop, so each case clears the recorded requests and the
        // settings seen.
        sVendor->Server().ClearRequests();
        mNextSettings.clear();
        // The fake then accepts only this exact id and secret. One exchange and the success text
        // show that the fake decoded both correctly, whatever characters they hold.
        sVendor->RequireBasicClient("/auth/core/connect/token", QString::fromLatin1(c.mClientId), secret);
        sVendor->SetTokenAnswer("/auth/core/connect/token", R"({"access_token":"A","refresh_token":"R"})");
        auto* page = Open<TWizardStepDataSourceSettingsAdsolutFrame>("Adsolut");
        ASSERT_TRUE(page);
        page->Edit_ClientId->setText(QString::fromLatin1(c.mClientId));
        page->Edit_ClientSecret->setText(secret);
        SignIn(page);
        ASSERT_EQ(sVendor->RequestsTo("/auth/core/connect/token").size(), 1u);
        EXPECT_EQ(page->StateText(), QStringLiteral("Adsolut connection token received succesfully"));
        EXPECT_EQ(mNextSettings.size(), 1);
    }
}

TEST_F(VendorOAuthPages, WhatTheVendorSaysFollowsTheFailureText) {
    struct Case {
        const char* mName;
        int mStatus;
        QByteArray mBody;
        const char* mSaid; // after "Unable to connect. Please check your username/password"
    };
    const Case cases[] = {
        {"a wrong client secret", 0, {}, ". invalid_client: client authentication failed"},
        {"a used code", 400, R"({"error":"invalid_grant","error_description":"code already used"})",
         ". invalid_grant: code already used"},
        {"an error without description", 400, R"({"error":"invalid_grant"})", ". invalid_grant"},
        {"a description of several lines", 400,
         R"({"error":"invalid_grant","error_description":"expired\r\n<b>Trace</b> at x\u0007"})",
         ". invalid_grant: expired"},
        {"control characters", 400, R"({"error":"bad\u001b[31m\u0000grant"})", ". bad[31mgrant"},
        // An error page says what its status says.
        {"an answer that is not JSON", 500, "<html>error</html>", ". Internal Server Error"},
        {"JSON that says nothing", 403, R"({"detail":"x"})", ". Forbidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Drops the previous case's required client, so only the status-0 case has one.
        sVendor->ForgetBasicClients();
        // A status of 0 marks the case where the fake requires another secret. The page sends "a
        // wrong one", so the fake's own refusal is what the state text shows.
        if (c.mStatus == 0) {
            sVendor->RequireBasicClient("/auth/core/connect/token", QStringLiteral("my-client"),
                                        QStringLiteral("the right one"));
            sVendor->SetTokenAnswer("/auth/core/connect/token",
                                    R"({"access_token":"A","refresh_token":"R"})");
        } else {
            sVendor->SetTokenAnswer("/auth/core/connect/token", c.mBody, c.mStatus);
        }
        auto* page = Open<TWizardStepDataSourceSettingsAdsolutFrame>("Adsolut");
        ASSERT_TRUE(page);
        page->Edit_ClientId->setText(QStringLiteral("my-client"));
        page->Edit_ClientSecret->setText(QStringLiteral("a wrong one"));
        SignIn(page);
        // From the cases: only the first line of a description is kept, control characters are
        // removed, and an answer without an error falls back to the status's reason phrase.
        EXPECT_EQ(page->StateText(),
                  QStringLiteral("Unable to connect. Please check your username/password") +
                      QString::fromLatin1(c.mSaid));
        EXPECT_FALSE(page->ReadyToProceed());
    }
    // A description past the length the status line takes is cut.
    sVendor->SetTokenAnswer(
        "/auth/core/connect/token",
        R"({"error":"invalid_grant","error_description":")" + QByteArray(500, 'x') + "\"}", 400);
    // A 500-character description. The total length equals the failure sentence with its ". " plus
    // kMaxOutsideTextLength, and the text ends in "xxx...", so the cut part including its "..." is
    // that long.
    auto* page = Open<TWizardStepDataSourceSettingsAdsolutFrame>("Adsolut");
    ASSERT_TRUE(page);
    page->Edit_ClientId->setText(QStringLiteral("my-client"));
    page->Edit_ClientSecret->setText(QStringLiteral("s"));
    SignIn(page);
    EXPECT_EQ(page->StateText().size(),
              QStringLiteral("Unable to connect. Please check your username/password. ").size() +
                  kMaxOutsideTextLength);
    EXPECT_TRUE(page->StateText().endsWith(QStringLiteral("xxx...")));
}

TEST_F(VendorOAuthPages, ClioKeepsOnlyTheRefreshTokenAndEncodesEachValueOfItsBody) {
    auto* page = Open<TWizardStepDataSourceSettingsClioFrame>("Clio");
    ASSERT_TRUE(page);
    // The secret holds "&" and "=", and the client id holds a space, to show how each is encoded.
    page->SetDatasourceSettings({{QStringLiteral("Domain"), QStringLiteral("eu")},
                                 {QStringLiteral("ClientID"), QStringLiteral("clio id")},
                                 {QStringLiteral("ClientSecret"), QStringLiteral("a&b=c")}});
    // "eu" matches no region code, so the first entry stays selected, and it is stored below as
    // US.
    EXPECT_EQ(page->ComboBox_Domain->currentIndex(), 0) << "a region code in lower case is not one";
    ASSERT_TRUE(page->Button_Connect->isEnabled());
    sVendor->SetTokenAnswer("/oauth/token", R"({"access_token":"A","refresh_token":"R"})");
    SignIn(page);
    // The client id's space becomes %20, while the redirect address stays unencoded here.
    EXPECT_EQ(mBrowser.LastUrl(), Login() +
                                      QStringLiteral("/oauth/authorize?response_type=code&client_id=clio%20id"
                                                     "&redirect_uri=") +
                                      Relay() + QStringLiteral("&state=") + sVendor->PolledStates().value(0));
    const auto requests = sVendor->RequestsTo("/oauth/token");
    ASSERT_EQ(requests.size(), 1u);
    // The body follows its own order, with grant_type first, and each value is encoded: "a&b=c"
    // becomes "a%26b%3Dc".
    EXPECT_EQ(requests[0].mBody, "grant_type=authorization_code&client_id=clio%20id&client_secret=a%26b%3Dc"
                                 "&code=fake-code&redirect_uri=" +
                                     PercentEncode(Relay()).toLatin1());
    EXPECT_EQ(page->StateText(), QStringLiteral("Clio connection token received succesfully"));
    // Only the refresh token is handed over, and the secret is kept as typed.
    EXPECT_EQ(mNextSettings.value(0),
              QStringLiteral("Domain=US;ClientID=clio id;ClientSecret=a&b=c;RefreshToken=R"));
    // Emptying the secret must both signal the wizard and make the page no longer ready.
    const int before = mStateChanges;
    page->Edit_ClientSecret->clear();
    EXPECT_GT(mStateChanges, before) << "emptying the secret tells the wizard";
    EXPECT_FALSE(page->ReadyToProceed());
}

TEST_F(VendorOAuthPages, ClioSignsInAtTheChosenRegionsOwnHost) {
    struct Case {
        const char* stored;
        int index;
        const char* host;
    };
    const Case cases[] = {
        {"EU", 1, "eu.app.clio.com"}, {"CA", 2, "ca.app.clio.com"}, {"AU", 3, "au.app.clio.com"}};
    // Set once before the loop and relied on by every case.
    sVendor->SetTokenAnswer("/oauth/token", R"({"access_token":"A","refresh_token":"R"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        sVendor->Server().ClearRequests();
        mNextSettings.clear();
        auto* page = Open<TWizardStepDataSourceSettingsClioFrame>("Clio");
        ASSERT_TRUE(page);
        page->SetDatasourceSettings({{QStringLiteral("Domain"), QString::fromLatin1(c.stored)},
                                     {QStringLiteral("ClientID"), QStringLiteral("id")},
                                     {QStringLiteral("ClientSecret"), QStringLiteral("secret")}});
        // Each stored code selects its entry: EU gives 1, CA gives 2, AU gives 3.
        EXPECT_EQ(page->ComboBox_Domain->currentIndex(), c.index);
        SignIn(page);
        const QString host = QString::fromLatin1(c.host);
        EXPECT_TRUE(mBrowser.LastUrl().startsWith(QStringLiteral("https://") + host +
                                                  QStringLiteral("/oauth/authorize?")))
            << mBrowser.LastUrl().toStdString();
        const auto requests = sVendor->RequestsTo("/oauth/token");
        ASSERT_EQ(requests.size(), 1u);
        // The token request keeps the region's name in its Host header. The SetUpTestSuite routing
        // sends it to the fake anyway.
        EXPECT_EQ(requests[0].Header("Host"), host.toLatin1()) << "the code goes back to the region's host";
        EXPECT_EQ(page->StateText(), QStringLiteral("Clio connection token received succesfully"));
        EXPECT_EQ(mNextSettings.value(0),
                  QStringLiteral("Domain=") + QString::fromLatin1(c.stored) +
                      QStringLiteral(";ClientID=id;ClientSecret=secret;RefreshToken=R"));
    }
}

// Traced through the cases: a bare name gains ".service-now.com", while a scheme, capitals, blanks
// and a trailing slash are dropped. Input holding characters outside a plain host name is still
// built into an address but is not usable, and blanks give "".
TEST(ServiceNowInstanceUrl, MakesTheInstanceAddressOfWhatWasTyped) {
    struct Case {
        const char* mTyped;
        const char* mUrl;
        bool mUsable;
    };
    const Case cases[] = {
        {"Acme", "https://acme.service-now.com", true},
        {"  https://ACME.service-now.com/  ", "https://acme.service-now.com", true},
        {"http://acme", "https://acme.service-now.com", true},
        {"https://*****.service-now.com", "https://*****.service-now.com", false},
        {"evil.example/x?", "https://evil.example/x?.service-now.com", false},
        {"user@evil.example#", "https://user@evil.example#.service-now.com", false},
        {" ", "", false},
    };
    for (const Case& c : cases) {
        const QString url = ServiceNowInstanceUrl(QString::fromLatin1(c.mTyped));
        EXPECT_EQ(url, QString::fromLatin1(c.mUrl)) << c.mTyped;
        EXPECT_EQ(IsServiceNowInstanceUrl(url), c.mUsable) << c.mTyped;
    }
}

TEST_F(VendorOAuthPages, ServiceNowStoresTheDomainAsTypedAndItsExampleIsNoInput) {
    auto* page = Open<TWizardStepDataSourceSettingsServiceNowFrame>("ServiceNow");
    ASSERT_TRUE(page);
    // The field starts empty, and its example is only placeholder text.
    EXPECT_TRUE(page->Edit_Domain->text().isEmpty());
    EXPECT_FALSE(page->Edit_Domain->placeholderText().isEmpty());
    page->SetDatasourceSettings({{QStringLiteral("Domain"), QStringLiteral(" Acme/ ")},
                                 {QStringLiteral("TableName"), QStringLiteral("sys_user")},
                                 {QStringLiteral("ClientID"), QStringLiteral("id")},
                                 {QStringLiteral("ClientSecret"), QStringLiteral("secret")}});
    EXPECT_TRUE(page->Button_Connect->isEnabled());
    // The domain is kept exactly as typed, with its spaces and slash, even though the sign-in uses
    // the normalised instance address.
    EXPECT_EQ(
        SettingsText(page->DatasourceSettings()),
        QStringLiteral(
            "Domain= Acme/ ;AccessToken=;RefreshToken=;TableName=sys_user;ClientID=id;ClientSecret=secret"));
    // A table name of blanks only turns Connect off.
    page->Edit_TableName->setText(QStringLiteral("  "));
    EXPECT_FALSE(page->Button_Connect->isEnabled());
}

TEST_F(VendorOAuthPages, ServiceNowAndHelpScoutSignInWithTheTypedClient) {
    auto* snow = Open<TWizardStepDataSourceSettingsServiceNowFrame>("ServiceNow");
    ASSERT_TRUE(snow);
    snow->SetDatasourceSettings({{QStringLiteral("Domain"), QStringLiteral("Acme")},
                                 {QStringLiteral("TableName"), QStringLiteral("sys_user")},
                                 {QStringLiteral("ClientID"), QStringLiteral("sn-id")},
                                 {QStringLiteral("ClientSecret"), QStringLiteral("sn+secret")}});
    sVendor->SetTokenAnswer("/oauth_token.do", R"({"access_token":"A","refresh_token":"R"})");
    SignIn(snow);
    // The instance host is built from "Acme", and the redirect address is not encoded in this
    // sign-in address.
    EXPECT_EQ(mBrowser.LastUrl(),
              QStringLiteral("https://acme.service-now.com/oauth_auth.do?client_id=sn-id&redirect_uri=") +
                  Relay() + QStringLiteral("&state=") + sVendor->PolledStates().value(0) +
                  QStringLiteral("&response_type=code"));
    auto requests = sVendor->RequestsTo("/oauth_token.do");
    ASSERT_EQ(requests.size(), 1u);
    // Only the secret needs encoding here: "sn+secret" becomes "sn%2Bsecret".
    EXPECT_EQ(requests[0].mBody,
              "client_id=sn-id&client_secret=sn%2Bsecret&redirect_uri=" + PercentEncode(Relay()).toLatin1() +
                  "&grant_type=authorization_code&code=fake-code");
    EXPECT_EQ(snow->StateText(), QStringLiteral("ServiceNow connection token received succesfully"));
    EXPECT_EQ(mNextSettings.value(0), QStringLiteral("Domain=Acme;AccessToken=A;RefreshToken=R;TableName=sys_"
                                                     "user;ClientID=sn-id;ClientSecret=sn+secret"));

    // Open replaces the page, but mNextSettings collects across pages, so it is cleared before the
    // second sign-in.
    mNextSettings.clear();
    auto* scout = Open<TWizardStepDataSourceSettingsHelpScoutFrame>("HelpScout");
    ASSERT_TRUE(scout);
    // Connect stays off until both AppID and AppSecret are set.
    EXPECT_FALSE(scout->Button_Connect->isEnabled());
    scout->SetDatasourceSettings({{QStringLiteral("AppID"), QStringLiteral("hs-id")},
                                  {QStringLiteral("AppSecret"), QStringLiteral("hs-secret")}});
    ASSERT_TRUE(scout->Button_Connect->isEnabled());
    sVendor->SetTokenAnswer("/v2/oauth2/token", R"({"access_token":"A","refresh_token":"R"})");
    SignIn(scout);
    // No redirect address and no response type in HelpScout's sign-in address.
    EXPECT_EQ(mBrowser.LastUrl(),
              Login() + QStringLiteral("/authentication/authorizeClientApplication?client_id=hs-id&state=") +
                  scout->WaitingForState());
    requests = sVendor->RequestsTo("/v2/oauth2/token");
    ASSERT_EQ(requests.size(), 1u);
    // This body has no redirect_uri.
    EXPECT_EQ(requests[0].mBody,
              "client_id=hs-id&client_secret=hs-secret&grant_type=authorization_code&code=fake-code");
    EXPECT_EQ(mNextSettings.value(0),
              QStringLiteral("AppID=hs-id;AppSecret=hs-secret;AccessToken=A;RefreshToken=R"));
}

// --- the pages on the service's own client ------------------------------------------------------------

TEST_F(VendorOAuthPages, MoneybirdSendsItsTokenRequestAsJson) {
    auto* page = Open<TWizardStepDataSourceSettingsMoneybirdFrame>("Moneybird");
    ASSERT_TRUE(page);
    sVendor->SetTokenAnswer("/oauth/token", R"({"access_token":"A","refresh_token":"R"})");
    // A code with a double quote tests the JSON escaping below.
    mBrowser.SetCode(QStringLiteral("m\"1"));
    SignIn(page);
    EXPECT_EQ(mBrowser.LastUrl(),
              Login() + QStringLiteral("/oauth/authorize?client_id=Moneybird-id&redirect_uri=") + Relay() +
                  QStringLiteral("&response_type=code&state=") + sVendor->PolledStates().value(0));
    const auto requests = sVendor->RequestsTo("/oauth/token");
    ASSERT_EQ(requests.size(), 1u);
    // Traced: the quote becomes \" and every "/" of the redirect address becomes "\/".
    EXPECT_EQ(requests[0].mBody.toStdString(),
              "{\"client_id\":\"Moneybird-id\",\"client_secret\":\"Moneybird-secret\","
              "\"grant_type\":\"authorization_code\",\"code\":\"m\\\"1\",\"redirect_uri\":\"" +
                  Relay().replace(QStringLiteral("/"), QStringLiteral("\\/")).toStdString() + "\"}")
        << "the program's JSON writer escapes every \"/\"";
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(mNextSettings.value(0), QStringLiteral("RefreshToken=R;AccessToken=A"));
}

TEST(MyobBusinessId, FindsTheBusinessInTheReturnedAddress) {
    // Traced: the parameter name matches in either case and after "&amp;", but not inside a longer
    // name such as "xbusinessId". The value comes back still encoded ("b%201"), and a string
    // without "?" gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"https://relay/webapi/oauth2?code=c&businessId=b%201&state=s", "b%201"},
        {"https://relay/webapi/oauth2?code=c&businessid=b2", "b2"},
        {"https://relay/webapi/oauth2?code=c&amp;businessId=b3", "b3"},
        {"https://relay/webapi/oauth2?code=c&xbusinessId=b4", ""},
        {"https://relay/webapi/oauth2?code=c", ""},
        {"no query&businessId=b5", ""},
    };
    for (const auto& [url, id] : cases)
        EXPECT_EQ(MyobBusinessId(QString::fromLatin1(url)), QString::fromLatin1(id)) << url;
}

TEST(QuickbooksCompanyId, FindsTheRealmInTheReturnedAddress) {
    // Unlike businessId, "realmId" must match in case, so "RealmId" gives "". An encoded
    // "%26realmId%3D789" inside the query is still found.
    const std::pair<const char*, const char*> cases[] = {
        {"https://relay/webapi/oauth2?realmId=123&code=c", "123"},
        {"https://relay/webapi/oauth2?code=c&amp;realmId=456", "456"},
        {"https://relay/webapi/oauth2?code=c%26realmId%3D789", "789"},
        {"https://relay/webapi/oauth2?code=c&RealmId=1", ""},
    };
    for (const auto& [url, id] : cases)
        EXPECT_EQ(QuickbooksCompanyId(QString::fromLatin1(url)), QString::fromLatin1(id)) << url;
}

TEST_F(VendorOAuthPages, MyobWithoutABusinessExchangesNoCode) {
    auto* page = Open<TWizardStepDataSourceSettingsMyobFrame>("MYOB");
    ASSERT_TRUE(page);
    // The MYOB page exchanges its code at this path, so the answer is set there.
    sVendor->SetTokenAnswer("/oauth2/v1/authorize", R"({"access_token":"A","refresh_token":"R"})");
    // The first sign-in comes back without a businessId and stops before any exchange.
    SignIn(page);
    EXPECT_EQ(page->StateText(), QStringLiteral("OAUTH request did not return businessId parameter"));
    EXPECT_TRUE(sVendor->RequestsTo("/oauth2/v1/authorize").empty());
    mBrowser.SetRedirectExtra(QStringLiteral("&businessid=B-1"));
    // Region index 1 is stored as Country=nz in the hand-over.
    page->ComboBox_Region->setCurrentIndex(1);
    SignIn(page);
    EXPECT_EQ(page->StateText(), QStringLiteral("MYOB connection token received succesfully"));
    EXPECT_EQ(mNextSettings.value(0),
              QStringLiteral("BusinessId=B-1;AccessToken=A;RefreshToken=R;Country=nz"));
    mBrowser.SetRedirectExtra(QString());
}

TEST_F(VendorOAuthPages, QuickbooksExchangesAtTheApplicationChosenAtConnect) {
    auto* page = Open<TWizardStepDataSourceSettingsQuickbooksFrame>("QuickBooks");
    ASSERT_TRUE(page);
    sVendor->SetTokenAnswer("/oauth2/v1/tokens/bearer", R"({"access_token":"A","refresh_token":"R"})");
    mBrowser.SetRedirectExtra(QStringLiteral("&realmId=42"));
    // The box is checked before Connect, so the sandbox application's id goes into the sign-in
    // address.
    page->CheckBox_Sandbox->setChecked(true);
    // With no code the browser does not come back, and the code event is built by hand below.
    mBrowser.SetCode(QString());
    page->Button_Connect->click();
    EXPECT_TRUE(mBrowser.LastUrl().startsWith(
        Login() + QStringLiteral("/connect/oauth2?client_id=QuickBooksSandbox-id&redirect_uri=") +
        PercentEncode(Relay()) +
        QStringLiteral("&response_type=code&scope=com.intuit.quickbooks.accounting&state=")));
    // The box changes while the browser is out; the code belongs to the sandbox application.
    page->CheckBox_Sandbox->setChecked(false);
    TOAUTHPollingThreadCodeReceivedMessageRecord record;
    record.Code = QStringLiteral("q1");
    // The returned address carries realmId=42, which becomes CompanyId in the hand-over.
    record.ResponseUrl =
        Relay() + QStringLiteral("?code=q1&state=") + page->WaitingForState() + QStringLiteral("&realmId=42");
    TOAuthCodeReceivedEvent code({page->WaitingForState(), record});
    QCoreApplication::sendEvent(page, &code);
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->Exchanging(); }, 15000));
    const auto requests = sVendor->RequestsTo("/oauth2/v1/tokens/bearer");
    ASSERT_EQ(requests.size(), 1u);
    // Basic authentication with the sandbox application's id and secret, each form-encoded ("-"
    // becomes "%2D") before joining.
    EXPECT_EQ(requests[0].Header("Authorization"),
              "Basic " + QByteArray("QuickBooksSandbox%2Did:QuickBooksSandbox%2Dsecret").toBase64());
    EXPECT_EQ(requests[0].mBody,
              "grant_type=authorization_code&code=q1&redirect_uri=" + PercentEncode(Relay()).toLatin1());
    EXPECT_EQ(mNextSettings.value(0).toStdString(), "RefreshToken=R;AccessToken=A;CompanyId=42;SandBox=True");
    mBrowser.SetRedirectExtra(QString());
}

TEST_F(VendorOAuthPages, SmokeballSignsInWithoutASecretAndStoresItsRegion) {
    auto* page = Open<TWizardStepDataSourceSettingsSmokeballFrame>("Smokeball");
    ASSERT_TRUE(page);
    // A new page has no host, Region=US and empty tokens.
    EXPECT_EQ(SettingsText(page->DatasourceSettings()),
              QStringLiteral("HostUrl=;Region=US;AccessToken=;RefreshToken="));
    // With no entry selected, the page still stores US.
    page->ComboBox_Region->setCurrentIndex(-1);
    EXPECT_EQ(SettingsText(page->DatasourceSettings()),
              QStringLiteral("HostUrl=;Region=US;AccessToken=;RefreshToken="))
        << "no region is the United States";
    // Entry 0 is stored as AU, and it signs in at the .com.au host.
    page->ComboBox_Region->setCurrentIndex(0);
    page->Edit_HostUrl->setText(QStringLiteral("https://app.smokeball.example"));
    sVendor->SetTokenAnswer("/oauth2/token", R"({"access_token":"A","refresh_token":"R"})");
    SignIn(page);
    EXPECT_EQ(mBrowser.LastUrl(),
              QStringLiteral("https://auth.smokeball.com.au/oauth2/authorize?client_id=smokeball-id"
                             "&redirect_uri=") +
                  Relay() + QStringLiteral("&state=") + sVendor->PolledStates().value(0) +
                  QStringLiteral("&response_type=code"));
    const auto requests = sVendor->RequestsTo("/oauth2/token");
    ASSERT_EQ(requests.size(), 1u);
    // No client_secret is sent for this page.
    EXPECT_EQ(requests[0].mBody, "client_id=smokeball-id&redirect_uri=" + PercentEncode(Relay()).toLatin1() +
                                     "&grant_type=authorization_code&code=fake-code");
    EXPECT_EQ(page->StateText(), QStringLiteral("Smokeball connection token received succesfully"));
    EXPECT_EQ(mNextSettings.value(0),
              QStringLiteral("HostUrl=https://app.smokeball.example;Region=AU;AccessToken=A;RefreshToken=R"));
}

TEST_F(VendorOAuthPages, SmokeballSignsInAtTheUnitedKingdomsHost) {
    auto* page = Open<TWizardStepDataSourceSettingsSmokeballFrame>("Smokeball");
    ASSERT_TRUE(page);
    page->SetDatasourceSettings({{QStringLiteral("HostUrl"), QStringLiteral("https://app.smokeball.example")},
                                 {QStringLiteral("Region"), QStringLiteral("UK")}});
    // The stored code "UK" selects the entry shown as "United Kingdom".
    EXPECT_EQ(page->ComboBox_Region->currentText(), QStringLiteral("United Kingdom"));
    sVendor->SetTokenAnswer("/oauth2/token", R"({"access_token":"A","refresh_token":"R"})");
    SignIn(page);
    EXPECT_TRUE(
        mBrowser.LastUrl().startsWith(QStringLiteral("https://auth.smokeball.com.uk/oauth2/authorize?")))
        << mBrowser.LastUrl().toStdString();
    const auto requests = sVendor->RequestsTo("/oauth2/token");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Host"), "auth.smokeball.com.uk");
    EXPECT_EQ(page->StateText(), QStringLiteral("Smokeball connection token received succesfully"));
    EXPECT_EQ(mNextSettings.value(0),
              QStringLiteral("HostUrl=https://app.smokeball.example;Region=UK;AccessToken=A;RefreshToken=R"));
}

TEST_F(VendorOAuthPages, IntercomListsOnlyServersWhosePrefixMakesAHostAndKeepsItsToken) {
    auto* page = Open<TWizardStepDataSourceSettingsIntercomFrame>("Intercom");
    ASSERT_TRUE(page);
    // The page waits for its server list from the start.
    EXPECT_EQ(page->WaitingForInfo(), QStringLiteral("Servers"));
    const int before = mStateChanges;
    // Connect with no servers opens no browser, yet still signals a state change.
    page->Button_ConnectClick();
    EXPECT_TRUE(mBrowser.Launches().empty()) << "no server, nothing to open";
    EXPECT_GT(mStateChanges, before);
    // Of the four servers, the prefixes "evil.example/#" and "x@y." make no plain host and are
    // left out, so US and EU remain.
    const std::optional<TJsonValue> answer = ParseJson(QStringLiteral(
        R"({"Result":[{"Country":"US","BaseUrlPrefix":""},{"Country":"EU","BaseUrlPrefix":"eu."},)"
        R"({"Country":"Evil","BaseUrlPrefix":"evil.example/#"},{"Country":"At","BaseUrlPrefix":"x@y."}]})"));
    ASSERT_TRUE(answer);
    page->DatasourceRequestInfoResponse(QString(), &*answer);
    ASSERT_EQ(page->ComboBox_Server->count(), 2);
    // Entries read "Country (prefix)".
    EXPECT_EQ(page->ComboBox_Server->itemText(1), QStringLiteral("EU (eu.)"));
    page->ComboBox_Server->setCurrentIndex(1);
    // This page accepts an answer with only an access token.
    sVendor->SetTokenAnswer("/auth/eagle/token", R"({"access_token":"T1"})");
    // Traced: the code's "%" is encoded once, so "i%2F1" becomes "i%252F1" in the body.
    mBrowser.SetCode(QStringLiteral("i%2F1"));
    SignIn(page);
    // The host is built from the prefix "eu.", and the sign-in address carries only the client id
    // and the state.
    EXPECT_EQ(mBrowser.LastUrl(),
              QStringLiteral("https://app.eu.intercom.com/oauth?client_id=Intercom-id&state=") +
                  sVendor->PolledStates().value(0));
    const auto requests = sVendor->RequestsTo("/auth/eagle/token");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mBody, "client_id=Intercom-id&client_secret=Intercom-secret&code=i%252F1");
    EXPECT_EQ(page->StateText(), QStringLiteral("Intercom connection token received succesfully"));
    EXPECT_EQ(mNextSettings.value(0), QStringLiteral("AccessToken=T1;BaseUrlPrefix=eu."));
    EXPECT_EQ(page->AccessToken(), QStringLiteral("T1")) << "Intercom keeps its token after the hand-over";
    // A returned token replaces the page's token, and a return without one leaves it as it is.
    page->ApplyReturnedDatasourceSettings({{QStringLiteral("AccessToken"), QStringLiteral("T2")}});
    page->ApplyReturnedDatasourceSettings({{QStringLiteral("Other"), QStringLiteral("x")}});
    EXPECT_EQ(page->AccessToken(), QStringLiteral("T2"))
        << "a preview without a token keeps the one there is";
}

TEST_F(VendorOAuthPages, IntercomAsksForItsServersAgainWhenShownWithoutThem) {
    auto* page = Open<TWizardStepDataSourceSettingsIntercomFrame>("Intercom");
    ASSERT_TRUE(page);
    int asked = 0;
    // Set after Open, so a request made while the page was opened is not counted.
    page->SetOnDatasourceRequestInfo(
        [&](QObject*, const QString&, const QString&, const auto&, const QString& aInfo) {
            EXPECT_EQ(aInfo, QStringLiteral("Servers"));
            ++asked;
        });
    page->InitializeFocus();
    EXPECT_EQ(asked, 0) << "not again while the first request is outstanding";
    // A failed answer with no JSON ends the outstanding request without giving a list.
    page->DatasourceRequestInfoResponse(QStringLiteral("Failed to send message to the Caller Lookup Service"),
                                        nullptr);
    // With nothing outstanding and no list, showing the page again asks once more.
    page->InitializeFocus();
    EXPECT_EQ(asked, 1);
    const std::optional<TJsonValue> answer =
        ParseJson(QStringLiteral(R"({"Result":[{"Country":"EU","BaseUrlPrefix":"eu."}]})"));
    ASSERT_TRUE(answer);
    page->DatasourceRequestInfoResponse(QString(), &*answer);
    EXPECT_EQ(page->ComboBox_Server->count(), 1);
    // Once a list has arrived, showing the page again asks for nothing.
    page->InitializeFocus();
    EXPECT_EQ(asked, 1) << "a list there is stays";
}

} // namespace
