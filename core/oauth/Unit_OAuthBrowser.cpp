/*
 * Checks that an address is https with a host, then starts a browser program with the address as
 * its own argument, through a launcher and a program lookup given at construction. The
 * private-window path tries each listed browser name in order and falls back to the
 * default-browser path, so both share the same checks and launcher.
 */
#include "Unit_OAuthBrowser.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

bool IsHttps(const QString& aUrl) {
    const QUrl url(aUrl);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

TOAuthBrowser::TOAuthBrowser()
    : TOAuthBrowser(
          [](const QString& aProgram, const QStringList& aArguments) {
              return QProcess::startDetached(aProgram, aArguments);
          },
          [](const QString& aName) { return QStandardPaths::findExecutable(aName); }) {}

TOAuthBrowser::TOAuthBrowser(TBrowserLauncher aLauncher, TProgramFinder aFinder)
    : mLaunch(std::move(aLauncher))
    , mFind(std::move(aFinder)) {}

bool TOAuthBrowser::OpenInDefaultBrowser(const QString& aUrl) const {
    if (!IsHttps(aUrl) || !mLaunch)
        return false;
    // When there is no lookup or it finds nothing, the bare name is passed so that the launcher
    // resolves it itself.
    const QString opener = mFind ? mFind(QStringLiteral("xdg-open")) : QString();
    return mLaunch(opener.isEmpty() ? QStringLiteral("xdg-open") : opener, {aUrl});
}

bool TOAuthBrowser::OpenInPrivateChrome(const QString& aUrl) const {
    if (!IsHttps(aUrl) || !mLaunch)
        return false;
    if (mFind) {
        for (const char* name : {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"}) {
            const QString program = mFind(QString::fromLatin1(name));
            if (!program.isEmpty() && mLaunch(program, {QStringLiteral("--incognito"), aUrl}))
                return true;
        }
    }
    return OpenInDefaultBrowser(aUrl);
}
