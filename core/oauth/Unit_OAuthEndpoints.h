#pragma once

// Where the sign-ins go, and the values of the vendor applications the service registered.
//
// Hosts (with a port when not 443) are settings of the program with built-in defaults: the relay host
// (OAuthRelayHost) and the vendors' hosts by name (group VendorHosts of the settings file), so that
// tests put loopback fakes in their place. No setting turns a check off: every request still goes over
// verified https.
//
// The registered client ids and secrets, and other keys of the service's vendor applications, are
// values of the build, never of the repository: the build reads them from the file named by the CMake
// setting VOX_BUILD_SECRETS_FILE (build-secrets.conf at the top of the source tree by default), lines
// of NAME=VALUE, when that file is there. A build without them has empty values, and the pages say
// that sign-in is not configured. They are never logged or shown. The program hands this reader to the
// settings pages with their other services; tests hand theirs.

#include <QMap>
#include <QString>

QString OAuthRelayHost();
void SetOAuthRelayHost(const QString& aHost);
// The relay's redirect endpoint that the vendors send the browser back to.
QString OAuthRelayRedirectUrl();

// The host of the vendor endpoint aName ("HubSpotApi", "ZohoAccountsStem", ...): the setting's value,
// else aDefault.
QString VendorHost(const QString& aName, const QString& aDefault);
void SetVendorHostOverrides(const QMap<QString, QString>& aHosts);

// A value of the build ("HubSpot.ClientId", "Redtail.ApiKey", ...); empty when the build has none.
QString BuildSecret(const QString& aName);
// Parses the NAME=VALUE lines of a build-secrets file; blank lines and lines starting "#" are skipped.
QMap<QString, QString> ParseBuildSecrets(const QByteArray& aText);
