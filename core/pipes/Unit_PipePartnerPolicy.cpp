/*
 * Decides whether the process at the other end of a local socket may be talked to. A partner must
 * run under this process's effective user and have its executable signed by an accepted signer.
 * CheckProcess serves callers that know only a pid: it finds the image path and owner uid, then
 * hands them to the virtual CheckPartner. Every check returns empty text for acceptance and a
 * message for refusal.
 */
#include "pipes/Unit_PipePartnerPolicy.h"

#include "https/Unit_CodeSignature.h"
#include "winutil/Unit_WindowsHelpers.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

// The owner of the /proc/PID directory is taken as the process's uid; a non-positive id or a
// failed stat gives (uid_t)-1.
uid_t ProcessUserId(qint64 aProcessId) {
    if (aProcessId <= 0)
        return static_cast<uid_t>(-1);
    struct stat st {};
    const QByteArray path = QFile::encodeName(QStringLiteral("/proc/%1").arg(aProcessId));
    if (::stat(path.constData(), &st) != 0)
        return static_cast<uid_t>(-1);
    return st.st_uid;
}

// Checked in order: id, then image path, then the partner rule, so the first failure decides the
// message.
QString IPipePartnerPolicy::CheckProcess(qint64 aProcessId) const {
    if (aProcessId <= 0)
        return QStringLiteral("Unable to get NamedPipeServerProcessId for validation");
    const QString path = GetProcessImagePath(aProcessId);
    if (path.isEmpty())
        return QStringLiteral("Unable to get FileName from ProcessId for validation");
    return CheckPartner(aProcessId, ProcessUserId(aProcessId), path);
}

TSignedPartnerPolicy::TSignedPartnerPolicy(QStringList aAcceptedSignerNames)
    : mAcceptedSignerNames(std::move(aAcceptedSignerNames)) {}

QString TSignedPartnerPolicy::CheckPartner(qint64 aProcessId, uid_t aUserId,
                                           const QString& /*aExecutablePath*/) const {
    // Another account's process is never a partner, whatever it runs.
    if (aUserId != ::geteuid())
        return QStringLiteral("Pipe partner runs as another user");
    // An empty configured list is resolved anew on each call, so a change to the program's
    // accepted names takes effect at once.
    const QStringList names = mAcceptedSignerNames.isEmpty() ? AcceptedSignerNames() : mAcceptedSignerNames;
    TCodeSignatureCheck check;
    const int fd = OpenProcessExecutableChecked(static_cast<pid_t>(aProcessId), names, &check);
    // The descriptor matters only as a verdict, so it is closed at once.
    if (fd >= 0) {
        ::close(fd);
        return QString();
    }
    // The signer name is known only when the signature itself held.
    if (!check.mSignerName.isEmpty())
        return QStringLiteral("FileName was not codesigned with the right certificate");
    return QStringLiteral("FileName was not codesigned");
}
