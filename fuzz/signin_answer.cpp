// The sign-in (token) answer of the cloud.
#include "FuzzSupport.h"

#include "cloudapi/Unit_CommunicationJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    TVoxidra2014CommunicationEventGetTokenResultRecord record;
    EventGetTokenResultFromJsonText(FuzzText(aData, aSize), record);
    (void)CommaTextToStringList(record.BetaVersions);
    return 0;
}
