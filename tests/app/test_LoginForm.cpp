/*
 * Drives the sign-in window through Qt's test tools. It checks the window's layout, focus order,
 * input filtering, state line, keyboard handling, dragging, branding and translation. Most tests
 * run on LoginFormFixture, which builds a fresh window for each test, records message boxes
 * instead of showing them, and counts the sign-in, clear-data and check-for-updates events the
 * window raises. Tests that change the brand call Make again afterwards, so that a newly built
 * window is the one checked. A few tests build the window directly, or a subclass that counts
 * closes, when they need no recorded boxes.
 */
#include "Unit_PanelEx.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"
#include "branding/Unit_BrandingConfig.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "BrandPictureVariants.h"

namespace {

// One recorded message box: the icon and text the window passed to its handler, so a test can
// compare both without a modal dialog opening.
struct MessageBoxCall {
    QMessageBox::Icon icon;
    QString text;
};

// The window with its message boxes recorded instead of shown, and its events counted.
class LoginFormFixture : public ::testing::Test {
protected:
    // The brand is saved before the first window is built, so that TearDown can put back whatever
    // a test changes with SetBrand.
    void SetUp() override {
        mSavedBrand = Brand();
        Make();
    }
    // The window is destroyed first, while the brand it was built under is still in place, and
    // only then is the saved brand restored for the next test.
    void TearDown() override {
        form.reset();
        SetBrand(mSavedBrand);
    }
    // Replaces any earlier window with a new one and reconnects every hook; tests call it again
    // after SetBrand so the changed brand reaches a freshly built window. It resets neither the
    // counters nor the recorded boxes.
    void Make() {
        form = std::make_unique<TVoxidraConfiguration2014LoginForm>();
        // Recording the box instead of showing it keeps a test from blocking on a modal dialog.
        form->SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon aIcon, const QString& aText) {
            boxes.push_back({aIcon, aText});
        });
        // Each sign-in must name the window itself as its sender, not a button or edit inside it.
        form->SetOnSignIn([this](QObject* aSender) {
            EXPECT_EQ(aSender, form.get());
            ++signIns;
        });
        form->SetOnClearSignInData([this](QObject*) { ++clears; });
        form->SetOnCheckForUpdates([this](QObject*) { ++updateChecks; });
    }
    // Looks up a child by object name and type. A missing or differently typed child records a
    // failure that names it, and null is returned to the caller.
    template <typename T>
    T* child(const char* aName) {
        T* widget = form->findChild<T*>(QLatin1String(aName));
        EXPECT_NE(widget, nullptr) << aName;
        return widget;
    }
    // Mouse clicks and focus need a mapped window, hence the wait. ASSERT inside a helper leaves
    // only the helper, not the calling test.
    void showForm() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Brand in effect before the test, put back in TearDown.
    TBrandValues mSavedBrand;
    std::unique_ptr<TVoxidraConfiguration2014LoginForm> form;
    // Every message box shown since the last clear, in the order shown.
    std::vector<MessageBoxCall> boxes;
    // Counts of sign-in, clear-data and check-for-updates events raised by the window since it was
    // last made or the test began.
    int signIns = 0;
    int clears = 0;
    int updateChecks = 0;
};

// The special characters as the warning spells them, curly quotes included, so tests can match the
// warning's last line exactly.
const QString kSpecial = QStringLiteral(" (~`!@#$%^&*()+=_-{}[]\\|:;\u201D\u2019?/<>,.)");

// Builds the full filter warning for a given first line: the header, then bullets for upper case,
// lower case and digits, then the special-character bullet followed by kSpecial, all joined by
// newlines.
QString ExpectedWarning(const QString& aHeader) {
    return aHeader +
           QStringLiteral("\n* Uppercase letters (A-Z)\n* Lowercase letters (a-z)\n* Digits (0-9)") +
           QStringLiteral("\n* Special characters") + kSpecial;
}

} // namespace

TEST_F(LoginFormFixture, ComponentsSitWhereTheLayoutPutsThem) {
    struct Case {
        const char* name;
        QRect bounds;
    };
    // Rectangles are x, y, width, height in window coordinates. For example Edit_Email at (68,
    // 104, 276, 29) sits inside Image_Email at (14, 92, 337, 46), and Panel_Email lies over the
    // edit as its placeholder.
    const Case cases[] = {
        {"Image_Background", QRect(0, 0, 372, 313)},    {"Image_Close", QRect(353, 0, 19, 19)},
        {"Panel_SubHeader", QRect(17, 53, 296, 17)},    {"Button_Settings", QRect(319, 50, 32, 25)},
        {"Image_Email", QRect(14, 92, 337, 46)},        {"Image_Password", QRect(14, 150, 337, 46)},
        {"Edit_Email", QRect(68, 104, 276, 29)},        {"Panel_Email", QRect(69, 96, 278, 38)},
        {"Edit_Password", QRect(68, 161, 276, 29)},     {"Panel_Password", QRect(69, 153, 278, 38)},
        {"mPasswordEyePanel", QRect(320, 168, 11, 18)}, {"CheckBox_RememberMe", QRect(17, 209, 334, 17)},
        {"Button_SignIn", QRect(14, 240, 337, 55)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(child<QWidget>(c.name)->geometry(), c.bounds) << c.name;
    EXPECT_EQ(form->size(), QSize(372, 313));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(child<QLabel>("Label_Header")->pos(), QPoint(17, 9));
    EXPECT_EQ(child<QLabel>("Label_Header")->font().pixelSize(), 32);
    EXPECT_TRUE(child<QLabel>("Label_Header")->font().bold());
    EXPECT_EQ(child<QLineEdit>("Edit_Email")->font().pixelSize(), 16);
    EXPECT_EQ(child<QPushButton>("Button_SignIn")->font().pixelSize(), 19);
    EXPECT_EQ(child<QLabel>("Panel_SubHeader")->font().pixelSize(), 13);
    EXPECT_TRUE(child<QCheckBox>("CheckBox_RememberMe")->isChecked());
    EXPECT_TRUE(form->RememberMe());
    // The eye stays hidden until a password is typed by the user.
    EXPECT_TRUE(child<TPanelEx>("mPasswordEyePanel")->isHidden());
}

TEST_F(LoginFormFixture, TabOrderRunsUserPasswordRememberSignIn) {
    QStringList order;
    QWidget* widget = child<QWidget>("Edit_Email");
    // Walks the focus chain from the e-mail box and keeps the widgets that accept Tab focus until
    // four are found; the cap of 40 steps ends the loop if the chain cycles without them.
    for (int i = 0; i < 40 && order.size() < 4; ++i) {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(order, QStringList({"Edit_Email", "Edit_Password", "CheckBox_RememberMe", "Button_SignIn"}));
}

TEST_F(LoginFormFixture, PasswordIsMaskedWithAsterisks) {
    auto* edit = child<QLineEdit>("Edit_Password");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The mask character comes from the style, so the test asks the style for the character it
    // would draw in this edit.
    EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), int(u'*'));
}

TEST_F(LoginFormFixture, InputFilterDropsCharactersOutside32To127AndWarnsOnce) {
    struct Case {
        const char* box;
        QString pasted;
        QString remains;
        QString header; // empty: no warning
    };
    const Case cases[] = {
        {"Edit_Email", QStringLiteral("a\tb"), QStringLiteral("ab"),
         QStringLiteral("A user may only consist of")},
        {"Edit_Email", QStringLiteral("j\u00E9@x.nl"), QStringLiteral("j@x.nl"),
         QStringLiteral("A user may only consist of")},
        {"Edit_Password", QStringLiteral("a\tb"), QStringLiteral("ab"),
         QStringLiteral("A password may only consist of")},
        {"Edit_Password", QStringLiteral("p\u20ACw\u0001"), QStringLiteral("pw"),
         QStringLiteral("A password may only consist of")},
        // 127 is inside the range the window has always allowed.
        {"Edit_Email", QStringLiteral("a\u007Fb ~"), QStringLiteral("a\u007Fb ~"), QString()},
        {"Edit_Password", QStringLiteral("Secr3t!"), QStringLiteral("Secr3t!"), QString()},
    };
    for (const Case& c : cases) {
        // A fresh window for each case keeps one case's text out of the next. The boxes list is
        // cleared by hand because Make does not reset it.
        Make();
        boxes.clear();
        auto* edit = child<QLineEdit>(c.box);
        edit->insert(c.pasted);
        EXPECT_EQ(edit->text(), c.remains) << c.box;
        // The cursor ends after the characters that were kept, not after the length of what was
        // pasted.
        EXPECT_EQ(edit->cursorPosition(), c.remains.size());
        if (c.header.isEmpty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            // Several dropped characters in one insert, as with the euro sign and the control
            // character, still give exactly one warning.
            ASSERT_EQ(boxes.size(), 1u) << c.box;
            EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
            EXPECT_EQ(boxes[0].text, ExpectedWarning(c.header));
        }
    }
}

TEST_F(LoginFormFixture, FilterKeepsTheCursorAmongTheCharactersThatStay) {
    auto* edit = child<QLineEdit>("Edit_Email");
    edit->setText(QStringLiteral("abcd"));
    edit->setCursorPosition(2);
    // Inserting at position 2 of "abcd": the accented letter and the tab are dropped and X stays,
    // so the text is "abXcd" and the cursor sits after X at 3, not at 2 + 3 = 5.
    edit->insert(QStringLiteral("\u00E9X\t"));
    EXPECT_EQ(edit->text(), QStringLiteral("abXcd"));
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(LoginFormFixture, WarningTextGoesThroughOnTranslate) {
    // The hook wraps each piece in angle brackets. The expected text shows the header and each
    // bullet title translated separately, with " (A-Z)" outside the brackets and kSpecial passed
    // as a piece of its own.
    form->SetOnTranslate([](QObject*, const QString& aText) { return QStringLiteral("<") + aText + u'>'; });
    child<QLineEdit>("Edit_Email")->insert(QStringLiteral("\t"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(
        boxes[0].text.startsWith(QStringLiteral("<A user may only consist of>\n* <Uppercase letters>")));
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("<") + kSpecial + u'>'));
}

TEST_F(LoginFormFixture, PlaceholderShowsExactlyWhileItsBoxIsEmpty) {
    auto* email = child<QLineEdit>("Edit_Email");
    auto* password = child<QLineEdit>("Edit_Password");
    auto* emailPanel = child<QLabel>("Panel_Email");
    auto* passwordPanel = child<QLabel>("Panel_Password");
    // Panel_Email and Panel_Password are labels laid over the edits. Each is visible exactly while
    // its edit holds no text, whether the text comes from a setter, setText or clear.
    EXPECT_TRUE(emailPanel->isVisibleTo(form.get()));
    EXPECT_TRUE(passwordPanel->isVisibleTo(form.get()));
    form->SetUsername(QStringLiteral("ann@example.com"));
    EXPECT_FALSE(emailPanel->isVisibleTo(form.get()));
    EXPECT_TRUE(passwordPanel->isVisibleTo(form.get()));
    password->setText(QStringLiteral("x"));
    EXPECT_FALSE(passwordPanel->isVisibleTo(form.get()));
    email->clear();
    password->clear();
    EXPECT_TRUE(emailPanel->isVisibleTo(form.get()));
    EXPECT_TRUE(passwordPanel->isVisibleTo(form.get()));
}

TEST_F(LoginFormFixture, ClickOnAPlaceholderFocusesTheBoxBeneath) {
    showForm();
    // The window is shown first, because focus can only move within a shown window.
    QTest::mouseClick(child<QLabel>("Panel_Password"), Qt::LeftButton);
    EXPECT_EQ(form->focusWidget(), child<QWidget>("Edit_Password"));
    QTest::mouseClick(child<QLabel>("Panel_Email"), Qt::LeftButton);
    EXPECT_EQ(form->focusWidget(), child<QWidget>("Edit_Email"));
}

TEST_F(LoginFormFixture, EyeShowsOnlyAPasswordTypedHere) {
    showForm();
    auto* password = child<QLineEdit>("Edit_Password");
    auto* eye = child<TPanelEx>("mPasswordEyePanel");

    // Typing into an empty box makes the password the user's own, so the eye appears. Pressing the
    // eye shows plain text only while the button is held.
    QTest::keyClicks(password, QStringLiteral("s"));
    EXPECT_TRUE(eye->isVisibleTo(form.get())) << "the first typed character shows the eye";
    // The press point lies inside the 11 by 18 eye panel.
    QTest::mousePress(eye, Qt::LeftButton, {}, QPoint(5, 9));
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    QTest::mouseRelease(eye, Qt::LeftButton, {}, QPoint(5, 9));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    // A remembered password must not be revealed by typing one more character and pressing the eye.
    form->SetPassword(QStringLiteral("remembered"));
    EXPECT_EQ(form->Password(), QStringLiteral("remembered"));
    // A password set from outside hides the eye, and neither typing after it nor deleting brings
    // the eye back.
    EXPECT_FALSE(eye->isVisibleTo(form.get()));
    password->end(false);
    QTest::keyClicks(password, QStringLiteral("x"));
    EXPECT_FALSE(eye->isVisibleTo(form.get()));
    password->backspace();
    EXPECT_FALSE(eye->isVisibleTo(form.get()));

    // Once emptied, what is typed next is the user's own again.
    password->clear();
    EXPECT_FALSE(eye->isVisibleTo(form.get()));
    QTest::keyClicks(password, QStringLiteral("n"));
    EXPECT_TRUE(eye->isVisibleTo(form.get()));

    form->SetPassword(QString());
    QTest::keyClicks(password, QStringLiteral("m"));
    EXPECT_TRUE(eye->isVisibleTo(form.get())) << "an empty password from outside locks nothing";
}

TEST_F(LoginFormFixture, ShowStateShortensWithThreeDotsOnlyWhenWiderThanTheLine) {
    auto* line = child<QLabel>("Panel_SubHeader");
    QFont plainFont = line->font();
    plainFont.setUnderline(false);
    const QFontMetrics metrics(plainFont);

    // The longest run of letters that still fits, and one letter more.
    QString fits;
    // Grows a run of 'w' until one more would pass the 296-pixel width of Panel_SubHeader. It is
    // measured in the label's font without underline, because the label is underlined only while
    // shortened.
    while (metrics.horizontalAdvance(fits + u'w') <= 296)
        fits += u'w';
    const QString tooWide = fits + QStringLiteral("wide server message");

    struct Case {
        QString text;
        bool shortened;
    };
    // A long text is shortened in one pass of the font's layout: cut a character at a time, 8,000
    // characters took the window 7.8 s.
    QString endless;
    // Builds a text of at least 300,000 characters, so that shortening is checked on a very long
    // input.
    for (int i = 0; endless.size() < 300000; ++i)
        endless += QStringLiteral("The service refused the sign-in %1 times. ").arg(i);
    const Case cases[] = {{QStringLiteral("Enter your credentials"), false},
                          {fits, false},
                          {tooWide, true},
                          {endless, true},
                          // An ellipsis of the font's own in the text is kept as it is.
                          {fits + QChar(0x2026) + QStringLiteral(" and more"), true}};
    for (const Case& c : cases) {
        boxes.clear();
        // Each call replaces the previous state. StateText keeps the full text even while the
        // label shows a shortened one.
        form->ShowState(c.text, TVoxidraConfiguration2014LoginForm::kStateGold);
        EXPECT_EQ(form->StateShortened(), c.shortened);
        EXPECT_EQ(form->StateText(), c.text);
        // kStateGold is drawn as RGB FF D7 00.
        EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(0xFF, 0xD7, 0x00));
        EXPECT_EQ(line->font().underline(), c.shortened);
        // A click opens the full text in a message box, but only while the line is shortened.
        QTest::mouseClick(line, Qt::LeftButton);
        if (c.shortened) {
            // A prefix with ASCII dots that fits the line, and the longest such: one letter more would
            // not fit.
            const QString shown = line->text();
            ASSERT_TRUE(shown.endsWith(QLatin1String("..."))) << shown.toStdString();
            const QString prefix = shown.chopped(3);
            EXPECT_FALSE(prefix.isEmpty());
            EXPECT_TRUE(c.text.startsWith(prefix)) << shown.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(shown), 296);
            // One more character plus the dots must pass 296 pixels, which makes the cut the
            // longest one that fits.
            EXPECT_GT(metrics.horizontalAdvance(c.text.left(prefix.size() + 1) + QStringLiteral("...")), 296);
            // The full text is offered as a tooltip, and the hand cursor marks the line as
            // clickable.
            EXPECT_EQ(line->toolTip(), c.text);
            EXPECT_EQ(line->cursor().shape(), Qt::PointingHandCursor);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.text);
        } else {
            EXPECT_EQ(line->text(), c.text);
            EXPECT_TRUE(line->toolTip().isEmpty());
            EXPECT_NE(line->cursor().shape(), Qt::PointingHandCursor);
            EXPECT_TRUE(boxes.empty()) << "a short state is not clickable";
        }
    }
}

TEST_F(LoginFormFixture, ServerTextsShowAsPlainText) {
    auto* line = child<QLabel>("Panel_SubHeader");
    const QString markup =
        QStringLiteral("<b>Invalid</b> <img src=x> user or password, and then some more words");
    // The text is long enough to be shortened, so the tooltip path is checked as well as the
    // label's plain-text format.
    form->ShowState(markup, TVoxidraConfiguration2014LoginForm::kStateGold);
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    ASSERT_TRUE(form->StateShortened());
    // The tooltip is escaped so that it, too, shows the tags as typed.
    EXPECT_NE(line->toolTip(), markup);
    EXPECT_TRUE(line->toolTip().contains(QStringLiteral("&lt;b&gt;Invalid&lt;/b&gt;")));
}

// The keyboard as a user drives it: Tab and Shift+Tab through the window, Enter and Space on what has
// the focus. Enter in the user-name box or on the check box did nothing, and Enter on the focused
// sign-in or settings button did nothing either.
TEST_F(LoginFormFixture, EnterSignsInFromEveryInputAndAFocusedButtonActsOnEnterAndSpace) {
    form->SetUsername(QStringLiteral("demo@voxidra.example"));
    form->SetPassword(QStringLiteral("demo"));
    // ShowEx puts the focus in the password box because a user name is set, so the steps start
    // there.
    form->ShowEx();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* menu = form->findChild<QMenu*>(QStringLiteral("PopupMenu_Settings"));
    ASSERT_NE(menu, nullptr);
    struct Step {
        Qt::Key mKey;
        Qt::KeyboardModifiers mModifiers;
        const char* mFocused; // where the focus is after the key
        int mSignIns;         // sign-ins raised so far
        bool mMenu;           // the settings menu is open
    };
    // Steps run in order. The sign-in count grows by one for each Return, keypad Enter or Space on
    // an input or the sign-in button, and Shift+Tab goes back one box. Return on the settings
    // button opens its menu and raises no sign-in.
    const Step steps[] = {
        {Qt::Key_Return, Qt::NoModifier, "Edit_Password", 1, false},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Edit_Email", 1, false},
        {Qt::Key_Return, Qt::NoModifier, "Edit_Email", 2, false},
        {Qt::Key_Enter, Qt::KeypadModifier, "Edit_Email", 3, false},
        {Qt::Key_Tab, Qt::NoModifier, "Edit_Password", 3, false},
        {Qt::Key_Tab, Qt::NoModifier, "CheckBox_RememberMe", 3, false},
        {Qt::Key_Return, Qt::NoModifier, "CheckBox_RememberMe", 4, false},
        {Qt::Key_Tab, Qt::NoModifier, "Button_SignIn", 4, false},
        {Qt::Key_Return, Qt::NoModifier, "Button_SignIn", 5, false},
        {Qt::Key_Space, Qt::NoModifier, "Button_SignIn", 6, false},
        {Qt::Key_Tab, Qt::NoModifier, "Button_Settings", 6, false},
        {Qt::Key_Return, Qt::NoModifier, "Button_Settings", 6, true},
    };
    for (const Step& step : steps) {
        // Keys go to whatever holds the application's focus, as a real keyboard's would.
        // processEvents lets queued focus changes and popups happen before the checks.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, step.mKey, step.mModifiers);
        QApplication::processEvents();
        const QString at = QString::fromLatin1(step.mFocused);
        EXPECT_EQ(form->focusWidget()->objectName(), at);
        EXPECT_EQ(signIns, step.mSignIns) << step.mFocused;
        EXPECT_EQ(menu->isVisible(), step.mMenu) << step.mFocused;
    }
    // Enter does not tick the box; Space still does.
    EXPECT_TRUE(form->RememberMe());
    // The menu opened by the last step is closed before the window is destroyed.
    menu->hide();
}

// Empty boxes were sent to the service, which answered only that the credentials were wrong.
TEST_F(LoginFormFixture, EmptyBoxesAreRefusedBeforeAnythingIsSentAndSaidWhatIsMissing) {
    struct Case {
        const char* mUser;
        const char* mPassword;
        const char* mText;
        const char* mFocused;
    };
    // Each case leaves one or both boxes empty and clicks the button. No sign-in is raised, the
    // state line names what is missing in gold, and the focus moves to the first empty box.
    const Case cases[] = {
        {"", "", "Enter your user name and password", "Edit_Email"},
        {"", "demo", "Enter your user name", "Edit_Email"},
        {"demo@voxidra.example", "", "Enter your password", "Edit_Password"},
    };
    showForm();
    for (const Case& c : cases) {
        form->SetUsername(QString::fromLatin1(c.mUser));
        form->SetPassword(QString::fromLatin1(c.mPassword));
        // click() runs the button's clicked path without needing a mouse position.
        child<QPushButton>("Button_SignIn")->click();
        EXPECT_EQ(signIns, 0) << c.mText;
        EXPECT_EQ(form->StateText(), QString::fromLatin1(c.mText));
        EXPECT_EQ(form->StateColor(), TSignInWindowFrame::kStateGold) << c.mText;
        EXPECT_EQ(form->focusWidget()->objectName(), QString::fromLatin1(c.mFocused)) << c.mText;
    }
}

// A wrong password's message stayed while the user typed the password again.
TEST_F(LoginFormFixture, AMessageGoesWhenTheUserEditsABox) {
    // LanguageChanged sets the default prompt, which is kept to compare against once the message
    // is cleared.
    form->LanguageChanged();
    const QString prompt = form->StateText();
    for (const char* box : {"Edit_Email", "Edit_Password"}) {
        form->SetUsername(QStringLiteral("demo@voxidra.example"));
        form->SetPassword(QStringLiteral("wrong"));
        form->ShowState(QStringLiteral("Invalid user name or password"), TSignInWindowFrame::kStateGold);
        // What the program puts into the boxes itself leaves the message.
        form->SetPassword(QStringLiteral("wrong"));
        EXPECT_EQ(form->StateText(), QStringLiteral("Invalid user name or password")) << box;
        // A Backspace typed in either box counts as the user's own edit and brings back the prompt
        // in white.
        QTest::keyClick(child<QLineEdit>(box), Qt::Key_Backspace);
        EXPECT_EQ(form->StateText(), prompt) << box;
        EXPECT_EQ(form->StateColor(), TSignInWindowFrame::kStateWhite) << box;
    }
}

TEST_F(LoginFormFixture, MenuItemsRaiseTheirEvents) {
    // Triggering an action calls its handler directly, so no menu has to open. Each trigger raises
    // only its own event.
    form->findChild<QAction*>(QStringLiteral("MenuItem_ClearSignInData"))->trigger();
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(updateChecks, 0);
    form->findChild<QAction*>(QStringLiteral("MenuItem_CheckForUpdates"))->trigger();
    EXPECT_EQ(updateChecks, 1);
    // The separator between the items is an action too, found by its object name.
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("MenuItem_Split1"))->isSeparator());
}

TEST(LoginFormRules, DragAreaLeavesTheCloseImageAndTheInputPanelsOut) {
    struct Case {
        QPoint pos;
        bool drag;
    };
    // The points mark the borders. (355,16) and (356,17) drag while (356,16) and (371,0) do not,
    // so the excluded corner starts at x 356 and ends at y 16. (14,92) and (350,195) are corner
    // pixels of the input images, (200,115) is inside one, and (13,115) and (200,140) lie just
    // outside them.
    const Case cases[] = {{{355, 16}, true},   {{356, 16}, false}, {{356, 17}, true},   {{371, 0}, false},
                          {{0, 0}, true},      {{200, 300}, true}, {{200, 115}, false}, {{14, 92}, false},
                          {{350, 195}, false}, {{13, 115}, true},  {{200, 140}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(TVoxidraConfiguration2014LoginForm::IsDragArea(c.pos), c.drag)
            << c.pos.x() << "," << c.pos.y();
}

namespace {

// Overrides CloseApplication, so a click on the close image is counted instead of ending the test
// program.
class CloseCountingForm : public TVoxidraConfiguration2014LoginForm {
public:
    int closes = 0;

protected:
    void CloseApplication() override { ++closes; }
};

} // namespace

TEST(LoginFormClose, TheCloseImageEndsTheProgramOutsideTheDragArea) {
    CloseCountingForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // (364, 8) lies in the close corner, outside the drag area.
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(364, 8));
    EXPECT_EQ(form.closes, 1);
    // The close image's lower edge lies in the drag area: a press there moves, it does not close.
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(364, 18));
    EXPECT_EQ(form.closes, 1);
}

TEST(LoginFormDrag, WithoutAWindowManagerTheWindowFollowsTheMouse) {
    TVoxidraConfiguration2014LoginForm form;
    form.move(200, 150);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Sends a press at aPress, a move by aBy with the left button held, and a release, each with
    // its matching global position. The events go straight to the window, so its own mouse
    // handling has to move it.
    const auto drag = [&](QPoint aPress, QPoint aBy) {
        const QPoint global = form.mapToGlobal(aPress);
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(aPress), QPointF(global), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &down);
        QMouseEvent move(QEvent::MouseMove, QPointF(aPress + aBy), QPointF(global + aBy), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(aPress + aBy), QPointF(global + aBy),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &up);
    };
    const QPoint start = form.pos();
    drag(QPoint(100, 30), QPoint(25, 15));
    EXPECT_EQ(form.pos(), start + QPoint(25, 15));
    // (365, 5) lies in the close corner, so the same drag leaves the position where the first one
    // put it.
    drag(QPoint(365, 5), QPoint(25, 15));
    EXPECT_EQ(form.pos(), start + QPoint(25, 15)) << "the close corner does not drag";
}

TEST_F(LoginFormFixture, BrandProductChoosesTheOneVisibleBackground) {
    QStringList all;
    // Collects every background name once; removeDuplicates drops variants shared by several
    // products.
    for (const auto& variant : kBrandPictureVariants)
        all << QStringLiteral("Image_Background") + QLatin1String(variant.mVariant);
    all.removeDuplicates();
    // For each product the window is rebuilt under that brand, and only its own variant may be
    // visible. The shown picture must also have a pixmap loaded.
    for (const auto& c : kBrandPictureVariants) {
        TBrandValues brand = mSavedBrand;
        brand.Product = QString::fromUtf8(c.mProduct);
        SetBrand(brand);
        Make();
        const QString visible = QStringLiteral("Image_Background") + QLatin1String(c.mVariant);
        for (const QString& name : all) {
            auto* picture = form->findChild<QLabel*>(name);
            ASSERT_NE(picture, nullptr) << name.toStdString();
            const bool shown = name == visible;
            EXPECT_EQ(picture->isVisibleTo(form.get()), shown) << c.mProduct << " / " << name.toStdString();
            // The hidden ones are not decoded at all.
            if (shown) {
                EXPECT_FALSE(picture->pixmap().isNull()) << name.toStdString();
            }
        }
    }
}

TEST_F(LoginFormFixture, FuchsiaOfTheBackgroundIsCutOutOfTheWindow) {
    // The two far corners of the 372 by 313 window must lie outside the mask, and its centre (186,
    // 156) inside it.
    const QRegion mask = form->mask();
    ASSERT_FALSE(mask.isEmpty());
    // The pictures' rounded corners are drawn in the key colour.
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(371, 312)));
    EXPECT_TRUE(mask.contains(QPoint(186, 156)));
}

TEST_F(LoginFormFixture, BrandFontsAreTakenByEveryControl) {
    TBrandValues brand = mSavedBrand;
    // Two different families tell the regular font from the bold one. Every listed control must
    // take the regular family and the header the bold one, while pixel sizes stay as laid out.
    brand.FontRegular = QStringLiteral("DejaVu Sans");
    brand.FontBold = QStringLiteral("DejaVu Serif");
    SetBrand(brand);
    Make();
    for (const char* name : {"Edit_Email", "Edit_Password", "Panel_Email", "Panel_SubHeader", "Button_SignIn",
                             "CheckBox_RememberMe"})
        EXPECT_EQ(child<QWidget>(name)->font().family(), QStringLiteral("DejaVu Sans")) << name;
    EXPECT_EQ(child<QLabel>("Label_Header")->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(child<QLabel>("Label_Header")->font().pixelSize(), 32) << "sizes stay";
    EXPECT_EQ(child<QPushButton>("Button_SignIn")->font().pixelSize(), 19);
}

TEST_F(LoginFormFixture, ShowExFocusesPasswordWhenTheUserIsKnown) {
    // With a known user the password box takes the focus. The window rebuilt by Make has no user,
    // so the e-mail box takes it.
    form->SetUsername(QStringLiteral("ann@example.com"));
    form->ShowEx();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->focusWidget(), child<QWidget>("Edit_Password"));
    form->hide();

    Make();
    form->ShowEx();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->focusWidget(), child<QWidget>("Edit_Email"));
}

TEST_F(LoginFormFixture, LanguageChangedTranslatesEveryTextAndTheUserIdentifier) {
    TBrandValues brand = mSavedBrand;
    brand.UsernameIdentifier = QStringLiteral("Email");
    brand.ProductHeader = QStringLiteral("Tavrin Quibo Plus");
    brand.Application = QStringLiteral("Tavrin Quibo Plus Configuration Tool");
    SetBrand(brand);
    Make();
    TVoxidraConfiguration2014Translator translator;
    // Lines have the form source=translation. The prompt line keeps $BrandProductHeader, which
    // appears in the state text expanded to the brand's ProductHeader.
    translator.LoadLanguageLines(TVoxidraConfiguration2014Translator::kLanguageDutch,
                                 {QStringLiteral("Email=E-mailadres"), QStringLiteral("Sign in=Aanmelden"),
                                  QStringLiteral("Password=Wachtwoord"),
                                  QStringLiteral("Enter your $BrandProductHeader credentials=Voer uw "
                                                 "$BrandProductHeader-gegevens in"),
                                  QStringLiteral("Remember my credentials=Onthoud mijn gegevens"),
                                  QStringLiteral("Clear stored credentials=Wis opgeslagen gegevens"),
                                  QStringLiteral("Check for updates=Controleer op updates")},
                                 QStringLiteral("Nederlands"));
    translator.SetLanguageId(TVoxidraConfiguration2014Translator::kLanguageDutch);
    form->SetOnTranslate([&](QObject*, const QString& aText) { return translator.Translate(aText); });
    form->LanguageChanged();

    // The title has no translation line, yet it shows the brand's Application value, because the
    // translator expands the $BrandApplication placeholder.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tavrin Quibo Plus Configuration Tool"));
    EXPECT_EQ(child<QLabel>("Label_Header")->text(), QStringLiteral("Aanmelden"));
    EXPECT_EQ(child<QPushButton>("Button_SignIn")->text(), QStringLiteral("Aanmelden"));
    // The placeholder shows the brand's UsernameIdentifier, here "Email", translated.
    EXPECT_EQ(child<QLabel>("Panel_Email")->text(), QStringLiteral("E-mailadres"));
    EXPECT_EQ(child<QLabel>("Panel_Password")->text(), QStringLiteral("Wachtwoord"));
    EXPECT_EQ(child<QCheckBox>("CheckBox_RememberMe")->text(), QStringLiteral("Onthoud mijn gegevens"));
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("MenuItem_ClearSignInData"))->text(),
              QStringLiteral("Wis opgeslagen gegevens"));
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("MenuItem_CheckForUpdates"))->text(),
              QStringLiteral("Controleer op updates"));
    EXPECT_EQ(form->StateText(), QStringLiteral("Voer uw Tavrin Quibo Plus-gegevens in"));
    // The prompt state is drawn in white.
    EXPECT_EQ(child<QLabel>("Panel_SubHeader")->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(LoginFormFixture, UnassignedTranslateLeavesTextsAsWritten) {
    form->LanguageChanged();
    // Without a translate hook no placeholder is expanded, so the title shows it as written.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("$BrandApplication"));
    EXPECT_EQ(child<QLabel>("Panel_Email")->text(), Brand().UsernameIdentifier);
    EXPECT_EQ(child<QPushButton>("Button_SignIn")->text(), QStringLiteral("Sign in"));
}

TEST_F(LoginFormFixture, PropertiesReadAndWriteTheControls) {
    form->SetUsername(QStringLiteral("bob"));
    form->SetPassword(QStringLiteral("pw"));
    form->SetRememberMe(false);
    EXPECT_EQ(child<QLineEdit>("Edit_Email")->text(), QStringLiteral("bob"));
    EXPECT_EQ(child<QLineEdit>("Edit_Password")->text(), QStringLiteral("pw"));
    EXPECT_FALSE(child<QCheckBox>("CheckBox_RememberMe")->isChecked());
    EXPECT_EQ(form->Username(), QStringLiteral("bob"));
    EXPECT_FALSE(form->RememberMe());
    // Setting from outside runs the same filter as typing.
    form->SetUsername(QStringLiteral("b\u00F6b"));
    EXPECT_EQ(form->Username(), QStringLiteral("bb"));
    EXPECT_EQ(boxes.size(), 1u);
}
