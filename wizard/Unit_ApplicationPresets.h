#pragma once

#include "records/Unit_ConfigurationTypes.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

// Application presets: <name>.xml files in the applications folder, with an optional <name>.png icon
// and <name>.pdf help document, and deprecated.bak listing retired presets.

// applications/ beside the program; an installed layout names its own folder in the program settings.
QString DefaultApplicationsFolder();

// The retired preset names of aFolder's deprecated.bak, in lower case.
QSet<QString> ReadDeprecatedPresetNames(const QString& aFolder);

struct TApplicationPresetEntry {
    QString mName;     // as listed: the file name without ".xml", first letter upper case
    QString mIconFile; // the preset's .png, empty when it has none
};

// The presets the application step offers. Files are taken in name order, so that the listing is the
// same on every file system; of names that differ only in letter case the first keeps its spelling
// and the last found gives the icon.
std::vector<TApplicationPresetEntry> ListApplicationPresets(const QString& aFolder);

// The file of preset aName (aName + ".xml", letter case ignored) in aFolder; empty when there is none.
// aName may come from a stored integration, so anything but a bare name finds nothing.
QString FindApplicationPresetFile(const QString& aFolder, const QString& aName);

// The preset name kept in an integration's "xmlfile" setting: its last path component (by "\" or
// "/"), with its first ".xml" removed. Older versions stored a Windows path there.
QString PresetNameFromXmlFileSetting(const QString& aXmlFile);

// Reads the preset file aFile into aRecord (DisplayName := aDisplayName). False when the file is not a
// preset document, or an element that cannot be skipped alone is broken; aRecord is then undefined.
bool ReadApplicationPresetFile(const QString& aFile, const QString& aDisplayName, uint16_t aLanguageId,
                               TVoxidra2014ConfigurationApplicationRecord& aRecord);
