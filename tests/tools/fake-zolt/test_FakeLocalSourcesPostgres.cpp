// The fake local service reading a PostgreSQL database through the PostgreSQL ODBC driver, from a
// server the test starts: the tables as the driver's catalogue names them, every query in a read-only
// transaction that the server enforces, and rows fetched a batch at a time.

#include "AnswerText.h"
#include "Unit_FakeLocalSources.h"

#include "PostgresTestServer.h"
#include "QtPrinters.h"
#include "pipes/unit_PipeLib2019.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

class FakeLocalSourcesOnPostgres : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sServer = new TPostgresTestServer(
            QStringLiteral("crm"),
            {QStringLiteral("CREATE TABLE contacts (id serial PRIMARY KEY, name text, phone text)"),
             QStringLiteral("INSERT INTO contacts (name, phone) VALUES ('Jan Jansen', '+31201234567'), "
                            "('Anna de Vries', '+31101112131')"),
             QStringLiteral("CREATE SCHEMA sales"),
             QStringLiteral("CREATE TABLE sales.orders (number integer)"),
             QStringLiteral("INSERT INTO sales.orders VALUES (7)"),
             QStringLiteral("CREATE SCHEMA \"we;ird\""),
             QStringLiteral("CREATE TABLE \"we;ird\".\"a.b\" (\"x;y\" text)"),
             QStringLiteral("INSERT INTO \"we;ird\".\"a.b\" VALUES ('z')"),
             // Reading this view moves the sequence on, which no rollback undoes.
             QStringLiteral("CREATE VIEW counted AS SELECT nextval('contacts_id_seq') AS n"),
             // A contact with a photo and long notes, as a preview must not carry them.
             QStringLiteral("CREATE SCHEMA media"),
             QStringLiteral("CREATE TABLE media.people (name text, photo bytea, notes text)"),
             QStringLiteral("INSERT INTO media.people SELECT 'P' || i, decode(repeat('ff', 1048576), 'hex'), "
                            "repeat('n', 3000000) FROM generate_series(1, 3) AS i"),
             // A table kept from a user who may sign in and read the rest.
             QStringLiteral("CREATE TABLE secret (code text)"), QStringLiteral("CREATE ROLE reader LOGIN"),
             QStringLiteral("GRANT SELECT ON contacts TO reader")});
    }
    static void TearDownTestSuite() {
        delete sServer;
        sServer = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(sServer->IsReady()) << sServer->Error().toStdString(); }

    static TJsonValue Settings(std::initializer_list<std::pair<const char*, QString>> aPairs) {
        TJsonValue settings = TJsonValue::Object();
        settings.add(QStringLiteral("connectionstring"), TJsonValue::String(sServer->ConnectionString()));
        for (const auto& [key, value] : aPairs)
            settings.add(QString::fromUtf8(key), TJsonValue::String(value));
        return settings;
    }
    // The database as the server has it, read past the fake.
    static QString Unchanged() {
        return sServer
            ->Query(QStringLiteral("SELECT (SELECT count(*) FROM contacts) || ' ' || last_value || ' ' || "
                                   "is_called FROM contacts_id_seq"))
            .value_or(QStringLiteral("unreadable"));
    }

    static TPostgresTestServer* sServer;
    TFakeLocalSources mSources;
};

TPostgresTestServer* FakeLocalSourcesOnPostgres::sServer = nullptr;

// The tree lists each table under its database, by schema and name; a table the user clicked is read
// by those parts, each quoted, and a name that is not in the catalogue is said to be missing.
TEST_F(FakeLocalSourcesOnPostgres, TablesAreNamedAsTheCatalogueNamesThem) {
    TJsonValue request = Settings({});
    request.add(QStringLiteral("Resource"), TJsonValue::String(QStringLiteral("tables")));
    EXPECT_EQ(
        ResultText(mSources.Info(QStringLiteral("adodb"), request)),
        QStringLiteral(R"({"DefaultDatabase":"crm","Schema":{"crm":)"
                       R"(["media.people","public.contacts","public.counted","public.secret","sales.orders",)"
                       R"("we;ird.a.b"]}})"));

    struct Case {
        const char* database;
        const char* table;
        const char* result;
    };
    const Case cases[] = {
        {"crm", "public.contacts",
         R"({"DatasourceFields":[{"FieldLabel":"id","Identifier":"id","FieldType":"string"},)"
         R"({"FieldLabel":"name","Identifier":"name","FieldType":"string"},)"
         R"({"FieldLabel":"phone","Identifier":"phone","FieldType":"string"}],)"
         R"("DatasourceRows":[["1","Jan Jansen","+31201234567"]],"TotalRecords":2})"},
        {"crm", "sales.orders",
         R"({"DatasourceFields":[{"FieldLabel":"number","Identifier":"number","FieldType":"string"}],)"
         R"("DatasourceRows":[["7"]],"TotalRecords":1})"},
        {"crm", "we;ird.a.b",
         R"({"DatasourceFields":[{"FieldLabel":"x;y","Identifier":"x;y","FieldType":"string"}],)"
         R"("DatasourceRows":[["z"]],"TotalRecords":1})"},
        {"crm", "contacts", "error: Table not found: crm.contacts"},
        {"other", "public.contacts", "error: Table not found: other.public.contacts"},
        {"crm", "public.contacts\"; DROP TABLE contacts; --",
         "error: Table not found: crm.public.contacts\"; DROP TABLE contacts; --"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const auto answer = mSources.Data(QStringLiteral("adodb"),
                                          Settings({{"databasename", QString::fromUtf8(c.database)},
                                                    {"tablename", QString::fromUtf8(c.table)}}),
                                          1);
        EXPECT_EQ(ResultText(answer), QString::fromUtf8(c.result));
    }
    // A view is read in the same read-only transaction as any query.
    const auto view = mSources.Data(
        QStringLiteral("adodb"),
        Settings({{"databasename", QStringLiteral("crm")}, {"tablename", QStringLiteral("public.counted")}}),
        1);
    EXPECT_TRUE(view.Error.contains(QLatin1String("read-only transaction")))
        << ResultText(view).toStdString();
    EXPECT_EQ(Unchanged(), QStringLiteral("2 2 true"));
}

// What the server refuses comes back as the driver's diagnostics, each with its SQLSTATE in brackets
// and psqlODBC's own line after it, as the service hands them on.
TEST_F(FakeLocalSourcesOnPostgres, ARefusalOfTheServerIsTheDriversDiagnostics) {
    TJsonValue settings = Settings({{"query", QStringLiteral("SELECT code FROM secret")}});
    *settings.member(u"connectionstring") = TJsonValue::String(sServer->ConnectionString().replace(
        QStringLiteral("Username=voxtest"), QStringLiteral("Username=reader")));
    const auto answer = mSources.Data(QStringLiteral("adodb"), settings, 10);
    EXPECT_EQ(answer.Error,
              QStringLiteral(
                  "[42501] ERROR: permission denied for table secret;\nError while executing the query"));
    EXPECT_FALSE(answer.Result);
}

// The server itself refuses every change, also the ones a rollback would not undo, and the query
// cannot take the transaction's read-only mode back.
TEST_F(FakeLocalSourcesOnPostgres, EveryQueryRunsInAReadOnlyTransaction) {
    struct Case {
        const char* query;
        const char* error; // part of the refusal; none: it runs
    };
    const Case cases[] = {
        {"SELECT setval('contacts_id_seq', 100)", "cannot execute setval() in a read-only transaction"},
        {"SELECT nextval('contacts_id_seq')", "cannot execute nextval() in a read-only transaction"},
        {"WITH gone AS (DELETE FROM contacts RETURNING *) SELECT * FROM gone",
         "Only a query that reads rows"},
        {"SELECT set_config('transaction_read_only', 'off', false)",
         "cannot set transaction read-write mode inside a read-only transaction"},
        {"SELECT set_config('default_transaction_read_only', 'off', false), nextval('contacts_id_seq')",
         "cannot execute nextval() in a read-only transaction"},
        {"select name from contacts order by name", nullptr},
        // A last line that is a comment: the driver puts its own statements after the query.
        {"select name from contacts order by name -- by name", nullptr},
        {"-- the names\nselect name from contacts\norder by name\n-- sorted", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto answer =
            mSources.Data(QStringLiteral("adodb"), Settings({{"query", QString::fromUtf8(c.query)}}), 10);
        if (c.error)
            EXPECT_TRUE(answer.Error.contains(QLatin1String(c.error))) << ResultText(answer).toStdString();
        else
            EXPECT_EQ(
                ResultText(answer),
                QStringLiteral(
                    R"({"DatasourceFields":[{"FieldLabel":"name","Identifier":"name","FieldType":"string"}],)"
                    R"("DatasourceRows":[["Anna de Vries"],["Jan Jansen"]],"TotalRecords":2})"));
        EXPECT_EQ(Unchanged(), QStringLiteral("2 2 true"));
    }
    // Nothing the settings carry runs at connect, outside the transaction.
    TJsonValue settings = Settings({{"query", QStringLiteral("SELECT 1 AS one")}});
    *settings.member(u"connectionstring") =
        TJsonValue::String(sServer->ConnectionString() +
                           QStringLiteral(";ConnSettings=DELETE FROM contacts;A6=DELETE FROM contacts"));
    EXPECT_TRUE(mSources.Data(QStringLiteral("adodb"), settings, 10).Error.isEmpty());
    EXPECT_EQ(Unchanged(), QStringLiteral("2 2 true"));
}

// A query that hides a second command from a check that does not read quotes and comments as
// PostgreSQL does (a dollar quote, an escape string, a nested comment) is refused, and so is a write
// that only the server sees; nothing is committed, as psql shows. The same constructs in one query run.
TEST_F(FakeLocalSourcesOnPostgres, NoQueryWritesHoweverItIsQuoted) {
    struct Case {
        const char* query;
        const char* result; // the answer's text, or part of the refusal
    };
    const Case cases[] = {
        {"SELECT $q$'$q$ AS a; COMMIT; INSERT INTO contacts (name) VALUES ('x'); COMMIT; SELECT 1 --'",
         "error: Only one statement can be run"},
        {"SELECT E'\\'' AS a; COMMIT; INSERT INTO contacts (name) VALUES ('x'); COMMIT; SELECT 1 --'",
         "error: Only one statement can be run"},
        {"SELECT 1 AS a /* /* */ -- */; COMMIT; INSERT INTO contacts (name) VALUES ('x'); COMMIT; SELECT 1",
         "error: Only one statement can be run"},
        {"SELECT 1 AS a; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT; "
         "INSERT INTO contacts (name) VALUES ('x')",
         "error: Only one statement can be run"},
        {"WITH n AS (SELECT 'x' AS name) INSERT INTO contacts (name) SELECT name FROM n RETURNING id",
         "error: Only a query that reads rows can be run (SELECT or WITH)"},
        {"SELECT $q$a;b$q$ AS a, $$'$$ AS b", R"("DatasourceRows":[["a;b","'"]],"TotalRecords":1})"},
        // One command to the server, which the driver must not cut at the semicolons inside it either:
        // the parts would make the session read-write and commit the insert.
        {"SELECT $q$; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT; "
         "INSERT INTO contacts (name) VALUES ('x'); COMMIT; $q$ AS a",
         R"("DatasourceRows":[["; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT; )"
         R"(INSERT INTO contacts (name) VALUES ('x'); COMMIT; "]],"TotalRecords":1})"},
        {"SELECT E'\\'; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT; "
         "INSERT INTO contacts (name) VALUES (''x''); COMMIT; ' AS a",
         R"("DatasourceRows":[["'; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT; )"
         R"(INSERT INTO contacts (name) VALUES ('x'); COMMIT; "]],"TotalRecords":1})"},
        {"SELECT 1 AS a /* /* */ ; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT; "
         "INSERT INTO contacts (name) VALUES ('x'); COMMIT; /* */ */",
         R"("DatasourceRows":[["1"]],"TotalRecords":1})"},
        {"SELECT E'it\\'s; ok' AS a /* one /* two; */ still; */",
         R"("DatasourceRows":[["it's; ok"]],"TotalRecords":1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QString answer = ResultText(
            mSources.Data(QStringLiteral("adodb"), Settings({{"query", QString::fromUtf8(c.query)}}), 10));
        EXPECT_TRUE(answer.startsWith(QLatin1String("error: ")) ? answer == QLatin1String(c.result)
                                                                : answer.endsWith(QLatin1String(c.result)))
            << answer.toStdString();
        EXPECT_EQ(Unchanged(), QStringLiteral("2 2 true"));
    }
    // Every transaction of the session starts read-only, so a COMMIT could open no read-write one.
    EXPECT_EQ(
        ResultText(mSources.Data(
            QStringLiteral("adodb"),
            Settings(
                {{"query", QStringLiteral("SELECT current_setting('default_transaction_read_only') AS s")}}),
            10)),
        QStringLiteral(R"({"DatasourceFields":[{"FieldLabel":"s","Identifier":"s","FieldType":"string"}],)"
                       R"("DatasourceRows":[["on"]],"TotalRecords":1})"));
}

// A preview carries each value cut to a preview's length and a binary value as a placeholder, so the
// service's answer stays far below what the tool's socket takes, whatever the table holds.
TEST_F(FakeLocalSourcesOnPostgres, APreviewOfLargeValuesStaysFarBelowTheSocketsLimit) {
    // As the answer's JSON text writes it, the ellipsis escaped.
    const QString cut =
        QString(TFakeLocalSources::kMaximumPreviewValueLength, u'n') + QStringLiteral("\\u2026");
    struct Case {
        std::initializer_list<std::pair<const char*, QString>> settings;
        QString rows;
    };
    const Case cases[] = {
        {{{"databasename", QStringLiteral("crm")}, {"tablename", QStringLiteral("media.people")}},
         QStringLiteral(R"x("DatasourceRows":[["P1","(binary data)","%1"],["P2","(binary data)","%1"],)x"
                        R"x(["P3","(binary data)","%1"]],"TotalRecords":3})x")
             .arg(cut)},
        {{{"query", QStringLiteral("SELECT repeat('n', 20000000) AS a")}},
         QStringLiteral(R"("DatasourceRows":[["%1"]],"TotalRecords":1})").arg(cut)},
    };
    for (const Case& c : cases) {
        TJsonValue message = TJsonValue::Object();
        message.add(QStringLiteral("Command"), TJsonValue::String(QStringLiteral("WizardGetData")));
        message.add(QStringLiteral("Id"), TJsonValue::String(QStringLiteral("7")));
        TJsonValue& params = message.add(QStringLiteral("Params"), TJsonValue::Object());
        params.add(QStringLiteral("DatasourceType"), TJsonValue::String(QStringLiteral("adodb")));
        params.add(QStringLiteral("ReturnSize"), TJsonValue::Integer(50));
        params.add(QStringLiteral("DatasourceSettings"), Settings(c.settings));
        const QString reply = mSources.Reply(message);
        SCOPED_TRACE(reply.left(300).toStdString());
        EXPECT_TRUE(reply.endsWith(c.rows + u'}'));
        // Enciphered for the socket, a text grows to about five and a half bytes a character.
        EXPECT_LT(reply.size() * 6, kPipeMessageSizeLimit / 16);
    }
}

// The driver would read the whole result before handing over the first row; through its cursor the
// rows come a batch at a time, so the service stops at its cap and never makes the server compute the
// rest (here, rows past the cap fail).
TEST_F(FakeLocalSourcesOnPostgres, RowsComeABatchAtATimeAndQueriesStopAtTheTimeOut) {
    mSources.SetQueryTimeout(std::chrono::milliseconds(60000));
    const auto capped = mSources.Data(
        QStringLiteral("adodb"),
        Settings({{"query", QStringLiteral("SELECT CASE WHEN x <= 150000 THEN x ELSE 1 / (x - x) END AS x "
                                           "FROM generate_series(1, 200000) AS x")}}),
        2);
    EXPECT_EQ(
        ResultText(capped),
        QStringLiteral(R"({"DatasourceFields":[{"FieldLabel":"x","Identifier":"x","FieldType":"string"}],)"
                       R"("DatasourceRows":[["1"],["2"]],"TotalRecords":100000})"));

    mSources.SetQueryTimeout(std::chrono::milliseconds(300));
    const auto sleeping = mSources.Data(QStringLiteral("adodb"),
                                        Settings({{"query", QStringLiteral("SELECT pg_sleep(60)")}}), 10);
    EXPECT_EQ(sleeping.Error, QStringLiteral("The query did not finish within 300 ms and was cancelled"));
}

} // namespace
