// The library's own interface, called directly: the reply text's exact form, its lifetime per thread,
// the abort callback, the extra CA setting and what a thread keeps between its requests.
#include "tqhsx_abi.h"

#include "Unit_FakeCloudServer.h"

#include <QString>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Turns a reply pointer into a QString, and a null pointer into "<null>", so that a missing reply
// fails the comparison with a readable value instead of being read through.
QString Text(const char16_t* aText) {
    return aText ? QString::fromUtf16(aText) : QStringLiteral("<null>");
}
// Hands the library the QString's own UTF-16 buffer, which lives only as long as aText; each call
// here passes a temporary from Url(), and that temporary lasts to the end of the full expression
// that contains the library call.
const char16_t* U(const QString& aText) {
    return reinterpret_cast<const char16_t*>(aText.utf16());
}

class TqhsxTest : public ::testing::Test {
protected:
    // libcurl's global setup runs once, before any test or thread calls the library; the server is
    // started once and shared by every test in the suite.
    static void SetUpTestSuite() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        sServer = new TFakeCloudServer();
        ASSERT_TRUE(sServer->Start());
    }
    static void TearDownTestSuite() {
        delete sServer;
        sServer = nullptr;
    }
    // Each test starts with the suite server's CA as the extra CA, and TearDown clears it, so a
    // test that sets another CA leaves nothing behind for the next one.
    void SetUp() override { TqhsxSetExtraCaFile(U(sServer->CaFile())); }
    void TearDown() override { TqhsxSetExtraCaFile(nullptr); }
    static QString Url(const char* aPath) { return sServer->BaseUrl() + QString::fromLatin1(aPath); }
    static TFakeCloudServer* sServer;
};

TFakeCloudServer* TqhsxTest::sServer = nullptr;

// The body holds a slash, quotes, a backslash, a newline and a two-byte UTF-8 é; the expected
// reply escapes the slash as \/, quote and backslash with a backslash, and the newline as \n, and
// it passes é through unchanged.
TEST_F(TqhsxTest, ReplyIsTheExactJsonForm) {
    TFakeCloudAnswer answer;
    answer.mStatus = 404;
    answer.mBody = "a/\"b\"\\\n\xC3\xA9";
    sServer->SetAnswer("/odd", answer);
    EXPECT_EQ(
        Text(HttpGetNoAuth(U(Url("odd")), u"", 5000)),
        QString::fromUtf8(
            "{\"ResponseStatus\":7,\"ResponseCode\":404,\"ResponseBody\":\"a\\/\\\"b\\\"\\\\\\n\xC3\xA9\"}"));
}

TEST_F(TqhsxTest, ReplyOfControlBytesAndInvalidUtf8) {
    TFakeCloudAnswer answer;
    answer.mBody = "\x01\x1F\xFF";
    answer.mContentType = "text/plain; charset=utf-8";
    sServer->SetAnswer("/bytes", answer);
    EXPECT_EQ(Text(HttpGetNoAuth(U(Url("bytes")), u"", 5000)),
              QString::fromUtf8("{\"ResponseStatus\":0,\"ResponseCode\":200,\"ResponseBody\":\"\\u0001\\u001F"
                                "\xEF\xBF\xBD\"}"));
}

// With the default set to 300 ms, both 0 and -1 fall back to it, so a 20-second delay ends with
// status 14 long before it completes; setting the default to 0 afterwards keeps it from reaching
// later tests.
TEST_F(TqhsxTest, TimeOutOfZeroOrLessGetsTheDefaultLimit) {
    TqhsxSetDefaultTimeout(300);
    for (const int32_t timeout : {0, -1}) {
        SCOPED_TRACE(timeout);
        EXPECT_TRUE(Text(HttpGetNoAuth(U(Url("delay/20000")), u"", timeout))
                        .startsWith(QStringLiteral("{\"ResponseStatus\":14,\"ResponseCode\":0,")));
    }
    TqhsxSetDefaultTimeout(0);
}

TEST_F(TqhsxTest, WithoutTheExtraCaTheTestServerIsNotTrusted) {
    TqhsxSetExtraCaFile(nullptr);
    EXPECT_TRUE(
        Text(HttpGetNoAuth(U(Url("echo")), u"", 5000)).startsWith(QStringLiteral("{\"ResponseStatus\":9,")));
    TqhsxSetExtraCaFile(u"/nonexistent/ca.pem");
    EXPECT_FALSE(
        Text(HttpGetNoAuth(U(Url("echo")), u"", 5000)).startsWith(QStringLiteral("{\"ResponseStatus\":0,")));
}

// The reply pointer is taken on this thread; another thread's call must leave its text as it was,
// and the copy shows it held this call's 201.
TEST_F(TqhsxTest, ReplyStaysValidUntilTheSameThreadsNextCall) {
    const char16_t* first = HttpGetNoAuth(U(Url("status/201")), u"", 5000);
    const QString copy = Text(first);
    std::thread other([] { HttpGetNoAuth(U(Url("status/404")), u"", 5000); });
    other.join();
    EXPECT_EQ(Text(first), copy);
    EXPECT_TRUE(copy.contains(QStringLiteral("\"ResponseCode\":201")));
}

// Unary + turns the captureless lambda into a plain function pointer for the C interface, and the
// flag reaches it through the void* argument; the callback is set and cleared on the worker, the
// thread that makes the request.
TEST_F(TqhsxTest, AbortCallbackGivesUpTheRequest) {
    std::atomic<bool> abort{false};
    auto callback = +[](void* aFlag) { return static_cast<std::atomic<bool>*>(aFlag)->load() ? 1 : 0; };
    QString reply;
    std::thread worker([&] {
        TqhsxSetAbortCallback(callback, &abort);
        reply = Text(HttpGetNoAuth(U(Url("delay/20000")), u"", 30000));
        TqhsxSetAbortCallback(nullptr, nullptr);
    });
    // The flag is raised only once the server holds the request, so the abort lands on a request
    // in flight and not on one not yet sent.
    ASSERT_TRUE(sServer->WaitForRequests(1, 10000));
    abort = true;
    worker.join();
    EXPECT_TRUE(reply.startsWith(QStringLiteral("{\"ResponseStatus\":6,\"ResponseCode\":0,")))
        << reply.toStdString();
}

TEST_F(TqhsxTest, AThreadKeepsItsConnectionUntilTrustIsInQuestion) {
    // Servers of their own, so that the connections counted are this test's.
    TFakeCloudServer server;
    TFakeCloudServer stranger(TFakeCloudServer::TCertificate::eUntrusted);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(stranger.Start());
    TqhsxSetExtraCaFile(U(server.CaFile()));
    const QString url = server.BaseUrl() + QStringLiteral("echo");
    // Keeps only the text before the first comma, the status part, so the replies compare by
    // status alone.
    const auto get = [&](const QString& aUrl) {
        const QString reply = Text(HttpGetBearerAuth(U(aUrl), u"token", u"application/json", 5000));
        return reply.mid(0, reply.indexOf(QLatin1Char(',')));
    };
    const QString success = QStringLiteral("{\"ResponseStatus\":0");
    const QString trustFailure = QStringLiteral("{\"ResponseStatus\":9");

    EXPECT_EQ(get(url), success);
    EXPECT_EQ(get(url), success);
    EXPECT_EQ(get(url + QStringLiteral("?again")), success);
    EXPECT_EQ(server.Connections(), 1u);
    // Every request still carries its own credentials.
    ASSERT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.Requests().back().Header("Authorization"), QByteArray("Bearer token"));

    // Another thread has a connection of its own.
    std::thread other([&] { EXPECT_EQ(get(url), success); });
    other.join();
    EXPECT_EQ(server.Connections(), 2u);

    // A failed verification elsewhere: the next request starts from nothing.
    EXPECT_EQ(get(stranger.BaseUrl() + QStringLiteral("echo")), trustFailure);
    EXPECT_EQ(get(url), success);
    EXPECT_EQ(server.Connections(), 3u);

    // Under another extra CA, neither the connection nor the trust that the old one gave is used.
    TqhsxSetExtraCaFile(U(stranger.CaFile()));
    EXPECT_EQ(get(url), trustFailure);
    TqhsxSetExtraCaFile(U(server.CaFile()));
    EXPECT_EQ(get(url), success);
    // The fourth connection is the request under the stranger's CA, which fails verification;
    // switching back opens a fifth rather than reusing a kept one.
    EXPECT_EQ(server.Connections(), 5u);
    EXPECT_TRUE(stranger.Requests().empty());
}

// A kept connection that the server closes after reading a request, without answering: libcurl used
// to send that request again on a fresh connection by itself, so one call stored a POST twice.
TEST_F(TqhsxTest, APostIsSentOncePerCallWhenItsReusedConnectionClosesUnanswered) {
    // mCall holds a captureless lambda as a function pointer, and mRequestsOfTheSecondCall is how
    // many requests the server records for the second call.
    struct TCase {
        const char* mMethod;
        QString (*mCall)(const QString& aUrl);
        int mRequestsOfTheSecondCall;
        const char* mReplyOfTheSecondCall;
    };
    const TCase cases[] = {
        {"POST",
         [](const QString& aUrl) {
             return Text(HttpPostBearerAuth(U(aUrl), u"{}", u"t", u"application/json", 5000));
         },
         1, "{\"ResponseStatus\":8,\"ResponseCode\":0,"},
        // A read may be repeated: the connection that died is replaced as before.
        {"GET",
         [](const QString& aUrl) {
             return Text(HttpGetBearerAuth(U(aUrl), u"t", u"application/json", 5000));
         },
         2, "{\"ResponseStatus\":0,\"ResponseCode\":200,"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mMethod);
        TFakeCloudServer server;
        ASSERT_TRUE(server.Start());
        TqhsxSetExtraCaFile(U(server.CaFile()));
        TFakeCloudAnswer dropped;
        dropped.mDrop = true;
        // The second request is read and its connection dropped unanswered. POST gets status 8
        // with one request recorded; GET is retried on a new connection and gets "third", so the
        // server holds 2 and 3 requests in all.
        server.SetScript("/once", {FakeAnswer(200, "first"), dropped, FakeAnswer(200, "third")});
        const QString url = server.BaseUrl() + QStringLiteral("once");
        ASSERT_TRUE(c.mCall(url).startsWith(QStringLiteral("{\"ResponseStatus\":0,")));
        // A single connection after the first call means the second call goes over that kept
        // connection, the one the server then drops.
        ASSERT_EQ(server.Connections(), 1u);
        const QString second = c.mCall(url);
        EXPECT_TRUE(second.startsWith(QLatin1String(c.mReplyOfTheSecondCall))) << second.toStdString();
        EXPECT_EQ(server.Requests().size(), 1u + c.mRequestsOfTheSecondCall);
        for (const auto& request : server.Requests())
            EXPECT_EQ(request.mMethod, c.mMethod);
    }
}

} // namespace
