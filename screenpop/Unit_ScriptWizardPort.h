#pragma once

#include "Unit_ScriptCatalogue.h"

#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <functional>
#include <memory>

class QWidget;

// One modal run of the script wizard, as its two callers use it: the configuration window (through the
// central object) and the recognition wizard's scripts step. Made for each use and freed afterwards.
// The caller assigns the events, calls ApplyStaticLanguage, runs one entry operation and reads
// GetScriptRecord when that returned true.
class IScriptWizardPort {
public:
    virtual ~IScriptWizardPort() = default;

    void SetOnGetCurrentLanguageId(TGetCurrentLanguageIdEvent aEvent) {
        mGetCurrentLanguageIdEvent = std::move(aEvent);
    }
    // The scripts the wizard offers to start from; none while unset. The catalogue outlives the wizard.
    void SetScriptCatalogue(const IScriptCatalogue* aScripts) { mScripts = aScripts; }
    void SetOnTestScript(TTestScriptEvent aEvent) { mTestScriptEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    // The last page's button reads "Next" instead of "Finish" (and still finishes): used when the
    // recognition wizard opens a preset's script and goes on after it.
    void SetAlwaysNext(bool aAlwaysNext) { mAlwaysNext = aAlwaysNext; }
    bool AlwaysNext() const { return mAlwaysNext; }

    virtual void ApplyStaticLanguage() = 0;
    // Each returns true when the user finished with OK.
    virtual bool CreateScript() = 0;
    virtual bool
    CreateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
                 const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings) = 0;
    virtual bool
    UpdateScript(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
                 const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
                 const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord, bool aSkipToKeys) = 0;
    virtual TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const = 0;

protected:
    TGetCurrentLanguageIdEvent mGetCurrentLanguageIdEvent;
    const IScriptCatalogue* mScripts = nullptr;
    TTestScriptEvent mTestScriptEvent;
    TStringToStringEvent mTranslateEvent;
    bool mAlwaysNext = false;
};

// Makes one script wizard whose window stays above aPopupParent (which may be null). Where no wizard
// is made (no factory, or none returned), the caller changes nothing, as after a cancel.
using TScriptWizardFactory = std::function<std::unique_ptr<IScriptWizardPort>(QWidget* aPopupParent)>;

// The script wizard of this program, for the real wiring (the main form); tests pass factories of
// their own.
std::unique_ptr<IScriptWizardPort> CreateScriptWizardForm(QWidget* aPopupParent);
