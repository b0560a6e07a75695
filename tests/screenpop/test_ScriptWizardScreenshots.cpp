// The script wizard's pages on a real display, saved into the build folder for a person to look at.

#include "FakeScriptCatalogue.h"
#include "Unit_VirtualKeyboardFrame.h"
#include "Unit_VirtualKeyboardKey.h"
#include "Unit_VoxidraConfiguration2014ScriptWizardForm.h"
#include "Unit_WizardStepScriptCSDParamsFrame.h"
#include "Unit_WizardStepScriptFindApplicationFrame.h"
#include "Unit_WizardStepScriptKeystrokesFrame.h"
#include "Unit_WizardStepScriptOpenApplicationFrame.h"
#include "Unit_WizardStepScriptOpenWebpageFrame.h"
#include "Unit_WizardStepScriptTypeFrame.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture for the wizard screenshot tests. SetUp builds the form over a fake catalogue with two
// entries and one recognition field labelled Company. Each test then opens a page with
// PrepareCreateScript or PrepareUpdateScript, drives it, and calls Shoot. mScripts is declared
// before mForm, so it is destroyed after the form that holds its address.
class ScriptWizardScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        TScriptWizardOptions options;
        options.mScriptsFolder =
            qEnvironmentVariable("VOX_TEST_FIXTURES") + QStringLiteral("/wizard-scripts");
        mForm = std::make_unique<TVoxidraConfiguration2014ScriptWizardForm>(nullptr, options);
        mScripts.mFilenames = {QStringLiteral("Macro"), QStringLiteral("SkipKeys")};
        // The form keeps only the catalogue's address, which is why mScripts is a fixture member
        // and not a local.
        mForm->SetScriptCatalogue(&mScripts);
        mForm->ApplyStaticLanguage();
        TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
        field.FieldLabel = QStringLiteral("Company");
        field.FieldType = QStringLiteral("Organization");
        // mFields is passed to every Prepare call, so Company is the only field the recognition
        // lists and menus offer in these tests.
        mFields = {field};
    }

    // Shows the form, waits for it to be exposed and flushes pending events so that the grab holds
    // the finished layout. The picture is saved under aFile in the working directory and also
    // returned for pixel checks. The checks are EXPECTs, so a failed save is reported without
    // stopping the test.
    QImage Shoot(const char* aFile) {
        mForm->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(mForm.get()));
        QApplication::processEvents();
        const QImage image = mForm->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QDir::current().filePath(QString::fromLatin1(aFile))));
        return image;
    }
    // Shown and active, as a window manager makes a new window; typing needs the active window.
    void ShowActive() {
        mForm->show();
        mForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mForm.get()));
    }
    // A key as the user presses it, to whatever has the keyboard (an open menu while it is open).
    static void Press(Qt::Key aKey) {
        // An open QMenu is a popup that takes the keyboard, so while one is shown the key must go
        // to it and not to the focus widget beneath it.
        QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                        : QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, aKey);
        // Processing events after the click lets the page switches, menu openings and focus moves
        // that the key starts take effect before the next check.
        QApplication::processEvents();
    }
    template <typename T>
    T* Page() {
        // dynamic_cast yields null when the visible step is a different frame type; the ASSERT_NE
        // checks after each page change rely on that.
        return dynamic_cast<T*>(mForm->VisibleStepFrame());
    }

    TFakeScriptCatalogue mScripts;
    std::unique_ptr<TVoxidraConfiguration2014ScriptWizardForm> mForm;
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mFields;
};

TEST_F(ScriptWizardScreenshots, TypeFindAndParameterPages) {
    // One CSD parameter, apikey, is offered with the one-letter value k, so the parameter page
    // later has a value to show.
    mForm->PrepareCreateScript(mFields, {{QStringLiteral("apikey"), QStringLiteral("k")}});
    Shoot("scriptwizard-type.png");
    // The form's fixed size; the button positions below are measured against it.
    EXPECT_EQ(mForm->size(), QSize(758, 540));
    // On the type page, index 1 of the existing-script choice leads to the find-application page,
    // and index 0, further down, leads to the parameter page.
    Page<TWizardStepScriptTypeFrame>()->ComboBoxExistingScriptChange(1);
    ASSERT_NE(Page<TWizardStepScriptFindApplicationFrame>(), nullptr);
    Shoot("scriptwizard-findapplication.png");
    // Back, Next and Cancel sit on one row, 81 pixels apart: 509, 590, 671.
    EXPECT_EQ(mForm->Button_Back->geometry().topLeft(), QPoint(509, 11));
    EXPECT_EQ(mForm->Button_Next->geometry().topLeft(), QPoint(590, 11));
    EXPECT_EQ(mForm->Button_Cancel->geometry().topLeft(), QPoint(671, 11));
    // Back returns to the type page, so the other choice can be made on the same form.
    mForm->Button_BackClick();
    Page<TWizardStepScriptTypeFrame>()->ComboBoxExistingScriptChange(0);
    ASSERT_NE(Page<TWizardStepScriptCSDParamsFrame>(), nullptr);
    Shoot("scriptwizard-parameters.png");
    const auto* key = mForm->findChild<QLineEdit*>(QStringLiteral("Parameter_Key"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->echoMode(), QLineEdit::Normal) << "a token shows no secret, however short the key";
}

TEST_F(ScriptWizardScreenshots, KeystrokePageDrawsKeysAndBoxes) {
    TVoxidra2014CommunicationReplicatorScriptRecord script;
    InitReplicatorScriptRecord(script);
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
    // Three boxes of different kinds. The first has modifiers 41122, which is 160 * 256 + 162 and
    // is shown as Ctrl + Shift, with key 65. The second is a pause (184) of 250ms. The third is a
    // recognition key (185) naming $(Unknown), a field that is not in mFields, so its box is drawn
    // as an unknown field.
    script.KeyStrokes = {
        {41122, 65, {}}, {0, 184, QStringLiteral("250ms")}, {0, 185, QStringLiteral("$(Unknown)")}};
    // Updating an existing find-application script opens the wizard straight on the keystroke
    // page, as the ASSERT after it checks.
    mForm->PrepareUpdateScript(mFields, {}, script, true);
    auto* page = Page<TWizardStepScriptKeystrokesFrame>();
    ASSERT_NE(page, nullptr);
    const QImage image = Shoot("scriptwizard-keystrokes.png");
    // The on-screen keyboard is 732 by 202, the same area that every key of both layouts must fit
    // in the keyboard tests.
    EXPECT_EQ(page->VirtualKeyboardFrame()->geometry(), QRect(12, 80, 732, 202));
    // The pressed-keys list is a pixmap the page draws itself, so its pixels are read from it
    // directly and not from the screenshot.
    const QImage list = page->Image_PressedKeys->pixmap().toImage();
    EXPECT_EQ(list.pixelColor(14, 8), QColor(0x91, 0x91, 0x91))
        << "a box's outer gradient starts at its top colour";
    EXPECT_EQ(list.pixelColor(14, 9), QColor(0x3B, 0x3B, 0x3B)) << "and its inner one";
    // The Esc key at the keyboard's top left, in the idle look.
    const QPoint esc = page->VirtualKeyboardFrame()->mapTo(mForm.get(), QPoint(2 + 15, 2 + 2));
    // 0x3B is the top colour of an idle key's inner gradient, the same value the key-look test
    // reads at (15, 2) of a lone key; the added 2, 2 is taken as the Esc key's corner within the
    // frame.
    EXPECT_EQ(image.pixelColor(esc), QColor(0x3B, 0x3B, 0x3B));
}

TEST_F(ScriptWizardScreenshots, StartApplicationAndWebPages) {
    mForm->PrepareCreateScript(mFields, {});
    // Open-application is chosen by its button here, not through the existing-script index.
    Page<TWizardStepScriptTypeFrame>()->Button_OpenApplication->click();
    auto* start = Page<TWizardStepScriptOpenApplicationFrame>();
    ASSERT_NE(start, nullptr);
    start->Edit_Link->setText(QStringLiteral("/usr/bin/editor"));
    // A path goes into the link box and the call-field list's first entry is clicked before the
    // shot, so the picture shows a filled-in page.
    start->ListBoxCallFieldsClick(start->ListBox_CallFields->item(0));
    Shoot("scriptwizard-startapplication.png");
    EXPECT_EQ(start->ListBox_CallFields->geometry().topLeft().x(), 384);
    EXPECT_EQ(start->ListBox_CallFields->height(), 190);
    mForm->Button_BackClick();
    Page<TWizardStepScriptTypeFrame>()->Button_OpenWebpage->click();
    auto* web = Page<TWizardStepScriptOpenWebpageFrame>();
    ASSERT_NE(web, nullptr);
    Shoot("scriptwizard-webpage.png");
    EXPECT_EQ(web->ListBox_RecognitionFields->height(), 217);
    EXPECT_EQ(web->Edit_Link->width(), 460);
}

// A web-page script with a field, made with the keyboard alone: Tab, arrows, Enter and Space only, from
// the type page's first choice to Finish. Each step is saved as keyboard-webpage-N-*.png.
TEST_F(ScriptWizardScreenshots, AWebPageScriptWithAFieldIsMadeWithTheKeyboardAlone) {
    mForm->PrepareCreateScript(mFields, {});
    ASSERT_NO_FATAL_FAILURE(ShowActive());
    auto* type = Page<TWizardStepScriptTypeFrame>();
    ASSERT_NE(type, nullptr);
    // Focus must start on Button_FindApplication, because the Tab count below depends on it.
    ASSERT_EQ(QApplication::focusWidget(), type->Button_FindApplication)
        << "the page starts on its first choice";
    Shoot("keyboard-webpage-1-type.png");
    // Two Tabs from the first choice reach Button_OpenWebpage, and Space then clicks it as a
    // keyboard user would.
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), type->Button_OpenWebpage);
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Space));

    auto* web = Page<TWizardStepScriptOpenWebpageFrame>();
    ASSERT_NE(web, nullptr);
    // The web page puts the focus in the name box when it opens, so keyClicks can type straight
    // into it.
    ASSERT_EQ(QApplication::focusWidget(), web->Edit_ScriptName);
    QTest::keyClicks(web->Edit_ScriptName, QStringLiteral("Company search"));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), web->Edit_Link);
    // End moves the text cursor to the end of the address, so the field token is inserted after
    // the text already there and not at its start.
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_End));
    Shoot("keyboard-webpage-2-address.png");
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), web->ListBox_RecognitionFields);
    // Down selects the list's first entry, Company, the only field in mFields.
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Down));
    Shoot("keyboard-webpage-3-field-chosen.png");
    // Enter in the list inserts the chosen field into the address and moves the focus back to
    // Edit_Link instead of accepting the dialog; the checks after it hold both.
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    EXPECT_TRUE(mForm->isVisible()) << "Enter on the field went on to Finish";
    EXPECT_EQ(QApplication::focusWidget(), web->Edit_Link);
    EXPECT_TRUE(web->Edit_Link->text().endsWith(QStringLiteral("q=$(Company)")))
        << web->Edit_Link->text().toStdString();
    Shoot("keyboard-webpage-4-field-inserted.png");

    // With the focus back in the address box, the second Enter accepts the dialog, and the record
    // then carries the typed name and the address with the token.
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    EXPECT_EQ(mForm->result(), int(QDialog::Accepted));
    const TVoxidra2014CommunicationReplicatorScriptRecord script = mForm->GetScriptRecord();
    EXPECT_EQ(script.Name, QStringLiteral("Company search"));
    EXPECT_TRUE(script.WebPage.endsWith(QStringLiteral("q=$(Company)")));
}

// A find-application script whose keys type the caller's company and Enter, made with the keyboard
// alone: Tab to the extra key, Space for its menu under the key, the arrows and Enter in the menu, then
// Enter in the list as a key of the script and Tab on to Finish. Each step is saved as
// keyboard-keys-N-*.png.
TEST_F(ScriptWizardScreenshots, AKeystrokeScriptWithAFieldIsMadeWithTheKeyboardAlone) {
    mForm->PrepareCreateScript(mFields, {});
    ASSERT_NO_FATAL_FAILURE(ShowActive());
    auto* type = Page<TWizardStepScriptTypeFrame>();
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), type->Button_FindApplication);
    // Space on the focused first choice opens the find-application page.
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Space));
    auto* find = Page<TWizardStepScriptFindApplicationFrame>();
    ASSERT_NE(find, nullptr);
    find->Edit_ApplicationCaption->setText(QStringLiteral("Notepad"));
    // Next is called directly once a caption is set; the keystroke page then puts the focus on its
    // list, Panel_ActionFocus.
    mForm->Button_NextClick();
    auto* keys = Page<TWizardStepScriptKeystrokesFrame>();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), keys->Panel_ActionFocus);

    // The key on screen that Tab comes to shows that it has the focus.
    TVirtualKeyboardKey* esc = keys->VirtualKeyboardFrame()->TabKey();
    ASSERT_NE(esc, nullptr);
    // The Esc key is grabbed before it has the focus, so its focused picture can be compared with
    // this one.
    const QImage unfocused = esc->grab().toImage();
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), esc);
    EXPECT_NE(esc->grab().toImage(), unfocused) << "no focus to be seen";
    Shoot("keyboard-keys-1-key-focused.png");

    // Extra key 2 is the recognition-field key; three Tabs from Esc pass the pause and call-field
    // keys to reach it.
    TVirtualKeyboardKey* field = keys->ExtraKeys().at(2);
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), field);
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Space));
    QMenu* menu = keys->PopupMenu_RecognitionFields;
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    // Opened from the keyboard, the menu's top left lies at the key's bottom left in screen
    // coordinates, not at the mouse pointer.
    EXPECT_EQ(menu->pos(), field->mapToGlobal(QPoint(0, field->height())));
    // Down in the open menu highlights its first entry, Company. Enter then picks it, which
    // inserts a recognition keystroke (185) with $(Company).
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Down));
    Shoot("keyboard-keys-2-field-menu.png");
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    // Once the menu closes, the focus returns to the keystroke list, where Enter records an Enter
    // key (13) as part of the script instead of finishing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == keys->Panel_ActionFocus; }));
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    EXPECT_TRUE(mForm->isVisible()) << "Enter in the list finished the wizard";
    Shoot("keyboard-keys-3-field-and-enter.png");

    // Seven Tabs lead from the list to the form's Next button, and Return on it accepts the
    // dialog.
    for (int i = 0; i < 7; ++i)
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), mForm->Button_Next);
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Return));
    EXPECT_EQ(mForm->result(), int(QDialog::Accepted));
    const auto keystrokes = mForm->GetScriptRecord().KeyStrokes;
    ASSERT_EQ(keystrokes.size(), 2u);
    EXPECT_EQ(keystrokes[0].VirtualKey, 185u);
    EXPECT_EQ(keystrokes[0].ExtraValue, QStringLiteral("$(Company)"));
    EXPECT_EQ(keystrokes[1].VirtualKey, 13u);
}

} // namespace
