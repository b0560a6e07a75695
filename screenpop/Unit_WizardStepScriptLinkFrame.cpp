/*
 * Builds the web-page script's details page: the address edit, a list of the integration's
 * recognition fields and a list of call fields. A click on a list item inserts a "$(label)" or
 * "#(name)" token into the token edit. The edit's last selection or caret is tracked in
 * mTokenSelectionStart and mTokenSelectionLength, and InsertToken replaces that range.
 * RememberTokenEditSelection must therefore be connected for the range to follow the user. The
 * recognition list appears only when there are recognition fields; without it, the call-field list
 * moves into its left column.
 */
#include "Unit_WizardStepScriptLinkFrame.h"

#include "Unit_KeyPressPanel.h"
#include "Unit_ListItemKeys.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

const QColor kLinkColor(0x00, 0x66, 0xCC);
constexpr int kRecognitionLeft = 20;
constexpr int kCallFieldsLeft = 384;

} // namespace

// Selects the first "[" and the first "]" after it, brackets included. For "open [path] now", open
// is 5 and close is 10, giving {5, 6}. With no bracket pair the result is {0, 0}, which selects
// nothing.
std::pair<int, int> PlaceholderSelection(const QString& aText) {
    const qsizetype open = aText.indexOf(u'[');
    if (open < 0)
        return {0, 0};
    const qsizetype close = aText.indexOf(u']', open + 1);
    if (close < 0)
        return {0, 0};
    return {static_cast<int>(open), static_cast<int>(close - open + 1)};
}

TWizardStepScriptLinkFrame::TWizardStepScriptLinkFrame(
    QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields)
    : TWizardStepScriptDetailsFrame(aParent, aDatasourceFields) {
    Label_Link = new QLabel(this);
    Label_Link->setObjectName(QStringLiteral("Label_Link"));
    Edit_Link = new QLineEdit(this);
    Edit_Link->setObjectName(QStringLiteral("Edit_Link"));
    Label_RecognitionFields = new QLabel(this);
    Label_RecognitionFields->setObjectName(QStringLiteral("Label_RecognitionFields"));
    ListBox_RecognitionFields = new QListWidget(this);
    ListBox_RecognitionFields->setObjectName(QStringLiteral("ListBox_RecognitionFields"));
    Label_CallFields = new QLabel(this);
    Label_CallFields->setObjectName(QStringLiteral("Label_CallFields"));
    ListBox_CallFields = new QListWidget(this);
    ListBox_CallFields->setObjectName(QStringLiteral("ListBox_CallFields"));
    connect(ListBox_RecognitionFields, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { ListBoxRecognitionFieldsClick(aItem); });
    connect(ListBox_CallFields, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { ListBoxCallFieldsClick(aItem); });
    InsertItemsWithKeys(ListBox_RecognitionFields,
                        [this](QListWidgetItem* aItem) { ListBoxRecognitionFieldsClick(aItem); });
    InsertItemsWithKeys(ListBox_CallFields,
                        [this](QListWidgetItem* aItem) { ListBoxCallFieldsClick(aItem); });
    mActionResetDefaults = CreateLinkPanel(this, QString(), Qt::white, kLinkColor, QPoint(20, 0), 0,
                                           [this](QObject*) { ActionResetDefaultsClick(); });
    mActionResetDefaults->setObjectName(QStringLiteral("Link_ResetDefaults"));
    // The reset-defaults link stays hidden until other code shows it and places it with
    // PlaceLists.
    mActionResetDefaults->hide();
}

void TWizardStepScriptLinkFrame::RememberTokenEditSelection() {
    QLineEdit* edit = TokenEdit();
    connect(edit, &QLineEdit::selectionChanged, this, [this, edit] {
        // Updates happen only from a real selection or while the edit has the focus. Caret moves
        // caused by setText, or by the focus leaving for a list, then keep the range the user
        // chose.
        if (edit->hasSelectedText()) {
            mTokenSelectionStart = edit->selectionStart();
            mTokenSelectionLength = static_cast<int>(edit->selectedText().size());
        } else if (edit->hasFocus()) {
            // A selection the user ends without moving the caret (End after Tab selected it all) is
            // gone too: no move of the caret tells of it, and the token replaced the whole address.
            mTokenSelectionStart = edit->cursorPosition();
            mTokenSelectionLength = 0;
        }
    });
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this, edit](int, int aNew) {
        if (!edit->hasSelectedText() && edit->hasFocus()) {
            mTokenSelectionStart = aNew;
            mTokenSelectionLength = 0;
        }
    });
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        // The range is trimmed to the new text: start 10 with length 5 on text cut to 12
        // characters becomes start 10 with length 2. The length can never go below zero, since
        // start is at most the size.
        mTokenSelectionStart = std::min(mTokenSelectionStart, static_cast<int>(edit->text().size()));
        mTokenSelectionLength =
            std::min(mTokenSelectionLength, static_cast<int>(edit->text().size()) - mTokenSelectionStart);
    });
}

void TWizardStepScriptLinkFrame::Initialize() {
    TWizardStepScriptDetailsFrame::Initialize();
    ListBox_RecognitionFields->clear();
    for (const auto& field : mDatasourceFields)
        ListBox_RecognitionFields->addItem(field.FieldLabel);
    // The recognition list is shown only for an integration, the same condition that offers the
    // last call field.
    const bool fields = !mDatasourceFields.empty();
    Label_RecognitionFields->setVisible(fields);
    ListBox_RecognitionFields->setVisible(fields);
    ListBox_CallFields->clear();
    for (int i = 0; i < OfferedScriptCallFieldCount(fields); ++i) {
        auto* item = new QListWidgetItem(Translate(ScriptCallFieldName(i)), ListBox_CallFields);
        // Each item keeps its index, so the click can build the token from the untranslated name.
        item->setData(Qt::UserRole, i);
    }
    const int callLeft = fields ? kCallFieldsLeft : kRecognitionLeft;
    Label_CallFields->move(callLeft, Label_CallFields->y());
    ListBox_CallFields->move(callLeft, ListBox_CallFields->y());

    // A predefined script's placeholder, such as "[path]", is selected so that typing replaces it.
    Edit_Link->setFocus();
    const auto [start, length] = PlaceholderSelection(Edit_Link->text());
    if (length > 0)
        Edit_Link->setSelection(start, length);
}

void TWizardStepScriptLinkFrame::ListBoxRecognitionFieldsClick(QListWidgetItem* aItem) {
    if (!aItem)
        return;
    InsertToken(QStringLiteral("$(") + aItem->text() + u')');
    ListBox_RecognitionFields->clearSelection();
}

void TWizardStepScriptLinkFrame::ListBoxCallFieldsClick(QListWidgetItem* aItem) {
    if (!aItem)
        return;
    // The token names the field as the scripts know it, whatever language the list is shown in.
    InsertToken(QStringLiteral("#(") + ScriptCallFieldName(aItem->data(Qt::UserRole).toInt()) + u')');
    ListBox_CallFields->clearSelection();
}

void TWizardStepScriptLinkFrame::InsertToken(const QString& aToken) {
    QLineEdit* edit = TokenEdit();
    const int size = static_cast<int>(edit->text().size());
    // The range is clamped again in case the text was changed through setText without a
    // textChanged update matching it. For example, "a[b]c" with start 1 and length 3 and the token
    // "$(X)" gives "a$(X)c" with the caret at 5.
    const int start = std::clamp(mTokenSelectionStart, 0, size);
    const int length = std::clamp(mTokenSelectionLength, 0, size - start);
    QString text = edit->text();
    text.replace(start, length, aToken);
    edit->setText(text);
    edit->setFocus();
    edit->setCursorPosition(start + static_cast<int>(aToken.size()));
    // The range collapses to the caret after the token, so the next click inserts after it instead
    // of replacing it.
    mTokenSelectionStart = start + static_cast<int>(aToken.size());
    mTokenSelectionLength = 0;
}

int TWizardStepScriptLinkFrame::ScriptNameTop() const {
    // The name goes 12 pixels below the help label's bottom, or 12 below its top when it is hidden
    // and takes no room.
    return Label_SubHeaderHelp->isHidden() ? Label_SubHeaderHelp->y() + 12
                                           : Label_SubHeaderHelp->geometry().bottom() + 1 + 12;
}

// The lists start 19 pixels below their labels, and the reset link sits 5 below the lists. The
// call-field list takes the left column when there are no recognition fields.
void TWizardStepScriptLinkFrame::PlaceLists(int aLabelsTop, int aListsHeight) {
    const bool fields = !mDatasourceFields.empty();
    Label_RecognitionFields->move(kRecognitionLeft, aLabelsTop);
    Label_CallFields->move(fields ? kCallFieldsLeft : kRecognitionLeft, aLabelsTop);
    const int listsTop = aLabelsTop + 19;
    ListBox_RecognitionFields->setGeometry(kRecognitionLeft, listsTop, 349, aListsHeight);
    ListBox_CallFields->setGeometry(fields ? kCallFieldsLeft : kRecognitionLeft, listsTop, 354, aListsHeight);
    mActionResetDefaults->move(20, listsTop + aListsHeight + 5);
}

void TWizardStepScriptLinkFrame::SetResetLinkCaption(const QString& aCaption) {
    // Only the panel's first QLabel child is set; a panel without one is left unchanged.
    if (auto* label = mActionResetDefaults->findChild<QLabel*>())
        label->setText(aCaption);
}
