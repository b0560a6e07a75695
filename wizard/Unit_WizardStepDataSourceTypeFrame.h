#pragma once

#include "Unit_DatasourceTypeList.h"
#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepFrame.h"

#include <vector>

class QCommandLinkButton;
class QLabel;
class QListWidget;

// For a custom configuration: the general-purpose types as large links, every other offered type in
// a list by its display name.
class TWizardStepDataSourceTypeFrame : public TWizardStepFrame, public IWizardDatasourceTypeStep {
    Q_OBJECT
public:
    TWizardStepDataSourceTypeFrame(QWidget* aParent, const IDatasourceTypeList& aDatasourceTypes);

    QWidget* Panel_BaseMethods = nullptr;
    QLabel* Label_ApplicationSpecific = nullptr;
    QListWidget* ListBox_ApplicationSpecific = nullptr;

    QString SelectedDatasourceType() const override { return mSelectedDatasourceType; }
    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepDatasourceType;
    }
    bool GetReadyToProceed() const override { return !mSelectedDatasourceType.isEmpty(); }
    void ApplyStaticLanguage() override;
    void Initialize() override;

    void BaseMethodClick(int aPoolIndex);
    // Any click, key or mouse action on the list: the choice follows the selected item.
    void ListBox_ApplicationSpecificClick();
    void ListBox_ApplicationSpecificDblClick();

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    const IDatasourceTypeList& mDatasourceTypes;
    std::vector<QCommandLinkButton*> mBaseButtons;
    QString mSelectedDatasourceType;
};
