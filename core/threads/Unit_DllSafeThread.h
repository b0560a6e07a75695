#pragma once

#include <QObject>
#include <QString>

#include <algorithm>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

// The program's own thread class. It keeps its own record of the current thread, its own wrappers for
// threads it did not create, and its own queue of calls to run on the main thread, served while the
// main thread waits in WaitFor and, through the wake-main-thread hook, from the Qt event loop.
//
// Lifetime: a thread object must be stopped before its derived part is destroyed, so owners free it
// with Free() (or hold it in a TDllSafeThreadPtr), never with a plain delete of a running thread.
// A thread created not suspended is started by New<T>(...) once it is fully constructed.
//
// Suspending a running thread is not offered: on this platform it cannot be done without risking a
// deadlock on any lock the thread holds. "Created suspended, then Start" is.

class EDllSafeThread : public std::runtime_error {
public:
    explicit EDllSafeThread(const QString& aMessage);
    QString Message() const { return QString::fromUtf8(what()); }
};

class EDllSafeThreadExternalException : public EDllSafeThread {
public:
    using EDllSafeThread::EDllSafeThread;
};

enum TDllSafeThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The Windows thread priority of each level, and back: a value that is none of them reads as tpNormal.
int DllSafeThreadPriorityValue(TDllSafeThreadPriority aPriority);
TDllSafeThreadPriority DllSafeThreadPriorityFromValue(int aValue);
// The nice value used here for a level (tpIdle runs under SCHED_IDLE instead).
int DllSafeThreadPriorityNiceValue(TDllSafeThreadPriority aPriority);

class TDllSafeThread;
using TThreadMethod = std::function<void()>;
using TDllSafeThreadWakeMainThreadHook = std::function<void(TDllSafeThread* aThread)>;

class TDllSafeThread {
public:
    explicit TDllSafeThread(bool aCreateSuspended);
    virtual ~TDllSafeThread();
    TDllSafeThread(const TDllSafeThread&) = delete;
    TDllSafeThread& operator=(const TDllSafeThread&) = delete;

    // Constructs a thread object and, unless it was created suspended, starts it.
    template <typename T, typename... TArgs>
    static T* New(TArgs&&... aArgs) {
        T* thread = new T(std::forward<TArgs>(aArgs)...);
        thread->AfterConstruction();
        return thread;
    }
    // Starts a thread not created suspended; called by New once construction is complete.
    void AfterConstruction();

    void Start();
    void Terminate();
    // The exit code. On the main thread it serves the main-thread call queue while it waits.
    int32_t WaitFor();
    // Stops the thread (terminate, run a never started thread with Terminated set, wait), drops its
    // queued calls, and deletes the object.
    void Free();
    // The stopping part of Free, for owners that delete the object themselves.
    void Destroy();

    pthread_t Handle() const { return mHandle; }
    bool FreeOnTerminate() const { return mFreeOnTerminate; }
    void SetFreeOnTerminate(bool aValue) { mFreeOnTerminate = aValue; }
    TDllSafeThreadPriority Priority() const;
    // Stored, and applied best effort: raising a priority needs a capability the program may lack.
    void SetPriority(TDllSafeThreadPriority aPriority);
    bool Finished() const { return mFinished.load(); }
    bool ExternalThread() const { return mExternalThread; }
    // The exception that ended Execute, kept until the object is destroyed.
    std::exception_ptr FatalException() const { return mFatalException; }
    void SetOnTerminate(std::function<void(TDllSafeThread* aSender)> aEvent) {
        mOnTerminate = std::move(aEvent);
    }

    // Runs aMethod on the main thread and waits for it; an exception it raises is raised again here.
    void Synchronize(const TThreadMethod& aMethod);
    static void Synchronize(TDllSafeThread* aThread, const TThreadMethod& aMethod);
    // Runs aMethod on the main thread later. aTag (any address) lets RemoveQueuedEvents drop it.
    void Queue(const TThreadMethod& aMethod, const void* aTag = nullptr);
    static void Queue(TDllSafeThread* aThread, const TThreadMethod& aMethod, const void* aTag = nullptr);
    static void RemoveQueuedEvents(TDllSafeThread* aThread);
    static void RemoveQueuedEvents(const void* aTag);

    // Terminated of the calling thread.
    static bool CheckTerminated();
    static void SetReturnValue(int32_t aValue);
    static TDllSafeThread* CreateAnonymousThread(std::function<void()> aProc);
    static void Sleep(uint32_t aMilliseconds);
    // Names the thread for debuggers and the process list (at most 15 bytes are kept). 0 names the calling
    // thread.
    static void NameThreadForDebugging(const QString& aName, pthread_t aThread = 0);
    static TDllSafeThread* CurrentThread();
    static int ProcessorCount();
    static bool IsMainThread();

protected:
    virtual void Execute() = 0;
    // Raises OnTerminate, when assigned, on the main thread.
    virtual void DoTerminate();
    bool Terminated() const { return mTerminated.load(); }
    void SetOwnReturnValue(int32_t aValue) { mReturnValue.store(aValue); }

    // For TExternalThread.
    struct TExternalTag {};
    explicit TDllSafeThread(TExternalTag);

private:
    void ThreadProc();
    void CreateOsThread();

    pthread_t mHandle{};
    std::thread mThread;
    std::atomic<int64_t> mThreadId{0};
    bool mCreateSuspended = false;
    std::atomic<bool> mTerminated{false};
    bool mFreeOnTerminate = false;
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mStarted{false};
    std::atomic<int32_t> mReturnValue{0};
    std::atomic<int> mPriority{3};
    std::function<void(TDllSafeThread*)> mOnTerminate;
    std::exception_ptr mFatalException;
    bool mExternalThread = false;
    bool mStartAfterConstruction = false;
    bool mDestroyed = false;
    bool mDestroying = false; // guarded by the queue lock
};

struct TDllSafeThreadDeleter {
    void operator()(TDllSafeThread* aThread) const {
        if (aThread)
            aThread->Free();
    }
};
template <typename T>
using TDllSafeThreadPtr = std::unique_ptr<T, TDllSafeThreadDeleter>;

// Wraps a thread the class did not create; Start, Terminate and WaitFor are refused.
class TExternalThread final : public TDllSafeThread {
public:
    TExternalThread();

protected:
    void Execute() override {}
};

// Runs a procedure and frees itself when it ends; created suspended, the caller starts it.
class TAnonymousThread final : public TDllSafeThread {
public:
    explicit TAnonymousThread(std::function<void()> aProc);

protected:
    void Execute() override;

private:
    std::function<void()> mProc;
};

enum TDllSafeThreadListDuplicates { dupIgnore, dupAccept, dupError };

// A list of items guarded by its own lock.
template <typename T>
class TDllSafeThreadList {
public:
    void SetDuplicates(TDllSafeThreadListDuplicates aValue) { mDuplicates = aValue; }
    void Add(const T& aItem) {
        std::lock_guard lock(mLock);
        if (mDuplicates != dupAccept && std::find(mList.begin(), mList.end(), aItem) != mList.end()) {
            if (mDuplicates == dupError)
                throw EDllSafeThread(
                    QStringLiteral("List does not allow duplicates ($0%1)")
                        .arg(static_cast<qulonglong>(reinterpret_cast<quintptr>(ItemAddress(aItem))), 0, 16));
            return;
        }
        mList.push_back(aItem);
    }
    void Remove(const T& aItem) { RemoveItem(aItem); }
    void RemoveItem(const T& aItem) {
        std::lock_guard lock(mLock);
        if (auto it = std::find(mList.begin(), mList.end(), aItem); it != mList.end())
            mList.erase(it);
    }
    void Clear() {
        std::lock_guard lock(mLock);
        mList.clear();
    }
    std::vector<T>& LockList() {
        mLock.lock();
        return mList;
    }
    void UnlockList() { mLock.unlock(); }

private:
    static const void* ItemAddress(const T& aItem) {
        if constexpr (std::is_pointer_v<T>)
            return aItem;
        else
            return &aItem;
    }
    std::mutex mLock;
    std::vector<T> mList;
    TDllSafeThreadListDuplicates mDuplicates = dupIgnore;
};

// Serves the main-thread call queue; only the main thread may. With aTimeoutMs > 0 it first waits up
// to that long for a call to arrive. True when anything was run. An exception from a queued (not
// waited for) call propagates to the caller.
bool ProcessDllSafeThreadSyncQueue(int aTimeoutMs = 0);
// Called (on the asking thread) whenever a call is queued for the main thread.
void SetDllSafeThreadWakeMainThreadHook(TDllSafeThreadWakeMainThreadHook aHook);
// The hook every application installs: a queued Qt call to serve the queue from the event loop, so that
// a thread that synchronises while nobody waits in WaitFor (a FreeOnTerminate thread raising
// OnTerminate) is served all the same. Exceptions of queued calls end up in aOnError (or the thread
// category's log).
void InstallDllSafeThreadQtWakeHook(std::function<void(const QString& aMessage)> aOnError = {});
