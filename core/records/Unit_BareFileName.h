#pragma once

#include <QString>

// File names that come from outside (cloud records, presets) must name a file inside the folder they
// are looked up in, never a path: no separator, no "..", no NUL.
bool IsBareFileName(const QString& aName);

// The file aName in aFolder, matched ignoring letter case (the names were made on Windows), or the
// empty text when there is none or aName is not a bare file name. An exact match wins.
QString FindBareFileIgnoringCase(const QString& aFolder, const QString& aName);

// The folder aName in aParent matched ignoring letter case like the file names in it (the folders
// beside the program were made on Windows too); an exact match wins. Where there is none, the path of
// aName in aParent as given.
QString FindFolderIgnoringCase(const QString& aParent, const QString& aName);
