#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QSocketNotifier;

// One running tool per user desktop. A lock file says who runs; a local socket beside it carries the
// wish of a second start to bring the running one forward. Start works before the Qt application
// exists, so a second start never opens a display connection.
//
// Both files live in $XDG_RUNTIME_DIR (or a private folder of ours when it is unset) and are named
// after the instance name and the desktop ($DISPLAY). The kernel drops the lock when its holder dies,
// so a crashed instance leaves nothing that blocks the next start.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    enum class TStartResult {
        eFirstInstance,     // this process holds the lock and listens for activations
        eOtherActivated,    // another instance runs and was asked to come forward
        eOtherNotAnswering, // another instance holds the lock but does not take activations
        eUnavailable,       // no lock could be made (see ErrorText); nothing guards this run
    };

    // The longest activation line read from a peer.
    static constexpr int kMaximumLineLength = 256;

    // aRuntimeDirectory and aDisplay default to the environment's.
    explicit TSingleInstance(const QString& aInstanceName, QObject* aParent = nullptr);
    TSingleInstance(const QString& aInstanceName, const QString& aRuntimeDirectory, const QString& aDisplay,
                    QObject* aParent = nullptr);
    ~TSingleInstance() override;

    // Takes the lock, or asks the running instance to come forward. While the lock is held by a start
    // that has not opened its socket yet, this retries for up to aWaitMs.
    TStartResult Start(int aWaitMs = 2000);
    // Watches the socket for activations; needs the Qt application (an event dispatcher).
    void Listen();

    bool IsFirstInstance() const { return mLockFd >= 0; }
    const QString& ErrorText() const { return mErrorText; }
    const QString& LockPath() const { return mLockPath; }
    const QString& SocketPath() const { return mSocketPath; }

    // The file name stem shared by the lock and the socket; the updater finds a running tool by it.
    static QString KeyFor(const QString& aInstanceName, const QString& aDisplay);
    // $XDG_RUNTIME_DIR when it is ours and private, else a private folder of ours under the temporary
    // folder; empty (with aError) when neither can be had.
    static QString RuntimeDirectory(QString* aError = nullptr);

signals:
    // A second start asked to be shown; aStartupId is its DESKTOP_STARTUP_ID (empty when it had none).
    void activationRequested(const QString& aStartupId);

private:
    struct TConnection;

    bool TryLock();
    bool OpenSocket();
    // Sends "activate" to the socket; false when nobody of ours listens there.
    bool SendActivate();
    void AcceptConnections();
    void ReadConnection(int aFd);
    void DropConnection(int aFd);
    void HandleLine(const QByteArray& aLine);

    QString mLockPath;
    QString mSocketPath;
    QString mErrorText;
    int mLockFd = -1;
    int mListenFd = -1;
    QSocketNotifier* mListenNotifier = nullptr;
    std::map<int, std::unique_ptr<TConnection>> mConnections;
};
