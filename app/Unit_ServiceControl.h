#pragma once

#include "records/Unit_ConfigurationTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QProcess;

// The local synchronisation service as the window sees it: its state in the Windows service codes the
// rest of the program speaks, and the two things the user may ask of it. Tests put a fake here.
class IServiceControl {
public:
    virtual ~IServiceControl() = default;
    // The last known state; never blocks.
    virtual TServiceStateEnum State() const = 0;
    // Ask for a fresh reading; the answer arrives later and State() follows it.
    virtual void Refresh() = 0;
    // Start and restart are handed to the service manager and not awaited.
    virtual bool Start() = 0;
    virtual bool Restart() = 0;
    // A message of the service arrived; where no service manager can be asked, this is what tells.
    virtual void ServiceHeard() {}

    // The state changed (on the main thread); whoever keeps the control repaints what shows it.
    void SetOnStateChanged(std::function<void()> aEvent) { mStateChanged = std::move(aEvent); }

protected:
    void FireStateChanged() {
        if (mStateChanged)
            mStateChanged();
    }

private:
    std::function<void()> mStateChanged;
};

// The service as a systemd user unit, read and driven through "systemctl --user" with an argument
// list (no shell, so nothing in a name can change the command). Where systemd's user manager cannot be
// reached (no systemctl, or it fails: a container, the demo), the service's own traffic decides:
// running while it has been heard within its keep-alive period, not running otherwise.
class TSystemdServiceControl : public QObject, public IServiceControl {
    Q_OBJECT
public:
    static constexpr auto kServiceName = "ZoltUpdateService";
    // How long a service that keeps its link alive may stay silent and still count as running; the
    // status line calls a signed-in service silent for this long not responding.
    static constexpr qint64 kHeardWithinMs = 45000;
    // The unit name derived from the service name.
    static QString UnitName();

    explicit TSystemdServiceControl(QObject* aParent = nullptr);
    ~TSystemdServiceControl() override;

    TServiceStateEnum State() const override { return mState; }
    void Refresh() override;
    bool Start() override;
    bool Restart() override;
    void ServiceHeard() override;

    // Milliseconds of a monotonic clock; tests put their own clock here.
    void SetClock(std::function<qint64()> aClock) { mClock = std::move(aClock); }

    // The program run for every request; "systemctl" unless a test points elsewhere.
    void SetProgram(const QString& aProgram) { mProgram = aProgram; }

    // The arguments of the three requests.
    static QStringList ShowArguments();
    static QStringList StartArguments();
    static QStringList RestartArguments();
    // Maps "systemctl show" output (LoadState=..., ActiveState=...) to a service code.
    static TServiceStateEnum StateFromShowOutput(const QString& aOutput);

signals:
    void stateChanged(TServiceStateEnum aState);
    // A reading has been taken in, changed or not.
    void refreshed();

private:
    void ShowFinished();
    void SetState(TServiceStateEnum aState);
    // The state told by the service's traffic alone.
    TServiceStateEnum StateFromTraffic() const;

    QString mProgram = QStringLiteral("systemctl");
    QProcess* mShowProcess = nullptr;
    TServiceStateEnum mState = eServiceNotInstalled;
    // False after systemctl could not answer; the traffic decides until it answers again.
    bool mSystemdReachable = true;
    std::optional<qint64> mLastHeard;
    std::function<qint64()> mClock;
};
