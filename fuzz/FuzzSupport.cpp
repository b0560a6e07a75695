#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// aPath made absolute against the working folder: the user folders below must be absolute, or the
// key store, which rightly refuses a relative one, falls back to the home folder.
QByteArray AbsolutePath(const QByteArray& aPath) {
    return QFile::encodeName(QDir::current().absoluteFilePath(QFile::decodeName(aPath)));
}

QString& ScratchFolder() {
    static QString folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv) {
    // The fixed round names the folder (a fresh one of the same path everywhere): a made-up name
    // would reach what the decoders compare and change the round's figures from run to run.
    QByteArray folder = qgetenv("VOX_FUZZ_SCRATCH");
    if (!folder.isEmpty()) {
        folder = AbsolutePath(folder);
        if (!QDir().mkpath(QString::fromLocal8Bit(folder))) {
            std::perror("VOX_FUZZ_SCRATCH");
            std::abort();
        }
    } else {
        QByteArray base = qgetenv("TMPDIR");
        if (base.isEmpty())
            base = "/tmp";
        folder = AbsolutePath(base) + "/vox-fuzz-XXXXXX";
        if (!::mkdtemp(folder.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
    }
    ScratchFolder() = QString::fromLocal8Bit(folder);
    // The home folder too: what falls back to it, or asks for it, stays in the scratch folder.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
        const QByteArray path = folder + '/' + name;
        QDir().mkpath(QString::fromLocal8Bit(path));
        QFile::setPermissions(QString::fromLocal8Bit(path),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::setenv(name, path.constData(), 1);
    }
    // One application for the whole run; some decoders ask it for the program's folder, the socket
    // target needs its event loop.
    static QCoreApplication application(*aArgc, *aArgv);
    // The folder goes when the run ends normally; after a finding it stays for a look.
    std::atexit([] { QDir(ScratchFolder()).removeRecursively(); });
    return 0;
}

QString FuzzScratchFolder() {
    return ScratchFolder();
}

QString FuzzScratchFolder(const QString& aName) {
    const QString path = ScratchFolder() + QLatin1Char('/') + aName;
    QDir().mkpath(path);
    return path;
}

QString FuzzText(const uint8_t* aData, size_t aSize) {
    return QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
}

QString FuzzText(const std::string& aBytes) {
    return QString::fromUtf8(aBytes.data(), static_cast<qsizetype>(aBytes.size()));
}

const QString& FuzzSecret() {
    static const QString text = QStringLiteral("Zq7Sekr1t");
    return text;
}

QByteArray FuzzBytes(const uint8_t* aData, size_t aSize) {
    return QByteArray(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
}

void WriteFuzzFile(const QString& aPath, const QByteArray& aBytes) {
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size())
        FuzzFinding("cannot write the scratch file", aPath);
}

void FuzzFinding(const char* aWhat, const QString& aDetail) {
    std::fprintf(stderr, "==FINDING== %s%s%s\n", aWhat, aDetail.isEmpty() ? "" : ": ",
                 aDetail.left(2000).toLocal8Bit().constData());
    std::abort();
}
