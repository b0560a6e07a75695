/*
 * Tracks the ordered steps of the integration wizard and collects the user's answers into one
 * working record that is finally handed to the commands. The host makes, shows, reads and discards
 * the step pages; the controller keeps only a plan per step in mSequence, parallel to the host's
 * pages, and the visible index into it. A start call resets everything and begins with one step,
 * and Next grows the sequence one step at a time from what the last step holds. Back moves over
 * skipped steps. When an earlier answer changes, the later steps are cut off and are made again by
 * the next Next. An optional application preset, read from the applications folder, decides which
 * data source and steps apply.
 */
#include "Unit_WizardController.h"

#include "Unit_ApplicationPresets.h"
#include "Unit_WizardFinish.h"
#include "phone/Unit_TelephonyLocationSources.h"
#include "records/Unit_BareFileName.h"

#include <algorithm>

namespace {

// The data source type that means no data source: StoreInformation writes it and a preset data
// source of this type skips most steps.
const QString kNone = QStringLiteral("none");
// Keys in WizardSettings under which the chosen preset file and the preset's data source id are
// kept, so that an update can read the preset again.
const QString kXmlFileSetting = QStringLiteral("xmlfile");
const QString kXmlDatasourceIdSetting = QStringLiteral("xmldatasourceid");
// Names of number settings that hold the area code and country code the user already gave.
const QString kAreaCode = QStringLiteral("AreaCode");
const QString kCountryCode = QStringLiteral("CountryCode");

// Text of the named number setting, or empty text when it is absent.
QString NumberSettingText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                          const QString& aName) {
    return VariantValueToText(GetIdentifierValue(aSettings, aName, QString()));
}

// Only the step and data source type are set; the single-step and without-recognition flags keep
// their defaults.
TWizardStepPlan Plan(TVoxidra2014ConfigurationStepEnum aStep, const QString& aType = QString()) {
    TWizardStepPlan plan;
    plan.mStep = aStep;
    plan.mDatasourceType = aType;
    return plan;
}

} // namespace

TWizardController::TWizardController(const IDatasourceTypeList& aTypes, const IScriptCatalogue& aScripts,
                                     QString aApplicationsFolder)
    : mTypes(aTypes)
    , mScripts(aScripts)
    , mApplicationsFolder(std::move(aApplicationsFolder)) {
    // A new controller starts from a freshly initialised record.
    InitCommandReplicatorInfoRecord(mCurrentSettings);
}

// Returns to a closed wizard with no preset, no snapshot and no steps. The host is told to discard
// pages only when steps existed.
void TWizardController::Reset() {
    mApplicationRecord.reset();
    mApplicationXmlFile.clear();
    mApplicationDatasourceId.clear();
    mExistingSettings.reset();
    ResetCollectedSettings();
    DiscardSteps(0);
    mVisibleStep = -1;
    mOpen = TOpen::eNone;
}

// If the host cannot make the first step, the sequence stays empty and nothing is shown.
// VisiblePlan then returns null, so Next and Back do nothing, yet mOpen is still set.
void TWizardController::Begin(const TWizardStepPlan& aPlan, TOpen aOpen) {
    Q_ASSERT_X(mHost, "Begin", "the wizard's step host must be set before it starts");
    if (mHost && mHost->MakeStep(aPlan))
        mSequence.push_back(aPlan);
    mVisibleStep = 0;
    if (!mSequence.empty())
        mHost->ShowStep(0);
    mOpen = aOpen;
}

TWizardStepPlan TWizardController::StartCreate() {
    // Creation always opens on the application step with a fully reset record.
    Reset();
    const TWizardStepPlan plan = Plan(eVoxidra2014ConfigurationStepApplication);
    Begin(plan, TOpen::eCreate);
    return plan;
}

TWizardStepPlan
TWizardController::StartUpdate(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
                               TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    Reset();
    // The existing integration's record is copied part by part into the working record. The copy
    // is kept as mExistingSettings, the snapshot that IsUnchanged compares against and that tells
    // ResetCollectedSettings to keep the integration's identity.
    mCurrentSettings.UpdateType = aUpdateType;
    mCurrentSettings.ReplicatorId = aRecord.ReplicatorId;
    mCurrentSettings.ApplicationName = aRecord.ApplicationName;
    mCurrentSettings.Enabled = aRecord.Enabled;
    mCurrentSettings.AutoUpdateFlags = aRecord.AutoUpdateFlags;
    CopyIdentifierValueArray(aRecord.NumberSettings, mCurrentSettings.NumberSettings);
    CopyNotificationTemplate(aRecord.NotificationTemplate, mCurrentSettings.NotificationTemplate);
    mCurrentSettings.DatasourceType = aRecord.DatasourceType;
    CopyDatasourceFieldArray(aRecord.DatasourceFields, mCurrentSettings.DatasourceFields);
    CopyIdentifierValueArray(aRecord.DatasourceSettings, mCurrentSettings.DatasourceSettings);
    CopyReplicatorScriptArray(aRecord.Scripts, mCurrentSettings.Scripts);
    CopyIdentifierValueArray(aRecord.WizardSettings, mCurrentSettings.WizardSettings);
    // Without this a cloud-synchronised integration would be previewed through the local service
    // while it is changed, and the options step would show cloud synchronisation off.
    mCurrentSettings.CloudSync = aRecord.CloudSync;
    mExistingSettings = mCurrentSettings;

    QString preset = PresetNameFromXmlFileSetting(
        VariantValueToText(GetIdentifierValue(mCurrentSettings.WizardSettings, kXmlFileSetting, QString())));
    // One stored preset name is replaced by another before the preset is looked up.
    if (preset == QLatin1String("MS CRM Online"))
        preset = QStringLiteral("Microsoft Dynamics 365");
    if (!preset.isEmpty())
        ReadApplicationXml(preset);

    TWizardStepPlan plan;
    // Template and scripts changes open their own step alone and finish from it. Any other update
    // type opens on the settings page of the integration's stored data source type.
    switch (aUpdateType) {
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification:
        plan.mStep = eVoxidra2014ConfigurationStepClientNotification;
        plan.mSingleStep = true;
        break;
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts:
        plan.mStep = eVoxidra2014ConfigurationStepScripts;
        plan.mSingleStep = true;
        break;
    default:
        plan.mStep = eVoxidra2014ConfigurationStepDatasourceSettings;
        plan.mDatasourceType = mCurrentSettings.DatasourceType;
        break;
    }
    Begin(plan, TOpen::eUpdate);
    return plan;
}

// ---------------------------------------------------------------------------------------------------
// The user's moves.

const TWizardStepPlan* TWizardController::VisiblePlan() const {
    // Null while no step is visible (index -1) or the index lies past the sequence.
    if (mVisibleStep < 0 || static_cast<size_t>(mVisibleStep) >= mSequence.size())
        return nullptr;
    return &mSequence[static_cast<size_t>(mVisibleStep)];
}

void TWizardController::Next(bool aFlag) {
    const TWizardStepPlan* visible = VisiblePlan();
    if (!visible)
        return;
    // Run first, so a changed earlier answer cuts off the later steps before this step decides
    // where to go.
    DiscardLaterStepsIfChanged();
    const auto index = static_cast<size_t>(mVisibleStep);
    // Taken before a step may be appended, so it tells whether this step was the end when Next
    // began.
    const bool last = index + 1 == mSequence.size();
    // The choice of the type step is stored with its settings page; the other steps are stored when
    // their condition to go on holds. Only the last step makes the one after it; a kept one follows.
    if (CanGoOn(index, aFlag)) {
        const TVoxidra2014ConfigurationStepEnum step = visible->mStep;
        if (step != eVoxidra2014ConfigurationStepDatasourceType)
            StoreStep(index);
        if (last) {
            const TWizardStepPlan next = StepAfter(step, mHost->Holding(index).mDatasourceType);
            if (next.mStep != eVoxidra2014ConfigurationStepUndefined && mHost->MakeStep(next))
                mSequence.push_back(next);
        }
    }
    // Nothing lies ahead, either because the step could not go on or because no next step could be
    // made. The host keeps the page and only refreshes its buttons.
    if (index + 1 >= mSequence.size()) {
        mHost->StepStays();
        return;
    }
    ++mVisibleStep;
    // A skipped step is passed by a nested Next(false), which also stores it when it can go on. If
    // the nested call moved on, it already showed the later step. If it stayed, the skipped step
    // itself is shown, since nothing follows it.
    if (IsStepSkipped(static_cast<size_t>(mVisibleStep))) {
        const int skipped = mVisibleStep;
        Next(false);
        if (mVisibleStep != skipped)
            return;
    }
    mHost->ShowStep(static_cast<size_t>(mVisibleStep));
}

void TWizardController::Back() {
    // The options page is stored when left backwards, so its edits survive.
    if (const TWizardStepPlan* visible = VisiblePlan();
        visible && visible->mStep == eVoxidra2014ConfigurationStepDatasourceOptions)
        StoreStep(static_cast<size_t>(mVisibleStep));
    // Walks back over skipped steps but never below 0. Example: visible 3, step 2 skipped, step 1
    // not skipped, so step 1 is shown. If already at 0, step 0 is shown again.
    while (mVisibleStep > 0) {
        --mVisibleStep;
        if (!IsStepSkipped(static_cast<size_t>(mVisibleStep)) || mVisibleStep == 0)
            break;
    }
    if (VisiblePlan())
        mHost->ShowStep(static_cast<size_t>(mVisibleStep));
}

void TWizardController::DatasourceChosenAnew() {
    // Another file, folder or connection changes what the preview holds: its settings are read again.
    ClearDatasourceSettings();
    // A visible index of -1 is treated as 0. Afterwards the visible step is the last, so the next
    // Next builds the following steps again.
    RemakeStepsAfter(static_cast<size_t>(std::max(mVisibleStep, 0)));
    if (VisiblePlan())
        mHost->StepStays();
}

// Only discards; the steps are rebuilt lazily by Next once aIndex is the last step.
void TWizardController::RemakeStepsAfter(size_t aIndex) {
    // The steps after aIndex are made again from what it holds now. What the user made on them stays
    // collected and goes to the new steps as it was: the fields find their columns again by identifier,
    // the options, the template, the scripts and the stored wizard settings are given back, and only a
    // token of a field that is gone is taken out once the new fields are stored. Emptying them here
    // lost a whole integration's work, its schedule, number settings, template and scripts, when the
    // same file was chosen again, a column's type or label was changed, or a setting typed again.
    DiscardSteps(aIndex + 1);
}

bool TWizardController::FinishSingleStep() {
    // The other kinds of visible step were stored on their way through Next.
    if (const TWizardStepPlan* visible = VisiblePlan();
        visible && (visible->mStep == eVoxidra2014ConfigurationStepScripts ||
                    visible->mStep == eVoxidra2014ConfigurationStepClientNotification))
        StoreStep(static_cast<size_t>(mVisibleStep));
    return Finish();
}

// Empty text means the window may close without asking.
QString TWizardController::CloseQuestion() const {
    switch (mOpen) {
    case TOpen::eCreate:
        // During creation, nothing but the first page means nothing was collected yet.
        if (mSequence.size() < 2)
            return QString();
        return Translate(QStringLiteral("The installation is not finished. Are you sure you want to exit?"));
    case TOpen::eUpdate: {
        // A single-step change keeps its edits in the step until OK: they count too, or closing would
        // drop them without a word.
        TVoxidra2014CommunicationCommandReplicatorInfoRecord probe = mCurrentSettings;
        if (const TWizardStepPlan* visible = VisiblePlan(); visible && visible->mSingleStep)
            mHost->StoreDataStep(static_cast<size_t>(mVisibleStep), probe);
        if (IsUnchanged(probe))
            return QString();
        return Translate(
            QStringLiteral("You have not finished changing the settings. Are you sure you want to exit?"));
    }
    case TOpen::eNone:
        break;
    }
    return QString();
}

void TWizardController::StoreStep(size_t aIndex) {
    // The application and preset data source pages are stored from the host's choice text. The
    // information page marks the record as having no data source. The fields page also takes out
    // tokens of removed fields. Every other page writes into the working record itself.
    switch (mSequence[aIndex].mStep) {
    case eVoxidra2014ConfigurationStepApplication:
        StoreApplication(mHost->Holding(aIndex).mChoice);
        break;
    case eVoxidra2014ConfigurationStepApplicationDatasource:
        StorePresetDatasource(mHost->Holding(aIndex).mChoice);
        break;
    case eVoxidra2014ConfigurationStepDatasourceInformation:
        StoreInformation();
        break;
    case eVoxidra2014ConfigurationStepDatasourceFields:
        StoreFields(aIndex);
        break;
    default:
        mHost->StoreDataStep(aIndex, mCurrentSettings);
        break;
    }
}

bool TWizardController::IsStepSkipped(size_t aIndex) const {
    // The type comes from what the host's page holds, not from the plan.
    return IsSkipped(mSequence[aIndex].mStep, mHost->Holding(aIndex).mDatasourceType);
}

bool TWizardController::CanGoOn(size_t aIndex, bool aFlag) {
    // The fields of a live search need none.
    const bool can = mHost->StepCanGoOn(aIndex, aFlag);
    return can || (mSequence[aIndex].mStep == eVoxidra2014ConfigurationStepDatasourceFields &&
                   IsLiveSearch(mHost->Holding(aIndex).mDatasourceType));
}

void TWizardController::DiscardSteps(size_t aFrom) {
    // Already short enough: neither the sequence nor the host is touched. The host is skipped when
    // none is set.
    if (mSequence.size() <= aFrom)
        return;
    mSequence.resize(aFrom);
    if (mHost)
        mHost->DiscardSteps(aFrom);
}

// Compares what the visible page holds now with what was collected from it earlier. This matters
// only when later steps exist. Pages not listed count as unchanged.
void TWizardController::DiscardLaterStepsIfChanged() {
    const TWizardStepPlan* visible = VisiblePlan();
    const auto index = static_cast<size_t>(mVisibleStep);
    if (!visible || index + 1 >= mSequence.size())
        return;
    const TWizardStepHolding holds = mHost->Holding(index);
    bool same = true;
    switch (visible->mStep) {
    case eVoxidra2014ConfigurationStepApplication:
        same = IsChosenApplication(holds.mChoice);
        break;
    case eVoxidra2014ConfigurationStepApplicationDatasource:
        same = holds.mChoice == mApplicationDatasourceId;
        break;
    case eVoxidra2014ConfigurationStepDatasourceType:
        // The page that follows is the choice made before, also while it has not read its data yet
        // (only then does the working record learn its type): what was typed into it stays.
        same = holds.mDatasourceType ==
               (mSequence[index + 1].mStep == eVoxidra2014ConfigurationStepDatasourceSettings
                    ? mHost->Holding(index + 1).mDatasourceType
                    : mCurrentSettings.DatasourceType);
        break;
    case eVoxidra2014ConfigurationStepDatasourceSettings:
        same = IdentifierValueArraysEqual(holds.mSettings, mCurrentSettings.DatasourceSettings);
        break;
    case eVoxidra2014ConfigurationStepDatasourceFields:
        same = DatasourceFieldArraysEqual(holds.mFields, mCurrentSettings.DatasourceFields);
        break;
    default:
        break;
    }
    if (same)
        return;
    // Another setting or other fields: the same source, read anew. The page's settings are collected
    // at once, so that closing the wizard while it waits for its read asks first.
    if (visible->mStep == eVoxidra2014ConfigurationStepDatasourceSettings ||
        visible->mStep == eVoxidra2014ConfigurationStepDatasourceFields) {
        // A changed fields page is not stored here; Next stores it when it can go on.
        if (visible->mStep == eVoxidra2014ConfigurationStepDatasourceSettings)
            StoreStep(index);
        RemakeStepsAfter(index);
        return;
    }
    // Steps up to the visible one remain. After the reset, the application choice and any settings
    // page among them are stored again into the fresh record.
    DiscardSteps(index + 1);
    // Another application, preset data source or type: what the later steps collected was made for
    // another source and goes; the choices of the application step and of the page made before are
    // what remains of it.
    ResetCollectedSettings();
    for (size_t i = 0; i < mSequence.size(); ++i)
        if (mSequence[i].mStep == eVoxidra2014ConfigurationStepApplication ||
            mSequence[i].mStep == eVoxidra2014ConfigurationStepDatasourceSettings)
            StoreStep(i);
}

// ---------------------------------------------------------------------------------------------------
// Storing and the sequence.

void TWizardController::StoreApplication(const QString& aSelected) {
    // The preset read for this choice stays, with the data source chosen from it. Another one is read
    // afresh, the one before dropped first, so a preset whose file went missing leaves none.
    if (!mApplicationRecord || !IsChosenApplication(aSelected)) {
        // Dropping the record first means a failed or missing read leaves no preset.
        // mApplicationXmlFile then holds the chosen name if no file was found, is empty if the
        // read failed, and holds the full path on success.
        mApplicationRecord.reset();
        mApplicationXmlFile = aSelected;
        if (!mApplicationXmlFile.isEmpty())
            ReadApplicationXml(mApplicationXmlFile);
    }
    // Without a preset the application name is emptied.
    mCurrentSettings.ApplicationName = mApplicationRecord ? mApplicationRecord->DisplayName : QString();
    SetIdentifierValue(mCurrentSettings.WizardSettings, kXmlFileSetting, mApplicationXmlFile);
}

void TWizardController::StorePresetDatasource(const QString& aId) {
    // The id is kept both for the preset lookups and in WizardSettings, so an update finds it
    // again.
    mApplicationDatasourceId = aId;
    SetIdentifierValue(mCurrentSettings.WizardSettings, kXmlDatasourceIdSetting, mApplicationDatasourceId);
}

void TWizardController::StoreFields(size_t aIndex) {
    // Labels are compared without case. Example: before {Name, Phone}, after {name, Email}: only
    // Phone is gone. Its tokens are taken out of the template and scripts, and the labels taken
    // out accumulate without duplicates across stores.
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray before = mCurrentSettings.DatasourceFields;
    mHost->StoreDataStep(aIndex, mCurrentSettings);
    QStringList gone;
    for (const auto& field : before) {
        bool kept = false;
        for (const auto& now : mCurrentSettings.DatasourceFields)
            kept = kept || now.FieldLabel.compare(field.FieldLabel, Qt::CaseInsensitive) == 0;
        if (!kept && !gone.contains(field.FieldLabel, Qt::CaseInsensitive))
            gone << field.FieldLabel;
    }
    const TFieldTokensTakenOut taken = TakeOutFieldTokens(mCurrentSettings, gone);
    const auto add = [](QStringList& aTo, const QStringList& aLabels) {
        for (const QString& label : aLabels)
            if (!aTo.contains(label, Qt::CaseInsensitive))
                aTo << label;
    };
    add(mTakenOutOfTemplate, taken.mFromTemplate);
    add(mTakenOutOfScripts, taken.mFromScripts);
}

void TWizardController::StoreInformation() {
    // The information step is where a preset with no data source ends; the record carries that
    // type and no settings.
    mCurrentSettings.DatasourceType = kNone;
    mCurrentSettings.DatasourceSettings.clear();
}

TWizardStepPlan TWizardController::StepAfter(TVoxidra2014ConfigurationStepEnum aStored,
                                             const QString& aType) {
    // Example: with a preset of three data sources the application step is followed by the preset
    // data source choice. With one, it falls through to the data source chosen when the preset was
    // read. Without a preset, the type page follows.
    switch (aStored) {
    case eVoxidra2014ConfigurationStepApplication:
        if (!mApplicationRecord)
            return Plan(eVoxidra2014ConfigurationStepDatasourceType);
        if (mApplicationRecord->Datasources.size() >= 2)
            return Plan(eVoxidra2014ConfigurationStepApplicationDatasource);
        // Intentional: a preset with a single data source needs no choice page.
        [[fallthrough]];
    case eVoxidra2014ConfigurationStepApplicationDatasource:
        if (PresetDatasourceIsNone())
            return Plan(eVoxidra2014ConfigurationStepDatasourceInformation);
        return Plan(eVoxidra2014ConfigurationStepDatasourceSettings,
                    CurrentPresetDatasource().DatasourceType);
    case eVoxidra2014ConfigurationStepDatasourceType:
        return Plan(eVoxidra2014ConfigurationStepDatasourceSettings, aType);
    case eVoxidra2014ConfigurationStepDatasourceSettings:
        return Plan(eVoxidra2014ConfigurationStepDatasourceFields, aType);
    case eVoxidra2014ConfigurationStepDatasourceFields:
        // A live search gets no options page and its auto update is set to never.
        if (IsLiveSearch(aType)) {
            mCurrentSettings.AutoUpdateFlags = QStringLiteral("never");
            return Plan(eVoxidra2014ConfigurationStepClientNotification);
        }
        return Plan(eVoxidra2014ConfigurationStepDatasourceOptions, mCurrentSettings.DatasourceType);
    case eVoxidra2014ConfigurationStepDatasourceOptions:
        return Plan(eVoxidra2014ConfigurationStepClientNotification);
    case eVoxidra2014ConfigurationStepDatasourceInformation: {
        TWizardStepPlan plan = Plan(eVoxidra2014ConfigurationStepScripts);
        // The scripts step is planned without recognition when there is no data source.
        plan.mWithoutRecognition = true;
        return plan;
    }
    case eVoxidra2014ConfigurationStepClientNotification:
        return Plan(eVoxidra2014ConfigurationStepScripts);
    case eVoxidra2014ConfigurationStepScripts:
        return Plan(eVoxidra2014ConfigurationStepFinish);
    default:
        // After the finish page or an unknown step, a default-constructed plan.
        return {};
    }
}

bool TWizardController::IsSkipped(TVoxidra2014ConfigurationStepEnum aStep, const QString& aType) const {
    // The fields page of a live search is always skipped, preset or not.
    if (aStep == eVoxidra2014ConfigurationStepDatasourceFields && IsLiveSearch(aType))
        return true;
    if (!mApplicationRecord)
        return false;
    // A preset data source of type none leaves only the application, preset data source,
    // information, scripts and finish steps. Otherwise the preset data source's own skip list
    // decides.
    if (PresetDatasourceIsNone() && aStep != eVoxidra2014ConfigurationStepApplication &&
        aStep != eVoxidra2014ConfigurationStepApplicationDatasource &&
        aStep != eVoxidra2014ConfigurationStepDatasourceInformation &&
        aStep != eVoxidra2014ConfigurationStepFinish && aStep != eVoxidra2014ConfigurationStepScripts)
        return true;
    const auto& skip = CurrentPresetDatasource().SkipSteps;
    return std::find(skip.begin(), skip.end(), aStep) != skip.end();
}

bool TWizardController::IsChosenApplication(const QString& aSelected) const {
    // A preset that was read keeps its full path in mApplicationXmlFile; the name it was chosen by
    // is its DisplayName. Comparing the path threw away all later work when the same preset was
    // chosen again.
    if (mApplicationRecord)
        return aSelected == mApplicationRecord->DisplayName;
    // Without a record, the stored name is the one kept when no preset file was found.
    return aSelected == mApplicationXmlFile;
}

void TWizardController::ResetCollectedSettings() {
    // What was taken out of the template and the scripts goes with them.
    mTakenOutOfTemplate.clear();
    mTakenOutOfScripts.clear();
    // An update clears only what the later steps collect. Its identity stays: id, update type,
    // enabled flag, name, cloud flag and data source type. A creation starts from a fully
    // initialised record.
    if (mExistingSettings) {
        mCurrentSettings.AutoUpdateFlags.clear();
        mCurrentSettings.NumberSettings.clear();
        InitNotificationTemplate(mCurrentSettings.NotificationTemplate);
        mCurrentSettings.DatasourceFields.clear();
        mCurrentSettings.DatasourceSettings.clear();
        mCurrentSettings.Scripts.clear();
        mCurrentSettings.WizardSettings.clear();
    } else {
        InitCommandReplicatorInfoRecord(mCurrentSettings);
    }
}

bool TWizardController::IsUnchanged(
    const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aProbe) const {
    // A creation counts as unchanged; close questions come from its step count instead. Only the
    // six compared parts count as changes.
    if (!mExistingSettings)
        return true;
    const auto& existing = *mExistingSettings;
    return aProbe.AutoUpdateFlags == existing.AutoUpdateFlags &&
           IdentifierValueArraysEqual(aProbe.NumberSettings, existing.NumberSettings) &&
           NotificationTemplatesEqual(aProbe.NotificationTemplate, existing.NotificationTemplate) &&
           DatasourceFieldArraysEqual(aProbe.DatasourceFields, existing.DatasourceFields) &&
           IdentifierValueArraysEqual(aProbe.DatasourceSettings, existing.DatasourceSettings) &&
           ReplicatorScriptArraysEqual(aProbe.Scripts, existing.Scripts);
}

bool TWizardController::Finish() {
    Q_ASSERT_X(mCommands, "Finish", "the wizard's commands must be set before it is shown");
    // A copy is prepared and sent, so a failed finish leaves the working record intact and the
    // wizard open.
    TVoxidra2014CommunicationCommandReplicatorInfoRecord finished = mCurrentSettings;
    PrepareSettingsForFinish(
        finished, Translate(QStringLiteral("Custom application")),
        [this](const QString& aFile) { return mScripts.ScriptAvailabilityRecord(aFile); });
    if (!mCommands || !mCommands->FinishIntegration(finished))
        return false;
    // Marks the wizard closed, so CloseQuestion returns empty and closing no longer asks.
    mOpen = TOpen::eNone;
    return true;
}

TVoxidra2014CommunicationReplicatorScriptRecord
TWizardController::ScriptForTest(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) const {
    // The script's recognition fields are replaced by one entry per current data source field,
    // pairing its label with its default test value.
    TVoxidra2014CommunicationReplicatorScriptRecord script = aScript;
    script.RecognitionFields.clear();
    for (const auto& field : mCurrentSettings.DatasourceFields)
        script.RecognitionFields.push_back({field.FieldLabel, field.DefaultTestValue});
    return script;
}

// ---------------------------------------------------------------------------------------------------
// The preset.

void TWizardController::ReadApplicationXml(QString aName) {
    const QString file = FindApplicationPresetFile(mApplicationsFolder, aName);
    // A name with no file leaves the current preset state untouched and shows no error.
    if (file.isEmpty())
        return;
    mApplicationXmlFile = file;
    TVoxidra2014ConfigurationApplicationRecord record;
    // A preset without a data source cannot shape the wizard; it counts as unreadable.
    if (!ReadApplicationPresetFile(file, aName, mLanguageId ? mLanguageId() : uint16_t(9), record) ||
        record.Datasources.empty()) {
        mApplicationXmlFile.clear();
        mApplicationRecord.reset();
        ShowError(Translate(QStringLiteral("Unable to read the application xml file")));
        return;
    }
    mApplicationRecord = std::move(record);
    // The first data source of the preset is chosen until the user picks another.
    mApplicationDatasourceId = mApplicationRecord->Datasources.front().Id;
}

const TVoxidra2014ConfigurationApplicationDatasourceRecord&
TWizardController::CurrentPresetDatasource() const {
    // A static empty record is returned when there is no preset or no matching id, so callers
    // always get a valid reference.
    static const TVoxidra2014ConfigurationApplicationDatasourceRecord kEmpty;
    if (mApplicationRecord)
        for (const auto& datasource : mApplicationRecord->Datasources)
            if (datasource.Id == mApplicationDatasourceId)
                return datasource;
    return kEmpty;
}

bool TWizardController::PresetDatasourceIsNone() const {
    return CurrentPresetDatasource().DatasourceType == kNone;
}

int32_t TWizardController::ApplicationDatasourceCount() const {
    // Zero without a preset; a negative or too large index gives an empty id.
    return mApplicationRecord ? static_cast<int32_t>(mApplicationRecord->Datasources.size()) : 0;
}

QString TWizardController::ApplicationDatasourceDescription(const QString& aId) const {
    if (mApplicationRecord)
        for (const auto& datasource : mApplicationRecord->Datasources)
            if (datasource.Id == aId)
                return datasource.Description;
    return QString();
}

QString TWizardController::ApplicationDatasourceId(int32_t aIndex) const {
    if (!mApplicationRecord || aIndex < 0 ||
        static_cast<size_t>(aIndex) >= mApplicationRecord->Datasources.size())
        return QString();
    return mApplicationRecord->Datasources[static_cast<size_t>(aIndex)].Id;
}

QString TWizardController::HelpPdf() const {
    // Example: ".../Foo.xml" gives "Foo.pdf". Only the bare name is returned, and only when such a
    // file exists in the applications folder under any letter case.
    QString name = mApplicationXmlFile.mid(mApplicationXmlFile.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty())
        return QString();
    name.replace(QStringLiteral(".xml"), QStringLiteral(".pdf"));
    return FindBareFileIgnoringCase(mApplicationsFolder, name).isEmpty() ? QString() : name;
}

QString TWizardController::XmlApplication() const {
    return PresetNameFromXmlFileSetting(mApplicationXmlFile);
}

TWizardPresetScripts TWizardController::PresetScripts() const {
    // No preset means no preset scripts and, below, no field types.
    if (!mApplicationRecord)
        return {};
    const auto& datasource = CurrentPresetDatasource();
    return {datasource.EnabledScripts, datasource.DisabledScripts, datasource.PrimaryScript};
}

TFieldTypesArray TWizardController::PresetFieldTypes() const {
    return mApplicationRecord ? CurrentPresetDatasource().FieldTypes : TFieldTypesArray();
}

QString TWizardController::AreaCodeForFields() const {
    // A number setting stored in the record comes first, then the owner's event, then this
    // computer's telephony settings.
    const QString stored = NumberSettingText(mCurrentSettings.NumberSettings, kAreaCode);
    if (!stored.isEmpty())
        return stored;
    return mComputerAreaCode ? mComputerAreaCode() : GetTelephonyAreaCode();
}

QString TWizardController::CountryCodeForFields() const {
    const QString stored = NumberSettingText(mCurrentSettings.NumberSettings, kCountryCode);
    if (!stored.isEmpty())
        return stored;
    return mComputerCountryCode ? mComputerCountryCode() : GetUserCountryCallingCode();
}
