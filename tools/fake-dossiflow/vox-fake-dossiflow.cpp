// A stand-in for the exporter the Outlook address-book type needs, as the tool sees it: one instance per
// user, found through its socket, ended by the line "quit" from a peer of the same user.
//
//   vox-fake-dossiflow --socket PATH --log FILE
//
// Appends "started" to FILE when it starts, "duplicate" when another instance already serves PATH (and
// then ends), and "quit" when it is asked to end.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string gLog;

void Note(const char* aLine) {
    if (FILE* file = std::fopen(gLog.c_str(), "a")) {
        std::fprintf(file, "%s\n", aLine);
        std::fclose(file);
    }
}

bool Fill(const std::string& aPath, sockaddr_un& aAddress) {
    std::memset(&aAddress, 0, sizeof(aAddress));
    aAddress.sun_family = AF_UNIX;
    if (aPath.empty() || aPath.size() >= sizeof(aAddress.sun_path))
        return false;
    std::memcpy(aAddress.sun_path, aPath.data(), aPath.size());
    return true;
}

bool SomebodyListens(const sockaddr_un& aAddress) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool listens =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&aAddress), sizeof(aAddress)) == 0;
    if (fd >= 0)
        ::close(fd);
    return listens;
}

bool SameUser(int aFd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(aFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

// The first line a peer sends, read for at most two seconds.
std::string ReadLine(int aFd) {
    std::string line;
    char buffer[64];
    pollfd wait{aFd, POLLIN, 0};
    while (line.size() < 64 && ::poll(&wait, 1, 2000) > 0) {
        const ssize_t got = ::read(aFd, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        line.append(buffer, static_cast<size_t>(got));
        if (line.find('\n') != std::string::npos)
            break;
    }
    return line.substr(0, line.find('\n'));
}

} // namespace

int main(int aCount, char** aArguments) {
    std::string socketPath;
    for (int i = 1; i + 1 < aCount; i += 2) {
        if (std::strcmp(aArguments[i], "--socket") == 0)
            socketPath = aArguments[i + 1];
        else if (std::strcmp(aArguments[i], "--log") == 0)
            gLog = aArguments[i + 1];
    }
    sockaddr_un address{};
    if (gLog.empty() || !Fill(socketPath, address)) {
        std::fprintf(stderr, "usage: vox-fake-dossiflow --socket PATH --log FILE\n");
        return 2;
    }
    Note("started");
    if (SomebodyListens(address)) {
        Note("duplicate");
        return 0;
    }
    ::unlink(address.sun_path);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 8) != 0) {
        std::perror("vox-fake-dossiflow");
        return 1;
    }
    Note("listening");
    for (;;) {
        const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        const bool quit = SameUser(peer) && ReadLine(peer) == "quit";
        ::close(peer);
        if (quit) {
            ::unlink(address.sun_path);
            Note("quit");
            return 0;
        }
    }
}
