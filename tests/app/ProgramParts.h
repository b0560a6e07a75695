#pragma once

// The parts a test of the central object does not look at: the program's real outside world (the
// configuration window, dialogs, the pool, the sibling programs' launcher and package database), and
// in place of the parts that would open windows or touch the desktop, doubles that do nothing visible.
// A test that reads what the configuration window shows probes the window's factory.

#include "Unit_ProgramEnvironment.h"

#include "Unit_RecognitionWizardView.h"
#include "Unit_ScriptCatalogue.h"
#include "Unit_ScriptTestPorts.h"
#include "Unit_ScriptWizardPort.h"

#include <QString>

#include <memory>

// Opens no window: it remembers what it was asked to prepare and finishes nothing.
class TIdleRecognitionWizard : public IRecognitionWizardView {
public:
    void CreateReplicator() override {
        mPrepared = true;
        mReplicatorId.clear();
        mUpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll;
    }
    void UpdateReplicator(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
                          TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) override {
        mPrepared = true;
        mReplicatorId = aRecord.ReplicatorId;
        mUpdateType = aUpdateType;
    }
    void ShowModal() override { ++mShown; }
    bool IsOpen() const override { return false; }
    void BringToFront() override {}
    void SecondTick() override {}
    void LanguageChanged() override {}
    void DatasourceRequestDataResponse(const QString&, const QString&, const TJsonValue*) override {}
    void DatasourceRequestInfoResponse(const QString&, const QString&, const TJsonValue*) override {}
    void SetCommands(IWizardCommands* aCommands) override { mCommands = aCommands; }

    // The central object's commands, for a test that finishes in its place.
    IWizardCommands* mCommands = nullptr;
    bool mPrepared = false;
    QString mReplicatorId;
    TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum mUpdateType =
        eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll;
    int mShown = 0;
};

// An empty catalogue that reads no folder.
class TEmptyScriptCatalogue : public IScriptCatalogue {
public:
    void ReadScripts(const QString&, uint16_t) override {}
};

// Runs nothing on the desktop and says so.
class TDesktopFreeScreenpopExecuter : public IScreenpopExecuterPort {
public:
    void PrepareScriptRecord(TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord,
                             const TVoxidra2014CommunicationIdentifierValueRecordArray& aRecognitionFields,
                             const TVoxidra2014CommunicationIdentifierValueRecordArray& aCallFields,
                             const TVoxidra2014CommunicationReplicatorDatasourceFieldArray&) override {
        aScriptRecord.RecognitionFields = aRecognitionFields;
        aScriptRecord.CallFields = aCallFields;
    }
    QString ExecutePopup(const TVoxidra2014CommunicationReplicatorScriptRecord&) override {
        return QStringLiteral("This test runs no scripts on the desktop");
    }
};

// Takes the remembered values as they are.
class TAcceptingCallFieldValuesDialog : public ICallFieldValuesDialogPort {
public:
    bool Execute(TTestCallFieldValues&, const TTestCallFieldChoice&) override { return true; }
};

// Every entry operation reports a cancel, so callers change nothing.
class TCancellingScriptWizard : public IScriptWizardPort {
public:
    void ApplyStaticLanguage() override {}
    bool CreateScript() override { return false; }
    bool CreateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray&,
                      const TVoxidra2014CommunicationIdentifierValueRecordArray&) override {
        return false;
    }
    bool UpdateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray&,
                      const TVoxidra2014CommunicationIdentifierValueRecordArray&,
                      const TVoxidra2014CommunicationReplicatorScriptRecord&, bool) override {
        return false;
    }
    TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const override { return {}; }
};

// Gives every part the test left unassigned: the doubles above for the wizard and the screen-pop part,
// the program's own for the rest, made from aSettings.
inline void AddUnassignedParts(TVoxidraConfiguration2014Environment& aEnvironment,
                               const TProgramSettings& aSettings) {
    TVoxidraConfiguration2014Environment real = ProgramEnvironment(aSettings);
    auto fill = [](auto& aPart, auto aDefault) {
        if (!aPart)
            aPart = std::move(aDefault);
    };
    fill(aEnvironment.mCreateWizard, [](const IDatasourceTypeList&, const IScriptCatalogue&) {
        return std::make_unique<TIdleRecognitionWizard>();
    });
    fill(aEnvironment.mCreateScriptCatalogue, [] { return std::make_unique<TEmptyScriptCatalogue>(); });
    fill(aEnvironment.mCreateScreenpopExecuter,
         [] { return std::make_unique<TDesktopFreeScreenpopExecuter>(); });
    fill(aEnvironment.mCreateCallFieldValuesDialog,
         [] { return std::make_unique<TAcceptingCallFieldValuesDialog>(); });
    fill(aEnvironment.mCreateScriptWizard,
         [](QWidget*) { return std::make_unique<TCancellingScriptWizard>(); });
    fill(aEnvironment.mCreateConfigurationView, std::move(real.mCreateConfigurationView));
    fill(aEnvironment.mCreateIntegrationDialogs, std::move(real.mCreateIntegrationDialogs));
    fill(aEnvironment.mCreateServiceControl, std::move(real.mCreateServiceControl));
    fill(aEnvironment.mCreatePartnerSignInWindow, std::move(real.mCreatePartnerSignInWindow));
    fill(aEnvironment.mCreateDatasourcePool, std::move(real.mCreateDatasourcePool));
    fill(aEnvironment.mCreateShell, std::move(real.mCreateShell));
    fill(aEnvironment.mCreateInstalledPrograms, std::move(real.mCreateInstalledPrograms));
    fill(aEnvironment.mCreateExporterInstance, std::move(real.mCreateExporterInstance));
    fill(aEnvironment.mCreateAutostart, std::move(real.mCreateAutostart));
    fill(aEnvironment.mPipePartnerPolicy, std::move(real.mPipePartnerPolicy));
    fill(aEnvironment.mCreateHttpsRequests, std::move(real.mCreateHttpsRequests));
}

// What the central object hands the configuration window it makes, as a test reads it: the window's
// model of the central object's state, and the window.
struct TConfigurationWindowProbe {
    const IConfigurationModel* mModel = nullptr;
    IConfigurationView* mView = nullptr;
};

// Has the window factory of aEnvironment (assigned) tell aProbe what it was handed and what it made;
// aProbe must outlive the central object made with aEnvironment.
inline void ProbeConfigurationWindow(TVoxidraConfiguration2014Environment& aEnvironment,
                                     TConfigurationWindowProbe& aProbe) {
    aEnvironment.mCreateConfigurationView = [make = std::move(aEnvironment.mCreateConfigurationView),
                                             &aProbe](const IConfigurationModel& aModel,
                                                      IConfigurationCommands& aCommands,
                                                      IServiceControl& aServiceControl) {
        auto view = make(aModel, aCommands, aServiceControl);
        aProbe.mModel = &aModel;
        aProbe.mView = view.get();
        return view;
    };
}
