#pragma once

// An X server of the test's own (Xvfb picks a free display), optionally with openbox on it, so that the
// keystroke tests neither disturb nor are disturbed by other tests on a shared screen. It never resets:
// a server that resets when its last client leaves refuses the next client for a moment.

#include "Unit_X11Desktop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <functional>

// Polls until aDone holds or aTimeoutMs have passed: for state another process changes.
inline bool WaitUntil(const std::function<bool()>& aDone, int aTimeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!aDone()) {
        if (timer.elapsed() > aTimeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

class TXvfbSession {
public:
    ~TXvfbSession() { Stop(); }

    // Starts the server, with one screen of aScreen (width x height x depth), and, when asked, the
    // window manager; DISPLAY points at it afterwards.
    bool Start(bool aWithWindowManager, const QString& aScreen = QStringLiteral("1280x800x24")) {
        // Other test runs on this machine may have private /tmp folders but share the abstract socket
        // names, where lock files do not help: the server listens on its abstract socket only, so a
        // display number in use elsewhere makes it exit, and another number is tried.
        QByteArray number;
        for (int attempt = 0; attempt < 30 && number.isEmpty(); ++attempt) {
            const QString display = QStringLiteral(":%1").arg(200 + QRandomGenerator::global()->bounded(800));
            mServer.setProgram(QStringLiteral("Xvfb"));
            mServer.setArguments(
                {display, QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"), aScreen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                 QStringLiteral("-nolisten"), QStringLiteral("unix"), QStringLiteral("-noreset")});
            mServer.setStandardErrorFile(QProcess::nullDevice());
            mServer.start();
            if (!mServer.waitForStarted(10000))
                return false;
            QByteArray answer;
            WaitUntil([&] {
                mServer.waitForReadyRead(20);
                answer += mServer.readAllStandardOutput();
                return answer.contains('\n') || mServer.state() == QProcess::NotRunning;
            });
            if (answer.contains('\n')) {
                number = answer.trimmed();
            } else {
                mServer.kill();
                mServer.waitForFinished(5000);
            }
        }
        if (number.isEmpty())
            return false;
        mPreviousDisplay = qgetenv("DISPLAY");
        mDisplay = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        qputenv("DISPLAY", mDisplay.toLatin1());
        if (!aWithWindowManager)
            return true;
        mManager.setProgram(QStringLiteral("openbox"));
        mManager.setArguments({QStringLiteral("--sm-disable")});
        mManager.setStandardOutputFile(QProcess::nullDevice());
        mManager.setStandardErrorFile(QProcess::nullDevice());
        mManager.start();
        if (!mManager.waitForStarted(10000))
            return false;
        return WaitUntil([this] { return TX11Desktop(mDisplay).HasWindowManager(); });
    }

    void Stop() {
        for (QProcess* process : {&mManager, &mServer}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
        if (!mDisplay.isEmpty())
            qputenv("DISPLAY", mPreviousDisplay);
        mDisplay.clear();
    }

    QString Display() const { return mDisplay; }
    // The window manager's process, 0 without one: a test stops it as a loaded machine holds it up.
    qint64 WindowManagerProcessId() const { return mManager.processId(); }

private:
    QProcess mServer;
    QProcess mManager;
    QString mDisplay;
    QByteArray mPreviousDisplay;
};

// A keystroke sink window started by the test, with its log.
class TKeySink {
public:
    TKeySink(const QString& aProgram, const QString& aTitle, const QString& aLog,
             const QStringList& aMore = {})
        : mLog(aLog) {
        mProcess.setProgram(aProgram);
        mProcess.setArguments(QStringList{QStringLiteral("--title"), aTitle, QStringLiteral("--log"), aLog} +
                              aMore);
        mProcess.start();
    }
    ~TKeySink() {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    bool WaitReady(int aTimeoutMs = 10000) {
        return WaitUntil([this] { return Log().contains(QLatin1String("READY ")); }, aTimeoutMs);
    }
    QString Log() const { return ReadLog(mLog); }
    static QString ReadLog(const QString& aPath) {
        QFile file(aPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    qint64 ProcessId() const { return mProcess.processId(); }
    TWindowHandle Window() const {
        const QString log = Log();
        const qsizetype at = log.indexOf(QLatin1String("READY 0x"));
        return at < 0 ? 0
                      : log.mid(at + 8, log.indexOf(QLatin1Char('\n'), at) - at - 8).toULongLong(nullptr, 16);
    }

private:
    QString mLog;
    QProcess mProcess;
};
