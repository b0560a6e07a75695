/*
 * A base page for a wizard: a white widget with a header label, page hooks that here do nothing or
 * report success, and raising operations that pass requests to handlers the owner sets, each with
 * a fixed answer when none is set. Resizes reach ResizeContent through FrameResize. Helpers build
 * keyboard-usable link panels, whose focus, hover and clicks a TLinkPanelTracker child keeps in
 * the panel's Tag, put the focus on the page's first input by walking the Tab chain, and hand out
 * request identifiers that never repeat across all frames.
 */
#include "Unit_WizardStepFrame.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// Bits a tracker adds to its panel's Tag: 1 while the panel has focus, 2 while the mouse is over
// the label; ShowState underlines while the Tag is above zero.
constexpr int kFocusBit = 1;
constexpr int kHoverBit = 2;

// Keeps a link panel's focus and hover bits and runs the label's click handler. It lives as a child of
// the panel, so it goes with it.
class TLinkPanelTracker : public QObject {
public:
    // Replaces the panel's key handler and filters both widgets: the panel for focus, the label
    // for hover and clicks.
    TLinkPanelTracker(TKeyPressPanel* aPanel, QLabel* aLabel, TNotifyEvent aOnClick)
        : QObject(aPanel)
        , mPanel(aPanel)
        , mLabel(aLabel)
        , mOnClick(std::move(aOnClick)) {
        aPanel->installEventFilter(this);
        aLabel->installEventFilter(this);
        aPanel->SetOnKeyPress([this](QObject*, QChar& aKey) {
            // Enter (13) and Space (32) click; clearing aKey tells the panel the key was consumed,
            // so it goes no further.
            if (aKey == QChar(13) || aKey == QChar(32)) {
                // The Windows version clicked the label by sending mouse messages to the panel; the
                // label's handler is called directly here, which is what those messages achieved.
                Click();
                aKey = QChar();
            }
        });
    }

    void Click() {
        if (mOnClick)
            mOnClick(mLabel);
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
        if (aWatched == mPanel) {
            if (aEvent->type() == QEvent::FocusIn) {
                // The bit is added only when missing, so a second FocusIn leaves the Tag as it is:
                // Tag 2 (hovered) becomes 3, and 3 stays 3.
                if ((mPanel->Tag() & kFocusBit) == 0)
                    mPanel->SetTag(mPanel->Tag() + kFocusBit);
                ShowState();
            } else if (aEvent->type() == QEvent::FocusOut) {
                if ((mPanel->Tag() & kFocusBit) != 0)
                    mPanel->SetTag(mPanel->Tag() - kFocusBit);
                ShowState();
            }
            return false;
        }
        if (aWatched == mLabel) {
            switch (aEvent->type()) {
            case QEvent::Enter:
                // Hover is read as Tag / 2: with Tag 1 (focused) 1 / 2 is 0 and Enter makes it 3;
                // Leave from 3 sees 1 and takes it back to 1.
                if (mPanel->Tag() / 2 == 0)
                    mPanel->SetTag(mPanel->Tag() + kHoverBit);
                ShowState();
                break;
            case QEvent::Leave:
                if (mPanel->Tag() / 2 == 1)
                    mPanel->SetTag(mPanel->Tag() - kHoverBit);
                ShowState();
                break;
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton) {
                    mPressed = true;
                    // The label never sees the press; remembering it lets a release outside the
                    // label end it without a click.
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease: {
                auto* mouse = static_cast<QMouseEvent*>(aEvent);
                if (mouse->button() == Qt::LeftButton && mPressed) {
                    mPressed = false;
                    if (mLabel->rect().contains(mouse->position().toPoint()))
                        Click();
                    // Consumed whether or not it clicks, and mPressed is cleared either way, so
                    // each press gives at most one click.
                    return true;
                }
                break;
            }
            default:
                break;
            }
        }
        return false;
    }

private:
    void ShowState() {
        QFont font = mPanel->font();
        // The label has no font of its own, so it follows the panel's underline.
        font.setUnderline(mPanel->Tag() > 0);
        mPanel->setFont(font);
        mPanel->update();
    }

    TKeyPressPanel* mPanel;
    QLabel* mLabel;
    TNotifyEvent mOnClick;
    bool mPressed = false;
};

// Shared by every frame; atomic, so callers on any thread each get a distinct value.
std::atomic<qint64> gLastAsyncRequestIdentifier{0};

} // namespace

TWizardStepFrame::TWizardStepFrame(QWidget* aParent)
    : QWidget(aParent) {
    // Autofill with a white Window colour paints the page white behind every child.
    resize(758, 498);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setFont(QFont(QStringLiteral("Segoe UI")));

    Label_Header = new QLabel(QStringLiteral("Page"), this);
    Label_Header->setObjectName(QStringLiteral("Label_Header"));
    Label_Header->setTextFormat(Qt::PlainText);
    QFont headerFont(QStringLiteral("Segoe UI"));
    headerFont.setPixelSize(16);
    Label_Header->setFont(headerFont);
    QPalette headerColours = Label_Header->palette();
    headerColours.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    Label_Header->setPalette(headerColours);
    // Sized to its text; ShowPageHeader sizes it again for each new text, and GetPageHeaderWidth
    // reports that width.
    Label_Header->move(12, 16);
    Label_Header->adjustSize();
}

TWizardStepFrame::~TWizardStepFrame() = default;

void TWizardStepFrame::ApplyStaticLanguage() {}

void TWizardStepFrame::ResizeContent() {}

void TWizardStepFrame::ShowPageHeader(const QString& aText) {
    Label_Header->setText(aText);
    Label_Header->adjustSize();
}

bool TWizardStepFrame::GetReadyToProceed() const {
    return true;
}

void TWizardStepFrame::SetPageHeader(const QString& aText) {
    ShowPageHeader(aText);
}

void TWizardStepFrame::SetPageSubHeader(const QString&) {}

void TWizardStepFrame::DatasourceRequestDataResponse(const QString&, const TJsonValue*) {}

void TWizardStepFrame::DatasourceRequestInfoResponse(const QString&, const TJsonValue*) {}

bool TWizardStepFrame::FinishConfiguration() {
    return true;
}

// The point-size font is set before ApplyStaticLanguage runs, so whatever it sets up already has
// that font.
void TWizardStepFrame::Initialize() {
    QFont frameFont(QStringLiteral("Segoe UI"));
    frameFont.setPointSize(9);
    setFont(frameFont);
    ApplyStaticLanguage();
}

void TWizardStepFrame::InitializeFocus() {
    FocusFirstInput();
}

namespace {

// Editable text fields, combo boxes and spin boxes count; read-only edits, buttons and link panels
// do not.
bool IsInput(QWidget* aWidget) {
    if (auto* edit = qobject_cast<QLineEdit*>(aWidget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<QTextEdit*>(aWidget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(aWidget))
        return !edit->isReadOnly();
    return qobject_cast<QComboBox*>(aWidget) || qobject_cast<QAbstractSpinBox*>(aWidget);
}

} // namespace

// The first focusable widget is kept as a fallback, so a page with only buttons or links still
// puts the focus on one of them.
void TWizardStepFrame::FocusFirstInput() {
    QWidget* first = nullptr;
    QWidget* firstInput = nullptr;
    // The focus chain is the order Tab goes through.
    int left = 10000; // the chain is a ring through the whole window; this bounds a broken one
    for (QWidget* widget = nextInFocusChain(); widget && widget != this && left > 0;
         widget = widget->nextInFocusChain(), --left) {
        // Skipped: widgets outside this frame, hidden or disabled ones, those Tab cannot reach,
        // and those that pass their focus to a proxy.
        if (!isAncestorOf(widget) || !widget->isVisibleTo(this) || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
            continue;
        if (!first)
            first = widget;
        if (IsInput(widget)) {
            firstInput = widget;
            break;
        }
    }
    // A link panel then a line edit in Tab order: the edit gets the focus; with no input at all
    // the link panel does.
    QWidget* target = firstInput ? firstInput : first;
    if (!target)
        return;
    // Not as Tab would: that selects an edit's whole text, and what the user types would replace it.
    target->setFocus(Qt::OtherFocusReason);
}

void TWizardStepFrame::SecondTick() {}

int TWizardStepFrame::GetPageHeaderWidth() const {
    return Label_Header->width();
}

void TWizardStepFrame::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    // Each resize runs the page's ResizeContent after the base class has handled it.
    FrameResize();
}

void TWizardStepFrame::FrameResize() {
    ResizeContent();
}

QString TWizardStepFrame::NewAsyncRequestIdentifier() {
    // Close to the millisecond tick count the identifiers always were, but never the same twice.
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    // now is read once; the loop retries only when another caller moved the value between the load
    // and the exchange, or the weak exchange failed spuriously, and then works from the value it
    // reloaded.
    qint64 last = gLastAsyncRequestIdentifier.load();
    qint64 next = 0;
    do {
        // With last 1000: a now of 1000 gives 1001, a now of 1500 gives 1500.
        next = std::max(last + 1, now);
    } while (!gLastAsyncRequestIdentifier.compare_exchange_weak(last, next));
    return QString::number(next);
}

TKeyPressPanel* TWizardStepFrame::CreateLinkPanel(QWidget* aParent, const QString& aCaption,
                                                  const QColor& aColor, const QColor& aFontColor,
                                                  const QPoint& aPosition, int aTag, TNotifyEvent aOnClick) {
    auto* panel = new TKeyPressPanel(aParent);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, aColor);
    colours.setColor(QPalette::WindowText, aFontColor);
    panel->setPalette(colours);
    if (aParent)
        panel->setFont(aParent->font());
    panel->setCursor(Qt::PointingHandCursor);
    // StrongFocus lets Tab and a click focus the panel, so Enter and Space can reach its key
    // handler.
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->move(aPosition);
    panel->SetTag(aTag);

    auto* label = new QLabel(aCaption, panel);
    label->setTextFormat(Qt::PlainText);
    // The click handler receives the label, which carries aTag as its Tag property.
    label->setProperty("Tag", aTag);
    // The panel is as large as its caption, whatever the caption becomes.
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label);

    new TLinkPanelTracker(panel, label, std::move(aOnClick));
    // Applies the fixed-size layout now, so the panel has its caption's size before it is first
    // shown.
    panel->adjustSize();
    panel->update();
    return panel;
}

// Adaptors with a sender argument for handler types; the sender is ignored and the frame's own
// operation answers.
uint16_t TWizardStepFrame::ForwardGetCurrentLanguageId(QObject*) {
    return GetCurrentLanguageId();
}

bool TWizardStepFrame::ForwardTestScript(
    QObject*, const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    return TestScript(aScript, aFields);
}

QString TWizardStepFrame::ForwardTranslate(QObject*, const QString& aText) {
    return Translate(aText);
}

// ---------------------------------------------------------------------------------------------------
// Raising operations.

void TWizardStepFrame::CommandNext(bool aFlag) {
    // Each raising operation calls the owner's handler with the frame as sender, and does nothing
    // without one.
    if (mCommandNextEvent)
        mCommandNextEvent(this, aFlag);
}

void TWizardStepFrame::DatasourceRequestData(
    const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, int32_t aCount) {
    if (mDatasourceRequestDataEvent)
        mDatasourceRequestDataEvent(this, aDatasourceIdentifier, aRequestIdentifier, aSettings, aCount);
}

void TWizardStepFrame::DatasourceRequestInfo(
    const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo) {
    if (mDatasourceRequestInfoEvent)
        mDatasourceRequestInfoEvent(this, aDatasourceIdentifier, aRequestIdentifier, aSettings, aInfo);
}

// Without a handler: no datasources, and the description, id and help file queries below give
// empty strings.
int32_t TWizardStepFrame::GetApplicationDatasourceCount() {
    return mGetApplicationDatasourceCountEvent ? mGetApplicationDatasourceCountEvent(this) : 0;
}

QString TWizardStepFrame::GetApplicationDatasourceDescription(const QString& aId) {
    return mGetApplicationDatasourceDescriptionEvent ? mGetApplicationDatasourceDescriptionEvent(this, aId)
                                                     : QString();
}

QString TWizardStepFrame::GetApplicationDatasourceId(int32_t aIndex) {
    return mGetApplicationDatasourceIdEvent ? mGetApplicationDatasourceIdEvent(this, aIndex) : QString();
}

QString TWizardStepFrame::GetApplicationDatasourceHelpPdf() {
    return mGetApplicationDatasourceHelpPdfEvent ? mGetApplicationDatasourceHelpPdfEvent(this) : QString();
}

uint16_t TWizardStepFrame::GetCurrentLanguageId() {
    // Without a handler the language id is 9.
    return mGetCurrentLanguageIdEvent ? mGetCurrentLanguageIdEvent(this) : uint16_t(9);
}

void TWizardStepFrame::ShowWizardForm(bool aFlag) {
    if (mShowWizardFormEvent)
        mShowWizardFormEvent(this, aFlag);
}

void TWizardStepFrame::StateChanged() {
    if (mStateChangedEvent)
        mStateChangedEvent(this);
}

void TWizardStepFrame::Log(const QString& aLine) {
    if (mLogEvent)
        mLogEvent(this, aLine);
}

bool TWizardStepFrame::TestScript(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                                  const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    // False when no handler is set, so an untested script never counts as passing.
    return mTestScriptEvent && mTestScriptEvent(this, aScript, aFields);
}

QString TWizardStepFrame::Translate(const QString& aText) {
    // Without a handler the text comes back untranslated.
    return mTranslateEvent ? mTranslateEvent(this, aText) : aText;
}
