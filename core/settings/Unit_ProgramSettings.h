#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Settings of the program itself (not of the user's session): where the service's sign-in API is, which
// extra CA the HTTPS requests trust, which code-signing CA and signers are accepted, and the addresses of
// the local sockets. Production defaults are built in; tests and the demo hand a settings file with
// loopback values. No setting turns a check off: an empty CA file means the system roots (HTTPS) or the
// default signing CA, never "trust anything".
struct TProgramSettings {
    QString mSignInApiBase = QStringLiteral("https://signin.voxidra.com/api/");
    QString mHttpsCaFile;
    QString mCodeSigningCaFile;
    // The application presets (key ApplicationsFolder): applications/ beside the program when empty,
    // an installed layout names its own folder. The program that opens help documents (key
    // DocumentOpener): xdg-open when empty.
    QString mApplicationsFolder;
    QString mDocumentOpener;
    QStringList mAcceptedSignerNames;
    QString mToolSocketPath;
    QString mServiceSocketPath;
    // The host of the service's browser-script site: web-page scripts there get a signed address before
    // a test.
    QString mBrowserScriptHost = QStringLiteral("browserscript.voxidra.com");
    // The host (and port) of the service's file storage, from which missing macro libraries are fetched
    // (https://<host>/files/<name>).
    QString mMacroFilesHost = QStringLiteral("files.voxidra.com");
    // The exporter program the Outlook address-book type needs; "Dossiflow" beside the program when empty.
    QString mExporterPath;
    // What a new start-application script offers as its program (key DefaultProgram); none when empty,
    // as Linux has no program every desktop has.
    QString mDefaultProgram;
    // The web search a new web-page script offers (key WebSearchAddress); the query follows it.
    QString mWebSearchAddress = QStringLiteral("https://www.google.com/search?q=");
    // The service's OAuth relay (host and port when not 443), the vendors' hosts by name (group
    // VendorHosts), and host mappings of vendor requests ("HOST:PORT:TO-HOST:TO-PORT", comma text).
    QString mOAuthRelayHost;
    QMap<QString, QString> mVendorHosts;
    QStringList mVendorConnectTo;
    // The OpenID provider's sign-in host of the partner brand's browser sign-in (key OpenIdHost).
    QString mOpenIdHost = QStringLiteral("signin.voxidra.com");
    // The packages of the tool and of the client program in the package database (keys ToolPackage,
    // ClientPackage; empty: not installed), the database's folder (key PackageDatabase; the system's
    // when empty), and the client program's name as the updater installs it (key ClientApplication;
    // while empty the client link stays hidden).
    QString mToolPackage;
    QString mClientPackage;
    QString mPackageDatabase;
    QString mClientApplicationName;
    // The service's developer key for the OpenDental interface, sent with that type's settings (key
    // OpenDentalDeveloperKey). Its default is given to the build (VOX_OPENDENTAL_DEVELOPER_KEY) and is
    // never part of the sources; empty when neither gives one.
    QString mOpenDentalDeveloperKey = DefaultOpenDentalDeveloperKey();

    static QString DefaultOpenDentalDeveloperKey();
};

// The settings file named by the argument settings=<file> when given, else
// $XDG_CONFIG_HOME/<aProduct>/Program.conf when it exists; the defaults for everything it leaves out.
TProgramSettings LoadProgramSettings(const QString& aProduct, const QStringList& aArguments);
QString ProgramSettingsFileOf(const QString& aProduct, const QStringList& aArguments);
// Every key LoadProgramSettings reads, a group as its name in brackets ("[VendorHosts]").
QStringList ProgramSettingsKeys();

// Makes a base address end with "/", as every call appends its resource to it.
QString NormalizedBaseUrl(const QString& aBase);
