#pragma once

#include "Unit_AuthBrowserDialog.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;
class QWebEngineProfile;
class QWebEngineView;
class TChromiumOAuthClientPage;

// The modal window in which a vendor's OAuth sign-in runs inside the program: the address reached so
// far above an embedded browser. Navigations to the page's redirect are never loaded: they are
// handed to the page, which takes the authorisation code from them and usually closes the window.
// The browser keeps nothing on disk: cookies and cache end with the window.
class TChromiumOAuthClientForm : public QDialog, public IAuthBrowserDialog {
    Q_OBJECT
public:
    explicit TChromiumOAuthClientForm(QWidget* aOwner);
    ~TChromiumOAuthClientForm() override;

    QLineEdit* Edit_Url = nullptr;
    QWebEngineView* Chromium = nullptr;
    // The information line and its Close button, shown once a message is set.
    QLabel* Label1 = nullptr;
    QPushButton* Button_Close = nullptr;

    void SetCaption(const QString& aCaption) override;
    void SetMessage(const QString& aMessage) override;
    void SetRedirectTest(TOAuthRedirectTest aTest) override { mRedirectTest = std::move(aTest); }
    void SetOnAfterRedirect(TOAuthClientFormRedirectEvent aEvent) override {
        mAfterRedirectEvent = std::move(aEvent);
    }
    void ShowModalWithURL(const QString& aURL) override;

    // Shows aURL and raises OnAfterRedirect; true when the handler asked to close the window.
    bool AfterRedirect(const QString& aURL);

private:
    friend class TChromiumOAuthClientPage;
    void ChromiumAddressChange(const QUrl& aUrl);
    // The browser asks before it goes anywhere, in any frame; false refuses the navigation.
    bool ChromiumNavigationRequest(const QUrl& aUrl, bool aIsMainFrame);

    QString mLastURL;
    TOAuthRedirectTest mRedirectTest;
    TOAuthClientFormRedirectEvent mAfterRedirectEvent;
    QWebEngineProfile* mProfile = nullptr;
    TChromiumOAuthClientPage* mPage = nullptr;
};
