// The configuration window on a 1280 x 1024 screen at 150 % (QT_SCALE_FACTOR=1.5, set for this test
// program), under a window manager (openbox), as a user with a scaled desktop meets it. The window
// used to open at its design size, 1341 x 900 screen pixels, with its left edge, status line and close
// button off the screen, and could not be made smaller.

#include "ConfigurationFormFixture.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "FreshUserFolders.h"
#include "QtPrinters.h"
#include "X11Desktop.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

using TForm = TVoxidraConfiguration2014ConfigurationForm;
constexpr TDateTime kNow = 46000.5;
const QRect kScreen(0, 0, 1280, 1024);

void Save(const QImage& aImage, const QString& aName) {
    aImage.save(QDir::current().filePath(aName));
}

class ScaledScreenX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb under an X server";
        if (!mWindowManager.Running())
            GTEST_SKIP() << "needs openbox (scripts/install-deps.sh installs it)";
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_EQ(screen->devicePixelRatio(), 1.5) << "the test program runs with QT_SCALE_FACTOR=1.5";
        ASSERT_EQ(screen->geometry(), QRect(0, 0, 853, 683))
            << "needs a 1280 x 1024 screen, as scripts/test.sh runs the suite in";
        ASSERT_TRUE(mHome.isValid());
        UseFreshUserFolders(mHome);

        mFake.List = {TFakeCentral::FurnishedIntegration(kNow),
                      TFakeCentral::Integration("B", "Helpdesk", false),
                      TFakeCentral::DefaultScripts({TFakeCentral::Script("CRM web page")})};
        mFake.InstalledVersion = QStringLiteral("5.3.0");
        mFake.CurrentVersion = QStringLiteral("5.3.0");
        mFake.ClientName = QStringLiteral("Voxidra Client");
        mForm = std::make_unique<TForm>(mFake, mFake, mService);
        mForm->SetClock({[] { return kNow; }, [] { return kNow; }, [] { return uint64_t{1000}; }});
        OpenSignedIn(*mForm);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mForm.get()));
        ASSERT_TRUE(mDisplay.WaitForFrameExtents(mForm->winId(), 60000)) << "the window is never framed";
    }

    template <typename T = QWidget>
    T* Find(const char* aName) {
        auto* widget = mForm->findChild<T*>(QString::fromLatin1(aName));
        EXPECT_NE(widget, nullptr) << aName;
        return widget;
    }

    // The window manager's frame, title bar and close button among it, lies on the screen.
    bool FrameOnScreen() const { return kScreen.contains(mDisplay.FrameGeometry(mForm->winId())); }

    TWindowManager mWindowManager;
    TX11Display mDisplay;
    QTemporaryDir mHome;
    TFakeCentral mFake;
    TFakeServiceControl mService;
    std::unique_ptr<TForm> mForm;
};

TEST_F(ScaledScreenX11, TheWindowOpensOnTheScreenAndTheUserCanMakeItSmaller) {
    const QRect available = mForm->screen()->availableGeometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return FrameOnScreen(); }, 5000))
        << "frame " << ::testing::PrintToString(mDisplay.FrameGeometry(mForm->winId())) << " on a "
        << ::testing::PrintToString(kScreen) << " screen";
    EXPECT_TRUE(available.contains(mForm->frameGeometry()));
    EXPECT_LT(mForm->width(), TForm::kWidth) << "853 pixels of room, less the frame";
    EXPECT_EQ(mForm->height(), TForm::kHeight) << "the height fits";
    // The menu gave up the few pixels missing: a page shows whole, without scrolling.
    auto* pages = Find<QScrollArea>("ScrollBox_Pages");
    EXPECT_EQ(Find("Panel_Menu")->width(), mForm->width() - TForm::kPageWidth);
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    EXPECT_EQ(pages->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(pages->verticalScrollBar()->maximum(), 0);
    QTest::qWait(200); // for the picture only: the last changes reach the screen
    Save(mDisplay.Grab(kScreen), QStringLiteral("scaled-150-opened.png"));

    // The window manager is told that the window may be resized, and down to where.
    const auto [smallest, largest] = mDisplay.SizeLimits(mForm->winId());
    EXPECT_EQ(smallest, QSize(TForm::kMinimumWidth, TForm::kMinimumHeight) * 1.5);
    EXPECT_EQ(largest, QSize(TForm::kWidth, TForm::kHeight) * 1.5);

    // A user drags it smaller than it may be: it stops at the smallest size.
    mDisplay.RequestSize(mForm->winId(), QSize(300, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mForm->size() == mForm->minimumSize(); }, 5000))
        << ::testing::PrintToString(mForm->size());
    EXPECT_EQ(mForm->size(), QSize(TForm::kMinimumWidth, TForm::kMinimumHeight));
    EXPECT_TRUE(FrameOnScreen());

    // The layout follows: the menu and the status line reach the lower edge, the header's right side
    // stays in the window and clear of the tab header, and the pages scroll.
    const int width = mForm->width();
    const int height = mForm->height();
    const int menu = TForm::kMinimumMenuWidth;
    EXPECT_EQ(Find("Panel_Menu")->geometry(), QRect(0, 0, menu, height));
    EXPECT_EQ(Find("mMenuGeneralInformation")->width(), menu);
    EXPECT_EQ(Find("MenuReplicator:A")->width(), menu);
    EXPECT_EQ(Find("Panel_ZOLTState")->geometry(),
              QRect(menu, height - TForm::kStatusLineHeight, width - menu, TForm::kStatusLineHeight));
    EXPECT_EQ(pages->geometry(), QRect(menu, TForm::kPageTop, width - menu,
                                       height - TForm::kPageTop - TForm::kStatusLineHeight));
    EXPECT_GT(pages->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(pages->verticalScrollBar()->maximum(), 0);
    auto* signOut = Find("mActionSignOut");
    EXPECT_EQ(signOut->geometry().right() + 1, TForm::kLinkRightEdge - (TForm::kWidth - width));
    for (const char* name : {"Label_SigninUserName", "Label_SigninEmail"})
        EXPECT_EQ(Find(name)->geometry().right(), signOut->geometry().right()) << name;
    EXPECT_LT(Find("Label_TabHeader")->geometry().right(), Find("Label_SigninUserName")->x());
    EXPECT_LE(Find("Image_User")->geometry().right(), width - 1);
    // The lower menu rows keep their distance from the lower edge and stay below "Add script".
    auto* client = Find("mActionOpenClient");
    EXPECT_TRUE(client->isVisible());
    EXPECT_EQ(client->y(), TForm::kLowestRowTop + 1 - (TForm::kHeight - height));
    EXPECT_LT(Find("mActionAddCallFieldScript")->geometry().bottom(), Find("mActionVisitWebsite")->y());

    // A long status text ends in "…" inside the line, and shows whole as its tool tip.
    mFake.LumedraState = eLumedraStateNotOk;
    const QString why = QStringLiteral("The connection was closed before the answer came from the server");
    mFake.Problem = TCallFailure{QStringLiteral(R"({"Message":")") + why + QStringLiteral(R"("})"),
                                 eHttpsWithCertCheckResponseStatusProtocolError, 500,
                                 QStringLiteral("Internal Server Error")};
    mForm->LumedraStateChanged();
    auto* state = Find<QLabel>("Label_LumedraState");
    auto* connect = Find<QPushButton>("Button_LumedraReset");
    EXPECT_GE(state->x(), 0);
    EXPECT_LT(state->geometry().right(), connect->x());
    EXPECT_LE(connect->geometry().right(), Find("Panel_ZOLTState")->width() - 1);
    EXPECT_TRUE(state->toolTip().endsWith(why)) << state->toolTip().toStdString();
    EXPECT_TRUE(state->text().endsWith(QChar(0x2026))) << state->text().toStdString();
    QTest::qWait(100);
    Save(mDisplay.Grab(kScreen), QStringLiteral("scaled-150-smallest.png"));
}

// At its smallest the pages are larger than the room they get: the keyboard still reaches every
// control of a page, each scrolled into view as it takes the focus.
TEST_F(ScaledScreenX11, AtItsSmallestTabBringsEachControlOfAPageIntoView) {
    mDisplay.RequestSize(mForm->winId(), QSize(300, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mForm->size() == mForm->minimumSize(); }, 5000));
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    mForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mForm.get()));
    QWidget* general = Find("mMenuGeneralInformation");
    general->setFocus(Qt::TabFocusReason);
    auto* pages = Find<QScrollArea>("ScrollBox_Pages");
    QStringList reached;
    for (int i = 0; i < 60; ++i) {
        QWidget* before = QApplication::focusWidget();
        mDisplay.PressKey(XK_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 5000))
            << "Tab went nowhere from " << before->objectName().toStdString();
        QWidget* focused = QApplication::focusWidget();
        if (focused == general)
            break;
        if (!pages->widget()->isAncestorOf(focused))
            continue;
        reached << focused->objectName();
        // Inside the room, or, larger than it, from its start on.
        const QRect shown(focused->mapTo(pages->viewport(), QPoint(0, 0)), focused->size());
        const QRect room = pages->viewport()->rect();
        auto inView = [](int aStart, int aLength, int aRoom) {
            return aStart >= 0 && (aStart + aLength <= aRoom || aStart < aRoom / 2);
        };
        EXPECT_TRUE(inView(shown.x(), shown.width(), room.width()) &&
                    inView(shown.y(), shown.height(), room.height()))
            << focused->objectName().toStdString() << " has the focus out of view at "
            << ::testing::PrintToString(shown);
        if (focused->objectName() == QLatin1String("BitBtn_ReplicatorDelete")) {
            QTest::qWait(200); // for the picture only
            Save(mDisplay.Grab(kScreen), QStringLiteral("scaled-150-smallest-focus-delete.png"));
        }
    }
    const QStringList expected = TFakeCentral::IntegrationPageTabOrder();
    for (const QString& name : expected)
        EXPECT_TRUE(reached.contains(name))
            << name.toStdString() << " never reached: " << reached.join(u' ').toStdString();
}

} // namespace
