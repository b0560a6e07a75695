// The pages of the local data sources (text file, export folder, Excel, ODBC, Outlook and the
// PerfectView Online credentials file), made through the pool as the wizard makes them, with the
// dialogs answered by the test and the wizard's side recorded.

#include "Unit_DatasourceDialogs.h"
#include "Unit_VoxidraConfiguration2014DatasourcePool.h"
#include "Unit_WizardStepDataSourceSettingsExcelFrame.h"
#include "Unit_WizardStepDataSourceSettingsOdbcFrame.h"
#include "Unit_WizardStepDataSourceSettingsOutlookFrame.h"

#include "QtPrinters.h"
#include "QuietPageServices.h"

#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Settings = TVoxidra2014CommunicationIdentifierValueRecordArray;

Settings Bag(std::initializer_list<std::pair<const char*, const char*>> aValues) {
    Settings bag;
    for (const auto& [identifier, value] : aValues)
        bag.push_back({QString::fromUtf8(identifier), QString::fromUtf8(value)});
    return bag;
}

// The bag in the wire's JSON form, empty values included (the bag's own writer leaves them out).
QString Text(const Settings& aSettings) {
    TJsonValue object = TJsonValue::Object();
    for (const auto& setting : aSettings)
        object.add(setting.Identifier, TJsonValue::String(VariantValueToText(setting.Value)));
    return object.toText();
}

struct TRequest {
    QString mKind; // "data" or the information asked
    QString mIdentifier;
    QString mSettings;
    int32_t mCount = 0;
};

class LocalPageFixture : public ::testing::Test {
protected:
    TDatasourcePageServices Services() {
        TDatasourcePageServices services = QuietPageServices();
        TDatasourceDialogs& dialogs = services.mDialogs;
        dialogs.mOpenFile = [this](QWidget*, const QString& aFilter) {
            mFilters << aFilter;
            return mChosen;
        };
        dialogs.mChooseFolder = [this](QWidget*) { return mChosen; };
        dialogs.mPromptConnectionString = [this](QWidget*, const QString& aInitial,
                                                 const std::function<QString(const QString&)>&) {
            mPromptedWith << aInitial;
            return mConnection;
        };
        dialogs.mIsOnNetwork = [](const QString& aPath) {
            return aPath.startsWith(QLatin1String("/mnt/nfs/"));
        };
        return services;
    }
    void TearDown() override { mPage.reset(); }

    void Open(const char* aIdentifier) {
        mPage.reset(mPool.CreateWizardStepFrame(QString::fromUtf8(aIdentifier), nullptr));
        ASSERT_TRUE(mPage) << aIdentifier;
        mRequests.clear();
        mClears = 0;
        mNexts = 0;
        mLog.clear();
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->SetOnDatasourceClear([this](QObject*) { ++mClears; });
        mPage->SetOnLog([this](QObject*, const QString& aLine) { mLog << aLine; });
        // The wizard answers CommandNext(false) as a press on Next.
        mPage->SetOnCommandNext([this](QObject*, bool aFlag) {
            ++mNexts;
            if (!aFlag)
                mPage->FinishConfiguration();
        });
        mPage->SetOnDatasourceRequestData([this](QObject*, const QString&, const QString& aId,
                                                 const ::Settings& aSettings, int32_t aCount) {
            mRequests.push_back({QStringLiteral("data"), aId, Text(aSettings), aCount});
        });
        mPage->SetOnDatasourceRequestInfo([this](QObject*, const QString&, const QString& aId,
                                                 const Settings& aSettings, const QString& aInfo) {
            mRequests.push_back({aInfo, aId, Text(aSettings), 0});
        });
        mPage->Initialize();
    }
    template <class T>
    T* Child(const char* aName) const {
        T* child = mPage->findChild<T*>(QString::fromLatin1(aName));
        EXPECT_TRUE(child) << aName;
        return child;
    }
    static std::optional<TJsonValue> Json(const char* aJson) {
        if (!aJson)
            return std::nullopt;
        auto value = ParseJson(QString::fromUtf8(aJson));
        EXPECT_TRUE(value) << aJson;
        return value;
    }
    void AnswerInfo(const QString& aFailReason, const char* aJson) {
        const auto answer = Json(aJson);
        mPage->DatasourceRequestInfoResponse(aFailReason, answer ? &*answer : nullptr);
    }
    void AnswerData(const QString& aFailReason, const char* aJson) {
        const auto answer = Json(aJson);
        mPage->DatasourceRequestDataResponse(aFailReason, answer ? &*answer : nullptr);
    }
    QString Written() const { return Text(mPage->DatasourceSettings()); }
    QPoint StatePosition() const { return mPage->Label_State->pos(); }

    // Its dialogs answer with what the test put in mChosen and mConnection.
    TVoxidraConfiguration2014DatasourcePool mPool{Services()};
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> mPage;
    std::vector<TRequest> mRequests;
    QStringList mFilters;
    QStringList mPromptedWith;
    QStringList mLog;
    QString mChosen;
    std::optional<QString> mConnection;
    int mStateChanges = 0;
    int mClears = 0;
    int mNexts = 0;
};

const char* const kPreview =
    R"({"DatasourceFields":[{"FieldLabel":"Name","Identifier":"name","FieldType":"string"}],)"
    R"("DatasourceRows":[["Jan"]]})";

// ---------------------------------------------------------------------------------------------------
// Text file and export folder: the path alone, and the test read at once.

TEST_F(LocalPageFixture, ChoosingALocalPathStartsTheTestReadOnceAndANetworkPathIsRefused) {
    struct Case {
        const char* type;
        const char* button;
        const char* label;
        const char* settings; // with the local path chosen
        const char* checking;
    };
    const Case cases[] = {
        {"csv/text file", "Button_ChooseFile", "Label_FileName",
         R"({"filename":"\/home\/jan\/contacts.csv"})", "Checking file"},
        {"exquise exporter", "Button_ChooseLocation", "Label_Location",
         R"({"ExquiseFolder":"\/home\/jan\/contacts.csv"})", "Checking Exquise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        auto* button = Child<QPushButton>(c.button);
        auto* label = Child<QLabel>(c.label);
        EXPECT_FALSE(label->isEnabled()) << "drawn grey";
        EXPECT_FALSE(mPage->ReadyToProceed());

        mChosen.clear(); // cancelled
        button->click();
        EXPECT_EQ(mClears, 0);
        EXPECT_TRUE(mRequests.empty());

        mChosen = QStringLiteral("/mnt/nfs/contacts.csv");
        button->click();
        EXPECT_EQ(mClears, 1);
        EXPECT_EQ(label->text(), QString());
        EXPECT_EQ(mPage->StateText(), QStringLiteral("Unable to read files from the network"));
        EXPECT_EQ(StatePosition(), QPoint(12, 77));
        EXPECT_TRUE(mRequests.empty());
        EXPECT_EQ(mNexts, 0);
        EXPECT_FALSE(mPage->ReadyToProceed());

        mChosen = QStringLiteral("/home/jan/contacts.csv");
        button->click();
        EXPECT_EQ(label->text(), mChosen);
        // Drawn grey, the chosen path read as if it could not be used.
        EXPECT_TRUE(label->isEnabled()) << "a chosen path is normal text";
        ASSERT_EQ(mRequests.size(), 1u) << "the test read starts without Next, once";
        EXPECT_EQ(mRequests[0].mKind, QStringLiteral("data"));
        EXPECT_EQ(mRequests[0].mCount, 50);
        EXPECT_EQ(mRequests[0].mSettings, QString::fromUtf8(c.settings));
        EXPECT_EQ(mPage->StateText(), QString::fromUtf8(c.checking));
        EXPECT_EQ(StatePosition(), QPoint(12, 75));
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateWaitingForData);
        // Next pressed meanwhile starts nothing further.
        EXPECT_FALSE(mPage->FinishConfiguration());
        EXPECT_EQ(mRequests.size(), 1u);
        EXPECT_TRUE(mPage->ReadyToProceed());
    }
    EXPECT_EQ(mFilters.value(0), QStringLiteral("Export files|*.csv;*.txt|All files|*.*"));
}

TEST_F(LocalPageFixture, TextFileWritesItsSeparatorsBackUnchangedAndInOrder) {
    struct Case {
        Settings stored;
        const char* written;
        bool ready;
    };
    const Case cases[] = {
        {Bag({{"TextDelimiter", "\""}, {"FieldSeparator", ";"}, {"filename", "/d/a.csv"}}),
         R"({"filename":"\/d\/a.csv","FieldSeparator":";","TextDelimiter":"\""})", true},
        {Bag({{"filename", "/d/a.txt"}, {"FieldSeparator", "\t"}}),
         R"({"filename":"\/d\/a.txt","FieldSeparator":"\t"})", true},
        // A blank is a separator: never trimmed away.
        {Bag({{"filename", "/d/a.txt"}, {"FieldSeparator", " "}}),
         R"({"filename":"\/d\/a.txt","FieldSeparator":" "})", true},
        {Bag({{"filename", "/d/a.csv"}}), R"({"filename":"\/d\/a.csv"})", true},
        // Another type's settings: only the file name is read.
        {Bag({{"ApiKey", "k"}}), R"({"filename":""})", false},
    };
    for (const Case& c : cases) {
        Open("csv/text file");
        mPage->SetDatasourceSettings(c.stored);
        EXPECT_EQ(Written(), QString::fromUtf8(c.written));
        EXPECT_EQ(mPage->ReadyToProceed(), c.ready);
        EXPECT_TRUE(mRequests.empty()) << "settings send nothing";
    }
    EXPECT_EQ(Child<QLabel>("Label_FileName")->text(), QString()) << "an empty name shows empty";

    // A new file keeps the separators that came with the settings.
    Open("csv/text file");
    mPage->SetDatasourceSettings(Bag({{"filename", "/d/a.csv"}, {"FieldSeparator", ";"}}));
    mChosen = QStringLiteral("/d/b.csv");
    Child<QPushButton>("Button_ChooseFile")->click();
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].mSettings, QStringLiteral(R"({"filename":"\/d\/b.csv","FieldSeparator":";"})"));
    AnswerData(QString(), kPreview);
    EXPECT_EQ(mPage->StateText(), QStringLiteral("File read successfully"));
}

TEST_F(LocalPageFixture, ExportFolderTakesItsStoredFolder) {
    Open("exquise exporter");
    EXPECT_EQ(Child<QPushButton>("Button_ChooseLocation")->text(), QStringLiteral("Choose location"));
    EXPECT_EQ(Child<QLabel>("Label_Location")->text(), QStringLiteral("No location selected"));
    mPage->SetDatasourceSettings(Bag({{"ExquiseFolder", ""}}));
    EXPECT_EQ(Child<QLabel>("Label_Location")->text(), QString());
    EXPECT_FALSE(mPage->ReadyToProceed());
    mPage->SetDatasourceSettings(Bag({{"ExquiseFolder", "/srv/exquise"}}));
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(Written(), QStringLiteral(R"({"ExquiseFolder":"\/srv\/exquise"})"));
    EXPECT_TRUE(mRequests.empty());
}

// ---------------------------------------------------------------------------------------------------
// Excel: the sheets come from the local service.

TEST_F(LocalPageFixture, ExcelShowsSheetsWithoutTheirDollarAndWritesTheRawName) {
    Open("excel");
    auto* combo = Child<QComboBox>("ComboBox_Sheets");
    auto* sheetsLabel = Child<QLabel>("Label_Sheets");
    EXPECT_TRUE(combo->isHidden());
    mChosen = QStringLiteral("/home/jan/book.xlsx");
    Child<QPushButton>("Button_ChooseFile")->click();
    EXPECT_EQ(mFilters.value(0), QStringLiteral("Excel files|*.xls;*.xlsx|All files|*.*"));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].mKind, QStringLiteral("Sheets"));
    EXPECT_EQ(mRequests[0].mSettings, QStringLiteral(R"({"File":"\/home\/jan\/book.xlsx"})"));
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Reading Excel file sheets"));
    EXPECT_FALSE(mPage->ReadyToProceed());

    AnswerInfo(QString(), R"({"Sheets":["Contacts$","Data"]})");
    EXPECT_FALSE(combo->isHidden());
    EXPECT_FALSE(sheetsLabel->isHidden());
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Contacts"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Data"));
    EXPECT_EQ(combo->currentIndex(), -1) << "nothing stored, nothing chosen";
    EXPECT_FALSE(mPage->ReadyToProceed());
    combo->setCurrentIndex(0);
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(Written(), QStringLiteral(R"({"File":"\/home\/jan\/book.xlsx","Sheet":"Contacts$"})"));

    // Next: the test read, its status under the combo.
    EXPECT_FALSE(mPage->FinishConfiguration());
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Checking file"));
    EXPECT_EQ(StatePosition(), QPoint(12, 125));
    AnswerData(QString(), kPreview);
    EXPECT_EQ(mPage->StateText(), QStringLiteral("File read successfully"));

    // A new file drops the old sheets at once and hides them until its own answer.
    mChosen = QStringLiteral("/home/jan/other.xls");
    Child<QPushButton>("Button_ChooseFile")->click();
    EXPECT_TRUE(combo->isHidden());
    EXPECT_TRUE(sheetsLabel->isHidden());
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(mRequests.back().mKind, QStringLiteral("Sheets"));

    // A failed answer: the reason where the button's status goes, nothing to choose.
    AnswerInfo(QStringLiteral("The file is locked"), nullptr);
    EXPECT_TRUE(combo->isHidden());
    EXPECT_EQ(mPage->StateText(), QStringLiteral("The file is locked"));
    EXPECT_EQ(StatePosition(), QPoint(12, 75));
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(Written(), QStringLiteral(R"({"File":"\/home\/jan\/other.xls"})"));
}

TEST_F(LocalPageFixture, ExcelFindsTheStoredSheetAndKeepsASheetAndARangeApart) {
    struct Case {
        const char* sheets;
        const char* stored;
        const char* written; // "" when nothing is chosen
    };
    const Case cases[] = {
        {R"(["Contacts$","Data"])", "Contacts$", "Contacts$"},
        {R"(["Contacts$","Data"])", "Contacts", "Contacts$"},
        {R"(["Contacts$","Data"])", "contacts", "Contacts$"},
        {R"(["Contacts$","Data"])", "DATA", "Data"},
        // A workbook with the sheet Contacts$ and the named range Contacts: each keeps its own.
        {R"(["Contacts$","Contacts"])", "Contacts", "Contacts"},
        {R"(["Contacts$","Contacts"])", "Contacts$", "Contacts$"},
        {R"(["Contacts","Contacts$"])", "contacts$", "Contacts$"},
        {R"(["Contacts$","Data"])", "Missing", ""},
        {R"(["Contacts$","Data"])", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sheets) + " " + c.stored);
        Open("excel");
        mPage->SetDatasourceSettings(Bag({{"File", "/d/book.xlsx"}, {"Sheet", c.stored}}));
        ASSERT_EQ(mRequests.size(), 1u);
        EXPECT_EQ(mRequests[0].mKind, QStringLiteral("Sheets"));
        AnswerInfo(QString(), (std::string(R"({"Sheets":)") + c.sheets + "}").c_str());
        const QString sheet =
            *c.written ? QStringLiteral(",\"Sheet\":\"") + QString::fromUtf8(c.written) + u'"' : QString();
        EXPECT_EQ(Written(), QStringLiteral(R"({"File":"\/d\/book.xlsx")") + sheet + u'}');
        EXPECT_EQ(mPage->ReadyToProceed(), *c.written != 0);
    }
}

TEST_F(LocalPageFixture, ExcelWithoutAFileAsksNothingAndRefusesNetworkFiles) {
    Open("excel");
    mPage->SetDatasourceSettings(Bag({{"File", ""}, {"Sheet", "Contacts$"}}));
    EXPECT_TRUE(mRequests.empty());
    EXPECT_EQ(Child<QLabel>("Label_FileName")->text(), QString());
    EXPECT_FALSE(mPage->ReadyToProceed());

    mChosen = QStringLiteral("/mnt/nfs/book.xlsx");
    Child<QPushButton>("Button_ChooseFile")->click();
    EXPECT_TRUE(mRequests.empty());
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Unable to read files from the network"));
    EXPECT_EQ(StatePosition(), QPoint(12, 82));
    EXPECT_EQ(Child<QLabel>("Label_FileName")->text(), QStringLiteral("No file selected"));

    mChosen = QStringLiteral("/home/jan/book.xlsx");
    Child<QPushButton>("Button_ChooseFile")->click();
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].mKind, QStringLiteral("Sheets"));

    // An answer without a list of sheets is no list.
    AnswerInfo(QString(), R"({"Result":"x"})");
    EXPECT_TRUE(Child<QComboBox>("ComboBox_Sheets")->isHidden());
    EXPECT_EQ(mPage->StateText(), QStringLiteral("An error occurred while executing this request"));
}

// ---------------------------------------------------------------------------------------------------
// ODBC: a connection, the tables behind it, and a table or a query of the user's own.

class OdbcPageFixture : public LocalPageFixture {
public:
    void OpenOdbc(const Settings& aStored) {
        Open("adodb");
        mOdbc = static_cast<TWizardStepDataSourceSettingsOdbcFrame*>(mPage.get());
        mPage->SetDatasourceSettings(aStored);
    }
    void AnswerTables(const char* aJson = kTables) { AnswerInfo(QString(), aJson); }
    QStringList Tree() const {
        QStringList nodes;
        for (int i = 0; i < mOdbc->TreeView_DatabaseTables->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* root = mOdbc->TreeView_DatabaseTables->topLevelItem(i);
            QString node = root->text(0) + (root->isExpanded() ? QStringLiteral("+") : QString()) + u':';
            for (int j = 0; j < root->childCount(); ++j)
                node += QLatin1Char(' ') + root->child(j)->text(0);
            nodes << node;
        }
        return nodes;
    }
    void SelectTable(int aRoot, int aChild) const {
        QTreeWidgetItem* root = mOdbc->TreeView_DatabaseTables->topLevelItem(aRoot);
        QTreeWidgetItem* node = aChild < 0 ? root : root->child(aChild);
        mOdbc->TreeView_DatabaseTables->setCurrentItem(node);
    }

    static constexpr const char* kTables =
        R"({"DefaultDatabase":"crm","Schema":{"archive":["old"],"crm":["contacts","we;ird"],"":["main"]}})";
    TWizardStepDataSourceSettingsOdbcFrame* mOdbc = nullptr;
};

TEST_F(OdbcPageFixture, TheSettingsFollowTheChoice) {
    OpenOdbc(Bag({{"connectionstring", "DSN=Contacts"}}));
    AnswerTables();
    struct Case {
        bool customQuery;
        const char* memo;
        int root, child; // the node selected; -2 none
        const char* settings;
        bool ready;
    };
    const Case cases[] = {
        {false, "", -2, 0, R"({"connectionstring":"DSN=Contacts"})", false},
        {false, "", 1, -1, R"({"connectionstring":"DSN=Contacts"})", false}, // a database is no table
        {false, "", 1, 1, R"({"connectionstring":"DSN=Contacts","databasename":"crm","tablename":"we;ird"})",
         true},
        {false, "", 2, 0, R"({"connectionstring":"DSN=Contacts","databasename":"","tablename":"main"})",
         true},
        // The memo counts only with its radio button, and the table only with its own.
        {false, "SELECT 1", 1, 0,
         R"({"connectionstring":"DSN=Contacts","databasename":"crm","tablename":"contacts"})", true},
        {true, "", 1, 0, R"({"connectionstring":"DSN=Contacts"})", false},
        {true, "SELECT *\nFROM t", 1, 0,
         R"({"connectionstring":"DSN=Contacts","query":"SELECT *\r\nFROM t\r\n"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        mOdbc->TreeView_DatabaseTables->clearSelection();
        if (c.root >= 0)
            SelectTable(c.root, c.child);
        (c.customQuery ? mOdbc->RadioButton_UseACustomODBCQuery : mOdbc->RadioButton_UseExistingTable)
            ->setChecked(true);
        mOdbc->Memo_ODBCQuery->setPlainText(QString::fromUtf8(c.memo));
        EXPECT_EQ(Written(), QString::fromUtf8(c.settings));
        EXPECT_EQ(mPage->ReadyToProceed(), c.ready);
        EXPECT_EQ(mOdbc->TreeView_DatabaseTables->isEnabled(), !c.customQuery);
        EXPECT_EQ(mOdbc->Memo_ODBCQuery->isEnabled(), c.customQuery);
        EXPECT_EQ(mOdbc->Label_TestQuery->isEnabled(), c.customQuery);
    }
    // A hidden panel: the connection alone, and never ready.
    AnswerInfo(QStringLiteral("Data source name not found"), nullptr);
    EXPECT_TRUE(mOdbc->Panel_ODBCData->isHidden());
    EXPECT_EQ(Written(), QStringLiteral(R"({"connectionstring":"DSN=Contacts"})"));
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Data source name not found"));
}

TEST_F(OdbcPageFixture, TheTableAnswerFillsTheTreeInOrderAndFindsTheStoredTable) {
    OpenOdbc(Bag(
        {{"connectionstring", "DSN=Contacts;PWD={a;b}"}, {"databasename", "crm"}, {"tablename", "we;ird"}}));
    EXPECT_EQ(mOdbc->Label_ODBCConnection->text(), QStringLiteral("DSN=Contacts;PWD=****"));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].mKind, QStringLiteral("tables"));
    // The stored table is not asked about: the request carries what the page would write now.
    EXPECT_EQ(mRequests[0].mSettings, QStringLiteral(R"({"connectionstring":"DSN=Contacts;PWD={a;b}"})"));
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Checking ODBC connection"));
    EXPECT_EQ(StatePosition(), QPoint(12, 75));
    EXPECT_FALSE(mPage->ReadyToProceed());
    AnswerTables();
    EXPECT_FALSE(mOdbc->Panel_ODBCData->isHidden());
    // Only the default database is open; the order is the answer's, not sorted.
    EXPECT_EQ(
        Tree(),
        (QStringList{"archive:  old", "crm+:  contacts we;ird", ":  main"}).replaceInStrings("  ", " "));
    ASSERT_FALSE(mOdbc->TreeView_DatabaseTables->selectedItems().isEmpty());
    EXPECT_EQ(mOdbc->TreeView_DatabaseTables->selectedItems().first()->text(0), QStringLiteral("we;ird"));
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(mPage->StateText(), QString());

    // A second answer (an identifier used twice) replaces the tree rather than adding to it.
    AnswerTables();
    EXPECT_EQ(mOdbc->TreeView_DatabaseTables->topLevelItemCount(), 3);

    // Names that the answer does not hold select nothing; an empty database name matches too.
    struct Case {
        const char* database;
        const char* table;
        bool found;
    };
    const Case cases[] = {
        {"crm", "Contacts", false}, {"CRM", "contacts", false}, {"", "main", true}, {"x", "old", false}};
    for (const Case& c : cases) {
        OpenOdbc(Bag({{"connectionstring", "DSN=x"}, {"databasename", c.database}, {"tablename", c.table}}));
        AnswerTables();
        EXPECT_EQ(mPage->ReadyToProceed(), c.found) << c.database << "." << c.table;
    }
}

TEST_F(OdbcPageFixture, ATableAnswerWithoutDatabasesIsAFailure) {
    for (const char* answer :
         {R"({"DefaultDatabase":"crm"})", R"({"Schema":["crm"]})", static_cast<const char*>(nullptr)}) {
        OpenOdbc(Bag({{"connectionstring", "DSN=x"}}));
        AnswerInfo(QString(), answer);
        EXPECT_TRUE(mOdbc->Panel_ODBCData->isHidden()) << (answer ? answer : "none");
        EXPECT_EQ(mPage->StateText(), QStringLiteral("An error occurred while executing this request"));
        EXPECT_FALSE(mPage->ReadyToProceed());
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle);
    }
}

TEST_F(OdbcPageFixture, TheTestQueryReportsItsCountAndKeepsNextAwayMeanwhile) {
    struct Case {
        QString failReason;
        const char* answer;
        const char* shown;
    };
    const Case cases[] = {
        {QString(), R"({"TotalRecords":-1})", "Query ok"},
        {QString(), R"({"TotalRecords":0})", "No records found"},
        {QString(), R"({"TotalRecords":7})", "7 records found"},
        {QString(), R"({})", "No records found"},
        {QStringLiteral("near \"SELEC\": syntax error"), nullptr,
         "Query failed: near \"SELEC\": syntax error"},
        {QString(), nullptr, "Query failed: invalid query"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        OpenOdbc(Bag({{"connectionstring", "DSN=x"}, {"query", "SELECT name FROM contacts\r\n"}}));
        AnswerTables();
        EXPECT_TRUE(mOdbc->RadioButton_UseACustomODBCQuery->isChecked());
        EXPECT_FALSE(mOdbc->TreeView_DatabaseTables->isEnabled());
        EXPECT_EQ(mOdbc->Memo_ODBCQuery->toPlainText(), QStringLiteral("SELECT name FROM contacts"));
        EXPECT_TRUE(mPage->ReadyToProceed());
        mRequests.clear();
        mOdbc->Label_TestQueryClick();
        ASSERT_EQ(mRequests.size(), 1u);
        EXPECT_EQ(mRequests[0].mKind, QStringLiteral("data"));
        EXPECT_EQ(mRequests[0].mCount, 10);
        EXPECT_EQ(mRequests[0].mIdentifier, mPage->AsyncRequestIdentifier());
        EXPECT_EQ(mRequests[0].mSettings,
                  QStringLiteral(R"({"connectionstring":"DSN=x","query":"SELECT name FROM contacts\r\n"})"));
        EXPECT_EQ(mOdbc->Label_TestQueryResult->text(), QStringLiteral("Testing query"));
        EXPECT_FALSE(mPage->ReadyToProceed());
        // Next meanwhile starts nothing, and a second click sends nothing either.
        EXPECT_FALSE(mPage->FinishConfiguration());
        mOdbc->Label_TestQueryClick();
        EXPECT_EQ(mRequests.size(), 1u);

        const int clears = mClears;
        AnswerData(c.failReason, c.answer);
        EXPECT_EQ(mOdbc->Label_TestQueryResult->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle);
        EXPECT_TRUE(mPage->ReadyToProceed());
        EXPECT_TRUE(mPage->PreviewRows().empty()) << "a test answer is no preview";
        EXPECT_EQ(mClears, clears);
        EXPECT_EQ(mNexts, 0);
    }
}

TEST_F(OdbcPageFixture, NextClearsWhatCameFromTheStoredChoiceOnlyWhenTheChoiceChanged) {
    struct Case {
        Settings stored;
        std::function<void(OdbcPageFixture&)> change;
        bool cleared;
    };
    const auto none = [](OdbcPageFixture&) {};
    const Case cases[] = {
        // The stored query read back byte for byte, with or without its last line break.
        {Bag({{"connectionstring", "DSN=x"}, {"query", "SELECT 1\r\nFROM t\r\n"}}), none, false},
        {Bag({{"connectionstring", "DSN=x"}, {"query", "SELECT 1"}}), none, false},
        {Bag({{"connectionstring", "DSN=x"}, {"query", "SELECT 1"}}),
         [](OdbcPageFixture& f) { f.mOdbc->Memo_ODBCQuery->setPlainText(QStringLiteral("SELECT 2")); }, true},
        {Bag({{"connectionstring", "DSN=x"}, {"databasename", "crm"}, {"tablename", "contacts"}}), none,
         false},
        {Bag({{"connectionstring", "DSN=x"}, {"databasename", "crm"}, {"tablename", "contacts"}}),
         [](OdbcPageFixture& f) { f.SelectTable(1, 1); }, true},
        {Bag({{"connectionstring", "DSN=x"}, {"databasename", "crm"}, {"tablename", "contacts"}}),
         [](OdbcPageFixture& f) { f.SelectTable(0, 0); }, true},
    };
    for (const Case& c : cases) {
        OpenOdbc(c.stored);
        AnswerTables();
        c.change(*this);
        ASSERT_TRUE(mPage->ReadyToProceed());
        mRequests.clear();
        EXPECT_FALSE(mPage->FinishConfiguration());
        ASSERT_EQ(mRequests.size(), 1u);
        EXPECT_EQ(mRequests[0].mCount, 50);
        EXPECT_EQ(mPage->StateText(), QStringLiteral("Checking ODBC connection"));
        EXPECT_EQ(StatePosition(), QPoint(12, 472));
        AnswerData(QString(), kPreview);
        EXPECT_EQ(mClears, c.cleared ? 1 : 0) << Text(c.stored).toStdString();
        EXPECT_EQ(mPage->PreviewRows().size(), 1u);
        EXPECT_EQ(mNexts, 1) << "the preview moves the wizard on";
    }
}

TEST_F(OdbcPageFixture, ANewConnectionComesFromTheDialogAndTheSameOneKeepsWhatWasTyped) {
    OpenOdbc(Bag({{"connectionstring", "DSN=x"}}));
    AnswerTables();
    mOdbc->RadioButton_UseACustomODBCQuery->setChecked(true);
    mOdbc->Memo_ODBCQuery->setPlainText(QStringLiteral("SELECT typed"));

    mConnection.reset(); // cancelled
    mRequests.clear();
    mOdbc->Button_ODBCConfigure->click();
    EXPECT_EQ(mPromptedWith, QStringList{QStringLiteral("DSN=x")});
    EXPECT_TRUE(mRequests.empty());
    EXPECT_EQ(mOdbc->Memo_ODBCQuery->toPlainText(), QStringLiteral("SELECT typed"));

    mConnection = QStringLiteral("DSN=x");
    mOdbc->Button_ODBCConfigure->click();
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].mKind, QStringLiteral("tables"));
    AnswerTables();
    EXPECT_TRUE(mOdbc->RadioButton_UseACustomODBCQuery->isChecked());
    EXPECT_EQ(mOdbc->Memo_ODBCQuery->toPlainText(), QStringLiteral("SELECT typed"));

    mConnection = QStringLiteral("Driver=SQLite3;Database=/d/c.db;PWD=geheim");
    mOdbc->Button_ODBCConfigure->click();
    EXPECT_EQ(mOdbc->Memo_ODBCQuery->toPlainText(), QString()) << "another connection starts afresh";
    EXPECT_EQ(mOdbc->TreeView_DatabaseTables->topLevelItemCount(), 0);
    EXPECT_EQ(mOdbc->Label_ODBCConnection->text(),
              QStringLiteral("Driver=SQLite3;Database=/d/c.db;PWD=****"));
    EXPECT_EQ(mRequests.back().mSettings,
              QStringLiteral(R"({"connectionstring":"Driver=SQLite3;Database=\/d\/c.db;PWD=geheim"})"));
    AnswerTables();
    EXPECT_TRUE(mOdbc->RadioButton_UseExistingTable->isChecked());
    EXPECT_FALSE(mPage->ReadyToProceed()) << "no table picked yet";
}

TEST_F(OdbcPageFixture, AWindowsOleDbStringIsShownMaskedAndTheServicesFailureAsItCame) {
    OpenOdbc(
        Bag({{"connectionstring", "Provider=MSDASQL.1;Password=x;Extended Properties=\"DSN=crm;PWD=y\""}}));
    EXPECT_EQ(mOdbc->Label_ODBCConnection->text(),
              QStringLiteral("Provider=MSDASQL.1;Password=****;Extended Properties=\"DSN=crm;PWD=****\""));
    AnswerInfo(QStringLiteral("[unixODBC][Driver Manager]Data source name not found <b>"), nullptr);
    EXPECT_EQ(mPage->StateText(), QStringLiteral("[unixODBC][Driver Manager]Data source name not found <b>"));
    EXPECT_EQ(mPage->Label_State->textFormat(), Qt::PlainText);

    Open("adodb");
    EXPECT_EQ(Child<QLabel>("Label_ODBCConnection")->text(), QStringLiteral("No ODBC selected"));
    EXPECT_EQ(mPage->Label_Header->text(), QStringLiteral("Configure the ODBC connection"));
    EXPECT_EQ(mPage->HelpPdf(), QStringLiteral("ODBC Contact Replication Manual.pdf"));
    mPage->SetDatasourceSettings(Bag({{"connectionstring", ""}}));
    EXPECT_TRUE(mRequests.empty()) << "no connection, no question";
}

// ---------------------------------------------------------------------------------------------------
// Outlook: the address books the local service reports.

TEST_F(LocalPageFixture, OutlookTicksTheBooksWithContactsOrTheStoredOnes) {
    const char* const answer =
        R"({"Result":[{"EntryId":"id1","Name":"Work","Count":12},)"
        R"({"EntryId":"id2","Name":"Empty","Count":0},{"EntryId":"id3","Name":"Home","Count":5}]})";
    struct Case {
        Settings stored;
        const char* setting;
    };
    const Case cases[] = {
        {{}, "id1\tid3"},
        // Stored books win over the count, compared without letter case; their own spelling is the list's.
        {Bag({{"AddressBookEntryIdsDelimited", "ID2\tid3"}}), "id2\tid3"},
        {Bag({{"AddressBookEntryIdsDelimited", "gone"}}), ""},
    };
    for (const Case& c : cases) {
        Open("dossiflow");
        ASSERT_EQ(mRequests.size(), 1u);
        EXPECT_EQ(mRequests[0].mKind, QStringLiteral("AddressBooks"));
        EXPECT_EQ(mPage->StateText(), QStringLiteral("Retrieving address book information"));
        EXPECT_EQ(StatePosition(), QPoint(12, 55));
        // The wizard hands the settings over right after initialising, before the answer.
        mPage->SetDatasourceSettings(c.stored);
        EXPECT_FALSE(mPage->ReadyToProceed());
        EXPECT_EQ(Written(), QStringLiteral("{}"));
        AnswerInfo(QString(), answer);
        auto* list = Child<QTreeWidget>("ListView_AddressBooksSettings");
        EXPECT_FALSE(list->isHidden());
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Work"));
        EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("12"));
        EXPECT_EQ(list->columnWidth(0), 400);
        EXPECT_EQ(list->columnWidth(1), 100);
        EXPECT_EQ(mPage->StateText(), QString());
        EXPECT_TRUE(mPage->ReadyToProceed());
        EXPECT_EQ(Written(), QStringLiteral(R"({"AddressBookEntryIdsDelimited":")") +
                                 QString::fromUtf8(c.setting).replace(u'\t', QStringLiteral("\\t")) +
                                 QStringLiteral("\"}"));
    }
    // Nothing ticked is still an answer.
    auto* list = Child<QTreeWidget>("ListView_AddressBooksSettings");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Written(), QStringLiteral(R"({"AddressBookEntryIdsDelimited":""})"));
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(mPage->Label_Header->text(),
              QStringLiteral("Choose the Outlook address books containing the contact information"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("# Contacts"));
}

TEST_F(LocalPageFixture, OutlookWithoutAddressBooks) {
    struct Case {
        QString failReason;
        const char* answer;
        bool shown;
        const char* status;
    };
    const Case cases[] = {
        {QString(), R"({"Result":[]})", true, ""},
        {QStringLiteral("Outlook is not installed"), nullptr, false, "Outlook is not installed"},
        {QString(), nullptr, false, "An error occurred while executing this request"},
        {QString(), R"({"Result":"none"})", false, "An error occurred while executing this request"},
    };
    for (const Case& c : cases) {
        Open("dossiflow");
        AnswerInfo(c.failReason, c.answer);
        EXPECT_EQ(!Child<QTreeWidget>("ListView_AddressBooksSettings")->isHidden(), c.shown) << c.status;
        EXPECT_EQ(mPage->ReadyToProceed(), c.shown);
        EXPECT_EQ(mPage->StateText(), QString::fromUtf8(c.status));
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle);
    }
}

TEST_F(LocalPageFixture, OutlookLeavesOutEntriesThatCannotTravelAndSaysSo) {
    Open("dossiflow");
    AnswerInfo(QString(), R"({"Result":[{"EntryId":"a\tb","Name":"Split","Count":3},"junk",)"
                          R"({"EntryId":"ok","Name":"Fine","Count":1}]})");
    auto* list = Child<QTreeWidget>("ListView_AddressBooksSettings");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Fine"));
    EXPECT_EQ(Written(), QStringLiteral(R"({"AddressBookEntryIdsDelimited":"ok"})"));
    ASSERT_EQ(mLog.size(), 1);
    EXPECT_TRUE(mLog[0].contains(QStringLiteral("2 entries"))) << mLog[0].toStdString();
}

// ---------------------------------------------------------------------------------------------------
// PerfectView Online: the page reads the credentials file itself.

class CredentialsFileFixture : public LocalPageFixture {
protected:
    QString Write(const char* aName, const QByteArray& aContent) {
        const QString path = mFolder.filePath(QString::fromLatin1(aName));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aContent);
        return path;
    }
    void Choose(const QString& aPath) {
        mChosen = aPath;
        Child<QPushButton>("Button_ChooseFile")->click();
    }
    QTemporaryDir mFolder;
};

const QByteArray kCredentials =
    "<?xml version=\"1.0\"?>\n<Credentials><ApiKey>key-1</ApiKey><DatabaseId>db-1</DatabaseId>"
    "<UserId>user-1</UserId><ApplicationUrl>https://app.example</ApplicationUrl>"
    "<ApiUrl>https://api.example</ApiUrl><Other>x</Other></Credentials>\n";

TEST_F(CredentialsFileFixture, AValidFileStartsTheTestReadWithTheFilesValues) {
    const QString path = Write("pv.xml", kCredentials);
    Open("perfectviewonline simple");
    EXPECT_EQ(mPage->Label_Header->text(),
              QStringLiteral("Choose the import file containing the contact information"));
    Choose(path);
    EXPECT_EQ(mFilters.value(0), QStringLiteral("Xml files|*.xml"));
    EXPECT_EQ(mClears, 1);
    EXPECT_EQ(Child<QLabel>("Label_FileName")->text(), path);
    const QString expected =
        QStringLiteral(R"({"filename":")") + QString(path).replace(u'/', QStringLiteral("\\/")) +
        QStringLiteral(R"(","apikey":"key-1","databaseid":"db-1","userid":"user-1",)"
                       R"("ApplicationUrl":"https:\/\/app.example","ApiUrl":"https:\/\/api.example"})");
    EXPECT_EQ(Written(), expected);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].mSettings, expected);
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Checking PerfectView Online"));
    EXPECT_EQ(StatePosition(), QPoint(12, 75));

    // Reopened: the file as it is now counts, not what was stored.
    Open("perfectviewonline simple");
    mPage->SetDatasourceSettings(Bag({{"filename", path.toUtf8().constData()}, {"apikey", "stale"}}));
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_TRUE(Written().contains(QStringLiteral(R"("apikey":"key-1")")));
    EXPECT_TRUE(mRequests.empty());
}

TEST_F(CredentialsFileFixture, FilesThatAreNoCredentialsAreReportedAsNotValid) {
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"other.xml", "<?xml version=\"1.0\"?><Settings><ApiKey>k</ApiKey></Settings>"},
        {"nouser.xml", "<Credentials><ApiKey>k</ApiKey><DatabaseId>d</DatabaseId></Credentials>"},
        {"case.xml",
         "<Credentials><apiKey>k</apiKey><DatabaseId>d</DatabaseId><UserId>u</UserId></Credentials>"},
        {"nested.xml", "<Root><Credentials><ApiKey>k</ApiKey><DatabaseId>d</DatabaseId><UserId>u</UserId></"
                       "Credentials></Root>"},
        {"broken.xml", "<Credentials><ApiKey>k</ApiKey><DatabaseId>d</DatabaseId><UserId>u</UserId>"},
        {"entity.xml",
         "<!DOCTYPE c [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Credentials><ApiKey>&x;</ApiKey>"
         "<DatabaseId>d</DatabaseId><UserId>u</UserId></Credentials>"},
        {"empty.xml", ""},
        {"big.xml", "<Credentials><ApiKey>k</ApiKey><DatabaseId>d</DatabaseId><UserId>u</UserId><Pad>" +
                        QByteArray(1024 * 1024, 'x') + "</Pad></Credentials>"},
    };
    const QString valid = Write("valid.xml", kCredentials);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open("perfectviewonline simple");
        // A valid file first: nothing of it may stay beside the next file's path.
        Choose(valid);
        Choose(Write(c.name, c.content));
        EXPECT_EQ(mPage->StateText(),
                  QStringLiteral("Selected file is not a valid PerfectView Online xml file"));
        EXPECT_EQ(StatePosition(), QPoint(12, 75));
        EXPECT_FALSE(mPage->ReadyToProceed());
        EXPECT_EQ(mRequests.size(), 1u) << "only the valid file's test read";
        EXPECT_FALSE(Written().contains(QStringLiteral("example"))) << Written().toStdString();
        EXPECT_FALSE(Written().contains(QStringLiteral("root:"))) << "no external entity is read";
    }
    // The URLs may be missing.
    Open("perfectviewonline simple");
    Choose(
        Write("nourl.xml",
              "<Credentials><ApiKey>k</ApiKey><DatabaseId>d</DatabaseId><UserId>u</UserId></Credentials>"));
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_TRUE(Written().endsWith(QStringLiteral(R"("userid":"u","ApplicationUrl":"","ApiUrl":""})")));
}

TEST_F(CredentialsFileFixture, AFileThatIsGone) {
    Open("perfectviewonline simple");
    Choose(mFolder.filePath(QStringLiteral("typed.xml")));
    EXPECT_EQ(mPage->StateText(), QStringLiteral("Unable to find the selected file"));
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_TRUE(mRequests.empty());

    // Reopened with the file moved away: not ready, and no message.
    Open("perfectviewonline simple");
    mPage->SetDatasourceSettings(
        Bag({{"filename", "/nowhere/pv.xml"}, {"apikey", "k"}, {"databaseid", "d"}, {"userid", "u"}}));
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(mPage->StateText(), QString());
    EXPECT_EQ(Child<QLabel>("Label_FileName")->text(), QStringLiteral("/nowhere/pv.xml"));
    mPage->SetDatasourceSettings({});
    EXPECT_EQ(Child<QLabel>("Label_FileName")->text(), QString());
}

TEST_F(LocalPageFixture, APathShownKeepsItsPasswordHidden) {
    struct Case {
        const char* type;
        const char* key;
        const char* label;
    };
    const Case cases[] = {{"csv/text file", "filename", "Label_FileName"},
                          {"excel", "File", "Label_FileName"},
                          {"exquise exporter", "ExquiseFolder", "Label_Location"}};
    for (const Case& c : cases) {
        Open(c.type);
        mPage->SetDatasourceSettings(Bag({{c.key, "smb://jan:geheim@nas/share/a.csv"}}));
        EXPECT_EQ(Child<QLabel>(c.label)->text(), QStringLiteral("smb://jan:****@nas/share/a.csv")) << c.type;
        EXPECT_TRUE(Child<QLabel>(c.label)->isEnabled()) << "a stored path is normal text too";
        EXPECT_TRUE(Written().contains(QStringLiteral("geheim"))) << "the setting keeps what it was given";
        mPage->SetDatasourceSettings(Bag({{c.key, "/home/jan/a:b@c.csv"}}));
        EXPECT_EQ(Child<QLabel>(c.label)->text(), QStringLiteral("/home/jan/a:b@c.csv"))
            << "a local name is shown whole";
    }
}

} // namespace
