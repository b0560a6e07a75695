#include "Unit_FakeOAuthVendor.h"

#include "https/Unit_UrlEncoding.h"
#include "oauth/Unit_OAuthBrowser.h"
#include "json/Unit_JsonValue.h"

namespace {

constexpr const char* cPollPath = "/api/oauth/getcodeClient";

} // namespace

TFakeOAuthServer::TFakeOAuthServer(const QStringList& aExtraHostNames)
    : mServer(TFakeCloudServer::TCertificate::eTrusted, QString(), aExtraHostNames) {
    mServer.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
        if (aRequest.mPath != cPollPath || !aRequest.mQuery.startsWith("state="))
            return false;
        const QString state = QString::fromUtf8(aRequest.mQuery.mid(6));
        std::lock_guard lock(mMutex);
        const auto it = mDeliveries.find(state);
        if (it == mDeliveries.end())
            return false; // a script of the relay route, else the built-in 404
        TJsonValue body = TJsonValue::Object();
        body.add(QStringLiteral("Code"), TJsonValue::String(it->mCode));
        body.add(QStringLiteral("UserAgent"), TJsonValue::String(it->mUserAgent));
        body.add(QStringLiteral("ResponseUrl"), TJsonValue::String(it->mResponseUrl));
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
    mDeliveries.insert(aState, {aCode, aUserAgent, aResponseUrl});
}

void TFakeOAuthServer::SetTokenAnswer(const QByteArray& aPath, const QByteArray& aJsonBody, int aStatus) {
    TFakeCloudAnswer answer;
    answer.mStatus = aStatus;
    answer.mBody = aJsonBody;
    mServer.SetAnswer(aPath, answer);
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
    for (const TFakeCloudRequest& request : RequestsTo(cPollPath))
        states << QString::fromUtf8(request.mQuery.mid(6));
    return states;
}

TFakeOAuthBrowser::TFakeOAuthBrowser(TFakeOAuthServer& aRelay)
    : mRelay(aRelay) {}

TOAuthBrowser TFakeOAuthBrowser::Browser() {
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
        mLaunches.push_back({aProgram, aArguments});
    }
    if (!mLaunchSucceeds)
        return false;
    const QString address = aArguments.value(aArguments.size() - 1);
    const QString state = ExtractUrlQueryParameter(address, QStringLiteral("state"));
    const QString redirect = PercentDecode(ExtractUrlQueryParameter(address, QStringLiteral("redirect_uri")));
    if (mCode.isEmpty() || state.isEmpty())
        return true;
    const QString redirectState = mRedirectState.isEmpty() ? state : mRedirectState;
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
    return mLaunches.empty() ? QString()
                             : mLaunches.back().mArguments.value(mLaunches.back().mArguments.size() - 1);
}

TFakeRedtailApi::TFakeRedtailApi(const QString& aApiKey)
    : mApiKey(aApiKey) {
    mServer.SetHandler([this](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
        if (aRequest.mPath != kPath)
            return false;
        std::lock_guard lock(mMutex);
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
    mAnswers.insert(
        "Basic " + (mApiKey + QLatin1Char(':') + aUser + QLatin1Char(':') + aPassword).toUtf8().toBase64(),
        aAnswer);
}
