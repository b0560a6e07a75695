/*
 * Builds the ODBC settings page in code and drives it through the base frame's request cycle. A
 * chosen connection string asks the service for the tables info, whose answer fills the database
 * and table tree and restores a choice: the user's own when the same connection was picked again,
 * else the stored one. The radio buttons switch between the tree and the query memo; the test link
 * sends a data request and reports its record count, while other data answers go to the base after
 * clearing derived data when the choice differs from the stored one. Queries are stored with CRLF
 * after each line and shown with bare line feeds.
 */
#include "Unit_WizardStepDataSourceSettingsOdbcFrame.h"

#include "odbc/Unit_OdbcConnectionString.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

namespace {

// The info name sent to the service and compared with WaitingForInfo() to recognise the table
// answer.
const QString kTables = QStringLiteral("tables");

QFont LinkFont() {
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    return font;
}

} // namespace

TWizardStepDataSourceSettingsOdbcFrame::TWizardStepDataSourceSettingsOdbcFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader) {
    Button_ODBCConfigure = new QPushButton(QStringLiteral("Configure"), this);
    Button_ODBCConfigure->setObjectName(QStringLiteral("Button_ODBCConfigure"));
    Button_ODBCConfigure->setGeometry(12, 46, 128, 25);
    connect(Button_ODBCConfigure, &QPushButton::clicked, this, [this] { Button_ODBCConfigureClick(); });
    Label_ODBCConnection = new QLabel(QStringLiteral("No ODBC selected"), this);
    Label_ODBCConnection->setObjectName(QStringLiteral("Label_ODBCConnection"));
    Label_ODBCConnection->setGeometry(146, 51, 590, 17);
    Label_ODBCConnection->setEnabled(false);
    Label_ODBCConnection->setTextFormat(Qt::PlainText);

    Panel_ODBCData = new QWidget(this);
    Panel_ODBCData->setObjectName(QStringLiteral("Panel_ODBCData"));
    Panel_ODBCData->setGeometry(12, 77, 734, 389);
    // Hidden until a tables answer arrives; readiness and the written settings treat a hidden
    // panel as no choice made yet.
    Panel_ODBCData->hide();
    RadioButton_UseExistingTable = new QRadioButton(Panel_ODBCData);
    RadioButton_UseExistingTable->setObjectName(QStringLiteral("RadioButton_UseExistingTable"));
    RadioButton_UseExistingTable->setGeometry(0, 0, 734, 17);
    // Table mode is the default, which is why the memo and the test link start disabled;
    // UpdateQueryControls keeps them in step afterwards.
    RadioButton_UseExistingTable->setChecked(true);
    TreeView_DatabaseTables = new QTreeWidget(Panel_ODBCData);
    TreeView_DatabaseTables->setObjectName(QStringLiteral("TreeView_DatabaseTables"));
    TreeView_DatabaseTables->setGeometry(16, 16, 718, 176);
    TreeView_DatabaseTables->setHeaderHidden(true);
    TreeView_DatabaseTables->setIndentation(19);
    TreeView_DatabaseTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView_DatabaseTables->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView_DatabaseTables->setSelectionMode(QAbstractItemView::SingleSelection);
    RadioButton_UseACustomODBCQuery = new QRadioButton(Panel_ODBCData);
    RadioButton_UseACustomODBCQuery->setObjectName(QStringLiteral("RadioButton_UseACustomODBCQuery"));
    RadioButton_UseACustomODBCQuery->setGeometry(0, 202, 734, 17);
    Memo_ODBCQuery = new QPlainTextEdit(Panel_ODBCData);
    Memo_ODBCQuery->setObjectName(QStringLiteral("Memo_ODBCQuery"));
    Memo_ODBCQuery->setGeometry(16, 219, 718, 150);
    Memo_ODBCQuery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_ODBCQuery->setEnabled(false);
    Label_TestQuery = new QLabel(QStringLiteral("Test query"), Panel_ODBCData);
    Label_TestQuery->setObjectName(QStringLiteral("Label_TestQuery"));
    Label_TestQuery->setFont(LinkFont());
    Label_TestQuery->move(16, 372);
    // The label serves as a link: StrongFocus lets the keyboard reach it, and the event filter
    // turns clicks and keys on it into Label_TestQueryClick.
    Label_TestQuery->setCursor(Qt::PointingHandCursor);
    Label_TestQuery->setFocusPolicy(Qt::StrongFocus);
    QPalette linkColour = Label_TestQuery->palette();
    linkColour.setColor(QPalette::WindowText, linkColour.color(QPalette::Link));
    Label_TestQuery->setPalette(linkColour);
    Label_TestQuery->setEnabled(false);
    Label_TestQuery->installEventFilter(this);
    Label_TestQueryResult = new QLabel(Panel_ODBCData);
    Label_TestQueryResult->setObjectName(QStringLiteral("Label_TestQueryResult"));
    Label_TestQueryResult->setFont(LinkFont());
    // The service's failures are shown as they come: never as rich text.
    Label_TestQueryResult->setTextFormat(Qt::PlainText);
    Label_TestQueryResult->setGeometry(100, 372, 600, 17);

    // toggled fires for the button leaving and the one entering; handling only the checked one
    // runs UpdateQueryControls once per switch.
    connect(RadioButton_UseExistingTable, &QRadioButton::toggled, this, [this](bool aChecked) {
        if (aChecked)
            RadioButton_UseExistingTableClick();
    });
    connect(RadioButton_UseACustomODBCQuery, &QRadioButton::toggled, this, [this](bool aChecked) {
        if (aChecked)
            RadioButton_UseACustomODBCQueryClick();
    });
    connect(Memo_ODBCQuery, &QPlainTextEdit::textChanged, this, [this] { Memo_ODBCQueryChange(); });
    connect(TreeView_DatabaseTables, &QTreeWidget::itemSelectionChanged, this,
            [this] { TreeView_DatabaseTablesClick(); });
    // The checking text goes just below the panel, whose bottom edge is at 77 + 389 = 466.
    SetCheckingTop(472);
}

void TWizardStepDataSourceSettingsOdbcFrame::ApplyStaticLanguage() {
    ShowPageHeader(Translate(QStringLiteral("Configure the ODBC connection")));
    Button_ODBCConfigure->setText(Translate(QStringLiteral("Configure")));
    ShowConnectionString();
    RadioButton_UseExistingTable->setText(
        Translate(QStringLiteral("Use an existing table from an existing database")));
    RadioButton_UseACustomODBCQuery->setText(Translate(QStringLiteral("Use an ODBC query")));
    Label_TestQuery->setText(Translate(QStringLiteral("Test query")));
    Label_TestQuery->adjustSize();
    // The result follows the translated link 10 pixels after its width, so a link at x 16 that is
    // 60 wide puts the result at x 86.
    Label_TestQueryResult->move(Label_TestQuery->x() + Label_TestQuery->width() + 10, Label_TestQuery->y());
}

bool TWizardStepDataSourceSettingsOdbcFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // Acts only while the link is enabled, that is in query mode; a left-button release or Return,
    // Enter or Space is consumed, everything else goes to the base filter.
    if (aWatched == Label_TestQuery && Label_TestQuery->isEnabled()) {
        const bool clicked = aEvent->type() == QEvent::MouseButtonRelease &&
                             static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton;
        const bool pressed =
            aEvent->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Return ||
                                                   static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Enter ||
                                                   static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Space);
        if (clicked || pressed) {
            Label_TestQueryClick();
            return true;
        }
    }
    return TWizardStepDataSourceSettingsFrame::eventFilter(aWatched, aEvent);
}

// "a\nb\n" splits into a, b and an empty last entry, which is dropped, giving "a\r\nb\r\n"; an
// empty memo gives an empty query, which readiness relies on.
QString TWizardStepDataSourceSettingsOdbcFrame::QueryOfLines(const QString& aMemoText) {
    QStringList lines = aMemoText.split(QLatin1Char('\n'));
    // A last line that is empty is no line, as in a Windows memo.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString query;
    for (const QString& line : lines)
        query += line + QStringLiteral("\r\n");
    return query;
}

// "a\r\nb\r\n" gives "a\nb"; run back through QueryOfLines it is "a\r\nb\r\n" again, so
// comparisons normalise both sides through this pair.
QString TWizardStepDataSourceSettingsOdbcFrame::LinesOfQuery(const QString& aQuery) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = aQuery.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

QString TWizardStepDataSourceSettingsOdbcFrame::MemoQuery() const {
    return QueryOfLines(Memo_ODBCQuery->toPlainText());
}

// Only a child row counts: a selected database row has no parent and gives null.
QTreeWidgetItem* TWizardStepDataSourceSettingsOdbcFrame::SelectedTable() const {
    const QList<QTreeWidgetItem*> selected = TreeView_DatabaseTables->selectedItems();
    return !selected.isEmpty() && selected.first()->parent() ? selected.first() : nullptr;
}

void TWizardStepDataSourceSettingsOdbcFrame::ShowConnectionString() {
    // The label never shows a password; the stored string keeps it.
    Label_ODBCConnection->setText(mODBCConnectionString.isEmpty()
                                      ? Translate(QStringLiteral("No ODBC selected"))
                                      : MaskConnectionStringPasswords(mODBCConnectionString));
}

// The radio buttons keep their state; only the string, the tree and the memo are emptied.
void TWizardStepDataSourceSettingsOdbcFrame::ClearConnection() {
    mODBCConnectionString.clear();
    TreeView_DatabaseTables->clear();
    Memo_ODBCQuery->clear();
}

void TWizardStepDataSourceSettingsOdbcFrame::Button_ODBCConfigureClick() {
    const auto chosen = PromptDataLinkConnectionString(mODBCConnectionString);
    // A cancelled dialog leaves everything as it was.
    if (!chosen)
        return;
    // The same string while the panel is hidden means the tables were never listed, so it is
    // treated as a new connection.
    if (*chosen == mODBCConnectionString && !Panel_ODBCData->isHidden()) {
        // The same connection again: what the user has typed or picked stays once the tables are back.
        const QTreeWidgetItem* table = SelectedTable();
        mChoiceToRestore =
            TChoice{RadioButton_UseACustomODBCQuery->isChecked(), MemoQuery(),
                    table ? table->parent()->text(0) : QString(), table ? table->text(0) : QString()};
        // The choice is captured before this clear because SelectedTable reads the tree.
        TreeView_DatabaseTables->clear();
    } else {
        mChoiceToRestore.reset();
        ClearConnection();
    }
    mODBCConnectionString = *chosen;
    ShowConnectionString();
    RequestDatasourceInfo(kTables);
    StateChanged();
}

void TWizardStepDataSourceSettingsOdbcFrame::RequestDatasourceInfo(const QString& aInfo) {
    TWizardStepDataSourceSettingsFrame::RequestDatasourceInfo(aInfo);
    if (aInfo == kTables)
        ShowStateAt(Translate(QStringLiteral("Checking ODBC connection")), true, QPoint(12, 75));
}

void TWizardStepDataSourceSettingsOdbcFrame::ShowTablesFailure(const QString& aText) {
    // Hiding the panel makes the page not ready and leaves only the connection string in the
    // settings.
    Panel_ODBCData->hide();
    ShowState(aText, false);
    StateChanged();
}

void TWizardStepDataSourceSettingsOdbcFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                           const TJsonValue* aInfoResult) {
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
    // Read after the base has handled the answer; answers for any other info end here.
    if (WaitingForInfo() != kTables)
        return;
    if (!aFailReason.isEmpty()) {
        ShowTablesFailure(aFailReason);
        return;
    }
    const TJsonValue* schema =
        aInfoResult && aInfoResult->isObject() ? aInfoResult->member(u"Schema") : nullptr;
    // Without databases and tables there is nothing to choose from: a failure, not an empty tree that
    // never becomes ready.
    if (!schema || !schema->isObject()) {
        ShowTablesFailure(Translate(QStringLiteral("An error occurred while executing this request")));
        return;
    }
    // Without a captured choice the stored one is used, in query mode exactly when a stored query
    // exists: a stored query gives query mode, none gives table mode with the stored names. The
    // capture is consumed once.
    const TChoice choice =
        mChoiceToRestore.value_or(TChoice{!mCurrentSettingQuery.isEmpty(), mCurrentSettingQuery,
                                          mCurrentSettingDatabaseName, mCurrentSettingTableName});
    mChoiceToRestore.reset();
    ShowState(QString(), false);
    Panel_ODBCData->show();
    if (choice.mCustomQuery)
        RadioButton_UseACustomODBCQuery->setChecked(true);
    else
        RadioButton_UseExistingTable->setChecked(true);
    // The memo is rewritten only when the normalised texts differ, so an equal memo keeps its text
    // and cursor and raises no textChanged.
    if (MemoQuery() != QueryOfLines(LinesOfQuery(choice.mQuery)))
        Memo_ODBCQuery->setPlainText(LinesOfQuery(choice.mQuery));
    UpdateQueryControls();

    const QString defaultDatabase = ReadJsonString(*aInfoResult, u"DefaultDatabase");
    const QIcon databaseIcon = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon tableIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    QTreeWidgetItem* chosenTable = nullptr;
    {
        // Blocks itemSelectionChanged while clearing and filling, so StateChanged is not raised
        // for each node; the restored table is reported once after the block ends.
        const QSignalBlocker detached(TreeView_DatabaseTables);
        // A second answer replaces the first rather than adding its nodes again.
        TreeView_DatabaseTables->clear();
        for (int i = 0; i < schema->size(); ++i) {
            const QString database = schema->nameAt(i);
            auto* root = new QTreeWidgetItem(TreeView_DatabaseTables, {database});
            root->setIcon(0, databaseIcon);
            const TJsonValue& tables = schema->at(i);
            for (const TJsonValue& table : tables.items()) {
                // Entries that are neither strings nor numbers are skipped; numeric names are
                // shown as text.
                if (!table.isString() && !table.isNumber())
                    continue;
                auto* child = new QTreeWidgetItem(root, {table.text()});
                child->setIcon(0, tableIcon);
                // When a name repeats, the first matching table is the one restored.
                if (!chosenTable && database == choice.mDatabaseName && table.text() == choice.mTableName)
                    chosenTable = child;
            }
            // Only the default database starts expanded.
            root->setExpanded(database == defaultDatabase);
        }
    }
    if (chosenTable) {
        TreeView_DatabaseTables->setCurrentItem(chosenTable);
        chosenTable->setSelected(true);
        TreeView_DatabaseTables->scrollToItem(chosenTable);
        // Called directly so readiness is evaluated again for the restored table.
        TreeView_DatabaseTablesClick();
    }
}

void TWizardStepDataSourceSettingsOdbcFrame::UpdateQueryControls() {
    const bool custom = RadioButton_UseACustomODBCQuery->isChecked();
    TreeView_DatabaseTables->setEnabled(!custom);
    Memo_ODBCQuery->setEnabled(custom);
    Label_TestQuery->setEnabled(custom);
    // An earlier test result belongs to the query being switched from or to, so it is cleared on
    // every switch.
    Label_TestQueryResult->clear();
    StateChanged();
}

void TWizardStepDataSourceSettingsOdbcFrame::RadioButton_UseExistingTableClick() {
    UpdateQueryControls();
}

void TWizardStepDataSourceSettingsOdbcFrame::RadioButton_UseACustomODBCQueryClick() {
    UpdateQueryControls();
}

void TWizardStepDataSourceSettingsOdbcFrame::Memo_ODBCQueryChange() {
    StateChanged();
}

void TWizardStepDataSourceSettingsOdbcFrame::TreeView_DatabaseTablesClick() {
    StateChanged();
}

void TWizardStepDataSourceSettingsOdbcFrame::Label_TestQueryClick() {
    // One request at a time: a test sent while the tables are being read would hide their answer.
    if (!RadioButton_UseACustomODBCQuery->isChecked() || State() != eDataSourceSettingsFrameStateIdle)
        return;
    // The waiting state and a fresh request identifier come first; mWaitingForTestQuery marks the
    // coming answer as the test's, and the request carries the current settings, so the query
    // tested is the one in the memo.
    SetState(eDataSourceSettingsFrameStateWaitingForInfo);
    mAsyncRequestIdentifier = NewAsyncRequestIdentifier();
    mWaitingForTestQuery = true;
    DatasourceRequestData(mDatasourceIdentifier, mAsyncRequestIdentifier, GetDatasourceSettings(), 10);
    StateChanged();
    Label_TestQueryResult->setText(QStringLiteral("Testing query"));
}

void TWizardStepDataSourceSettingsOdbcFrame::SecondTick() {
    TWizardStepDataSourceSettingsFrame::SecondTick();
    // The base gave up on an answer that never came.
    if (mWaitingForTestQuery && State() == eDataSourceSettingsFrameStateIdle) {
        mWaitingForTestQuery = false;
        Label_TestQueryResult->clear();
    }
}

void TWizardStepDataSourceSettingsOdbcFrame::DatasourceRequestDataResponse(const QString& aFailReason,
                                                                           const TJsonValue* aDataResult) {
    // A test answer is shown here and never passed to the base. A TotalRecords of -1 reads as
    // Query ok, 0 or a missing value as none found, and 25 as "25 records found".
    if (mWaitingForTestQuery && State() == eDataSourceSettingsFrameStateWaitingForInfo) {
        const QString failed = Translate(QStringLiteral("Query failed")) + QStringLiteral(": ");
        QString result;
        if (!aFailReason.isEmpty()) {
            result = failed + aFailReason;
        } else if (aDataResult && aDataResult->isObject()) {
            const int32_t total = ReadJsonInteger(*aDataResult, u"TotalRecords", 0);
            if (total == -1)
                result = Translate(QStringLiteral("Query ok"));
            else if (total == 0)
                result = Translate(QStringLiteral("No records found"));
            else
                result =
                    QString::number(total) + QLatin1Char(' ') + Translate(QStringLiteral("records found"));
        } else {
            result = failed + Translate(QStringLiteral("invalid query"));
        }
        Label_TestQueryResult->setText(result);
        mWaitingForTestQuery = false;
        SetState(eDataSourceSettingsFrameStateIdle);
        StateChanged();
        return;
    }
    // What the wizard derived from the stored choice goes when the choice is another one now.
    if (RadioButton_UseACustomODBCQuery->isChecked() && !MemoQuery().isEmpty()) {
        // Both sides are normalised, so a stored query with CRLF and the memo's bare line feeds
        // count as equal and nothing is cleared.
        if (MemoQuery() != QueryOfLines(LinesOfQuery(mCurrentSettingQuery)))
            DoDatasourceClear();
    } else if (const QTreeWidgetItem* table = SelectedTable();
               RadioButton_UseExistingTable->isChecked() && table) {
        if (table->parent()->text(0) != mCurrentSettingDatabaseName ||
            table->text(0) != mCurrentSettingTableName)
            DoDatasourceClear();
    }
    TWizardStepDataSourceSettingsFrame::DatasourceRequestDataResponse(aFailReason, aDataResult);
}

// Needs a connection and a visible panel, the checked mode complete and no request outstanding;
// query mode with an empty memo is not ready even when a table is selected.
bool TWizardStepDataSourceSettingsOdbcFrame::GetReadyToProceed() const {
    if (mODBCConnectionString.isEmpty() || Panel_ODBCData->isHidden())
        return false;
    const bool waiting = State() == eDataSourceSettingsFrameStateWaitingForInfo;
    if (RadioButton_UseACustomODBCQuery->isChecked() && !MemoQuery().isEmpty())
        return !waiting;
    if (RadioButton_UseExistingTable->isChecked() && SelectedTable())
        return !waiting;
    return false;
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsOdbcFrame::GetDatasourceSettings() const {
    TVoxidra2014CommunicationIdentifierValueRecordArray settings{
        {QStringLiteral("connectionstring"), mODBCConnectionString}};
    // The connection string always comes first; with the panel hidden it is the only setting, and
    // query mode with an empty memo adds nothing.
    if (Panel_ODBCData->isHidden())
        return settings;
    if (RadioButton_UseACustomODBCQuery->isChecked()) {
        if (const QString query = MemoQuery(); !query.isEmpty())
            settings.push_back({QStringLiteral("query"), query});
    } else if (const QTreeWidgetItem* table = SelectedTable();
               RadioButton_UseExistingTable->isChecked() && table) {
        // Separate values: whoever builds a statement from them quotes them as names.
        settings.push_back({QStringLiteral("databasename"), table->parent()->text(0)});
        settings.push_back({QStringLiteral("tablename"), table->text(0)});
    }
    return settings;
}

void TWizardStepDataSourceSettingsOdbcFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    mODBCConnectionString = SettingText(aSettings, "connectionstring");
    ShowConnectionString();
    // The stored choice is only kept here and applied when the tables answer comes; dropping a
    // pending capture makes the stored choice win.
    mCurrentSettingQuery = SettingText(aSettings, "query");
    mCurrentSettingDatabaseName = SettingText(aSettings, "databasename");
    mCurrentSettingTableName = SettingText(aSettings, "tablename");
    mChoiceToRestore.reset();
    // Without a connection string no tables are asked for and the panel stays as it is.
    if (!mODBCConnectionString.isEmpty())
        RequestDatasourceInfo(kTables);
    StateChanged();
}
