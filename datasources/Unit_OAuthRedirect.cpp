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

QString QueryParameterValue(const QString& aUrl, const QString& aName, TQueryParameterPlace aPlace) {
    // The query ends at the fragment, and a "?" inside the fragment starts none.
    qsizetype end = aUrl.indexOf(QLatin1Char('#'));
    if (end < 0)
        end = aUrl.size();
    const qsizetype question = QStringView(aUrl).left(end).indexOf(QLatin1Char('?'));
    if (question < 0 || aName.isEmpty())
        return QString();
    const QStringView query = QStringView(aUrl).mid(question + 1, end - question - 1);
    const QString marker = aName + QLatin1Char('=');
    bool first = true;
    for (const QStringView parameter : query.tokenize(QLatin1Char('&'))) {
        if (parameter.startsWith(marker))
            return PercentDecode(parameter.mid(marker.size()).toString());
        if (first && aPlace == TQueryParameterPlace::eFirstOnly)
            return QString();
        first = false;
    }
    return QString();
}
