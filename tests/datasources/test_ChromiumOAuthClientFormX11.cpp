// The embedded browser of the in-app sign-in against loopback pages: a vendor page that sends the browser
// on to the redirect address with a code. The window hands the code to its handler and closes, and the
// redirect address itself is never loaded.

#include "Unit_ChromiumOAuthClientForm.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// Plain HTTP on 127.0.0.1: the browser trusts only the system's certificate authorities, so a page
// with a test certificate would not load. What is under test is the handling of the redirect, which is
// the same for both schemes.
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
        const QByteArray redirect = Base().toLatin1() + "/webapi/oauth2?code=c0de%26x%3D1&scope=full%7Cacme.example";
        QByteArray answer;
        if (target.startsWith("/oauth/authorize"))
            answer = "HTTP/1.1 302 Found\r\nLocation: " + redirect + "\r\nContent-Length: 0\r\n";
        else if (target.startsWith("/login")) {
            const QByteArray page = "<html><body><script>location.href = '" + redirect + "';</script></body></html>";
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                     QByteArray::number(page.size()) + "\r\n\r\n" + page;
        } else
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 27\r\n\r\n<html>redirect page</html>\n";
        if (!answer.contains("\r\n\r\n"))
            answer += "\r\n";
        aSocket->write(answer);
        aSocket->disconnectFromHost();
    }
    QTcpServer mServer;
};

bool HaveDisplay() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

TEST(ChromiumOAuthClientFormX11, TheRedirectWithACodeEndsTheWindowWithoutBeingLoaded) {
    if (!HaveDisplay())
        GTEST_SKIP() << "needs an X server";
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
            aClose = IsRedirectAddress(aURL, redirect) && !QueryParameterValue(aURL, QStringLiteral("code")).isEmpty();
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

} // namespace
