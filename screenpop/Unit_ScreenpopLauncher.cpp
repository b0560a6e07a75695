#include "Unit_ScreenpopLauncher.h"

#include "Unit_BusyCursor.h"
#include "Unit_ScreenpopExecuter2014.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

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

TScreenpopLauncher::TScreenpopLauncher(const QString& aOpener, int aOpenerWaitMs)
    : mOpener(aOpener)
    , mOpenerWaitMs(aOpenerWaitMs) {}

TScreenpopLauncher::~TScreenpopLauncher() {
    StopBrowserQuery();
    // An opener that still runs is the user's browser by now (xdg-open runs one that does not return
    // in its own place): it is left running, never ended with this program.
    for (QProcess* opener : std::as_const(mRunningOpeners)) {
        QObject::disconnect(opener, nullptr, nullptr, nullptr);
        if (opener->state() == QProcess::NotRunning)
            delete opener;
        else
            LeaveRunning(opener);
    }
}

void TScreenpopLauncher::LeaveRunning(QProcess* aOpener) {
    // Deleting a QProcess ends its process, so an opener that outlives its launcher belongs to the
    // program from then on, and goes once it has ended by itself. The list is never destroyed: at
    // the program's exit it would delete what it holds, and with it the user's browser.
    static auto* sLeftRunning = new QList<QProcess*>;
    sLeftRunning->append(aOpener);
    QObject::connect(aOpener, &QProcess::finished, aOpener, [aOpener] {
        sLeftRunning->removeOne(aOpener);
        aOpener->deleteLater();
    });
}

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
    // Which application the desktop opens such addresses with is asked when a window is to be told
    // apart, once per address.
    StopBrowserQuery();
    mBrowser = TDesktopApplication();
    mBrowserScheme = QUrl(aAddress).scheme().toLower();
    // The opener hands the address to the program that shows it and ends; how it ended says whether
    // anything opened (xdg-open: 3 when no program can open the address, 4 when the chosen one
    // failed). The window keeps painting meanwhile. It runs in a session of its own, which a browser
    // it starts keeps, also when the opener forks it off and returns at once.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({aAddress});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setChildProcessModifier([] { ::setsid(); });
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process->start();
    if (!process->waitForStarted(mOpenerWaitMs)) {
        delete process;
        mOpenAddressFailure = QString::fromLatin1(kOpenerFailed);
        return false;
    }
    // The session's id is its leader's process id; should setsid have failed, no process has it.
    mOpenerSessions.insert(process->processId());
    const bool withLoop = QCoreApplication::instance() != nullptr &&
                          QThread::currentThread() == QCoreApplication::instance()->thread();
    if (withLoop) {
        const TBusyCursor busy(Qt::BusyCursor);
        limit.start(mOpenerWaitMs);
        if (process->state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        process->waitForFinished(mOpenerWaitMs);
    }
    QObject::disconnect(process, nullptr, &loop, nullptr);
    if (process->state() != QProcess::NotRunning) {
        // Still running: it runs the program that shows the page itself, as xdg-open does with a
        // browser that does not return.
        mRunningOpeners.append(process);
        QObject::connect(process, &QProcess::finished, process, [this, process] {
            mRunningOpeners.removeOne(process);
            process->deleteLater();
        });
        return true;
    }
    const bool crashed = process->exitStatus() == QProcess::CrashExit;
    const int code = process->exitCode();
    delete process;
    if (crashed) {
        mOpenAddressFailure = QString::fromLatin1(kOpenerCrashed);
        return false;
    }
    switch (code) {
    case 0:
        return true;
    case 1:
        mOpenAddressFailure = QString::fromLatin1(kOpenerRefusedAddress);
        break;
    case 2:
        mOpenAddressFailure = QString::fromLatin1(kNoFile);
        break;
    case 3:
        mOpenAddressFailure = QString::fromLatin1(kNoProgramForAddress);
        break;
    case 4:
        mOpenAddressFailure = QString::fromLatin1(kChosenProgramFailed);
        break;
    default:
        mOpenAddressFailure = QString::fromLatin1(kOpenerExitCode).arg(code);
        break;
    }
    return false;
}

void TScreenpopLauncher::StopBrowserQuery() {
    if (mBrowserQuery && mBrowserQuery->state() != QProcess::NotRunning) {
        mBrowserQuery->kill();
        mBrowserQuery->waitForFinished(1000);
    }
    mBrowserQuery.reset();
}

void TScreenpopLauncher::TakeBrowserAnswer(int aWaitMs) {
    if (!mBrowserScheme.isEmpty()) {
        // Asked once: a window that comes later is told apart by the same answer.
        const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (!query.isEmpty()) {
            mBrowserQuery = std::make_unique<QProcess>();
            mBrowserQuery->setProgram(query);
            mBrowserQuery->setArguments({QStringLiteral("query"), QStringLiteral("default"),
                                         QStringLiteral("x-scheme-handler/") + mBrowserScheme});
            mBrowserQuery->setStandardInputFile(QProcess::nullDevice());
            mBrowserQuery->setStandardErrorFile(QProcess::nullDevice());
            mBrowserQuery->start();
        }
        mBrowserScheme.clear();
    }
    if (!mBrowserQuery)
        return;
    if (mBrowserQuery->state() != QProcess::NotRunning)
        mBrowserQuery->waitForFinished(aWaitMs);
    if (mBrowserQuery->state() != QProcess::NotRunning)
        return; // asked again at the next window
    const QString answer = QString::fromUtf8(mBrowserQuery->readAllStandardOutput().left(4096));
    mBrowserQuery.reset();
    mBrowser = DesktopApplication(answer.section(QLatin1Char('\n'), 0, 0).trimmed());
}

bool TScreenpopLauncher::IsBrowserWindow(const TDesktopWindow& aWindow) {
    qint64 session = 0;
    if (aWindow.mProcessId > 0 && ReadProcessLinks(aWindow.mProcessId, nullptr, &session) &&
        mOpenerSessions.contains(session))
        return true;
    TakeBrowserAnswer(0);
    for (const QString& name : aWindow.mClass) {
        if (mBrowser.mClasses.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return !mBrowser.mProgram.isEmpty() && aWindow.mExePath == mBrowser.mProgram;
}

TScreenpopLauncher::TDesktopApplication TScreenpopLauncher::DesktopApplication(const QString& aId) {
    TDesktopApplication application;
    const QLatin1String suffix(".desktop");
    if (!aId.endsWith(suffix) || aId.size() == suffix.size() || aId.contains(QLatin1Char('/')) ||
        aId.startsWith(QLatin1Char('.')))
        return application;
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, aId);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return application;
    QString windowClass;
    QString command;
    bool inEntry = false;
    for (const QByteArray& raw : file.read(1 << 20).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
        } else if (inEntry && line.startsWith(QLatin1String("StartupWMClass="))) {
            windowClass = line.mid(15).trimmed();
        } else if (inEntry && line.startsWith(QLatin1String("Exec="))) {
            command = line.mid(5).trimmed();
        }
    }
    // Desktops match a window to its application by the class the entry names, else by its name.
    application.mClasses << (windowClass.isEmpty() ? aId.chopped(suffix.size()) : windowClass);
    // The program, after an env and its assignments if the entry starts that way.
    QStringList words = SplitArgumentTemplate(command);
    if (!words.isEmpty() && words.front() == QLatin1String("env")) {
        words.removeFirst();
        while (!words.isEmpty() && words.front().contains(QLatin1Char('=')))
            words.removeFirst();
    }
    if (!words.isEmpty()) {
        const QString program = QDir::isAbsolutePath(words.front())
                                    ? words.front()
                                    : QStandardPaths::findExecutable(words.front());
        application.mProgram = program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
    }
    return application;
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

void TSystemClock::Wait(int aMilliseconds) {
    if (aMilliseconds <= 0)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        Sleep(aMilliseconds);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(aMilliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

qint64 TSystemClock::MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
