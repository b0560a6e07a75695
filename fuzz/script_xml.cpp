// A script file of the scripts folder (the folder beside the program, filled by installers and users).
#include "FuzzSupport.h"

#include "cloudapi/Unit_CommunicationJson.h"
#include "cloudapi/Unit_ScriptXmlFile.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const QString folder = FuzzScratchFolder(QStringLiteral("scripts"));
    WriteFuzzFile(folder + QStringLiteral("/Fuzz.xml"), FuzzBytes(aData, aSize));
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    // Dutch, so that translations are looked up as well as defaults.
    ReadScriptXmlFile(QStringLiteral("fuzz.xml"), 19, script, folder);
    // A macro is handed its values by name: each parameter has a name of its own.
    QSet<QString> names;
    for (const auto& definition : script.CSDParamDefinitions) {
        if (definition.Identifier.isEmpty())
            FuzzFinding("a macro parameter without a name");
        if (names.contains(definition.Identifier))
            FuzzFinding("two macro parameters of one name", definition.Identifier);
        names.insert(definition.Identifier);
    }
    if (script.CSDParams.size() != script.CSDParamDefinitions.size())
        FuzzFinding("macro parameters and their definitions differ in number");
    for (size_t i = 0; i < script.CSDParams.size(); ++i)
        if (script.CSDParams[i].Identifier != script.CSDParamDefinitions[i].Identifier)
            FuzzFinding("a macro value under another name than its definition",
                        script.CSDParams[i].Identifier);
    // The script goes to the cloud as JSON and comes back from it: it must come back the same, as far
    // as the JSON form carries it (the definitions stay in the file; empty texts and zeros are left
    // out, and numbers come back as their text, which compares equal).
    const QString written = ReplicatorScriptToJsonText(script);
    if (!ParseJson(written))
        FuzzFinding("the script read from XML writes no JSON", written);
    TVoxidra2014CommunicationReplicatorScriptRecord back;
    ReplicatorScriptFromJsonText(written, back);
    back.CSDParamDefinitions = script.CSDParamDefinitions;
    TVoxidra2014CommunicationReplicatorScriptRecord carried = script;
    carried.CSDParams.clear();
    for (const auto& item : script.CSDParams) {
        const auto* text = std::get_if<QString>(&item.Value);
        const auto* number = std::get_if<int32_t>(&item.Value);
        if (!(text && text->isEmpty()) && !(number && *number == 0))
            carried.CSDParams.push_back(item);
    }
    if (!ReplicatorScriptRecordsEqual(carried, back))
        FuzzFinding("the script read back from its JSON differs", written);
    return 0;
}
