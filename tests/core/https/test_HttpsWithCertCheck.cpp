#include "https/Unit_HttpsWithCertCheck.h"

#include "HttpsTestSupport.h"
#include "Unit_FakeCloudServer.h"
#include "json/Unit_JsonValue.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <thread>

namespace {

using TStatus = THttpsWithCertCheckResponseStatusEnum;

class HttpsRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitHttps();
        sServer = new TFakeCloudServer();
        ASSERT_TRUE(sServer->Start());
        ASSERT_TRUE(CheckHttpsDll()) << "the signed libtqhsx.so must lie beside the test";
    }
    static void TearDownTestSuite() {
        delete sServer;
        sServer = nullptr;
    }
    void SetUp() override {
        SetHttpsExtraCaFile(sServer->CaFile());
        sServer->ClearRequests();
    }
    static QString Url(const char* aPath) { return sServer->BaseUrl() + QString::fromLatin1(aPath); }

    static TFakeCloudServer* sServer;
};

TFakeCloudServer* HttpsRequestTest::sServer = nullptr;

struct TStatusCase {
    const char* mName;
    std::function<QString()> mUrl;
    TFakeCloudServer::TCertificate mCertificate; // of a server started for the case, unless eTrusted
    int32_t mTimeout;
    TStatus mStatus;
    int32_t mCode;
    const char* mBody; // exact body, or nullptr: any non-empty error text
};

TEST_F(HttpsRequestTest, StatusTable) {
    TGarbageListener garbage;
    using C = TFakeCloudServer::TCertificate;
    const QString refused = QStringLiteral("https://127.0.0.1:%1/").arg(UnusedLoopbackPort());
    const QString garbageUrl = QStringLiteral("https://127.0.0.1:%1/").arg(garbage.Port());
    const TStatusCase cases[] = {
        {"200", [] { return Url("status/200"); }, C::eTrusted, 5000, eHttpsWithCertCheckResponseStatusSuccess,
         200, "status 200"},
        {"404 with a body", [] { return Url("status/404"); }, C::eTrusted, 5000,
         eHttpsWithCertCheckResponseStatusProtocolError, 404, "status 404"},
        {"500 with an empty body", [] { return Url("empty500"); }, C::eTrusted, 5000,
         eHttpsWithCertCheckResponseStatusProtocolError, 500, ""},
        {"delay past the time-out", [] { return Url("delay/5000"); }, C::eTrusted, 300,
         eHttpsWithCertCheckResponseStatusTimeout, 0, nullptr},
        {"refused port", [&] { return refused; }, C::eTrusted, 5000,
         eHttpsWithCertCheckResponseStatusConnectFailure, 0, nullptr},
        {"unresolvable name", [] { return QStringLiteral("https://nonexistent.invalid/"); }, C::eTrusted,
         5000, eHttpsWithCertCheckResponseStatusNameResolutionFailure, 0, nullptr},
        {"untrusted CA", [] { return QString(); }, C::eUntrusted, 5000,
         eHttpsWithCertCheckResponseStatusTrustFailure, 0, nullptr},
        {"host name mismatch", [] { return QString(); }, C::eWrongHost, 5000,
         eHttpsWithCertCheckResponseStatusTrustFailure, 0, nullptr},
        {"expired certificate", [] { return QString(); }, C::eExpired, 5000,
         eHttpsWithCertCheckResponseStatusTrustFailure, 0, nullptr},
        {"dropped connection", [] { return Url("close"); }, C::eTrusted, 5000,
         eHttpsWithCertCheckResponseStatusConnectionClosed, 0, nullptr},
        {"not TLS at all", [&] { return garbageUrl; }, C::eTrusted, 5000,
         eHttpsWithCertCheckResponseStatusSecureChannelFailure, 0, nullptr},
        {"plain http refused", [] { return QStringLiteral("http://127.0.0.1:1/"); }, C::eTrusted, 5000,
         eHttpsWithCertCheckResponseStatusUnknownError, 0, nullptr},
    };
    TFakeCloudAnswer empty500;
    empty500.mStatus = 500;
    sServer->SetAnswer("/empty500", empty500);

    for (const TStatusCase& c : cases) {
        SCOPED_TRACE(c.mName);
        std::unique_ptr<TFakeCloudServer> own;
        QString url = c.mUrl();
        if (c.mCertificate != C::eTrusted) {
            own = std::make_unique<TFakeCloudServer>(c.mCertificate);
            ASSERT_TRUE(own->Start());
            // The server's own test CA is trusted; its certificate is still wrong in the case's way.
            SetHttpsExtraCaFile(own->CaFile());
            url = own->BaseUrl() + QStringLiteral("status/200");
        }
        const THttpsWithCertCheckResponse r = THttpsWithCertCheck::GetNoAuth(url, QString(), c.mTimeout);
        EXPECT_EQ(HttpsWithCertCheckResponseStatusName(r.ResponseStatus),
                  HttpsWithCertCheckResponseStatusName(c.mStatus))
            << r.ResponseBody.toStdString();
        EXPECT_EQ(r.ResponseCode, c.mCode);
        // Without an answer there is no body; the status says what happened.
        EXPECT_EQ(r.ResponseBody, QString::fromLatin1(c.mBody ? c.mBody : ""));
        if (own) {
            EXPECT_TRUE(own->Requests().empty()) << "no request may reach a server that failed the check";
            SetHttpsExtraCaFile(sServer->CaFile());
        }
    }
}

TEST_F(HttpsRequestTest, AuthenticationAndContentTypeReachTheServerAsChosen) {
    const QString url = Url("echo");
    const QString ct = QStringLiteral("application/json");
    struct TCase {
        const char* mName;
        std::function<THttpsWithCertCheckResponse()> mCall;
        QByteArray mMethod;
        QByteArray mAuthorization;
        QByteArray mBody;
    };
    const QByteArray basic = "Basic " + QByteArray("user@example.com:p\xC3\xA4ss:word").toBase64();
    const QString user = QStringLiteral("user@example.com");
    const QString password = QString::fromUtf8("p\xC3\xA4ss:word");
    const QString token = QStringLiteral("tok.en-123");
    const QString body = QStringLiteral("{\"a\":1}");
    const TCase cases[] = {
        {"get none", [&] { return THttpsWithCertCheck::GetNoAuth(url, ct, 5000); }, "GET", "", ""},
        {"get basic", [&] { return THttpsWithCertCheck::GetBasicAuth(url, user, password, ct, 5000); }, "GET",
         basic, ""},
        {"get bearer", [&] { return THttpsWithCertCheck::GetBearerAuth(url, token, ct, 5000); }, "GET",
         "Bearer tok.en-123", ""},
        {"post none", [&] { return THttpsWithCertCheck::PostNoAuth(url, body, ct, 5000); }, "POST", "",
         "{\"a\":1}"},
        {"post basic",
         [&] { return THttpsWithCertCheck::PostBasicAuth(url, body, user, password, ct, 5000); }, "POST",
         basic, "{\"a\":1}"},
        {"post bearer", [&] { return THttpsWithCertCheck::PostBearerAuth(url, body, token, ct, 5000); },
         "POST", "Bearer tok.en-123", "{\"a\":1}"},
        {"put none", [&] { return THttpsWithCertCheck::PutNoAuth(url, body, ct, 5000); }, "PUT", "",
         "{\"a\":1}"},
        {"put basic", [&] { return THttpsWithCertCheck::PutBasicAuth(url, body, user, password, ct, 5000); },
         "PUT", basic, "{\"a\":1}"},
        {"put bearer", [&] { return THttpsWithCertCheck::PutBearerAuth(url, body, token, ct, 5000); }, "PUT",
         "Bearer tok.en-123", "{\"a\":1}"},
        {"delete none", [&] { return THttpsWithCertCheck::DeleteNoAuth(url, ct, 5000); }, "DELETE", "", ""},
        {"delete basic", [&] { return THttpsWithCertCheck::DeleteBasicAuth(url, user, password, ct, 5000); },
         "DELETE", basic, ""},
        {"delete bearer", [&] { return THttpsWithCertCheck::DeleteBearerAuth(url, token, ct, 5000); },
         "DELETE", "Bearer tok.en-123", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        sServer->ClearRequests();
        const THttpsWithCertCheckResponse r = c.mCall();
        EXPECT_EQ(r.ResponseStatus, eHttpsWithCertCheckResponseStatusSuccess) << r.ResponseBody.toStdString();
        const auto requests = sServer->Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].mMethod, c.mMethod);
        EXPECT_EQ(requests[0].Header("Authorization"), c.mAuthorization);
        EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
        EXPECT_EQ(requests[0].mBody, c.mBody);
        EXPECT_FALSE(requests[0].mPath.contains("user")) << "credentials never travel in the address";
        EXPECT_FALSE(r.ResponseBody.contains(password));
    }
}

TEST_F(HttpsRequestTest, NonAsciiBodyMakesTheRoundTripIntact) {
    const QString text =
        QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9E \xE6\x97\xA5\xE6\x9C\xAC");
    TFakeCloudAnswer answer;
    sServer->SetHandler([](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
        if (aRequest.mPath != "/mirror")
            return false;
        aAnswer.mBody = aRequest.mBody;
        aAnswer.mContentType = "text/plain; charset=utf-8";
        return true;
    });
    const auto r = THttpsWithCertCheck::PostNoAuth(Url("mirror"), text, QStringLiteral("text/plain"), 5000);
    sServer->SetHandler(nullptr);
    EXPECT_EQ(r.ResponseStatus, eHttpsWithCertCheckResponseStatusSuccess);
    EXPECT_EQ(r.ResponseBody, text);
    ASSERT_EQ(sServer->Requests().size(), 1u);
    EXPECT_EQ(sServer->Requests()[0].mBody, text.toUtf8());
}

TEST_F(HttpsRequestTest, BodyIsDecodedByTheCharsetOfItsContentType) {
    TFakeCloudAnswer latin1;
    latin1.mBody = "caf\xE9";
    latin1.mContentType = "text/plain; charset=ISO-8859-1";
    sServer->SetAnswer("/latin1", latin1);
    EXPECT_EQ(THttpsWithCertCheck::GetNoAuth(Url("latin1"), QString(), 5000).ResponseBody,
              QString::fromUtf8("caf\xC3\xA9"));
}

TEST_F(HttpsRequestTest, LineBreakInAHeaderValueIsRefusedBeforeAnythingIsSent) {
    const auto bearer = THttpsWithCertCheck::GetBearerAuth(Url("echo"), QStringLiteral("t\r\nX-Evil: 1"),
                                                           QStringLiteral("application/json"), 5000);
    const auto type = THttpsWithCertCheck::PostNoAuth(Url("echo"), QString(),
                                                      QStringLiteral("text/plain\nX-Evil: 1"), 5000);
    EXPECT_EQ(bearer.ResponseStatus, eHttpsWithCertCheckResponseStatusUnknownError);
    EXPECT_EQ(type.ResponseStatus, eHttpsWithCertCheckResponseStatusUnknownError);
    EXPECT_TRUE(sServer->Requests().empty());
}

// Credentials belong to the request's own host: a redirect elsewhere drops them, and a later redirect
// within the other host, or back, does not bring them back.
TEST_F(HttpsRequestTest, CredentialsStayWithTheirHostOnARedirect) {
    // Same server reached as "localhost": another host name for curl.
    const QByteArray otherHost = QStringLiteral("https://localhost:%1").arg(sServer->Port()).toUtf8();
    TFakeCloudAnswer toOtherHost;
    toOtherHost.mStatus = 302;
    toOtherHost.mExtraHeaders = {{"Location", otherHost + "/echo"}};
    sServer->SetAnswer("/elsewhere", toOtherHost);
    TFakeCloudAnswer twoHops = toOtherHost;
    twoHops.mExtraHeaders = {{"Location", otherHost + "/hop"}};
    sServer->SetAnswer("/elsewhere-twice", twoHops);
    // Relative: the second hop stays on the other host.
    TFakeCloudAnswer withinOther = toOtherHost;
    withinOther.mExtraHeaders = {{"Location", "/echo"}};
    sServer->SetAnswer("/hop", withinOther);
    TFakeCloudAnswer back = toOtherHost;
    back.mExtraHeaders = {{"Location", Url("echo").toUtf8()}};
    sServer->SetAnswer("/hop-back", back);
    TFakeCloudAnswer toBack = toOtherHost;
    toBack.mExtraHeaders = {{"Location", otherHost + "/hop-back"}};
    sServer->SetAnswer("/elsewhere-and-back", toBack);
    const QByteArray bearer = "Bearer secret-token";
    const QByteArray basic = "Basic " + QByteArray("ann:pw").toBase64();
    struct Case {
        const char* mName;
        const char* mPath;
        bool mBearer; // else basic
        size_t mRequests;
    };
    const Case cases[] = {
        {"bearer, one hop", "elsewhere", true, 2},
        {"basic, one hop", "elsewhere", false, 2},
        {"bearer, two hops off the origin", "elsewhere-twice", true, 3},
        {"basic, two hops off the origin", "elsewhere-twice", false, 3},
        {"bearer, away and back", "elsewhere-and-back", true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        sServer->ClearRequests();
        const auto r = c.mBearer ? THttpsWithCertCheck::GetBearerAuth(
                                       Url(c.mPath), QStringLiteral("secret-token"), QString(), 5000)
                                 : THttpsWithCertCheck::GetBasicAuth(Url(c.mPath), QStringLiteral("ann"),
                                                                     QStringLiteral("pw"), QString(), 5000);
        EXPECT_EQ(r.ResponseStatus, eHttpsWithCertCheckResponseStatusSuccess) << r.ResponseBody.toStdString();
        const auto requests = sServer->Requests();
        ASSERT_EQ(requests.size(), c.mRequests);
        EXPECT_EQ(requests[0].Header("Authorization"), c.mBearer ? bearer : basic);
        for (size_t i = 1; i < requests.size(); ++i)
            EXPECT_EQ(requests[i].Header("Authorization"), "")
                << "hop " << i << " to " << requests[i].mPath.data();
        EXPECT_EQ(requests.back().mPath, "/echo");
    }
}

TEST_F(HttpsRequestTest, RedirectsStayOnHttpsAndEndAfterFive) {
    TFakeCloudAnswer toOtherHost;
    toOtherHost.mStatus = 302;
    TFakeCloudAnswer toHttp = toOtherHost;
    toHttp.mExtraHeaders = {{"Location", "http://127.0.0.1:1/"}};
    sServer->SetAnswer("/downgrade", toHttp);
    EXPECT_NE(THttpsWithCertCheck::GetNoAuth(Url("downgrade"), QString(), 5000).ResponseStatus,
              eHttpsWithCertCheckResponseStatusSuccess);

    TFakeCloudAnswer loop = toOtherHost;
    loop.mExtraHeaders = {{"Location", "/loop"}};
    sServer->SetAnswer("/loop", loop);
    sServer->ClearRequests();
    EXPECT_NE(THttpsWithCertCheck::GetNoAuth(Url("loop"), QString(), 5000).ResponseStatus,
              eHttpsWithCertCheckResponseStatusSuccess);
    EXPECT_EQ(sServer->Requests().size(), 6u) << "the first request and at most 5 redirects";
}

TEST_F(HttpsRequestTest, RedirectToAnotherHostIsFollowedForGetOnly) {
    const QByteArray otherHost = QStringLiteral("https://localhost:%1/echo").arg(sServer->Port()).toUtf8();
    const QByteArray sameHost = QStringLiteral("https://127.0.0.1:%1/echo").arg(sServer->Port()).toUtf8();
    const QString body = QStringLiteral("{\"Password\":\"x\"}");
    const QString ct = QStringLiteral("application/json");
    struct TCase {
        const char* mName;
        int mRedirect;
        QByteArray mLocation;
        std::function<THttpsWithCertCheckResponse(const QString&)> mCall;
        size_t mRequests;     // that reached the server
        QByteArray mLastBody; // of the last of them
    };
    const TCase cases[] = {
        {"307 POST elsewhere", 307, otherHost,
         [&](const QString& u) { return THttpsWithCertCheck::PostNoAuth(u, body, ct, 5000); }, 1,
         body.toUtf8()},
        {"308 PUT elsewhere", 308, otherHost,
         [&](const QString& u) { return THttpsWithCertCheck::PutNoAuth(u, body, ct, 5000); }, 1,
         body.toUtf8()},
        {"302 POST elsewhere", 302, otherHost,
         [&](const QString& u) { return THttpsWithCertCheck::PostNoAuth(u, body, ct, 5000); }, 1,
         body.toUtf8()},
        {"307 DELETE elsewhere", 307, otherHost,
         [&](const QString& u) { return THttpsWithCertCheck::DeleteNoAuth(u, ct, 5000); }, 1, ""},
        {"307 POST on the same host", 307, sameHost,
         [&](const QString& u) { return THttpsWithCertCheck::PostNoAuth(u, body, ct, 5000); }, 2,
         body.toUtf8()},
        {"303 POST on the same host becomes GET", 303, sameHost,
         [&](const QString& u) { return THttpsWithCertCheck::PostNoAuth(u, body, ct, 5000); }, 2, ""},
        {"307 GET elsewhere", 307, otherHost,
         [&](const QString& u) { return THttpsWithCertCheck::GetNoAuth(u, ct, 5000); }, 2, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        TFakeCloudAnswer redirect;
        redirect.mStatus = c.mRedirect;
        redirect.mBody = "moved";
        redirect.mExtraHeaders = {{"Location", c.mLocation}};
        sServer->SetAnswer("/moved", redirect);
        sServer->ClearRequests();
        const THttpsWithCertCheckResponse r = c.mCall(Url("moved"));
        const auto requests = sServer->Requests();
        ASSERT_EQ(requests.size(), c.mRequests);
        EXPECT_EQ(requests.back().mBody, c.mLastBody);
        if (c.mRequests == 1) {
            EXPECT_EQ(r.ResponseStatus, eHttpsWithCertCheckResponseStatusProtocolError);
            EXPECT_EQ(r.ResponseCode, c.mRedirect);
            EXPECT_EQ(r.ResponseBody, QStringLiteral("moved"));
        } else {
            EXPECT_EQ(r.ResponseStatus, eHttpsWithCertCheckResponseStatusSuccess);
            EXPECT_EQ(requests.back().mPath, "/echo");
        }
    }
}

// A sign-in server's relative redirect was refused as an address with a user name or password: the
// address libcurl made of it carried the request's Basic credentials. It is resolved against the
// request's own address and judged by the same-host rule, as a full address is.
TEST_F(HttpsRequestTest, ARelativeRedirectOfTheSignInIsFollowedOnItsOwnHostOnly) {
    const QByteArray basic = "Basic " + QByteArray("demo@voxidra.example:demo").toBase64();
    const QString body = QStringLiteral("{\"ApplicationType\":\"CallerLookupSetup\"}");
    struct TCase {
        const char* mName;
        QByteArray mLocation;
        size_t mRequests;       // that reached the server
        QByteArray mFollowedTo; // the path of the second, when the redirect was followed
    };
    const TCase cases[] = {
        {"absolute path", "/signin/v2/token", 2, "/signin/v2/token"},
        {"relative path", "v2/token?x=1", 2, "/signin/v2/token"},
        {"dot segments", "../signin/v2/token", 2, "/signin/v2/token"},
        // The same server by another name: another host to the client.
        {"another host", "//localhost:" + QByteArray::number(sServer->Port()) + "/signin/v2/token", 1, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        TFakeCloudAnswer moved = FakeAnswer(307, "moved");
        moved.mExtraHeaders = {{"Location", c.mLocation}};
        sServer->SetAnswer("/signin/token", moved);
        sServer->SetAnswer("/signin/v2/token", FakeAnswer(200, "{\"SecurityToken\":\"t\"}"));
        sServer->ClearRequests();
        const auto r = THttpsWithCertCheck::PostBasicAuth(
            Url("signin/token"), body, QStringLiteral("demo@voxidra.example"), QStringLiteral("demo"),
            QStringLiteral("application/json"), 5000);
        const auto requests = sServer->Requests();
        ASSERT_EQ(requests.size(), c.mRequests) << r.ResponseBody.toStdString();
        if (c.mRequests == 2) {
            EXPECT_EQ(r.ResponseStatus, eHttpsWithCertCheckResponseStatusSuccess)
                << r.ResponseBody.toStdString();
            EXPECT_EQ(r.ResponseBody, QStringLiteral("{\"SecurityToken\":\"t\"}"));
            EXPECT_EQ(requests[1].mPath, c.mFollowedTo);
            EXPECT_EQ(requests[1].mMethod, "POST");
            EXPECT_EQ(requests[1].mBody, body.toUtf8());
            EXPECT_EQ(requests[1].Header("Authorization"), basic)
                << "the same host gets the credentials again";
        } else {
            EXPECT_EQ(r.ResponseStatus, eHttpsWithCertCheckResponseStatusProtocolError);
            EXPECT_EQ(r.ResponseCode, 307) << "the redirect's own answer is the result";
        }
    }
}

TEST_F(HttpsRequestTest, AddressWithUserInformationIsRefusedBeforeConnecting) {
    const QString withUser = QStringLiteral("https://ann:secret@127.0.0.1:%1/echo").arg(sServer->Port());
    const QString userOnly = QStringLiteral("https://ann@127.0.0.1:%1/echo").arg(sServer->Port());
    for (const QString& url : {withUser, userOnly}) {
        SCOPED_TRACE(url.toStdString());
        const auto r = THttpsWithCertCheck::GetNoAuth(url, QString(), 5000);
        EXPECT_EQ(r.ResponseStatus, eHttpsWithCertCheckResponseStatusUnknownError);
        EXPECT_EQ(r.ResponseBody, QStringLiteral("Addresses with a user name or password are refused"));
    }
    EXPECT_TRUE(sServer->Requests().empty());

    TFakeCloudAnswer redirect;
    redirect.mStatus = 302;
    redirect.mExtraHeaders = {{"Location", withUser.toUtf8()}};
    sServer->SetAnswer("/to-user", redirect);
    const auto r = THttpsWithCertCheck::GetNoAuth(Url("to-user"), QString(), 5000);
    EXPECT_EQ(r.ResponseBody, QStringLiteral("Addresses with a user name or password are refused"));
    EXPECT_EQ(sServer->Requests().size(), 1u);
}

TEST_F(HttpsRequestTest, AnswerSizeIsCapped) {
    constexpr qint64 cCap = 64 * 1024 * 1024;
    struct TCase {
        const char* mName;
        QByteArray mPath;
        TStatus mStatus;
        qsizetype mBodySize;
    };
    const TCase cases[] = {
        {"exactly the cap", "large/" + QByteArray::number(cCap), eHttpsWithCertCheckResponseStatusSuccess,
         cCap},
        {"one byte more", "large/" + QByteArray::number(cCap + 1),
         eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded, 0},
        // Each byte is one replacement character, not a six-unit escape.
        {"bytes that are not UTF-8", "large/1000000?byte=255", eHttpsWithCertCheckResponseStatusSuccess,
         1000000},
        // Control characters escape to six units each: this reply would pass twice the cap.
        {"control bytes whose reply is too long", "large/23000000?byte=1",
         eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        const auto r = THttpsWithCertCheck::GetNoAuth(sServer->BaseUrl() + QString::fromLatin1(c.mPath),
                                                      QString(), 60000);
        EXPECT_EQ(HttpsWithCertCheckResponseStatusName(r.ResponseStatus),
                  HttpsWithCertCheckResponseStatusName(c.mStatus));
        EXPECT_EQ(r.ResponseBody.size(), c.mBodySize);
    }
}

TEST_F(HttpsRequestTest, PasswordNeverAppearsInAResult) {
    const QString password = QStringLiteral("Sup3r-Secret-Pw");
    const QString refused = QStringLiteral("https://127.0.0.1:%1/").arg(UnusedLoopbackPort());
    const THttpsWithCertCheckResponse results[] = {
        THttpsWithCertCheck::GetBasicAuth(refused, QStringLiteral("ann"), password, QString(), 5000),
        THttpsWithCertCheck::GetBasicAuth(Url("delay/5000"), QStringLiteral("ann"), password, QString(), 300),
        THttpsWithCertCheck::PostBasicAuth(Url("status/401"), QString(), QStringLiteral("ann"), password,
                                           QString(), 5000),
        THttpsWithCertCheck::GetBasicAuth(QStringLiteral("https://nonexistent.invalid/"),
                                          QStringLiteral("ann"), password, QString(), 5000),
    };
    for (const auto& r : results) {
        EXPECT_NE(r.ResponseStatus, eHttpsWithCertCheckResponseStatusSuccess);
        EXPECT_FALSE(r.ResponseBody.contains(password)) << r.ResponseBody.toStdString();
    }
}

TEST_F(HttpsRequestTest, TwoThreadsRequestAtTheSameTime) {
    // The first answer is held until the second request has been answered: that can only happen when
    // the two run at once.
    auto gate = std::make_shared<TFakeCloudGate>();
    TFakeCloudAnswer held;
    held.mBody = "held";
    held.mContentType = "text/plain";
    held.mGate = gate;
    sServer->SetAnswer("/held", held);
    THttpsWithCertCheckResponse first;
    std::atomic<bool> firstDone{false};
    std::thread a([&] {
        first = THttpsWithCertCheck::GetNoAuth(Url("held"), QString(), 30000);
        firstDone = true;
    });
    ASSERT_TRUE(sServer->WaitForRequests(1, 10000));
    const auto second = THttpsWithCertCheck::GetNoAuth(Url("status/404"), QString(), 5000);
    EXPECT_FALSE(firstDone) << "the second request waited for the first";
    gate->Open();
    a.join();
    EXPECT_EQ(first.ResponseStatus, eHttpsWithCertCheckResponseStatusSuccess);
    EXPECT_EQ(first.ResponseBody, QStringLiteral("held"));
    EXPECT_EQ(second.ResponseStatus, eHttpsWithCertCheckResponseStatusProtocolError);
    EXPECT_EQ(second.ResponseBody, QStringLiteral("status 404"));
}

TEST_F(HttpsRequestTest, DownloadRenamesOnlyACompleteFile) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("macro.csd"));

    const auto ok = THttpsWithCertCheck::DownloadFile(Url("large/100000"), target, 5000);
    EXPECT_EQ(ok.ResponseStatus, eHttpsWithCertCheckResponseStatusSuccess);
    EXPECT_EQ(ok.ResponseCode, 200);
    EXPECT_EQ(ok.ResponseBody, QString());
    EXPECT_EQ(ReadBytes(target), QByteArray(100000, 'x'));
    EXPECT_EQ(QFileInfo(target).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
              QFile::Permissions());

    const QString other = folder.filePath(QStringLiteral("missing.csd"));
    const auto notFound = THttpsWithCertCheck::DownloadFile(Url("status/404"), other, 5000);
    EXPECT_EQ(notFound.ResponseStatus, eHttpsWithCertCheckResponseStatusProtocolError);
    EXPECT_EQ(notFound.ResponseCode, 404);
    EXPECT_EQ(notFound.ResponseBody, QStringLiteral("status 404"));
    const auto timedOut = THttpsWithCertCheck::DownloadFile(Url("delay/5000"), target, 300);
    EXPECT_EQ(timedOut.ResponseStatus, eHttpsWithCertCheckResponseStatusTimeout);
    EXPECT_EQ(ReadBytes(target), QByteArray(100000, 'x')) << "a failed download leaves the old file alone";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("macro.csd")})
        << "no temporary file is left behind";

    // An answer that does not say its length is held to the same cap as one that does.
    TFakeCloudAnswer endless = FakeAnswer(200);
    endless.mContentType = "application/octet-stream";
    endless.mFillSize = 64LL * 1024 * 1024 + 1;
    endless.mNoContentLength = true;
    sServer->SetAnswer("/endless.csd", endless);
    const auto tooLarge = THttpsWithCertCheck::DownloadFile(
        Url("endless.csd"), folder.filePath(QStringLiteral("big.csd")), 30000);
    EXPECT_EQ(tooLarge.ResponseStatus, eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("macro.csd")})
        << "nothing of the refused answer is left behind";
}

TEST(HttpsReplyParser, Cases) {
    struct TCase {
        const char* mReply;
        TStatus mStatus;
        int32_t mCode;
        QString mBody;
    };
    const TCase cases[] = {
        {"", eHttpsWithCertCheckResponseStatusUnknownError, 0, QString()},
        {"{\"ResponseStatus\":0,\"ResponseCode\":200,\"ResponseBody\":\"x\\u00E9\"}",
         eHttpsWithCertCheckResponseStatusSuccess, 200, QString::fromUtf8("x\xC3\xA9")},
        {"{\"ResponseStatus\":7,\"ResponseCode\":404,\"ResponseBody\":\"\"}",
         eHttpsWithCertCheckResponseStatusProtocolError, 404, QString()},
        {"{\"ResponseCode\":200}", eHttpsWithCertCheckResponseStatusUnknownError, 200, QString()},
        {"{\"ResponseStatus\":21,\"ResponseCode\":200}", eHttpsWithCertCheckResponseStatusUnknownError, 0,
         QStringLiteral("Error reading response: responseStatus out of THttpsWithCertCheckResponseStatusEnum "
                        "range (21)")},
        {"{\"ResponseStatus\":-1}", eHttpsWithCertCheckResponseStatusUnknownError, 0,
         QStringLiteral("Error reading response: responseStatus out of THttpsWithCertCheckResponseStatusEnum "
                        "range (-1)")},
        {"not json", eHttpsWithCertCheckResponseStatusUnknownError, 0,
         QStringLiteral("Invalid response: not json")},
        {"[1,2]", eHttpsWithCertCheckResponseStatusUnknownError, 0, QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mReply);
        const THttpsWithCertCheckResponse r = ParseHttpsDllResponse(QString::fromLatin1(c.mReply));
        EXPECT_EQ(r.ResponseStatus, c.mStatus);
        EXPECT_EQ(r.ResponseCode, c.mCode);
        if (QByteArray(c.mReply) == "[1,2]")
            EXPECT_TRUE(r.ResponseBody.startsWith(QStringLiteral("Error reading response: ")));
        else
            EXPECT_EQ(r.ResponseBody, c.mBody);
    }
}

TEST(HttpsResponseCodeText, ReasonPhrases) {
    const std::pair<int, const char*> cases[] = {
        {200, "OK"},
        {203, "Non-Authoritative Information"},
        {302, "Moved Temporarily"},
        {404, "Not Found"},
        {406, "None Acceptable"},
        {408, "Request Timeout"},
        {412, "Unless True"},
        {504, "Gateway Timeout"},
        {299, ""},
        {429, ""},
        {0, ""},
        {-1, ""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(THttpsWithCertCheck::ResponseCodeText(code), QString::fromLatin1(text)) << code;
}

TEST(HttpsStatusNames, OrdinalsAndNames) {
    EXPECT_EQ(HttpsWithCertCheckResponseStatusName(eHttpsWithCertCheckResponseStatusSuccess), "Success");
    EXPECT_EQ(HttpsWithCertCheckResponseStatusName(eHttpsWithCertCheckResponseStatusRequestCanceled),
              "RequestCanceled");
    EXPECT_EQ(static_cast<int>(eHttpsWithCertCheckResponseStatusTimeout), 14);
    EXPECT_EQ(HttpsWithCertCheckResponseStatusName(static_cast<TStatus>(20)), "RequestProhibitedByProxy");
    EXPECT_EQ(HttpsWithCertCheckResponseStatusName(static_cast<TStatus>(21)), "");
    EXPECT_EQ(THttpsWithCertCheckResponse().ResponseStatus, eHttpsWithCertCheckResponseStatusUnknownError);
}

} // namespace
