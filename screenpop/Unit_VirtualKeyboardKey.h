#pragma once

#include "Unit_VirtualKeyboardSupport.h"

#include "records/Unit_ConfigurationTypes.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

// One key of the on-screen keyboard: a painted control with a cached picture per look (idle, hover,
// pressed), made on first paint and dropped whenever something it shows changes. A key that Tab
// reaches is pressed with Space or Enter, as a click does; a dotted frame shows that it has the focus.
class TVirtualKeyboardKey : public QWidget {
    Q_OBJECT
public:
    explicit TVirtualKeyboardKey(QWidget* aOwner = nullptr);

    bool Clicked() const { return mClicked; }
    void SetClicked(bool aClicked);
    const QString& KeyCaption() const { return mKeyCaption; }
    void SetKeyCaption(const QString& aCaption);
    void SetKeyCaption2(const QString& aCaption);
    void SetKeyType(TKeyTypeEnum aType);
    uint32_t Modifier() const { return mModifier; }
    void SetModifier(uint32_t aModifier);
    void SetSpecialKey(bool aSpecial);
    uint32_t VirtualKey() const { return mVirtualKey; }
    void SetVirtualKey(uint32_t aVirtualKey);

    void SetOnKeyPressed(TNotifyEvent aEvent) { mKeyPressedEvent = std::move(aEvent); }
    void SetOnPaintKey(TBitmapEvent aEvent);

    // What a mouse click does: flips Clicked, repaints and raises OnKeyPressed.
    void Click();
    // The picture of the look the key shows now, as painted.
    QImage CurrentLook();

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void keyReleaseEvent(QKeyEvent* aEvent) override;
    void focusInEvent(QFocusEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;

private:
    enum TLook { eLookIdle, eLookMouseOver, eLookMouseDown };
    void DropBitmaps();
    TLook CurrentLookKind() const;
    QPixmap MakeBitmap(TLook aLook);
    const QPixmap& Bitmap(TLook aLook);

    QString mKeyCaption;
    QString mKeyCaption2;
    TKeyTypeEnum mKeyType = eKeyTypeSingleText;
    uint32_t mModifier = 0;
    bool mSpecialKey = false;
    uint32_t mVirtualKey = 0;
    bool mClicked = false;
    bool mMouseOver = false;
    bool mMouseDown = false;
    // Space is held on the focused key: it looks pressed and clicks when let go, as a button does.
    bool mSpaceDown = false;
    std::optional<QPixmap> mIdleBitmap;
    std::optional<QPixmap> mMouseOverBitmap;
    std::optional<QPixmap> mMouseDownBitmap;
    TNotifyEvent mKeyPressedEvent;
    TBitmapEvent mPaintKeyEvent;
};
