#include "Unit_WindowsFonts.h"

#include "threads/Unit_BackgroundWork.h"

#include <QFont>

#include <fontconfig/fontconfig.h>

#include <mutex>

void SubstituteWindowsFonts() {
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}

void StartLoadingFontConfiguration() {
    static std::once_flag sOnce;
    // fontconfig keeps the first configuration made, whichever thread made it; a window that asks
    // before this has finished makes one itself, which costs it no more than reading it alone would.
    std::call_once(sOnce, [] { StartInBackground("Reading the font configuration", [] { FcInit(); }); });
}
