/*
 * Runs a browser sign-in whose code comes back through an OAuth relay, then exchanges that code at
 * the vendor. Connect and Cancel share one place on the page, and ShowWaiting shows one of them,
 * with the waiting label beside Cancel; StartWaiting enters that state and StopPolling leaves it,
 * and each code or failure from mRelaySignIn stops the polling before the subclass hears of it.
 * ExchangeCode holds mTokenRequest while the exchange runs, with Connect disabled; leaving the
 * page drops both the polling and the exchange.
 */
#include "Unit_WizardStepDataSourceSettingsRelaySignInFrame.h"

#include "Unit_VendorTokenRequest.h"

#include <QHideEvent>
#include <QLabel>
#include <QPushButton>

TWizardStepDataSourceSettingsRelaySignInFrame::TWizardStepDataSourceSettingsRelaySignInFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const QPoint& aButtons, const QPoint& aWaitingLabel, const QPoint& aState)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader)
    , mStatePoint(aState) {
    Button_Connect = new QPushButton(QStringLiteral("Connect"), this);
    Button_Connect->setObjectName(QStringLiteral("Button_Connect"));
    Button_Connect->setGeometry(aButtons.x(), aButtons.y(), 128, 25);
    // Same geometry as Connect: ShowWaiting shows one or the other, so they never overlap on
    // screen.
    Button_StopWaiting = new QPushButton(QStringLiteral("Cancel"), this);
    Button_StopWaiting->setObjectName(QStringLiteral("Button_StopWaiting"));
    Button_StopWaiting->setGeometry(aButtons.x(), aButtons.y(), 128, 25);
    Button_StopWaiting->hide();
    connect(Button_StopWaiting, &QPushButton::clicked, this, [this] { Button_StopWaitingClick(); });
    Label_WaitingForOAUTHVerification = new QLabel(QStringLiteral("Waiting for OAUTH verification"), this);
    Label_WaitingForOAUTHVerification->setObjectName(QStringLiteral("Label_WaitingForOAUTHVerification"));
    Label_WaitingForOAUTHVerification->move(aWaitingLabel);
    Label_WaitingForOAUTHVerification->setMinimumWidth(260);
    Label_WaitingForOAUTHVerification->hide();
    // Polling is stopped before the subclass is told, so a CodeReceived that starts an exchange or
    // a new sign-in finds the page no longer waiting.
    mRelaySignIn.SetOnCodeReceived([this](const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
        StopPolling();
        CodeReceived(aRecord.Code, aRecord);
    });
    mRelaySignIn.SetOnFailed([this](const QString& aError, const QString& aRefusal) {
        StopPolling();
        SignInFailed(aError, aRefusal);
    });
}

TWizardStepDataSourceSettingsRelaySignInFrame::~TWizardStepDataSourceSettingsRelaySignInFrame() = default;

void TWizardStepDataSourceSettingsRelaySignInFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Button_Connect->setText(Translate(QStringLiteral("Connect")));
    Button_StopWaiting->setText(Translate(QStringLiteral("Cancel")));
    Label_WaitingForOAUTHVerification->setText(Translate(QStringLiteral("Waiting for OAUTH verification")));
}

void TWizardStepDataSourceSettingsRelaySignInFrame::SecondTick() {
    TWizardStepDataSourceSettingsFrame::SecondTick();
    if (Label_WaitingForOAUTHVerification->isHidden())
        return;
    // The dots cycle 1, 2, 3, 4, 0: from 4, (4 + 1) % 5 gives 0 and the label shows no dots for
    // that second.
    mWaitingForResponseLabelDots = (mWaitingForResponseLabelDots + 1) % 5;
    Label_WaitingForOAUTHVerification->setText(Translate(QStringLiteral("Waiting for OAUTH verification")) +
                                               QString(mWaitingForResponseLabelDots, QLatin1Char('.')));
}

QString TWizardStepDataSourceSettingsRelaySignInFrame::NewSignInState() {
    StopPolling();
    mVendorError.clear();
    return mRelaySignIn.NewState();
}

void TWizardStepDataSourceSettingsRelaySignInFrame::StartWaiting(
    const QString& aAddress, const std::function<bool(const QString&)>& aOpener) {
    TOAuthRelaySignIn::TOpener opener = aOpener;
    if (!opener)
        opener = [this](const QString& aUrl) { return OpenInDefaultBrowser(aUrl); };
    // When the browser cannot be opened the waiting state is never shown, so Connect stays on the
    // page to try again.
    if (!mRelaySignIn.Open(aAddress, opener)) {
        ShowStateText(Translate(QStringLiteral("Unable to open the web browser")));
        return;
    }
    ShowWaiting(true);
}

void TWizardStepDataSourceSettingsRelaySignInFrame::StopPolling() {
    // Ends a poll that is waiting for the relay at once.
    mRelaySignIn.Stop();
    ShowWaiting(false);
}

void TWizardStepDataSourceSettingsRelaySignInFrame::ShowWaiting(bool aWaiting) {
    Button_Connect->setVisible(!aWaiting);
    Button_StopWaiting->setVisible(aWaiting);
    Label_WaitingForOAUTHVerification->setVisible(aWaiting);
}

void TWizardStepDataSourceSettingsRelaySignInFrame::hideEvent(QHideEvent* aEvent) {
    // Hiding by the window system (minimising) is not leaving the page. An exchange under way is
    // dropped too: its answer would move the wizard on from a page it has left.
    if (!aEvent->spontaneous()) {
        StopPolling();
        // Connect was disabled by ExchangeCode; it is enabled here because the answer callback
        // that would do so is dropped with the request.
        if (mTokenRequest) {
            mTokenRequest.reset();
            Button_Connect->setEnabled(true);
            SignInAbandoned();
        }
    }
    TWizardStepDataSourceSettingsFrame::hideEvent(aEvent);
}

void TWizardStepDataSourceSettingsRelaySignInFrame::customEvent(QEvent* aEvent) {
    // Receive takes the relay's own events; any other custom event goes on to the base.
    if (!mRelaySignIn.Receive(aEvent))
        TWizardStepDataSourceSettingsFrame::customEvent(aEvent);
}

void TWizardStepDataSourceSettingsRelaySignInFrame::SignInFailed(const QString& aError,
                                                                 const QString& aRefusal) {
    QString text = Translate(QStringLiteral("Unable to retrieve token"));
    if (!aError.isEmpty())
        text += QStringLiteral(". ") + TranslateWithHeader(aError);
    // The vendor's own words, as it sent them: not translated.
    if (!aRefusal.isEmpty())
        text += QStringLiteral(". ") + aRefusal;
    ShowStateText(text);
}

void TWizardStepDataSourceSettingsRelaySignInFrame::ExchangeCode(
    TVendorHttpRequest aRequest, std::function<void(const TVendorHttpResponse&)> aOnAnswer) {
    // Connect stays disabled until the answer comes or the page is left, so no second exchange
    // overlaps this one.
    Button_Connect->setEnabled(false);
    mVendorError.clear();
    mTokenRequest = std::make_unique<TVendorTokenRequest>(
        this, std::move(aRequest),
        [this, onAnswer = std::move(aOnAnswer)](const TVendorHttpResponse& aResponse) {
            // mTokenRequest is already empty when onAnswer runs, so Exchanging() is false inside
            // it; the request itself is freed when this callback returns.
            const std::unique_ptr<TVendorTokenRequest> finished = std::move(mTokenRequest);
            Button_Connect->setEnabled(true);
            // The program's own words are translated; a vendor's, which no row holds, stay as they came.
            mVendorError = Translate(VendorTokenFailureInWords(aResponse, NeededTokens()));
            onAnswer(aResponse);
        });
}

QString TWizardStepDataSourceSettingsRelaySignInFrame::UnableToConnectText() {
    return TWizardStepDataSourceSettingsFrame::UnableToConnectText(mVendorError);
}

void TWizardStepDataSourceSettingsRelaySignInFrame::ShowStateText(const QString& aText) {
    ShowStateAt(aText, false, mStatePoint);
}
