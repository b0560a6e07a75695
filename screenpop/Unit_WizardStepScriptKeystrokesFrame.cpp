/*
 * Records the keystrokes a script types into its application and shows them as a row of boxes with
 * a blinking insertion cursor. The on-screen keyboard, the pause, call-field and recognition-field
 * menus, and characters typed into the list all go through InsertAtCursor into
 * mScriptRecord.KeyStrokes. Each change calls RepaintPressedKeys, which turns every keystroke into
 * a label (KeystrokeBoxText), lays the labels out (LayOutKeystrokeBoxes), draws them, stores the
 * layout in mLayout and puts the cursor back on it. Clicks, the arrow keys and the blink timer all
 * use that stored layout, so it must be rebuilt before the cursor is moved.
 */
#include "Unit_WizardStepScriptKeystrokesFrame.h"

#include "Unit_VirtualKeyboardFrame.h"
#include "Unit_VirtualKeyboardKey.h"

#include "Unit_ButtonMenu.h"

#include "cloudapi/Unit_CommunicationJson.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

const QColor kPageColor(Qt::white);
const QColor kCursorColor(0x00, 0x00, 0x80);
const QColor kBoxOuterTop(0x91, 0x91, 0x91);
const QColor kBoxOuterBottom(0x40, 0x40, 0x40);
const QColor kBoxInnerTop(0x3B, 0x3B, 0x3B);
const QColor kBoxInnerBottom(0x07, 0x07, 0x07);

// The first box's top-left corner on the image; lines after a wrap start again at kDrawLeft.
constexpr int kDrawLeft = 7;
constexpr int kDrawTop = 7;
// The horizontal step from one box to the next, on top of the label's width: 14 for the box itself
// plus a 5-pixel gap.
constexpr int kBoxGap = 19;

// The extra value a pause keystroke carries is the menu text itself, such as "250ms".
const char* const kPauseEntries[] = {"10ms", "50ms", "100ms", "250ms", "500ms", "1000ms"};

// The tick count of the saved file's name: milliseconds of the monotonic clock, 64 bits wide so that it
// never wraps.
qint64 TickCountMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

// Builds the label as "modifiers + key name", or the key name alone when there are no modifiers,
// then appends the extra value for the three extra keys. A recognition field is marked unknown
// when no field label matches it, ignoring case; with an empty aFields, every recognition field is
// unknown. Only call-field names go through aTranslate, and only for display: the stored token
// keeps the untranslated name.
TKeystrokeBoxText KeystrokeBoxText(const TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord& aKeystroke,
                                   const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                                   const std::function<QString(const QString&)>& aTranslate) {
    TKeystrokeBoxText box;
    const QString modifiers = ModifiersText(aKeystroke.Modifiers);
    box.mText = modifiers;
    if (!modifiers.isEmpty())
        box.mText += QStringLiteral(" + ");
    box.mText += VirtualKeyName(aKeystroke.VirtualKey);
    if (aKeystroke.VirtualKey == kKeystrokePause) {
        box.mText += u' ' + aKeystroke.ExtraValue;
    } else if (aKeystroke.VirtualKey == kKeystrokeRecognitionFieldText) {
        const QString label = FieldTokenContent(aKeystroke.ExtraValue);
        box.mText += u' ' + label;
        box.mUnknownField = std::none_of(aFields.begin(), aFields.end(), [&](const auto& aField) {
            return aField.FieldLabel.compare(label, Qt::CaseInsensitive) == 0;
        });
    } else if (aKeystroke.VirtualKey == kKeystrokeCallFieldText) {
        const QString name = FieldTokenContent(aKeystroke.ExtraValue);
        box.mText += u' ' + (aTranslate ? aTranslate(name) : name);
    }
    return box;
}

// Positions start with (4, 8), the cursor spot before any box, so there is always one more
// position than boxes. Example with widths 50 and 60 on an image 120 wide: the first box is (7, 7,
// 64, 22), its position is (73, 8), and left becomes 76. For the second box, 60 + 76 + 19 = 155 >
// 120, so it wraps to (7, 31, 74, 22), with its position at (83, 32).
TKeystrokeBoxLayout LayOutKeystrokeBoxes(const std::vector<int>& aLabelWidths, int aImageWidth) {
    TKeystrokeBoxLayout layout;
    layout.mPositions.emplace_back(4, 8);
    int left = kDrawLeft;
    int top = kDrawTop;
    for (const int width : aLabelWidths) {
        // A box that would overflow starts a new line; a box wider than the whole line stays where a
        // line begins rather than leaving empty lines above it.
        if (width + left + kBoxGap > aImageWidth && left > kDrawLeft) {
            left = kDrawLeft;
            top += kKeystrokeLineHeight;
        }
        layout.mBoxes.emplace_back(left, top, width + 14, 22);
        layout.mPositions.emplace_back(left + width + 16, top + 1);
        left += width + kBoxGap;
    }
    return layout;
}

// Picks the nearest position by x within the clicked row. A click above y 6 goes to the start. A
// click on a row with no positions, such as below the last line, goes to the last position.
// Example: positions (4, 8), (73, 8), (83, 32) and a click at (80, 40) give row (40 - 7) / 24 = 1.
// Only (83, 32) is on row 1, so the result is 2.
int KeystrokeCursorPositionAt(const std::vector<QPoint>& aPositions, const QPoint& aClick) {
    if (aPositions.empty())
        return -1;
    if (aClick.y() < 6)
        return 0;
    // One line height for the rows of the clicks and of the positions, the one the boxes are drawn with.
    const int row = (aClick.y() - kDrawTop) / kKeystrokeLineHeight;
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < aPositions.size(); ++i) {
        // Positions sit one pixel below their line's top, so y - 8 maps every line to its row
        // index: 8 gives 0 and 32 gives 1.
        if ((aPositions[i].y() - 8) / kKeystrokeLineHeight != row)
            continue;
        const int distance = std::abs(aPositions[i].x() - aClick.x());
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    // Falling back to the last position also covers clicks in the empty space after the last line.
    return best < 0 ? static_cast<int>(aPositions.size()) - 1 : best;
}

TWizardStepScriptKeystrokesFrame::TWizardStepScriptKeystrokesFrame(
    QWidget* aParent, const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aDatasourceFields)
    : TWizardStepScriptFrame(aParent, aDatasourceFields) {
    Label_SubHeader = new QLabel(this);
    Label_SubHeader->setObjectName(QStringLiteral("Label_SubHeader"));
    Label_SubHeader->move(28, 43);

    mVirtualKeyboardFrame = new TVirtualKeyboardFrame(this);
    mVirtualKeyboardFrame->setObjectName(QStringLiteral("VirtualKeyboardFrame"));
    mVirtualKeyboardFrame->setGeometry(12, 80, 732, 202);
    mVirtualKeyboardFrame->setFocusPolicy(Qt::NoFocus);
    // Commands from the on-screen keyboard carry the modifiers and the virtual key packed in one
    // number; KeyboardCommand unpacks them.
    mVirtualKeyboardFrame->SetOnKeyCommand(
        [this](QObject*, uint32_t aCommand) { KeyboardCommand(aCommand); });

    struct TExtraKey {
        const char* mName;
        const char* mCaption;
        int mLeft;
        int mWidth;
        uint32_t mVirtualKey;
    };
    const TExtraKey extraKeys[] = {
        {"Key_Pause", "Pause", 14, 30, kKeystrokePause},
        {"Key_CallField", "Call field", 46, 94, kKeystrokeCallFieldText},
        {"Key_RecognitionField", "Recognition field", 142, 94, kKeystrokeRecognitionFieldText}};
    for (const TExtraKey& extra : extraKeys) {
        // Without datasource fields the script belongs to no integration, so the recognition-field
        // key is not created, and ApplyStaticLanguage and ExtraKeyPressed never see it.
        if (extra.mVirtualKey == kKeystrokeRecognitionFieldText && mDatasourceFields.empty())
            continue;
        auto* key = new TVirtualKeyboardKey(this);
        key->setObjectName(QString::fromLatin1(extra.mName));
        key->setGeometry(extra.mLeft, 282, extra.mWidth, 30);
        key->SetSpecialKey(true);
        key->SetKeyCaption(QString::fromLatin1(extra.mCaption));
        key->SetVirtualKey(extra.mVirtualKey);
        key->SetOnKeyPressed([this](QObject* aSender) { ExtraKeyPressed(aSender); });
        key->setFocusPolicy(Qt::TabFocus);
        // ExtraKeyPressed finds this menu again as the key's direct TButtonMenu child, so each
        // extra key needs exactly this one.
        new TButtonMenu(key);
        mVirtualKeyboardExtraKeys.push_back(key);
    }

    GroupBox_PressedKeys = new QGroupBox(this);
    GroupBox_PressedKeys->setObjectName(QStringLiteral("GroupBox_PressedKeys"));
    GroupBox_PressedKeys->setGeometry(12, 348, 734, 125);
    Image_PressedKeys = new QLabel(GroupBox_PressedKeys);
    Image_PressedKeys->setObjectName(QStringLiteral("Image_PressedKeys"));
    Image_PressedKeys->setGeometry(2, 16, 730, 106);
    Image_PressedKeys->installEventFilter(this);
    Image_Cursor = new QWidget(GroupBox_PressedKeys);
    Image_Cursor->setObjectName(QStringLiteral("Image_Cursor"));
    Image_Cursor->resize(1, 20);
    Image_Cursor->setAutoFillBackground(true);
    Image_Cursor->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A one-pixel widget that holds the keyboard focus for the list of keystrokes. The event
    // filter turns its key presses into keystrokes, and the cursor is shown only while it has the
    // focus.
    Panel_ActionFocus = new QWidget(this);
    Panel_ActionFocus->setObjectName(QStringLiteral("Panel_ActionFocus"));
    Panel_ActionFocus->setGeometry(0, 0, 1, 1);
    Panel_ActionFocus->setFocusPolicy(Qt::StrongFocus);
    Panel_ActionFocus->installEventFilter(this);
    // Tab goes from the list to the keys on screen, then to the extra keys, and on to the window's
    // buttons.
    QWidget* previous = Panel_ActionFocus;
    for (TVirtualKeyboardKey* key : mVirtualKeyboardExtraKeys) {
        QWidget::setTabOrder(previous, key);
        previous = key;
    }
    mVirtualKeyboardFrame->SetTabOrderAfter(Panel_ActionFocus);

    Label_SaveScript = new QLabel(this);
    Label_SaveScript->setObjectName(QStringLiteral("Label_SaveScript"));
    Label_SaveScript->move(687, 479);
    QPalette linkColours = Label_SaveScript->palette();
    linkColours.setColor(QPalette::WindowText, linkColours.color(QPalette::Link));
    Label_SaveScript->setPalette(linkColours);
    Label_SaveScript->setCursor(Qt::PointingHandCursor);
    Label_SaveScript->installEventFilter(this);
    // mid(1) skips the program path, so only real arguments are checked for the save switch.
    Label_SaveScript->setVisible(SaveScriptSwitchGiven(QCoreApplication::arguments().mid(1)));

    PopupMenu_Sleep = new QMenu(this);
    PopupMenu_Sleep->setObjectName(QStringLiteral("PopupMenu_Sleep"));
    for (const char* entry : kPauseEntries) {
        const QString text = QString::fromLatin1(entry);
        PopupMenu_Sleep->addAction(text, this, [this, text] { InsertAtCursor(0, kKeystrokePause, text); });
    }
    PopupMenu_CallFields = new QMenu(this);
    PopupMenu_CallFields->setObjectName(QStringLiteral("PopupMenu_CallFields"));
    PopupMenu_RecognitionFields = new QMenu(this);
    PopupMenu_RecognitionFields->setObjectName(QStringLiteral("PopupMenu_RecognitionFields"));

    // The default opener hands the saved file to the desktop's file opener. Tests or callers can
    // replace it through SetOnOpenSavedScript.
    mOpenSavedScript = [](const QString& aPath) {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {aPath});
    };

    Timer_Cursor = new QTimer(this);
    // The cursor blinks by flipping mCursorOn every 500 ms; PaintCursor decides whether the cursor
    // is actually drawn.
    Timer_Cursor->setInterval(500);
    connect(Timer_Cursor, &QTimer::timeout, this, [this] { CursorTick(); });
    Timer_Cursor->start();
    // The image is drawn once now so the layout has its starting cursor position before any click
    // or key arrives.
    RepaintPressedKeys();
}

TWizardStepScriptKeystrokesFrame::~TWizardStepScriptKeystrokesFrame() {
    Timer_Cursor->stop();
}

bool TWizardStepScriptKeystrokesFrame::SaveScriptSwitchGiven(const QStringList& aArguments) {
    return std::any_of(aArguments.begin(), aArguments.end(), [](const QString& aArgument) {
        return aArgument.compare(QLatin1String("-SaveScript"), Qt::CaseInsensitive) == 0 ||
               aArgument.compare(QLatin1String("/SaveScript"), Qt::CaseInsensitive) == 0;
    });
}

void TWizardStepScriptKeystrokesFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetPageHeader(Translate(
        QStringLiteral("Configure which actions need to be performed after the application is activated")));
    Label_SubHeader->setText(
        Translate(QStringLiteral("Use the virtual keyboard below to specify the required actions")));
    Label_SubHeader->adjustSize();
    GroupBox_PressedKeys->setTitle(Translate(QStringLiteral("The actions you have configured so far")));
    Label_SaveScript->setText(Translate(QStringLiteral("Save script")));
    Label_SaveScript->adjustSize();
    // The Windows version records virtual key 42 for this key, which applications ignore there; here
    // the desktop would take the Print key for its screenshot, so a script with it is refused.
    mVirtualKeyboardFrame->SetKeyHint(
        42,
        Translate(QStringLiteral("The desktop takes Print Screen for its screenshot, so it cannot be typed "
                                 "into an application: a script with this key does not run")));
    for (TVirtualKeyboardKey* key : mVirtualKeyboardExtraKeys) {
        switch (key->VirtualKey()) {
        case kKeystrokePause:
            key->SetKeyCaption(Translate(QStringLiteral("Pause")));
            break;
        case kKeystrokeCallFieldText:
            key->SetKeyCaption(Translate(QStringLiteral("Call field")));
            break;
        // Only the recognition-field key reaches this branch, since the constructor creates just
        // the three extra keys.
        default:
            key->SetKeyCaption(Translate(QStringLiteral("Recognition field")));
            break;
        }
    }
}

void TWizardStepScriptKeystrokesFrame::Initialize() {
    TWizardStepScriptFrame::Initialize();
    // The menu is rebuilt on each Initialize because the number of call fields offered depends on
    // whether there are recognition fields; the last one is offered only for an integration.
    PopupMenu_CallFields->clear();
    for (int i = 0; i < OfferedScriptCallFieldCount(!mDatasourceFields.empty()); ++i) {
        const QString name = ScriptCallFieldName(i);
        QAction* action = PopupMenu_CallFields->addAction(Translate(name), this, [this, name] {
            // The token holds the untranslated name, so the script stays the same whatever
            // language the menu is shown in.
            InsertAtCursor(0, kKeystrokeCallFieldText, QStringLiteral("#(") + name + u')');
        });
        action->setData(i);
    }
    RepaintPressedKeys();
}

void TWizardStepScriptKeystrokesFrame::SetScriptRecord(
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    // The cursor index is kept and then clamped by RepaintPressedKeys, so a shorter record puts
    // the cursor at its end.
    mScriptRecord = aScriptRecord;
    RepaintPressedKeys();
}

void TWizardStepScriptKeystrokesFrame::ResizeContent() {
    // The group box keeps margins of 12 at both sides and 25 at the bottom below its fixed top of
    // 348. It is left alone while the page is too small to give it a positive size.
    const QSize groupSize(width() - 12 - 12, height() - 348 - 25);
    if (groupSize.width() > 0 && groupSize.height() > 0)
        GroupBox_PressedKeys->resize(groupSize);
    // These are the same insets as the constructor's 734×125 box around its 730×106 image.
    const QSize imageSize = GroupBox_PressedKeys->size() - QSize(4, 19);
    if (Image_PressedKeys->size() == imageSize)
        return;
    Image_PressedKeys->resize(imageSize);
    // A new width can wrap the boxes differently, so the cursor returns to the start rather than
    // pointing at a position that has moved.
    mCursorIndex = 0;
    RepaintPressedKeys();
}

void TWizardStepScriptKeystrokesFrame::ExtraKeyPressed(QObject* aSender) {
    auto* key = qobject_cast<TVirtualKeyboardKey*>(aSender);
    if (!key)
        return;
    // The key is un-pressed first so it does not stay drawn as clicked while its menu is open.
    key->SetClicked(false);
    TButtonMenu* menu = key->findChild<TButtonMenu*>(QString(), Qt::FindDirectChildrenOnly);
    switch (key->VirtualKey()) {
    case kKeystrokePause:
        menu->Popup(PopupMenu_Sleep);
        break;
    case kKeystrokeCallFieldText:
        menu->Popup(PopupMenu_CallFields);
        break;
    case kKeystrokeRecognitionFieldText:
        // The recognition menu is rebuilt on every press from the current datasource fields. Each
        // entry inserts "$(label)" with the label as the integration names it.
        PopupMenu_RecognitionFields->clear();
        for (const auto& field : mDatasourceFields) {
            const QString label = field.FieldLabel;
            PopupMenu_RecognitionFields->addAction(label, this, [this, label] {
                InsertAtCursor(0, kKeystrokeRecognitionFieldText, QStringLiteral("$(") + label + u')');
            });
        }
        menu->Popup(PopupMenu_RecognitionFields);
        break;
    default:
        break;
    }
}

void TWizardStepScriptKeystrokesFrame::InitializeFocus() {
    Panel_ActionFocus->setFocus(Qt::OtherFocusReason);
}

void TWizardStepScriptKeystrokesFrame::KeyboardCommand(uint32_t aCommand) {
    // Bits 8 and up carry the modifiers and the low 8 bits carry the virtual key. For example,
    // 0x241 gives modifiers 0x2 and key 0x41.
    InsertAtCursor(aCommand >> 8, aCommand & 0xFF, QString());
}

void TWizardStepScriptKeystrokesFrame::InsertAtCursor(uint32_t aModifiers, uint32_t aVirtualKey,
                                                      const QString& aExtraValue) {
    const int index = mCursorIndex;
    // InsertKeystroke repaints with the old cursor index; the following MoveCursor then puts the
    // cursor after the new keystroke, so repeated inserts keep their order.
    InsertKeystroke(aModifiers, aVirtualKey, index, aExtraValue);
    MoveCursor(index + 1);
    // The focus goes back to the list so typed characters and the arrow keys act on the keystrokes
    // again after a menu or key click.
    Panel_ActionFocus->setFocus();
}

void TWizardStepScriptKeystrokesFrame::InsertKeystroke(uint32_t aModifiers, uint32_t aVirtualKey, int aIndex,
                                                       const QString& aExtraValue) {
    auto& keystrokes = mScriptRecord.KeyStrokes;
    TVoxidra2014CommunicationReplicatorScriptKeystrokeRecord keystroke;
    keystroke.Modifiers = aModifiers;
    keystroke.VirtualKey = aVirtualKey;
    keystroke.ExtraValue = aExtraValue;
    // An index out of range inserts at the nearer end instead of failing: -1 inserts first, and
    // anything past the size appends.
    const auto index = std::clamp<qsizetype>(aIndex, 0, static_cast<qsizetype>(keystrokes.size()));
    keystrokes.insert(keystrokes.begin() + index, keystroke);
    RepaintPressedKeys();
}

void TWizardStepScriptKeystrokesFrame::DeleteKeystroke(int aIndex) {
    auto& keystrokes = mScriptRecord.KeyStrokes;
    // Out-of-range indexes are ignored, which makes Delete with the cursor after the last box do
    // nothing.
    if (aIndex < 0 || aIndex >= static_cast<int>(keystrokes.size()))
        return;
    keystrokes.erase(keystrokes.begin() + aIndex);
    RepaintPressedKeys();
}

void TWizardStepScriptKeystrokesFrame::RepaintPressedKeys() {
    const QSize size = Image_PressedKeys->size();
    // The image is at least 1×1, since a zero-sized image cannot be painted on while the label has
    // not been laid out yet.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(kPageColor);
    // Widths are measured with the same font the labels are drawn with, so each box fits its text.
    const QFontMetrics metrics(font());
    std::vector<TKeystrokeBoxText> texts;
    std::vector<int> widths;
    const auto translate = [this](const QString& aText) { return Translate(aText); };
    for (const auto& keystroke : mScriptRecord.KeyStrokes) {
        texts.push_back(KeystrokeBoxText(keystroke, mDatasourceFields, translate));
        widths.push_back(metrics.horizontalAdvance(texts.back().mText));
    }
    // The stored layout is what clicks, the arrow keys and MoveCursor work from, so it must match
    // what is drawn here.
    mLayout = LayOutKeystrokeBoxes(widths, size.width());

    QPainter canvas(&image);
    canvas.setFont(font());
    for (size_t i = 0; i < texts.size(); ++i) {
        const QRect& box = mLayout.mBoxes[i];
        const int labelWidth = widths[i];
        // The boxes are a darker outer gradient 20 high with a lighter inner one 18 high inset by
        // a pixel, then a rounded black border. Every size follows the label width: box width is
        // label + 14.
        DrawVerticalGradient(canvas, box.left() + 1, box.top() + 1, kBoxOuterBottom, kBoxOuterTop, 20,
                             labelWidth + 12);
        DrawVerticalGradient(canvas, box.left() + 2, box.top() + 2, kBoxInnerBottom, kBoxInnerTop, 18,
                             labelWidth + 10);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setPen(Qt::black);
        canvas.setBrush(Qt::NoBrush);
        // The half-pixel offset centres the antialiased one-pixel border on pixel rows instead of
        // smearing it over two.
        canvas.drawRoundedRect(QRectF(box.left() + 0.5, box.top() + 0.5, labelWidth + 13, 21), 2.5, 2.5);
        canvas.setRenderHint(QPainter::Antialiasing, false);
        // Red marks a recognition field the integration does not have.
        canvas.setPen(texts[i].mUnknownField ? QColor(Qt::red) : QColor(Qt::white));
        canvas.drawText(QRect(box.left() + 7, box.top() + 4, labelWidth + 2, 18),
                        Qt::AlignLeft | Qt::AlignTop, texts[i].mText);
    }
    canvas.end();
    Image_PressedKeys->setPixmap(QPixmap::fromImage(image));
    // The index is clamped to the new layout, and the cursor is placed on it.
    MoveCursor(mCursorIndex);
}

void TWizardStepScriptKeystrokesFrame::MoveCursor(int aIndex) {
    // The highest index equals the number of keystrokes, which is the position after the last box.
    const int last = static_cast<int>(mLayout.mPositions.size()) - 1;
    mCursorIndex = std::clamp(aIndex, 0, std::max(0, last));
    // mLayout is empty only before the first repaint, when there is no position to move to.
    if (last >= 0)
        Image_Cursor->move(Image_PressedKeys->pos() + mLayout.mPositions[mCursorIndex]);
    PaintCursor();
}

void TWizardStepScriptKeystrokesFrame::CursorTick() {
    mCursorOn = !mCursorOn;
    PaintCursor();
}

void TWizardStepScriptKeystrokesFrame::PaintCursor() {
    // When it is not shown, the cursor is painted in the page colour rather than hidden, so its
    // place never changes size or stacking.
    const bool show = mCursorOn && !mScriptRecord.KeyStrokes.empty() && Panel_ActionFocus->hasFocus();
    QPalette colours = Image_Cursor->palette();
    colours.setColor(QPalette::Window, show ? kCursorColor : kPageColor);
    Image_Cursor->setPalette(colours);
    // The cursor is raised so the image label, which is drawn over on each repaint, never covers
    // it.
    Image_Cursor->raise();
}

void TWizardStepScriptKeystrokesFrame::PressedKeysClick(const QPoint& aPoint) {
    const int position = KeystrokeCursorPositionAt(mLayout.mPositions, aPoint);
    // A click before any layout exists leaves the cursor as it is.
    if (position < 0)
        return;
    MoveCursor(position);
    Panel_ActionFocus->setFocus();
}

void TWizardStepScriptKeystrokesFrame::FormKeyUp(int aKey) {
    if (!Panel_ActionFocus->hasFocus())
        return;
    const int i = mCursorIndex;
    switch (aKey) {
    // Backspace moves left first and then deletes the keystroke now after the cursor, which is the
    // one that was before it. From cursor 3, the cursor goes to 2 and keystroke 2 is removed.
    case 8:
        if (i >= 1) {
            MoveCursor(i - 1);
            DeleteKeystroke(i - 1);
        }
        break;
    case 37:
        if (i >= 1)
            MoveCursor(i - 1);
        break;
    case 39:
        // The cursor can go right only as far as the position after the last box.
        if (i < static_cast<int>(mLayout.mPositions.size()) - 1)
            MoveCursor(i + 1);
        break;
    case 46:
        // Delete removes the keystroke after the cursor, and the cursor stays where it is.
        DeleteKeystroke(i);
        break;
    default:
        break;
    }
}

QString TWizardStepScriptKeystrokesFrame::SaveScript() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Voxidra/SavedScripts");
    // No file is written when the folder cannot be created; the empty result tells the caller.
    if (!QDir().mkpath(folder))
        return QString();
    const QString path =
        folder + QStringLiteral("/Script") + QString::number(TickCountMs()) + QStringLiteral(".txt");
    const QByteArray line = ReplicatorScriptToJsonText(mScriptRecord).toUtf8() + '\n';
    // The script's parameters may carry values of the integration: only the user may read the file,
    // whatever the umask, and a link planted in its place is not followed.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return QString();
    // The mode given to open applies only when the file is created. fchmod also narrows an
    // existing file that O_TRUNC reused.
    bool written = ::fchmod(descriptor, S_IRUSR | S_IWUSR) == 0;
    // write may write only part of the line, so the loop continues from where it stopped. A zero
    // or failed write ends it as a failure.
    for (qsizetype done = 0; written && done < line.size();) {
        const ssize_t count =
            ::write(descriptor, line.constData() + done, static_cast<size_t>(line.size() - done));
        if (count <= 0)
            written = false;
        else
            done += count;
    }
    // A failing close also counts as a failed save, even after every byte was written.
    written = ::close(descriptor) == 0 && written;
    if (!written)
        return QString();
    // The file is opened only after a complete write, and the opener's result does not change the
    // returned path.
    if (mOpenSavedScript)
        mOpenSavedScript(path);
    return path;
}

bool TWizardStepScriptKeystrokesFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == Panel_ActionFocus && aEvent->type() == QEvent::KeyPress) {
        // A typed character adds its key, as choosing it on the keyboard on screen does; letters
        // typed here were lost. Enter is a key of the script too: left to the window, it finished the
        // wizard in the middle of the keys. With Ctrl or Alt a key is a command for the window.
        const auto* key = static_cast<QKeyEvent*>(aEvent);
        const QString text = key->text();
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter becomes virtual key 13, with Shift kept. The event is consumed only when the
        // keyboard accepted it; otherwise it goes on to the base filter.
        if (!command && enter &&
            mVirtualKeyboardFrame->TypeVirtualKey(13, key->modifiers().testFlag(Qt::ShiftModifier)))
            return true;
        // Only one printable character the keyboard can map is taken; anything else, such as the
        // arrow keys, is left to the window.
        if (!command && text.size() == 1 && text[0].isPrint() &&
            mVirtualKeyboardFrame->TypeCharacter(text[0]))
            return true;
    }
    if (aEvent->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if (mouse->button() == Qt::LeftButton) {
            // The filter is installed on the image, so the mouse position is already in image
            // coordinates, as LayOutKeystrokeBoxes uses.
            if (aWatched == Image_PressedKeys)
                PressedKeysClick(mouse->position().toPoint());
            else if (aWatched == Label_SaveScript)
                SaveScript();
        }
    }
    // Mouse releases are not consumed, so the watched widgets still get them.
    return TWizardStepScriptFrame::eventFilter(aWatched, aEvent);
}
