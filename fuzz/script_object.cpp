// A script object as the cloud and the script catalogue hand it over: once read and written, it reads
// back to the same text.
#include "FuzzSupport.h"

#include "cloudapi/Unit_CommunicationJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    ReplicatorScriptFromJsonText(FuzzText(aData, aSize), script);
    const QString written = ReplicatorScriptToJsonText(script);
    TVoxidra2014CommunicationReplicatorScriptRecord again;
    ReplicatorScriptFromJsonText(written, again);
    if (ReplicatorScriptToJsonText(again) != written)
        FuzzFinding("the script's JSON text does not read back", written);
    return 0;
}
