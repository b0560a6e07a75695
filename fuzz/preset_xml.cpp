// An application preset file of the applications folder, and the preset name an integration's stored
// "xmlfile" setting gives.
#include "FuzzSupport.h"

#include "Unit_ApplicationPresets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const QString folder = FuzzScratchFolder(QStringLiteral("applications"));
    const QByteArray bytes = FuzzBytes(aData, aSize);
    const QString file = folder + QStringLiteral("/Fuzz.xml");
    WriteFuzzFile(file, bytes);
    TVoxidra2014ConfigurationApplicationRecord record;
    // Dutch, so that translations are looked up as well as defaults.
    if (ReadApplicationPresetFile(file, QStringLiteral("Fuzz"), 19, record) && record.DisplayName != u"Fuzz")
        FuzzFinding("a read preset lost its name", record.DisplayName);

    const QString name = PresetNameFromXmlFileSetting(FuzzText(aData, aSize));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        FuzzFinding("a preset name from a setting keeps a path", name);
    (void)FindApplicationPresetFile(folder, name);
    return 0;
}
