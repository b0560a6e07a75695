/*
 * Makes each wizard step frame for the step factory interface from the values given once to
 * TWizardSteps. The applications folder and help opener go to the application and preset-help
 * steps. The data source type list goes to the type and options steps. The script catalogue,
 * script-wizard factory and scripts folder go to the scripts step. Each Create call makes a new
 * frame with aParent as its parent.
 */
#include "Unit_WizardSteps.h"

#include "Unit_WizardStepApplicationDataSourceFrame.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepClientNotificationFrame.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"
#include "Unit_WizardStepDataSourceInformationFrame.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"
#include "Unit_WizardStepScriptsFrame.h"
#include "Unit_WizardStepSummaryFrame.h"

// An empty aScriptsFolder is replaced by DefaultScriptsFolder here, so every scripts step gets a
// folder that is not empty.
TWizardSteps::TWizardSteps(const QString& aApplicationsFolder, TOpenHelpDocument aOpenHelpDocument,
                           const IDatasourceTypeList& aDatasourceTypes, const IScriptCatalogue& aScripts,
                           TScriptWizardFactory aCreateScriptWizard, const QString& aScriptsFolder)
    : mApplicationsFolder(aApplicationsFolder)
    , mOpenHelpDocument(std::move(aOpenHelpDocument))
    , mDatasourceTypes(aDatasourceTypes)
    , mScriptCatalogue(aScripts)
    , mCreateScriptWizard(std::move(aCreateScriptWizard))
    , mScriptsFolder(aScriptsFolder.isEmpty() ? DefaultScriptsFolder() : aScriptsFolder) {}

TWizardStepFrame* TWizardSteps::CreateApplicationStep(QWidget* aParent) {
    return new TWizardStepApplicationFrame(aParent, mApplicationsFolder);
}

TWizardStepFrame* TWizardSteps::CreateApplicationDatasourceStep(QWidget* aParent) {
    // These two steps also get the help opener, used to open a preset's PDF.
    return new TWizardStepApplicationDataSourceFrame(aParent, mApplicationsFolder, mOpenHelpDocument);
}

TWizardStepFrame* TWizardSteps::CreateDatasourceInformationStep(QWidget* aParent) {
    return new TWizardStepDataSourceInformationFrame(aParent, mApplicationsFolder, mOpenHelpDocument);
}

TWizardStepFrame* TWizardSteps::CreateDatasourceTypeStep(QWidget* aParent) {
    // The type list is held by reference, so it must outlive every step created from it.
    return new TWizardStepDataSourceTypeFrame(aParent, mDatasourceTypes);
}

TWizardStepFrame* TWizardSteps::CreateDatasourceFieldsStep(
    QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aPreviewFields,
    const std::vector<QStringList>& aPreviewRows, const QString& aDatasourceIdentifier,
    const TFieldTypesArray& aFieldTypes) {
    return new TWizardStepDataSourceFieldsFrame(aParent, aPreviewFields, aPreviewRows, aDatasourceIdentifier,
                                                aFieldTypes);
}

TWizardStepFrame* TWizardSteps::CreateDatasourceOptionsStep(QWidget* aParent,
                                                            const QString& aDatasourceType) {
    return new TWizardStepDataSourceOptionsFrame(aParent, aDatasourceType, mDatasourceTypes);
}

TWizardStepFrame* TWizardSteps::CreateClientNotificationStep(
    QWidget* aParent, bool aSingleStep,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    // aSingleStep is passed straight through to the notification step.
    return new TWizardStepClientNotificationFrame(aParent, aSingleStep, aFields);
}

TWizardStepFrame* TWizardSteps::CreateScriptsStep(
    QWidget* aParent, bool aSingleStep, const TWizardPresetScripts& aPresetScripts,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aXmlApplication) {
    // aSingleStep becomes the step's single-frame flag, which is placed after aXmlApplication in
    // this constructor. Each scripts step gets its own copy of the factory.
    return new TWizardStepScriptsFrame(aParent, aPresetScripts, aFields, aSettings, aXmlApplication,
                                       aSingleStep, mCreateScriptWizard, mScriptCatalogue, mScriptsFolder);
}

TWizardStepFrame* TWizardSteps::CreateSummaryStep(QWidget* aParent) {
    // The summary step needs none of the shared values.
    return new TWizardStepSummaryFrame(aParent);
}
