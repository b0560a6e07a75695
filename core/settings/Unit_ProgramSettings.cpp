#include "Unit_ProgramSettings.h"

#include "records/Unit_ConfigurationTypes.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "settings/Unit_RegistryKey.h"

#include <QFileInfo>
#include <QSettings>

QString ProgramSettingsFileOf(const QString& aProduct, const QStringList& aArguments) {
    const QString given = GetCommandLineValue(aArguments, QStringLiteral("settings"), QString(), false, true);
    if (!given.isEmpty())
        return given;
    const QString key =
        TRegistryKey::FileOfKey(QStringLiteral("Software\\") + aProduct + QStringLiteral("\\Program"));
    return !key.isEmpty() && QFileInfo(key).isFile() ? key : QString();
}

TProgramSettings LoadProgramSettings(const QString& aProduct, const QStringList& aArguments) {
    TProgramSettings settings;
    const QString file = ProgramSettingsFileOf(aProduct, aArguments);
    if (file.isEmpty())
        return settings;
    QSettings ini(file, QSettings::IniFormat);
    auto text = [&](const char* aKey, QString& aTarget) {
        const QString value = ini.value(QLatin1String(aKey)).toString();
        if (!value.isEmpty())
            aTarget = value;
    };
    text("SignInApiBase", settings.mSignInApiBase);
    text("HttpsCaFile", settings.mHttpsCaFile);
    text("CodeSigningCaFile", settings.mCodeSigningCaFile);
    text("ApplicationsFolder", settings.mApplicationsFolder);
    text("DocumentOpener", settings.mDocumentOpener);
    text("ToolSocket", settings.mToolSocketPath);
    text("ServiceSocket", settings.mServiceSocketPath);
    text("ServiceUnit", settings.mServiceUnit);
    text("BrowserScriptHost", settings.mBrowserScriptHost);
    text("MacroFilesHost", settings.mMacroFilesHost);
    text("ExporterPath", settings.mExporterPath);
    text("DefaultProgram", settings.mDefaultProgram);
    text("WebSearchAddress", settings.mWebSearchAddress);
    text("OAuthRelayHost", settings.mOAuthRelayHost);
    text("ToolPackage", settings.mToolPackage);
    text("ClientPackage", settings.mClientPackage);
    text("PackageDatabase", settings.mPackageDatabase);
    text("ClientApplication", settings.mClientApplicationName);
    text("OpenDentalDeveloperKey", settings.mOpenDentalDeveloperKey);
    text("OpenIdHost", settings.mOpenIdHost);
    // QSettings splits an unquoted list at commas itself; a quoted one arrives as comma text.
    const QVariant signers = ini.value(QStringLiteral("AcceptedSignerNames"));
    if (signers.metaType().id() == QMetaType::QStringList)
        settings.mAcceptedSignerNames = signers.toStringList();
    else if (!signers.toString().isEmpty())
        settings.mAcceptedSignerNames = CommaTextToStringList(signers.toString());
    const QVariant connectTo = ini.value(QStringLiteral("VendorConnectTo"));
    if (connectTo.metaType().id() == QMetaType::QStringList)
        settings.mVendorConnectTo = connectTo.toStringList();
    else if (!connectTo.toString().isEmpty())
        settings.mVendorConnectTo = CommaTextToStringList(connectTo.toString());
    ini.beginGroup(QStringLiteral("VendorHosts"));
    for (const QString& name : ini.childKeys())
        if (const QString host = ini.value(name).toString(); !host.isEmpty())
            settings.mVendorHosts.insert(name, host);
    ini.endGroup();
    settings.mSignInApiBase = NormalizedBaseUrl(settings.mSignInApiBase);
    return settings;
}

QString TProgramSettings::DefaultOpenDentalDeveloperKey() {
    return QStringLiteral(VOX_OPENDENTAL_DEVELOPER_KEY);
}

QString NormalizedBaseUrl(const QString& aBase) {
    if (aBase.isEmpty() || aBase.endsWith(QLatin1Char('/')))
        return aBase;
    return aBase + QLatin1Char('/');
}
