// The catalogue of predefined scripts: a script file of the scripts folder read for its caption (the
// same header the script reader gives the file) and the conditions it may be offered under, and the
// macro library's file name a script names (checked before anything is fetched): a name that passes
// is one harmless file name.
#include "FuzzSupport.h"

#include "Unit_MacroLibrary.h"
#include "Unit_ScriptManager.h"

#include "cloudapi/Unit_ScriptXmlFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const QString folder = FuzzScratchFolder(QStringLiteral("catalogue"));
    WriteFuzzFile(folder + QStringLiteral("/Fuzz.xml"), FuzzBytes(aData, aSize));
    TScriptManager catalogue;
    // Dutch, so that translations are looked up as well as defaults.
    catalogue.ReadScripts(folder, 19);
    // The catalogue and the script reader read one file alike: the caption offered is the header and
    // sub-header the script itself gets.
    const QString caption = catalogue.GetScriptAvailabilityRecord(QStringLiteral("fuzz")).Caption;
    if (catalogue.ScriptCount() == 1) {
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        ReadScriptXmlFile(QStringLiteral("fuzz.xml"), 19, script, folder);
        if (!caption.startsWith(script.Name) || !caption.endsWith(script.SubHeader))
            FuzzFinding("the catalogue's caption is not the script's header",
                        caption + QStringLiteral(" / ") + script.Name + QStringLiteral(" / ") +
                            script.SubHeader);
    }

    const QString name = FuzzText(aData, aSize);
    if (IsValidMacroFileName(name) && (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
                                       name.startsWith(QLatin1Char('.')) || !name.endsWith(u".csd")))
        FuzzFinding("an unsafe macro file name passes", name);
    return 0;
}
