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

#include "tqhsx_send_once.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

namespace tqhsx {

enum class THopMethod { eGet, ePost, ePut, eDelete };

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

    TRedirectWalk(const QString& aUrl, THopMethod aMethod, std::chrono::milliseconds aTimeout,
                  TFollow aFollow)
        : mUrl(aUrl.toUtf8())
        , mFrom(aUrl, QUrl::StrictMode)
        , mMethod(aMethod)
        , mFollow(aFollow)
        , mDeadline(std::chrono::steady_clock::now() + aTimeout) {}

    // Before a hop's transfer: the milliseconds it may take, 0 when the request's time is up. The count
    // of sends starts afresh: a hop is a request of its own.
    long BeginHop() {
        mSends = TSends{mMethod == THopMethod::ePost, 0};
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
        if (!sameOrigin && (mMethod != THopMethod::eGet || mFollow == TFollow::eOwnOrigin))
            return TStep::eAnswer;
        if (mMethod != THopMethod::eGet &&
            (aStatus == 303 || ((aStatus == 301 || aStatus == 302) && mMethod == THopMethod::ePost))) {
            mMethod = THopMethod::eGet;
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
    THopMethod Method() const { return mMethod; }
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
    THopMethod mMethod;
    TFollow mFollow;
    std::chrono::steady_clock::time_point mDeadline;
    TSends mSends;
    int mRedirects = 0;
    bool mTurnedIntoGet = false;
    bool mWithCredentials = true;
};

} // namespace tqhsx
