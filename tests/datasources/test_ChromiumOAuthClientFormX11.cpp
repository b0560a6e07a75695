// The embedded browser of the in-app sign-in against loopback pages: a vendor page that sends the browser
// on to the redirect address with a code. The window hands the code to its handler and closes, and the
// redirect address itself is never loaded. Last, a whole sign-in of each in-app vendor through the real
// browser.

#include "SettingsText.h"
#include "Unit_ChromiumOAuthClientForm.h"
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsBrowserSignInFrame.h"

#include "QuietPageServices.h"
#include "Unit_FakeOAuthVendor.h"

#include "ModalGuard.h"
#include "https/Unit_HttpsWithCertCheck.h"
#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAuthEndpoints.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// Plain HTTP pages on 127.0.0.1, each path one step of a vendor's sign-in: what is under test here is
// the handling of the redirect, which is the same for both schemes.
class LoopbackPages : public QObject {
public:
    LoopbackPages() {
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
        });
        mServer.listen(QHostAddress::LocalHost);
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(mServer.serverPort()); }
    QStringList mPaths;

private:
    void Serve(QTcpSocket* aSocket) {
        const QByteArray request = aSocket->peek(64 * 1024);
        if (!request.contains("\r\n\r\n"))
            return;
        aSocket->readAll();
        const QByteArray target = request.split(' ').value(1);
        mPaths << QString::fromLatin1(target.split('?').value(0));
        const QByteArray redirect =
            Base().toLatin1() + "/webapi/oauth2?code=c0de%26x%3D1&scope=full%7Cacme.example";
        QByteArray answer;
        if (target.startsWith("/oauth/authorize"))
            answer = "HTTP/1.1 302 Found\r\nLocation: " + redirect + "\r\nContent-Length: 0\r\n";
        else if (target.startsWith("/framed")) {
            const QByteArray page = "<html><body><iframe src='" + redirect + "'></iframe></body></html>";
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                     QByteArray::number(page.size()) + "\r\n\r\n" + page;
        } else if (target.startsWith("/login")) {
            const QByteArray page =
                "<html><body><script>location.href = '" + redirect + "';</script></body></html>";
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                     QByteArray::number(page.size()) + "\r\n\r\n" + page;
        } else
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 27\r\n\r\n<html>redirect "
                     "page</html>\n";
        if (!answer.contains("\r\n\r\n"))
            answer += "\r\n";
        aSocket->write(answer);
        aSocket->disconnectFromHost();
    }
    QTcpServer mServer;
};

// An HTTP proxy on 127.0.0.1 that tunnels CONNECT aTarget to the fake on aPort and refuses any other
// target, so that the browser reaches a vendor host of a fixed name on the fake.
class TunnelToFake : public QObject {
public:
    TunnelToFake(const QString& aTarget, uint16_t aPort)
        : mTarget(aTarget.toLatin1())
        , mPort(aPort) {
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = mServer.nextPendingConnection())
                connect(client, &QTcpSocket::readyRead, this, [this, client] { Open(client); });
        });
        mServer.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return mServer.serverPort(); }

private:
    void Open(QTcpSocket* aClient) {
        const QByteArray request = aClient->peek(8 * 1024);
        if (!request.contains("\r\n\r\n"))
            return;
        aClient->readAll();
        disconnect(aClient, &QTcpSocket::readyRead, this, nullptr);
        if (!request.startsWith("CONNECT " + mTarget + " ")) {
            aClient->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
            aClient->disconnectFromHost();
            return;
        }
        auto* fake = new QTcpSocket(aClient);
        connect(fake, &QTcpSocket::connected, aClient,
                [aClient] { aClient->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
        connect(fake, &QTcpSocket::readyRead, aClient, [aClient, fake] { aClient->write(fake->readAll()); });
        connect(aClient, &QTcpSocket::readyRead, fake, [aClient, fake] { fake->write(aClient->readAll()); });
        connect(fake, &QTcpSocket::disconnected, aClient, &QTcpSocket::disconnectFromHost);
        connect(aClient, &QTcpSocket::disconnected, fake, &QTcpSocket::disconnectFromHost);
        fake->connectToHost(QHostAddress::LocalHost, mPort);
    }
    QByteArray mTarget;
    uint16_t mPort;
    QTcpServer mServer;
};

bool HaveDisplay() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A test CA the embedded browser trusts: Chromium takes its certificate authorities from the NSS
// database in the home folder, so the test gives itself a home folder with one that holds the fake
// vendor's CA. The program itself adds nothing there.
bool TrustInBrowser(const QString& aCaFile, const QString& aHome) {
    const QString db = QStringLiteral("sql:") + aHome + QStringLiteral("/.pki/nssdb");
    if (!QDir().mkpath(aHome + QStringLiteral("/.pki/nssdb")))
        return false;
    if (QProcess::execute(QStringLiteral("certutil"), {QStringLiteral("-N"), QStringLiteral("-d"), db,
                                                       QStringLiteral("--empty-password")}) != 0)
        return false;
    return QProcess::execute(QStringLiteral("certutil"),
                             {QStringLiteral("-A"), QStringLiteral("-d"), db, QStringLiteral("-n"),
                              QStringLiteral("vox-test-ca"), QStringLiteral("-t"), QStringLiteral("C,,"),
                              QStringLiteral("-i"), aCaFile}) == 0;
}

// The fake vendor on https, and a home folder whose browser trusts its CA; set before the first test
// starts the browser, which reads the home folder's certificate store once.
class ChromiumOAuthClientFormX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HaveDisplay())
            return;
        InitHttps();
        sVendor = new TFakeOAuthServer({QStringLiteral("accounts.zoho.com")});
        ASSERT_TRUE(sVendor->Start());
        // Zoho's sign-in runs at a host of a fixed pattern: the browser reaches it on the fake through a
        // proxy (which it skips for loopback addresses).
        sProxy = new TunnelToFake(QStringLiteral("accounts.zoho.com:443"), sVendor->Server().Port());
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
                    " --proxy-server=http://127.0.0.1:" + QByteArray::number(sProxy->Port()));
        SetHttpsExtraCaFile(sVendor->CaFile());
        sHome = new QTemporaryDir();
        ASSERT_TRUE(TrustInBrowser(sVendor->CaFile(), sHome->path()));
        sOldHome = qgetenv("HOME");
        qputenv("HOME", sHome->path().toLocal8Bit());
        sReady = true;
    }
    static void TearDownTestSuite() {
        if (!sHome)
            return;
        qputenv("HOME", sOldHome);
        delete sHome;
        sHome = nullptr;
        delete sVendor;
        sVendor = nullptr;
        delete sProxy;
        sProxy = nullptr;
    }
    void SetUp() override {
        if (!HaveDisplay())
            GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(sReady) << "the fake vendor or the browser's certificate store could not be set up";
    }
    static TFakeOAuthServer* sVendor;
    static TunnelToFake* sProxy;
    static QTemporaryDir* sHome;
    static QByteArray sOldHome;
    static bool sReady;
};
TFakeOAuthServer* ChromiumOAuthClientFormX11::sVendor = nullptr;
TunnelToFake* ChromiumOAuthClientFormX11::sProxy = nullptr;
QTemporaryDir* ChromiumOAuthClientFormX11::sHome = nullptr;
QByteArray ChromiumOAuthClientFormX11::sOldHome;
bool ChromiumOAuthClientFormX11::sReady = false;

TEST_F(ChromiumOAuthClientFormX11, TheRedirectWithACodeEndsTheWindowWithoutBeingLoaded) {
    struct Case {
        const char* mStart;
        const char* mHow;
    };
    const Case cases[] = {
        {"/oauth/authorize?client_id=id", "a server redirect"},
        {"/login", "a script on the vendor's page"},
    };
    for (const Case& c : cases) {
        LoopbackPages pages;
        TChromiumOAuthClientForm form(nullptr);
        const QString redirect = pages.Base() + QStringLiteral("/webapi/oauth2");
        form.SetRedirectTest([&](const QString& aURL) { return IsRedirectAddress(aURL, redirect); });
        QStringList reported;
        form.SetOnAfterRedirect([&](QObject*, const QString& aURL, bool& aClose) {
            reported << aURL;
            aClose = IsRedirectAddress(aURL, redirect) &&
                     !QueryParameterValue(aURL, QStringLiteral("code")).isEmpty();
        });
        // The navigation to the redirect address ends with a finished load: a failed one when it was
        // refused, a good one only after its server has answered. Waiting for it shows whether the code
        // went there.
        QEventLoop afterRedirect;
        bool redirectSettled = false;
        QObject::connect(form.Chromium, &QWebEngineView::loadFinished, &form, [&] {
            if (!reported.isEmpty() && IsRedirectAddress(reported.last(), redirect)) {
                redirectSettled = true;
                afterRedirect.quit();
            }
        });
        // Only a guard against a hang.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &form, [&] {
            form.reject();
            afterRedirect.quit();
        });
        guard.start(60000);
        form.ShowModalWithURL(pages.Base() + QString::fromLatin1(c.mStart));
        ASSERT_TRUE(guard.isActive()) << c.mHow << ": the window did not close by itself";
        if (!redirectSettled)
            afterRedirect.exec();
        ASSERT_TRUE(guard.isActive()) << c.mHow << ": the navigation to the redirect address never ended";
        ASSERT_FALSE(reported.isEmpty()) << c.mHow;
        const QString last = reported.last();
        EXPECT_TRUE(IsRedirectAddress(last, redirect)) << c.mHow;
        EXPECT_EQ(QueryParameterValue(last, QStringLiteral("code")), QStringLiteral("c0de&x=1")) << c.mHow;
        EXPECT_EQ(QueryParameterValue(last, QStringLiteral("scope")), QStringLiteral("full|acme.example"))
            << c.mHow;
        EXPECT_EQ(form.Edit_Url->text(), last) << c.mHow;
        EXPECT_FALSE(pages.mPaths.contains(QStringLiteral("/webapi/oauth2")))
            << c.mHow << ": the code went to the redirect's server";
        EXPECT_EQ(form.result(), QDialog::Accepted) << c.mHow;
    }
}

TEST_F(ChromiumOAuthClientFormX11, ARedirectInAFrameOfThePageIsRefusedAndTakesNothing) {
    LoopbackPages pages;
    TChromiumOAuthClientForm form(nullptr);
    const QString redirect = pages.Base() + QStringLiteral("/webapi/oauth2");
    QStringList asked;
    form.SetRedirectTest([&](const QString& aURL) {
        const bool isRedirect = IsRedirectAddress(aURL, redirect);
        if (isRedirect)
            asked << aURL;
        return isRedirect;
    });
    QStringList reported;
    form.SetOnAfterRedirect([&](QObject*, const QString& aURL, bool& aClose) {
        reported << aURL;
        aClose = IsRedirectAddress(aURL, redirect);
    });
    // The page has finished loading once its frame has been refused (or loaded).
    bool loaded = false;
    QObject::connect(form.Chromium, &QWebEngineView::loadFinished, &form, [&] {
        loaded = true;
        form.reject();
    });
    // Only a guard against a hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &form, [&] { form.reject(); });
    guard.start(60000);
    form.ShowModalWithURL(pages.Base() + QStringLiteral("/framed"));
    for (const QString& url : reported)
        EXPECT_FALSE(IsRedirectAddress(url, redirect)) << "the frame's code was taken: " << url.toStdString();
    EXPECT_TRUE(loaded) << "the vendor's page never finished loading";
    EXPECT_FALSE(asked.isEmpty()) << "the frame never asked to go to the redirect address";
    EXPECT_EQ(form.result(), QDialog::Rejected) << "the frame's code ended the sign-in";
    EXPECT_FALSE(pages.mPaths.contains(QStringLiteral("/webapi/oauth2"))) << "the frame was loaded";
}

// The fake vendor's sign-in pages for the four in-app vendors, as the browser reaches them; the vendor's
// own requests to Zoho's regional host reach the fake too.
void ServeInAppVendors(TFakeOAuthServer& aVendor, QMap<QString, QString>& aBuildValues) {
    SetOAuthRelayHost(QStringLiteral("relay.voxidra.example"));
    SetVendorHostOverrides({{QStringLiteral("VoxidraWebSite"), QStringLiteral("www.voxidra.example")},
                            {QStringLiteral("InfusionSoftAccounts"), aVendor.Host()},
                            {QStringLiteral("InfusionSoftApi"), aVendor.Host()},
                            {QStringLiteral("OutreachApi"), aVendor.Host()},
                            {QStringLiteral("BullhornAuth"), aVendor.Host()}});
    SetVendorHttpConnectTo({aVendor.ConnectTo(QStringLiteral("accounts.zoho.com"))});
    for (const char* name : {"InfusionSoft", "Outreach", "ZohoDesk", "Bullhorn"}) {
        aBuildValues.insert(QString::fromLatin1(name) + QStringLiteral(".ClientId"),
                            QString::fromLatin1(name) + QStringLiteral("-id"));
        aBuildValues.insert(QString::fromLatin1(name) + QStringLiteral(".ClientSecret"),
                            QString::fromLatin1(name) + QStringLiteral("-secret"));
    }
    // Each application is registered with its redirect address: InfusionSoft's on the service's web
    // site, the others' at the relay. (This suite polls no relay.)
    aVendor.ServeSignInPage("/app/oauth/authorize",
                            QStringLiteral("https://www.voxidra.example/webapi/oauth2"));
    for (const char* path : {"/oauth/authorize", "/oauth/v2/auth"})
        aVendor.ServeSignInPage(path, QStringLiteral("https://relay.voxidra.example/webapi/oauth2"));
}

// A page of an in-app vendor made through the pool with the real browser window.
std::unique_ptr<TWizardStepDataSourceSettingsFrame> InAppPage(const char* aType,
                                                              const QMap<QString, QString>& aBuildValues) {
    TDatasourcePageServices services = PageServicesWith(TOAuthBrowser({}, {}), aBuildValues);
    services.mCreateAuthBrowserDialog = &CreateAuthBrowserDialog;
    TVoxidraConfiguration2014DatasourcePool pool(std::move(services));
    return std::unique_ptr<TWizardStepDataSourceSettingsFrame>(
        pool.CreateWizardStepFrame(QString::fromLatin1(aType), nullptr));
}

// Connect on a page made by InAppPage; false when the window did not close by itself.
bool ConnectInTheRealWindow(TWizardStepDataSourceSettingsBrowserSignInFrame& aPage) {
    // Only a guard against a hang: the window closes by itself once the vendor's redirect has come.
    const TModalGuard guard(60000);
    aPage.Button_ConnectClick();
    return !guard.Fired();
}

TEST_F(ChromiumOAuthClientFormX11, EachInAppVendorSignsInThroughTheRealBrowser) {
    TFakeOAuthServer& vendor = *sVendor;
    QMap<QString, QString> buildValues;
    ServeInAppVendors(vendor, buildValues);
    vendor.SetSignInGrant(QStringLiteral("c0de/1"), QStringLiteral("&scope=full%7Cacme.example"));
    // An access token that carries an Outreach domain; the other vendors take it as it is.
    const QByteArray tokens = "{\"access_token\":\"" + QByteArray("{\"bento\":\"acme\"}").toBase64() +
                              "\",\"refresh_token\":\"R\"}";
    struct Case {
        const char* mType;
        const char* mAuthorizePath;
        const char* mTokenPath;
    };
    const Case cases[] = {
        {"Infusionsoft", "/app/oauth/authorize", "/token"},
        {"Outreach", "/oauth/authorize", "/oauth/token"},
        {"ZohoDesk", "/oauth/v2/auth", "/oauth/v2/token"},
        {"Bullhorn", "/oauth/authorize", "/oauth/token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mType);
        vendor.Server().ClearRequests();
        vendor.SetTokenAnswer(c.mTokenPath, tokens);
        std::unique_ptr<TWizardStepDataSourceSettingsFrame> page = InAppPage(c.mType, buildValues);
        ASSERT_TRUE(page);
        auto* signIn = static_cast<TWizardStepDataSourceSettingsBrowserSignInFrame*>(page.get());
        int nexts = 0;
        page->SetOnCommandNext([&](QObject*, bool) { ++nexts; });
        ASSERT_TRUE(ConnectInTheRealWindow(*signIn)) << "the window did not close by itself";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !signIn->Exchanging(); }, 15000));
        EXPECT_EQ(vendor.RequestsTo(c.mAuthorizePath).size(), 1u) << "the vendor's page was never asked";
        const auto requests = vendor.RequestsTo(c.mTokenPath);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].mBody.contains("code=c0de%2F1")) << requests[0].mBody.toStdString();
        EXPECT_EQ(nexts, 1) << signIn->StateText().toStdString();
    }
    SetVendorHttpConnectTo({});
    SetVendorHostOverrides({});
}

// The vendor refuses at its sign-in page (the user pressed Deny): it sends the browser to the redirect
// address with why and the state, and no code. The window closes by itself and the page says why.
TEST_F(ChromiumOAuthClientFormX11, ARefusalAtEachInAppVendorsPageClosesTheWindowWithWhy) {
    TFakeOAuthServer& vendor = *sVendor;
    QMap<QString, QString> buildValues;
    ServeInAppVendors(vendor, buildValues);
    vendor.SetSignInRefusal(QStringLiteral("access_denied"), QStringLiteral("End-User aborted interaction"));
    for (const char* type : {"Infusionsoft", "Outreach", "ZohoDesk", "Bullhorn"}) {
        SCOPED_TRACE(type);
        vendor.Server().ClearRequests();
        std::unique_ptr<TWizardStepDataSourceSettingsFrame> page = InAppPage(type, buildValues);
        ASSERT_TRUE(page);
        auto* signIn = static_cast<TWizardStepDataSourceSettingsBrowserSignInFrame*>(page.get());
        int nexts = 0;
        page->SetOnCommandNext([&](QObject*, bool) { ++nexts; });
        ASSERT_TRUE(ConnectInTheRealWindow(*signIn)) << "the window stayed open after the vendor refused";
        EXPECT_FALSE(signIn->Exchanging());
        EXPECT_EQ(signIn->StateText(),
                  QStringLiteral("Unable to connect. Please check your username/password. "
                                 "access_denied: End-User aborted interaction"));
        EXPECT_EQ(nexts, 0);
        for (const TFakeCloudRequest& request : vendor.Server().Requests())
            EXPECT_FALSE(request.mPath.endsWith("/token")) << "a token was asked for";
    }
    vendor.SetSignInGrant(QStringLiteral("fake-code"));
    SetVendorHttpConnectTo({});
    SetVendorHostOverrides({});
}

} // namespace
