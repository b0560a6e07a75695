// The answer of an integration's progress address: JSON whose Message member holds the progress as a
// JSON text of its own.
#include "FuzzSupport.h"

#include "zolt/Unit_ZOLTApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    // A fixed moment for what is stored: the time of the run must not reach what the fuzzer compares.
    TZOLTApi api([] { return TDateTime(45000.5); });
    int changes = 0;
    api.SetOnIntegrationStateChanged([&](QObject*, const QString& aGuid) {
        ++changes;
        (void)api.GetZOLTIntegrationProgressInfo(aGuid);
    });
    const bool running = api.ProcessProgressUrl(FuzzText(aData, aSize));
    if (running && api.ZOLTIntegrationGuids().size() != 1)
        FuzzFinding("a running task is not stored once");
    if (running && changes != 1)
        FuzzFinding("a running task is not reported once");
    return 0;
}
