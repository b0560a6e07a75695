#pragma once

// A PostgreSQL server of the test's own: a cluster made by initdb in a temporary folder and served by
// postgres on a Unix socket in that folder only (no TCP port), with one database made from a few
// statements. PostgreSQL refuses to run as root, so under root the cluster and the server belong to
// the user nobody, to whom the folder is handed. The server stops when the object goes, and with the
// test program when that dies (a parent-death signal), so no server outlives its test.
//
// Drivers are reached by their library's path, so the driver manager's configuration of the test
// (TOdbcTestFolder) is left as it is.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class TPostgresTestServer {
public:
    static constexpr auto kDriverLibrary = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
    static constexpr auto kUser = "voxtest";

    TPostgresTestServer(const QString& aDatabase, const QStringList& aStatements)
        : mDatabase(aDatabase) {
        mError = Start(aStatements);
    }
    ~TPostgresTestServer() { Stop(); }
    TPostgresTestServer(const TPostgresTestServer&) = delete;
    TPostgresTestServer& operator=(const TPostgresTestServer&) = delete;

    bool IsReady() const { return mError.isEmpty(); }
    // Why the server is not there, with what its programs printed.
    const QString& Error() const { return mError; }
    QString SocketFolder() const { return mFolder.path(); }
    QString ConnectionString() const {
        return QStringLiteral("Driver=%1;Servername=%2;Port=5432;Database=%3;Username=%4")
            .arg(QLatin1String(kDriverLibrary), SocketFolder(), mDatabase, QLatin1String(kUser));
    }
    // Runs aSql with psql in the database and gives its rows (unaligned, "|" between columns), or none
    // when it failed.
    std::optional<QString> Query(const QString& aSql) const {
        QString output;
        if (!Psql(mDatabase, aSql, &output))
            return std::nullopt;
        return output.trimmed();
    }

private:
    static QString BinFolder() {
        // The newest installed server's programs.
        QStringList versions =
            QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        return versions.isEmpty() ? QString()
                                  : QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last());
    }
    // The command that runs aProgram as the server's user: nobody under root, else the caller.
    static QStringList AsServerUser(const QStringList& aProgram) {
        QStringList command{QStringLiteral("setpriv")};
        if (::geteuid() == 0)
            command << QStringLiteral("--reuid=65534") << QStringLiteral("--regid=65534")
                    << QStringLiteral("--clear-groups");
        command << QStringLiteral("--pdeathsig") << QStringLiteral("TERM") << QStringLiteral("--");
        return command + aProgram;
    }
    static bool Run(const QStringList& aCommand, QString* aOutput, const QByteArray& aInput = QByteArray()) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(aCommand.first(), aCommand.mid(1));
        if (!process.waitForStarted(30000)) {
            *aOutput = aCommand.first() + QStringLiteral(": ") + process.errorString();
            return false;
        }
        process.write(aInput);
        process.closeWriteChannel();
        const bool finished = process.waitForFinished(180000);
        *aOutput = QString::fromLocal8Bit(process.readAll());
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    bool Psql(const QString& aDatabase, const QString& aSql, QString* aOutput) const {
        return Run({mBin + QStringLiteral("/psql"), QStringLiteral("-X"), QStringLiteral("-q"),
                    QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-v"),
                    QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), SocketFolder(),
                    QStringLiteral("-U"), QLatin1String(kUser), QStringLiteral("-d"), aDatabase},
                   aOutput, aSql.toUtf8());
    }

    QString Start(const QStringList& aStatements) {
        mBin = BinFolder();
        if (mBin.isEmpty() || !QFileInfo::exists(mBin + QStringLiteral("/postgres")))
            return QStringLiteral("PostgreSQL is not installed (scripts/install-deps.sh installs it)");
        if (!QFileInfo::exists(QLatin1String(kDriverLibrary)))
            return QStringLiteral("The PostgreSQL ODBC driver is not installed");
        if (!mFolder.isValid())
            return QStringLiteral("No temporary folder");
        if (::geteuid() == 0 && ::chown(QFile::encodeName(mFolder.path()).constData(), 65534, 65534) != 0)
            return QStringLiteral("The temporary folder cannot be handed to the server's user");
        const QString data = mFolder.filePath(QStringLiteral("data"));
        QString output;
        if (!Run(AsServerUser({mBin + QStringLiteral("/initdb"), QStringLiteral("-D"), data,
                               QStringLiteral("-U"), QLatin1String(kUser), QStringLiteral("--auth=trust"),
                               QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                               QStringLiteral("-N")}),
                 &output))
            return QStringLiteral("initdb failed: ") + output;
        if (const QString error = StartServer(data); !error.isEmpty())
            return error;
        if (!Psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(mDatabase),
                  &output))
            return QStringLiteral("CREATE DATABASE failed: ") + output;
        if (!Psql(mDatabase, aStatements.join(QStringLiteral(";\n")) + QLatin1Char(';'), &output))
            return QStringLiteral("The test database cannot be filled: ") + output;
        return QString();
    }

    // Starts postgres with its log on a pipe that a thread of its own reads, and waits for the server
    // to say it is ready.
    QString StartServer(const QString& aData) {
        const QStringList command = AsServerUser({mBin + QStringLiteral("/postgres"), QStringLiteral("-D"),
                                                  aData, QStringLiteral("-k"), SocketFolder(),
                                                  QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                                                  QStringLiteral("-c"), QStringLiteral("fsync=off")});
        std::vector<std::string> arguments;
        for (const QString& argument : command)
            arguments.push_back(argument.toStdString());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int pipe[2];
        if (::pipe(pipe) != 0)
            return QStringLiteral("No pipe for the server's log");
        mPid = ::fork();
        if (mPid == 0) {
            ::dup2(pipe[1], 1);
            ::dup2(pipe[1], 2);
            ::close(pipe[0]);
            ::close(pipe[1]);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipe[1]);
        if (mPid < 0) {
            ::close(pipe[0]);
            return QStringLiteral("The server cannot be started");
        }
        mReader = std::thread([this, fd = pipe[0]] {
            char buffer[4096];
            while (true) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR)
                    continue;
                std::lock_guard lock(mMutex);
                if (got <= 0) {
                    mEnded = true;
                    mCondition.notify_all();
                    break;
                }
                // Only the start is of interest; the rest is read so that the server never blocks on it.
                if (mLog.size() < 65536)
                    mLog.append(buffer, static_cast<qsizetype>(got));
                if (mLog.contains("ready to accept connections"))
                    mCondition.notify_all();
            }
            ::close(fd);
        });
        std::unique_lock lock(mMutex);
        const bool ready = mCondition.wait_for(lock, std::chrono::minutes(2), [this] {
            return mEnded || mLog.contains("ready to accept connections");
        });
        if (!ready || mEnded)
            return QStringLiteral("The server did not start: ") + QString::fromLocal8Bit(mLog);
        return QString();
    }

    void Stop() {
        if (mPid > 0) {
            // A fast shutdown: sessions are ended, the cluster is closed cleanly.
            ::kill(mPid, SIGINT);
            int status = 0;
            ::waitpid(mPid, &status, 0);
            mPid = -1;
        }
        if (mReader.joinable())
            mReader.join();
    }

    QString mDatabase;
    QTemporaryDir mFolder;
    QString mBin;
    QString mError;
    pid_t mPid = -1;
    std::thread mReader;
    std::mutex mMutex;
    std::condition_variable mCondition;
    QByteArray mLog;
    bool mEnded = false;
};
