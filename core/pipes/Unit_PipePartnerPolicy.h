#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Decides whether a process on the other end of a local socket is the partner the program talks to.
// The rule is an object so that the owner can configure it (accepted signer names) and tests can put
// a known identity in its place.
class IPipePartnerPolicy {
public:
    virtual ~IPipePartnerPolicy() = default;
    // Empty when the process is accepted; otherwise the error text of the refusal. aUserId is what the
    // socket reported for the peer; aExecutablePath is the path the caller found for it.
    virtual QString CheckPartner(qint64 aProcessId, uid_t aUserId, const QString& aExecutablePath) const = 0;
    // The same for a process known only by its id (the receiving side).
    QString CheckProcess(qint64 aProcessId) const;
};

// The partner rule: the process runs as this user, and its running image (/proc/PID/exe, checked on
// the open descriptor) is code-signed by one of the accepted signers.
class TSignedPartnerPolicy : public IPipePartnerPolicy {
public:
    // An empty list means the program's accepted signer names at the time of each check.
    explicit TSignedPartnerPolicy(QStringList aAcceptedSignerNames = {});
    QString CheckPartner(qint64 aProcessId, uid_t aUserId, const QString& aExecutablePath) const override;

private:
    QStringList mAcceptedSignerNames;
};

// The uid that owns the process (from /proc/PID), or (uid_t)-1 when it cannot be read.
uid_t ProcessUserId(qint64 aProcessId);
