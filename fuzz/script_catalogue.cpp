// The catalogue of predefined scripts: a script file of the scripts folder read for its caption and
// the conditions it may be offered under, and the macro library's file name a script names (checked
// before anything is fetched): a name that passes is one harmless file name.
#include "FuzzSupport.h"

#include "Unit_MacroLibrary.h"
#include "Unit_ScriptManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const QString folder = FuzzScratchFolder(QStringLiteral("catalogue"));
    WriteFuzzFile(folder + QStringLiteral("/Fuzz.xml"), FuzzBytes(aData, aSize));
    TScriptManager catalogue;
    // Dutch, so that translations are looked up as well as defaults.
    catalogue.ReadScripts(folder, 19);
    if (catalogue.ScriptCount() > 1)
        FuzzFinding("one file made several scripts");
    if (catalogue.ScriptCount() == 1 && catalogue.GetScriptFilename(0) != u"Fuzz")
        FuzzFinding("the script's key is not its file name", catalogue.GetScriptFilename(0));
    (void)catalogue.GetScriptAvailabilityRecord(QStringLiteral("fuzz"));

    const QString name = FuzzText(aData, aSize);
    if (IsValidMacroFileName(name) && (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
                                       name.startsWith(QLatin1Char('.')) || !name.endsWith(u".csd")))
        FuzzFinding("an unsafe macro file name passes", name);
    return 0;
}
