/*
 * The configuration window: a left menu (General information, one entry per integration, one per
 * unlinked script, then the add links and the brand's lower links) beside a scrolled page area
 * holding three pages and a status line. It reads all state through the model and sends every user
 * request through the commands, and its pages receive the same two. The constructor builds the
 * fixed controls, Initialize later adds the lower links that need translated captions, and
 * RepaintReplicators rebuilds the menu entries from the model's list and then reselects. Three
 * members, mSelectedReplicatorId, mSelectedScriptIndex and mPage, decide which page is shown and
 * which entry is painted as selected. Each resize re-lays everything out, and the menu gives up
 * width before the pages do.
 */
#include "Unit_VoxidraConfiguration2014ConfigurationForm.h"

#include "Unit_ConfigurationControls.h"
#include "Unit_ConfigurationGeneralPage.h"
#include "Unit_ConfigurationIntegrationPage.h"
#include "Unit_ConfigurationPictures.h"
#include "Unit_ConfigurationStatusLine.h"
#include "Unit_ConfigurationUnlinkedScriptPage.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_PaintShownWindow.h"
#include "Unit_WindowPlacement.h"
#include "Unit_WindowsFonts.h"
#include "branding/Unit_BrandingConfig.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>

#include <time.h>

namespace {

using TForm = TVoxidraConfiguration2014ConfigurationForm;
using TControls = TConfigurationControls;

// A menu entry's whole name, elided anew when the menu's width changes.
constexpr auto kMenuCaptionProperty = "MenuCaption";

// One picture label is made per name, and only the one matching the brand's user picture is made
// visible. If no name matches, none is shown. All of them are kept in mUserPictures so that
// LayoutToSize can move them together.
const char* const kUserPictureNames[] = {
    "Image_User",
    "Image_User_SolvarinContactGreen",
    "Image_User_SolvarinContact",
    "Image_User_Dravo",
    "Image_User_Prenta",
    "Image_User_BrenvoCTI",
    "Image_User_Quellmark",
};
// Milliseconds since boot, on a clock that keeps counting through suspend. For example, tv_sec 12
// and tv_nsec 345678901 give 12000 + 345 = 12345; the sub-millisecond rest is dropped.
uint64_t BootTimeMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec / 1000000);
}

} // namespace

// The three real clocks in the order UTC, local and tick; the seams below fall back to the same
// sources when a member is empty.
TConfigurationClock TConfigurationClock::System() {
    return {[] { return DateTimeFromQDateTime(QDateTime::currentDateTimeUtc()); },
            [] { return DateTimeNow(); }, [] { return BootTimeMs(); }};
}

// The window flags give a title bar, a system menu, a minimise button and a close button, but no
// maximise button.
TVoxidraConfiguration2014ConfigurationForm::TVoxidraConfiguration2014ConfigurationForm(
    const IConfigurationModel& aModel, IConfigurationCommands& aCommands, IServiceControl& aServiceControl,
    QWidget* aParent)
    : QWidget(aParent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , mModel(aModel)
    , mCommands(aCommands)
    , mClock(TConfigurationClock::System()) {
    // This runs before any control is made, so every control made afterwards starts from the
    // substituted fonts.
    SubstituteWindowsFonts();
    setObjectName(QStringLiteral("VoxidraConfiguration2014ConfigurationForm"));
    // The window can shrink (down to the minimum handed to the placement) but never grow past its
    // designed size. So width() - kWidth and height() - kHeight are zero or negative in every
    // layout offset below.
    setMaximumSize(kWidth, kHeight);
    resize(kWidth, kHeight);
    TControls::SetBackColor(this, Qt::white);
    setWindowTitle(Brand().Application);
    // Controls are made before ApplyFonts so that the brand's font family reaches every one of
    // them.
    CreateComponents(aServiceControl);
    ApplyFonts();
    // Sized and centred for its screen's free area; where the user puts it later is the user's choice.
    (new TScreenPlacement(this, QSize(kWidth, kHeight), QSize(kMinimumWidth, kMinimumHeight), 0, false))
        ->Place(false);
    // A control that takes the focus on a page scrolled out of view is scrolled into it, however the
    // focus came there: Tab from the menu, a click, or the program.
    mFocusInView.Follow(ScrollBox_Pages, kFocusMargin);
}

// The entries are children of the menu panel and are freed by Qt's parent ownership; the vectors
// only drop their pointers here.
TVoxidraConfiguration2014ConfigurationForm::~TVoxidraConfiguration2014ConfigurationForm() {
    mMenuReplicatorPanels.clear();
    mMenuCallFieldScriptPanels.clear();
}

// ---------------------------------------------------------------------------------------------------
// Creation

void TVoxidraConfiguration2014ConfigurationForm::CreateComponents(IServiceControl& aServiceControl) {
    // The 12 px brand font is set on the window before any child exists, so every child inherits
    // it unless it sets its own.
    QFont windowFont(Brand().FontRegular);
    windowFont.setPixelSize(12);
    setFont(windowFont);

    Panel_Menu = new QWidget(this);
    Panel_Menu->setObjectName(QStringLiteral("Panel_Menu"));
    // The menu starts at its full designed width and height; LayoutToSize narrows it when the
    // window is smaller.
    Panel_Menu->setGeometry(0, 0, kMenuWidth, kHeight);
    TControls::SetBackColor(Panel_Menu, kMenuColor);

    Label_Product = TControls::MakeLabel(Panel_Menu, QStringLiteral("Label_Product"), 12, 24);
    TControls::SetTextColor(Label_Product, Qt::white);
    QFont productFont = windowFont;
    productFont.setPixelSize(16);
    productFont.setBold(true);
    Label_Product->setFont(productFont);
    TControls::SetLabelText(Label_Product, Brand().ProductHeader);

    // The brand pictures: exactly one of each kind is shown, chosen once by the brand's product.
    const QString userPicture = TConfigurationPictures::UserPictureName(Brand().Product);
    // All brand pictures share one rectangle, so exactly one visible picture occupies the corner.
    for (const char* name : kUserPictureNames) {
        QLabel* picture = TControls::MakePicture(this, QString::fromLatin1(name), QString::fromLatin1(name),
                                                 QRect(kUserPictureLeft, 8, 48, 48));
        picture->setVisible(userPicture == QLatin1String(name));
        mUserPictures.push_back(picture);
    }

    Label_TabHeader =
        TControls::MakeLabel(this, QStringLiteral("Label_TabHeader"), kMenuWidth + kTabHeaderIndent, 26);
    QFont headerFont = windowFont;
    headerFont.setPixelSize(18);
    Label_TabHeader->setFont(headerFont);

    Label_SigninUserName = TControls::MakeLabel(this, QStringLiteral("Label_SigninUserName"), 700, 8);
    Label_SigninEmail = TControls::MakeLabel(this, QStringLiteral("Label_SigninEmail"), 700, 24);
    TControls::SetTextColor(Label_SigninEmail, kGreyColor);

    // The "General information" entry; the integration and script entries follow below it.
    mMenuGeneralInformation = new TKeyPressPanel(Panel_Menu);
    mMenuGeneralInformation->setObjectName(QStringLiteral("mMenuGeneralInformation"));
    mMenuGeneralInformation->setGeometry(0, 70, kMenuWidth, kMenuEntryHeight);
    mMenuGeneralInformation->SetExtraTag(1);
    mMenuGeneralInformation->setFocusPolicy(Qt::StrongFocus);
    mMenuGeneralInformation->setCursor(Qt::PointingHandCursor);
    {
        // The caption fills the whole entry and lets mouse events pass through, so a click lands
        // on the panel that MakeClickable listens to. This entry has no caption property, so
        // FitMenuEntry never changes its text.
        auto* caption = TControls::MakeLabel(mMenuGeneralInformation,
                                             QStringLiteral("Label_MenuGeneralInformation"), 0, 0);
        caption->setGeometry(0, 0, kMenuWidth, kMenuEntryHeight);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        TControls::SetTextColor(caption, Qt::white);
        caption->setText(QStringLiteral("  General information"));
    }
    // The filter feeds eventFilter, which keeps the entry's focus and hover bits in its Tag and
    // repaints the menu.
    mMenuGeneralInformation->installEventFilter(this);
    TControls::PaintFocusFrame(mMenuGeneralInformation, Qt::white);
    // Focus is taken first so that the focus in the menu follows the selection. The page is shown
    // next, and the final repaint covers the new focus state.
    TControls::MakeClickable(mMenuGeneralInformation, [this] {
        mMenuGeneralInformation->setFocus(Qt::MouseFocusReason);
        ShowGeneralInformationPage();
        RepaintMenuSelection();
    });

    // Both add rows start at fixed heights but are moved below the last entry by each
    // RepaintReplicators.
    Image_AddReplicator =
        TControls::MakePicture(Panel_Menu, QStringLiteral("Image_AddReplicator"),
                               QStringLiteral("Image_AddReplicator"), QRect(6, 100, 16, 16));
    Image_AddCallFieldScript =
        TControls::MakePicture(Panel_Menu, QStringLiteral("Image_AddCallFieldScript"),
                               QStringLiteral("Image_AddCallFieldScript"), QRect(6, 122, 16, 16));
    // The three lower rows sit at fixed steps above kLowestRowTop; PositionLowerRows later moves
    // them and closes the gaps left by hidden rows.
    Image_OpenManual = TControls::MakePicture(Panel_Menu, QStringLiteral("Image_OpenManual"),
                                              QStringLiteral("Image_OpenManual"),
                                              QRect(6, kLowestRowTop - 2 * kLowerRowHeight, 16, 16));
    Image_VisitWebsite = TControls::MakePicture(Panel_Menu, QStringLiteral("Image_VisitWebsite"),
                                                QStringLiteral("Image_VisitWebsite"),
                                                QRect(6, kLowestRowTop - kLowerRowHeight, 16, 16));
    Image_OpenClient =
        TControls::MakePicture(Panel_Menu, QStringLiteral("Image_OpenClient"),
                               QStringLiteral("Image_OpenClient"), QRect(6, kLowestRowTop, 16, 16));
    // The lower rows stay hidden until Initialize knows which the brand offers.
    for (QLabel* image : {Image_OpenManual, Image_VisitWebsite, Image_OpenClient})
        image->hide();

    // The script wizard opens for the unlinked-script record with index -1, the value this file
    // also uses for "no script". The caption set here is replaced by LanguageChanged.
    mActionAddCallFieldScript = TControls::CreateActionLink(
        Panel_Menu, QStringLiteral("mActionAddCallFieldScript"), QStringLiteral("Add callfield script"),
        [this] { mCommands.OpenScriptWizard(kDefaultScriptsId, -1); }, 26, Image_AddCallFieldScript->y() - 4,
        Qt::white, kMenuColor);
    // An empty integration id together with UpdateAll asks the recognition wizard for a whole new
    // integration.
    mActionAddReplicator = TControls::CreateActionLink(
        Panel_Menu, QStringLiteral("mActionAddReplicator"), QStringLiteral("Add application"),
        [this] {
            mCommands.OpenRecognitionWizard(QString(),
                                            eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        },
        26, Image_AddReplicator->y() + 1, Qt::white, kMenuColor);

    // The rename icon draws itself: a white square, the pencil, and a frame for focus or hover.
    mActionReplicatorRename = new TKeyPressPanel(this);
    mActionReplicatorRename->setObjectName(QStringLiteral("mActionReplicatorRename"));
    mActionReplicatorRename->resize(16, 16);
    mActionReplicatorRename->setFocusPolicy(Qt::StrongFocus);
    mActionReplicatorRename->setCursor(Qt::PointingHandCursor);
    mActionReplicatorRename->installEventFilter(this);
    // A Tag of 0 draws no frame, 2 draws a dotted one, and any other value a solid grey one. The
    // Tag is set by UpdateFocusHoverTag in eventFilter, which then calls update() for this icon.
    mActionReplicatorRename->SetOnPaint([this](QObject*, QPainter& aCanvas) {
        const QRect box(0, 0, 16, 16);
        aCanvas.fillRect(box, Qt::white);
        aCanvas.drawPixmap(QRect(2, 2, 12, 12),
                           TConfigurationPictures::Picture(QStringLiteral("MODIFY_12X12"), QSize(12, 12)));
        const int tag = mActionReplicatorRename->Tag();
        if (tag == 0)
            return;
        QPen pen(kGreyColor);
        pen.setStyle(tag == 2 ? Qt::DotLine : Qt::SolidLine);
        aCanvas.setPen(pen);
        aCanvas.drawRect(box.adjusted(0, 0, -1, -1));
    });
    // The icon is shown only on an integration page, so mSelectedReplicatorId holds that
    // integration's id whenever it can be clicked.
    TControls::MakeClickable(mActionReplicatorRename, [this] {
        mCommands.OpenIntegrationDialog(mSelectedReplicatorId, TIntegrationDialog::Name);
    });
    mActionReplicatorRename->hide();

    mActionSignOut = TControls::CreateActionLink(
        this, QStringLiteral("mActionSignOut"), QStringLiteral("Sign out"), [this] { SignOutClick(); }, 750,
        44, kLinkColor, Qt::white, LinkRightEdge());

    // The page panel keeps its designed size inside the scroll area. When the window is shorter
    // than that, a vertical scroll bar appears, and MenuWidth reserves room for it.
    ScrollBox_Pages = new QScrollArea(this);
    ScrollBox_Pages->setObjectName(QStringLiteral("ScrollBox_Pages"));
    ScrollBox_Pages->setFrameShape(QFrame::NoFrame);
    ScrollBox_Pages->setGeometry(kPageLeft, kPageTop, kPageWidth, kPageHeight);
    // Only the pages' own controls take the focus; the scroll bars follow it.
    ScrollBox_Pages->setFocusPolicy(Qt::NoFocus);
    TControls::SetBackColor(ScrollBox_Pages->viewport(), Qt::white);
    // The panel is made without a parent because setWidget reparents it and the scroll area takes
    // ownership.
    Panel_Pages = new QWidget;
    Panel_Pages->setObjectName(QStringLiteral("Panel_Pages"));
    Panel_Pages->resize(kPageWidth, kPageHeight);
    TControls::SetBackColor(Panel_Pages, Qt::white);
    ScrollBox_Pages->setWidget(Panel_Pages);

    // The pages all share the page panel and are switched by show and hide. The status line is a
    // child of the window itself so that it stays below the scroll area.
    mGeneralPage = new TConfigurationGeneralPage(mModel, mCommands, Panel_Pages);
    mIntegrationPage = new TConfigurationIntegrationPage(*this, mModel, mCommands, Panel_Pages);
    mUnlinkedScriptPage = new TConfigurationUnlinkedScriptPage(*this, mModel, mCommands, Panel_Pages);
    mStatusLine = new TConfigurationStatusLine(*this, mModel, mCommands, aServiceControl, this);
    // This must come last, because it hides the integration and script pages and sets the tab
    // header, all of which exist only from here on.
    ShowGeneralInformationPage();
}

// findChildren searches recursively, so nested page controls are reached too. Initialize calls
// this again for the links it makes later.
void TVoxidraConfiguration2014ConfigurationForm::ApplyFonts() {
    // Only the family follows the brand; every control keeps its own size and weight.
    const QString family = Brand().FontRegular;
    const auto widgets = findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    }
}

void TVoxidraConfiguration2014ConfigurationForm::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    LayoutToSize();
}

// With no scroll bar and a window 30 px wider than kPageWidth + kMinimumMenuWidth, the menu is
// kMinimumMenuWidth + 30 wide, though never wider than kMenuWidth. The null check lets this run
// before the scroll area has been made, counting no bar.
int TVoxidraConfiguration2014ConfigurationForm::MenuWidth() const {
    // The menu gives up room first, so that the pages keep their whole width as long as it can, also
    // beside the scroll bar of a page cut at the bottom: the bar would take that width from the page,
    // which would then scroll both ways.
    const bool cutAtTheBottom = height() - kPageTop - kStatusLineHeight < kPageHeight;
    const int bar =
        cutAtTheBottom && ScrollBox_Pages ? ScrollBox_Pages->verticalScrollBar()->sizeHint().width() : 0;
    return std::clamp(width() - kPageWidth - bar, kMinimumMenuWidth, kMenuWidth);
}

// The right-hand links keep their distance from the window's right edge: a window 50 px narrower
// than kWidth moves the edge 50 px to the left.
int TVoxidraConfiguration2014ConfigurationForm::LinkRightEdge() const {
    return kLinkRightEdge + width() - kWidth;
}

void TVoxidraConfiguration2014ConfigurationForm::LayoutToSize() {
    // The status line is the last control CreateComponents makes, so a resize that arrives before
    // then has nothing complete to lay out.
    if (!mStatusLine)
        return;
    const int menuWidth = MenuWidth();
    Panel_Menu->resize(menuWidth, height());
    FitMenuEntry(mMenuGeneralInformation);
    for (const auto* list : {&mMenuReplicatorPanels, &mMenuCallFieldScriptPanels})
        for (TKeyPressPanel* entry : *list)
            FitMenuEntry(entry);
    Label_TabHeader->move(menuWidth + kTabHeaderIndent, Label_TabHeader->y());
    PositionLowerRows();
    for (QLabel* picture : mUserPictures)
        picture->move(kUserPictureLeft + width() - kWidth, picture->y());
    TControls::AlignRight(Label_SigninUserName, LinkRightEdge());
    TControls::AlignRight(Label_SigninEmail, LinkRightEdge());
    TControls::SetLinkRightEdge(mActionSignOut, LinkRightEdge());
    // The page area fills everything right of the menu, from kPageTop down to the status line.
    ScrollBox_Pages->setGeometry(menuWidth, kPageTop, width() - menuWidth,
                                 height() - kPageTop - kStatusLineHeight);
    mStatusLine->setGeometry(menuWidth, height() - kStatusLineHeight, width() - menuWidth, kStatusLineHeight);
    // The header is elided again from the stored whole text, because the signed-in labels, the
    // sign-out link and the header's own left edge may all have moved.
    SetTabHeader(mTabHeaderText);
}

// This only observes events: it always returns the base class result, so every event still reaches
// its control.
bool TVoxidraConfiguration2014ConfigurationForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The menu entries and the rename icon keep their focus and hover bits in their Tag; the action
    // links keep theirs themselves.
    auto* panel = qobject_cast<TKeyPressPanel*>(aWatched);
    // An entry's change repaints the whole menu, since its darkened background comes from
    // PaintMenuEntry; the rename icon just repaints itself.
    if (panel && TControls::UpdateFocusHoverTag(panel, aEvent)) {
        if (panel == mActionReplicatorRename)
            panel->update();
        else
            RepaintMenuSelection();
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

// ---------------------------------------------------------------------------------------------------
// Menu

void TVoxidraConfiguration2014ConfigurationForm::Initialize() {
    // This must run once the model can translate. Until it has made the three lower links,
    // PositionLowerRows and RepaintOpenClient return early and LanguageChanged skips those links.
    const TBrandValues& brand = Brand();
    mActionOpenManual = TControls::CreateActionLink(
        Panel_Menu, QStringLiteral("mActionOpenManual"), mModel.Translate(QStringLiteral("Open manual")),
        [this] { OpenManualClick(); }, 26, Image_OpenManual->y() + 1, Qt::white, kMenuColor);
    mActionVisitWebsite = TControls::CreateActionLink(
        Panel_Menu, QStringLiteral("mActionVisitWebsite"),
        brand.WebsiteCaption.isEmpty() ? mModel.Translate(QStringLiteral("Visit website"))
                                       : brand.WebsiteCaption,
        [this] { VisitWebsiteClick(); }, 26, Image_VisitWebsite->y() + 1, Qt::white, kMenuColor);
    mActionOpenClient = TControls::CreateActionLink(
        Panel_Menu, QStringLiteral("mActionOpenClient"), QString(), [this] { OpenClientClick(); }, 26,
        Image_OpenClient->y() + 1, Qt::white, kMenuColor);
    // The new links are made after the constructor's ApplyFonts, so they get the brand family
    // here, and then join the tab chain.
    ApplyFonts();
    RepaintOpenClient();
    PositionLowerRows();

    UpdateTabOrder();
}

// Rows are stacked upward from the lowest row, and a hidden row takes no space. With all three
// shown, client sits at lowest, website at lowest - kLowerRowHeight and manual at lowest - 2 *
// kLowerRowHeight. Without a client, website takes lowest and manual lowest - kLowerRowHeight.
void TVoxidraConfiguration2014ConfigurationForm::PositionLowerRows() {
    if (!mActionOpenClient)
        return; // made by Initialize
    const TBrandValues& brand = Brand();
    // The manual row follows the brand's ManualExtension setting although the file opened is always
    // the ".pdf"; brands rely on the setting to show the row.
    const bool manual = !brand.ManualExtension.isEmpty();
    // Only an absolute http or https address may reach the shell; any other address hides the row.
    const bool website = TConfigurationFormLogic::IsOpenableWebsite(brand.WebsiteAddress);
    const bool client = !mModel.ClientApplicationName().isEmpty();
    // The rows keep their distance from the window's lower edge.
    const int lowest = kLowestRowTop + height() - kHeight;
    const int websiteRow = client ? lowest - kLowerRowHeight : lowest;
    const int manualRow = website ? websiteRow - kLowerRowHeight : websiteRow;
    auto place = [](QLabel* aImage, TKeyPressPanel* aLink, bool aVisible, int aY) {
        aImage->setVisible(aVisible);
        aLink->setVisible(aVisible);
        aImage->move(aImage->x(), aY);
        // The link sits 1 px below its icon, as it was placed at creation.
        aLink->move(aLink->x(), aY + 1);
    };
    place(Image_OpenClient, mActionOpenClient, client, lowest);
    place(Image_VisitWebsite, mActionVisitWebsite, website, websiteRow);
    place(Image_OpenManual, mActionOpenManual, manual, manualRow);
}

// The "(auto-install)" suffix matches OpenClientClick, which installs rather than runs when the
// client is missing.
void TVoxidraConfiguration2014ConfigurationForm::RepaintOpenClient() {
    if (!mActionOpenClient)
        return;
    QString caption = mModel.Translate(QStringLiteral("Open client"));
    if (!mModel.ClientInstalled())
        caption += QStringLiteral(" (") + mModel.Translate(QStringLiteral("auto-install")) + u')';
    TControls::SetLinkCaption(mActionOpenClient, caption);
}

void TVoxidraConfiguration2014ConfigurationForm::ReleaseMenuEntries() {
    // An entry may be the one whose click or key press is running right now (a modal box or the
    // wizard opened from it), so it is hidden, unnamed and released later, never deleted here.
    for (auto* list : {&mMenuReplicatorPanels, &mMenuCallFieldScriptPanels}) {
        for (TKeyPressPanel* entry : *list) {
            // Removing the filter keeps a released entry's late focus or hover events from
            // repainting the menu. Clearing its name keeps a search by name from finding anything
            // but live entries.
            entry->removeEventFilter(this);
            entry->setObjectName(QString());
            entry->hide();
            entry->deleteLater();
        }
        list->clear();
    }
}

// StringTag holds the integration id and ExtraTag the script index, with -1 for an integration
// entry. RepaintMenuSelection and ShownPageMenuEntry match the selection against these two. The
// whole caption is kept as a property so that FitMenuEntry can elide it again for any width.
TKeyPressPanel* TVoxidraConfiguration2014ConfigurationForm::CreateReplicatorMenuEntry(
    const QString& aReplicatorId, int32_t aScriptIndex, const QString& aCaption, const QString& aPicture,
    int aY) {
    auto* entry = new TKeyPressPanel(Panel_Menu);
    entry->setObjectName(aScriptIndex < 0 ? QStringLiteral("MenuReplicator:") + aReplicatorId
                                          : QStringLiteral("MenuScript:") + QString::number(aScriptIndex));
    entry->SetStringTag(aReplicatorId);
    entry->SetExtraTag(aScriptIndex);
    entry->setGeometry(0, aY, MenuWidth(), kMenuEntryHeight);
    entry->setFocusPolicy(Qt::StrongFocus);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setProperty(kMenuCaptionProperty, aCaption);
    // The caption label is the entry's first child label, so findChild in FitMenuEntry and
    // PaintMenuEntry finds it rather than the picture label made after it.
    auto* caption = new QLabel(entry);
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    TControls::SetTextColor(caption, Qt::white);
    FitMenuEntry(entry);
    TControls::MakePicture(entry, QString(), aPicture, QRect(6, 3, 16, 16));
    entry->installEventFilter(this);
    TControls::PaintFocusFrame(entry, Qt::white);
    // The QPointer turns null once the entry is deleted, so the focus call is skipped instead of
    // touching a freed panel. The id and index are captured by value and never read back from the
    // entry.
    QPointer<TKeyPressPanel> guard(entry);
    TControls::MakeClickable(entry, [this, guard, aReplicatorId, aScriptIndex] {
        if (guard)
            guard->setFocus(Qt::MouseFocusReason);
        if (aScriptIndex < 0)
            ShowReplicatorSettingsPage(aReplicatorId);
        else
            ShowUnlinkedScriptPage(aScriptIndex);
    });
    entry->show();
    return entry;
}

// The width is measured in the bold brand face, after an indent of nine spaces and a right margin.
// So room = MenuWidth() - advance(indent) - kMenuEntryRightMargin. A name wider than room keeps
// what fits plus "…", and only then does the entry get a tool tip.
void TVoxidraConfiguration2014ConfigurationForm::FitMenuEntry(TKeyPressPanel* aEntry) {
    aEntry->resize(MenuWidth(), kMenuEntryHeight);
    QLabel* caption = aEntry->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!caption)
        return;
    caption->resize(MenuWidth(), kMenuEntryHeight);
    const QVariant name = aEntry->property(kMenuCaptionProperty);
    if (!name.isValid())
        return; // "General information", which always fits
    // A name longer than the entry ends in "…"; the entry's tool tip shows it whole.
    // Measured in the bold face the selected entry is drawn in, the wider of the two.
    QFont bold = caption->font();
    bold.setFamily(Brand().FontBold);
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QString indent = QStringLiteral("         ");
    const int room = MenuWidth() - metrics.horizontalAdvance(indent) - kMenuEntryRightMargin;
    const QString whole = name.toString();
    const QString shown = metrics.elidedText(whole, Qt::ElideRight, room);
    caption->setText(indent + shown);
    aEntry->setToolTip(shown == whole ? QString() : whole);
}

// Every entry is released and made again from the model's list; the unlinked-script record gets no
// entry of its own. Two integrations and three scripts give five entries, so y ends five entry
// heights below General information. The add links are then moved under the last entry.
void TVoxidraConfiguration2014ConfigurationForm::RepaintReplicators() {
    // Hiding the focused entry hands the focus on along the chain, to the first integration entry,
    // which then looked selected beside the real selection. It waits on "General information" until
    // the selection below gives it to the shown page's entry.
    if (MenuHasFocus())
        mMenuGeneralInformation->setFocus(Qt::OtherFocusReason);
    ReleaseMenuEntries();
    int y = mMenuGeneralInformation->geometry().bottom() + 1;
    const auto list = mModel.Integrations();
    const TVoxidra2014CommunicationEventReplicatorInfoRecord* unlinked = nullptr;
    for (const auto& listed : list) {
        const QString& id = listed.ReplicatorId;
        if (id == kDefaultScriptsId) {
            unlinked = &listed;
            continue;
        }
        mMenuReplicatorPanels.push_back(CreateReplicatorMenuEntry(
            id, -1, listed.ApplicationName,
            listed.Enabled ? QStringLiteral("REPLICATOR_20X20") : QStringLiteral("REPLICATOR_DISABLED_20X20"),
            y));
        y += kMenuEntryHeight;
    }
    if (unlinked) {
        const auto& scripts = unlinked->Scripts;
        for (size_t i = 0; i < scripts.size(); ++i) {
            const auto& script = scripts[i];
            QString picture;
            // A script tied to an application shows the integration picture, any other script the
            // action picture, each in its disabled variant when the script is off.
            if (!script.XmlApplication.isEmpty())
                picture = script.Enabled ? QStringLiteral("REPLICATOR_20X20")
                                         : QStringLiteral("REPLICATOR_DISABLED_20X20");
            else
                picture =
                    script.Enabled ? QStringLiteral("ACTION_15X16") : QStringLiteral("ACTION_DISABLED_15X16");
            mMenuCallFieldScriptPanels.push_back(
                CreateReplicatorMenuEntry(kDefaultScriptsId, static_cast<int32_t>(i),
                                          TConfigurationFormLogic::ScriptMenuName(script), picture, y));
            y += kMenuEntryHeight;
        }
    }
    // All new entries start out painted unselected; SelectReplicator then shows the page and
    // paints the selection.
    for (TKeyPressPanel* entry : mMenuReplicatorPanels)
        PaintMenuEntry(entry, false, false);
    for (TKeyPressPanel* entry : mMenuCallFieldScriptPanels)
        PaintMenuEntry(entry, false, false);
    Image_AddReplicator->move(Image_AddReplicator->x(), y + 4);
    mActionAddReplicator->move(mActionAddReplicator->x(), y + 5);
    Image_AddCallFieldScript->move(Image_AddCallFieldScript->x(), y + 26);
    mActionAddCallFieldScript->move(mActionAddCallFieldScript->x(), y + 27);
    UpdateTabOrder();
    // If the selected integration or script has left the list, ShowSelectedPage falls back to
    // General information.
    SelectReplicator(mSelectedReplicatorId, mSelectedScriptIndex);
}

void TVoxidraConfiguration2014ConfigurationForm::UpdateTabOrder() {
    // Every link and button in reading order: the menu with its entries and links, the rename icon and
    // "Sign out", then the pages and the status line (Tab passes over what is hidden). Rebuilt with the
    // menu, whose new entries would otherwise come last.
    std::vector<QWidget*> chain{mMenuGeneralInformation};
    chain.insert(chain.end(), mMenuReplicatorPanels.begin(), mMenuReplicatorPanels.end());
    chain.insert(chain.end(), mMenuCallFieldScriptPanels.begin(), mMenuCallFieldScriptPanels.end());
    for (QWidget* widget : std::initializer_list<QWidget*>{
             mActionAddReplicator, mActionAddCallFieldScript, mActionOpenManual, mActionVisitWebsite,
             mActionOpenClient, mActionReplicatorRename, mActionSignOut})
        chain.push_back(widget);
    // Each page and the status line report their own controls in order, and these are appended
    // after the menu and header links.
    for (const auto& page : {mGeneralPage->TabOrder(), mIntegrationPage->TabOrder(),
                             mUnlinkedScriptPage->TabOrder(), mStatusLine->TabOrder()})
        chain.insert(chain.end(), page.begin(), page.end());
    TControls::ChainTabOrder(chain);
}

// False when no child of the window has the focus; true only for General information or one of the
// current integration or script entries.
bool TVoxidraConfiguration2014ConfigurationForm::MenuHasFocus() const {
    const QWidget* focused = focusWidget();
    if (!focused)
        return false;
    const auto listed = [focused](const std::vector<TKeyPressPanel*>& aEntries) {
        return std::find(aEntries.begin(), aEntries.end(), focused) != aEntries.end();
    };
    return focused == mMenuGeneralInformation || listed(mMenuReplicatorPanels) ||
           listed(mMenuCallFieldScriptPanels);
}

// Returns null when no entry carries the selected id and index, for example while the selection
// points at something the rebuilt menu no longer holds.
TKeyPressPanel* TVoxidraConfiguration2014ConfigurationForm::ShownPageMenuEntry() const {
    if (mPage == ePageGeneral)
        return mMenuGeneralInformation;
    const auto& entries = mPage == ePageScript ? mMenuCallFieldScriptPanels : mMenuReplicatorPanels;
    for (TKeyPressPanel* entry : entries)
        if (entry->StringTag() == mSelectedReplicatorId && entry->ExtraTag() == mSelectedScriptIndex)
            return entry;
    return nullptr;
}

// The background is darkened for the selected entry and for any entry whose Tag is above zero
// (focus or hover). The selected caption is bold, either in the brand's bold family or, for script
// entries, in the regular family made bold.
void TVoxidraConfiguration2014ConfigurationForm::PaintMenuEntry(TKeyPressPanel* aEntry, bool aSelected,
                                                                bool aBoldInRegularFamily) {
    QPalette palette = aEntry->palette();
    palette.setColor(QPalette::Window, (aSelected || aEntry->Tag() > 0) ? kMenuDarkColor : kMenuColor);
    aEntry->setPalette(palette);
    if (QLabel* caption = aEntry->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        QFont font = caption->font();
        font.setFamily(aSelected && !aBoldInRegularFamily ? Brand().FontBold : Brand().FontRegular);
        font.setBold(aSelected);
        caption->setFont(font);
    }
    aEntry->update();
}

void TVoxidraConfiguration2014ConfigurationForm::RepaintMenuSelection() {
    PaintMenuEntry(mMenuGeneralInformation, mPage == ePageGeneral, false);
    for (TKeyPressPanel* entry : mMenuReplicatorPanels)
        PaintMenuEntry(
            entry, entry->StringTag() == mSelectedReplicatorId && entry->ExtraTag() == mSelectedScriptIndex,
            false);
    for (TKeyPressPanel* entry : mMenuCallFieldScriptPanels)
        PaintMenuEntry(
            entry, entry->StringTag() == mSelectedReplicatorId && entry->ExtraTag() == mSelectedScriptIndex,
            true);
}

// Examples: an empty id, or an id the model does not hold, shows General information. A listed
// integration id shows its settings. The unlinked-script id with index 1 and two scripts shows
// script 1, but with index 2 it falls back to General information.
void TVoxidraConfiguration2014ConfigurationForm::ShowSelectedPage(const QString& aReplicatorId,
                                                                  int aScriptIndex) {
    // An id the list does not hold reads as a record without one.
    const auto record = aReplicatorId.isEmpty() ? TVoxidra2014CommunicationEventReplicatorInfoRecord()
                                                : mModel.Integration(aReplicatorId);
    if (record.ReplicatorId.isEmpty()) {
        ShowGeneralInformationPage();
        return;
    }
    if (aReplicatorId != kDefaultScriptsId) {
        ShowReplicatorSettingsPage(aReplicatorId);
        return;
    }
    if (aScriptIndex >= 0 && static_cast<size_t>(aScriptIndex) < record.Scripts.size())
        ShowUnlinkedScriptPage(aScriptIndex);
    else
        ShowGeneralInformationPage();
}

// The page is shown first, because that sets mPage and the selection that ShownPageMenuEntry looks
// up.
void TVoxidraConfiguration2014ConfigurationForm::SelectReplicator(const QString& aReplicatorId,
                                                                  int aScriptIndex) {
    ShowSelectedPage(aReplicatorId, aScriptIndex);
    // A focused entry draws itself darkened: the focus in the menu follows the selection, so that one
    // entry looks selected. Focus elsewhere (the language box, a button) stays where it is.
    if (MenuHasFocus())
        if (TKeyPressPanel* entry = ShownPageMenuEntry(); entry && !entry->hasFocus())
            entry->setFocus(Qt::OtherFocusReason);
}

// The right limit is the leftmost of the three right-hand items, minus kTabHeaderGap. Room then
// subtracts the 9 px gap and the rename icon. For example, right 600, header x 230 and a 16 px
// icon leave 345 px of text. The icon is placed 9 px after the shown text and centred on it.
void TVoxidraConfiguration2014ConfigurationForm::SetTabHeader(const QString& aText) {
    mTabHeaderText = aText;
    // A long name ends in "…" before the rename icon would reach the user's name, e-mail address or
    // "Sign out"; the whole name is then the tool tip.
    const int right =
        std::min({Label_SigninUserName->x(), Label_SigninEmail->x(), mActionSignOut->x()}) - kTabHeaderGap;
    const int room = right - Label_TabHeader->x() - 9 - mActionReplicatorRename->width();
    const QString shown = Label_TabHeader->fontMetrics().elidedText(aText, Qt::ElideRight, std::max(0, room));
    TControls::SetLabelText(Label_TabHeader, shown);
    Label_TabHeader->setToolTip(shown == aText ? QString() : aText);
    mActionReplicatorRename->move(Label_TabHeader->geometry().right() + 1 + 9,
                                  Label_TabHeader->y() + (Label_TabHeader->height() - 16) / 2);
}

void TVoxidraConfiguration2014ConfigurationForm::ShowGeneralInformationPage() {
    // The selection is cleared, so a later RepaintReplicators keeps this page instead of
    // reselecting an integration.
    mSelectedReplicatorId.clear();
    mSelectedScriptIndex = -1;
    mPage = ePageGeneral;
    mIntegrationPage->hide();
    mUnlinkedScriptPage->hide();
    mGeneralPage->show();
    RepaintMenuSelection();
    mActionReplicatorRename->hide();
    SetTabHeader(mModel.Translate(QStringLiteral("General information")));
}

void TVoxidraConfiguration2014ConfigurationForm::ShowReplicatorSettingsPage(const QString& aReplicatorId) {
    mSelectedReplicatorId = aReplicatorId;
    mSelectedScriptIndex = -1;
    mPage = ePageReplicator;
    mGeneralPage->hide();
    mUnlinkedScriptPage->hide();
    mIntegrationPage->show();
    RepaintMenuSelection();
    ShowReplicatorPage();
    // The header is the integration's name as the model holds it now; an id it does not hold gives
    // an empty header.
    SetTabHeader(mModel.Integration(aReplicatorId).ApplicationName);
    mActionReplicatorRename->show();
    // A hidden window must not take the focus from whatever the user is working in.
    if (isVisible()) {
        for (TKeyPressPanel* entry : mMenuReplicatorPanels)
            if (entry->StringTag() == aReplicatorId)
                entry->setFocus(Qt::OtherFocusReason);
    }
}

// The unlinked-script id together with the index is the selection pair that the script entries are
// matched against.
void TVoxidraConfiguration2014ConfigurationForm::ShowUnlinkedScriptPage(int32_t aScriptIndex) {
    mSelectedReplicatorId = kDefaultScriptsId;
    mSelectedScriptIndex = aScriptIndex;
    mPage = ePageScript;
    mGeneralPage->hide();
    mIntegrationPage->hide();
    mUnlinkedScriptPage->show();
    RepaintMenuSelection();
    mUnlinkedScriptPage->ShowScriptSettings();
    const auto scripts = mModel.Integration(kDefaultScriptsId).Scripts;
    QString header;
    // The header prefers the script's sub-header over its name; an index outside the list leaves
    // it empty.
    if (aScriptIndex >= 0 && static_cast<size_t>(aScriptIndex) < scripts.size())
        header = scripts[aScriptIndex].SubHeader.isEmpty() ? scripts[aScriptIndex].Name
                                                           : scripts[aScriptIndex].SubHeader;
    SetTabHeader(header);
    mActionReplicatorRename->hide();
}

// Each caption, page and the status line take the new language. Only the header of the shown page
// is refreshed: the general header directly, and an integration page through ShowReplicatorPage.
void TVoxidraConfiguration2014ConfigurationForm::LanguageChanged() {
    if (QLabel* caption = mMenuGeneralInformation->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        caption->setText(QStringLiteral("  ") + mModel.Translate(QStringLiteral("General information")));
    TControls::SetLinkCaption(mActionAddReplicator, mModel.Translate(QStringLiteral("Add application")));
    // The creation caption "Add callfield script" gives way to the short one from the first call on.
    TControls::SetLinkCaption(mActionAddCallFieldScript, mModel.Translate(QStringLiteral("Add script")));
    if (mActionOpenManual)
        TControls::SetLinkCaption(mActionOpenManual, mModel.Translate(QStringLiteral("Open manual")));
    if (mActionVisitWebsite)
        TControls::SetLinkCaption(mActionVisitWebsite, Brand().WebsiteCaption.isEmpty()
                                                           ? mModel.Translate(QStringLiteral("Visit website"))
                                                           : Brand().WebsiteCaption);
    RepaintOpenClient();
    TControls::SetLinkCaption(mActionSignOut, mModel.Translate(QStringLiteral("Sign out")));
    mGeneralPage->LanguageChanged();
    mIntegrationPage->LanguageChanged();
    mUnlinkedScriptPage->LanguageChanged();
    mStatusLine->LanguageChanged();
    switch (mPage) {
    case ePageGeneral:
        SetTabHeader(mModel.Translate(QStringLiteral("General information")));
        break;
    case ePageReplicator:
        ShowReplicatorPage();
        break;
    case ePageScript:
        break; // the memo keeps its lines until the page is shown again
    }
}

// The labels are aligned after they get their text, since AlignRight works from their new width.
// The window is shown before the focus is set, so that General information really takes it.
void TVoxidraConfiguration2014ConfigurationForm::StateSignedIn() {
    const auto signIn = mModel.SignInResult();
    TControls::SetLabelText(Label_SigninUserName, signIn.UserName);
    TControls::AlignRight(Label_SigninUserName, LinkRightEdge());
    TControls::SetLabelText(Label_SigninEmail, signIn.Email);
    TControls::AlignRight(Label_SigninEmail, LinkRightEdge());
    mGeneralPage->SetTenantName(signIn.TenantName);
    LanguageChanged();
    show();
    raise();
    activateWindow();
    ShowGeneralInformationPage();
    mMenuGeneralInformation->setFocus(Qt::OtherFocusReason);
    // The sign-in goes on with blocking work (introducing the tool to the local service checks that
    // service's signature): the window is drawn first, not after it.
    PaintShownWindowNow(this);
}

// Only hides the window: the entries and the selection stay until the next rebuild or
// StateSignedIn.
void TVoxidraConfiguration2014ConfigurationForm::StateSignedOut() {
    hide();
}

// Closing is accepted and ends the event loop instead of leaving a hidden window.
void TVoxidraConfiguration2014ConfigurationForm::closeEvent(QCloseEvent* aEvent) {
    // Closing the window ends the program; the central object's shutdown runs from there.
    aEvent->accept();
    hide();
    QCoreApplication::quit();
}

// ---------------------------------------------------------------------------------------------------
// Menu links

void TVoxidraConfiguration2014ConfigurationForm::OpenManualClick() {
    // An empty path from the logic opens nothing.
    const QString path = TConfigurationFormLogic::ManualPath(mModel.ToolFolder(), Brand().Application);
    if (!path.isEmpty())
        DoOpenUrl(QUrl::fromLocalFile(path));
}

void TVoxidraConfiguration2014ConfigurationForm::VisitWebsiteClick() {
    // The address is checked again on each click, so only an address that passes IsOpenableWebsite
    // is ever opened; StrictMode refuses a malformed one.
    const QString address = Brand().WebsiteAddress;
    if (TConfigurationFormLogic::IsOpenableWebsite(address))
        DoOpenUrl(QUrl(address, QUrl::StrictMode));
}

// This matches the caption RepaintOpenClient gives the link: run when installed, install
// otherwise.
void TVoxidraConfiguration2014ConfigurationForm::OpenClientClick() {
    if (mModel.ClientInstalled())
        mCommands.RunClient();
    else
        mCommands.InstallClient();
}

void TVoxidraConfiguration2014ConfigurationForm::SignOutClick() {
    // Queued, as the Windows version posts its sign-out message: signing out hides this window, so the
    // click returns first.
    QMetaObject::invokeMethod(
        this, [this] { mCommands.SignOut(); }, Qt::QueuedConnection);
}

// A minimised window is restored first, because show() alone leaves it minimised.
void TVoxidraConfiguration2014ConfigurationForm::BringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------------------------------
// Pages and status line

void TVoxidraConfiguration2014ConfigurationForm::LumedraStateChanged() {
    mStatusLine->LumedraStateChanged();
}

// Called once a second so the status line can redraw the service's state as time passes.
void TVoxidraConfiguration2014ConfigurationForm::SecondTick() {
    mStatusLine->RepaintZOLTState();
}

void TVoxidraConfiguration2014ConfigurationForm::ZOLTMessageReceived() {
    mStatusLine->ZOLTMessageReceived();
}

void TVoxidraConfiguration2014ConfigurationForm::ZOLTStateChanged() {
    mStatusLine->RepaintZOLTState();
}

void TVoxidraConfiguration2014ConfigurationForm::ZOLTStartGracePeriod() {
    mStatusLine->ZOLTStartGracePeriod();
}

void TVoxidraConfiguration2014ConfigurationForm::ShowReplicatorPage() {
    // Only an integration page with a selection has anything to refresh; on the other pages this
    // does nothing.
    if (mPage == ePageReplicator && !mSelectedReplicatorId.isEmpty())
        mIntegrationPage->ShowReplicator(mSelectedReplicatorId);
}

void TVoxidraConfiguration2014ConfigurationForm::IntegrationStateChanged(const QString& aIntegrationId) {
    // State changes of integrations other than the shown one are ignored; their page reads fresh
    // state when it is next shown.
    if (mPage == ePageReplicator && aIntegrationId == mSelectedReplicatorId)
        ShowReplicatorPage();
}

void TVoxidraConfiguration2014ConfigurationForm::ReplicatorSynchronizationMessage(
    const QString& aIntegrationId, const QString& aMessage) {
    // A message with no integration id, or for an integration not shown, is dropped.
    if (aIntegrationId.isEmpty() || aIntegrationId != mSelectedReplicatorId)
        return;
    mIntegrationPage->ShowSynchronizationMessage(aMessage);
}

// ---------------------------------------------------------------------------------------------------
// Seams

TDateTime TVoxidraConfiguration2014ConfigurationForm::NowUtc() const {
    // Each seam uses its clock member when one is assigned and the system source otherwise;
    // System() assigns all three.
    return mClock.NowUtc ? mClock.NowUtc() : DateTimeFromQDateTime(QDateTime::currentDateTimeUtc());
}

TDateTime TVoxidraConfiguration2014ConfigurationForm::NowLocal() const {
    return mClock.NowLocal ? mClock.NowLocal() : DateTimeNow();
}

uint64_t TVoxidraConfiguration2014ConfigurationForm::TickMs() const {
    return mClock.TickMs ? mClock.TickMs() : BootTimeMs();
}

// An assigned handler answers in place of the box. The box defaults to No and shows the text as
// plain text, so markup in a name is shown literally.
bool TVoxidraConfiguration2014ConfigurationForm::Confirm(const QString& aText) {
    if (mConfirmationHandler)
        return mConfirmationHandler(this, aText);
    QMessageBox box(QMessageBox::Warning, windowTitle(), aText, QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Returns whether the URL was opened, from the assigned opener or else from the desktop's handler.
bool TVoxidraConfiguration2014ConfigurationForm::DoOpenUrl(const QUrl& aUrl) {
    if (mUrlOpener)
        return mUrlOpener(aUrl);
    return QDesktopServices::openUrl(aUrl);
}
