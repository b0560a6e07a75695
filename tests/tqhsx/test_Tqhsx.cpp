// The library's own interface, called directly: the reply text's exact form, its lifetime per thread,
// the abort callback and the extra CA setting.
#include "tqhsx_abi.h"

#include "Unit_FakeCloudServer.h"

#include <QString>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

QString Text(const char16_t* aText) {
    return aText ? QString::fromUtf16(aText) : QStringLiteral("<null>");
}
const char16_t* U(const QString& aText) {
    return reinterpret_cast<const char16_t*>(aText.utf16());
}

class TqhsxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        sServer = new TFakeCloudServer();
        ASSERT_TRUE(sServer->Start());
    }
    static void TearDownTestSuite() {
        delete sServer;
        sServer = nullptr;
    }
    void SetUp() override { TqhsxSetExtraCaFile(U(sServer->CaFile())); }
    void TearDown() override { TqhsxSetExtraCaFile(nullptr); }
    static QString Url(const char* aPath) { return sServer->BaseUrl() + QString::fromLatin1(aPath); }
    static TFakeCloudServer* sServer;
};

TFakeCloudServer* TqhsxTest::sServer = nullptr;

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

TEST_F(TqhsxTest, ReplyStaysValidUntilTheSameThreadsNextCall) {
    const char16_t* first = HttpGetNoAuth(U(Url("status/201")), u"", 5000);
    const QString copy = Text(first);
    std::thread other([] { HttpGetNoAuth(U(Url("status/404")), u"", 5000); });
    other.join();
    EXPECT_EQ(Text(first), copy);
    EXPECT_TRUE(copy.contains(QStringLiteral("\"ResponseCode\":201")));
}

TEST_F(TqhsxTest, AbortCallbackGivesUpTheRequest) {
    std::atomic<bool> abort{false};
    auto callback = +[](void* aFlag) { return static_cast<std::atomic<bool>*>(aFlag)->load() ? 1 : 0; };
    QString reply;
    std::thread worker([&] {
        TqhsxSetAbortCallback(callback, &abort);
        reply = Text(HttpGetNoAuth(U(Url("delay/20000")), u"", 30000));
        TqhsxSetAbortCallback(nullptr, nullptr);
    });
    ASSERT_TRUE(sServer->WaitForRequests(1, 10000));
    abort = true;
    worker.join();
    EXPECT_TRUE(reply.startsWith(QStringLiteral("{\"ResponseStatus\":6,\"ResponseCode\":0,")))
        << reply.toStdString();
}

} // namespace
