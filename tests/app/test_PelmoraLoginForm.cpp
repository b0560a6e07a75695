/*
 * Drives the Pelmora login form against a fake OAuth relay, which the whole suite shares, and a
 * fake browser, which each test gets new. Connect launches the browser with a fresh state and
 * starts polling the relay's code path. The tests then deliver a code, a scripted answer, a
 * refusal or nothing. They check the sign-in count, the token, the state text and which button is
 * shown. Timing is observed by pumping the Qt event loop until a condition holds or a timeout
 * passes, so answers queued from the polling thread reach the form.
 */
#include "Unit_PelmoraLoginForm.h"

#include "FakeOAuthRelay.h"

#include "https/Unit_HttpsWithCertCheck.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"
#include "oauth/Unit_OAUTHPollingThread.h"
#include "oauth/Unit_OAuthEndpoints.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The condition is checked before the timer, so one that already holds returns true without
// processing any events. Otherwise events are processed for up to 20 ms per round, and false is
// returned only once more than aTimeoutMs has elapsed.
bool WaitUntil(const std::function<bool()>& aCondition, int aTimeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!aCondition()) {
        if (timer.elapsed() > aTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Longer than two of the polling thread's pauses between polls.
int PastThePause() {
    // Two pauses plus half a second: with a pause of 1000 ms this waits 2500 ms, long enough for a
    // thread that is still polling to ask the relay again.
    return 2 * TOAUTHPollingThread::kPauseMs + 500;
}

// Returns an empty string when the URL has no state parameter.
QString StateOf(const QString& aUrl) {
    return QUrlQuery(QUrl(aUrl)).queryItemValue(QStringLiteral("state"));
}

class PelmoraLoginFormTest : public ::testing::Test {
protected:
    // The relay is started once for the suite and lives until TearDownTestSuite deletes it, so
    // every per-test reset must go through sRelay.
    static void SetUpTestSuite() {
        sRelay = StartFakeOAuthRelay();
        ASSERT_NE(sRelay, nullptr);
    }
    static void TearDownTestSuite() {
        delete sRelay;
        sRelay = nullptr;
    }

    // Clearing the relay's requests and the script for kRelayPath keeps poll counts and scripted
    // answers from leaking between tests. LanguageChanged comes last so the form's texts pass
    // through the translator callback just installed.
    void SetUp() override {
        sRelay->Server().ClearRequests();
        sRelay->Server().SetScript(kRelayPath, {});
        mBrowser = std::make_unique<TFakeOAuthBrowser>(*sRelay);
        mForm = std::make_unique<TPelmoraLoginForm>(mBrowser->DefaultBrowser());
        mForm->SetOpenIdHost(QStringLiteral("openid.voxidra.example"));
        mForm->SetOnSignIn([this](QObject*) { ++mSignIns; });
        mForm->SetOnTranslate(
            [this](QObject*, const QString& aText) { return mTranslator.Translate(aText); });
        mForm->LanguageChanged();
    }

    QPushButton* Button(const char* aName) const {
        return mForm->findChild<QPushButton*>(QLatin1String(aName));
    }
    void Connect() { Button("Button_Connect")->click(); }
    // Counts only requests made since SetUp cleared them.
    size_t Polls() const { return sRelay->RequestsTo(kRelayPath).size(); }

    static constexpr const char* kRelayPath = "/api/oauth/getcodeClient";
    static TFakeOAuthServer* sRelay;
    TVoxidraConfiguration2014Translator mTranslator;
    std::unique_ptr<TFakeOAuthBrowser> mBrowser;
    std::unique_ptr<TPelmoraLoginForm> mForm;
    int mSignIns = 0;
};
TFakeOAuthServer* PelmoraLoginFormTest::sRelay = nullptr;

TEST_F(PelmoraLoginFormTest, TheWindowIsCutOutOfItsPictureWithItsPartsInPlace) {
    EXPECT_EQ(mForm->size(), QSize(372, 169));
    EXPECT_TRUE(mForm->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(mForm->mask().isEmpty()) << "the fuchsia corners are see-through";
    EXPECT_FALSE(mForm->mask().contains(QPoint(0, 0)));
    // Connect and Stop waiting share one rectangle because only one of them is shown at a time.
    const std::pair<const char*, QRect> parts[] = {
        {"Image_Background", QRect(0, 0, 372, 169)},    {"Image_Close", QRect(353, 0, 19, 19)},
        {"Panel_SubHeader", QRect(19, 53, 296, 17)},    {"Button_Connect", QRect(16, 96, 337, 55)},
        {"Button_StopWaiting", QRect(16, 96, 337, 55)}, {"Button_Settings", QRect(321, 51, 32, 25)},
    };
    for (const auto& [name, bounds] : parts) {
        const QWidget* part = mForm->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(part) << name;
        EXPECT_EQ(part->geometry(), bounds) << name;
    }
    EXPECT_EQ(mForm->findChild<QWidget*>(QStringLiteral("Label_Header"))->pos(), QPoint(16, 8));
    EXPECT_FALSE(Button("Button_StopWaiting")->isVisibleTo(mForm.get()));
    EXPECT_EQ(Button("Button_Connect")->text(), QStringLiteral("Connect"));
    EXPECT_EQ(mForm->StateText(), QStringLiteral("Enter your Tavrin Quibo Plus credentials"));
}

TEST_F(PelmoraLoginFormTest, ConnectOpensTheProvidersSignInForANewUnguessableState) {
    mBrowser->SetCode(QString());
    Connect();
    ASSERT_EQ(mBrowser->Launches().size(), 1u);
    const QString first = mBrowser->LastUrl();
    EXPECT_TRUE(
        first.startsWith(QStringLiteral("https://openid.voxidra.example/signin/api/openidtoken?state=")))
        << first.toStdString();
    // A state is "client2020" followed by exactly 30 digits or upper-case letters, and the form
    // waits for exactly that state.
    const QRegularExpression form(QStringLiteral("^client2020[0-9A-Z]{30}$"));
    EXPECT_TRUE(form.match(StateOf(first)).hasMatch()) << first.toStdString();
    EXPECT_EQ(mForm->WaitingForState(), StateOf(first));
    EXPECT_EQ(mForm->StateText(), QStringLiteral("Waiting for OneLogin verification"));
    EXPECT_TRUE(Button("Button_StopWaiting")->isVisibleTo(mForm.get()));

    // Stopping and connecting again must launch a second sign-in with a state different from the
    // first.
    Button("Button_StopWaiting")->click();
    Connect();
    ASSERT_EQ(mBrowser->Launches().size(), 2u);
    EXPECT_NE(StateOf(mBrowser->LastUrl()), StateOf(first));
    EXPECT_EQ(mForm->WaitingForState(), StateOf(mBrowser->LastUrl()));
}

TEST_F(PelmoraLoginFormTest, TheTokenArrivesAfterTheRelayHadNoneYetAndSignsInOnce) {
    mBrowser->SetCode(QString()); // the user is still signing in
    Connect();
    const QString state = mForm->WaitingForState();
    // Two polls guarantee the relay has answered at least once without a code before the token is
    // delivered.
    ASSERT_TRUE(WaitUntil([&] { return Polls() >= 2; }));
    sRelay->DeliverCode(state, QStringLiteral("tok"), QString(), QString());
    ASSERT_TRUE(WaitUntil([&] { return !mForm->Waiting(); }));
    EXPECT_EQ(mSignIns, 1);
    EXPECT_EQ(mForm->GetOpenIdToken(), QStringLiteral("tok"));
    EXPECT_FALSE(Button("Button_StopWaiting")->isVisibleTo(mForm.get()));
    // Nothing more arrives for that sign-in.
    QCoreApplication::processEvents();
    // One extra event-loop pass would surface a second sign-in if the same token were handled
    // twice.
    EXPECT_EQ(mSignIns, 1);
}

TEST_F(PelmoraLoginFormTest, ACodeThatCannotBeATokenSignsNoOneIn) {
    // The last case is 16 × 1024 + 1 = 16385 characters, one past the longest token, which the
    // lines after the loop show is accepted.
    const std::pair<const char*, QString> cases[] = {
        {"a line break", QStringLiteral("tok\r\nX-Injected: 1")},
        {"a NUL", QStringLiteral("tok") + QChar(0) + QStringLiteral("x")},
        {"an escape character", QStringLiteral("tok\x1b[31m")},
        {"over 16 KiB", QString(16 * 1024 + 1, QLatin1Char('t'))},
    };
    mBrowser->SetCode(QString());
    // Each pass connects anew, so the code goes to that pass's own state, and mSignIns is reset so
    // each case is counted alone.
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        mSignIns = 0;
        Connect();
        sRelay->DeliverCode(mForm->WaitingForState(), code, QString(), QString());
        ASSERT_TRUE(WaitUntil([&] { return !mForm->Waiting(); }));
        EXPECT_EQ(mSignIns, 0);
        EXPECT_TRUE(mForm->GetOpenIdToken().isEmpty());
        EXPECT_EQ(mForm->StateText(), QStringLiteral("Kan het token niet opvragen"));
        EXPECT_TRUE(Button("Button_Connect")->isEnabled());
    }
    // The longest a token may be signs in.
    Connect();
    sRelay->DeliverCode(mForm->WaitingForState(), QString(16 * 1024, QLatin1Char('t')), QString(), QString());
    ASSERT_TRUE(WaitUntil([&] { return !mForm->Waiting(); }));
    EXPECT_EQ(mSignIns, 1);
    EXPECT_EQ(mForm->GetOpenIdToken().size(), 16 * 1024);
}

TEST_F(PelmoraLoginFormTest, AFailedAnswerShowsWhyInGoldAndConnectWorksAgain) {
    struct Case {
        const char* mName;
        uint16_t mLanguage;
        QByteArray mBody;
        QString mText;
    };
    const Case cases[] = {
        {"no token", TVoxidraConfiguration2014Translator::kLanguageEnglish, "{}",
         QStringLiteral("Kan het token niet opvragen. OneLogin OAuth server returned empty token")},
        {"no token, in Dutch", TVoxidraConfiguration2014Translator::kLanguageDutch, R"({"Code":""})",
         QStringLiteral(
             "Kan het token niet opvragen. De OAuth-server van OneLogin gaf een leeg token terug")},
    };
    // With no code at the browser, the relay's scripted answer decides the outcome.
    mBrowser->SetCode(QString()); // the relay's scripted answer is all there is
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mTranslator.SetLanguageId(c.mLanguage);
        TFakeCloudAnswer answer;
        answer.mBody = c.mBody;
        // A one-answer script: the relay answers the form's poll with this body, which carries no
        // token in either case.
        sRelay->Server().SetScript(kRelayPath, {answer});
        mSignIns = 0;
        Connect();
        ASSERT_TRUE(WaitUntil([&] { return !mForm->Waiting(); }));
        EXPECT_EQ(mForm->StateText(), c.mText);
        // The reason is drawn in gold, RGB FF D7 00, on the sub-header panel.
        EXPECT_EQ(mForm->findChild<QWidget*>(QStringLiteral("Panel_SubHeader"))
                      ->palette()
                      .color(QPalette::WindowText),
                  QColor(0xFF, 0xD7, 0x00));
        EXPECT_EQ(mSignIns, 0) << "no token, no sign-in";
        EXPECT_FALSE(Button("Button_StopWaiting")->isVisibleTo(mForm.get()));
        EXPECT_TRUE(Button("Button_Connect")->isEnabled());
    }
}

// The provider refuses at its sign-in page: the relay has no code, only the provider's error redirect.
TEST_F(PelmoraLoginFormTest, ARefusalAtTheProvidersPageSaysWhy) {
    // The provider's error and its description are appended to the empty-token text after a full
    // stop.
    mBrowser->SetRefusal(QStringLiteral("access_denied"), QStringLiteral("End-User aborted interaction"));
    Connect();
    ASSERT_TRUE(WaitUntil([&] { return !mForm->Waiting(); }));
    EXPECT_EQ(mForm->StateText(),
              QStringLiteral("Kan het token niet opvragen. OneLogin OAuth server returned "
                             "empty token. access_denied: End-User aborted interaction"));
    EXPECT_EQ(mSignIns, 0);
    EXPECT_TRUE(mForm->GetOpenIdToken().isEmpty());
}

TEST_F(PelmoraLoginFormTest, StopWaitingStopsWithoutOpeningTheBrowserAgain) {
    mBrowser->SetCode(QString());
    Connect();
    const QString state = mForm->WaitingForState();
    // Waiting for a first poll makes sure the polling is under way before Stop waiting is pressed.
    ASSERT_TRUE(WaitUntil([&] { return Polls() >= 1; }));
    Button("Button_StopWaiting")->click();
    EXPECT_EQ(mBrowser->Launches().size(), 1u);
    EXPECT_FALSE(mForm->Waiting());
    EXPECT_FALSE(Button("Button_StopWaiting")->isVisibleTo(mForm.get()));
    EXPECT_EQ(mForm->StateText(), QStringLiteral("Enter your Tavrin Quibo Plus credentials"));
    // A token for the abandoned sign-in signs nobody in.
    sRelay->DeliverCode(state, QStringLiteral("late"), QString(), QString());
    const size_t polls = Polls();
    // A thread still polling would ask again after its pause: wait well past it.
    EXPECT_FALSE(WaitUntil([&] { return Polls() > polls; }, PastThePause())) << "the relay is still asked";
    EXPECT_EQ(mSignIns, 0);
    EXPECT_TRUE(mForm->GetOpenIdToken().isEmpty());
}

TEST_F(PelmoraLoginFormTest, WaitingEndsAtItsLimitAndABrowserThatDoesNotStartIsAFailure) {
    mBrowser->SetCode(QString());
    // A short wait limit ends the waiting with the failure text even though no code ever arrives.
    mForm->SetWaitLimit(50);
    Connect();
    ASSERT_TRUE(WaitUntil([&] { return !mForm->Waiting(); }));
    EXPECT_EQ(mForm->StateText(), QStringLiteral("Kan het token niet opvragen"));

    // When the browser fails to launch, no waiting starts at all and the same failure text is
    // shown at once.
    mBrowser->SetLaunchSucceeds(false);
    Connect();
    EXPECT_FALSE(mForm->Waiting());
    EXPECT_EQ(mForm->StateText(), QStringLiteral("Kan het token niet opvragen"));
}

TEST_F(PelmoraLoginFormTest, ClosingTheWindowWhileWaitingEndsThePolling) {
    mBrowser->SetCode(QString());
    Connect();
    ASSERT_TRUE(WaitUntil([&] { return Polls() >= 1; }));
    // Destroying the form while it polls must stop the polling; the poll count is taken after the
    // reset.
    mForm.reset();
    const size_t polls = Polls();
    EXPECT_FALSE(WaitUntil([&] { return Polls() > polls; }, PastThePause())) << "the relay is still asked";
}

} // namespace

// The keyboard as a user drives it: the window opened with no control focused, and Enter on the
// focused connect button did nothing.
TEST_F(PelmoraLoginFormTest, EnterAndSpaceActOnTheFocusedButtonAndTheKeyboardFollowsTheShownOne) {
    mBrowser->SetCode(QString());
    // The window must be active before the focus widget can be checked.
    mForm->ShowEx();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mForm.get()));
    EXPECT_EQ(QApplication::focusWidget(), Button("Button_Connect"));
    struct Step {
        Qt::Key mKey;
        const char* mFocused;
        size_t mLaunches;
        bool mWaiting;
    };
    // Each key goes to whichever button has the focus. The focus follows the button that is shown,
    // and launches grow only when Connect is pressed, which is why Space on Connect raises the
    // count to 2.
    const Step steps[] = {
        {Qt::Key_Return, "Button_StopWaiting", 1, true}, // Enter on Connect signs in
        {Qt::Key_Return, "Button_Connect", 1, false},    // Enter on Stop waiting stops
        {Qt::Key_Space, "Button_StopWaiting", 2, true},  // Space on Connect signs in again
        {Qt::Key_Space, "Button_Connect", 2, false},
    };
    for (const Step& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.mKey);
        QApplication::processEvents();
        EXPECT_EQ(mForm->focusWidget()->objectName(), QLatin1String(step.mFocused));
        EXPECT_EQ(mBrowser->Launches().size(), step.mLaunches) << step.mFocused;
        EXPECT_EQ(mForm->Waiting(), step.mWaiting) << step.mFocused;
    }
    // Enter where no button has the focus signs in too.
    mForm->setFocus();
    QTest::keyClick(mForm.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(mBrowser->Launches().size(), 3u);
    EXPECT_TRUE(mForm->Waiting());
}
