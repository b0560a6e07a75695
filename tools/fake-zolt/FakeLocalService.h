#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

// A stand-in for the local synchronisation service on a local socket: it serves its socket the way the
// service does (read to end of file, answer 01 00 00 00, close), records every message with the peer's
// credentials, deciphers it when it has the session key, answers scripted messages by writing to the
// tool's socket, and can write to the tool's socket in the ways a misbehaving peer would.
class TFakeLocalService {
public:
    struct TReceived {
        QByteArray Bytes;   // exactly what arrived
        QString Text;       // decoded as UTF-16LE
        QString Deciphered; // with the session key; empty when there is none or it does not fit
        pid_t Pid = 0;
        uid_t Uid = 0;
    };
    struct TScriptedAnswer {
        QString Contains; // matched against the deciphered text, else the plain text
        QString Answer;   // written as is to the tool's socket
    };

    explicit TFakeLocalService(const QString& aSocketPath);
    ~TFakeLocalService();
    TFakeLocalService(const TFakeLocalService&) = delete;
    TFakeLocalService& operator=(const TFakeLocalService&) = delete;

    // Listens (the socket's folder is created 0700 when missing) and serves on its own thread.
    bool Start(QString* aError = nullptr);
    void Stop();
    const QString& SocketPath() const { return mSocketPath; }

    void SetSessionKey(const QByteArray& aKey);
    void SetToolSocketPath(const QString& aPath);
    void AddScriptedAnswer(const TScriptedAnswer& aAnswer);
    // Called on the service's thread for every message.
    void SetOnMessage(std::function<void(const TReceived&)> aHandler);

    std::vector<TReceived> Received() const;
    bool WaitForMessages(size_t aCount, int aTimeoutMs) const;
    void ClearReceived();

    // Writing to a socket, as a peer would.
    enum class TWriteMode {
        Normal,          // connect, send everything, shut down the sending side
        ConnectAndClose, // connect and close without sending
        Slow,            // send in small pieces with pauses
    };
    struct TWriteResult {
        bool Connected = false;
        int Error = 0;     // errno of the connect or send, 0 when none
        QByteArray Answer; // what the server answered, when asked to read it
    };
    static TWriteResult Write(const QString& aPath, const QByteArray& aBytes,
                              TWriteMode aMode = TWriteMode::Normal, bool aReadAnswer = true);
    static QByteArray Utf16Le(const QString& aText);
    // A JSON text of about aBytes bytes in UTF-16LE; with aSplitSurrogate a non-BMP character sits
    // across the 524,288-byte mark.
    static QString LargeMessage(qsizetype aBytes, bool aSplitSurrogate);

private:
    void Serve();
    void HandleConnection(int aConnection);

    QString mSocketPath;
    int mListenSocket = -1;
    int mWakeEvent = -1;
    std::thread mThread;
    std::atomic<bool> mStopping{false};

    mutable std::mutex mMutex;
    mutable std::condition_variable mReceivedCondition;
    std::vector<TReceived> mReceived;
    QByteArray mSessionKey;
    QString mToolSocketPath;
    std::vector<TScriptedAnswer> mAnswers;
    std::function<void(const TReceived&)> mOnMessage;
};
