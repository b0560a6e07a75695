#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A 20 x 20 button that draws itself: a square, its 16 x 16 picture and a frame that shows focus and
// hover. Focus sets bit 0 and hover bit 1 of its Tag; Enter and Space click it.
class TWizardIconButton : public QAbstractButton {
    Q_OBJECT
public:
    enum TKind {
        eDelete,    // "DELETE_16X16", on a white square
        eConfigure, // "CONFIGURE_16X16", on a white square
        eAdd,       // "ADD_16X16", on the step's own colour
    };
    TWizardIconButton(TKind aKind, QWidget* aParent);

    TKind Kind() const { return mKind; }
    int Tag() const { return mTag; }
    // The focus back on the button once the window it opened has closed, so that Tab goes on from
    // here; until the focus leaves it, Enter is the step's (Next) and opens that window no more.
    void TakeFocusBack();

    // The wizard's own small pictures by resource name ("DELETE_16X16", "CONFIGURE_16X16",
    // "ADD_16X16", "SCRIPT_OK_32X32", "SCRIPT_PROBLEM_32X32"); an unknown name gives a grey square.
    static QPixmap Picture(const QString& aName);

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void focusInEvent(QFocusEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;

private:
    void SetBit(int aBit, bool aOn);

    TKind mKind;
    int mTag = 0;
    bool mEnterGoesOn = false;
};
