// Every step of both wizards, and the configuration window, at 100, 125, 150, 175 and 200 % on a 1920 x
// 1080 screen and at 100, 125 and 150 % on a 1280 x 1024 one, under a window manager that honours the
// resize increment Qt announces (openbox), on X servers of this test program's own of those sizes. At
// 200 % the wizards opened taller than the screen, the bottom of Cancel, Back and Next below its edge,
// and the configuration window's page lost its width to its vertical scroll bar ("Configur"). At 150 %
// every step scrolled both ways: the window asked for 1137 screen pixels, Qt's increment of 2 made
// openbox give 1136, one pixel of the window's own short of the page, and text lay under the bars
// ("At least one field must be a phone numbe").
//
// A scale factor holds for a whole program, so each scale is a row run by a program of its own: this
// one, started again with --scale=S --screen=WxH on that screen's server. Pictures of every step go
// into the build folder as scaled-<percent>-<window>-<step>.png (1920 x 1080) and
// scaled-1280x1024-<percent>-<window>-<step>.png.

#include "ChooseListedType.h"
#include "ConfigurationFormFixture.h"
#include "FakeScriptCatalogue.h"
#include "SignedInProgram.h"
#include "Unit_ScriptWizardPort.h"
#include "Unit_VoxidraConfiguration2014ScriptWizardForm.h"
#include "Unit_VoxidraConfiguration2014WizardForm.h"
#include "Unit_WizardStepApplicationDataSourceFrame.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepClientNotificationFrame.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"
#include "Unit_WizardStepDataSourceInformationFrame.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"
#include "Unit_WizardStepScriptCSDParamsFrame.h"
#include "Unit_WizardStepScriptFindApplicationFrame.h"
#include "Unit_WizardStepScriptKeystrokesFrame.h"
#include "Unit_WizardStepScriptOpenApplicationFrame.h"
#include "Unit_WizardStepScriptOpenWebpageFrame.h"
#include "Unit_WizardStepScriptTypeFrame.h"
#include "Unit_WizardStepScriptsFrame.h"
#include "Unit_WizardStepSummaryFrame.h"

#include "Unit_FakeCloudDemoTenant.h"

#include "../screenpop/XvfbSession.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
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

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The screen of this row, in its own pixels: set from --screen before any test runs.
QRect gScreen(0, 0, 1920, 1080);
int gScreenSize[2] = {1920, 1080};
// Each screen with the scales at which it is as wide as the design or wider: at 175 % a 1280-pixel
// screen is narrower than the wizards, whose pages then scroll sideways as they must.
const struct {
    const char* mSize;
    std::vector<const char*> mScales;
} kScreens[] = {{"1920x1080", {"1", "1.25", "1.5", "1.75", "2"}}, {"1280x1024", {"1", "1.25", "1.5"}}};
constexpr TDateTime kNow = 46000.5;

qreal Scale() {
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// What a window on the scaled screen must be, at every step: framed on the screen, its bottom row in
// its client area, and its page never scrolling sideways; it scrolls down only where the screen has
// less room than the design.
class TScaledScreen {
public:
    void CheckScreen() {
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        ASSERT_TRUE(mDisplay.WindowManagerRunning()) << "openbox runs on the test's own server";
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), gScreen.size() / Scale());
    }

    // Shows aWindow and waits until the window manager has framed it, the frame lies on the screen and
    // Qt has taken the size the window manager gave.
    void ShowFramed(QWidget* aWindow) {
        if (!aWindow->isVisible())
            aWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(aWindow));
        ASSERT_TRUE(mDisplay.WaitForFrameExtents(aWindow->winId(), 60000)) << "the window is never framed";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return gScreen.contains(mDisplay.FrameGeometry(aWindow->winId())) && SizeTaken(aWindow); },
            5000))
            << "frame " << ::testing::PrintToString(mDisplay.FrameGeometry(aWindow->winId())) << ", client "
            << ::testing::PrintToString(mDisplay.ScreenRect(aWindow->winId())) << ", Qt's size "
            << ::testing::PrintToString(aWindow->size());
    }

    // aWindow, on the step called aStep, is whole; its picture is saved.
    void ExpectWhole(QWidget* aWindow, QScrollArea* aPages, QSize aDesign,
                     std::initializer_list<QPushButton*> aButtons, const QString& aStep) {
        QApplication::processEvents();
        const std::string step = aStep.toStdString();
        EXPECT_EQ(aPages->horizontalScrollBar()->maximum(), 0)
            << step << ": the page scrolls sideways in a window of "
            << ::testing::PrintToString(aWindow->size());
        if (aWindow->height() >= aDesign.height()) {
            EXPECT_EQ(aPages->verticalScrollBar()->maximum(), 0)
                << step << ": the design fits, yet it scrolls";
        } else {
            EXPECT_GT(aPages->verticalScrollBar()->maximum(), 0) << step << ": cut at the bottom, it scrolls";
        }
        const QRect client = mDisplay.ScreenRect(aWindow->winId());
        ASSERT_TRUE(client.isValid());
        int shown = 0;
        for (QPushButton* button : aButtons) {
            if (button->isHidden())
                continue;
            ++shown;
            const QRect logical(button->mapTo(aWindow, QPoint(0, 0)), button->size());
            const QRect onScreen(client.topLeft() + logical.topLeft() * Scale(), logical.size() * Scale());
            EXPECT_TRUE(gScreen.contains(onScreen) && client.contains(onScreen))
                << step << ": " << button->objectName().toStdString() << " at "
                << ::testing::PrintToString(onScreen) << " in the client area "
                << ::testing::PrintToString(client);
        }
        EXPECT_GE(shown, 1) << step;
        EXPECT_TRUE(gScreen.contains(mDisplay.FrameGeometry(aWindow->winId()))) << step;
        Save(aStep);
    }

    void Save(const QString& aStep) {
        QTest::qWait(100); // for the picture only: the last changes reach the screen
        // The pictures of the 1920 x 1080 screen keep their plain names.
        const QString screen = gScreen.width() == 1920
                                   ? QString()
                                   : QStringLiteral("%1x%2-").arg(gScreen.width()).arg(gScreen.height());
        mDisplay.Grab(gScreen).save(QDir::current().filePath(
            QStringLiteral("scaled-%1%2-%3.png").arg(screen).arg(qRound(Scale() * 100)).arg(aStep)));
    }

    TX11Display mDisplay;

private:
    // Qt has taken the client area the X server gives as its window's size.
    bool SizeTaken(QWidget* aWindow) const {
        const QSize native = mDisplay.ScreenRect(aWindow->winId()).size();
        return aWindow->windowHandle()->size() ==
               QSize(qRound(native.width() / Scale()), qRound(native.height() / Scale()));
    }
};

// The recognition wizard as the program opens it, on the demo tenant of the fake cloud.
class ScaledRecognitionWizardX11 : public SignedInProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(mScreen.CheckScreen());
        InstallDemoTenant(mCloud);
        ASSERT_NO_FATAL_FAILURE(StartCloud());
        UseRealWizard(QStringLiteral(VOX_SOURCE_DIR "/resources/applications"));
        ASSERT_NO_FATAL_FAILURE(SignIn());
    }

    template <class T>
    T* Visible() const {
        return dynamic_cast<T*>(mWizard->VisibleStepFrame());
    }

    // Opens the wizard from the configuration window and runs aSteps inside its modal loop.
    void OpenWizard(const std::function<void()>& aSteps) {
        auto* window = mWindow.mView->Window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* add = window->findChild<QWidget*>(QStringLiteral("mActionAddReplicator"));
        ASSERT_NE(add, nullptr);
        bool ran = false;
        WhenShown([&] {
            ran = true;
            aSteps();
        });
        QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(5, add->height() / 2));
        EXPECT_TRUE(ran) << "the wizard was not opened";
    }

    void ExpectWhole(const char* aStep) {
        mScreen.ExpectWhole(
            mWizard, mWizard->ScrollBox_Main,
            QSize(TVoxidraConfiguration2014WizardForm::kWidth, TVoxidraConfiguration2014WizardForm::kHeight),
            {mWizard->Button_Back, mWizard->Button_Next, mWizard->Button_Cancel},
            QStringLiteral("recognition-") + QLatin1String(aStep));
    }

    void ChoosePreset(const QString& aName) {
        auto* step = Visible<TWizardStepApplicationFrame>();
        ASSERT_NE(step, nullptr);
        const QList<QListWidgetItem*> items = step->ListView_Applications->findItems(aName, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << aName.toStdString();
        step->ListView_Applications->setCurrentItem(items.first());
        step->ListView_ApplicationsClick(items.first());
    }

    TScaledScreen mScreen;
};

TEST_F(ScaledRecognitionWizardX11, EveryStepIsWhole) {
    OpenWizard([this] {
        ASSERT_NO_FATAL_FAILURE(mScreen.ShowFramed(mWizard));
        auto* application = Visible<TWizardStepApplicationFrame>();
        ASSERT_NE(application, nullptr);
        ExpectWhole("01-application");
        application->Button_CustomApplication->click();

        auto* types = Visible<TWizardStepDataSourceTypeFrame>();
        ASSERT_NE(types, nullptr);
        ASSERT_TRUE(ChooseListedType(*types, QStringLiteral("Voze")));
        ExpectWhole("02-datasource-type");
        mWizard->Button_Next->click();

        auto* page = Visible<TWizardStepDataSourceSettingsFrame>();
        ASSERT_NE(page, nullptr);
        auto* domain = page->findChild<QLineEdit*>(QStringLiteral("Edit_Domain"));
        ASSERT_NE(domain, nullptr);
        QTest::keyClicks(domain, QStringLiteral("acme.voze.example"));
        ExpectWhole("03-settings");
        mWizard->Button_Next->click();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return Visible<TWizardStepDataSourceFieldsFrame>() != nullptr; }, 20000))
            << page->StateText().toStdString();

        // Refused first, with its reason in sight: the text that lay under the bars.
        auto* fields = Visible<TWizardStepDataSourceFieldsFrame>();
        fields->TypeBox(0)->setCurrentIndex(eVoxidra2014CommunicationDatasourceFieldTypeName);
        mWizard->Button_Next->click();
        ASSERT_EQ(Visible<TWizardStepDataSourceFieldsFrame>(), fields);
        ASSERT_FALSE(fields->Label_StopReason->text().isEmpty());
        ExpectWhole("04-fields-refused");
        const QRect reason(fields->Label_StopReason->mapTo(mWizard->ScrollBox_Main->viewport(), QPoint(0, 0)),
                           fields->Label_StopReason->size());
        EXPECT_TRUE(mWizard->ScrollBox_Main->viewport()->rect().contains(reason))
            << "the reason lies outside the page's view: " << ::testing::PrintToString(reason);
        EXPECT_LE(fields->Label_StopReason->fontMetrics().horizontalAdvance(fields->Label_StopReason->text()),
                  fields->Label_StopReason->width());
        fields->TypeBox(1)->setCurrentIndex(eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber);
        ExpectWhole("05-fields");
        mWizard->Button_Next->click();

        auto* options = Visible<TWizardStepDataSourceOptionsFrame>();
        ASSERT_NE(options, nullptr);
        options->Edit_AreaCode->setText(QStringLiteral("10"));
        options->Edit_CountryCode->setText(QStringLiteral("31"));
        ExpectWhole("06-options");
        mWizard->Button_Next->click();

        ASSERT_NE(Visible<TWizardStepClientNotificationFrame>(), nullptr);
        ExpectWhole("07-notification");
        mWizard->Button_Next->click();

        auto* scripts = Visible<TWizardStepScriptsFrame>();
        ASSERT_NE(scripts, nullptr);
        ExpectWhole("08-scripts");
        scripts->Button_Skip->click();

        ASSERT_NE(Visible<TWizardStepSummaryFrame>(), nullptr);
        ExpectWhole("09-summary");
    });

    // The steps only presets lead to, in the wizard opened again: placed again as well.
    OpenWizard([this] {
        ASSERT_NO_FATAL_FAILURE(mScreen.ShowFramed(mWizard));
        ASSERT_NO_FATAL_FAILURE(ChoosePreset(QStringLiteral("Harbour Helpdesk")));
        ASSERT_NE(Visible<TWizardStepApplicationDataSourceFrame>(), nullptr);
        ExpectWhole("10-preset-datasource");
    });
    OpenWizard([this] {
        ASSERT_NO_FATAL_FAILURE(mScreen.ShowFramed(mWizard));
        ASSERT_NO_FATAL_FAILURE(ChoosePreset(QStringLiteral("Quayside Phone Book")));
        ASSERT_NE(Visible<TWizardStepDataSourceInformationFrame>(), nullptr);
        ExpectWhole("11-information");
    });
}

class ScaledScriptWizardX11 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(mScreen.CheckScreen()); }

    TScaledScreen mScreen;
};

TEST_F(ScaledScriptWizardX11, EveryPageIsWhole) {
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
    ASSERT_NO_FATAL_FAILURE(mScreen.ShowFramed(&wizard));
    const auto expectWhole = [&](const char* aStep) {
        mScreen.ExpectWhole(
            &wizard, wizard.ScrollBox_Main,
            QSize(TVoxidraConfiguration2014ScriptWizardForm::kWidth,
                  TVoxidraConfiguration2014ScriptWizardForm::kHeight),
            {wizard.Button_TestScript, wizard.Button_Back, wizard.Button_Next, wizard.Button_Cancel},
            QStringLiteral("script-") + QLatin1String(aStep));
    };
    const auto typePage = [&] {
        return dynamic_cast<TWizardStepScriptTypeFrame*>(wizard.VisibleStepFrame());
    };
    const auto backToType = [&] {
        while (wizard.VisibleStep() > 0)
            wizard.Button_Back->click();
        ASSERT_NE(typePage(), nullptr);
    };

    ASSERT_NE(typePage(), nullptr);
    expectWhole("1-type");
    typePage()->Button_FindApplication->click();
    ASSERT_NE(dynamic_cast<TWizardStepScriptFindApplicationFrame*>(wizard.VisibleStepFrame()), nullptr);
    auto* find = static_cast<TWizardStepScriptFindApplicationFrame*>(wizard.VisibleStepFrame());
    find->Edit_ApplicationCaption->setText(QStringLiteral("Notepad"));
    expectWhole("2-find-application");
    ASSERT_TRUE(wizard.Button_Next->isEnabled());
    wizard.Button_Next->click();
    ASSERT_NE(dynamic_cast<TWizardStepScriptKeystrokesFrame*>(wizard.VisibleStepFrame()), nullptr);
    expectWhole("3-keystrokes");

    ASSERT_NO_FATAL_FAILURE(backToType());
    typePage()->Button_OpenApplication->click();
    ASSERT_NE(dynamic_cast<TWizardStepScriptOpenApplicationFrame*>(wizard.VisibleStepFrame()), nullptr);
    expectWhole("4-start-application");

    ASSERT_NO_FATAL_FAILURE(backToType());
    typePage()->Button_OpenWebpage->click();
    ASSERT_NE(dynamic_cast<TWizardStepScriptOpenWebpageFrame*>(wizard.VisibleStepFrame()), nullptr);
    expectWhole("5-webpage");

    ASSERT_NO_FATAL_FAILURE(backToType());
    typePage()->ComboBoxExistingScriptChange(0);
    ASSERT_NE(dynamic_cast<TWizardStepScriptCSDParamsFrame*>(wizard.VisibleStepFrame()), nullptr);
    expectWhole("6-parameters");

    // A predefined script that finishes where it finds its application: the row a half-hidden line was
    // seen on.
    ASSERT_NO_FATAL_FAILURE(backToType());
    typePage()->ComboBoxExistingScriptChange(1);
    ASSERT_NE(dynamic_cast<TWizardStepScriptFindApplicationFrame*>(wizard.VisibleStepFrame()), nullptr);
    expectWhole("7-find-application-predefined");
}

TEST_F(ScaledScriptWizardX11, TheConfigurationWindowsPageKeepsItsWidthBesideTheScrollBar) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    UseFreshUserFolders(home);
    TFakeCentral fake;
    fake.List = {TFakeCentral::FurnishedIntegration(kNow)};
    TFakeServiceControl service;
    TVoxidraConfiguration2014ConfigurationForm form(fake, fake, service);
    form.SetClock({[] { return kNow; }, [] { return kNow; }, [] { return uint64_t{1000}; }});
    OpenSignedIn(form);
    ASSERT_NO_FATAL_FAILURE(mScreen.ShowFramed(&form));
    form.SelectReplicator(QStringLiteral("A"), -1);
    auto* pages = form.findChild<QScrollArea*>(QStringLiteral("ScrollBox_Pages"));
    ASSERT_NE(pages, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(pages->horizontalScrollBar()->maximum(), 0) << "the bar took the page's width";
    EXPECT_GE(pages->viewport()->width(), TVoxidraConfiguration2014ConfigurationForm::kPageWidth);
    if (form.height() < TVoxidraConfiguration2014ConfigurationForm::kHeight) {
        EXPECT_GT(pages->verticalScrollBar()->maximum(), 0);
    }
    mScreen.Save(QStringLiteral("configuration"));
}

} // namespace

// Without --scale: for each screen an X server of the test's own of that size with openbox, and one
// run of this program per scale on it. With --scale=S --screen=WxH: one row.
int main(int argc, char** argv) {
    const char* scale = nullptr;
    QStringList passOn;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scale=", 8) == 0)
            scale = argv[i] + 8;
        else if (std::strncmp(argv[i], "--screen=", 9) == 0)
            std::sscanf(argv[i] + 9, "%dx%d", &gScreenSize[0], &gScreenSize[1]);
        else
            passOn << QString::fromLocal8Bit(argv[i]);
    }
    gScreen = QRect(0, 0, gScreenSize[0], gScreenSize[1]);
    if (!scale) {
        QStringList failed;
        for (const auto& [screen, scales] : kScreens) {
            TXvfbSession server;
            if (!server.Start(true, QLatin1String(screen) + QStringLiteral("x24"))) {
                fprintf(stderr, "Xvfb and openbox must be installed (scripts/install-deps.sh)\n");
                return 1;
            }
            for (const char* row : scales) {
                fprintf(stdout, "=== on %s at scale %s\n", screen, row);
                fflush(stdout);
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedChannels);
                child.start(QString::fromLocal8Bit(argv[0]),
                            QStringList{QStringLiteral("--scale=") + QLatin1String(row),
                                        QStringLiteral("--screen=") + QLatin1String(screen)} +
                                passOn);
                if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
                    child.exitCode() != 0)
                    failed << QLatin1String(screen) + QStringLiteral(" at ") + QLatin1String(row);
            }
        }
        if (!failed.isEmpty())
            fprintf(stdout, "FAILED on %s\n", failed.join(QStringLiteral(", ")).toLocal8Bit().constData());
        return failed.isEmpty() ? 0 : 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_SCALE_FACTOR", scale);
    XInitThreads();
    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
