#pragma once

#include "odbc/Unit_OdbcConnectionChoice.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The connection dialog of the ODBC data source: a data source name or a driver with its server, port
// and database, user and password (shown masked), further attributes, and the connection string
// itself for strings that fit no field, such as an OLE DB string from the Windows version, which
// stays exactly as it was. The test connects as the signed-in user, on a worker thread.
class OdbcConnectionDialog : public QDialog {
    Q_OBJECT
public:
    using TTranslate = std::function<QString(const QString&)>;

    OdbcConnectionDialog(QWidget* aParent, const QString& aInitial, TTranslate aTranslate = {});
    ~OdbcConnectionDialog() override;

    QRadioButton* RadioButton_DataSource = nullptr;
    QComboBox* ComboBox_DataSource = nullptr;
    QRadioButton* RadioButton_Driver = nullptr;
    QComboBox* ComboBox_Driver = nullptr;
    QLineEdit* Edit_Server = nullptr;
    QLineEdit* Edit_Port = nullptr;
    QLineEdit* Edit_Database = nullptr;
    QLineEdit* Edit_User = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QLineEdit* Edit_OtherAttributes = nullptr;
    QRadioButton* RadioButton_Advanced = nullptr;
    QPlainTextEdit* Memo_ConnectionString = nullptr;
    QPushButton* Button_TestConnection = nullptr;
    QLabel* Label_TestResult = nullptr;
    QLabel* Label_Error = nullptr;
    QPushButton* Button_OK = nullptr;

    // What the fields say now.
    TOdbcConnectionChoice Choice() const;
    // The connection string the dialog gives when OK is pressed: the initial text when nothing was
    // changed, so that a string does not change its spelling by being looked at.
    QString ConnectionString() const;
    // Checks the fields; a message in Label_Error and false when they do not make a connection string.
    bool Validate();
    void Button_TestConnectionClick();

    static constexpr int kLoginTimeoutSeconds = 15;

private:
    QString Translate(const QString& aText) const;
    void LoadChoice(const TOdbcConnectionChoice& aChoice);
    void UpdateControls();
    void SetComboText(QComboBox* aCombo, const QString& aText);

    QString mInitial;
    TOdbcConnectionChoice mInitialChoice;
    TTranslate mTranslate;
    bool mTesting = false;
};

// Runs the dialog: the new connection string, or none when the user cancelled.
std::optional<QString> PromptOdbcConnectionString(QWidget* aParent, const QString& aInitial,
                                                  const std::function<QString(const QString&)>& aTranslate);
