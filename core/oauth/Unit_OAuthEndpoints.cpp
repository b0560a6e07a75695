/*
 * Holds the relay host and the vendor host overrides as process-wide settings behind one mutex, so
 * readers on worker threads such as the polling thread see whole values. It also turns the build's
 * embedded NAME=VALUE bytes into a lookup map on first use.
 */
#include "Unit_OAuthEndpoints.h"

#include <QList>

#include <mutex>

// The file the build read, as bytes (generated into the build folder, never into the repository).
extern const unsigned char gVoxBuildSecretsData[];
extern const unsigned long gVoxBuildSecretsSize;

namespace {

std::mutex gMutex;
QString gRelayHost = QStringLiteral("oauth.voxidra.com");
QMap<QString, QString> gVendorHosts;

const QMap<QString, QString>& BuiltSecrets() {
    // Parsed once, on the first call, by a function-local static whose initialisation C++ makes
    // thread-safe; later calls reuse the same map.
    static const QMap<QString, QString> cSecrets = ParseBuildSecrets(QByteArray(
        reinterpret_cast<const char*>(gVoxBuildSecretsData), static_cast<qsizetype>(gVoxBuildSecretsSize)));
    return cSecrets;
}

} // namespace

QString OAuthRelayHost() {
    std::lock_guard lock(gMutex);
    return gRelayHost;
}

void SetOAuthRelayHost(const QString& aHost) {
    std::lock_guard lock(gMutex);
    // An empty host is ignored, so the relay host never becomes empty.
    if (!aHost.isEmpty())
        gRelayHost = aHost;
}

QString OAuthRelayRedirectUrl() {
    return QStringLiteral("https://") + OAuthRelayHost() + QStringLiteral("/webapi/oauth2");
}

QString VendorHost(const QString& aName, const QString& aDefault) {
    std::lock_guard lock(gMutex);
    const QString value = gVendorHosts.value(aName);
    return value.isEmpty() ? aDefault : value;
}

void SetVendorHostOverrides(const QMap<QString, QString>& aHosts) {
    std::lock_guard lock(gMutex);
    gVendorHosts = aHosts;
}

QString BuildSecret(const QString& aName) {
    return BuiltSecrets().value(aName);
}

QMap<QString, QString> ParseBuildSecrets(const QByteArray& aText) {
    QMap<QString, QString> values;
    for (const QByteArray& raw : aText.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        // A line without "=" (-1) or with "=" first (0, no name) is skipped; a later duplicate
        // name replaces an earlier one, because QMap::insert overwrites.
        if (equals <= 0)
            continue;
        values.insert(QString::fromUtf8(line.left(equals).trimmed()),
                      QString::fromUtf8(line.mid(equals + 1).trimmed()));
    }
    return values;
}
