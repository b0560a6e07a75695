#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// Serves the event loop until aCondition holds; false after aTimeoutMs. For answers that arrive as
// posted events or queued calls (worker threads, fakes on loopback), never a fixed sleep.
inline bool WaitUntil(const std::function<bool()>& aCondition, int aTimeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!aCondition()) {
        if (timer.elapsed() > aTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
