#include "Unit_OAuthBrowser.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <mutex>

namespace {

std::mutex gMutex;
TBrowserLauncher gLauncher;
TProgramFinder gFinder;

bool Launch(const QString& aProgram, const QStringList& aArguments) {
    TBrowserLauncher launcher;
    {
        std::lock_guard lock(gMutex);
        launcher = gLauncher;
    }
    if (launcher)
        return launcher(aProgram, aArguments);
    return QProcess::startDetached(aProgram, aArguments);
}

QString Find(const QString& aName) {
    TProgramFinder finder;
    {
        std::lock_guard lock(gMutex);
        finder = gFinder;
    }
    if (finder)
        return finder(aName);
    return QStandardPaths::findExecutable(aName);
}

bool IsHttps(const QString& aUrl) {
    const QUrl url(aUrl);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

void SetBrowserLauncher(TBrowserLauncher aLauncher, TProgramFinder aFinder) {
    std::lock_guard lock(gMutex);
    gLauncher = std::move(aLauncher);
    gFinder = std::move(aFinder);
}

bool OpenInDefaultBrowser(const QString& aUrl) {
    if (!IsHttps(aUrl))
        return false;
    const QString opener = Find(QStringLiteral("xdg-open"));
    return Launch(opener.isEmpty() ? QStringLiteral("xdg-open") : opener, {aUrl});
}

bool OpenInPrivateChrome(const QString& aUrl) {
    if (!IsHttps(aUrl))
        return false;
    for (const char* name : {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"}) {
        const QString program = Find(QString::fromLatin1(name));
        if (!program.isEmpty() && Launch(program, {QStringLiteral("--incognito"), aUrl}))
            return true;
    }
    return OpenInDefaultBrowser(aUrl);
}
