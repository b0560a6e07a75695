/*
 * An OAuth page that adds the offline-access and consent parameters through SetExtraParams, marks
 * its settings as version 2 and opens the sign-in address through the private Chrome service
 * instead of the base's choice.
 */
#include "Unit_WizardStepDataSourceSettingsGSuiteFrame.h"

TWizardStepDataSourceSettingsGSuiteFrame::TWizardStepDataSourceSettingsGSuiteFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const QString& aAuthorizationUrl, const QString& aTokenUrl, const QString& aClientId,
    const QString& aClientSecret, const QString& aScope, const QString& aRedirectUrl)
    : TWizardStepDataSourceSettingsOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                              aAuthorizationUrl, aTokenUrl, aClientId, aClientSecret, aScope,
                                              aRedirectUrl) {
    SetExtraParams(QStringLiteral("&access_type=offline&prompt=consent"));
    SetDatasourceVersion(2);
}

bool TWizardStepDataSourceSettingsGSuiteFrame::OpenAuthorizationAddress(const QString& aUrl) {
    // False when no browser could be started or the page has no services.
    return OpenInPrivateChrome(aUrl);
}
