/*
 * Declares the step that offers one button per data source; the step is ready to proceed only once
 * a button has set the chosen id.
 */
#pragma once

#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepPresetHelpFrame.h"

class QCommandLinkButton;

// Shown when the chosen preset offers two or more data sources: one button per data source.
class TWizardStepApplicationDataSourceFrame : public TWizardStepPresetHelpFrame,
                                              public IWizardApplicationDatasourceStep {
    Q_OBJECT
public:
    using TWizardStepPresetHelpFrame::TWizardStepPresetHelpFrame;

    QWidget* Panel_Datasources = nullptr;

    QString DatasourceId() const override { return mDatasourceId; }
    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepApplicationDatasource;
    }
    bool GetReadyToProceed() const override { return !mDatasourceId.isEmpty(); }
    void ApplyStaticLanguage() override;
    void Initialize() override;
    void ResizeContent() override;

    // Called with the button's index by the connection Initialize makes.
    void DatasourceButtonClick(int aIndex);

private:
    // The buttons of the last Initialize, which the next Initialize deletes.
    std::vector<QCommandLinkButton*> mButtons;
    QString mDatasourceId;
};
