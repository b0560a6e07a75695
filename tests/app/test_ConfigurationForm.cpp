/*
 * Drives the configuration window (TForm) through a fake model, a fake service control and a fixed
 * clock, then checks pixel layout, menu behaviour, selection rules, page contents, status lines
 * and translated texts. For each test the fixture builds a fresh form. Create installs a
 * confirmation handler that records each question and can run test code while the question is
 * open, installs a three-part clock, and then calls Initialize, LanguageChanged and show in that
 * order. Tests change fields of mFake and then call RepaintReplicators (through Apply) or one of
 * the form's state hooks, and read widgets back by object name. Brand changes are made inside a
 * TBrandScope before Create, so the form is built after the change.
 */
#include "ConfigurationFormFixture.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"
#include "records/Unit_DateTimeValue.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

#include "BrandPictureVariants.h"

namespace {

using TForm = TVoxidraConfiguration2014ConfigurationForm;
// A fixed "now" keeps time-relative texts stable. Tests express other moments as day fractions
// from it: 10.0 / 1440 is expected to read as 10 minutes.
constexpr TDateTime kNow = 46000.5;

// Each test gets a new fixture, so it gets its own temporary tool folder, fake model, fake
// service, form and confirmation state.
class ConfigurationForm : public ::testing::Test {
protected:
    // Create points the fake at this folder, so a failed temporary directory must stop the test
    // before any form exists.
    void SetUp() override {
        ASSERT_TRUE(mToolFolder.isValid());
        Create();
    }

    // Resetting first destroys any previous form before the fake is changed and the next one is
    // built. An empty aClientName makes the client row disappear, as LowerRowsByVisibility
    // expects.
    void Create(const QString& aClientName = QString()) {
        mForm.reset();
        mFake.Folder = mToolFolder.path();
        mFake.ClientName = aClientName;
        // mFake is passed for two of the form's parameters, so one fake object answers both and
        // records calls from both in the same Calls list.
        mForm = std::make_unique<TForm>(mFake, mFake, mService);
        // The handler records each question, runs mDuringConfirm if a test has set it, and returns
        // mConfirmAnswer. The form therefore never waits for a user, and tests can change the
        // model or the selection while the question is "open".
        mForm->SetConfirmationHandler([this](QWidget*, const QString& aText) {
            mConfirmTexts << aText;
            if (mDuringConfirm)
                mDuringConfirm();
            return mConfirmAnswer;
        });
        // The three functions return kNow, kNow shifted by the fake's TimeDifference, and mTick.
        // StatusLine advances mTick to move the tick-based timeouts without waiting.
        mForm->SetClock(
            {[] { return kNow; }, [this] { return kNow + mFake.TimeDifference; }, [this] { return mTick; }});
        // Initialize, LanguageChanged and show run in this order on every new form, so every test
        // starts from a translated, visible window.
        mForm->Initialize();
        mForm->LanguageChanged();
        mForm->show();
    }

    // RepaintReplicators rebuilds the menu from the new list. Menu entries found before Apply can
    // be replaced by new widgets, which is why tests look an entry up again after each Apply.
    void Apply(std::vector<TVoxidra2014CommunicationEventReplicatorInfoRecord> aList) {
        mFake.List = std::move(aList);
        mForm->RepaintReplicators();
    }

    // These helpers look widgets up by object name inside the form. Shown below treats a name that
    // is not found as not shown.
    TKeyPressPanel* Panel(const QString& aName) { return Find<TKeyPressPanel>(*mForm, aName); }
    QLabel* Label(const QString& aName) { return Find<QLabel>(*mForm, aName); }
    QPushButton* Button(const QString& aName) { return Find<QPushButton>(*mForm, aName); }
    // isVisibleTo is measured against the form, so a widget counts as shown even while the form
    // itself is hidden. RenameIconFrameAndFocusRules needs this after mForm->hide().
    bool Shown(const QString& aName) {
        QWidget* widget = Find(*mForm, aName);
        return widget && widget->isVisibleTo(mForm.get());
    }
    // Returns the first of the three pages that is shown, or an empty string if none is. Tests use
    // this to tell which page a selection led to.
    QString CurrentPage() {
        for (const char* page :
             {"Panel_GeneralInformation", "Panel_ReplicatorSettings", "Panel_UnlinkedScript"})
            if (Shown(QString::fromLatin1(page)))
                return QString::fromLatin1(page);
        return {};
    }

    // Used as the form's tool folder. Tests create Tool.pdf and Updater in it to make the manual
    // and the update links appear.
    QTemporaryDir mToolFolder;
    TFakeCentral mFake;
    TFakeServiceControl mService;
    std::unique_ptr<TForm> mForm;
    QStringList mConfirmTexts;
    // The confirmation answer defaults to yes. Tests set it to false to check that a "No" sends
    // nothing.
    bool mConfirmAnswer = true;
    // When set, this runs inside the confirmation handler, between the question and the form's
    // action on the answer.
    std::function<void()> mDuringConfirm;
    // The starting tick value only has to be large enough that the additions made by tests never
    // need a negative value.
    uint64_t mTick = 1000000;
};

} // namespace

// The menu gives up room when the window gets narrower: a name that fitted ends in "…" with its tool
// tip, and is whole again when the window is wide again.
TEST_F(ConfigurationForm, MenuNamesFollowTheMenusWidth) {
    // At the default window size the whole name fits in the menu, so the caption is the full text
    // and no tool tip is set.
    Apply({TFakeCentral::Integration(QStringLiteral("A"), QStringLiteral("Exact Online - Sales 2026"))});
    TKeyPressPanel* entry = Panel(QStringLiteral("MenuReplicator:A"));
    auto caption = [&] { return entry->findChild<QLabel*>()->text().trimmed(); };
    ASSERT_EQ(caption(), QStringLiteral("Exact Online - Sales 2026")) << "fits the whole menu";
    ASSERT_TRUE(entry->toolTip().isEmpty());

    // At the minimum window size the menu shrinks to kMinimumMenuWidth, the caption ends in
    // U+2026, and the tool tip carries the whole name.
    mForm->resize(TForm::kMinimumWidth, TForm::kMinimumHeight);
    EXPECT_EQ(entry->width(), TForm::kMinimumMenuWidth);
    EXPECT_TRUE(caption().endsWith(QChar(0x2026))) << caption().toStdString();
    EXPECT_EQ(entry->toolTip(), QStringLiteral("Exact Online - Sales 2026"));
    // The list made anew at this width is cut the same way.
    mForm->RepaintReplicators();
    // The rebuild replaced the entry widget, so the pointer is fetched again. The new entry is
    // built at the narrow width and elided the same way.
    entry = Panel(QStringLiteral("MenuReplicator:A"));
    EXPECT_EQ(entry->width(), TForm::kMinimumMenuWidth);
    EXPECT_EQ(entry->toolTip(), QStringLiteral("Exact Online - Sales 2026"));

    // Widening the window again restores the full menu width on the rebuilt entry and clears its
    // tool tip. The page area returns to its default rectangle.
    mForm->resize(TForm::kWidth, TForm::kHeight);
    EXPECT_EQ(entry->width(), TForm::kMenuWidth);
    EXPECT_EQ(caption(), QStringLiteral("Exact Online - Sales 2026"));
    EXPECT_TRUE(entry->toolTip().isEmpty());
    EXPECT_EQ(Find(*mForm, QStringLiteral("ScrollBox_Pages"))->geometry(),
              QRect(TForm::kPageLeft, TForm::kPageTop, TForm::kPageWidth, TForm::kPageHeight));
}

TEST_F(ConfigurationForm, FrameSizeCaptionAndPlainTextLabels) {
    // The window is 894 by 600. With the 235-pixel menu at x 0, that leaves 659 pixels for the
    // pages, the page width ScriptPageLayoutMemoAndButtons asserts.
    EXPECT_EQ(mForm->size(), QSize(894, 600));
    EXPECT_EQ(mForm->windowTitle(), Brand().Application);
    // The window offers no maximize button; it only changes size through resize, as
    // MenuNamesFollowTheMenusWidth does.
    EXPECT_FALSE(mForm->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(Find(*mForm, QStringLiteral("Panel_Menu"))->geometry(), QRect(0, 0, 235, 600));
    // Markup in a name from the cloud is shown as typed.
    Apply({TFakeCentral::Integration(QStringLiteral("A"), QStringLiteral("<b>Alpha</b>"))});
    // An index of -1 selects the integration itself rather than one of its scripts.
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    EXPECT_EQ(Label(QStringLiteral("Label_TabHeader"))->text(), QStringLiteral("<b>Alpha</b>"));
    // Every label that has text must use Qt::PlainText, so markup coming from a record is never
    // rendered, wherever it appears.
    for (QLabel* label : mForm->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
}

TEST_F(ConfigurationForm, MenuEntriesAndActionLinkPositions) {
    struct Case {
        const char* Label;
        std::vector<TVoxidra2014CommunicationEventReplicatorInfoRecord> List;
        std::vector<std::pair<QString, int>> Entries;
        int AddReplicatorTop;
    };
    // Entries start at y 96 and are 26 pixels apart. The "add" icon sits 4 pixels below the last
    // entry: 96 + 26 * 2 + 4 = 152 for two scripts, 96 + 26 * 3 + 4 = 178 for three entries, and
    // 96 + 4 = 100 with none. In the second case the integrations come before the script, though
    // the DefaultScripts record sits between A and B in the list, and the disabled B is still
    // listed.
    const std::vector<Case> cases = {
        {"scripts only",
         {TFakeCentral::DefaultScripts({TFakeCentral::Script("One"), TFakeCentral::Script("Two")})},
         {{QStringLiteral("MenuScript:0"), 96}, {QStringLiteral("MenuScript:1"), 122}},
         152},
        {"integrations and scripts",
         {TFakeCentral::Integration("A", "Alpha"),
          TFakeCentral::DefaultScripts({TFakeCentral::Script("One")}),
          TFakeCentral::Integration("B", "Beta", false)},
         {{QStringLiteral("MenuReplicator:A"), 96},
          {QStringLiteral("MenuReplicator:B"), 122},
          {QStringLiteral("MenuScript:0"), 148}},
         178},
        {"empty", {}, {}, 100},
    };
    for (const Case& c : cases) {
        // Each case replaces the whole list, so entries from the previous case must be gone by the
        // time they are counted.
        Apply(c.List);
        int entries = 0;
        // The prefix match is case-sensitive, so mMenuGeneralInformation is not counted. Only the
        // rebuilt integration and script entries are. The DefaultScripts record adds only its
        // script entries, none for itself.
        for (TKeyPressPanel* panel : mForm->findChildren<TKeyPressPanel*>())
            if (panel->objectName().startsWith(QLatin1String("Menu")))
                ++entries;
        EXPECT_EQ(entries, static_cast<int>(c.Entries.size())) << c.Label;
        for (const auto& [name, top] : c.Entries) {
            TKeyPressPanel* entry = Panel(name);
            ASSERT_NE(entry, nullptr) << c.Label << " " << name.toStdString();
            EXPECT_EQ(entry->geometry(), QRect(0, top, 235, 26)) << c.Label << " " << name.toStdString();
        }
        // Each action link sits one pixel below its icon. The script row is 22 pixels below the
        // integration row.
        EXPECT_EQ(Label(QStringLiteral("Image_AddReplicator"))->y(), c.AddReplicatorTop) << c.Label;
        EXPECT_EQ(Panel(QStringLiteral("mActionAddReplicator"))->y(), c.AddReplicatorTop + 1) << c.Label;
        EXPECT_EQ(Label(QStringLiteral("Image_AddCallFieldScript"))->y(), c.AddReplicatorTop + 22) << c.Label;
        EXPECT_EQ(Panel(QStringLiteral("mActionAddCallFieldScript"))->y(), c.AddReplicatorTop + 23)
            << c.Label;
    }
    // Entry texts: nine blanks and the name, the script's application when it names one.
    auto scripted = TFakeCentral::Script("Named");
    scripted.XmlApplication = QStringLiteral("Exact Online");
    Apply({TFakeCentral::Integration("A", "Alpha"), TFakeCentral::DefaultScripts({scripted})});
    // An integration entry carries its id and an ExtraTag of -1. A script entry carries the id of
    // the record that holds the script.
    EXPECT_EQ(Panel("MenuReplicator:A")->StringTag(), QStringLiteral("A"));
    EXPECT_EQ(Panel("MenuReplicator:A")->ExtraTag(), -1);
    EXPECT_EQ(Panel("MenuScript:0")->StringTag(), QStringLiteral("DefaultScripts"));
    // Menu captions are indented with nine blanks. A script whose XmlApplication is set shows that
    // text instead of its own name.
    EXPECT_EQ(LinkText(Panel("MenuReplicator:A")), QStringLiteral("         Alpha"));
    EXPECT_EQ(LinkText(Panel("MenuScript:0")), QStringLiteral("         Exact Online"));
    EXPECT_EQ(LinkText(Panel("mActionAddCallFieldScript")), QStringLiteral("Add script"));
}

// A long integration name used to run over the user's name and e-mail address in the tab header and
// was cut without a sign in the menu.
TEST_F(ConfigurationForm, LongNamesEndInAnEllipsisWithTheWholeNameAsToolTip) {
    const QString longName =
        QStringLiteral("Exact Online - Sales department of the northern region, all branches");
    Apply({TFakeCentral::Integration("A", longName), TFakeCentral::Integration("B", "Helpdesk"),
           TFakeCentral::DefaultScripts({TFakeCentral::Script(longName)})});
    // Signing in lays out the user name, the e-mail address and the sign-out link on the right.
    // Their leftmost x is the limit the header and the rename icon must stay left of.
    mForm->StateSignedIn();
    const int userLeft = std::min(
        {Label("Label_SigninUserName")->x(), Label("Label_SigninEmail")->x(), Panel("mActionSignOut")->x()});
    struct Case {
        QString mId;
        int mScript;
        QString mHeader; // shown whole when not empty; else elided
    };
    // A and the script share the long name, so their headers are elided. B's short name must
    // appear whole and without a tool tip.
    const Case cases[] = {{QStringLiteral("A"), -1, QString()},
                          {QStringLiteral("DefaultScripts"), 0, QString()},
                          {QStringLiteral("B"), -1, QStringLiteral("Helpdesk")}};
    for (const auto& c : cases) {
        mForm->SelectReplicator(c.mId, c.mScript);
        QLabel* header = Label("Label_TabHeader");
        if (c.mHeader.isEmpty()) {
            EXPECT_TRUE(header->text().endsWith(QChar(0x2026))) << header->text().toStdString();
            // chopped(1) drops the ellipsis. What remains must be a prefix of the name, so the cut
            // happens only at the end.
            EXPECT_TRUE(longName.startsWith(header->text().chopped(1)));
            EXPECT_EQ(header->toolTip(), longName);
        } else {
            EXPECT_EQ(header->text(), c.mHeader);
            EXPECT_TRUE(header->toolTip().isEmpty());
        }
        EXPECT_LT(header->geometry().right(), userLeft) << c.mId.toStdString();
        // The rename icon exists only on integration pages, so it is checked only when no script
        // index is selected.
        if (c.mScript < 0) {
            EXPECT_LT(Panel("mActionReplicatorRename")->geometry().right(), userLeft);
        }
    }
    for (const char* name : {"MenuReplicator:A", "MenuScript:0"}) {
        TKeyPressPanel* entry = Panel(QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr) << name;
        // Only the entry's direct child label is taken, so a nested label cannot be mistaken for
        // the caption.
        QLabel* caption = entry->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_TRUE(caption->text().endsWith(QChar(0x2026))) << name;
        // Drawn whole, also in the bold face of the selected entry.
        QFont bold = caption->font();
        bold.setBold(true);
        EXPECT_LE(QFontMetrics(bold).horizontalAdvance(caption->text()), entry->width()) << name;
        EXPECT_EQ(entry->toolTip(), longName) << name;
    }
    EXPECT_TRUE(Panel("MenuReplicator:B")->toolTip().isEmpty());
}

TEST_F(ConfigurationForm, SelectionRules) {
    Apply({TFakeCentral::Integration("A", "Alpha"),
           TFakeCentral::DefaultScripts({TFakeCentral::Script("One"), TFakeCentral::Script("Two")})});
    struct Case {
        const char* Id;
        int Index;
        const char* Page;
        const char* SelectedId;
        int SelectedIndex;
    };
    // For an integration the index is ignored: 5 becomes -1. A script index in range opens the
    // script page. An index past the end, -1 on the scripts record, an unknown id or an empty id
    // all fall back to the general page with an empty id and -1.
    const Case cases[] = {
        {"A", 5, "Panel_ReplicatorSettings", "A", -1},
        {"DefaultScripts", 1, "Panel_UnlinkedScript", "DefaultScripts", 1},
        {"DefaultScripts", 2, "Panel_GeneralInformation", "", -1},
        {"DefaultScripts", -1, "Panel_GeneralInformation", "", -1},
        {"unknown", -1, "Panel_GeneralInformation", "", -1},
        {"", 0, "Panel_GeneralInformation", "", -1},
    };
    for (const Case& c : cases) {
        mForm->SelectReplicator(QString::fromLatin1(c.Id), c.Index);
        EXPECT_EQ(CurrentPage(), QString::fromLatin1(c.Page)) << c.Id << " " << c.Index;
        EXPECT_EQ(mForm->SelectedReplicatorId(), QString::fromLatin1(c.SelectedId)) << c.Id;
        EXPECT_EQ(mForm->SelectedScriptIndex(), c.SelectedIndex) << c.Id;
        // The rename icon follows the page: it is shown on the integration page and hidden on the
        // other two.
        EXPECT_EQ(Shown("mActionReplicatorRename"),
                  QLatin1String(c.Page) == QLatin1String("Panel_ReplicatorSettings"));
    }
    // The selection survives a list update while the integration is still listed.
    mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 1);
    // Rebuilding from an unchanged list keeps the script selection, because the selected id and
    // index are still present.
    mForm->RepaintReplicators();
    EXPECT_EQ(mForm->SelectedScriptIndex(), 1);
    // ... and falls back to the general page once the script is gone.
    Apply({TFakeCentral::Integration("A", "Alpha"),
           TFakeCentral::DefaultScripts({TFakeCentral::Script("One")})});
    // Once the selected index no longer exists, the form switches to the general page and restores
    // its header text.
    EXPECT_EQ(CurrentPage(), QStringLiteral("Panel_GeneralInformation"));
    EXPECT_EQ(Label("Label_TabHeader")->text(), QStringLiteral("General information"));
}

TEST_F(ConfigurationForm, MenuColoursForSelectedHoveredAndIdleEntries) {
    auto scripts = TFakeCentral::DefaultScripts({TFakeCentral::Script("One")});
    Apply({TFakeCentral::Integration("A", "Alpha"), TFakeCentral::Integration("B", "Beta"), scripts});
    // The entry's Window palette colour is its background. The first child label's bold flag shows
    // whether the entry is drawn as selected.
    auto colour = [this](const char* aName) { return Panel(aName)->palette().color(QPalette::Window); };
    auto bold = [this](const char* aName) { return Panel(aName)->findChild<QLabel*>()->font().bold(); };
    const QColor dark(0x30, 0x6F, 0x44);
    const QColor idle(0x40, 0x95, 0x5B);

    // Before any selection, "General information" is the selected entry: dark and bold.
    EXPECT_EQ(colour("mMenuGeneralInformation"), dark);
    EXPECT_TRUE(bold("mMenuGeneralInformation"));
    // Selecting A moves dark and bold to its entry. B and "General information" go back to the
    // idle colour in regular weight.
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    EXPECT_EQ(colour("MenuReplicator:A"), dark);
    EXPECT_TRUE(bold("MenuReplicator:A"));
    EXPECT_EQ(colour("MenuReplicator:B"), idle);
    EXPECT_FALSE(bold("MenuReplicator:B"));
    EXPECT_EQ(colour("mMenuGeneralInformation"), idle);
    EXPECT_FALSE(bold("mMenuGeneralInformation"));

    // Hover darkens without bold.
    QEvent enter(QEvent::Enter);
    // An Enter event sets Tag to 2 and darkens the entry without making it bold. The matching
    // Leave event restores the idle colour.
    QApplication::sendEvent(Panel("MenuReplicator:B"), &enter);
    EXPECT_EQ(Panel("MenuReplicator:B")->Tag(), 2);
    EXPECT_EQ(colour("MenuReplicator:B"), dark);
    EXPECT_FALSE(bold("MenuReplicator:B"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Panel("MenuReplicator:B"), &leave);
    EXPECT_EQ(colour("MenuReplicator:B"), idle);

    // The selected script entry is bold, in the regular family.
    TBrandValues brand = Brand();
    // Two different families show which one each entry uses. A selected script keeps FontRegular's
    // family in bold, while a selected integration switches to FontBold's family.
    brand.FontRegular = QStringLiteral("DejaVu Serif");
    brand.FontBold = QStringLiteral("DejaVu Sans");
    TBrandScope scope(brand);
    mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 0);
    EXPECT_TRUE(bold("MenuScript:0"));
    EXPECT_EQ(Panel("MenuScript:0")->findChild<QLabel*>()->font().family(), QStringLiteral("DejaVu Serif"));
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    EXPECT_EQ(Panel("MenuReplicator:A")->findChild<QLabel*>()->font().family(),
              QStringLiteral("DejaVu Sans"));

    // What the user sees: the selected entry's pixels.
    const QImage image = mForm->grab().toImage();
    EXPECT_EQ(image.pixelColor(3, 98), dark);
    EXPECT_EQ(image.pixelColor(3, 130), idle);
    EXPECT_EQ(image.pixelColor(3, 400), idle);
}

TEST_F(ConfigurationForm, LowerRowsByVisibility) {
    struct Case {
        const char* Label;
        const char* Manual;
        const char* Website;
        const char* Client;
        int ManualTop, WebsiteTop, ClientTop; // -1: hidden
    };
    // Visible rows stack upwards from y 543 in steps of 22, and hidden rows leave no gap. With all
    // three rows: 499, 521, 543. With manual and client only: 521, 543. A file: address hides the
    // website row just like an empty one.
    const Case cases[] = {
        {"all", "pdf", "https://example.com", "Client", 499, 521, 543},
        {"no client", "pdf", "https://example.com", "", 521, 543, -1},
        {"manual only", "pdf", "", "", 543, -1, -1},
        {"manual and client", "pdf", "", "Client", 521, -1, 543},
        {"website only", "", "https://example.com", "", -1, 543, -1},
        {"unsafe website hidden", "", "file:///etc/passwd", "", -1, -1, -1},
        {"nothing", "", "", "", -1, -1, -1},
    };
    for (const Case& c : cases) {
        TBrandValues brand = Brand();
        brand.ManualExtension = QString::fromLatin1(c.Manual);
        brand.WebsiteAddress = QString::fromLatin1(c.Website);
        // The brand is changed before Create, so the rows are laid out from the new values when
        // the form is built.
        TBrandScope scope(brand);
        Create(QString::fromLatin1(c.Client));
        const std::pair<const char*, int> rows[] = {
            {"OpenManual", c.ManualTop}, {"VisitWebsite", c.WebsiteTop}, {"OpenClient", c.ClientTop}};
        for (const auto& [row, top] : rows) {
            // Each row has an icon named Image_ plus the row name and a link named mAction plus
            // the row name. Both must be shown or hidden together.
            const QString image = QStringLiteral("Image_") + QString::fromLatin1(row);
            const QString link = QStringLiteral("mAction") + QString::fromLatin1(row);
            EXPECT_EQ(Shown(image), top >= 0) << c.Label << " " << row;
            EXPECT_EQ(Shown(link), top >= 0) << c.Label << " " << row;
            if (top >= 0) {
                EXPECT_EQ(Label(image)->y(), top) << c.Label << " " << row;
            }
        }
    }
}

TEST_F(ConfigurationForm, LowerLinksOpenOnlyWhatIsSafe) {
    QList<QUrl> opened;
    TBrandValues brand = Brand();
    brand.Application = QStringLiteral("Tool");
    brand.ManualExtension = QStringLiteral("pdf");
    brand.WebsiteAddress = QStringLiteral("https://www.example.com/help");
    brand.WebsiteCaption = QStringLiteral("Help centre");
    TBrandScope scope(brand);
    Create(QStringLiteral("Client"));
    // The opener records every URL instead of opening it, so the test can count what each click
    // would have opened.
    mForm->SetUrlOpener([&](const QUrl& aUrl) {
        opened << aUrl;
        return true;
    });
    EXPECT_EQ(LinkText(Panel("mActionVisitWebsite")), QStringLiteral("Help centre"));
    QTest::mouseClick(Panel("mActionVisitWebsite"), Qt::LeftButton);
    // The manual's file name is the Application brand value plus the ManualExtension, in the tool
    // folder. Before Tool.pdf exists the click opens nothing, so only two URLs are recorded in the
    // end.
    QTest::mouseClick(Panel("mActionOpenManual"), Qt::LeftButton); // no Tool.pdf yet: nothing
    QFile manual(mToolFolder.filePath(QStringLiteral("Tool.pdf")));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    QTest::mouseClick(Panel("mActionOpenManual"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://www.example.com/help")));
    // The manual is opened through its canonical path as a local file URL.
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QFileInfo(manual).canonicalFilePath()));

    // The client link: "(auto-install)" and the installer until the client is there.
    EXPECT_EQ(LinkText(Panel("mActionOpenClient")), QStringLiteral("Open client (auto-install)"));
    // While the client is not installed, the link says "(auto-install)" and a click asks the fake
    // to install it. After RepaintOpenClient sees ClientInstalledFlag, the same link runs the
    // client.
    QTest::mouseClick(Panel("mActionOpenClient"), Qt::LeftButton);
    mFake.ClientInstalledFlag = true;
    mForm->RepaintOpenClient();
    EXPECT_EQ(LinkText(Panel("mActionOpenClient")), QStringLiteral("Open client"));
    QTest::mouseClick(Panel("mActionOpenClient"), Qt::LeftButton);
    EXPECT_EQ(mFake.Calls, (QStringList{"InstallClient", "RunClient"}));
}

TEST_F(ConfigurationForm, BrandPictureVariants) {
    // For each product in kBrandPictureVariants the form is rebuilt. Exactly one visible user
    // picture and one visible application picture must remain, each named by the variant suffix
    // the table gives.
    for (const auto& c : kBrandPictureVariants) {
        TBrandValues brand = Brand();
        brand.Product = QString::fromLatin1(c.mProduct);
        TBrandScope scope(brand);
        Create();
        QStringList users, applications;
        for (QLabel* label : mForm->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(mForm.get()))
                continue;
            if (label->objectName().startsWith(QLatin1String("Image_User")))
                users << label->objectName();
            if (label->objectName().startsWith(QLatin1String("Image_GeneralInformationApplication")))
                applications << label->objectName();
        }
        EXPECT_EQ(users, QStringList{QStringLiteral("Image_User") + QLatin1String(c.mVariant)}) << c.mProduct;
        EXPECT_EQ(applications, QStringList{QStringLiteral("Image_GeneralInformationApplication") +
                                            QLatin1String(c.mApplicationVariant)})
            << c.mProduct;
    }
}

TEST_F(ConfigurationForm, KeyboardOnLinksAndEntries) {
    Apply({TFakeCentral::Integration("A", "Alpha")});
    mForm->show();
    // The window must be exposed before keys are sent, since QTest key clicks go to visible
    // widgets.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mForm.get()));

    // Space on "Sign out": one sign-out, and only after the key press has been handled.
    TKeyPressPanel* signOut = Panel("mActionSignOut");
    // Sign-out's right edge at 829 is checked here and again after focus, to catch the underline
    // changing its width.
    EXPECT_EQ(signOut->geometry().right() + 1, 829);
    QTest::keyClick(signOut, Qt::Key_Space);
    // Space on "Sign out" does nothing while the key event is still being handled. The single
    // SignOut call appears only after processEvents runs the posted work.
    EXPECT_EQ(mFake.Calls.count(QStringLiteral("SignOut")), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(mFake.Calls, QStringList{QStringLiteral("SignOut")});
    mFake.Calls.clear();

    // Enter on an entry shows its page; Enter on a link acts as a click.
    QTest::keyClick(Panel("MenuReplicator:A"), Qt::Key_Return);
    EXPECT_EQ(CurrentPage(), QStringLiteral("Panel_ReplicatorSettings"));
    // Enter and Space act as clicks on the add links; the letter A does nothing. The calls list
    // therefore holds exactly one call per click.
    QTest::keyClick(Panel("mActionAddReplicator"), Qt::Key_Enter);
    QTest::keyClick(Panel("mActionAddCallFieldScript"), Qt::Key_Space);
    QTest::keyClick(Panel("mActionAddCallFieldScript"), Qt::Key_A);
    EXPECT_EQ(mFake.Calls, (QStringList{"Wizard::All", "WizardScript:DefaultScripts:-1"}));

    // Focus sets bit 0 and underlines a link.
    mForm->activateWindow();
    // Focus checks need the active window, so the test stops here if the window cannot be
    // activated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mForm.get())) << "the focus checks need the active window";
    signOut->setFocus();
    // Focus sets bit 0 of Tag and underlines the link's label, without moving its right edge.
    EXPECT_EQ(signOut->Tag() & 1, 1);
    EXPECT_TRUE(signOut->findChild<QLabel*>()->font().underline());
    EXPECT_EQ(signOut->geometry().right() + 1, 829);
}

// A list refresh may arrive while an entry's own click is still running; the entries it replaces must
// outlive that click.
TEST_F(ConfigurationForm, RefreshDuringAnEntryClickReleasesEntriesLater) {
    Apply({TFakeCentral::Integration("A", "Alpha"), TFakeCentral::Integration("B", "Beta")});
    QPointer<TKeyPressPanel> old = Panel("MenuReplicator:A");
    // The fake runs a list rebuild while the entry's click handler reads its record. This replaces
    // the menu during that entry's own click.
    mFake.DuringNextRecordRead = [this] { mForm->RepaintReplicators(); };
    QTest::mouseClick(old, Qt::LeftButton);
    // The clicked entry is only hidden, and a new entry takes its name. It is deleted only when
    // DeferredDelete events are processed, after which the QPointer is null. The selection made by
    // the click still holds.
    ASSERT_FALSE(old.isNull());
    EXPECT_TRUE(old->isHidden());
    EXPECT_NE(Panel("MenuReplicator:A"), old.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(mForm->SelectedReplicatorId(), QStringLiteral("A"));
}

TEST_F(ConfigurationForm, IntegrationPageLayoutNormalAndLiveSearch) {
    auto normal = TFakeCentral::Integration("A", "Alpha");
    normal.NotificationTemplate.Header = QStringLiteral("Incoming call");
    normal.NotificationTemplate.Body = {QStringLiteral("$(Name)"), QStringLiteral("#(Caller number)"),
                                        QStringLiteral("x")};
    normal.Scripts = {TFakeCentral::Script("One"), TFakeCentral::Script("Two", false)};
    SetIdentifierValue(normal.NumberSettings, QStringLiteral("AreaCode"), QStringLiteral("30"));
    auto live = TFakeCentral::Integration("L", "Live");
    live.DatasourceType = QStringLiteral("LiveType");
    mFake.LiveSearchTypes = {QStringLiteral("LiveType")};
    Apply({normal, live});

    mForm->SelectReplicator(QStringLiteral("A"), -1);
    auto* rich = Find<QTextEdit>(*mForm, "RichEdit_ReplicatorClientNotification");
    // With a header and three body lines, the notification block starts at y 131. The text box
    // sits 22 pixels lower, at 153, and is 62 high.
    EXPECT_EQ(Label("Label_ReplicatorClientNotificationHeader")->y(), 131);
    EXPECT_EQ(rich->geometry().topLeft(), QPoint(29, 153));
    EXPECT_EQ(rich->height(), 62);
    // The action section starts 35 pixels below the notification block: 131 + 62 + 35 = 228. Its
    // lines sit 21 lower at 249 and are 36 high for two scripts, one 16-pixel label per 18-pixel
    // step or so.
    const int action = 131 + 62 + 35;
    EXPECT_EQ(Label("Label_ReplicatorActionHeader")->y(), action);
    EXPECT_EQ(Panel("mActionReplicatorScriptsInfo")->geometry().right() + 1, 653);
    auto* lines = Find(*mForm, "Panel_ReplicatorActionLines");
    EXPECT_EQ(lines->geometry().y(), action + 21);
    EXPECT_EQ(lines->height(), 36);
    EXPECT_EQ(Label("Label_ReplicatorAction:1")->geometry(), QRect(20, 19, lines->width() - 20, 16));
    // Script "Two" was made disabled, so its line (index 1) is drawn disabled.
    EXPECT_FALSE(Label("Label_ReplicatorAction:1")->isEnabled());
    // b is 249 + 36 = 285, where the action lines end. The synchronization labels and buttons are
    // placed at fixed offsets from it, and Enable sits one 25-pixel button height plus 4 below
    // Synchronize now.
    const int b = action + 21 + 36;
    EXPECT_EQ(Label("Label_ReplicatorSynchronizationInfoHeader")->y(), b + 25);
    EXPECT_EQ(Label("Label_ReplicatorSynchronizationRecords")->y(), b + 47);
    EXPECT_EQ(Label("Label_ReplicatorSynchronizationNext")->y(), b + 68);
    EXPECT_EQ(Button("Button_ReplicatorSynchronizeNow")->y(), b + 51);
    EXPECT_EQ(Button("Button_ReplicatorEnable")->y(), b + 51 + 25 + 4);
    // The area code comes from the record's number settings. The country code is not set, so its
    // label keeps the caption and ends in a blank.
    EXPECT_EQ(Label("Label_ReplicatorAreaCode")->text(), QStringLiteral("Database area code: 30"));
    EXPECT_EQ(Label("Label_ReplicatorCountryCode")->text(), QStringLiteral("Database country code: "));
    EXPECT_EQ(Label("Label_ReplicatorSourceInfo")->text(), QStringLiteral("Summary of Exact"));
    // Rename icon: 9 pixels right of the header.
    EXPECT_EQ(Panel("mActionReplicatorRename")->x(), Label("Label_TabHeader")->geometry().right() + 1 + 9);

    // A datasource type in the fake's LiveSearchTypes makes a live-search integration. Its
    // notification block moves up to 59 and shrinks to 20, the location and synchronization
    // sections are hidden, and Enable lines up with Delete.
    mForm->SelectReplicator(QStringLiteral("L"), -1);
    EXPECT_EQ(Label("Label_ReplicatorClientNotificationHeader")->y(), 59);
    EXPECT_EQ(rich->height(), 20);
    EXPECT_FALSE(Shown("Label_ReplicatorLocationInfoHeader"));
    EXPECT_FALSE(Shown("Label_ReplicatorSynchronizationInfoHeader"));
    EXPECT_FALSE(Shown("Button_ReplicatorSynchronizeNow"));
    EXPECT_EQ(Button("Button_ReplicatorEnable")->y(), Button("BitBtn_ReplicatorDelete")->y());
}

TEST_F(ConfigurationForm, NotificationFragmentsCarryTheirColours) {
    auto record = TFakeCentral::Integration("A", "Alpha");
    record.NotificationTemplate.Header = QStringLiteral("Call $(Name)");
    record.NotificationTemplate.Body = {QStringLiteral("<b>#(Caller number)</b> $(open")};
    Apply({record});
    // The translation is set before the page is built by SelectReplicator, so #(Caller number) is
    // translated while $(Name) only loses its markers.
    mFake.Translation = [](const QString& aText) {
        return aText == QLatin1String("Caller number") ? QStringLiteral("Nummer beller") : aText;
    };
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    auto* rich = Find<QTextEdit>(*mForm, "RichEdit_ReplicatorClientNotification");
    // "<b>" in the body is kept as literal text, and an unclosed "$(open" stays as typed.
    EXPECT_EQ(rich->toPlainText(), QStringLiteral("Call Name\n<b>Nummer beller</b> $(open"));
    struct Seen {
        QString Text;
        QColor Colour;
        bool Bold;
    };
    std::vector<Seen> seen;
    // Every fragment of every block is collected with its colour and weight. Each distinct format
    // run is one fragment, so there must be exactly five.
    for (QTextBlock block = rich->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            seen.push_back({it.fragment().text(), it.fragment().charFormat().foreground().color(),
                            it.fragment().charFormat().fontWeight() == QFont::Bold});
    ASSERT_EQ(seen.size(), 5u);
    // The header text is black and bold. A $() field is blue, a translated #() field is green, and
    // the literal "<b>" is not bold.
    EXPECT_EQ(seen[0].Text, QStringLiteral("Call "));
    EXPECT_EQ(seen[0].Colour, QColor(Qt::black));
    EXPECT_TRUE(seen[0].Bold);
    EXPECT_EQ(seen[1].Text, QStringLiteral("Name"));
    EXPECT_EQ(seen[1].Colour, QColor(0, 0, 255));
    EXPECT_EQ(seen[2].Text, QStringLiteral("<b>"));
    EXPECT_FALSE(seen[2].Bold);
    EXPECT_EQ(seen[3].Text, QStringLiteral("Nummer beller"));
    EXPECT_EQ(seen[3].Colour, QColor(0, 128, 0));
    EXPECT_EQ(seen[4].Text, QStringLiteral("</b> $(open"));
}

TEST_F(ConfigurationForm, SynchronizationStates) {
    auto here = TFakeCentral::Integration("H", "Here");
    // H was synchronized 150 minutes before kNow and is due again in 10 minutes. The test expects
    // these to read as "2 hours ago" and "in 10 minutes".
    here.RecordCount = 1200;
    here.SynchronizedTimeStamp = kNow - 150.0 / 1440;
    here.NextUpdate = kNow + 10.0 / 1440;
    auto elsewhere = TFakeCentral::Integration("E", "Elsewhere");
    // E was created on another computer and does not use cloud sync, so only that computer may
    // change its source.
    elsewhere.CreatorComputerName = QStringLiteral("OTHER-PC");
    elsewhere.CloudSync = false;
    auto disabled = TFakeCentral::Integration("D", "Disabled", false);
    Apply({here, elsewhere, disabled});
    auto next = [this] { return Label("Label_ReplicatorSynchronizationNext")->text(); };
    auto syncNow = [this] { return Button("Button_ReplicatorSynchronizeNow")->isEnabled(); };

    mForm->SelectReplicator(QStringLiteral("H"), -1);
    EXPECT_EQ(Label("Label_ReplicatorSynchronizationRecords")->text(),
              QStringLiteral("Current set: 1200 phone number records (2 hours ago)"));
    EXPECT_EQ(next(), QStringLiteral("Automatic synchronization in 10 minutes"));
    EXPECT_TRUE(syncNow());
    EXPECT_TRUE(Shown("mActionReplicatorSourceInfo"));
    EXPECT_FALSE(Shown("Label_ReplicatorSourceInfoCannotModify"));

    // The local service stopped: only integrations of this computer depend on it.
    mFake.ZOLTState = eServiceStopped;
    mForm->IntegrationStateChanged(QStringLiteral("H"));
    EXPECT_EQ(next(), QStringLiteral("Synchronization service is not active"));
    EXPECT_FALSE(syncNow());

    // An active task reports its status, percentage and count in the next-sync line, and
    // Synchronize now stays disabled while it runs.
    mFake.Progress[QStringLiteral("E")].TaskStatus = QStringLiteral("Active");
    mFake.Progress[QStringLiteral("E")].ProgressInfoStatus = QStringLiteral("UploadingData");
    mFake.Progress[QStringLiteral("E")].ProgressInfoPercentage = 55.5;
    mFake.Progress[QStringLiteral("E")].ProgressInfoProgress = 1200;
    mForm->SelectReplicator(QStringLiteral("E"), -1);
    EXPECT_EQ(next(), QStringLiteral("Uploading data: 55.5% (1200)"));
    EXPECT_FALSE(syncNow());
    EXPECT_EQ(Label("Label_ReplicatorSynchronizationRecords")->text(),
              QStringLiteral("Not synchronized yet"));
    EXPECT_FALSE(Shown("mActionReplicatorSourceInfo"));
    QLabel* cannot = Label("Label_ReplicatorSourceInfoCannotModify");
    EXPECT_TRUE(Shown("Label_ReplicatorSourceInfoCannotModify"));
    EXPECT_EQ(cannot->text(), QStringLiteral("Can only be modified from computer OTHER-PC"));
    // The cannot-modify label replaces the source-info link and ends at x 633.
    EXPECT_EQ(cannot->geometry().right() + 1, 633);

    // A failure shows its reason in the remark line and lets the user try again.
    mFake.Progress[QStringLiteral("E")].TaskStatus = QStringLiteral("Failed");
    mForm->IntegrationStateChanged(QStringLiteral("E"));
    EXPECT_TRUE(Shown("Label_ReplicatorSynchronizationRemark"));
    EXPECT_EQ(Label("Label_ReplicatorSynchronizationRemark")->text(), QStringLiteral("Failed"));
    EXPECT_TRUE(syncNow());
    QLabel* remark = Label("Label_ReplicatorSynchronizationRemark");
    EXPECT_EQ(remark->height(), Button("BitBtn_ReplicatorDelete")->y() - remark->y() - 10);

    // Another integration's message changes nothing; the selected one's shows.
    mForm->ReplicatorSynchronizationMessage(QStringLiteral("H"), QStringLiteral("other"));
    EXPECT_EQ(remark->text(), QStringLiteral("Failed"));
    mForm->ReplicatorSynchronizationMessage(QStringLiteral("E"), QStringLiteral("Server said no"));
    EXPECT_EQ(remark->text(), QStringLiteral("Server said no"));

    // A disabled integration shows a red notice instead of a record count, has an empty next-sync
    // line, cannot be synchronized, and offers Enable.
    mForm->SelectReplicator(QStringLiteral("D"), -1);
    QLabel* records = Label("Label_ReplicatorSynchronizationRecords");
    EXPECT_EQ(records->text(), QStringLiteral("This recognition is disabled"));
    EXPECT_EQ(records->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(next(), QString());
    EXPECT_FALSE(syncNow());
    EXPECT_EQ(Button("Button_ReplicatorEnable")->text(), QStringLiteral("Enable"));
}

TEST_F(ConfigurationForm, IntegrationPageButtons) {
    Apply({TFakeCentral::Integration("A", "Alpha"), TFakeCentral::Integration("B", "Beta", false)});
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    // Enable on the enabled A asks to disable it (false). On the disabled B it asks to enable it
    // (true).
    Button("Button_ReplicatorEnable")->click();
    Button("Button_ReplicatorSynchronizeNow")->click();
    for (const char* link : {"mActionReplicatorSourceInfo", "mActionReplicatorLocationInfo",
                             "mActionReplicatorClientNotification", "mActionReplicatorScriptsInfo",
                             "mActionReplicatorSynchronizationInfo", "mActionReplicatorRename"})
        QTest::mouseClick(Panel(link), Qt::LeftButton);
    mForm->SelectReplicator(QStringLiteral("B"), -1);
    Button("Button_ReplicatorEnable")->click();
    // The expected calls list one entry per click, in click order, each with the id of the
    // integration shown at the time.
    EXPECT_EQ(mFake.Calls, (QStringList{"Enable:A:false", "Synchronize:A", "Wizard:A:All", "Location:A",
                                        "Wizard:A:ClientNotification", "Wizard:A:Scripts", "Sync:A", "Name:A",
                                        "Enable:B:true"}));
}

// The timer keeps refreshing the list while the box is open; the id deleted is the one the user saw.
TEST_F(ConfigurationForm, RenameIconFrameAndFocusRules) {
    Apply({TFakeCentral::Integration("A", "Alpha")});
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    TKeyPressPanel* rename = Panel("mActionReplicatorRename");
    EXPECT_EQ(rename->size(), QSize(16, 16));
    // The top edge: all white without a frame, all grey when solid, both when dotted.
    struct Case {
        int Tag;
        int GreyPixels; // -1: some, but not all
    };
    // Bit 0 of Tag draws a solid grey frame and bit 1 a dotted one. With both bits (3) the top
    // edge is solid: all 16 pixels grey.
    const Case cases[] = {{0, 0}, {1, 16}, {3, 16}, {2, -1}};
    for (const Case& c : cases) {
        rename->SetTag(c.Tag);
        const QImage image = rename->grab().toImage();
        int grey = 0;
        // Only the top row of the icon is sampled. Counting grey pixels tells no frame (0), a
        // solid frame (16) and a dotted frame (some) apart.
        for (int x = 0; x < 16; ++x)
            grey += image.pixelColor(x, 0) == QColor(0x80, 0x80, 0x80) ? 1 : 0;
        if (c.GreyPixels >= 0) {
            EXPECT_EQ(grey, c.GreyPixels) << c.Tag;
        } else {
            EXPECT_GT(grey, 0);
            EXPECT_LT(grey, 16);
        }
    }

    // Tab order of the menu column: the entries follow "General information", before the links.
    const char* const chain[] = {"mMenuGeneralInformation",   "MenuReplicator:A",  "mActionAddReplicator",
                                 "mActionAddCallFieldScript", "mActionOpenManual", "mActionVisitWebsite"};
    // Walks the focus chain, skipping widgets that do not take Tab focus. It returns the widget
    // itself if it comes back around without finding one.
    auto nextTabStop = [](QWidget* aWidget) {
        QWidget* next = aWidget->nextInFocusChain();
        while (next != aWidget && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    // Each pair checks that Tab moves from one entry to the next, with the rebuilt integration
    // entry placed between "General information" and the add links.
    for (size_t i = 0; i + 1 < std::size(chain); ++i)
        EXPECT_EQ(nextTabStop(Panel(chain[i])), Panel(chain[i + 1])) << chain[i];

    // A hidden window leaves the focus where it is.
    mForm->hide();
    // Selecting nothing and then A while the window is hidden must not move focus to A's entry, so
    // bit 0 of its Tag stays clear.
    mForm->SelectReplicator(QString(), -1);
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    EXPECT_FALSE(Panel("MenuReplicator:A")->hasFocus());
    EXPECT_EQ(Panel("MenuReplicator:A")->Tag() & 1, 0);
}

TEST_F(ConfigurationForm, DeleteIntegrationUsesTheIdShownWhenAsked) {
    Apply({TFakeCentral::Integration("A", "Alpha"), TFakeCentral::Integration("B", "Beta")});
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    // While the question is open the selection moves to B. The delete that follows must still name
    // A, the id shown when the question was asked.
    mDuringConfirm = [this] { mForm->SelectReplicator(QStringLiteral("B"), -1); };
    Button("BitBtn_ReplicatorDelete")->click();
    mDuringConfirm = nullptr;
    ASSERT_EQ(mConfirmTexts.size(), 1);
    EXPECT_EQ(
        mConfirmTexts[0],
        QStringLiteral("Are you sure you want to delete this recognition? This action cannot be reversed."));
    // The second click asks again, now about B, and "No" sends nothing. Calls therefore end up
    // holding only Delete:A.
    mConfirmAnswer = false;
    Button("BitBtn_ReplicatorDelete")->click();
    EXPECT_EQ(mFake.Calls, QStringList{"Delete:A"});
}

TEST_F(ConfigurationForm, ScriptPageLayoutMemoAndButtons) {
    auto keys = TFakeCentral::Script("Keys", false);
    keys.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeServerCSD;
    keys.KeyStrokes.resize(3);
    keys.SubHeader = QStringLiteral("Keys for the CRM");
    Apply({TFakeCentral::DefaultScripts({TFakeCentral::Script("Web"), keys})});
    mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 1);
    // The script page is 659 by 504, the full area to the right of the menu.
    EXPECT_EQ(Find(*mForm, "Panel_UnlinkedScript")->size(), QSize(659, 504));
    EXPECT_EQ(Label("Label_CallFieldScriptInfoHeader")->pos(), QPoint(16, 3));
    EXPECT_EQ(Find(*mForm, "Bevel_CallFieldScriptSettings")->geometry().topLeft(), QPoint(17, 20));
    EXPECT_EQ(Find(*mForm, "Bevel_CallFieldScriptSettings")->width(), 637);
    auto* memo = Find<QPlainTextEdit>(*mForm, "Memo_CallFieldScriptSettings");
    // Seven lines need more than the memo's 89 pixels: it grows downwards instead of scrolling.
    EXPECT_EQ(memo->geometry().topLeft(), QPoint(29, 24));
    EXPECT_EQ(memo->width(), 449);
    EXPECT_GT(memo->height(), 89);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(Button("Button_ScriptEnable")->geometry(), QRect(484, 23, 170, 25));
    EXPECT_EQ(Button("BitBtn_CallFieldScriptDelete")->geometry(), QRect(19, 472, 112, 25));
    EXPECT_EQ(Panel("mActionCallFieldScriptInfo")->geometry().right() + 1, 653);
    EXPECT_EQ(Label("Label_TabHeader")->text(), QStringLiteral("Keys for the CRM"));
    EXPECT_FALSE(Shown("mActionReplicatorRename"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Keys\nKeys for the CRM\n \n \n[+ 3 keystrokes]\n \n"
                                                  "This script is currently disabled"));
    // A disabled script's summary is grey, and its button offers Enable.
    EXPECT_EQ(memo->palette().color(QPalette::Active, QPalette::Text), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(Button("Button_ScriptEnable")->text(), QStringLiteral("Enable"));
    // Enable on the disabled script at index 1 sends true, and the info link opens the script
    // wizard for that index.
    Button("Button_ScriptEnable")->click();
    QTest::mouseClick(Panel("mActionCallFieldScriptInfo"), Qt::LeftButton);

    mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 0);
    // The enabled script's four lines fit the memo's own 89 pixels, so the memo keeps its base
    // size, text is black, and the button offers Disable.
    EXPECT_EQ(memo->geometry(), QRect(29, 24, 449, 89)) << "four lines fit the memo's own height";
    EXPECT_EQ(Label("Label_TabHeader")->text(), QStringLiteral("Web"));
    EXPECT_EQ(Button("Button_ScriptEnable")->text(), QStringLiteral("Disable"));
    EXPECT_EQ(memo->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    Button("Button_ScriptEnable")->click();
    EXPECT_EQ(mFake.Calls, (QStringList{"ScriptEnable:DefaultScripts:1:true", "WizardScript:DefaultScripts:1",
                                        "ScriptEnable:DefaultScripts:0:false"}));
}

// At six lines or more the summary grew a scroll bar, and lines were out of sight.
TEST_F(ConfigurationForm, TheScriptSummaryShowsEveryLineWithoutAScrollBar) {
    auto busy = TFakeCentral::Script("Notepad", false);
    busy.SubHeader = QStringLiteral("Types the caller's number into Notepad");
    busy.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeFindApplication;
    busy.ApplicationExePath = QStringLiteral("notepad.exe");
    busy.ApplicationCaption = QStringLiteral("Untitled - Notepad");
    // Twelve keystrokes plus an application path and caption make the longest summary the test
    // builds.
    busy.KeyStrokes.resize(12);
    Apply({TFakeCentral::DefaultScripts({TFakeCentral::Script("Web"), busy})});
    for (const int script : {0, 1}) {
        mForm->SelectReplicator(QStringLiteral("DefaultScripts"), script);
        auto* memo = Find<QPlainTextEdit>(*mForm, "Memo_CallFieldScriptSettings");
        EXPECT_FALSE(memo->verticalScrollBar()->isVisibleTo(mForm.get())) << script;
        EXPECT_FALSE(memo->horizontalScrollBar()->isVisibleTo(mForm.get())) << script;
        // Adds up the heights of all blocks as laid out. The viewport must be at least that tall,
        // so no line is hidden, and the memo must end above the Delete button.
        QAbstractTextDocumentLayout* layout = memo->document()->documentLayout();
        qreal needed = 0;
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
            needed += layout->blockBoundingRect(block).height();
        EXPECT_GE(memo->viewport()->height(), needed) << script << ": every line is in sight";
        EXPECT_LE(memo->geometry().bottom(), Button("BitBtn_CallFieldScriptDelete")->y()) << script;
    }
}

// After a list refresh rebuilt the menu, the focus fell on the first integration entry, which then
// looked selected beside the entry of the page shown.
TEST_F(ConfigurationForm, AfterTheMenuIsRebuiltOnlyTheShownPagesEntryLooksSelected) {
    const QColor dark(0x30, 0x6F, 0x44);
    auto list =
        std::vector{TFakeCentral::Integration("A", "Alpha"), TFakeCentral::Integration("B", "Beta"),
                    TFakeCentral::DefaultScripts({TFakeCentral::Script("One"), TFakeCentral::Script("Two")})};
    // The same list is applied again in each case, so every menu entry is rebuilt while one page
    // is shown.
    Apply(list);
    mForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mForm.get()));
    struct Case {
        const char* mEntry;
        QString mId;
        int mScript;
    };
    const Case cases[] = {{"MenuReplicator:B", QStringLiteral("B"), -1},
                          {"MenuScript:1", QStringLiteral("DefaultScripts"), 1},
                          {"mMenuGeneralInformation", QString(), -1}};
    for (const Case& c : cases) {
        // Clicking the entry selects its page, and the assertion makes sure the click landed
        // before the rebuild.
        QTest::mouseClick(Panel(QString::fromLatin1(c.mEntry)), Qt::LeftButton);
        ASSERT_EQ(mForm->SelectedReplicatorId(), c.mId) << c.mEntry;
        Apply(list);
        // Processing events lets the replaced entries be deleted before focus and colours are
        // read.
        QCoreApplication::processEvents(); // the old entries go
        EXPECT_EQ(mForm->SelectedScriptIndex(), c.mScript) << c.mEntry;
        TKeyPressPanel* shown = Panel(QString::fromLatin1(c.mEntry));
        // Focus goes to the rebuilt entry of the page shown. Among the five entries only that one
        // has the dark background.
        EXPECT_EQ(QApplication::focusWidget(), shown) << c.mEntry;
        for (const char* name : {"mMenuGeneralInformation", "MenuReplicator:A", "MenuReplicator:B",
                                 "MenuScript:0", "MenuScript:1"}) {
            TKeyPressPanel* entry = Panel(QString::fromLatin1(name));
            EXPECT_EQ(entry->palette().color(QPalette::Window) == dark, entry == shown)
                << c.mEntry << " shown; " << name << " looks " << (entry == shown ? "idle" : "selected");
        }
    }
}

TEST_F(ConfigurationForm, ScriptDeleteSendsOnlyWhatTheUserSaw) {
    auto one = TFakeCentral::Script("One");
    auto two = TFakeCentral::Script("Two");
    auto three = TFakeCentral::Script("Three");
    // Confirmed: the script goes, the rest keep their order.
    Apply({TFakeCentral::DefaultScripts({one, two, three})});
    mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 1);
    Button("BitBtn_CallFieldScriptDelete")->click();
    EXPECT_EQ(mConfirmTexts.value(0),
              QStringLiteral("Are you sure you want to delete this script? This action cannot be reversed."));
    ASSERT_EQ(mFake.SetRecords.size(), 1u);
    ASSERT_EQ(mFake.SetRecords[0].Scripts.size(), 2u);
    EXPECT_EQ(mFake.SetRecords[0].Scripts[0].Name, QStringLiteral("One"));
    EXPECT_EQ(mFake.SetRecords[0].Scripts[1].Name, QStringLiteral("Three"));

    // Another client removed an earlier script meanwhile: index 1 now names "Three"; nothing is sent.
    mFake.SetRecords.clear();
    // During the question another client removes "One", so index 1 now names "Three". The test
    // expects no record to be sent, because the script at the index is not the one the user saw.
    mDuringConfirm = [&] { mFake.Find("DefaultScripts")->Scripts = {two, three}; };
    Button("BitBtn_CallFieldScriptDelete")->click();
    EXPECT_TRUE(mFake.SetRecords.empty());

    // The list became shorter than the index: nothing is sent.
    Apply({TFakeCentral::DefaultScripts({one, two})});
    mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 1);
    // The list shrinks to one script during the question, so index 1 no longer exists and nothing
    // is sent.
    mDuringConfirm = [&] { mFake.Find("DefaultScripts")->Scripts = {one}; };
    Button("BitBtn_CallFieldScriptDelete")->click();
    EXPECT_TRUE(mFake.SetRecords.empty());

    // No: nothing. The only script: an empty list.
    mDuringConfirm = nullptr;
    Apply({TFakeCentral::DefaultScripts({one})});
    mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 0);
    // "No" sends nothing. "Yes" on the only script sends its record with an empty script list.
    mConfirmAnswer = false;
    Button("BitBtn_CallFieldScriptDelete")->click();
    EXPECT_TRUE(mFake.SetRecords.empty());
    mConfirmAnswer = true;
    Button("BitBtn_CallFieldScriptDelete")->click();
    ASSERT_EQ(mFake.SetRecords.size(), 1u);
    EXPECT_EQ(mFake.SetRecords[0].ReplicatorId, QStringLiteral("DefaultScripts"));
    EXPECT_TRUE(mFake.SetRecords[0].Scripts.empty());
    // Feeding the sent record back as the list leaves no script at index 0, so the form falls back
    // to the general page.
    mFake.List = mFake.SetRecords;
    mForm->RepaintReplicators();
    EXPECT_EQ(CurrentPage(), QStringLiteral("Panel_GeneralInformation"));
}

TEST_F(ConfigurationForm, GeneralPageLanguageAndVersion) {
    auto* combo = Find<QComboBox>(*mForm, "ComboBox_GeneralInformationLanguage");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Nederlands"));
    // Choosing index 1 and then index 0 sends SetLanguage:19 and then SetLanguage:9, as the
    // recorded calls show.
    combo->setCurrentIndex(1);
    combo->setCurrentIndex(0);
    mFake.Language = 19;
    mForm->LanguageChanged();
    // After the fake reports language 19, LanguageChanged moves the combo to index 1 without
    // sending another SetLanguage.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(mFake.Calls, (QStringList{"SetLanguage:19", "SetLanguage:9"}));

    mFake.InstalledVersion = QStringLiteral("5.3.0");
    mFake.CurrentVersion = QStringLiteral("6.0.0");
    mFake.UpdateLink = QStringLiteral("https://example.com/setup");
    mForm->LanguageChanged();
    // An older installed version with an update link but no Updater file in the tool folder shows
    // "Unable to update" and no update link.
    EXPECT_EQ(Label("Label_GeneralInformationApplication")->text(),
              QStringLiteral("$BrandApplication version 5.3.0"));
    EXPECT_EQ(Label("Label_GeneralInformationApplicationUpToDate")->text(),
              QStringLiteral("Unable to update this application"));
    EXPECT_FALSE(Shown("mActionUpdate"));
    // An updater anybody but root could change is not offered; an installed one (root's) is.
    QFile updater(mToolFolder.filePath(QStringLiteral("Updater")));
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.close();
    // An Updater the test itself creates, owned by the test's user, is still not offered.
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    mForm->LanguageChanged();
    EXPECT_FALSE(Shown("mActionUpdate"));
    ASSERT_TRUE(updater.remove());
    // An Updater that links to /usr/bin/true is offered. The update link then sits 6 pixels right
    // of the status label, and clicking it asks the fake to update.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/usr/bin/true"), mToolFolder.filePath(QStringLiteral("Updater"))));
    mForm->LanguageChanged();
    QLabel* upToDate = Label("Label_GeneralInformationApplicationUpToDate");
    EXPECT_EQ(upToDate->text(), QStringLiteral("A newer version is available"));
    EXPECT_TRUE(Shown("mActionUpdate"));
    EXPECT_EQ(Panel("mActionUpdate")->x(), upToDate->geometry().right() + 1 + 6);
    QTest::mouseClick(Panel("mActionUpdate"), Qt::LeftButton);
    EXPECT_EQ(mFake.Calls.last(), QStringLiteral("UpdateApplication"));

    // The company name keeps its angle brackets as plain text. The user labels end at x 829, the
    // right edge shared with Sign out.
    mForm->StateSignedIn();
    EXPECT_EQ(Label("Label_GeneralInformationCompanyName")->text(), QStringLiteral("Example <Tenant>"));
    EXPECT_EQ(Label("Label_SigninUserName")->geometry().right() + 1, 829);
    EXPECT_EQ(Label("Label_SigninEmail")->geometry().right() + 1, 829);
    EXPECT_TRUE(mForm->isVisible());
    // Signing out hides the whole window.
    mForm->StateSignedOut();
    EXPECT_FALSE(mForm->isVisible());
}

TEST_F(ConfigurationForm, StatusLine) {
    QLabel* zolt = Label("Label_ZOLTState");
    QPushButton* start = Button("Button_ZOLTStart");
    auto rightEdge = [](QWidget* aWidget) { return aWidget->geometry().right() + 1; };

    // Within the grace period, with nobody signed in, the service line says it is being checked
    // and is drawn disabled. 5000 ticks later it says red "not signed in".
    mForm->ZOLTStartGracePeriod();
    mFake.ZOLTSignedInAs.clear();
    mForm->SecondTick();
    EXPECT_EQ(zolt->text(), QStringLiteral("The Caller Lookup Sync Service is being checked"));
    EXPECT_FALSE(zolt->isEnabled());
    mTick += 5000;
    mForm->SecondTick();
    EXPECT_EQ(zolt->text(), QStringLiteral("The Caller Lookup Sync Service is not signed in"));
    EXPECT_EQ(zolt->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
    // With no button shown, the line ends 10 pixels short of the 659-pixel page width.
    EXPECT_EQ(rightEdge(zolt), 659 - 10);

    mFake.ZOLTSignedInAs = QStringLiteral("ann");
    mForm->ZOLTMessageReceived();
    // After a message, 44999 ticks still count as running. One more tick, 45000 after the message,
    // reports "not responding" and shows Restart with Tag 1.
    mTick += 44999;
    mForm->SecondTick();
    EXPECT_EQ(zolt->text(), QStringLiteral("The Caller Lookup Sync Service is running ok"));
    mTick += 1;
    mForm->SecondTick();
    EXPECT_EQ(zolt->text(), QStringLiteral("The Caller Lookup Sync Service is not responding"));
    EXPECT_TRUE(Shown("Button_ZOLTStart"));
    EXPECT_EQ(start->text(), QStringLiteral("Restart"));
    EXPECT_EQ(start->property("Tag").toInt(), 1);
    // With the button shown, the line ends 10 pixels left of it.
    EXPECT_EQ(rightEdge(zolt), start->x() - 10);
    // Restart and Start go to different calls on the service fake. Each is counted separately, so
    // a Restart click must not count as a Start.
    start->click();
    EXPECT_EQ(mService.Restarts, 1);
    EXPECT_EQ(mService.Starts, 0);

    mFake.ZOLTState = eServiceStopped;
    mForm->ZOLTStateChanged();
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    start->click();
    EXPECT_EQ(mService.Starts, 1);

    // The cloud connection lost: its line and button replace the service's, whose button stays hidden.
    mFake.LumedraState = eLumedraStateNotOk;
    mForm->LumedraStateChanged();
    EXPECT_EQ(Label("Label_LumedraState")->text(),
              QStringLiteral("Configuration Tool lost connection to the server"));
    EXPECT_FALSE(Shown("Label_ZOLTState"));
    mForm->SecondTick();
    EXPECT_FALSE(Shown("Button_ZOLTStart"));
    Button("Button_LumedraReset")->click();
    EXPECT_EQ(mFake.Calls, QStringList{"LumedraReset"});
    mFake.LumedraState = eLumedraStateNeverOk;
    mForm->LumedraStateChanged();
    EXPECT_EQ(Label("Label_LumedraState")->text(),
              QStringLiteral("Configuration Tool could not connect to the server"));
    // Back to OK, the cloud line hides and the service line and button return.
    mFake.LumedraState = eLumedraStateOK;
    mForm->LumedraStateChanged();
    EXPECT_FALSE(Shown("Label_LumedraState"));
    EXPECT_TRUE(Shown("Label_ZOLTState"));
    EXPECT_TRUE(Shown("Button_ZOLTStart"));
}

// While the cloud was down the line said only that the connection was lost, and "Connect" changed
// nothing on show: the line now says since when no list came, what Connect tries and what failed.
TEST_F(ConfigurationForm, TheCloudsLineSaysSinceWhenAndWhatConnectTriedAndWhatFailed) {
    // "Today" is the window's clock's.
    const QDateTime today(DateTimeToQDateTime(kNow).date(), QTime(6, 40));
    // Wraps a response status, HTTP status and body into the failure the fake reports for its last
    // connect attempt.
    const auto failure = [](THttpsWithCertCheckResponseStatusEnum aState, int32_t aStatus = 0,
                            const char* aBody = "") {
        return CallFailureOf({aState, aStatus, QString::fromLatin1(aBody)});
    };
    struct TCase {
        const char* mName;
        TLumedraStateEnum mState;
        QDateTime mSince;
        bool mConnecting;
        std::optional<TCallFailure> mProblem;
        QString mLine;
    };
    // What failed is said in words: the line said "Status=ConnectFailure".
    const TCase cases[] = {
        {"lost", eLumedraStateNotOk, today, false, std::nullopt,
         QStringLiteral("Configuration Tool lost connection to the server (since 06:40)")},
        {"never connected, since yesterday", eLumedraStateNeverOk, today.addDays(-1), false, std::nullopt,
         QStringLiteral("Configuration Tool could not connect to the server (since ") +
             today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 06:40)")},
        {"connecting", eLumedraStateNotOk, today, true, std::nullopt,
         QStringLiteral("Connecting to the server...")},
        {"connect failed", eLumedraStateNotOk, today, false,
         failure(eHttpsWithCertCheckResponseStatusConnectFailure),
         QStringLiteral("Connecting to the server failed: The server could not be reached (since 06:40)")},
        {"connect failed while the list was still coming", eLumedraStateOK, QDateTime(), false,
         failure(eHttpsWithCertCheckResponseStatusTimeout),
         QStringLiteral("Connecting to the server failed: The server did not answer in time")},
        {"a proxy's page", eLumedraStateNotOk, today, false,
         failure(eHttpsWithCertCheckResponseStatusProtocolError, 502, "<html><body>502</body></html>"),
         QStringLiteral("Connecting to the server failed: Bad Gateway (since 06:40)")},
        {"nothing to say", eLumedraStateNotOk, today, false,
         failure(eHttpsWithCertCheckResponseStatusUnknownError),
         QStringLiteral("Connecting to the server failed (since 06:40)")},
    };
    // Each case sets all four fake fields, so nothing is left over from the case before.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mFake.LumedraState = c.mState;
        mFake.OfflineSince = c.mSince;
        mFake.Connecting = c.mConnecting;
        mFake.Problem = c.mProblem;
        // The cloud line and Connect button must stay visible in every case, whatever the line
        // says.
        mForm->LumedraStateChanged();
        EXPECT_TRUE(Shown("Label_LumedraState"));
        EXPECT_TRUE(Shown("Button_LumedraReset"));
        EXPECT_EQ(Label("Label_LumedraState")->text(), c.mLine);
    }
}

// The window's texts go through the program's own translator, the call fields of a template too.
TEST_F(ConfigurationForm, DutchTexts) {
    TVoxidraConfiguration2014Translator translator;
    // Without a Dutch table built in there is nothing to compare against, so the test is skipped
    // rather than failed.
    if (!translator.HasLanguage(TVoxidraConfiguration2014Translator::kLanguageDutch))
        GTEST_SKIP() << "no Dutch table built in";
    translator.SetLanguageId(TVoxidraConfiguration2014Translator::kLanguageDutch);
    // The fake now translates through the real translator, and language 19 is the id the combo
    // maps to index 1.
    mFake.Translation = [&](const QString& aText) { return translator.Translate(aText); };
    mFake.Language = 19;
    auto record = TFakeCentral::Integration("A", "Alpha");
    record.NotificationTemplate.Body = {QStringLiteral("#(Caller number)")};
    Apply({record});
    mForm->LanguageChanged();
    // The general entry is indented with two blanks. The call field in the notification template
    // is translated as well.
    EXPECT_EQ(LinkText(Panel("mMenuGeneralInformation")), QStringLiteral("  Algemene informatie"));
    EXPECT_EQ(LinkText(Panel("mActionAddCallFieldScript")), QStringLiteral("Script toevoegen"));
    EXPECT_EQ(Find<QComboBox>(*mForm, "ComboBox_GeneralInformationLanguage")->currentIndex(), 1);
    mForm->SelectReplicator(QStringLiteral("A"), -1);
    EXPECT_EQ(Button("Button_ReplicatorSynchronizeNow")->text(), QStringLiteral("Nu synchroniseren"));
    EXPECT_TRUE(Find<QTextEdit>(*mForm, "RichEdit_ReplicatorClientNotification")
                    ->toPlainText()
                    .endsWith(QStringLiteral("Nummer beller")));
    // Following the fake's language must not send a SetLanguage call back.
    EXPECT_TRUE(mFake.Calls.isEmpty());
}

// After a switch to Dutch the status line stayed English until the next second's tick repainted it.
TEST_F(ConfigurationForm, TheStatusLineFollowsTheLanguageAtOnce) {
    TVoxidraConfiguration2014Translator translator;
    if (!translator.HasLanguage(TVoxidraConfiguration2014Translator::kLanguageDutch))
        GTEST_SKIP() << "no Dutch table built in";
    translator.SetLanguageId(TVoxidraConfiguration2014Translator::kLanguageDutch);
    struct Case {
        TLumedraStateEnum State;
        const char* Label;
    };
    // One case shows the service line (cloud OK) and the other the cloud line (not ok). Both must
    // follow the language.
    for (const Case c :
         {Case{eLumedraStateOK, "Label_ZOLTState"}, Case{eLumedraStateNotOk, "Label_LumedraState"}}) {
        SCOPED_TRACE(c.Label);
        // English is set up first, with no translation function and language 9, and the line is
        // painted through a second tick.
        mFake.Translation = {};
        mFake.Language = 9;
        mFake.LumedraState = c.State;
        mForm->LanguageChanged();
        mForm->LumedraStateChanged();
        mForm->SecondTick();
        const QString english = Label(QString::fromLatin1(c.Label))->text();
        ASSERT_FALSE(english.isEmpty());
        // The English text must have a Dutch translation, or the comparison after the switch would
        // prove nothing.
        ASSERT_NE(translator.Translate(english), english) << english.toStdString();
        mFake.Translation = [&](const QString& aText) { return translator.Translate(aText); };
        mFake.Language = 19;
        // Only LanguageChanged runs after the switch. The label and the Connect button must
        // already be in Dutch without another SecondTick.
        mForm->LanguageChanged();
        EXPECT_EQ(Label(QString::fromLatin1(c.Label))->text(), translator.Translate(english));
        EXPECT_EQ(Button("Button_LumedraReset")->text(), translator.Translate(QStringLiteral("Connect")));
    }
}

// A model with nothing in it: no service, nobody signed in, no list, no installed version.
TEST_F(ConfigurationForm, AnEmptyModelShowsTheGeneralPageAndNothingInstalled) {
    // A separate fake with no list, no signed-in user and no installed service drives a stack form
    // that is never shown.
    TFakeCentral empty;
    empty.ZOLTState = eServiceNotInstalled;
    empty.ZOLTSignedInAs.clear();
    TForm bare(empty, empty, mService);
    bare.Initialize();
    bare.LanguageChanged();
    bare.RepaintReplicators();
    // Asking for A in an empty list leaves nothing selected.
    bare.SelectReplicator(QStringLiteral("A"), -1);
    bare.SecondTick();
    EXPECT_EQ(bare.SelectedReplicatorId(), QString());
    // Each reading of the empty model has its text: the service is not installed, the language
    // combo stays at index 0, and the application is reported as not installed.
    EXPECT_EQ(bare.findChild<QLabel*>("Label_ZOLTState")->text(),
              QStringLiteral("The Caller Lookup Sync Service is not installed"));
    EXPECT_EQ(bare.findChild<QComboBox*>("ComboBox_GeneralInformationLanguage")->currentIndex(), 0);
    EXPECT_EQ(bare.findChild<QLabel*>("Label_GeneralInformationApplication")->text(),
              QStringLiteral("$BrandApplication is not installed on this computer"));
}
