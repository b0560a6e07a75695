/*
 * Declares the summary step. It reports itself as the finish step and fills three header/value
 * label pairs through ShowSummary of the summary-step interface: the application, the recognition
 * summary, and one line per script.
 */
#pragma once

#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepFrame.h"

class QLabel;

// The last step of the usual order: what will be saved.
class TWizardStepSummaryFrame : public TWizardStepFrame, public IWizardSummaryStep {
    Q_OBJECT
public:
    explicit TWizardStepSummaryFrame(QWidget* aParent);

    QLabel* Label_ApplicationHeader = nullptr;
    QLabel* Label_ApplicationValue = nullptr;
    QLabel* Label_RecognitionHeader = nullptr;
    QLabel* Label_RecognitionValue = nullptr;
    QLabel* Label_ScriptsHeader = nullptr;
    QLabel* Label_ScriptsValue = nullptr;

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepFinish;
    }
    void ApplyStaticLanguage() override;
    void ShowSummary(const QString& aApplicationName, const QString& aDatasourceSummary,
                     const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) override;

    // One script's summary line, without the line end.
    QString ScriptSummary(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
};
