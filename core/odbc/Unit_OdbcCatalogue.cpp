/*
 * Loads the unixODBC driver manager on first use and asks it for its drivers, its data sources,
 * diagnostics and a trial connection. Odbc hands out a single function table, and each public call
 * builds its own TOdbcEnvironment, which frees the handle on every return. The lists come back
 * empty when the library or the environment is missing. TestOdbcConnection and OdbcDiagnostics
 * return the load error text instead. Only the wide entry points are used, and their UTF-16
 * buffers become QStrings through FromWide.
 */
#include "odbc/Unit_OdbcCatalogue.h"

#include "platform/Unit_SystemLibrary.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <memory>

// FromWide reinterprets SQLWCHAR buffers as char16_t, so a build with a 4-byte SQLWCHAR fails here
// instead of misreading text.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager speaks UTF-16");

namespace {

// The driver manager, loaded at the first use: most starts of the program never touch ODBC.
constexpr const char* cOdbcSoname = "libodbc.so.2";

// Typed after the sql.h declarations, so calls through the table keep their argument checks; all
// members stay null until LoadOdbc fills them.
struct TOdbcLibrary {
    decltype(&SQLAllocHandle) mAllocHandle = nullptr;
    decltype(&SQLFreeHandle) mFreeHandle = nullptr;
    decltype(&SQLSetEnvAttr) mSetEnvAttr = nullptr;
    decltype(&SQLSetConnectAttrW) mSetConnectAttrW = nullptr;
    decltype(&SQLGetDiagRecW) mGetDiagRecW = nullptr;
    decltype(&SQLDriversW) mDriversW = nullptr;
    decltype(&SQLDataSourcesW) mDataSourcesW = nullptr;
    decltype(&SQLDriverConnectW) mDriverConnectW = nullptr;
    decltype(&SQLDisconnect) mDisconnect = nullptr;
};

bool LoadOdbc(TOdbcLibrary& o, QString& aError) {
    return LoadSystemLibrary(cOdbcSoname,
                             {{"SQLAllocHandle", o.mAllocHandle},
                              {"SQLFreeHandle", o.mFreeHandle},
                              {"SQLSetEnvAttr", o.mSetEnvAttr},
                              {"SQLSetConnectAttrW", o.mSetConnectAttrW},
                              {"SQLGetDiagRecW", o.mGetDiagRecW},
                              {"SQLDriversW", o.mDriversW},
                              {"SQLDataSourcesW", o.mDataSourcesW},
                              {"SQLDriverConnectW", o.mDriverConnectW},
                              {"SQLDisconnect", o.mDisconnect}},
                             aError);
}

// Null when the driver manager cannot be loaded; aError, when given, then says why.
const TOdbcLibrary* Odbc(QString* aError = nullptr) {
    // A function-local static is initialised once, even when the first call comes from the
    // dialog's worker thread.
    static const TSystemLibrary<TOdbcLibrary> library(LoadOdbc);
    return library.Table(aError);
}

// The driver manager reports the full length even when a value was cut to fit, so callers clamp
// it: a 300-character driver name in the 256-unit buffer is read as 255.
QString FromWide(const SQLWCHAR* aText, SQLSMALLINT aLength) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(aText), aLength);
}

// An environment handle for ODBC 3, freed when it goes; none when the driver manager cannot be loaded.
class TOdbcEnvironment {
public:
    explicit TOdbcEnvironment(const TOdbcLibrary* aOdbc)
        : mOdbc(aOdbc) {
        if (!mOdbc)
            return;
        // Reset on failure so the destructor never frees a handle that was not allocated.
        if (!SQL_SUCCEEDED(mOdbc->mAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &mHandle))) {
            mHandle = SQL_NULL_HENV;
            return;
        }
        // ODBC 3 requires the version on the environment before any connection handle is allocated
        // from it.
        mOdbc->mSetEnvAttr(mHandle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~TOdbcEnvironment() {
        // mHandle is set only when mOdbc was non-null, so the table is there whenever a handle is
        // freed.
        if (mHandle != SQL_NULL_HENV)
            mOdbc->mFreeHandle(SQL_HANDLE_ENV, mHandle);
    }
    TOdbcEnvironment(const TOdbcEnvironment&) = delete;
    TOdbcEnvironment& operator=(const TOdbcEnvironment&) = delete;
    SQLHENV Handle() const { return mHandle; }

private:
    const TOdbcLibrary* mOdbc;
    SQLHENV mHandle = SQL_NULL_HENV;
};

void AddDataSources(const TOdbcLibrary& aOdbc, SQLHENV aEnvironment, SQLUSMALLINT aFirst, bool aSystem,
                    std::vector<TOdbcDataSourceName>& aNames) {
    SQLWCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLWCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = aFirst;
    // SQL_SUCCEEDED is false for SQL_NO_DATA after the last source, which ends the loop; a
    // truncated name (success with info) is still added.
    while (SQL_SUCCEEDED(aOdbc.mDataSourcesW(aEnvironment, direction, name, SQL_MAX_DSN_LENGTH + 1,
                                             &nameLength, description, 512, &descriptionLength))) {
        aNames.push_back({FromWide(name, std::min<SQLSMALLINT>(nameLength, SQL_MAX_DSN_LENGTH)),
                          FromWide(description, std::min<SQLSMALLINT>(descriptionLength, 511)), aSystem});
        direction = SQL_FETCH_NEXT;
    }
}

} // namespace

QString OdbcDiagnostics(short aHandleType, void* aHandle) {
    QString error;
    const TOdbcLibrary* odbc = Odbc(&error);
    if (!odbc)
        return error;
    QStringList records;
    // At most 8 records; the loop stops at the first record number that does not succeed.
    for (SQLSMALLINT record = 1; record <= 8; ++record) {
        SQLWCHAR state[6];
        SQLWCHAR message[1024];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                odbc->mGetDiagRecW(aHandleType, aHandle, record, state, &native, message, 1024, &length)))
            break;
        // The SQLSTATE is 5 characters plus its terminator, giving for example "[08001] message".
        records << QLatin1Char('[') + FromWide(state, 5) + QStringLiteral("] ") +
                       FromWide(message, std::min<SQLSMALLINT>(length, 1023));
    }
    return records.join(QStringLiteral("; "));
}

QStringList ListOdbcDrivers() {
    const TOdbcLibrary* odbc = Odbc();
    // With no library the environment has no handle, so the null table is never dereferenced
    // below.
    TOdbcEnvironment environment(odbc);
    QStringList drivers;
    if (environment.Handle() == SQL_NULL_HENV)
        return drivers;
    SQLWCHAR name[256];
    SQLWCHAR attributes[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(odbc->mDriversW(environment.Handle(), direction, name, 256, &nameLength, attributes,
                                         1024, &attributesLength))) {
        drivers << FromWide(name, std::min<SQLSMALLINT>(nameLength, 255));
        direction = SQL_FETCH_NEXT;
    }
    return drivers;
}

std::vector<TOdbcDataSourceName> ListOdbcDataSources() {
    const TOdbcLibrary* odbc = Odbc();
    TOdbcEnvironment environment(odbc);
    std::vector<TOdbcDataSourceName> names;
    if (environment.Handle() == SQL_NULL_HENV)
        return names;
    AddDataSources(*odbc, environment.Handle(), SQL_FETCH_FIRST_SYSTEM, true, names);
    AddDataSources(*odbc, environment.Handle(), SQL_FETCH_FIRST_USER, false, names);
    return names;
}

QString TestOdbcConnection(const QString& aConnectionString, int aLoginTimeoutSeconds) {
    QString loadError;
    const TOdbcLibrary* odbc = Odbc(&loadError);
    if (!odbc)
        return loadError;
    TOdbcEnvironment environment(odbc);
    if (environment.Handle() == SQL_NULL_HENV)
        return QStringLiteral("The ODBC driver manager could not be started");
    SQLHDBC connection = SQL_NULL_HDBC;
    // No connection handle exists yet, so the diagnostics come from the environment.
    if (!SQL_SUCCEEDED(odbc->mAllocHandle(SQL_HANDLE_DBC, environment.Handle(), &connection)))
        return OdbcDiagnostics(SQL_HANDLE_ENV, environment.Handle());
    // ODBC passes integer attributes in the pointer argument itself.
    odbc->mSetConnectAttrW(connection, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(aLoginTimeoutSeconds)), 0);
    // Kept in a local so its buffer outlives the call; the length is given in UTF-16 units.
    std::u16string text = aConnectionString.toStdU16String();
    // No window and no output buffer; SQL_DRIVER_NOPROMPT keeps the driver from asking anything.
    const SQLRETURN result = odbc->mDriverConnectW(
        connection, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLSMALLINT>(text.size()),
        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    QString error;
    // The diagnostics belong to the connection handle, so they are read before it is freed below.
    if (SQL_SUCCEEDED(result))
        odbc->mDisconnect(connection);
    else
        error = OdbcDiagnostics(SQL_HANDLE_DBC, connection);
    // A failure without diagnostic records still gives a non-empty text, since empty means
    // success.
    if (!SQL_SUCCEEDED(result) && error.isEmpty())
        error = QStringLiteral("The connection failed");
    // Freed on both paths, after any disconnect.
    odbc->mFreeHandle(SQL_HANDLE_DBC, connection);
    return error;
}
