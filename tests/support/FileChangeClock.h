#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Waits until the clock that stamps file changes has moved past aPath's last change. A signature
// verdict is kept only for a file last changed before its check began, so a test that counts the
// checks a kept verdict saves waits for this first (at most one tick of that clock, a few ms).
// False when the file cannot be read.
inline bool WaitUntilClockPassesLastChangeOf(const QString& aPath) {
    struct stat st {};
    if (::stat(QFile::encodeName(aPath).constData(), &st) != 0)
        return false;
    for (timespec now{};;) {
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > st.st_ctim.tv_sec ||
            (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
            return true;
        std::this_thread::yield();
    }
}

inline timespec CoarseClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

inline bool SameTime(const timespec& aFirst, const timespec& aSecond) {
    return aFirst.tv_sec == aSecond.tv_sec && aFirst.tv_nsec == aSecond.tv_nsec;
}

// Returns at the start of a tick of the clock that stamps file changes, so that what follows has the
// whole tick.
inline timespec WaitForAFreshTick() {
    const timespec start = CoarseClockNow();
    for (;;) {
        const timespec now = CoarseClockNow();
        if (!SameTime(now, start))
            return now;
        std::this_thread::yield();
    }
}

// Whether the file system of aFd stamps two changes within one tick of that clock with the same change
// time, as every file system of Debian 12's kernel does. Newer kernels give a file whose change time
// was looked at (fstat) a finer stamp at its next change on most file systems. Changes one byte at
// aOffset (and puts it back).
inline bool ChangesWithinATickShareTheirTime(int aFd, off_t aOffset = 0) {
    char byte = 0;
    if (::pread(aFd, &byte, 1, aOffset) != 1)
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const timespec tick = WaitForAFreshTick();
        struct stat first {};
        struct stat second {};
        const bool done = ::pwrite(aFd, &byte, 1, aOffset) == 1 && ::fstat(aFd, &first) == 0 &&
                          ::pwrite(aFd, &byte, 1, aOffset) == 1 && ::fstat(aFd, &second) == 0;
        if (!done)
            return false;
        if (SameTime(CoarseClockNow(), tick))
            return SameTime(first.st_ctim, second.st_ctim);
    }
    return false;
}

namespace FileChangeClockDetail {

// One byte and room for one descriptor, as sent and received over a socket.
struct TDescriptorMessage {
    char mData = 0;
    iovec mPart{&mData, 1};
    alignas(cmsghdr) char mControl[CMSG_SPACE(sizeof(int))] = {};
    msghdr mMessage{};

    TDescriptorMessage() {
        mMessage.msg_iov = &mPart;
        mMessage.msg_iovlen = 1;
        mMessage.msg_control = mControl;
        mMessage.msg_controllen = sizeof mControl;
    }
    TDescriptorMessage(const TDescriptorMessage&) = delete;
    TDescriptorMessage& operator=(const TDescriptorMessage&) = delete;
};

// Mounts ramfs (which stamps by the tick on every kernel) in a user and mount namespace of a child
// process of its own, makes aName in it and hands its descriptor back through aSocket. Only calls that
// may follow fork() in a process with threads.
[[noreturn]] inline void MakeInRamfs(int aSocket, const char* aFolder, const char* aName, const char* aUidMap,
                                     const char* aGidMap) {
    const auto writeFile = [](const char* aPath, const char* aText) {
        const int fd = ::open(aPath, O_WRONLY | O_CLOEXEC);
        const bool written =
            fd >= 0 && ::write(fd, aText, ::strlen(aText)) == static_cast<ssize_t>(::strlen(aText));
        if (fd >= 0)
            ::close(fd);
        return written;
    };
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", aUidMap) || !writeFile("/proc/self/gid_map", aGidMap) ||
        ::mount("none", aFolder, "ramfs", 0, nullptr) != 0 || ::chdir(aFolder) != 0)
        ::_exit(1);
    const int fd = ::open(aName, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        ::_exit(2);
    TDescriptorMessage message;
    cmsghdr* header = CMSG_FIRSTHDR(&message.mMessage);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    ::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    ::_exit(::sendmsg(aSocket, &message.mMessage, 0) == 1 ? 0 : 3);
}

} // namespace FileChangeClockDetail

// An open file (read and write) holding aContent whose file system stamps two changes within one tick
// with the same change time: a new file in aFolder when its file system does so, else a file on a ramfs
// that a child process mounts over aFolder in a namespace of its own (the descriptor outlives it).
// -1, with the reason in aWhyNot, when neither can be had.
inline int OpenFileStampedByTheTick(const QString& aFolder, const QByteArray& aContent, QString* aWhyNot) {
    const auto filled = [&](int aFd) {
        return ::pwrite(aFd, aContent.constData(), static_cast<size_t>(aContent.size()), 0) ==
               aContent.size();
    };
    const QByteArray folder = QFile::encodeName(aFolder);
    const QByteArray plain = folder + "/stamped-by-the-tick";
    int fd = ::open(plain.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0 && filled(fd) && ChangesWithinATickShareTheirTime(fd))
        return fd;
    if (fd >= 0)
        ::close(fd);
    ::unlink(plain.constData());

    const QByteArray uidMap = "0 " + QByteArray::number(::getuid()) + " 1";
    const QByteArray gidMap = "0 " + QByteArray::number(::getgid()) + " 1";
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        *aWhyNot = QStringLiteral("socketpair: ") + QString::fromLocal8Bit(::strerror(errno));
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0)
        FileChangeClockDetail::MakeInRamfs(sockets[1], folder.constData(), "stamped-by-the-tick",
                                           uidMap.constData(), gidMap.constData());
    ::close(sockets[1]);
    fd = -1;
    if (child > 0) {
        FileChangeClockDetail::TDescriptorMessage message;
        if (::recvmsg(sockets[0], &message.mMessage, MSG_CMSG_CLOEXEC) == 1) {
            if (const cmsghdr* header = CMSG_FIRSTHDR(&message.mMessage);
                header && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
                ::memcpy(&fd, CMSG_DATA(header), sizeof(int));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (fd < 0)
            *aWhyNot =
                QStringLiteral("the file system of %1 gives finer stamps, and no ramfs could be mounted in a "
                               "user namespace (child's exit status %2)")
                    .arg(aFolder)
                    .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    } else {
        *aWhyNot = QStringLiteral("fork: ") + QString::fromLocal8Bit(::strerror(errno));
    }
    ::close(sockets[0]);
    if (fd >= 0 && !(filled(fd) && ChangesWithinATickShareTheirTime(fd))) {
        ::close(fd);
        fd = -1;
        *aWhyNot = QStringLiteral("changes on ramfs within one tick got different change times");
    }
    return fd;
}
