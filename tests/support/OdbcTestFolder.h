#pragma once

// A unixODBC configuration of the test's own: the SQLite3 driver and the data sources "Contacts" (a
// system one) and "Private" (the user's), both on a SQLite database made here, in a temporary folder
// that ODBCSYSINI and ODBCINI point at. The machine's /etc is never read or written. The driver
// manager reads its files once per process, so a test program makes one folder and keeps it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>

class TOdbcTestFolder {
public:
    static constexpr auto kDriverLibrary = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

    static TOdbcTestFolder& Instance() {
        static TOdbcTestFolder folder;
        return folder;
    }

    bool IsReady() const { return mReady; }
    QString DatabasePath() const { return mFolder.filePath(QStringLiteral("contacts.db")); }
    QString Path() const { return mFolder.path(); }

    // Runs statements on the database through the driver itself; false when one fails.
    static bool Execute(const QString& aConnectionString, const QStringList& aStatements) {
        SQLHENV environment = SQL_NULL_HENV;
        SQLHDBC connection = SQL_NULL_HDBC;
        bool ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
        ok = ok && SQL_SUCCEEDED(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                               reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
        ok = ok && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection));
        const QByteArray text = aConnectionString.toUtf8();
        ok = ok && SQL_SUCCEEDED(SQLDriverConnect(
                       connection, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData())),
                       SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        for (const QString& statement : aStatements) {
            if (!ok)
                break;
            SQLHSTMT handle = SQL_NULL_HSTMT;
            ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle));
            const QByteArray sql = statement.toUtf8();
            ok = ok && SQL_SUCCEEDED(SQLExecDirect(
                           handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.constData())), SQL_NTS));
            if (handle != SQL_NULL_HSTMT)
                SQLFreeHandle(SQL_HANDLE_STMT, handle);
        }
        if (connection != SQL_NULL_HDBC) {
            SQLDisconnect(connection);
            SQLFreeHandle(SQL_HANDLE_DBC, connection);
        }
        if (environment != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, environment);
        return ok;
    }

private:
    TOdbcTestFolder() {
        if (!mFolder.isValid() || !QFile::exists(QString::fromLatin1(kDriverLibrary)))
            return;
        const QString root = mFolder.path();
        const bool written =
            Write(QStringLiteral("odbcinst.ini"),
                  QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\n")
                      .arg(QLatin1String(kDriverLibrary))) &&
            Write(QStringLiteral("odbc.ini"),
                  QStringLiteral("[Contacts]\nDriver=SQLite3\nDatabase=%1\n").arg(DatabasePath())) &&
            Write(QStringLiteral("user-odbc.ini"),
                  QStringLiteral("[Private]\nDriver=SQLite3\nDatabase=%1\n").arg(DatabasePath()));
        if (!written)
            return;
        ::setenv("ODBCSYSINI", QFile::encodeName(root).constData(), 1);
        ::setenv("ODBCINI", QFile::encodeName(root + QStringLiteral("/user-odbc.ini")).constData(), 1);
        // A table whose name needs quoting, and one more to list.
        mReady = Execute(QStringLiteral("DSN=Contacts"),
                         {QStringLiteral("CREATE TABLE contacts (name TEXT, phone TEXT)"),
                          QStringLiteral("INSERT INTO contacts VALUES ('Jan Jansen', '+31201234567')"),
                          QStringLiteral("INSERT INTO contacts VALUES ('Piet Pietersen', '+31307654321')"),
                          QStringLiteral("INSERT INTO contacts VALUES ('Anna de Vries', '+31101112131')"),
                          QStringLiteral("CREATE TABLE \"we;ird\" (\"a;b\" TEXT)"),
                          QStringLiteral("INSERT INTO \"we;ird\" VALUES ('x')")});
    }
    bool Write(const QString& aName, const QString& aText) {
        QFile file(mFolder.filePath(aName));
        return file.open(QIODevice::WriteOnly) && file.write(aText.toUtf8()) == aText.toUtf8().size();
    }

    QTemporaryDir mFolder;
    bool mReady = false;
};
