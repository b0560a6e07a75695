/*
 * Maps registry-style key paths onto INI files under the user's config folder and wraps each file
 * in a QSettings. The static calls all go through FileOfKey, so a path it rejects is at once
 * absent, undeletable and unopenable. An instance reads and writes values in memory. Flush, which
 * the destructor also calls, writes them out and narrows the file's mode.
 */
#include "Unit_RegistryKey.h"

#include "records/Unit_BareFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

QString ConfigHome() {
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules treat it as unset,
    // and ~/.config is used instead.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

bool MakePrivateFolder(const QString& aFolder) {
    // mkpath also makes missing parents, but only the last folder is set to 0700; a failed chmod
    // fails the whole call.
    if (!QDir().mkpath(aFolder))
        return false;
    return ::chmod(QFile::encodeName(aFolder).constData(), 0700) == 0;
}

} // namespace

QString TRegistryKey::FileOfKey(const QString& aKeyPath) {
    // Example: "Software\Prod\Program" gives the parts Prod and Program and the file <config
    // home>/Prod/Program.conf. "Software\A\B\C" leaves three names after the prefix and gives
    // empty, as does "Software" alone. Empty pieces from doubled backslashes are dropped.
    QStringList parts = aKeyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty() || parts.size() > 2)
        return QString();
    for (const QString& part : parts)
        if (!IsBareFileName(part))
            return QString();
    // A key of one name (the legacy hand-over key) is a file of its own beside the product folders.
    return ConfigHome() + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".conf");
}

bool TRegistryKey::KeyExists(const QString& aKeyPath) {
    const QString file = FileOfKey(aKeyPath);
    return !file.isEmpty() && QFileInfo(file).isFile();
}

bool TRegistryKey::DeleteKey(const QString& aKeyPath) {
    const QString file = FileOfKey(aKeyPath);
    return !file.isEmpty() && QFile::remove(file);
}

std::unique_ptr<TRegistryKey> TRegistryKey::Open(const QString& aKeyPath) {
    if (!KeyExists(aKeyPath))
        return nullptr;
    // FileOfKey runs a second time here, and KeyExists has already shown that it is not empty.
    return std::unique_ptr<TRegistryKey>(new TRegistryKey(FileOfKey(aKeyPath)));
}

std::unique_ptr<TRegistryKey> TRegistryKey::Create(const QString& aKeyPath) {
    const QString file = FileOfKey(aKeyPath);
    // Only the folder is made here; no file is written until the settings are synced.
    if (file.isEmpty() || !MakePrivateFolder(QFileInfo(file).absolutePath()))
        return nullptr;
    return std::unique_ptr<TRegistryKey>(new TRegistryKey(file));
}

TRegistryKey::TRegistryKey(const QString& aFileName)
    : mFileName(aFileName)
    , mSettings(std::make_unique<QSettings>(aFileName, QSettings::IniFormat)) {}

TRegistryKey::~TRegistryKey() {
    Flush();
}

bool TRegistryKey::ValueExists(const QString& aName) const {
    return mSettings->contains(aName);
}

QString TRegistryKey::ReadString(const QString& aName, const QString& aDefault) const {
    const QVariant value = mSettings->value(aName);
    // An absent name gives aDefault, while a present but empty value gives empty text.
    return value.isValid() ? value.toString() : aDefault;
}

std::optional<int64_t> TRegistryKey::ReadInteger(const QString& aName) const {
    bool ok = false;
    const qlonglong value = mSettings->value(aName).toLongLong(&ok);
    return ok ? std::optional<int64_t>(value) : std::nullopt;
}

bool TRegistryKey::ReadBool(const QString& aName, bool aDefault) const {
    // Example: " TRUE " is trimmed and matches true, while "yes" or a missing name falls back to
    // aDefault. WriteBool stores 1 or 0, so its values read back here.
    const QString text = ReadString(aName).trimmed();
    if (text == u"1" || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text == u"0" || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return aDefault;
}

void TRegistryKey::WriteString(const QString& aName, const QString& aValue) {
    mSettings->setValue(aName, aValue);
}

void TRegistryKey::WriteInteger(const QString& aName, int64_t aValue) {
    mSettings->setValue(aName, static_cast<qlonglong>(aValue));
}

void TRegistryKey::WriteBool(const QString& aName, bool aValue) {
    mSettings->setValue(aName, aValue ? 1 : 0);
}

void TRegistryKey::DeleteValue(const QString& aName) {
    mSettings->remove(aName);
}

bool TRegistryKey::SubKeyExists(const QString& aSubKey) const {
    // The match is exact and case-sensitive among the groups at the top level of the file.
    return mSettings->childGroups().contains(aSubKey);
}

bool TRegistryKey::Flush() {
    mSettings->sync();
    // QSettings replaces the file on every write, so its mode is set again each time.
    if (QFileInfo::exists(mFileName))
        ::chmod(QFile::encodeName(mFileName).constData(), 0600);
    return mSettings->status() == QSettings::NoError;
}
