#pragma once

#include "Unit_DatasourceTypeList.h"
#include "Unit_ScriptCatalogue.h"
#include "Unit_WizardStepFactory.h"
#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QString>

#include <functional>
#include <optional>

// Where a finished wizard's record goes: the one command the wizard sends. True once it is stored; the
// wizard stays open while it is not, so that nothing the user entered is lost and Finish can be tried
// again.
class IWizardCommands {
public:
    virtual ~IWizardCommands() = default;
    virtual bool FinishIntegration(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) = 0;
};

// A step the wizard is to make next.
struct TWizardStepPlan {
    // eVoxidra2014ConfigurationStepUndefined: no step follows.
    TVoxidra2014ConfigurationStepEnum mStep = eVoxidra2014ConfigurationStepUndefined;
    // The type of a settings page, the type the options are for.
    QString mDatasourceType;
    // A change of one part: the step is the only one, and OK finishes it.
    bool mSingleStep = false;
    // A scripts step after the information step of a preset that only informs: no fields, no settings.
    bool mWithoutRecognition = false;
};

// The recognition wizard without its window: the preset in use, the record collected so far and the
// integration as it was before a change, which step follows which, which is passed over, and Finish.
// The window shows the steps this plans, stores what they hold through here and forwards the user's
// moves; a test drives the whole sequence without one.
class TWizardController {
public:
    // aTypes and aScripts outlive the controller; aApplicationsFolder holds the presets.
    TWizardController(const IDatasourceTypeList& aTypes, const IScriptCatalogue& aScripts,
                      QString aApplicationsFolder);

    // What the controller asks outside: the translation of a text, the user-interface language, an
    // error to show, and this computer's telephony area code and country calling code. Each has the
    // default of the wizard's own event while unassigned (the text itself, English, nothing shown, the
    // settings and the locale).
    void SetOnTranslate(std::function<QString(const QString&)> aEvent) { mTranslate = std::move(aEvent); }
    void SetOnGetCurrentLanguageId(std::function<uint16_t()> aEvent) { mLanguageId = std::move(aEvent); }
    void SetOnShowError(std::function<void(const QString&)> aEvent) { mShowError = std::move(aEvent); }
    void SetOnGetComputerAreaCode(std::function<QString()> aEvent) { mComputerAreaCode = std::move(aEvent); }
    void SetOnGetComputerCountryCode(std::function<QString()> aEvent) {
        mComputerCountryCode = std::move(aEvent);
    }
    // Required before Finish; it outlives the controller.
    void SetCommands(IWizardCommands* aCommands) { mCommands = aCommands; }

    // A new integration: nothing collected, the application step first.
    TWizardStepPlan StartCreate();
    // A change of aRecord's part aUpdateType: its values collected, its preset read again, and the step
    // the change starts on.
    TWizardStepPlan StartUpdate(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
                                TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType);
    // Nothing collected, no preset, no change.
    void Reset();

    // Storing what a step holds. The application step's choice reads its preset (an unreadable one is
    // said and dropped); the preset data source's choice picks one of the preset's; the information
    // step stands for no data source. The data steps write into Collected().
    void StoreApplication(const QString& aSelected);
    void StorePresetDatasource(const QString& aId);
    void StoreInformation();
    TVoxidra2014CommunicationCommandReplicatorInfoRecord& Collected() { return mCurrentSettings; }
    const TVoxidra2014CommunicationCommandReplicatorInfoRecord& Collected() const { return mCurrentSettings; }

    // The step that follows aStored once it was stored. aType is the type aStored chose or reads (the
    // data source type step's choice, the fields step's type). A fields step of a live-search type goes
    // to the notification, and the integration is then never synchronised.
    TWizardStepPlan StepAfter(TVoxidra2014ConfigurationStepEnum aStored, const QString& aType);
    // A step of kind aStep (aType as above) is passed over: the fields of a live-search type, every data
    // step of a preset that only informs, and what the preset data source says to skip.
    bool IsSkipped(TVoxidra2014ConfigurationStepEnum aStep, const QString& aType) const;
    bool IsLiveSearch(const QString& aType) const { return mTypes.GetDatasourceTypeLiveSearchMethod(aType); }

    // aSelected, an application step's choice, is the preset (or the custom configuration) in use.
    bool IsChosenApplication(const QString& aSelected) const;
    const QString& ApplicationDatasourceId() const { return mApplicationDatasourceId; }
    // A choice made anew on an earlier step: what the later steps collected goes (all of it for a new
    // integration; for a change, the parts the wizard changes).
    void ResetCollectedSettings();
    // The page's source was chosen anew: its settings are to be read again.
    void ClearDatasourceSettings() { mCurrentSettings.DatasourceSettings.clear(); }

    // A change is open, and aProbe (the collected record with what a single step holds) changes
    // nothing of it that the wizard changes.
    bool IsChange() const { return mExistingSettings.has_value(); }
    bool IsUnchanged(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aProbe) const;

    // The collected record, prepared as it is stored, through the commands; true once it is stored.
    // Prepared on a copy: a save the cloud refuses leaves what was collected as it was, for another try.
    bool Finish();
    // aScript with the collected recognition fields as its test values.
    TVoxidra2014CommunicationReplicatorScriptRecord
    ScriptForTest(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) const;

    // The preset in use.
    // Reads the preset aName from the applications folder (by value: callers pass the file in use).
    void ReadApplicationXml(QString aName);
    const QString& ApplicationXmlFile() const { return mApplicationXmlFile; }
    bool HasApplicationRecord() const { return mApplicationRecord.has_value(); }
    const std::optional<TVoxidra2014ConfigurationApplicationRecord>& ApplicationRecord() const {
        return mApplicationRecord;
    }
    // The preset's data source in use; an empty record without one.
    const TVoxidra2014ConfigurationApplicationDatasourceRecord& CurrentPresetDatasource() const;
    int32_t ApplicationDatasourceCount() const;
    QString ApplicationDatasourceDescription(const QString& aId) const;
    QString ApplicationDatasourceId(int32_t aIndex) const;
    // The preset's help document beside it; empty when there is none.
    QString HelpPdf() const;
    // The application name a scripts step files its scripts under.
    QString XmlApplication() const;
    TWizardPresetScripts PresetScripts() const;
    TFieldTypesArray PresetFieldTypes() const;
    // The area code and country code the fields step reads numbers with: the collected ones, else this
    // computer's.
    QString AreaCodeForFields() const;
    QString CountryCodeForFields() const;

private:
    bool PresetDatasourceIsNone() const;
    QString Translate(const QString& aText) const { return mTranslate ? mTranslate(aText) : aText; }
    void ShowError(const QString& aText) const {
        if (mShowError)
            mShowError(aText);
    }

    const IDatasourceTypeList& mTypes;
    const IScriptCatalogue& mScripts;
    QString mApplicationsFolder;
    IWizardCommands* mCommands = nullptr;
    std::function<QString(const QString&)> mTranslate;
    std::function<uint16_t()> mLanguageId;
    std::function<void(const QString&)> mShowError;
    std::function<QString()> mComputerAreaCode;
    std::function<QString()> mComputerCountryCode;

    QString mApplicationXmlFile;
    std::optional<TVoxidra2014ConfigurationApplicationRecord> mApplicationRecord;
    QString mApplicationDatasourceId;
    TVoxidra2014CommunicationCommandReplicatorInfoRecord mCurrentSettings;
    std::optional<TVoxidra2014CommunicationCommandReplicatorInfoRecord> mExistingSettings;
};
