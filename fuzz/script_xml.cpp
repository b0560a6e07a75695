// A script file of the scripts folder (the folder beside the program, filled by installers and users).
#include "FuzzSupport.h"

#include "cloudapi/Unit_CommunicationJson.h"
#include "cloudapi/Unit_ScriptXmlFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const QString folder = FuzzScratchFolder(QStringLiteral("scripts"));
    WriteFuzzFile(folder + QStringLiteral("/Fuzz.xml"), FuzzBytes(aData, aSize));
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    // Dutch, so that translations are looked up as well as defaults.
    ReadScriptXmlFile(QStringLiteral("fuzz.xml"), 19, script, folder);
    if (script.XmlFile != u"fuzz.xml")
        FuzzFinding("the script lost its file name", script.XmlFile);
    if (script.CSDParams.size() != script.CSDParamDefinitions.size())
        FuzzFinding("macro parameters and their definitions differ in number");
    const QString written = ReplicatorScriptToJsonText(script);
    if (!ParseJson(written))
        FuzzFinding("the script read from XML writes no JSON", written);
    return 0;
}
