#pragma once

#include "Unit_WizardStepScriptFrame.h"

#include "records/Unit_IdentifierValueRecord.h"

class QLabel;
class QWidget;

// Data source settings put into a macro parameter's text: every "@(" + identifier + ")" (letter case
// ignored) becomes the setting's value as text, then every "^(" + identifier + ")" (exact case) the
// value in its typed form (whole and real numbers in the C locale, a Boolean as -1 or 0).
QString SubstituteSettingTokens(const QString& aText,
                                const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings);
// The typed form of a setting for "^(": the empty text for a value without one.
QString TypedSettingText(const TVariantValue& aValue);
// A setting whose value must never be shown as it is (passwords, keys, secrets, tokens).
bool IsSecretSettingIdentifier(const QString& aIdentifier);

// The page of the scripts that run a predefined action with parameters: the name, and one control per
// parameter definition of the predefined script, filled from the stored values or the defaults.
// Setting tokens stay visible as they are typed; they are replaced when the record is read, so that a
// stored password or key never appears in an edit.
class TWizardStepScriptCSDParamsFrame : public TWizardStepScriptDetailsFrame {
    Q_OBJECT
public:
    TWizardStepScriptCSDParamsFrame(
        QWidget* aParent, const TVoxidra2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
        const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields);

    QLabel* Label_Parameters = nullptr;
    QWidget* Panel_Arguments = nullptr;

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepScriptCSDParams;
    }
    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const override;
    void SetScriptRecord(const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) override;

private:
    void BuildParameterControls();
    // What the control of a definition shows for aValue: a stored value that is the default with its
    // settings put in shows the default's tokens again.
    QString ShownText(const TVoxidra2014CommunicationScriptCSDFieldRecord& aDefinition,
                      const TVariantValue& aValue) const;
    bool ShowsSecret(const QString& aText) const;

    TVoxidra2014CommunicationIdentifierValueRecordArray mDatasourceSettings;
};
