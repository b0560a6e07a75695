#pragma once
// The one way the program works off the window's thread: a piece of work runs once on a thread of its
// own, and a result goes back to an object of the main thread, which gets nothing if it was destroyed
// meanwhile. The program waits for the pieces still running when it ends, and a piece that throws is
// logged, never lost silently: the receiver then gets the result given for that case.
//
// Used for work at start (the font configuration read while the window system's connection is made,
// the HTTPS library loaded while the user types), token requests to the vendors, the ODBC connection
// test and the macro library's download and run. What runs apart on other terms:
// - the relay's polling thread and the pipe server are TDllSafeThread: they loop until their owner
//   stops them and waits for them, as the Windows version's threads do;
// - each queued HTTPS client serves its queue on one worker of its own for the whole run, answers in
//   the order asked (THttpsWithCertCheckAsyncThread).

#include "threads/Unit_HandOver.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

// A piece started in the background; an empty one stands for none.
class TBackgroundTask {
public:
    TBackgroundTask() = default;
    // Waits until the piece has ended, its result handed on; returns at once for none.
    void Wait() const;
    bool Finished() const;

private:
    friend TBackgroundTask StartInBackground(const char* aWhat, std::function<void()> aWork);
    struct TState;
    std::shared_ptr<TState> mState;
};

// Runs aWork on a new thread; aWhat names it in the log should it throw.
TBackgroundTask StartInBackground(const char* aWhat, std::function<void()> aWork);

// Runs aWork on a new thread and hands what it returns to aDone on the main thread, unless aReceiver
// (an object of the main thread) has been destroyed by then. When aWork throws, the exception is
// logged and aDone gets aIfThrown, so that the one waiting for the answer is never left waiting.
template <class TResult, class TWork, class TDone>
TBackgroundTask StartInBackground(const char* aWhat, QObject* aReceiver, TWork aWork, TDone aDone,
                                  TResult aIfThrown);

// Waits for every piece started so far. The program calls it before main returns: the pieces use
// objects that the end of the process destroys, and must be done before that begins.
void WaitForBackgroundWork();

// Logs that the piece aWhat threw aError (the running exception is looked at when it is null).
void LogBackgroundFailure(const char* aWhat, const std::exception* aError);

template <class TResult, class TWork, class TDone>
TBackgroundTask StartInBackground(const char* aWhat, QObject* aReceiver, TWork aWork, TDone aDone,
                                  TResult aIfThrown) {
    return StartInBackground(aWhat, [aWhat, receiver = QPointer<QObject>(aReceiver), work = std::move(aWork),
                                     done = std::move(aDone), result = std::move(aIfThrown)]() mutable {
        try {
            result = work();
        } catch (const std::exception& aError) {
            LogBackgroundFailure(aWhat, &aError);
        } catch (...) {
            LogBackgroundFailure(aWhat, nullptr);
        }
        // The receiver is looked at only on the main thread, where it is destroyed.
        PostToMainThread(
            nullptr, [receiver = std::move(receiver), done = std::move(done), result = std::move(result)] {
                if (receiver)
                    done(result);
            });
    });
}
