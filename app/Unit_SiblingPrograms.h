#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The programs installed beside the tool that it starts but never talks to: the updater, the client
// program and the exporter the Outlook address-book type needs. Each outside service they need (the
// process launcher, the package database, the exporter's instance socket and the desktop's autostart
// folder) sits behind a small interface, so that the central object's rules are tested with fakes and
// each real form is tested once against stub programs.

inline constexpr auto kUpdaterFile = "Updater";
inline constexpr auto kExporterFile = "Dossiflow";
// The tool's own single-instance name, passed to the updater so that it can close the running tool.
inline constexpr auto kToolWindowClass = "Configuration2014_$$#QRV#$$";
inline constexpr auto kUpdateServiceName = "ZoltUpdateService";
inline constexpr auto kExporterWindowClass = "VoxidraDossiflow2016_$$#DF#$$";
// The Outlook address-book type, whose data the exporter provides, by its place in the type pool.
inline constexpr int kDossiflowPoolIndex = 79;

// Starts programs with an argument list, never through a shell, and without waiting for them.
class IShell {
public:
    virtual ~IShell() = default;
    virtual bool StartDetached(const QString& aProgram, const QStringList& aArguments,
                               const QString& aWorkingDirectory) = 0;
    // Asks the desktop for administrator rights and starts aProgram with them.
    virtual bool StartElevated(const QString& aProgram, const QStringList& aArguments) = 0;
};

// QProcess; elevation through polkit's pkexec (found on PATH).
class TSystemShell : public IShell {
public:
    bool StartDetached(const QString& aProgram, const QStringList& aArguments,
                       const QString& aWorkingDirectory) override;
    bool StartElevated(const QString& aProgram, const QStringList& aArguments) override;
};

// What the package database knows of an installed program.
class IInstalledPrograms {
public:
    virtual ~IInstalledPrograms() = default;
    // The installed version; empty when the package is not installed (or no package is named).
    virtual QString Version(const QString& aPackage) = 0;
    // The program the package's desktop entry starts; empty when there is none.
    virtual QString Executable(const QString& aPackage) = 0;
};

// dpkg-query, with its database folder as a setting (empty: the system's).
class TDpkgInstalledPrograms : public IInstalledPrograms {
public:
    explicit TDpkgInstalledPrograms(const QString& aAdminDirectory = QString());
    QString Version(const QString& aPackage) override;
    QString Executable(const QString& aPackage) override;

private:
    QString Query(const QStringList& aArguments) const;
    QString mAdminDirectory;
};

// A resident sibling found through the socket it serves in the user's runtime folder.
class ISiblingInstance {
public:
    virtual ~ISiblingInstance() = default;
    virtual bool IsRunning() = 0;
    // Asks the running program to end; false when none of ours answered.
    virtual bool RequestQuit() = 0;
};

// Only a peer of this user counts: another user could create a socket of that name, never in our
// private runtime folder, but the check also holds where that folder is shared.
class TSocketSiblingInstance : public ISiblingInstance {
public:
    explicit TSocketSiblingInstance(const QString& aSocketPath);
    bool IsRunning() override;
    bool RequestQuit() override;
    // The socket of a sibling by its window class: <runtime folder>/<class>.sock.
    static QString SocketPathFor(const QString& aWindowClass);

private:
    int ConnectToOurs() const;
    QString mSocketPath;
};

// Programs the desktop starts at sign-in, by a name of the tool's own.
class IAutostart {
public:
    virtual ~IAutostart() = default;
    virtual bool Set(const QString& aName, const QString& aProgram) = 0;
    virtual void Remove(const QString& aName) = 0;
};

// Desktop entries in $XDG_CONFIG_HOME/autostart.
class TXdgAutostart : public IAutostart {
public:
    bool Set(const QString& aName, const QString& aProgram) override;
    void Remove(const QString& aName) override;
    static QString FileFor(const QString& aName);
    // The desktop entry's Exec value that starts aProgram with no arguments.
    static QString ExecValue(const QString& aProgram);
};

// The updater's command line, one argument per element, in the order the updater reads them.
QStringList UpdaterArguments(const QString& aApplication, const QString& aDownloadUrl, uint16_t aLanguageId,
                             const QString& aVersion);
// The updater installing the client program: only these four, and it is not elevated.
QStringList ClientInstallerArguments(const QString& aClientApplication, const QString& aDownloadUrl,
                                     uint16_t aLanguageId, const QString& aVersion);
// A download the updater may be handed: an https address with a host.
bool IsUpdateDownloadUrl(const QString& aUrl);
// The file, with every link resolved, and every folder above it owned by root and writable by nobody
// else: only then may it be run with administrator rights, or the user's own files would be. The
// resolved path, or empty.
QString RootOwnedProgram(const QString& aPath);
