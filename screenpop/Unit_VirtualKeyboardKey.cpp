/*
 * Paints and runs one on-screen key. Each of its three looks (idle, hover, pressed) is drawn once
 * by MakeBitmap into its own cached pixmap, and is drawn again only after a setter drops the cache
 * or the key's size changes. Mouse, Space and Enter events set the flags that CurrentLookKind
 * reads to pick the look. A finished press goes through Click, which hands the key to the
 * OnKeyPressed handler. Setters that change only state just ask for a repaint; setters that change
 * what is drawn call DropBitmaps. Icons are left to the OnPaintKey handler, which is called with
 * the pen already set to the look's text colour.
 */
#include "Unit_VirtualKeyboardKey.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// These are the gradient ends for the outer ring and the inner face of a key, a second inner face
// for special keys, and the hover variants of each; kShifted and kShiftedHover colour the second
// caption.
const QColor kOuterTop(0x91, 0x91, 0x91);
const QColor kOuterBottom(0x40, 0x40, 0x40);
const QColor kInnerTop(0x3B, 0x3B, 0x3B);
const QColor kInnerBottom(0x07, 0x07, 0x07);
const QColor kSpecialTop(0x3B, 0x6B, 0xAB);
const QColor kSpecialBottom(0x07, 0x37, 0x67);
const QColor kHoverOuterTop(0xE2, 0xE2, 0xE2);
const QColor kHoverInnerTop(0x8A, 0x8A, 0x8A);
const QColor kHoverBottom(0x50, 0x50, 0x50);
const QColor kShifted(0xAA, 0xAA, 0xAA);
const QColor kShiftedHover(0xCC, 0xCC, 0xCC);

// Builds a new QFont in the keys' family at aSize points on every call; nothing is cached.
QFont SizedFont(int aSize) {
    QFont font(KeyFontFamily());
    font.setPointSize(aSize);
    return font;
}

// The 1000 by 1000 box only pins the text's top left corner at aLeft, aTop. Saving and restoring
// the painter leaves the caller's font and pen as they were.
void DrawTextAt(QPainter& aCanvas, int aLeft, int aTop, const QString& aText, const QColor& aColor,
                int aSize) {
    aCanvas.save();
    aCanvas.setFont(SizedFont(aSize));
    aCanvas.setPen(aColor);
    aCanvas.drawText(QRect(aLeft, aTop, 1000, 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     aText);
    aCanvas.restore();
}

// Gives the advance width in pixels at aSize points, which MakeBitmap uses to right-align a single
// character or to centre a longer caption.
int TextWidth(const QString& aText, int aSize) {
    return QFontMetrics(SizedFont(aSize)).horizontalAdvance(aText);
}

} // namespace

TVirtualKeyboardKey::TVirtualKeyboardKey(QWidget* aOwner)
    : QWidget(aOwner) {
    // Mouse tracking and WA_Hover let enter and leave events arrive without a button held, so the
    // hover look can show.
    resize(30, 30);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

// Only the pressed state changes here, which is not part of any cached picture, so a repaint is
// enough; setting the value it already has does nothing.
void TVirtualKeyboardKey::SetClicked(bool aClicked) {
    if (mClicked == aClicked)
        return;
    mClicked = aClicked;
    update();
}

// This setter and the ones below return early on an unchanged value, so the cached pictures
// survive; a real change drops all three.
void TVirtualKeyboardKey::SetKeyCaption(const QString& aCaption) {
    if (mKeyCaption == aCaption)
        return;
    mKeyCaption = aCaption;
    DropBitmaps();
}

void TVirtualKeyboardKey::SetKeyCaption2(const QString& aCaption) {
    if (mKeyCaption2 == aCaption)
        return;
    mKeyCaption2 = aCaption;
    DropBitmaps();
}

void TVirtualKeyboardKey::SetKeyType(TKeyTypeEnum aType) {
    if (mKeyType == aType)
        return;
    mKeyType = aType;
    DropBitmaps();
}

void TVirtualKeyboardKey::SetModifier(uint32_t aModifier) {
    if (mModifier == aModifier)
        return;
    mModifier = aModifier;
    DropBitmaps();
}

void TVirtualKeyboardKey::SetSpecialKey(bool aSpecial) {
    if (mSpecialKey == aSpecial)
        return;
    mSpecialKey = aSpecial;
    DropBitmaps();
}

void TVirtualKeyboardKey::SetVirtualKey(uint32_t aVirtualKey) {
    if (mVirtualKey == aVirtualKey)
        return;
    mVirtualKey = aVirtualKey;
    DropBitmaps();
}

void TVirtualKeyboardKey::SetOnPaintKey(TBitmapEvent aEvent) {
    // Always drops the cache, because one std::function cannot be compared with another to tell
    // whether the handler changed.
    mPaintKeyEvent = std::move(aEvent);
    DropBitmaps();
}

void TVirtualKeyboardKey::Click() {
    // The state flips rather than being set, so a modifier key latches on one click and lets go on
    // the next. The handler runs last, so it already sees the new Clicked.
    mClicked = !mClicked;
    update();
    if (mKeyPressedEvent)
        mKeyPressedEvent(this);
}

QImage TVirtualKeyboardKey::CurrentLook() {
    // Goes through Bitmap, so the picture is built if it is not cached yet, even for a key never
    // painted.
    return Bitmap(CurrentLookKind()).toImage();
}

void TVirtualKeyboardKey::DropBitmaps() {
    // All three looks are dropped together, because every setter changes what all of them show.
    mIdleBitmap.reset();
    mMouseOverBitmap.reset();
    mMouseDownBitmap.reset();
    update();
}

TVirtualKeyboardKey::TLook TVirtualKeyboardKey::CurrentLookKind() const {
    // The pressed look wins over hover: a latched key, a held mouse button or a held Space all
    // show it, wherever the pointer is.
    if (mClicked || mMouseDown || mSpaceDown)
        return eLookMouseDown;
    return mMouseOver ? eLookMouseOver : eLookIdle;
}

const QPixmap& TVirtualKeyboardKey::Bitmap(TLook aLook) {
    // The reference returned points into this member, so it stays valid only until the next
    // DropBitmaps or until this slot is rebuilt.
    std::optional<QPixmap>& slot =
        aLook == eLookIdle ? mIdleBitmap : (aLook == eLookMouseOver ? mMouseOverBitmap : mMouseDownBitmap);
    // A resize changes what the picture must be as much as a caption does.
    if (!slot || slot->size() != size())
        slot = MakeBitmap(aLook);
    return *slot;
}

QPixmap TVirtualKeyboardKey::MakeBitmap(TLook aLook) {
    const int w = width();
    const int h = height();
    // Draws on a white RGB32 image: a two-layer gradient for idle and hover, plain white with
    // black text for pressed, then a rounded black outline and the captions mKeyType calls for.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    QColor textColor = Qt::white;
    QColor shiftedColor = kShifted;
    if (aLook == eLookIdle) {
        // For a 30 by 30 key, the outer gradient fills 28 by 28 from (1,1) and the inner one 26 by
        // 26 from (2,2), which leaves a one-pixel ring of the outer layer.
        DrawVerticalGradient(canvas, 1, 1, kOuterBottom, kOuterTop, h - 2, w - 2);
        DrawVerticalGradient(canvas, 2, 2, mSpecialKey ? kSpecialBottom : kInnerBottom,
                             mSpecialKey ? kSpecialTop : kInnerTop, h - 4, w - 4);
    } else if (aLook == eLookMouseOver) {
        DrawVerticalGradient(canvas, 1, 1, kHoverBottom, kHoverOuterTop, h - 2, w - 2);
        DrawVerticalGradient(canvas, 2, 2, kHoverBottom, kHoverInnerTop, h - 4, w - 4);
        shiftedColor = kShiftedHover;
    } else {
        textColor = Qt::black;
    }
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the one-pixel antialiased outline on pixel centres, so the line
    // stays sharp along the image edge.
    canvas.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2.5, 2.5);
    // Antialiasing is switched off again, so the lines the icon handler draws are not smoothed.
    canvas.setRenderHint(QPainter::Antialiasing, false);

    // One pixel below the outline, so that a tall sign ("`", "|") does not reach into it.
    const auto drawShifted = [&] {
        // A one-character second caption is drawn at 9 points, a longer one at 7.
        DrawTextAt(canvas, 4, 1, mKeyCaption2, shiftedColor, mKeyCaption2.size() == 1 ? 9 : 7);
    };
    const auto drawIcon = [&] {
        // The handler draws with this pen, so the icon takes the text colour of the look.
        canvas.setPen(textColor);
        if (mPaintKeyEvent)
            mPaintKeyEvent(this, canvas);
    };
    switch (mKeyType) {
    case eKeyTypeSingleText:
        // A width of w - 4 leaves two pixels on each side; the font shrinks until the caption fits
        // in it.
        DrawKeyTextCentered(canvas, size(), mKeyCaption, textColor,
                            KeyCaptionFittingFontSize(mKeyCaption, w - 4));
        break;
    case eKeyTypeSingleTextForceLeft:
        // The width is w - 6 because DrawKeyTextLeft already starts 4 pixels in.
        DrawKeyTextLeft(canvas, size(), mKeyCaption, textColor,
                        KeyCaptionFittingFontSize(mKeyCaption, w - 6));
        break;
    case eKeyTypeDoubleText:
        DrawTextAt(canvas, 3, 3, mKeyCaption, textColor, 7);
        DrawTextAt(canvas, 3, 15, mKeyCaption2, textColor, 7);
        break;
    case eKeyTypeTextShiftText:
        drawShifted();
        if (mKeyCaption.size() == 1) {
            // A single character is set 4 pixels from the right edge, below the second caption.
            // Example: w = 30 and a glyph 7 pixels wide give x = 19.
            DrawTextAt(canvas, w - 4 - TextWidth(mKeyCaption, 9), 13, mKeyCaption, textColor, 9);
        } else {
            // A longer caption is centred only when centring puts it 0 to 3 pixels from the left;
            // otherwise it starts at 4. Example: w = 60 and a 40-pixel caption give centred = 10,
            // so x = 4; w = 30 and a 26-pixel caption give x = 2.
            const int centred = (w - TextWidth(mKeyCaption, 7)) / 2;
            DrawTextAt(canvas, centred >= 0 && centred < 4 ? centred : 4, 15, mKeyCaption, textColor, 7);
        }
        break;
    case eKeyTypeSingleIcon:
        drawIcon();
        break;
    case eKeyTypeIconShiftText:
        drawShifted();
        drawIcon();
        break;
    }
    // The painter has to end before the image is turned into a pixmap.
    canvas.end();
    return QPixmap::fromImage(image);
}

void TVirtualKeyboardKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TLook look = CurrentLookKind();
    // Draws only the cached picture, which is built on first use or after a resize.
    painter.drawPixmap(0, 0, Bitmap(look));
    if (hasFocus()) {
        // In the colour of the key's text, inside the outline.
        painter.setPen(QPen(look == eLookMouseDown ? QColor(Qt::black) : QColor(Qt::white), 1, Qt::DotLine));
        // For a 30 by 30 key the dotted frame runs from (3,3) to (25,25), inside the two gradient
        // rings.
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void TVirtualKeyboardKey::keyPressEvent(QKeyEvent* aEvent) {
    const int key = aEvent->key();
    // Ignored events go up to the parent widget, so shortcuts with Control, Alt or Meta still work
    // while a key has the focus.
    if (aEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        aEvent->ignore();
        return;
    }
    if (key == Qt::Key_Space) {
        // Auto-repeats are skipped, so a held Space sets the pressed look once; the click itself
        // waits for the release.
        if (!aEvent->isAutoRepeat()) {
            mSpaceDown = true;
            update();
        }
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter clicks as soon as it is pressed, once for each physical press, since auto-repeats
        // are dropped.
        if (!aEvent->isAutoRepeat())
            Click();
        return;
    }
    // The arrows go to the keyboard, which moves the focus to the key beside.
    aEvent->ignore();
}

void TVirtualKeyboardKey::keyReleaseEvent(QKeyEvent* aEvent) {
    // Only a real Space release, after a Space press on this key, clicks; any other release goes
    // on to the parent.
    if (aEvent->key() != Qt::Key_Space || aEvent->isAutoRepeat() || !mSpaceDown) {
        aEvent->ignore();
        return;
    }
    mSpaceDown = false;
    update();
    Click();
}

void TVirtualKeyboardKey::focusInEvent(QFocusEvent* aEvent) {
    // Asks for a repaint so paintEvent draws the focus frame.
    update();
    QWidget::focusInEvent(aEvent);
}

void TVirtualKeyboardKey::focusOutEvent(QFocusEvent* aEvent) {
    // Space let go elsewhere presses nothing.
    mSpaceDown = false;
    update();
    QWidget::focusOutEvent(aEvent);
}

void TVirtualKeyboardKey::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() != Qt::LeftButton)
        return;
    // Only the look changes here; the click waits for the release.
    mMouseDown = true;
    update();
}

void TVirtualKeyboardKey::mouseReleaseEvent(QMouseEvent* aEvent) {
    // A release with no press on this key, such as a drag that began elsewhere, does nothing.
    if (aEvent->button() != Qt::LeftButton || !mMouseDown)
        return;
    mMouseDown = false;
    update();
    // Letting go outside the key cancels the press, as a button does.
    if (rect().contains(aEvent->position().toPoint()))
        Click();
}

void TVirtualKeyboardKey::enterEvent(QEnterEvent*) {
    // Hover only changes which cached picture is shown, so a repaint is enough.
    mMouseOver = true;
    update();
}

void TVirtualKeyboardKey::leaveEvent(QEvent*) {
    mMouseOver = false;
    update();
}
