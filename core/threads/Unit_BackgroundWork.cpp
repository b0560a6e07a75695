#include "Unit_BackgroundStart.h"

#include <QDebug>

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct TBackgroundThreads {
    std::mutex mMutex;
    std::vector<std::thread> mThreads;
    void JoinAll() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mMutex);
            threads.swap(mThreads);
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    ~TBackgroundThreads() { JoinAll(); }
};

TBackgroundThreads& Threads() {
    static TBackgroundThreads sThreads;
    return sThreads;
}

} // namespace

void StartInBackground(const char* aWhat, std::function<void()> aWork) {
    TBackgroundThreads& threads = Threads();
    std::lock_guard lock(threads.mMutex);
    threads.mThreads.emplace_back([aWhat, work = std::move(aWork)] {
        try {
            work();
        } catch (const std::exception& aError) {
            qWarning().noquote() << aWhat << "failed:" << aError.what();
        } catch (...) {
            qWarning().noquote() << aWhat << "failed";
        }
    });
}

void WaitForBackgroundWork() {
    Threads().JoinAll();
}
