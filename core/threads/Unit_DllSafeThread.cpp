/*
 * Implements the thread class declared in Unit_DllSafeThread.h. A thread object gets its
 * operating-system thread only at Start, or through AfterConstruction; that thread runs
 * ThreadProc, which calls Execute and then DoTerminate, marks the object finished under the
 * process-wide monitor and wakes every waiter. Calls bound for the main thread become shared
 * records in one queue. Synchronize waits on its record's condition and Queue does not, and the
 * main thread runs the records in ProcessDllSafeThreadSyncQueue, reached from WaitFor and from the
 * Qt wake hook. Priorities are stored as Windows values and applied as nice values through two
 * parallel tables.
 */
#include "threads/Unit_DllSafeThread.h"

#include "logging/Unit_LogCategories.h"
#include "threads/Unit_HandOver.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace {

// Captured by the module's start-up code, which runs on the main thread before main().
const std::thread::id gMainThreadId = std::this_thread::get_id();

// One call for the main thread, shared by the queue and, for Synchronize, the waiting thread.
// mWaiting separates Synchronize from Queue; mDone and mSynchronizeException are written by the
// main thread under gSyncMutex and read by the waiter once its wait ends.
struct TSynchronizeRecord {
    TDllSafeThread* mThread = nullptr;
    TThreadMethod mMethod;
    const void* mTag = nullptr;
    bool mWaiting = false;
    bool mDone = false;
    std::exception_ptr mSynchronizeException;
    std::condition_variable mDoneCondition;
};

// The process-wide monitor, the call queue and the wake-up event (a manual-reset flag with its
// condition). Thread ends signal the same event, so a waiting main thread looks again. The monitor and
// the condition live as long as the process: a thread that frees itself may still be signalling while
// the program exits.
std::mutex& gSyncMutex = *new std::mutex;
std::condition_variable& gWakeCondition = *new std::condition_variable;
// A manual-reset flag: set by every queued call and every thread end, cleared only by
// ProcessDllSafeThreadSyncQueue, so a wake that arrives before anyone waits is not lost.
bool gWakeSet = false;
std::deque<std::shared_ptr<TSynchronizeRecord>> gSyncQueue;
TDllSafeThreadWakeMainThreadHook gWakeMainThreadHook;

// Set by ThreadProc for threads this class started, and lazily by CurrentThread for any other
// thread.
thread_local TDllSafeThread* tCurrentThread = nullptr;

// Declared after the monitor, so destroyed before it at exit.
std::mutex gExternalThreadsMutex;
// Owns the wrappers CurrentThread makes for foreign threads; nothing removes them, so they live
// until the program exits.
std::vector<std::unique_ptr<TExternalThread>> gExternalThreads;

int64_t OsThreadId() {
    return static_cast<int64_t>(::gettid());
}

// Both tables are indexed by the enum's order, tpIdle to tpTimeCritical. For example, tpLower is
// index 2, which gives Windows value -1 and nice value 5.
constexpr int kPriorityValues[] = {-15, -2, -1, 0, 1, 2, 15};
constexpr int kNiceValues[] = {19, 10, 5, 0, -5, -10, -20};

void ApplyPriorityToThread(int64_t aThreadId, TDllSafeThreadPriority aPriority) {
    // mThreadId stays 0 until ThreadProc records it; ThreadProc then applies the stored level
    // itself, so skipping here loses nothing.
    if (aThreadId == 0)
        return;
    const auto tid = static_cast<pid_t>(aThreadId);
    sched_param param{};
    // Failures are expected without CAP_SYS_NICE; the stored level is what reads back.
    if (aPriority == tpIdle) {
        (void)::sched_setscheduler(tid, SCHED_IDLE, &param);
        return;
    }
    // A thread under SCHED_IDLE is first moved back to SCHED_OTHER, since the nice value is meant
    // to act under that policy.
    if (::sched_getscheduler(tid) == SCHED_IDLE)
        (void)::sched_setscheduler(tid, SCHED_OTHER, &param);
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), DllSafeThreadPriorityNiceValue(aPriority));
}

// Called with gSyncMutex held. The hook is copied while the lock is held, so a concurrent
// replacement cannot destroy it mid-call, and it runs unlocked so it may take the lock itself.
void WakeMainThread(TDllSafeThread* aThread, std::unique_lock<std::mutex>& aLock) {
    gWakeSet = true;
    gWakeCondition.notify_all();
    TDllSafeThreadWakeMainThreadHook hook = gWakeMainThreadHook;
    if (hook) {
        aLock.unlock();
        hook(aThread);
        aLock.lock();
    }
}

void RunOnMainThread(TDllSafeThread* aThread, const TThreadMethod& aMethod, bool aWait, const void* aTag) {
    // On the main thread the method runs at once and its exception propagates directly; queueing
    // it and waiting would deadlock.
    if (TDllSafeThread::IsMainThread()) {
        aMethod();
        return;
    }
    auto record = std::make_shared<TSynchronizeRecord>();
    record->mThread = aThread;
    record->mMethod = aMethod;
    record->mTag = aTag;
    record->mWaiting = aWait;
    std::unique_lock lock(gSyncMutex);
    gSyncQueue.push_back(record);
    WakeMainThread(aThread, lock);
    if (!aWait)
        return;
    // The wait releases gSyncMutex, which lets the main thread take the record and mark it done.
    record->mDoneCondition.wait(lock, [&] { return record->mDone; });
    lock.unlock();
    if (record->mSynchronizeException)
        std::rethrow_exception(record->mSynchronizeException);
}

} // namespace

EDllSafeThread::EDllSafeThread(const QString& aMessage)
    : std::runtime_error(aMessage.toStdString()) {}

int DllSafeThreadPriorityValue(TDllSafeThreadPriority aPriority) {
    return kPriorityValues[static_cast<int>(aPriority)];
}

TDllSafeThreadPriority DllSafeThreadPriorityFromValue(int aValue) {
    for (int i = 0; i < 7; ++i)
        if (kPriorityValues[i] == aValue)
            return static_cast<TDllSafeThreadPriority>(i);
    return tpNormal;
}

int DllSafeThreadPriorityNiceValue(TDllSafeThreadPriority aPriority) {
    return kNiceValues[static_cast<int>(aPriority)];
}

// mCreateSuspended always starts true because Start demands it; aCreateSuspended decides only
// whether AfterConstruction calls Start.
TDllSafeThread::TDllSafeThread(bool aCreateSuspended)
    : mCreateSuspended(true) {
    // The operating-system thread is made at Start (or in AfterConstruction for a thread not created
    // suspended): a thread may not run Execute before its derived part is constructed.
    mPriority = DllSafeThreadPriorityValue(tpNormal);
    mStartAfterConstruction = !aCreateSuspended;
}

TDllSafeThread::TDllSafeThread(TExternalTag)
    : mExternalThread(true) {
    // Describes the calling thread, the one constructing the wrapper; mStarted marks it as already
    // running.
    mHandle = ::pthread_self();
    mThreadId = OsThreadId();
    mStarted = true;
}

TDllSafeThread::~TDllSafeThread() {
    Destroy();
}

void TDllSafeThread::AfterConstruction() {
    if (mStartAfterConstruction) {
        mStartAfterConstruction = false;
        Start();
    }
}

void TDllSafeThread::CreateOsThread() {
    mStarted = true;
    // Read before the thread exists: a self-freeing thread may delete this object as soon as it
    // runs.
    const bool freeOnTerminate = mFreeOnTerminate;
    try {
        std::thread thread([this] { ThreadProc(); });
        // A thread that frees itself may be gone once it runs; nothing of it is touched after this.
        if (!freeOnTerminate)
            mHandle = thread.native_handle();
        thread.detach();
    } catch (const std::system_error& error) {
        mStarted = false;
        throw EDllSafeThread(
            QStringLiteral("Thread creation error: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

void TDllSafeThread::Start() {
    // Start is allowed once, on a never started, unfinished thread that this class created.
    if (!mCreateSuspended || mStarted || mFinished || mExternalThread)
        throw EDllSafeThread(QStringLiteral("Cannot call Start on a running or suspended thread"));
    mCreateSuspended = false;
    CreateOsThread();
}

void TDllSafeThread::Terminate() {
    if (mExternalThread)
        throw EDllSafeThread(QStringLiteral("Cannot terminate an externally created thread"));
    // Only a flag: Execute must poll Terminated to stop.
    mTerminated = true;
}

int32_t TDllSafeThread::WaitFor() {
    if (mExternalThread)
        throw EDllSafeThread(QStringLiteral("Cannot wait for an externally created thread"));
    if (IsMainThread()) {
        // Waits up to a second at a time for the thread's end or any wake, then serves the queue.
        // A thread that calls Synchronize while being waited for is therefore served instead of
        // deadlocking.
        while (!mFinished) {
            {
                std::unique_lock lock(gSyncMutex);
                gWakeCondition.wait_for(lock, std::chrono::milliseconds(1000),
                                        [&] { return mFinished.load() || gWakeSet; });
            }
            ProcessDllSafeThreadSyncQueue();
        }
    } else {
        // Other threads only wait for the end and never serve the queue.
        std::unique_lock lock(gSyncMutex);
        gWakeCondition.wait(lock, [&] { return mFinished.load(); });
    }
    return mReturnValue;
}

void TDllSafeThread::Destroy() {
    if (mDestroyed)
        return;
    // mDestroyed makes Destroy run once, whether it is reached from Free, from the destructor or
    // from both.
    mDestroyed = true;
    if (!mExternalThread && !mFinished) {
        {
            std::lock_guard lock(gSyncMutex);
            // Set under the same lock under which ThreadProc decides whether to delete itself, so
            // the owner and the thread never both delete the object.
            mDestroying = true; // the owner frees the object now, not the thread
        }
        mTerminated = true;
        // A never started thread still gets its OS thread, so that DoTerminate and the finished
        // signal happen as for any other thread.
        if (!mStarted) {
            // Run the thread procedure with Terminated set, so it skips Execute but still ends
            // through DoTerminate.
            mCreateSuspended = false;
            CreateOsThread();
        }
        // Destroy runs from destructors: a failing queued call served meanwhile must not escape.
        while (true) {
            try {
                WaitFor();
                break;
            } catch (const std::exception& error) {
                qCWarning(lcVoxThreads, "Main-thread call failed while a thread ended: %s", error.what());
            } catch (...) {
                qCWarning(lcVoxThreads, "Main-thread call failed while a thread ended");
            }
        }
    }
    // Drops this thread's pending Queue calls, which would otherwise run after the object is gone.
    RemoveQueuedEvents(this);
}

void TDllSafeThread::Free() {
    Destroy();
    delete this;
}

void TDllSafeThread::ThreadProc() {
    tCurrentThread = this;
    mThreadId = OsThreadId();
    // The default level needs no system call.
    if (mPriority != DllSafeThreadPriorityValue(tpNormal))
        ApplyPriorityToThread(mThreadId, Priority());
    if (!mTerminated) {
        try {
            Execute();
        } catch (...) {
            // The exception is kept in mFatalException rather than lost, and DoTerminate still
            // runs.
            mFatalException = std::current_exception();
        }
    }
    try {
        DoTerminate();
    } catch (...) {
        // A DoTerminate failure is kept only when Execute did not already fail.
        if (!mFatalException)
            mFatalException = std::current_exception();
    }
    bool freeOnTerminate = false;
    {
        std::lock_guard lock(gSyncMutex);
        // The decision is taken together with mFinished under the monitor, so it is exact against
        // Destroy setting mDestroying.
        freeOnTerminate = mFreeOnTerminate && !mDestroying;
        mFinished = true;
        gWakeSet = true;
        gWakeCondition.notify_all();
    }
    // From here on the owner may free the object: nothing of it is touched unless the thread owns it.
    tCurrentThread = nullptr;
    if (freeOnTerminate) {
        mDestroyed = true;
        RemoveQueuedEvents(this);
        delete this;
    }
}

// OnTerminate runs on the main thread through Synchronize; the thread stays alive until it
// returns.
void TDllSafeThread::DoTerminate() {
    if (mOnTerminate)
        Synchronize([this] { mOnTerminate(this); });
}

TDllSafeThreadPriority TDllSafeThread::Priority() const {
    return DllSafeThreadPriorityFromValue(mPriority);
}

void TDllSafeThread::SetPriority(TDllSafeThreadPriority aPriority) {
    mPriority = DllSafeThreadPriorityValue(aPriority);
    // Applied only while the OS thread exists; otherwise ThreadProc applies the stored value when
    // it begins.
    if (mStarted && !mFinished)
        ApplyPriorityToThread(mThreadId, aPriority);
}

void TDllSafeThread::Synchronize(const TThreadMethod& aMethod) {
    RunOnMainThread(this, aMethod, true, nullptr);
}

void TDllSafeThread::Synchronize(TDllSafeThread* aThread, const TThreadMethod& aMethod) {
    RunOnMainThread(aThread, aMethod, true, nullptr);
}

void TDllSafeThread::Queue(const TThreadMethod& aMethod, const void* aTag) {
    RunOnMainThread(this, aMethod, false, aTag);
}

void TDllSafeThread::Queue(TDllSafeThread* aThread, const TThreadMethod& aMethod, const void* aTag) {
    RunOnMainThread(aThread, aMethod, false, aTag);
}

void TDllSafeThread::RemoveQueuedEvents(TDllSafeThread* aThread) {
    std::lock_guard lock(gSyncMutex);
    // Waited records stay, because their caller blocks until mDone is set and would otherwise wait
    // forever.
    std::erase_if(gSyncQueue,
                  [&](const auto& aRecord) { return !aRecord->mWaiting && aRecord->mThread == aThread; });
}

void TDllSafeThread::RemoveQueuedEvents(const void* aTag) {
    // Calls queued with no tag are never removed by tag.
    if (!aTag)
        return;
    std::lock_guard lock(gSyncMutex);
    std::erase_if(gSyncQueue,
                  [&](const auto& aRecord) { return !aRecord->mWaiting && aRecord->mTag == aTag; });
}

bool TDllSafeThread::CheckTerminated() {
    // On a thread this class did not create, CurrentThread returns a wrapper, so these calls throw
    // instead of acting.
    TDllSafeThread* current = CurrentThread();
    if (current->mExternalThread)
        throw EDllSafeThreadExternalException(
            QStringLiteral("Cannot call CheckTerminated on an externally created thread"));
    return current->Terminated();
}

void TDllSafeThread::SetReturnValue(int32_t aValue) {
    TDllSafeThread* current = CurrentThread();
    if (current->mExternalThread)
        throw EDllSafeThreadExternalException(
            QStringLiteral("Cannot call SetReturnValue on an externally create thread"));
    current->mReturnValue = aValue;
}

TDllSafeThread* TDllSafeThread::CreateAnonymousThread(std::function<void()> aProc) {
    return new TAnonymousThread(std::move(aProc));
}

void TDllSafeThread::Sleep(uint32_t aMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(aMilliseconds));
}

void TDllSafeThread::NameThreadForDebugging(const QString& aName, pthread_t aThread) {
    // The kernel keeps 15 bytes; cut at a character boundary.
    QByteArray name;
    // Whole characters are added while they fit. For example, with 14 bytes already kept, a
    // character of two UTF-8 bytes would reach 16, so the name ends at 14.
    for (const QChar c : aName) {
        const QByteArray bytes = QString(c).toUtf8();
        if (name.size() + bytes.size() > 15)
            break;
        name += bytes;
    }
    (void)::pthread_setname_np(aThread ? aThread : ::pthread_self(), name.constData());
}

TDllSafeThread* TDllSafeThread::CurrentThread() {
    if (!tCurrentThread) {
        // A foreign thread gets one wrapper on its first call, reused on later calls through the
        // thread-local pointer.
        auto wrapper = std::make_unique<TExternalThread>();
        tCurrentThread = wrapper.get();
        std::lock_guard lock(gExternalThreadsMutex);
        gExternalThreads.push_back(std::move(wrapper));
    }
    return tCurrentThread;
}

int TDllSafeThread::ProcessorCount() {
    const unsigned count = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when the count is unknown; that is reported as 1.
    return count == 0 ? 1 : static_cast<int>(count);
}

bool TDllSafeThread::IsMainThread() {
    return std::this_thread::get_id() == gMainThreadId;
}

TExternalThread::TExternalThread()
    : TDllSafeThread(TExternalTag{}) {}

TAnonymousThread::TAnonymousThread(std::function<void()> aProc)
    : TDllSafeThread(true)
    , mProc(std::move(aProc)) {
    // The object deletes itself at the end of ThreadProc; the caller still has to call Start.
    SetFreeOnTerminate(true);
}

void TAnonymousThread::Execute() {
    if (mProc)
        mProc();
}

bool ProcessDllSafeThreadSyncQueue(int aTimeoutMs) {
    if (!TDllSafeThread::IsMainThread())
        throw EDllSafeThread(
            QStringLiteral("CheckSynchronize called from thread $%1, which is NOT the main thread")
                .arg(static_cast<qulonglong>(::gettid()), 0, 16));
    std::unique_lock lock(gSyncMutex);
    if (aTimeoutMs > 0)
        gWakeCondition.wait_for(lock, std::chrono::milliseconds(aTimeoutMs), [] { return gWakeSet; });
    gWakeSet = false;
    std::deque<std::shared_ptr<TSynchronizeRecord>> taken;
    // Takes the whole queue at once, so calls queued while these run wait for the next pass. The
    // lock is released around each call so other threads can keep queueing.
    taken.swap(gSyncQueue);
    const bool ranAny = !taken.empty();
    while (!taken.empty()) {
        const std::shared_ptr<TSynchronizeRecord> record = taken.front();
        taken.pop_front();
        std::exception_ptr failure;
        lock.unlock();
        try {
            record->mMethod();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (record->mWaiting) {
            // A waited call's exception goes back to its waiter and is never raised here.
            record->mSynchronizeException = failure;
            record->mDone = true;
            record->mDoneCondition.notify_all();
        } else if (failure) {
            // The calls not yet run stay queued, ahead of any that arrived meanwhile.
            gSyncQueue.insert(gSyncQueue.begin(), taken.begin(), taken.end());
            if (!gSyncQueue.empty())
                gWakeSet = true;
            lock.unlock();
            std::rethrow_exception(failure);
        }
    }
    return ranAny;
}

void SetDllSafeThreadWakeMainThreadHook(TDllSafeThreadWakeMainThreadHook aHook) {
    std::lock_guard lock(gSyncMutex);
    gWakeMainThreadHook = std::move(aHook);
}

void InstallDllSafeThreadQtWakeHook(std::function<void(const QString& aMessage)> aOnError) {
    // Each queued call posts one Qt event that serves the whole queue. An event that finds the
    // queue already emptied simply runs nothing.
    SetDllSafeThreadWakeMainThreadHook([aOnError](TDllSafeThread*) {
        // Without an application object the queue is served by WaitFor alone.
        if (!QCoreApplication::instance())
            return;
        PostToMainThread(nullptr, [aOnError] {
            QString message;
            try {
                ProcessDllSafeThreadSyncQueue();
                return;
            } catch (const std::exception& error) {
                message = QString::fromLocal8Bit(error.what());
            } catch (...) {
                message = QStringLiteral("unknown exception");
            }
            if (aOnError)
                aOnError(message);
            else
                qCWarning(lcVoxThreads, "Main-thread call failed: %s", qUtf8Printable(message));
        });
    });
}
