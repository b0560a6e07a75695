#include "Unit_BackgroundWork.h"

#include "logging/Unit_LogCategories.h"

#include <QDebug>

#include <condition_variable>
#include <mutex>
#include <thread>

struct TBackgroundTask::TState {
    std::mutex mMutex;
    std::condition_variable mEnded;
    bool mFinished = false;
};

namespace {

// The pieces still running. Their threads are detached: a finished piece leaves nothing behind, so
// a program that makes many requests over a day does not collect threads until it ends.
struct TRunningPieces {
    std::mutex mMutex;
    std::condition_variable mNoneRunning;
    int mRunning = 0;

    void WaitForAll() {
        std::unique_lock lock(mMutex);
        mNoneRunning.wait(lock, [this] { return mRunning == 0; });
    }
    ~TRunningPieces() { WaitForAll(); }
};

TRunningPieces& Running() {
    static TRunningPieces sRunning;
    return sRunning;
}

} // namespace

void TBackgroundTask::Wait() const {
    if (!mState)
        return;
    std::unique_lock lock(mState->mMutex);
    mState->mEnded.wait(lock, [this] { return mState->mFinished; });
}

bool TBackgroundTask::Finished() const {
    if (!mState)
        return true;
    std::lock_guard lock(mState->mMutex);
    return mState->mFinished;
}

void LogBackgroundFailure(const char* aWhat, const std::exception* aError) {
    if (aError)
        qCWarning(lcVoxThreads).noquote() << aWhat << "failed:" << aError->what();
    else
        qCWarning(lcVoxThreads).noquote() << aWhat << "failed";
}

TBackgroundTask StartInBackground(const char* aWhat, std::function<void()> aWork) {
    TBackgroundTask task;
    task.mState = std::make_shared<TBackgroundTask::TState>();
    TRunningPieces& running = Running();
    {
        std::lock_guard lock(running.mMutex);
        ++running.mRunning;
    }
    auto piece = [aWhat, work = std::move(aWork), state = task.mState, &running]() mutable {
        try {
            work();
        } catch (const std::exception& aError) {
            LogBackgroundFailure(aWhat, &aError);
        } catch (...) {
            LogBackgroundFailure(aWhat, nullptr);
        }
        // What the work holds goes before anyone is told it has ended: a waiter may then destroy
        // what it refers to.
        work = nullptr;
        {
            std::lock_guard lock(state->mMutex);
            state->mFinished = true;
        }
        state->mEnded.notify_all();
        state.reset();
        std::lock_guard lock(running.mMutex);
        --running.mRunning;
        running.mNoneRunning.notify_all();
    };
    try {
        std::thread(std::move(piece)).detach();
    } catch (...) {
        // No thread to be had: nothing runs, and nothing is left for the end of the program to wait for.
        std::lock_guard lock(running.mMutex);
        --running.mRunning;
        throw;
    }
    return task;
}

void WaitForBackgroundWork() {
    Running().WaitForAll();
}
