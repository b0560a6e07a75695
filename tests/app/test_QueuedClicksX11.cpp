// The configuration window and the script wizard on a real X server, signed in to the fake cloud's
// demo tenant: what the user clicks or types while a call waits for a slow cloud.
#include "SignedInProgram.h"
#include "Unit_ScriptWizardPort.h"

#include "Unit_FakeCloudDemoTenant.h"

#include "EventLoopWait.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

// Last: Xlib's macros collide with the names above.
#include "X11Desktop.h"

namespace {

const QString kHubSpot = QStringLiteral("{D3E0D3E0-0001-4000-8000-000000000001}");
const QString kSheet = QStringLiteral("{D3E0D3E0-0002-4000-8000-000000000002}");

// What the user gives a button: a click, or a key while it has the focus.
enum class TInput { eClick, eEnter, eSpace };

void Give(Display* aDisplay, TInput aInput) {
    // Xlib's True and False are gone with its macros.
    if (aInput == TInput::eClick) {
        XTestFakeButtonEvent(aDisplay, 1, 1, 0);
        XTestFakeButtonEvent(aDisplay, 1, 0, 0);
    } else {
        const KeyCode code = XKeysymToKeycode(aDisplay, aInput == TInput::eEnter ? XK_Return : XK_space);
        XTestFakeKeyEvent(aDisplay, code, 1, 0);
        XTestFakeKeyEvent(aDisplay, code, 0, 0);
    }
    XSync(aDisplay, 0);
}

// The X server's time now, in its milliseconds: a property appended with nothing on a window of our
// own is announced with it.
Time ServerTime(Display* aDisplay, Window aWindow) {
    const Atom property = XInternAtom(aDisplay, "VOX_TEST_SERVER_TIME", 0);
    XChangeProperty(aDisplay, aWindow, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    do
        XWindowEvent(aDisplay, aWindow, PropertyChangeMask, &event);
    while (event.type != PropertyNotify);
    return event.xproperty.time;
}

// Waits until the X server's clock has moved on from now: input given afterwards carries a later stamp
// than anything noted until now. The server stamps in whole milliseconds, and input given within the
// millisecond in which the program noted the server's time counts as given before it.
void LetTheServerClockMoveOn(Display* aDisplay) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window window = XCreateWindow(aDisplay, DefaultRootWindow(aDisplay), 0, 0, 1, 1, 0, CopyFromParent,
                                        InputOnly, CopyFromParent, CWEventMask, &attributes);
    const Time start = ServerTime(aDisplay, window);
    while (ServerTime(aDisplay, window) == start) {
    }
    XDestroyWindow(aDisplay, window);
}

class QueuedClicksX11 : public SignedInProgramTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        // The real script wizard, whose Test button runs the test through the central object; a page on
        // HubSpot's site gets a signed address before it is tested.
        mEnvironment.mCreateScriptWizard = CreateScriptWizardForm;
        mSettings.mBrowserScriptHost = QStringLiteral("app.hubspot.example");
        InstallDemoTenant(mCloud);
        ASSERT_NO_FATAL_FAILURE(StartCloud());
        ASSERT_NO_FATAL_FAILURE(SignIn());
    }

    // A fresh demo tenant whose answers to changes, or to the other calls, wait for a gate.
    void InstallHoldingTenant(bool aChanges) {
        TFakeCloudDemoTenant tenant;
        mHeld = std::make_shared<TFakeCloudGate>();
        mArrived = std::make_shared<TFakeCloudGate>();
        (aChanges ? tenant.mChangeAnswersHeldBy : tenant.mCallAnswersHeldBy) = mHeld;
        (aChanges ? tenant.mChangeArrived : tenant.mCallArrived) = mArrived;
        InstallDemoTenant(mCloud, tenant);
    }

    size_t RequestsTo(const QByteArray& aPath, const QByteArray& aMethod) const {
        size_t found = 0;
        for (const auto& request : mCloud.Requests())
            found += request.mPath == aPath && request.mMethod == aMethod;
        return found;
    }

    // aInput on aButton, and the same input again from a connection of its own once the cloud has the
    // call (before the held answer goes out): with the server before the answer, queued for the
    // window, as a user's is. Returns once the call has returned and the window has handled what came
    // after the second input.
    void GiveTwice(QPushButton& aButton, TInput aInput, const QByteArray& aCallPath) {
        QWidget* window = aButton.window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        if (aInput != TInput::eClick) {
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            aButton.setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(aButton.hasFocus());
        }
        mCloud.ClearRequests();
        const QPoint at = aButton.mapToGlobal(aButton.rect().center());
        TX11Display display;
        ASSERT_TRUE(display);
        const TPointerSpy spy(*window);
        display.MovePointer(at);
        XSync(display.get(), 0);
        ASSERT_TRUE(WaitUntil([&] { return spy.mLastMove == at; }));
        std::atomic<bool> secondSent = false;
        std::thread second([&] {
            if (mArrived->WaitOpen(15000)) {
                const TX11Display other;
                if (other) {
                    // Later than anything the program noted before the call went out.
                    LetTheServerClockMoveOn(other.get());
                    Give(other.get(), aInput);
                    secondSent = true;
                }
            }
            mHeld->Open();
        });
        Give(display.get(), aInput);
        const bool answered = WaitUntil([&] {
            return secondSent &&
                   RequestsTo(aCallPath, "GET") + RequestsTo(aCallPath, "POST") +
                           RequestsTo(aCallPath, "PUT") >
                       0 &&
                   !QGuiApplication::overrideCursor();
        });
        second.join();
        ASSERT_TRUE(answered) << "the first input's call was sent and answered";
        // A move after the second input: once the window has it, the input before it has been handled.
        const QPoint after = at + QPoint(2, 1);
        display.MovePointer(after);
        XSync(display.get(), 0);
        ASSERT_TRUE(WaitUntil([&] { return spy.mLastMove == after; }));
        QCoreApplication::processEvents();
    }

    // Opens the script wizard on aScript of HubSpot CRM and runs aSteps on its Test button inside its
    // modal loop; the wizard is closed without a change afterwards.
    void OnTestButton(int aScript, const std::function<void(QPushButton&)>& aSteps) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* wizard = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!wizard) {
                ADD_FAILURE() << "no script wizard";
                return;
            }
            if (auto* test = wizard->findChild<QPushButton*>(QStringLiteral("Button_TestScript"));
                test && test->isVisible())
                aSteps(*test);
            else
                ADD_FAILURE() << "no Test button";
            ran = true;
            wizard->reject();
        });
        mCentral->ConfigurationFormOpenWizardFormScript(kHubSpot, aScript);
        EXPECT_TRUE(ran);
    }

    QPushButton* EnableButton() const {
        QWidget* window = mWindow.mView->Window();
        return window ? window->findChild<QPushButton*>(QStringLiteral("Button_ReplicatorEnable")) : nullptr;
    }

    std::shared_ptr<TFakeCloudGate> mHeld;
    std::shared_ptr<TFakeCloudGate> mArrived;
};

// What the user gave twice waited in the queue while a call held the window and reached the page as
// the call left it: a double click on Disable disabled and enabled again, one on Enable did the same
// once the scheduler check after it was slow, and Enter or Space pressed again on the Test button of
// the script wizard tested again, a server macro run twice. Each call drops what was given while it
// held the window.
TEST_F(QueuedClicksX11, InputGivenWhileACallHoldsTheWindowIsDropped) {
    QPushButton* enable = EnableButton();
    ASSERT_NE(enable, nullptr);
    // One change of the switch reached the cloud, and the integration is stored as it asked.
    const auto switchedOnce = [&](const QString& aId, bool aEnabled) {
        const auto changes = Changes();
        ASSERT_EQ(changes.size(), 1u) << "one change reached the cloud";
        EXPECT_EQ(changes[0].mMethod, QByteArray("PUT"));
        EXPECT_TRUE(changes[0].mBody.contains(R"("UpdateType":"Enabled")"));
        // A change of the switch that leaves out "Enabled" turns it off.
        EXPECT_EQ(changes[0].mBody.contains(R"("Enabled":true)"), aEnabled);
        EXPECT_EQ(enable->text(), aEnabled ? QStringLiteral("Disable") : QStringLiteral("Enable"));
        mCentral->ConfigurationFormLumedraReset();
        EXPECT_EQ(mCentral->GetReplicatorInfoRecord(aId).Enabled, aEnabled) << "as stored";
    };
    struct TCase {
        const char* mName;
        std::function<void()> mRun;
        std::function<void()> mCheck;
    };
    const TCase cases[] = {
        {"a second click on Disable while the change waits",
         [&] {
             InstallHoldingTenant(true);
             mWindow.mView->SelectReplicator(kSheet, -1);
             ASSERT_TRUE(enable->isVisible());
             ASSERT_EQ(enable->text(), QStringLiteral("Disable"));
             GiveTwice(*enable, TInput::eClick, "/api/integration");
         },
         [&] { switchedOnce(kSheet, false); }},
        {"a second click on Enable while the scheduler check after it waits",
         [&] {
             InstallHoldingTenant(false);
             mCentral->EnableIntegration(kHubSpot, false);
             mWindow.mView->SelectReplicator(kHubSpot, -1);
             ASSERT_EQ(enable->text(), QStringLiteral("Enable"));
             GiveTwice(*enable, TInput::eClick, "/api/checkscheduler");
         },
         [&] {
             switchedOnce(kHubSpot, true);
             EXPECT_EQ(RequestsTo("/api/checkscheduler", "GET"), 1u);
         }},
        {"Enter again on the focused Test button while a server macro runs",
         [&] {
             InstallHoldingTenant(false);
             TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
             command.ReplicatorId = kHubSpot;
             command.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts;
             command.Scripts = mCentral->GetReplicatorInfoRecord(kHubSpot).Scripts;
             TVoxidra2014CommunicationReplicatorScriptRecord macro;
             macro.Name = QStringLiteral("Log the call");
             macro.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeServerCSD;
             macro.CSDFileName = QStringLiteral("logcall.csd");
             macro.Enabled = true;
             command.Scripts.push_back(macro);
             ASSERT_TRUE(mCentral->UpdateReplicator(command, true));
             OnTestButton(1, [&](QPushButton& aTest) {
                 GiveTwice(aTest, TInput::eEnter, "/api/triggerscript");
                 auto* result = aTest.window()->findChild<QLabel*>(QStringLiteral("Label_TestScriptResult"));
                 ASSERT_NE(result, nullptr);
                 EXPECT_EQ(result->text(), QStringLiteral("Script executed successfully"));
             });
         },
         [&] { EXPECT_EQ(RequestsTo("/api/triggerscript", "POST"), 1u) << "the macro ran once"; }},
        {"Space again on the focused Test button while the page's address is signed",
         [&] {
             InstallHoldingTenant(false);
             mCentral->ConfigurationFormLumedraReset();
             mErrors.clear();
             OnTestButton(0, [&](QPushButton& aTest) {
                 GiveTwice(aTest, TInput::eSpace, "/api/AddHashToBrowserScriptUrl");
             });
         },
         [&] {
             EXPECT_EQ(RequestsTo("/api/AddHashToBrowserScriptUrl", "GET"), 1u) << "one test";
             // The page is opened once, by the program's stand-in that opens none.
             EXPECT_EQ(mErrors.size(), 1) << mErrors.join(u'\n').toStdString();
             mErrors.clear();
         }},
    };
    // Each row goes on from where the one before left the program, and is judged on its own.
    const auto fatalFailures = [] {
        const ::testing::TestResult* result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int fatal = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            fatal += result->GetTestPartResult(i).fatally_failed();
        return fatal;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        const int before = fatalFailures();
        c.mRun();
        if (fatalFailures() == before)
            c.mCheck();
    }
    EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
}

} // namespace
