#pragma once

#include <QFile>
#include <QString>

#include <ctime>
#include <sys/stat.h>
#include <thread>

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
