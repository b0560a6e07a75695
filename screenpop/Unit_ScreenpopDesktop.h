#pragma once

// What the screen-pop executer needs of the desktop, behind small interfaces: the window search and
// the keystroke logic run on recording fakes in tests, and on X11 (Unit_X11Desktop) for real.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

using TWindowHandle = quint64;

// One top-level window as the search sees it.
struct TDesktopWindow {
    TWindowHandle mHandle = 0;
    // At most 128 UTF-16 units (see CutWindowCaption).
    QString mCaption;
    // The executable of the window's process; empty when unknown (a remote client, another user's).
    QString mExePath;
    qint64 mProcessId = 0;
    // Shown or minimised: a minimised window counts as visible, as on Windows.
    bool mVisible = false;
    // Owned by another window (a dialog of an application).
    bool mTransient = false;
    // WM_CLASS: the instance's name and the class's name; empty when the window gives none.
    QStringList mClass;
};

// How many times a window is asked to become the active one before a run gives up on it.
inline constexpr int kActivationAttempts = 3;

class IDesktop {
public:
    virtual ~IDesktop() = default;
    // A desktop can be reached at all (without one, nothing is found).
    virtual bool IsAvailable() = 0;
    // Every top-level window, visible or not, front to back.
    virtual std::vector<TDesktopWindow> TopLevelWindows() = 0;
    // One attempt to restore, raise and focus the window; waits for the desktop to answer, each of the
    // kActivationAttempts its share of the time the desktop waits for any answer.
    virtual void Activate(TWindowHandle aWindow) = 0;
    // The window that has the keyboard now; 0 when none.
    virtual TWindowHandle ActiveWindow() = 0;
    // Notes every change of the window's caption from now on (0: of none); CaptionChanged says whether
    // one came since. A caption set again to the same text, or changed and changed back, counts.
    virtual void WatchCaption(TWindowHandle aWindow) = 0;
    virtual bool CaptionChanged() = 0;
};

class IKeyInjector {
public:
    virtual ~IKeyInjector() = default;
    // The Windows virtual-key code can be typed here (VirtualKey will not refuse it).
    virtual bool HasVirtualKey(uint32_t aVirtualKey, bool aExtended) = 0;
    // One key event of a Windows virtual-key code (scripts are shared with Windows installations): the
    // key that gives its letter or sign in the user's active layout, read under the user's own lock
    // state, as on Windows; the keypad's digits and operators are the
    // exception: they give their digit and operator whatever the Num Lock state, as on Windows.
    // False when the code has no key here; nothing is sent then.
    virtual bool VirtualKey(uint32_t aVirtualKey, bool aExtended, bool aDown) = 0;
    // Whether the characters about to be typed (every text of a run) can all be typed: those the
    // keyboard lacks are made typeable at once, before the first of them, so that a text is typed
    // whole or not at all. Nothing is made typeable when they cannot all be.
    enum class TTextKeys {
        eReady,
        // More characters the keyboard lacks than it has keys to spare.
        eTooManyMissing,
        // The keys to spare still give characters typed before, into windows that may not have read
        // them yet.
        eKeysStillInUse,
    };
    virtual TTextKeys PrepareText(const std::vector<char32_t>& aCodePoints) {
        (void)aCodePoints;
        return TTextKeys::eReady;
    }
    // Types one character (a Unicode code point), down and up, exactly as given: no lock or latched
    // modifier of the user's changes it, as the Windows version types text as Unicode characters.
    // False when it cannot be typed now: a key must be made typeable for it, and the window has not
    // yet read what was typed with the keys that could be.
    virtual bool Character(char32_t aCodePoint) = 0;
    // Everything sent so far has been handled by the desktop: the window that has the keyboard now got
    // it. Keys made typeable for the text stay.
    virtual void Sync() = 0;
    // Everything sent so far has reached the desktop, and the keyboard's locks and latches are as the
    // user left them. Keys made typeable for the text stay.
    virtual void Flush() = 0;
    // The run is over: after a Flush, keys made typeable are given back once no window they went to
    // can still read them late (waiting a little for windows that can say that they have); until then
    // they stay, so that a window that reads its keys late still reads them as they were typed.
    virtual void Finish() { Flush(); }
};

class ILauncher {
public:
    virtual ~ILauncher() = default;
    // Starts the program directly (never through a shell) with the argument list, in the program's
    // own folder. False when it cannot be started.
    virtual bool StartProgram(const QString& aProgram, const QStringList& aArguments, qint64& aProcessId) = 0;
    // Hands a web address to the desktop's opener as its one argument. False when that fails.
    virtual bool OpenAddress(const QString& aAddress) = 0;
    // Why the last OpenAddress failed, in words a user reads; empty when it is not known.
    virtual QString OpenAddressFailure() const { return QString(); }
    // The window is the web browser's, to which the opener handed the address: its process is one the
    // opener started (also after the opener forked and returned), or its class or program is that of
    // the program the desktop opens such addresses with.
    virtual bool IsBrowserWindow(const TDesktopWindow& aWindow) {
        (void)aWindow;
        return false;
    }
    // aProcessId is aRoot or one of its descendants.
    virtual bool InProcessTree(qint64 aProcessId, qint64 aRoot) = 0;
    // aRoot still runs, or has left descendants that do.
    virtual bool ProcessTreeAlive(qint64 aRoot) = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual void Sleep(int aMilliseconds) = 0;
    // Waits as Sleep does, with the window kept responsive meanwhile when called on its thread: it goes
    // on painting and its timers tick, while what the user does waits for the run to end.
    virtual void Wait(int aMilliseconds) { Sleep(aMilliseconds); }
    virtual qint64 MonotonicMs() = 0;
};
