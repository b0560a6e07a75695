#include "Unit_WizardController.h"

#include "Unit_ApplicationPresets.h"
#include "Unit_WizardFinish.h"
#include "phone/Unit_TelephonyLocationSources.h"
#include "records/Unit_BareFileName.h"

#include <algorithm>

namespace {

const QString kNone = QStringLiteral("none");
const QString kXmlFileSetting = QStringLiteral("xmlfile");
const QString kXmlDatasourceIdSetting = QStringLiteral("xmldatasourceid");
const QString kAreaCode = QStringLiteral("AreaCode");
const QString kCountryCode = QStringLiteral("CountryCode");

QString NumberSettingText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                          const QString& aName) {
    return VariantValueToText(GetIdentifierValue(aSettings, aName, QString()));
}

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
    InitCommandReplicatorInfoRecord(mCurrentSettings);
}

void TWizardController::Reset() {
    mApplicationRecord.reset();
    mApplicationXmlFile.clear();
    mApplicationDatasourceId.clear();
    InitCommandReplicatorInfoRecord(mCurrentSettings);
    mExistingSettings.reset();
}

TWizardStepPlan TWizardController::StartCreate() {
    Reset();
    return Plan(eVoxidra2014ConfigurationStepApplication);
}

TWizardStepPlan
TWizardController::StartUpdate(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
                               TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    Reset();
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
    if (preset == QLatin1String("MS CRM Online"))
        preset = QStringLiteral("Microsoft Dynamics 365");
    if (!preset.isEmpty())
        ReadApplicationXml(preset);

    TWizardStepPlan plan;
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
    return plan;
}

// ---------------------------------------------------------------------------------------------------
// Storing and the sequence.

void TWizardController::StoreApplication(const QString& aSelected) {
    // The preset read for this choice stays, with the data source chosen from it. Another one is read
    // afresh, the one before dropped first, so a preset whose file went missing leaves none.
    if (!mApplicationRecord || !IsChosenApplication(aSelected)) {
        mApplicationRecord.reset();
        mApplicationXmlFile = aSelected;
        if (!mApplicationXmlFile.isEmpty())
            ReadApplicationXml(mApplicationXmlFile);
    }
    mCurrentSettings.ApplicationName = mApplicationRecord ? mApplicationRecord->DisplayName : QString();
    SetIdentifierValue(mCurrentSettings.WizardSettings, kXmlFileSetting, mApplicationXmlFile);
}

void TWizardController::StorePresetDatasource(const QString& aId) {
    mApplicationDatasourceId = aId;
    SetIdentifierValue(mCurrentSettings.WizardSettings, kXmlDatasourceIdSetting, mApplicationDatasourceId);
}

void TWizardController::StoreInformation() {
    mCurrentSettings.DatasourceType = kNone;
    mCurrentSettings.DatasourceSettings.clear();
}

TWizardStepPlan TWizardController::StepAfter(TVoxidra2014ConfigurationStepEnum aStored,
                                             const QString& aType) {
    switch (aStored) {
    case eVoxidra2014ConfigurationStepApplication:
        if (!mApplicationRecord)
            return Plan(eVoxidra2014ConfigurationStepDatasourceType);
        if (mApplicationRecord->Datasources.size() >= 2)
            return Plan(eVoxidra2014ConfigurationStepApplicationDatasource);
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
        if (IsLiveSearch(aType)) {
            mCurrentSettings.AutoUpdateFlags = QStringLiteral("never");
            return Plan(eVoxidra2014ConfigurationStepClientNotification);
        }
        return Plan(eVoxidra2014ConfigurationStepDatasourceOptions, mCurrentSettings.DatasourceType);
    case eVoxidra2014ConfigurationStepDatasourceOptions:
        return Plan(eVoxidra2014ConfigurationStepClientNotification);
    case eVoxidra2014ConfigurationStepDatasourceInformation: {
        TWizardStepPlan plan = Plan(eVoxidra2014ConfigurationStepScripts);
        plan.mWithoutRecognition = true;
        return plan;
    }
    case eVoxidra2014ConfigurationStepClientNotification:
        return Plan(eVoxidra2014ConfigurationStepScripts);
    case eVoxidra2014ConfigurationStepScripts:
        return Plan(eVoxidra2014ConfigurationStepFinish);
    default:
        return {};
    }
}

bool TWizardController::IsSkipped(TVoxidra2014ConfigurationStepEnum aStep, const QString& aType) const {
    if (aStep == eVoxidra2014ConfigurationStepDatasourceFields && IsLiveSearch(aType))
        return true;
    if (!mApplicationRecord)
        return false;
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
    return aSelected == mApplicationXmlFile;
}

void TWizardController::ResetCollectedSettings() {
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
    TVoxidra2014CommunicationCommandReplicatorInfoRecord finished = mCurrentSettings;
    PrepareSettingsForFinish(
        finished, Translate(QStringLiteral("Custom application")),
        [this](const QString& aFile) { return mScripts.ScriptAvailabilityRecord(aFile); });
    return mCommands && mCommands->FinishIntegration(finished);
}

TVoxidra2014CommunicationReplicatorScriptRecord
TWizardController::ScriptForTest(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) const {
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
    mApplicationDatasourceId = mApplicationRecord->Datasources.front().Id;
}

const TVoxidra2014ConfigurationApplicationDatasourceRecord&
TWizardController::CurrentPresetDatasource() const {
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
    if (!mApplicationRecord)
        return {};
    const auto& datasource = CurrentPresetDatasource();
    return {datasource.EnabledScripts, datasource.DisabledScripts, datasource.PrimaryScript};
}

TFieldTypesArray TWizardController::PresetFieldTypes() const {
    return mApplicationRecord ? CurrentPresetDatasource().FieldTypes : TFieldTypesArray();
}

QString TWizardController::AreaCodeForFields() const {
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
