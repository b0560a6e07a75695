#include "Unit_BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

TBusyCursor::TBusyCursor(Qt::CursorShape aShape)
    : mShown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
             QThread::currentThread() == QCoreApplication::instance()->thread()) {
    // The window system gets the cursor at once; the call that follows keeps the event loop away.
    if (mShown)
        QGuiApplication::setOverrideCursor(QCursor(aShape));
}

TBusyCursor::~TBusyCursor() {
    if (mShown)
        QGuiApplication::restoreOverrideCursor();
}
