/*
 * Runs calls from any thread on the main thread. PostToMainThread wraps a call and an optional
 * context in a hand-over event and posts it to a single receiver owned by the application object.
 * The receiver's event() runs the call there. An atomic pointer finds the receiver; it is set as
 * each application object is made.
 */
#include "threads/Unit_HandOver.h"

#include "logging/Unit_LogCategories.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>

namespace {

struct THandedOverCall {
    QPointer<QObject> mContext;
    // Kept apart from mContext because a null context and a destroyed one both read as null
    // through the QPointer.
    bool mHasContext = false;
    std::function<void()> mCall;
};

using TCallEvent = THandOverEvent<QEvent::User, THandedOverCall>;

// The receiver of the calls, a child of the application object (so on the main thread, and gone with
// it), made as each application object is.
class TMainThreadCalls final : public QObject {
public:
    explicit TMainThreadCalls(QObject* aApplication)
        : QObject(aApplication) {}
    ~TMainThreadCalls() override {
        // Clears the pointer only while it still names this receiver, so the receiver of a later
        // application object is not erased.
        TMainThreadCalls* self = this;
        sInstance.compare_exchange_strong(self, nullptr);
    }

    bool event(QEvent* aEvent) override {
        if (THandedOverCall* call = TCallEvent::Of(aEvent)) {
            if (!call->mHasContext || call->mContext)
                call->mCall();
            return true;
        }
        return QObject::event(aEvent);
    }

    static inline std::atomic<TMainThreadCalls*> sInstance{nullptr};
};

void MakeMainThreadCalls() {
    TMainThreadCalls::sInstance = new TMainThreadCalls(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(MakeMainThreadCalls)

void PostToMainThread(QObject* aContext, std::function<void()> aCall) {
    TMainThreadCalls* receiver = TMainThreadCalls::sInstance.load();
    if (!receiver) {
        qCWarning(lcVoxThreads, "A call for the main thread was dropped: there is no application object");
        return;
    }
    QCoreApplication::postEvent(
        receiver, new TCallEvent({QPointer<QObject>(aContext), aContext != nullptr, std::move(aCall)}));
}
