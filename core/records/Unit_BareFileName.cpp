/*
 * Checks that a name from outside is a single path component, then finds it in a folder: first by
 * its exact name, then by a case-insensitive scan of the folder's listing.
 */
#include "Unit_BareFileName.h"

#include <QDir>
#include <QFileInfo>

bool IsBareFileName(const QString& aName) {
    // Any ".." is refused, even inside a name such as "a..b". Only "." on its own is refused, so a
    // leading dot as in ".config" passes.
    return !aName.isEmpty() && aName != QLatin1String(".") && !aName.contains(QLatin1Char('/')) &&
           !aName.contains(QLatin1Char('\\')) && !aName.contains(QLatin1String("..")) &&
           !aName.contains(QChar(u'\0'));
}

QString FindBareFileIgnoringCase(const QString& aFolder, const QString& aName) {
    if (!IsBareFileName(aName))
        return QString();
    const QDir folder(aFolder);
    const QString exact = folder.filePath(aName);
    if (QFileInfo(exact).isFile())
        return exact;
    // Hidden is listed so that dot-files can match too. The first entry equal to aName ignoring
    // case wins, in the order the listing returns.
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(aName, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return QString();
}

QString FindFolderIgnoringCase(const QString& aParent, const QString& aName) {
    const QDir parent(aParent);
    const QString exact = parent.filePath(aName);
    if (QFileInfo(exact).isDir())
        return exact;
    const QStringList entries = parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(aName, Qt::CaseInsensitive) == 0)
            return parent.filePath(entry);
    return exact;
}
