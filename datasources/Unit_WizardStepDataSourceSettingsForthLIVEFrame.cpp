/*
 * Settings page for one data source with two edits, a client ID and a masked client secret, built
 * in the constructor; ApplyStaticLanguage then gives their labels translated captions.
 */
#include "Unit_WizardStepDataSourceSettingsForthLIVEFrame.h"

#include <QLabel>
#include <QLineEdit>

TWizardStepDataSourceSettingsForthLIVEFrame::TWizardStepDataSourceSettingsForthLIVEFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    Edit_ClientId =
        AddSettingEdit(0, QStringLiteral("ClientId"), QStringLiteral("ClientID"), &Label_ClientId);
    Edit_ClientSecret = AddSettingEdit(1, QStringLiteral("ClientSecret"), QStringLiteral("ClientSecret"),
                                       &Label_ClientSecret, eSettingMasked);
    // Puts the checking status at 159, the same top that form pages use by default.
    SetCheckingTop(159);
}

void TWizardStepDataSourceSettingsForthLIVEFrame::ApplyStaticLanguage() {
    // Base texts come first; the labels it sets next were created by the constructor.
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_ClientId->setText(Translate(QStringLiteral("Client ID")));
    Label_ClientSecret->setText(Translate(QStringLiteral("Client Secret")));
}
