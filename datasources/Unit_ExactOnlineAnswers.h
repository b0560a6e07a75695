#pragma once

#include "json/Unit_JsonValue.h"

#include <QString>

#include <optional>
#include <vector>

// What the service answers for the Exact Online page: the regional servers with their OAuth
// applications, and the divisions (administrations) of the account signed in to.

struct TExactOnlineServerRecord {
    QString Country;
    QString ServerUrl;
    QString ClientId;
    QString ClientSecret;
    QString RedirectUri;
};

struct TExactOnlineDivisionRecord {
    QString Name;
    QString Division;
};

// The server addresses come from an answer of the service and receive the client secret: only an https
// address with a host and without user information is used.
bool IsExactOnlineServerUrl(const QString& aUrl);

// The servers of an information answer ({"Result":[{...}, ...]}) in order, leaving out every record
// without a usable address; none for an answer of another shape.
std::vector<TExactOnlineServerRecord> ReadExactOnlineServers(const TJsonValue* aInfoResult);

// The divisions of an information answer in order; none when it has no "Result" array.
std::optional<std::vector<TExactOnlineDivisionRecord>>
ReadExactOnlineDivisions(const TJsonValue* aInfoResult);
