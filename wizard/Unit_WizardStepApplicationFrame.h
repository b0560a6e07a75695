#pragma once

#include "Unit_WizardStepFactory.h"
#include "Unit_WizardStepFrame.h"

#include <QIcon>

#include <vector>

class QCommandLinkButton;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The first step of a new integration: pick an application preset from the applications folder, or
// configure recognition and scripts by hand.
class TWizardStepApplicationFrame : public TWizardStepFrame, public IWizardApplicationStep {
    Q_OBJECT
public:
    TWizardStepApplicationFrame(QWidget* aParent, const QString& aApplicationsFolder);

    QListWidget* ListView_Applications = nullptr;
    QCommandLinkButton* Button_CustomApplication = nullptr;
    QLineEdit* Edit_Search = nullptr;

    QString SelectedApplication() const override { return mSelectedApplication; }
    TVoxidra2014ConfigurationStepEnum GetStepType() const override {
        return eVoxidra2014ConfigurationStepApplication;
    }
    void ApplyStaticLanguage() override;
    void ResizeContent() override;
    void Initialize() override;
    void InitializeFocus() override;

    void LoadApplications();
    void FilterApplications();

    // A click on aItem (none: on no item) and Enter released in the list.
    void ListView_ApplicationsClick(QListWidgetItem* aItem);
    void ListView_ApplicationsKeyUp();
    void Button_CustomApplicationClick();
    void Edit_SearchChange();

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    struct TApplication {
        QString mName;
        QIcon mIcon;
    };
    QString mApplicationsFolder;
    QString mSelectedApplication;
    std::vector<TApplication> mApplications;
};
