#pragma once

// The real launcher and clock of the screen-pop executer.

#include "Unit_ScreenpopDesktop.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>

class QProcess;

// Starts programs with QProcess and an argument list (never a shell) and opens web addresses with a
// configurable opener, the address as its one argument. An opener given by name is looked for on PATH
// when an address is opened, as the program's other openers look for xdg-open. The browser's windows
// are known by their process, which runs in the session each opener gets of its own, or by the class
// or program of the desktop's application for the address's scheme, as xdg-mime names it.
class TScreenpopLauncher : public ILauncher {
public:
    static constexpr const char* kNoOpener = "No program to open web pages was found";
    static constexpr const char* kOpenerFailed = "The program that opens web pages could not be started";
    // How the opener ended, by the exit codes of xdg-open.
    static constexpr const char* kOpenerRefusedAddress =
        "The program that opens web pages refused the address";
    static constexpr const char* kNoFile = "The address names a file that does not exist";
    static constexpr const char* kNoProgramForAddress = "No program on this computer can open the address";
    static constexpr const char* kChosenProgramFailed = "The program chosen to open the address failed";
    static constexpr const char* kOpenerExitCode =
        "The program that opens web pages failed with exit code %1";
    static constexpr const char* kOpenerCrashed = "The program that opens web pages ended abnormally";
    // How long the opener is given to hand the address over and end.
    static constexpr int kOpenerWaitMs = 5000;

    explicit TScreenpopLauncher(const QString& aOpener = QStringLiteral("xdg-open"),
                                int aOpenerWaitMs = kOpenerWaitMs);
    ~TScreenpopLauncher() override;

    bool StartProgram(const QString& aProgram, const QStringList& aArguments, qint64& aProcessId) override;
    bool OpenAddress(const QString& aAddress) override;
    QString OpenAddressFailure() const override { return mOpenAddressFailure; }
    bool IsBrowserWindow(const TDesktopWindow& aWindow) override;
    bool InProcessTree(qint64 aProcessId, qint64 aRoot) override;
    bool ProcessTreeAlive(qint64 aRoot) override;

    // The application a desktop entry describes, as its windows show it.
    struct TDesktopApplication {
        // The window classes it gives its windows: the entry's StartupWMClass, else the entry's name.
        QStringList mClasses;
        // Its program, the first word of the entry's Exec, resolved through PATH; empty when unknown.
        QString mProgram;
    };
    // The desktop entry aId (a bare name ending in ".desktop") in the folders of installed
    // applications; nothing when there is none.
    static TDesktopApplication DesktopApplication(const QString& aId);

private:
    static void LeaveRunning(QProcess* aOpener);
    // Asks which application the desktop opens the last address's scheme with, unless asked already,
    // and takes the answer once it has come (waiting up to aWaitMs for it).
    void TakeBrowserAnswer(int aWaitMs);
    void StopBrowserQuery();

    QString mOpener;
    int mOpenerWaitMs;
    QString mOpenAddressFailure;
    // Openers still running after their wait: each runs the program that shows the page itself.
    QList<QProcess*> mRunningOpeners;
    // The session each started program runs in: a program that hands over to a child and exits (a
    // launcher script) leaves that child in the same session, long after the parent link is gone.
    QHash<qint64, qint64> mSessions;
    // The sessions of the openers: what an opener starts runs in its session, also once the opener
    // has forked it off and ended.
    QSet<qint64> mOpenerSessions;
    // The scheme of the last address, until the desktop is asked which application opens it.
    QString mBrowserScheme;
    std::unique_ptr<QProcess> mBrowserQuery;
    TDesktopApplication mBrowser;
};

class TSystemClock : public IClock {
public:
    void Sleep(int aMilliseconds) override;
    void Wait(int aMilliseconds) override;
    qint64 MonotonicMs() override;
};

// Parent and session of a process from /proc; false when it does not run (or is a zombie).
bool ReadProcessLinks(qint64 aProcessId, qint64* aParent, qint64* aSession);
