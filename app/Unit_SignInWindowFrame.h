#pragma once

#include "records/Unit_ConfigurationTypes.h"

#include <QColor>
#include <QMessageBox>
#include <QPoint>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;

// Shows a message box for the window; tests put a recorder here instead of the modal box.
using TMessageBoxHandler =
    std::function<void(QWidget* aParent, QMessageBox::Icon aIcon, const QString& aText)>;

// What the two branded sign-in windows (the password window and the partner's browser sign-in) share:
// a borderless window cut out of its background picture, the close image at the top right, the
// header, the state line and the settings button with its menu. The window is dragged by its surface,
// except inside the top-right 16 x 16 pixels, which belong to the close image.
class TSignInWindowFrame : public QWidget {
    Q_OBJECT
public:
    static const QColor kStateWhite; // normal state texts
    static const QColor kStateGold;  // busy and error state texts: gold FF D7 00 as RGB (Windows $00D7FF)

    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    void SetMessageBoxHandler(TMessageBoxHandler aHandler) { mMessageBoxHandler = std::move(aHandler); }

    // The state line: shortened with "..." to the line's width; a shortened text can be clicked to
    // read it whole.
    void ShowState(const QString& aText, const QColor& aColor);
    // The whole text of the state line, shortened or not.
    const QString& StateText() const { return mStateText; }
    const QColor& StateColor() const { return mStateColor; }
    bool StateShortened() const { return mStateShortened; }

    // aText shortened with "..." until it fits aWidth in aMetrics; unchanged when it fits already.
    static QString ShortenText(const QString& aText, const QFontMetrics& aMetrics, int aWidth,
                               bool* aShortened);

protected:
    TSignInWindowFrame(QSize aSize, QWidget* aParent);
    ~TSignInWindowFrame() override;

    // The parts every sign-in window has, at the window's own places.
    void CreateFrame(QPoint aHeader, QRect aState, QRect aSettings);
    // Fuchsia pixels of the background picture are see-through.
    void CutOutOf(const QPixmap& aBackground);
    void ApplyBrandFonts();
    void CenterOnScreen();

    QString DoTranslate(const QString& aText);
    void DoMessageBox(QMessageBox::Icon aIcon, const QString& aText);
    // The close image ends the program; posted, so the click finishes before the loop ends.
    virtual void CloseApplication();
    // A press there is the window's drag; by default everywhere but the close image's corner.
    virtual bool IsDragPoint(QPoint aPos) const;
    // A press there belongs to an input box (which then takes the focus) rather than to the window.
    virtual QWidget* InputBoxAt(QPoint) const { return nullptr; }
    // Enter anywhere in the window but on a button: the window's own action (signing in).
    virtual void EnterPressed() {}

    static QFont PixelFont(int aPixelSize, bool aBold = false);
    static void SetTextColor(QWidget* aWidget, const QColor& aColor);

    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    // The window manager's close (its title bar, Alt+F4) ends the program as the close image does;
    // a hidden sign-in window would leave a running program with no window at all.
    void closeEvent(QCloseEvent* aEvent) override;
    // Enter on a focused button presses it, as Space does; Enter in any other control of the window
    // is the window's own action. The boxes and the check box leave Enter to the window.
    void keyPressEvent(QKeyEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

    QLabel* Image_Close = nullptr;
    QLabel* Label_Header = nullptr;
    QLabel* Panel_SubHeader = nullptr;
    QPushButton* Button_Settings = nullptr;
    QMenu* PopupMenu_Settings = nullptr;

private:
    void ShowWholeState();

    TStringToStringEvent mTranslateEvent;
    TMessageBoxHandler mMessageBoxHandler;
    QString mStateText;
    QColor mStateColor = kStateWhite;
    bool mStateShortened = false;
    // The drag the window makes itself, by its header and background.
    bool mManualDrag = false;
    QPoint mDragOffset;
    bool mClosePressed = false;
};
