// The pages that sign in in the user's browser through the service's relay: Exact Online (its servers,
// its divisions) and Salesforce (its two modes). The browser and the vendor are the fakes of
// tools/fake-cloud; the relay and the token endpoints are one fake server on loopback.

#include "SettingsText.h"
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsExactOnlineFrame.h"
#include "Unit_WizardStepDataSourceSettingsSalesforceFrame.h"

#include "FakeOAuthRelay.h"
#include "QuietPageServices.h"

#include "https/Unit_HttpsWithCertCheck.h"
#include "https/Unit_UrlEncoding.h"
#include "oauth/Unit_OAuthEndpoints.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "winutil/Unit_SecretRedaction.h"
#include "json/Unit_JsonValue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The build's values the pages are handed.
QMap<QString, QString> gBuildValues;

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

// One server plays both the relay and the token endpoints for the suite, while each test gets its
// own browser, pool and page. Open creates a page by identifier and records the page's Next,
// state-change and info requests. The tests then answer the info requests by hand with AnswerInfo
// and wait for the sign-in with WaitForSignIn.
class RelaySignInPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sVendor = StartFakeOAuthRelay();
        ASSERT_NE(sVendor, nullptr);
        // Only Salesforce's login host is overridden; Exact Online's server address comes from the
        // servers answer the tests feed in.
        SetVendorHostOverrides({{QStringLiteral("SalesforceLogin"), sVendor->Host()}});
        // The client id and secret that Salesforce's authorize address and token request must
        // carry, as SalesforceKeepsOnlyTheRefreshTokenOfItsSignIn checks.
        gBuildValues.insert(QStringLiteral("Salesforce.ClientId"), QStringLiteral("sf-key"));
        gBuildValues.insert(QStringLiteral("Salesforce.ClientSecret"), QStringLiteral("sf-secret"));
    }
    static void TearDownTestSuite() {
        // Overrides are cleared before the server is deleted, so nothing is left pointing at it.
        SetVendorHostOverrides({});
        delete sVendor;
        sVendor = nullptr;
    }
    void SetUp() override { sVendor->Server().ClearRequests(); }

    template <class TPage>
    TPage* Open(const char* aIdentifier) {
        // reset destroys any page an earlier Open made, which lets the loop tests open a new page
        // for each case.
        mPage.reset(mPool.CreateWizardStepFrame(QString::fromLatin1(aIdentifier), nullptr));
        EXPECT_TRUE(mPage) << aIdentifier;
        if (!mPage)
            return nullptr;
        // Records the settings at the moment the page moves on by itself, so the tests can check
        // whether it did and what it wrote.
        mPage->SetOnCommandNext(
            [this](QObject*, bool) { mNextSettings << SettingsText(mPage->DatasourceSettings()); });
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        // Each info request is recorded as its kind, a blank and the settings text. The tests read
        // the kind from the first word, for example "Servers" or "Divisions".
        mPage->SetOnDatasourceRequestInfo(
            [this](QObject*, const QString&, const QString&, const Settings& aSettings,
                   const QString& aInfo) { mInfo << aInfo + QLatin1Char(' ') + SettingsText(aSettings); });
        mPage->Initialize();
        mPage->ApplyStaticLanguage();
        // Unchecked cast: TPage must be the frame class that aIdentifier creates.
        return static_cast<TPage*>(mPage.get());
    }
    // JSON that does not parse is passed on as a null answer.
    void AnswerInfo(const QByteArray& aJson) {
        const std::optional<TJsonValue> answer = ParseJson(QString::fromUtf8(aJson));
        mPage->DatasourceRequestInfoResponse(QString(), answer ? &*answer : nullptr);
    }
    // Waits until the sign-in has come back from the relay and the vendor.
    template <class TPage>
    void WaitForSignIn(TPage* aPage) {
        // Done only when the page has stopped polling the relay and finished exchanging the code;
        // the wait gives up after 15000 ms.
        ASSERT_TRUE(QTest::qWaitFor([aPage] { return !aPage->Polling() && !aPage->Exchanging(); }, 15000));
    }
    static std::vector<TFakeCloudRequest> TokenRequests(const QByteArray& aPath) {
        return sVendor->RequestsTo(aPath);
    }

    static TFakeOAuthServer* sVendor;
    // mPool is built from mBrowser, so mBrowser must stay declared before it: members are
    // initialised in declaration order.
    TFakeOAuthBrowser mBrowser{*sVendor};
    TVoxidraConfiguration2014DatasourcePool mPool{PageServicesWith(mBrowser.Browser(), gBuildValues)};
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> mPage;
    QStringList mNextSettings;
    QStringList mInfo;
    int mStateChanges = 0;
};
TFakeOAuthServer* RelaySignInPages::sVendor = nullptr;

// --- Exact Online -----------------------------------------------------------------------------------

QByteArray ServersAnswer(const QString& aGoodServer) {
    const QByteArray good = aGoodServer.toLatin1();
    return "{\"Result\":["
           "{\"Country\":\"Nowhere\",\"ClientId\":\"lost\",\"ClientSecret\":\"lost\"},"
           "{\"Country\":\"Plain\",\"ServerUrl\":\"http://" +
           good.mid(8) +
           "\",\"ClientId\":\"plain\"},"
           "{\"Country\":\"Netherlands\",\"ServerUrl\":\"" +
           good +
           "\",\"ClientId\":\"{id nl}\","
           "\"ClientSecret\":\"nl-secret\",\"RedirectUri\":\"https://relay.example/webapi/oauth2?x=%41 b\"},"
           "{\"ServerUrl\":\"" +
           good +
           "\",\"ClientId\":\"bare\",\"ClientSecret\":\"s\",\"RedirectUri\":\"r\"}"
           "]}";
}

TEST_F(RelaySignInPages, ExactListsOnlyServersWithAnHttpsAddressAndSignsInAtTheChosenOne) {
    auto* page = Open<TWizardStepDataSourceSettingsExactOnlineFrame>("ExactOnline");
    ASSERT_TRUE(page);
    // The first info request the page sends on opening asks for the servers.
    ASSERT_EQ(mInfo.value(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("Servers"));
    const QString server = QStringLiteral("https://") + sVendor->Host();
    AnswerInfo(ServersAnswer(server));
    QStringList items;
    for (int i = 0; i < page->ComboBox_Server->count(); ++i)
        items << page->ComboBox_Server->itemText(i);
    // A record without address, or with one that is not https, would have shifted the records that
    // follow: Connect would have used another server's application.
    EXPECT_EQ(items, QStringList({QStringLiteral("Netherlands [") + server + QLatin1Char(']'), server}));
    // The first listed server, Netherlands, starts selected.
    EXPECT_EQ(page->ComboBox_Server->currentIndex(), 0);

    // '!' and "%41" in the code test encoding: the token body below carries them as %21 and %2541.
    mBrowser.SetCode(QStringLiteral("c!1%41"));
    sVendor->SetTokenAnswer("/api/oauth2/token",
                            "{\"access_token\":\"A\",\"refresh_token\":\"R\",\"expires_in\":\"600\"}");
    // A fixed clock: 09:58:30 plus the 600-second lifetime gives the 10:08:30 expiry checked
    // below.
    page->SetClock([] { return QDateTime(QDate(2026, 3, 5), QTime(9, 58, 30)); });
    page->Button_Connect->click();
    // The state sent to the browser is 40 characters long.
    const QString state = page->WaitingForState();
    EXPECT_EQ(state.size(), 40);
    // Goes through ExactOnlineQueryEncode. The braces and blank of "{id nl}" become %7B, %20 and
    // %7D. In the redirect address, ':', '/', '?', '=' and "%41" stay as they are and only the
    // blank becomes %20. The scope is empty.
    EXPECT_EQ(mBrowser.LastUrl(),
              server +
                  QStringLiteral("/api/oauth2/auth?client_id=%7Bid%20nl%7D"
                                 "&redirect_uri=https://relay.example/webapi/oauth2?x=%41%20b"
                                 "&scope=&response_type=code&state=") +
                  state);
    WaitForSignIn(page);
    EXPECT_EQ(sVendor->PolledStates().value(0), state) << "the relay is asked for this sign-in's own state";
    const auto requests = TokenRequests("/api/oauth2/token");
    ASSERT_EQ(requests.size(), 1u);
    // The form body encodes every reserved character, so the redirect's "%41" becomes "%2541" and
    // ':' and '/' become %3A and %2F.
    EXPECT_EQ(requests[0].mBody, "client_id=%7Bid%20nl%7D&client_secret=nl-secret"
                                 "&redirect_uri=https%3A%2F%2Frelay.example%2Fwebapi%2Foauth2%3Fx%3D%2541%20b"
                                 "&grant_type=authorization_code&code=c%211%2541");
    EXPECT_EQ(page->StateText(), QStringLiteral("Exact Online connection token received succesfully"));
    // The second info request asks for divisions with the new tokens, the computed expiry and the
    // chosen server.
    ASSERT_EQ(mInfo.size(), 2);
    EXPECT_EQ(mInfo[1],
              QStringLiteral("Divisions AccessToken=A;AccessTokenExpires=2026-03-05 10:08:30;RefreshToken=R;"
                             "ServerUrl=") +
                  server);
    EXPECT_FALSE(page->ReadyToProceed()) << "ready before a division is ticked";
    EXPECT_TRUE(mNextSettings.isEmpty()) << "the page does not move on by itself";
}

TEST_F(RelaySignInPages, ExactReadsTheExpiryAsTextOrNumberAndClearsHalfATokenSet) {
    // mExpires is null when the sign-in must fail. mSaid is what follows the page's own failure
    // sentence. A text or number lifetime of 600 gives 10:08:30. "ten" or no lifetime clears all
    // three token settings. The huge lifetime comes out exactly one year after the clock's
    // 09:58:30.
    struct Case {
        QByteArray mAnswer;
        int mStatus;
        const char* mExpires; // none: the sign-in failed
        const char* mFault;
        const char* mSaid = ""; // after the page's own text
    } cases[] = {
        {"{\"access_token\":\"A\",\"refresh_token\":\"R\",\"expires_in\":\"600\"}", 200,
         "2026-03-05 10:08:30", "text"},
        {"{\"access_token\":\"A\",\"refresh_token\":\"R\",\"expires_in\":600}", 200, "2026-03-05 10:08:30",
         "a number taken for a missing expiry"},
        {"{\"access_token\":\"A\",\"refresh_token\":\"R\",\"expires_in\":\"ten\"}", 200, nullptr,
         "tokens left set with no expiry"},
        {"{\"access_token\":\"A\",\"refresh_token\":\"R\"}", 200, nullptr, "tokens left set with no expiry"},
        // A lifetime past any date the clock can show left the expiry empty while the page said the
        // token was received; it counts as the longest lifetime kept.
        {"{\"access_token\":\"A\",\"refresh_token\":\"R\",\"expires_in\":\"9223372036854775807\"}", 200,
         "2027-03-05 09:58:30", "an empty expiry after a huge lifetime"},
        {"{\"access_token\":\"A\",\"refresh_token\":\"R\\r\\n\",\"expires_in\":60}", 200, nullptr,
         "a token with a line break kept", ". The vendor's answer was not understood"},
        {"{\"error\":\"invalid_grant\"}", 400, nullptr, "an error status", ". invalid_grant"},
    };
    const QString server = QStringLiteral("https://") + sVendor->Host();
    // Each case opens a new page and clears mInfo, so the count of 1 or 2 info requests covers
    // only that case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFault);
        mInfo.clear();
        auto* page = Open<TWizardStepDataSourceSettingsExactOnlineFrame>("ExactOnline");
        AnswerInfo(ServersAnswer(server));
        page->SetClock([] { return QDateTime(QDate(2026, 3, 5), QTime(9, 58, 30)); });
        sVendor->SetTokenAnswer("/api/oauth2/token", c.mAnswer, c.mStatus);
        page->Button_Connect->click();
        WaitForSignIn(page);
        const QString settings = SettingsText(page->DatasourceSettings());
        // On success the divisions are asked for. On failure all three token settings are empty,
        // and no divisions request is sent.
        if (c.mExpires) {
            EXPECT_TRUE(settings.startsWith(QStringLiteral("AccessToken=A;AccessTokenExpires=") +
                                            QString::fromLatin1(c.mExpires) +
                                            QStringLiteral(";RefreshToken=R;")))
                << settings.toStdString();
            EXPECT_EQ(mInfo.size(), 2) << "the divisions are asked for";
        } else {
            EXPECT_TRUE(
                settings.startsWith(QStringLiteral("AccessToken=;AccessTokenExpires=;RefreshToken=;")))
                << settings.toStdString();
            // What the vendor said when it refused follows the page's own text.
            EXPECT_EQ(page->StateText(),
                      QStringLiteral("Unable to connect. Please check your username/password") +
                          QString::fromLatin1(c.mSaid));
            EXPECT_EQ(mInfo.size(), 1) << "no divisions asked for without tokens";
        }
    }
}

TEST_F(RelaySignInPages, ExactDivisionsKeepTheUsersTicksAcrossASecondSignIn) {
    auto* page = Open<TWizardStepDataSourceSettingsExactOnlineFrame>("ExactOnline");
    const QString server = QStringLiteral("https://") + sVendor->Host();
    AnswerInfo(ServersAnswer(server));
    sVendor->SetTokenAnswer("/api/oauth2/token",
                            "{\"access_token\":\"A\",\"refresh_token\":\"R\",\"expires_in\":60}");
    // "a b" holds a blank and "x\"y" a quote, to check how the Divisions setting quotes them.
    const QByteArray divisions =
        "{\"Result\":[{\"Name\":\"Main\",\"Division\":\"101\"},"
        "{\"Name\":\"Side\",\"Division\":\"a b\"},{\"Name\":\"Odd\",\"Division\":\"x\\\"y\"}]}";
    page->Button_Connect->click();
    WaitForSignIn(page);
    AnswerInfo(divisions);
    ASSERT_EQ(page->CheckListBox_Divisions->count(), 3);
    EXPECT_FALSE(page->CheckListBox_Divisions->isHidden());
    // Every division on a first list starts ticked, so the page is ready.
    EXPECT_TRUE(page->ReadyToProceed()) << "a first list starts with every division ticked";
    // A value with a blank or a quote is put in double quotes, and an inner quote is doubled: x"y
    // is written as "x""y".
    EXPECT_TRUE(SettingsText(page->DatasourceSettings())
                    .endsWith(QStringLiteral(";Divisions=101,\"a b\",\"x\"\"y\"")))
        << SettingsText(page->DatasourceSettings()).toStdString();
    // Unticks Main and Odd, leaving only Side ticked.
    page->CheckListBox_Divisions->item(0)->setCheckState(Qt::Unchecked);
    page->CheckListBox_Divisions->item(2)->setCheckState(Qt::Unchecked);

    // Another server chosen after the sign-in: the tokens still belong to the first.
    page->ComboBox_Server->setCurrentIndex(1);
    EXPECT_TRUE(SettingsText(page->DatasourceSettings())
                    .contains(QStringLiteral(";ServerUrl=") + server + QLatin1Char(';')));
    // Back to the Netherlands record for the second sign-in.
    page->ComboBox_Server->setCurrentIndex(0);

    page->Button_Connect->click();
    WaitForSignIn(page);
    // The second list spells Side's division "A B". It still matches "a b", so Side keeps its tick
    // and is not added a second time.
    AnswerInfo(
        "{\"Result\":[{\"Name\":\"Main\",\"Division\":\"101\"},{\"Name\":\"Side\",\"Division\":\"A B\"},"
        "{\"Name\":\"Odd\",\"Division\":\"x\\\"y\"}]}");
    ASSERT_EQ(page->CheckListBox_Divisions->count(), 3) << "each division once";
    EXPECT_EQ(page->CheckListBox_Divisions->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(page->CheckListBox_Divisions->item(1)->checkState(), Qt::Checked)
        << "compared without regard to case";
    EXPECT_EQ(page->CheckListBox_Divisions->item(2)->checkState(), Qt::Unchecked);
    // With all three unticked, the page is not ready and writes no Divisions setting.
    page->CheckListBox_Divisions->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(page->ReadyToProceed()) << "ready without a division";
    EXPECT_FALSE(SettingsText(page->DatasourceSettings()).contains(QStringLiteral("Divisions")));
}

TEST_F(RelaySignInPages, ExactWithoutServersStartsNothingAndTheLegacyTypeBecomesTheNewOne) {
    // The legacy identifier opens the Exact Online page, which reports the current identifier.
    auto* page = Open<TWizardStepDataSourceSettingsExactOnlineFrame>("exactonline simple");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->DatasourceIdentifier(), QStringLiteral("ExactOnline"));
    // A Result that is not an array gives an empty server list.
    AnswerInfo("{\"Result\":\"none\"}");
    const int before = mStateChanges;
    // With no server, Connect starts no polling and opens no browser, but it still raises a state
    // change.
    page->Button_Connect->click();
    EXPECT_FALSE(page->Polling());
    EXPECT_TRUE(mBrowser.Launches().empty());
    EXPECT_GT(mStateChanges, before);
}

TEST_F(RelaySignInPages, TrafficLinesNeverShowExactsClientSecrets) {
    const QString line =
        QStringLiteral("[CLOUDZOLT RX] GetInfo response: ") +
        QString::fromLatin1(ServersAnswer(QStringLiteral("https://start.exactonline.example")));
    // The traffic line embeds the whole servers answer. The Netherlands ClientSecret must be
    // redacted, while the country names stay readable.
    const QString shown = RedactSecrets(line);
    EXPECT_FALSE(shown.contains(QLatin1String("nl-secret"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QLatin1String("Netherlands")));
}

// Characters an address allows stay as they are, and a '%' is kept only when two hex digits
// follow. So "%41" stays, "%zz" becomes "%25zz", and a trailing '%' becomes "%25". Other
// characters are encoded byte by byte in upper-case hex; é, for example, is the two UTF-8 bytes
// %C3%A9.
TEST(ExactOnlineQueryEncode, KeepsWhatAnAddressAllowsAndEncodesTheRest) {
    struct Case {
        const char* mValue;
        const char* mEncoded;
    } cases[] = {
        {"https://a.example/p?q=1", "https://a.example/p?q=1"},
        {"a b", "a%20b"},
        {"%41%zz%", "%41%25zz%25"},
        {"<{|}>#\"*\\^[]`", "%3C%7B%7C%7D%3E%23%22%2A%5C%5E%5B%5D%60"},
        {"\xc3\xa9", "%C3%A9"},
        {"\x7f\t", "%7F%09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExactOnlineQueryEncode(QString::fromUtf8(c.mValue)), QString::fromLatin1(c.mEncoded))
            << c.mValue;
}

// --- Salesforce -------------------------------------------------------------------------------------

TEST_F(RelaySignInPages, SalesforceModesFollowTheRadioButtonsAndTheStoredSettings) {
    // The legacy identifier opens the Salesforce page in OAuth mode: the user name box is disabled
    // and Connect is enabled.
    auto* page = Open<TWizardStepDataSourceSettingsSalesforceFrame>("salesforce simple");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->RadioButton_ConnectorOAuth->isChecked());
    EXPECT_FALSE(page->Edit_Username->isEnabled());
    EXPECT_TRUE(page->Button_Connect->isEnabled());
    EXPECT_EQ(page->Edit_Token->echoMode(), QLineEdit::Password) << "the security token shown in the clear";
    // The user name mode enables the user name box and disables Connect.
    page->RadioButton_ConnectorUsernamePassword->click();
    EXPECT_TRUE(page->Edit_Username->isEnabled());
    EXPECT_FALSE(page->Button_Connect->isEnabled());

    struct Case {
        // Each case loads stored settings into the same page and checks the mode, the SOAP address
        // and readiness. A stored user name selects the user name mode. Without SoapUrl, the
        // address ends in the default /services/Soap/u/29.0. A stored refresh token alone does not
        // make the page ready.
        Settings mStored;
        bool mUserMode;
        const char* mSoapEnd;
        bool mReady;
        const char* mFault;
    } cases[] = {
        {{{QStringLiteral("UserName"), QStringLiteral("u")},
          {QStringLiteral("Password"), QStringLiteral("p")},
          {QStringLiteral("Token"), QStringLiteral("t")},
          {QStringLiteral("SoapUrl"), QStringLiteral("https://eu.example/services/Soap/u/50.0")}},
         true,
         "/u/50.0",
         true,
         "a stored user name"},
        {{{QStringLiteral("UserName"), QStringLiteral("u")},
          {QStringLiteral("Password"), QStringLiteral("p")},
          {QStringLiteral("Token"), QStringLiteral("t")}},
         true,
         "/services/Soap/u/29.0",
         true,
         "an older integration without SOAP address"},
        {{{QStringLiteral("RefreshToken"), QStringLiteral("R")},
          {QStringLiteral("DatasourceVersion"), QStringLiteral("3")}},
         false,
         "/services/Soap/u/29.0",
         false,
         "an OAuth integration taken as signed in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFault);
        page->SetDatasourceSettings(c.mStored);
        EXPECT_EQ(page->RadioButton_ConnectorUsernamePassword->isChecked(), c.mUserMode);
        EXPECT_EQ(page->Edit_Username->isEnabled(), c.mUserMode);
        EXPECT_TRUE(page->Edit_SoapUrl->text().endsWith(QString::fromLatin1(c.mSoapEnd)));
        EXPECT_EQ(page->ReadyToProceed(), c.mReady);
    }
    // The written settings keep the stored order and add DatasourceVersion=3.
    page->SetDatasourceSettings(cases[0].mStored);
    EXPECT_EQ(SettingsText(page->DatasourceSettings()),
              QStringLiteral("UserName=u;Password=p;Token=t;SoapUrl=https://eu.example/services/Soap/u/50.0;"
                             "DatasourceVersion=3"));
}

TEST_F(RelaySignInPages, SalesforceKeepsOnlyTheRefreshTokenOfItsSignIn) {
    auto* page = Open<TWizardStepDataSourceSettingsSalesforceFrame>("salesforce simple");
    // The '/' in the code appears as %2F in the token request body.
    mBrowser.SetCode(QStringLiteral("sf/code"));
    sVendor->SetTokenAnswer("/services/oauth2/token", "{\"access_token\":\"A\",\"refresh_token\":\"R\"}");
    page->Button_Connect->click();
    const QString state = page->WaitingForState();
    // While waiting, Connect is hidden and Stop waiting is shown; after the sign-in, Connect comes
    // back.
    EXPECT_TRUE(page->Button_Connect->isHidden());
    EXPECT_FALSE(page->Button_StopWaiting->isHidden());
    // The redirect address is the server's /webapi/oauth2, given unencoded in the authorize
    // address, with state before response_type.
    EXPECT_EQ(mBrowser.LastUrl(),
              QStringLiteral("https://") + sVendor->Host() +
                  QStringLiteral("/services/oauth2/authorize?client_id=sf-key&redirect_uri=https://") +
                  sVendor->Host() + QStringLiteral("/webapi/oauth2&state=") + state +
                  QStringLiteral("&response_type=code"));
    WaitForSignIn(page);
    const auto requests = TokenRequests("/services/oauth2/token");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mBody, "client_id=sf-key&client_secret=sf-secret&redirect_uri=https%3A%2F%2F" +
                                     PercentEncode(sVendor->Host()).toLatin1() +
                                     "%2Fwebapi%2Foauth2&grant_type=authorization_code&code=sf%2Fcode");
    EXPECT_EQ(page->StateText(), QStringLiteral("Salesforce connection token received succesfully"));
    // Unlike Exact Online, the page moves on by itself once, writing only the refresh token and
    // the version.
    ASSERT_EQ(mNextSettings.size(), 1);
    EXPECT_EQ(mNextSettings[0], QStringLiteral("RefreshToken=R;DatasourceVersion=3"))
        << "no access token is written";
    EXPECT_FALSE(page->Button_Connect->isHidden());
}

// Salesforce keeps only the refresh token: an answer without it names that one, and a refusal with 200
// says what Salesforce said.
TEST_F(RelaySignInPages, SalesforceWithoutARefreshTokenSaysSo) {
    struct Case {
        const char* mName;
        QByteArray mAnswer;
        const char* mSaid;
    };
    // The first case names the missing refresh token. In the second, a 200 answer that holds error
    // fields appends "error: description".
    const Case cases[] = {
        {"only an access token", R"({"access_token":"A"})", ". The answer held no refresh token"},
        {"refused with 200", R"({"error":"invalid_grant","error_description":"expired authorization code"})",
         ". invalid_grant: expired authorization code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mNextSettings.clear();
        // A new page for each case, so that nothing left from the earlier case counts.
        auto* page = Open<TWizardStepDataSourceSettingsSalesforceFrame>("salesforce simple");
        sVendor->SetTokenAnswer("/services/oauth2/token", c.mAnswer);
        page->Button_Connect->click();
        WaitForSignIn(page);
        EXPECT_EQ(page->StateText(),
                  QStringLiteral("Unable to connect. Please check your username/password") +
                      QString::fromLatin1(c.mSaid));
        EXPECT_TRUE(mNextSettings.isEmpty());
        EXPECT_FALSE(page->ReadyToProceed());
    }
}

TEST_F(RelaySignInPages, SalesforceIgnoresAnswersOfAnAbandonedSignInAndReportsRelayFailures) {
    auto* page = Open<TWizardStepDataSourceSettingsSalesforceFrame>("salesforce simple");
    // An empty code: the browser never brings one back.
    mBrowser.SetCode(QString()); // the user never finishes signing in
    page->Button_Connect->click();
    const QString abandoned = page->WaitingForState();
    // Stop waiting ends the polling of the relay.
    page->Button_StopWaiting->click();
    EXPECT_FALSE(page->Polling());
    // A code of the abandoned sign-in that was under way when the user cancelled.
    QCoreApplication::postEvent(page,
                                new TOAuthCodeReceivedEvent({abandoned, {QStringLiteral("late"), {}, {}}}));
    QCoreApplication::sendPostedEvents(page);
    EXPECT_TRUE(TokenRequests("/services/oauth2/token").empty()) << "a stale code exchanged";

    // The relay answers for another state than the one the vendor echoed.
    mBrowser.SetCode(QStringLiteral("c"));
    // The browser comes back with a state other than the one the page sent, so its code is never
    // exchanged.
    mBrowser.SetRedirectState(QStringLiteral("client2020OTHER"));
    page->Button_Connect->click();
    WaitForSignIn(page);
    EXPECT_TRUE(TokenRequests("/services/oauth2/token").empty()) << "a code with another state exchanged";
    EXPECT_EQ(page->StateText(), QStringLiteral("Unable to retrieve token"));

    // An answer without a code.
    mBrowser.SetCode(QString());
    page->Button_Connect->click();
    // The relay answers for the current state, but with an empty code.
    sVendor->DeliverCode(page->WaitingForState(), QString(), QString(), QString());
    WaitForSignIn(page);
    EXPECT_EQ(page->StateText(),
              QStringLiteral("Unable to retrieve token. Salesforce OAuth server returned empty token"));
    EXPECT_FALSE(page->ReadyToProceed());
}

TEST_F(RelaySignInPages, SalesforceStopsWaitingWhenThePageIsLeftOrNoBrowserOpens) {
    auto* page = Open<TWizardStepDataSourceSettingsSalesforceFrame>("salesforce simple");
    mBrowser.SetCode(QString());
    // Shown first, so that hide below counts as leaving the page.
    page->show();
    page->Button_Connect->click();
    ASSERT_TRUE(page->Polling());
    // Leaving the page stops the polling and brings Connect back.
    page->hide();
    EXPECT_FALSE(page->Polling()) << "a page that is left still polls the relay";
    EXPECT_FALSE(page->Button_Connect->isHidden());

    // When no browser opens, the page does not start waiting and says so.
    mBrowser.SetLaunchSucceeds(false);
    page->Button_Connect->click();
    EXPECT_FALSE(page->Polling()) << "waiting for a sign-in no browser shows";
    EXPECT_EQ(page->StateText(), QStringLiteral("Unable to open the web browser"));
}

} // namespace
