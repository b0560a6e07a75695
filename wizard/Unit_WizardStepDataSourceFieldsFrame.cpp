/*
 * Shows the data source's fields as a row of fixed-width columns, each with a name edit, a type
 * list and the column's sample values, and lets the user add, configure or delete virtual columns.
 * mFields holds the records. BuildColumns throws the controls away and makes them again from those
 * records. What is typed into a column reaches the records only through ReadColumns, so each click
 * handler reads the columns back before it changes the records and rebuilds. The columns sit on an
 * inner strip that the scroll bar moves sideways. UpdateScrollBar sizes the strip and bar, then
 * LayoutColumns places each column's controls.
 */
#include "Unit_WizardStepDataSourceFieldsFrame.h"

#include "Unit_VirtualColumnConfigurationForm.h"
#include "Unit_WizardIconButton.h"

#include "phone/Unit_NumberWizard2013.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

// Width of one column, and also the scroll bar's single step, so one arrow click moves the strip
// by exactly one column.
constexpr int kColumnWidth = 150;
// Room past the last column for the add button at count * 150 + 15; with three columns the strip
// is 500 wide and the button sits at x = 465.
constexpr int kStripExtra = 50;
// Controls inside a column start 2 in and are 146 wide, leaving 2 on each side of the 150.
constexpr int kInnerLeft = 2;
constexpr int kInnerWidth = 146;
// The strip is made this much shorter when the bar shows, so the bar never covers a column.
constexpr int kScrollBarHeight = 17;
// Delete and configure buttons sit this far above the bottom of their column.
constexpr int kButtonsAboveBottom = 28;
// The preview list starts under the name edit (y 2 to 23) and the type list (y 25 to 47).
constexpr int kPreviewTop = 49;
// Stands for a line break inside a sample value.
const QString kLineBreakMark = QStringLiteral(" \u00B6 ");

} // namespace

TWizardStepDataSourceFieldsFrame::TWizardStepDataSourceFieldsFrame(
    QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
    const std::vector<QStringList>& aRows, const QString& aDatasourceIdentifier,
    const TFieldTypesArray& aXmlFieldTypes)
    : TWizardStepFrame(aParent)
    , mFields(aFields, aRows)
    , mDatasourceIdentifier(aDatasourceIdentifier) {
    // The XML field types go into the records before any column is built from them.
    mFields.ApplyPresetTypes(aXmlFieldTypes);

    // Plain text, so a field name in a refusal is shown as written and never read as markup.
    Label_StopReason = new QLabel(this);
    Label_StopReason->setObjectName(QStringLiteral("Label_StopReason"));
    Label_StopReason->setTextFormat(Qt::PlainText);
    Label_StopReason->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette red = Label_StopReason->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label_StopReason->setPalette(red);

    Panel_Fields = new QWidget(this);
    Panel_Fields->setObjectName(QStringLiteral("Panel_Fields"));
    Panel_FieldsInner = new QWidget(Panel_Fields);
    Panel_FieldsInner->setObjectName(QStringLiteral("Panel_FieldsInner"));
    // Hidden until UpdateScrollBar finds the strip wider than the visible area.
    ScrollBar_Fields = new QScrollBar(Qt::Horizontal, Panel_Fields);
    ScrollBar_Fields->setObjectName(QStringLiteral("ScrollBar_Fields"));
    ScrollBar_Fields->setSingleStep(kColumnWidth);
    ScrollBar_Fields->hide();
    connect(ScrollBar_Fields, &QScrollBar::valueChanged, this,
            [this](int aPosition) { Panel_FieldsInner->move(-aPosition, 0); });
    // Until the wizard sizes the step: the step page's own size.
    resize(758, 498);
    // ResizeContent returns early while Panel_Fields is still null, so it can also be called
    // before this point in the constructor.
    ResizeContent();
}

TWizardStepDataSourceFieldsFrame::~TWizardStepDataSourceFieldsFrame() = default;

void TWizardStepDataSourceFieldsFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    ShowPageHeader(Translate(QStringLiteral("Configure the recognition fields")));
}

void TWizardStepDataSourceFieldsFrame::Initialize() {
    TWizardStepFrame::Initialize();
    BuildColumns();
}

void TWizardStepDataSourceFieldsFrame::InitializeFocus() {
    BuildColumns();
    // The step starts in its first input, as the other steps do: left to itself, the focus fell
    // from the hidden step before onto the wizard's Back button.
    // Not as Tab would: that selects the name's whole text, and what the user types would replace it.
    if (!mColumns.empty())
        mColumns.front().mName->setFocus(Qt::OtherFocusReason);
}

void TWizardStepDataSourceFieldsFrame::ResizeContent() {
    if (!Panel_Fields)
        return;
    // Right-aligned, 480 wide, 12 from the right edge; at the starting width of 758 it sits at x =
    // 266.
    Label_StopReason->setGeometry(width() - 12 - 480, 18, 480, 20);
    // With a 12 margin, the starting 758 by 498 page gives a fields area of 734 by 443. The max
    // keeps a tiny page from giving a negative size.
    Panel_Fields->setGeometry(12, 43, std::max(0, width() - 24), std::max(0, height() - 43 - 12));
    UpdateScrollBar();
}

// Returns null for any index outside the columns, so the accessors below return null rather than
// read past the end.
const TWizardStepDataSourceFieldsFrame::TColumn* TWizardStepDataSourceFieldsFrame::Column(int aIndex) const {
    return aIndex >= 0 && aIndex < static_cast<int>(mColumns.size()) ? &mColumns[static_cast<size_t>(aIndex)]
                                                                     : nullptr;
}

QLineEdit* TWizardStepDataSourceFieldsFrame::NameEdit(int aIndex) const {
    return Column(aIndex) ? Column(aIndex)->mName : nullptr;
}

QComboBox* TWizardStepDataSourceFieldsFrame::TypeBox(int aIndex) const {
    return Column(aIndex) ? Column(aIndex)->mType : nullptr;
}

QListWidget* TWizardStepDataSourceFieldsFrame::PreviewList(int aIndex) const {
    return Column(aIndex) ? Column(aIndex)->mPreview : nullptr;
}

TWizardIconButton* TWizardStepDataSourceFieldsFrame::DeleteButton(int aIndex) const {
    return Column(aIndex) ? Column(aIndex)->mDelete : nullptr;
}

TWizardIconButton* TWizardStepDataSourceFieldsFrame::ConfigureButton(int aIndex) const {
    return Column(aIndex) ? Column(aIndex)->mConfigure : nullptr;
}

void TWizardStepDataSourceFieldsFrame::ReadColumns() const {
    ReadColumnsInto(mFields);
}

void TWizardStepDataSourceFieldsFrame::ReadColumnsInto(TRecognitionFields& aFields) const {
    // Bounded by both counts, so if the columns and the records differ in number, only the part
    // they share is read.
    for (int i = 0; i < static_cast<int>(mColumns.size()) && i < aFields.Count(); ++i) {
        const TColumn& column = mColumns[static_cast<size_t>(i)];
        const int type = column.mType->currentIndex();
        // The combo's items are added in enum order, so the index is the enum value. An index of
        // -1 (no selection), or one past the types, counts as a custom field.
        const auto typeEnum = type >= 0 && type < kDatasourceFieldTypeCount
                                  ? static_cast<TVoxidra2014CommunicationDatasourceFieldTypeEnum>(type)
                                  : eVoxidra2014CommunicationDatasourceFieldTypeCustomField;
        aFields.SetLabelAndType(i, column.mName->text(), DatasourceFieldTypeCaption(typeEnum));
    }
}

TVoxidra2014CommunicationReplicatorDatasourceFieldArray
TWizardStepDataSourceFieldsFrame::DatasourceFields() const {
    // Columns are read first, so names and types that were typed but not yet read are in the
    // result.
    ReadColumns();
    return mFields.Fields();
}

void TWizardStepDataSourceFieldsFrame::SetDatasourceFields(
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    // Replaces the records and rebuilds. Anything typed into the old columns and not yet read is
    // lost.
    mFields.SetFields(aFields);
    BuildColumns();
}

QString TWizardStepDataSourceFieldsFrame::Problem(const TRecognitionFields& aFields) {
    // An empty result means the fields pass.
    return aFields.FieldsProblem([this](const QString& aText) { return Translate(aText); });
}

bool TWizardStepDataSourceFieldsFrame::FieldsOK() {
    ReadColumns();
    const QString problem = Problem(mFields);
    // Clears the refusal when the fields pass, or shows it when they don't.
    Label_StopReason->setText(problem);
    return problem.isEmpty();
}

void TWizardStepDataSourceFieldsFrame::FieldTypeChanged() {
    // A refusal on screen must not outlive the choice that mends it. The columns are checked on a
    // copy: what was typed reaches the records only when the fields are read.
    if (Label_StopReason->text().isEmpty())
        return;
    TRecognitionFields current = mFields;
    ReadColumnsInto(current);
    Label_StopReason->setText(Problem(current));
}

void TWizardStepDataSourceFieldsFrame::BuildColumns() {
    // The old controls go once control is back in the event loop: the button whose click led here
    // is still in its click.
    for (const TColumn& column : mColumns) {
        column.mPanel->hide();
        column.mPanel->deleteLater();
    }
    // The panels, and the controls that are their children, are still waiting for deleteLater;
    // only the pointers are dropped here.
    mColumns.clear();
    if (mAddButton) {
        mAddButton->hide();
        mAddButton->deleteLater();
        mAddButton = nullptr;
    }

    const int count = mFields.Count();
    // The strip holds every column plus the add button's room; four columns make it 650 wide.
    Panel_FieldsInner->resize(count * kColumnWidth + kStripExtra, Panel_FieldsInner->height());
    for (int i = 0; i < count; ++i) {
        const auto& field = mFields.Fields()[static_cast<size_t>(i)];
        TColumn column;
        column.mPanel = new QWidget(Panel_FieldsInner);
        column.mPanel->setObjectName(QStringLiteral("Panel_Column%1").arg(i));
        // The Tag property holds the column's index.
        column.mPanel->setProperty("Tag", i);
        column.mName = new QLineEdit(field.FieldLabel, column.mPanel);
        column.mName->setObjectName(QStringLiteral("Edit_FieldName%1").arg(i));
        column.mName->setGeometry(kInnerLeft, 2, kInnerWidth, 21);
        column.mType = new QComboBox(column.mPanel);
        column.mType->setObjectName(QStringLiteral("ComboBox_FieldType%1").arg(i));
        column.mType->setGeometry(kInnerLeft, 25, kInnerWidth, 22);
        for (int type = 0; type < kDatasourceFieldTypeCount; ++type)
            column.mType->addItem(Translate(DatasourceFieldTypeCaption(
                static_cast<TVoxidra2014CommunicationDatasourceFieldTypeEnum>(type))));
        column.mType->setCurrentIndex(mFields.InitialType(i));
        column.mPreview = new QListWidget(column.mPanel);
        column.mPreview->setObjectName(QStringLiteral("ListBox_FieldPreview%1").arg(i));
        column.mPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column.mPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column.mPreview->setFocusPolicy(Qt::NoFocus);
        // Every row as high as the others, an empty value's too, so that rows line up across columns.
        column.mPreview->setUniformItemSizes(true);
        // Only virtual fields get the delete and configure buttons. For the others both pointers
        // stay null, which LayoutColumns and the accessors allow for.
        if (TRecognitionFields::IsVirtual(field)) {
            column.mDelete = new TWizardIconButton(TWizardIconButton::eDelete, column.mPanel);
            column.mDelete->setObjectName(QStringLiteral("Button_DeleteColumn%1").arg(i));
            column.mConfigure = new TWizardIconButton(TWizardIconButton::eConfigure, column.mPanel);
            column.mConfigure->setObjectName(QStringLiteral("Button_ConfigureColumn%1").arg(i));
            // The index is captured by value. Each change in the number of columns rebuilds them,
            // which keeps these indexes matching the records.
            connect(column.mDelete, &QAbstractButton::clicked, this, [this, i] { DeleteColumnClick(i); });
            connect(column.mConfigure, &QAbstractButton::clicked, this,
                    [this, i] { ConfigureColumnClick(i); });
        }
        connect(column.mName, &QLineEdit::textChanged, this, [this] { StateChanged(); });
        // The preview is filled again because phone numbers are formatted only in a phone-typed
        // column. Then a refusal already on screen is checked again.
        connect(column.mType, &QComboBox::currentIndexChanged, this, [this, i] {
            FillPreview(i);
            FieldTypeChanged();
            StateChanged();
        });
        column.mPanel->show();
        mColumns.push_back(column);
    }
    mAddButton = new TWizardIconButton(TWizardIconButton::eAdd, Panel_FieldsInner);
    mAddButton->setObjectName(QStringLiteral("Button_AddColumn"));
    // Just past the last column, at count * 150 + 15.
    mAddButton->move(count * kColumnWidth + 15, 15);
    mAddButton->show();
    connect(mAddButton, &QAbstractButton::clicked, this, [this] { AddColumnClick(); });
    // Previews are filled only once every column and the add button exist.
    for (int i = 0; i < count; ++i)
        FillPreview(i);
    // New panels have no position until LayoutColumns runs at the end of this call.
    UpdateScrollBar();
}

void TWizardStepDataSourceFieldsFrame::LayoutColumns() {
    // The strip's height as UpdateScrollBar left it, shorter when the bar shows.
    const int height = Panel_FieldsInner->height();
    for (size_t i = 0; i < mColumns.size(); ++i) {
        const TColumn& column = mColumns[i];
        // Column i sits at x = i * 150 on the strip.
        column.mPanel->setGeometry(static_cast<int>(i) * kColumnWidth, 0, kColumnWidth, height);
        // The list fills the column down to 4 above its bottom; a strip 426 high gives a list 373
        // high.
        column.mPreview->setGeometry(kInnerLeft, kPreviewTop, kInnerWidth,
                                     std::max(0, height - 4 - kPreviewTop));
        if (column.mDelete) {
            // Raised because the preview list they overlap was made after them and would otherwise
            // hide them.
            column.mDelete->move(40, height - kButtonsAboveBottom);
            column.mConfigure->move(90, height - kButtonsAboveBottom);
            column.mDelete->raise();
            column.mConfigure->raise();
        }
    }
}

void TWizardStepDataSourceFieldsFrame::FillPreview(int aIndex) {
    const TColumn* column = Column(aIndex);
    if (!column)
        return;
    // The country and area codes come from the caller's callbacks, or are empty when none are set.
    // They are used to format phone values.
    TNumberWizard2013 numbers;
    numbers.SetCountryCode(mGetCountryCodeEvent ? mGetCountryCodeEvent(this) : QString());
    numbers.SetAreaCode(mGetAreaCodeEvent ? mGetAreaCodeEvent(this) : QString());
    const bool phone =
        column->mType->currentIndex() == eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber;
    column->mPreview->clear();
    // A value's line breaks are shown as a mark on its one line: drawn as lines, a two-line value
    // pushed every later value of its column one row down against the other columns.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\r\\n\\v\\f\\x{2028}\\x{2029}]"));
    QStringList values = mFields.ColumnPreview(aIndex, phone, numbers);
    for (QString& value : values)
        value.replace(breaks, kLineBreakMark);
    column->mPreview->addItems(values);
}

void TWizardStepDataSourceFieldsFrame::UpdateScrollBar() {
    // Blocked so that setting the range and value does not fire valueChanged; the strip is placed
    // by hand below.
    const QSignalBlocker quiet(ScrollBar_Fields);
    const int areaWidth = Panel_Fields->width();
    const int areaHeight = Panel_Fields->height();
    const int stripWidth = Panel_FieldsInner->width();
    const int oldPosition = ScrollBar_Fields->value();
    ScrollBar_Fields->setGeometry(0, areaHeight - kScrollBarHeight, areaWidth, kScrollBarHeight);
    // With an area of 734 and a strip of 950, the bar shows with a range of 0 to 216 and a page of
    // 734.
    const bool visible = areaWidth < stripWidth;
    ScrollBar_Fields->setVisible(visible);
    if (visible) {
        // Qt's maximum is the last position, the strip's width less one page.
        ScrollBar_Fields->setRange(0, stripWidth - areaWidth);
        ScrollBar_Fields->setPageStep(areaWidth);
        // The old position is clamped, so after the strip shrinks it is not left scrolled past its
        // end.
        ScrollBar_Fields->setValue(std::min(oldPosition, stripWidth - areaWidth));
        // The columns end above the scroll bar, so that it never covers their lowest values.
        Panel_FieldsInner->setGeometry(-ScrollBar_Fields->value(), 0, stripWidth,
                                       areaHeight - kScrollBarHeight);
    } else {
        ScrollBar_Fields->setRange(0, 0);
        // With no bar, the strip starts at 0 and takes the area's full height.
        Panel_FieldsInner->setGeometry(0, 0, stripWidth, areaHeight);
    }
    LayoutColumns();
}

int TWizardStepDataSourceFieldsFrame::ExecuteDialog(
    TVoxidraConfiguration2014VirtualColumnConfigurationForm& aDialog) {
    // A caller can set a handler that runs the dialog; otherwise it runs modally.
    if (mExecuteVirtualColumnDialogEvent)
        return mExecuteVirtualColumnDialogEvent(aDialog);
    return aDialog.exec();
}

void TWizardStepDataSourceFieldsFrame::AddColumnClick() {
    // Read first so the dialog's field labels include names typed but not yet read.
    ReadColumns();
    TVoxidraConfiguration2014VirtualColumnConfigurationForm dialog(window());
    dialog.SetDatasourceFieldLabels(mFields.PlainFieldLabels());
    dialog.SetOnTranslate(
        [this](QObject* aSender, const QString& aText) { return ForwardTranslate(aSender, aText); });
    dialog.Initialize();
    const bool accepted = ExecuteDialog(dialog) == QDialog::Accepted;
    if (accepted) {
        mFields.AddVirtualField(dialog.ColumnCaption(), DatasourceFieldTypeCaption(dialog.ColumnType()),
                                dialog.ColumnDefinition());
        BuildColumns();
    }
    // The keyboard goes on where it was: the button was made again, and the focus had fallen on to
    // the wizard's Back, where the next Enter went back a step. That Enter goes Next.
    mAddButton->TakeFocusBack();
    // Only an accepted dialog changed the records.
    if (accepted)
        StateChanged();
}

void TWizardStepDataSourceFieldsFrame::ConfigureColumnClick(int aIndex) {
    if (aIndex < 0 || aIndex >= mFields.Count())
        return;
    ReadColumns();
    // A copy, taken after the read, so the dialog opens with the names as typed.
    const auto field = mFields.Fields()[static_cast<size_t>(aIndex)];
    TVoxidraConfiguration2014VirtualColumnConfigurationForm dialog(window());
    dialog.SetDatasourceFieldLabels(mFields.PlainFieldLabels());
    dialog.SetOnTranslate(
        [this](QObject* aSender, const QString& aText) { return ForwardTranslate(aSender, aText); });
    dialog.Initialize();
    dialog.SetColumnCaption(field.FieldLabel);
    dialog.SetColumnType(DatasourceFieldTypeFromCaption(field.FieldType));
    dialog.SetColumnDefinition(field.FieldDefinition);
    const bool accepted = ExecuteDialog(dialog) == QDialog::Accepted;
    if (accepted) {
        mFields.ChangeVirtualField(aIndex, dialog.ColumnCaption(),
                                   DatasourceFieldTypeCaption(dialog.ColumnType()),
                                   dialog.ColumnDefinition());
        BuildColumns();
    }
    // After a rebuild, this is the new column's button at the same index.
    if (TWizardIconButton* button = ConfigureButton(aIndex))
        button->TakeFocusBack();
    if (accepted)
        StateChanged();
}

void TWizardStepDataSourceFieldsFrame::DeleteColumnClick(int aIndex) {
    if (aIndex < 0 || aIndex >= mFields.Count())
        return;
    // What was typed into the other columns stays: it is taken into the records first.
    ReadColumns();
    mFields.DeleteField(aIndex);
    BuildColumns();
    StateChanged();
}

void TWizardStepDataSourceFieldsFrame::ApplyStoredFields(
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aStoredFields) {
    // The records are matched to the stored fields, then the columns are built again from the
    // result.
    mFields.MatchStoredFields(aStoredFields);
    BuildColumns();
}
