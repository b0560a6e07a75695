/*
 * Decides whether a replicator record is the one a sent integration create produced, and whether
 * two create commands are the same. GiveCreateIdentity stamps a fresh UUID into the wizard
 * settings. IsRecordOfCreate then checks that identity together with the name, data source,
 * computer, notification template, fields and script names, and rejects replicators listed before
 * the create; FindRecordOfCreate returns the first record that passes. SameCreate compares the
 * JSON text of two creates without the identity and the script times. CreateLooksForUnconfirmed
 * uses SameCreate, or an equal source, within the same kind of create.
 */
#include "Unit_LostCreate.h"

#include "cloudapi/Unit_CommunicationJson.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QUuid>

#include <algorithm>

namespace {

QString IdentityOf(const TVoxidra2014CommunicationIdentifierValueRecordArray& aWizardSettings) {
    return VariantValueToText(GetIdentifierValue(aWizardSettings, kCreateIdentity, QString()));
}

// What the user chose: without the identity and the moments of making (a script made again, the same
// in every choice, carries the minute it was made in).
TVoxidra2014CommunicationCommandIntegrationCreateRecord
WhatTheUserChose(TVoxidra2014CommunicationCommandIntegrationCreateRecord aCreate) {
    // Every wizard setting named kCreateIdentity is erased, so two creates that differ only in
    // their identities compare equal.
    auto& settings = aCreate.IntegrationSettings.WizardSettings;
    settings.erase(std::remove_if(settings.begin(), settings.end(),
                                  [](const auto& aValue) { return aValue.Identifier == kCreateIdentity; }),
                   settings.end());
    // Zeroing LastModified makes the same script made in different minutes compare equal.
    for (auto& script : aCreate.IntegrationSettings.Scripts)
        script.LastModified = 0;
    // The record is taken by value, so the caller's create keeps its identity and times.
    return aCreate;
}

} // namespace

const QString kCreateIdentity = QStringLiteral("CreateId");

void GiveCreateIdentity(TVoxidra2014CommunicationCommandIntegrationCreateRecord& aCreate) {
    // Each call sets a new random UUID in hyphenated form without braces.
    SetIdentifierValue(aCreate.IntegrationSettings.WizardSettings, kCreateIdentity,
                       QUuid::createUuid().toString(QUuid::WithoutBraces));
}

bool IsUnlinkedScriptsCreate(const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aCreate) {
    // A create is for the unlinked scripts when it targets the fixed kDefaultScriptsId rather than
    // an integration of its own.
    return aCreate.IntegrationSettings.IntegrationGuid == kDefaultScriptsId;
}

bool SameKindOfCreate(const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aLeft,
                      const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aRight) {
    return IsUnlinkedScriptsCreate(aLeft) == IsUnlinkedScriptsCreate(aRight);
}

bool SameCreate(const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aLeft,
                const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aRight) {
    // Comparing serialized JSON text means every field the JSON writer emits takes part, without
    // comparing the fields one by one.
    return CommandIntegrationCreateToJsonText(WhatTheUserChose(aLeft)) ==
           CommandIntegrationCreateToJsonText(WhatTheUserChose(aRight));
}

bool IsRecordOfCreate(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
                      const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aCreate,
                      const QStringList& aListedBefore) {
    // A replicator that was already listed before the create was sent cannot be the one it
    // produced.
    if (aListedBefore.contains(aRecord.ReplicatorId))
        return false;
    const auto& sent = aCreate.IntegrationSettings;
    // When either side is the default scripts id, the record matches only when both ids are equal,
    // and no other field is checked.
    if (sent.IntegrationGuid == kDefaultScriptsId || aRecord.ReplicatorId == kDefaultScriptsId)
        return sent.IntegrationGuid == aRecord.ReplicatorId;
    // The computer name is compared only when the create carries one. The size checks here keep
    // the indexed loops below within both arrays.
    if (aRecord.ApplicationName != sent.ApplicationName || aRecord.DatasourceType != sent.DatasourceType ||
        (!aCreate.ComputerName.isEmpty() && aRecord.CreatorComputerName != aCreate.ComputerName) ||
        aRecord.NotificationTemplate.Header != sent.NotificationTemplate.Header ||
        aRecord.NotificationTemplate.Body != sent.NotificationTemplate.Body ||
        aRecord.DatasourceFields.size() != sent.DatasourceFields.size() ||
        aRecord.Scripts.size() != sent.Scripts.size())
        return false;
    // A create sent without an identity skips this check; with one, the record must carry the same
    // identity.
    if (const QString identity = IdentityOf(sent.WizardSettings);
        !identity.isEmpty() && IdentityOf(aRecord.WizardSettings) != identity)
        return false;
    // Fields match position by position, so the same fields in a different order do not match.
    for (size_t i = 0; i < sent.DatasourceFields.size(); ++i)
        if (aRecord.DatasourceFields[i].FieldLabel != sent.DatasourceFields[i].FieldLabel ||
            aRecord.DatasourceFields[i].Identifier != sent.DatasourceFields[i].Identifier)
            return false;
    // Only the script names are compared, in order; the other contents of each script are not
    // checked.
    for (size_t i = 0; i < sent.Scripts.size(); ++i)
        if (aRecord.Scripts[i].Name != sent.Scripts[i].Name)
            return false;
    return true;
}

QString FindRecordOfCreate(const TVoxidra2014CommunicationEventReplicatorInfoArray& aList,
                           const TUnconfirmedCreate& aUnconfirmed) {
    // The first matching record wins. An empty QString means no record matches yet.
    for (const auto& record : aList)
        if (IsRecordOfCreate(record, aUnconfirmed.mCreate, aUnconfirmed.mListedBefore))
            return record.ReplicatorId;
    return QString();
}

bool CreateLooksForUnconfirmed(const TUnconfirmedCreate& aUnconfirmed,
                               const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aCreate,
                               int aSource) {
    // Creates of different kinds never match. Within one kind, an equal source is enough, and
    // otherwise the two creates must carry the same choices.
    return SameKindOfCreate(aUnconfirmed.mCreate, aCreate) &&
           (aUnconfirmed.mSource == aSource || SameCreate(aUnconfirmed.mCreate, aCreate));
}
