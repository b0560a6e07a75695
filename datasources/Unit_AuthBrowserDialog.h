#pragma once

#include "Unit_OAuthRedirect.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class QWidget;

// Raised for every address the sign-in window reaches; setting aDoCloseWebView closes the window.
using TOAuthClientFormRedirectEvent =
    std::function<void(QObject* aSender, const QString& aURL, bool& aDoCloseWebView)>;
// Whether an address is the end of the sign-in: the redirect that carries the authorisation code.
using TOAuthRedirectTest = std::function<bool(const QString& aURL)>;

// What a settings page needs of the in-app browser window in which a vendor's OAuth sign-in runs. The
// page tells the window which addresses end the sign-in: the window loads none of them but reports
// them, so the authorisation code they carry never leaves this computer. Only the whole window going
// there counts: a frame inside a page that points at such an address is refused and reported to no one. Every
// other address loads as usual and is reported too. The pages make it through the factory they are
// handed: tests hand one whose window plays a list of addresses.
class IAuthBrowserDialog {
public:
    virtual ~IAuthBrowserDialog() = default;

    virtual void SetCaption(const QString& aCaption) = 0;
    // An information line with a Close button under the browser; none while empty.
    virtual void SetMessage(const QString& aMessage) = 0;
    virtual void SetRedirectTest(TOAuthRedirectTest aTest) = 0;
    virtual void SetOnAfterRedirect(TOAuthClientFormRedirectEvent aEvent) = 0;
    // Shows the window at aURL and returns when it has closed: the page closed it, or the user did.
    virtual void ShowModalWithURL(const QString& aURL) = 0;
};

// aTranslate puts the program's own texts into the user's language (the window that says the browser
// cannot be loaded has some); unassigned, they stay in English.
using TAuthBrowserDialogFactory = std::function<std::unique_ptr<IAuthBrowserDialog>(
    QWidget* aOwner, std::function<QString(const QString&)> aTranslate)>;

// The embedded browser's window, or the one that says why the browser cannot be loaded.
std::unique_ptr<IAuthBrowserDialog>
CreateAuthBrowserDialog(QWidget* aOwner, std::function<QString(const QString&)> aTranslate = {});
