/*
 * On each Initialize, rebuilds one button per data source of the application and stacks the
 * buttons in a panel that grows with each one. A click records that source's id and asks to go on.
 */
#include "Unit_WizardStepApplicationDataSourceFrame.h"

#include "Unit_ChoiceButton.h"

#include <QLabel>

namespace {
constexpr int kButtonHeight = 58;
}

void TWizardStepApplicationDataSourceFrame::ApplyStaticLanguage() {
    TWizardStepPresetHelpFrame::ApplyStaticLanguage();
    ShowPageHeader(
        Translate(QStringLiteral("Choose how you want to link to this application's recognition")));
}

void TWizardStepApplicationDataSourceFrame::Initialize() {
    // The panel is made once and reused across Initialize calls.
    if (!Panel_Datasources) {
        Panel_Datasources = new QWidget(this);
        Panel_Datasources->setObjectName(QStringLiteral("Panel_Datasources"));
    }
    TWizardStepPresetHelpFrame::Initialize();
    // Buttons from an earlier Initialize are deleted, so repeated calls do not stack duplicates.
    for (QCommandLinkButton* button : mButtons)
        delete button;
    mButtons.clear();
    // The height starts at zero and grows by kButtonHeight per button: three sources give 174
    // pixels, with buttons at y 0, 58 and 116.
    Panel_Datasources->setGeometry(12, 48, width() - 24, 0);
    const int count = GetApplicationDatasourceCount();
    for (int index = 0; index < count; ++index) {
        const QString id = GetApplicationDatasourceId(index);
        auto* button = new TChoiceButton(id, GetApplicationDatasourceDescription(id), Panel_Datasources);
        button->setObjectName(QStringLiteral("Button_Datasource%1").arg(index));
        button->setGeometry(0, Panel_Datasources->height(), Panel_Datasources->width(), kButtonHeight);
        button->setProperty("Tag", index);
        Panel_Datasources->resize(Panel_Datasources->width(), Panel_Datasources->height() + kButtonHeight);
        connect(button, &QCommandLinkButton::clicked, this, [this, index] { DatasourceButtonClick(index); });
        button->show();
        mButtons.push_back(button);
    }
}

void TWizardStepApplicationDataSourceFrame::ResizeContent() {
    if (!Panel_Datasources)
        return;
    Panel_Datasources->resize(width() - 24, Panel_Datasources->height());
    for (QCommandLinkButton* button : mButtons)
        button->resize(Panel_Datasources->width(), kButtonHeight);
}

void TWizardStepApplicationDataSourceFrame::DatasourceButtonClick(int aIndex) {
    // The id is stored before CommandNext, so GetReadyToProceed already sees it.
    mDatasourceId = GetApplicationDatasourceId(aIndex);
    CommandNext(false);
}
