#include "Unit_InputDuringCall.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A connection of our own to the X server, with an unmapped window whose property changes tell the
// server's time. Qt's connection is read by Qt's own thread, which would take the answer from us.
class TServerClock {
public:
    TServerClock() {
        mConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(mConnection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        if (!screen)
            return;
        mWindow = xcb_generate_id(mConnection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        static const char kName[] = "VOX_SERVER_TIME";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, std::strlen(kName), kName), nullptr);
        if (!atom)
            return;
        mProperty = atom->atom;
        free(atom);
        static const char kInput[] = "XInputExtension";
        if (xcb_query_extension_reply_t* input = xcb_query_extension_reply(
                mConnection, xcb_query_extension(mConnection, std::strlen(kInput), kInput), nullptr)) {
            if (input->present)
                mInputExtension = input->major_opcode;
            free(input);
        }
        mReady = true;
    }
    ~TServerClock() {
        if (mConnection)
            xcb_disconnect(mConnection);
    }
    TServerClock(const TServerClock&) = delete;
    TServerClock& operator=(const TServerClock&) = delete;

    // The server's time now: a property appended with nothing is announced with the server's time.
    // False when there is no server to ask.
    bool Now(uint32_t& aTime) {
        if (!mReady)
            return false;
        xcb_change_property(mConnection, XCB_PROP_MODE_APPEND, mWindow, mProperty, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(mConnection);
        while (xcb_generic_event_t* event = xcb_wait_for_event(mConnection)) {
            const bool found = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                               reinterpret_cast<xcb_property_notify_event_t*>(event)->window == mWindow;
            if (found)
                aTime = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            free(event);
            if (found)
                return true;
        }
        mReady = false; // the connection broke
        return false;
    }

private:
    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mWindow = 0;
    xcb_atom_t mProperty = 0;
    bool mReady = false;

public:
    // XInput's major opcode, which its events carry; 0 without it.
    uint8_t mInputExtension = 0;
};

// Drops the queued input stamped no later than the noted time, as the X server sent it: Qt makes its
// own events of it afterwards, and input a program makes itself (a test's synthesised clicks, with a
// clock of their own) never passes here. X sends input in the order of its stamps, so the first later
// one ends the dropping: an old time never stands against input days later, when the 32-bit
// millisecond clock has wrapped.
class TQueuedInputFilter : public QAbstractNativeEventFilter {
public:
    explicit TQueuedInputFilter(uint8_t aInputExtension)
        : mInputExtension(aInputExtension) {}
    void DropUntil(uint32_t aTime) {
        mUntil = aTime;
        mDropping = true;
    }

    bool nativeEventFilter(const QByteArray& aType, void* aMessage, qintptr*) override {
        if (!mDropping || aType != "xcb_generic_event_t")
            return false;
        uint32_t stamp = 0;
        if (!InputStamp(*static_cast<const xcb_generic_event_t*>(aMessage), stamp))
            return false;
        // No later than the noted time, across a wrap of the clock.
        if (static_cast<int32_t>(stamp - mUntil) <= 0)
            return true;
        mDropping = false;
        return false;
    }

private:
    // The stamp of a key press or a button press or release, in the core protocol or in XInput 2 (as
    // Qt asks for the pointer); false for every other event.
    bool InputStamp(const xcb_generic_event_t& aEvent, uint32_t& aStamp) const {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&aEvent);
        switch (aEvent.response_type & 0x7F) {
        case XCB_KEY_PRESS:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            std::memcpy(&aStamp, bytes + 4, sizeof aStamp); // after the type, detail and sequence
            return true;
        case XCB_GE_GENERIC: {
            const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(aEvent);
            // XInput 2's device events: KeyPress 2, ButtonPress 4, ButtonRelease 5, TouchBegin 18; the
            // stamp follows the event type and the device.
            const uint16_t type = generic.event_type;
            if (mInputExtension == 0 || generic.extension != mInputExtension ||
                (type != 2 && type != 4 && type != 5 && type != 18))
                return false;
            std::memcpy(&aStamp, bytes + 12, sizeof aStamp);
            return true;
        }
        default:
            return false;
        }
    }

    uint8_t mInputExtension;
    uint32_t mUntil = 0;
    bool mDropping = false;
};

} // namespace

void TInputDuringCall::DropUntilNow() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !app->nativeInterface<QNativeInterface::QX11Application>())
        return;
    static TServerClock clock;
    uint32_t now = 0;
    if (!clock.Now(now))
        return;
    // One filter for the application, installed again for a new one.
    static TQueuedInputFilter filter(clock.mInputExtension);
    static QPointer<QGuiApplication> installedOn;
    if (installedOn != app) {
        app->installNativeEventFilter(&filter);
        installedOn = app;
    }
    filter.DropUntil(now);
}
