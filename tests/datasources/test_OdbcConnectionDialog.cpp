// The ODBC connection dialog over the driver manager, with a configuration of the test's own.

#include "Unit_OdbcConnectionDialog.h"

#include "OdbcTestFolder.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture: every test needs the test ODBC folder to be ready, with its driver manager
// configuration, before a dialog is built.
class OdbcDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TOdbcTestFolder::Instance().IsReady()); }

    // Takes each item's data, not its text. The data is the bare name ("Contacts"), while the text
    // also names the kind of data source.
    static QStringList Items(const QComboBox* aCombo) {
        QStringList items;
        for (int i = 0; i < aCombo->count(); ++i)
            items << aCombo->itemData(i).toString();
        return items;
    }
    // Waits for the test's worker to report, by its result label.
    static bool WaitForTestResult(const OdbcConnectionDialog& aDialog) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            if (aDialog.Button_TestConnection->isEnabled())
                return true;
        }
        return false;
    }
};

TEST_F(OdbcDialogTest, OffersTheDriversAndDataSourcesOfTheDriverManager) {
    OdbcConnectionDialog dialog(nullptr, QString());
    // Contacts is a system data source and Private a user one. Both come from the test folder's
    // configuration, as does the one SQLite3 driver.
    EXPECT_EQ(Items(dialog.ComboBox_DataSource), (QStringList{"Contacts", "Private"}));
    EXPECT_TRUE(dialog.ComboBox_DataSource->itemText(0).contains(QLatin1String("system data source")));
    EXPECT_TRUE(dialog.ComboBox_DataSource->itemText(1).contains(QLatin1String("user data source")));
    EXPECT_EQ(Items(dialog.ComboBox_Driver), QStringList{QStringLiteral("SQLite3")});
    EXPECT_EQ(dialog.Edit_Password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.RadioButton_DataSource->isChecked());

    dialog.ComboBox_DataSource->setCurrentIndex(0);
    dialog.Edit_User->setText(QStringLiteral("jan"));
    // A value holding ";" is wrapped in braces, so "a;b" is written as PWD={a;b}.
    dialog.Edit_Password->setText(QStringLiteral("a;b"));
    EXPECT_TRUE(dialog.Validate());
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("DSN=Contacts;UID=jan;PWD={a;b}"));

    // In driver mode the data source list is disabled. An empty user and password are left out,
    // and the further attributes go at the end as typed.
    dialog.RadioButton_Driver->setChecked(true);
    EXPECT_FALSE(dialog.ComboBox_DataSource->isEnabled());
    dialog.Edit_Database->setText(TOdbcTestFolder::Instance().DatabasePath());
    dialog.Edit_User->clear();
    dialog.Edit_Password->clear();
    dialog.Edit_OtherAttributes->setText(QStringLiteral("Timeout=100"));
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("DRIVER=SQLite3;DATABASE=") +
                                             TOdbcTestFolder::Instance().DatabasePath() +
                                             QStringLiteral(";Timeout=100"));
    // "Timeout" has no "=", so Validate fails and shows an error.
    dialog.Edit_OtherAttributes->setText(QStringLiteral("Timeout"));
    EXPECT_FALSE(dialog.Validate()) << "further attributes that do not read are refused, not dropped";
    EXPECT_FALSE(dialog.Label_Error->text().isEmpty());
}

TEST_F(OdbcDialogTest, OpensOnTheGivenConnectionAndGivesItBackUnchanged) {
    struct Case {
        const char* initial;
        const char* radio;
    };
    // Each initial string selects its mode and comes back character for character, lower-case keys
    // included, as long as nothing is edited.
    const Case cases[] = {
        {"dsn=Contacts;uid=jan;pwd=x", "RadioButton_DataSource"},
        {"Driver={SQLite3};Database=/d/c.db", "RadioButton_Driver"},
        // Made by the Windows version: kept as it came, every character.
        {"Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DSN=crm;PWD=y\"",
         "RadioButton_Advanced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        OdbcConnectionDialog dialog(nullptr, QString::fromUtf8(c.initial));
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(QString::fromLatin1(c.radio))->isChecked());
        EXPECT_EQ(dialog.ConnectionString(), QString::fromUtf8(c.initial));
    }
    // Editing a field rebuilds the string: "dsn=Contacts;uid=jan;pwd=x" with user "piet" becomes
    // "DSN=Contacts;UID=piet;PWD=x".
    OdbcConnectionDialog dialog(nullptr, QStringLiteral("dsn=Contacts;uid=jan;pwd=x"));
    EXPECT_EQ(dialog.Edit_User->text(), QStringLiteral("jan"));
    EXPECT_EQ(dialog.Edit_Password->text(), QStringLiteral("x"));
    dialog.Edit_User->setText(QStringLiteral("piet"));
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("DSN=Contacts;UID=piet;PWD=x"));
}

TEST_F(OdbcDialogTest, TestsTheConnectionOnAWorkerAndShowsNoPassword) {
    OdbcConnectionDialog dialog(nullptr, QStringLiteral("DSN=Contacts"));
    dialog.Button_TestConnection->click();
    // The button stays disabled while the worker runs, so a second test cannot start.
    EXPECT_FALSE(dialog.Button_TestConnection->isEnabled()) << "one test at a time";
    ASSERT_TRUE(WaitForTestResult(dialog));
    EXPECT_EQ(dialog.Label_TestResult->text(), QStringLiteral("Connection succeeded"));

    // An unknown data source name makes the driver manager answer IM002, and the result shows that
    // code but never the typed password.
    dialog.ComboBox_DataSource->setEditText(QStringLiteral("Nowhere"));
    dialog.Edit_Password->setText(QStringLiteral("secret"));
    dialog.Button_TestConnection->click();
    ASSERT_TRUE(WaitForTestResult(dialog));
    EXPECT_TRUE(dialog.Label_TestResult->text().contains(QLatin1String("IM002")))
        << dialog.Label_TestResult->text().toStdString();
    EXPECT_FALSE(dialog.Label_TestResult->text().contains(QLatin1String("secret")));
}

// The User, Password and Further attributes edits started about 48 pixels right of Server, Port and
// Database, and every row moved up when a test result wrapped over three lines.
TEST_F(OdbcDialogTest, TheEditsShareOneLeftEdgeAndARowStaysWhenTheResultWraps) {
    OdbcConnectionDialog dialog(nullptr, QString());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const std::vector<QWidget*> rows = {dialog.ComboBox_DataSource,   dialog.ComboBox_Driver,
                                        dialog.Edit_Server,           dialog.Edit_Port,
                                        dialog.Edit_Database,         dialog.Edit_User,
                                        dialog.Edit_Password,         dialog.Edit_OtherAttributes,
                                        dialog.Memo_ConnectionString, dialog.Button_TestConnection};
    auto where = [&](QWidget* aWidget) { return aWidget->mapTo(&dialog, QPoint(0, 0)); };
    // The left edge of Server is the column that each other edit must start at.
    const int left = where(dialog.Edit_Server).x();
    for (QWidget* edit :
         {static_cast<QWidget*>(dialog.ComboBox_Driver), static_cast<QWidget*>(dialog.Edit_Port),
          static_cast<QWidget*>(dialog.Edit_Database), static_cast<QWidget*>(dialog.Edit_User),
          static_cast<QWidget*>(dialog.Edit_Password), static_cast<QWidget*>(dialog.Edit_OtherAttributes)})
        EXPECT_EQ(where(edit).x(), left) << edit->objectName().toStdString();
    std::vector<QPoint> before;
    for (QWidget* row : rows)
        before.push_back(where(row));
    const QSize size = dialog.size();
    // Results of one, three and six sentences must not move any row or resize the dialog.
    for (const int sentences : {1, 3, 6}) {
        QString result;
        for (int i = 0; i < sentences; ++i)
            result +=
                QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default driver "
                               "specified. ");
        dialog.Label_TestResult->setText(result);
        dialog.layout()->activate();
        QApplication::processEvents();
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(where(rows[i]), before[i]) << rows[i]->objectName().toStdString() << ", " << sentences;
        EXPECT_EQ(dialog.size(), size) << sentences;
    }
}

TEST_F(OdbcDialogTest, APromptThatIsCancelledGivesNothing) {
    // The zero-delay timer fires inside the prompt's modal loop, finds the dialog among the
    // top-level widgets and rejects it, so the prompt gives no value.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<OdbcConnectionDialog*>(widget))
                dialog->reject();
    });
    EXPECT_FALSE(PromptOdbcConnectionString(nullptr, QStringLiteral("DSN=Contacts"), {}));
    // Pressing OK without any edit returns the given string unchanged.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<OdbcConnectionDialog*>(widget))
                dialog->Button_OK->click();
    });
    EXPECT_EQ(PromptOdbcConnectionString(nullptr, QStringLiteral("DSN=Contacts"), {}).value_or(QString()),
              QStringLiteral("DSN=Contacts"));
}

} // namespace
