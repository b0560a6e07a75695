// The configuration window on a real X server, signed in to the fake cloud's demo tenant: what the user
// clicks while a change waits for a slow cloud.
#include "SignedInProgram.h"

#include "Unit_FakeCloudDemoTenant.h"

#include "EventLoopWait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>

#include <atomic>
#include <thread>

// Last: Xlib's macros collide with the names above.
#include "X11Desktop.h"

namespace {

class QueuedClicksX11 : public SignedInProgramTest {};

// A double click on Disable while the cloud was slow disabled and then enabled again: the second click
// waited in the queue while the change held the window, and reached the same button, which by then read
// "Enable". The second click here is sent while the cloud holds the change's answer, from a connection
// of its own, and is with the server before the answer goes out: queued for the window, as a user's is.
TEST_F(QueuedClicksX11, AClickWhileAChangeWaitsForTheCloudIsDropped) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    const QString sheet = QStringLiteral("{D3E0D3E0-0002-4000-8000-000000000002}");
    TFakeCloudDemoTenant tenant;
    tenant.mChangeAnswersHeldBy = std::make_shared<TFakeCloudGate>();
    tenant.mChangeArrived = std::make_shared<TFakeCloudGate>();
    InstallDemoTenant(mCloud, tenant);
    ASSERT_NO_FATAL_FAILURE(StartCloud());
    ASSERT_NO_FATAL_FAILURE(SignIn());
    QWidget* window = mWindow.mView->Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    mWindow.mView->SelectReplicator(sheet, -1);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("Button_ReplicatorEnable"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    ASSERT_EQ(button->text(), QStringLiteral("Disable"));
    mCloud.ClearRequests();

    const QPoint at = button->mapToGlobal(button->rect().center());
    TX11Display display;
    ASSERT_TRUE(display);
    const TPointerSpy spy(*window);
    // The second click, once the cloud has the change; then the cloud answers.
    std::atomic<bool> secondSent = false;
    std::thread second([&] {
        if (tenant.mChangeArrived->WaitOpen(15000)) {
            const TX11Display other;
            if (other) {
                // Xlib's True and False are gone with its macros.
                XTestFakeButtonEvent(other.get(), 1, 1, 0);
                XTestFakeButtonEvent(other.get(), 1, 0, 0);
                XSync(other.get(), 0);
                secondSent = true;
            }
        }
        tenant.mChangeAnswersHeldBy->Open();
    });
    display.MovePointer(at);
    display.Button(true);
    display.Button(false);
    XSync(display.get(), 0);
    const bool answered =
        WaitUntil([&] { return secondSent && !Changes().empty() && !QGuiApplication::overrideCursor(); });
    second.join();
    ASSERT_TRUE(answered) << "the first click's change was sent and answered";
    // A move after the second click: once the window has it, the click before it has been handled.
    const QPoint after = at + QPoint(2, 1);
    display.MovePointer(after);
    XSync(display.get(), 0);
    ASSERT_TRUE(WaitUntil([&] { return spy.mLastMove == after; }));
    QCoreApplication::processEvents();

    const auto changes = Changes();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.size(), 1u) << "one change reached the cloud";
    EXPECT_EQ(changes[0].mMethod, QByteArray("PUT"));
    // A change of the switch that leaves out "Enabled" turns it off.
    EXPECT_TRUE(changes[0].mBody.contains(R"("UpdateType":"Enabled")")) << changes[0].mBody.toStdString();
    EXPECT_FALSE(changes[0].mBody.contains(R"("Enabled":true)")) << changes[0].mBody.toStdString();
    EXPECT_EQ(button->text(), QStringLiteral("Enable"));
    EXPECT_TRUE(mErrors.isEmpty()) << mErrors.join(u'\n').toStdString();
    // What the cloud holds, read again.
    mCentral->ConfigurationFormLumedraReset();
    bool listed = false;
    for (const auto& record : mWindow.mModel->Integrations())
        if (record.ReplicatorId == sheet) {
            listed = true;
            EXPECT_FALSE(record.Enabled) << "stored disabled";
        }
    EXPECT_TRUE(listed);
}

} // namespace
