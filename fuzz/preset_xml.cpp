// An application preset file of the applications folder, and the preset name an integration's stored
// "xmlfile" setting gives.
#include "FuzzSupport.h"

#include "Unit_ApplicationPresets.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const QString folder = FuzzScratchFolder(QStringLiteral("applications"));
    const QByteArray bytes = FuzzBytes(aData, aSize);
    const QString file = folder + QStringLiteral("/Fuzz.xml");
    WriteFuzzFile(file, bytes);
    TVoxidra2014ConfigurationApplicationRecord record;
    // Dutch, so that translations are looked up as well as defaults.
    (void)ReadApplicationPresetFile(file, QStringLiteral("Fuzz"), 19, record);

    const QString name = PresetNameFromXmlFileSetting(FuzzText(aData, aSize));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        FuzzFinding("a preset name from a setting keeps a path", name);
    // A stored setting finds the preset of its name in the folder, or none: never another file.
    const QString found = FindApplicationPresetFile(folder, name);
    if (!found.isEmpty() &&
        (QFileInfo(found).absoluteDir() != QDir(folder) ||
         QFileInfo(found).fileName().compare(name + QStringLiteral(".xml"), Qt::CaseInsensitive) != 0))
        FuzzFinding("a preset name found another file", name + QStringLiteral(" -> ") + found);
    return 0;
}
