#pragma once

#include "Unit_DatasourceTypeList.h"
#include "Unit_RecognitionWizardView.h"
#include "Unit_ScriptCatalogue.h"
#include "Unit_WizardStepFactory.h"
#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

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

// What a made step holds that the sequence depends on, as the window reads it from the step.
struct TWizardStepHolding {
    // The data source type it chose or reads (the type step's choice, a settings page's type, the
    // fields' type); empty for the steps that name none.
    QString mDatasourceType;
    // The application step's choice, the preset data source step's id.
    QString mChoice;
    // A settings page's settings, the fields step's fields.
    TVoxidra2014CommunicationIdentifierValueRecordArray mSettings;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mFields;
};

// The steps of the controller's sequence as the window makes and shows them: one made step for each
// planned one, in the same order.
class IWizardStepHost {
public:
    virtual ~IWizardStepHost() = default;
    // Makes the step aPlan names after the last one (the fields are made from the preview of the page
    // they follow); false when it cannot be made: a type this version has no page for, fields with no
    // page before them.
    virtual bool MakeStep(const TWizardStepPlan& aPlan) = 0;
    // Drops the steps from aFrom on.
    virtual void DiscardSteps(size_t aFrom) = 0;
    virtual TWizardStepHolding Holding(size_t aIndex) const = 0;
    // The step's own condition to go on: aFlag, a settings page's test read succeeded; a page not yet
    // read finishes now, the fields when they can be taken.
    virtual bool StepCanGoOn(size_t aIndex, bool aFlag) = 0;
    // Writes what a data step holds (a settings page, the fields, the options, the notification, the
    // scripts) into aRecord; false for the other steps.
    virtual bool StoreDataStep(size_t aIndex,
                               TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) const = 0;
    // Shows step aIndex, the others hidden; a summary shows what will be saved now.
    virtual void ShowStep(size_t aIndex) = 0;
    // The step on show stays; what its buttons offer may have changed.
    virtual void StepStays() = 0;
};

// The recognition wizard without its window: the preset in use, the record collected so far, the
// integration as it was before a change, and Finish; and the sequence: which steps are made, which one
// is on show, which follows which and which is passed over, and which later steps stay or go when an
// earlier choice is made anew. The window makes and shows the steps (through IWizardStepHost) and
// forwards the user's moves; a test drives the whole sequence without one.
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
    // Required before a start; it outlives the controller.
    void SetStepHost(IWizardStepHost* aHost) { mHost = aHost; }

    // A new integration: nothing collected, the application step made and shown.
    TWizardStepPlan StartCreate();
    // A change of aRecord's part aUpdateType: its values collected, its preset read again, and the step
    // the change starts on made and shown (none when it cannot be made).
    TWizardStepPlan StartUpdate(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
                                TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType);
    // Nothing collected, no preset, no change, no step.
    void Reset();

    // The user's moves. Next stores the step on show when it can go on, makes the step after it when it
    // is the last, and shows the next one that is not passed over; aFlag: a settings page's test read
    // succeeded. Back shows the one before that is not passed over (the options are stored on the way).
    void Next(bool aFlag);
    void Back();
    // The settings page's source was chosen anew: its settings are read again, and the steps after it
    // are made again from the new preview.
    void DatasourceChosenAnew();
    // The recognition fields that are gone since this wizard started whose tokens were taken out of the
    // template, and out of the scripts: the steps made since say so.
    const QStringList& FieldsTakenOutOfTemplate() const { return mTakenOutOfTemplate; }
    const QStringList& FieldsTakenOutOfScripts() const { return mTakenOutOfScripts; }
    // OK on a single-step change: its step is stored and the change finished; see Finish.
    bool FinishSingleStep();
    // The question to ask before the wizard closes unfinished; empty when it closes without one.
    QString CloseQuestion() const;

    // The sequence: the steps made, and the one on show (-1 before a start).
    size_t StepCount() const { return mSequence.size(); }
    int VisibleStep() const { return mVisibleStep; }
    // The plan of the step on show; none while no step is.
    const TWizardStepPlan* VisiblePlan() const;

    // The record collected so far; the data steps write into it.
    TVoxidra2014CommunicationCommandReplicatorInfoRecord& Collected() { return mCurrentSettings; }
    const TVoxidra2014CommunicationCommandReplicatorInfoRecord& Collected() const { return mCurrentSettings; }

    // The collected record, prepared as it is stored, through the commands; true once it is stored, and
    // the wizard then closes without a question. Prepared on a copy: a save the cloud refuses leaves
    // what was collected as it was, for another try.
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
    enum class TOpen { eNone, eCreate, eUpdate };

    // Storing what a step holds. The application step's choice reads its preset (an unreadable one is
    // said and dropped); the preset data source's choice picks one of the preset's; the information
    // step stands for no data source. The data steps write into the collected record.
    void StoreApplication(const QString& aSelected);
    void StorePresetDatasource(const QString& aId);
    void StoreInformation();
    // The fields step: a field that is gone (its label no longer among them) takes its tokens with it.
    void StoreFields(size_t aIndex);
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
    // Another application, preset data source or type chosen: what the later steps collected goes (all
    // of it for a new integration; for a change, the parts the wizard changes).
    void ResetCollectedSettings();
    // The page's source was chosen anew: its settings are to be read again.
    void ClearDatasourceSettings() { mCurrentSettings.DatasourceSettings.clear(); }

    // aProbe (the collected record with what a single step holds) changes nothing the wizard changes
    // of the integration as it was; true while no change is open.
    bool IsUnchanged(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aProbe) const;

    // Makes and shows the first step.
    void Begin(const TWizardStepPlan& aPlan, TOpen aOpen);
    void StoreStep(size_t aIndex);
    bool IsStepSkipped(size_t aIndex) const;
    bool CanGoOn(size_t aIndex, bool aFlag);
    void DiscardSteps(size_t aFrom);
    // The steps after the one on show go when its choice is no longer what they were made for.
    void DiscardLaterStepsIfChanged();
    // The steps after aIndex go, to be made again from what it holds now; what was collected stays.
    void RemakeStepsAfter(size_t aIndex);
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
    IWizardStepHost* mHost = nullptr;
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

    QStringList mTakenOutOfTemplate;
    QStringList mTakenOutOfScripts;

    std::vector<TWizardStepPlan> mSequence;
    int mVisibleStep = -1;
    TOpen mOpen = TOpen::eNone;
};
