#pragma once

#include <QSettings>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The per-user registry values the Windows version keeps, here as INI files: the key
// "Software\<Product>\<Name>" becomes $XDG_CONFIG_HOME/<Product>/<Name>.conf (folder 0700, file 0600), a
// subkey a group, value names stay as they are; a key of one name, "Software\<Name>", is
// $XDG_CONFIG_HOME/<Name>.conf. A key "exists" when its file does: QSettings itself always opens.
class TRegistryKey {
public:
    // The file behind a key path such as "Software\Tavrin\Caller Lookup Setup"; empty when a part is not
    // a bare name or the path is deeper than that.
    static QString FileOfKey(const QString& aKeyPath);
    static bool KeyExists(const QString& aKeyPath);
    static bool DeleteKey(const QString& aKeyPath);

    // Opens an existing key; nothing when it does not exist.
    static std::unique_ptr<TRegistryKey> Open(const QString& aKeyPath);
    // Opens a key, creating it (and its folder) when missing.
    static std::unique_ptr<TRegistryKey> Create(const QString& aKeyPath);

    ~TRegistryKey();

    // aName may name a value of a subkey as "Subkey/Value".
    bool ValueExists(const QString& aName) const;
    QString ReadString(const QString& aName, const QString& aDefault = QString()) const;
    std::optional<int64_t> ReadInteger(const QString& aName) const;
    // 0/1 as the Windows version stores them, or true/false.
    bool ReadBool(const QString& aName, bool aDefault = false) const;
    void WriteString(const QString& aName, const QString& aValue);
    void WriteInteger(const QString& aName, int64_t aValue);
    void WriteBool(const QString& aName, bool aValue);
    void DeleteValue(const QString& aName);
    bool SubKeyExists(const QString& aSubKey) const;

    // Writes pending changes and keeps the file private to the user; false when that failed.
    bool Flush();

private:
    explicit TRegistryKey(const QString& aFileName);

    QString mFileName;
    std::unique_ptr<QSettings> mSettings;
};
