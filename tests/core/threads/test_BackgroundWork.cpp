#include "threads/Unit_BackgroundWork.h"

#include "EventLoopWait.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// The program waits for what it started in the background before its objects go away; a piece that
// throws neither ends the program nor keeps the others from running.
TEST(BackgroundWork, WaitingReturnsOnceEveryPieceHasRunThrowingOnesIncluded) {
    std::atomic<int> done{0};
    StartInBackground("a slow piece", [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++done;
    });
    StartInBackground("a piece that throws", [] { throw std::runtime_error("broken"); });
    StartInBackground("a piece that throws something else", [] { throw 42; });
    StartInBackground("another piece", [&] { ++done; });

    WaitForBackgroundWork();
    EXPECT_EQ(done.load(), 2);

    // Pieces started after a wait are waited for by the next one.
    StartInBackground("a later piece", [&] { ++done; });
    WaitForBackgroundWork();
    EXPECT_EQ(done.load(), 3);
}

TEST(BackgroundWork, AResultReachesItsReceiverOnTheMainThreadAndTheThrownCaseGetsItsOwn) {
    QObject receiver;
    struct TCase {
        const char* what;
        bool throws;
        int expected;
    };
    for (const TCase& c : {TCase{"a piece that answers", false, 7}, TCase{"a piece that throws", true, -1}}) {
        SCOPED_TRACE(c.what);
        int got = 0;
        bool onMainThread = false;
        const bool throws = c.throws;
        StartInBackground(
            c.what, &receiver,
            [throws] {
                if (throws)
                    throw std::runtime_error("broken");
                return 7;
            },
            [&](int aResult) {
                got = aResult;
                onMainThread = QThread::currentThread() == receiver.thread();
            },
            -1);
        ASSERT_TRUE(WaitUntil([&] { return got != 0; }));
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(onMainThread);
    }
}

TEST(BackgroundWork, AReceiverDestroyedMeanwhileGetsNothingAndWaitingEndsWithThePiece) {
    auto receiver = std::make_unique<QObject>();
    std::atomic<bool> release{false};
    bool told = false;
    const TBackgroundTask task = StartInBackground(
        "a piece outliving its receiver", receiver.get(),
        [&] {
            while (!release)
                std::this_thread::yield();
            return 1;
        },
        [&](int) { told = true; }, 0);
    EXPECT_FALSE(task.Finished());
    receiver.reset();
    release = true;
    task.Wait();
    EXPECT_TRUE(task.Finished());
    // Whatever was posted for the receiver has been served by now.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(told);
    EXPECT_TRUE(TBackgroundTask().Finished()) << "no piece is a finished one";
}

} // namespace
