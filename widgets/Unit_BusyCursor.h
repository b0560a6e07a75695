#pragma once

#include <Qt>

// The wait cursor over the program's windows for as long as it lives: for a call that holds the
// window's thread until a peer answers, which may take the call's whole time-out. Off the window's
// thread it does nothing. A wait that keeps the window painting (it runs the event loop without user
// input) shows Qt::BusyCursor instead.
class TBusyCursor {
public:
    explicit TBusyCursor(Qt::CursorShape aShape = Qt::WaitCursor);
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool mShown;
};
