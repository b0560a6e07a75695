#include "Unit_ScreenpopLauncher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <ctime>
#include <unistd.h>

bool ReadProcessLinks(qint64 aProcessId, qint64* aParent, qint64* aSession) {
    if (aProcessId <= 0)
        return false;
    QFile file(QStringLiteral("/proc/%1/stat").arg(aProcessId));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.read(4096);
    // The command name (field 2) may hold blanks and parentheses: the fields after it start after the
    // last closing parenthesis, with the state (field 3).
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 4 || fields[0] == "Z" || fields[0] == "X")
        return false;
    if (aParent)
        *aParent = fields[1].toLongLong();
    if (aSession)
        *aSession = fields[3].toLongLong();
    return true;
}

namespace {

qint64 OwnSession() {
    return static_cast<qint64>(::getsid(0));
}

} // namespace

TScreenpopLauncher::TScreenpopLauncher(const QString& aOpener)
    : mOpener(aOpener) {}

bool TScreenpopLauncher::StartProgram(const QString& aProgram, const QStringList& aArguments,
                                      qint64& aProcessId) {
    aProcessId = 0;
    qint64 pid = 0;
    if (!QProcess::startDetached(aProgram, aArguments, QFileInfo(aProgram).absolutePath(), &pid) || pid <= 0)
        return false;
    aProcessId = pid;
    qint64 session = 0;
    if (ReadProcessLinks(pid, nullptr, &session) && session > 0 && session != OwnSession())
        mSessions.insert(pid, session);
    return true;
}

bool TScreenpopLauncher::OpenAddress(const QString& aAddress) {
    mOpenAddressFailure.clear();
    // A name is looked for on PATH; a path is taken when it is an executable file.
    const QString opener = mOpener.isEmpty() ? QString() : QStandardPaths::findExecutable(mOpener);
    if (opener.isEmpty()) {
        mOpenAddressFailure = QString::fromLatin1(kNoOpener);
        return false;
    }
    if (!QProcess::startDetached(opener, {aAddress})) {
        mOpenAddressFailure = QString::fromLatin1(kOpenerFailed);
        return false;
    }
    return true;
}

bool TScreenpopLauncher::InProcessTree(qint64 aProcessId, qint64 aRoot) {
    if (aProcessId <= 0 || aRoot <= 0)
        return false;
    qint64 current = aProcessId;
    qint64 session = 0;
    for (int depth = 0; depth < 64 && current > 1; ++depth) {
        if (current == aRoot)
            return true;
        qint64 parent = 0;
        if (!ReadProcessLinks(current, &parent, depth == 0 ? &session : nullptr))
            break;
        current = parent;
    }
    const auto known = mSessions.constFind(aRoot);
    return known != mSessions.cend() && session == *known;
}

bool TScreenpopLauncher::ProcessTreeAlive(qint64 aRoot) {
    if (ReadProcessLinks(aRoot, nullptr, nullptr))
        return true;
    const auto known = mSessions.constFind(aRoot);
    if (known == mSessions.cend())
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        qint64 session = 0;
        if (isNumber && ReadProcessLinks(pid, nullptr, &session) && session == *known)
            return true;
    }
    return false;
}

void TSystemClock::Sleep(int aMilliseconds) {
    if (aMilliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(aMilliseconds));
}

qint64 TSystemClock::MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
