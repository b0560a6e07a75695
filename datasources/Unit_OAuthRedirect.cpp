/*
 * Compares a sign-in address with the expected redirect part by part, after both are parsed
 * strictly. The query is ignored, and each port is compared with its scheme's default filled in.
 */
#include "Unit_OAuthRedirect.h"

#include "https/Unit_UrlEncoding.h"

#include <QUrl>

namespace {

int EffectivePort(const QUrl& aUrl) {
    const QString scheme = aUrl.scheme();
    return aUrl.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

bool IsRedirectAddress(const QString& aUrl, const QString& aRedirectAddress) {
    const QUrl url(aUrl, QUrl::StrictMode);
    const QUrl redirect(aRedirectAddress, QUrl::StrictMode);
    if (!url.isValid() || !redirect.isValid() || redirect.host().isEmpty())
        return false;
    return url.scheme() == redirect.scheme() && url.host() == redirect.host() &&
           EffectivePort(url) == EffectivePort(redirect) &&
           url.path(QUrl::FullyEncoded) == redirect.path(QUrl::FullyEncoded);
}
