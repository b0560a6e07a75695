#pragma once

#include "json/Unit_JsonValue.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// What the local service answers for the local data sources, read from the databases and files their
// settings name, the way the service reads them: ODBC through the driver manager, delimited text
// files, the sheets of an Excel workbook (.xlsx), the export files of a folder, and the address books
// the exporter reports (given to the fake, since there is no Outlook here).
//
// A query of the user's own comes back with a cloud record that anyone who can change the record could
// have written, so it is held to what the service promises: one statement, and one that reads rows
// (SELECT or WITH; ATTACH, PRAGMA, VACUUM and every write are refused with a reason), run only where
// the database itself refuses every change (SQLite's read-only connection, PostgreSQL's read-only
// transaction, rolled back), never loading a library or writing a file, fetched a few rows at a time
// up to a cap, and cancelled when it runs past its time-out. A table the page listed is named as the
// driver's catalogue names it. Each call opens a connection of its own, so calls on other threads are
// never held up by it.
class TFakeLocalSources {
public:
    struct TAnswer {
        QString Error;
        std::optional<TJsonValue> Result;
    };
    struct TAddressBook {
        QString EntryId;
        QString Name;
        // Name and phone number of each contact.
        std::vector<std::pair<QString, QString>> Contacts;
    };

    static constexpr int kMaximumCountedRows = 100000;
    static constexpr std::chrono::milliseconds kDefaultQueryTimeout{30000};
    static constexpr qint64 kMaximumFileSize = 64 * 1024 * 1024;
    // What a preview carries: each value (and column name) cut to this many characters, ending in
    // "…" when it was longer; the values of all its rows together at most the second.
    static constexpr qsizetype kMaximumPreviewValueLength = 1024;
    static constexpr qsizetype kMaximumPreviewTextLength = 512 * 1024;
    // What a preview shows for a value of a binary column.
    static QString BinaryValueText() { return QStringLiteral("(binary data)"); }

    // True for the types this class answers.
    static bool Handles(const QString& aDatasourceType);

    // aRequest: the settings' object with the member "Resource" naming what is asked.
    TAnswer Info(const QString& aDatasourceType, const TJsonValue& aRequest) const;
    // aSettings: the settings' object. Previews carry "TotalRecords" beside their fields and rows.
    TAnswer Data(const QString& aDatasourceType, const TJsonValue& aSettings, int aReturnSize) const;

    void SetAddressBooks(std::vector<TAddressBook> aBooks);
    // How long one query may run, its fetching included, before it is cancelled.
    void SetQueryTimeout(std::chrono::milliseconds aTimeout) { mQueryTimeout = aTimeout; }

    // The service's reply to one of the tool's WizardGetInfo and WizardGetData messages for a type
    // this class answers (the message deciphered); empty for every other message.
    QString Reply(const TJsonValue& aMessage) const;

    // How a database reads quotes and comments: PostgreSQL nests block comments and has dollar quotes
    // and escape strings; SQLite and the others quote names in brackets and back quotes too.
    enum class TSqlDialect { Standard, PostgreSql };
    // The parts of the fake's own reading that tests check by themselves.
    static bool IsSingleStatement(const QString& aSql, TSqlDialect aDialect = TSqlDialect::Standard);
    static bool IsRowProducingStatement(const QString& aSql, TSqlDialect aDialect = TSqlDialect::Standard);
    static std::vector<QStringList> ParseDelimitedText(const QString& aText, QChar aSeparator,
                                                       QChar aDelimiter);
    // The names of the files in a zip archive and the bytes of one of them; none when it is no archive
    // or the file is not in it.
    static std::optional<QByteArray> ReadZipEntry(const QByteArray& aArchive, const QString& aName);
    // The sheets of a workbook with "$" after each, then its named ranges without.
    static std::optional<QStringList> WorkbookSheets(const QByteArray& aArchive);

private:
    std::atomic<std::chrono::milliseconds> mQueryTimeout{kDefaultQueryTimeout};
    mutable std::mutex mMutex;
    std::vector<TAddressBook> mAddressBooks;
};
