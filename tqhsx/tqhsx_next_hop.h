#pragma once

// The way of one request through its redirects, for the service's HTTPS library and the vendor client,
// which both follow redirects themselves rather than let libcurl: libcurl carries a POST body and its
// form on to whichever host a 307 or 308 names, and the address it makes of a relative Location carries
// the request's Basic user name and password, which the redirect never named.
//
// Per hop: the time left of the request's one limit, the send-once count afresh, and, after an answer
// with a Location, what comes next. Up to five redirects, each resolved against the address of the hop
// it answers. One that names a user or password is refused. One to another scheme, host or port is
// followed for a GET alone (and not at all where only the own host is followed), without credentials
// from then on; any other method ends with the redirect's own answer, so that a body never reaches a
// host it was not meant for. 303 turns every method into a GET without body, 301 and 302 a POST, as
// every HTTP client does.
//
// WalkRedirects below drives a request through those hops for both callers, over the curl calls as the
// caller has them: linked in the library, loaded at run time in the vendor client.

#include "tqhsx_method.h"
#include "tqhsx_send_once.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

namespace tqhsx {

enum class TFollow {
    eNone,      // a redirect is the answer
    eOwnOrigin, // only on the request's own scheme, host and port (a download)
    eAny,       // also elsewhere, for a GET
};

class TRedirectWalk {
public:
    enum class TStep {
        eAnswer,    // the hop's answer is the result
        eFollow,    // the next hop goes to Url()
        eTooMany,   // a sixth redirect
        eUserInfo,  // the redirect names a user or password
        eMalformed, // the Location is no address
    };
    static constexpr int kMaxRedirects = 5;

    TRedirectWalk(const QString& aUrl, THttpMethod aMethod, std::chrono::milliseconds aTimeout,
                  TFollow aFollow)
        : mUrl(aUrl.toUtf8())
        , mFrom(aUrl, QUrl::StrictMode)
        , mMethod(aMethod)
        , mFollow(aFollow)
        , mDeadline(std::chrono::steady_clock::now() + aTimeout) {}

    // Before a hop's transfer: the milliseconds it may take, 0 when the request's time is up. The count
    // of sends starts afresh: a hop is a request of its own.
    long BeginHop() {
        mSends = TSends{mMethod == THttpMethod::ePost, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            mDeadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<long>(left.count()) : 0L;
    }

    // After a hop's answer of aStatus with the Location header aLocation (empty without one).
    TStep Next(long aStatus, const QByteArray& aLocation) {
        mTurnedIntoGet = false;
        if (mFollow == TFollow::eNone || aStatus < 300 || aStatus > 399 || aLocation.isEmpty())
            return TStep::eAnswer;
        if (mRedirects == kMaxRedirects)
            return TStep::eTooMany;
        const QUrl to = mFrom.resolved(QUrl(QString::fromUtf8(aLocation), QUrl::StrictMode));
        if (!to.isValid())
            return TStep::eMalformed;
        if (!to.userInfo().isEmpty())
            return TStep::eUserInfo;
        const bool sameOrigin = SameOrigin(mFrom, to);
        if (!sameOrigin && (mMethod != THttpMethod::eGet || mFollow == TFollow::eOwnOrigin))
            return TStep::eAnswer;
        if (mMethod != THttpMethod::eGet &&
            (aStatus == 303 || ((aStatus == 301 || aStatus == 302) && mMethod == THttpMethod::ePost))) {
            mMethod = THttpMethod::eGet;
            mTurnedIntoGet = true;
        }
        // Credentials belong to the host they were given for, also when a later redirect comes back.
        mWithCredentials = mWithCredentials && sameOrigin;
        ++mRedirects;
        mFrom = to;
        mUrl = to.toEncoded();
        return TStep::eFollow;
    }

    // The address of the coming hop, as libcurl takes it.
    const QByteArray& Url() const { return mUrl; }
    THttpMethod Method() const { return mMethod; }
    // The last step made the request a GET without body.
    bool TurnedIntoGet() const { return mTurnedIntoGet; }
    // Every hop so far stayed on the request's own origin.
    bool WithCredentials() const { return mWithCredentials; }
    // For CURLOPT_PREREQDATA, with BeforeSend.
    TSends* Sends() { return &mSends; }
    // A POST went out once and its connection closed unanswered, and the second send was held back.
    bool SendRefused() const { return mSends.Refused(); }
    // The value of CURLOPT_FRESH_CONNECT for the hop.
    long FreshConnection() const { return mSends.FreshConnection(); }

    // The same scheme, host and port.
    static bool SameOrigin(const QUrl& aFrom, const QUrl& aTo) {
        return aFrom.isValid() && aTo.isValid() && aFrom.scheme() == aTo.scheme() &&
               aFrom.host().compare(aTo.host(), Qt::CaseInsensitive) == 0 && aFrom.port(443) == aTo.port(443);
    }

private:
    QByteArray mUrl;
    QUrl mFrom;
    THttpMethod mMethod;
    TFollow mFollow;
    std::chrono::steady_clock::time_point mDeadline;
    TSends mSends;
    int mRedirects = 0;
    bool mTurnedIntoGet = false;
    bool mWithCredentials = true;
};

// The curl calls the walk makes on a request's handle.
struct TCurlCalls {
    decltype(&curl_easy_setopt) mSetopt = nullptr;
    decltype(&curl_easy_getinfo) mGetinfo = nullptr;
};

// Basic authentication as libcurl takes it.
struct TBasicCredentials {
    QByteArray mUser;
    QByteArray mPassword;
};

// The request's method and body on aCurl; aBody must outlive the transfer.
inline void SetMethod(const TCurlCalls& aCalls, CURL* aCurl, THttpMethod aMethod, const QByteArray& aBody) {
    switch (aMethod) {
    case THttpMethod::eGet:
        aCalls.mSetopt(aCurl, CURLOPT_HTTPGET, 1L);
        break;
    case THttpMethod::ePost:
        aCalls.mSetopt(aCurl, CURLOPT_POST, 1L);
        break;
    case THttpMethod::ePut:
        aCalls.mSetopt(aCurl, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    case THttpMethod::eDelete:
        aCalls.mSetopt(aCurl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    if (HasBody(aMethod)) {
        aCalls.mSetopt(aCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(aBody.size()));
        aCalls.mSetopt(aCurl, CURLOPT_POSTFIELDS, aBody.constData());
    }
}

// Basic authentication on aCurl, or none: a hop gets the credentials exactly when the walk says so.
inline void SetBasicAuth(const TCurlCalls& aCalls, CURL* aCurl, const TBasicCredentials* aBasic,
                         bool aWithCredentials) {
    if (!aBasic)
        return;
    aCalls.mSetopt(aCurl, CURLOPT_HTTPAUTH,
                   static_cast<long>(aWithCredentials ? CURLAUTH_BASIC : CURLAUTH_NONE));
    aCalls.mSetopt(aCurl, CURLOPT_USERNAME, aWithCredentials ? aBasic->mUser.constData() : nullptr);
    aCalls.mSetopt(aCurl, CURLOPT_PASSWORD, aWithCredentials ? aBasic->mPassword.constData() : nullptr);
}

// How a walk ended.
struct TWalkEnd {
    enum class TKind {
        eAnswer,   // mStatus is the status of the answer that is the result
        eFailed,   // mCode says why; a sixth redirect, a malformed Location and the request's time too
        eCanceled, // the caller's transfer gave up
        eUserInfo, // a redirect named a user or password
    };
    TKind mKind = TKind::eFailed;
    CURLcode mCode = CURLE_OK;
    long mStatus = 0;
};

// Performs the request set up on aCurl (method, body, headers and basic authentication with
// credentials) and follows its redirects by aWalk's rule.
// - aTransfer(CURLcode&) performs one hop and sets its code; false when it was cancelled.
// - aLocation() gives the Location header of the hop's answer as the server sent it (empty without).
// - aNextHop(bool aWithCredentials) readies the caller's part of the next hop: its header list with or
//   without what authenticates the request, and what it keeps of the answer. It returns CURLE_OK, or
//   the code that ends the request.
template <typename TTransfer, typename TLocation, typename TNextHop>
TWalkEnd WalkRedirects(const TCurlCalls& aCalls, CURL* aCurl, TRedirectWalk& aWalk,
                       const TBasicCredentials* aBasic, TTransfer&& aTransfer, TLocation&& aLocation,
                       TNextHop&& aNextHop) {
    const auto failed = [](CURLcode aCode) { return TWalkEnd{TWalkEnd::TKind::eFailed, aCode, 0}; };
    aCalls.mSetopt(aCurl, CURLOPT_PREREQFUNCTION, BeforeSend);
    aCalls.mSetopt(aCurl, CURLOPT_PREREQDATA, aWalk.Sends());
    for (;;) {
        const long left = aWalk.BeginHop();
        if (left <= 0)
            return failed(CURLE_OPERATION_TIMEDOUT);
        aCalls.mSetopt(aCurl, CURLOPT_TIMEOUT_MS, left);
        aCalls.mSetopt(aCurl, CURLOPT_FRESH_CONNECT, aWalk.FreshConnection());
        CURLcode code = CURLE_OK;
        if (!aTransfer(code))
            return TWalkEnd{TWalkEnd::TKind::eCanceled, CURLE_OK, 0};
        if (code != CURLE_OK)
            return failed(code);
        long status = 0;
        aCalls.mGetinfo(aCurl, CURLINFO_RESPONSE_CODE, &status);
        switch (aWalk.Next(status, aLocation())) {
        case TRedirectWalk::TStep::eAnswer:
            // The redirect's own answer, when it is one, is the result.
            return TWalkEnd{TWalkEnd::TKind::eAnswer, CURLE_OK, status};
        case TRedirectWalk::TStep::eTooMany:
            return failed(CURLE_TOO_MANY_REDIRECTS);
        case TRedirectWalk::TStep::eMalformed:
            return failed(CURLE_URL_MALFORMAT);
        case TRedirectWalk::TStep::eUserInfo:
            return TWalkEnd{TWalkEnd::TKind::eUserInfo, CURLE_OK, 0};
        case TRedirectWalk::TStep::eFollow:
            break;
        }
        if (aWalk.TurnedIntoGet()) {
            // The body is not sent again.
            aCalls.mSetopt(aCurl, CURLOPT_CUSTOMREQUEST, nullptr);
            aCalls.mSetopt(aCurl, CURLOPT_HTTPGET, 1L);
        }
        SetBasicAuth(aCalls, aCurl, aBasic, aWalk.WithCredentials());
        if (const CURLcode next = aNextHop(aWalk.WithCredentials()); next != CURLE_OK)
            return failed(next);
        aCalls.mSetopt(aCurl, CURLOPT_URL, aWalk.Url().constData());
    }
}

} // namespace tqhsx
