/*
 * Builds a fixed-size dialog by hand and lets the caller set and read one virtual column's name,
 * definition and type. Initialize fills the captions and the type list through the translate
 * event, so it has to come after SetOnTranslate. A click on a listed field, or Enter or Space on
 * it, inserts that field's $(label) token into the definition. OK and Cancel close the dialog
 * through accept and reject, and the caller then reads the values back.
 */
#include "Unit_VirtualColumnConfigurationForm.h"

#include "Unit_ListItemKeys.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The labels get no width here. Initialize sizes each one to its translated caption with
// adjustSize.
QLabel* MakeLabel(QWidget* aParent, const char* aName, int aTop) {
    auto* label = new QLabel(aParent);
    label->setObjectName(QLatin1String(aName));
    label->setTextFormat(Qt::PlainText);
    label->move(8, aTop);
    return label;
}

} // namespace

TVoxidraConfiguration2014VirtualColumnConfigurationForm::
    TVoxidraConfiguration2014VirtualColumnConfigurationForm(QWidget* aParent)
    : QDialog(aParent) {
    setObjectName(QStringLiteral("TVoxidraConfiguration2014VirtualColumnConfigurationForm"));
    setWindowTitle(QStringLiteral("Configure your column"));
    // Title and close button only, with no minimise or maximise. With setFixedSize below, the
    // dialog cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont formFont(QStringLiteral("Segoe UI"));
    formFont.setPixelSize(12);
    setFont(formFont);
    // The geometry below is absolute within this 450 by 375 area. Each field is 434 wide, which
    // leaves 8 pixels on each side (8 + 434 + 8 = 450).
    setFixedSize(450, 375);

    Label_Name = MakeLabel(this, "Label_Name", 8);
    // This default name stays until SetColumnCaption replaces it.
    Edit_Name = new QLineEdit(QStringLiteral("My Column Name"), this);
    Edit_Name->setObjectName(QStringLiteral("Edit_Name"));
    Edit_Name->setGeometry(8, 26, 434, 23);
    Label_Definition = MakeLabel(this, "Label_Definition", 57);
    Edit_Definition = new QLineEdit(this);
    Edit_Definition->setObjectName(QStringLiteral("Edit_Definition"));
    Edit_Definition->setGeometry(8, 75, 434, 23);
    Label_Type = MakeLabel(this, "Label_Type", 106);
    ComboBox_Type = new QComboBox(this);
    ComboBox_Type->setObjectName(QStringLiteral("ComboBox_Type"));
    ComboBox_Type->setGeometry(8, 124, 434, 23);
    Label_RecognitionFields = MakeLabel(this, "Label_RecognitionFields", 155);
    ListBox_RecognitionFields = new QListWidget(this);
    ListBox_RecognitionFields->setObjectName(QStringLiteral("ListBox_RecognitionFields"));
    ListBox_RecognitionFields->setGeometry(8, 173, 434, 157);
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    // OK and Cancel are right-aligned. Cancel ends at 367 + 75 = 442, 8 pixels from the right
    // edge, and OK ends at 361, 6 pixels before Cancel.
    Button_OK->setGeometry(286, 342, 75, 25);
    // As the default button, OK answers Enter pressed in either edit.
    Button_OK->setDefault(true);
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Button_Cancel->setGeometry(367, 342, 75, 25);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // itemClicked comes after the click has made the item current and selected, which is what
    // ListBox_RecognitionFieldsClick checks for.
    connect(ListBox_RecognitionFields, &QListWidget::itemClicked, this,
            [this] { ListBox_RecognitionFieldsClick(); });
    // Enter and Space insert the field and the dialog stays, for the next field or OK.
    InsertItemsWithKeys(ListBox_RecognitionFields,
                        [this](QListWidgetItem*) { ListBox_RecognitionFieldsClick(); });
}

QString TVoxidraConfiguration2014VirtualColumnConfigurationForm::Translate(const QString& aText) {
    // Without a translate event, the English text is shown unchanged.
    return mTranslateEvent ? mTranslateEvent(this, aText) : aText;
}

void TVoxidraConfiguration2014VirtualColumnConfigurationForm::Initialize() {
    Label_Name->setText(Translate(QStringLiteral("Column name")));
    Label_Definition->setText(Translate(QStringLiteral("Column definition")));
    Label_Type->setText(Translate(QStringLiteral("Column type")));
    // Cleared first, so that calling Initialize again does not add the types a second time.
    ComboBox_Type->clear();
    // Each row's index equals the enum value it is cast from, which is what ColumnType and
    // SetColumnType rely on.
    for (int type = 0; type < kDatasourceFieldTypeCount; ++type)
        ComboBox_Type->addItem(Translate(
            DatasourceFieldTypeCaption(static_cast<TVoxidra2014CommunicationDatasourceFieldTypeEnum>(type))));
    // Preselects CustomField by using its enum value as the row index.
    ComboBox_Type->setCurrentIndex(eVoxidra2014CommunicationDatasourceFieldTypeCustomField);
    Label_RecognitionFields->setText(
        Translate(QStringLiteral("Click on a recognition field to add it to the column definition")));
    Button_Cancel->setText(Translate(QStringLiteral("Cancel")));
    Button_OK->setText(Translate(QStringLiteral("OK")));
    // Resized after the captions are set, because translated texts differ in length.
    for (QLabel* label : {Label_Name, Label_Definition, Label_Type, Label_RecognitionFields})
        label->adjustSize();
}

void TVoxidraConfiguration2014VirtualColumnConfigurationForm::showEvent(QShowEvent* aEvent) {
    QDialog::showEvent(aEvent);
    // The name comes selected, as edits do in the Windows version, so that typing replaces the
    // default instead of being added to it.
    Edit_Name->setFocus();
    Edit_Name->selectAll();
}

QString TVoxidraConfiguration2014VirtualColumnConfigurationForm::ColumnCaption() const {
    return Edit_Name->text();
}

void TVoxidraConfiguration2014VirtualColumnConfigurationForm::SetColumnCaption(const QString& aCaption) {
    Edit_Name->setText(aCaption);
}

QString TVoxidraConfiguration2014VirtualColumnConfigurationForm::ColumnDefinition() const {
    return Edit_Definition->text();
}

void TVoxidraConfiguration2014VirtualColumnConfigurationForm::SetColumnDefinition(
    const QString& aDefinition) {
    Edit_Definition->setText(aDefinition);
}

TVoxidra2014CommunicationDatasourceFieldTypeEnum
TVoxidraConfiguration2014VirtualColumnConfigurationForm::ColumnType() const {
    const int index = ComboBox_Type->currentIndex();
    // -1 means no row is current, for example when the list is still empty before Initialize.
    if (index < 0 || index >= kDatasourceFieldTypeCount)
        return eVoxidra2014CommunicationDatasourceFieldTypeCustomField;
    return static_cast<TVoxidra2014CommunicationDatasourceFieldTypeEnum>(index);
}

void TVoxidraConfiguration2014VirtualColumnConfigurationForm::SetColumnType(int aType) {
    // Checked against the rows actually present, so before Initialize fills the list every type is
    // ignored.
    if (aType >= 0 && aType < ComboBox_Type->count())
        ComboBox_Type->setCurrentIndex(aType);
}

void TVoxidraConfiguration2014VirtualColumnConfigurationForm::SetDatasourceFieldLabels(
    const QStringList& aLabels) {
    // Replaces the earlier labels instead of adding to them.
    ListBox_RecognitionFields->clear();
    ListBox_RecognitionFields->addItems(aLabels);
}

void TVoxidraConfiguration2014VirtualColumnConfigurationForm::ListBox_RecognitionFieldsClick() {
    QListWidgetItem* item = ListBox_RecognitionFields->currentItem();
    // Nothing is inserted when no row is current or when the current row is not selected.
    if (!item || !item->isSelected())
        return;
    // Replaces a selection, or goes in at the cursor; the cursor ends right after the token.
    Edit_Definition->insert(QStringLiteral("$(") + item->text() + u')');
    // Selection and current row are cleared, so the list shows no choice after each insertion and
    // the next one needs a new click or key on a row.
    ListBox_RecognitionFields->clearSelection();
    ListBox_RecognitionFields->setCurrentItem(nullptr);
    // Focus goes back to the definition, where the cursor sits right after the inserted token, so
    // typing can go on.
    Edit_Definition->setFocus();
}
