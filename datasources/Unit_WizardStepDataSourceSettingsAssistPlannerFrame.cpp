/*
 * Lays out the AssistPlanner settings page as four labelled edit rows: client id, a masked client
 * secret, the token domain and the API domain. ApplyStaticLanguage then gives each label its
 * caption.
 */
#include "Unit_WizardStepDataSourceSettingsAssistPlannerFrame.h"

#include <QLabel>
#include <QLineEdit>

TWizardStepDataSourceSettingsAssistPlannerFrame::TWizardStepDataSourceSettingsAssistPlannerFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    // The rows are added in order 0 to 3, and each call stores the label it creates through the
    // pointer passed in.
    Edit_ClientId =
        AddSettingEdit(0, QStringLiteral("ClientId"), QStringLiteral("ClientID"), &Label_ClientId);
    Edit_ClientSecret = AddSettingEdit(1, QStringLiteral("ClientSecret"), QStringLiteral("ClientSecret"),
                                       &Label_ClientSecret, eSettingMasked);
    Edit_TokenDomain =
        AddSettingEdit(2, QStringLiteral("TokenDomain"), QStringLiteral("TokenDomain"), &Label_TokenDomain);
    Edit_ApiDomain =
        AddSettingEdit(3, QStringLiteral("ApiDomain"), QStringLiteral("ApiDomain"), &Label_ApiDomain);
    SetCheckingTop(200);
}

// The base captions are set first. "Token " and "API " stay as written, so both domain labels
// share the one translated word "Domain".
void TWizardStepDataSourceSettingsAssistPlannerFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Label_ClientId->setText(Translate(QStringLiteral("Client ID")));
    Label_ClientSecret->setText(Translate(QStringLiteral("Client secret")));
    Label_TokenDomain->setText(QStringLiteral("Token ") + Translate(QStringLiteral("Domain")));
    Label_ApiDomain->setText(QStringLiteral("API ") + Translate(QStringLiteral("Domain")));
}
