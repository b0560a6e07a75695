/*
 * Turns the answers of the three integration dialogs into partial replicator-info update commands.
 * Each Run routine asks its dialog with the record's current values and returns nothing on Cancel.
 * Otherwise it passes the answer to LocationInfo, ReplicatorName or SynchronizationInfo. These
 * compare the answer with the record and return nothing when it is unchanged; if it differs, they
 * start from NewCommand and fill in the fields of that update kind.
 */
#include "Unit_IntegrationDialogUpdates.h"

#include "records/Unit_IdentifierValueRecord.h"

namespace {

// The identifiers of the two codes within the integration's number settings.
const QString kAreaCode = QStringLiteral("AreaCode");
const QString kCountryCode = QStringLiteral("CountryCode");

QString SettingText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                    const QString& aName) {
    // When no setting has the given name, the empty QString default is what gets converted to
    // text.
    return VariantValueToText(GetIdentifierValue(aSettings, aName, QString()));
}

} // namespace

QString TIntegrationDialogUpdates::AreaCode(const TEventRecord& aRecord) {
    return SettingText(aRecord.NumberSettings, kAreaCode);
}

QString TIntegrationDialogUpdates::CountryCode(const TEventRecord& aRecord) {
    return SettingText(aRecord.NumberSettings, kCountryCode);
}

TIntegrationDialogUpdates::TCommandRecord
TIntegrationDialogUpdates::NewCommand(const TEventRecord& aRecord,
                                      TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    TCommandRecord command;
    // Initialising first gives every field the command does not set its initial value; only the
    // replicator id and the update kind are filled in here.
    InitCommandReplicatorInfoRecord(command);
    command.ReplicatorId = aRecord.ReplicatorId;
    command.UpdateType = aUpdateType;
    return command;
}

std::optional<TIntegrationDialogUpdates::TCommandRecord>
TIntegrationDialogUpdates::LocationInfo(const TEventRecord& aRecord, const QString& aAreaCode,
                                        const QString& aCountryCode) {
    // A command is built only when either code differs. The comparison is exact text, so "030"
    // against "30" counts as a change, while the same two codes give nothing.
    if (aAreaCode == AreaCode(aRecord) && aCountryCode == CountryCode(aRecord))
        return std::nullopt;
    TCommandRecord command =
        NewCommand(aRecord, eVoxidra2014CommunicationCommandReplicatorInfoUpdateNumberSettings);
    // Settings written by another version or tool stay as they are.
    CopyIdentifierValueArray(aRecord.NumberSettings, command.NumberSettings);
    // The two codes are set over the copied settings, so the rest of the copy stays as it was.
    SetIdentifierValue(command.NumberSettings, kAreaCode, aAreaCode);
    SetIdentifierValue(command.NumberSettings, kCountryCode, aCountryCode);
    return command;
}

std::optional<TIntegrationDialogUpdates::TCommandRecord>
TIntegrationDialogUpdates::ReplicatorName(const TEventRecord& aRecord, const QString& aName) {
    // This is an exact comparison, so a name that differs only by a trailing space still builds a
    // command.
    if (aName == aRecord.ApplicationName)
        return std::nullopt;
    TCommandRecord command =
        NewCommand(aRecord, eVoxidra2014CommunicationCommandReplicatorInfoUpdateReplicatorName);
    command.ApplicationName = aName;
    return command;
}

std::optional<TIntegrationDialogUpdates::TCommandRecord>
TIntegrationDialogUpdates::SynchronizationInfo(const TEventRecord& aRecord, const QString& aSynchronization,
                                               bool aCloudSync) {
    // Only the synchronization text is compared. An answer that differs from the record in
    // CloudSync alone builds no command.
    if (aSynchronization == aRecord.AutoUpdateFlags)
        return std::nullopt;
    TCommandRecord command =
        NewCommand(aRecord, eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronizationInfo);
    command.AutoUpdateFlags = aSynchronization;
    // The CloudSync answer travels with the changed synchronization text.
    command.CloudSync = aCloudSync;
    return command;
}

std::optional<TIntegrationDialogUpdates::TCommandRecord>
TIntegrationDialogUpdates::RunLocationInfo(IIntegrationDialogs& aDialogs, QWidget* aParent,
                                           const TEventRecord& aRecord) {
    // The dialog opens with the codes the record holds now, read the same way LocationInfo reads
    // them for its comparison.
    const auto answer = aDialogs.AskLocationInfo(aParent, AreaCode(aRecord), CountryCode(aRecord));
    if (!answer)
        return std::nullopt;
    return LocationInfo(aRecord, answer->AreaCode, answer->CountryCode);
}

std::optional<TIntegrationDialogUpdates::TCommandRecord>
TIntegrationDialogUpdates::RunReplicatorName(IIntegrationDialogs& aDialogs, QWidget* aParent,
                                             const TEventRecord& aRecord) {
    // A nullopt answer means the user cancelled, so nothing is built.
    const auto answer = aDialogs.AskReplicatorName(aParent, aRecord.ApplicationName);
    if (!answer)
        return std::nullopt;
    return ReplicatorName(aRecord, *answer);
}

std::optional<TIntegrationDialogUpdates::TCommandRecord>
TIntegrationDialogUpdates::RunSynchronizationInfo(IIntegrationDialogs& aDialogs, QWidget* aParent,
                                                  const TEventRecord& aRecord,
                                                  bool aCloudSynchronizationAvailable) {
    // Whether cloud synchronization is available is handed to the dialog, along with the record's
    // current flags and CloudSync value.
    const auto answer = aDialogs.AskSynchronizationInfo(aParent, aCloudSynchronizationAvailable,
                                                        aRecord.AutoUpdateFlags, aRecord.CloudSync);
    if (!answer)
        return std::nullopt;
    return SynchronizationInfo(aRecord, answer->Synchronization, answer->CloudSync);
}
