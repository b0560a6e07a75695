#pragma once

#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

// GSuite: the OAuth sign-in in a private Chrome or Chromium window (the default browser when neither is
// installed), asking for offline access and a fresh consent, so that Google hands out a refresh token
// even for an account that signed in before. Writes settings version 2.
class TWizardStepDataSourceSettingsGSuiteFrame : public TWizardStepDataSourceSettingsOAuthFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsGSuiteFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                             const QString& aDatasourceHeader,
                                             const QString& aAuthorizationUrl, const QString& aTokenUrl,
                                             const QString& aClientId, const QString& aClientSecret,
                                             const QString& aScope, const QString& aRedirectUrl);

protected:
    bool OpenAuthorizationAddress(const QString& aUrl) override;
};
