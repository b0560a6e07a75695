#pragma once

#include "Unit_RunningApplicationsForm.h"
#include "Unit_WizardStepScriptFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKeyPressPanel;

// The file dialog with the program filter: the chosen path, or empty when the user cancelled.
QString ChooseProgramFileWithDialog(QWidget* aParent, const QString& aCurrent);

// The page of a script that finds a running application by a part of its program path, a part of its
// window caption or both, and can start it when it is not running.
class TWizardStepScriptFindApplicationFrame : public TWizardStepScriptDetailsFrame {
    Q_OBJECT
public:
    TWizardStepScriptFindApplicationFrame(
        QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields);

    QCheckBox* CheckBox_ApplicationExePath = nullptr;
    QLineEdit* Edit_ApplicationExePath = nullptr;
    QPushButton* Button_ApplicationExePathBrowse = nullptr;
    QCheckBox* CheckBox_StartWhenNotActive = nullptr;
    QLabel* Label_StartWhenNotActive = nullptr;
    QCheckBox* CheckBox_ApplicationCaption = nullptr;
    QLineEdit* Edit_ApplicationCaption = nullptr;
    QPushButton* Button_ChooseFromAListOfActiveApplications = nullptr;
    TKeyPressPanel* ResetDefaultsLink() const { return mActionResetDefaults; }

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepScriptFindApplication;
    }
    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const override;
    void SetScriptRecord(const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) override;

    void ActionResetDefaultsClick();
    void Button_ApplicationExePathBrowseClick();
    void Button_ChooseFromAListOfActiveApplicationsClick();

    // Where the picker lists its applications from (the desktop unless set), and a hook that answers
    // the shown picker instead of the user (tests): it returns the dialog's result.
    void SetApplicationsSource(TRunningApplicationsSource aSource) {
        mApplicationsSource = std::move(aSource);
    }
    void SetOnPickerShown(std::function<int(TRunningApplicationsForm&)> aEvent) {
        mPickerShown = std::move(aEvent);
    }

private:
    void ShowCheckStates();
    void PlaceControls();

    QString mBaseSearchCaption;
    QString mBaseSearchExe;
    TKeyPressPanel* mActionResetDefaults = nullptr;
    TRunningApplicationsSource mApplicationsSource = DesktopRunningApplications;
    std::function<int(TRunningApplicationsForm&)> mPickerShown;
};
