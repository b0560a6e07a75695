#pragma once

#include "Unit_WizardStepScriptFindApplicationFrame.h"
#include "Unit_WizardStepScriptLinkFrame.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The page of a script that starts a program with arguments.
class TWizardStepScriptOpenApplicationFrame : public TWizardStepScriptLinkFrame {
    Q_OBJECT
public:
    // aDefaultProgram: what the program edit shows for a script without one (a setting).
    TWizardStepScriptOpenApplicationFrame(
        QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
        const QString& aDefaultProgram = QString());

    QPushButton* Button_LinkBrowse = nullptr;
    QLabel* Label_Arguments = nullptr;
    QLineEdit* Edit_Arguments = nullptr;

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepScriptOpenApplication;
    }
    void ApplyStaticLanguage() override;
    TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const override;
    void SetScriptRecord(const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) override;
    void ActionResetDefaultsClick() override;
    void Button_LinkBrowseClick();

protected:
    QLineEdit* TokenEdit() const override { return Edit_Arguments; }

private:
    void PlaceControls();
    // A program with field tokens is shown in red, with the reason as its tip.
    void ShowProgramTokenHint();

    QString mBaseLink;
    QString mBaseArguments;
    QString mDefaultProgram;
};
