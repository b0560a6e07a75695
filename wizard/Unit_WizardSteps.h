#pragma once

#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepPresetHelpFrame.h"

#include "Unit_ScriptWizardPort.h"

// The wizard's real steps. The data source type and options steps read aDatasourceTypes, the scripts
// step opens its script wizards through aCreateScriptWizard on aScripts; both lists outlive the steps.
// The script wizard is the caller's to choose: the composition root hands in the real one.
class TWizardSteps : public IWizardStepFactory {
public:
    // aScriptsFolder holds the preset's script files; the program's own scripts/ folder when empty.
    TWizardSteps(const QString& aApplicationsFolder, TOpenHelpDocument aOpenHelpDocument,
                 const IDatasourceTypeList& aDatasourceTypes, const IScriptCatalogue& aScripts,
                 TScriptWizardFactory aCreateScriptWizard, const QString& aScriptsFolder = QString());

    const IDatasourceTypeList& DatasourceTypes() const override { return mDatasourceTypes; }
    const IScriptCatalogue& ScriptCatalogue() const override { return mScriptCatalogue; }

    TWizardStepFrame* CreateApplicationStep(QWidget* aParent) override;
    TWizardStepFrame* CreateApplicationDatasourceStep(QWidget* aParent) override;
    TWizardStepFrame* CreateDatasourceInformationStep(QWidget* aParent) override;
    TWizardStepFrame* CreateDatasourceTypeStep(QWidget* aParent) override;
    TWizardStepFrame* CreateDatasourceFieldsStep(
        QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aPreviewFields,
        const std::vector<QStringList>& aPreviewRows, const QString& aDatasourceIdentifier,
        const TFieldTypesArray& aFieldTypes) override;
    TWizardStepFrame* CreateDatasourceOptionsStep(QWidget* aParent, const QString& aDatasourceType) override;
    TWizardStepFrame* CreateClientNotificationStep(
        QWidget* aParent, bool aSingleStep,
        const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) override;
    TWizardStepFrame*
    CreateScriptsStep(QWidget* aParent, bool aSingleStep, const TWizardPresetScripts& aPresetScripts,
                      const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                      const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                      const QString& aXmlApplication) override;
    TWizardStepFrame* CreateSummaryStep(QWidget* aParent) override;

private:
    QString mApplicationsFolder;
    TOpenHelpDocument mOpenHelpDocument;
    const IDatasourceTypeList& mDatasourceTypes;
    const IScriptCatalogue& mScriptCatalogue;
    TScriptWizardFactory mCreateScriptWizard;
    QString mScriptsFolder;
};
