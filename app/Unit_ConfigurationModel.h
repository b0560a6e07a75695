#pragma once

#include "Unit_ConfigurationFormLogic.h"
#include "https/Unit_FailureInWords.h"
#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

class IDatasourceTypeList;

// What the configuration window shows, read-only: the session, the integration list, the cloud's and
// the local service's state and the program's own. The central object hands one to the window, which
// hands it to its pages; tests hand a fake. Nothing here changes anything.
class IConfigurationModel {
public:
    virtual ~IConfigurationModel() = default;

    // The signed-in user's result; all defaults while nobody is signed in.
    virtual TVoxidra2014CommunicationEventGetTokenResultRecord SignInResult() const = 0;
    // The tenant's integrations in list order, "DefaultScripts" among them when it has scripts. A copy:
    // a list update may replace the list while the window is still reading it.
    virtual TVoxidra2014CommunicationEventReplicatorInfoArray Integrations() const = 0;
    // The listed integration with this id; the default record when none is listed.
    virtual TVoxidra2014CommunicationEventReplicatorInfoRecord Integration(const QString& aId) const = 0;
    // The local service's progress of the integration; the default record when it sent none.
    virtual TZOLTIntegrationProgressInfoRecord IntegrationProgress(const QString& aId) const = 0;

    virtual TLumedraStateEnum CloudState() const = 0;
    // Since when no list has come from the cloud; invalid while it answers.
    virtual QDateTime CloudOfflineSince() const = 0;
    // "Connect" is asking the cloud now; what its last try failed with (empty when it did not fail).
    virtual bool CloudConnecting() const = 0;
    virtual std::optional<TCallFailure> CloudProblem() const = 0;
    // Local time minus UTC (days) at the last list update; added to the service's UTC times.
    virtual TDateTime CloudTimeDifference() const = 0;
    // The local service's state, and the user it reports as signed in (empty when none).
    virtual TServiceStateEnum ServiceState() const = 0;
    virtual QString ServiceSignedInAs() const = 0;

    // This tool's installed version; empty when it runs without being installed.
    virtual QString InstalledProgramVersion() const = 0;
    virtual bool ClientInstalled() const = 0;
    // The brand's client program; the client link is shown only when it is set.
    virtual QString ClientApplicationName() const = 0;
    // Where the manual and the updater are looked for.
    virtual QString ToolFolder() const = 0;
    // This computer's name as integrations record their creator.
    virtual QString ComputerName() const = 0;

    virtual const IDatasourceTypeList& DatasourceTypes() const = 0;
    // The one-line summary of a data source's settings, as its type writes it.
    virtual QString
    DatasourceSummary(const QString& aType,
                      const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const = 0;

    virtual uint16_t LanguageId() const = 0;
    virtual QString Translate(const QString& aText) const = 0;

    bool CreatedHere(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) const {
        return aRecord.CreatorComputerName == ComputerName();
    }
    TTranslateFunction Translator() const {
        return [this](const QString& aText) { return Translate(aText); };
    }
};

// The dialogs of one integration that the window opens.
enum class TIntegrationDialog { Location, Name, Synchronization };

// What the user asks of the configuration window that changes something: the central object carries
// it out (and refreshes the window through IConfigurationView when the list changes).
class IConfigurationCommands {
public:
    virtual ~IConfigurationCommands() = default;

    // The recognition wizard on an integration (a new one for an empty id), at the part aUpdateType names.
    virtual void
    OpenRecognitionWizard(const QString& aReplicatorId,
                          TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) = 0;
    // The script wizard on one script of an integration; a new script for index -1.
    virtual void OpenScriptWizard(const QString& aReplicatorId, int32_t aScriptIndex) = 0;
    virtual void OpenIntegrationDialog(const QString& aReplicatorId, TIntegrationDialog aDialog) = 0;

    virtual void DeleteIntegration(const QString& aReplicatorId) = 0;
    virtual void EnableIntegration(const QString& aReplicatorId, bool aEnable) = 0;
    virtual void SynchronizeIntegration(const QString& aReplicatorId) = 0;
    virtual void EnableScript(const QString& aReplicatorId, int32_t aScriptIndex, bool aEnable) = 0;
    // Sends the whole changed record (an unlinked script deleted from "DefaultScripts").
    virtual void ChangeIntegration(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) = 0;

    virtual void SetLanguage(uint16_t aLanguageId) = 0;
    virtual void UpdateApplication() = 0;
    virtual void RunClient() = 0;
    virtual void InstallClient() = 0;
    // Asks the cloud for the integration list now ("Connect").
    virtual void ResetCloud() = 0;
    // Signs out: the local service is told, then the tool signs out. The window asks after the click
    // that asked has returned, since signing out hides it.
    virtual void SignOut() = 0;
};
