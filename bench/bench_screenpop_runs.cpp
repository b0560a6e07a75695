// A series of screen-pop runs into one window, each timed: a find-application script typing a text
// with a character the keyboard layout lacks, as a day of calls types a caller's name.
//
//   bench_screenpop_runs [--target qt|xlib] [--runs N] [--gap-ms N] [--text TEXT] [--qt-beside] [--switch]
//   bench_screenpop_runs --page ADDRESS --opener PROGRAM [--runs N] [--gap-ms N] [--text TEXT]
//                        [--pause-ms N]
//
// Under the caller's DISPLAY (xvfb-run gives one). --target: the window typed into, the Qt Widgets key
// sink (qt, the default) or the plain Xlib one; --qt-beside keeps a Qt window open beside the target
// that is never typed into; --switch makes a window beside the target (the Qt one, else a plain Xlib
// one) the active one before every run, so that every run has to bring the target to the front. With
// --page each run is a web-page script instead, its address handed to
// PROGRAM and the text typed into the page's window, into whatever browser the caller runs, after a
// pause keystroke of --pause-ms when given (as a script gives a page time to load). Prints
// each run's time and result, then the median and the range.

#include "Unit_ScreenpopExecuter2014.h"
#include "Unit_ScreenpopExecuter2014Support.h"
#include "Unit_ScreenpopLauncher.h"
#include "Unit_X11Desktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A sink started for the series, with its log.
class TSink {
public:
    TSink(const QString& aProgram, const QString& aTitle, const QString& aLog)
        : mLog(aLog) {
        mProcess.setProgram(aProgram);
        mProcess.setArguments({QStringLiteral("--title"), aTitle, QStringLiteral("--log"), aLog});
        mProcess.start();
    }
    ~TSink() {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    // The window, once the sink has said that it shows.
    TWindowHandle Window() const {
        const QString log = Log();
        const qsizetype at = log.indexOf(QLatin1String("READY 0x"));
        return at < 0 ? 0
                      : log.mid(at + 8, log.indexOf(QLatin1Char('\n'), at) - at - 8).toULongLong(nullptr, 16);
    }
    QString Log() const {
        QFile file(mLog);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool WaitFor(const QString& aText, int aTimeoutMs) const {
        QElapsedTimer timer;
        timer.start();
        while (!Log().contains(aText)) {
            if (timer.elapsed() > aTimeoutMs)
                return false;
            QThread::msleep(10);
        }
        return true;
    }

private:
    QString mLog;
    QProcess mProcess;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QString target = QStringLiteral("qt");
    int runs = 20;
    int gapMs = 0;
    QString text = QString::fromUtf8("caf\xC3\xA9");
    bool qtBeside = false;
    bool switchAway = false;
    QString page;
    QString opener;
    int pauseMs = 0;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString value = arguments.value(i + 1);
        if (argument == QLatin1String("--target"))
            target = value, ++i;
        else if (argument == QLatin1String("--runs"))
            runs = value.toInt(), ++i;
        else if (argument == QLatin1String("--gap-ms"))
            gapMs = value.toInt(), ++i;
        else if (argument == QLatin1String("--text"))
            text = value, ++i;
        else if (argument == QLatin1String("--qt-beside"))
            qtBeside = true;
        else if (argument == QLatin1String("--switch"))
            switchAway = true;
        else if (argument == QLatin1String("--page"))
            page = value, ++i;
        else if (argument == QLatin1String("--opener"))
            opener = value, ++i;
        else if (argument == QLatin1String("--pause-ms"))
            pauseMs = value.toInt(), ++i;
        else {
            std::fprintf(stderr, "usage: bench_screenpop_runs [--target qt|xlib] [--runs N] [--gap-ms N] "
                                 "[--text TEXT] [--qt-beside] [--switch]\n"
                                 "       bench_screenpop_runs --page ADDRESS --opener PROGRAM [--runs N] "
                                 "[--gap-ms N] [--text TEXT] [--pause-ms N]\n");
            return 2;
        }
    }
    if (page.isEmpty() != opener.isEmpty()) {
        std::fprintf(stderr, "bench_screenpop_runs: --page and --opener go together\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_screenpop_runs: no DISPLAY (run it under xvfb-run)\n");
        return 2;
    }
    QTemporaryDir folder;
    const QString title = QStringLiteral("Screen-pop target");
    std::unique_ptr<TSink> sink;
    std::unique_ptr<TSink> beside;
    if (page.isEmpty()) {
        sink =
            std::make_unique<TSink>(target == QLatin1String("xlib") ? QStringLiteral(VOX_KEYSINK_PROGRAM)
                                                                    : QStringLiteral(VOX_QTKEYSINK_PROGRAM),
                                    title, folder.filePath(QStringLiteral("target.log")));
        if (qtBeside || switchAway) {
            beside = std::make_unique<TSink>(
                qtBeside ? QStringLiteral(VOX_QTKEYSINK_PROGRAM) : QStringLiteral(VOX_KEYSINK_PROGRAM),
                QStringLiteral("Beside"), folder.filePath(QStringLiteral("beside.log")));
            if (!beside->WaitFor(QStringLiteral("READY "), 30000)) {
                std::fprintf(stderr, "bench_screenpop_runs: the window beside did not show\n");
                return 1;
            }
        }
        if (!sink->WaitFor(QStringLiteral("READY "), 30000)) {
            std::fprintf(stderr, "bench_screenpop_runs: the target did not show\n");
            return 1;
        }
    }
    auto desktop = std::make_shared<TX11Desktop>();
    auto launcher = page.isEmpty() ? std::make_shared<TScreenpopLauncher>()
                                   : std::make_shared<TScreenpopLauncher>(opener);
    TScreenpopExecuter2014 executer({desktop, desktop, launcher, std::make_shared<TSystemClock>()});
    if (page.isEmpty())
        std::printf("target %s%s, text \"%s\", %d runs %d ms apart\n", qPrintable(target),
                    qtBeside ? " (a Qt window open beside it)" : "", qPrintable(text), runs, gapMs);
    else
        std::printf("page %s through %s, text \"%s\", %d runs %d ms apart\n", qPrintable(page),
                    qPrintable(opener), qPrintable(text), runs, gapMs);
    // The user's hand, which activates the window beside.
    TX11Desktop hand;
    std::vector<qint64> times;
    int failed = 0;
    for (int run = 1; run <= runs; ++run) {
        if (run > 1 && gapMs > 0)
            QThread::msleep(static_cast<unsigned long>(gapMs));
        if (switchAway && beside) {
            QElapsedTimer away;
            away.start();
            while (!BringWindowToFront(hand, beside->Window()) && away.elapsed() < 30000) {
            }
        }
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        if (page.isEmpty()) {
            script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
            script.ApplicationCaption = title;
        } else {
            script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
            script.WebPage = page;
        }
        if (pauseMs > 0)
            script.KeyStrokes.push_back({0, kKeystrokePause, QStringLiteral("%1ms").arg(pauseMs)});
        script.KeyStrokes.push_back({0, kKeystrokeRecognitionFieldText, text});
        const TWindowHandle before = desktop->ActiveWindow();
        QElapsedTimer timer;
        timer.start();
        const QString result = executer.ExecutePopup(script);
        const qint64 elapsed = timer.elapsed();
        times.push_back(elapsed);
        failed += result.isEmpty() ? 0 : 1;
        std::printf("run %2d: %5lld ms  %s", run, static_cast<long long>(elapsed),
                    result.isEmpty()
                        ? "typed"
                        : qPrintable(QString(result).replace(QLatin1Char('\n'), QStringLiteral(" / "))));
        if (!page.isEmpty())
            std::printf("  (in front before 0x%llx, after 0x%llx)", static_cast<unsigned long long>(before),
                        static_cast<unsigned long long>(desktop->ActiveWindow()));
        std::printf("\n");
    }
    std::vector<qint64> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.empty())
        std::printf("median %lld ms, range %lld-%lld ms, %d of %d failed\n",
                    static_cast<long long>(sorted[sorted.size() / 2]), static_cast<long long>(sorted.front()),
                    static_cast<long long>(sorted.back()), failed, runs);
    if (!sink)
        return 0;
    // Everything typed arrived: the target's log holds every run's text.
    QThread::msleep(500);
    QString received;
    for (const QString& line : sink->Log().split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("DOWN ")))
            received += line.section(QLatin1Char(' '), 3);
    }
    std::printf("received %s\n", received == text.repeated(runs) ? "every text whole" : "NOT every text");
    return 0;
}
