#include "threads/Unit_BackgroundStart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// The program waits for what it started in the background before its objects go away; a piece that
// throws neither ends the program nor keeps the others from running.
TEST(BackgroundStart, WaitingReturnsOnceEveryPieceHasRunThrowingOnesIncluded) {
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

} // namespace
