// A POST after a pause, through the program's HTTPS layer on both of its routes: the cloud's (the
// service's HTTPS library under THttpsWithCertCheck) and the vendors' (TVendorHttpClient, which the
// OAuth relay's polling uses too). A server that closes a kept connection while it is idle never read
// the next request: it must reach the server once and succeed. A server that reads a POST and closes
// unanswered may have acted on it: it must reach the server once, and the call fails without an answer.

#include "https/Unit_HttpsWithCertCheck.h"
#include "https/Unit_VendorHttpClient.h"

#include "Unit_FakeCloudServer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One call as the program makes it; true when an answer of status 2xx came, else what the route says.
using TCall = std::function<bool(const QString& aUrl, QString& aFailure)>;

struct TRoute {
    const char* mName;
    // A read on the server, which leaves the route a kept connection to it.
    std::function<bool(const QString& aUrl)> mRead;
    std::vector<std::pair<const char*, TCall>> mPosts;
    // How a call that reached the server and got no answer fails on this route.
    QString mUnanswered;
    // Writes that may go out again (PUT, DELETE): they keep kept connections, as reads do.
    std::vector<std::pair<const char*, TCall>> mKeptWrites;
};

bool Cloud(const THttpsWithCertCheckResponse& aResponse, QString& aFailure) {
    aFailure = HttpsWithCertCheckResponseStatusName(aResponse.ResponseStatus);
    return aResponse.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess;
}

bool Vendor(const TVendorHttpResponse& aResponse, QString& aFailure) {
    aFailure = aResponse.mErrorText;
    return aResponse.IsSuccessStatus();
}

class PostsOnKeptConnectionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHttps(); }
    void SetUp() override {
        ASSERT_TRUE(mServer.Start());
        SetHttpsExtraCaFile(mServer.CaFile());
    }

    std::vector<TRoute> Routes() {
        const QString json = QStringLiteral("application/json");
        const QString user = QStringLiteral("demo@voxidra.example");
        const QString password = QStringLiteral("demo");
        const QString token = QStringLiteral("tok");
        TRoute cloud{"cloud",
                     [=](const QString& aUrl) {
                         return THttpsWithCertCheck::GetBearerAuth(aUrl, token, json, 5000).ResponseStatus ==
                                eHttpsWithCertCheckResponseStatusSuccess;
                     },
                     {},
                     QStringLiteral("ConnectionClosed"),
                     {}};
        cloud.mPosts = {
            {"sign-in",
             [=](const QString& aUrl, QString& aFailure) {
                 return Cloud(THttpsWithCertCheck::PostBasicAuth(aUrl, QStringLiteral("{}"), user, password,
                                                                 json, 5000),
                              aFailure);
             }},
            {"create",
             [=](const QString& aUrl, QString& aFailure) {
                 return Cloud(THttpsWithCertCheck::PostBearerAuth(aUrl, QStringLiteral("{\"Name\":\"CRM\"}"),
                                                                  token, json, 5000),
                              aFailure);
             }},
        };
        cloud.mKeptWrites = {
            {"change",
             [=](const QString& aUrl, QString& aFailure) {
                 return Cloud(THttpsWithCertCheck::PutBearerAuth(aUrl, QStringLiteral("{\"Enabled\":false}"),
                                                                 token, json, 5000),
                              aFailure);
             }},
            {"delete",
             [=](const QString& aUrl, QString& aFailure) {
                 return Cloud(THttpsWithCertCheck::DeleteBearerAuth(aUrl, token, json, 5000), aFailure);
             }},
        };
        // libcurl's text for a connection that closed before any answer.
        TRoute vendor{"vendor",
                      [this](const QString& aUrl) {
                          return mVendor.Perform(TVendorHttpRequest::Get(aUrl)).IsSuccessStatus();
                      },
                      {},
                      QStringLiteral("Server returned nothing (no headers, no data)"),
                      {}};
        vendor.mPosts = {
            {"sign-in",
             [=, this](const QString& aUrl, QString& aFailure) {
                 TVendorHttpRequest request = TVendorHttpRequest::PostJson(aUrl, "{}");
                 request.mBasicAuth = true;
                 request.mUser = user;
                 request.mPassword = password;
                 return Vendor(mVendor.Perform(request), aFailure);
             }},
            {"token exchange",
             [this](const QString& aUrl, QString& aFailure) {
                 return Vendor(mVendor.Perform(TVendorHttpRequest::PostForm(aUrl, "code=c1&grant_type=x")),
                               aFailure);
             }},
        };
        return {cloud, vendor};
    }

    // Lets the server close every connection that waits for a request now, and waits until it did.
    void CloseIdleConnections() {
        mServer.SetIdleLimitMs(1);
        ASSERT_TRUE(mServer.WaitForIdleCloses(mServer.IdleCloses() + 1, 10000));
        mServer.SetIdleLimitMs(10000);
    }

    size_t Posts() const {
        size_t posts = 0;
        for (const auto& request : mServer.Requests())
            posts += request.mMethod == "POST";
        return posts;
    }

    TFakeCloudServer mServer;
    TVendorHttpClient mVendor;
};

// A POST on a kept connection that the server had closed while idle used to fail as ConnectionClosed
// without reaching the server: the guard that keeps a POST from going out twice refused libcurl's
// second try on a fresh connection, whether or not the server had read the first.
TEST_F(PostsOnKeptConnectionsTest, APostReachesTheServerOnceAfterAPauseOrAnUnansweredRead) {
    struct TCase {
        const char* mName;
        // The server reads the POST and closes its connection without an answer.
        bool mReadAndClose;
    };
    const TCase cases[] = {
        {"the server closed the kept connection while it was idle", false},
        {"the server read the POST and closed unanswered", true},
    };
    TFakeCloudAnswer dropped;
    dropped.mDrop = true;
    for (const TRoute& route : Routes()) {
        for (const TCase& c : cases) {
            for (const auto& [callName, call] : route.mPosts) {
                SCOPED_TRACE(std::string(route.mName) + ", " + callName + ": " + c.mName);
                mServer.SetAnswer("/post", c.mReadAndClose ? dropped : FakeAnswer(200, "{}"));
                ASSERT_TRUE(route.mRead(mServer.BaseUrl() + QStringLiteral("echo")));
                if (!c.mReadAndClose) {
                    ASSERT_NO_FATAL_FAILURE(CloseIdleConnections());
                }
                mServer.ClearRequests();
                QString failure;
                const bool succeeded = call(mServer.BaseUrl() + QStringLiteral("post"), failure);
                EXPECT_EQ(succeeded, !c.mReadAndClose) << failure.toStdString();
                if (c.mReadAndClose) {
                    EXPECT_EQ(failure, route.mUnanswered);
                }
                EXPECT_EQ(Posts(), 1u);
                EXPECT_EQ(mServer.Requests().size(), 1u) << "nothing but the POST";
            }
        }
    }
}

// Reads, changes and deletes pay nothing for that: they keep their connection, and one that the server
// closed while it was idle is replaced without a word.
TEST_F(PostsOnKeptConnectionsTest, ReadsKeepTheirConnectionAndOutliveAnIdleClose) {
    for (const TRoute& route : Routes()) {
        SCOPED_TRACE(route.mName);
        const size_t before = mServer.Connections();
        const QString url = mServer.BaseUrl() + QStringLiteral("echo");
        ASSERT_TRUE(route.mRead(url));
        ASSERT_TRUE(route.mRead(url));
        EXPECT_EQ(mServer.Connections(), before + 1);
        ASSERT_NO_FATAL_FAILURE(CloseIdleConnections());
        mServer.ClearRequests();
        EXPECT_TRUE(route.mRead(url));
        EXPECT_EQ(mServer.Requests().size(), 1u);
        // A change and a delete after a pause: the user's "Disable" and "Delete" at the first try.
        for (const auto& [callName, call] : route.mKeptWrites) {
            SCOPED_TRACE(callName);
            ASSERT_NO_FATAL_FAILURE(CloseIdleConnections());
            mServer.ClearRequests();
            QString failure;
            EXPECT_TRUE(call(mServer.BaseUrl() + QStringLiteral("echo"), failure)) << failure.toStdString();
            EXPECT_EQ(mServer.Requests().size(), 1u);
        }
    }
}

} // namespace
