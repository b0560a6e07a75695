#pragma once

// Points the per-user folders at a temporary home and puts the built-in brand in force, as a fresh
// user of the program has them.

#include "branding/Unit_BrandingConfig.h"
#include "winutil/Unit_DataProtection.h"

#include <QTemporaryDir>

inline void UseFreshUserFolders(const QTemporaryDir& aHome) {
    qputenv("XDG_CONFIG_HOME", aHome.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", aHome.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", aHome.filePath(QStringLiteral("run")).toUtf8());
    SetBrand(TBrandValues());
    SetDataProtectionProduct(Brand().Product);
}
