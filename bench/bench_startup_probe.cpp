// Starts a program on the current X display and times its windows from outside the program:
//   1. from starting the program to its first window with the given title being mapped, and to the
//      first picture the program puts into that window (the moment a user sees it);
//   2. optionally, after a key press sent to that window, to the next window with the same title
//      being mapped and painted.
// Windows count only when they carry that title and are normal application windows (a splash with
// the same title does not count), so a program that shows a splash on the way is timed correctly.
//
//   bench_startup_probe --title TEXT [--key KEYSYM] [--settle-ms N] [--timeout-ms N] [--log FILE]
//                       -- PROGRAM [ARGUMENTS...]
//
// Prints one line of milliseconds:
//   shown_map_ms=.. shown_paint_ms=.. next_map_ms=.. next_paint_ms=..
// "-" where not asked for or not measurable, "timeout" where the window did not come in time.
// Exit code: 0 all asked windows came, 3 a time-out, 4 the program ended early, 2 usage or X error.
//
// Mapping is seen as MapNotify on the root window; painting through the X RECORD extension, which
// reports the drawing requests (PutImage, MIT-SHM PutImage, CopyArea, fills) aimed at the window.
// Nothing polls the server: the probe only waits on its two connections (1 ms ticks), so it adds no
// traffic that would slow the program it measures.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct TOptions {
    std::string mTitle;
    std::string mKey;
    int mSettleMs = 300;
    int mTimeoutMs = 30000;
    std::string mLog = "/dev/null";
    std::vector<char*> mCommand;
};

void Usage() {
    std::fprintf(stderr, "usage: bench_startup_probe --title TEXT [--key KEYSYM] [--settle-ms N] "
                         "[--timeout-ms N] [--log FILE] -- PROGRAM [ARGUMENTS...]\n");
}

std::optional<int> ParseCount(const char* aText) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(aText, &end, 10);
    if (errno != 0 || end == aText || *end != '\0' || value < 0 || value > 3600000)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<TOptions> ParseOptions(int aArgc, char** aArgv) {
    TOptions options;
    int i = 1;
    for (; i < aArgc; ++i) {
        const std::string name = aArgv[i];
        if (name == "--") {
            ++i;
            break;
        }
        if (i + 1 >= aArgc)
            return std::nullopt;
        const char* value = aArgv[++i];
        if (name == "--title") {
            options.mTitle = value;
        } else if (name == "--key") {
            options.mKey = value;
        } else if (name == "--log") {
            options.mLog = value;
        } else if (name == "--settle-ms" || name == "--timeout-ms") {
            const auto count = ParseCount(value);
            if (!count)
                return std::nullopt;
            (name == "--settle-ms" ? options.mSettleMs : options.mTimeoutMs) = *count;
        } else {
            return std::nullopt;
        }
    }
    for (; i < aArgc; ++i)
        options.mCommand.push_back(aArgv[i]);
    if (options.mTitle.empty() || options.mCommand.empty())
        return std::nullopt;
    options.mCommand.push_back(nullptr);
    return options;
}

// A window that vanishes while it is being looked at is an ordinary event here, not a failure.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

class TWindowWatch {
public:
    explicit TWindowWatch(Display* aDisplay)
        : mDisplay(aDisplay) {
        mNetWmName = XInternAtom(mDisplay, "_NET_WM_NAME", False);
        mUtf8String = XInternAtom(mDisplay, "UTF8_STRING", False);
        mWindowType = XInternAtom(mDisplay, "_NET_WM_WINDOW_TYPE", False);
        mTypeNormal = XInternAtom(mDisplay, "_NET_WM_WINDOW_TYPE_NORMAL", False);
        mKdeOverride = XInternAtom(mDisplay, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", False);
        XSelectInput(mDisplay, DefaultRootWindow(mDisplay), SubstructureNotifyMask);
    }

    std::string Title(Window aWindow) const {
        std::string title;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long rest = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mDisplay, aWindow, mNetWmName, 0, 1024, False, mUtf8String, &type, &format,
                               &count, &rest, &data) == Success &&
            data != nullptr && format == 8)
            title.assign(reinterpret_cast<const char*>(data), count);
        if (data != nullptr)
            XFree(data);
        if (title.empty()) {
            char* name = nullptr;
            if (XFetchName(mDisplay, aWindow, &name) && name != nullptr) {
                title = name;
                XFree(name);
            }
        }
        return title;
    }

    // No type at all is an ordinary window too; splash screens, menus and tooltips are not. Types are
    // listed in order of preference (toolkits add "normal" as a fallback for old window managers,
    // and KDE's override hint before the rest), so the first standard one decides.
    bool IsNormalWindow(Window aWindow) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long rest = 0;
        unsigned char* data = nullptr;
        bool normal = true;
        if (XGetWindowProperty(mDisplay, aWindow, mWindowType, 0, 32, False, XA_ATOM, &type, &format, &count,
                               &rest, &data) == Success &&
            data != nullptr && format == 32) {
            const Atom* types = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                if (types[i] == mKdeOverride)
                    continue;
                normal = types[i] == mTypeNormal;
                break;
            }
        }
        if (data != nullptr)
            XFree(data);
        return normal;
    }

    bool IsShown(Window aWindow) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(mDisplay, aWindow, &attributes) && attributes.map_state == IsViewable;
    }

    bool Matches(Window aWindow, const std::string& aTitle) const {
        return IsShown(aWindow) && Title(aWindow) == aTitle && IsNormalWindow(aWindow);
    }

    // Windows already on the screen when the watch starts.
    std::vector<Window> TopLevels() const {
        std::vector<Window> windows;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count)) {
            windows.assign(children, children + count);
            if (children != nullptr)
                XFree(children);
        }
        return windows;
    }

    // A title set after the window was mapped is seen through its property change.
    void WatchProperties(Window aWindow) { XSelectInput(mDisplay, aWindow, PropertyChangeMask); }

    bool IsTitleProperty(Atom aAtom) const { return aAtom == mNetWmName || aAtom == XA_WM_NAME; }

    // For the log: which window was taken, so that a wrong match can be told from a slow program.
    void Describe(const char* aWhat, Window aWindow) const {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(mDisplay, aWindow, &attributes))
            std::fprintf(stderr, "bench_startup_probe: %s window 0x%lx %dx%d+%d+%d\n", aWhat, aWindow,
                         attributes.width, attributes.height, attributes.x, attributes.y);
    }

private:
    Display* mDisplay;
    Atom mNetWmName;
    Atom mUtf8String;
    Atom mWindowType;
    Atom mTypeNormal;
    Atom mKdeOverride;
};

// First drawing requests per drawable, as the X server reports them through RECORD.
class TPaintRecorder {
public:
    bool Start(Display* aControl, const char* aDisplayName) {
        int major = 0;
        int minor = 0;
        if (!XRecordQueryVersion(aControl, &major, &minor))
            return false;
        mData = XOpenDisplay(aDisplayName);
        if (mData == nullptr)
            return false;
        int shmEvent = 0;
        int shmError = 0;
        XQueryExtension(aControl, "MIT-SHM", &mShmOpcode, &shmEvent, &shmError);

        XRecordRange* ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
        if (ranges[0] == nullptr || ranges[1] == nullptr)
            return false;
        ranges[0]->core_requests.first = kCopyArea;
        ranges[0]->core_requests.last = kPutImage;
        int rangeCount = 1;
        if (mShmOpcode != 0) {
            ranges[1]->ext_requests.ext_major.first = static_cast<unsigned char>(mShmOpcode);
            ranges[1]->ext_requests.ext_major.last = static_cast<unsigned char>(mShmOpcode);
            ranges[1]->ext_requests.ext_minor.first = kShmPutImage;
            ranges[1]->ext_requests.ext_minor.last = kShmPutImage;
            rangeCount = 2;
        }
        XRecordClientSpec clients = XRecordAllClients;
        mContext = XRecordCreateContext(aControl, 0, &clients, 1, ranges, rangeCount);
        XFree(ranges[0]);
        XFree(ranges[1]);
        if (mContext == 0)
            return false;
        XSync(aControl, False);
        if (!XRecordEnableContextAsync(mData, mContext, &TPaintRecorder::Intercepted,
                                       reinterpret_cast<XPointer>(this)))
            return false;
        mControl = aControl;
        return true;
    }

    ~TPaintRecorder() { Stop(); }

    // Before the control connection closes.
    void Stop() {
        if (mControl != nullptr && mContext != 0) {
            XRecordDisableContext(mControl, mContext);
            XRecordFreeContext(mControl, mContext);
            XSync(mControl, False);
        }
        mControl = nullptr;
        mContext = 0;
        if (mData != nullptr)
            XCloseDisplay(mData);
        mData = nullptr;
    }

    int Descriptor() const { return mControl != nullptr ? ConnectionNumber(mData) : -1; }

    void Process() {
        if (mControl != nullptr)
            XRecordProcessReplies(mData);
    }

    bool Active() const { return mControl != nullptr; }

    // The first paint of a window at or after a moment (a window shown again is painted again).
    std::optional<double> FirstPaint(Window aWindow, double aNotBefore) const {
        const auto found = mPaints.find(aWindow);
        if (found == mPaints.end())
            return std::nullopt;
        for (const double time : found->second)
            if (time >= aNotBefore)
                return time;
        return std::nullopt;
    }

private:
    static constexpr unsigned char kCopyArea = 62;
    static constexpr unsigned char kCopyPlane = 63;
    static constexpr unsigned char kPutImage = 72;
    static constexpr unsigned char kShmPutImage = 3;
    static constexpr size_t kPaintsKept = 256;

    static void Intercepted(XPointer aClosure, XRecordInterceptData* aData) {
        auto* self = reinterpret_cast<TPaintRecorder*>(aClosure);
        if (aData->category == XRecordFromClient && aData->data != nullptr)
            self->Request(aData->data, static_cast<size_t>(aData->data_len) * 4);
        XRecordFreeData(aData);
    }

    // Requests come in the client's byte order; the programs measured here run on this machine.
    void Request(const unsigned char* aBytes, size_t aLength) {
        const unsigned char opcode = aBytes[0];
        size_t offset = 4; // the drawable of PutImage, the fills and MIT-SHM PutImage
        if (opcode == kCopyArea || opcode == kCopyPlane)
            offset = 8; // the destination
        if (aLength < offset + 4)
            return;
        std::uint32_t drawable = 0;
        std::memcpy(&drawable, aBytes + offset, sizeof drawable);
        auto& times = mPaints[drawable];
        if (times.size() < kPaintsKept)
            times.push_back(NowMs());
    }

    Display* mControl = nullptr;
    Display* mData = nullptr;
    XRecordContext mContext = 0;
    int mShmOpcode = 0;
    std::map<Window, std::vector<double>> mPaints;
};

volatile sig_atomic_t gChild = 0;

// Interrupted (Ctrl-C, or the benchmark script stopped): the program does not outlive the probe.
void OnSignal(int aSignal) {
    if (gChild > 0)
        kill(-gChild, SIGKILL);
    _exit(128 + aSignal);
}

pid_t StartProgram(const TOptions& aOptions) {
    const pid_t child = fork();
    if (child != 0) {
        if (child > 0) {
            setpgid(child, child); // both sides, so that no signal can find it still in ours
            gChild = child;
        }
        return child;
    }
    setpgid(0, 0);
    const int log = open(aOptions.mLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
    }
    execvp(aOptions.mCommand[0], aOptions.mCommand.data());
    std::fprintf(stderr, "bench_startup_probe: cannot start %s: %s\n", aOptions.mCommand[0],
                 std::strerror(errno));
    _exit(127);
}

// The program's whole process group, so that nothing it started outlives the run.
void StopProgram(pid_t aChild) {
    kill(-aChild, SIGTERM);
    const double deadline = NowMs() + 3000;
    while (NowMs() < deadline) {
        if (waitpid(aChild, nullptr, WNOHANG) == aChild)
            return;
        usleep(10000);
    }
    kill(-aChild, SIGKILL);
    waitpid(aChild, nullptr, 0);
}

struct TSighting {
    Window mWindow = 0;
    double mMapped = 0;
};

class TProbe {
public:
    TProbe(Display* aDisplay, TWindowWatch& aWatch, TPaintRecorder& aPaints, pid_t aChild)
        : mDisplay(aDisplay)
        , mWatch(aWatch)
        , mPaints(aPaints)
        , mChild(aChild) {}

    bool ChildEnded() const { return mChildEnded; }

    // Times in the log count from here (the start, then the key press).
    void SetReference(double aReference) { mReference = aReference; }

    // Waits for a matching window other than aExcept to be mapped; the time is when the probe saw it.
    std::optional<TSighting> WaitForWindow(const std::string& aTitle, Window aExcept, double aDeadline) {
        std::optional<TSighting> seen;
        for (const Window window : mWatch.TopLevels()) {
            mWatch.WatchProperties(window);
            if (window != aExcept && mWatch.Matches(window, aTitle))
                return TSighting{window, NowMs()};
        }
        while (!seen) {
            while (!seen && XPending(mDisplay) > 0) {
                XEvent event{};
                XNextEvent(mDisplay, &event);
                const double now = NowMs();
                Window candidate = 0;
                if (event.type == CreateNotify)
                    mWatch.WatchProperties(event.xcreatewindow.window);
                else if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(mDisplay)) {
                    candidate = event.xmap.window;
                    Trace(candidate, now);
                } else if (event.type == PropertyNotify && mWatch.IsTitleProperty(event.xproperty.atom))
                    candidate = event.xproperty.window;
                if (candidate != 0 && candidate != aExcept && mWatch.Matches(candidate, aTitle))
                    seen = TSighting{candidate, now};
            }
            if (seen || !Wait(aDeadline))
                break;
        }
        return seen;
    }

    // The server holds small recorded requests until it next writes to any client; a round trip on
    // the probe's own connection each tick makes it hand them over.
    std::optional<double> WaitForPaint(Window aWindow, double aNotBefore, double aDeadline) {
        while (true) {
            XSync(mDisplay, False);
            mPaints.Process();
            if (const auto painted = mPaints.FirstPaint(aWindow, aNotBefore))
                return painted;
            if (!Wait(aDeadline))
                return std::nullopt;
        }
    }

    // Keeps both connections served for a while (the program goes on starting meanwhile). A window
    // mapped meanwhile is found again by the next wait's look at the windows already there.
    void Pause(int aMilliseconds) {
        const double until = NowMs() + aMilliseconds;
        do {
            while (XPending(mDisplay) > 0) {
                XEvent event{};
                XNextEvent(mDisplay, &event);
                if (event.type == CreateNotify)
                    mWatch.WatchProperties(event.xcreatewindow.window);
            }
        } while (Wait(until));
    }

    // Gives the window the keyboard as a window manager would on a click, then presses and releases
    // the key; returns the moment of the press.
    std::optional<double> PressKey(Window aWindow, const std::string& aKey) {
        const KeySym symbol = XStringToKeysym(aKey.c_str());
        const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(mDisplay, symbol) : 0;
        if (code == 0)
            return std::nullopt;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        if (focus != aWindow)
            XSetInputFocus(mDisplay, aWindow, RevertToPointerRoot, CurrentTime);
        const double pressed = NowMs();
        XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
        XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
        XFlush(mDisplay);
        return pressed;
    }

private:
    // Every window mapped on the way goes to the log (a splash, a message box), to show where the
    // time goes.
    void Trace(Window aWindow, double aNow) const {
        std::fprintf(stderr, "bench_startup_probe: +%.1f ms mapped 0x%lx \"%s\"%s\n", aNow - mReference,
                     aWindow, mWatch.Title(aWindow).c_str(),
                     mWatch.IsNormalWindow(aWindow) ? "" : " (not a normal window)");
    }

    // One tick of waiting on the X connections; false once the deadline has passed or the program ended.
    bool Wait(double aDeadline) {
        mPaints.Process();
        if (waitpid(mChild, nullptr, WNOHANG) == mChild) {
            mChildEnded = true;
            return false;
        }
        if (NowMs() >= aDeadline)
            return false;
        if (XPending(mDisplay) > 0)
            return true;
        pollfd descriptors[2] = {{ConnectionNumber(mDisplay), POLLIN, 0}, {mPaints.Descriptor(), POLLIN, 0}};
        poll(descriptors, mPaints.Active() ? 2 : 1, 1);
        mPaints.Process();
        return true;
    }

    Display* mDisplay;
    TWindowWatch& mWatch;
    TPaintRecorder& mPaints;
    pid_t mChild;
    double mReference = 0;
    bool mChildEnded = false;
};

std::string Milliseconds(std::optional<double> aValue) {
    if (!aValue)
        return "timeout";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", *aValue);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        Usage();
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "bench_startup_probe: no X display (DISPLAY=%s)\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 2;
    }
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!options->mKey.empty() && !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "bench_startup_probe: the X server has no XTEST\n");
        return 2;
    }
    TWindowWatch watch(display);
    TPaintRecorder paints;
    if (!paints.Start(display, nullptr))
        std::fprintf(stderr, "bench_startup_probe: no RECORD extension; paint times are not measured\n");
    XSync(display, False);

    const double started = NowMs();
    const pid_t child = StartProgram(*options);
    if (child < 0) {
        std::perror("bench_startup_probe: fork");
        return 2;
    }
    TProbe probe(display, watch, paints, child);
    probe.SetReference(started);
    const auto elapsed = [](std::optional<double> aTime, double aFrom) -> std::optional<double> {
        return aTime ? std::optional<double>(*aTime - aFrom) : std::nullopt;
    };

    std::string shownMap = "timeout";
    std::string shownPaint = paints.Active() ? "timeout" : "-";
    std::string nextMap = options->mKey.empty() ? "-" : "timeout";
    std::string nextPaint = options->mKey.empty() || !paints.Active() ? "-" : "timeout";
    bool complete = false;

    const double deadline = started + options->mTimeoutMs;
    if (const auto first = probe.WaitForWindow(options->mTitle, 0, deadline)) {
        shownMap = Milliseconds(first->mMapped - started);
        watch.Describe("first", first->mWindow);
        std::optional<double> painted;
        if (paints.Active()) {
            painted = probe.WaitForPaint(first->mWindow, first->mMapped, deadline);
            shownPaint = Milliseconds(elapsed(painted, started));
        }
        complete = !paints.Active() || painted.has_value();
        if (complete && !options->mKey.empty()) {
            complete = false;
            probe.Pause(options->mSettleMs);
            const auto pressed =
                probe.ChildEnded() ? std::nullopt : probe.PressKey(first->mWindow, options->mKey);
            if (!pressed && !probe.ChildEnded())
                std::fprintf(stderr, "bench_startup_probe: no key code for %s\n", options->mKey.c_str());
            if (pressed) {
                probe.SetReference(*pressed);
                const double nextDeadline = *pressed + options->mTimeoutMs;
                if (const auto next = probe.WaitForWindow(options->mTitle, first->mWindow, nextDeadline)) {
                    nextMap = Milliseconds(next->mMapped - *pressed);
                    watch.Describe("next", next->mWindow);
                    std::optional<double> nextPainted;
                    if (paints.Active()) {
                        nextPainted = probe.WaitForPaint(next->mWindow, next->mMapped, nextDeadline);
                        nextPaint = Milliseconds(elapsed(nextPainted, *pressed));
                    }
                    complete = !paints.Active() || nextPainted.has_value();
                }
            }
        }
    }
    const bool ended = probe.ChildEnded();
    if (!ended)
        StopProgram(child);
    gChild = 0;
    std::printf("shown_map_ms=%s shown_paint_ms=%s next_map_ms=%s next_paint_ms=%s\n", shownMap.c_str(),
                shownPaint.c_str(), nextMap.c_str(), nextPaint.c_str());
    std::fflush(stdout);
    paints.Stop();
    XCloseDisplay(display);
    if (ended)
        std::fprintf(stderr, "bench_startup_probe: %s ended before its windows came\n", options->mCommand[0]);
    return complete ? 0 : ended ? 4 : 3;
}
