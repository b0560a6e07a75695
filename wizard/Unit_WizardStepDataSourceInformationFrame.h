#pragma once

#include "Unit_WizardStepPresetHelpFrame.h"

// Shown for a preset data source of type "none": it only informs, with the preset's own texts, and
// leads on to the scripts.
class TWizardStepDataSourceInformationFrame : public TWizardStepPresetHelpFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceInformationFrame(QWidget* aParent, const QString& aApplicationsFolder,
                                          TOpenHelpDocument aOpener);

    QLabel* Label_Subheader = nullptr;

    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepDatasourceInformation;
    }
    void SetPageSubHeader(const QString& aText) override;
    void ResizeContent() override;
};
