// The in-app browser as the program gets it: this test does not link Qt WebEngine, so the browser's
// module is loaded beside the test after the application has started, as in the program. A page that
// sends the browser on to the redirect must end the window with the redirect reported.
#include "ModalGuard.h"
#include "Unit_AuthBrowserDialog.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

TEST(AuthBrowserModuleX11, TheModuleLoadedLateShowsTheBrowserAndReportsTheRedirect) {
    if (QApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    const QString redirect = QStringLiteral("http://127.0.0.1:9/webapi/oauth2?code=c0de");
    std::unique_ptr<IAuthBrowserDialog> form = CreateAuthBrowserDialog(nullptr);
    ASSERT_TRUE(form);
    QStringList reported;
    form->SetRedirectTest(
        [&](const QString& aURL) { return aURL.startsWith(QStringLiteral("http://127.0.0.1:9/webapi/")); });
    form->SetOnAfterRedirect([&](QObject*, const QString& aURL, bool& aClose) {
        reported << aURL;
        aClose = aURL == redirect;
    });
    // Only for a window that never ends: the test then fails below instead of hanging.
    const TModalGuard guard(60000);
    form->ShowModalWithURL(QStringLiteral("data:text/html,<script>location.href='") + redirect +
                           QStringLiteral("'</script>"));
    ASSERT_FALSE(guard.Fired()) << "the window did not close by itself";
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(), redirect);
}
