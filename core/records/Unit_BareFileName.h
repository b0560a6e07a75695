#pragma once

#include <QString>

// File names that come from outside (cloud records, presets) must name a file inside the folder they
// are looked up in, never a path: no separator, no "..", no NUL.
bool IsBareFileName(const QString& aName);

// The file aName in aFolder, matched ignoring letter case (the names were made on Windows), or the
// empty text when there is none or aName is not a bare file name. An exact match wins.
QString FindBareFileIgnoringCase(const QString& aFolder, const QString& aName);
