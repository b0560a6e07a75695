#pragma once

#include <QString>

// What the connection dialog edits: a data source name, or a driver with its attributes, each with a
// user and a password; and, for strings that fit neither (an OLE DB "Provider=..." string made by the
// Windows version, a string that does not parse), the text itself, kept exactly as it was.
enum class TOdbcConnectionMode { eDataSource, eDriver, eAdvanced };

struct TOdbcConnectionChoice {
    TOdbcConnectionMode Mode = TOdbcConnectionMode::eDataSource;
    QString DataSource;
    QString Driver;
    QString Server;
    QString Port;
    QString Database;
    QString User;
    QString Password;
    // Every further pair, in connection-string form.
    QString OtherAttributes;
    QString Raw;

    bool operator==(const TOdbcConnectionChoice&) const = default;
};

TOdbcConnectionChoice OdbcChoiceFromConnectionString(const QString& aText);
// The connection string of the choice; empty fields are left out. Empty for a choice without a data
// source or driver.
QString OdbcConnectionStringFromChoice(const TOdbcConnectionChoice& aChoice);
