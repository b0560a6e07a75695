/*
 * Builds the program's settings from built-in defaults plus an optional INI file.
 * ProgramSettingsFileOf picks the file, and LoadProgramSettings reads it through two tables of
 * member pointers and one group. ProgramSettingsKeys walks the same tables, so the list of keys
 * cannot drift from what is read. The sign-in base is normalized after reading, so it ends with
 * "/" whether it came from the default or the file.
 */
#include "Unit_ProgramSettings.h"

#include "records/Unit_ConfigurationTypes.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "settings/Unit_RegistryKey.h"

#include <QFileInfo>
#include <QSettings>

// A settings= argument wins and is returned without checking it. Otherwise the key
// Software\<aProduct>\Program goes through TRegistryKey::FileOfKey: product Prod gives <config
// home>/Prod/Program.conf, which is used only if it is an existing regular file. An empty result
// means there is no file.
QString ProgramSettingsFileOf(const QString& aProduct, const QStringList& aArguments) {
    const QString given = GetCommandLineValue(aArguments, QStringLiteral("settings"), QString(), false, true);
    if (!given.isEmpty())
        return given;
    const QString key =
        TRegistryKey::FileOfKey(QStringLiteral("Software\\") + aProduct + QStringLiteral("\\Program"));
    return !key.isEmpty() && QFileInfo(key).isFile() ? key : QString();
}

namespace {

// The keys of the settings file, each read into its member; a key that is missing or empty leaves the
// default. The README lists them all, and a test holds it to this table.
struct TTextKey {
    const char* mName;
    QString TProgramSettings::*mMember;
};
const TTextKey kTextKeys[] = {
    {"SignInApiBase", &TProgramSettings::mSignInApiBase},
    {"HttpsCaFile", &TProgramSettings::mHttpsCaFile},
    {"CodeSigningCaFile", &TProgramSettings::mCodeSigningCaFile},
    {"ApplicationsFolder", &TProgramSettings::mApplicationsFolder},
    {"DocumentOpener", &TProgramSettings::mDocumentOpener},
    {"ToolSocket", &TProgramSettings::mToolSocketPath},
    {"ServiceSocket", &TProgramSettings::mServiceSocketPath},
    {"BrowserScriptHost", &TProgramSettings::mBrowserScriptHost},
    {"MacroFilesHost", &TProgramSettings::mMacroFilesHost},
    {"ExporterPath", &TProgramSettings::mExporterPath},
    {"DefaultProgram", &TProgramSettings::mDefaultProgram},
    {"WebSearchAddress", &TProgramSettings::mWebSearchAddress},
    {"OAuthRelayHost", &TProgramSettings::mOAuthRelayHost},
    {"ToolPackage", &TProgramSettings::mToolPackage},
    {"ClientPackage", &TProgramSettings::mClientPackage},
    {"PackageDatabase", &TProgramSettings::mPackageDatabase},
    {"ClientApplication", &TProgramSettings::mClientApplicationName},
    {"OpenDentalDeveloperKey", &TProgramSettings::mOpenDentalDeveloperKey},
    {"OpenIdHost", &TProgramSettings::mOpenIdHost},
};

// Keys whose value is a list: comma text, quoted items keeping their commas.
struct TListKey {
    const char* mName;
    QStringList TProgramSettings::*mMember;
};
const TListKey kListKeys[] = {
    {"AcceptedSignerNames", &TProgramSettings::mAcceptedSignerNames},
    {"VendorConnectTo", &TProgramSettings::mVendorConnectTo},
};

// The group whose every key names a vendor host.
const char* const kVendorHostsGroup = "VendorHosts";

} // namespace

TProgramSettings LoadProgramSettings(const QString& aProduct, const QStringList& aArguments) {
    TProgramSettings settings;
    const QString file = ProgramSettingsFileOf(aProduct, aArguments);
    // With no file, every member keeps its built-in default.
    if (file.isEmpty())
        return settings;
    QSettings ini(file, QSettings::IniFormat);
    // An empty value counts as missing, so the file cannot set a text key to empty; a key such as
    // SignInApiBase then keeps its default.
    for (const TTextKey& key : kTextKeys)
        if (const QString value = ini.value(QLatin1String(key.mName)).toString(); !value.isEmpty())
            settings.*key.mMember = value;
    // QSettings splits an unquoted list at commas itself; a quoted one arrives as comma text.
    for (const TListKey& key : kListKeys) {
        const QVariant value = ini.value(QLatin1String(key.mName));
        // A single item without commas arrives as a plain string and goes through
        // CommaTextToStringList, giving a list of one.
        if (value.metaType().id() == QMetaType::QStringList)
            settings.*key.mMember = value.toStringList();
        else if (!value.toString().isEmpty())
            settings.*key.mMember = CommaTextToStringList(value.toString());
    }
    ini.beginGroup(QLatin1String(kVendorHostsGroup));
    // Each key of the group becomes a vendor name mapped to its host, and an empty host is skipped
    // rather than stored. Names are read relative to the group until endGroup.
    for (const QString& name : ini.childKeys())
        if (const QString host = ini.value(name).toString(); !host.isEmpty())
            settings.mVendorHosts.insert(name, host);
    ini.endGroup();
    settings.mSignInApiBase = NormalizedBaseUrl(settings.mSignInApiBase);
    return settings;
}

// The order is text keys, then list keys, then the bracketed group, the same order
// LoadProgramSettings reads them in.
QStringList ProgramSettingsKeys() {
    QStringList keys;
    for (const TTextKey& key : kTextKeys)
        keys << QLatin1String(key.mName);
    for (const TListKey& key : kListKeys)
        keys << QLatin1String(key.mName);
    keys << QLatin1Char('[') + QLatin1String(kVendorHostsGroup) + QLatin1Char(']');
    return keys;
}

QString TProgramSettings::DefaultOpenDentalDeveloperKey() {
    // QStringLiteral accepts only a string literal, so the build must define the macro as one.
    return QStringLiteral(VOX_OPENDENTAL_DEVELOPER_KEY);
}

QString NormalizedBaseUrl(const QString& aBase) {
    // Empty stays empty rather than becoming "/", and a base already ending in "/" is returned as
    // it is, so a second call changes nothing.
    if (aBase.isEmpty() || aBase.endsWith(QLatin1Char('/')))
        return aBase;
    return aBase + QLatin1Char('/');
}
