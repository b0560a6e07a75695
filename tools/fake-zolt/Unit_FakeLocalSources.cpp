#include "Unit_FakeLocalSources.h"

#include "Unit_CellNumberFormat.h"

#include "odbc/Unit_OdbcCatalogue.h"
#include "odbc/Unit_OdbcConnectionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sqlucode.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

QString Member(const TJsonValue& aObject, QStringView aName) {
    const TJsonValue* value = aObject.isObject() ? aObject.member(aName) : nullptr;
    return value && (value->isString() || value->isNumber()) ? value->text() : QString();
}

TFakeLocalSources::TAnswer Failure(const QString& aError) {
    return {aError, std::nullopt};
}

QString OnlyRowsText() {
    return QStringLiteral("Only a query that reads rows can be run (SELECT or WITH)");
}

// A value as a preview carries it: at most aMaximum characters, a cut one ending in "…".
QString PreviewValue(const QString& aValue, qsizetype aMaximum) {
    if (aValue.size() <= aMaximum)
        return aValue;
    qsizetype keep = std::max<qsizetype>(aMaximum, 0);
    if (keep > 0 && aValue[keep - 1].isHighSurrogate())
        --keep;
    return aValue.left(keep) + QChar(0x2026);
}

// A preview: fields named after the columns, the first rows, and how many rows there were. What it
// carries is bounded, so that the answer stays far below what the tool's socket takes in one message,
// however large the values: each value is cut to a preview's length, and rows stop once the values
// together reach the preview's budget.
TJsonValue Preview(const QStringList& aColumns, const std::vector<QStringList>& aRows, int aReturnSize,
                   qint64 aTotal) {
    TJsonValue result = TJsonValue::Object();
    TJsonValue& fields = result.add(QStringLiteral("DatasourceFields"), TJsonValue::Array());
    for (const QString& column : aColumns) {
        const QString name = PreviewValue(column, TFakeLocalSources::kMaximumPreviewValueLength);
        TJsonValue& field = fields.append(TJsonValue::Object());
        field.add(QStringLiteral("FieldLabel"), TJsonValue::String(name));
        field.add(QStringLiteral("Identifier"), TJsonValue::String(name));
        field.add(QStringLiteral("FieldType"), TJsonValue::String(QStringLiteral("string")));
    }
    TJsonValue& rows = result.add(QStringLiteral("DatasourceRows"), TJsonValue::Array());
    qsizetype budget = TFakeLocalSources::kMaximumPreviewTextLength;
    for (size_t i = 0; i < aRows.size() && static_cast<int>(i) < aReturnSize && budget > 0; ++i) {
        TJsonValue& row = rows.append(TJsonValue::Array());
        for (const QString& cell : aRows[i]) {
            const QString value = PreviewValue(
                cell, std::min<qsizetype>(TFakeLocalSources::kMaximumPreviewValueLength, budget));
            budget -= value.size();
            row.append(TJsonValue::String(value));
        }
    }
    result.add(QStringLiteral("TotalRecords"), TJsonValue::Integer(aTotal));
    return result;
}

std::optional<QByteArray> ReadFile(const QString& aPath, QString* aError) {
    QFile file(aPath);
    if (!QFileInfo(file).isFile()) {
        *aError = QStringLiteral("File not found: ") + aPath;
        return std::nullopt;
    }
    if (file.size() > TFakeLocalSources::kMaximumFileSize || !file.open(QIODevice::ReadOnly)) {
        *aError = QStringLiteral("The file cannot be read: ") + aPath;
        return std::nullopt;
    }
    return file.readAll();
}

// ---- ODBC ------------------------------------------------------------------------------------------

struct TOdbcHandles {
    SQLHENV Environment = SQL_NULL_HENV;
    SQLHDBC Connection = SQL_NULL_HDBC;
    bool Connected = false;
    // The database's name for itself (SQL_DBMS_NAME).
    QString Dbms;
    // SQLite's own switch refuses every change on the connection.
    bool QueryOnly = false;
    // Autocommit is off: whatever ran is rolled back before the connection closes.
    bool InTransaction = false;
    // PostgreSQL: every transaction of the session starts read-only.
    bool SessionReadOnly = false;
    ~TOdbcHandles() {
        if (InTransaction)
            SQLEndTran(SQL_HANDLE_DBC, Connection, SQL_ROLLBACK);
        if (Connected)
            SQLDisconnect(Connection);
        if (Connection != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, Connection);
        if (Environment != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, Environment);
    }
};

struct TStatement {
    SQLHSTMT Handle = SQL_NULL_HSTMT;
    ~TStatement() {
        if (Handle != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, Handle);
    }
};

std::u16string Wide(const QString& aText) {
    return aText.toStdU16String();
}

SQLWCHAR* WidePointer(std::u16string& aText) {
    return reinterpret_cast<SQLWCHAR*>(aText.data());
}

// SQL functions that reach outside the database from a query: SQLite's loading of a library into this
// process, and the SQLite driver's writing of a file.
int AuthorizeSqlite(void*, int aAction, const char*, const char* aFunction, const char*, const char*) {
    if (aAction == SQLITE_FUNCTION && aFunction)
        for (const char* refused : {"load_extension", "blob_export"})
            if (sqlite3_stricmp(aFunction, refused) == 0)
                return SQLITE_DENY;
    return SQLITE_OK;
}

int GuardSqliteConnection(sqlite3* aDatabase, char**, const sqlite3_api_routines*) {
    sqlite3_set_authorizer(aDatabase, AuthorizeSqlite, nullptr);
    return SQLITE_OK;
}

// The SQLite driver opens its databases with this process's SQLite library, which runs the function
// registered here on every connection it opens. The driver turns the loading of extensions on for every
// connection once it is open, so switching it off would not last; the authorizer, which the driver
// leaves alone, refuses the functions whatever the driver enabled.
void GuardSqliteConnections() {
    static std::once_flag once;
    std::call_once(once,
                   [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&GuardSqliteConnection)); });
}

// The connection string with the drivers' own switches set as the service needs them. SQLite: rows are
// stepped through one at a time (by default the driver builds the whole result before the first fetch),
// a database file that is not there is never made, and no library that the settings name is loaded.
// PostgreSQL: rows come through a cursor a batch at a time (by default the driver reads the whole result
// first), statements the driver does not run through that cursor are prepared on the server, and no
// statements that the settings carry run at connect, outside the read-only transaction. None of these
// keeps a query from writing: the driver still writes a bound value into the statement's text as a
// quoted literal, and sends a reading query inside its own cursor statements by the simple protocol.
// Each driver ignores the other's keys and takes the last of a key, so these go last, and the short
// forms of the PostgreSQL driver's keys go too. A text that is no connection string is refused: a
// driver could still read keys in it.
std::optional<QString> WithDriverSwitches(const QString& aConnectionString) {
    auto pairs = ParseConnectionString(aConnectionString);
    if (!pairs)
        return std::nullopt;
    static constexpr const char16_t* replaced[] = {
        u"StepAPI", u"NoCreat",      u"LoadExt", u"UseDeclareFetch",      u"B6", u"Fetch",
        u"A7",      u"ConnSettings", u"A6",      u"UseServerSidePrepare", u"C8"};
    std::erase_if(*pairs, [](const TConnectionStringPair& aPair) {
        return std::any_of(std::begin(replaced), std::end(replaced), [&](const char16_t* aKey) {
            return aPair.Key.compare(QStringView(aKey), Qt::CaseInsensitive) == 0;
        });
    });
    for (const auto& [key, value] :
         {std::pair{"StepAPI", "1"}, std::pair{"NoCreat", "1"}, std::pair{"UseDeclareFetch", "1"},
          std::pair{"Fetch", "100"}, std::pair{"UseServerSidePrepare", "1"}})
        pairs->push_back({QLatin1String(key), QLatin1String(value)});
    return SerializeConnectionString(*pairs);
}

QString InfoText(SQLHDBC aConnection, SQLUSMALLINT aInfo) {
    SQLWCHAR text[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(aConnection, aInfo, text, sizeof text, &length)))
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
                              std::clamp<qsizetype>(length / 2, 0, 127));
}

SQLUINTEGER InfoMask(SQLHDBC aConnection, SQLUSMALLINT aInfo) {
    SQLUINTEGER mask = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(aConnection, aInfo, &mask, sizeof mask, nullptr)))
        return 0;
    return mask;
}

// The text of a column of the current row; empty for NULL. With aMaximum, no more than a little past it
// is read: the driver drops the rest of the value.
QString ColumnText(SQLHSTMT aStatement, SQLUSMALLINT aColumn, qsizetype aMaximum = -1) {
    QString text;
    SQLWCHAR buffer[1024];
    while (aMaximum < 0 || text.size() <= aMaximum) {
        SQLLEN length = 0;
        const SQLRETURN result = SQLGetData(aStatement, aColumn, SQL_C_WCHAR, buffer, sizeof buffer, &length);
        if (!SQL_SUCCEEDED(result) || length == SQL_NULL_DATA)
            return text;
        const qsizetype units = length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof buffer)
                                    ? static_cast<qsizetype>(sizeof buffer / sizeof(SQLWCHAR)) - 1
                                    : static_cast<qsizetype>(length / static_cast<SQLLEN>(sizeof(SQLWCHAR)));
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), units);
        if (result != SQL_SUCCESS_WITH_INFO)
            return text;
    }
    return text;
}

// Runs a statement of the service's own; the first column of its first row goes to aFirst when asked.
bool RunOwnStatement(SQLHDBC aConnection, const QString& aSql, QString* aError, QString* aFirst = nullptr) {
    TStatement statement;
    std::u16string sql = Wide(aSql);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, aConnection, &statement.Handle))) {
        *aError = OdbcDiagnostics(SQL_HANDLE_DBC, aConnection);
        return false;
    }
    if (!SQL_SUCCEEDED(
            SQLExecDirectW(statement.Handle, WidePointer(sql), static_cast<SQLINTEGER>(sql.size())))) {
        *aError = OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle);
        return false;
    }
    if (aFirst)
        *aFirst = SQL_SUCCEEDED(SQLFetch(statement.Handle)) ? ColumnText(statement.Handle, 1) : QString();
    return true;
}

std::unique_ptr<TOdbcHandles> Connect(const QString& aConnectionString, QString* aError) {
    GuardSqliteConnections();
    const auto connectionString = WithDriverSwitches(aConnectionString);
    if (!connectionString) {
        *aError = QStringLiteral("The connection string cannot be read");
        return nullptr;
    }
    auto handles = std::make_unique<TOdbcHandles>();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles->Environment)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(handles->Environment, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, handles->Environment, &handles->Connection))) {
        *aError = QStringLiteral("The ODBC driver manager could not be started");
        return nullptr;
    }
    SQLSetConnectAttrW(handles->Connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    // Read-only for the drivers that honour the access mode, asked for before connecting, as some
    // drivers only read it then.
    SQLSetConnectAttrW(handles->Connection, SQL_ATTR_ACCESS_MODE,
                       reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    std::u16string text = Wide(*connectionString);
    if (!SQL_SUCCEEDED(SQLDriverConnectW(handles->Connection, nullptr, WidePointer(text),
                                         static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                         SQL_DRIVER_NOPROMPT))) {
        *aError = OdbcDiagnostics(SQL_HANDLE_DBC, handles->Connection);
        return nullptr;
    }
    handles->Connected = true;
    handles->Dbms = InfoText(handles->Connection, SQL_DBMS_NAME);
    // The SQLite driver ignores the access mode; SQLite's own switch refuses every change to the
    // database on this connection.
    if (handles->Dbms.compare(u"SQLite", Qt::CaseInsensitive) == 0) {
        if (!RunOwnStatement(handles->Connection, QStringLiteral("PRAGMA query_only = 1"), aError)) {
            *aError = QStringLiteral("The database cannot be opened read-only");
            return nullptr;
        }
        handles->QueryOnly = true;
    }
    // Every transaction of the session is read-only, so a COMMIT inside a query opens no read-write one.
    if (handles->Dbms.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0) {
        QString state;
        if (!RunOwnStatement(handles->Connection,
                             QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"),
                             aError) ||
            !RunOwnStatement(handles->Connection,
                             QStringLiteral("SELECT current_setting('default_transaction_read_only')"),
                             aError, &state))
            return nullptr;
        if (state != u"on") {
            *aError = QStringLiteral("The database did not make the session read-only");
            return nullptr;
        }
        handles->SessionReadOnly = true;
    }
    return handles;
}

// Makes the database itself refuse every change for the rest of the connection's work; false, with
// the reason, when it cannot or does not confirm it. SQLite's connection does already. PostgreSQL
// ignores the access mode: it gets a read-only transaction, which also refuses what a rollback would
// not undo (setval, nextval), confirmed by the server before anything else runs in it.
bool MakeReadOnly(TOdbcHandles& aHandles, QString* aError) {
    if (aHandles.QueryOnly)
        return true;
    if (aHandles.Dbms.compare(u"PostgreSQL", Qt::CaseInsensitive) != 0) {
        *aError = QStringLiteral("The database %1 offers this service no read-only transaction, so it runs "
                                 "no query of the user's own on it")
                      .arg(aHandles.Dbms.isEmpty() ? QStringLiteral("of this driver") : aHandles.Dbms);
        return false;
    }
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(aHandles.Connection, SQL_ATTR_AUTOCOMMIT,
                                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
        *aError = QStringLiteral("The driver cannot run the query inside a transaction");
        return false;
    }
    aHandles.InTransaction = true;
    QString state;
    if (!RunOwnStatement(aHandles.Connection, QStringLiteral("SET TRANSACTION READ ONLY"), aError) ||
        !RunOwnStatement(aHandles.Connection,
                         QStringLiteral("SELECT current_setting('transaction_read_only')"), aError, &state))
        return false;
    if (state != u"on") {
        *aError = QStringLiteral("The database did not make the transaction read-only");
        return false;
    }
    return true;
}

// PostgreSQL's own parser judges a query of the user's before it runs, whatever the text's quotes and
// comments: query_to_xmlschema opens the query as a cursor that is never read, so nothing of it runs,
// and the server refuses that for a text of more than one command and for a command that is not a read.
// The query is bound to the check, but the driver writes it into the check's text as a quoted literal
// and sends the whole by the simple protocol; what keeps a query from writing is this parse of the
// whole query by the server and the read-only session, not how the driver passes it. Both matter: the
// driver runs a reading query inside its own statements, in one text with them, where a second command
// would run as well.
bool PostgresReadsOneQuery(SQLHDBC aConnection, const QString& aSql, std::chrono::milliseconds aTimeout,
                           QString* aError) {
    TStatement statement;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, aConnection, &statement.Handle))) {
        *aError = OdbcDiagnostics(SQL_HANDLE_DBC, aConnection);
        return false;
    }
    const auto seconds = std::max<qint64>(1, (aTimeout.count() + 999) / 1000);
    SQLSetStmtAttrW(statement.Handle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(seconds), 0);
    std::u16string check = u"SELECT pg_catalog.query_to_xmlschema(?, false, false, '') IS NOT NULL";
    std::u16string query = Wide(aSql);
    SQLLEN length = static_cast<SQLLEN>(query.size() * sizeof(char16_t));
    if (!SQL_SUCCEEDED(SQLBindParameter(statement.Handle, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR,
                                        query.size(), 0, WidePointer(query), length, &length)) ||
        !SQL_SUCCEEDED(
            SQLExecDirectW(statement.Handle, WidePointer(check), static_cast<SQLINTEGER>(check.size())))) {
        const QString diagnostics = OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle);
        if (diagnostics.contains(QLatin1String("multi-query")))
            *aError = QStringLiteral("Only one statement can be run");
        else if (diagnostics.contains(QLatin1String("not allowed in a non-volatile function")) ||
                 diagnostics.contains(QLatin1String("query as cursor")))
            *aError = OnlyRowsText();
        else
            *aError = diagnostics;
        return false;
    }
    return true;
}

// Cancels a statement from a thread of its own when it is still running after the time-out; the
// driver then fails the call that is running (SQLite's is interrupted where it stands).
class TStatementDeadline {
public:
    TStatementDeadline(SQLHSTMT aStatement, std::chrono::milliseconds aTimeout)
        : mThread([this, aStatement, aTimeout] {
            std::unique_lock lock(mMutex);
            if (mCondition.wait_for(lock, aTimeout, [this] { return mDone; }))
                return;
            mExpired = true;
            SQLCancel(aStatement);
        }) {}
    ~TStatementDeadline() { Finish(); }
    TStatementDeadline(const TStatementDeadline&) = delete;
    TStatementDeadline& operator=(const TStatementDeadline&) = delete;

    // Stops the watch; true when the statement was cancelled.
    bool Finish() {
        {
            std::lock_guard lock(mMutex);
            mDone = true;
        }
        mCondition.notify_all();
        if (mThread.joinable())
            mThread.join();
        return mExpired;
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mDone = false;
    bool mExpired = false;
    std::thread mThread;
};

// A table or view as the driver's catalogue names it. The page lists it under its catalogue (the
// database), by its schema and name where the database has schemas.
struct TCatalogueTable {
    QString Catalogue;
    QString Schema;
    QString Name;
    QString Shown() const { return Schema.isEmpty() ? Name : Schema + QLatin1Char('.') + Name; }
};

std::optional<std::vector<TCatalogueTable>> CatalogueTables(SQLHDBC aConnection, QString* aError) {
    TStatement statement;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, aConnection, &statement.Handle))) {
        *aError = OdbcDiagnostics(SQL_HANDLE_DBC, aConnection);
        return std::nullopt;
    }
    std::u16string types = u"TABLE,VIEW";
    if (!SQL_SUCCEEDED(SQLTablesW(statement.Handle, nullptr, 0, nullptr, 0, nullptr, 0, WidePointer(types),
                                  static_cast<SQLSMALLINT>(types.size())))) {
        *aError = OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle);
        return std::nullopt;
    }
    std::vector<TCatalogueTable> tables;
    while (SQL_SUCCEEDED(SQLFetch(statement.Handle)))
        tables.push_back({ColumnText(statement.Handle, 1), ColumnText(statement.Handle, 2),
                          ColumnText(statement.Handle, 3)});
    return tables;
}

TFakeLocalSources::TAnswer OdbcTables(const QString& aConnectionString) {
    QString error;
    const auto handles = Connect(aConnectionString, &error);
    if (!handles)
        return Failure(error);
    const auto tables = CatalogueTables(handles->Connection, &error);
    if (!tables)
        return Failure(error);
    // Databases in the order the driver reports them; SQLite reports none, which becomes "".
    std::vector<std::pair<QString, QStringList>> databases;
    for (const TCatalogueTable& table : *tables) {
        auto at = std::find_if(databases.begin(), databases.end(),
                               [&](const auto& aEntry) { return aEntry.first == table.Catalogue; });
        if (at == databases.end())
            at = databases.insert(databases.end(), {table.Catalogue, {}});
        at->second << table.Shown();
    }
    SQLWCHAR catalog[256] = {};
    SQLINTEGER catalogLength = 0;
    QString defaultDatabase;
    if (SQL_SUCCEEDED(SQLGetConnectAttrW(handles->Connection, SQL_ATTR_CURRENT_CATALOG, catalog,
                                         sizeof catalog, &catalogLength)))
        defaultDatabase = QString::fromUtf16(reinterpret_cast<const char16_t*>(catalog),
                                             std::min<qsizetype>(catalogLength / 2, 255));
    TJsonValue result = TJsonValue::Object();
    result.add(QStringLiteral("DefaultDatabase"), TJsonValue::String(defaultDatabase));
    TJsonValue& schema = result.add(QStringLiteral("Schema"), TJsonValue::Object());
    for (const auto& [database, tables] : databases) {
        TJsonValue& list = schema.add(database, TJsonValue::Array());
        for (const QString& table : tables)
            list.append(TJsonValue::String(table));
    }
    return {QString(), std::move(result)};
}

QString QuotedName(const QString& aName, const QString& aQuote) {
    if (aQuote.trimmed().isEmpty())
        return aName;
    return aQuote + QString(aName).replace(aQuote, aQuote + aQuote) + aQuote;
}

// The statement that reads a table the page listed, found in the catalogue by the database and the
// name the page showed; its parts travel apart and are quoted here, never spliced: a table may be
// called "we;ird" or hold a dot.
std::optional<QString> TableQuery(SQLHDBC aConnection, const QString& aDatabase, const QString& aTable,
                                  QString* aError) {
    const auto tables = CatalogueTables(aConnection, aError);
    if (!tables)
        return std::nullopt;
    const auto found = std::find_if(tables->begin(), tables->end(), [&](const TCatalogueTable& aEntry) {
        return aEntry.Catalogue == aDatabase && aEntry.Shown() == aTable;
    });
    if (found == tables->end()) {
        *aError = QStringLiteral("Table not found: ") +
                  (aDatabase.isEmpty() ? aTable : aDatabase + QLatin1Char('.') + aTable);
        return std::nullopt;
    }
    const QString quote = InfoText(aConnection, SQL_IDENTIFIER_QUOTE_CHAR);
    QString separator = InfoText(aConnection, SQL_CATALOG_NAME_SEPARATOR);
    if (separator.isEmpty())
        separator = QStringLiteral(".");
    QString name;
    if (!found->Catalogue.isEmpty() && (InfoMask(aConnection, SQL_CATALOG_USAGE) & SQL_CU_DML_STATEMENTS))
        name += QuotedName(found->Catalogue, quote) + separator;
    if (!found->Schema.isEmpty() && (InfoMask(aConnection, SQL_SCHEMA_USAGE) & SQL_SU_DML_STATEMENTS))
        name += QuotedName(found->Schema, quote) + QLatin1Char('.');
    return QStringLiteral("SELECT * FROM ") + name + QuotedName(found->Name, quote);
}

TFakeLocalSources::TAnswer OdbcData(const TJsonValue& aSettings, int aReturnSize,
                                    std::chrono::milliseconds aTimeout) {
    const QString query = Member(aSettings, u"query");
    const QString table = Member(aSettings, u"tablename");
    if (query.isEmpty() && table.isEmpty())
        return Failure(QStringLiteral("Choose a table or enter a query"));
    QString error;
    const auto handles = Connect(Member(aSettings, u"connectionstring"), &error);
    if (!handles)
        return Failure(error);
    // The query is read as its database reads quotes and comments.
    const auto dialect = handles->SessionReadOnly ? TFakeLocalSources::TSqlDialect::PostgreSql
                                                  : TFakeLocalSources::TSqlDialect::Standard;
    if (!query.isEmpty() && !TFakeLocalSources::IsSingleStatement(query, dialect))
        return Failure(QStringLiteral("Only one statement can be run"));
    if (!query.isEmpty() && !TFakeLocalSources::IsRowProducingStatement(query, dialect))
        return Failure(OnlyRowsText());
    if (!MakeReadOnly(*handles, &error)) {
        // A query of the user's own runs only where the database refuses changes itself.
        if (!query.isEmpty() || handles->InTransaction)
            return Failure(error);
        // A table is read by the service's own statement; whatever a view of it might still change is
        // rolled back.
        if (!SQL_SUCCEEDED(SQLSetConnectAttrW(handles->Connection, SQL_ATTR_AUTOCOMMIT,
                                              reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
            return Failure(QStringLiteral("The driver cannot run the query inside a transaction"));
        handles->InTransaction = true;
    }
    if (!query.isEmpty() && handles->SessionReadOnly &&
        !PostgresReadsOneQuery(handles->Connection, query, aTimeout, &error))
        return Failure(error);
    // The PostgreSQL driver runs a query that reads inside a text of its own ("declare ... cursor for
    // <query>;fetch 100 in ..."), so a query whose last line is a -- comment would comment out the
    // driver's fetch. A line break ends the comment, and no database reads it as anything else.
    QString sql = query.isEmpty() ? query : query + u'\n';
    if (sql.isEmpty()) {
        const auto tableQuery =
            TableQuery(handles->Connection, Member(aSettings, u"databasename"), table, &error);
        if (!tableQuery)
            return Failure(error);
        sql = *tableQuery;
    }
    TStatement statement;
    std::u16string text = Wide(sql);
    TFakeLocalSources::TAnswer answer;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, handles->Connection, &statement.Handle)))
        return Failure(OdbcDiagnostics(SQL_HANDLE_DBC, handles->Connection));
    // Drivers that keep a time-out of their own get it too; the deadline below covers the others and
    // the fetching.
    const auto seconds = std::max<qint64>(1, (aTimeout.count() + 999) / 1000);
    SQLSetStmtAttrW(statement.Handle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(seconds), 0);
    const QString timedOut =
        QStringLiteral("The query did not finish within %1 ms and was cancelled").arg(aTimeout.count());
    TStatementDeadline deadline(statement.Handle, aTimeout);
    SQLSMALLINT columnCount = 0;
    if (!SQL_SUCCEEDED(
            SQLPrepareW(statement.Handle, WidePointer(text), static_cast<SQLINTEGER>(text.size()))) ||
        !SQL_SUCCEEDED(SQLNumResultCols(statement.Handle, &columnCount))) {
        answer = Failure(deadline.Finish() ? timedOut : OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle));
    } else if (columnCount <= 0) {
        // A statement that reads no rows is not run at all.
        answer = Failure(OnlyRowsText());
    } else if (const SQLRETURN run = SQLExecute(statement.Handle);
               !SQL_SUCCEEDED(run) && run != SQL_NO_DATA) {
        answer = Failure(deadline.Finish() ? timedOut : OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle));
    } else {
        QStringList columns;
        std::vector<bool> binary;
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columnCount); ++i) {
            SQLWCHAR name[256];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeColW(statement.Handle, i, name, 256, &nameLength, &type, &size, &digits, &nullable);
            columns << QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                          std::clamp<SQLSMALLINT>(nameLength, 0, 255));
            binary.push_back(type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY);
        }
        std::vector<QStringList> rows;
        qint64 total = 0;
        SQLRETURN fetched = SQL_SUCCESS;
        while (total < TFakeLocalSources::kMaximumCountedRows &&
               SQL_SUCCEEDED(fetched = SQLFetch(statement.Handle))) {
            if (static_cast<int>(rows.size()) < aReturnSize) {
                QStringList row;
                // A photo, a signature or an attachment means nothing as text in a preview.
                for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columnCount); ++i)
                    row << (binary[i - 1] ? TFakeLocalSources::BinaryValueText()
                                          : ColumnText(statement.Handle, i,
                                                       TFakeLocalSources::kMaximumPreviewValueLength));
                rows.push_back(std::move(row));
            }
            ++total;
        }
        if (deadline.Finish())
            answer = Failure(timedOut);
        else if (!SQL_SUCCEEDED(fetched) && fetched != SQL_NO_DATA)
            answer = Failure(OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle));
        else
            answer = {QString(), Preview(columns, rows, aReturnSize, total)};
    }
    deadline.Finish();
    return answer;
}

// ---- Text files -------------------------------------------------------------------------------------

// Windows-1252, the code page of Western Windows machines: Latin-1 but for 0x80-0x9F, where it keeps
// printable characters (the euro sign, typographic quotes, dashes) instead of control characters. The
// five bytes it leaves unassigned become the control character of the same number, as Windows maps them.
QString FromWindows1252(const QByteArray& aBytes) {
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(aBytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : aBytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = QChar(code >= 0x80 && code < 0xA0 ? kHigh[code - 0x80] : char16_t(code));
    }
    return text;
}

// The byte order of a text in UTF-16 ("Unicode text" of Windows programs and of Calc): its byte order
// mark, or else the zero bytes of its characters below U+0100, all in the second byte of each pair
// (little-endian) or all in the first (big-endian); none for any other text.
std::optional<QStringConverter::Encoding> Utf16Order(const QByteArray& aBytes) {
    if (aBytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (aBytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    bool evenZero = false;
    bool oddZero = false;
    for (qsizetype i = 0; i < aBytes.size(); ++i)
        if (aBytes[i] == '\0')
            (i % 2 ? oddZero : evenZero) = true;
    if (aBytes.size() % 2 || evenZero == oddZero)
        return std::nullopt;
    return oddZero ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
}

// The text of a file in UTF-16, UTF-8 or else the Windows code page; none when its encoding cannot be
// read: zero bytes in no pattern of UTF-16, a character cut or half of one, or a text with a NUL.
std::optional<QString> DecodeText(const QByteArray& aBytes) {
    QString text;
    if (const auto order = Utf16Order(aBytes)) {
        QStringDecoder utf16(*order);
        text = utf16.decode(aBytes);
        if (utf16.hasError() || aBytes.size() % 2 || !text.isValidUtf16())
            return std::nullopt;
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(aBytes);
        // Exports from Windows programs are often in the Windows code page rather than UTF-8.
        if (utf8.hasError())
            text = FromWindows1252(aBytes);
    }
    if (text.contains(QChar(0)))
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

TFakeLocalSources::TAnswer TextFileData(const QString& aPath, QString aSeparator, QString aDelimiter,
                                        int aReturnSize) {
    QString error;
    const auto bytes = ReadFile(aPath, &error);
    if (!bytes)
        return Failure(error);
    const std::optional<QString> decoded = DecodeText(*bytes);
    if (!decoded)
        return Failure(QStringLiteral("The file's encoding cannot be read"));
    const QString& text = *decoded;
    if (aSeparator.isEmpty()) {
        // The separator most used in the first line.
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        aSeparator = QStringLiteral(";");
        for (const char* candidate : {",", "\t", "|"})
            if (first.count(QLatin1String(candidate)) > first.count(aSeparator))
                aSeparator = QLatin1String(candidate);
    }
    if (aDelimiter.isEmpty())
        aDelimiter = QStringLiteral("\"");
    std::vector<QStringList> lines =
        TFakeLocalSources::ParseDelimitedText(text, aSeparator[0], aDelimiter[0]);
    if (lines.empty())
        return Failure(QStringLiteral("The file holds no lines"));
    const QStringList columns = lines.front();
    lines.erase(lines.begin());
    return {QString(), Preview(columns, lines, aReturnSize, static_cast<qint64>(lines.size()))};
}

// ---- Excel workbooks --------------------------------------------------------------------------------

quint32 Little(const QByteArray& aBytes, qsizetype aAt, int aSize) {
    quint32 value = 0;
    for (int i = aSize - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(aBytes[aAt + i]);
    return value;
}

std::optional<QByteArray> Inflate(const QByteArray& aDeflated, quint32 aSize) {
    if (aSize > TFakeLocalSources::kMaximumFileSize)
        return std::nullopt;
    QByteArray out(static_cast<qsizetype>(aSize), Qt::Uninitialized);
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aDeflated.constData()));
    stream.avail_in = static_cast<uInt>(aDeflated.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == aSize;
    inflateEnd(&stream);
    return whole ? std::optional<QByteArray>(out) : std::nullopt;
}

std::vector<std::pair<QString, QString>> SheetTargets(const QByteArray& aArchive) {
    // Sheet name -> its part, through the workbook's relations.
    std::vector<std::pair<QString, QString>> sheets;
    const auto workbook = TFakeLocalSources::ReadZipEntry(aArchive, QStringLiteral("xl/workbook.xml"));
    const auto relations =
        TFakeLocalSources::ReadZipEntry(aArchive, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !relations)
        return sheets;
    std::vector<std::pair<QString, QString>> targets;
    QXmlStreamReader rels(*relations);
    while (!rels.atEnd() && !rels.hasError())
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship")
            targets.push_back({rels.attributes().value(QLatin1String("Id")).toString(),
                               rels.attributes().value(QLatin1String("Target")).toString()});
    QXmlStreamReader reader(*workbook);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"sheet") {
            const QString id =
                reader.attributes()
                    .value(
                        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                        QLatin1String("id"))
                    .toString();
            QString target;
            for (const auto& [relationId, relationTarget] : targets)
                if (relationId == id)
                    target = relationTarget.startsWith(QLatin1Char('/'))
                                 ? relationTarget.mid(1)
                                 : QStringLiteral("xl/") + relationTarget;
            sheets.push_back({reader.attributes().value(QLatin1String("name")).toString(), target});
        }
    }
    return sheets;
}

// The largest sheet a workbook holds: 1,048,576 rows of 16,384 columns (A to XFD).
constexpr qint64 kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;

// The column of a cell reference ("B3": 1), from 0; -1 for a reference outside a sheet.
int ColumnIndex(QStringView aReference) {
    int index = 0;
    for (QChar c : aReference) {
        if (!c.isLetter())
            break;
        const char16_t letter = c.toUpper().unicode();
        if (letter < u'A' || letter > u'Z' || index > kSheetColumns)
            return -1;
        index = index * 26 + (letter - u'A' + 1);
    }
    return index >= 1 && index <= kSheetColumns ? index - 1 : -1;
}

// The text of a string item (<si>) or an inline string (<is>): its <t>, or the <t> of each run, without
// the phonetic guide (<rPh>) that East Asian workbooks add; the reader ends on the item's end.
QString RichText(QXmlStreamReader& aReader) {
    QString text;
    while (aReader.readNextStartElement()) {
        if (aReader.name() == u"t")
            text += aReader.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (aReader.name() == u"r")
            text += RichText(aReader);
        else
            aReader.skipCurrentElement();
    }
    return text;
}

// The number formats that a cell's style (its "s", an index into <cellXfs>) gives, and whether the
// workbook counts its dates from 1904.
struct TWorkbookFormats {
    std::vector<int> StyleFormats;
    std::map<int, QString> Codes;
    bool Date1904 = false;

    // The format code of a style, the workbook's own or a built-in one; empty for the general format.
    QString Code(int aStyle) const;
};

TWorkbookFormats ReadWorkbookFormats(const QByteArray& aArchive) {
    TWorkbookFormats formats;
    if (const auto styles = TFakeLocalSources::ReadZipEntry(aArchive, QStringLiteral("xl/styles.xml"))) {
        QXmlStreamReader reader(*styles);
        bool inCellFormats = false;
        while (!reader.atEnd() && !reader.hasError()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::EndElement && reader.name() == u"cellXfs")
                inCellFormats = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const auto attributes = reader.attributes();
            if (reader.name() == u"cellXfs")
                inCellFormats = true;
            else if (reader.name() == u"xf" && inCellFormats)
                formats.StyleFormats.push_back(attributes.value(QLatin1String("numFmtId")).toInt());
            else if (reader.name() == u"numFmt")
                formats.Codes[attributes.value(QLatin1String("numFmtId")).toInt()] =
                    attributes.value(QLatin1String("formatCode")).toString();
        }
    }
    if (const auto workbook = TFakeLocalSources::ReadZipEntry(aArchive, QStringLiteral("xl/workbook.xml"))) {
        QXmlStreamReader reader(*workbook);
        while (!reader.atEnd() && !reader.hasError())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"workbookPr") {
                const auto value = reader.attributes().value(QLatin1String("date1904"));
                formats.Date1904 = value == u"1" || value == u"true";
            }
    }
    return formats;
}

QString TWorkbookFormats::Code(int aStyle) const {
    if (aStyle < 0 || aStyle >= static_cast<int>(StyleFormats.size()))
        return QString();
    const int format = StyleFormats[static_cast<size_t>(aStyle)];
    const auto custom = Codes.find(format);
    return custom != Codes.end() ? custom->second : TCellNumberFormat::BuiltInCode(format);
}

// A cell as the office program shows it: its value, never its formula (<f>); a shared string by its
// number, an inline string (<is>) by its text, a Boolean as TRUE or FALSE, and a number through its
// style's number format.
QString CellText(QXmlStreamReader& aReader, const QStringList& aShared, const TWorkbookFormats& aFormats) {
    const QString type = aReader.attributes().value(QLatin1String("t")).toString();
    const int style = aReader.attributes().hasAttribute(QLatin1String("s"))
                          ? aReader.attributes().value(QLatin1String("s")).toInt()
                          : 0;
    QString value;
    while (aReader.readNextStartElement()) {
        if (aReader.name() == u"v")
            value = aReader.readElementText();
        else if (aReader.name() == u"is")
            value = RichText(aReader);
        else
            aReader.skipCurrentElement();
    }
    if (type == u"s")
        return aShared.value(value.toInt());
    if (type == u"b")
        return value == u"1" ? QStringLiteral("TRUE") : value == u"0" ? QStringLiteral("FALSE") : value;
    if (!type.isEmpty() && type != u"n")
        return value;
    bool number = false;
    const double serial = value.toDouble(&number);
    return number ? TCellNumberFormat::Text(serial, aFormats.Code(style), aFormats.Date1904) : value;
}

TFakeLocalSources::TAnswer ExcelData(const QString& aPath, const QString& aSheet, int aReturnSize) {
    QString error;
    const auto bytes = ReadFile(aPath, &error);
    if (!bytes)
        return Failure(error);
    if (!aSheet.endsWith(QLatin1Char('$')))
        return Failure(QStringLiteral("Named ranges cannot be read by this service: ") + aSheet);
    QString part;
    for (const auto& [name, target] : SheetTargets(*bytes))
        if (name + QLatin1Char('$') == aSheet)
            part = target;
    const auto sheet = part.isEmpty() ? std::nullopt : TFakeLocalSources::ReadZipEntry(*bytes, part);
    if (!sheet)
        return Failure(QStringLiteral("Sheet not found: ") + aSheet);
    QStringList shared;
    if (const auto strings =
            TFakeLocalSources::ReadZipEntry(*bytes, QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader reader(*strings);
        while (!reader.atEnd() && !reader.hasError())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"si")
                shared << RichText(reader);
    }
    const TWorkbookFormats formats = ReadWorkbookFormats(*bytes);
    // The cells of each row by its number (from 1) and their columns, as their references place them:
    // a writer leaves out the rows and cells that hold nothing, and may write a row without a cell.
    std::map<qint64, QStringList> rows;
    qint64 rowNumber = 0;
    QXmlStreamReader reader(*sheet);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"row") {
            const auto reference = reader.attributes().value(QLatin1String("r"));
            rowNumber = reference.isEmpty() ? rowNumber + 1 : reference.toLongLong();
            if (rowNumber < 1 || rowNumber > kSheetRows)
                return Failure(QStringLiteral("The sheet cannot be read: ") + aSheet);
        } else if (reader.name() == u"c" && rowNumber > 0) {
            QStringList& row = rows[rowNumber];
            const auto reference = reader.attributes().value(QLatin1String("r"));
            const int column = reference.isEmpty() ? static_cast<int>(row.size()) : ColumnIndex(reference);
            if (column < 0 || column >= kSheetColumns)
                return Failure(QStringLiteral("The sheet cannot be read: ") + aSheet);
            const QString value = CellText(reader, shared, formats);
            while (row.size() <= column)
                row << QString();
            row[column] = value;
        }
    }
    if (reader.hasError())
        return Failure(QStringLiteral("The sheet cannot be read: ") + aSheet);
    // Rows that hold no value (Calc writes rows without a cell for a height or a style of their own)
    // neither name the fields above the first that does nor follow the last.
    std::erase_if(rows, [](const auto& aRow) { return aRow.second.join(QString()).isEmpty(); });
    if (rows.empty())
        return Failure(QStringLiteral("The sheet holds no rows"));
    const qint64 header = rows.begin()->first;
    const QStringList columns = rows.begin()->second;
    const qint64 total = rows.rbegin()->first - header;
    // The rows between hold empty cells, as every row holds a cell for each field.
    std::vector<QStringList> preview;
    for (qint64 number = header + 1; number <= header + std::min<qint64>(total, aReturnSize); ++number) {
        const auto found = rows.find(number);
        QStringList row = found == rows.end() ? QStringList() : found->second;
        while (row.size() < columns.size())
            row << QString();
        preview.push_back(std::move(row));
    }
    return {QString(), Preview(columns, preview, aReturnSize, total)};
}

} // namespace

bool TFakeLocalSources::Handles(const QString& aDatasourceType) {
    for (const char* type : {"adodb", "excel", "csv/text file", "dossiflow", "exquise exporter"})
        if (aDatasourceType == QLatin1String(type))
            return true;
    return false;
}

void TFakeLocalSources::SetAddressBooks(std::vector<TAddressBook> aBooks) {
    std::lock_guard lock(mMutex);
    mAddressBooks = std::move(aBooks);
}

namespace {

bool IsIdentifierCharacter(QChar aChar) {
    return aChar.isLetterOrNumber() || aChar == u'_' || aChar == u'$';
}

// Where what starts at aAt ends when it is a comment, a quoted text or a quoted name, as the database
// reads it (the position after it); -1 when nothing of the kind starts there. A text that never ends
// runs to the end. PostgreSQL nests block comments and knows dollar quotes ($tag$...$tag$) and escape
// strings (E'...', where a backslash escapes the next character); the others quote names in brackets
// and back quotes as well.
qsizetype EndOfQuotedOrComment(const QString& aSql, qsizetype aAt, TFakeLocalSources::TSqlDialect aDialect) {
    const bool postgres = aDialect == TFakeLocalSources::TSqlDialect::PostgreSql;
    const qsizetype size = aSql.size();
    const QChar c = aSql[aAt];
    const QChar next = aAt + 1 < size ? aSql[aAt + 1] : QChar();
    if (c == u'-' && next == u'-') {
        const qsizetype end = aSql.indexOf(u'\n', aAt + 2);
        return end < 0 ? size : end + 1;
    }
    if (c == u'/' && next == u'*') {
        int depth = 0;
        for (qsizetype i = aAt; i + 1 < size; ++i) {
            if (aSql[i] == u'/' && aSql[i + 1] == u'*' && (postgres || depth == 0)) {
                ++depth;
                ++i;
            } else if (aSql[i] == u'*' && aSql[i + 1] == u'/') {
                if (--depth == 0)
                    return i + 2;
                ++i;
            }
        }
        return size;
    }
    const bool wordBefore = aAt > 0 && IsIdentifierCharacter(aSql[aAt - 1]);
    if (postgres && c == u'$' && !wordBefore) {
        qsizetype tagEnd = aAt + 1;
        while (
            tagEnd < size && aSql[tagEnd] != u'$' &&
            (aSql[tagEnd].isLetter() || aSql[tagEnd] == u'_' || (tagEnd > aAt + 1 && aSql[tagEnd].isDigit())))
            ++tagEnd;
        if (tagEnd >= size || aSql[tagEnd] != u'$')
            return -1; // a parameter ($1) or an operator
        const QString tag = aSql.mid(aAt, tagEnd - aAt + 1);
        const qsizetype end = aSql.indexOf(tag, tagEnd + 1);
        return end < 0 ? size : end + tag.size();
    }
    if (postgres && (c == u'E' || c == u'e') && next == u'\'' && !wordBefore) {
        for (qsizetype i = aAt + 2; i < size; ++i) {
            if (aSql[i] == u'\\')
                ++i;
            else if (aSql[i] == u'\'' && i + 1 < size && aSql[i + 1] == u'\'')
                ++i;
            else if (aSql[i] == u'\'')
                return i + 1;
        }
        return size;
    }
    QChar close;
    if (c == u'\'' || c == u'"')
        close = c;
    else if (!postgres && c == u'`')
        close = c;
    else if (!postgres && c == u'[')
        close = u']';
    else
        return -1;
    // A doubled closing character stands for itself and goes on.
    for (qsizetype i = aAt + 1; i < size; ++i)
        if (aSql[i] == close) {
            if (i + 1 < size && aSql[i + 1] == close && close != u']')
                ++i;
            else
                return i + 1;
        }
    return size;
}

} // namespace

bool TFakeLocalSources::IsSingleStatement(const QString& aSql, TSqlDialect aDialect) {
    bool ended = false;
    for (qsizetype i = 0; i < aSql.size();) {
        const QChar c = aSql[i];
        const qsizetype end = EndOfQuotedOrComment(aSql, i, aDialect);
        const bool comment = end >= 0 && (c == u'-' || c == u'/');
        if (ended && !comment && !c.isSpace() && c != u';')
            return false;
        if (end >= 0) {
            i = end;
            continue;
        }
        if (c == u';')
            ended = true;
        ++i;
    }
    return true;
}

bool TFakeLocalSources::IsRowProducingStatement(const QString& aSql, TSqlDialect aDialect) {
    qsizetype i = 0;
    // Blanks, comments and opening brackets before the first word.
    while (i < aSql.size()) {
        if (aSql[i].isSpace() || aSql[i] == QLatin1Char('(')) {
            ++i;
        } else if (aSql.mid(i, 2) == u"--" || aSql.mid(i, 2) == u"/*") {
            i = EndOfQuotedOrComment(aSql, i, aDialect);
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < aSql.size() && (aSql[end].isLetter() || aSql[end] == QLatin1Char('_')))
        ++end;
    const QStringView word = QStringView(aSql).mid(i, end - i);
    for (const char16_t* reading : {u"SELECT", u"WITH"})
        if (word.compare(QStringView(reading), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::vector<QStringList> TFakeLocalSources::ParseDelimitedText(const QString& aText, QChar aSeparator,
                                                               QChar aDelimiter) {
    std::vector<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        if (quoted) {
            if (c == aDelimiter && i + 1 < aText.size() && aText[i + 1] == aDelimiter) {
                field += c;
                ++i;
            } else if (c == aDelimiter) {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == aDelimiter && field.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == aSeparator) {
            fields << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < aText.size() && aText[i + 1] == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                fields << field;
                lines.push_back(fields);
            }
            fields.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        fields << field;
        lines.push_back(fields);
    }
    return lines;
}

std::optional<QByteArray> TFakeLocalSources::ReadZipEntry(const QByteArray& aArchive, const QString& aName) {
    // The end of the central directory: 22 bytes and a comment of at most 65535 at the archive's end.
    qsizetype end = -1;
    for (qsizetype at = aArchive.size() - 22; at >= 0 && at >= aArchive.size() - 22 - 65535; --at)
        if (Little(aArchive, at, 4) == 0x06054b50u) {
            end = at;
            break;
        }
    if (end < 0)
        return std::nullopt;
    const quint32 entries = Little(aArchive, end + 10, 2);
    qsizetype at = Little(aArchive, end + 16, 4);
    const QByteArray wanted = aName.toUtf8();
    for (quint32 i = 0; i < entries; ++i) {
        if (at + 46 > aArchive.size() || Little(aArchive, at, 4) != 0x02014b50u)
            return std::nullopt;
        const quint32 method = Little(aArchive, at + 10, 2);
        const quint32 compressed = Little(aArchive, at + 20, 4);
        const quint32 size = Little(aArchive, at + 24, 4);
        const quint32 nameLength = Little(aArchive, at + 28, 2);
        const quint32 extraLength = Little(aArchive, at + 30, 2);
        const quint32 commentLength = Little(aArchive, at + 32, 2);
        const qsizetype local = Little(aArchive, at + 42, 4);
        if (at + 46 + nameLength > aArchive.size())
            return std::nullopt;
        if (aArchive.mid(at + 46, nameLength) == wanted) {
            if (local + 30 > aArchive.size() || Little(aArchive, local, 4) != 0x04034b50u)
                return std::nullopt;
            const qsizetype data =
                local + 30 + Little(aArchive, local + 26, 2) + Little(aArchive, local + 28, 2);
            if (data + compressed > aArchive.size())
                return std::nullopt;
            const QByteArray stored = aArchive.mid(data, compressed);
            if (method == 0)
                return stored;
            if (method == 8)
                return Inflate(stored, size);
            return std::nullopt;
        }
        at += 46 + nameLength + extraLength + commentLength;
    }
    return std::nullopt;
}

std::optional<QStringList> TFakeLocalSources::WorkbookSheets(const QByteArray& aArchive) {
    const auto workbook = ReadZipEntry(aArchive, QStringLiteral("xl/workbook.xml"));
    if (!workbook)
        return std::nullopt;
    QStringList sheets;
    QStringList ranges;
    QXmlStreamReader reader(*workbook);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"sheet")
            sheets << reader.attributes().value(QLatin1String("name")).toString() + QLatin1Char('$');
        else if (reader.name() == u"definedName" &&
                 !reader.attributes().value(QLatin1String("name")).startsWith(u"_xlnm."))
            ranges << reader.attributes().value(QLatin1String("name")).toString();
    }
    if (reader.hasError())
        return std::nullopt;
    return sheets + ranges;
}

TFakeLocalSources::TAnswer TFakeLocalSources::Info(const QString& aDatasourceType,
                                                   const TJsonValue& aRequest) const {
    const QString resource = Member(aRequest, u"Resource");
    if (aDatasourceType == u"adodb" && resource == u"tables")
        return OdbcTables(Member(aRequest, u"connectionstring"));
    if (aDatasourceType == u"excel" && resource == u"Sheets") {
        const QString path = Member(aRequest, u"File");
        QString error;
        const auto bytes = ReadFile(path, &error);
        if (!bytes)
            return Failure(error);
        const auto sheets = WorkbookSheets(*bytes);
        if (!sheets)
            return Failure(QStringLiteral("Only Excel workbooks of the .xlsx kind can be read: ") + path);
        TJsonValue result = TJsonValue::Object();
        TJsonValue& list = result.add(QStringLiteral("Sheets"), TJsonValue::Array());
        for (const QString& sheet : *sheets)
            list.append(TJsonValue::String(sheet));
        return {QString(), std::move(result)};
    }
    if (aDatasourceType == u"dossiflow" && resource == u"AddressBooks") {
        std::lock_guard lock(mMutex);
        TJsonValue books = TJsonValue::Array();
        for (const TAddressBook& book : mAddressBooks) {
            TJsonValue& entry = books.append(TJsonValue::Object());
            entry.add(QStringLiteral("EntryId"), TJsonValue::String(book.EntryId));
            entry.add(QStringLiteral("Name"), TJsonValue::String(book.Name));
            entry.add(QStringLiteral("Count"),
                      TJsonValue::Integer(static_cast<qint64>(book.Contacts.size())));
        }
        return {QString(), std::move(books)};
    }
    return Failure(QStringLiteral("Unknown request ") + resource);
}

TFakeLocalSources::TAnswer TFakeLocalSources::Data(const QString& aDatasourceType,
                                                   const TJsonValue& aSettings, int aReturnSize) const {
    if (aDatasourceType == u"adodb")
        return OdbcData(aSettings, aReturnSize, mQueryTimeout.load());
    if (aDatasourceType == u"csv/text file")
        return TextFileData(Member(aSettings, u"filename"), Member(aSettings, u"FieldSeparator"),
                            Member(aSettings, u"TextDelimiter"), aReturnSize);
    if (aDatasourceType == u"excel")
        return ExcelData(Member(aSettings, u"File"), Member(aSettings, u"Sheet"), aReturnSize);
    if (aDatasourceType == u"exquise exporter") {
        const QDir folder(Member(aSettings, u"ExquiseFolder"));
        if (Member(aSettings, u"ExquiseFolder").isEmpty() || !folder.exists())
            return Failure(QStringLiteral("Folder not found: ") + Member(aSettings, u"ExquiseFolder"));
        const QStringList exports = folder.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
        if (exports.isEmpty())
            return Failure(QStringLiteral("No export files in the folder"));
        return TextFileData(folder.filePath(exports.first()), QString(), QString(), aReturnSize);
    }
    if (aDatasourceType == u"dossiflow") {
        const QStringList chosen =
            Member(aSettings, u"AddressBookEntryIdsDelimited").split(QLatin1Char('\t'));
        std::lock_guard lock(mMutex);
        std::vector<QStringList> rows;
        for (const TAddressBook& book : mAddressBooks)
            if (chosen.contains(book.EntryId, Qt::CaseInsensitive))
                for (const auto& [name, phone] : book.Contacts)
                    rows.push_back({name, phone});
        return {QString(), Preview({QStringLiteral("Name"), QStringLiteral("Phone")}, rows, aReturnSize,
                                   static_cast<qint64>(rows.size()))};
    }
    return Failure(QStringLiteral("Unknown data source type ") + aDatasourceType);
}

QString TFakeLocalSources::Reply(const TJsonValue& aMessage) const {
    const QString command = Member(aMessage, u"Command");
    const TJsonValue* params = aMessage.isObject() ? aMessage.member(u"Params") : nullptr;
    if ((command != u"WizardGetInfo" && command != u"WizardGetData") || !params ||
        !Handles(Member(*params, u"DatasourceType")))
        return QString();
    const QString type = Member(*params, u"DatasourceType");
    TAnswer answer;
    if (command == u"WizardGetInfo") {
        const TJsonValue* request = params->member(u"Request");
        answer = Info(type, request ? *request : TJsonValue::Object());
    } else {
        const TJsonValue* settings = params->member(u"DatasourceSettings");
        const TJsonValue* size = params->member(u"ReturnSize");
        const int returnSize = size && size->toInteger() ? static_cast<int>(*size->toInteger()) : 50;
        answer = Data(type, settings ? *settings : TJsonValue::Object(), returnSize);
    }
    TJsonValue reply = TJsonValue::Object();
    reply.add(QStringLiteral("Response"), TJsonValue::String(command + QStringLiteral("Response")));
    reply.add(QStringLiteral("Id"), TJsonValue::String(Member(aMessage, u"Id")));
    reply.add(QStringLiteral("Error"), TJsonValue::String(answer.Error));
    if (answer.Result)
        reply.add(QStringLiteral("Result"), std::move(*answer.Result));
    return reply.toText();
}
