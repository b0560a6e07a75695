/*
 * Builds the real platform, where one X11 desktop object serves as both desktop and key source,
 * beside the system launcher and clock.
 */
#include "Unit_ScreenpopExecuter2014.h"
#include "Unit_ScreenpopLauncher.h"
#include "Unit_X11Desktop.h"

TScreenpopPlatform RealScreenpopPlatform() {
    TScreenpopPlatform platform;
    auto desktop = std::make_shared<TX11Desktop>();
    platform.mDesktop = desktop;
    platform.mKeys = desktop;
    platform.mLauncher = std::make_shared<TScreenpopLauncher>();
    platform.mClock = std::make_shared<TSystemClock>();
    return platform;
}
