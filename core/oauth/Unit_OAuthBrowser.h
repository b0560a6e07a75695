#pragma once

// Opens a vendor's sign-in address in the user's browser. Programs start with an argument list, never
// through a shell, and only https addresses are opened. The browser is handed to whatever opens one
// (the settings pages, the partner sign-in window): tests hand one whose launcher and program lookup
// play the user and the vendor.

#include <QString>
#include <QStringList>

#include <functional>

// Starts aProgram with aArguments; true when it started.
using TBrowserLauncher = std::function<bool(const QString& aProgram, const QStringList& aArguments)>;
// The path of an installed program by its name, empty when there is none.
using TProgramFinder = std::function<QString(const QString& aName)>;

class TOAuthBrowser {
public:
    // The desktop's: programs started detached (QProcess::startDetached), found on the PATH.
    TOAuthBrowser();
    TOAuthBrowser(TBrowserLauncher aLauncher, TProgramFinder aFinder);

    // The desktop's default browser (xdg-open).
    bool OpenInDefaultBrowser(const QString& aUrl) const;
    // A private window of Chrome or Chromium ("--incognito", then the address as its own argument), so
    // the sign-in does not take the account the user's browser is signed in with; the default browser
    // when neither is installed or it cannot be started.
    bool OpenInPrivateChrome(const QString& aUrl) const;

private:
    TBrowserLauncher mLaunch;
    TProgramFinder mFind;
};
