/*
 * Tests for a background thread that polls a relay for a sign-in code under a state and posts
 * exactly one event to a receiver, together with the sign-in object that accepts only answers for
 * its own state, the browser launcher, the state generator, build-secret parsing and a fake vendor
 * sign-in page. One fake relay is started for the whole suite, and its request log and polling
 * script are reset before each test. A typical test scripts the relay's answers, starts polling
 * with a TReceiver, waits with WaitUntil, and then checks the posted events and the requests the
 * relay recorded. Freeing the thread pointer is expected to stop polling quickly and to post
 * nothing more.
 */
#include "https/Unit_HttpsWithCertCheck.h"
#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAUTHPollingThread.h"
#include "oauth/Unit_OAuthBrowser.h"
#include "oauth/Unit_OAuthEndpoints.h"
#include "oauth/Unit_OAuthRelaySignIn.h"
#include "oauth/Unit_OAuthState.h"

#include "EventLoopWait.h"
#include "FakeOAuthRelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Error text the tests expect when a 200 answer is not a JSON object of the relay's shape: an
// array, null, an HTML page or an empty body.
const QString kNotFromTheService = QStringLiteral("The answer did not come from the service");

// Stands in for the page: keeps what the thread posted.
class TReceiver : public QObject {
public:
    // One delivered event in flat form: mType is WM_OAUTH_CODE_RECEIVED or WM_OAUTH_FAILED, mCode
    // is filled only for the first and mError only for the second.
    struct TPosted {
        int mType = 0;
        QString mState;
        TOAUTHPollingThreadCodeReceivedMessageRecord mCode;
        QString mError;
    };
    // Appended in delivery order by event(), which runs on the test thread that created the
    // receiver; tests read it only after processEvents or inside WaitUntil.
    std::vector<TPosted> mPosted;

protected:
    // Each event kind is tried through its Of accessor. A match is recorded and consumed by
    // returning true, and every other event goes on to QObject so ordinary Qt events still work.
    bool event(QEvent* aEvent) override {
        if (const TOAuthCodeReceived* e = TOAuthCodeReceivedEvent::Of(aEvent)) {
            mPosted.push_back({WM_OAUTH_CODE_RECEIVED, e->mState, e->mRecord, {}});
            return true;
        }
        if (const TOAuthFailed* e = TOAuthFailedEvent::Of(aEvent)) {
            mPosted.push_back({WM_OAUTH_FAILED, e->mState, {}, e->mRecord.Error});
            return true;
        }
        return QObject::event(aEvent);
    }
};

class OAuthPollingTest : public ::testing::Test {
protected:
    // The relay is shared by all tests of the suite and freed once at the end; the pointer is
    // reset so nothing later sees a freed object.
    static void SetUpTestSuite() {
        sRelay = StartFakeOAuthRelay();
        ASSERT_NE(sRelay, nullptr);
    }
    static void TearDownTestSuite() {
        delete sRelay;
        sRelay = nullptr;
    }
    // Emptying the log and the script before each test means the request counts and served answers
    // come only from the test at hand, and a test that scripts nothing gets an empty script.
    void SetUp() override {
        sRelay->Server().ClearRequests();
        sRelay->Server().SetScript("/api/oauth/getcodeClient", {});
    }
    static constexpr const char* cPath = "/api/oauth/getcodeClient";
    static TFakeOAuthServer* sRelay;
};
TFakeOAuthServer* OAuthPollingTest::sRelay = nullptr;

TEST_F(OAuthPollingTest, EachRelayAnswerEndsInExactlyOneMessage) {
    // mAnswers are served in order; mPolls is the number of requests the relay should have seen,
    // e.g. three 404s and then a code give 4.
    struct TCase {
        const char* mName;
        std::vector<TFakeCloudAnswer> mAnswers;
        int mType;
        TOAUTHPollingThreadCodeReceivedMessageRecord mCode;
        QString mError;
        size_t mPolls;
    };
    const std::vector<TCase> cases = {
        {"a code with its browser and address",
         {FakeAnswer(200, R"({"Code":"abc","UserAgent":"UA","ResponseUrl":"https://r/?code=abc"})")},
         WM_OAUTH_CODE_RECEIVED,
         {"abc", "UA", "https://r/?code=abc"},
         {},
         1},
        {"only a code",
         {FakeAnswer(200, R"({"Code":"abc"})")},
         WM_OAUTH_CODE_RECEIVED,
         {"abc", "", ""},
         {},
         1},
        {"404s, then a code",
         {FakeAnswer(404), FakeAnswer(404), FakeAnswer(404), FakeAnswer(200, R"({"Code":"c4"})")},
         WM_OAUTH_CODE_RECEIVED,
         {"c4", "", ""},
         {},
         4},
        {"an empty object",
         {FakeAnswer(200, "{}")},
         WM_OAUTH_FAILED,
         {},
         QString::fromLatin1(kOAuthEmptyTokenError),
         1},
        {"a code that is a number",
         {FakeAnswer(200, R"({"Code":12})")},
         WM_OAUTH_FAILED,
         {},
         QString::fromLatin1(kOAuthEmptyTokenError),
         1},
        // What answers with 200 in the relay's place is named as such, never in the JSON reader's words
        // ("invalid value").
        {"an array", {FakeAnswer(200, "[]")}, WM_OAUTH_FAILED, {}, kNotFromTheService, 1},
        {"null", {FakeAnswer(200, "null")}, WM_OAUTH_FAILED, {}, kNotFromTheService, 1},
        {"a guest network's page",
         {[] {
             // An HTML page served with its own text/html content type, as a guest network might
             // show in the relay's place; it must fail as not coming from the service.
             TFakeCloudAnswer page = FakeAnswer(200, "<html><body>Accept the terms to go on</body></html>");
             page.mContentType = "text/html";
             return page;
         }()},
         WM_OAUTH_FAILED,
         {},
         kNotFromTheService,
         1},
        {"an empty body", {FakeAnswer(200)}, WM_OAUTH_FAILED, {}, kNotFromTheService, 1},
    };
    // Each case clears the requests and sets its script itself, because the fixture's SetUp runs
    // only once for the whole loop.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        sRelay->Server().ClearRequests();
        sRelay->Server().SetScript(cPath, c.mAnswers);
        TReceiver receiver;
        const QString state = NewOAuthState();
        TOAUTHPollingThreadPtr thread = StartOAuthPolling(&receiver, state);
        // The test waits for the message, then for the thread to finish, then processes what is
        // queued, so a second message posted late would still fail the size check below.
        ASSERT_TRUE(WaitUntil([&] { return !receiver.mPosted.empty(); }));
        ASSERT_TRUE(WaitUntil([&] { return thread->Finished(); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(receiver.mPosted.size(), 1u);
        const TReceiver::TPosted& posted = receiver.mPosted[0];
        EXPECT_EQ(posted.mType, c.mType);
        EXPECT_EQ(posted.mState, state);
        EXPECT_EQ(posted.mCode.Code, c.mCode.Code);
        EXPECT_EQ(posted.mCode.UserAgent, c.mCode.UserAgent);
        EXPECT_EQ(posted.mCode.ResponseUrl, c.mCode.ResponseUrl);
        EXPECT_EQ(posted.mError, c.mError);
        // Every poll must be a bare GET whose only query is the state, with no body and no
        // Authorization header. The state holds only digits and capital letters, so its Latin-1
        // bytes equal the query as sent.
        const auto requests = sRelay->Server().Requests();
        EXPECT_EQ(requests.size(), c.mPolls);
        for (const TFakeCloudRequest& request : requests) {
            EXPECT_EQ(request.mMethod, "GET");
            EXPECT_EQ(request.mQuery, "state=" + state.toLatin1());
            EXPECT_TRUE(request.mBody.isEmpty());
            EXPECT_TRUE(request.Header("Authorization").isEmpty());
        }
    }
}

// Unlike the guest network page, this body carries no text/html content type. The failure must
// have a non-empty message other than the empty-token one.
TEST_F(OAuthPollingTest, ABodyThatIsNotJsonFailsWithTheParsersMessage) {
    sRelay->Server().SetScript(cPath, {FakeAnswer(200, "<html>")});
    TReceiver receiver;
    TOAUTHPollingThreadPtr thread = StartOAuthPolling(&receiver, NewOAuthState());
    ASSERT_TRUE(WaitUntil([&] { return !receiver.mPosted.empty(); }));
    EXPECT_EQ(receiver.mPosted[0].mType, WM_OAUTH_FAILED);
    EXPECT_FALSE(receiver.mPosted[0].mError.isEmpty());
    EXPECT_NE(receiver.mPosted[0].mError, QString::fromLatin1(kOAuthEmptyTokenError));
}

TEST_F(OAuthPollingTest, AnswersWithoutACodeArePacedNotHammered) {
    // 204 and a 3xx without a Location are answers the client accepts without error.
    for (const int status : {204, 302, 500}) {
        SCOPED_TRACE(status);
        sRelay->Server().ClearRequests();
        sRelay->Server().SetScript(cPath, {FakeAnswer(status)});
        TReceiver receiver;
        QElapsedTimer timer;
        timer.start();
        TOAUTHPollingThreadPtr thread = StartOAuthPolling(&receiver, NewOAuthState());
        // Three polls start at about 0, P and 2P, where P is the pause, so at least 2P must have
        // passed; 50 ms is allowed as slack for timer granularity.
        ASSERT_TRUE(sRelay->Server().WaitForRequests(3, 15000));
        // Three polls take at least the two pauses between them.
        EXPECT_GE(timer.elapsed(), 2 * TOAUTHPollingThread::kPauseMs - 50);
        // Freeing the thread stops the polling, and the processEvents that follows delivers
        // anything already queued, so the emptiness check cannot miss a late post.
        thread.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(receiver.mPosted.empty());
    }
}

TEST_F(OAuthPollingTest, FreeingTheThreadDuringASlowAnswerReturnsAtOnceAndPostsNothing) {
    // The gate holds the scripted answer back until Open is called, so the thread is left waiting
    // on the request.
    auto gate = std::make_shared<TFakeCloudGate>();
    TFakeCloudAnswer held = FakeAnswer(200, R"({"Code":"late"})");
    held.mGate = gate;
    sRelay->Server().SetScript(cPath, {held});
    TReceiver receiver;
    TOAUTHPollingThreadPtr thread = StartOAuthPolling(&receiver, NewOAuthState());
    // Freeing only after the relay has the request makes sure the thread is inside its wait for
    // the answer.
    ASSERT_TRUE(sRelay->Server().WaitForRequests(1, 10000));
    QElapsedTimer timer;
    timer.start();
    thread.reset();
    // Well below the one-second pause: the wait is cut short, not sat out.
    EXPECT_LT(timer.elapsed(), TOAUTHPollingThread::kPauseMs / 2);
    // The held answer goes out only once nobody is polling; processing events afterwards shows
    // that no late message reaches the receiver.
    gate->Open();
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.mPosted.empty());
}

TEST_F(OAuthPollingTest, FreeingTheThreadDuringThePauseReturnsAtOnce) {
    // After a 404 the thread goes into its pause between polls, and freeing it there must return
    // just as fast.
    sRelay->Server().SetScript(cPath, {FakeAnswer(404)});
    TReceiver receiver;
    TOAUTHPollingThreadPtr thread = StartOAuthPolling(&receiver, NewOAuthState());
    ASSERT_TRUE(sRelay->Server().WaitForRequests(1, 10000));
    QElapsedTimer timer;
    timer.start();
    thread.reset();
    EXPECT_LT(timer.elapsed(), TOAUTHPollingThread::kPauseMs / 2);
}

TEST_F(OAuthPollingTest, AnUnreachableRelayIsAskedAgainUntilTheThreadIsFreed) {
    // No server listens on this port, so every connection fails. The real relay host is set back
    // right after the start, so the tests that follow reach the fake relay whatever this one does.
    SetOAuthRelayHost(QStringLiteral("127.0.0.1:%1").arg(UnusedLoopbackPort()));
    TReceiver receiver;
    TOAUTHPollingThreadPtr thread = StartOAuthPolling(&receiver, NewOAuthState());
    SetOAuthRelayHost(sRelay->Host());
    // For 1.5 s nothing may be posted: a relay that cannot be reached is not reported but asked
    // again.
    EXPECT_FALSE(WaitUntil([&] { return !receiver.mPosted.empty(); }, 1500));
    QElapsedTimer timer;
    timer.start();
    thread.reset();
    EXPECT_LT(timer.elapsed(), TOAUTHPollingThread::kPauseMs / 2);

    // A relay that takes each connection and drops it fails the same way, without an answer; every
    // poll after a failure reaches it, so they can be counted.
    TFakeCloudAnswer dropped;
    // mDrop makes the relay accept the connection and close it without answering.
    dropped.mDrop = true;
    sRelay->Server().SetScript(cPath, {dropped});
    TReceiver dropping;
    thread = StartOAuthPolling(&dropping, NewOAuthState());
    EXPECT_TRUE(sRelay->Server().WaitForRequests(3, 15000)) << sRelay->Server().Requests().size() << " polls";
    thread.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dropping.mPosted.empty());
}

TEST_F(OAuthPollingTest, AMessageForAReceiverThatIsGoneIsDroppedWithItsRecord) {
    sRelay->Server().SetScript(cPath, {FakeAnswer(200, R"({"Code":"abc"})")});
    auto* receiver = new TReceiver;
    QPointer<TReceiver> watch(receiver);
    TOAUTHPollingThreadPtr thread = StartOAuthPolling(receiver, NewOAuthState());
    // Waiting for the thread to finish makes sure its event is already queued before the receiver
    // is deleted.
    ASSERT_TRUE(WaitUntil([&] { return thread->Finished(); }));
    thread.reset();
    // The event is still queued: deleting the receiver drops it (the run under a leak checker shows
    // nothing left behind).
    delete receiver;
    QCoreApplication::processEvents();
    // QPointer confirms that the receiver is gone; the processEvents before it must not deliver to
    // the deleted object.
    EXPECT_TRUE(watch.isNull());
}

TEST_F(OAuthPollingTest, AStateOfOtherCharactersIsNeverSent) {
    TReceiver receiver;
    // A state containing '&' and '=' would change the query if it were sent; the test expects a
    // failure message and no request at all.
    TOAUTHPollingThreadPtr thread = StartOAuthPolling(&receiver, QStringLiteral("abc&x=1"));
    ASSERT_TRUE(WaitUntil([&] { return !receiver.mPosted.empty(); }));
    EXPECT_EQ(receiver.mPosted[0].mType, WM_OAUTH_FAILED);
    EXPECT_TRUE(sRelay->Server().Requests().empty());
}

TEST_F(OAuthPollingTest, TheFakeBrowserDeliversTheCodeOfTheStateInTheAddress) {
    // The fake browser records each launch and, when an address is opened, hands its code to the
    // relay for the state found in that address.
    TFakeOAuthBrowser browser(*sRelay);
    browser.SetCode(QStringLiteral("code/1"));
    const QString state = NewOAuthState();
    const QString address = QStringLiteral("https://vendor.example/auth?client_id=c&redirect_uri=") +
                            QStringLiteral("https%3A%2F%2Frelay.example%2Fwebapi%2Foauth2&state=") + state;
    ASSERT_TRUE(browser.Browser().OpenInDefaultBrowser(address));
    TReceiver receiver;
    TOAUTHPollingThreadPtr thread = StartOAuthPolling(&receiver, state);
    ASSERT_TRUE(WaitUntil([&] { return !receiver.mPosted.empty(); }));
    ASSERT_EQ(receiver.mPosted[0].mType, WM_OAUTH_CODE_RECEIVED);
    EXPECT_EQ(receiver.mPosted[0].mCode.Code, QStringLiteral("code/1"));
    EXPECT_EQ(receiver.mPosted[0].mCode.UserAgent, QString::fromLatin1(TFakeOAuthBrowser::kUserAgent));
    EXPECT_EQ(receiver.mPosted[0].mCode.ResponseUrl,
              QStringLiteral("https://relay.example/webapi/oauth2?code=code%2F1&state=") + state);
    ASSERT_EQ(browser.Launches().size(), 1u);
    EXPECT_EQ(browser.Launches()[0].mProgram, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_EQ(browser.Launches()[0].mArguments, QStringList{address});
}

TEST_F(OAuthPollingTest, ASignInHandsOnOnlyTheAnswerOfItsOwnState) {
    TFakeOAuthBrowser browser(*sRelay);
    browser.SetCode(QString());
    TOAuthRelaySignIn signIn;
    QStringList heard;
    signIn.SetOnCodeReceived([&](const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
        heard << "code " + aRecord.Code;
    });
    signIn.SetOnFailed([&](const QString& aError, const QString&) { heard << "failed " + aError; });
    const auto address = [](const QString& aState) {
        return QStringLiteral("https://vendor.example/"
                              "auth?redirect_uri=https%3A%2F%2Fr.example%2Fwebapi%2Foauth2&state=") +
               aState;
    };
    // Each Start draws a new state and opens the address built from it; a second Start abandons
    // the first state.
    ASSERT_TRUE(signIn.Start(address, browser.DefaultBrowser()));
    const QString first = signIn.WaitingForState();
    EXPECT_EQ(browser.LastUrl(), address(first));
    ASSERT_TRUE(signIn.Start(address, browser.DefaultBrowser()));
    const QString second = signIn.WaitingForState();
    ASSERT_NE(first, second);
    // The abandoned sign-in's answer was on its way; a code whose redirect names another state is no
    // answer to this sign-in either.
    QCoreApplication::postEvent(&signIn,
                                new TOAuthCodeReceivedEvent({first, {QStringLiteral("stale"), {}, {}}}));
    QCoreApplication::postEvent(&signIn, new TOAuthFailedEvent({first, {QStringLiteral("stale"), {}}}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(signIn.Waiting());
    // The event carries the current state, but its redirect names another state; it must be
    // reported as a failure with an empty error text, and it ends the wait.
    QCoreApplication::postEvent(
        &signIn,
        new TOAuthCodeReceivedEvent(
            {second, {QStringLiteral("x"), {}, QStringLiteral("https://r/?code=x&amp;state=OTHER")}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QStringList{QStringLiteral("failed ")});
    EXPECT_FALSE(signIn.Waiting());

    heard.clear();
    ASSERT_TRUE(signIn.Start(address, browser.DefaultBrowser()));
    // The relay is told to hand out a code for the current state; after success the waiting state
    // is cleared.
    sRelay->DeliverCode(signIn.WaitingForState(), QStringLiteral("good"), QString(),
                        QStringLiteral("https://r/?code=good&state=") + signIn.WaitingForState());
    ASSERT_TRUE(WaitUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, QStringList{QStringLiteral("code good")});
    EXPECT_TRUE(signIn.WaitingForState().isEmpty());

    // When the browser cannot be launched, Start returns false and the sign-in is not left
    // waiting.
    browser.SetLaunchSucceeds(false);
    EXPECT_FALSE(signIn.Start(address, browser.DefaultBrowser()));
    EXPECT_FALSE(signIn.Waiting());
}

TEST(OAuthBrowser, PrivateChromeFallsBackToTheDefaultBrowser) {
    TFakeOAuthServer relay;
    TFakeOAuthBrowser fake(relay);
    const TOAuthBrowser browser = fake.Browser();
    const QString address = QStringLiteral("https://accounts.example/auth?x=1");
    // With the private-window browser installed it is launched with --incognito; without it, the
    // default opener is used. The file: and javascript: addresses are refused before any launch,
    // so exactly two launches are recorded.
    fake.SetInstalledPrograms({QStringLiteral("xdg-open"), QStringLiteral("chromium")});
    ASSERT_TRUE(browser.OpenInPrivateChrome(address));
    fake.SetInstalledPrograms({QStringLiteral("xdg-open")});
    ASSERT_TRUE(browser.OpenInPrivateChrome(address));
    EXPECT_FALSE(browser.OpenInDefaultBrowser(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(browser.OpenInPrivateChrome(QStringLiteral("javascript:alert(1)")));
    const auto launches = fake.Launches();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].mProgram, QStringLiteral("/usr/bin/chromium"));
    EXPECT_EQ(launches[0].mArguments, (QStringList{QStringLiteral("--incognito"), address}));
    EXPECT_EQ(launches[1].mProgram, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_EQ(launches[1].mArguments, QStringList{address});
}

TEST(OAuthState, HasTheFixedFormAndDoesNotRepeat) {
    // A fixed 10-character prefix is followed by 30 symbols taken from the 36 digits and capital
    // letters.
    const QRegularExpression form(QStringLiteral("^client2020[0-9A-Z]{30}$"));
    QSet<QString> seen;
    std::array<int, 36> counts{};
    for (int i = 0; i < 2000; ++i) {
        const QString state = NewOAuthState();
        ASSERT_TRUE(form.match(state).hasMatch()) << state.toStdString();
        seen.insert(state);
        // mid(10) skips the prefix; digits map to counts 0 to 9 and letters to 10 to 35.
        for (const QChar c : state.mid(10))
            ++counts[c.isDigit() ? c.unicode() - u'0' : c.unicode() - u'A' + 10];
    }
    EXPECT_EQ(seen.size(), 2000);
    // 60000 draws, 1667 expected per symbol: a generator that favoured some (the modulo bias of a
    // byte, about +17% for the first symbols) would show here.
    for (const int count : counts) {
        // The bounds lie more than five standard deviations (about 40) from the mean, so a fair
        // generator practically never trips them.
        EXPECT_GT(count, 1450);
        EXPECT_LT(count, 1890);
    }
}

TEST(BuildSecrets, AreReadFromNameValueLines) {
    // Expected: comment lines, blank lines and lines without '=' are skipped, name and value are
    // trimmed, the split is at the first '=' so "a=b" stays the value, and a trailing \r is
    // dropped.
    const QMap<QString, QString> parsed = ParseBuildSecrets(
        "# vendor applications\nHubSpot.ClientId = abc\n\nbroken line\nZoho.Secret=a=b\r\n");
    EXPECT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed.value(QStringLiteral("HubSpot.ClientId")), QStringLiteral("abc"));
    EXPECT_EQ(parsed.value(QStringLiteral("Zoho.Secret")), QStringLiteral("a=b"));
}

// The fake vendor's sign-in page is a peer: it refuses as an authorization server does (RFC 6749,
// sections 4.1.2 and 4.1.2.1), by redirect when the request's client and redirect address are known,
// else on its own page without sending the browser anywhere.
TEST_F(OAuthPollingTest, TheFakeVendorsSignInPageRefusesAsAnAuthorizationServerDoes) {
    const QString base = QStringLiteral("https://") + sRelay->Host();
    const QString registered = base + QStringLiteral("/webapi/oauth2");
    // Serves the sign-in page at /authorize with registered as its only known redirect address.
    sRelay->ServeSignInPage("/authorize", registered);
    struct TCase {
        const char* mName;
        bool mRefuse;
        QString mQuery;
        int mStatus;           // of the sign-in page (302 sends the browser on)
        const char* mRedirect; // the redirect's query; none when the page sent the browser nowhere
    };
    // Query shared by most cases: a known client, state S1 and the registered redirect address,
    // percent-encoded.
    const QString client = QStringLiteral("client_id=app&state=S1&redirect_uri=") + PercentEncode(registered);
    // When redirect_uri is left out, the registered address is used. With no client or an
    // unregistered address the page answers 400 and sends the browser nowhere.
    const TCase cases[] = {
        {"a grant", false, client + QStringLiteral("&response_type=code"), 302, "code=c%2F1&state=S1"},
        {"the user pressed Deny", true, client + QStringLiteral("&response_type=code"), 302,
         "error=access_denied&error_description=End-User+aborted+interaction&state=S1"},
        {"the registered address left out", false,
         QStringLiteral("client_id=app&response_type=code&state=S2"), 302, "code=c%2F1&state=S2"},
        {"another flow", false, client + QStringLiteral("&response_type=token"), 302,
         "error=unsupported_response_type&error_description=Only+the+authorization+code+flow+is+supported"
         "&state=S1"},
        {"no client", false, QStringLiteral("response_type=code&state=S1"), 400, nullptr},
        {"an address that is not registered", false,
         QStringLiteral("client_id=app&response_type=code&state=S1&redirect_uri=") +
             PercentEncode(base + QStringLiteral("/elsewhere")),
         400, nullptr},
    };
    TVendorHttpClient http;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        sRelay->Server().ClearRequests();
        // Each case sets a grant or a refusal first, because the Deny case leaves a refusal in
        // place.
        if (c.mRefuse)
            sRelay->SetSignInRefusal(QStringLiteral("access_denied"),
                                     QStringLiteral("End-User aborted interaction"));
        else
            sRelay->SetSignInGrant(QStringLiteral("c/1"));
        TVendorHttpRequest request = TVendorHttpRequest::Get(base + QStringLiteral("/authorize?") + c.mQuery);
        request.mFollowRedirects = true; // as a browser does, to the redirect address on the same host
        const TVendorHttpResponse response = http.Perform(request);
        ASSERT_TRUE(response.Answered()) << response.mErrorText.toStdString();
        // A redirect shows as a request that reached /webapi/oauth2 on the relay; its query
        // carries either the code or the error.
        const auto redirects = sRelay->RequestsTo("/webapi/oauth2");
        if (!c.mRedirect) {
            EXPECT_EQ(response.mStatus, c.mStatus);
            EXPECT_TRUE(redirects.empty());
            continue;
        }
        ASSERT_EQ(redirects.size(), 1u);
        EXPECT_EQ(redirects[0].mQuery, QByteArray(c.mRedirect));
    }
    // Leaves the shared relay granting a code for the tests that follow.
    sRelay->SetSignInGrant(QStringLiteral("fake-code"));
}

} // namespace
