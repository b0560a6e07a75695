#include "Unit_WindowsFonts.h"

#include <QFont>

#include <fontconfig/fontconfig.h>

#include <thread>

void SubstituteWindowsFonts() {
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}

namespace {

struct TFontConfigurationLoad {
    std::thread mThread;
    ~TFontConfigurationLoad() {
        if (mThread.joinable())
            mThread.join();
    }
};

} // namespace

void StartLoadingFontConfiguration() {
    static TFontConfigurationLoad sLoad;
    // fontconfig keeps the first configuration made, whichever thread made it; a window that asks
    // before this has finished makes one itself, which costs it no more than reading it alone would.
    if (!sLoad.mThread.joinable())
        sLoad.mThread = std::thread([] { FcInit(); });
}
