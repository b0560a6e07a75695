#pragma once

#include "Unit_WizardStepDataSourceSettingsRelaySignInFrame.h"

#include <utility>
#include <vector>

// The settings page of a type whose only setting is an OAuth 2 sign-in with the vendor values of the
// service's registered application. Connect opens the vendor's sign-in in the user's browser; the
// service's relay receives the vendor's redirect and the page learns the code from it (polling
// thread), exchanges it for tokens at the vendor's token endpoint and moves the wizard on. The
// integration keeps the refresh token; the access token is given to the test read only.
class TWizardStepDataSourceSettingsOAuthFrame : public TWizardStepDataSourceSettingsRelaySignInFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsOAuthFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                            const QString& aDatasourceHeader,
                                            const QString& aAuthorizationUrl, const QString& aTokenUrl,
                                            const QString& aClientId, const QString& aClientSecret,
                                            const QString& aScope, const QString& aRedirectUrl);

    // Further query text for the authorisation address, appended as it is.
    void SetExtraParams(const QString& aValue) { mExtraParams = aValue; }
    // Written as DatasourceVersion when above 1.
    void SetDatasourceVersion(int aValue) { mDatasourceVersion = aValue; }
    // A fixed setting added to every settings array; an existing name gets the new value.
    void AddStaticDatasourceSetting(const QString& aIdentifier, const QString& aValue);

    bool GetReadyToProceed() const override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    // Takes nothing: an existing integration needs a new sign-in.
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    void Button_ConnectClick();

    // The tokens of the last exchange.
    const QString& AccessToken() const { return mAccessToken; }
    const QString& RefreshToken() const { return mRefreshToken; }

    // Where the page's status texts show.
    static constexpr QPoint kStatePoint{12, 131};

protected:
    // The vendor's authorisation address for a sign-in.
    virtual QString AuthorizationAddress(const QString& aState) const;
    // Opens it; false when no browser could be started.
    virtual bool OpenAuthorizationAddress(const QString& aUrl);
    // Where the code is exchanged; aResponseUrl is the address at which the vendor called the relay.
    virtual QString TokenUrl(const QString& aResponseUrl);
    void CodeReceived(const QString& aCode,
                      const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;

    QString mAuthorizationUrl;
    QString mTokenUrl;
    QString mClientId;
    QString mClientSecret;
    QString mScope;
    QString mRedirectUrl;
    QString mExtraParams;
    QString mAccessToken;
    QString mRefreshToken;

private:
    void TokenAnswer(const TVendorHttpResponse& aResponse);
    void ShowResult();

    std::vector<std::pair<QString, QString>> mStaticDatasourceSettings;
    int mDatasourceVersion = 1;
};
