/*
 * Exercises the vendor HTTPS client end to end against a local fake cloud server, and also tests
 * the URL and form encoding helpers. One fixture-wide server is started once with a trusted
 * certificate, and its CA file becomes the extra trusted CA. Before every test, the fixture clears
 * the recorded requests, removes any host mapping and sets that CA file again. Each test builds a
 * TVendorHttpRequest, runs it through TVendorHttpClient::Perform, and checks both the returned
 * TVendorHttpResponse and the requests the server recorded. Tests that install other CA bundles
 * put the fixture's CA file back before they end, because that setting is process-wide.
 */
#include "https/Unit_ExtraCaCertificates.h"
#include "https/Unit_HttpsWithCertCheck.h"
#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"

#include "Unit_FakeCloudServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <thread>

namespace {

// Shares one server across the suite; tests that need another certificate or host start their own
// TFakeCloudServer locally.
class VendorHttpClientTest : public ::testing::Test {
protected:
    // InitHttps runs before any server or client exists. The extra name given to the server is
    // what lets the mapped-host test pass its certificate check for accounts.vendor.example.
    static void SetUpTestSuite() {
        InitHttps();
        sServer = new TFakeCloudServer(TFakeCloudServer::TCertificate::eTrusted, QString(),
                                       {QStringLiteral("accounts.vendor.example")});
        ASSERT_TRUE(sServer->Start());
        SetHttpsExtraCaFile(sServer->CaFile());
    }
    // Clears the host mapping before the server goes away, so nothing after this suite keeps a
    // mapping to its port.
    static void TearDownTestSuite() {
        SetVendorHttpConnectTo({});
        delete sServer;
        sServer = nullptr;
    }
    // Starts each test from the fixture server's state alone: no earlier requests in its log, no
    // mapping, and only its CA trusted.
    void SetUp() override {
        sServer->ClearRequests();
        SetVendorHttpConnectTo({});
        // Some tests trust other CAs for a while.
        SetHttpsExtraCaFile(sServer->CaFile());
    }
    // Other tests join BaseUrl directly with "echo", so BaseUrl ends in a slash; mid(1) drops the
    // path's own leading slash, so Url("/token") gives BaseUrl + "token".
    static QString Url(const char* aPath) { return sServer->BaseUrl() + QString::fromLatin1(aPath).mid(1); }
    static TFakeCloudServer* sServer;
};
TFakeCloudServer* VendorHttpClientTest::sServer = nullptr;

// Gives an empty array when the file cannot be opened, so concatenating a missing CA file into a
// bundle adds nothing.
QByteArray FileText(const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed open is recorded as a non-fatal failure, but the path is still returned and the caller
// goes on with it.
QString WriteFile(const QTemporaryDir& aFolder, const char* aName, const QByteArray& aText) {
    QFile file(aFolder.filePath(QString::fromLatin1(aName)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aText);
    return file.fileName();
}

// The form body must reach the server byte for byte, so "%2F" is not encoded again. Content-Type
// comes from PostForm and Accept from mAccept, and no Authorization header is sent without
// mBasicAuth.
TEST_F(VendorHttpClientTest, PostsTheFormBodyWithItsHeadersAsGiven) {
    TVendorHttpClient client;
    TVendorHttpRequest request = TVendorHttpRequest::PostForm(Url("/token"), "a=1&b=%2F");
    request.mAccept = "application/json";
    sServer->SetAnswer("/token", FakeAnswer(200, "{\"access_token\":\"x\"}"));
    const TVendorHttpResponse response = client.Perform(request);
    ASSERT_TRUE(response.IsSuccessStatus()) << response.mErrorText.toStdString();
    EXPECT_EQ(response.mBody, "{\"access_token\":\"x\"}");
    ASSERT_EQ(sServer->Requests().size(), 1u);
    const TFakeCloudRequest sent = sServer->Requests()[0];
    EXPECT_EQ(sent.mMethod, "POST");
    EXPECT_EQ(sent.mBody, "a=1&b=%2F");
    EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.Header("Accept"), "application/json");
    EXPECT_TRUE(sent.Header("Authorization").isEmpty());
}

// Basic credentials are the user and password joined by one colon with nothing escaped, so colons
// inside the user name survive. The empty query shows the credentials never travel in the URL.
TEST_F(VendorHttpClientTest, BasicAuthenticationKeepsAColonInTheUserName) {
    TVendorHttpClient client;
    TVendorHttpRequest request = TVendorHttpRequest::Get(Url("/echo"));
    request.mBasicAuth = true;
    request.mUser = QStringLiteral("KEY:us:er");
    request.mPassword = QStringLiteral("p@ss:word");
    ASSERT_TRUE(client.Perform(request).IsSuccessStatus());
    const TFakeCloudRequest sent = sServer->Requests().at(0);
    EXPECT_EQ(sent.mMethod, "GET");
    EXPECT_EQ(sent.Header("Authorization"), "Basic " + QByteArray("KEY:us:er:p@ss:word").toBase64());
    EXPECT_TRUE(sent.mQuery.isEmpty());
}

// A 401 still counts as Answered; only IsSuccessStatus is false. The reason phrase lands in
// mErrorText and the body is kept for the caller to parse.
TEST_F(VendorHttpClientTest, AnErrorStatusIsAnAnswerWithItsReasonAndBody) {
    TVendorHttpClient client;
    sServer->SetAnswer("/token", FakeAnswer(401, "{\"error\":\"invalid_grant\"}"));
    const TVendorHttpResponse response = client.Perform(TVendorHttpRequest::PostForm(Url("/token"), "x=1"));
    EXPECT_TRUE(response.Answered());
    EXPECT_FALSE(response.IsSuccessStatus());
    EXPECT_EQ(response.mStatus, 401);
    EXPECT_EQ(response.mErrorText, QStringLiteral("Unauthorized"));
    EXPECT_EQ(response.mBody, "{\"error\":\"invalid_grant\"}");
}

// Each case must be refused before any connection is made, which the empty request log after the
// loop proves. The two line-break cases cover CR LF smuggled into the request line or into a
// header.
TEST_F(VendorHttpClientTest, RefusesWhatIsNotPlainHttps) {
    struct TCase {
        const char* mName;
        QString mUrl;
        QByteArray mHeaderValue;
    };
    const std::vector<TCase> cases = {
        {"plain http", QStringLiteral("http://127.0.0.1:%1/echo").arg(sServer->Port()), {}},
        {"file", QStringLiteral("file:///etc/passwd"), {}},
        {"no host", QStringLiteral("https:///echo"), {}},
        {"line break in the address", Url("/echo") + QStringLiteral("\r\nX: y"), {}},
        {"line break in a header", Url("/echo"), "a\r\nInjected: 1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        TVendorHttpClient client;
        TVendorHttpRequest request = TVendorHttpRequest::Get(c.mUrl);
        if (!c.mHeaderValue.isEmpty())
            request.mHeaders.emplace_back("X-Test", c.mHeaderValue);
        EXPECT_EQ(client.Perform(request).mResult, eVendorHttpRefused);
    }
    EXPECT_TRUE(sServer->Requests().empty());
}

// Without mFollowRedirects the 302 itself is the response. With it, an https Location is followed
// to /echo, whose body starts with the method as JSON. A redirect to plain http ends as
// eVendorHttpFailed, not eVendorHttpRefused, because it only shows up during the transfer.
TEST_F(VendorHttpClientTest, RedirectsAreFollowedOnlyWhenAskedAndOnlyToHttps) {
    TFakeCloudAnswer toHttps = FakeAnswer(302);
    toHttps.mExtraHeaders = {{"Location", sServer->BaseUrl().toUtf8() + "echo"}};
    TFakeCloudAnswer toHttp = FakeAnswer(302);
    toHttp.mExtraHeaders = {
        {"Location", QByteArray("http://127.0.0.1:") + QByteArray::number(sServer->Port()) + "/echo"}};
    sServer->SetAnswer("/to-https", toHttps);
    sServer->SetAnswer("/to-http", toHttp);
    TVendorHttpClient client;
    TVendorHttpRequest request = TVendorHttpRequest::Get(Url("/to-https"));
    EXPECT_EQ(client.Perform(request).mStatus, 302);
    request.mFollowRedirects = true;
    const TVendorHttpResponse followed = client.Perform(request);
    EXPECT_EQ(followed.mStatus, 200);
    EXPECT_TRUE(followed.mBody.startsWith("{\"Method\":\"GET\""));
    request.mUrl = Url("/to-http");
    EXPECT_EQ(client.Perform(request).mResult, eVendorHttpFailed);
}

// Covers what a redirect may carry along: the method and body of a 307, Basic credentials and an
// explicit Authorization header, and URLs with user info.
TEST_F(VendorHttpClientTest, ARedirectToAnotherHostGetsNeitherTheFormNorTheCredentials) {
    // Another port is another host to a browser, and to the client.
    TFakeCloudServer other;
    ASSERT_TRUE(other.Start());
    // Both servers trusted, so that only the redirect rules decide what reaches the other one.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Both servers' CAs go into one bundle, so a request to either could complete if the client
    // chose to send it.
    SetHttpsExtraCaFile(
        WriteFile(folder, "both.pem", FileText(sServer->CaFile()) + FileText(other.CaFile())));
    // Builds a redirect answer whose own body is "moved", so a stopped redirect can be told apart
    // from the /echo answer.
    const auto redirect = [](int aStatus, const QString& aTo) {
        TFakeCloudAnswer answer = FakeAnswer(aStatus, "moved");
        answer.mExtraHeaders = {{"Location", aTo.toUtf8()}};
        return answer;
    };
    const QString elsewhere = other.BaseUrl() + QStringLiteral("echo");
    sServer->SetAnswer("/307-elsewhere", redirect(307, elsewhere));
    sServer->SetAnswer("/302-elsewhere", redirect(302, elsewhere));
    sServer->SetAnswer("/307-here", redirect(307, Url("/echo")));
    sServer->SetAnswer("/to-user-info",
                       redirect(302, QStringLiteral("https://user:pw@127.0.0.1:%1/echo").arg(other.Port())));

    TVendorHttpClient client;
    TVendorHttpRequest form = TVendorHttpRequest::PostForm(Url("/307-elsewhere"), "client_secret=s&code=c");
    form.mFollowRedirects = true;
    // A 307 keeps the method and body, so following it to another host would hand over the secret;
    // the client returns the 307 answer instead.
    const TVendorHttpResponse stopped = client.Perform(form);
    EXPECT_EQ(stopped.mStatus, 307) << "the redirect's own answer is the result";
    EXPECT_EQ(stopped.mBody, "moved");

    // The same 307 to the same host is followed, and the POST is sent again with its body.
    form.mUrl = Url("/307-here");
    ASSERT_EQ(client.Perform(form).mStatus, 200);
    EXPECT_EQ(sServer->Requests().back().mMethod, "POST");
    EXPECT_EQ(sServer->Requests().back().mBody, "client_secret=s&code=c") << "the same host gets the form";

    // A 302 to another host is followed as a GET, but the Basic credentials and the explicit
    // Bearer header are both dropped, while other headers such as X-Kept go along.
    TVendorHttpRequest get = TVendorHttpRequest::Get(Url("/302-elsewhere"));
    get.mFollowRedirects = true;
    get.mBasicAuth = true;
    get.mUser = QStringLiteral("user");
    get.mPassword = QStringLiteral("secret");
    get.mHeaders = {{"Authorization", "Bearer t"}, {"X-Kept", "1"}};
    ASSERT_EQ(client.Perform(get).mStatus, 200);
    ASSERT_EQ(other.Requests().size(), 1u) << "only the GET reaches the other host";
    EXPECT_EQ(other.Requests()[0].mMethod, "GET");
    EXPECT_TRUE(other.Requests()[0].Header("Authorization").isEmpty());
    EXPECT_EQ(other.Requests()[0].Header("X-Kept"), "1");

    // A second redirect within the other host brings none of them back.
    sServer->SetAnswer("/302-elsewhere-twice", redirect(302, other.BaseUrl() + QStringLiteral("hop")));
    other.SetAnswer("/hop", redirect(302, QStringLiteral("/echo")));
    other.ClearRequests();
    get.mUrl = Url("/302-elsewhere-twice");
    ASSERT_EQ(client.Perform(get).mStatus, 200);
    ASSERT_EQ(other.Requests().size(), 2u);
    for (const TFakeCloudRequest& hop : other.Requests()) {
        EXPECT_TRUE(hop.Header("Authorization").isEmpty()) << hop.mPath.data();
        EXPECT_EQ(hop.Header("X-Kept"), "1");
    }
    EXPECT_EQ(other.Requests()[1].mPath, "/echo");
    other.ClearRequests();

    // A Location carrying user info is refused outright, and so is a request URL carrying it. The
    // empty log on the other server shows neither was sent.
    get.mUrl = Url("/to-user-info");
    EXPECT_EQ(client.Perform(get).mResult, eVendorHttpRefused);
    get.mUrl = QStringLiteral("https://user:pw@127.0.0.1:%1/echo").arg(other.Port());
    EXPECT_EQ(client.Perform(get).mResult, eVendorHttpRefused) << "refused before connecting";
    EXPECT_TRUE(other.Requests().empty());
    // Restores the fixture's CA file, since the bundle in the temporary folder is removed when the
    // folder goes out of scope.
    SetHttpsExtraCaFile(sServer->CaFile());
}

// A relative redirect keeps the host of the request it answers and is judged by the same-host rule:
// with Basic authentication set it is followed there, credentials and form included, and no other host
// hears of it.
TEST_F(VendorHttpClientTest, ARelativeRedirectStaysOnTheHostOfItsRequest) {
    // The second server runs on kSecondLoopbackHost, and the test checks at the end that the
    // fixture server's log stays empty.
    TFakeCloudServer second;
    ASSERT_TRUE(second.Start(0, kSecondLoopbackHost));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetHttpsExtraCaFile(
        WriteFile(folder, "both.pem", FileText(sServer->CaFile()) + FileText(second.CaFile())));
    TFakeCloudAnswer toEcho = FakeAnswer(302, "moved");
    // The path after following is recorded as "/echo", with the query kept apart from it.
    toEcho.mExtraHeaders = {{"Location", "/echo?next=1"}};
    second.SetAnswer("/relative", toEcho);
    TVendorHttpClient client;
    TVendorHttpRequest get = TVendorHttpRequest::Get(second.BaseUrl() + QStringLiteral("relative"));
    get.mFollowRedirects = true;
    get.mBasicAuth = true;
    get.mUser = QStringLiteral("user");
    get.mPassword = QStringLiteral("secret");
    const TVendorHttpResponse followed = client.Perform(get);
    EXPECT_EQ(followed.mResult, eVendorHttpOk) << qPrintable(followed.mErrorText);
    EXPECT_EQ(followed.mStatus, 200);
    // Request 0 is /relative and request 1 is the followed /echo, which carries the same Basic
    // header again.
    ASSERT_EQ(second.Requests().size(), 2u);
    EXPECT_EQ(second.Requests()[1].mPath, "/echo");
    EXPECT_EQ(second.Requests()[1].Header("Authorization"), "Basic " + QByteArray("user:secret").toBase64())
        << "the same host gets the credentials again";

    TFakeCloudAnswer relative = FakeAnswer(307, "moved");
    // Resolved against "/form/relative", "../echo" climbs from "/form/" to "/" and gives "/echo".
    // The 307 keeps the POST, so request 3 must carry the body "code=c".
    relative.mExtraHeaders = {{"Location", "../echo"}};
    second.SetAnswer("/form/relative", relative);
    TVendorHttpRequest form =
        TVendorHttpRequest::PostForm(second.BaseUrl() + QStringLiteral("form/relative"), "code=c");
    form.mFollowRedirects = true;
    form.mBasicAuth = true;
    form.mUser = QStringLiteral("client");
    form.mPassword = QStringLiteral("secret");
    EXPECT_EQ(client.Perform(form).mStatus, 200);
    ASSERT_EQ(second.Requests().size(), 4u);
    EXPECT_EQ(second.Requests()[3].mPath, "/echo");
    EXPECT_EQ(second.Requests()[3].mBody, "code=c");
    EXPECT_TRUE(sServer->Requests().empty()) << "the first host heard nothing";
    SetHttpsExtraCaFile(sServer->CaFile());
}

// Each bad certificate ends the handshake, so the server never records a request and the result is
// eVendorHttpFailed. The cast to int in the message names the failing case.
TEST_F(VendorHttpClientTest, CertificatesAreAlwaysChecked) {
    for (const auto certificate :
         {TFakeCloudServer::TCertificate::eUntrusted, TFakeCloudServer::TCertificate::eWrongHost,
          TFakeCloudServer::TCertificate::eExpired}) {
        TFakeCloudServer other(certificate);
        ASSERT_TRUE(other.Start());
        TVendorHttpClient client;
        const TVendorHttpResponse response =
            client.Perform(TVendorHttpRequest::Get(other.BaseUrl() + QStringLiteral("echo")));
        EXPECT_EQ(response.mResult, eVendorHttpFailed) << static_cast<int>(certificate);
        EXPECT_TRUE(other.Requests().empty());
    }
}

// Only the two-certificate bundle reaches the fixture server. A file with no certificate, or a
// missing file, leaves the server unverifiable rather than falling back, so exactly one request is
// logged.
TEST_F(VendorHttpClientTest, TheExtraCaFileTrustsEveryCertificateInItAndABadFileRefuses) {
    TFakeCloudServer stranger(TFakeCloudServer::TCertificate::eUntrusted);
    ASSERT_TRUE(stranger.Start());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct TCase {
        const char* mName;
        QString mCaFile;
        bool mReached;
    };
    // The server's CA behind another one: a loader that stops at the first certificate misses it.
    const TCase cases[] = {
        {"two certificates",
         WriteFile(folder, "two.pem", FileText(stranger.CaFile()) + FileText(sServer->CaFile())), true},
        {"no certificate in the file", WriteFile(folder, "empty.pem", "not a certificate\n"), false},
        {"no such file", folder.filePath(QStringLiteral("missing.pem")), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        SetHttpsExtraCaFile(c.mCaFile);
        TVendorHttpClient client;
        EXPECT_EQ(client.Perform(TVendorHttpRequest::Get(Url("/echo"))).mResult,
                  c.mReached ? eVendorHttpOk : eVendorHttpFailed);
    }
    SetHttpsExtraCaFile(sServer->CaFile());
    // Checked after the loop; the log only grows when a handshake succeeds.
    EXPECT_EQ(sServer->Requests().size(), 1u);

    // The loader itself counts what it added.
    X509_STORE* store = X509_STORE_new();
    // The same store takes all three calls; the return is the count of certificates added: 2 for
    // the bundle, 0 for text with no certificate, 0 for an empty path.
    EXPECT_EQ(AddExtraCaCertificates(store, cases[0].mCaFile), 2);
    EXPECT_EQ(AddExtraCaCertificates(store, cases[1].mCaFile), 0);
    EXPECT_EQ(AddExtraCaCertificates(store, QString()), 0);
    X509_STORE_free(store);
}

// Each mapping reads host:port:address:port and sends that name to the fixture server's loopback
// port. The TLS check still uses the requested name, so only the name in the server's certificate
// succeeds.
TEST_F(VendorHttpClientTest, AMappedHostIsReachedAndCheckedUnderItsOwnName) {
    SetVendorHttpConnectTo({QStringLiteral("accounts.vendor.example:443:127.0.0.1:%1").arg(sServer->Port()),
                            QStringLiteral("other.vendor.example:443:127.0.0.1:%1").arg(sServer->Port())});
    TVendorHttpClient client;
    EXPECT_EQ(client.Perform(TVendorHttpRequest::Get(QStringLiteral("https://accounts.vendor.example/echo")))
                  .mStatus,
              200);
    // The certificate does not name this host: reaching the server is not enough.
    EXPECT_EQ(
        client.Perform(TVendorHttpRequest::Get(QStringLiteral("https://other.vendor.example/echo"))).mResult,
        eVendorHttpFailed);
    // The second request fails at the handshake, so only the first reaches the server's log.
    EXPECT_EQ(sServer->Requests().size(), 1u);
}

// The /delay/5000 path holds the answer for longer than the 300 ms total budget, so the request
// fails with a non-empty error text instead of waiting.
TEST_F(VendorHttpClientTest, TheTotalTimeOutEndsASlowAnswer) {
    TVendorHttpClient client;
    TVendorHttpRequest request = TVendorHttpRequest::Get(Url("/delay/5000"));
    request.mTotalTimeoutMs = 300;
    const TVendorHttpResponse response = client.Perform(request);
    EXPECT_EQ(response.mResult, eVendorHttpFailed);
    EXPECT_FALSE(response.mErrorText.isEmpty());
}

// The gate holds the answer open. A second thread waits until the server has the request, then
// calls Cancel while Perform is blocked. The gate opens only after the join, so the server handler
// is released after the client has given up.
TEST_F(VendorHttpClientTest, CancelEndsTheRunningRequestAndEveryLaterOne) {
    auto gate = std::make_shared<TFakeCloudGate>();
    TFakeCloudAnswer held = FakeAnswer(200, "late");
    held.mGate = gate;
    sServer->SetAnswer("/held", held);
    TVendorHttpClient client;
    TVendorHttpRequest request = TVendorHttpRequest::Get(Url("/held"));
    request.mTotalTimeoutMs = 30000;
    std::thread canceller([&] {
        sServer->WaitForRequests(1, 10000);
        client.Cancel();
    });
    QElapsedTimer timer;
    timer.start();
    const TVendorHttpResponse response = client.Perform(request);
    canceller.join();
    gate->Open();
    EXPECT_EQ(response.mResult, eVendorHttpCanceled);
    // Cancel must end the wait long before the 30 s timeout; 10 s leaves room for slow machines.
    EXPECT_LT(timer.elapsed(), 10000);
    // Cancel sticks to the client: a later Perform is canceled without sending anything, so the
    // log still holds only /held.
    EXPECT_EQ(client.Perform(TVendorHttpRequest::Get(Url("/echo"))).mResult, eVendorHttpCanceled);
    EXPECT_EQ(sServer->Requests().size(), 1u);
}

TEST_F(VendorHttpClientTest, AnAnswerLargerThanTheLimitIsRefused) {
    TVendorHttpClient client;
    // The path names a size one byte past kMaxBodySize, the smallest body that must give
    // eVendorHttpTooLarge.
    const QString url = Url("/large/") + QString::number(TVendorHttpClient::kMaxBodySize + 1);
    EXPECT_EQ(client.Perform(TVendorHttpRequest::Get(url)).mResult, eVendorHttpTooLarge);
}

// Nothing listens on UnusedLoopbackPort, so the connection is refused and mErrorText carries
// libcurl's own text for that.
TEST_F(VendorHttpClientTest, AnUnreachableHostFailsWithLibcurlsText) {
    TVendorHttpClient client;
    const TVendorHttpResponse response = client.Perform(
        TVendorHttpRequest::Get(QStringLiteral("https://127.0.0.1:%1/x").arg(UnusedLoopbackPort())));
    EXPECT_EQ(response.mResult, eVendorHttpFailed);
    EXPECT_EQ(response.mErrorText, QStringLiteral("Couldn't connect to server"));
}

// Only letters, digits and "-._~" pass through. A space becomes %20, not "+". Non-ASCII goes out
// as UTF-8 bytes, so é becomes %C3%A9.
TEST(UrlEncoding, PercentEncodingKeepsOnlyTheUnreservedCharacters) {
    EXPECT_EQ(PercentEncode(QStringLiteral("https://relay.example/webapi/oauth2")),
              QStringLiteral("https%3A%2F%2Frelay.example%2Fwebapi%2Foauth2"));
    EXPECT_EQ(PercentEncode(QStringLiteral("aZ09-._~ +&=%")), QStringLiteral("aZ09-._~%20%2B%26%3D%25"));
    EXPECT_EQ(PercentEncode(QStringLiteral("é€")), QStringLiteral("%C3%A9%E2%82%AC"));
}

// Malformed escapes such as "%zz", a trailing "%4" and a bare "%" stay as written, and "+" stays a
// plus. Lower-case hex is accepted, so "%6a" gives "j".
TEST(UrlEncoding, DecodingUndoesEncodingAndLeavesStrayPercentSigns) {
    const QString text = QStringLiteral("a b&c=d/é€%");
    EXPECT_EQ(PercentDecode(PercentEncode(text)), text);
    EXPECT_EQ(PercentDecode(QStringLiteral("100%+%zz%4")), QStringLiteral("100%+%zz%4"));
    EXPECT_EQ(PercentDecode(QStringLiteral("%41%6a")), QStringLiteral("Aj"));
}

// Each name and value is encoded exactly once, so a value that already holds "%2F" becomes
// "%252F". An empty value still keeps its "=", and an empty list gives an empty body.
TEST(UrlEncoding, AFormEncodesEveryNameAndValueOnce) {
    EXPECT_EQ(
        FormEncode({{QStringLiteral("code"), QStringLiteral("a%2Fb c")}, {QStringLiteral("x y"), QString()}}),
        "code=a%252Fb%20c&x%20y=");
    EXPECT_EQ(FormEncode({}), "");
}

// The name must start right after "?" or "&" and match in exact case, so "mycode" and "Code" do
// not count. An absent name and an empty value both give an empty string.
TEST(UrlEncoding, QueryParametersAreFoundAfterTheQuestionMarkOrAnAmpersand) {
    struct TCase {
        const char* mUrl;
        const char* mName;
        const char* mValue;
    };
    const TCase cases[] = {
        {"https://x/?code=1&state=2", "code", "1"},
        {"https://x/?state=2&code=1", "code", "1"},
        {"https://x/?state=2&code=1&more", "code", "1"},
        {"https://x/?mycode=1&code=2", "code", "2"},
        {"https://x/?Code=1", "code", ""},
        {"https://x/", "code", ""},
        {"https://x/?code=", "code", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExtractUrlQueryParameter(QString::fromLatin1(c.mUrl), QString::fromLatin1(c.mName)),
                  QString::fromLatin1(c.mValue))
            << c.mUrl;
}

// A kept connection that the vendor closes after reading a request, without answering: libcurl used to
// send that request again on a fresh connection by itself, so a token endpoint saw its code twice.
TEST_F(VendorHttpClientTest, APostIsSentOncePerCallWhenItsReusedConnectionClosesUnanswered) {
    // mRequestsOfTheSecondCall is how many requests the server sees for the second Perform;
    // mSecondAnswered is whether that call got an answer.
    struct TCase {
        const char* mMethod;
        TVendorHttpRequest mRequest;
        size_t mRequestsOfTheSecondCall;
        bool mSecondAnswered;
    };
    const TCase cases[] = {
        {"POST", TVendorHttpRequest::PostForm(Url("/once"), "code=1"), 1, false},
        // A read may be repeated: the connection that died is replaced as before.
        {"GET", TVendorHttpRequest::Get(Url("/once")), 2, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mMethod);
        sServer->ClearRequests();
        TFakeCloudAnswer dropped;
        dropped.mDrop = true;
        // The script is used in order, one answer per request to /once: the first call gets
        // "first", the second call's request is dropped, and a resend would get "third".
        sServer->SetScript("/once", {FakeAnswer(200, "first"), dropped, FakeAnswer(200, "third")});
        TVendorHttpClient client;
        // The first call leaves the connection open, and the second call reuses it; that reuse is
        // what the dropped answer then breaks.
        ASSERT_TRUE(client.Perform(c.mRequest).IsSuccessStatus());
        const TVendorHttpResponse second = client.Perform(c.mRequest);
        EXPECT_EQ(second.Answered(), c.mSecondAnswered) << second.mErrorText.toStdString();
        // One request for the first call plus the second call's count: POST gives 1 + 1 and stays
        // unanswered, GET gives 1 + 2 and is answered by "third".
        EXPECT_EQ(sServer->Requests().size(), 1u + c.mRequestsOfTheSecondCall);
        for (const auto& request : sServer->Requests())
            EXPECT_EQ(request.mMethod, c.mMethod);
    }
}

} // namespace
