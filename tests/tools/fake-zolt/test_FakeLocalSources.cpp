// The fake local service's answers for the local data sources, read from a SQLite database through
// unixODBC, text files, an .xlsx workbook and the address books it is given; and the settings pages
// of those sources talking to it through the tool's own message codec.

#include "AnswerText.h"
#include "QuietPageServices.h"
#include "Unit_CellNumberFormat.h"
#include "Unit_FakeLocalSources.h"

#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsOdbcFrame.h"

#include "EventLoopWait.h"
#include "FakeLocalService.h"
#include "OdbcTestFolder.h"
#include "QtPrinters.h"
#include "ServingLine.h"

#include "zolt/Unit_ZOLTApi.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

QString Fixture(const char* aName) {
    return QString::fromLocal8Bit(qgetenv("VOX_TEST_FIXTURES")) + u'/' + QLatin1String(aName);
}

TJsonValue Object(const char* aJson) {
    auto value = ParseJson(QString::fromUtf8(aJson));
    EXPECT_TRUE(value && value->isObject()) << aJson;
    return value ? *value : TJsonValue::Object();
}

// Settings of the ODBC source running aQuery on the test database.
TJsonValue OdbcQuery(const char* aQuery) {
    TJsonValue settings = TJsonValue::Object();
    settings.add(QStringLiteral("connectionstring"), TJsonValue::String(QStringLiteral("DSN=Contacts")));
    settings.add(QStringLiteral("query"), TJsonValue::String(QString::fromUtf8(aQuery)));
    return settings;
}

// Counts for ever before its first row.
constexpr auto kNoRowEver =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT max(x) FROM n";

// A settings page of the pool wired to the fake as the wizard and the central object wire it: its
// requests become the tool's messages, the fake replies, and the codec hands the answer back.
class PageWithService : public ::testing::Test {
protected:
    void SetUp() override {
        mCodec.SetOnGetInfoResponse(
            [this](QObject*, const QString& aId, const QString& aFailReason, const TJsonValue* aResult) {
                if (aId == mPage->AsyncRequestIdentifier())
                    mPage->DatasourceRequestInfoResponse(aFailReason, aResult);
            });
        mCodec.SetOnGetDataResponse(
            [this](QObject*, const QString& aId, const QString& aFailReason, const TJsonValue* aResult) {
                if (aId == mPage->AsyncRequestIdentifier())
                    mPage->DatasourceRequestDataResponse(aFailReason, aResult);
            });
    }
    void Open(const char* aType, const Settings& aSettings) {
        mPage.reset(mPool.CreateWizardStepFrame(QString::fromUtf8(aType), nullptr));
        ASSERT_TRUE(mPage);
        mPage->SetOnDatasourceRequestInfo(
            [this](QObject*, const QString& aType, const QString& aId, const Settings& aBag,
                   const QString& aInfo) { mOutgoing << TZOLTApi::GetInfoMessage(aId, aType, aBag, aInfo); });
        mPage->SetOnDatasourceRequestData(
            [this](QObject*, const QString& aType, const QString& aId, const Settings& aBag, int32_t aCount) {
                mOutgoing << TZOLTApi::GetDataMessage(aId, aType, aBag, aCount);
            });
        mPage->Initialize();
        mPage->SetDatasourceSettings(aSettings);
    }
    // Serves every outstanding message; the replies arrive as the tool's pipe would deliver them.
    void Serve() {
        while (!mOutgoing.isEmpty()) {
            const auto message = ParseJson(mOutgoing.takeFirst());
            ASSERT_TRUE(message);
            const QString reply = mSources.Reply(*message);
            ASSERT_FALSE(reply.isEmpty());
            mReplies << reply;
            EXPECT_EQ(mCodec.ProcessZOLTMessage(reply), QString());
        }
    }
    template <class T>
    T* Child(const char* aName) const {
        return mPage->findChild<T*>(QString::fromLatin1(aName));
    }

    TFakeLocalSources mSources;
    TZOLTApi mCodec;
    TVoxidraConfiguration2014DatasourcePool mPool{QuietPageServices()};
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> mPage;
    QStringList mOutgoing;
    QStringList mReplies;
};

} // namespace

TEST(FakeLocalSources, ReadsTablesAndRunsQueriesThroughTheDriverManager) {
    ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady());
    TFakeLocalSources sources;
    EXPECT_EQ(ResultText(sources.Info(QStringLiteral("adodb"),
                                      Object(R"({"connectionstring":"DSN=Contacts","Resource":"tables"})"))),
              QStringLiteral(R"({"DefaultDatabase":"","Schema":{"":["contacts","we;ird"]}})"));
    const auto missing = sources.Info(QStringLiteral("adodb"),
                                      Object(R"({"connectionstring":"DSN=Nowhere","Resource":"tables"})"));
    EXPECT_TRUE(missing.Error.contains(QLatin1String("IM002"))) << missing.Error.toStdString();

    struct Case {
        const char* settings;
        int returnSize;
        const char* result;
    };
    const Case cases[] = {
        {R"({"connectionstring":"DSN=Contacts","query":"SELECT name FROM contacts ORDER BY name\r\n"})", 10,
         R"({"DatasourceFields":[{"FieldLabel":"name","Identifier":"name","FieldType":"string"}],)"
         R"("DatasourceRows":[["Anna de Vries"],["Jan Jansen"],["Piet Pietersen"]],"TotalRecords":3})"},
        {R"({"connectionstring":"DSN=Contacts","query":"SELECT * FROM contacts WHERE name = 'x;y';"})", 10,
         R"({"DatasourceFields":[{"FieldLabel":"name","Identifier":"name","FieldType":"string"},)"
         R"({"FieldLabel":"phone","Identifier":"phone","FieldType":"string"}],"DatasourceRows":[],"TotalRecords":0})"},
        // The names travel apart and are quoted: the table "we;ird" is read, nothing is spliced.
        {R"({"connectionstring":"DSN=Contacts","databasename":"","tablename":"we;ird"})", 50,
         R"({"DatasourceFields":[{"FieldLabel":"a;b","Identifier":"a;b","FieldType":"string"}],)"
         R"("DatasourceRows":[["x"]],"TotalRecords":1})"},
        {R"({"connectionstring":"DSN=Contacts","tablename":"contacts"})", 1,
         R"({"DatasourceFields":[{"FieldLabel":"name","Identifier":"name","FieldType":"string"},)"
         R"({"FieldLabel":"phone","Identifier":"phone","FieldType":"string"}],"DatasourceRows":[["Jan Jansen","+31201234567"]],"TotalRecords":3})"},
        {R"({"connectionstring":"DSN=Contacts","tablename":"contacts\"; DROP TABLE contacts; --"})", 50,
         nullptr},
        {R"({"connectionstring":"DSN=Contacts","query":"SELECT 1; DROP TABLE contacts"})", 10, nullptr},
        {R"({"connectionstring":"DSN=Contacts","query":"SELEC name"})", 10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const auto answer = sources.Data(QStringLiteral("adodb"), Object(c.settings), c.returnSize);
        if (!c.result)
            EXPECT_FALSE(answer.Error.isEmpty()) << ResultText(answer).toStdString();
        else
            EXPECT_EQ(ResultText(answer), QString::fromUtf8(c.result));
    }
}

// Only statements that read rows run; everything else is refused with a reason before it reaches the
// database, and the database is never changed or made.
TEST(FakeLocalSources, RunsOnlyStatementsThatReadRows) {
    ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady());
    TFakeLocalSources sources;
    QTemporaryDir folder;
    const QString attached = folder.filePath(QStringLiteral("attached.db"));
    const QString missing = folder.filePath(QStringLiteral("missing.db"));
    const QString onlyRows = QStringLiteral("Only a query that reads rows can be run (SELECT or WITH)");
    struct Case {
        QString query;
        QString error; // empty: any refusal
    };
    const Case cases[] = {
        {QStringLiteral("ATTACH DATABASE '%1' AS other").arg(attached), onlyRows},
        {QStringLiteral("PRAGMA journal_mode = DELETE"), onlyRows},
        {QStringLiteral("pragma table_info(contacts)"), onlyRows},
        {QStringLiteral("VACUUM"), onlyRows},
        {QStringLiteral("DROP TABLE contacts"), onlyRows},
        {QStringLiteral("DELETE FROM contacts"), onlyRows},
        {QStringLiteral("  /* note */ INSERT INTO contacts VALUES ('x', 'y')"), onlyRows},
        {QStringLiteral("UPDATE contacts SET name = 'x'"), onlyRows},
        {QStringLiteral("CREATE TABLE t (a)"), onlyRows},
        // Past the first word: the statement reads no rows, or the read-only connection refuses it.
        {QStringLiteral("WITH x AS (SELECT 1) DELETE FROM contacts"), QString()},
        {QStringLiteral("WITH x AS (SELECT 1) INSERT INTO contacts SELECT 'x', 'y' FROM x"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        TJsonValue settings = Object(R"({"connectionstring":"DSN=Contacts"})");
        settings.add(QStringLiteral("query"), TJsonValue::String(c.query));
        const auto answer = sources.Data(QStringLiteral("adodb"), settings, 10);
        EXPECT_FALSE(answer.Result);
        if (c.error.isEmpty())
            EXPECT_FALSE(answer.Error.isEmpty());
        else
            EXPECT_EQ(answer.Error, c.error);
    }
    EXPECT_FALSE(QFile::exists(attached));
    // A database file that is not there is not made by listing its tables either.
    EXPECT_FALSE(sources
                     .Info(QStringLiteral("adodb"),
                           Object(("{\"connectionstring\":\"DSN=Contacts;Database=" + missing.toStdString() +
                                   "\",\"Resource\":\"tables\"}")
                                      .c_str()))
                     .Error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    for (const char* query : {"-- first\nWITH n AS (SELECT 1) SELECT * FROM n", "select * from contacts",
                              "SELECT x FROM (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM "
                              "n) SELECT x FROM n) LIMIT 3"}) {
        TJsonValue settings = Object(R"({"connectionstring":"DSN=Contacts"})");
        settings.add(QStringLiteral("query"), TJsonValue::String(QString::fromUtf8(query)));
        const auto answer = sources.Data(QStringLiteral("adodb"), settings, 10);
        EXPECT_TRUE(answer.Error.isEmpty()) << query << ": " << answer.Error.toStdString();
    }
    const auto after =
        sources.Data(QStringLiteral("adodb"),
                     Object(R"({"connectionstring":"DSN=Contacts","query":"SELECT * FROM contacts"})"), 10);
    EXPECT_TRUE(ResultText(after).endsWith(QLatin1String("\"TotalRecords\":3}")))
        << ResultText(after).toStdString();
}

// A query reaches nothing outside the database: no library is loaded into the service (its constructor
// would run there), also not one that the settings' connection string names, and no file is written.
TEST(FakeLocalSources, QueriesLoadNoLibraryAndWriteNoFile) {
    ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady());
    TFakeLocalSources sources;
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("loaded"));
    const QString written = folder.filePath(QStringLiteral("written"));
    const QString module = QStringLiteral(VOX_LOAD_MARKER_MODULE);
    ASSERT_TRUE(QFile::exists(module));
    qputenv("VOX_LOAD_MARKER", QFile::encodeName(marker));
    struct Case {
        QString connection;
        QString query;
        bool runs; // the statement itself is harmless
    };
    const Case cases[] = {
        {QStringLiteral("DSN=Contacts"), QStringLiteral("SELECT load_extension('%1')").arg(module), false},
        {QStringLiteral("DSN=Contacts"), QStringLiteral("select LOAD_EXTENSION('%1', 'x') AS y").arg(module),
         false},
        {QStringLiteral("DSN=Contacts"),
         QStringLiteral("WITH n AS (SELECT load_extension('%1') AS y) SELECT * FROM n").arg(module), false},
        {QStringLiteral("DSN=Contacts;LoadExt=%1").arg(module), QStringLiteral("SELECT name FROM contacts"),
         true},
        {QStringLiteral("DSN=Contacts;loadext={%1}").arg(module), QStringLiteral("SELECT name FROM contacts"),
         true},
        {QStringLiteral("DSN=Contacts"), QStringLiteral("SELECT blob_export(x'41', '%1')").arg(written),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.connection + QStringLiteral(" / ") + c.query).toStdString());
        TJsonValue settings = TJsonValue::Object();
        settings.add(QStringLiteral("connectionstring"), TJsonValue::String(c.connection));
        settings.add(QStringLiteral("query"), TJsonValue::String(c.query));
        const auto answer = sources.Data(QStringLiteral("adodb"), settings, 10);
        EXPECT_FALSE(QFile::exists(marker)) << "the library was loaded into the service";
        EXPECT_FALSE(QFile::exists(written)) << "the query wrote a file";
        EXPECT_EQ(answer.Error.isEmpty(), c.runs) << answer.Error.toStdString();
        if (!c.runs) {
            EXPECT_TRUE(answer.Error.contains(QLatin1String("not authorized"))) << answer.Error.toStdString();
        }
    }
    qunsetenv("VOX_LOAD_MARKER");
}

// Rows that never end are read one at a time up to the cap (the driver would otherwise build the whole
// result first), and a query that never yields a row is cancelled at its time-out.
TEST(FakeLocalSources, EndlessQueriesStopAtTheCapOrTheTimeOut) {
    ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady());
    TFakeLocalSources sources;
    sources.SetQueryTimeout(std::chrono::milliseconds(20000));
    for (const char* endless :
         {"SELECT x FROM (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
          "SELECT x FROM n)",
          "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n"})
        EXPECT_EQ(ResultText(sources.Data(QStringLiteral("adodb"), OdbcQuery(endless), 2)),
                  QStringLiteral(
                      R"({"DatasourceFields":[{"FieldLabel":"x","Identifier":"x","FieldType":"string"}],)"
                      R"("DatasourceRows":[["1"],["2"]],"TotalRecords":100000})"))
            << endless;

    sources.SetQueryTimeout(std::chrono::milliseconds(300));
    const auto neverEnding = sources.Data(QStringLiteral("adodb"), OdbcQuery(kNoRowEver), 10);
    EXPECT_EQ(neverEnding.Error, QStringLiteral("The query did not finish within 300 ms and was cancelled"));
    EXPECT_FALSE(neverEnding.Result);
}

// Each request has a connection of its own: a query that runs on holds up no other request.
TEST(FakeLocalSources, AQueryThatRunsOnHoldsUpNoOtherRequest) {
    ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady());
    TFakeLocalSources sources;
    sources.SetQueryTimeout(std::chrono::milliseconds(8000));
    std::atomic<bool> blockerDone{false};
    TFakeLocalSources::TAnswer blocked;
    std::thread blocker([&] {
        blocked = sources.Data(QStringLiteral("adodb"), OdbcQuery(kNoRowEver), 10);
        blockerDone = true;
    });
    const auto quick = sources.Data(QStringLiteral("adodb"), OdbcQuery("SELECT * FROM contacts"), 10);
    EXPECT_FALSE(blockerDone.load()) << "the quick query waited for the endless one";
    EXPECT_TRUE(ResultText(quick).endsWith(QLatin1String("\"TotalRecords\":3}")))
        << ResultText(quick).toStdString();
    blocker.join();
    EXPECT_TRUE(blocked.Error.startsWith(QLatin1String("The query did not finish")))
        << blocked.Error.toStdString();
}

// Each database's own reading of quotes and comments decides where a statement ends: PostgreSQL's
// dollar quotes, escape strings and nested comments hide a semicolon from a reading that knows only
// plain quotes, and SQLite's bracketed names hide one from PostgreSQL's.
TEST(FakeLocalSources, TellsSingleStatementsApart) {
    using Dialect = TFakeLocalSources::TSqlDialect;
    struct Case {
        const char* sql;
        bool standard;
        bool postgres;
    };
    const Case cases[] = {
        {"SELECT 1", true, true},
        {"SELECT 1;", true, true},
        {"SELECT 1 ;  \r\n", true, true},
        {"SELECT ';' AS a", true, true},
        {"SELECT \"a;b\" FROM [x;y]", true, false},
        {"SELECT `a;b`", true, false},
        {"SELECT 1 -- ; DROP\n", true, true},
        {"SELECT /* ; */ 1", true, true},
        {"SELECT 1; SELECT 2", false, false},
        {"SELECT 1;DROP TABLE t", false, false},
        {"SELECT 'a'';'; x", false, false},
        {"SELECT $q$'$q$ AS a; COMMIT; SELECT 1 --'", true, false},
        {"SELECT $q$;$q$, $$;$$", false, true},
        {"SELECT $1; DROP TABLE t", false, false},
        {"SELECT a$b$; DROP TABLE t", false, false},
        {"SELECT E'\\''; COMMIT --'", true, false},
        {"SELECT e'\\\\'; COMMIT", false, false},
        {"SELECT E'a\\'b''c;'", false, true},
        {"SELECT 1 /* /* */ -- */; COMMIT", true, false},
        {"SELECT 1 /* /* ; */ ; */", false, true},
        {"SELECT 1 /* never closed ; ", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TFakeLocalSources::IsSingleStatement(QString::fromUtf8(c.sql), Dialect::Standard),
                  c.standard)
            << c.sql;
        EXPECT_EQ(TFakeLocalSources::IsSingleStatement(QString::fromUtf8(c.sql), Dialect::PostgreSql),
                  c.postgres)
            << c.sql;
    }
}

TEST(FakeLocalSources, ReadsWorkbooksTextFilesAndAddressBooks) {
    TFakeLocalSources sources;
    const TJsonValue sheets = Object(
        (std::string(R"({"Resource":"Sheets","File":")") + Fixture("contacts.xlsx").toStdString() + "\"}")
            .c_str());
    EXPECT_EQ(ResultText(sources.Info(QStringLiteral("excel"), sheets)),
              QStringLiteral(R"({"Sheets":["Contacts$","Data$","Contacts"]})"));
    TJsonValue sheet = Object(R"({"Sheet":"Contacts$"})");
    sheet.add(QStringLiteral("File"), TJsonValue::String(Fixture("contacts.xlsx")));
    EXPECT_EQ(
        ResultText(sources.Data(QStringLiteral("excel"), sheet, 50)),
        QStringLiteral(
            R"({"DatasourceFields":[{"FieldLabel":"Name","Identifier":"Name","FieldType":"string"},)"
            R"({"FieldLabel":"Phone","Identifier":"Phone","FieldType":"string"}],)"
            R"("DatasourceRows":[["Jan Jansen","+31201234567"],["Anna de Vries","+31101112131"]],"TotalRecords":2})"));
    *sheet.member(u"Sheet") = TJsonValue::String(QStringLiteral("Data$"));
    EXPECT_TRUE(ResultText(sources.Data(QStringLiteral("excel"), sheet, 50))
                    .contains(QLatin1String(R"("DatasourceRows":[["7","","12.5"]])")));

    QTemporaryDir folder;
    QFile csv(folder.filePath(QStringLiteral("export.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("\xEF\xBB\xBFName;Phone\r\n\"Jansen; Jan\";+31201234567\r\n\"Say \"\"hi\"\"\";\r\n");
    csv.close();
    TJsonValue text = TJsonValue::Object();
    text.add(QStringLiteral("filename"), TJsonValue::String(csv.fileName()));
    EXPECT_EQ(
        ResultText(sources.Data(QStringLiteral("csv/text file"), text, 50)),
        QStringLiteral(
            R"({"DatasourceFields":[{"FieldLabel":"Name","Identifier":"Name","FieldType":"string"},)"
            R"({"FieldLabel":"Phone","Identifier":"Phone","FieldType":"string"}],)"
            R"("DatasourceRows":[["Jansen; Jan","+31201234567"],["Say \"hi\"",""]],"TotalRecords":2})"));
    TJsonValue exportFolder = TJsonValue::Object();
    exportFolder.add(QStringLiteral("ExquiseFolder"), TJsonValue::String(folder.path()));
    EXPECT_TRUE(ResultText(sources.Data(QStringLiteral("exquise exporter"), exportFolder, 50))
                    .contains(QLatin1String("Jansen; Jan")));
    EXPECT_FALSE(sources.Data(QStringLiteral("csv/text file"), Object(R"({"filename":"/nowhere.csv"})"), 50)
                     .Error.isEmpty());

    sources.SetAddressBooks(
        {{QStringLiteral("A1"), QStringLiteral("Work"), {{QStringLiteral("Jan"), QStringLiteral("+31 20")}}},
         {QStringLiteral("A2"), QStringLiteral("Empty"), {}}});
    EXPECT_EQ(ResultText(sources.Info(QStringLiteral("dossiflow"), Object(R"({"Resource":"AddressBooks"})"))),
              QStringLiteral(
                  R"([{"EntryId":"A1","Name":"Work","Count":1},{"EntryId":"A2","Name":"Empty","Count":0}])"));
}

// Each cell as Calc 7.4 shows it (English, USA): the value of a formula, never the formula, dates and
// times through the workbook's number formats, custom and built-in, and inline strings by their text.
// calc-values.xlsx is calc-values.fods saved by LibreOffice Calc 7.4; Calc writes each text as a shared
// string, so inline-strings.xlsx is written as other programs write theirs (inline, in runs, with a
// phonetic guide), with built-in date formats, a Boolean and an error.
TEST(FakeLocalSources, WorkbookCellsAreReadAsTheOfficeProgramShowsThem) {
    struct Case {
        const char* file;
        const char* sheet;
        const char* preview;
    };
    const Case cases[] = {
        {"calc-values.xlsx", "Contacts$",
         R"("DatasourceRows":[["Jan Jansen","1234.49","29-02-1980","2026-12-17 14:05","4 Jul 2001",)"
         R"("Hello Jan Jansen","1000","234.49"]],"TotalRecords":1})"},
        {"inline-strings.xlsx", "Export$",
         R"("DatasourceRows":[["Jan Jansen","2\/29\/1980","12\/17\/2026 14:05","TRUE","#DIV\/0!","3"]],)"
         R"("TotalRecords":1})"},
    };
    const char* const columns[] = {
        R"({"DatasourceFields":[{"FieldLabel":"Name","Identifier":"Name","FieldType":"string"},)"
        R"({"FieldLabel":"Total","Identifier":"Total","FieldType":"string"})",
        R"({"DatasourceFields":[{"FieldLabel":"Name","Identifier":"Name","FieldType":"string"},)"
        R"({"FieldLabel":"Born","Identifier":"Born","FieldType":"string"})",
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        TJsonValue settings = TJsonValue::Object();
        settings.add(QStringLiteral("File"), TJsonValue::String(Fixture(c.file)));
        settings.add(QStringLiteral("Sheet"), TJsonValue::String(QString::fromUtf8(c.sheet)));
        const QString result = ResultText(TFakeLocalSources().Data(QStringLiteral("excel"), settings, 50));
        EXPECT_TRUE(result.startsWith(QLatin1String(columns[i]))) << result.toStdString();
        EXPECT_TRUE(result.endsWith(QLatin1String(c.preview))) << result.toStdString();
    }
}

namespace {

// The settings of the Excel source reading aSheet of the fixture aWorkbook.
TJsonValue WorkbookSheet(const char* aWorkbook, const char* aSheet) {
    TJsonValue settings = TJsonValue::Object();
    settings.add(QStringLiteral("File"), TJsonValue::String(Fixture(aWorkbook)));
    settings.add(QStringLiteral("Sheet"), TJsonValue::String(QString::fromUtf8(aSheet)));
    return settings;
}

// The preview of a sheet as lines of cells: the column names, then the rows.
std::vector<QStringList> PreviewLines(const TFakeLocalSources::TAnswer& aAnswer) {
    std::vector<QStringList> lines;
    if (!aAnswer.Result)
        return lines;
    QStringList names;
    for (const TJsonValue& field : aAnswer.Result->member(u"DatasourceFields")->items())
        names << field.member(u"FieldLabel")->text();
    lines.push_back(names);
    for (const TJsonValue& row : aAnswer.Result->member(u"DatasourceRows")->items()) {
        QStringList cells;
        for (const TJsonValue& cell : row.items())
            cells << cell.text();
        lines.push_back(cells);
    }
    return lines;
}

} // namespace

// Each sheet as Calc shows it, compared with Calc's own text of the same workbook (its CSV export, cells
// as shown; make-calc-fixtures.sh beside the fixtures makes both). Both calc-numbers.xlsx, one row per
// format and a sheet whose first row is empty but of a height of its own, and calc-1904.xlsx, whose
// dates count from 1904, are the .fods beside them saved by LibreOffice Calc 7.4; builtin-formats.xlsx
// names its formats by the built-in numbers and custom-formats.xlsx writes codes of its own (each row's
// first cell), as Excel writes them. Fractions, exponents and quarters are not rendered: those rows
// show the general format. The names of the fields are the first row with a cell, where Calc's text
// has empty lines above them.
TEST(FakeLocalSources, SheetsShowAsCalcShowsThem) {
    struct Case {
        const char* workbook;
        const char* sheet;
        const char* calcText;
        // Rows, by their first cell, that show the general format instead of Calc's text.
        std::map<QString, QStringList> general;
    };
    const Case cases[] = {
        {"calc-numbers.xlsx",
         "Numbers$",
         "calc-numbers.csv",
         {{QStringLiteral("fraction"), {QStringLiteral("fraction"), QStringLiteral("3.25")}},
          {QStringLiteral("scientific"), {QStringLiteral("scientific"), QStringLiteral("12345")}},
          {QStringLiteral("quarter of the year"),
           {QStringLiteral("quarter of the year"), QStringLiteral("37076")}}}},
        {"calc-numbers.xlsx", "Tall$", "calc-numbers-tall.csv", {}},
        {"builtin-formats.xlsx",
         "Formats$",
         "builtin-formats.csv",
         {{QStringLiteral("11"), {"11", "1234.567", "-1234.567", "0"}},
          {QStringLiteral("12"), {"12", "1234.567", "-1234.567", "0"}},
          {QStringLiteral("13"), {"13", "1234.567", "-1234.567", "0"}},
          {QStringLiteral("48"), {"48", "1234.567", "-1234.567", "0"}}}},
        {"custom-formats.xlsx", "Codes$", "custom-formats.csv", {}},
        {"calc-1904.xlsx", "Contacts$", "calc-1904.csv", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workbook);
        QFile csv(Fixture(c.calcText));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        std::vector<QStringList> expected =
            TFakeLocalSources::ParseDelimitedText(QString::fromUtf8(csv.readAll()), u',', u'"');
        while (!expected.empty() && expected.front().join(QString()).isEmpty())
            expected.erase(expected.begin());
        ASSERT_GT(expected.size(), 1u);
        for (QStringList& line : expected)
            if (const auto general = c.general.find(line.value(0)); general != c.general.end())
                line = general->second;
        const auto answer =
            TFakeLocalSources().Data(QStringLiteral("excel"), WorkbookSheet(c.workbook, c.sheet), 50);
        ASSERT_EQ(answer.Error, QString());
        const std::vector<QStringList> shown = PreviewLines(answer);
        EXPECT_EQ(shown.size(), expected.size());
        for (size_t i = 0; i < std::min(shown.size(), expected.size()); ++i)
            EXPECT_EQ(shown[i], expected[i]) << "row " << i;
    }
}

// A format that this reading does not render (a condition, another digit system, an exponent, a
// fraction, a text placeholder) shows the number as the general format does, never half rendered.
TEST(FakeLocalSources, NumbersInFormatsThatAreNotRenderedShowAsTheGeneralFormat) {
    struct Case {
        const char* code;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {"[<0]\"low\";[>=100]\"high\";0", 7, "7"},
        {"[DBNum1]0", 12, "12"},
        {"0.0E+0", -1234.5, "-1234.5"},
        {"# ?\?/??", 0.5, "0.5"},
        {"@", 201234567, "201234567"},
        {"General", 1.0 / 3, "0.333333333333333"},
        {"", 0.1 + 0.2, "0.3"},
        // Times in another calendar or digit system, or under a condition; an elapsed count beside a
        // date, and one beyond what the office program counts.
        {"[~buddhist]yyyy-mm-dd", 36526, "36526"},
        {"[NatNum1]hh:mm", 0.5, "0.5"},
        {"[<1]hh:mm;General", 0.5, "0.5"},
        {"yyyy-mm-dd [h]:mm", 1.5, "1.5"},
        {"[h]:mm", 1e10, "10000000000"},
        // A date no calendar reaches, and more decimals of a second than are shown.
        {"yyyy-mm-dd", 1e300, "1E+300"},
        {"hh:mm:ss.0000000000", 0.5, "0.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCellNumberFormat::Text(c.value, QString::fromUtf8(c.code), false),
                  QString::fromUtf8(c.shown))
            << c.code;
}

// A sheet without a cell can be read; it holds nothing, and the answer says so as for a text file
// without a line.
TEST(FakeLocalSources, AnEmptySheetSaysItHoldsNoRows) {
    // Calc writes the second as rows of a height of their own, without cells.
    for (const char* sheet : {"Empty$", "Heights$"})
        EXPECT_EQ(ResultText(TFakeLocalSources().Data(QStringLiteral("excel"),
                                                      WorkbookSheet("calc-numbers.xlsx", sheet), 50)),
                  QStringLiteral("error: The sheet holds no rows"))
            << sheet;
    QTemporaryDir folder;
    QFile csv(folder.filePath(QStringLiteral("empty.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.close();
    TJsonValue text = TJsonValue::Object();
    text.add(QStringLiteral("filename"), TJsonValue::String(csv.fileName()));
    EXPECT_EQ(ResultText(TFakeLocalSources().Data(QStringLiteral("csv/text file"), text, 50)),
              QStringLiteral("error: The file holds no lines"));
}

// A file that is not UTF-8 is read in the Windows code page of Western machines, as a CSV that Excel
// saved there is: 0x80-0x9F are the euro sign, quotes and dashes, not control characters.
TEST(FakeLocalSources, TextFilesThatAreNotUtf8AreReadAsWindows1252) {
    struct Case {
        const char* bytes;
        const char* rows; // as the answer's JSON text writes them
    };
    const Case cases[] = {
        {"Name;Note\r\n\x93Jan\x94;\x80 5 \x96 caf\xE9\r\n",
         R"([["\u201CJan\u201D","\u20AC 5 \u2013 caf\u00E9"]])"},
        // The bytes Windows-1252 leaves unassigned stay the control characters of their number.
        {"Name;Note\r\n\x81\x8D;\x9F\r\n", R"([["\u0081\u008D","\u0178"]])"},
        // UTF-8 is read as UTF-8, whatever its characters.
        {"Name;Note\r\n\xE2\x80\x9CJan\xE2\x80\x9D;\xE2\x82\xAC\r\n", R"([["\u201CJan\u201D","\u20AC"]])"},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        QFile csv(folder.filePath(QStringLiteral("export.csv")));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
        csv.write(c.bytes);
        csv.close();
        TJsonValue text = TJsonValue::Object();
        text.add(QStringLiteral("filename"), TJsonValue::String(csv.fileName()));
        const QString result =
            ResultText(TFakeLocalSources().Data(QStringLiteral("csv/text file"), text, 50));
        EXPECT_TRUE(result.contains(QStringLiteral("\"DatasourceRows\":") + QLatin1String(c.rows)))
            << result.toStdString();
    }
}

namespace {

// The fake's answer for a text file of aBytes.
TFakeLocalSources::TAnswer TextFileAnswer(const QByteArray& aBytes) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("export.txt")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
    file.close();
    TJsonValue settings = TJsonValue::Object();
    settings.add(QStringLiteral("filename"), TJsonValue::String(file.fileName()));
    return TFakeLocalSources().Data(QStringLiteral("csv/text file"), settings, 50);
}

// The bytes of a literal, zero bytes among them.
template <size_t N>
QByteArray Bytes(const char (&aBytes)[N]) {
    return QByteArray(aBytes, N - 1);
}

QByteArray SwappedPairs(QByteArray aBytes) {
    for (qsizetype i = 0; i + 1 < aBytes.size(); i += 2)
        std::swap(aBytes[i], aBytes[i + 1]);
    return aBytes;
}

} // namespace

// Calc's "Unicode text" (calc-contacts.txt: tab-separated UTF-16, little-endian with a byte order mark)
// reads as Calc's CSV of the same sheet shows it, and so do the same text without its mark and in the
// other byte order, known by the zero bytes in every other place. A file with zero bytes in any other
// pattern is not read as some text: its encoding is named as what cannot be read.
TEST(FakeLocalSources, TextFilesInUtf16AreReadAsCalcShowsThem) {
    QFile unicode(Fixture("calc-contacts.txt"));
    QFile csv(Fixture("calc-contacts.csv"));
    ASSERT_TRUE(unicode.open(QIODevice::ReadOnly));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray little = unicode.readAll();
    ASSERT_TRUE(little.startsWith("\xFF\xFE"));
    const std::vector<QStringList> expected =
        TFakeLocalSources::ParseDelimitedText(QString::fromUtf8(csv.readAll()), u',', u'"');
    ASSERT_EQ(expected.size(), 5u);
    const std::pair<const char*, QByteArray> read[] = {
        {"as Calc saved it", little},
        {"without the mark", little.mid(2)},
        {"big-endian", SwappedPairs(little)},
        {"big-endian without the mark", SwappedPairs(little.mid(2))},
    };
    for (const auto& [name, bytes] : read) {
        SCOPED_TRACE(name);
        const auto answer = TextFileAnswer(bytes);
        ASSERT_EQ(answer.Error, QString());
        EXPECT_EQ(PreviewLines(answer), expected);
    }
    const std::pair<const char*, QByteArray> refused[] = {
        {"UTF-32", Bytes("\xFF\xFE\0\0N\0\0\0a\0\0\0\t\0\0\0b\0\0\0\n\0\0\0")},
        {"zero bytes here and there", Bytes("Name;Phone\r\nJan\0;\0\0+31\r\n")},
        {"cut in a character", little.left(little.size() - 1)},
        {"half of a surrogate pair", Bytes("\xFF\xFEN\0\t\0\x3D\xD8\n\0")},
    };
    for (const auto& [name, bytes] : refused)
        EXPECT_EQ(TextFileAnswer(bytes).Error, QStringLiteral("The file's encoding cannot be read")) << name;
}

TEST(FakeLocalSources, ReadsZipEntriesStoredAndDeflatedAndRefusesBrokenArchives) {
    QFile file(Fixture("contacts.xlsx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray archive = file.readAll();
    const auto deflated = TFakeLocalSources::ReadZipEntry(archive, QStringLiteral("xl/workbook.xml"));
    ASSERT_TRUE(deflated);
    EXPECT_TRUE(deflated->contains("<sheet name=\"Contacts\""));
    const auto stored = TFakeLocalSources::ReadZipEntry(archive, QStringLiteral("xl/worksheets/sheet2.xml"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains("Amount"));
    EXPECT_FALSE(TFakeLocalSources::ReadZipEntry(archive, QStringLiteral("xl/missing.xml")));
    EXPECT_FALSE(
        TFakeLocalSources::ReadZipEntry(archive.left(archive.size() / 2), QStringLiteral("xl/workbook.xml")));
    EXPECT_FALSE(TFakeLocalSources::ReadZipEntry(QByteArray("not a zip"), QStringLiteral("xl/workbook.xml")));
}

TEST_F(PageWithService, OdbcPageListsTheTablesOfTheDatabaseAndTestsTheQuery) {
    ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady());
    Open("adodb", {{QStringLiteral("connectionstring"), QStringLiteral("DSN=Contacts")},
                   {QStringLiteral("databasename"), QString()},
                   {QStringLiteral("tablename"), QStringLiteral("we;ird")}});
    Serve();
    auto* tree = Child<QTreeWidget>("TreeView_DatabaseTables");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded()) << "SQLite's one database is the default";
    ASSERT_FALSE(tree->selectedItems().isEmpty());
    EXPECT_EQ(tree->selectedItems().first()->text(0), QStringLiteral("we;ird"));
    EXPECT_TRUE(mPage->ReadyToProceed());

    // Next: the preview of the table.
    mPage->FinishConfiguration();
    Serve();
    ASSERT_EQ(mPage->PreviewRows().size(), 1u);
    EXPECT_EQ(mPage->PreviewRows()[0], QStringList{QStringLiteral("x")});

    auto* odbc = static_cast<TWizardStepDataSourceSettingsOdbcFrame*>(mPage.get());
    odbc->RadioButton_UseACustomODBCQuery->setChecked(true);
    struct Case {
        const char* query;
        const char* shown;
    };
    const Case cases[] = {
        {"SELECT *\nFROM contacts", "3 records found"},
        {"SELECT * FROM contacts WHERE 0", "No records found"},
        {"DROP TABLE contacts", "Query failed: Only a query that reads rows can be run (SELECT or WITH)"},
        {"SELECT 1; DROP TABLE contacts", "Query failed: Only one statement can be run"},
        {"SELECT * FROM contacts", "3 records found"},
    };
    for (const Case& c : cases) {
        odbc->Memo_ODBCQuery->setPlainText(QString::fromUtf8(c.query));
        odbc->Label_TestQueryClick();
        Serve();
        EXPECT_EQ(odbc->Label_TestQueryResult->text(), QString::fromUtf8(c.shown)) << c.query;
        EXPECT_TRUE(mPage->ReadyToProceed());
    }
}

TEST_F(PageWithService, ExcelAndOutlookPagesShowWhatTheServiceReads) {
    Open("excel", {{QStringLiteral("File"), Fixture("contacts.xlsx")},
                   {QStringLiteral("Sheet"), QStringLiteral("Contacts")}});
    Serve();
    auto* combo = Child<QComboBox>("ComboBox_Sheets");
    ASSERT_EQ(combo->count(), 3);
    // The named range Contacts is stored, not the sheet of the same name.
    EXPECT_EQ(combo->currentIndex(), 2);
    combo->setCurrentIndex(0);
    mPage->FinishConfiguration();
    Serve();
    ASSERT_EQ(mPage->PreviewRows().size(), 2u);
    EXPECT_EQ(mPage->PreviewRows()[1], (QStringList{"Anna de Vries", "+31101112131"}));

    mSources.SetAddressBooks(
        {{QStringLiteral("A1"), QStringLiteral("Work"), {{QStringLiteral("Jan"), QStringLiteral("+31 20")}}},
         {QStringLiteral("A2"), QStringLiteral("Empty"), {}}});
    Open("dossiflow", {{QStringLiteral("AddressBookEntryIdsDelimited"), QStringLiteral("a2")}});
    Serve();
    auto* list = Child<QTreeWidget>("ListView_AddressBooksSettings");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked) << "the stored choice, not the count";
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    mPage->FinishConfiguration();
    Serve();
    ASSERT_EQ(mPage->PreviewRows().size(), 1u);
    EXPECT_EQ(mPage->PreviewRows()[0], (QStringList{"Jan", "+31 20"}));
}

// The fake program's log of what it receives shows no password: neither the ODBC password in a data
// source's settings nor one in a sign-in message.
TEST(FakeLocalServiceProgram, PrintsWhatItReceivesWithoutPasswords) {
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("zolt.sock"));
    QProcess service;
    service.start(QCoreApplication::applicationDirPath() + QStringLiteral("/fake-local-service"),
                  {QStringLiteral("--socket"), socket, QStringLiteral("--tool-socket"),
                   folder.filePath(QStringLiteral("tizzo.sock"))});
    ASSERT_TRUE(service.waitForStarted());
    ASSERT_TRUE(WaitForServingLine(service, socket));
    const QString secret = QStringLiteral("Zq7Sekr1t");
    const QStringList messages{
        TZOLTApi::GetDataMessage(QStringLiteral("r1"), QStringLiteral("adodb"),
                                 {{QStringLiteral("connectionstring"),
                                   QStringLiteral("Driver=SQLite3;Database=/x.db;UID=jan;PWD=") + secret},
                                  {QStringLiteral("query"), QStringLiteral("SELECT 1")}},
                                 10),
        QStringLiteral(R"({"Command":"SignIn","Params":{"Username":"jan","Password":"%1"}})").arg(secret),
    };
    for (const QString& message : messages)
        ASSERT_TRUE(TFakeLocalService::Write(socket, TFakeLocalService::Utf16Le(message)).Connected);
    QStringList lines;
    ASSERT_TRUE(WaitUntil([&] {
        service.waitForReadyRead(20);
        while (service.canReadLine())
            lines << QString::fromUtf8(service.readLine()).trimmed();
        return lines.size() >= messages.size();
    }));
    service.terminate();
    service.waitForFinished();
    ASSERT_EQ(lines.size(), messages.size());
    EXPECT_TRUE(lines[0].contains(QLatin1String("WizardGetData"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("SignIn"))) << lines[1].toStdString();
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}
