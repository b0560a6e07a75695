#pragma once

#include "pipes/Unit_PipePartnerPolicy.h"
#include "threads/Unit_DllSafeThread.h"

#include <QObject>
#include <QString>
#include <QStringConverter>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sys/types.h>
#include <vector>

// The transport between the tool and the local synchronisation service: one text message per
// connection over a local stream socket. The writer connects, sends the whole text, shuts down its
// sending side and closes without reading; the server reads to end of file, answers 01 00 00 00 and
// closes. Only peers of the same user are read at all.

inline constexpr auto kTizzoPipeName = "Tizzo20151029"; // served by the tool
inline constexpr auto kZOLTPipeName = "ZOLT20151029";   // served by the local service
inline constexpr qint64 kPipeMessageSizeLimit = 64 * 1024 * 1024;
// A writer sends its whole message within this time of its first byte (the program's writer keeps one
// deadline of this length for the whole message): a connection whose message is not whole by then is
// given up with what it sent, however it trickles, and one that sends nothing is given up this long
// after it was taken.
inline constexpr int kPipeReadTimeoutMs = 5000;
inline constexpr int kPipeWriteTimeoutMs = 5000;
inline constexpr int kPipeBusyRetryDelayMs = 1000;
inline constexpr int kPipeBacklog = 255;
// Connections read at the same time, each with its own read time-out. Further writers wait in the
// backlog until there is room: a connection is never closed before what it sent has been read.
inline constexpr int kPipeConnectionsInFlight = 64;
// While writers wait and every place is taken, a connection that has sent nothing for this long gives
// its place up: a writer sends its whole text at once, so only one that stalls (or holds half a message
// on purpose) comes near it, and however many of those one process or its children hold, a waiting
// writer is let in within about this time.
inline constexpr int kPipeIdleLimitMs = 500;
// What all connections in flight may hold together: room for several messages of the largest size,
// while a crowd of large writers cannot take the tool's memory.
inline constexpr qint64 kPipeBufferedBytesLimit = 4 * kPipeMessageSizeLimit;

// $XDG_RUNTIME_DIR/<Product> (Qt's runtime folder when that is unset), and a socket in it.
QString DefaultPipeFolder(const QString& aProduct);
QString DefaultPipePath(const QString& aProduct, const QString& aBaseName);

// "Error 0x%08X: " and the system's text of an errno code.
QString PipeSystemErrorText(int aErrorCode);

class EPipeError : public std::runtime_error {
public:
    explicit EPipeError(const QString& aMessage)
        : std::runtime_error(aMessage.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

struct TStringRecord {
    QString Value;
};

using TStringNativeUIntEvent =
    std::function<void(QObject* aSender, const QString& aString, quintptr aInteger)>;
using TPipeClientServerExceptionEvent = std::function<void(QObject* aSender, const QString& aException)>;
using TPipeClientServerLogEvent = std::function<void(QObject* aSender, const QString& aLogLine)>;
using TPipeClientServerReceivedDataEvent = std::function<void(QObject* aSender, const QString& aMessage)>;
// aPipeHandle carries the sending process id.
using TPipeClientServerVerifyPipePartnerEvent = std::function<bool(QObject* aSender, quintptr aPipeHandle)>;
// A message that was refused unread for its size; aProcessId is its sender.
using TPipeMessageTooLargeEvent = std::function<void(QObject* aSender, quintptr aProcessId)>;
using TPipeClientServerNotifyEvent = std::function<void(QObject* aSender)>;
// Judges the process of a connection that was just taken, on the server thread; empty when it is
// accepted, else the log line of its refusal.
using TPipeSenderCheck = std::function<QString(quintptr aProcessId)>;

// What one connection may take of the server. The defaults are the socket's contract; tests make them
// smaller.
struct TPipeServerLimits {
    // A longer message is refused.
    qint64 MessageSizeLimit = kPipeMessageSizeLimit;
    int MessageTimeLimitMs = kPipeReadTimeoutMs;
};

class TPipeServer;
struct TPipeConnection;

// Accepts one message per connection on the server's listening socket and hands each to the server's
// object on the main thread, in the order the messages completed. Connections are read side by side
// without blocking. A thread of the program's own class, not a piece of background work
// (threads/Unit_BackgroundWork.h): it serves until the server stops it and waits for it.
class TPipeServerThread : public TDllSafeThread {
public:
    // Created suspended; the owner starts it.
    TPipeServerThread(TPipeServer* aServer, int aListenSocket, QStringConverter::Encoding aEncoding,
                      const QString& aPipePath, const TPipeServerLimits& aLimits);
    ~TPipeServerThread() override;
    // Sets Terminated and wakes the thread out of its wait for a connection.
    void TerminateAndWake();

protected:
    void Execute() override;

private:
    void Serve();
    void AcceptConnections(std::vector<std::unique_ptr<TPipeConnection>>& aConnections, qint64& aBuffered);
    // Makes room for a waiting writer: the connection idle longest, when one has been for the idle
    // limit, is read once more and then closed; false when none has been idle that long.
    bool GiveUpIdleConnection(std::vector<std::unique_ptr<TPipeConnection>>& aConnections, qint64& aBuffered);
    // Reads what is there; true when the connection is done (aError set when it failed).
    bool ReadConnection(TPipeConnection& aConnection, qint64& aBuffered, int& aError);
    // aFailure is the log line of a failed one; empty: "Read failed. " and the error.
    void FinishConnection(TPipeConnection& aConnection, int aError, const QString& aFailure = QString());
    // True when the writer of a connection just taken may be read: it is still the process that
    // connected, and the server's sender check accepts it; otherwise the refusal is logged.
    bool SenderAccepted(pid_t aProcessId);
    void PostReceived(const QString& aText, quintptr aProcessId);
    void PostTooLarge(quintptr aProcessId);
    void PostError(const QString& aText, bool aThreadEnded);
    void PostLog(const QString& aText);

    TPipeServer* mServer;
    int mListenSocket;
    int mWakeEvent = -1;
    QStringConverter::Encoding mEncoding;
    QString mPipePath;
    TPipeServerLimits mLimits;
};

// The tool's own socket and its server thread. Raises its events on the main thread.
class TPipeServer : public QObject {
    Q_OBJECT
public:
    // Throws EPipeError when the socket cannot be made. Unless aDefaultWindowsSecurity, the socket's
    // folder must be private to the user (it is created 0700 when missing). A message longer than
    // aMessageSizeLimit bytes is refused.
    explicit TPipeServer(const QString& aPipePath,
                         QStringConverter::Encoding aEncoding = QStringConverter::Utf16LE,
                         bool aDefaultWindowsSecurity = false, const TPipeServerLimits& aLimits = {},
                         QObject* aParent = nullptr);
    ~TPipeServer() override;

    const QString& PipePath() const { return mPipePath; }

    void SetOnReceivedData(TStringNativeUIntEvent aEvent) { mReceivedMessageEvent = std::move(aEvent); }
    void SetOnException(TPipeClientServerExceptionEvent aEvent) { mExceptionEvent = std::move(aEvent); }
    void SetOnLog(TPipeClientServerLogEvent aEvent) { mLogEvent = std::move(aEvent); }
    void SetOnMessageTooLarge(TPipeMessageTooLargeEvent aEvent) { mTooLargeEvent = std::move(aEvent); }
    qint64 MessageSizeLimit() const { return mLimits.MessageSizeLimit; }
    // Asked on the server thread for every connection it takes, while the writer is connected and
    // before a byte of it is read: only a message of an accepted sender is read, answered and handed
    // on. Unassigned, every sender of this user is read. Setting it waits for a check under way.
    void SetOnCheckSender(TPipeSenderCheck aCheck);

protected:
    friend class TPipeServerThread;
    // The four messages of the server thread (a message received, one refused for its size, an
    // exception and a log line), served on the main thread. The sender of a received
    // message was judged while it was connected; it may have ended since.
    void HandleReceivedData(std::unique_ptr<TStringRecord> aRecord, quintptr aProcessId);
    void HandleTooLarge(quintptr aProcessId);
    void HandleException(std::unique_ptr<TStringRecord> aRecord, bool aThreadEnded);
    void HandleLog(std::unique_ptr<TStringRecord> aRecord);

private:
    // Runs an event handler. One that throws must not end the program: what it threw is reported the
    // way the server's own errors are (a log line and the exception event) and the next message is
    // handled as usual.
    template <typename TCall>
    void Guarded(TCall aCall);
    void ReportHandlerException(const QString& aText);
    // On the server thread: what the sender check says (empty: accepted).
    QString CheckSender(quintptr aProcessId);

    void CreateListenSocket();
    void StartServerThread();
    void StopServerThread();

    bool mPipeDefaultSecurity;
    QString mPipePath;
    QStringConverter::Encoding mEncoding;
    TPipeServerLimits mLimits;
    int mListenSocket = -1;
    dev_t mSocketDevice = 0;
    ino_t mSocketInode = 0;
    TPipeServerThread* mPipeServerThread = nullptr;
    TStringNativeUIntEvent mReceivedMessageEvent;
    TPipeMessageTooLargeEvent mTooLargeEvent;
    TPipeClientServerExceptionEvent mExceptionEvent;
    TPipeClientServerLogEvent mLogEvent;
    std::mutex mCheckSenderMutex;
    TPipeSenderCheck mCheckSender;
};

// The checked writer.
class TPipeClient {
public:
    // Writes aData as one message to the socket at aPath and returns the bytes written (0 for a failed
    // or short write). aPolicy judges the server before anything is written. Throws EPipeError with the
    // fixed texts on every refusal.
    static qint64 WriteDataCheckCertCompany(const QString& aPath, const QString& aData,
                                            const IPipePartnerPolicy& aPolicy,
                                            QStringConverter::Encoding aEncoding = QStringConverter::Utf16LE);
    static void ClearPipeClientProcessServicePaths();
    // The cached path of a process, keyed by its id and start time; empty when none is cached.
    static QString CachedProcessServicePath(qint64 aProcessId);
};

// The tool's own server together with writing to the other side, as plain events and error texts.
class TPipeClientServer : public QObject {
    Q_OBJECT
public:
    // aPartnerPolicy judges every server written to; it is required (std::invalid_argument without
    // one). A server that cannot be made leaves the object without one (HasServer() is false). It
    // refuses an incoming message longer than aMessageSizeLimit bytes.
    TPipeClientServer(const QString& aServerPipe, std::shared_ptr<const IPipePartnerPolicy> aPartnerPolicy,
                      QStringConverter::Encoding aEncoding = QStringConverter::Utf16LE,
                      const TPipeServerLimits& aLimits = {}, QObject* aParent = nullptr);
    ~TPipeClientServer() override;

    // Empty on success; "empty message", "Bytes sent failed" or "Pipe error: " and the reason.
    QString PostMessageCheckCertCompany(const QString& aToPipe, const QString& aMessage);
    void ClearProcessServicePaths();
    uint32_t BytesSent() const { return mBytesSent; }
    bool HasServer() const { return mPipeServer != nullptr; }

    void SetOnException(TPipeClientServerExceptionEvent aEvent) { mExceptionEvent = std::move(aEvent); }
    void SetOnLog(TPipeClientServerLogEvent aEvent) { mLogEvent = std::move(aEvent); }
    void SetOnReceivedData(TPipeClientServerReceivedDataEvent aEvent) {
        mReceivedDataEvent = std::move(aEvent);
    }
    // A message of the partner refused for its size: what it said is lost, so whoever waits for it
    // learns that it will not come. Its sender passed the same partner check as a message that is read.
    void SetOnMessageTooLarge(TPipeClientServerNotifyEvent aEvent) { mTooLargeEvent = std::move(aEvent); }
    qint64 MessageSizeLimit() const { return mMessageSizeLimit; }
    // Raised on the server thread when a writer connects, before anything of it is read or answered,
    // so the sender is judged while it is there (a writer may end as soon as it has written); it must
    // be safe to call from that thread. Unassigned means every incoming message is refused. Setting it
    // waits for a check under way.
    void SetOnVerifyPipeServerPartner(TPipeClientServerVerifyPipePartnerEvent aEvent) {
        std::lock_guard lock(mVerifyMutex);
        mVerifyPipeServerPartnerEvent = std::move(aEvent);
    }

protected:
    void FireException(const QString& aException);
    void FireLog(const QString& aLogLine);
    void FireReceivedData(const QString& aMessage);
    bool FireVerifyPipeServerPartnerEvent(quintptr aProcessId);

private:
    void PipeServerReceivedData(const QString& aText, quintptr aProcessId);
    void PipeServerMessageTooLarge(quintptr aProcessId);

    std::shared_ptr<const IPipePartnerPolicy> mPartnerPolicy;
    QStringConverter::Encoding mEncoding;
    qint64 mMessageSizeLimit;
    uint32_t mBytesSent = 0;
    std::unique_ptr<TPipeServer> mPipeServer;
    TPipeClientServerExceptionEvent mExceptionEvent;
    TPipeClientServerLogEvent mLogEvent;
    TPipeClientServerReceivedDataEvent mReceivedDataEvent;
    TPipeClientServerNotifyEvent mTooLargeEvent;
    std::mutex mVerifyMutex;
    TPipeClientServerVerifyPipePartnerEvent mVerifyPipeServerPartnerEvent;
};
