#pragma once

// The window routines of the screen-pop executer, over the desktop interfaces.

#include "Unit_ScreenpopDesktop.h"

#include <QString>

#include <vector>

// The state of one window search.
struct TApplicationSearchRecord {
    // Lower case; empty = no caption criterion. Captions keep their "/": on Linux titles carry paths.
    QString SearchByCaption;
    // Lower case with every "\" folded to "/"; empty = no executable criterion.
    QString SearchByExeFile;
    // The first window, front to back, that met one of two given criteria.
    TWindowHandle FirstMatch = 0;
    // The window that met every given criterion.
    TWindowHandle PerfectMatch = 0;
};

inline constexpr int kWindowCaptionMaxUnits = 128;
// The caption cut to 128 UTF-16 units, never in the middle of a surrogate pair.
QString CutWindowCaption(const QString& aCaption);

// The search over windows in front-to-back order: transient and hidden windows are passed over.
TApplicationSearchRecord FindApplication(const std::vector<TDesktopWindow>& aWindows, const QString& aCaption,
                                         const QString& aExePath);
// The same over the desktop's windows now; nothing is found without a desktop.
TApplicationSearchRecord FindApplication(IDesktop& aDesktop, const QString& aCaption,
                                         const QString& aExePath);

// At most kActivationAttempts attempts (aDepth counts those made) to make the window the active one;
// true when it is.
bool BringWindowToFront(IDesktop& aDesktop, TWindowHandle aWindow, int aDepth = 0);

// The top-level windows (visible or not) of the process and its descendants, front to back.
std::vector<TDesktopWindow> GetProcessTopLevelWindows(IDesktop& aDesktop, ILauncher& aLauncher,
                                                      qint64 aProcessId);
// Activates the process's front-most window unless one of its windows is active already. Returns the
// window of the process that is active afterwards, 0 when none is.
TWindowHandle ActivateProcessWindow(IDesktop& aDesktop, ILauncher& aLauncher, qint64 aProcessId);

// Waits, polling every 50 ms up to aTimeoutMs, until the process (or a descendant) shows a visible
// top-level window; stops early when the process has exited and left no descendants. This stands in
// for waiting until a new program is ready for input. True when such a window appeared.
bool WaitForProcessWindow(IDesktop& aDesktop, ILauncher& aLauncher, IClock& aClock, qint64 aProcessId,
                          int aTimeoutMs);
