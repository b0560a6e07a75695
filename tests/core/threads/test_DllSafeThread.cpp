#include "threads/Unit_DllSafeThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace {

std::atomic<int> gDestroyed{0};

// Runs a procedure as its Execute; counts its destructions.
class TTestThread : public TDllSafeThread {
public:
    TTestThread(bool aCreateSuspended, std::function<void(TTestThread*)> aBody)
        : TDllSafeThread(aCreateSuspended)
        , mBody(std::move(aBody)) {}
    ~TTestThread() override {
        Destroy();
        ++gDestroyed;
    }
    std::atomic<bool> mExecuted{false};
    std::atomic<bool> mTerminateRan{false};
    bool IsTerminated() const { return Terminated(); }
    using TDllSafeThread::SetOwnReturnValue;

protected:
    void Execute() override {
        mExecuted = true;
        if (mBody)
            mBody(this);
    }
    void DoTerminate() override {
        mTerminateRan = true;
        TDllSafeThread::DoTerminate();
    }

private:
    std::function<void(TTestThread*)> mBody;
};

bool SpinEventLoopUntil(const std::function<bool()>& aDone, int aTimeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!aDone() && timer.elapsed() < aTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return aDone();
}

TEST(DllSafeThread, NotSuspendedRunsAtOnceAndCannotBeStartedAgain) {
    auto* thread =
        TDllSafeThread::New<TTestThread>(false, [](TTestThread* aSelf) { aSelf->SetOwnReturnValue(7); });
    EXPECT_EQ(thread->WaitFor(), 7);
    EXPECT_TRUE(thread->mExecuted);
    try {
        thread->Start();
        ADD_FAILURE() << "Start on a started thread must raise";
    } catch (const EDllSafeThread& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Cannot call Start on a running or suspended thread"));
    }
    thread->Free();
}

TEST(DllSafeThread, SuspendedThreadDestroyedUnstartedNeverExecutesButEnds) {
    bool terminateEvent = false;
    auto* thread = new TTestThread(true, {});
    thread->SetOnTerminate([&](TDllSafeThread* aSender) {
        EXPECT_TRUE(TDllSafeThread::IsMainThread());
        EXPECT_EQ(aSender, thread);
        terminateEvent = true;
    });
    const int before = gDestroyed;
    thread->Destroy();
    EXPECT_FALSE(thread->mExecuted);
    EXPECT_TRUE(thread->mTerminateRan);
    EXPECT_TRUE(terminateEvent); // served by WaitFor inside Destroy
    delete thread;
    EXPECT_EQ(gDestroyed, before + 1);
}

TEST(DllSafeThread, ExceptionInExecuteIsKeptAsFatalException) {
    TDllSafeThreadPtr<TTestThread> thread(
        TDllSafeThread::New<TTestThread>(false, [](TTestThread*) { throw std::runtime_error("boom"); }));
    thread->WaitFor();
    ASSERT_TRUE(thread->FatalException());
    try {
        std::rethrow_exception(thread->FatalException());
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "boom");
    }
    EXPECT_TRUE(thread->mTerminateRan);
}

TEST(DllSafeThread, TerminateIsSeenByThePollingThread) {
    std::atomic<bool> running{false};
    TDllSafeThreadPtr<TTestThread> thread(TDllSafeThread::New<TTestThread>(false, [&](TTestThread* aSelf) {
        running = true;
        while (!aSelf->IsTerminated() && !TDllSafeThread::CheckTerminated())
            TDllSafeThread::Sleep(1);
        TDllSafeThread::SetReturnValue(3);
    }));
    while (!running)
        TDllSafeThread::Sleep(1);
    thread->Terminate();
    EXPECT_EQ(thread->WaitFor(), 3);
}

TEST(DllSafeThread, SynchronizeRunsOnTheMainThreadWhileItWaitsForAnotherThread) {
    int calls = 0;
    TDllSafeThread::Synchronize(nullptr, [&] { ++calls; }); // on the main thread: at once
    EXPECT_EQ(calls, 1);

    std::atomic<bool> ranOnMain{false};
    TDllSafeThreadPtr<TTestThread> syncing(TDllSafeThread::New<TTestThread>(false, [&](TTestThread* aSelf) {
        aSelf->Synchronize([&] { ranOnMain = TDllSafeThread::IsMainThread(); });
    }));
    // The main thread waits for a different thread, which ends only after the call was served.
    TDllSafeThreadPtr<TTestThread> waited(TDllSafeThread::New<TTestThread>(false, [&](TTestThread*) {
        while (!ranOnMain)
            TDllSafeThread::Sleep(1);
    }));
    waited->WaitFor();
    EXPECT_TRUE(ranOnMain);
    syncing->WaitFor();
}

TEST(DllSafeThread, ExceptionInASynchronizedCallIsRaisedInTheWorker) {
    std::atomic<bool> caught{false};
    TDllSafeThreadPtr<TTestThread> thread(TDllSafeThread::New<TTestThread>(false, [&](TTestThread* aSelf) {
        try {
            aSelf->Synchronize([] { throw EDllSafeThread(QStringLiteral("main says no")); });
        } catch (const EDllSafeThread& error) {
            caught = error.Message() == QStringLiteral("main says no");
        }
    }));
    thread->WaitFor();
    EXPECT_TRUE(caught);
    EXPECT_FALSE(thread->FatalException());
}

TEST(DllSafeThread, HookServesCallsWhileTheMainThreadSitsInTheEventLoop) {
    InstallDllSafeThreadQtWakeHook();
    std::atomic<bool> served{false};
    std::atomic<bool> done{false};
    TDllSafeThreadPtr<TTestThread> thread(TDllSafeThread::New<TTestThread>(false, [&](TTestThread* aSelf) {
        aSelf->Synchronize([&] { served = TDllSafeThread::IsMainThread(); });
        done = true;
    }));
    EXPECT_TRUE(SpinEventLoopUntil([&] { return done.load(); }));
    EXPECT_TRUE(served);
    thread->WaitFor();
    SetDllSafeThreadWakeMainThreadHook({});
}

TEST(DllSafeThread, FreeOnTerminateThreadWithOnTerminateFreesItself) {
    InstallDllSafeThreadQtWakeHook();
    const int before = gDestroyed;
    bool terminated = false;
    auto* thread = new TTestThread(true, {});
    thread->SetFreeOnTerminate(true);
    thread->SetOnTerminate([&](TDllSafeThread*) { terminated = true; });
    thread->Start();
    EXPECT_TRUE(SpinEventLoopUntil([&] { return gDestroyed.load() == before + 1; }));
    EXPECT_TRUE(terminated);

    std::atomic<bool> ran{false};
    TDllSafeThread* anonymous = TDllSafeThread::CreateAnonymousThread([&] { ran = true; });
    EXPECT_TRUE(anonymous->FreeOnTerminate());
    EXPECT_FALSE(ran);
    anonymous->Start();
    EXPECT_TRUE(SpinEventLoopUntil([&] { return ran.load(); }));
    SetDllSafeThreadWakeMainThreadHook({});
}

TEST(DllSafeThread, QueuedCallsCanBeDroppedByTag) {
    std::atomic<int> phase{0};
    int queuedRuns = 0;
    int tag = 0;
    TDllSafeThreadPtr<TTestThread> thread(TDllSafeThread::New<TTestThread>(false, [&](TTestThread* aSelf) {
        aSelf->Queue([&] { ++queuedRuns; }, &tag);
        aSelf->Queue([&] { ++queuedRuns; });
        phase = 1;
    }));
    while (phase != 1)
        TDllSafeThread::Sleep(1);
    TDllSafeThread::RemoveQueuedEvents(&tag);
    EXPECT_TRUE(ProcessDllSafeThreadSyncQueue());
    EXPECT_EQ(queuedRuns, 1);
    thread->WaitFor();
}

TEST(DllSafeThread, QueuedFailureLeavesTheRestQueued) {
    int queuedRuns = 0;
    TDllSafeThreadPtr<TTestThread> thread(TDllSafeThread::New<TTestThread>(false, [&](TTestThread* aSelf) {
        aSelf->Queue([] { throw std::runtime_error("queued failure"); });
        aSelf->Queue([&] { ++queuedRuns; });
    }));
    while (!thread->Finished())
        TDllSafeThread::Sleep(1);
    // A queued call that fails propagates to whoever serves the queue; the calls behind it are not lost.
    EXPECT_THROW(ProcessDllSafeThreadSyncQueue(), std::runtime_error);
    EXPECT_TRUE(ProcessDllSafeThreadSyncQueue());
    EXPECT_EQ(queuedRuns, 1);
}

TEST(DllSafeThread, FailingQueuedCallDoesNotEscapeDestruction) {
    std::atomic<bool> queued{false};
    std::atomic<bool> release{false};
    auto* thread = TDllSafeThread::New<TTestThread>(false, [&](TTestThread* aSelf) {
        aSelf->Queue([] { throw std::runtime_error("queued failure"); });
        queued = true;
        while (!release)
            TDllSafeThread::Sleep(1);
    });
    while (!queued)
        TDllSafeThread::Sleep(1);
    release = true;
    // Free waits for the thread and serves the failing call on the way; it must neither throw nor abort.
    EXPECT_NO_THROW(thread->Free());
    EXPECT_FALSE(ProcessDllSafeThreadSyncQueue());
}

TEST(DllSafeThread, OnlyTheMainThreadServesTheQueue) {
    std::atomic<bool> refused{false};
    TDllSafeThreadPtr<TTestThread> thread(TDllSafeThread::New<TTestThread>(false, [&](TTestThread*) {
        try {
            ProcessDllSafeThreadSyncQueue();
        } catch (const EDllSafeThread& error) {
            refused = error.Message().startsWith(QStringLiteral("CheckSynchronize called from thread $")) &&
                      error.Message().endsWith(QStringLiteral(", which is NOT the main thread"));
        }
    }));
    thread->WaitFor();
    EXPECT_TRUE(refused);
}

TEST(DllSafeThread, ExternalThreadRefusesWhatOnlyOwnThreadsCanDo) {
    TDllSafeThread* main = TDllSafeThread::CurrentThread();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->ExternalThread());
    EXPECT_EQ(TDllSafeThread::CurrentThread(), main);
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { main->Terminate(); }, "Cannot terminate an externally created thread"},
        {[&] { main->WaitFor(); }, "Cannot wait for an externally created thread"},
        {[&] { main->Start(); }, "Cannot call Start on a running or suspended thread"},
        {[] { TDllSafeThread::CheckTerminated(); },
         "Cannot call CheckTerminated on an externally created thread"},
        {[] { TDllSafeThread::SetReturnValue(1); },
         "Cannot call SetReturnValue on an externally create thread"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.text;
        } catch (const EDllSafeThread& error) {
            EXPECT_EQ(error.Message(), QString::fromLatin1(c.text));
        }
    }
    EXPECT_THROW(TDllSafeThread::CheckTerminated(), EDllSafeThreadExternalException);
}

TEST(DllSafeThread, PriorityTableAndReadBack) {
    const int expected[] = {-15, -2, -1, 0, 1, 2, 15};
    for (int i = 0; i < 7; ++i) {
        const auto priority = static_cast<TDllSafeThreadPriority>(i);
        EXPECT_EQ(DllSafeThreadPriorityValue(priority), expected[i]);
        EXPECT_EQ(DllSafeThreadPriorityFromValue(expected[i]), priority);
    }
    EXPECT_EQ(DllSafeThreadPriorityValue(tpHigher), 1);
    EXPECT_EQ(DllSafeThreadPriorityFromValue(3), tpNormal);
    EXPECT_EQ(DllSafeThreadPriorityFromValue(-3), tpNormal);

    // Raising may be refused without the capability; the stored level is what reads back.
    TDllSafeThreadPtr<TTestThread> thread(new TTestThread(true, {}));
    thread->SetPriority(tpHighest);
    EXPECT_EQ(thread->Priority(), tpHighest);
    thread->SetPriority(tpIdle);
    thread->Start();
    thread->WaitFor();
    EXPECT_EQ(thread->Priority(), tpIdle);
}

TEST(DllSafeThread, ThreadNameIsCutToFifteenBytes) {
    std::atomic<pid_t> tid{0};
    std::atomic<bool> named{false};
    std::atomic<bool> release{false};
    TDllSafeThreadPtr<TTestThread> thread(TDllSafeThread::New<TTestThread>(false, [&](TTestThread*) {
        TDllSafeThread::NameThreadForDebugging(QStringLiteral("PipeServerThread-long-name"));
        tid = ::gettid();
        named = true;
        while (!release)
            TDllSafeThread::Sleep(1);
    }));
    while (!named)
        TDllSafeThread::Sleep(1);
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid.load()));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    EXPECT_EQ(comm.readAll().trimmed(), QByteArray("PipeServerThrea"));
    release = true;
    thread->WaitFor();
}

TEST(DllSafeThread, ListRefusesDuplicatesWhenAskedTo) {
    TDllSafeThreadList<int*> list;
    int a = 0;
    list.Add(&a);
    list.Add(&a); // dupIgnore
    EXPECT_EQ(list.LockList().size(), 1u);
    list.UnlockList();
    list.SetDuplicates(dupError);
    try {
        list.Add(&a);
        ADD_FAILURE();
    } catch (const EDllSafeThread& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("List does not allow duplicates ($0")));
    }
    list.Remove(&a);
    EXPECT_TRUE(list.LockList().empty());
    list.UnlockList();
    EXPECT_GE(TDllSafeThread::ProcessorCount(), 1);
}

} // namespace
