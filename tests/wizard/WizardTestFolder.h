/*
 * Gives each preset test its own temporary applications folder and writes named files or solid 32
 * by 32 PNG icons into it, returning each file's full path.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

// A throw-away applications folder for preset tests.
struct TPresetFolder {
    // QTemporaryDir removes the folder and its files when destroyed, so returned paths are valid
    // only while the fixture lives.
    QTemporaryDir mDir;
    QString Path() const { return mDir.path(); }
    QString Write(const QString& aName, const QByteArray& aContent) const {
        const QString path = QDir(mDir.path()).filePath(aName);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(aContent);
        return path;
    }
    QString WriteIcon(const QString& aName, QColor aColour) const {
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(aColour);
        const QString path = QDir(mDir.path()).filePath(aName);
        image.save(path, "PNG");
        return path;
    }
};
