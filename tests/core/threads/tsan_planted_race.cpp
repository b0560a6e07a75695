// Built only for the ThreadSanitizer run, which runs it apart from the suite and must see exactly the
// two reports planted here: a worker writes a value without a lock after it handed work to the main
// thread, and the main thread reads that value in the handler, once in a call handed over as ours are
// (PostToMainThread) and once in a slot of a queued connection (run by QObject::event). Without them
// the run hides races in the handlers of queued calls and posted events, where the main thread takes
// every result of our threads (a suppression in scripts/sanitize/tsan.supp that names a frame of Qt's
// event delivery does that); a report besides them is one of the hand-over itself. Whether the
// hand-overs of our own threads are told to ThreadSanitizer, their tests in the run show.

#include "threads/Unit_HandOver.h"

#include <QCoreApplication>

#include <cstdio>
#include <thread>

namespace {

int gHandedOver = 0;    // written before the hand-over, which orders it: never reported
int gPlantedInCall = 0; // written after it: a race
int gPlantedInSlot = 0; // written after the signal: a race

} // namespace

// Out of line, so that the reports name them.
__attribute__((noinline)) int ReadInTheQueuedHandler() {
    return gHandedOver + gPlantedInCall;
}
__attribute__((noinline)) int ReadInTheQueuedSlot() {
    return gPlantedInSlot;
}

int main(int aArgc, char** aArgv) {
    QCoreApplication application(aArgc, aArgv);
    int read = 0;
    int handlers = 0;
    const auto handled = [&] {
        if (++handlers == 2)
            QCoreApplication::quit();
    };
    // Made and connected here, so that nothing of the connection is the worker's.
    QObject emitter;
    QObject::connect(
        &emitter, &QObject::objectNameChanged, &application,
        [&] {
            read += ReadInTheQueuedSlot();
            handled();
        },
        Qt::QueuedConnection);
    // One worker for each: a worker's later post would order its earlier write for the main thread
    // through the event dispatcher's wake-up, which ThreadSanitizer sees.
    std::thread callWorker([&] {
        gHandedOver = 1;
        PostToMainThread(&application, [&] {
            read += ReadInTheQueuedHandler();
            handled();
        });
        gPlantedInCall = 1;
    });
    std::thread slotWorker([&] {
        emitter.setObjectName(QStringLiteral("planted"));
        gPlantedInSlot = 1;
    });
    application.exec();
    callWorker.join();
    slotWorker.join();
    std::printf("The queued handlers read %d.\n", read);
    return 0;
}
