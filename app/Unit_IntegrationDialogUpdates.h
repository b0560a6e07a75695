#pragma once

#include "Unit_IntegrationDialogs.h"
#include "records/Unit_CommunicationRecords.h"

#include <optional>

// What the three integration dialogs change, as the partial update the central object sends. Each
// routine answers nothing when the user cancelled or changed nothing; comparisons are exact.
class TIntegrationDialogUpdates {
public:
    using TEventRecord = TVoxidra2014CommunicationEventReplicatorInfoRecord;
    using TCommandRecord = TVoxidra2014CommunicationCommandReplicatorInfoRecord;

    // The texts the location dialog opens with.
    static QString AreaCode(const TEventRecord& aRecord);
    static QString CountryCode(const TEventRecord& aRecord);

    // Kind NumberSettings, sent not quiet. The integration's other number settings are kept; only the
    // two codes are replaced.
    static std::optional<TCommandRecord> LocationInfo(const TEventRecord& aRecord, const QString& aAreaCode,
                                                      const QString& aCountryCode);
    // Kind ReplicatorName, sent quiet.
    static std::optional<TCommandRecord> ReplicatorName(const TEventRecord& aRecord, const QString& aName);
    // Kind SynchronizationInfo, sent quiet.
    static std::optional<TCommandRecord>
    SynchronizationInfo(const TEventRecord& aRecord, const QString& aSynchronization, bool aCloudSync);

    // A whole handler short of the lookup and the sending: ask, then build.
    static std::optional<TCommandRecord> RunLocationInfo(IIntegrationDialogs& aDialogs, QWidget* aParent,
                                                         const TEventRecord& aRecord);
    static std::optional<TCommandRecord> RunReplicatorName(IIntegrationDialogs& aDialogs, QWidget* aParent,
                                                           const TEventRecord& aRecord);
    static std::optional<TCommandRecord> RunSynchronizationInfo(IIntegrationDialogs& aDialogs,
                                                                QWidget* aParent, const TEventRecord& aRecord,
                                                                bool aCloudSynchronizationAvailable);

private:
    static TCommandRecord NewCommand(const TEventRecord& aRecord,
                                     TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType);
};
