#pragma once

// A stand-in for the in-app browser window: it opens the authorisation address and then "reaches" a
// list of addresses in turn, as a user signing in at the vendor would, and reports each to the page the
// way the real window does. An address the page's redirect test claims is refused (never loaded), the
// one it is opened at too: then the vendor is never asked, nothing follows and the window stays empty
// until the user closes it. The list ends as the user closing the window, unless the page closed it
// first.

#include "Unit_AuthBrowserDialog.h"

#include "https/Unit_UrlEncoding.h"

#include <QStringList>

#include <functional>
#include <memory>

struct TFakeAuthBrowserScript {
    // The addresses the browser reaches after the authorisation address. "{STATE}" is replaced by the
    // state of the authorisation address, so a vendor's redirect can bring it back.
    QStringList mAddresses;
    // Called after each reported address (the page's state can be read there).
    std::function<void()> mAfterEach;

    // What the page showed.
    QString mCaption;
    QString mMessage;
    QString mOpenedUrl;
    QStringList mRefused;
    int mShown = 0;
    bool mClosedByPage = false;
};

class TFakeAuthBrowserDialog : public IAuthBrowserDialog {
public:
    explicit TFakeAuthBrowserDialog(TFakeAuthBrowserScript& aScript)
        : mScript(aScript) {}

    void SetCaption(const QString& aCaption) override { mScript.mCaption = aCaption; }
    void SetMessage(const QString& aMessage) override { mScript.mMessage = aMessage; }
    void SetRedirectTest(TOAuthRedirectTest aTest) override { mTest = std::move(aTest); }
    void SetOnAfterRedirect(TOAuthClientFormRedirectEvent aEvent) override { mEvent = std::move(aEvent); }
    void ShowModalWithURL(const QString& aURL) override {
        ++mScript.mShown;
        mScript.mOpenedUrl = aURL;
        mScript.mClosedByPage = false;
        if (mTest && mTest(aURL)) {
            mScript.mRefused << aURL;
            bool close = false;
            if (mEvent)
                mEvent(nullptr, aURL, close);
            mScript.mClosedByPage = close;
            return;
        }
        const QString state = QueryParameterValue(aURL, QStringLiteral("state"));
        for (QString address : mScript.mAddresses) {
            address.replace(QLatin1String("{STATE}"), state);
            if (mTest && mTest(address))
                mScript.mRefused << address;
            bool close = false;
            if (mEvent)
                mEvent(nullptr, address, close);
            if (mScript.mAfterEach)
                mScript.mAfterEach();
            if (close) {
                mScript.mClosedByPage = true;
                return;
            }
        }
    }

private:
    TFakeAuthBrowserScript& mScript;
    TOAuthRedirectTest mTest;
    TOAuthClientFormRedirectEvent mEvent;
};

// A factory of the stand-in, for the pages' services.
inline TAuthBrowserDialogFactory FakeAuthBrowserFactory(TFakeAuthBrowserScript& aScript) {
    return [&aScript](QWidget*, std::function<QString(const QString&)>) {
        return std::make_unique<TFakeAuthBrowserDialog>(aScript);
    };
}
