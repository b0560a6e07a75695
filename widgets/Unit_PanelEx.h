#pragma once

#include "Unit_KeyPressPanel.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>

// Draws one look of the panel into aBitmap, which comes sized to the panel. The handler may also
// replace aBitmap altogether (with a picture of another size); the panel then shows it at its own size.
using TPanelExPaintEvent =
    std::function<void(QObject* aSender, QPixmap& aBitmap, bool aSelected, bool aMouseOver)>;
using TPanelExMouseEvent = std::function<void(QObject* aSender, Qt::MouseButton aButton, QPoint aPos)>;

// A panel that tracks focus ("selected") and hover, and lets its owner draw each of its three looks
// once. The looks are kept until ResetBitmaps: a resize or a change of the owner's data does not
// redraw them.
class TPanelEx : public QWidget {
    Q_OBJECT
public:
    explicit TPanelEx(QWidget* aParent = nullptr);
    ~TPanelEx() override;

    bool Selected() const { return mSelected; }
    bool MouseOver() const { return mMouseOver; }

    void SetOnPaint(TPanelExPaintEvent aEvent);
    void SetOnMouseDown(TPanelExMouseEvent aEvent) { mMouseDownEvent = std::move(aEvent); }
    void SetOnMouseUp(TPanelExMouseEvent aEvent) { mMouseUpEvent = std::move(aEvent); }
    void SetOnKeyPress(TKeyPressEvent aEvent) { mKeyPressEvent = std::move(aEvent); }

    // Forgets the three cached looks; the next repaint asks OnPaint again.
    void ResetBitmaps();

    // The cached look, or null when it has not been drawn yet (for the owner's checks).
    const QPixmap* IdleBitmap() const { return mIdleBitmap.get(); }
    const QPixmap* MouseOverBitmap() const { return mMouseOverBitmap.get(); }
    const QPixmap* SelectedBitmap() const { return mSelectedBitmap.get(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;

    // The state handlers; a subclass that wants other tracking overrides them.
    void focusInEvent(QFocusEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;

    void DoPaint(QPixmap& aBitmap, bool aSelected, bool aMouseOver);
    void DoMouseDown(Qt::MouseButton aButton, QPoint aPos);
    void DoMouseUp(Qt::MouseButton aButton, QPoint aPos);
    // True when the owner consumed the key.
    bool DoKeyPress(QChar& aKey);

private:
    bool mMouseOver = false;
    bool mSelected = false;
    std::unique_ptr<QPixmap> mIdleBitmap;
    std::unique_ptr<QPixmap> mMouseOverBitmap;
    std::unique_ptr<QPixmap> mSelectedBitmap;
    TPanelExPaintEvent mPaintEvent;
    TPanelExMouseEvent mMouseDownEvent;
    TPanelExMouseEvent mMouseUpEvent;
    TKeyPressEvent mKeyPressEvent;
    bool mPressed = false;
};
