#pragma once

// Recording fakes of the desktop, the keys, the launcher and the clock, for the executer's logic.

#include "Unit_ScreenpopDesktop.h"
#include "Unit_ScreenpopExecuter2014.h"

#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Starts at 1000 ms and advances only by Sleep, so waiting loops run the same way every time. For
// example, two Sleep(50) calls leave mSleeps at {50, 50} and MonotonicMs at 1100.
class TFakeClock : public IClock {
public:
    void Sleep(int aMilliseconds) override {
        mSleeps.push_back(aMilliseconds);
        mNow += aMilliseconds;
        // The hook runs after the clock has advanced, so it sees the new time.
        if (mOnSleep)
            mOnSleep(mNow);
    }
    qint64 MonotonicMs() override { return mNow; }
    qint64 mNow = 1000;
    std::vector<int> mSleeps;
    std::function<void(qint64)> mOnSleep;
};

// Windows front to back; activating one brings it to the front (unless it refuses) and restores it.
class TFakeDesktop : public IDesktop {
public:
    bool IsAvailable() override { return mAvailable; }
    std::vector<TDesktopWindow> TopLevelWindows() override { return mWindows; }
    void Activate(TWindowHandle aWindow) override {
        // Every attempt is recorded, including refused and unknown handles. Neither of those
        // changes the window order or mActive.
        mActivations.push_back(aWindow);
        if (mRefusing.count(aWindow))
            return;
        for (auto it = mWindows.begin(); it != mWindows.end(); ++it) {
            if (it->mHandle == aWindow) {
                // The window is copied before erase, because erase invalidates the iterator.
                TDesktopWindow window = *it;
                window.mVisible = true;
                mWindows.erase(it);
                mWindows.insert(mWindows.begin(), window);
                mActive = aWindow;
                return;
            }
        }
    }
    TWindowHandle ActiveWindow() override { return mActive; }
    void WatchCaption(TWindowHandle aWindow) override {
        mCaptionWatched = aWindow;
        // Resetting the flag here means CaptionChanged reports only SetCaption calls made since
        // the latest watch.
        mCaptionChanged = false;
    }
    bool CaptionChanged() override { return mCaptionChanged; }
    // The window's program gives it another caption (or the same again).
    void SetCaption(TWindowHandle aWindow, const QString& aCaption) {
        for (TDesktopWindow& window : mWindows) {
            if (window.mHandle == aWindow)
                window.mCaption = aCaption;
        }
        if (aWindow == mCaptionWatched)
            mCaptionChanged = true;
    }

    // New windows go behind all the others and are visible. The returned reference lasts only
    // until the next Add or Activate moves the vector's elements.
    TDesktopWindow& Add(TWindowHandle aHandle, const QString& aCaption, const QString& aExe = QString(),
                        qint64 aPid = 0) {
        TDesktopWindow window;
        window.mHandle = aHandle;
        window.mCaption = aCaption;
        window.mExePath = aExe;
        window.mProcessId = aPid;
        window.mVisible = true;
        mWindows.push_back(window);
        return mWindows.back();
    }

    bool mAvailable = true;
    std::vector<TDesktopWindow> mWindows;
    TWindowHandle mActive = 0;
    std::set<TWindowHandle> mRefusing;
    std::vector<TWindowHandle> mActivations;
    TWindowHandle mCaptionWatched = 0;
    bool mCaptionChanged = false;
};

// Records every event as text: "v162+" (down), "v46-e" (up, extended), "c:é" (a character).
class TRecordingKeys : public IKeyInjector {
public:
    bool HasVirtualKey(uint32_t aVirtualKey, bool) override { return !mUnknown.count(aVirtualKey); }
    bool VirtualKey(uint32_t aVirtualKey, bool aExtended, bool aDown) override {
        // Keys in mUnknown are refused without recording anything, and HasVirtualKey reports them
        // as absent.
        if (mUnknown.count(aVirtualKey))
            return false;
        // For example, key 162 going down without the extended flag is recorded as "v162+".
        mEvents
            << QStringLiteral("v%1%2%3").arg(aVirtualKey).arg(aDown ? '+' : '-').arg(aExtended ? "e" : "");
        return true;
    }
    TTextKeys PrepareText(const std::vector<char32_t>& aCodePoints) override {
        mPrepared.push_back(
            QString::fromUcs4(aCodePoints.data(), static_cast<qsizetype>(aCodePoints.size())));
        // The text is recorded whatever the answer, so a test can check what was prepared even
        // when the answer is not eReady.
        return mPrepareResult;
    }
    bool Character(char32_t aCodePoint) override {
        if (aCodePoint == mUntypeableCharacter)
            return false;
        mEvents << QStringLiteral("c:") + QString::fromUcs4(&aCodePoint, 1);
        return true;
    }
    void Sync() override {
        ++mSyncs;
        if (mOnSync)
            mOnSync();
    }
    void Flush() override { ++mFlushes; }
    QStringList mEvents;
    int mSyncs = 0;
    // Runs whenever the executer waits for what it sent to arrive.
    std::function<void()> mOnSync;
    std::set<uint32_t> mUnknown;
    // A character that cannot be typed when its turn comes.
    char32_t mUntypeableCharacter = 0;
    // What PrepareText answers, and the characters each call was given.
    TTextKeys mPrepareResult = TTextKeys::eReady;
    QStringList mPrepared;
    int mFlushes = 0;
};

class TFakeLauncher : public ILauncher {
public:
    bool StartProgram(const QString& aProgram, const QStringList& aArguments, qint64& aProcessId) override {
        // The program and its arguments are recorded even when the start fails.
        mPrograms << aProgram;
        mArguments.push_back(aArguments);
        if (!mStartSucceeds)
            return false;
        // Every successful start gets the same mNextPid unless a test changes it, and mOnStart
        // sees that pid.
        aProcessId = mNextPid;
        if (mOnStart)
            mOnStart(aProcessId);
        return true;
    }
    bool OpenAddress(const QString& aAddress) override {
        mAddresses << aAddress;
        // The hook runs before the result is returned, whether or not the open succeeds.
        if (mOnOpen)
            mOnOpen();
        return mOpenSucceeds;
    }
    bool InProcessTree(qint64 aProcessId, qint64 aRoot) override {
        // Walks up mParents from aProcessId until it meets aRoot. A process with no recorded
        // parent ends the walk. For example, with mParents {600: 500} and root 500, process 600
        // gives true and 700 gives false.
        for (qint64 p = aProcessId; p > 0;) {
            if (p == aRoot)
                return true;
            const auto parent = mParents.find(p);
            p = parent == mParents.end() ? 0 : parent->second;
        }
        return false;
    }
    bool ProcessTreeAlive(qint64) override { return mAlive; }
    // A window counts as the browser's only when its process id is in mBrowserProcesses.
    bool IsBrowserWindow(const TDesktopWindow& aWindow) override {
        return mBrowserProcesses.count(aWindow.mProcessId) > 0;
    }

    bool mStartSucceeds = true;
    bool mOpenSucceeds = true;
    bool mAlive = true;
    qint64 mNextPid = 500;
    std::map<qint64, qint64> mParents;
    // The processes of the web browser's windows.
    std::set<qint64> mBrowserProcesses;
    QStringList mPrograms;
    std::vector<QStringList> mArguments;
    QStringList mAddresses;
    std::function<void(qint64)> mOnStart;
    std::function<void()> mOnOpen;
};

struct TFakeScreenpop {
    std::shared_ptr<TFakeDesktop> mDesktop = std::make_shared<TFakeDesktop>();
    std::shared_ptr<TRecordingKeys> mKeys = std::make_shared<TRecordingKeys>();
    std::shared_ptr<TFakeLauncher> mLauncher = std::make_shared<TFakeLauncher>();
    std::shared_ptr<TFakeClock> mClock = std::make_shared<TFakeClock>();
    // The platform shares these objects, so the test keeps seeing what the code under test does to
    // them.
    TScreenpopPlatform Platform() const { return {mDesktop, mKeys, mLauncher, mClock}; }
};
