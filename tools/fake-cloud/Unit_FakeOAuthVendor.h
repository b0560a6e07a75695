#pragma once

// Fakes of the OAuth peers, so that a sign-in runs end to end in a test:
// - TFakeOAuthServer: one HTTPS fake on loopback that is the service's OAuth relay and the vendors'
//   token endpoints at once. The relay answers GET /api/oauth/getcodeClient?state=S with
//   {"Code":..,"UserAgent":..,"ResponseUrl":..} once a code was delivered for S (and only once), and
//   404 otherwise; a test may script the relay route instead (Server().SetScript) for odd answers.
//   Token endpoints are scripted per path (SetTokenAnswer); every request is recorded. A token endpoint
//   may demand client authentication with HTTP Basic (RequireBasicClient): it reads the header as a
//   strict authorization server does (RFC 6749, section 2.3.1: Base64, split at the first ":", each
//   part form-decoded), answers 400 invalid_request to a part that is not properly form-encoded and 401
//   invalid_client to a missing header or another client, each with an error_description.
//   The vendors' sign-in pages, as a real browser reaches them, are served per path too
//   (ServeSignInPage): a page sends the browser back to the redirect address with a code and the state
//   it was given, or, when the vendor refuses (SetSignInRefusal: the user pressed Deny, an administrator
//   must consent, a scope is refused), with error, error_description and the state, as an authorization
//   server does (RFC 6749, sections 4.1.2 and 4.1.2.1). A request without client_id is answered 400 on
//   the page itself, never redirected; one whose response_type is not "code" is refused by redirect
//   (unsupported_response_type); one whose redirect_uri is not the registered address is answered 400
//   on the page too.
// - TFakeOAuthBrowser: the program launcher and lookup of a browser (Browser()) handed to the part
//   that opens one. It records what the part started and plays the user and the vendor: it reads
//   state and redirect_uri from the address and delivers a code for that state to the relay, as the
//   vendor's redirect would; when the vendor refuses (SetRefusal), it delivers what the relay keeps of
//   an error redirect: no code, and the redirect's address with error, error_description and state.
//
// - TFakeRedtailApi: Redtail's authentication endpoint GET /api/public/v1/authentication. It takes
//   HTTP Basic with user "API-KEY:USER" and the password, answers the answer set for those credentials,
//   and 401 {"message":"Invalid credentials"} for any others.
//
// The product is pointed at the fake through its own settings: SetOAuthRelayHost(Host()),
// SetVendorHostOverrides with Host() for the vendor hosts, SetHttpsExtraCaFile(CaFile()), and for
// hosts named by a fixed pattern (regional accounts hosts) SetVendorHttpConnectTo with ConnectTo().

#include "Unit_FakeCloudServer.h"

#include "oauth/Unit_OAuthBrowser.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

class TFakeOAuthServer {
public:
    // aExtraHostNames: host names that tests map onto this server; its certificate covers them.
    explicit TFakeOAuthServer(const QStringList& aExtraHostNames = {});
    ~TFakeOAuthServer();

    bool Start();
    TFakeCloudServer& Server() { return mServer; }
    // "127.0.0.1:PORT"
    QString Host() const;
    QString CaFile() const { return mServer.CaFile(); }
    // "aHost:443:127.0.0.1:PORT": a request for aHost reaches this server.
    QString ConnectTo(const QString& aHost) const;

    // What the vendor's redirect leaves at the relay for aState.
    void DeliverCode(const QString& aState, const QString& aCode, const QString& aUserAgent,
                     const QString& aResponseUrl);
    // The answer of a token endpoint (exact path).
    void SetTokenAnswer(const QByteArray& aPath, const QByteArray& aJsonBody, int aStatus = 200);
    // The token endpoint aPath (exact path) answers only the client aClientId with aClientSecret.
    void RequireBasicClient(const QByteArray& aPath, const QString& aClientId, const QString& aClientSecret);
    void ForgetBasicClients();

    // The vendor's sign-in page at aPath (exact path) for the application registered with the redirect
    // address aRegisteredRedirect: a request may name that address in redirect_uri or leave it out.
    void ServeSignInPage(const QByteArray& aPath, const QString& aRegisteredRedirect);
    // What the sign-in pages give: a code, with aExtraQuery appended to the redirect's query
    // ("&scope=..."); or, once SetSignInRefusal was called, the refusal.
    void SetSignInGrant(const QString& aCode, const QString& aExtraQuery = QString());
    void SetSignInRefusal(const QString& aError, const QString& aDescription);

    std::vector<TFakeCloudRequest> RequestsTo(const QByteArray& aPath) const;
    // The states the relay was asked for, in order.
    QStringList PolledStates() const;

private:
    struct TDelivery {
        QString mCode;
        QString mUserAgent;
        QString mResponseUrl;
    };
    TFakeCloudServer mServer;
    mutable std::mutex mMutex;
    QMap<QString, TDelivery> mDeliveries;
    QMap<QByteArray, std::pair<QString, QString>> mClients; // by token endpoint path
    QMap<QByteArray, QString> mSignInPages;                 // registered redirect by path
    QString mGrantCode = QStringLiteral("fake-code");
    QString mGrantExtra;
    QString mRefusalError; // none while empty
    QString mRefusalDescription;
};

// The address of a vendor's error redirect (RFC 6749, section 4.1.2.1): aRedirect with error,
// error_description and state in its form-encoded query.
QString OAuthErrorRedirect(const QString& aRedirect, const QString& aError, const QString& aDescription,
                           const QString& aState);

class TFakeOAuthBrowser {
public:
    struct TLaunch {
        QString mProgram;
        QStringList mArguments;
    };

    explicit TFakeOAuthBrowser(TFakeOAuthServer& aRelay);

    // A browser whose programs start through this fake; it must not outlive the fake.
    TOAuthBrowser Browser();
    // Its default browser, as an opener of a relay sign-in.
    std::function<bool(const QString& aUrl)> DefaultBrowser();

    // The code the vendor gives (empty: the user never finishes signing in, nothing is delivered).
    void SetCode(const QString& aCode) { mCode = aCode; }
    // Text appended to the query of the vendor's redirect ("&accounts-server=...").
    void SetRedirectExtra(const QString& aExtra) { mRedirectExtra = aExtra; }
    // The vendor refuses the sign-in at its page with aError and aDescription (none when aError is
    // empty): the relay gets no code, only the error redirect's address.
    void SetRefusal(const QString& aError, const QString& aDescription) {
        mRefusalError = aError;
        mRefusalDescription = aDescription;
    }
    // The state the vendor puts into its redirect; the one of the address when empty.
    void SetRedirectState(const QString& aState) { mRedirectState = aState; }
    // Programs the lookup finds (names such as "xdg-open", "chromium"); "xdg-open" only by default.
    void SetInstalledPrograms(const QStringList& aNames) { mInstalled = aNames; }
    // Whether a start succeeds.
    void SetLaunchSucceeds(bool aValue) { mLaunchSucceeds = aValue; }

    std::vector<TLaunch> Launches() const;
    // The address of the last launch (its last argument); empty when nothing was started.
    QString LastUrl() const;

    static constexpr const char* kUserAgent = "FakeBrowser/1.0";

private:
    bool Launch(const QString& aProgram, const QStringList& aArguments);

    TFakeOAuthServer& mRelay;
    QString mCode = QStringLiteral("fake-code");
    QString mRedirectExtra;
    QString mRedirectState;
    QString mRefusalError;
    QString mRefusalDescription;
    QStringList mInstalled{QStringLiteral("xdg-open")};
    bool mLaunchSucceeds = true;
    mutable std::mutex mMutex;
    std::vector<TLaunch> mLaunches;
};

class TFakeRedtailApi {
public:
    explicit TFakeRedtailApi(const QString& aApiKey);
    bool Start() { return mServer.Start(); }
    TFakeCloudServer& Server() { return mServer; }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(mServer.Port()); }
    QString CaFile() const { return mServer.CaFile(); }
    // The answer for a user name and password.
    void SetAnswer(const QString& aUser, const QString& aPassword, const TFakeCloudAnswer& aAnswer);

    static constexpr const char* kPath = "/api/public/v1/authentication";

private:
    QString mApiKey;
    TFakeCloudServer mServer;
    std::mutex mMutex;
    QMap<QByteArray, TFakeCloudAnswer> mAnswers; // by the Authorization header they need
};
