#pragma once

// Small helpers shared by the HTTPS and signature tests.

#include "Unit_TestCertificates.h"
#include "VoxDevSigning.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Signs aFile with the given key pairs (base names of .pem/.key files) through the signing tool.
inline bool SignWith(const QString& aFile, const QStringList& aKeyPairBases) {
    QStringList arguments;
    for (const QString& base : aKeyPairBases)
        arguments << QStringLiteral("--cert") << base + QStringLiteral(".pem") << QStringLiteral("--key")
                  << base + QStringLiteral(".key");
    arguments << aFile;
    QProcess process;
    process.start(QStringLiteral(VOX_BIN_DIR "/vox-sign"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

inline bool WriteBytes(const QString& aPath, const QByteArray& aData) {
    QFile file(aPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(aData) == aData.size();
}

inline QByteArray ReadBytes(const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
