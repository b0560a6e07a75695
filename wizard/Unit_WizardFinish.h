#pragma once

#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

// Turning the wizard's working record into the integration it hands to its owner.

// The catalogue's availability record of a script file (named without ".xml").
using TScriptAvailabilityLookup = std::function<TScriptAvailabilityRecord(const QString& aFilename)>;

// aText holds "$(" + aFieldLabel + ")", letter case ignored.
bool ContainsFieldToken(const QString& aText, const QString& aFieldLabel);

// The recognition fields whose tokens TakeOutFieldTokens took out, by where they stood.
struct TFieldTokensTakenOut {
    QStringList mFromTemplate;
    QStringList mFromScripts;
};

// Takes every token of the recognition fields aLabels (letter case ignored) out of aRecord's
// notification template and out of the texts of its scripts: the fields are gone, and a token of one
// would show or send nothing.
TFieldTokensTakenOut TakeOutFieldTokens(TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord,
                                        const QStringList& aLabels);

// Marks every recognition field that nothing uses as disabled, so that the service need not carry it
// to the client: phone number, name and virtual fields always stay enabled; the others when the
// notification template, a script, a catalogue script's availability or a virtual field refers to them.
void UpdateDisabledDatasourceFields(TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord,
                                    const TScriptAvailabilityLookup& aAvailability);

// The whole preparation, in order: disabled fields, the default application name (aCustomApplication,
// already translated), what each script sends along, and for a scripts-only change everything but
// what that change carries emptied.
void PrepareSettingsForFinish(TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord,
                              const QString& aCustomApplication,
                              const TScriptAvailabilityLookup& aAvailability);
