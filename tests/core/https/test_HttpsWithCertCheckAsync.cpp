/*
 * Exercises the two asynchronous HTTPS clients, THttpsWithCertCheckAsync and
 * THttpsWithCertCheckAsyncWithErrors, against one fake TLS server that is started once for the
 * whole suite. Each test attaches a shared TEventLog to a client through Attach and issues
 * requests. WaitUntil then pumps the Qt event loop until the expected number of responses has
 * arrived. The checks cover the order and thread of callbacks, error and log texts, failure
 * records, auth headers, and what the server recorded. Further tests check that secrets stay out
 * of texts, that destroying a client drops pending work and that a throwing handler is survived.
 */
#include "https/Unit_HttpsWithCertCheckAsync.h"
#include "https/Unit_HttpsWithCertCheckAsyncWithErrors.h"

#include "Unit_FakeCloudServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// What a client raised, in the order it was raised.
struct TEventLog {
    // One raised event. A log line has mIsLog set, identifier 0 and an empty response, and its
    // text goes in mError.
    struct TEntry {
        bool mIsLog = false;
        int32_t mIdentifier = 0;
        QString mResponse;
        QString mError; // or the log text
        // Computed inside the callback by comparing the current thread with the application's
        // thread; the tests expect every callback to run on the main thread.
        bool mOnMainThread = false;
        // The pointed-to failure is copied so it outlives the callback; a null pointer becomes
        // nullopt, which is how a success shows up.
        std::optional<TCallFailure> mFailure;
    };
    std::vector<TEntry> mEntries;
    // Counts only responses, because failures add a log line too; for entries {log, response} it
    // returns 1, so tests can wait on it whatever the log does.
    size_t Responses() const {
        size_t n = 0;
        for (const auto& e : mEntries)
            n += e.mIsLog ? 0 : 1;
        return n;
    }
};

// Polls the condition, lets Qt deliver events for up to 20 ms and sleeps 5 ms between checks.
// Returns false once more than aTimeoutMs have elapsed. Callbacks posted to the main thread arrive
// only inside processEvents, so without it the condition could never turn true.
bool WaitUntil(const std::function<bool()>& aCondition, int aTimeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!aCondition()) {
        if (timer.elapsed() > aTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

template <typename TClient>
void Attach(TClient& aClient, std::shared_ptr<TEventLog> aLog) {
    // Captures the shared_ptr by value, so the log stays alive for as long as the client holds the
    // handler.
    auto onResponse = [aLog](QObject*, int32_t aIdentifier, const QString& aResponse, const QString& aError,
                             const TCallFailure* aFailure) {
        aLog->mEntries.push_back({false, aIdentifier, aResponse, aError,
                                  QThread::currentThread() == QCoreApplication::instance()->thread(),
                                  aFailure ? std::optional(*aFailure) : std::nullopt});
    };
    auto onLog = [aLog](QObject*, const QString& aMessage) {
        aLog->mEntries.push_back({true, 0, QString(), aMessage,
                                  QThread::currentThread() == QCoreApplication::instance()->thread(),
                                  std::nullopt});
    };
    aClient.SetOnResponse(onResponse);
    // The two client types name their log setter differently; if constexpr discards the other
    // branch, so each type needs only its own setter.
    if constexpr (std::is_same_v<TClient, THttpsWithCertCheckAsync>)
        aClient.SetOnDebugLog(onLog);
    else
        aClient.SetOnLog(onLog);
}

class HttpsAsyncTest : public ::testing::Test {
protected:
    // InitHttps runs before the server starts, and the server's CA is registered as an extra CA so
    // certificate checks accept it. The one server is shared by all tests, and SetUp clears its
    // recorded requests so index-based checks see only the current test's traffic.
    static void SetUpTestSuite() {
        InitHttps();
        sServer = new TFakeCloudServer();
        ASSERT_TRUE(sServer->Start());
        SetHttpsExtraCaFile(sServer->CaFile());
    }
    static void TearDownTestSuite() {
        delete sServer;
        sServer = nullptr;
    }
    void SetUp() override { sServer->ClearRequests(); }
    static QString Url(const char* aPath) { return sServer->BaseUrl() + QString::fromLatin1(aPath); }
    // Owned by the suite: created in SetUpTestSuite, deleted and nulled in TearDownTestSuite.
    static TFakeCloudServer* sServer;
};

TFakeCloudServer* HttpsAsyncTest::sServer = nullptr;

template <typename TClient>
void ThreeRequestsAnsweredInOrder(const std::function<QString(const char*)>& aUrl,
                                  TFakeCloudServer& aServer) {
    TClient client;
    auto log = std::make_shared<TEventLog>();
    Attach(client, log);
    const QString ct = QStringLiteral("application/json");
    // The first request is the slow one, so the per-index checks below pass only if answers arrive
    // in call order rather than in the order the server could finish them.
    client.GetNoAuth(1, aUrl("delay/300"), ct, QStringLiteral("d1"), 5000);
    client.PostNoAuth(2, aUrl("echo"), QStringLiteral("{\"n\":2}"), ct, QStringLiteral("d2"), 5000);
    client.DeleteNoAuth(3, aUrl("status/204"), ct, QStringLiteral("d3"), 5000);
    ASSERT_TRUE(WaitUntil([&] { return log->Responses() == 3; }));
    // Exactly three entries means a success emits no log line.
    ASSERT_EQ(log->mEntries.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log->mEntries[i].mIdentifier, i + 1);
        EXPECT_EQ(log->mEntries[i].mError, QString());
        EXPECT_FALSE(log->mEntries[i].mFailure) << "a success hands over no failure";
        EXPECT_TRUE(log->mEntries[i].mOnMainThread);
    }
    EXPECT_EQ(log->mEntries[0].mResponse, QStringLiteral("delayed"));
    // The echo answer carries the posted body as the JSON string "Body", so the inner quotes
    // appear escaped.
    EXPECT_TRUE(log->mEntries[1].mResponse.contains(QStringLiteral("\"Body\":\"{\\\"n\\\":2}\"")));
    const auto requests = aServer.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].mPath, "/delay/300");
    EXPECT_EQ(requests[1].mMethod, "POST");
    EXPECT_EQ(requests[2].mMethod, "DELETE");
}

TEST_F(HttpsAsyncTest, ThreeRequestsAreAnsweredInOrderOnTheMainThread) {
    auto url = [](const char* aPath) { return Url(aPath); };
    {
        SCOPED_TRACE("THttpsWithCertCheckAsync");
        ThreeRequestsAnsweredInOrder<THttpsWithCertCheckAsync>(url, *sServer);
    }
    // Cleared between the two clients so the second run's request indexes start at 0 again.
    sServer->ClearRequests();
    {
        SCOPED_TRACE("THttpsWithCertCheckAsyncWithErrors");
        ThreeRequestsAnsweredInOrder<THttpsWithCertCheckAsyncWithErrors>(url, *sServer);
    }
}

TEST_F(HttpsAsyncTest, FailuresGiveTheDefaultResultAndTheClientsErrorTextAfterTheLogLine) {
    struct TCase {
        const char* mName;
        bool mUserErrors; // which client
        const char* mPath;
        int32_t mTimeout;
        QString mError;   // expected error; empty: the same as the log line
        QString mLogPart; // the log line contains this
        // The failure handed over with the texts, as the request came back.
        THttpsWithCertCheckResponseStatusEnum mState;
        int32_t mStatus;
        const char* mBody;
    };
    constexpr auto kTimeout = eHttpsWithCertCheckResponseStatusTimeout;
    constexpr auto kProtocolError = eHttpsWithCertCheckResponseStatusProtocolError;
    // Timeout cases give 300 ms against a 5000 ms delay, so they fail quickly. The
    // ConnectionClosed case expects no code and no body.
    const TCase cases[] = {
        {"timeout, user errors", true, "delay/5000", 300, QStringLiteral("Connect timeout"),
         QStringLiteral(". ResponseStatus=Timeout, ResponseCode=, ResponseBody="), kTimeout, 0, ""},
        {"404, user errors", true, "status/404", 5000, QStringLiteral("Not Found - status 404"),
         QStringLiteral(". ResponseStatus=ProtocolError, ResponseCode=Not Found, ResponseBody=status 404"),
         kProtocolError, 404, "status 404"},
        {"500 empty, user errors", true, "empty500", 5000, QStringLiteral("Internal Server Error"),
         QStringLiteral("ResponseCode=Internal Server Error, ResponseBody="), kProtocolError, 500, ""},
        {"dropped, user errors", true, "close", 5000, QString(),
         QStringLiteral("ResponseStatus=ConnectionClosed"), eHttpsWithCertCheckResponseStatusConnectionClosed,
         0, ""},
        {"404, log errors", false, "status/404", 5000, QString(),
         QStringLiteral(". ResponseStatus=ProtocolError, ResponseCode=Not Found, ResponseBody=status 404"),
         kProtocolError, 404, "status 404"},
        {"timeout, log errors", false, "delay/5000", 300, QString(), QStringLiteral("ResponseStatus=Timeout"),
         kTimeout, 0, ""},
    };
    TFakeCloudAnswer empty500;
    empty500.mStatus = 500;
    // A bare 500 with no body checks that the user error ends with the status name and nothing
    // after it.
    sServer->SetAnswer("/empty500", empty500);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        auto log = std::make_shared<TEventLog>();
        // Held through the base class so one request path serves both clients; Attach runs on the
        // concrete type before the move because the log setters differ.
        std::unique_ptr<THttpsWithCertCheckAsyncClientBase> client;
        if (c.mUserErrors) {
            auto own = std::make_unique<THttpsWithCertCheckAsyncWithErrors>();
            Attach(*own, log);
            client = std::move(own);
        } else {
            auto own = std::make_unique<THttpsWithCertCheckAsync>();
            Attach(*own, log);
            client = std::move(own);
        }
        // The query may carry a signature: it must not reach the log.
        const QString url = Url(c.mPath) + QStringLiteral("?sig=SECRET");
        client->GetNoAuth(7, url, QStringLiteral("application/json"), QStringLiteral("[]"), c.mTimeout);
        ASSERT_TRUE(WaitUntil([&] { return log->Responses() == 1; }));
        // Two entries, the log line and then the response; more would mean an extra event.
        ASSERT_EQ(log->mEntries.size(), 2u);
        const auto& line = log->mEntries[0];
        const auto& response = log->mEntries[1];
        ASSERT_TRUE(line.mIsLog) << "the log line comes before the response";
        EXPECT_TRUE(
            line.mError.startsWith(QStringLiteral("Error querying ") + Url(c.mPath) + QStringLiteral(".")))
            << line.mError.toStdString();
        EXPECT_TRUE(line.mError.contains(c.mLogPart)) << line.mError.toStdString();
        EXPECT_FALSE(line.mError.contains(QStringLiteral("SECRET")));
        EXPECT_EQ(response.mIdentifier, 7);
        EXPECT_EQ(response.mResponse, QStringLiteral("[]"));
        // Three expectations. The log-errors client hands over the log line itself. The
        // user-errors client with no case text gives just the status name. Otherwise the case's
        // own text applies.
        if (c.mError.isEmpty() && !c.mUserErrors)
            EXPECT_EQ(response.mError, line.mError);
        else if (c.mError.isEmpty())
            EXPECT_EQ(response.mError, QStringLiteral("ConnectionClosed"))
                << "no answer, so no body after the name";
        else
            EXPECT_EQ(response.mError, c.mError);
        ASSERT_TRUE(response.mFailure) << "a failure hands over its record";
        // Compared through their names so a mismatch prints readable text.
        EXPECT_EQ(HttpsWithCertCheckResponseStatusName(response.mFailure->State),
                  HttpsWithCertCheckResponseStatusName(c.mState));
        EXPECT_EQ(response.mFailure->Status, c.mStatus);
        EXPECT_EQ(response.mFailure->Body, QString::fromLatin1(c.mBody));
    }
}

TEST_F(HttpsAsyncTest, AuthenticationFollowsTheFilledFields) {
    THttpsWithCertCheckAsyncWithErrors client;
    auto log = std::make_shared<TEventLog>();
    Attach(client, log);
    const QString ct = QStringLiteral("application/json");
    client.GetBasicAuth(1, Url("echo"), QStringLiteral("ann"), QStringLiteral("pw"), ct, QString(), 5000);
    // A basic-auth call with an empty password sends the user field as a bearer token, as the
    // check on requests[1] shows.
    client.GetBasicAuth(2, Url("echo"), QStringLiteral("token-as-user"), QString(), ct, QString(), 5000);
    client.PutBearerAuth(3, Url("echo"), QStringLiteral("x"), QStringLiteral("tok"), ct, QString(), 5000);
    // An empty bearer token leaves the Authorization header value empty.
    client.GetBearerAuth(4, Url("echo"), QString(), ct, QString(), 5000);
    ASSERT_TRUE(WaitUntil([&] { return log->Responses() == 4; }));
    const auto requests = sServer->Requests();
    ASSERT_EQ(requests.size(), 4u);
    // The expected Basic header is the base64 of "user:password".
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic " + QByteArray("ann:pw").toBase64());
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer token-as-user");
    EXPECT_EQ(requests[2].Header("Authorization"), "Bearer tok");
    EXPECT_EQ(requests[2].mMethod, "PUT");
    EXPECT_EQ(requests[2].mBody, "x");
    EXPECT_EQ(requests[3].Header("Authorization"), "");
}

TEST_F(HttpsAsyncTest, PasswordNeverReachesTheLogOrTheError) {
    const QString password = QStringLiteral("Sup3r-Secret-Pw");
    for (bool userErrors : {false, true}) {
        SCOPED_TRACE(userErrors ? "user errors" : "log errors");
        auto log = std::make_shared<TEventLog>();
        std::unique_ptr<THttpsWithCertCheckAsyncClientBase> client;
        if (userErrors) {
            auto own = std::make_unique<THttpsWithCertCheckAsyncWithErrors>();
            Attach(*own, log);
            client = std::move(own);
        } else {
            auto own = std::make_unique<THttpsWithCertCheckAsync>();
            Attach(*own, log);
            client = std::move(own);
        }
        // Two failures, a 401 and a 300 ms timeout; each yields a log line and a response, hence
        // four entries to scan for the password.
        client->PostBasicAuth(1, Url("status/401"), QStringLiteral("{}"), QStringLiteral("ann"), password,
                              QStringLiteral("application/json"), QString(), 5000);
        client->GetBasicAuth(2, Url("delay/5000"), QStringLiteral("ann"), password, QString(), QString(),
                             300);
        ASSERT_TRUE(WaitUntil([&] { return log->Responses() == 2; }));
        ASSERT_EQ(log->mEntries.size(), 4u);
        for (const auto& entry : log->mEntries)
            EXPECT_FALSE(entry.mError.contains(password)) << entry.mError.toStdString();
    }
}

TEST_F(HttpsAsyncTest, DestructionDuringASlowRequestIsPromptAndSendsNothingQueued) {
    auto log = std::make_shared<TEventLog>();
    auto client = std::make_unique<THttpsWithCertCheckAsync>();
    Attach(*client, log);
    const QString ct = QStringLiteral("application/json");
    client->GetNoAuth(1, Url("delay/20000"), ct, QString(), 30000);
    // Waits until the slow request has reached the server, so the worker is busy with it while the
    // next three are queued.
    ASSERT_TRUE(sServer->WaitForRequests(1, 10000));
    client->GetNoAuth(2, Url("echo"), ct, QString(), 5000);
    client->PostNoAuth(3, Url("echo"), QStringLiteral("b"), ct, QString(), 5000);
    client->DeleteNoAuth(4, Url("echo"), ct, QString(), 5000);

    QElapsedTimer timer;
    timer.start();
    // Destroying the client must abandon the 20 s request; the elapsed check bounds how long that
    // takes.
    client.reset();
    // The slow request would hold the worker for 20 s; giving it up takes about a second at most.
    EXPECT_LT(timer.elapsed(), 5000);

    // The worker has ended with the client: whatever it posted is in the queue now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log->mEntries.empty()) << "no event after destruction began";
    // Only the slow request reached the server, so the three queued calls were dropped, not sent.
    ASSERT_EQ(sServer->Requests().size(), 1u) << "none of the queued requests went out";
    EXPECT_EQ(sServer->Requests()[0].mPath, "/delay/20000");
}

TEST_F(HttpsAsyncTest, AnswersAlreadyPostedAreDroppedWithTheClient) {
    auto log = std::make_shared<TEventLog>();
    auto client = std::make_unique<THttpsWithCertCheckAsyncWithErrors>();
    Attach(*client, log);
    client->GetNoAuth(1, Url("status/404"), QString(), QStringLiteral("d"), 5000);
    // Served: its answer and log line are posted, not yet delivered.
    ASSERT_TRUE(client->WaitForIdle(10000));
    // Destroying the client before processEvents discards its posted answer and log line, so the
    // log stays empty.
    client.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log->mEntries.empty());
}

TEST_F(HttpsAsyncTest, AnExceptionInAHandlerIsSwallowed) {
    THttpsWithCertCheckAsync client;
    std::vector<int32_t> seen;
    // The handler throws every time; seeing identifier 2 proves delivery went on after the first
    // exception.
    client.SetOnResponse(
        [&](QObject* aSender, int32_t aIdentifier, const QString&, const QString&, const TCallFailure*) {
            // Handlers get the client itself as the sender.
            EXPECT_EQ(aSender, &client);
            seen.push_back(aIdentifier);
            throw std::runtime_error("handler failed");
        });
    client.GetNoAuth(1, Url("echo"), QString(), QString(), 5000);
    client.GetNoAuth(2, Url("echo"), QString(), QString(), 5000);
    ASSERT_TRUE(WaitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
}

// Calls the text helpers directly on a hand-built response, with no server.
TEST(HttpsAsyncTexts, UserErrorTexts) {
    THttpsWithCertCheckResponse r;
    r.ResponseStatus = eHttpsWithCertCheckResponseStatusTrustFailure;
    r.ResponseBody = QStringLiteral("bad certificate");
    // The user text is the status name, then " - " and the body; with no body it is the name
    // alone.
    EXPECT_EQ(HttpsAsyncUserErrorText(r), QStringLiteral("TrustFailure - bad certificate"));
    r.ResponseBody.clear();
    EXPECT_EQ(HttpsAsyncUserErrorText(r), QStringLiteral("TrustFailure"));
    r.ResponseStatus = eHttpsWithCertCheckResponseStatusProtocolError;
    r.ResponseCode = 429;
    r.ResponseBody = QStringLiteral("slow down");
    // For a protocol error the text begins with the code's reason phrase, and for 429 that part is
    // empty here, leaving " - slow down".
    EXPECT_EQ(HttpsAsyncUserErrorText(r), QStringLiteral(" - slow down"));
    // The log text drops the URL's query and fragment, and ResponseCode is empty for 429 as well.
    EXPECT_EQ(HttpsAsyncLogText(QStringLiteral("https://h/p?token=abc#frag"), r),
              QStringLiteral("Error querying https://h/p. ResponseStatus=ProtocolError, ResponseCode=, "
                             "ResponseBody=slow down"));
}

} // namespace
