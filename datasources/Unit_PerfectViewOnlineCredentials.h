#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The XML credentials file a PerfectView Online customer has from the vendor:
// <Credentials><ApiKey>..</ApiKey><DatabaseId>..</DatabaseId><UserId>..</UserId>
// <ApplicationUrl>..</ApplicationUrl><ApiUrl>..</ApiUrl></Credentials>.
struct TPerfectViewOnlineCredentials {
    QString ApiKey;
    QString DatabaseId;
    QString UserId;
    QString ApplicationUrl;
    QString ApiUrl;
};

// The values of the direct children of the document element Credentials, names matched exactly (the
// first of a name counts; a missing one is empty); none when the file is not well-formed XML or has
// another document element.
std::optional<TPerfectViewOnlineCredentials> ReadPerfectViewOnlineCredentials(const QByteArray& aBytes);
