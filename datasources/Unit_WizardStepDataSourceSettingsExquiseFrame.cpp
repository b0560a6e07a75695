/*
 * Keeps one local folder path, stored under "ExquiseFolder". Loading settings only shows the
 * stored path. Choosing a folder in the dialog clears the datasource, accepts the path and, when
 * it is not empty, moves on at once with CommandNext(false). The page is ready as soon as the path
 * is not empty.
 */
#include "Unit_WizardStepDataSourceSettingsExquiseFrame.h"

#include "records/Unit_IdentifierValueRecord.h"

#include <QLabel>
#include <QPushButton>

namespace {
const QString kExquiseFolder = QStringLiteral("ExquiseFolder");
} // namespace

TWizardStepDataSourceSettingsExquiseFrame::TWizardStepDataSourceSettingsExquiseFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsLocalFileFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                  TChosen::eFolder) {
    Button_ChooseLocation = mChooseButton;
    Label_Location = mChosenLabel;
    // Places the checking status under the folder controls.
    SetCheckingTop(75);
}

void TWizardStepDataSourceSettingsExquiseFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsLocalFileFrame::ApplyStaticLanguage();
    ShowChooseTexts();
}

bool TWizardStepDataSourceSettingsExquiseFrame::GetReadyToProceed() const {
    return !mExquiseFolder.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsExquiseFrame::GetDatasourceSettings() const {
    return {{kExquiseFolder, mExquiseFolder}};
}

void TWizardStepDataSourceSettingsExquiseFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // An absent key gives an empty path, which leaves the page not ready.
    mExquiseFolder = VariantValueToText(GetIdentifierValue(aSettings, kExquiseFolder, QString()));
    ShowChosenPath(mExquiseFolder);
    StateChanged();
}

void TWizardStepDataSourceSettingsExquiseFrame::Button_ChooseLocationClick() {
    const QString chosen = ChooseFolderName();
    // A cancelled dialog keeps the earlier folder and settings.
    if (chosen.isEmpty())
        return;
    DoDatasourceClear();
    // The same point serves both position arguments of AcceptLocalPath here.
    mExquiseFolder = AcceptLocalPath(chosen, QPoint(12, 77), QPoint(12, 77));
    ShowChosenPath(mExquiseFolder);
    StateChanged();
    // Only an accepted, non-empty path triggers the step forward.
    if (!mExquiseFolder.isEmpty())
        CommandNext(false);
}
