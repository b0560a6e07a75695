#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// A database reached through ODBC. The connection string comes from the connection dialog; the local
// service lists the databases and tables behind it, and the user picks a table or writes a query of
// their own, which the test link runs on the spot. The tool never opens the database itself.
class TWizardStepDataSourceSettingsOdbcFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsOdbcFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                           const QString& aDatasourceHeader);

    QPushButton* Button_ODBCConfigure = nullptr;
    QLabel* Label_ODBCConnection = nullptr;
    QWidget* Panel_ODBCData = nullptr;
    QRadioButton* RadioButton_UseExistingTable = nullptr;
    QTreeWidget* TreeView_DatabaseTables = nullptr;
    QRadioButton* RadioButton_UseACustomODBCQuery = nullptr;
    QPlainTextEdit* Memo_ODBCQuery = nullptr;
    QLabel* Label_TestQuery = nullptr;
    QLabel* Label_TestQueryResult = nullptr;

    void ApplyStaticLanguage() override;
    bool GetReadyToProceed() const override;
    void DatasourceRequestDataResponse(const QString& aFailReason, const TJsonValue* aDataResult) override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void RequestDatasourceInfo(const QString& aInfo) override;
    QString GetDefaultHelpPdf() const override {
        return QStringLiteral("ODBC Contact Replication Manual.pdf");
    }
    TVoxidra2014CommunicationIdentifierValueRecordArray GetDatasourceSettings() const override;
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;
    void SecondTick() override;

    void Button_ODBCConfigureClick();
    void Label_TestQueryClick();
    void Memo_ODBCQueryChange();
    void RadioButton_UseExistingTableClick();
    void RadioButton_UseACustomODBCQueryClick();
    void TreeView_DatabaseTablesClick();

    // The memo's lines, each followed by a carriage return and line feed, as the Windows version
    // stores a query; and the lines a stored query shows as.
    static QString QueryOfLines(const QString& aMemoText);
    static QString LinesOfQuery(const QString& aQuery);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    // What the user has chosen: a query of their own, or a table of a database.
    struct TChoice {
        bool mCustomQuery = false;
        QString mQuery;
        QString mDatabaseName;
        QString mTableName;
    };
    void ClearConnection();
    void UpdateQueryControls();
    void ShowConnectionString();
    void ShowTablesFailure(const QString& aText);
    QString MemoQuery() const;
    QTreeWidgetItem* SelectedTable() const;

    QString mODBCConnectionString;
    QString mCurrentSettingQuery;
    QString mCurrentSettingDatabaseName;
    QString mCurrentSettingTableName;
    // The one outstanding test query; its answer is told apart from the test read of Next.
    bool mWaitingForTestQuery = false;
    // The choice to restore when the table answer comes: the user's own when the same connection was
    // chosen again, else the stored one.
    std::optional<TChoice> mChoiceToRestore;
};
