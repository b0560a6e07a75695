#pragma once
// How a worker thread gives the main thread what it made: in an event it posts, which the main thread
// takes from its event loop. Qt's queue puts the post before the delivery, but its lock is a futex of
// Qt's own, and Debian's Qt is not built with ThreadSanitizer, which therefore sees no order between
// what the worker wrote and what the main thread reads. Each hand-over says so itself: the event
// releases what its thread did up to its making, and the thread that takes it (or drops it unread with
// its receiver) acquires that before it looks at the event. ThreadSanitizer then still reports every
// access that the hand-over does not order, such as a worker's write after it posted.
//
// Every hand-over to the main thread goes through this: THandOverEvent for a record posted to a
// receiver of our own, PostToMainThread for a call.

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define VOX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VOX_THREAD_SANITIZER 1
#endif
#endif

#ifdef VOX_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* aAddress);
extern "C" void __tsan_release(void* aAddress);
#endif

// Everything the calling thread did before HandOverRelease(aToken) happens before what a thread does
// after its HandOverAcquire(aToken). Nothing at all without ThreadSanitizer.
inline void HandOverRelease(const void* aToken) {
#ifdef VOX_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(aToken));
#else
    (void)aToken;
#endif
}
inline void HandOverAcquire(const void* aToken) {
#ifdef VOX_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(aToken));
#else
    (void)aToken;
#endif
}

// A posted event of type cType that carries aPayload from the thread that made it to the thread of its
// receiver. The receiver's event() takes it with Of, before it looks at the event at all.
template <int cType, class TPayload>
class THandOverEvent final : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(cType);

    explicit THandOverEvent(TPayload aPayload)
        : QEvent(kType)
        , mPayload(std::move(aPayload)) {
        HandOverRelease(this);
    }
    // Also when Qt drops the event undelivered, with its receiver.
    ~THandOverEvent() override { HandOverAcquire(this); }

    // The payload when aEvent is this hand-over, else null.
    static TPayload* Of(QEvent* aEvent) {
        HandOverAcquire(aEvent);
        return aEvent->type() == kType ? &static_cast<THandOverEvent*>(aEvent)->mPayload : nullptr;
    }

private:
    TPayload mPayload;
};

// Runs aCall on the main thread from its event loop, after everything the calling thread did before
// this call, unless aContext (an object of the main thread; null for none) has been destroyed by then:
// a queued QMetaObject::invokeMethod(aContext, aCall) whose order ThreadSanitizer sees. Without an
// application object the call is dropped.
void PostToMainThread(QObject* aContext, std::function<void()> aCall);
