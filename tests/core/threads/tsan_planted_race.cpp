// Built only for the ThreadSanitizer run, which runs it apart from the suite and must see exactly the
// four reports planted here. In each, the main thread reads a value in code that Qt's event delivery
// calls, and a worker writes it without a lock: after it handed a call over as ours are
// (PostToMainThread), which the main thread runs and then deletes with its event, or at any time while
// the main thread runs a queued connection's slot or deletes a queued call. The stacks of such code
// show only the one frame of Qt that called it (QCoreApplication::notifyInternal2,
// QCoreApplicationPrivate::sendPostedEvents, QObject::event, QMetaCallEvent's destructor), so a
// suppression in scripts/sanitize/tsan.supp that names one of them leaves a report out: it would hide
// every race in the handlers where the main thread takes our threads' results. A report besides them
// is one of the hand-over itself; whether the hand-overs of our own threads are told to
// ThreadSanitizer, their tests in the run show.

#include "threads/Unit_HandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include <cstdio>
#include <thread>

namespace {

int gHandedOver = 0;             // written before the hand-over, which orders it: never reported
int gInTheCall = 0;              // written after it: a race
int gWhereTheEventGoes = 0;      // written after it: a race
int gInTheSlot = 0;              // written after the signal: a race
int gWhereTheQueuedCallGoes = 0; // written at any time: a race

// Reads a value (with mRead) when it goes; one moved from reads nothing.
struct TReadAtTheEnd {
    int (*mRead)() = nullptr;
    explicit TReadAtTheEnd(int (*aRead)())
        : mRead(aRead) {}
    TReadAtTheEnd(TReadAtTheEnd&& aOther) noexcept
        : mRead(aOther.mRead) {
        aOther.mRead = nullptr;
    }
    TReadAtTheEnd(const TReadAtTheEnd&) = delete;
    ~TReadAtTheEnd() {
        if (mRead)
            std::printf("%d\n", mRead());
    }
};

} // namespace

// Out of line, so that the reports name them.
__attribute__((noinline)) int ReadInTheQueuedHandler() {
    return gHandedOver + gInTheCall;
}
__attribute__((noinline)) int ReadWhereThePostedEventIsDeleted() {
    return gWhereTheEventGoes;
}
__attribute__((noinline)) int ReadInTheQueuedSlot() {
    return gInTheSlot;
}
__attribute__((noinline)) int ReadWhereTheQueuedCallIsDeleted() {
    return gWhereTheQueuedCallGoes;
}

int main(int aArgc, char** aArgv) {
    QCoreApplication application(aArgc, aArgv);
    // Qt's list of posted events grows under a lock of its own: grown by a worker and then again by
    // the main thread, it would be a report of its own. Grown here first, it keeps its room.
    for (int i = 0; i < 32; ++i)
        QCoreApplication::postEvent(&application, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents();
    int handlers = 0;
    const auto handled = [&] {
        if (++handlers == 3)
            QCoreApplication::quit();
    };
    // Made and connected here, so that nothing of the connection is the worker's.
    QObject emitter;
    QObject::connect(
        &emitter, &QObject::objectNameChanged, &application,
        [&] {
            ReadInTheQueuedSlot();
            handled();
        },
        Qt::QueuedConnection);
    // One worker for each post: a worker's later post would order its earlier writes for the main
    // thread through the event dispatcher's wake-up, which ThreadSanitizer sees.
    std::thread callWorker([&] {
        gHandedOver = 1;
        // A std::function copies what it holds: the value to read at the end goes in by a pointer.
        auto atTheEnd = std::make_shared<TReadAtTheEnd>(&ReadWhereThePostedEventIsDeleted);
        PostToMainThread(&application, [&, atTheEnd = std::move(atTheEnd)] {
            ReadInTheQueuedHandler();
            handled();
        });
        gInTheCall = 1;
        gWhereTheEventGoes = 1;
    });
    std::thread slotWorker([&] {
        emitter.setObjectName(QStringLiteral("planted"));
        gInTheSlot = 1;
    });
    std::thread anyTimeWorker([] { gWhereTheQueuedCallGoes = 1; });
    QMetaObject::invokeMethod(
        &application, [&, atTheEnd = TReadAtTheEnd(&ReadWhereTheQueuedCallIsDeleted)] { handled(); },
        Qt::QueuedConnection);
    application.exec();
    callWorker.join();
    slotWorker.join();
    anyTimeWorker.join();
    return 0;
}
