// The local socket's message framing: one message per connection, read to its end whatever pieces it
// arrives in, and decoded once. A real server on a socket in the scratch folder gets each input as a
// message sent in pieces the input chooses; the message it hands over is exactly the bytes decoded,
// and a message without one whole character is reported, never handed over.
#include "FuzzSupport.h"

#include "pipes/unit_PipeLib2019.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct TServerSide {
    std::unique_ptr<TPipeServer> mServer;
    QStringList mReceived;
    int mExceptions = 0;
};

TServerSide& Server() {
    static TServerSide side = [] {
        TServerSide made;
        made.mServer = std::make_unique<TPipeServer>(FuzzScratchFolder() + QStringLiteral("/sockets/fuzz"));
        return made;
    }();
    static bool wired = false;
    if (!wired) {
        wired = true;
        side.mServer->SetOnReceivedData(
            [](QObject*, const QString& aText, quintptr) { Server().mReceived << aText; });
        side.mServer->SetOnException([](QObject*, const QString&) { ++Server().mExceptions; });
    }
    return side;
}

int Connect(const QString& aPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = aPath.toLocal8Bit();
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        FuzzFinding("cannot connect to the server", aPath);
    return fd;
}

void SendAll(int aFd, const char* aData, size_t aSize) {
    while (aSize > 0) {
        const ssize_t n = ::send(aFd, aData, aSize, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue; // libFuzzer's time-out alarm
        if (n <= 0)
            FuzzFinding("the server stopped reading mid-message");
        aData += n;
        aSize -= static_cast<size_t>(n);
    }
}

// Returns once the peer has read every byte sent on aFd (the socket's send queue is empty).
void WaitUntilRead(int aFd) {
    for (;;) {
        int pending = 0;
        if (::ioctl(aFd, SIOCOUTQ, &pending) != 0)
            FuzzFinding("the socket's send queue cannot be read");
        if (pending == 0)
            return;
        ::poll(nullptr, 0, 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    TServerSide& side = Server();
    side.mReceived.clear();
    side.mExceptions = 0;

    FuzzedDataProvider provider(aData, aSize);
    const int pieces = provider.ConsumeIntegralInRange<int>(1, 8);
    std::vector<std::string> message;
    for (int i = 0; i < pieces - 1; ++i)
        message.push_back(provider.ConsumeRandomLengthString(aSize));
    message.push_back(provider.ConsumeRemainingBytesAsString());
    QByteArray bytes;
    for (const std::string& piece : message)
        bytes.append(piece.data(), static_cast<qsizetype>(piece.size()));

    const int fd = Connect(side.mServer->PipePath());
    for (const std::string& piece : message) {
        SendAll(fd, piece.data(), piece.size());
        // The next piece leaves only once the server has read this one, so that they arrive as
        // separate reads whatever the scheduler does.
        if (pieces > 1)
            WaitUntilRead(fd);
    }
    ::shutdown(fd, SHUT_WR);
    // The acknowledgement comes after the message was handed on; a refused message gets none.
    char acknowledgement[4] = {};
    qsizetype got = 0;
    while (got < 4) {
        const ssize_t n = ::recv(fd, acknowledgement + got, static_cast<size_t>(4 - got), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);

    // Decoded as a whole: a unit cut off at the end of the message is one replacement character, and
    // a message too short for one character is refused like an empty one.
    QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    const QString expected = decoder.decode(bytes);
    const bool handedOver = !expected.isEmpty();
    if (handedOver && (got != 4 || acknowledgement[0] != 1))
        FuzzFinding("a whole message was not acknowledged");
    if (!handedOver && got != 0)
        FuzzFinding("a refused message was acknowledged");
    while (handedOver ? side.mReceived.isEmpty() : side.mExceptions == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    if (!handedOver) {
        if (!side.mReceived.isEmpty())
            FuzzFinding("an empty connection was handed over as a message");
        return 0;
    }
    if (side.mReceived.size() != 1 || side.mReceived.first() != expected)
        FuzzFinding("the message handed over differs from the bytes sent");
    return 0;
}
