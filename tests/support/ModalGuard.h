#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

// For a modal window that should close by itself: after aMs the guard closes whatever modal window is
// active, so that the test fails on Fired() instead of hanging.
class TModalGuard {
public:
    explicit TModalGuard(int aMs) {
        mTimer.setSingleShot(true);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            mFired = true;
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        mTimer.start(aMs);
    }
    bool Fired() const { return mFired; }

private:
    QTimer mTimer;
    bool mFired = false;
};
