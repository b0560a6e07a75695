#pragma once

// The real launcher and clock of the screen-pop executer.

#include "Unit_ScreenpopDesktop.h"

#include <QHash>

// Starts programs with QProcess and an argument list (never a shell) and opens web addresses with a
// configurable opener, the address as its one argument.
class TScreenpopLauncher : public ILauncher {
public:
    explicit TScreenpopLauncher(const QString& aOpener = QStringLiteral("/usr/bin/xdg-open"));

    bool StartProgram(const QString& aProgram, const QStringList& aArguments, qint64& aProcessId) override;
    bool OpenAddress(const QString& aAddress) override;
    bool InProcessTree(qint64 aProcessId, qint64 aRoot) override;
    bool ProcessTreeAlive(qint64 aRoot) override;

    void SetOpener(const QString& aOpener) { mOpener = aOpener; }

private:
    QString mOpener;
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
