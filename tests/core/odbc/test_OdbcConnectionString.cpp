/*
 * Tests the connection-string parser, the writer, key lookup and password masking.
 * ParseConnectionString returns an optional list of key-value pairs, and the list is empty when
 * the text is no connection string. SerializeConnectionString writes pairs in a form that parses
 * back to the same pairs. Masking works on the raw text, so it also removes passwords from strings
 * that do not parse.
 */
#include "odbc/Unit_OdbcConnectionString.h"

#include "QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Renders each pair as "[key|value]" with no separator, so one string comparison checks the keys,
// the values and their order. For example, "A=1;B=2" gives "[A|1][B|2]".
QString Pairs(const TConnectionStringPairs& aPairs) {
    QStringList parts;
    for (const auto& pair : aPairs)
        parts << QLatin1Char('[') + pair.Key + QLatin1Char('|') + pair.Value + QLatin1Char(']');
    return parts.join(QString());
}

} // namespace

TEST(OdbcConnectionString, ReadsOdbcBracesAndOleDbQuotes) {
    struct Case {
        const char* text;
        const char* pairs;
    };
    // Keys and bare values lose their outer blanks, but braces keep the blanks inside them. Inside
    // braces "}}" is one "}", and inside quotes a doubled quote is one quote. Empty segments from
    // ";;" or a trailing ";" add no pair. Empty text parses to an empty list, not a failure.
    const Case cases[] = {
        {"DSN=Contacts;UID=jan;PWD=geheim", "[DSN|Contacts][UID|jan][PWD|geheim]"},
        {"DSN=Contacts;", "[DSN|Contacts]"},
        {" Driver = SQLite3 ; Database = /tmp/a b.db ;;", "[Driver|SQLite3][Database|/tmp/a b.db]"},
        {"PWD={a;b}", "[PWD|a;b]"},
        {"PWD={a}}b}", "[PWD|a}b]"},
        {"PWD={ x }", "[PWD| x ]"},
        {"Extended Properties=\"DSN=x;PWD=y\"", "[Extended Properties|DSN=x;PWD=y]"},
        {"Password='it''s'", "[Password|it's]"},
        {"Data Source=\"say \"\"hi\"\"\";User ID=sa", "[Data Source|say \"hi\"][User ID|sa]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto pairs = ParseConnectionString(QString::fromUtf8(c.text));
        ASSERT_TRUE(pairs) << c.text;
        EXPECT_EQ(Pairs(*pairs), QString::fromUtf8(c.pairs)) << c.text;
    }
}

TEST(OdbcConnectionString, RefusesWhatIsNoConnectionString) {
    // Each of these is refused: a key with no "=", an unclosed brace or quote, text after a
    // closing brace, and an empty key.
    for (const char* text : {"Provider", "DSN=x;Provider", "PWD={a;b", "PWD={a}x", "PWD=\"open", "=value"})
        EXPECT_FALSE(ParseConnectionString(QString::fromUtf8(text))) << text;
}

TEST(OdbcConnectionString, WritesValuesThatReadBackTheSame) {
    const TConnectionStringPairs pairs = {
        {"DSN", "Contacts"},  {"UID", "jan"},  {"PWD", "a;b}c"},    {"Database", " lead"},
        {"Server", "host=1"}, {"Other", "{x"}, {"Q", "\"quoted\""}, {"Empty", ""},
    };
    // The expected text shows which values get braces: one with ";" or "=", one with a leading
    // blank, and one starting with "{" or a quote. A "}" inside is doubled, as "a;b}c" becomes
    // "{a;b}}c}". Plain and empty values are written bare.
    const QString text = SerializeConnectionString(pairs);
    EXPECT_EQ(text, QStringLiteral("DSN=Contacts;UID=jan;PWD={a;b}}c};Database={ lead};Server={host=1};"
                                   "Other={{x};Q={\"quoted\"};Empty="));
    const auto back = ParseConnectionString(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(Pairs(*back), Pairs(pairs));
}

TEST(OdbcConnectionString, LooksKeysUpWithoutLetterCase) {
    const auto pairs = ParseConnectionString(u"dsn=Contacts;Uid=jan");
    ASSERT_TRUE(pairs);
    EXPECT_EQ(ConnectionStringValue(*pairs, u"DSN"), QStringLiteral("Contacts"));
    EXPECT_EQ(ConnectionStringValue(*pairs, u"UID"), QStringLiteral("jan"));
    EXPECT_TRUE(HasConnectionStringKey(*pairs, u"uid"));
    EXPECT_FALSE(HasConnectionStringKey(*pairs, u"PWD"));
}

TEST(OdbcConnectionString, MasksEveryPasswordAndNothingElse) {
    struct Case {
        const char* text;
        const char* masked;
    };
    // Each password value becomes a fixed "****", even inside a quoted or braced nested string,
    // and the blanks around it are kept. An empty password stays empty. Keys are matched without
    // letter case. PWD, Password, SSLPassword and a key ending in " Password" are all masked, but
    // "PasswordPolicy" is not. In a text that does not parse, an unclosed brace masks everything
    // to the end.
    const Case cases[] = {
        {"DSN=Contacts;UID=jan;PWD=geheim", "DSN=Contacts;UID=jan;PWD=****"},
        // The mask has a fixed length, so the length of the password does not show.
        {"DSN=x;PWD=a", "DSN=x;PWD=****"},
        {"PWD={a;b};UID=jan", "PWD=****;UID=jan"},
        {"Provider=SQLOLEDB.1;Password=x;User ID=sa", "Provider=SQLOLEDB.1;Password=****;User ID=sa"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=x;pwd=y\"",
         "Provider=MSDASQL;Extended Properties=\"DSN=x;pwd=****\""},
        {"Provider=MSDASQL;Extended Properties={DSN=x;PWD={y}}}",
         "Provider=MSDASQL;Extended Properties={DSN=x;PWD=****}"},
        {"dsn=x;pwd=secret", "dsn=x;pwd=****"},
        {"DSN=Contacts", "DSN=Contacts"},
        {"DSN=x;PWD=", "DSN=x;PWD="},
        {"DSN=x;PWD = s ;UID=u", "DSN=x;PWD = **** ;UID=u"},
        // Texts that do not parse still lose their passwords.
        {"Provider;PWD=abc;UID=u", "Provider;PWD=****;UID=u"},
        {"DSN=x;PWD={a;b", "DSN=x;PWD=****"},
        {"Provider;PWD={a;b}}c};UID=u", "Provider;PWD=****;UID=u"},
        // Every key that names a password, as OLE DB providers spell them.
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=c.accdb;Jet OLEDB:Database Password=j3t;Mode=Read",
         "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=c.accdb;Jet OLEDB:Database Password=****;Mode=Read"},
        {"Host=db;SSLPassword={s;l};sslmode=require", "Host=db;SSLPassword=****;sslmode=require"},
        {"Provider=MSDASQL.1;Extended Properties=\"DSN=x;Jet OLEDB:Database Password=n3st\"",
         "Provider=MSDASQL.1;Extended Properties=\"DSN=x;Jet OLEDB:Database Password=****\""},
        {"Provider;sslpassword=abc;UID=u", "Provider;sslpassword=****;UID=u"},
        {"DSN=x;PasswordPolicy=strict", "DSN=x;PasswordPolicy=strict"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskConnectionStringPasswords(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked))
            << c.text;
}
