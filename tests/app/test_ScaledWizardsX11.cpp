// The wizards and the configuration window at 200 % (QT_SCALE_FACTOR=2) on a 1920 x 1080 screen under
// a window manager (openbox), on an X server of this test program's own of that size. The wizards
// opened at 1516 x 1080 screen pixels, no smaller than that, under a title bar: the bottom of Cancel,
// Back and Next lay below the screen's edge. The configuration window's page lost its width to its
// vertical scroll bar and was cut at the right ("Configur"), scrolling both ways.

#include "ConfigurationFormFixture.h"
#include "FakeDatasourceTypes.h"
#include "FakeScriptCatalogue.h"
#include "Unit_ScriptWizardPort.h"
#include "Unit_VoxidraConfiguration2014ScriptWizardForm.h"
#include "Unit_VoxidraConfiguration2014WizardForm.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"
#include "Unit_WizardStepScriptFindApplicationFrame.h"
#include "Unit_WizardStepScriptTypeFrame.h"
#include "Unit_WizardSteps.h"

#include "../screenpop/XvfbSession.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QGuiApplication>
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

namespace {

constexpr double kScale = 2;
const QRect kScreen(0, 0, 1920, 1080);
constexpr TDateTime kNow = 46000.5;

class ScaledWizardsX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        ASSERT_TRUE(mDisplay.WindowManagerRunning()) << "openbox runs on the test's own server";
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_EQ(screen->devicePixelRatio(), kScale);
        ASSERT_EQ(screen->geometry(), QRect(0, 0, 960, 540));
    }

    // Shows aWindow and waits until the window manager has framed it and the frame lies on the
    // screen: title bar, borders and all.
    void ShowFramed(QWidget* aWindow) {
        aWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(aWindow));
        ASSERT_TRUE(mDisplay.WaitForFrameExtents(aWindow->winId(), 60000)) << "the window is never framed";
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return kScreen.contains(mDisplay.FrameGeometry(aWindow->winId())); }, 5000))
            << "frame " << ::testing::PrintToString(mDisplay.FrameGeometry(aWindow->winId()));
    }

    // Each shown button of the bottom row lies whole on the screen, where the X server puts the
    // window's client area.
    void ExpectButtonsOnScreen(QWidget* aWindow, std::initializer_list<QPushButton*> aButtons) {
        const QRect client = mDisplay.ScreenRect(aWindow->winId());
        ASSERT_TRUE(client.isValid());
        int shown = 0;
        for (QPushButton* button : aButtons) {
            if (button->isHidden())
                continue;
            ++shown;
            const QRect logical(button->mapTo(aWindow, QPoint(0, 0)), button->size());
            const QRect onScreen(client.topLeft() + logical.topLeft() * kScale, logical.size() * kScale);
            EXPECT_TRUE(kScreen.contains(onScreen) && client.contains(onScreen))
                << button->objectName().toStdString() << " at " << ::testing::PrintToString(onScreen)
                << " in the client area " << ::testing::PrintToString(client);
        }
        EXPECT_GE(shown, 3);
    }

    // The page is cut at the bottom only: it scrolls down, keeps its whole width beside the bar,
    // and the window manager may make the window smaller still.
    void ExpectPageScrollsDownOnly(QWidget* aWindow, QScrollArea* aPages, QSize aMinimum) {
        EXPECT_GT(aPages->verticalScrollBar()->maximum(), 0) << "cut at the bottom, the page scrolls";
        EXPECT_EQ(aPages->horizontalScrollBar()->maximum(), 0) << "the bar took the page's width";
        EXPECT_EQ(mDisplay.SizeLimits(aWindow->winId()).first, aMinimum * kScale);
    }

    void Save(const char* aName) {
        QTest::qWait(100); // for the picture only: the last changes reach the screen
        mDisplay.Grab(kScreen).save(QDir::current().filePath(QString::fromLatin1(aName)));
    }

    TX11Display mDisplay;
};

TEST_F(ScaledWizardsX11, TheRecognitionWizardFitsWithItsButtonsOnTheScreen) {
    const QString folder = QStringLiteral(VOX_SOURCE_DIR "/resources/applications");
    TFakeDatasourceTypeList types;
    types.mRows.push_back({QStringLiteral("excel"), QStringLiteral("Excel"),
                           QStringLiteral("Use Excel to gain recognition"), true});
    TFakeScriptCatalogue scripts;
    TVoxidraConfiguration2014WizardForm wizard(
        nullptr,
        std::make_unique<TWizardSteps>(
            folder, [](const QString&) { return true; }, types, scripts, CreateScriptWizardForm),
        folder);
    wizard.SetOnWizardFinished([](QObject*, const auto&) { return true; });
    wizard.CreateReplicator();
    ASSERT_NO_FATAL_FAILURE(ShowFramed(&wizard));
    auto* application = dynamic_cast<TWizardStepApplicationFrame*>(wizard.VisibleStepFrame());
    ASSERT_NE(application, nullptr);
    application->Button_CustomApplication->click();
    ASSERT_NE(dynamic_cast<TWizardStepDataSourceTypeFrame*>(wizard.VisibleStepFrame()), nullptr);
    EXPECT_LT(wizard.height(), TVoxidraConfiguration2014WizardForm::kHeight);
    ExpectButtonsOnScreen(&wizard, {wizard.Button_Back, wizard.Button_Next, wizard.Button_Cancel});
    ExpectPageScrollsDownOnly(&wizard, wizard.ScrollBox_Main,
                              QSize(TVoxidraConfiguration2014WizardForm::kMinimumWidth,
                                    TVoxidraConfiguration2014WizardForm::kMinimumHeight));
    Save("scaled-200-recognition-wizard.png");

    // Opened again, it is placed again: inside the screen, whatever the user did before.
    wizard.hide();
    wizard.move(600, 400);
    wizard.CreateReplicator();
    ASSERT_NO_FATAL_FAILURE(ShowFramed(&wizard));
}

TEST_F(ScaledWizardsX11, TheScriptWizardFitsWithItsButtonsOnTheScreen) {
    TScriptWizardOptions options;
    options.mScriptsFolder = QStringLiteral(VOX_SOURCE_DIR "/tests/screenpop/fixtures/wizard-scripts");
    TFakeScriptCatalogue scripts;
    scripts.mFilenames = {QStringLiteral("Macro"), QStringLiteral("SkipKeys")};
    TVoxidraConfiguration2014ScriptWizardForm wizard(nullptr, options);
    wizard.SetScriptCatalogue(&scripts);
    wizard.ApplyStaticLanguage();
    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = QStringLiteral("Company");
    field.FieldType = QStringLiteral("Organization");
    wizard.PrepareCreateScript({field}, {{QStringLiteral("apikey"), QStringLiteral("k")}});
    ASSERT_NO_FATAL_FAILURE(ShowFramed(&wizard));
    auto* type = dynamic_cast<TWizardStepScriptTypeFrame*>(wizard.VisibleStepFrame());
    ASSERT_NE(type, nullptr);
    type->ComboBoxExistingScriptChange(1);
    ASSERT_NE(dynamic_cast<TWizardStepScriptFindApplicationFrame*>(wizard.VisibleStepFrame()), nullptr);
    EXPECT_LT(wizard.height(), TVoxidraConfiguration2014ScriptWizardForm::kHeight);
    ExpectButtonsOnScreen(
        &wizard, {wizard.Button_TestScript, wizard.Button_Back, wizard.Button_Next, wizard.Button_Cancel});
    ExpectPageScrollsDownOnly(&wizard, wizard.ScrollBox_Main,
                              QSize(TVoxidraConfiguration2014ScriptWizardForm::kMinimumWidth,
                                    TVoxidraConfiguration2014ScriptWizardForm::kMinimumHeight));
    Save("scaled-200-script-wizard.png");
}

TEST_F(ScaledWizardsX11, TheConfigurationWindowsPageKeepsItsWidthBesideTheScrollBar) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    UseFreshUserFolders(home);
    TFakeCentral fake;
    fake.List = {TFakeCentral::FurnishedIntegration(kNow)};
    TFakeServiceControl service;
    TVoxidraConfiguration2014ConfigurationForm form(fake, fake, service);
    form.SetClock({[] { return kNow; }, [] { return kNow; }, [] { return uint64_t{1000}; }});
    OpenSignedIn(form);
    ASSERT_NO_FATAL_FAILURE(ShowFramed(&form));
    form.SelectReplicator(QStringLiteral("A"), -1);
    auto* pages = form.findChild<QScrollArea*>(QStringLiteral("ScrollBox_Pages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_LT(form.height(), TVoxidraConfiguration2014ConfigurationForm::kHeight);
    EXPECT_GT(pages->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(pages->horizontalScrollBar()->maximum(), 0) << "the bar took the page's width";
    EXPECT_GE(pages->viewport()->width(), TVoxidraConfiguration2014ConfigurationForm::kPageWidth);
    Save("scaled-200-configuration.png");
}

} // namespace

// The test's own X server, 1920 x 1080, with openbox, before the application connects to one.
int main(int argc, char** argv) {
    TXvfbSession server;
    if (!server.Start(true, QStringLiteral("1920x1080x24"))) {
        fprintf(stderr, "Xvfb and openbox must be installed (scripts/install-deps.sh)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_SCALE_FACTOR", "2");
    XInitThreads();
    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
