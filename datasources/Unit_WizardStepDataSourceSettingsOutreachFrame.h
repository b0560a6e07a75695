#pragma once

#include "Unit_WizardStepDataSourceSettingsBrowserSignInFrame.h"

// Outreach: the sign-in in the program's browser with the relay's redirect address; the account's
// domain is read from the access token.
class TWizardStepDataSourceSettingsOutreachFrame : public TWizardStepDataSourceSettingsBrowserSignInFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsOutreachFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                               const QString& aDatasourceHeader);

    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;

    const QString& Domain() const { return mDomain; }

protected:
    QString AuthorizationUrl() override;
    bool IsRedirect(const QString& aURL) const override;
    void ClearTokensForSignIn() override;
    bool TakeRedirect(const QString& aURL) override;
    TVendorHttpRequest TokenRequest(const QString& aCode) const override;
    void TakeTokens(const TVendorHttpResponse& aResponse) override;
    void ShowSignInResult() override;
    TNeededTokens NeededTokens() const override { return TNeededTokens::eBoth; }

private:
    QString mAuthorizationUrl;
    QString mDomain;
};

// The Outreach domain carried in the access token: the text after "bento":" up to the next quotation
// mark, or empty. A token of three parts joined by "." (a JWT) carries it in its middle part, in
// base64url; any other token is decoded whole as Base64.
QString DomainFromOutreachAccessToken(const QString& aAccessToken);
