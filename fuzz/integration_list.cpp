// The integration list answer of the cloud (also the answer of create, update and delete), and the
// update body the program writes back from what it read.
#include "FuzzSupport.h"

#include "cloudapi/Unit_CommunicationJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    TVoxidra2014CommunicationEventReplicatorListResultRecord list;
    ReplicatorListResultFromJsonText(FuzzText(aData, aSize), list);
    for (const auto& info : list.InfoRecords) {
        TVoxidra2014CommunicationCommandIntegrationUpdateRecord update;
        auto& settings = update.IntegrationSettings;
        settings.IntegrationGuid = info.ReplicatorId;
        settings.ApplicationName = info.ApplicationName;
        settings.NumberSettings = info.NumberSettings;
        settings.NotificationTemplate = info.NotificationTemplate;
        settings.DatasourceType = info.DatasourceType;
        settings.DatasourceFields = info.DatasourceFields;
        settings.DatasourceSettings = info.DatasourceSettings;
        settings.Scripts = info.Scripts;
        settings.WizardSettings = info.WizardSettings;
        settings.AutoUpdateFlags = info.AutoUpdateFlags;
        settings.Enabled = info.Enabled;
        settings.TimeZone = info.TimeZone;
        settings.CloudSync = info.CloudSync;
        const QString body = CommandIntegrationUpdateToJsonText(update);
        if (!ParseJson(body))
            FuzzFinding("the update body is no JSON", body);
    }
    return 0;
}
