#include "Unit_ChromiumOAuthClientForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {
constexpr int kClientWidth = 635;
constexpr int kClientHeight = 547;
constexpr int kMessageBarHeight = 37;
} // namespace

// The browser's page, so that the window decides on every navigation before it is made: server
// redirects, links, scripts and forms alike, in any frame.
class TChromiumOAuthClientPage : public QWebEnginePage {
public:
    TChromiumOAuthClientPage(QWebEngineProfile* aProfile, TChromiumOAuthClientForm* aForm)
        : QWebEnginePage(aProfile, aForm)
        , mForm(aForm) {}

protected:
    bool acceptNavigationRequest(const QUrl& aUrl, NavigationType, bool aIsMainFrame) override {
        return mForm->ChromiumNavigationRequest(aUrl, aIsMainFrame);
    }

private:
    TChromiumOAuthClientForm* mForm;
};

TChromiumOAuthClientForm::TChromiumOAuthClientForm(QWidget* aOwner)
    : QDialog(aOwner) {
    setObjectName(QStringLiteral("ChromiumOAuthClientForm"));
    setWindowTitle(QStringLiteral("OAuthClientForm"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    resize(kClientWidth, kClientHeight);

    Edit_Url = new QLineEdit(QStringLiteral("about:blank"), this);
    Edit_Url->setObjectName(QStringLiteral("Edit_Url"));
    Edit_Url->setGeometry(8, 9, 619, 21);
    Edit_Url->setReadOnly(true);
    Edit_Url->setEnabled(false);

    // A profile without a storage name keeps everything in memory.
    mProfile = new QWebEngineProfile(this);
    mPage = new TChromiumOAuthClientPage(mProfile, this);
    Chromium = new QWebEngineView(this);
    Chromium->setObjectName(QStringLiteral("Chromium"));
    Chromium->setPage(mPage);
    Chromium->setGeometry(8, 36, 619, 503);
    connect(mPage, &QWebEnginePage::urlChanged, this,
            [this](const QUrl& aUrl) { ChromiumAddressChange(aUrl); });

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, kClientHeight + 10, 520, 17);
    Label1->hide();
    Button_Close = new QPushButton(QStringLiteral("Close"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    Button_Close->setGeometry(kClientWidth - 8 - 75, kClientHeight + 5, 75, 25);
    Button_Close->hide();
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
}

TChromiumOAuthClientForm::~TChromiumOAuthClientForm() {
    // The view goes before its page, and the page before the profile it was made with.
    delete Chromium;
    delete mPage;
    delete mProfile;
}

void TChromiumOAuthClientForm::SetCaption(const QString& aCaption) {
    setWindowTitle(aCaption);
}

void TChromiumOAuthClientForm::SetMessage(const QString& aMessage) {
    const bool shown = !aMessage.isEmpty();
    Label1->setText(aMessage);
    Label1->setVisible(shown);
    Button_Close->setVisible(shown);
    resize(kClientWidth, kClientHeight + (shown ? kMessageBarHeight : 0));
}

void TChromiumOAuthClientForm::ShowModalWithURL(const QString& aURL) {
    Edit_Url->setText(aURL);
    Chromium->load(QUrl(aURL));
    exec();
}

bool TChromiumOAuthClientForm::AfterRedirect(const QString& aURL) {
    Edit_Url->setText(aURL);
    bool close = false;
    if (mAfterRedirectEvent)
        mAfterRedirectEvent(this, aURL, close);
    return close;
}

void TChromiumOAuthClientForm::ChromiumAddressChange(const QUrl& aUrl) {
    mLastURL = aUrl.toString(QUrl::FullyEncoded);
    if (AfterRedirect(mLastURL))
        accept();
}

bool TChromiumOAuthClientForm::ChromiumNavigationRequest(const QUrl& aUrl, bool aIsMainFrame) {
    const QString url = aUrl.toString(QUrl::FullyEncoded);
    if (!mRedirectTest || !mRedirectTest(url))
        return true;
    // The vendor ends the sign-in by sending the whole window to the redirect. A frame inside a page
    // (an <iframe> pointing at the redirect address) is anyone's content and would sign the user in
    // with a code of its choosing: it is neither loaded nor reported.
    if (!aIsMainFrame)
        return false;
    // The redirect is the end of the sign-in: the page reads the code here, and the address is not
    // loaded, so the code goes to no server on the way.
    mLastURL = url;
    if (AfterRedirect(url))
        accept();
    return false;
}
