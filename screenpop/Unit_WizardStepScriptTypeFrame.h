#pragma once

#include "Unit_ScriptCatalogue.h"
#include "Unit_WizardStepScriptFrame.h"

class QCommandLinkButton;
class QComboBox;
class QLabel;

// Whether a predefined script may be offered for an integration with these recognition fields: an
// unlinked script or at least one field, every required label present (letter case ignored) and every
// required field type present.
bool ScriptAvailabilityOffered(const TScriptAvailabilityRecord& aRecord,
                               const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields);

// The first page of a new script: one of three own kinds, or a predefined script from the catalogue.
// A choice moves the wizard on at once.
class TWizardStepScriptTypeFrame : public TWizardStepScriptFrame {
    Q_OBJECT
public:
    // aScripts: the catalogue the existing scripts are offered from; none offers none.
    TWizardStepScriptTypeFrame(
        QWidget* aParent, const IScriptCatalogue* aScripts,
        const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields = {});

    QLabel* Label_NewScript = nullptr;
    QCommandLinkButton* Button_FindApplication = nullptr;
    QCommandLinkButton* Button_OpenApplication = nullptr;
    QCommandLinkButton* Button_OpenWebpage = nullptr;
    QLabel* Label_ExistingScript = nullptr;
    QComboBox* ComboBox_ExistingScript = nullptr;

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepScriptType;
    }
    void ApplyStaticLanguage() override;
    void Initialize() override;
    // The page starts on its first choice, as the other pages of choices do: left to itself, the
    // first Tab went to Cancel.
    void InitializeFocus() override;

    TVoxidra2014CommunicationReplicatorScriptTypeEnum ScriptType() const { return mScriptType; }
    const QString& ScriptXml() const { return mScriptXml; }
    const QStringList& ExistingScriptFilenames() const { return mComboBoxExistingScriptFilenames; }

    void ChooseOwnKind(TVoxidra2014CommunicationReplicatorScriptTypeEnum aType);
    void ComboBoxExistingScriptChange(int aIndex);

private:
    void FillExistingScripts();

    TVoxidra2014CommunicationReplicatorScriptTypeEnum mScriptType =
        eVoxidra2014CommunicationReplicatorScriptTypeNone;
    QString mScriptXml;
    const IScriptCatalogue* mScripts;
    QStringList mComboBoxExistingScriptFilenames;
};
