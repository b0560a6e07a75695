/*
 * Checks the ODBC catalogue functions against the configuration that TOdbcTestFolder prepares. It
 * covers the drivers and data sources that configuration lists, and connection tests that return
 * an empty string on success and an error text otherwise. Each test first requires the folder to
 * be ready, because every expectation depends on the entries it writes.
 */
#include "odbc/Unit_OdbcCatalogue.h"

#include "OdbcTestFolder.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(OdbcCatalogue, ListsTheDriversAndDataSourcesOfItsConfiguration) {
    ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady());
    EXPECT_EQ(ListOdbcDrivers(), QStringList{QStringLiteral("SQLite3")});
    const auto names = ListOdbcDataSources();
    // There are two data sources in this order: first a system one whose description is its
    // driver's name, then a user one.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].Name, QStringLiteral("Contacts"));
    EXPECT_TRUE(names[0].System);
    EXPECT_EQ(names[0].Description, QStringLiteral("SQLite3"));
    EXPECT_EQ(names[1].Name, QStringLiteral("Private"));
    EXPECT_FALSE(names[1].System);
}

TEST(OdbcCatalogue, TestsAConnectionWithoutAskingAnything) {
    ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady());
    EXPECT_EQ(TestOdbcConnection(QStringLiteral("DSN=Contacts"), 5), QString());
    EXPECT_EQ(TestOdbcConnection(
                  QStringLiteral("DRIVER=SQLite3;Database=") + TOdbcTestFolder::Instance().DatabasePath(), 5),
              QString());
    // An unknown DSN gives an error text with the ODBC state IM002. The password in the connection
    // string must not appear in that text.
    const QString missing = TestOdbcConnection(QStringLiteral("DSN=Nowhere;PWD=secret"), 5);
    EXPECT_TRUE(missing.contains(QLatin1String("IM002"))) << missing.toStdString();
    EXPECT_FALSE(missing.contains(QLatin1String("secret")));
}
