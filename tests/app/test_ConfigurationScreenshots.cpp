/*
 * Takes pictures of the configuration form over a fake model and service control, saves each as a
 * PNG in the current directory, and checks sample pixels of the menu column to tell which entry is
 * highlighted. The fixture fills the fake with a furnished integration, a second integration "B"
 * and the default scripts. It then fixes the form's clock, signs in and waits until the window is
 * on screen. Each test picks a page through the form's own calls before Shoot grabs it. The later
 * tests also walk the Tab order, check that every focused control looks different from its
 * unfocused self, and press keys that must reach the model.
 */
#include "ConfigurationFormFixture.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using TForm = TVoxidraConfiguration2014ConfigurationForm;
// One fixed value serves as both the UTC and the local time, and it also goes into the furnished
// integration, so the pictures do not change from run to run.
constexpr TDateTime kNow = 46000.5;

// Shots of the three pages on a real display, saved beside the test for a person to look at.
class ConfigurationScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        // The script at index 0 carries four keystrokes, so its page has settings text; the
        // long-summary test requires that text to be non-empty.
        const auto alpha = TFakeCentral::FurnishedIntegration(kNow);
        auto keys = TFakeCentral::Script("Notepad keys");
        keys.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeServerCSD;
        keys.KeyStrokes.resize(4);
        mFake.List = {alpha, TFakeCentral::Integration("B", "Helpdesk", false),
                      TFakeCentral::DefaultScripts({keys, TFakeCentral::Script("CRM web page")})};
        mFake.InstalledVersion = QStringLiteral("5.3.0");
        mFake.CurrentVersion = QStringLiteral("5.3.0");
        mFake.ZOLTSignedInAs = QStringLiteral("ann");
        mForm = std::make_unique<TForm>(mFake, mFake, mService);
        // The tick callable reads mTick through this on every call, so a test can move the form's
        // tick clock by changing the field.
        mForm->SetClock({[] { return kNow; }, [] { return kNow; }, [this] { return mTick; }});
        OpenSignedIn(*mForm);
        // If this assertion fails, gtest skips the test body, so no shot is taken of a window that
        // was never shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mForm.get()));
    }

    void Shoot(const char* aFile) {
        // The 200 ms wait lets pending layout and paint events run before the grab.
        QTest::qWait(200);
        const QImage image = mForm->grab().toImage();
        ASSERT_FALSE(image.isNull());
        // The file is overwritten on every run.
        EXPECT_TRUE(image.save(QDir::current().filePath(QString::fromLatin1(aFile))));
        // The menu column's colour shows below the entries.
        EXPECT_EQ(image.pixelColor(3, 450), QColor(0x40, 0x95, 0x5B));
        mImage = image;
    }

    TFakeCentral mFake;
    TFakeServiceControl mService;
    std::unique_ptr<TForm> mForm;
    uint64_t mTick = 5000000;
    QImage mImage;
};

} // namespace

TEST_F(ConfigurationScreenshots, GeneralPage) {
    Shoot("config-general.png");
    // The menu column's rows sit at y=80 for the general entry, 100 for integration A, 122 for B
    // and 150 for the first script, all at x=3.
    EXPECT_EQ(mImage.pixelColor(3, 80), QColor(0x30, 0x6F, 0x44)); // the selected general entry
}

TEST_F(ConfigurationScreenshots, IntegrationPage) {
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    Shoot("config-integration.png");
    EXPECT_EQ(mImage.pixelColor(3, 100), QColor(0x30, 0x6F, 0x44));
}

TEST_F(ConfigurationScreenshots, ScriptPage) {
    mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 0);
    Shoot("config-script.png");
    EXPECT_EQ(mImage.pixelColor(3, 150), QColor(0x30, 0x6F, 0x44));
    // With script 0 selected, the general entry at y=80 must have returned to the idle colour.
    EXPECT_EQ(mImage.pixelColor(3, 80), QColor(0x40, 0x95, 0x5B)) << "the focus followed the selection";
}

TEST_F(ConfigurationScreenshots, MenuAfterAListRefresh) {
    mForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mForm.get()));
    // Clicking B and then rebuilding the list checks that the highlight follows the entry the user
    // chose rather than a stale one.
    QTest::mouseClick(mForm->findChild<QWidget*>(QStringLiteral("MenuReplicator:B")), Qt::LeftButton);
    mForm->RepaintReplicators();
    Shoot("config-menu-after-refresh.png");
    // Only the shown integration's entry is dark; the others stay idle.
    EXPECT_EQ(mImage.pixelColor(3, 122), QColor(0x30, 0x6F, 0x44));
    EXPECT_EQ(mImage.pixelColor(3, 80), QColor(0x40, 0x95, 0x5B));
    EXPECT_EQ(mImage.pixelColor(3, 100), QColor(0x40, 0x95, 0x5B));
}

TEST_F(ConfigurationScreenshots, ScriptPageWithALongSummary) {
    // The default scripts are the last entry of the list, and index 0 is the keystroke script.
    auto& scripts = mFake.List.back().Scripts;
    scripts[0].SubHeader = QStringLiteral("Types the caller's number into Notepad");
    scripts[0].Enabled = false;
    // The form rereads the model only here, so the changed summary and state must be repainted
    // before the page is selected.
    mForm->RepaintReplicators();
    mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 0);
    Shoot("config-script-long.png");
    // The page is titled with the summary, whole, and shows the disabled script's settings in grey,
    // every line inside the box and the box above the Delete button.
    auto* title = mForm->findChild<QLabel*>(QStringLiteral("Label_TabHeader"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Types the caller's number into Notepad"));
    // The title must be wide enough for the whole summary, and its right edge must lie inside the
    // form.
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
    EXPECT_LE(title->mapTo(mForm.get(), title->rect().topRight()).x(), mForm->width());
    auto* settings = mForm->findChild<QPlainTextEdit*>(QStringLiteral("Memo_CallFieldScriptSettings"));
    auto* remove = mForm->findChild<QWidget*>(QStringLiteral("BitBtn_CallFieldScriptDelete"));
    auto* enable = mForm->findChild<QPushButton*>(QStringLiteral("Button_ScriptEnable"));
    ASSERT_TRUE(settings && remove && enable);
    EXPECT_FALSE(settings->toPlainText().isEmpty());
    EXPECT_FALSE(settings->verticalScrollBar()->isVisible()) << "a line is hidden";
    EXPECT_LE(settings->geometry().bottom(), remove->geometry().top());
    EXPECT_NE(settings->palette().color(QPalette::Text), QColor(Qt::black)) << "a disabled script is grey";
    EXPECT_EQ(enable->text(), QStringLiteral("Enable"));
}

// Tab used to pass by the page's Configure links and buttons, a focused button showed no mark on some
// styles, and Enter did nothing on one.
TEST_F(ConfigurationScreenshots, TabReachesEveryLinkAndButtonWithAFocusMarkAndEnterActs) {
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    mForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mForm.get()));
    QWidget* general = mForm->findChild<QWidget*>(QStringLiteral("mMenuGeneralInformation"));
    general->setFocus(Qt::TabFocusReason);
    QStringList order;
    // At most 80 presses of Tab, so a focus chain that never comes back to the general entry ends
    // the loop instead of hanging.
    for (int i = 0; i < 80 && QApplication::focusWidget(); ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == general)
            break;
    }
    ASSERT_EQ(QApplication::focusWidget(), general) << "Tab goes round: " << order.join(u' ').toStdString();
    const QStringList expected = QStringList{"mMenuGeneralInformation",
                                             "MenuReplicator:A",
                                             "MenuReplicator:B",
                                             "MenuScript:0",
                                             "MenuScript:1",
                                             "mActionAddReplicator",
                                             "mActionAddCallFieldScript",
                                             "mActionReplicatorRename",
                                             "mActionSignOut"} +
                                 TFakeCentral::IntegrationPageTabOrder();
    qsizetype at = 0;
    for (const QString& name : expected) {
        // Each search starts at the previous match, so the expected names must appear in this
        // order; other widgets may come between them.
        at = order.indexOf(name, at);
        ASSERT_GE(at, 0) << name.toStdString() << " missing or out of order in "
                         << order.join(u' ').toStdString();
    }

    // Each shows that it has the focus: it looks different with and without it.
    for (const QString& name : expected) {
        auto* widget = mForm->findChild<QWidget*>(name);
        widget->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        const QImage focused = widget->grab().toImage();
        // Focus moves away before the second grab; when the widget is the general entry itself,
        // focus goes to the sign-out link instead.
        general->setFocus(Qt::TabFocusReason);
        if (widget == general)
            mForm->findChild<QWidget*>(QStringLiteral("mActionSignOut"))->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        EXPECT_NE(widget->grab().toImage(), focused) << name.toStdString() << " shows no focus mark";
    }

    mForm->findChild<QWidget*>(QStringLiteral("mActionReplicatorSourceInfo"))->setFocus(Qt::TabFocusReason);
    Shoot("config-focus-link.png");
    auto* enable = mForm->findChild<QWidget*>(QStringLiteral("Button_ReplicatorEnable"));
    enable->setFocus(Qt::TabFocusReason);
    Shoot("config-focus-button.png");
    // The log is cleared so that only the three key presses below are compared.
    mFake.Calls.clear();
    QTest::keyClick(enable, Qt::Key_Return);
    QTest::keyClick(mForm->findChild<QWidget*>(QStringLiteral("Button_ReplicatorSynchronizeNow")),
                    Qt::Key_Enter);
    QTest::keyClick(mForm->findChild<QWidget*>(QStringLiteral("mActionReplicatorLocationInfo")),
                    Qt::Key_Space);
    // Return, Enter and Space each trigger their control exactly once, in this order.
    EXPECT_EQ(mFake.Calls, (QStringList{"Enable:A:false", "Synchronize:A", "Location:A"}));
}

// Long names end in "…" in the tab header and the menu instead of running over the user's name.
TEST_F(ConfigurationScreenshots, LongIntegrationName) {
    mFake.List[0].ApplicationName =
        QStringLiteral("Exact Online - Sales department of the northern region, all branches");
    mForm->RepaintReplicators();
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    Shoot("config-long-name.png");
}
