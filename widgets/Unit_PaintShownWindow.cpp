/*
 * Makes a just shown window appear before the caller blocks, and readies a hidden one ahead of its
 * first show. PaintShownWindowNow runs a local event loop until a TExposeWatcher on the native
 * window reports it exposed or a timer ends the wait, then repaints at once.
 */
#include "Unit_PaintShownWindow.h"

#include <QEvent>
#include <QEventLoop>
#include <QLayout>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace {

// Calls back when a window gets exposed.
class TExposeWatcher : public QObject {
public:
    TExposeWatcher(QWindow* aWindow, std::function<void()> aExposed)
        : mWindow(aWindow)
        , mExposed(std::move(aExposed)) {
        mWindow->installEventFilter(this);
    }
    // The watcher lives on the caller's stack, so it unhooks itself before the loop is gone.
    ~TExposeWatcher() override { mWindow->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
        if (aWatched == mWindow && aEvent->type() == QEvent::Expose && mWindow->isExposed())
            mExposed();
        return false;
    }

private:
    QWindow* mWindow;
    std::function<void()> mExposed;
};

} // namespace

void PaintShownWindowNow(QWidget* aWindow, int aWaitMs) {
    if (!aWindow || !aWindow->isVisible())
        return;
    QWindow* window = aWindow->windowHandle();
    if (window && !window->isExposed()) {
        QEventLoop loop;
        TExposeWatcher watcher(window, [&loop] { loop.quit(); });
        // The loop is the timer's context, so a timeout still pending after an expose is dropped
        // with the loop.
        QTimer::singleShot(aWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    }
    aWindow->repaint();
}

void PrepareHiddenWindow(QWidget* aWindow) {
    if (!aWindow || aWindow->isVisible())
        return;
    aWindow->ensurePolished();
    if (QLayout* layout = aWindow->layout())
        layout->activate();
    aWindow->winId();
}
