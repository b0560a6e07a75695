/*
 * Tests the round trip between a connection string and TOdbcConnectionChoice. Reading sorts the
 * string into a mode, a data source or driver, the user, the password and the remaining
 * attributes. Writing puts them back in a fixed order with upper-case keys, and reading the
 * written string again must give an equal choice. A string that fits none of these fields reads as
 * eAdvanced mode and is written back unchanged.
 */
#include "odbc/Unit_OdbcConnectionChoice.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using M = TOdbcConnectionMode;

} // namespace

TEST(OdbcConnectionChoice, ReadsTheFieldsAndWritesThemBack) {
    struct Case {
        const char* text;
        M mode;
        const char* field; // DSN or driver
        const char* user;
        const char* password;
        const char* others;
        const char* written;
    };
    // The written strings show the order: DSN or DRIVER first, then SERVER, PORT and DATABASE for
    // a driver, then the other attributes, then UID and PWD last. A value containing ";" keeps its
    // braces, so "pwd={a;b}" is written as "PWD={a;b}".
    const Case cases[] = {
        {"DSN=Contacts", M::eDataSource, "Contacts", "", "", "", "DSN=Contacts"},
        {"dsn=Contacts;uid=jan;pwd={a;b};Timeout=5", M::eDataSource, "Contacts", "jan", "a;b", "Timeout=5",
         "DSN=Contacts;Timeout=5;UID=jan;PWD={a;b}"},
        // Server, port and database are the driver's fields; with a data source they stay further attributes.
        {"DSN=x;Database=other.db", M::eDataSource, "x", "", "", "Database=other.db",
         "DSN=x;Database=other.db"},
        {"Driver={ODBC Driver 18 for SQL "
         "Server};Server=db.example;Port=1433;Database=crm;UID=sa;PWD=s;Encrypt=yes",
         M::eDriver, "ODBC Driver 18 for SQL Server", "sa", "s", "Encrypt=yes",
         "DRIVER=ODBC Driver 18 for SQL "
         "Server;SERVER=db.example;PORT=1433;DATABASE=crm;Encrypt=yes;UID=sa;PWD=s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TOdbcConnectionChoice choice = OdbcChoiceFromConnectionString(QString::fromUtf8(c.text));
        EXPECT_EQ(choice.Mode, c.mode);
        EXPECT_EQ(c.mode == M::eDataSource ? choice.DataSource : choice.Driver, QString::fromUtf8(c.field));
        EXPECT_EQ(choice.User, QString::fromUtf8(c.user));
        EXPECT_EQ(choice.Password, QString::fromUtf8(c.password));
        EXPECT_EQ(choice.OtherAttributes, QString::fromUtf8(c.others));
        EXPECT_EQ(OdbcConnectionStringFromChoice(choice), QString::fromUtf8(c.written));
        // What was written reads back as the same choice.
        EXPECT_EQ(OdbcChoiceFromConnectionString(OdbcConnectionStringFromChoice(choice)), choice);
    }
}

TEST(OdbcConnectionChoice, KeepsStringsThatFitNoFieldExactlyAsTheyAre) {
    // Each of these strings reads as eAdvanced: a provider-style string, a DSN together with a
    // DRIVER, a file DSN, a database with neither DSN nor driver, and an unclosed brace. Writing
    // must return the text byte for byte.
    for (const char* text : {"Provider=MSDASQL.1;Password=x;Extended Properties=\"DSN=crm;PWD=y\"",
                             "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\data\\book.xlsx",
                             "DSN=a;DRIVER=b", "FILEDSN=/etc/crm.dsn", "Database=x.db", "PWD={open"}) {
        const TOdbcConnectionChoice choice = OdbcChoiceFromConnectionString(QString::fromUtf8(text));
        EXPECT_EQ(choice.Mode, M::eAdvanced) << text;
        EXPECT_EQ(OdbcConnectionStringFromChoice(choice), QString::fromUtf8(text));
    }
    // An empty string reads as data-source mode. A default choice has no data source, so it writes
    // an empty string.
    EXPECT_EQ(OdbcChoiceFromConnectionString(QString()).Mode, M::eDataSource);
    TOdbcConnectionChoice empty;
    EXPECT_EQ(OdbcConnectionStringFromChoice(empty), QString()) << "no data source, no string";
}
