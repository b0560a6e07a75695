/*
 * Builds fake OAuth peers on TFakeCloudServer's handler hook. TFakeOAuthServer checks Basic client
 * authentication on token paths and passes good clients on to that path's scripted answer. It also
 * serves a vendor sign-in page that redirects with a code or a refusal, and a relay poll route
 * that hands out, once, the code delivered earlier under a state. TFakeOAuthBrowser stands in for
 * opening a browser: it records each launch and, from the opened address's state and redirect_uri,
 * calls DeliverCode on the relay the way a finished sign-in would. TFakeRedtailApi answers its one
 * path from answers keyed by the expected Basic header.
 */
#include "Unit_FakeOAuthVendor.h"

#include "https/Unit_UrlEncoding.h"
#include "oauth/Unit_OAuthBrowser.h"
#include "json/Unit_JsonValue.h"

#include <QStringDecoder>

namespace {

// A poll's query must begin with "state="; everything after those six characters is taken as the
// state, without percent-decoding.
constexpr const char* cPollPath = "/api/oauth/getcodeClient";

bool IsHex(char aChar) {
    return (aChar >= '0' && aChar <= '9') || (aChar >= 'A' && aChar <= 'F') || (aChar >= 'a' && aChar <= 'f');
}

// One part of the Basic header's user:password, form-decoded; false when it is not properly encoded: a
// byte outside the unreserved characters, "+" and "%XX", a "%" without two hexadecimal digits, or bytes
// that are not UTF-8 once decoded.
bool FormDecodeCredential(const QByteArray& aPart, QString& aDecoded) {
    QByteArray bytes;
    for (qsizetype i = 0; i < aPart.size(); ++i) {
        const char c = aPart[i];
        // Only unreserved characters pass unchanged. A raw ':' or ' ' makes the part invalid, so a
        // colon inside an id or secret must arrive as %3A.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~')
            bytes += c;
        else if (c == '+')
            bytes += ' ';
        else if (c == '%' && i + 2 < aPart.size() && IsHex(aPart[i + 1]) && IsHex(aPart[i + 2])) {
            // Two hex digits give one byte. For example, "%C3%A9" gives the bytes C3 A9, which
            // decode below to é.
            bytes += static_cast<char>(aPart.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            return false;
    }
    // Stateless, so an incomplete UTF-8 sequence at the end is reported as an error and not held
    // back for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    aDecoded = utf8(bytes);
    return !utf8.hasError();
}

TFakeCloudAnswer OAuthError(int aStatus, const char* aError, const char* aDescription) {
    TJsonValue body = TJsonValue::Object();
    body.add(QStringLiteral("error"), TJsonValue::String(QString::fromLatin1(aError)));
    body.add(QStringLiteral("error_description"), TJsonValue::String(QString::fromLatin1(aDescription)));
    TFakeCloudAnswer answer = FakeAnswer(aStatus, body.toText().toUtf8());
    // A 401 also carries a Basic challenge; a 400 does not.
    if (aStatus == 401)
        answer.mExtraHeaders = {{"WWW-Authenticate", "Basic realm=\"token\""}};
    return answer;
}

// The client authentication of a token request; true when it is aClient, else aAnswer is the refusal.
bool BasicClientMatches(const TFakeCloudRequest& aRequest, const std::pair<QString, QString>& aClient,
                        TFakeCloudAnswer& aAnswer) {
    // Checks in order: no Basic scheme gives 401; bad base64, a missing colon or a badly encoded
    // part gives 400; a wrong id or secret gives 401.
    const QByteArray header = aRequest.Header("Authorization");
    if (!header.startsWith("Basic ")) {
        aAnswer = OAuthError(401, "invalid_client", "no client authentication");
        return false;
    }
    const auto result =
        QByteArray::fromBase64Encoding(header.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // A base64 error leaves the decoded text empty. It has no colon, so it ends in the 400 answer.
    const QByteArray decoded = result ? result.decoded : QByteArray();
    // The split is at the first colon. Any later raw colon falls in the secret, which
    // FormDecodeCredential then rejects.
    const qsizetype colon = decoded.indexOf(':');
    QString id;
    QString secret;
    if (colon < 0 || !FormDecodeCredential(decoded.left(colon), id) ||
        !FormDecodeCredential(decoded.mid(colon + 1), secret)) {
        aAnswer =
            OAuthError(400, "invalid_request",
                       "client_id and client_secret in the authorization header are not properly encoded");
        return false;
    }
    if (id != aClient.first || secret != aClient.second) {
        aAnswer = OAuthError(401, "invalid_client", "client authentication failed");
        return false;
    }
    return true;
}

// A value in a form-encoded query: blanks as "+", as authorization servers write their error texts.
QString FormValue(const QString& aText) {
    // "access denied" becomes "access+denied"; every other encoded byte stays in %XX form.
    return PercentEncode(aText).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

// The vendor's sign-in page: the browser is sent on to the redirect address with what the vendor gives.
TFakeCloudAnswer SignInPageAnswer(const TFakeCloudRequest& aRequest, const QString& aRegisteredRedirect,
                                  const QString& aCode, const QString& aExtra, const QString& aRefusalError,
                                  const QString& aRefusalDescription) {
    // The query is passed with a leading "?" so that QueryParameterValue can read its parameters.
    const QString query = QStringLiteral("?") + QString::fromLatin1(aRequest.mQuery);
    // Without a known client there is no application whose redirect address could be trusted: the
    // page says so itself and sends the browser nowhere.
    if (QueryParameterValue(query, QStringLiteral("client_id")).isEmpty())
        return FakeAnswer(400, "<html><body>invalid_request: client_id is missing</body></html>");
    // A redirect address other than the one registered could be anyone's: the code, or the refusal,
    // goes to none but the registered one.
    QString redirect = QueryParameterValue(query, QStringLiteral("redirect_uri"));
    // When redirect_uri is missing, the registered address is used; when it differs, the answer is
    // a 400 page and no redirect at all.
    if (redirect.isEmpty())
        redirect = aRegisteredRedirect;
    else if (redirect != aRegisteredRedirect)
        return FakeAnswer(400, "<html><body>invalid_request: redirect_uri is not registered</body></html>");
    const QString state = QueryParameterValue(query, QStringLiteral("state"));
    QString location;
    // response_type must be exactly "code". Next, a refusal that has been set wins. Otherwise
    // aExtra is appended as given, right after the code.
    if (QueryParameterValue(query, QStringLiteral("response_type")) != u"code")
        location = OAuthErrorRedirect(redirect, QStringLiteral("unsupported_response_type"),
                                      QStringLiteral("Only the authorization code flow is supported"), state);
    else if (!aRefusalError.isEmpty())
        location = OAuthErrorRedirect(redirect, aRefusalError, aRefusalDescription, state);
    else
        location = redirect + QStringLiteral("?code=") + PercentEncode(aCode) + aExtra +
                   (state.isEmpty() ? QString() : QStringLiteral("&state=") + PercentEncode(state));
    TFakeCloudAnswer answer = FakeAnswer(302);
    answer.mExtraHeaders = {{"Location", location.toUtf8()}};
    return answer;
}

} // namespace

QString OAuthErrorRedirect(const QString& aRedirect, const QString& aError, const QString& aDescription,
                           const QString& aState) {
    QString address = aRedirect + QStringLiteral("?error=") + FormValue(aError);
    if (!aDescription.isEmpty())
        address += QStringLiteral("&error_description=") + FormValue(aDescription);
    // The state goes back whenever the request had one, so the client knows which sign-in was refused.
    if (!aState.isEmpty())
        address += QStringLiteral("&state=") + FormValue(aState);
    return address;
}

TFakeOAuthServer::TFakeOAuthServer(const QStringList& aExtraHostNames)
    : mServer(TFakeCloudServer::TCertificate::eTrusted, QString(), aExtraHostNames) {
    // The lambda captures this and takes mMutex, because tests change the tables while the server
    // answers. The order is: client paths, then sign-in pages, then the poll route.
    mServer.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
        std::lock_guard lock(mMutex);
        // On a client path, true only on refusal. For a good client it returns false, so the
        // answer set with SetTokenAnswer for that path is used.
        if (const auto client = mClients.constFind(aRequest.mPath); client != mClients.constEnd())
            // A refusal is the answer; a good client gets the endpoint's scripted answer.
            return !BasicClientMatches(aRequest, client.value(), aAnswer);
        if (const auto page = mSignInPages.constFind(aRequest.mPath); page != mSignInPages.constEnd()) {
            aAnswer = SignInPageAnswer(aRequest, page.value(), mGrantCode, mGrantExtra, mRefusalError,
                                       mRefusalDescription);
            return true;
        }
        if (aRequest.mPath != cPollPath || !aRequest.mQuery.startsWith("state="))
            return false;
        const QString state = QString::fromUtf8(aRequest.mQuery.mid(6));
        const auto it = mDeliveries.find(state);
        if (it == mDeliveries.end())
            return false; // a script of the relay route, else the built-in 404
        TJsonValue body = TJsonValue::Object();
        body.add(QStringLiteral("Code"), TJsonValue::String(it->mCode));
        body.add(QStringLiteral("UserAgent"), TJsonValue::String(it->mUserAgent));
        body.add(QStringLiteral("ResponseUrl"), TJsonValue::String(it->mResponseUrl));
        // Each delivery is handed out once. A second poll with the same state falls through to a
        // script or the 404.
        mDeliveries.erase(it);
        aAnswer.mStatus = 200;
        aAnswer.mBody = body.toText().toUtf8();
        return true;
    });
}

TFakeOAuthServer::~TFakeOAuthServer() {
    mServer.Stop();
}

bool TFakeOAuthServer::Start() {
    return mServer.Start();
}

QString TFakeOAuthServer::Host() const {
    return QStringLiteral("127.0.0.1:%1").arg(mServer.Port());
}

QString TFakeOAuthServer::ConnectTo(const QString& aHost) const {
    return aHost + QStringLiteral(":443:127.0.0.1:%1").arg(mServer.Port());
}

void TFakeOAuthServer::DeliverCode(const QString& aState, const QString& aCode, const QString& aUserAgent,
                                   const QString& aResponseUrl) {
    std::lock_guard lock(mMutex);
    // A second delivery under the same state replaces the first.
    mDeliveries.insert(aState, {aCode, aUserAgent, aResponseUrl});
}

// No lock needed here: the answer is stored in the server's script table. The content type stays
// the JSON default.
void TFakeOAuthServer::SetTokenAnswer(const QByteArray& aPath, const QByteArray& aJsonBody, int aStatus) {
    TFakeCloudAnswer answer;
    answer.mStatus = aStatus;
    answer.mBody = aJsonBody;
    mServer.SetAnswer(aPath, answer);
}

void TFakeOAuthServer::RequireBasicClient(const QByteArray& aPath, const QString& aClientId,
                                          const QString& aClientSecret) {
    std::lock_guard lock(mMutex);
    mClients.insert(aPath, {aClientId, aClientSecret});
}

void TFakeOAuthServer::ForgetBasicClients() {
    std::lock_guard lock(mMutex);
    mClients.clear();
}

void TFakeOAuthServer::ServeSignInPage(const QByteArray& aPath, const QString& aRegisteredRedirect) {
    std::lock_guard lock(mMutex);
    mSignInPages.insert(aPath, aRegisteredRedirect);
}

// A grant clears any refusal. SetSignInRefusal leaves the grant alone, and the refusal wins while
// it is set.
void TFakeOAuthServer::SetSignInGrant(const QString& aCode, const QString& aExtraQuery) {
    std::lock_guard lock(mMutex);
    mGrantCode = aCode;
    mGrantExtra = aExtraQuery;
    mRefusalError.clear();
    mRefusalDescription.clear();
}

void TFakeOAuthServer::SetSignInRefusal(const QString& aError, const QString& aDescription) {
    std::lock_guard lock(mMutex);
    mRefusalError = aError;
    mRefusalDescription = aDescription;
}

std::vector<TFakeCloudRequest> TFakeOAuthServer::RequestsTo(const QByteArray& aPath) const {
    std::vector<TFakeCloudRequest> found;
    for (const TFakeCloudRequest& request : mServer.Requests())
        if (request.mPath == aPath)
            found.push_back(request);
    return found;
}

QStringList TFakeOAuthServer::PolledStates() const {
    QStringList states;
    // Each recorded poll in the order it arrived, with its first six characters (the "state="
    // prefix) cut off.
    for (const TFakeCloudRequest& request : RequestsTo(cPollPath))
        states << QString::fromUtf8(request.mQuery.mid(6));
    return states;
}

TFakeOAuthBrowser::TFakeOAuthBrowser(TFakeOAuthServer& aRelay)
    : mRelay(aRelay) {}

TOAuthBrowser TFakeOAuthBrowser::Browser() {
    // The lambdas capture this, so the returned TOAuthBrowser must not outlive this object. A
    // program counts as installed, at /usr/bin/<name>, only when it is in mInstalled.
    return TOAuthBrowser([this](const QString& aProgram,
                                const QStringList& aArguments) { return Launch(aProgram, aArguments); },
                         [this](const QString& aName) {
                             return mInstalled.contains(aName) ? QStringLiteral("/usr/bin/") + aName
                                                               : QString();
                         });
}

std::function<bool(const QString& aUrl)> TFakeOAuthBrowser::DefaultBrowser() {
    return [browser = Browser()](const QString& aUrl) { return browser.OpenInDefaultBrowser(aUrl); };
}

bool TFakeOAuthBrowser::Launch(const QString& aProgram, const QStringList& aArguments) {
    {
        std::lock_guard lock(mMutex);
        // Recorded before the success check, so failed launches are listed too.
        mLaunches.push_back({aProgram, aArguments});
    }
    if (!mLaunchSucceeds)
        return false;
    // The address to open is taken as the last argument.
    const QString address = aArguments.value(aArguments.size() - 1);
    const QString state = ExtractUrlQueryParameter(address, QStringLiteral("state"));
    const QString redirect = PercentDecode(ExtractUrlQueryParameter(address, QStringLiteral("redirect_uri")));
    if (state.isEmpty())
        return true;
    // The delivery stays keyed by the opened address's state. The redirect carries mRedirectState
    // instead when that is set.
    const QString redirectState = mRedirectState.isEmpty() ? state : mRedirectState;
    if (!mRefusalError.isEmpty()) {
        // The relay keeps the error redirect as it keeps a code's: under the state, with no code.
        mRelay.DeliverCode(state, QString(), QString::fromLatin1(kUserAgent),
                           OAuthErrorRedirect(redirect, mRefusalError, mRefusalDescription, redirectState));
        return true;
    }
    if (mCode.isEmpty())
        return true;
    // The code is percent-encoded and the state is not. mRedirectExtra is appended as given.
    const QString responseUrl = redirect + QStringLiteral("?code=") + PercentEncode(mCode) +
                                QStringLiteral("&state=") + redirectState + mRedirectExtra;
    mRelay.DeliverCode(state, mCode, QString::fromLatin1(kUserAgent), responseUrl);
    return true;
}

std::vector<TFakeOAuthBrowser::TLaunch> TFakeOAuthBrowser::Launches() const {
    std::lock_guard lock(mMutex);
    return mLaunches;
}

QString TFakeOAuthBrowser::LastUrl() const {
    std::lock_guard lock(mMutex);
    // The last argument of the latest launch, or empty when nothing was launched.
    return mLaunches.empty() ? QString()
                             : mLaunches.back().mArguments.value(mLaunches.back().mArguments.size() - 1);
}

TFakeRedtailApi::TFakeRedtailApi(const QString& aApiKey)
    : mApiKey(aApiKey) {
    mServer.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
        if (aRequest.mPath != kPath)
            return false;
        std::lock_guard lock(mMutex);
        // A request that is not a GET, or that has a header with no stored answer, gets a 401 JSON
        // message.
        const auto it = mAnswers.constFind(aRequest.Header("Authorization"));
        if (aRequest.mMethod == "GET" && it != mAnswers.constEnd()) {
            aAnswer = it.value();
        } else {
            aAnswer = FakeAnswer(401, R"({"message":"Invalid credentials"})");
        }
        return true;
    });
}

void TFakeRedtailApi::SetAnswer(const QString& aUser, const QString& aPassword,
                                const TFakeCloudAnswer& aAnswer) {
    std::lock_guard lock(mMutex);
    // The key is "Basic " plus base64 of apiKey:user:password. For example, key "k", user "u" and
    // password "p" give "Basic azp1OnA=".
    mAnswers.insert(
        "Basic " + (mApiKey + QLatin1Char(':') + aUser + QLatin1Char(':') + aPassword).toUtf8().toBase64(),
        aAnswer);
}
