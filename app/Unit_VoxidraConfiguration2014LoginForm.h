#pragma once

#include "Unit_SignInWindowFrame.h"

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

// The branded, borderless window in which the user enters the cloud account's user name and password.
// It holds no sign-in logic: it raises OnSignIn and the menu events and lets the central object read
// and set its contents.
class TVoxidraConfiguration2014LoginForm : public TSignInWindowFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 372;
    static constexpr int kHeight = 313;
    static const QColor kSignInColor; // silver C0 C0 C0 (Windows $C0C0C0)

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

    // Shows the window and puts the focus where the user types next.
    void ShowEx();
    void LanguageChanged();

    // The pictures behind the two input boxes: a press anywhere on one (box, icon or placeholder)
    // belongs to its box.
    static constexpr QRect kEmailPanel{14, 92, 337, 46};
    static constexpr QRect kPasswordPanel{14, 150, 337, 46};

    // The window is dragged by its surface except on the input panels and inside the top-right 16 x 16
    // pixels, which belong to the close image.
    static bool IsDragArea(QPoint aPos, int aWidth = kWidth);
    // The object name of the background picture a brand product shows.
    static QString BackgroundNameForProduct(const QString& aProduct);
    // Starts decoding the pictures the window is built with (the brand's background among them) on a
    // thread of their own; the brand must be known.
    static void PrefetchPictures();
    // The characters a user name or password may hold: codes 32 up to 127.
    static QString FilterInput(const QString& aText);

protected:
    void DoSignIn();
    void DoCheckForUpdates();
    void DoClearSignInData();
    bool IsDragPoint(QPoint aPos) const override { return IsDragArea(aPos, width()); }
    QWidget* InputBoxAt(QPoint aPos) const override;

    void EnterPressed() override { SignInClick(); }

private:
    // Signs in, unless a box is empty: that is said in the state line and nothing is sent.
    void SignInClick();
    // The user typed after a message: the message no longer answers what is in the boxes.
    void UserEdited();
    void CreateComponents();
    void SelectBackground();
    void EditEmailChange();
    void EditPasswordChange();
    // Puts the filtered text back without raising the change handling again and warns once.
    bool FilterEdit(QLineEdit* aEdit, const QString& aWarningHeader);
    void UpdatePlaceholders();

    QLabel* mBackgrounds[7] = {};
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
    // Set when the password came from outside; cleared once the box is empty.
    bool mEyeLocked = false;
};
