// A plain X11 window that writes every key it receives to a log file, for the keystroke tests.
//
//   vox-keysink --title TEXT --log FILE [--delay-map MS] [--icon SIZE] [--pings unanswered|qt|late]
//               [--class NAME]
//
// Log lines: "READY <window id in hex>" once the window is shown, then per key event
// "DOWN <keysym hex> <state hex> <utf8 text, if printable>" or "UP <keysym hex> <state hex>", and "FOCUS
// IN"/"FOCUS OUT". Text arrives through an input context, as an ordinary application reads it. The
// window answers pings (_NET_WM_PING) the plain Xlib way: to the root window, for whoever listens for
// its children's changes or redirects them. With "--pings qt" it answers as Qt 5 and Qt 6 do: to the
// root window for whoever listens for the root's own changes or redirects its children's, which a
// client listening for the children's changes alone never sees. With "--pings unanswered" it lists
// _NET_WM_PING among its protocols and never answers, as a hung application. With "--pings late" it
// answers each ping only once the next one has come, the plain Xlib way, as a window whose answers
// lag behind. "--class NAME" gives the window the class NAME (WM_CLASS, as instance and class).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    std::string title = "vox-keysink";
    const char* logPath = nullptr;
    int delayMs = 0;
    int iconSize = 0;
    const char* windowClass = nullptr;
    enum { ePlainPings, eQtPings, eUnansweredPings, eLatePings } pings = ePlainPings;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--title"))
            title = argv[i + 1];
        else if (!std::strcmp(argv[i], "--log"))
            logPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--delay-map"))
            delayMs = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--icon"))
            iconSize = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--class"))
            windowClass = argv[i + 1];
        else if (!std::strcmp(argv[i], "--pings")) {
            if (!std::strcmp(argv[i + 1], "unanswered"))
                pings = eUnansweredPings;
            else if (!std::strcmp(argv[i + 1], "qt"))
                pings = eQtPings;
            else if (!std::strcmp(argv[i + 1], "late"))
                pings = eLatePings;
            else {
                std::fprintf(stderr, "vox-keysink: --pings takes unanswered, qt or late, not %s\n",
                             argv[i + 1]);
                return 2;
            }
        }
    }
    FILE* log = logPath ? std::fopen(logPath, "a") : stdout;
    if (!log)
        return 2;
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        std::setlocale(LC_ALL, "");
    XSetLocaleModifiers("@im=none");
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 3;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 320, 120, 0,
                                              BlackPixel(display, 0), WhitePixel(display, 0));
    XSelectInput(display, window,
                 KeyPressMask | KeyReleaseMask | FocusChangeMask | ExposureMask | StructureNotifyMask);
    XStoreName(display, window, title.c_str());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    if (iconSize > 0 && iconSize <= 256) {
        // One icon of that size in one colour (0x2080C0), for the tests of application pickers.
        std::vector<long> icon(2 + static_cast<size_t>(iconSize) * iconSize, 0xFF2080C0L);
        icon[0] = iconSize;
        icon[1] = iconSize;
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                        static_cast<int>(icon.size()));
    }
    if (windowClass) {
        XClassHint classHint{};
        classHint.res_name = const_cast<char*>(windowClass);
        classHint.res_class = const_cast<char*>(windowClass);
        XSetClassHint(display, window, &classHint);
    }
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);
    const Atom wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    XSetWMProtocols(display, window, &ping, 1);
    XIM im = XOpenIM(display, nullptr, nullptr, nullptr);
    XIC ic = im ? XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                            XNFocusWindow, window, nullptr)
                : nullptr;
    if (delayMs > 0)
        usleep(static_cast<useconds_t>(delayMs) * 1000);
    XMapWindow(display, window);
    XFlush(display);
    bool ready = false;
    // With late pings: the ping that came last, not answered yet.
    XEvent heldPing{};
    bool holdingPing = false;
    for (;;) {
        // Until the window is shown, ask again now and then: a map request can go unanswered while a
        // window manager is still starting.
        if (!ready && !XPending(display)) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            if (poll(&connection, 1, 250) == 0) {
                XMapWindow(display, window);
                XFlush(display);
                continue;
            }
        }
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapNotify:
        case Expose:
            if (!ready) {
                ready = true;
                std::fprintf(log, "READY 0x%lx\n", window);
            }
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case FocusIn:
            std::fprintf(log, "FOCUS IN\n");
            if (ic)
                XSetICFocus(ic);
            break;
        case FocusOut:
            std::fprintf(log, "FOCUS OUT\n");
            break;
        case KeyPress: {
            char text[64] = {};
            KeySym keysym = NoSymbol;
            int length = 0;
            if (ic) {
                Status status = 0;
                length = Xutf8LookupString(ic, &event.xkey, text, sizeof text - 1, &keysym, &status);
                if (status != XLookupChars && status != XLookupBoth)
                    length = 0;
                if (status == XLookupChars)
                    keysym = XLookupKeysym(&event.xkey, 0);
            } else {
                length = XLookupString(&event.xkey, text, sizeof text - 1, &keysym, nullptr);
            }
            // Control characters (Return gives a carriage return) would break the line-based log.
            const unsigned char first = static_cast<unsigned char>(text[0]);
            text[length > 0 && first >= 0x20 && first != 0x7F ? length : 0] = '\0';
            std::fprintf(log, "DOWN 0x%lx 0x%x %s\n", keysym, event.xkey.state, text);
            break;
        }
        case ClientMessage:
            if (pings != eUnansweredPings && event.xclient.message_type == wmProtocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == ping) {
                if (pings == eLatePings) {
                    // This one is kept; the one before, if any, is answered now.
                    std::swap(event, heldPing);
                    if (!std::exchange(holdingPing, true))
                        break;
                }
                event.xclient.window = DefaultRootWindow(display);
                XSendEvent(display, event.xclient.window, False,
                           (pings == eQtPings ? StructureNotifyMask : SubstructureNotifyMask) |
                               SubstructureRedirectMask,
                           &event);
            }
            break;
        case KeyRelease:
            std::fprintf(log, "UP 0x%lx 0x%x\n", XLookupKeysym(&event.xkey, 0), event.xkey.state);
            break;
        default:
            break;
        }
        std::fflush(log);
    }
}
