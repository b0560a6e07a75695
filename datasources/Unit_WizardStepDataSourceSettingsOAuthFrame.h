#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include "oauth/Unit_OAUTHPollingThread.h"

#include <utility>
#include <vector>

class QPushButton;
class TOAuthRelaySignIn;

// The settings page of a type whose only setting is an OAuth 2 sign-in with the vendor values of the
// service's registered application. Connect opens the vendor's sign-in in the user's browser; the
// service's relay receives the vendor's redirect and the page learns the code from it (polling
// thread), exchanges it for tokens at the vendor's token endpoint and moves the wizard on. The
// integration keeps the refresh token; the access token is given to the test read only.
//
// The sign-in stops when the page is left (hidden), cancelled, started again or destroyed.
class TWizardStepDataSourceSettingsOAuthFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsOAuthFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                            const QString& aDatasourceHeader, const QString& aAuthorizationUrl,
                                            const QString& aTokenUrl, const QString& aClientId,
                                            const QString& aClientSecret, const QString& aScope,
                                            const QString& aRedirectUrl);
    ~TWizardStepDataSourceSettingsOAuthFrame() override;

    QPushButton* Button_Connect = nullptr;
    QPushButton* Button_StopWaiting = nullptr;
    QLabel* Label_WaitingForOAUTHVerification = nullptr;

    // Further query text for the authorisation address, appended as it is.
    void SetExtraParams(const QString& aValue) { mExtraParams = aValue; }
    // Written as DatasourceVersion when above 1.
    void SetDatasourceVersion(int aValue) { mDatasourceVersion = aValue; }
    // A fixed setting added to every settings array; an existing name gets the new value.
    void AddStaticDatasourceSetting(const QString& aIdentifier, const QString& aValue);

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    void SecondTick() override;
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    // Takes nothing: an existing integration needs a new sign-in.
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    void Button_ConnectClick();
    void Button_StopWaitingClick();
    void StopPolling();

    // The state of the sign-in in progress (empty when none), and the tokens of the last exchange.
    const QString& WaitingForState() const;
    const QString& AccessToken() const { return mAccessToken; }
    const QString& RefreshToken() const { return mRefreshToken; }

    // Where the page's status texts show.
    static constexpr QPoint kStatePoint{12, 131};

protected:
    // The vendor's authorisation address for a sign-in.
    virtual QString AuthorizationAddress(const QString& aState) const;
    // Opens it; false when no browser could be started.
    virtual bool OpenAuthorizationAddress(const QString& aUrl);
    // Exchanges the code for tokens; aResponseUrl is the address at which the vendor called the relay.
    virtual void RequestTokens(const QString& aCode, const QString& aResponseUrl);
    // POSTs the code with the registered application's values as a form to aTokenUrl and takes the
    // tokens of the answer; on any failure the tokens stay empty and the status says so.
    bool ExchangeCode(const QString& aTokenUrl, const QString& aCode);
    void hideEvent(QHideEvent* aEvent) override;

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
    void StartAuthorization();
    void StartPolling();
    void WMOAuthCodeReceived(const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord);
    void WMOAuthFailed(const QString& aError);

    TOAuthRelaySignIn* mSignIn = nullptr;
    int mWaitingForResponseLabelDots = 0;
    std::vector<std::pair<QString, QString>> mStaticDatasourceSettings;
    int mDatasourceVersion = 1;
};
