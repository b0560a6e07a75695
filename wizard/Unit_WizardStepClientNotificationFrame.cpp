#include "Unit_WizardStepClientNotificationFrame.h"

#include "Unit_ButtonMenu.h"
#include "Unit_FieldsTakenOutLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <optional>

namespace {

// Pasted text is text: whatever colour it had elsewhere, it makes no token here.
class TNotificationTemplateEdit : public QTextEdit {
public:
    TNotificationTemplateEdit(QWidget* aParent, bool aOneLine)
        : QTextEdit(aParent)
        , mOneLine(aOneLine) {
        // Tab goes on to the next control, as on every other step; the template has no tabs.
        setTabChangesFocus(true);
    }

    // A text longer than the box gets a scroll bar, and the view stops only where a line begins: with
    // neither, the first lines were out of sight for good once the caret had gone below them.
    void ScrollByWholeLines() {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int aValue) { Snap(aValue); });
    }

protected:
    void keyPressEvent(QKeyEvent* aEvent) override {
        // A key with Alt is a command for the window, never text: Alt+N typed an "n".
        const Qt::KeyboardModifiers modifiers = aEvent->modifiers();
        const bool command = (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier);
        // The header is one line: Enter there does what it does on every other step, the window's
        // default button. A break before the header left the stored header empty while the editor
        // still showed it.
        const bool enter = aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter;
        if ((command && !aEvent->text().isEmpty()) || (mOneLine && enter)) {
            aEvent->ignore();
            return;
        }
        QTextEdit::keyPressEvent(aEvent);
    }

    // The header's box holds two lines: one longer showed its last two once the caret had gone to its
    // end, its start out of sight. Left, it shows its start; the caret stays where it was.
    void focusOutEvent(QFocusEvent* aEvent) override {
        QTextEdit::focusOutEvent(aEvent);
        if (mOneLine)
            verticalScrollBar()->setValue(0);
    }

    // Pasted text is text; in the header, its line breaks become blanks, so that what the editor
    // shows is what is stored.
    void insertFromMimeData(const QMimeData* aSource) override {
        if (!mOneLine || !aSource->hasText()) {
            QTextEdit::insertFromMimeData(aSource);
            return;
        }
        static const QRegularExpression breaks(QStringLiteral("(\\r\\n|[\\r\\n\\v\\f\\x{2028}\\x{2029}])+"));
        insertPlainText(aSource->text().replace(breaks, QStringLiteral(" ")));
    }

private:
    const bool mOneLine;

    // The line start nearest to aValue (the document's y at the view's top); the two ends stay.
    void Snap(int aValue) {
        QScrollBar* bar = verticalScrollBar();
        if (aValue <= 0 || aValue >= bar->maximum())
            return;
        QAbstractTextDocumentLayout* layout = document()->documentLayout();
        const QTextBlock block = document()->findBlock(layout->hitTest(QPointF(1, aValue), Qt::FuzzyHit));
        // A caret in sight stays in sight: the view was just moved to show it.
        const QRect caret = cursorRect();
        const bool caretShown = caret.top() >= 0 && caret.bottom() <= viewport()->height();
        auto keepsCaret = [&](int aTop) {
            return caret.top() + aValue >= aTop && caret.bottom() + aValue <= aTop + viewport()->height();
        };
        int best = -1;
        // The lines of the block there and the first of the next one are the candidates.
        for (const QTextBlock& candidate : {block, block.next()}) {
            if (!candidate.isValid() || !candidate.layout())
                continue;
            const qreal top = layout->blockBoundingRect(candidate).top();
            const int lines = candidate == block ? candidate.layout()->lineCount() : 1;
            for (int i = 0; i < lines; ++i) {
                const int lineTop =
                    std::clamp(qRound(top + candidate.layout()->lineAt(i).y()), 0, bar->maximum());
                const bool better = best < 0 || (caretShown && keepsCaret(lineTop) && !keepsCaret(best)) ||
                                    ((!caretShown || keepsCaret(lineTop) == keepsCaret(best)) &&
                                     std::abs(lineTop - aValue) < std::abs(best - aValue));
                if (better)
                    best = lineTop;
            }
        }
        if (best < 0)
            return;
        if (best != aValue)
            bar->setValue(best);
    }
};

QTextEdit* MakeEditor(QWidget* aParent, const char* aName, const QRect& aGeometry, int aPixelSize,
                      bool aOneLine) {
    auto* editor = new TNotificationTemplateEdit(aParent, aOneLine);
    editor->setObjectName(QLatin1String(aName));
    editor->setGeometry(aGeometry);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setAcceptRichText(false);
    // Every change is written again in colour, which the undo stack cannot follow.
    editor->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(aPixelSize);
    editor->setFont(font);
    QPalette colours = editor->palette();
    colours.setColor(QPalette::Base, TNotificationTemplateText::kBackgroundColour);
    colours.setColor(QPalette::Text, TNotificationTemplateText::kPlainColour);
    editor->setPalette(colours);
    return editor;
}

// A notification balloon as the client shows one, for the editors to sit on.
QPixmap BalloonPicture() {
    QPixmap picture(364, 189);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath balloon;
    balloon.addRoundedRect(QRectF(1, 1, 362, 160), 6, 6);
    QPainterPath tail;
    tail.moveTo(300, 160);
    tail.lineTo(330, 187);
    tail.lineTo(330, 160);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    painter.setBrush(TNotificationTemplateText::kBackgroundColour);
    painter.drawPath(balloon.united(tail));
    // The caller's picture at the left.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x90, 0x90, 0x90));
    painter.drawEllipse(QRectF(24, 20, 44, 44));
    painter.setBrush(TNotificationTemplateText::kBackgroundColour);
    painter.drawEllipse(QRectF(37, 28, 18, 18));
    painter.drawPie(QRectF(30, 46, 32, 30), 0, 180 * 16);
    return picture;
}

} // namespace

TWizardStepClientNotificationFrame::TWizardStepClientNotificationFrame(
    QWidget* aParent, bool aSingleFrameWizard,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields)
    : TWizardStepFrame(aParent)
    , mDatasourceFields(aDatasourceFields) {
    SetSingleFrameWizard(aSingleFrameWizard);
    for (const auto& field : aDatasourceFields)
        mRecognitionFieldNames << field.FieldLabel;

    Label_SubHeader = new QLabel(this);
    Label_SubHeader->setObjectName(QStringLiteral("Label_SubHeader"));
    Label_SubHeader->setTextFormat(Qt::PlainText);
    Label_SubHeader->setWordWrap(true);
    Label_SubHeader->setGeometry(12, 40, 700, 20);
    Image_BalloonPreview = new QLabel(this);
    Image_BalloonPreview->setObjectName(QStringLiteral("Image_BalloonPreview"));
    Image_BalloonPreview->setGeometry(28, 64, 364, 189);
    Image_BalloonPreview->setPixmap(BalloonPicture());
    RichEdit_NotificationTemplateHeader =
        MakeEditor(this, "RichEdit_NotificationTemplateHeader", QRect(107, 71, 270, 40), 21, true);
    RichEdit_NotificationTemplate =
        MakeEditor(this, "RichEdit_NotificationTemplate", QRect(107, 112, 270, 85), 15, false);
    static_cast<TNotificationTemplateEdit*>(RichEdit_NotificationTemplate)->ScrollByWholeLines();
    Label_255CharacterLimitation = new QLabel(
        QStringLiteral("* Windows allows a maximum of 4 lines, and a maximum of 128 characters"), this);
    Label_255CharacterLimitation->setObjectName(QStringLiteral("Label_255CharacterLimitation"));
    Label_255CharacterLimitation->setTextFormat(Qt::PlainText);
    QFont small = Label_255CharacterLimitation->font();
    small.setPixelSize(9);
    Label_255CharacterLimitation->setFont(small);
    QPalette black = Label_255CharacterLimitation->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label_255CharacterLimitation->setPalette(black);
    Label_255CharacterLimitation->move(28, 64 + 189);
    Label_255CharacterLimitation->adjustSize();
    Button_AddField = new QPushButton(this);
    Button_AddField->setObjectName(QStringLiteral("Button_AddField"));
    Button_AddField->setGeometry(28, 64 + 189 + 26, 364, 25);
    PopupMenu_Field = new QMenu(this);
    PopupMenu_Field->setObjectName(QStringLiteral("PopupMenu_Field"));
    Label_FieldsTakenOut = new TFieldsTakenOutLabel(this, "Label_FieldsTakenOut");
    Label_FieldsTakenOut->setGeometry(28, Button_AddField->geometry().bottom() + 9, 700, 100);
    Label_FieldsTakenOut->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    mAddFieldMenu = new TButtonMenu(Button_AddField);
    connect(Button_AddField, &QPushButton::clicked, this, [this] { Button_AddFieldClick(); });
    connect(RichEdit_NotificationTemplateHeader, &QTextEdit::textChanged, this, [this] {
        Recolour(RichEdit_NotificationTemplateHeader, TNotificationTemplateText::kHeaderPointSize);
    });
    connect(RichEdit_NotificationTemplate, &QTextEdit::textChanged, this,
            [this] { Recolour(RichEdit_NotificationTemplate, TNotificationTemplateText::kBodyPointSize); });
}

TWizardStepClientNotificationFrame::~TWizardStepClientNotificationFrame() = default;

TNotificationTemplateText& TWizardStepClientNotificationFrame::Text() const {
    return *mText;
}

void TWizardStepClientNotificationFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    // The call fields show in the current language: what the editors hold is read in the old one first.
    std::optional<TVoxidra2014CommunicationNotificationTemplateRecord> shown;
    if (mText)
        shown = NotificationTemplate();
    mText = std::make_unique<TNotificationTemplateText>(
        mRecognitionFieldNames, [this](const QString& aText) { return Translate(aText); });
    mDefaultTemplate = TNotificationTemplateText::DefaultTemplate(
        mDatasourceFields, [this](const QString& aText) { return Translate(aText); });
    if (shown)
        SetNotificationTemplate(*shown);
    ShowPageHeader(Translate(QStringLiteral("Client call notification")));
    Label_SubHeader->setText(Translate(QStringLiteral(
        "Configure the information you want the client to show when a caller is recognized from this set")));
    Button_AddField->setText(Translate(QStringLiteral("Add field")));
    ShowFieldsTakenOut(Label_FieldsTakenOut->Labels());
}

void TWizardStepClientNotificationFrame::ShowFieldsTakenOut(const QStringList& aLabels) {
    Label_FieldsTakenOut->ShowTakenOut(
        Translate(QStringLiteral("Taken out of the notification because these recognition fields are gone")),
        aLabels);
}

void TWizardStepClientNotificationFrame::Initialize() {
    TWizardStepFrame::Initialize();
    SetNotificationTemplate(mDefaultTemplate);
}

void TWizardStepClientNotificationFrame::SetPageSubHeader(const QString& aText) {
    Label_SubHeader->setText(aText);
}

TVoxidra2014CommunicationNotificationTemplateRecord
TWizardStepClientNotificationFrame::NotificationTemplate() const {
    if (!mText)
        return {};
    TVoxidra2014CommunicationNotificationTemplateRecord result = ReadEditors();
    if (mWritten && result.Header == mWritten->mReadBack.Header && result.Body == mWritten->mReadBack.Body)
        return mWritten->mGiven;
    return result;
}

TVoxidra2014CommunicationNotificationTemplateRecord TWizardStepClientNotificationFrame::ReadEditors() const {
    TVoxidra2014CommunicationNotificationTemplateRecord result;
    result.Header = Text().Read(*RichEdit_NotificationTemplateHeader->document()).value(0);
    result.Body = Text().Read(*RichEdit_NotificationTemplate->document());
    return result;
}

void TWizardStepClientNotificationFrame::SetNotificationTemplate(
    const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate) {
    if (!mText)
        ApplyStaticLanguage();
    const QSignalBlocker quietHeader(RichEdit_NotificationTemplateHeader);
    const QSignalBlocker quietBody(RichEdit_NotificationTemplate);
    Text().Write(*RichEdit_NotificationTemplateHeader->document(), {aTemplate.Header},
                 TNotificationTemplateText::kHeaderPointSize);
    const bool empty = aTemplate.Header.isEmpty() && aTemplate.Body.isEmpty();
    Text().Write(*RichEdit_NotificationTemplate->document(), empty ? mDefaultTemplate.Body : aTemplate.Body,
                 TNotificationTemplateText::kBodyPointSize);
    // The caret was left after the last line, and the body opened scrolled to it with its first line
    // cut in half: both open at their first line.
    for (QTextEdit* editor : {RichEdit_NotificationTemplateHeader, RichEdit_NotificationTemplate}) {
        QTextCursor start = editor->textCursor();
        start.movePosition(QTextCursor::Start);
        editor->setTextCursor(start);
        editor->verticalScrollBar()->setValue(0);
    }
    MarkLimits();
    // An empty template shows the default body, which is what the user sees and keeps.
    mWritten.reset();
    if (!empty)
        mWritten = TWritten{aTemplate, ReadEditors()};
}

void TWizardStepClientNotificationFrame::showEvent(QShowEvent* aEvent) {
    TWizardStepFrame::showEvent(aEvent);
    // Laid out for the first time only now: the body is shown from its first line.
    if (!aEvent->spontaneous())
        RichEdit_NotificationTemplate->verticalScrollBar()->setValue(0);
}

void TWizardStepClientNotificationFrame::MarkLimits() {
    // The note under the balloon promises at most four lines of at most 128 characters; what the
    // client would not show is marked where it stands. The marks lie over the text and are no part of
    // it, so what is read back is the same.
    QTextCharFormat mark;
    mark.setBackground(kOverLimitColour);
    mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark.setUnderlineColor(Qt::red);
    for (QTextEdit* editor : {RichEdit_NotificationTemplateHeader, RichEdit_NotificationTemplate}) {
        QList<QTextEdit::ExtraSelection> marks;
        const bool body = editor == RichEdit_NotificationTemplate;
        int line = 0;
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next(), ++line) {
            const int from = body && line >= kMaxBodyLines ? 0 : kMaxLineLength;
            if (block.length() - 1 <= from)
                continue;
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + from);
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            marks.push_back({cursor, mark});
        }
        editor->setExtraSelections(marks);
    }
}

void TWizardStepClientNotificationFrame::Recolour(QTextEdit* aEditor, int aPointSize) {
    if (mRecolouring || !mText)
        return;
    mRecolouring = true;
    const QSignalBlocker quiet(aEditor);
    const int caret = aEditor->textCursor().position();
    const QStringList lines = Text().Read(*aEditor->document());
    Text().Write(*aEditor->document(), lines, aPointSize);
    QTextCursor cursor = aEditor->textCursor();
    cursor.setPosition(std::clamp(caret, 0, aEditor->document()->characterCount() - 1));
    aEditor->setTextCursor(cursor);
    mRecolouring = false;
    MarkLimits();
}

void TWizardStepClientNotificationFrame::BuildFieldMenu() {
    PopupMenu_Field->clear();
    const auto& calls = TNotificationTemplateText::CallFieldNames();
    const auto addCall = [&](size_t aIndex) {
        const QString name = calls[aIndex];
        PopupMenu_Field->addAction(Translate(name), this,
                                   [this, name] { InsertField(TNotificationTokenKind::eCallField, name); });
    };
    for (const size_t index : {0u, 4u, 6u, 7u})
        addCall(index);
    PopupMenu_Field->addSeparator();
    addCall(8);
    PopupMenu_Field->addSeparator();
    for (const QString& name : mRecognitionFieldNames)
        PopupMenu_Field->addAction(
            name, this, [this, name] { InsertField(TNotificationTokenKind::eRecognitionField, name); });
    // No accelerators: a "&" in a field name is a letter.
    for (QAction* action : PopupMenu_Field->actions())
        action->setText(action->text().replace(u'&', QStringLiteral("&&")));
}

void TWizardStepClientNotificationFrame::Button_AddFieldClick() {
    BuildFieldMenu();
    mAddFieldMenu->Popup(PopupMenu_Field);
}

void TWizardStepClientNotificationFrame::InsertField(TNotificationTokenKind aKind, const QString& aName) {
    const QString shown = aKind == TNotificationTokenKind::eCallField ? Translate(aName) : aName;
    QTextCursor cursor = RichEdit_NotificationTemplate->textCursor();
    cursor.removeSelectedText();
    // Put against a word, the field ran into it ("NameCaller number"): it goes in as a word of its own.
    const QTextDocument& document = *RichEdit_NotificationTemplate->document();
    const auto wordCharacter = [](QChar aCharacter) { return aCharacter.isLetterOrNumber(); };
    const bool before =
        cursor.positionInBlock() > 0 && wordCharacter(document.characterAt(cursor.position() - 1));
    const bool after = !cursor.atBlockEnd() && wordCharacter(document.characterAt(cursor.position()));
    const QTextCharFormat plain = TNotificationTemplateText::Format(
        TNotificationTokenKind::ePlain, QString(), TNotificationTemplateText::kBodyPointSize);
    {
        // One change: the recolouring runs once, on the whole insertion.
        const QSignalBlocker quiet(RichEdit_NotificationTemplate);
        cursor.beginEditBlock();
        if (before)
            cursor.insertText(QStringLiteral(" "), plain);
        cursor.insertText(shown, TNotificationTemplateText::Format(
                                     aKind, aName, TNotificationTemplateText::kBodyPointSize));
        if (after) {
            cursor.insertText(QStringLiteral(" "), plain);
            cursor.movePosition(QTextCursor::PreviousCharacter);
        }
        cursor.endEditBlock();
    }
    RichEdit_NotificationTemplate->setTextCursor(cursor);
    Recolour(RichEdit_NotificationTemplate, TNotificationTemplateText::kBodyPointSize);
}
