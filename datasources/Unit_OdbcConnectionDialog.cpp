/*
 * The ODBC connection dialog offers three modes chosen by radio button: a named data source, a
 * driver with server fields, or a raw connection string. Its widgets are filled from the installed
 * data sources and drivers. Choice reads them back into a TOdbcConnectionChoice, and
 * ConnectionString writes that out. Validate guards both OK and the background connection test.
 * PromptOdbcConnectionString runs the dialog modally and returns a string only on OK.
 */
#include "Unit_OdbcConnectionDialog.h"

#include "odbc/Unit_OdbcCatalogue.h"
#include "odbc/Unit_OdbcConnectionString.h"
#include "threads/Unit_BackgroundWork.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Sets the object name and hands the widget back, so that a widget can be made, named and stored
// in one expression.
template <class T>
T* Named(T* aWidget, const char* aName) {
    aWidget->setObjectName(QString::fromLatin1(aName));
    return aWidget;
}

} // namespace

// mInitialChoice is aInitial parsed once and kept, so that ConnectionString can return the
// untouched original when the user changes nothing.
OdbcConnectionDialog::OdbcConnectionDialog(QWidget* aParent, const QString& aInitial, TTranslate aTranslate)
    : QDialog(aParent)
    , mInitial(aInitial)
    , mInitialChoice(OdbcChoiceFromConnectionString(aInitial))
    , mTranslate(std::move(aTranslate)) {
    setWindowTitle(Translate(QStringLiteral("ODBC connection")));
    auto* layout = new QVBoxLayout(this);

    RadioButton_DataSource =
        Named(new QRadioButton(Translate(QStringLiteral("Data source")), this), "RadioButton_DataSource");
    ComboBox_DataSource = Named(new QComboBox(this), "ComboBox_DataSource");
    ComboBox_DataSource->setEditable(true);
    for (const TOdbcDataSourceName& name : ListOdbcDataSources()) {
        // The local service runs in the user's session here, so the user's own data sources serve as
        // well as the system's; the list says which is which.
        const QString caption =
            name.Name + QStringLiteral(" (") +
            (name.System ? Translate(QStringLiteral("system data source"))
                         : Translate(QStringLiteral("user data source"))) +
            (name.Description.isEmpty() ? QString() : QStringLiteral(", ") + name.Description) +
            QLatin1Char(')');
        // The item's text carries the kind and the description, but its data is the bare name;
        // SetComboText finds items by that data, and Choice returns it.
        ComboBox_DataSource->addItem(caption, name.Name);
    }
    RadioButton_Driver =
        Named(new QRadioButton(Translate(QStringLiteral("Driver")), this), "RadioButton_Driver");
    ComboBox_Driver = Named(new QComboBox(this), "ComboBox_Driver");
    ComboBox_Driver->setEditable(true);
    // Drivers have the same text and data, so a typed driver name that matches a listed one
    // resolves to that item.
    for (const QString& driver : ListOdbcDrivers())
        ComboBox_Driver->addItem(driver, driver);
    Edit_Server = Named(new QLineEdit(this), "Edit_Server");
    Edit_Port = Named(new QLineEdit(this), "Edit_Port");
    Edit_Database = Named(new QLineEdit(this), "Edit_Database");
    Edit_User = Named(new QLineEdit(this), "Edit_User");
    Edit_Password = Named(new QLineEdit(this), "Edit_Password");
    Edit_Password->setEchoMode(QLineEdit::Password);
    Edit_OtherAttributes = Named(new QLineEdit(this), "Edit_OtherAttributes");
    Edit_OtherAttributes->setPlaceholderText(QStringLiteral("Key=Value;Key=Value"));
    RadioButton_Advanced =
        Named(new QRadioButton(Translate(QStringLiteral("Connection string")), this), "RadioButton_Advanced");
    Memo_ConnectionString = Named(new QPlainTextEdit(this), "Memo_ConnectionString");
    Memo_ConnectionString->setTabChangesFocus(true);
    Memo_ConnectionString->setMaximumHeight(70);

    layout->addWidget(RadioButton_DataSource);
    layout->addWidget(ComboBox_DataSource);
    layout->addWidget(RadioButton_Driver);
    // One form for the driver's rows and the common ones, so that all their edits start at one left
    // edge: in two, each form's labels set its own.
    auto* form = new QFormLayout;
    form->addRow(Translate(QStringLiteral("Driver")), ComboBox_Driver);
    form->addRow(Translate(QStringLiteral("Server")), Edit_Server);
    form->addRow(Translate(QStringLiteral("Port")), Edit_Port);
    form->addRow(Translate(QStringLiteral("Database")), Edit_Database);
    form->addRow(Translate(QStringLiteral("User")), Edit_User);
    form->addRow(Translate(QStringLiteral("Password")), Edit_Password);
    form->addRow(Translate(QStringLiteral("Further attributes")), Edit_OtherAttributes);
    layout->addLayout(form);
    layout->addWidget(RadioButton_Advanced);
    layout->addWidget(Memo_ConnectionString);

    auto* testRow = new QHBoxLayout;
    Button_TestConnection =
        Named(new QPushButton(Translate(QStringLiteral("Test connection")), this), "Button_TestConnection");
    Label_TestResult = Named(new QLabel(this), "Label_TestResult");
    Label_TestResult->setTextFormat(Qt::PlainText);
    Label_TestResult->setWordWrap(true);
    Label_TestResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for three lines from the start, so that a result that wraps moves no row of the dialog; a
    // longer one shows whole as its tool tip.
    Label_TestResult->setFixedHeight(3 * Label_TestResult->fontMetrics().lineSpacing());
    testRow->addWidget(Button_TestConnection, 0, Qt::AlignTop);
    testRow->addWidget(Label_TestResult, 1);
    layout->addLayout(testRow);
    const QString noteText =
        Translate(QStringLiteral("The test uses your own rights; the service connects by itself"));
    auto* note = new QLabel(noteText, this);
    note->setWordWrap(true);
    layout->addWidget(note);
    Label_Error = Named(new QLabel(this), "Label_Error");
    Label_Error->setTextFormat(Qt::PlainText);
    Label_Error->setWordWrap(true);
    layout->addWidget(Label_Error);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Button_OK is the box's own OK button, only renamed and relabelled, so clicking it still
    // raises the box's accepted signal.
    Button_OK = Named(buttons->button(QDialogButtonBox::Ok), "Button_OK");
    Button_OK->setText(Translate(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate(QStringLiteral("Cancel")));
    layout->addWidget(buttons);
    // OK closes the dialog only when Validate passes; otherwise the dialog stays open with the
    // reason in Label_Error.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Validate())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Button_TestConnection, &QPushButton::clicked, this, [this] { Button_TestConnectionClick(); });
    // Each toggle re-enables the widgets for the new mode and clears the error. A switch raises
    // two toggles, one off and one on, and both calls give the same result.
    for (QRadioButton* radio : {RadioButton_DataSource, RadioButton_Driver, RadioButton_Advanced})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateControls(); });

    // Runs only once every widget and connection exists, because checking a radio calls
    // UpdateControls, which touches all of them.
    LoadChoice(mInitialChoice);
    // The width is fixed at 480, and the height is whatever the layout asks for.
    resize(480, sizeHint().height());
}

OdbcConnectionDialog::~OdbcConnectionDialog() = default;

QString OdbcConnectionDialog::Translate(const QString& aText) const {
    return mTranslate ? mTranslate(aText) : aText;
}

// Finds aText by item data, the bare name. A name that is not listed is typed into the editable
// combo instead of dropped, so it survives a round trip through Choice.
void OdbcConnectionDialog::SetComboText(QComboBox* aCombo, const QString& aText) {
    const int index = aCombo->findData(aText);
    if (index >= 0)
        aCombo->setCurrentIndex(index);
    else
        aCombo->setEditText(aText);
}

void OdbcConnectionDialog::LoadChoice(const TOdbcConnectionChoice& aChoice) {
    switch (aChoice.Mode) {
    case TOdbcConnectionMode::eDataSource:
        RadioButton_DataSource->setChecked(true);
        break;
    case TOdbcConnectionMode::eDriver:
        RadioButton_Driver->setChecked(true);
        break;
    case TOdbcConnectionMode::eAdvanced:
        RadioButton_Advanced->setChecked(true);
        break;
    }
    // In advanced mode an empty data source leaves the combo on its first item. In the other two
    // modes the value is set even when empty, which blanks the combo's text.
    if (aChoice.Mode != TOdbcConnectionMode::eAdvanced || !aChoice.DataSource.isEmpty())
        SetComboText(ComboBox_DataSource, aChoice.DataSource);
    // An empty driver likewise leaves the combo on the first listed driver.
    if (!aChoice.Driver.isEmpty())
        SetComboText(ComboBox_Driver, aChoice.Driver);
    Edit_Server->setText(aChoice.Server);
    Edit_Port->setText(aChoice.Port);
    Edit_Database->setText(aChoice.Database);
    Edit_User->setText(aChoice.User);
    Edit_Password->setText(aChoice.Password);
    Edit_OtherAttributes->setText(aChoice.OtherAttributes);
    // Every field is loaded whatever the mode, so switching to another mode shows the values the
    // initial string held.
    Memo_ConnectionString->setPlainText(aChoice.Raw);
    UpdateControls();
}

void OdbcConnectionDialog::UpdateControls() {
    const bool dataSource = RadioButton_DataSource->isChecked();
    const bool driver = RadioButton_Driver->isChecked();
    const bool advanced = RadioButton_Advanced->isChecked();
    ComboBox_DataSource->setEnabled(dataSource);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{ComboBox_Driver, Edit_Server, Edit_Port, Edit_Database})
        widget->setEnabled(driver);
    // User, password and further attributes serve both the data source and driver modes; only the
    // raw string stands on its own.
    for (QWidget* widget : std::initializer_list<QWidget*>{Edit_User, Edit_Password, Edit_OtherAttributes})
        widget->setEnabled(!advanced);
    Memo_ConnectionString->setEnabled(advanced);
    // Any validation message applies to the old mode, so a mode change clears it.
    Label_Error->clear();
}

// In advanced mode only Raw is filled. In the other modes the fields of the unchosen mode stay
// empty, so a driver's server never reaches a data source string.
TOdbcConnectionChoice OdbcConnectionDialog::Choice() const {
    TOdbcConnectionChoice choice;
    if (RadioButton_Advanced->isChecked()) {
        choice.Mode = TOdbcConnectionMode::eAdvanced;
        choice.Raw = Memo_ConnectionString->toPlainText();
        return choice;
    }
    // Text that matches an item's text gives that item's data, so "Sales (user data source)" gives
    // "Sales". Typed text that matches no item is trimmed and used as it stands.
    const auto comboValue = [](const QComboBox* aCombo) {
        const int index = aCombo->findText(aCombo->currentText());
        return index >= 0 ? aCombo->itemData(index).toString() : aCombo->currentText().trimmed();
    };
    if (RadioButton_Driver->isChecked()) {
        choice.Mode = TOdbcConnectionMode::eDriver;
        choice.Driver = comboValue(ComboBox_Driver);
        choice.Server = Edit_Server->text();
        choice.Port = Edit_Port->text();
        choice.Database = Edit_Database->text();
    } else {
        choice.Mode = TOdbcConnectionMode::eDataSource;
        choice.DataSource = comboValue(ComboBox_DataSource);
    }
    choice.User = Edit_User->text();
    choice.Password = Edit_Password->text();
    choice.OtherAttributes = Edit_OtherAttributes->text();
    return choice;
}

QString OdbcConnectionDialog::ConnectionString() const {
    const TOdbcConnectionChoice choice = Choice();
    // Comparing choices, not strings, returns aInitial exactly as written whenever it parses to
    // the same choice. Only a changed choice is rebuilt by OdbcConnectionStringFromChoice.
    return choice == mInitialChoice ? mInitial : OdbcConnectionStringFromChoice(choice);
}

bool OdbcConnectionDialog::Validate() {
    const TOdbcConnectionChoice choice = Choice();
    QString error;
    // The checks run in this order, and only the first failure is shown. A raw string of blanks
    // counts as empty. Further attributes of only blanks pass; any others must parse as a
    // connection string.
    if (choice.Mode == TOdbcConnectionMode::eAdvanced && choice.Raw.trimmed().isEmpty())
        error = Translate(QStringLiteral("Enter a connection string"));
    else if (choice.Mode == TOdbcConnectionMode::eDataSource && choice.DataSource.isEmpty())
        error = Translate(QStringLiteral("Choose a data source"));
    else if (choice.Mode == TOdbcConnectionMode::eDriver && choice.Driver.isEmpty())
        error = Translate(QStringLiteral("Choose a driver"));
    else if (choice.Mode != TOdbcConnectionMode::eAdvanced && !choice.OtherAttributes.trimmed().isEmpty() &&
             !ParseConnectionString(choice.OtherAttributes))
        error = Translate(QStringLiteral("The further attributes are not a list of names with values"));
    // An empty error clears the label, so a passing validation wipes out an earlier message.
    Label_Error->setText(error);
    return error.isEmpty();
}

void OdbcConnectionDialog::Button_TestConnectionClick() {
    // mTesting, besides the disabled button, keeps a second click from starting another test while
    // one runs.
    if (mTesting || !Validate())
        return;
    mTesting = true;
    Button_TestConnection->setEnabled(false);
    Label_TestResult->setText(Translate(QStringLiteral("Testing connection")));
    // Unlike ConnectionString, this always rebuilds the string from the current choice, even when
    // nothing has changed.
    const QString connectionString = OdbcConnectionStringFromChoice(Choice());
    // A dialog closed meanwhile is simply not told.
    StartInBackground(
        "The ODBC connection test", this,
        [connectionString] { return TestOdbcConnection(connectionString, kLoginTimeoutSeconds); },
        [this](const QString& aResult) {
            mTesting = false;
            Button_TestConnection->setEnabled(true);
            // An empty result means the connection succeeded. Any other result is an error text,
            // which is passed through MaskConnectionStringPasswords before it is shown.
            const QString result = aResult.isEmpty() ? Translate(QStringLiteral("Connection succeeded"))
                                                     : MaskConnectionStringPasswords(aResult);
            Label_TestResult->setText(result);
            Label_TestResult->setToolTip(result);
        },
        QStringLiteral("The connection test failed"));
}

// The dialog lives on the stack only while exec runs. Cancel or closing the window gives nullopt;
// OK, which is reached only after Validate passes, gives the string.
std::optional<QString> PromptOdbcConnectionString(QWidget* aParent, const QString& aInitial,
                                                  const std::function<QString(const QString&)>& aTranslate) {
    OdbcConnectionDialog dialog(aParent, aInitial, aTranslate);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.ConnectionString();
}
