#include "Unit_X11Desktop.h"

#include "Unit_ScreenpopExecuter2014Support.h"

#include "logging/Unit_LogCategories.h"
#include "platform/Unit_SystemLibrary.h"
#include "winutil/Unit_WindowsHelpers.h"

#include <QFile>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <optional>

namespace {

// The X extensions' client libraries, loaded at the first use: only the screen-pop executer and the
// running-applications picker need them. Without one the desktop does as without the extension on
// the server: processes come from _NET_WM_PID alone, keys are not sent.
struct TXResLibrary {
    decltype(&XResQueryExtension) mQueryExtension = nullptr;
    decltype(&XResQueryVersion) mQueryVersion = nullptr;
    decltype(&XResQueryClientIds) mQueryClientIds = nullptr;
    decltype(&XResGetClientPid) mGetClientPid = nullptr;
    decltype(&XResClientIdsDestroy) mClientIdsDestroy = nullptr;
};

// Said once per process, when the library is first asked for.
bool LoadXRes(TXResLibrary& r, QString& aError) {
    if (LoadSystemLibrary("libXRes.so.1",
                          {{"XResQueryExtension", r.mQueryExtension},
                           {"XResQueryVersion", r.mQueryVersion},
                           {"XResQueryClientIds", r.mQueryClientIds},
                           {"XResGetClientPid", r.mGetClientPid},
                           {"XResClientIdsDestroy", r.mClientIdsDestroy}},
                          aError))
        return true;
    qCWarning(lcVoxScreenpop, "Window processes only from _NET_WM_PID: %s", qUtf8Printable(aError));
    return false;
}

const TXResLibrary* XRes() {
    static const TSystemLibrary<TXResLibrary> library(LoadXRes);
    return library.Table();
}

struct TXTestLibrary {
    decltype(&XTestFakeKeyEvent) mFakeKeyEvent = nullptr;
};

bool LoadXTest(TXTestLibrary& t, QString& aError) {
    if (LoadSystemLibrary("libXtst.so.6", {{"XTestFakeKeyEvent", t.mFakeKeyEvent}}, aError))
        return true;
    qCWarning(lcVoxScreenpop, "Keystrokes cannot be sent: %s", qUtf8Printable(aError));
    return false;
}

const TXTestLibrary* XTest() {
    static const TSystemLibrary<TXTestLibrary> library(LoadXTest);
    return library.Table();
}

constexpr int kKeymapStepMs = 10;
// How long the desktop waits for an answer that comes through the X server: the windows that got
// borrowed keys saying that they have read them (at the end of a run, or when a text needs keys bound
// anew), and the window manager making a window the active one (over all the attempts at it). A busy
// machine answers within it; waiting longer only holds up a run that fails anyway.
constexpr int kAnswerWaitMs = 1000;
// How long a borrowed key keeps its character after it was last typed while a window it went to has
// not said that it read it: one without _NET_WM_PING cannot say so (xterm and other plain X
// programs), a busy or hung one does not. A window that reads its keys within this time reads them as
// they were typed; after it, the key may give another character.
constexpr qint64 kUnconfirmedHoldMs = 10000;
// The most levels a key type has.
constexpr int kMaxLevels = 8;

// Windows vanish in the middle of a walk; Xlib's default handler would end the program for that.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

class TErrorTrap {
public:
    explicit TErrorTrap(Display* aDisplay)
        : mDisplay(aDisplay)
        , mPrevious(XSetErrorHandler(IgnoreXErrors)) {}
    ~TErrorTrap() {
        XSync(mDisplay, False);
        XSetErrorHandler(mPrevious);
    }
    TErrorTrap(const TErrorTrap&) = delete;
    TErrorTrap& operator=(const TErrorTrap&) = delete;

private:
    Display* mDisplay;
    XErrorHandler mPrevious;
};

qint64 NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(int aMilliseconds) {
    timespec pause{aMilliseconds / 1000, (aMilliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

QString CommandLineProgram(qint64 aProcessId) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(aProcessId));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray all = file.read(8192);
    return QFile::decodeName(all.left(all.indexOf('\0')));
}

} // namespace

struct TX11Desktop::TPrivate {
    using TTextKeys = IKeyInjector::TTextKeys;
    QString mDisplayName;
    Display* mDisplay = nullptr;
    bool mTried = false;
    const TXResLibrary* mXRes = nullptr;   // null without the library or the extension (1.2 or later)
    const TXTestLibrary* mXTest = nullptr; // null without the library
    Window mRoot = 0;
    Atom mClientListStacking = 0, mActiveWindow = 0, mWmName = 0, mUtf8String = 0, mWmState = 0,
         mWindowType = 0, mTypeDesktop = 0, mTypeDock = 0, mWmPid = 0, mSupportingWmCheck = 0,
         mXkbRulesNames = 0, mWmIcon = 0, mWmProtocols = 0, mNetWmPing = 0;
    // The clock of the time borrowed keys are held; null: the system's monotonic clock.
    std::shared_ptr<IClock> mClock;
    // Spare keycodes bound to keysyms the keymap lacks. A client translates a key event with the keymap
    // it knows when it reads the event, which may be long after it was sent (a busy or stopped
    // application): a borrowed key is rebound or given back only once every window it was typed into
    // has answered a ping sent after its keys, or is gone, or kUnconfirmedHoldMs after it was last
    // typed. Until then it stays bound, beyond the run if need be (a key no keyboard sends changes
    // nothing the user types).
    struct TBorrowedKey {
        KeyCode mCode = 0;
        KeySym mKeysym = NoSymbol;
        // When it was last typed; none since it was bound to its keysym.
        std::optional<qint64> mTypedMs;
        // Typed since the window that has the keyboard was last noted.
        bool mUnnoted = false;
        // The windows it was typed into that have not said since that they read it; 0 stands for a
        // window that could not be named, which can never say so.
        std::vector<Window> mReaders;
    };
    std::vector<TBorrowedKey> mBorrowed;
    // A borrowed key was typed since the window that has the keyboard was last noted.
    bool mTypedBorrowed = false;
    long mPingStamp = 0;
    // The server's keyboard description, fetched when first needed after a change.
    XkbDescPtr mXkb = nullptr;
    // The keysyms of the text being typed, whose borrowed keys are the last to be taken for others.
    std::vector<KeySym> mTextKeysyms;
    // The keyboard state the program set for what it types, and the user's own that it replaced.
    enum TKeyState { eUserState, eTextState, eKeypadState };
    TKeyState mKeyState = eUserState;
    XkbStateRec mUserState{};
    // The window whose caption changes are noted, and whether one came since the watch began.
    Window mCaptionWatched = 0;
    bool mCaptionChanged = false;

    bool Open() {
        if (mDisplay)
            return true;
        if (mTried)
            return false;
        mTried = true;
        const QByteArray name = mDisplayName.toLocal8Bit();
        mDisplay = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
        if (!mDisplay)
            return false;
        mRoot = DefaultRootWindow(mDisplay);
        const auto atom = [this](const char* aName) { return XInternAtom(mDisplay, aName, False); };
        mClientListStacking = atom("_NET_CLIENT_LIST_STACKING");
        mActiveWindow = atom("_NET_ACTIVE_WINDOW");
        mWmName = atom("_NET_WM_NAME");
        mUtf8String = atom("UTF8_STRING");
        mWmState = atom("WM_STATE");
        mWindowType = atom("_NET_WM_WINDOW_TYPE");
        mTypeDesktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        mTypeDock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        mWmPid = atom("_NET_WM_PID");
        mSupportingWmCheck = atom("_NET_SUPPORTING_WM_CHECK");
        mXkbRulesNames = atom("_XKB_RULES_NAMES");
        mWmIcon = atom("_NET_WM_ICON");
        mWmProtocols = atom("WM_PROTOCOLS");
        mNetWmPing = atom("_NET_WM_PING");
        mXRes = XRes();
        int event = 0, error = 0, major = 0, minor = 0;
        if (mXRes &&
            !(mXRes->mQueryExtension(mDisplay, &event, &error) &&
              mXRes->mQueryVersion(mDisplay, &major, &minor) && (major > 1 || (major == 1 && minor >= 2))))
            mXRes = nullptr;
        mXTest = XTest();
        XSelectInput(mDisplay, mRoot, PropertyChangeMask);
        return true;
    }

    // A property as raw items; empty when missing or of another type.
    QByteArray Property(Window aWindow, Atom aProperty, Atom aType, int* aFormat = nullptr,
                        unsigned long* aCount = nullptr) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mDisplay, aWindow, aProperty, 0, 1 << 16, False, aType, &type, &format, &count,
                               &after, &data) != Success ||
            !data) {
            return QByteArray();
        }
        QByteArray bytes;
        if (type != None && (aType == AnyPropertyType || type == aType)) {
            // Items of format 32 are longs on the client side.
            const int itemSize = format == 32 ? static_cast<int>(sizeof(long)) : format / 8;
            bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count * itemSize));
        }
        XFree(data);
        if (aFormat)
            *aFormat = format;
        if (aCount)
            *aCount = bytes.isEmpty() ? 0 : count;
        return bytes;
    }

    std::vector<Window> WindowList(Window aWindow, Atom aProperty, Atom aType) {
        unsigned long count = 0;
        int format = 0;
        const QByteArray bytes = Property(aWindow, aProperty, aType, &format, &count);
        std::vector<Window> list;
        if (format != 32)
            return list;
        const long* items = reinterpret_cast<const long*>(bytes.constData());
        for (unsigned long i = 0; i < count; ++i)
            list.push_back(static_cast<Window>(items[i]));
        return list;
    }

    bool HasWindowManager() {
        const std::vector<Window> check = WindowList(mRoot, mSupportingWmCheck, XA_WINDOW);
        if (check.empty() || check.front() == 0)
            return false;
        const std::vector<Window> self = WindowList(check.front(), mSupportingWmCheck, XA_WINDOW);
        return !self.empty() && self.front() == check.front();
    }

    QString Caption(Window aWindow) {
        const QByteArray utf8 = Property(aWindow, mWmName, mUtf8String);
        if (!utf8.isEmpty())
            return CutWindowCaption(QString::fromUtf8(utf8));
        XTextProperty text{};
        if (!XGetWMName(mDisplay, aWindow, &text) || !text.value)
            return QString();
        QString caption;
        if (text.encoding == XA_STRING) {
            caption = QString::fromLatin1(reinterpret_cast<const char*>(text.value),
                                          static_cast<qsizetype>(text.nitems));
        } else {
            char** list = nullptr;
            int count = 0;
            if (Xutf8TextPropertyToTextList(mDisplay, &text, &list, &count) >= Success && list) {
                if (count > 0 && list[0])
                    caption = QString::fromUtf8(list[0]);
                XFreeStringList(list);
            }
        }
        XFree(text.value);
        return CutWindowCaption(caption);
    }

    qint64 ProcessId(Window aWindow) {
        if (mXRes) {
            XResClientIdSpec spec{aWindow, XRES_CLIENT_ID_PID_MASK};
            long count = 0;
            XResClientIdValue* values = nullptr;
            qint64 pid = 0;
            if (mXRes->mQueryClientIds(mDisplay, 1, &spec, &count, &values) == Success) {
                for (long i = 0; i < count && pid <= 0; ++i) {
                    if (values[i].spec.mask & XRES_CLIENT_ID_PID_MASK)
                        pid = mXRes->mGetClientPid(&values[i]);
                }
                mXRes->mClientIdsDestroy(count, values);
            }
            if (pid > 0)
                return pid;
        }
        int format = 0;
        unsigned long count = 0;
        const QByteArray bytes = Property(aWindow, mWmPid, XA_CARDINAL, &format, &count);
        if (format == 32 && count > 0)
            return static_cast<qint64>(*reinterpret_cast<const long*>(bytes.constData()));
        return 0;
    }

    bool VisibleWithManager(Window aWindow) {
        int format = 0;
        unsigned long count = 0;
        const QByteArray state = Property(aWindow, mWmState, mWmState, &format, &count);
        if (format != 32 || count == 0)
            return false;
        const long value = *reinterpret_cast<const long*>(state.constData());
        if (value != NormalState && value != IconicState)
            return false;
        for (const Window type : WindowList(aWindow, mWindowType, XA_ATOM)) {
            if (type == mTypeDesktop || type == mTypeDock)
                return false;
        }
        return true;
    }

    Window TopLevelOf(Window aWindow) {
        Window current = aWindow;
        for (int depth = 0; depth < 64; ++depth) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(mDisplay, current, &root, &parent, &children, &count))
                return 0;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                return current;
            current = parent;
        }
        return 0;
    }

    TWindowHandle ActiveWindow() {
        if (HasWindowManager()) {
            // The window manager names the active window a moment after the focus moved: a window it
            // still names but that lost the focus has no keyboard any more.
            const std::vector<Window> active = WindowList(mRoot, mActiveWindow, XA_WINDOW);
            return active.empty() || !FocusInside(active.front()) ? 0 : active.front();
        }
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == mRoot)
            return 0;
        return TopLevelOf(focus);
    }

    // The keymap's key for a keysym; a right Alt that the layout made its third-level key is that key.
    KeyCode KeymapKey(KeySym aKeysym) {
        const KeyCode code = XKeysymToKeycode(mDisplay, aKeysym);
        return code == 0 && aKeysym == XK_Alt_R ? XKeysymToKeycode(mDisplay, XK_ISO_Level3_Shift) : code;
    }

    // The window has the keyboard: the input focus is on it or on one of its own windows.
    bool FocusInside(Window aWindow) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        // PointerRoot sends keys to whichever window is under the pointer: no window has them for sure.
        for (int depth = 0; depth < 64 && focus != None && focus != PointerRoot && focus != mRoot; ++depth) {
            if (focus == aWindow)
                return true;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(mDisplay, focus, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = parent;
        }
        return false;
    }

    unsigned int NumLockMask() {
        const unsigned int mask = XkbKeysymToModifiers(mDisplay, XK_Num_Lock);
        return mask ? mask : Mod2Mask;
    }

    // Sets the locks and latches for what comes next: the user's own, none at all for text (so that
    // a character arrives as given), or the user's with Num Lock on for a key of the keypad. The
    // user's state is read when the program first leaves it and put back when it returns to it.
    void UseKeyState(TKeyState aState) {
        if (aState == mKeyState)
            return;
        if (mKeyState == eUserState)
            XkbGetState(mDisplay, XkbUseCoreKbd, &mUserState);
        const unsigned int numLock = NumLockMask();
        switch (aState) {
        case eUserState:
            XkbLockModifiers(mDisplay, XkbUseCoreKbd, 0xFF, mUserState.locked_mods);
            XkbLatchModifiers(mDisplay, XkbUseCoreKbd, 0xFF, mUserState.latched_mods);
            XkbLockGroup(mDisplay, XkbUseCoreKbd, mUserState.locked_group);
            XkbLatchGroup(mDisplay, XkbUseCoreKbd, mUserState.latched_group);
            break;
        case eTextState:
            XkbLockModifiers(mDisplay, XkbUseCoreKbd, 0xFF, 0);
            XkbLatchModifiers(mDisplay, XkbUseCoreKbd, 0xFF, 0);
            XkbLockGroup(mDisplay, XkbUseCoreKbd, 0);
            XkbLatchGroup(mDisplay, XkbUseCoreKbd, 0);
            break;
        case eKeypadState:
            XkbLockModifiers(mDisplay, XkbUseCoreKbd, 0xFF, mUserState.locked_mods | numLock);
            XkbLatchModifiers(mDisplay, XkbUseCoreKbd, 0xFF, mUserState.latched_mods);
            XkbLockGroup(mDisplay, XkbUseCoreKbd, mUserState.locked_group);
            XkbLatchGroup(mDisplay, XkbUseCoreKbd, mUserState.latched_group);
            break;
        }
        mKeyState = aState;
    }

    void FakeKey(KeyCode aKeycode, bool aDown) {
        mXTest->mFakeKeyEvent(mDisplay, aKeycode, aDown ? True : False, CurrentTime);
    }

    // The keysym a character is typed with.
    static KeySym CharacterKeysym(char32_t aCodePoint) {
        return aCodePoint <= 0xFF ? static_cast<KeySym>(aCodePoint) : 0x01000000 + aCodePoint;
    }

    XkbDescPtr Xkb() {
        if (!mXkb)
            mXkb = XkbGetMap(mDisplay, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
        return mXkb;
    }
    // After the keymap changed, or when the user may have changed it (between runs, at pauses).
    void ForgetXkb() {
        if (mXkb)
            XkbFreeKeyboard(mXkb, 0, True);
        mXkb = nullptr;
    }

    // The group a key reads under aGroup: a key with fewer groups wraps, clamps or redirects it, as
    // its own rule says.
    static int KeyGroup(XkbDescPtr aXkb, int aKeycode, int aGroup) {
        const int groups = XkbKeyNumGroups(aXkb, aKeycode);
        if (groups <= 0)
            return -1;
        if (aGroup < groups)
            return aGroup;
        const unsigned char info = XkbKeyGroupInfo(aXkb, aKeycode);
        switch (XkbOutOfRangeGroupAction(info)) {
        case XkbClampIntoRange:
            return groups - 1;
        case XkbRedirectIntoRange: {
            const int redirect = XkbOutOfRangeGroupNumber(info);
            return redirect < groups ? redirect : 0;
        }
        default:
            return aGroup % groups;
        }
    }

    // The modifiers that choose aLevel of the key, as few as will do and never a lock (Caps Lock, Num
    // Lock), which would outlast the key; false when only a lock chooses it.
    bool LevelModifiers(XkbDescPtr aXkb, int aKeycode, int aGroup, int aLevel, unsigned int* aMods) {
        *aMods = 0;
        if (aLevel == 0)
            return true;
        const XkbKeyTypePtr type = XkbKeyKeyType(aXkb, aKeycode, aGroup);
        const unsigned int locks = LockMask | NumLockMask();
        bool found = false;
        for (int i = 0; i < type->map_count; ++i) {
            const XkbKTMapEntryRec& entry = type->map[i];
            if (!entry.active || entry.level != aLevel || (entry.mods.mask & locks) != 0)
                continue;
            if (!found || std::popcount(entry.mods.mask) < std::popcount(*aMods)) {
                *aMods = entry.mods.mask;
                found = true;
            }
        }
        return found;
    }

    // The key a person presses for one modifier bit; 0 when the keymap has none.
    KeyCode ModifierKeyFor(unsigned int aModifier) {
        for (const KeySym keysym : {XK_Shift_L, XK_Shift_R, XK_ISO_Level3_Shift, XK_ISO_Level5_Shift,
                                    XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Super_L}) {
            if (XkbKeysymToModifiers(mDisplay, keysym) == aModifier) {
                if (const KeyCode code = XKeysymToKeycode(mDisplay, keysym))
                    return code;
            }
        }
        return 0;
    }

    // A key and the modifier keys held for it.
    struct TKeyPress {
        KeyCode mCode = 0;
        std::vector<KeyCode> mModifiers;
    };

    // The key that gives aKeysym in aGroup, the lowest level first. With aWithModifiers the level is
    // chosen with the modifier keys it needs (a level only a lock reaches does not count); without, any
    // level will do and the key alone is pressed, as a virtual key is.
    bool FindKey(KeySym aKeysym, int aGroup, bool aWithModifiers, TKeyPress* aPress) {
        const XkbDescPtr xkb = Xkb();
        if (!xkb || !xkb->map)
            return false;
        for (int level = 0; level < kMaxLevels; ++level) {
            for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
                const int group = KeyGroup(xkb, keycode, aGroup);
                if (group < 0 || level >= XkbKeyGroupWidth(xkb, keycode, group) ||
                    XkbKeySymEntry(xkb, keycode, level, group) != aKeysym)
                    continue;
                TKeyPress press;
                press.mCode = static_cast<KeyCode>(keycode);
                if (aWithModifiers) {
                    unsigned int mods = 0;
                    if (!LevelModifiers(xkb, keycode, group, level, &mods))
                        continue;
                    bool complete = true;
                    for (unsigned int bit = 1; bit <= Mod5Mask && complete; bit <<= 1) {
                        if (!(mods & bit))
                            continue;
                        const KeyCode modifier = ModifierKeyFor(bit);
                        complete = modifier != 0;
                        press.mModifiers.push_back(modifier);
                    }
                    if (!complete)
                        continue;
                }
                *aPress = press;
                return true;
            }
        }
        return false;
    }

    // The group the user's keyboard reads in, also while the program has set its own.
    int UserGroup() {
        if (mKeyState != eUserState)
            return mUserState.group;
        XkbStateRec state{};
        XkbGetState(mDisplay, XkbUseCoreKbd, &state);
        return state.group;
    }

    TBorrowedKey* Borrowed(KeyCode aCode) {
        for (TBorrowedKey& key : mBorrowed) {
            if (key.mCode == aCode)
                return &key;
        }
        return nullptr;
    }

    // What a borrowed key gives now: someone else may have loaded another keymap meanwhile.
    bool StillBound(const TBorrowedKey& aKey) {
        const XkbDescPtr xkb = Xkb();
        return xkb && xkb->map && XkbKeyNumGroups(xkb, aKey.mCode) > 0 &&
               XkbKeyGroupWidth(xkb, aKey.mCode, 0) > 0 &&
               XkbKeySymEntry(xkb, aKey.mCode, 0, 0) == aKey.mKeysym;
    }

    qint64 Now() const { return mClock ? mClock->MonotonicMs() : NowMs(); }

    // Every event read from the connection passes here, whichever wait reads it.
    void NoteEvent(const XEvent& aEvent) {
        if (aEvent.type == PropertyNotify && mCaptionWatched != 0 &&
            aEvent.xproperty.window == mCaptionWatched &&
            (aEvent.xproperty.atom == mWmName || aEvent.xproperty.atom == XA_WM_NAME))
            mCaptionChanged = true;
    }

    void ReadEvents() {
        while (XPending(mDisplay)) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            NoteEvent(event);
        }
    }

    // The key may give another character: no window it was typed into can still read it under its
    // present binding, as far as can be known.
    static bool MayChange(const TBorrowedKey& aKey, qint64 aNow) {
        if (!aKey.mTypedMs)
            return true;
        if (!aKey.mUnnoted && aKey.mReaders.empty())
            return true;
        return aNow - *aKey.mTypedMs >= kUnconfirmedHoldMs;
    }

    // Notes the window that has the keyboard as one that has borrowed keys to read.
    void NoteReader() {
        if (!mTypedBorrowed)
            return;
        mTypedBorrowed = false;
        const Window window = static_cast<Window>(ActiveWindow());
        for (TBorrowedKey& key : mBorrowed) {
            if (!key.mUnnoted)
                continue;
            key.mUnnoted = false;
            if (std::find(key.mReaders.begin(), key.mReaders.end(), window) == key.mReaders.end())
                key.mReaders.push_back(window);
        }
    }

    // The window can say that it has handled its events: _NET_WM_PING is among its WM_PROTOCOLS.
    bool SupportsPing(Window aWindow) {
        Atom* protocols = nullptr;
        int count = 0;
        bool supported = false;
        if (XGetWMProtocols(mDisplay, aWindow, &protocols, &count) && protocols) {
            supported = std::find(protocols, protocols + count, mNetWmPing) != protocols + count;
            XFree(protocols);
        }
        return supported;
    }

    // Asks every window that got borrowed keys and can answer for a ping (EWMH), and waits up to aWaitMs
    // for the answers. A window answers only once it has handled every event before the ping, so its
    // borrowed keys are translated by then; a window that is gone translates nothing more. A window
    // that cannot answer is neither asked nor waited for, and one that does not answer in time stays
    // a reader.
    void ConfirmReaders(int aWaitMs) {
        XSync(mDisplay, False);
        NoteReader();
        std::vector<Window> readers;
        for (const TBorrowedKey& key : mBorrowed) {
            for (const Window window : key.mReaders) {
                if (window != 0 && std::find(readers.begin(), readers.end(), window) == readers.end())
                    readers.push_back(window);
            }
        }
        std::vector<Window> done;
        std::vector<std::pair<Window, long>> waiting;
        for (const Window window : readers) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(mDisplay, window, &attributes)) {
                done.push_back(window); // gone
                continue;
            }
            if (!SupportsPing(window))
                continue;
            if (waiting.empty()) {
                // The answers go to the root window: the plain Xlib way for whoever listens for its
                // children's changes, Qt 5 and 6 for whoever listens for the root's own changes.
                XSelectInput(mDisplay, mRoot,
                             PropertyChangeMask | SubstructureNotifyMask | StructureNotifyMask);
            }
            const long stamp = ++mPingStamp;
            XEvent ping{};
            ping.xclient.type = ClientMessage;
            ping.xclient.window = window;
            ping.xclient.message_type = mWmProtocols;
            ping.xclient.format = 32;
            ping.xclient.data.l[0] = static_cast<long>(mNetWmPing);
            ping.xclient.data.l[1] = stamp;
            ping.xclient.data.l[2] = static_cast<long>(window);
            XSendEvent(mDisplay, window, False, NoEventMask, &ping);
            waiting.emplace_back(window, stamp);
        }
        if (!waiting.empty()) {
            XFlush(mDisplay);
            const qint64 deadline = NowMs() + aWaitMs;
            while (!waiting.empty()) {
                while (XPending(mDisplay)) {
                    XEvent event;
                    XNextEvent(mDisplay, &event);
                    NoteEvent(event);
                    if (event.type != ClientMessage || event.xclient.message_type != mWmProtocols ||
                        static_cast<Atom>(event.xclient.data.l[0]) != mNetWmPing)
                        continue;
                    std::erase_if(waiting, [&](const std::pair<Window, long>& aPing) {
                        const bool answered = static_cast<long>(aPing.first) == event.xclient.data.l[2] &&
                                              aPing.second == event.xclient.data.l[1];
                        if (answered)
                            done.push_back(aPing.first);
                        return answered;
                    });
                }
                const qint64 left = deadline - NowMs();
                if (waiting.empty() || left <= 0)
                    break;
                pollfd connection{ConnectionNumber(mDisplay), POLLIN, 0};
                poll(&connection, 1, static_cast<int>(std::min<qint64>(left, 20)));
            }
            XSelectInput(mDisplay, mRoot, PropertyChangeMask);
        }
        for (TBorrowedKey& key : mBorrowed) {
            std::erase_if(key.mReaders, [&](Window aWindow) {
                return std::find(done.begin(), done.end(), aWindow) != done.end();
            });
        }
    }

    // One request per key, each given time to reach the clients: a client that gets several keymap
    // changes at once may refresh only the last of them, and then reads a borrowed key as nothing.
    void ChangeKeys(const std::vector<std::pair<KeyCode, KeySym>>& aChanges) {
        for (const auto& change : aChanges) {
            int perKeycode = 0;
            KeySym* row = XGetKeyboardMapping(mDisplay, change.first, 1, &perKeycode);
            if (!row)
                continue;
            std::fill(row, row + perKeycode, NoSymbol);
            if (change.second != NoSymbol) {
                row[0] = change.second;
                if (perKeycode > 1)
                    row[1] = change.second;
            }
            XChangeKeyboardMapping(mDisplay, change.first, perKeycode, row, 1);
            XFree(row);
            XSync(mDisplay, False);
            SleepMs(kKeymapStepMs);
        }
        if (!aChanges.empty())
            ForgetXkb();
    }

    // Gives back every borrowed key that may change (asking the windows that can say so first, waiting
    // up to aWaitMs), or every one with aForce. Keys another keymap took over meanwhile are left as
    // they are.
    void GiveBackBorrowed(int aWaitMs, bool aForce) {
        if (mBorrowed.empty())
            return;
        ConfirmReaders(aWaitMs);
        const qint64 now = Now();
        std::vector<std::pair<KeyCode, KeySym>> changes;
        std::erase_if(mBorrowed, [&](const TBorrowedKey& aKey) {
            if (!aForce && !MayChange(aKey, now))
                return false;
            if (StillBound(aKey))
                changes.emplace_back(aKey.mCode, NoSymbol);
            return true;
        });
        ChangeKeys(changes);
    }

    // The keycodes without any keysym that no borrowed key holds, the highest first.
    std::vector<KeyCode> SpareKeycodes() {
        std::vector<KeyCode> spare;
        const XkbDescPtr xkb = Xkb();
        if (!xkb || !xkb->map)
            return spare;
        for (int code = xkb->max_key_code; code >= xkb->min_key_code; --code) {
            if (XkbKeyNumSyms(xkb, code) == 0 && !Borrowed(static_cast<KeyCode>(code)))
                spare.push_back(static_cast<KeyCode>(code));
        }
        return spare;
    }

    static bool Contains(const std::vector<KeySym>& aKeysyms, KeySym aKeysym) {
        return std::find(aKeysyms.begin(), aKeysyms.end(), aKeysym) != aKeysyms.end();
    }

    // The borrowed keys that may give another character, except those bound to aKeep; the one typed
    // longest ago first.
    std::vector<KeyCode> ReusableKeycodes(const std::vector<KeySym>& aKeep) {
        const qint64 now = Now();
        std::vector<const TBorrowedKey*> keys;
        for (const TBorrowedKey& key : mBorrowed) {
            if (MayChange(key, now) && !Contains(aKeep, key.mKeysym))
                keys.push_back(&key);
        }
        std::stable_sort(keys.begin(), keys.end(), [](const TBorrowedKey* aLeft, const TBorrowedKey* aRight) {
            return aLeft->mTypedMs.value_or(LLONG_MIN) < aRight->mTypedMs.value_or(LLONG_MIN);
        });
        std::vector<KeyCode> codes;
        for (const TBorrowedKey* key : keys)
            codes.push_back(key->mCode);
        return codes;
    }

    // Binds each keysym (one the keymap lacks) to a key: a spare keycode, the highest first, or a
    // borrowed key that may change, keeping those bound to aKeep. When keys run short, the windows are
    // asked to confirm first (up to kAnswerWaitMs). All or nothing: false, and nothing bound, when a
    // keysym would be left without a key.
    bool BindKeys(const std::vector<KeySym>& aKeysyms, const std::vector<KeySym>& aKeep) {
        std::erase_if(mBorrowed, [this](const TBorrowedKey& aKey) { return !StillBound(aKey); });
        std::vector<KeySym> wanted;
        for (const KeySym keysym : aKeysyms) {
            if (!Contains(wanted, keysym))
                wanted.push_back(keysym);
        }
        if (wanted.empty())
            return true;
        std::vector<KeyCode> codes = SpareKeycodes();
        std::vector<KeyCode> reusable = ReusableKeycodes(aKeep);
        if (codes.size() + reusable.size() < wanted.size()) {
            ConfirmReaders(kAnswerWaitMs);
            reusable = ReusableKeycodes(aKeep);
        }
        if (codes.size() + reusable.size() < wanted.size())
            return false;
        codes.insert(codes.end(), reusable.begin(), reusable.end());
        std::vector<std::pair<KeyCode, KeySym>> changes;
        for (size_t i = 0; i < wanted.size(); ++i) {
            changes.emplace_back(codes[i], wanted[i]);
            TBorrowedKey bound;
            bound.mCode = codes[i];
            bound.mKeysym = wanted[i];
            if (TBorrowedKey* key = Borrowed(codes[i]))
                *key = bound;
            else
                mBorrowed.push_back(bound);
        }
        ChangeKeys(changes);
        return true;
    }

    // Makes every keysym of a text typeable, or none of them.
    TTextKeys PrepareText(const std::vector<KeySym>& aText) {
        mTextKeysyms = aText;
        std::vector<KeySym> missing;
        for (const KeySym keysym : aText) {
            TKeyPress press;
            if (!Contains(missing, keysym) && !FindKey(keysym, 0, true, &press))
                missing.push_back(keysym);
        }
        if (missing.empty())
            return TTextKeys::eReady;
        std::erase_if(mBorrowed, [this](const TBorrowedKey& aKey) { return !StillBound(aKey); });
        // Borrowed keys that give a character of the text already keep it.
        size_t keys = SpareKeycodes().size();
        for (const TBorrowedKey& key : mBorrowed)
            keys += Contains(aText, key.mKeysym) ? 0 : 1;
        if (missing.size() > keys)
            return TTextKeys::eTooManyMissing;
        return BindKeys(missing, aText) ? TTextKeys::eReady : TTextKeys::eKeysStillInUse;
    }

    void NoteTyped(KeyCode aCode) {
        if (TBorrowedKey* key = Borrowed(aCode)) {
            key->mTypedMs = Now();
            key->mUnnoted = true;
            mTypedBorrowed = true;
        }
    }
};

TX11Desktop::TX11Desktop(const QString& aDisplayName, std::shared_ptr<IClock> aClock)
    : d(std::make_unique<TPrivate>()) {
    d->mDisplayName = aDisplayName;
    d->mClock = std::move(aClock);
}

TX11Desktop::~TX11Desktop() {
    if (d->mDisplay) {
        {
            TErrorTrap trap(d->mDisplay);
            d->UseKeyState(TPrivate::eUserState);
            // The program ends: the keyboard goes back to what it was, after a last short wait.
            d->GiveBackBorrowed(kAnswerWaitMs, true);
            d->ForgetXkb();
        }
        XCloseDisplay(d->mDisplay);
    }
}

bool TX11Desktop::IsAvailable() {
    return d->Open();
}

namespace {

// _NET_WM_ICON: width, height and width x height ARGB pixels, for each size the window offers.
QImage NearestNetWmIcon(const long* aItems, unsigned long aCount, int aPreferredSize) {
    const long* best = nullptr;
    long bestDistance = 0;
    for (unsigned long at = 0; at + 2 <= aCount;) {
        const unsigned long width = static_cast<unsigned long>(aItems[at]) & 0xFFFFFFFFul;
        const unsigned long height = static_cast<unsigned long>(aItems[at + 1]) & 0xFFFFFFFFul;
        // A window's own data: sizes that do not fit what it sent end the walk.
        if (width == 0 || height == 0 || width > 1024 || height > 1024 || width * height > aCount - at - 2)
            break;
        const long distance = std::labs(static_cast<long>(width) - aPreferredSize);
        if (!best || distance < bestDistance) {
            best = aItems + at;
            bestDistance = distance;
        }
        at += 2 + width * height;
    }
    if (!best)
        return QImage();
    const int width = static_cast<int>(best[0]);
    const int height = static_cast<int>(best[1]);
    QImage image(width, height, QImage::Format_ARGB32);
    const long* pixel = best + 2;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<QRgb>(static_cast<unsigned long>(*pixel++) & 0xFFFFFFFFul);
    }
    return image;
}

// The picture of a pixmap; a depth of 1 is black on white, as icon bitmaps are drawn.
QImage PixmapImage(Display* aDisplay, Pixmap aPixmap) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!aPixmap || !XGetGeometry(aDisplay, aPixmap, &root, &x, &y, &width, &height, &border, &depth) ||
        width == 0 || height == 0 || width > 1024 || height > 1024)
        return QImage();
    XImage* picture = XGetImage(aDisplay, aPixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!picture)
        return QImage();
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    for (int row = 0; row < static_cast<int>(height); ++row)
        for (int column = 0; column < static_cast<int>(width); ++column) {
            const unsigned long value = XGetPixel(picture, column, row);
            image.setPixel(column, row,
                           depth == 1 ? (value ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
                                      : (0xFF000000u | static_cast<QRgb>(value & 0xFFFFFFu)));
        }
    XDestroyImage(picture);
    return image;
}

} // namespace

QImage TX11Desktop::WindowIcon(TWindowHandle aWindow, int aPreferredSize) {
    if (!d->Open() || aWindow == 0)
        return QImage();
    TErrorTrap trap(d->mDisplay);
    const Window window = static_cast<Window>(aWindow);
    int format = 0;
    unsigned long count = 0;
    const QByteArray icons = d->Property(window, d->mWmIcon, XA_CARDINAL, &format, &count);
    if (format == 32 && count > 2) {
        const QImage image =
            NearestNetWmIcon(reinterpret_cast<const long*>(icons.constData()), count, aPreferredSize);
        if (!image.isNull())
            return image;
    }
    XWMHints* hints = XGetWMHints(d->mDisplay, window);
    if (!hints)
        return QImage();
    QImage image;
    if (hints->flags & IconPixmapHint) {
        image = PixmapImage(d->mDisplay, hints->icon_pixmap);
        if (!image.isNull() && (hints->flags & IconMaskHint)) {
            const QImage mask = PixmapImage(d->mDisplay, hints->icon_mask);
            if (mask.size() == image.size())
                for (int row = 0; row < image.height(); ++row)
                    for (int column = 0; column < image.width(); ++column)
                        if (mask.pixel(column, row) == qRgb(255, 255, 255))
                            image.setPixel(column, row, 0);
        }
    }
    XFree(hints);
    return image;
}

bool TX11Desktop::HasWindowManager() {
    if (!d->Open())
        return false;
    TErrorTrap trap(d->mDisplay);
    return d->HasWindowManager();
}

std::vector<TDesktopWindow> TX11Desktop::TopLevelWindows() {
    std::vector<TDesktopWindow> windows;
    if (!d->Open())
        return windows;
    TErrorTrap trap(d->mDisplay);
    const bool managed = d->HasWindowManager();
    std::vector<Window> list;
    if (managed) {
        list = d->WindowList(d->mRoot, d->mClientListStacking, XA_WINDOW);
    } else {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d->mDisplay, d->mRoot, &root, &parent, &children, &count) && children) {
            list.assign(children, children + count);
            XFree(children);
        }
    }
    // Both lists run bottom to top.
    std::reverse(list.begin(), list.end());
    for (const Window window : list) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d->mDisplay, window, &attributes))
            continue; // gone meanwhile
        if (!managed && (attributes.c_class != InputOutput || attributes.override_redirect))
            continue;
        TDesktopWindow entry;
        entry.mHandle = window;
        entry.mVisible = managed ? d->VisibleWithManager(window) : attributes.map_state == IsViewable;
        Window owner = 0;
        entry.mTransient = XGetTransientForHint(d->mDisplay, window, &owner) != 0;
        entry.mCaption = d->Caption(window);
        XClassHint hint{};
        if (XGetClassHint(d->mDisplay, window, &hint)) {
            // STRING properties are Latin-1.
            for (char* name : {hint.res_name, hint.res_class}) {
                if (name) {
                    entry.mClass << QString::fromLatin1(name);
                    XFree(name);
                }
            }
        }
        entry.mProcessId = d->ProcessId(window);
        if (entry.mProcessId > 0) {
            entry.mExePath = GetProcessImagePath(entry.mProcessId);
            if (entry.mExePath.isEmpty())
                entry.mExePath = CommandLineProgram(entry.mProcessId);
        }
        windows.push_back(entry);
    }
    return windows;
}

void TX11Desktop::Activate(TWindowHandle aWindow) {
    if (!d->Open() || aWindow == 0)
        return;
    TErrorTrap trap(d->mDisplay);
    const Window window = static_cast<Window>(aWindow);
    if (d->HasWindowManager()) {
        // Source 2 (a pager) with the current time: the window manager activates, and restores a
        // minimised window, without its focus-stealing prevention.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = d->mActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d->mDisplay, d->mRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XMapRaised(d->mDisplay, window);
        XRaiseWindow(d->mDisplay, window);
        XSync(d->mDisplay, False);
        XSetInputFocus(d->mDisplay, window, RevertToParent, CurrentTime);
    }
    XFlush(d->mDisplay);
    // Activation is asynchronous: the property (or the focus) changes once the window manager and the
    // server get to it, which on a loaded machine takes a good part of a second.
    const qint64 deadline = NowMs() + kAnswerWaitMs / kActivationAttempts;
    while (d->ActiveWindow() != aWindow) {
        const qint64 left = deadline - NowMs();
        if (left <= 0)
            break;
        d->ReadEvents();
        pollfd connection{ConnectionNumber(d->mDisplay), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::min<qint64>(left, 10)));
    }
}

TWindowHandle TX11Desktop::ActiveWindow() {
    if (!d->Open())
        return 0;
    TErrorTrap trap(d->mDisplay);
    return d->ActiveWindow();
}

void TX11Desktop::WatchCaption(TWindowHandle aWindow) {
    if (!d->Open())
        return;
    TErrorTrap trap(d->mDisplay);
    if (d->mCaptionWatched != 0) {
        XSelectInput(d->mDisplay, d->mCaptionWatched, NoEventMask);
        d->mCaptionWatched = 0;
        // What the last watch left unread is not news of this one.
        XSync(d->mDisplay, False);
        d->ReadEvents();
    }
    d->mCaptionChanged = false;
    if (aWindow == 0)
        return;
    d->mCaptionWatched = static_cast<Window>(aWindow);
    XSelectInput(d->mDisplay, d->mCaptionWatched, PropertyChangeMask);
    // The watch stands before anything that follows may change the caption.
    XSync(d->mDisplay, False);
}

bool TX11Desktop::CaptionChanged() {
    if (!d->Open())
        return false;
    TErrorTrap trap(d->mDisplay);
    // Every change the server made before this moment is read.
    XSync(d->mDisplay, False);
    d->ReadEvents();
    return d->mCaptionChanged;
}

QString TX11Desktop::KeyboardLayout() {
    if (!d->Open())
        return QStringLiteral("us");
    TErrorTrap trap(d->mDisplay);
    // rules, model, layout, variant, options: NUL-separated; one layout per group.
    const QList<QByteArray> names = d->Property(d->mRoot, d->mXkbRulesNames, XA_STRING).split('\0');
    const QStringList layouts =
        names.size() > 2 ? QString::fromLatin1(names[2]).split(QLatin1Char(',')) : QStringList();
    const int group = d->UserGroup();
    const QString layout =
        (group >= 0 && group < layouts.size() ? layouts[group] : layouts.value(0)).trimmed();
    return layout.isEmpty() ? QStringLiteral("us") : layout;
}

namespace {

// The keys whose character the keyboard layout decides (Windows' OEM keys), and what each layout of
// Windows puts on them, in the same order; the US layout first.
constexpr uint32_t kLayoutKeys[] = {186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222, 226};
struct TLayoutKeysyms {
    const char* mLayout;
    unsigned long mKeysyms[std::size(kLayoutKeys)];
};
const TLayoutKeysyms kLayoutKeysyms[] = {
    {"us",
     {XK_semicolon, XK_equal, XK_comma, XK_minus, XK_period, XK_slash, XK_grave, XK_bracketleft, XK_backslash,
      XK_bracketright, XK_apostrophe, XK_less}},
    {"de",
     {XK_udiaeresis, XK_plus, XK_comma, XK_minus, XK_period, XK_numbersign, XK_odiaeresis, XK_ssharp,
      XK_dead_circumflex, XK_dead_acute, XK_adiaeresis, XK_less}},
    // French (AZERTY).
    {"fr",
     {XK_dollar, XK_equal, XK_comma, XK_minus, XK_semicolon, XK_colon, XK_ugrave, XK_parenright, XK_asterisk,
      XK_dead_circumflex, XK_twosuperior, XK_less}},
};

bool IsLayoutKey(uint32_t aVirtualKey) {
    return std::find(std::begin(kLayoutKeys), std::end(kLayoutKeys), aVirtualKey) != std::end(kLayoutKeys);
}

bool IsModifierKeysym(unsigned long aKeysym) {
    return (aKeysym >= XK_Shift_L && aKeysym <= XK_Hyper_R) || aKeysym == XK_ISO_Level3_Shift;
}

// The keypad keys whose meaning Num Lock changes on X, and not on Windows.
bool IsKeypadKeysym(unsigned long aKeysym) {
    return (aKeysym >= XK_KP_0 && aKeysym <= XK_KP_9) || aKeysym == XK_KP_Decimal ||
           aKeysym == XK_KP_Separator;
}

} // namespace

unsigned long TX11Desktop::KeysymOfVirtualKey(uint32_t aVirtualKey, bool aExtended) {
    if (!d->Open() || !d->mXTest)
        return 0;
    return VirtualKeyToKeysym(aVirtualKey, aExtended,
                              IsLayoutKey(aVirtualKey) ? KeyboardLayout() : QStringLiteral("us"));
}

bool TX11Desktop::HasVirtualKey(uint32_t aVirtualKey, bool aExtended) {
    const unsigned long keysym = KeysymOfVirtualKey(aVirtualKey, aExtended);
    if (keysym == 0)
        return false;
    if (!IsModifierKeysym(keysym))
        return true; // a key the keymap lacks is borrowed for it
    // A modifier must be one the keymap has: a borrowed key would modify nothing.
    TErrorTrap trap(d->mDisplay);
    return d->KeymapKey(keysym) != 0;
}

bool TX11Desktop::VirtualKey(uint32_t aVirtualKey, bool aExtended, bool aDown) {
    const unsigned long keysym = KeysymOfVirtualKey(aVirtualKey, aExtended);
    if (keysym == 0)
        return false;
    TErrorTrap trap(d->mDisplay);
    KeyCode code = 0;
    if (IsModifierKeysym(keysym)) {
        code = d->KeymapKey(keysym);
    } else {
        // The key that gives the keysym in the user's own group, as Windows reads a virtual key
        // through the active layout; one this keymap lacks (Print, a keypad separator, a letter of
        // another script's layout) is borrowed. Its release finds the same key.
        const int group = d->UserGroup();
        TPrivate::TKeyPress press;
        if (!d->FindKey(keysym, group, false, &press) && aDown && d->BindKeys({keysym}, d->mTextKeysyms))
            d->FindKey(keysym, group, false, &press);
        code = press.mCode;
    }
    if (code == 0)
        return false;
    d->UseKeyState(IsKeypadKeysym(keysym) ? TPrivate::eKeypadState : TPrivate::eUserState);
    d->FakeKey(code, aDown);
    if (aDown)
        d->NoteTyped(code);
    return true;
}

IKeyInjector::TTextKeys TX11Desktop::PrepareText(const std::vector<char32_t>& aCodePoints) {
    if (!d->Open() || !d->mXTest)
        return TTextKeys::eReady; // Character types nothing then
    TErrorTrap trap(d->mDisplay);
    std::vector<KeySym> text;
    for (const char32_t codePoint : aCodePoints)
        text.push_back(TPrivate::CharacterKeysym(codePoint));
    return d->PrepareText(text);
}

bool TX11Desktop::Character(char32_t aCodePoint) {
    if (!d->Open() || !d->mXTest || aCodePoint < 0x20 || (aCodePoint >= 0x7F && aCodePoint <= 0x9F) ||
        aCodePoint > 0x10FFFF)
        return true;
    const KeySym keysym = TPrivate::CharacterKeysym(aCodePoint);
    TErrorTrap trap(d->mDisplay);
    // The text is typed in the first group (locked while typing), on whatever level has the
    // character, with that level's modifiers held as a person would hold them.
    TPrivate::TKeyPress press;
    if (!d->FindKey(keysym, 0, true, &press)) {
        if (!d->BindKeys({keysym}, d->mTextKeysyms) || !d->FindKey(keysym, 0, true, &press))
            return false;
    }
    d->UseKeyState(TPrivate::eTextState);
    for (const KeyCode modifier : press.mModifiers)
        d->FakeKey(modifier, true);
    d->FakeKey(press.mCode, true);
    d->FakeKey(press.mCode, false);
    for (auto modifier = press.mModifiers.rbegin(); modifier != press.mModifiers.rend(); ++modifier)
        d->FakeKey(*modifier, false);
    d->NoteTyped(press.mCode);
    return true;
}

void TX11Desktop::Sync() {
    if (!d->Open())
        return;
    TErrorTrap trap(d->mDisplay);
    XSync(d->mDisplay, False);
    d->NoteReader();
}

void TX11Desktop::Flush() {
    if (!d->Open())
        return;
    TErrorTrap trap(d->mDisplay);
    d->UseKeyState(TPrivate::eUserState);
    XSync(d->mDisplay, False);
    d->NoteReader();
    // The user may change the keyboard while the program waits.
    d->ForgetXkb();
}

void TX11Desktop::Finish() {
    if (!d->Open())
        return;
    Flush();
    TErrorTrap trap(d->mDisplay);
    d->GiveBackBorrowed(kAnswerWaitMs, false);
    d->mTextKeysyms.clear();
}

unsigned long VirtualKeyToKeysym(uint32_t aVirtualKey, bool aExtended, const QString& aLayout) {
    const uint32_t vk = aVirtualKey;
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    if (vk >= 96 && vk <= 105)
        return XK_KP_0 + (vk - 96);
    if (vk >= 112 && vk <= 135)
        return XK_F1 + (vk - 112);
    switch (vk) {
    case 8:
        return XK_BackSpace;
    case 9:
        return XK_Tab;
    case 12:
        return XK_Clear;
    case 13:
        return aExtended ? XK_KP_Enter : XK_Return;
    case 16:
    case 160:
        return XK_Shift_L;
    case 161:
        return XK_Shift_R;
    case 17:
        return aExtended ? XK_Control_R : XK_Control_L;
    case 162:
        return XK_Control_L;
    case 163:
        return XK_Control_R;
    case 18:
        return aExtended ? XK_Alt_R : XK_Alt_L;
    case 164:
        return XK_Alt_L;
    case 165:
        return XK_Alt_R;
    case 19:
        return XK_Pause;
    case 20:
        return XK_Caps_Lock;
    case 27:
        return XK_Escape;
    case 32:
        return XK_space;
    case 33:
        return XK_Prior;
    case 34:
        return XK_Next;
    case 35:
        return XK_End;
    case 36:
        return XK_Home;
    case 37:
        return XK_Left;
    case 38:
        return XK_Up;
    case 39:
        return XK_Right;
    case 40:
        return XK_Down;
    // 42 is Windows' Print key, which keyboards lack and applications ignore; the desktop would take
    // the X Print key for its screenshot before any application saw it. It has no key here.
    case 44: // Print Screen: the desktop's screenshot, as on Windows
        return XK_Print;
    case 45:
        return XK_Insert;
    case 46:
        return XK_Delete;
    case 91:
        return XK_Super_L;
    case 92:
        return XK_Super_R;
    case 93:
        return XK_Menu;
    case 106:
        return XK_KP_Multiply;
    case 107:
        return XK_KP_Add;
    case 108:
        return XK_KP_Separator;
    case 109:
        return XK_KP_Subtract;
    case 110:
        return XK_KP_Decimal;
    case 111:
        return XK_KP_Divide;
    case 144:
        return XK_Num_Lock;
    case 145:
        return XK_Scroll_Lock;
    default:
        break;
    }
    const auto key = std::find(std::begin(kLayoutKeys), std::end(kLayoutKeys), vk);
    if (key == std::end(kLayoutKeys))
        return 0;
    const auto* layout =
        std::find_if(std::begin(kLayoutKeysyms), std::end(kLayoutKeysyms),
                     [&](const TLayoutKeysyms& aRow) { return aLayout == QLatin1String(aRow.mLayout); });
    if (layout == std::end(kLayoutKeysyms))
        layout = std::begin(kLayoutKeysyms); // any other layout types as the US one
    return layout->mKeysyms[key - std::begin(kLayoutKeys)];
}
