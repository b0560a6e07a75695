#pragma once

#include "Unit_WizardStepScriptLinkFrame.h"

// The page of a script that opens a web page.
class TWizardStepScriptOpenWebpageFrame : public TWizardStepScriptLinkFrame {
    Q_OBJECT
public:
    // aSearchAddress: what the address edit shows for a script without one (a setting, ending in "q=").
    TWizardStepScriptOpenWebpageFrame(
        QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields,
        const QString& aSearchAddress);

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepScriptOpenWebpage;
    }
    void ApplyStaticLanguage() override;
    TVoxidra2014CommunicationReplicatorScriptRecord GetScriptRecord() const override;
    void SetScriptRecord(const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) override;
    void ActionResetDefaultsClick() override;

protected:
    QLineEdit* TokenEdit() const override { return Edit_Link; }

private:
    void PlaceControls();

    QString mBaseWebpage;
    QString mSearchAddress;
};
