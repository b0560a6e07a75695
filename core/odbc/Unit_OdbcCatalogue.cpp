#include "odbc/Unit_OdbcCatalogue.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <memory>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager speaks UTF-16");

namespace {

QString FromWide(const SQLWCHAR* aText, SQLSMALLINT aLength) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(aText), aLength);
}

// An environment handle for ODBC 3, freed when it goes.
class TOdbcEnvironment {
public:
    TOdbcEnvironment() {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &mHandle))) {
            mHandle = SQL_NULL_HENV;
            return;
        }
        SQLSetEnvAttr(mHandle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~TOdbcEnvironment() {
        if (mHandle != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, mHandle);
    }
    TOdbcEnvironment(const TOdbcEnvironment&) = delete;
    TOdbcEnvironment& operator=(const TOdbcEnvironment&) = delete;
    SQLHENV Handle() const { return mHandle; }

private:
    SQLHENV mHandle = SQL_NULL_HENV;
};

void AddDataSources(SQLHENV aEnvironment, SQLUSMALLINT aFirst, bool aSystem,
                    std::vector<TOdbcDataSourceName>& aNames) {
    SQLWCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLWCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = aFirst;
    while (SQL_SUCCEEDED(SQLDataSourcesW(aEnvironment, direction, name, SQL_MAX_DSN_LENGTH + 1, &nameLength,
                                         description, 512, &descriptionLength))) {
        aNames.push_back({FromWide(name, std::min<SQLSMALLINT>(nameLength, SQL_MAX_DSN_LENGTH)),
                          FromWide(description, std::min<SQLSMALLINT>(descriptionLength, 511)), aSystem});
        direction = SQL_FETCH_NEXT;
    }
}

} // namespace

QString OdbcDiagnostics(short aHandleType, void* aHandle) {
    QStringList records;
    for (SQLSMALLINT record = 1; record <= 8; ++record) {
        SQLWCHAR state[6];
        SQLWCHAR message[1024];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRecW(aHandleType, aHandle, record, state, &native, message, 1024, &length)))
            break;
        records << QLatin1Char('[') + FromWide(state, 5) + QStringLiteral("] ") +
                       FromWide(message, std::min<SQLSMALLINT>(length, 1023));
    }
    return records.join(QStringLiteral("; "));
}

QStringList ListOdbcDrivers() {
    TOdbcEnvironment environment;
    QStringList drivers;
    if (environment.Handle() == SQL_NULL_HENV)
        return drivers;
    SQLWCHAR name[256];
    SQLWCHAR attributes[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDriversW(environment.Handle(), direction, name, 256, &nameLength, attributes,
                                     1024, &attributesLength))) {
        drivers << FromWide(name, std::min<SQLSMALLINT>(nameLength, 255));
        direction = SQL_FETCH_NEXT;
    }
    return drivers;
}

std::vector<TOdbcDataSourceName> ListOdbcDataSources() {
    TOdbcEnvironment environment;
    std::vector<TOdbcDataSourceName> names;
    if (environment.Handle() == SQL_NULL_HENV)
        return names;
    AddDataSources(environment.Handle(), SQL_FETCH_FIRST_SYSTEM, true, names);
    AddDataSources(environment.Handle(), SQL_FETCH_FIRST_USER, false, names);
    return names;
}

QString TestOdbcConnection(const QString& aConnectionString, int aLoginTimeoutSeconds) {
    TOdbcEnvironment environment;
    if (environment.Handle() == SQL_NULL_HENV)
        return QStringLiteral("The ODBC driver manager could not be started");
    SQLHDBC connection = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment.Handle(), &connection)))
        return OdbcDiagnostics(SQL_HANDLE_ENV, environment.Handle());
    SQLSetConnectAttrW(connection, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(aLoginTimeoutSeconds)), 0);
    std::u16string text = aConnectionString.toStdU16String();
    const SQLRETURN result =
        SQLDriverConnectW(connection, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                          static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    QString error;
    if (SQL_SUCCEEDED(result))
        SQLDisconnect(connection);
    else
        error = OdbcDiagnostics(SQL_HANDLE_DBC, connection);
    if (!SQL_SUCCEEDED(result) && error.isEmpty())
        error = QStringLiteral("The connection failed");
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    return error;
}
