/*
 * Reports and controls the program's service as a systemd user unit by running mProgram with
 * systemctl arguments as a child process. Refresh starts one asynchronous "show" at a time;
 * ShowFinished turns its LoadState and ActiveState into a service state or, when the command
 * cannot run or fails, falls back to guessing from when the service was last heard from. SetState
 * notifies only on a change, both as a Qt signal and through FireStateChanged. Start and Restart
 * run detached and report only whether the command could be launched.
 */
#include "Unit_ServiceControl.h"

#include <QProcess>

#include <chrono>

QString TSystemdServiceControl::UnitName() {
    // Lower-cases the service name: "Foo" gives "foo.service".
    return QString::fromLatin1(kServiceName).toLower() + QStringLiteral(".service");
}

TSystemdServiceControl::TSystemdServiceControl(QObject* aParent)
    : QObject(aParent)
    , mClock([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }) {}

TSystemdServiceControl::~TSystemdServiceControl() {
    // Disconnecting first keeps ShowFinished from running on a half-destroyed object when the kill
    // ends the process; the wait is at most 200 ms.
    if (mShowProcess) {
        mShowProcess->disconnect(this);
        mShowProcess->kill();
        mShowProcess->waitForFinished(200);
    }
}

QStringList TSystemdServiceControl::ShowArguments() {
    return {QStringLiteral("--user"), QStringLiteral("show"),
            QStringLiteral("--property=LoadState,ActiveState"), UnitName()};
}

QStringList TSystemdServiceControl::StartArguments() {
    return {QStringLiteral("--user"), QStringLiteral("start"), UnitName()};
}

QStringList TSystemdServiceControl::RestartArguments() {
    return {QStringLiteral("--user"), QStringLiteral("restart"), UnitName()};
}

TServiceStateEnum TSystemdServiceControl::StateFromShowOutput(const QString& aOutput) {
    QString loadState;
    QString activeState;
    const QStringList lines = aOutput.split(u'\n');
    // Lines are trimmed, so a trailing "\r" does not stay in the value; mid(10) and mid(12) skip
    // exactly "LoadState=" and "ActiveState=".
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("LoadState=")))
            loadState = line.mid(10);
        else if (line.startsWith(QLatin1String("ActiveState=")))
            activeState = line.mid(12);
    }
    // A missing LoadState line counts as not installed. "LoadState=loaded" with
    // "ActiveState=failed" matches none of the cases below and gives stopped.
    if (loadState.isEmpty() || loadState == QLatin1String("not-found"))
        return eServiceNotInstalled;
    if (activeState == QLatin1String("activating"))
        return eServiceStartPending;
    if (activeState == QLatin1String("active") || activeState == QLatin1String("reloading"))
        return eServiceRunning;
    if (activeState == QLatin1String("deactivating"))
        return eServiceStopPending;
    return eServiceStopped;
}

void TSystemdServiceControl::Refresh() {
    if (mShowProcess)
        return; // one reading at a time; the next tick asks again
    mShowProcess = new QProcess(this);
    mShowProcess->setProcessChannelMode(QProcess::SeparateChannels);
    connect(mShowProcess, &QProcess::finished, this, &TSystemdServiceControl::ShowFinished);
    // Only FailedToStart is handled here because then finished never comes; after other errors
    // finished still arrives.
    connect(mShowProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError aError) {
        if (aError == QProcess::FailedToStart)
            ShowFinished();
    });
    mShowProcess->start(mProgram, ShowArguments(), QIODevice::ReadOnly);
}

void TSystemdServiceControl::ShowFinished() {
    // Clearing mShowProcess first makes a second call return at once and lets the next Refresh
    // start a new reading.
    QProcess* process = mShowProcess;
    if (!process)
        return;
    mShowProcess = nullptr;
    // "systemctl show" answers a unit it does not know with LoadState=not-found and success; failing
    // to start or a failure means there is no user manager to ask.
    mSystemdReachable = process->error() != QProcess::FailedToStart &&
                        process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const TServiceStateEnum state =
        mSystemdReachable ? StateFromShowOutput(QString::fromLocal8Bit(process->readAllStandardOutput()))
                          : StateFromTraffic();
    process->deleteLater();
    SetState(state);
    emit refreshed();
}

TServiceStateEnum TSystemdServiceControl::StateFromTraffic() const {
    // Running only if heard less than kHeardWithinMs ago; exactly kHeardWithinMs later, or never
    // heard, gives stopped.
    return mLastHeard && mClock() - *mLastHeard < kHeardWithinMs ? eServiceRunning : eServiceStopped;
}

void TSystemdServiceControl::ServiceHeard() {
    mLastHeard = mClock();
    // While systemd answers, traffic only records the time; the state comes from the next reading.
    if (!mSystemdReachable)
        SetState(StateFromTraffic());
}

void TSystemdServiceControl::SetState(TServiceStateEnum aState) {
    if (aState == mState)
        return;
    mState = aState;
    emit stateChanged(aState);
    FireStateChanged();
}

bool TSystemdServiceControl::Start() {
    // True means the command was launched, not that the unit started; the next Refresh shows the
    // outcome.
    return QProcess::startDetached(mProgram, StartArguments());
}

bool TSystemdServiceControl::Restart() {
    return QProcess::startDetached(mProgram, RestartArguments());
}
