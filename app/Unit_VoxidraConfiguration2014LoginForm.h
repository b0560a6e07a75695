#pragma once

#include "records/Unit_ConfigurationTypes.h"

#include <QColor>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProxyStyle;
class QPushButton;
class TPanelEx;

// Shows a message box for the window; tests put a recorder here instead of the modal box.
using TMessageBoxHandler =
    std::function<void(QWidget* aParent, QMessageBox::Icon aIcon, const QString& aText)>;

// The branded, borderless window in which the user enters the cloud account's user name and password.
// It holds no sign-in logic: it raises OnSignIn and the menu events and lets the central object read
// and set its contents.
class TVoxidraConfiguration2014LoginForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 372;
    static constexpr int kHeight = 313;
    static const QColor kSignInColor; // $C0C0C0
    static const QColor kStateWhite;  // normal state texts
    static const QColor kStateGold;   // busy and error state texts ($00D7FF)

    explicit TVoxidraConfiguration2014LoginForm(QWidget* aParent = nullptr);
    ~TVoxidraConfiguration2014LoginForm() override;

    QString Username() const;
    void SetUsername(const QString& aUsername);
    QString Password() const;
    // The eye stays hidden after this until the box has been emptied once: only a password typed in
    // this window may be shown in the clear, never a remembered one.
    void SetPassword(const QString& aPassword);
    bool RememberMe() const;
    void SetRememberMe(bool aRememberMe);

    void SetOnSignIn(TNotifyEvent aEvent) { mSignInEvent = std::move(aEvent); }
    void SetOnCheckForUpdates(TNotifyEvent aEvent) { mCheckForUpdatesEvent = std::move(aEvent); }
    void SetOnClearSignInData(TNotifyEvent aEvent) { mClearSignInDataEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    void SetMessageBoxHandler(TMessageBoxHandler aHandler) { mMessageBoxHandler = std::move(aHandler); }

    // Shows the window and puts the focus where the user types next.
    void ShowEx();
    // The state line: shortened with "..." to the line's width; a shortened text can be clicked to
    // read it whole.
    void ShowState(const QString& aText, const QColor& aColor);
    void LanguageChanged();

    // The whole text of the state line, shortened or not.
    const QString& StateText() const { return mStateText; }
    bool StateShortened() const { return mStateShortened; }

    // The pictures behind the two input boxes: a press anywhere on one (box, icon or placeholder)
    // belongs to its box.
    static constexpr QRect kEmailPanel{14, 92, 337, 46};
    static constexpr QRect kPasswordPanel{14, 150, 337, 46};

    // The window is dragged by its surface except on the input panels and inside the top-right 16 x 16
    // pixels, which belong to the close image.
    static bool IsDragArea(QPoint aPos, int aWidth = kWidth);
    // The object name of the background picture a brand product shows.
    static QString BackgroundNameForProduct(const QString& aProduct);
    // The characters a user name or password may hold: codes 32 up to 127.
    static QString FilterInput(const QString& aText);
    // aText shortened with "..." until it fits aWidth in aMetrics; unchanged when it fits already.
    static QString ShortenText(const QString& aText, const QFontMetrics& aMetrics, int aWidth,
                               bool* aShortened);

protected:
    void DoSignIn();
    void DoCheckForUpdates();
    void DoClearSignInData();
    QString DoTranslate(const QString& aText);
    void DoMessageBox(QMessageBox::Icon aIcon, const QString& aText);
    // The close image ends the program; posted, so the click finishes before the loop ends.
    virtual void CloseApplication();

    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    void CreateComponents();
    void ApplyFonts();
    void SelectBackground();
    void EditEmailChange();
    void EditPasswordChange();
    // Puts the filtered text back without raising the change handling again and warns once.
    bool FilterEdit(QLineEdit* aEdit, const QString& aWarningHeader);
    void UpdatePlaceholders();
    QLineEdit* InputBoxAt(QPoint aPos) const;
    void ShowWholeState();
    void CenterOnScreen();

    QLabel* mBackgrounds[7] = {};
    QLabel* Image_Close = nullptr;
    QLabel* Label_Header = nullptr;
    QLabel* Panel_SubHeader = nullptr;
    QPushButton* Button_Settings = nullptr;
    QMenu* PopupMenu_Settings = nullptr;
    QAction* MenuItem_ClearSignInData = nullptr;
    QAction* MenuItem_Split1 = nullptr;
    QAction* MenuItem_CheckForUpdates = nullptr;
    QLabel* Image_Email = nullptr;
    QLabel* Image_Password = nullptr;
    QLineEdit* Edit_Email = nullptr;
    QLabel* Panel_Email = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QLabel* Panel_Password = nullptr;
    TPanelEx* mPasswordEyePanel = nullptr;
    QCheckBox* CheckBox_RememberMe = nullptr;
    QPushButton* Button_SignIn = nullptr;
    QProxyStyle* mPasswordStyle = nullptr;

    TNotifyEvent mSignInEvent;
    TNotifyEvent mCheckForUpdatesEvent;
    TNotifyEvent mClearSignInDataEvent;
    TStringToStringEvent mTranslateEvent;
    TMessageBoxHandler mMessageBoxHandler;

    QString mStateText;
    bool mStateShortened = false;
    // Set when the password came from outside; cleared once the box is empty.
    bool mEyeLocked = false;
    // The drag the window makes itself, by its header and background.
    bool mManualDrag = false;
    QPoint mDragOffset;
    bool mClosePressed = false;
};
