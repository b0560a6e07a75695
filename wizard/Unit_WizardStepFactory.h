#pragma once

#include "Unit_DatasourceTypeList.h"
#include "Unit_ScriptCatalogue.h"
#include "Unit_WizardQuestion.h"
#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;
class TWizardStepFrame;

// What the wizard form reads from and writes to its steps, beside the step base. A step page derives
// from TWizardStepFrame and from the contract of its kind; the wizard finds the contract by casting,
// so the sequencing can be driven with fake steps of the same contracts.

class IWizardApplicationStep {
public:
    virtual ~IWizardApplicationStep() = default;
    // The chosen preset's name; empty for a custom configuration.
    virtual QString SelectedApplication() const = 0;
};

class IWizardApplicationDatasourceStep {
public:
    virtual ~IWizardApplicationDatasourceStep() = default;
    virtual QString DatasourceId() const = 0;
};

class IWizardDatasourceTypeStep {
public:
    virtual ~IWizardDatasourceTypeStep() = default;
    virtual QString SelectedDatasourceType() const = 0;
};

class IWizardDatasourceFieldsStep {
public:
    virtual ~IWizardDatasourceFieldsStep() = default;
    virtual TVoxidra2014CommunicationReplicatorDatasourceFieldArray DatasourceFields() const = 0;
    virtual void
    SetDatasourceFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) = 0;
    // An integration's stored fields over the preview the step was made with, each on the column it
    // names (replacing the fields, for a step that has no preview of its own).
    virtual void
    ApplyStoredFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aStoredFields) {
        SetDatasourceFields(aStoredFields);
    }
    virtual QString DatasourceIdentifier() const = 0;
    // Checks the fields; tells the user why not when they cannot be taken.
    virtual bool FieldsOK() = 0;
    virtual void SetOnGetAreaCode(TGetStringEvent aEvent) = 0;
    virtual void SetOnGetCountryCode(TGetStringEvent aEvent) = 0;
};

class IWizardDatasourceOptionsStep {
public:
    virtual ~IWizardDatasourceOptionsStep() = default;
    virtual QString Synchronization() const = 0;
    virtual void SetSynchronization(const QString& aFlags) = 0;
    virtual bool CloudSync() const = 0;
    virtual void SetCloudSync(bool aCloudSync) = 0;
    // The integration is stored: its choice shows, and cannot change any more.
    virtual void FixCloudSync(bool aCloudSync) = 0;
    virtual QString AreaCode() const = 0;
    virtual void SetAreaCode(const QString& aAreaCode) = 0;
    virtual QString CountryCode() const = 0;
    virtual void SetCountryCode(const QString& aCountryCode) = 0;
};

class IWizardClientNotificationStep {
public:
    virtual ~IWizardClientNotificationStep() = default;
    virtual TVoxidra2014CommunicationNotificationTemplateRecord NotificationTemplate() const = 0;
    virtual void
    SetNotificationTemplate(const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate) = 0;
    // Says that the tokens of the recognition fields aLabels, which are gone, were taken out of the
    // template it shows.
    virtual void ShowFieldsTakenOut(const QStringList& aLabels) = 0;
};

class IWizardScriptsStep {
public:
    virtual ~IWizardScriptsStep() = default;
    virtual TVoxidra2014CommunicationReplicatorScriptArray Scripts() const = 0;
    virtual void SetScripts(const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) = 0;
    // Opens the preset's "opened" script right away, with or without its keystrokes.
    virtual void OpenScript(const QString& aFilename, bool aKeys) = 0;
    // Says that the tokens of the recognition fields aLabels, which are gone, were taken out of the
    // scripts it lists.
    virtual void ShowFieldsTakenOut(const QStringList& aLabels) = 0;
    // How the step asks a yes/no question and tells of an error: the wizard's own ways.
    virtual void SetOnConfirm(TConfirmEvent) {}
    virtual void SetOnShowError(std::function<void(const QString&)>) {}
};

class IWizardSummaryStep {
public:
    virtual ~IWizardSummaryStep() = default;
    virtual void ShowSummary(const QString& aApplicationName, const QString& aDatasourceSummary,
                             const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) = 0;
};

// The preset scripts a scripts step starts with.
struct TWizardPresetScripts {
    QStringList mEnabledScripts;
    QStringList mDisabledScripts;
    QString mPrimaryScript;
};

// Makes the wizard's own steps (the settings pages come from the data source types). Every step is
// made parented to aParent, which owns it. The lists the steps read are the factory's: the wizard reads
// them there too.
class IWizardStepFactory {
public:
    virtual ~IWizardStepFactory() = default;
    virtual const IDatasourceTypeList& DatasourceTypes() const = 0;
    virtual const IScriptCatalogue& ScriptCatalogue() const = 0;
    virtual TWizardStepFrame* CreateApplicationStep(QWidget* aParent) = 0;
    virtual TWizardStepFrame* CreateApplicationDatasourceStep(QWidget* aParent) = 0;
    virtual TWizardStepFrame* CreateDatasourceInformationStep(QWidget* aParent) = 0;
    virtual TWizardStepFrame* CreateDatasourceTypeStep(QWidget* aParent) = 0;
    virtual TWizardStepFrame*
    CreateDatasourceFieldsStep(QWidget* aParent,
                               const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aPreviewFields,
                               const std::vector<QStringList>& aPreviewRows,
                               const QString& aDatasourceIdentifier, const TFieldTypesArray& aFieldTypes) = 0;
    virtual TWizardStepFrame* CreateDatasourceOptionsStep(QWidget* aParent,
                                                          const QString& aDatasourceType) = 0;
    virtual TWizardStepFrame*
    CreateClientNotificationStep(QWidget* aParent, bool aSingleStep,
                                 const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) = 0;
    virtual TWizardStepFrame*
    CreateScriptsStep(QWidget* aParent, bool aSingleStep, const TWizardPresetScripts& aPresetScripts,
                      const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                      const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                      const QString& aXmlApplication) = 0;
    virtual TWizardStepFrame* CreateSummaryStep(QWidget* aParent) = 0;
};
