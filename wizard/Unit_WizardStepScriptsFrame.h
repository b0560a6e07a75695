#pragma once

#include "Unit_ScriptCatalogue.h"
#include "Unit_ScriptWizardPort.h"
#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepFrame.h"

#include "cloudapi/Unit_ScriptXmlFile.h"

#include <QPixmap>

#include <array>
#include <functional>

class QCommandLinkButton;
class QLabel;
class QToolButton;
class TFieldsTakenOutLabel;

// The screen-pop scripts (actions) of the integration, one link each: add (up to four), change and
// delete them through the script wizard, or go on without any. A preset brings its own scripts.
class TWizardStepScriptsFrame : public TWizardStepFrame, public IWizardScriptsStep {
    Q_OBJECT
public:
    static constexpr int kMaxScripts = 4;

    // aCreateScriptWizard makes the nested script wizard, which lists the scripts of aScripts;
    // aScriptsFolder holds the preset's script files.
    TWizardStepScriptsFrame(QWidget* aParent, const TWizardPresetScripts& aPresetScripts,
                            const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
                            const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
                            const QString& aXmlApplication, bool aSingleFrameWizard,
                            TScriptWizardFactory aCreateScriptWizard, const IScriptCatalogue& aScripts,
                            const QString& aScriptsFolder = DefaultScriptsFolder());
    ~TWizardStepScriptsFrame() override;

    QLabel* Label_Subheader = nullptr;
    QWidget* Panel_Scripts = nullptr;
    QCommandLinkButton* Button_AddScript = nullptr;
    QCommandLinkButton* Button_Skip = nullptr;
    // Under the buttons: the fields that are gone whose tokens were taken out of the scripts.
    TFieldsTakenOutLabel* Label_FieldsTakenOut = nullptr;
    // Index 0: a script without problem; 1: a script with one.
    std::array<QPixmap, 2> ImageList_Scripts;

    // The controls of script aIndex; null outside the list.
    QCommandLinkButton* ScriptButton(int aIndex) const;
    QToolButton* ScriptDeleteButton(int aIndex) const;

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepScripts;
    }
    bool GetReadyToProceed() const override;
    void ApplyStaticLanguage() override;
    void Initialize() override;
    void SetPageSubHeader(const QString& aText) override;

    // IWizardScriptsStep.
    TVoxidra2014CommunicationReplicatorScriptArray Scripts() const override { return mScripts; }
    void SetScripts(const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) override;
    void OpenScript(const QString& aXmlFile, bool aSkipToKeys) override;
    void ShowFieldsTakenOut(const QStringList& aLabels) override;

    // Tells the user of an error, and asks a yes/no question (No the default); message boxes when
    // unassigned.
    void SetOnShowError(std::function<void(const QString&)> aEvent) override {
        mShowErrorEvent = std::move(aEvent);
    }
    void SetOnConfirm(TConfirmEvent aEvent) override { mConfirmEvent = std::move(aEvent); }

    void Button_AddScriptClick();
    void Button_SkipClick() { CommandNext(false); }
    void ScriptClick(int aIndex);
    void ScriptDeleteClick(int aIndex);

private:
    void ReadPresetScript(const QString& aFilename, bool aEnabled);
    void BuildButtons();
    std::unique_ptr<IScriptWizardPort> MakeScriptWizard();
    // Runs UpdateScript on the script at aIndex and takes the result on OK.
    void ChangeScript(int aIndex, bool aSkipToKeys, bool aAlwaysNext, bool aHideWizard);

    QString mXmlApplication;
    QString mScriptsFolder;
    TScriptWizardFactory mCreateScriptWizard;
    const IScriptCatalogue& mScriptCatalogue;
    TVoxidra2014CommunicationReplicatorScriptArray mScripts;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mDatasourceFields;
    TVoxidra2014CommunicationIdentifierValueRecordArray mDatasourceSettings;
    QStringList mEnabledScripts;
    QStringList mDisabledScripts;
    QString mPrimaryScript;
    QString mPageSubheader;
    std::vector<QCommandLinkButton*> mScriptButtons;
    std::vector<QToolButton*> mDeleteButtons;
    std::function<void(const QString&)> mShowErrorEvent;
    TConfirmEvent mConfirmEvent;
};
