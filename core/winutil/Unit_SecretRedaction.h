#pragma once

#include "json/Unit_JsonValue.h"

#include <QString>

// Every log line and traffic line goes through RedactSecrets before it is shown, written or sent to the
// cloud log. It masks the values of data source settings, passwords, macro parameters and every member
// whose name speaks of a password, secret, token or key, at any depth, and leaves the rest readable.

inline constexpr auto kRedactedValue = "***";

// True for a member name whose value is a secret by itself (Password, PassWord, AccessToken,
// RefreshToken, ClientSecret, ApiKey, apiKey, ...).
bool IsSecretMemberName(const QString& aName);

// Masks a JSON value in place.
void RedactSecretsInJson(TJsonValue& aValue);

// A line of text: a JSON text, a text with a JSON document after a prefix ("[PIPE TX] {...}",
// "...Message={...}"), or anything else; name/value pairs of secret names are masked in whatever is
// left over.
QString RedactSecrets(const QString& aText);

// What redacting one log line may cost: a longer line is redacted up to this many characters and the
// rest is left out, never logged unredacted. The cloud log is written on the window's thread, and a
// gateway's error page can be megabytes.
inline constexpr qsizetype kRedactedLineLimit = 256 * 1024;

// RedactSecrets of the first aLimit characters of aText at most, followed by "… (N characters left
// out)" when there were more.
QString RedactSecretsWithin(const QString& aText, qsizetype aLimit = kRedactedLineLimit);
