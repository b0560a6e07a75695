#pragma once

#include "https/Unit_FailureInWords.h"
#include "records/Unit_CommunicationRecords.h"

#include <QString>
#include <QStringList>

// How the tool recognises a create whose answer was lost (the connection closed, reset or timed out
// after it was sent): the cloud may hold it all the same, and before it is sent again the cloud's
// list tells whether it does. Without this every try of the user stored another copy, each
// synchronising and popping up on its own.

// A create that may have been stored, with what was known when it went out.
struct TUnconfirmedCreate {
    TVoxidra2014CommunicationCommandIntegrationCreateRecord mCreate;
    // The integrations listed when it was sent: none of them can be its record.
    QStringList mListedBefore;
    // Why its call failed, for a later try that cannot read the list either.
    TCallFailure mError;
    // The wizard it came from (a number the caller gives each wizard it opens).
    int mSource = 0;
};

// A type the cloud alone reads names no computer in its create, so that an identical record another
// user made at the same moment would pass for this one. Such a create carries an identity of the
// tool's own in its wizard settings (a bag the cloud stores and lists back as it was sent), which its
// record must carry too.
extern const QString kCreateIdentity;
void GiveCreateIdentity(TVoxidra2014CommunicationCommandIntegrationCreateRecord& aCreate);

// The create of the unlinked scripts ("DefaultScripts"), which the cloud keeps under that fixed id.
bool IsUnlinkedScriptsCreate(const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aCreate);
// Both make the unlinked scripts, or both an integration: only then can one stand for the other.
bool SameKindOfCreate(const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aLeft,
                      const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aRight);
// The same request: what the user chose, letter for letter, leaving out the identity and when each
// script was made.
bool SameCreate(const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aLeft,
                const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aRight);

// Whether aRecord, listed by the cloud, is what aCreate asked for: it was not listed before the create
// went out and carries what the tool sent (name, type, creating computer, field labels and
// identifiers, template, script names, and the identity when it has one). The unlinked scripts are
// recognised by their fixed id.
bool IsRecordOfCreate(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
                      const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aCreate,
                      const QStringList& aListedBefore);
// The id of the listed record aUnconfirmed made; empty when the list holds none.
QString FindRecordOfCreate(const TVoxidra2014CommunicationEventReplicatorInfoArray& aList,
                           const TUnconfirmedCreate& aUnconfirmed);

// Whether a new create, from the wizard aSource, looks for aUnconfirmed before it is sent: only one
// of the same kind, and from the same wizard or asking for the same. Any other create is its own and
// goes out as it is; it neither finds the unconfirmed one nor changes it.
bool CreateLooksForUnconfirmed(const TUnconfirmedCreate& aUnconfirmed,
                               const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aCreate,
                               int aSource);
