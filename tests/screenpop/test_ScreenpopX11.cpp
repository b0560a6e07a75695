// The X11 desktop for real: windows of keystroke sinks on a server of the test's own, bare and with
// openbox, found, activated, restored and typed into.
#include "QtPrinters.h"
#include "Unit_ScreenpopExecuter2014.h"
#include "Unit_ScreenpopExecuter2014Support.h"
#include "Unit_ScreenpopLauncher.h"
#include "Unit_VirtualKeyboardFrame.h"
#include "Unit_X11Desktop.h"
#include "XvfbSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <thread>

namespace {

QString SinkProgram() {
    return QStringLiteral(VOX_KEYSINK_PROGRAM);
}

// The same sink as a Qt Widgets window: it answers pings the way every Qt application does.
QString QtSinkProgram() {
    return QStringLiteral(VOX_QTKEYSINK_PROGRAM);
}

// A copy of the sink under another name, for the executable tests.
QString CopySink(const QTemporaryDir& aFolder, const QString& aRelative) {
    const QString path = aFolder.filePath(aRelative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::copy(SinkProgram(), path);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// The DOWN lines of a sink's log, each as "keysym text".
QStringList Presses(const QString& aLog) {
    QStringList presses;
    for (const QString& line : aLog.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("DOWN ")))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '));
        presses << parts.value(1) + QLatin1Char(' ') + parts.mid(3).join(QLatin1Char(' '));
    }
    return presses;
}

TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord Key(uint32_t aVirtualKey, uint32_t aModifiers = 0,
                                                             const QString& aExtra = QString()) {
    return {aModifiers, aVirtualKey, aExtra};
}

// The text a sink's log holds, as its window received it.
QString TypedText(const QString& aLog) {
    QString text;
    for (const QString& press : Presses(aLog))
        text += press.section(QLatin1Char(' '), 1);
    return text;
}

// The keysyms of a sink's key presses, letters in lower case (the walk of the key table toggles Caps
// Lock on the way).
std::vector<unsigned long> PressedKeysyms(const QString& aLog) {
    std::vector<unsigned long> keysyms;
    for (const QString& press : Presses(aLog)) {
        KeySym lower = 0, upper = 0;
        XConvertCase(press.section(QLatin1Char(' '), 0, 0).toULong(nullptr, 16), &lower, &upper);
        keysyms.push_back(lower);
    }
    return keysyms;
}

// The keys a sink's window got, modifiers left out: each by its keysym's name, "Control+" before it
// when Control was held.
QStringList KeyNames(const QString& aLog) {
    QStringList names;
    for (const QString& line : aLog.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.value(0) != QLatin1String("DOWN"))
            continue;
        const KeySym keysym = parts.value(1).toULong(nullptr, 16);
        if ((keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_ISO_Level3_Shift)
            continue;
        const bool control = parts.value(2).toUInt(nullptr, 16) & ControlMask;
        names << (control ? QStringLiteral("Control+") : QString()) +
                     QString::fromLatin1(XKeysymToString(keysym));
    }
    return names;
}

// The locks, latches and layout group of the server's keyboard, set and read as the user's own
// keyboard would.
struct TLockState {
    unsigned int mLocked = 0;
    unsigned int mLatched = 0;
    int mGroup = 0;
    bool operator==(const TLockState&) const = default;
};
void PrintTo(const TLockState& aState, std::ostream* aOut) {
    *aOut << "locked 0x" << std::hex << aState.mLocked << ", latched 0x" << aState.mLatched << ", group "
          << std::dec << aState.mGroup;
}

// Loads the layouts (one per group, "us,fr") into the test's server, as the user's desktop would.
bool SetLayouts(const char* aLayouts) {
    return QProcess::execute(QStringLiteral("setxkbmap"),
                             {QStringLiteral("-layout"), QString::fromLatin1(aLayouts)}) == 0;
}

class TUserKeyboard {
public:
    TUserKeyboard()
        : mDisplay(XOpenDisplay(nullptr)) {}
    ~TUserKeyboard() {
        if (mDisplay)
            XCloseDisplay(mDisplay);
    }
    unsigned int NumLock() const { return XkbKeysymToModifiers(mDisplay, XK_Num_Lock); }
    void Set(const TLockState& aState) {
        XkbLockModifiers(mDisplay, XkbUseCoreKbd, 0xFF, aState.mLocked);
        XkbLatchModifiers(mDisplay, XkbUseCoreKbd, 0xFF, aState.mLatched);
        XkbLockGroup(mDisplay, XkbUseCoreKbd, static_cast<unsigned int>(aState.mGroup));
        XSync(mDisplay, False);
    }
    // The keycodes that give nothing.
    int SpareKeys() const {
        int first = 0, last = 0;
        XDisplayKeycodes(mDisplay, &first, &last);
        return last - first + 1 - BoundKeys();
    }
    // The keycodes that give anything.
    int BoundKeys() const {
        int first = 0, last = 0, perKeycode = 0;
        XDisplayKeycodes(mDisplay, &first, &last);
        KeySym* map =
            XGetKeyboardMapping(mDisplay, static_cast<KeyCode>(first), last - first + 1, &perKeycode);
        int bound = 0;
        for (int code = 0; map && code <= last - first; ++code)
            bound += std::any_of(map + code * perKeycode, map + (code + 1) * perKeycode,
                                 [](KeySym aKeysym) { return aKeysym != NoSymbol; });
        if (map)
            XFree(map);
        return bound;
    }
    TLockState State() const {
        XkbStateRec state{};
        XkbGetState(mDisplay, XkbUseCoreKbd, &state);
        return {state.locked_mods, state.latched_mods, state.locked_group};
    }

private:
    Display* mDisplay;
};

// The real keyboard of the desktop, and the user's hand, which activates another window once a given
// number of characters has arrived where they were sent.
class TInterruptedKeys : public IKeyInjector {
public:
    TInterruptedKeys(std::shared_ptr<TX11Desktop> aKeys, int aAfter, std::function<void()> aInterrupt)
        : mKeys(std::move(aKeys))
        , mAfter(aAfter)
        , mInterrupt(std::move(aInterrupt)) {}
    bool HasVirtualKey(uint32_t aVirtualKey, bool aExtended) override {
        return mKeys->HasVirtualKey(aVirtualKey, aExtended);
    }
    bool VirtualKey(uint32_t aVirtualKey, bool aExtended, bool aDown) override {
        return mKeys->VirtualKey(aVirtualKey, aExtended, aDown);
    }
    TTextKeys PrepareText(const std::vector<char32_t>& aCodePoints) override {
        return mKeys->PrepareText(aCodePoints);
    }
    bool Character(char32_t aCodePoint) override {
        const bool typed = mKeys->Character(aCodePoint);
        if (++mTyped == mAfter) {
            mKeys->Sync();
            mInterrupt();
        }
        return typed;
    }
    void Sync() override { mKeys->Sync(); }
    void Flush() override { mKeys->Flush(); }
    void Finish() override { mKeys->Finish(); }

private:
    std::shared_ptr<TX11Desktop> mKeys;
    int mAfter;
    int mTyped = 0;
    std::function<void()> mInterrupt;
};

// The system's clock, put forward by the test: calls that come seconds apart, without the wait.
class TShiftedClock : public IClock {
public:
    void Sleep(int aMilliseconds) override { mSystem.Sleep(aMilliseconds); }
    qint64 MonotonicMs() override { return mSystem.MonotonicMs() + mShiftMs; }
    void Forward(qint64 aMilliseconds) { mShiftMs += aMilliseconds; }

private:
    TSystemClock mSystem;
    qint64 mShiftMs = 0;
};

// An xterm whose terminal writes every byte it receives to a log: a plain X client without
// _NET_WM_PING among its protocols, so it can never say that it has read its keys. With aRetitling,
// a program in it sets the terminal's title every 50 ms, as shell prompts and build tools do.
class TXterm {
public:
    TXterm(const QString& aTitle, const QString& aLog, bool aRetitling = false)
        : mLog(aLog) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        mProcess.setProcessEnvironment(environment);
        mProcess.setProgram(QStringLiteral("xterm"));
        const QString retitle =
            aRetitling ? QStringLiteral(
                             "(while :; do printf '\\033]0;%s\\007' \"$(date +%N)\"; sleep 0.05; done) & ")
                       : QString();
        mProcess.setArguments(
            {QStringLiteral("-u8"), QStringLiteral("-title"), aTitle, QStringLiteral("-e"),
             QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("stty raw -echo && { ") + retitle + QStringLiteral("exec cat > \"$0\"; }"),
             aLog});
        mProcess.setStandardErrorFile(QProcess::nullDevice());
        mProcess.start();
    }
    ~TXterm() {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    // The terminal reads what it is sent.
    bool WaitReady(int aTimeoutMs) {
        return mProcess.waitForStarted(10000) &&
               WaitUntil([this] { return QFile::exists(mLog); }, aTimeoutMs);
    }
    QString Text() const { return TKeySink::ReadLog(mLog); }
    qint64 ProcessId() const { return mProcess.processId(); }

private:
    QString mLog;
    QProcess mProcess;
};

// The desktop's application for web addresses for the length of a test, as a user's desktop names
// its browser: a desktop entry of the test's own, whose windows have the class aWindowClass, named
// in the test's own mimeapps.list.
class TDesktopBrowser {
public:
    TDesktopBrowser(const QTemporaryDir& aFolder, const QString& aWindowClass) {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            mSaved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                      : std::nullopt);
        const QString config = aFolder.filePath(QStringLiteral("browser-config"));
        const QString data = aFolder.filePath(QStringLiteral("browser-data"));
        QDir().mkpath(config);
        QDir().mkpath(data + QStringLiteral("/applications"));
        Write(config + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/http=vox-test-browser.desktop\n"
              "x-scheme-handler/https=vox-test-browser.desktop\n");
        // Its program is one no window of the test runs.
        Write(data + QStringLiteral("/applications/vox-test-browser.desktop"),
              "[Desktop Entry]\nType=Application\nName=Test browser\nExec=/bin/true %U\nStartupWMClass=" +
                  aWindowClass.toUtf8() + "\n");
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_DATA_HOME", data.toUtf8());
    }
    ~TDesktopBrowser() {
        for (const auto& [name, value] : mSaved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    TDesktopBrowser(const TDesktopBrowser&) = delete;
    TDesktopBrowser& operator=(const TDesktopBrowser&) = delete;

private:
    static void Write(const QString& aPath, const QByteArray& aContent) {
        QFile file(aPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(aPath);
        file.write(aContent);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> mSaved;
};

// Ends the programs of the windows with the caption aCaption: those an opener started on its own.
void EndWindowsCalled(IDesktop& aDesktop, const QString& aCaption) {
    for (const TDesktopWindow& window : aDesktop.TopLevelWindows()) {
        if (window.mCaption == aCaption && window.mProcessId > 0)
            ::kill(static_cast<pid_t>(window.mProcessId), SIGTERM);
    }
}

class ScreenpopX11 : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.Start(GetParam())) << "Xvfb (and openbox) must be installed";
        mDesktop = std::make_shared<TX11Desktop>();
        ASSERT_TRUE(mDesktop->IsAvailable());
        ASSERT_EQ(mDesktop->HasWindowManager(), GetParam());
    }
    void TearDown() override {
        mDesktop.reset();
        mServer.Stop();
    }
    TScreenpopPlatform Platform() {
        return {mDesktop, mDesktop, std::make_shared<TScreenpopLauncher>(), std::make_shared<TSystemClock>()};
    }
    std::optional<TDesktopWindow> WindowOf(TWindowHandle aHandle) {
        for (const TDesktopWindow& window : mDesktop->TopLevelWindows()) {
            if (window.mHandle == aHandle)
                return window;
        }
        return std::nullopt;
    }

    TXvfbSession mServer;
    std::shared_ptr<TX11Desktop> mDesktop;
    QTemporaryDir mFolder;
};

} // namespace

TEST_P(ScreenpopX11, WindowsAreListedWithCaptionProcessAndExecutable) {
    const QString other = CopySink(mFolder, QStringLiteral("bin/other"));
    TKeySink first(SinkProgram(), QString::fromUtf8("First sink \xC3\xA9"), mFolder.filePath("first.log"));
    TKeySink second(other, QStringLiteral("Second sink"), mFolder.filePath("second.log"));
    ASSERT_TRUE(first.WaitReady());
    ASSERT_TRUE(second.WaitReady());
    // The window manager lists a window once it manages it.
    ASSERT_TRUE(WaitUntil([&] { return WindowOf(first.Window()) && WindowOf(second.Window()); }));

    const auto one = WindowOf(first.Window());
    const auto two = WindowOf(second.Window());
    EXPECT_EQ(one->mCaption, QString::fromUtf8("First sink \xC3\xA9"));
    EXPECT_EQ(one->mProcessId, first.ProcessId()) << "the process through the X-Resource extension";
    EXPECT_EQ(one->mExePath, QFileInfo(SinkProgram()).canonicalFilePath());
    EXPECT_TRUE(one->mVisible);
    EXPECT_FALSE(one->mTransient);
    EXPECT_EQ(two->mExePath, QFileInfo(other).canonicalFilePath());

    // A stopped (hung) client does not hold up the walk: the server answers for it.
    ::kill(static_cast<pid_t>(first.ProcessId()), SIGSTOP);
    const TApplicationSearchRecord found =
        FindApplication(*mDesktop, QString::fromUtf8("FIRST SINK \xC3\x89"), QString());
    ::kill(static_cast<pid_t>(first.ProcessId()), SIGCONT);
    EXPECT_EQ(found.PerfectMatch, first.Window());
    EXPECT_EQ(FindApplication(*mDesktop, QStringLiteral("sink"), QStringLiteral("/bin/other")).PerfectMatch,
              second.Window());

    ASSERT_TRUE(BringWindowToFront(*mDesktop, first.Window()));
    EXPECT_EQ(mDesktop->ActiveWindow(), first.Window());
    ASSERT_TRUE(BringWindowToFront(*mDesktop, second.Window()));
    EXPECT_EQ(mDesktop->ActiveWindow(), second.Window());
    EXPECT_EQ(mDesktop->TopLevelWindows().front().mHandle, second.Window()) << "front to back";
}

TEST_P(ScreenpopX11, KeystrokesArriveInTheSinkInOrder) {
    TKeySink sink(SinkProgram(), QStringLiteral("Typing target"), mFolder.filePath("sink.log"));
    ASSERT_TRUE(sink.WaitReady());
    ASSERT_TRUE(WaitUntil([&] { return WindowOf(sink.Window()).has_value(); }));
    TScreenpopExecuter2014 executer(Platform());
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
    script.ApplicationCaption = QStringLiteral("typing target");
    script.KeyStrokes = {Key(65, 160),         // Shift+A
                         Key(46, 4770),        // Ctrl+Alt+Delete
                         Key(116, 1527947426), // Ctrl+Shift+Alt+Windows key+F5: all four modifier bytes
                         Key(kKeystrokeRecognitionFieldText, 0, QStringLiteral("$(Name)")),
                         Key(kKeystrokePause, 0, QStringLiteral("10ms")),
                         Key(49),
                         Key(13)};
    executer.PrepareScriptRecord(
        script, {{QStringLiteral("Name"), QString::fromUtf8("b\xC3\xA9\xE2\x82\xAC\n\xF0\x9F\x98\x80")}}, {},
        {});
    ASSERT_EQ(executer.ExecutePopup(script), QString());
    const QStringList expected = {
        QStringLiteral("0xffe1 "), QStringLiteral("0x41 A"), QStringLiteral("0xffe3 "),
        QStringLiteral("0xffe9 "), QStringLiteral("0xffff "), QStringLiteral("0xffe3 "),
        QStringLiteral("0xffe1 "),
        // Alt's key, read with Shift held, is Meta in the server's keymap
        QStringLiteral("0xffe7 "), QStringLiteral("0xffeb "), QStringLiteral("0xffc2 "),
        QStringLiteral("0x62 b"), QString::fromUtf8("0xe9 \xC3\xA9"),
        QString::fromUtf8("0x10020ac \xE2\x82\xAC"), QString::fromUtf8("0x101f600 \xF0\x9F\x98\x80"),
        QStringLiteral("0x31 1"), QStringLiteral("0xff0d ")};
    ASSERT_TRUE(WaitUntil([&] { return Presses(sink.Log()).size() >= expected.size(); }))
        << qPrintable(sink.Log());
    EXPECT_EQ(Presses(sink.Log()), expected) << qPrintable(sink.Log());

    // Every modifier pressed is released again, in the window and on the server itself: a held Shift,
    // Ctrl, Alt or Windows key would change what the user types next.
    for (const char* modifier : {"0xffe1", "0xffe3", "0xffe9", "0xffeb"})
        EXPECT_TRUE(sink.Log().contains(QStringLiteral("UP ") + QLatin1String(modifier)))
            << modifier << "\n"
            << qPrintable(sink.Log());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (const KeySym modifier :
         {XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R, XK_Super_L, XK_Super_R}) {
        const KeyCode code = XKeysymToKeycode(display, modifier);
        EXPECT_FALSE(code && (keys[code / 8] & (1 << (code % 8)))) << XKeysymToString(modifier) << " is held";
    }
    XCloseDisplay(display);
}

TEST_P(ScreenpopX11, StartedProgramGetsItsArgumentsAndKeys) {
    const QString log = mFolder.filePath(QStringLiteral("started.log"));
    TScreenpopExecuter2014 executer(Platform());
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenApplication;
    script.ApplicationExePath = SinkProgram();
    script.ApplicationArguments = QStringLiteral("--title \"Started $(Name)\" --log #(Log)");
    script.KeyStrokes = {Key(88)};
    executer.PrepareScriptRecord(script, {{QStringLiteral("Name"), QStringLiteral("Ann; `touch x` $(id)")}},
                                 {{QStringLiteral("Log"), log}}, {});
    ASSERT_EQ(executer.ExecutePopup(script), QString());
    ASSERT_TRUE(WaitUntil([&] { return Presses(TKeySink::ReadLog(log)).contains(QStringLiteral("0x78 x")); }))
        << qPrintable(TKeySink::ReadLog(log));
    const TApplicationSearchRecord found =
        FindApplication(*mDesktop, QStringLiteral("Started Ann; `touch x` $(id)"), QString());
    EXPECT_NE(found.PerfectMatch, 0u) << "the value stayed one argument";
    if (const auto window = WindowOf(found.PerfectMatch))
        ::kill(static_cast<pid_t>(window->mProcessId), SIGTERM);
}

// A browser already in front takes the page as a tab of its own window: no other window becomes
// active, the window's title turns to the page's, and the keys go to it. The opener here is a browser
// that does just that to the window in front, also when the title changes and changes back before the
// opener ends. The window is the browser's by its class, the desktop's browser's, or one whose new
// title shows the page.
TEST_P(ScreenpopX11, WebPageKeysGoToTheWindowInFrontThatTookThePage) {
    const QString browserClass = QStringLiteral("VoxTestBrowser");
    const TDesktopBrowser desktopBrowser(mFolder, browserClass);
    const struct {
        const char* what;
        QString windowClass;
        QByteArray titles; // what the opener sets the window's title to, in order
    } cases[] = {
        {"the browser's window, the page's title", browserClass, "'Find - Browser'"},
        {"the browser's window, a title that comes and goes while the page loads", browserClass,
         "'Loading' 'Web page target'"},
        {"another window whose new title shows the page", QStringLiteral("Other"),
         "'crm.example/find - Browser'"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const QString title = QStringLiteral("Web page target");
        const QString log = mFolder.filePath(QStringLiteral("page%1.log").arg(++number));
        TKeySink sink(SinkProgram(), title, log, {QStringLiteral("--class"), c.windowClass});
        ASSERT_TRUE(sink.WaitReady()) << c.what;
        ASSERT_TRUE(WaitUntil([&] {
            const auto window = WindowOf(sink.Window());
            return window && window->mVisible;
        })) << c.what;
        ASSERT_TRUE(BringWindowToFront(*mDesktop, sink.Window())) << c.what;
        const QString opener = mFolder.filePath(QStringLiteral("opener%1").arg(number));
        {
            QFile file(opener);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\nfor title in " + c.titles + "; do\n  xprop -id " +
                       QByteArray::number(sink.Window()) +
                       " -f _NET_WM_NAME 8u -set _NET_WM_NAME \"$title\" || exit 9\ndone\nexit 0\n");
        }
        QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
        TScreenpopExecuter2014 executer({mDesktop, mDesktop, std::make_shared<TScreenpopLauncher>(opener),
                                         std::make_shared<TSystemClock>()});
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
        script.WebPage = QStringLiteral("https://crm.example/find");
        script.KeyStrokes = {Key(kKeystrokeRecognitionFieldText, 0, QStringLiteral("found"))};
        EXPECT_EQ(executer.ExecutePopup(script), QString())
            << c.what << " (xprop: x11-utils; xdg-mime: xdg-utils)";
        EXPECT_TRUE(WaitUntil([&] { return TypedText(sink.Log()) == QLatin1String("found"); }, 5000))
            << c.what << "\n"
            << qPrintable(sink.Log());
    }
}

TEST_P(ScreenpopX11, TextAndKeypadArriveAsGivenWhateverTheUsersLocks) {
    TUserKeyboard user;
    const unsigned int caps = LockMask;
    const unsigned int num = user.NumLock();
    ASSERT_NE(num, 0u);
    const QString text = QStringLiteral("McDonald, j.smith@Example.com");
    const auto typed = [&](const QString& aText) { return Key(kKeystrokeRecognitionFieldText, 0, aText); };
    const std::vector<TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord> keypad = {
        Key(96),  Key(97),  Key(98),  Key(99),  Key(100), Key(101), Key(102), Key(103),
        Key(104), Key(105), Key(106), Key(107), Key(109), Key(110), Key(111)};
    // Ctrl+A, Ctrl+Z and the first key of the punctuation row (186).
    const std::vector<TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord> shortcuts = {
        Key(65, 162), Key(90, 162), Key(186)};
    const QString german = QStringLiteral("j.smith@example.com {A|B} [x] ~5");
    const QString foreign = QString::fromUtf8("Z\xC3\xBCrich caf\xC3\xA9 \xE2\x82\xAC"
                                              "5 \xF0\x9F\x98\x80 Stra\xC3\x9F"
                                              "e");
    struct Case {
        const char* what;
        TLockState state;
        std::vector<TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord> keys;
        QString expected;
        const char* layouts = "us";
        // The window reads nothing for this long from the start of the run (stopped).
        int busyMs = 0;
        QStringList keyNames = {}; // checked when given
    };
    const Case cases[] = {
        // A virtual-key letter follows Caps Lock, as on Windows; typed text never does.
        {"no lock", {}, {typed(text), Key(65)}, text + QStringLiteral("a")},
        {"Caps Lock", {caps, 0}, {typed(text), Key(65)}, text + QStringLiteral("A")},
        {"Caps Lock and Num Lock", {caps | num, 0}, {typed(text), Key(65)}, text + QStringLiteral("A")},
        {"latched Shift", {0, ShiftMask}, {typed(text)}, text},
        {"Num Lock off", {}, keypad, QStringLiteral("0123456789*+-./")},
        {"Num Lock on", {num, 0}, keypad, QStringLiteral("0123456789*+-./")},
        {"Caps Lock on, Num Lock off", {caps, 0}, keypad, QStringLiteral("0123456789*+-./")},
        // Characters on the third level come with AltGr held; those the layout lacks arrive through keys
        // bound for them, which stay bound until the window has read them.
        {"de, the window busy", {}, {typed(german)}, german, "de", 300},
        {"us, the window busy", {}, {typed(foreign)}, foreign, "us", 300},
        // Busy past the end of the run's wait for the window's answer: the keys stay bound until it
        // has read them.
        {"us, the window busy past the wait", {}, {typed(foreign)}, foreign, "us", 1500},
        // Virtual keys are the keys of the user's active layout.
        {"us,fr with French active",
         {0, 0, 1},
         shortcuts,
         QStringLiteral("$"),
         "us,fr",
         0,
         {QStringLiteral("Control+a"), QStringLiteral("Control+z"), QStringLiteral("dollar")}},
        {"de,us with US active",
         {0, 0, 1},
         shortcuts,
         QStringLiteral(";"),
         "de,us",
         0,
         {QStringLiteral("Control+a"), QStringLiteral("Control+z"), QStringLiteral("semicolon")}},
    };
    int number = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(SetLayouts(c.layouts)) << "setxkbmap must be installed";
        const QString title = QStringLiteral("Lock target %1").arg(++number);
        TKeySink sink(SinkProgram(), title, mFolder.filePath(title + QStringLiteral(".log")));
        ASSERT_TRUE(sink.WaitReady());
        // Shown and, under a window manager, managed: a window manager busy with the new layout may
        // take a moment.
        ASSERT_TRUE(WaitUntil([&] {
            const auto window = WindowOf(sink.Window());
            return window && window->mVisible;
        }));
        user.Set(c.state);
        TScreenpopExecuter2014 executer(Platform());
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
        script.ApplicationCaption = title;
        script.KeyStrokes = c.keys;
        const int boundKeys = user.BoundKeys();
        const pid_t sinkProcess = static_cast<pid_t>(sink.ProcessId());
        std::thread wake;
        if (c.busyMs > 0) {
            ::kill(sinkProcess, SIGSTOP);
            wake = std::thread([&c, sinkProcess] {
                QThread::msleep(static_cast<unsigned long>(c.busyMs));
                ::kill(sinkProcess, SIGCONT);
            });
        }
        const QString result = executer.ExecutePopup(script);
        if (wake.joinable())
            wake.join();
        EXPECT_EQ(result, QString()) << c.what;
        EXPECT_TRUE(WaitUntil([&] { return TypedText(sink.Log()).size() >= c.expected.size(); }, 5000))
            << c.what;
        EXPECT_EQ(TypedText(sink.Log()), c.expected) << c.what << "\n" << qPrintable(sink.Log());
        if (!c.keyNames.isEmpty()) {
            EXPECT_EQ(KeyNames(sink.Log()), c.keyNames) << c.what << "\n" << qPrintable(sink.Log());
        }
        EXPECT_EQ(user.State(), c.state)
            << c.what << ": the user's locks, latches and group are as they were";
        // Keys bound for the text are given back once the window has read what was typed with them.
        mDesktop->Finish();
        EXPECT_EQ(user.BoundKeys(), boundKeys) << c.what;
        user.Set({});
    }
}

// A window that cannot say that it has read its keys (xterm), or does not (busy, or hung), kept every key
// bound for a character the keyboard lacks for the program's life: from the fourth text of five such
// characters on, every run failed with the text half typed. Each text now arrives whole or fails before
// its first character, and the keys come back once such a window had time to read them.
TEST_P(ScreenpopX11, TextsOfCharactersTheLayoutLacksArriveWholeOrNotAtAllWhateverTheWindow) {
    ASSERT_TRUE(SetLayouts("us")) << "setxkbmap must be installed";
    TUserKeyboard user;
    // Characters the us layout lacks, five to a text, none twice: Latin-1 letters, Cyrillic, Greek.
    std::vector<char32_t> lacking;
    for (char32_t c = 0xC0; c <= 0xFF; ++c) {
        if (c != 0xD7 && c != 0xF7)
            lacking.push_back(c);
    }
    for (char32_t c = 0x410; c <= 0x44F; ++c)
        lacking.push_back(c);
    for (char32_t c = 0x391; c <= 0x3A9; ++c) {
        if (c != 0x3A2)
            lacking.push_back(c);
    }
    ASSERT_EQ(lacking.size(), 150u);
    const auto text = [&](int aCall) {
        const size_t first = static_cast<size_t>(aCall) * 5 % lacking.size();
        return QString::fromUcs4(lacking.data() + first, 5);
    };
    enum TTarget {
        eXterm,
        eBusySink,
        eSinkThatNeverAnswers,
        eSinkAnsweringLate,
        eSinkAnsweringAsQt,
        eQtWindow
    };
    struct Case {
        const char* what;
        TTarget target;
        int calls;
        qint64 gapMs; // between the calls
        bool refusesOnceKeysRunOut = false;
    };
    // Every keymap change makes the window manager grab its keys anew: openbox takes seconds to catch up
    // after many, and maps the next window only then. The xterm's row, with the most, comes last.
    constexpr int kManagedMs = 60000;
    const Case cases[] = {
        {"a window busy for 1.5 s at every call, a call every 4 s", eBusySink, 5, 4000},
        {"a window that never answers, calls at once", eSinkThatNeverAnswers, 5, 0, true},
        // Its answer to a ping says nothing of the keys typed after that ping: taken for the answer to
        // the next one, it would have a borrowed key rebound before the window read it.
        {"a window that answers each ping only after the next one was sent, calls at once",
         eSinkAnsweringLate, 5, 0, true},
        // Qt answers a ping to the root window for whoever listens for the root's own changes: an
        // answer never seen kept every key of a Qt window's texts for 10 s, and each run waited its
        // second for it.
        {"a window that answers pings as Qt does, calls at once", eSinkAnsweringAsQt, 5, 0},
        {"a Qt window, calls at once", eQtWindow, 5, 0},
        {"xterm, a call every 4 s", eXterm, 30, 4000},
    };
    int number = 0;
    for (const Case& c : cases) {
        const QString title = QStringLiteral("Lacking target %1").arg(++number);
        const QString log = mFolder.filePath(title + QStringLiteral(".log"));
        std::optional<TXterm> xterm;
        std::optional<TKeySink> sink;
        if (c.target == eXterm) {
            xterm.emplace(title, log);
            ASSERT_TRUE(xterm->WaitReady(kManagedMs)) << "xterm must be installed (scripts/install-deps.sh)";
        } else {
            QStringList options;
            if (c.target == eSinkThatNeverAnswers)
                options = {QStringLiteral("--pings"), QStringLiteral("unanswered")};
            else if (c.target == eSinkAnsweringLate)
                options = {QStringLiteral("--pings"), QStringLiteral("late")};
            else if (c.target == eSinkAnsweringAsQt)
                options = {QStringLiteral("--pings"), QStringLiteral("qt")};
            sink.emplace(c.target == eQtWindow ? QtSinkProgram() : SinkProgram(), title, log, options);
            ASSERT_TRUE(sink->WaitReady(kManagedMs)) << c.what << "\n" << qPrintable(sink->Log());
        }
        const auto received = [&] { return xterm ? xterm->Text() : TypedText(sink->Log()); };
        ASSERT_TRUE(WaitUntil(
            [&] {
                const TApplicationSearchRecord found = FindApplication(*mDesktop, title, QString());
                const auto window = WindowOf(found.PerfectMatch);
                return window && window->mVisible;
            },
            kManagedMs))
            << c.what;
        const int bound = user.BoundKeys();
        const int fits = user.SpareKeys() / 5;
        ASSERT_GE(fits, 3) << "spare keycodes for three texts";

        auto clock = std::make_shared<TShiftedClock>();
        auto desktop = std::make_shared<TX11Desktop>(QString(), clock);
        TScreenpopExecuter2014 executer({desktop, desktop, std::make_shared<TScreenpopLauncher>(), clock});
        QString expected;
        const auto call = [&](int aCall) {
            TVoxidra2014CommunicationReplicatorScriptRecord script;
            script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
            script.ApplicationCaption = title;
            script.KeyStrokes = {Key(kKeystrokeRecognitionFieldText, 0, text(aCall))};
            std::thread wake;
            if (c.target == eBusySink) {
                const pid_t process = static_cast<pid_t>(sink->ProcessId());
                ::kill(process, SIGSTOP);
                wake = std::thread([process] {
                    QThread::msleep(1500);
                    ::kill(process, SIGCONT);
                });
            }
            const QString result = executer.ExecutePopup(script);
            if (wake.joinable())
                wake.join();
            return result;
        };
        for (int i = 0; i < c.calls; ++i) {
            clock->Forward(i > 0 ? c.gapMs : 0);
            const QString result = call(i);
            if (c.refusesOnceKeysRunOut && i >= fits) {
                // Before its first character: nothing of it arrives.
                EXPECT_EQ(result, QString::fromLatin1(kScreenpopEarlierTextNotRead))
                    << c.what << ", call " << i;
            } else {
                EXPECT_EQ(result, QString()) << c.what << ", call " << i;
                expected += text(i);
            }
            EXPECT_TRUE(WaitUntil([&] { return received().size() >= expected.size(); }, 5000))
                << c.what << ", call " << i;
            EXPECT_EQ(received(), expected) << c.what << ", call " << i;
            EXPECT_LE(user.BoundKeys(), bound + 15)
                << c.what << ", call " << i << ": three texts' keys at most";
            if (::testing::Test::HasFailure())
                break;
        }
        // Once the window had its time to read them, the keys serve the next text, and the run's end
        // gives them back.
        clock->Forward(10000);
        EXPECT_EQ(call(c.calls), QString()) << c.what << ": after the keys' time";
        expected += text(c.calls);
        EXPECT_TRUE(WaitUntil([&] { return received().size() >= expected.size(); }, 5000)) << c.what;
        EXPECT_EQ(received(), expected) << c.what;
        clock->Forward(10000);
        desktop->Finish();
        EXPECT_EQ(user.BoundKeys(), bound) << c.what << ": every key given back";
        if (::testing::Test::HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(BareAndManaged, ScreenpopX11, ::testing::Values(false, true),
                         [](const auto& aInfo) { return aInfo.param ? "Openbox" : "Bare"; });

// Under openbox: a minimised window still counts as visible, is found and comes back.
TEST(ScreenpopX11Managed, MinimisedWindowIsFoundAndRestored) {
    TXvfbSession server;
    ASSERT_TRUE(server.Start(true));
    QTemporaryDir folder;
    TX11Desktop desktop;
    TKeySink sink(SinkProgram(), QStringLiteral("Minimised sink"), folder.filePath("sink.log"));
    ASSERT_TRUE(sink.WaitReady());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const auto state = [&] {
        for (const TDesktopWindow& window : desktop.TopLevelWindows()) {
            if (window.mHandle == sink.Window())
                return window.mVisible ? 1 : 0;
        }
        return -1;
    };
    ASSERT_TRUE(WaitUntil([&] { return state() == 1; }));
    XIconifyWindow(display, static_cast<Window>(sink.Window()), DefaultScreen(display));
    XFlush(display);
    XWindowAttributes attributes{};
    ASSERT_TRUE(WaitUntil([&] {
        XGetWindowAttributes(display, static_cast<Window>(sink.Window()), &attributes);
        return attributes.map_state != IsViewable;
    }));
    EXPECT_EQ(state(), 1) << "iconified counts as visible";
    const TApplicationSearchRecord found = FindApplication(desktop, QStringLiteral("minimised"), QString());
    ASSERT_EQ(found.PerfectMatch, sink.Window());
    ASSERT_TRUE(BringWindowToFront(desktop, found.PerfectMatch));
    EXPECT_TRUE(WaitUntil([&] {
        XGetWindowAttributes(display, static_cast<Window>(sink.Window()), &attributes);
        return attributes.map_state == IsViewable;
    })) << "restored";
    XCloseDisplay(display);
}

// The real browser: Chromium in front already takes the page as a tab of its own window, and no other
// window becomes active. The run waited ten seconds and failed; the keys now go to that window.
TEST(ScreenpopX11Managed, WebPageKeysGoToTheChromiumWindowInFrontThatTookThePage) {
    TXvfbSession server;
    ASSERT_TRUE(server.Start(true));
    QTemporaryDir folder;
    // Its window is known as the browser's by its class, whatever browser the machine's user prefers.
    const TDesktopBrowser desktopBrowser(folder, QStringLiteral("Chromium"));
    const auto write = [&](const QString& aName, const QByteArray& aContent) {
        QFile file(folder.filePath(aName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aContent);
    };
    write(QStringLiteral("start.html"),
          "<html><head><title>Start page</title></head><body>start</body></html>");
    // The page shows what its field received in its title, which the window's caption carries, and
    // asks for "ready" once the field has the focus.
    write(QStringLiteral("find.html"),
          "<html><head><title>Find</title></head><body>"
          "<input id=\"field\" oninput=\"document.title = 'Find [' + this.value + ']'\">"
          "<script>document.getElementById('field').focus(); fetch('/ready');</script></body></html>");
    // The pages on loopback, from a port the server picks and names.
    QProcess web;
    web.setProgram(QStringLiteral("python3"));
    web.setArguments({QStringLiteral("-c"),
                      QStringLiteral("import functools, http.server, os, sys\n"
                                     "class Handler(http.server.SimpleHTTPRequestHandler):\n"
                                     "    def do_GET(self):\n"
                                     "        if self.path != '/ready':\n"
                                     "            return super().do_GET()\n"
                                     "        open(os.path.join(sys.argv[1], 'ready'), 'w').close()\n"
                                     "        self.send_response(204)\n"
                                     "        self.end_headers()\n"
                                     "handler = functools.partial(Handler, directory=sys.argv[1])\n"
                                     "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
                                     "print(server.server_port, flush=True)\n"
                                     "server.serve_forever()\n"),
                      folder.path()});
    web.setStandardErrorFile(QProcess::nullDevice());
    web.start();
    QByteArray port;
    ASSERT_TRUE(WaitUntil([&] {
        web.waitForReadyRead(20);
        port += web.readAllStandardOutput();
        return port.contains('\n') || web.state() == QProcess::NotRunning;
    }));
    port = port.trimmed();
    ASSERT_FALSE(port.isEmpty()) << "python3 serves the pages";
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(port);
    // One profile, so that the opener hands the address to the browser that runs.
    const QStringList browserOptions = {QStringLiteral("--no-sandbox"),
                                        QStringLiteral("--user-data-dir=") +
                                            folder.filePath(QStringLiteral("profile")),
                                        QStringLiteral("--no-first-run"),
                                        QStringLiteral("--no-default-browser-check"),
                                        QStringLiteral("--disable-gpu"),
                                        QStringLiteral("--disable-dev-shm-usage"),
                                        QStringLiteral("--password-store=basic"),
                                        QStringLiteral("--window-size=900,700")};
    // The opener ends once the page's field has the focus, as one whose browser shows the page before
    // it returns: the run types right after that, and the page's field is what receives the keys.
    const QString opener = folder.filePath(QStringLiteral("opener"));
    const QByteArray quotedFolder = "'" + QFile::encodeName(folder.path()) + "'";
    write(QStringLiteral("opener"), "#!/bin/sh\nHOME=" + quotedFolder + " chromium " +
                                        browserOptions.join(QLatin1Char(' ')).toUtf8() +
                                        " \"$1\" >/dev/null 2>&1\n"
                                        "while [ ! -e " +
                                        quotedFolder + "/ready ]; do sleep 0.05; done\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
    // The browser keeps what it writes of its own in the test's folder, not in the user's home.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.path());
    QProcess browser;
    browser.setProcessEnvironment(environment);
    browser.setProgram(QStringLiteral("chromium"));
    browser.setArguments(browserOptions + QStringList{base + QStringLiteral("/start.html")});
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());
    browser.start();
    ASSERT_TRUE(browser.waitForStarted(10000)) << "chromium must be installed (scripts/install-deps.sh)";
    auto desktop = std::make_shared<TX11Desktop>();
    const auto captionOf = [&](TWindowHandle aWindow) {
        for (const TDesktopWindow& window : desktop->TopLevelWindows()) {
            if (window.mHandle == aWindow)
                return window.mCaption;
        }
        return QString();
    };
    TApplicationSearchRecord found;
    ASSERT_TRUE(WaitUntil(
        [&] {
            found = FindApplication(*desktop, QStringLiteral("Start page"), QString());
            return found.PerfectMatch != 0;
        },
        60000))
        << "the browser shows its start page";
    ASSERT_TRUE(BringWindowToFront(*desktop, found.PerfectMatch));

    TScreenpopExecuter2014 executer({desktop, desktop, std::make_shared<TScreenpopLauncher>(opener, 60000),
                                     std::make_shared<TSystemClock>()});
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
    script.WebPage = base + QStringLiteral("/find.html");
    script.KeyStrokes = {Key(kKeystrokeRecognitionFieldText, 0, QStringLiteral("found"))};
    EXPECT_EQ(executer.ExecutePopup(script), QString());
    EXPECT_EQ(desktop->ActiveWindow(), found.PerfectMatch) << "the same window in front";
    EXPECT_TRUE(WaitUntil([&] { return captionOf(found.PerfectMatch).startsWith(QLatin1String("Find")); }))
        << "the page opened in it: " << qPrintable(captionOf(found.PerfectMatch));
    // The keys reached the page's field, every one of them.
    EXPECT_TRUE(WaitUntil([&] {
        return captionOf(found.PerfectMatch).startsWith(QLatin1String("Find [found]"));
    })) << "what the page's field received: "
        << qPrintable(captionOf(found.PerfectMatch));

    browser.terminate();
    if (!browser.waitForFinished(10000)) {
        browser.kill();
        browser.waitForFinished(5000);
    }
    web.kill();
    web.waitForFinished(5000);
}

TEST(ScreenpopX11Keys, VirtualKeysMapToKeysymsByLayout) {
    struct Case {
        uint32_t vk;
        bool extended;
        const char* layout;
        unsigned long keysym;
    };
    const Case cases[] = {
        {65, false, "us", XK_a},
        {90, false, "us", XK_z},
        {48, false, "us", XK_0},
        {96, false, "us", XK_KP_0},
        {105, false, "us", XK_KP_9},
        {106, false, "us", XK_KP_Multiply},
        {107, false, "us", XK_KP_Add},
        {109, false, "us", XK_KP_Subtract},
        {110, false, "us", XK_KP_Decimal},
        {111, false, "us", XK_KP_Divide},
        {112, false, "us", XK_F1},
        {123, false, "us", XK_F12},
        {18, true, "us", XK_Alt_R},
        {18, false, "us", XK_Alt_L},
        {46, true, "us", XK_Delete},
        {219, false, "us", XK_bracketleft},
        {186, false, "us", XK_semicolon},
        {226, false, "us", XK_less},
        {219, false, "de", XK_ssharp},
        {186, false, "de", XK_udiaeresis},
        {192, false, "de", XK_odiaeresis},
        {222, false, "de", XK_adiaeresis},
        {191, false, "de", XK_numbersign},
        {187, false, "de", XK_plus},
        {220, false, "de", XK_dead_circumflex},
        {221, false, "de", XK_dead_acute},
        {226, false, "de", XK_less},
        {219, false, "fr", XK_parenright},
        {186, false, "fr", XK_dollar},
        {222, false, "fr", XK_twosuperior},
        {219, false, "gb", XK_bracketleft}, // a layout without a table of its own
        // 42 is Windows' Print key, which applications ignore there; here the desktop takes the Print
        // key for its screenshot, so 42 has no key and a script with it is refused. 44 is Print Screen.
        {42, false, "us", 0},
        {44, false, "us", XK_Print},
        {7, false, "us", 0},
        {255, false, "us", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyToKeysym(c.vk, c.extended, QString::fromLatin1(c.layout)), c.keysym)
            << c.vk << " " << c.layout;
}

// Under openbox a newly shown window becomes active: the keys of a web-page script go to the window
// the opener brought up, and the opener gets the address as its one argument.
TEST(ScreenpopX11Managed, WebPageKeysGoToTheWindowTheOpenerShows) {
    TXvfbSession server;
    ASSERT_TRUE(server.Start(true));
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("browser.log"));
    const QString arguments = folder.filePath(QStringLiteral("opener-arguments"));
    const QString opener = folder.filePath(QStringLiteral("opener"));
    {
        QFile file(opener);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " +
                   QFile::encodeName(arguments) + "\nexec " + QFile::encodeName(SinkProgram()) +
                   " --title Browser --log " + QFile::encodeName(log) + "\n");
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    TX11Desktop probe;
    TKeySink other(SinkProgram(), QStringLiteral("Other window"),
                   folder.filePath(QStringLiteral("other.log")));
    ASSERT_TRUE(other.WaitReady());
    ASSERT_TRUE(WaitUntil([&] { return probe.ActiveWindow() == other.Window(); }));

    auto desktop = std::make_shared<TX11Desktop>();
    TScreenpopExecuter2014 executer(
        {desktop, desktop, std::make_shared<TScreenpopLauncher>(opener), std::make_shared<TSystemClock>()});
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
    script.WebPage = QStringLiteral("https://crm.example/find?q=$(Name)");
    script.KeyStrokes = {Key(90)};
    executer.PrepareScriptRecord(script, {{QStringLiteral("Name"), QStringLiteral("-a b;c")}}, {}, {});
    ASSERT_EQ(executer.ExecutePopup(script), QString());
    ASSERT_TRUE(WaitUntil([&] { return Presses(TKeySink::ReadLog(log)).contains(QStringLiteral("0x7a z")); }))
        << qPrintable(TKeySink::ReadLog(log));
    EXPECT_TRUE(Presses(other.Log()).isEmpty()) << "nothing went to the window that was in front";
    QFile recorded(arguments);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(recorded.readAll(), QByteArray("[https://crm.example/find?q=-a%20b%3Bc]\n"));
    EndWindowsCalled(probe, QStringLiteral("Browser"));
}

// A terminal in front retitles itself all the time (a shell prompt, a build tool). While the browser was
// not up yet, its title change was taken for the page's: the field value and Enter went into the shell,
// the page got nothing, and the run said it succeeded. The keys now wait for the browser's window, and
// the run fails in words when none shows the page.
TEST(ScreenpopX11Managed, WebPageKeysNeverGoToATerminalInFrontThatRetitlesItself) {
    TXvfbSession server;
    ASSERT_TRUE(server.Start(true));
    QTemporaryDir folder;
    const QString browserLog = folder.filePath(QStringLiteral("browser.log"));
    const struct {
        const char* what;
        // After the shebang line.
        QByteArray opener;
        bool browserShows;
    } cases[] = {
        {"an opener that opens nothing", "exit 0\n", false},
        // As openers that hand the address on and return do, with a browser that takes a while to
        // come up: its window comes later than the terminal's first new titles.
        {"an opener that forks a browser that comes up late and returns",
         "(sleep 1; exec " + QFile::encodeName(SinkProgram()) + " --title Browser --log " +
             QFile::encodeName(browserLog) + ") >/dev/null 2>&1 &\nexit 0\n",
         true},
    };
    const QString address = QStringLiteral("https://crm.example/find");
    const QString typed = QStringLiteral("rm -rf ~/important");
    int number = 0;
    for (const auto& c : cases) {
        QFile::remove(browserLog);
        const QString terminalLog = folder.filePath(QStringLiteral("terminal%1.log").arg(++number));
        TXterm terminal(QStringLiteral("Terminal"), terminalLog, true);
        ASSERT_TRUE(terminal.WaitReady(30000)) << "xterm must be installed (scripts/install-deps.sh)";
        auto desktop = std::make_shared<TX11Desktop>();
        TWindowHandle terminalWindow = 0;
        ASSERT_TRUE(WaitUntil([&] {
            for (const TDesktopWindow& window : desktop->TopLevelWindows()) {
                if (window.mProcessId == terminal.ProcessId() && window.mVisible)
                    terminalWindow = window.mHandle;
            }
            return terminalWindow != 0 && BringWindowToFront(*desktop, terminalWindow);
        })) << c.what;
        const QString opener = folder.filePath(QStringLiteral("opener%1").arg(number));
        {
            QFile file(opener);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + c.opener);
        }
        QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
        TScreenpopExecuter2014 executer({desktop, desktop, std::make_shared<TScreenpopLauncher>(opener),
                                         std::make_shared<TSystemClock>()});
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
        script.WebPage = address;
        script.KeyStrokes = {Key(kKeystrokeRecognitionFieldText, 0, typed), Key(13)};
        const QString result = executer.ExecutePopup(script);
        if (c.browserShows) {
            EXPECT_EQ(result, QString()) << c.what;
            EXPECT_TRUE(WaitUntil([&] { return KeyNames(TKeySink::ReadLog(browserLog)).contains("Return"); }))
                << c.what << "\n"
                << qPrintable(TKeySink::ReadLog(browserLog));
            EXPECT_EQ(TypedText(TKeySink::ReadLog(browserLog)), typed) << c.what;
        } else {
            EXPECT_EQ(result, QString::fromLatin1(kScreenpopUnableToSetFocus) + QLatin1Char('\n') + address +
                                  QLatin1Char('\n') + QString::fromLatin1(kScreenpopNoPageWindow).arg(10))
                << c.what;
        }
        // A key of the test's own into the terminal, once it is in front again: everything typed before
        // it has been read when it arrives.
        ASSERT_TRUE(BringWindowToFront(*desktop, terminalWindow)) << c.what;
        ASSERT_TRUE(desktop->VirtualKey(88, false, true) && desktop->VirtualKey(88, false, false));
        desktop->Flush();
        EXPECT_TRUE(WaitUntil([&] { return terminal.Text().endsWith(QLatin1Char('x')); })) << c.what;
        EXPECT_EQ(terminal.Text(), QStringLiteral("x")) << c.what << ": what the terminal read";
        EndWindowsCalled(*desktop, QStringLiteral("Browser"));
    }
}

// On a loaded machine the window manager gets to an activation late: the run asked three times within
// 0.3 s and failed "Unable to set the focus on the application". It now waits for the answer as long as
// for the desktop's other answers.
TEST(ScreenpopX11Managed, AWindowIsActivatedWhileTheWindowManagerIsHeldUp) {
    TXvfbSession server;
    ASSERT_TRUE(server.Start(true));
    QTemporaryDir folder;
    TKeySink target(SinkProgram(), QStringLiteral("Behind"), folder.filePath(QStringLiteral("target.log")));
    ASSERT_TRUE(target.WaitReady());
    TKeySink front(SinkProgram(), QStringLiteral("In front"), folder.filePath(QStringLiteral("front.log")));
    ASSERT_TRUE(front.WaitReady());
    auto desktop = std::make_shared<TX11Desktop>();
    ASSERT_TRUE(WaitUntil([&] { return BringWindowToFront(*desktop, front.Window()); }));
    TScreenpopExecuter2014 executer(
        {desktop, desktop, std::make_shared<TScreenpopLauncher>(), std::make_shared<TSystemClock>()});
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
    script.ApplicationCaption = QStringLiteral("behind");
    script.KeyStrokes = {Key(88)};
    // Held up for less than half of the wait, well over the three tenths of a second of before.
    const pid_t manager = static_cast<pid_t>(server.WindowManagerProcessId());
    ASSERT_GT(manager, 0);
    ::kill(manager, SIGSTOP);
    std::thread resume([manager] {
        QThread::msleep(450);
        ::kill(manager, SIGCONT);
    });
    const QString result = executer.ExecutePopup(script);
    resume.join();
    EXPECT_EQ(result, QString());
    EXPECT_TRUE(WaitUntil([&] { return Presses(target.Log()).contains(QStringLiteral("0x78 x")); }))
        << qPrintable(target.Log());
    EXPECT_TRUE(Presses(front.Log()).isEmpty());
}

// Under openbox the user activates another window while a long text is typed: it gets at most the one
// piece that was on its way, the rest is typed nowhere, and the run says that it failed.
TEST(ScreenpopX11Managed, WindowActivatedMidTextGetsNothingMore) {
    TXvfbSession server;
    ASSERT_TRUE(server.Start(true));
    QTemporaryDir folder;
    TKeySink target(SinkProgram(), QStringLiteral("Long text target"), folder.filePath("target.log"));
    TKeySink other(SinkProgram(), QStringLiteral("Clicked window"), folder.filePath("other.log"));
    ASSERT_TRUE(target.WaitReady());
    ASSERT_TRUE(other.WaitReady());
    auto desktop = std::make_shared<TX11Desktop>();
    ASSERT_TRUE(WaitUntil([&] { return desktop->ActiveWindow() != 0; }));

    QString text;
    while (text.size() < 3000)
        text += QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    text.truncate(3000);
    constexpr int kSwitchAfter = 1001; // inside a piece of text, not at its end
    TX11Desktop hand;
    auto keys =
        std::make_shared<TInterruptedKeys>(desktop, kSwitchAfter, [&] { hand.Activate(other.Window()); });
    TScreenpopExecuter2014 executer(
        {desktop, keys, std::make_shared<TScreenpopLauncher>(), std::make_shared<TSystemClock>()});
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
    script.ApplicationCaption = QStringLiteral("long text target");
    script.KeyStrokes = {Key(kKeystrokeRecognitionFieldText, 0, text), Key(13)};
    EXPECT_EQ(executer.ExecutePopup(script), QString::fromLatin1(kScreenpopUnableToSetFocus));
    ASSERT_EQ(hand.ActiveWindow(), other.Window()) << "the hand activated the other window";

    ASSERT_TRUE(WaitUntil([&] { return TypedText(target.Log()).size() >= kSwitchAfter; }, 5000));
    // Whatever was sent has arrived by now: the run waited for each piece.
    const QString intoTarget = TypedText(target.Log());
    const QString intoOther = TypedText(other.Log());
    EXPECT_EQ(intoTarget, text.left(kSwitchAfter)) << "everything up to the click, in order";
    EXPECT_LE(intoOther.size(), 3) << "at most the rest of the piece on its way: " << qPrintable(intoOther);
    EXPECT_EQ(intoOther, text.mid(kSwitchAfter, intoOther.size()));
    EXPECT_FALSE(Presses(target.Log()).contains(QStringLiteral("0xff0d "))) << "nothing after the text";
    EXPECT_FALSE(Presses(other.Log()).contains(QStringLiteral("0xff0d ")));
}

// Every key the on-screen keyboard records, on both layouts, arrives in the window as its key; Print
// Scrn (42) has no key here.
TEST(ScreenpopX11Keys, EveryKeyOfBothLayoutsIsTyped) {
    TXvfbSession server;
    ASSERT_TRUE(server.Start(false));
    QTemporaryDir folder;
    TKeySink sink(SinkProgram(), QStringLiteral("Key table"), folder.filePath("sink.log"));
    ASSERT_TRUE(sink.WaitReady());
    auto desktop = std::make_shared<TX11Desktop>();
    std::vector<unsigned long> expected;
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
    script.ApplicationCaption = QStringLiteral("key table");
    for (const TVirtualKeyboardTypeEnum layout :
         {eVirtualKeyboardTypeUnitedStates, eVirtualKeyboardTypeGermanT2}) {
        for (const TVirtualKeyDefinition& key : VirtualKeyboardLayout(layout)) {
            const uint32_t code = key.mModifier ? key.mModifier : key.mVirtualKey;
            if (code == 42) {
                EXPECT_FALSE(desktop->HasVirtualKey(code, false));
                continue;
            }
            script.KeyStrokes.push_back(Key(code));
            const unsigned long keysym = VirtualKeyToKeysym(code, false, desktop->KeyboardLayout());
            EXPECT_NE(keysym, 0u) << qPrintable(key.mCaption) << " " << code;
            expected.push_back(keysym);
        }
    }
    ASSERT_EQ(script.KeyStrokes.size(), 207u);
    TScreenpopExecuter2014 executer(
        {desktop, desktop, std::make_shared<TScreenpopLauncher>(), std::make_shared<TSystemClock>()});
    ASSERT_EQ(executer.ExecutePopup(script), QString());
    ASSERT_TRUE(WaitUntil([&] { return PressedKeysyms(sink.Log()).size() >= expected.size(); }, 10000))
        << qPrintable(sink.Log());
    EXPECT_EQ(PressedKeysyms(sink.Log()), expected);
}
