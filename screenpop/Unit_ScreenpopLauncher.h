#pragma once

// The real launcher and clock of the screen-pop executer.

#include "Unit_ScreenpopDesktop.h"

#include <QHash>

// Starts programs with QProcess and an argument list (never a shell) and opens web addresses with a
// configurable opener, the address as its one argument. An opener given by name is looked for on PATH
// when an address is opened, as the program's other openers look for xdg-open.
class TScreenpopLauncher : public ILauncher {
public:
    static constexpr const char* kNoOpener = "No program to open web pages was found";
    static constexpr const char* kOpenerFailed = "The program that opens web pages could not be started";

    explicit TScreenpopLauncher(const QString& aOpener = QStringLiteral("xdg-open"));

    bool StartProgram(const QString& aProgram, const QStringList& aArguments, qint64& aProcessId) override;
    bool OpenAddress(const QString& aAddress) override;
    QString OpenAddressFailure() const override { return mOpenAddressFailure; }
    bool InProcessTree(qint64 aProcessId, qint64 aRoot) override;
    bool ProcessTreeAlive(qint64 aRoot) override;

private:
    QString mOpener;
    QString mOpenAddressFailure;
    // The session each started program runs in: a program that hands over to a child and exits (a
    // launcher script) leaves that child in the same session, long after the parent link is gone.
    QHash<qint64, qint64> mSessions;
};

class TSystemClock : public IClock {
public:
    void Sleep(int aMilliseconds) override;
    qint64 MonotonicMs() override;
};

// Parent and session of a process from /proc; false when it does not run (or is a zombie).
bool ReadProcessLinks(qint64 aProcessId, qint64* aParent, qint64* aSession);
