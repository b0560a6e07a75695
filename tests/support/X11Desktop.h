#pragma once

// For tests on a real X server (the x11 label): a window manager as every user's desktop has one, real
// pointer and keyboard input through XTest, and pictures of the screen read over a connection of the
// test's own, which works also while the main thread is blocked. Each thread opens its own TX11Display.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <poll.h>
#include <utility>
#include <vector>

// What the server delivered of the pointer to one window, whichever of its controls takes it.
class TPointerSpy : public QObject {
public:
    explicit TPointerSpy(QWidget& aWindow)
        : mWindow(aWindow.windowHandle()) {
        mWindow->installEventFilter(this);
    }
    ~TPointerSpy() override {
        if (mWindow)
            mWindow->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* aEvent) override {
        if (aEvent->type() == QEvent::MouseButtonPress)
            ++mPresses;
        else if (aEvent->type() == QEvent::MouseButtonRelease)
            ++mReleases;
        else if (aEvent->type() == QEvent::MouseMove) {
            ++mMoves;
            mLastMove = static_cast<QMouseEvent*>(aEvent)->globalPosition().toPoint();
        }
        return false;
    }
    int mPresses = 0;
    int mReleases = 0;
    int mMoves = 0;
    QPoint mLastMove;

private:
    QPointer<QWindow> mWindow;
};

class TX11Display {
public:
    TX11Display()
        : mDisplay(XOpenDisplay(nullptr)) {
        // A window that went away must not end the test: Xlib's default handler exits.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~TX11Display() {
        if (mDisplay)
            XCloseDisplay(mDisplay);
    }
    TX11Display(const TX11Display&) = delete;
    TX11Display& operator=(const TX11Display&) = delete;

    Display* get() const { return mDisplay; }
    explicit operator bool() const { return mDisplay != nullptr; }

    // The window a property of type WINDOW names, or 0.
    Window WindowProperty(Window aWindow, const char* aName) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window result = 0;
        if (XGetWindowProperty(mDisplay, aWindow, XInternAtom(mDisplay, aName, False), 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data && count == 1 && format == 32)
            result = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return result;
    }

    // A UTF-8 text property, as a window manager reads a title.
    QString TextProperty(Window aWindow, const char* aName) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QString result;
        if (XGetWindowProperty(mDisplay, aWindow, XInternAtom(mDisplay, aName, False), 0, 4096, False,
                               XInternAtom(mDisplay, "UTF8_STRING", False), &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 8)
            result = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        if (data)
            XFree(data);
        return result;
    }

    // The windows the window manager lists as its clients (_NET_CLIENT_LIST) whose _NET_WM_PID is
    // aProcessId: what a user's task bar shows of that program.
    std::vector<Window> ClientWindowsOf(qint64 aProcessId) const {
        std::vector<Window> found;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mDisplay, DefaultRootWindow(mDisplay),
                               XInternAtom(mDisplay, "_NET_CLIENT_LIST", False), 0, 1024, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* windows = reinterpret_cast<const Window*>(data);
            for (unsigned long i = 0; i < count; ++i)
                if (CardinalProperty(windows[i], "_NET_WM_PID") == static_cast<unsigned long>(aProcessId))
                    found.push_back(windows[i]);
        }
        if (data)
            XFree(data);
        return found;
    }

    // A CARDINAL property, or 0.
    unsigned long CardinalProperty(Window aWindow, const char* aName) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        unsigned long result = 0;
        if (XGetWindowProperty(mDisplay, aWindow, XInternAtom(mDisplay, aName, False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && count == 1 && format == 32)
            result = *reinterpret_cast<unsigned long*>(data);
        if (data)
            XFree(data);
        return result;
    }

    // Asks the window manager to close aWindow, as its title bar's close button and Alt+F4 do: the
    // window manager then sends the client its WM_DELETE_WINDOW.
    void CloseThroughWindowManager(Window aWindow) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = aWindow;
        event.xclient.message_type = XInternAtom(mDisplay, "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // on the user's behalf, as a task bar asks
        XSendEvent(mDisplay, DefaultRootWindow(mDisplay), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(mDisplay);
    }

    // Waits until the window manager has framed aWindow, which it says by setting _NET_FRAME_EXTENTS
    // on it. The window's property changes come to this connection from before the first look, so none
    // is missed between a look and the wait; aTimeoutMs only bounds a window manager that never frames.
    bool WaitForFrameExtents(Window aWindow, int aTimeoutMs) const {
        const Atom extents = XInternAtom(mDisplay, "_NET_FRAME_EXTENTS", False);
        auto present = [&] {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const bool found = XGetWindowProperty(mDisplay, aWindow, extents, 0, 4, False, XA_CARDINAL, &type,
                                                  &format, &count, &after, &data) == Success &&
                               data && count == 4;
            if (data)
                XFree(data);
            return found;
        };
        XSelectInput(mDisplay, aWindow, PropertyChangeMask);
        XSync(mDisplay, False);
        QElapsedTimer waited;
        waited.start();
        bool framed = present();
        while (!framed && waited.elapsed() < aTimeoutMs) {
            pollfd connection{ConnectionNumber(mDisplay), POLLIN, 0};
            ::poll(&connection, 1, static_cast<int>(std::max<qint64>(0, aTimeoutMs - waited.elapsed())));
            while (XPending(mDisplay)) {
                XEvent event;
                XNextEvent(mDisplay, &event);
                framed =
                    framed || (event.type == PropertyNotify && event.xproperty.window == aWindow &&
                               event.xproperty.atom == extents && event.xproperty.state == PropertyNewValue);
            }
        }
        XSelectInput(mDisplay, aWindow, NoEventMask);
        XSync(mDisplay, False);
        return framed || present();
    }

    // The window manager's frame around aWindow (its ancestor that is a child of the root), in the
    // screen's pixels; aWindow's own when it is not framed.
    QRect FrameGeometry(Window aWindow) const {
        const Window root = DefaultRootWindow(mDisplay);
        Window frame = aWindow;
        for (;;) {
            Window rootReturn = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(mDisplay, frame, &rootReturn, &parent, &children, &count))
                return QRect();
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            frame = parent;
        }
        return ScreenRect(frame, true);
    }

    // Where aWindow is on the screen, in the screen's pixels; with aWithBorder, its border included.
    QRect ScreenRect(Window aWindow, bool aWithBorder = false) const {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(mDisplay, aWindow, &attributes))
            return QRect();
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(mDisplay, aWindow, DefaultRootWindow(mDisplay), 0, 0, &x, &y, &child);
        const int border = aWithBorder ? attributes.border_width : 0;
        return QRect(x - border, y - border, attributes.width + 2 * border, attributes.height + 2 * border);
    }

    // The smallest and the largest size the client asks the window manager to allow (WM_NORMAL_HINTS),
    // in the screen's pixels; empty sizes where it asks nothing.
    std::pair<QSize, QSize> SizeLimits(Window aWindow) const {
        XSizeHints hints{};
        long supplied = 0;
        std::pair<QSize, QSize> limits;
        if (!XGetWMNormalHints(mDisplay, aWindow, &hints, &supplied))
            return limits;
        if (hints.flags & PMinSize)
            limits.first = QSize(hints.min_width, hints.min_height);
        if (hints.flags & PMaxSize)
            limits.second = QSize(hints.max_width, hints.max_height);
        return limits;
    }

    // Asks the window manager to give aWindow's client area aSize (screen pixels), as a pager or a
    // user's resize would; the window manager holds it to the client's size limits.
    void RequestSize(Window aWindow, QSize aSize) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = aWindow;
        event.xclient.message_type = XInternAtom(mDisplay, "_NET_MOVERESIZE_WINDOW", False);
        event.xclient.format = 32;
        // Width and height given; sent on the user's behalf (source 2).
        event.xclient.data.l[0] = (1L << 10) | (1L << 11) | (2L << 12);
        event.xclient.data.l[3] = aSize.width();
        event.xclient.data.l[4] = aSize.height();
        XSendEvent(mDisplay, DefaultRootWindow(mDisplay), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(mDisplay);
    }

    // One key, pressed and released on the keyboard.
    void PressKey(unsigned long aKeySym) const {
        const KeyCode code = XKeysymToKeycode(mDisplay, aKeySym);
        XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
        XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
        XFlush(mDisplay);
    }

    // A window manager following the EWMH: its check window names itself.
    bool WindowManagerRunning() const {
        const Window check = WindowProperty(DefaultRootWindow(mDisplay), "_NET_SUPPORTING_WM_CHECK");
        return check != 0 && WindowProperty(check, "_NET_SUPPORTING_WM_CHECK") == check;
    }

    // Maps probe windows until a window manager puts a frame around one: a window mapped while it
    // is still starting may stay unmanaged, so each probe gets a short while and then a successor.
    bool WaitUntilFramed() const {
        const Window root = DefaultRootWindow(mDisplay);
        for (int attempt = 0; attempt < 30; ++attempt) {
            const Window probe = XCreateSimpleWindow(mDisplay, root, 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(mDisplay, probe);
            XFlush(mDisplay);
            const bool framed = QTest::qWaitFor(
                [&] {
                    Window rootReturn = 0, parent = 0;
                    Window* children = nullptr;
                    unsigned count = 0;
                    if (!XQueryTree(mDisplay, probe, &rootReturn, &parent, &children, &count))
                        return false;
                    if (children)
                        XFree(children);
                    return parent != root;
                },
                300);
            XDestroyWindow(mDisplay, probe);
            XSync(mDisplay, False);
            if (framed)
                return true;
        }
        return false;
    }

    void MovePointer(QPoint aGlobal) const {
        XTestFakeMotionEvent(mDisplay, -1, aGlobal.x(), aGlobal.y(), CurrentTime);
        XFlush(mDisplay);
    }
    void Button(bool aDown) const {
        XTestFakeButtonEvent(mDisplay, 1, aDown ? True : False, CurrentTime);
        XFlush(mDisplay);
    }
    // A press at aGlobal, a drag by aBy, and the release there: what a user's click with a shaky hand or
    // a deliberate drag looks like to the server. Each step waits until the window that aSpy watches has
    // it, as a hand waits for the window to follow: a burst would leave the window behind on a busy
    // machine, and its last steps could come after a check. A step that never arrives (a window manager
    // took the pointer) ends the waiting; the rest is sent all the same, and the result is false.
    bool PressDragRelease(QPoint aGlobal, QPoint aBy, const TPointerSpy& aSpy) const {
        constexpr int kStepTimeoutMs = 5000;
        bool arrived = true;
        auto waitFor = [&](const std::function<bool()>& aStep) {
            arrived = arrived && QTest::qWaitFor(aStep, kStepTimeoutMs);
        };
        MovePointer(aGlobal);
        const int presses = aSpy.mPresses;
        Button(true);
        waitFor([&] { return aSpy.mPresses > presses; });
        constexpr int kSteps = 10;
        QPoint last = aGlobal;
        for (int step = 1; step <= kSteps; ++step) {
            const QPoint next = aGlobal + aBy * step / kSteps;
            if (next == last)
                continue; // the server reports no motion that goes nowhere
            const int moves = aSpy.mMoves;
            MovePointer(next);
            waitFor([&] { return aSpy.mMoves > moves && aSpy.mLastMove == next; });
            last = next;
        }
        const int releases = aSpy.mReleases;
        Button(false);
        waitFor([&] { return aSpy.mReleases > releases; });
        return arrived;
    }
    // Lower-case letters and digits, typed on the keyboard.
    void Type(const char* aText) const {
        for (const char* c = aText; *c; ++c) {
            const char name[2] = {*c, 0};
            PressKey(XStringToKeysym(name));
        }
    }

    // The screen's pixels inside aRect, as the user sees them.
    QImage Grab(const QRect& aRect) const {
        QImage image(aRect.size(), QImage::Format_RGB32);
        XImage* shot = XGetImage(mDisplay, DefaultRootWindow(mDisplay), aRect.x(), aRect.y(),
                                 static_cast<unsigned>(aRect.width()), static_cast<unsigned>(aRect.height()),
                                 AllPlanes, ZPixmap);
        if (!shot)
            return QImage();
        for (int y = 0; y < aRect.height(); ++y)
            for (int x = 0; x < aRect.width(); ++x) {
                const unsigned long pixel = XGetPixel(shot, x, y);
                image.setPixel(x, y, qRgb((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
            }
        XDestroyImage(shot);
        return image;
    }

private:
    Display* mDisplay;
};

// Openbox for the length of a test, unless a window manager runs already; stopped afterwards, so that
// the x11 tests that run without one keep their bare server.
class TWindowManager {
public:
    TWindowManager() {
        if (!mDisplay || mDisplay.WindowManagerRunning())
            return;
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return;
        mProcess = std::make_unique<QProcess>();
        mProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess->start(openbox, {QStringLiteral("--sm-disable")});
        if (!mProcess->waitForStarted(5000))
            return;
        // Running() tells the test whether it came up. Its check window comes early in its start; a
        // window it has framed says that it manages new windows.
        if (QTest::qWaitFor([this] { return mDisplay.WindowManagerRunning(); }, 10000))
            mDisplay.WaitUntilFramed();
    }
    ~TWindowManager() {
        if (!mProcess || mProcess->state() == QProcess::NotRunning)
            return;
        mProcess->terminate();
        if (!mProcess->waitForFinished(5000)) {
            mProcess->kill();
            mProcess->waitForFinished(5000);
        }
    }
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    bool Running() const { return mDisplay && mDisplay.WindowManagerRunning(); }

private:
    TX11Display mDisplay;
    std::unique_ptr<QProcess> mProcess;
};

// Xlib's macros collide with Qt's and GoogleTest's names; nothing below this header needs them.
#undef Bool
#undef Status
#undef None
#undef True
#undef False
#undef Success
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef CursorShape
#undef Unsorted
#undef Always
#undef GrayScale
#undef FontChange
