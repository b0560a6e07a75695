// Built only for the ThreadSanitizer run, which runs it apart from the suite and must see exactly the
// one report planted here: a worker writes a value without a lock after it handed a call to the main
// thread, and the call reads that value there. Without that report the run hides races in the
// handlers of queued calls and posted events, where the main thread takes every result of our threads
// (a suppression in scripts/sanitize/tsan.supp that names a frame of Qt's event delivery does that);
// a second report means a hand-over whose order ThreadSanitizer is not told.

#include "threads/Unit_HandOver.h"

#include <QCoreApplication>

#include <cstdio>
#include <thread>

namespace {

int gHandedOver = 0; // written before the hand-over, which orders it: never reported
int gPlanted = 0;    // written after it: the race

} // namespace

// Out of line, so that the report names it.
__attribute__((noinline)) int ReadInTheQueuedHandler() {
    return gHandedOver + gPlanted;
}

int main(int aArgc, char** aArgv) {
    QCoreApplication application(aArgc, aArgv);
    int read = 0;
    std::thread worker([&] {
        gHandedOver = 1;
        PostToMainThread(&application, [&] {
            read = ReadInTheQueuedHandler();
            QCoreApplication::quit();
        });
        gPlanted = 1;
    });
    application.exec();
    worker.join();
    std::printf("The queued handler read %d.\n", read);
    return 0;
}
