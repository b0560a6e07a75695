/*
 * Finds, activates and waits for desktop windows through the IDesktop, ILauncher and IClock
 * interfaces. FindApplication folds both criteria the same way as the window data, then scans
 * windows front to back and skips transient and hidden ones. It records the first window meeting
 * every given criterion and, when both criteria are given, the first window meeting either one.
 * ActivateProcessWindow and WaitForProcessWindow both work from GetProcessTopLevelWindows, the
 * windows of a process and its descendants. The first hands its pick to BringWindowToFront; the
 * second polls with the clock until a usable window shows.
 */
#include "Unit_ScreenpopExecuter2014Support.h"

#include <algorithm>

namespace {

// Both the criterion and each window's path go through this, so "C:\App\X.EXE" and "c:/app/x.exe"
// compare equal.
QString FoldExePath(const QString& aPath) {
    QString folded = aPath.toLower();
    folded.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folded;
}

constexpr int kPollMs = 50;

} // namespace

QString CutWindowCaption(const QString& aCaption) {
    if (aCaption.size() <= kWindowCaptionMaxUnits)
        return aCaption;
    // Unit 127 being a high surrogate means its low half sits at index 128 and would be cut off,
    // so the whole pair goes and 127 units remain.
    int length = kWindowCaptionMaxUnits;
    if (aCaption.at(length - 1).isHighSurrogate())
        --length;
    return aCaption.left(length);
}

TApplicationSearchRecord FindApplication(const std::vector<TDesktopWindow>& aWindows, const QString& aCaption,
                                         const QString& aExePath) {
    TApplicationSearchRecord search;
    search.SearchByCaption = aCaption.toLower();
    search.SearchByExeFile = FoldExePath(aExePath);
    const bool byCaption = !search.SearchByCaption.isEmpty();
    const bool byExe = !search.SearchByExeFile.isEmpty();
    // With neither criterion, both handles stay 0 and no window is looked at.
    if (!byCaption && !byExe)
        return search;
    for (const TDesktopWindow& window : aWindows) {
        if (window.mTransient || !window.mVisible)
            continue;
        // Only the first 128 units of a caption are searched, so text found only beyond them never
        // matches.
        const bool captionMet =
            !byCaption || CutWindowCaption(window.mCaption).toLower().contains(search.SearchByCaption);
        const bool exeMet = !byExe || FoldExePath(window.mExePath).contains(search.SearchByExeFile);
        if (captionMet && exeMet) {
            search.PerfectMatch = window.mHandle;
            break;
        }
        // With both criteria given, a window that meets one of them is kept in case none meets both.
        if (byCaption && byExe && (captionMet || exeMet) && search.FirstMatch == 0)
            search.FirstMatch = window.mHandle;
    }
    return search;
}

TApplicationSearchRecord FindApplication(IDesktop& aDesktop, const QString& aCaption,
                                         const QString& aExePath) {
    // The empty list yields the folded criteria with both handles 0.
    if (!aDesktop.IsAvailable())
        return FindApplication(std::vector<TDesktopWindow>(), aCaption, aExePath);
    return FindApplication(aDesktop.TopLevelWindows(), aCaption, aExePath);
}

bool BringWindowToFront(IDesktop& aDesktop, TWindowHandle aWindow, int aDepth) {
    if (aWindow == 0)
        return false;
    // A start depth at or above kActivationAttempts runs no attempt and gives false. Each round
    // checks first, so an already active window is never activated again.
    for (int depth = aDepth; depth < kActivationAttempts; ++depth) {
        if (aDesktop.ActiveWindow() == aWindow)
            return true;
        aDesktop.Activate(aWindow);
        if (aDesktop.ActiveWindow() == aWindow)
            return true;
    }
    return false;
}

std::vector<TDesktopWindow> GetProcessTopLevelWindows(IDesktop& aDesktop, ILauncher& aLauncher,
                                                      qint64 aProcessId) {
    std::vector<TDesktopWindow> windows;
    if (aProcessId <= 0 || !aDesktop.IsAvailable())
        return windows;
    for (const TDesktopWindow& window : aDesktop.TopLevelWindows()) {
        // Windows with no known process id are never counted.
        if (window.mProcessId > 0 && aLauncher.InProcessTree(window.mProcessId, aProcessId))
            windows.push_back(window);
    }
    return windows;
}

TWindowHandle ActivateProcessWindow(IDesktop& aDesktop, ILauncher& aLauncher, qint64 aProcessId) {
    const std::vector<TDesktopWindow> windows = GetProcessTopLevelWindows(aDesktop, aLauncher, aProcessId);
    if (windows.empty())
        return 0;
    const TWindowHandle active = aDesktop.ActiveWindow();
    const auto isActive = [active](const TDesktopWindow& aWindow) { return aWindow.mHandle == active; };
    // Any window of the tree that is already active is returned as is, with no activation.
    if (std::any_of(windows.begin(), windows.end(), isActive))
        return active;
    // The front-most shown window is the one the user would expect; a withdrawn one only when no other.
    const auto shown = std::find_if(windows.begin(), windows.end(),
                                    [](const TDesktopWindow& aWindow) { return aWindow.mVisible; });
    const TWindowHandle target = shown != windows.end() ? shown->mHandle : windows.front().mHandle;
    return BringWindowToFront(aDesktop, target, 0) ? target : 0;
}

bool WaitForProcessWindow(IDesktop& aDesktop, ILauncher& aLauncher, IClock& aClock, qint64 aProcessId,
                          int aTimeoutMs) {
    if (aProcessId <= 0 || !aDesktop.IsAvailable())
        return false;
    // The deadline is fixed once: at 1000 ms with a 3000 ms timeout, polling stops at or after
    // 4000.
    const qint64 deadline = aClock.MonotonicMs() + aTimeoutMs;
    for (;;) {
        // Windows are checked before the exit and deadline test, so a timeout of 0 still gets one
        // look.
        for (const TDesktopWindow& window : GetProcessTopLevelWindows(aDesktop, aLauncher, aProcessId)) {
            if (window.mVisible && !window.mTransient)
                return true;
        }
        if (!aLauncher.ProcessTreeAlive(aProcessId) || aClock.MonotonicMs() >= deadline)
            return false;
        aClock.Sleep(kPollMs);
    }
}
