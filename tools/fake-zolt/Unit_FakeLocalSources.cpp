#include "Unit_FakeLocalSources.h"

#include "odbc/Unit_OdbcCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <zlib.h>

#include <cstring>
#include <memory>

namespace {

QString Member(const TJsonValue& aObject, QStringView aName) {
    const TJsonValue* value = aObject.isObject() ? aObject.member(aName) : nullptr;
    return value && (value->isString() || value->isNumber()) ? value->text() : QString();
}

TFakeLocalSources::TAnswer Failure(const QString& aError) {
    return {aError, std::nullopt};
}

// A preview: fields named after the columns, the first rows, and how many rows there were.
TJsonValue Preview(const QStringList& aColumns, const std::vector<QStringList>& aRows, int aReturnSize,
                   qint64 aTotal) {
    TJsonValue result = TJsonValue::Object();
    TJsonValue& fields = result.add(QStringLiteral("DatasourceFields"), TJsonValue::Array());
    for (const QString& column : aColumns) {
        TJsonValue& field = fields.append(TJsonValue::Object());
        field.add(QStringLiteral("FieldLabel"), TJsonValue::String(column));
        field.add(QStringLiteral("Identifier"), TJsonValue::String(column));
        field.add(QStringLiteral("FieldType"), TJsonValue::String(QStringLiteral("string")));
    }
    TJsonValue& rows = result.add(QStringLiteral("DatasourceRows"), TJsonValue::Array());
    for (size_t i = 0; i < aRows.size() && static_cast<int>(i) < aReturnSize; ++i) {
        TJsonValue& row = rows.append(TJsonValue::Array());
        for (const QString& cell : aRows[i])
            row.append(TJsonValue::String(cell));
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
    ~TOdbcHandles() {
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

std::unique_ptr<TOdbcHandles> Connect(const QString& aConnectionString, QString* aError) {
    auto handles = std::make_unique<TOdbcHandles>();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles->Environment)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(handles->Environment, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, handles->Environment, &handles->Connection))) {
        *aError = QStringLiteral("The ODBC driver manager could not be started");
        return nullptr;
    }
    SQLSetConnectAttrW(handles->Connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    std::u16string text = Wide(aConnectionString);
    if (!SQL_SUCCEEDED(SQLDriverConnectW(handles->Connection, nullptr, WidePointer(text),
                                         static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                         SQL_DRIVER_NOPROMPT))) {
        *aError = OdbcDiagnostics(SQL_HANDLE_DBC, handles->Connection);
        return nullptr;
    }
    handles->Connected = true;
    return handles;
}

// The text of a column of the current row; empty for NULL.
QString ColumnText(SQLHSTMT aStatement, SQLUSMALLINT aColumn) {
    QString text;
    SQLWCHAR buffer[1024];
    while (true) {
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
}

TFakeLocalSources::TAnswer OdbcTables(const QString& aConnectionString) {
    QString error;
    const auto handles = Connect(aConnectionString, &error);
    if (!handles)
        return Failure(error);
    TStatement statement;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, handles->Connection, &statement.Handle)))
        return Failure(OdbcDiagnostics(SQL_HANDLE_DBC, handles->Connection));
    std::u16string types = u"TABLE,VIEW";
    if (!SQL_SUCCEEDED(SQLTablesW(statement.Handle, nullptr, 0, nullptr, 0, nullptr, 0, WidePointer(types),
                                  static_cast<SQLSMALLINT>(types.size()))))
        return Failure(OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle));
    // Databases in the order the driver reports them; SQLite reports none, which becomes "".
    std::vector<std::pair<QString, QStringList>> databases;
    while (SQL_SUCCEEDED(SQLFetch(statement.Handle))) {
        const QString database = ColumnText(statement.Handle, 1);
        const QString table = ColumnText(statement.Handle, 3);
        auto at = std::find_if(databases.begin(), databases.end(),
                               [&](const auto& aEntry) { return aEntry.first == database; });
        if (at == databases.end())
            at = databases.insert(databases.end(), {database, {}});
        at->second << table;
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

TFakeLocalSources::TAnswer OdbcData(const TJsonValue& aSettings, int aReturnSize) {
    const QString query = Member(aSettings, u"query");
    const QString table = Member(aSettings, u"tablename");
    if (query.isEmpty() && table.isEmpty())
        return Failure(QStringLiteral("Choose a table or enter a query"));
    if (!query.isEmpty() && !TFakeLocalSources::IsSingleStatement(query))
        return Failure(QStringLiteral("Only one statement can be run"));
    QString error;
    const auto handles = Connect(Member(aSettings, u"connectionstring"), &error);
    if (!handles)
        return Failure(error);
    // Read-only where the driver knows it, and inside a transaction that is rolled back where it does
    // not (the SQLite driver ignores the access mode).
    SQLSetConnectAttrW(handles->Connection, SQL_ATTR_ACCESS_MODE,
                       reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(handles->Connection, SQL_ATTR_AUTOCOMMIT,
                                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        return Failure(QStringLiteral("The driver cannot run the query inside a transaction"));
    QString sql = query;
    if (sql.isEmpty()) {
        SQLWCHAR quote[8] = {};
        SQLSMALLINT quoteLength = 0;
        SQLGetInfoW(handles->Connection, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &quoteLength);
        const QString quoteText = QString::fromUtf16(reinterpret_cast<const char16_t*>(quote),
                                                     std::min<qsizetype>(quoteLength / 2, 7));
        const QString database = Member(aSettings, u"databasename");
        // The names travel apart and are quoted here, never spliced: a table may be called "we;ird".
        sql = QStringLiteral("SELECT * FROM ") +
              (database.isEmpty() ? QString() : QuotedName(database, quoteText) + QLatin1Char('.')) +
              QuotedName(table, quoteText);
    }
    TStatement statement;
    std::u16string text = Wide(sql);
    TFakeLocalSources::TAnswer answer;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, handles->Connection, &statement.Handle))) {
        answer = Failure(OdbcDiagnostics(SQL_HANDLE_DBC, handles->Connection));
    } else if (const SQLRETURN run =
                   SQLExecDirectW(statement.Handle, WidePointer(text), static_cast<SQLINTEGER>(text.size()));
               !SQL_SUCCEEDED(run) && run != SQL_NO_DATA) {
        answer = Failure(OdbcDiagnostics(SQL_HANDLE_STMT, statement.Handle));
    } else {
        SQLSMALLINT columnCount = 0;
        SQLNumResultCols(statement.Handle, &columnCount);
        QStringList columns;
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columnCount); ++i) {
            SQLWCHAR name[256];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeColW(statement.Handle, i, name, 256, &nameLength, &type, &size, &digits, &nullable);
            columns << QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                          std::min<SQLSMALLINT>(nameLength, 255));
        }
        std::vector<QStringList> rows;
        qint64 total = columnCount > 0 ? 0 : -1;
        while (columnCount > 0 && total < TFakeLocalSources::kMaximumCountedRows &&
               SQL_SUCCEEDED(SQLFetch(statement.Handle))) {
            if (static_cast<int>(rows.size()) < aReturnSize) {
                QStringList row;
                for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columnCount); ++i)
                    row << ColumnText(statement.Handle, i);
                rows.push_back(std::move(row));
            }
            ++total;
        }
        answer = {QString(), Preview(columns, rows, aReturnSize, total)};
    }
    if (statement.Handle != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement.Handle);
        statement.Handle = SQL_NULL_HSTMT;
    }
    SQLEndTran(SQL_HANDLE_DBC, handles->Connection, SQL_ROLLBACK);
    return answer;
}

// ---- Text files -------------------------------------------------------------------------------------

QString DecodeText(const QByteArray& aBytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(aBytes);
    // Exports from Windows programs are often in the Windows code page rather than UTF-8.
    if (utf8.hasError())
        text = QString::fromLatin1(aBytes);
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
    const QString text = DecodeText(*bytes);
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

int ColumnIndex(QStringView aReference) {
    int index = 0;
    for (QChar c : aReference) {
        if (!c.isLetter())
            break;
        index = index * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return index - 1;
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
                shared << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    std::vector<QStringList> rows;
    QXmlStreamReader reader(*sheet);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"row") {
            rows.emplace_back();
        } else if (reader.name() == u"c" && !rows.empty()) {
            const int column = ColumnIndex(reader.attributes().value(QLatin1String("r")));
            const QString type = reader.attributes().value(QLatin1String("t")).toString();
            QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (type == u"s")
                value = shared.value(value.toInt());
            QStringList& row = rows.back();
            while (column >= 0 && row.size() < column)
                row << QString();
            row << value;
        }
    }
    if (reader.hasError() || rows.empty())
        return Failure(QStringLiteral("The sheet cannot be read: ") + aSheet);
    const QStringList columns = rows.front();
    rows.erase(rows.begin());
    return {QString(), Preview(columns, rows, aReturnSize, static_cast<qint64>(rows.size()))};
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

bool TFakeLocalSources::IsSingleStatement(const QString& aSql) {
    QChar quote;
    bool ended = false;
    for (qsizetype i = 0; i < aSql.size(); ++i) {
        const QChar c = aSql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < aSql.size() && aSql[i + 1] == QLatin1Char('-')) {
            while (i < aSql.size() && aSql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < aSql.size() && aSql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = aSql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? aSql.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char(';')) {
            ended = true;
            continue;
        }
        if (c.isSpace())
            continue;
        if (ended)
            return false;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
    }
    return true;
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
        return OdbcData(aSettings, aReturnSize);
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
