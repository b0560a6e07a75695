/*
 * Builds the SuiteCRM Online settings page as three rows of edits added through the base frame's
 * AddSettingEdit, with the secret row masked, and sets the labels' texts each time the language is
 * applied.
 */
#include "Unit_WizardStepDataSourceSettingsSuiteCRMOnlineFrame.h"

#include <QLabel>
#include <QLineEdit>

TWizardStepDataSourceSettingsSuiteCRMOnlineFrame::TWizardStepDataSourceSettingsSuiteCRMOnlineFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    Edit_ClientId =
        AddSettingEdit(0, QStringLiteral("ClientId"), QStringLiteral("ClientID"), &Label_ClientId);
    Edit_ClientSecret = AddSettingEdit(1, QStringLiteral("ClientSecret"), QStringLiteral("ClientSecret"),
                                       &Label_ClientSecret, eSettingMasked);
    Edit_Url = AddSettingEdit(2, QStringLiteral("Url"), QStringLiteral("URL"), &Label_Url);
    // The checking status goes at top 159, below the three rows of edits.
    SetCheckingTop(159);
}

void TWizardStepDataSourceSettingsSuiteCRMOnlineFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_ClientId->setText(Translate(QStringLiteral("Client ID")));
    Label_ClientSecret->setText(Translate(QStringLiteral("Client secret")));
    // The URL label is set as it stands, without Translate, unlike the other two labels.
    Label_Url->setText(QStringLiteral("URL"));
}
