#include "Unit_VoxidraConfiguration2014ConfigurationForm.h"

#include "Unit_SiblingPrograms.h"

#include "Unit_ConfigurationPictures.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_PaintShownWindow.h"
#include "Unit_ServiceControl.h"
#include "Unit_WindowsFonts.h"
#include "branding/Unit_BrandingConfig.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QSysInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtMath>

#include <algorithm>

#include <time.h>

const QString TVoxidraConfiguration2014ConfigurationForm::kDefaultScriptsId =
    QStringLiteral("DefaultScripts");
const QColor TVoxidraConfiguration2014ConfigurationForm::kMenuColor(0x40, 0x95, 0x5B);
const QColor TVoxidraConfiguration2014ConfigurationForm::kMenuDarkColor(0x40 * 3 / 4, 0x95 * 3 / 4,
                                                                        0x5B * 3 / 4);
const QColor TVoxidraConfiguration2014ConfigurationForm::kLinkColor(0x00, 0x66, 0xCC);
const QColor TVoxidraConfiguration2014ConfigurationForm::kRedColor(0xFF, 0x00, 0x00);
const QColor TVoxidraConfiguration2014ConfigurationForm::kGreyColor(0x80, 0x80, 0x80);
const QColor TVoxidraConfiguration2014ConfigurationForm::kLabelBlue(0x00, 0x00, 0xFF);
const QColor TVoxidraConfiguration2014ConfigurationForm::kCallFieldGreen(0x00, 0x80, 0x00);

namespace {

using TForm = TVoxidraConfiguration2014ConfigurationForm;

// Property names the window keeps on its controls, readable by the central object and by tests.
constexpr auto kTagProperty = "Tag";
constexpr auto kRightEdgeProperty = "RightEdge";
constexpr auto kIsLinkProperty = "IsLink";

const char* const kUserPictureNames[] = {
    "Image_User",
    "Image_User_SolvarinContactGreen",
    "Image_User_SolvarinContact",
    "Image_User_Dravo",
    "Image_User_Prenta",
    "Image_User_BrenvoCTI",
    "Image_User_Quellmark",
};
const char* const kApplicationPictureNames[] = {
    "Image_GeneralInformationApplication",
    "Image_GeneralInformationApplication_SolvarinContactGreen",
    "Image_GeneralInformationApplication_SolvarinContact",
    "Image_GeneralInformationApplication_Dravo",
    "Image_GeneralInformationApplication_Prenta",
    "Image_GeneralInformationApplication_Quellmark",
};

void SetTextColor(QWidget* aWidget, const QColor& aColor) {
    QPalette palette = aWidget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, aColor);
        palette.setColor(group, QPalette::Text, aColor);
        palette.setColor(group, QPalette::ButtonText, aColor);
    }
    aWidget->setPalette(palette);
}

void SetBackColor(QWidget* aWidget, const QColor& aColor) {
    QPalette palette = aWidget->palette();
    palette.setColor(QPalette::Window, aColor);
    palette.setColor(QPalette::Base, aColor);
    aWidget->setPalette(palette);
    aWidget->setAutoFillBackground(true);
}

// Every label shows its text as plain text: names and remarks come from outside.
QLabel* MakeLabel(QWidget* aParent, const QString& aName, int aX, int aY) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setTextFormat(Qt::PlainText);
    label->move(aX, aY);
    return label;
}

QLabel* MakePicture(QWidget* aParent, const QString& aName, const QString& aPicture, QRect aGeometry) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setGeometry(aGeometry);
    label->setPixmap(TConfigurationPictures::Picture(aPicture, aGeometry.size()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFrame* MakeBevel(QWidget* aParent, const QString& aName, int aX, int aY, int aWidth) {
    auto* bevel = new QFrame(aParent);
    bevel->setObjectName(aName);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(aX, aY, aWidth, 2);
    return bevel;
}

QPushButton* MakeButton(QWidget* aParent, const QString& aName, QRect aGeometry) {
    auto* button = new QPushButton(aParent);
    button->setObjectName(aName);
    button->setGeometry(aGeometry);
    return button;
}

void SetLabelText(QLabel* aLabel, const QString& aText) {
    aLabel->setText(aText);
    aLabel->adjustSize();
}

// Moves an auto-sized label so that its right edge stays at aRight.
void AlignRight(QWidget* aWidget, int aRight) {
    aWidget->move(aRight - aWidget->width(), aWidget->y());
}

QLabel* LinkLabel(TKeyPressPanel* aLink) {
    return aLink ? aLink->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

uint64_t BootTimeMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec / 1000000);
}

QString SettingText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                    const QString& aName) {
    return VariantValueToText(GetIdentifierValue(aSettings, aName, QString()));
}

} // namespace

TConfigurationClock TConfigurationClock::System() {
    return {[] { return DateTimeFromQDateTime(QDateTime::currentDateTimeUtc()); },
            [] { return DateTimeNow(); }, [] { return BootTimeMs(); }};
}

QEvent::Type TVoxidraConfiguration2014ConfigurationForm::SignOutEventType() {
    static const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kType;
}

QString TVoxidraConfiguration2014ConfigurationForm::UserPictureName(const QString& aProduct) {
    if (aProduct == QLatin1String("Solvarin Contact Green"))
        return QStringLiteral("Image_User_SolvarinContactGreen");
    if (aProduct == QLatin1String("Solvarin Palvex"))
        return QStringLiteral("Image_User_SolvarinContact");
    if (aProduct == QLatin1String("Dravo"))
        return QStringLiteral("Image_User_Dravo");
    if (aProduct == QLatin1String("Palvex") || aProduct == QLatin1String("Palvex Connector"))
        return QStringLiteral("Image_User_Prenta");
    if (aProduct == QLatin1String("Brenvo CTI"))
        return QStringLiteral("Image_User_BrenvoCTI");
    if (aProduct == QLatin1String("Quellmark"))
        return QStringLiteral("Image_User_Quellmark");
    return QStringLiteral("Image_User");
}

QString TVoxidraConfiguration2014ConfigurationForm::ApplicationPictureName(const QString& aProduct) {
    static const QString kBase = QStringLiteral("Image_GeneralInformationApplication");
    if (aProduct == QLatin1String("Solvarin Contact Green"))
        return kBase + QStringLiteral("_SolvarinContactGreen");
    if (aProduct == QLatin1String("Solvarin Palvex"))
        return kBase + QStringLiteral("_SolvarinContact");
    if (aProduct == QLatin1String("Dravo") || aProduct == QLatin1String("Brenvo CTI"))
        return kBase + QStringLiteral("_Dravo");
    if (aProduct == QLatin1String("Palvex") || aProduct == QLatin1String("Palvex Connector"))
        return kBase + QStringLiteral("_Prenta");
    if (aProduct == QLatin1String("Quellmark"))
        return kBase + QStringLiteral("_Quellmark");
    return kBase;
}

TVoxidraConfiguration2014ConfigurationForm::TVoxidraConfiguration2014ConfigurationForm(QWidget* aParent)
    : QWidget(aParent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , mClock(TConfigurationClock::System()) {
    SubstituteWindowsFonts();
    setObjectName(QStringLiteral("VoxidraConfiguration2014ConfigurationForm"));
    setFixedSize(kWidth, kHeight);
    SetBackColor(this, Qt::white);
    setWindowTitle(Brand().Application);
    auto* systemControl = new TSystemdServiceControl(this);
    mOwnServiceControl = systemControl;
    mServiceControl = systemControl;
    CreateComponents();
    ApplyFonts();
    CenterOnScreen();
}

TVoxidraConfiguration2014ConfigurationForm::~TVoxidraConfiguration2014ConfigurationForm() {
    mMenuReplicatorPanels.clear();
    mMenuCallFieldScriptPanels.clear();
}

QString TVoxidraConfiguration2014ConfigurationForm::ToolFolder() const {
    return mToolFolder.isEmpty() ? QCoreApplication::applicationDirPath() : mToolFolder;
}

// ---------------------------------------------------------------------------------------------------
// Creation

void TVoxidraConfiguration2014ConfigurationForm::CreateComponents() {
    QFont windowFont(Brand().FontRegular);
    windowFont.setPixelSize(12);
    setFont(windowFont);

    Panel_Menu = new QWidget(this);
    Panel_Menu->setObjectName(QStringLiteral("Panel_Menu"));
    Panel_Menu->setGeometry(0, 0, kMenuWidth, kHeight);
    SetBackColor(Panel_Menu, kMenuColor);

    Label_Product = MakeLabel(Panel_Menu, QStringLiteral("Label_Product"), 12, 24);
    SetTextColor(Label_Product, Qt::white);
    QFont productFont = windowFont;
    productFont.setPixelSize(16);
    productFont.setBold(true);
    Label_Product->setFont(productFont);
    SetLabelText(Label_Product, Brand().ProductHeader);

    // The brand pictures: exactly one of each kind is shown, chosen once by the brand's product.
    const QString userPicture = UserPictureName(Brand().Product);
    for (const char* name : kUserPictureNames) {
        QLabel* picture =
            MakePicture(this, QString::fromLatin1(name), QString::fromLatin1(name), QRect(838, 8, 48, 48));
        picture->setVisible(userPicture == QLatin1String(name));
        mUserPictures.push_back(picture);
    }

    Label_TabHeader = MakeLabel(this, QStringLiteral("Label_TabHeader"), 251, 26);
    QFont headerFont = windowFont;
    headerFont.setPixelSize(18);
    Label_TabHeader->setFont(headerFont);

    Label_SigninUserName = MakeLabel(this, QStringLiteral("Label_SigninUserName"), 700, 8);
    Label_SigninEmail = MakeLabel(this, QStringLiteral("Label_SigninEmail"), 700, 24);
    SetTextColor(Label_SigninEmail, kGreyColor);

    // The "General information" entry; the integration and script entries follow below it.
    mMenuGeneralInformation = new TKeyPressPanel(Panel_Menu);
    mMenuGeneralInformation->setObjectName(QStringLiteral("mMenuGeneralInformation"));
    mMenuGeneralInformation->setGeometry(0, 70, kMenuWidth, kMenuEntryHeight);
    mMenuGeneralInformation->SetExtraTag(1);
    mMenuGeneralInformation->setFocusPolicy(Qt::StrongFocus);
    mMenuGeneralInformation->setCursor(Qt::PointingHandCursor);
    {
        auto* caption =
            MakeLabel(mMenuGeneralInformation, QStringLiteral("Label_MenuGeneralInformation"), 0, 0);
        caption->setGeometry(0, 0, kMenuWidth, kMenuEntryHeight);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        SetTextColor(caption, Qt::white);
        caption->setText(QStringLiteral("  General information"));
    }
    mMenuGeneralInformation->installEventFilter(this);
    MakeClickable(mMenuGeneralInformation, [this] {
        mMenuGeneralInformation->setFocus(Qt::MouseFocusReason);
        ShowGeneralInformationPage();
        RepaintMenuSelection();
    });

    Image_AddReplicator = MakePicture(Panel_Menu, QStringLiteral("Image_AddReplicator"),
                                      QStringLiteral("Image_AddReplicator"), QRect(6, 100, 16, 16));
    Image_AddCallFieldScript = MakePicture(Panel_Menu, QStringLiteral("Image_AddCallFieldScript"),
                                           QStringLiteral("Image_AddCallFieldScript"), QRect(6, 122, 16, 16));
    Image_OpenManual = MakePicture(Panel_Menu, QStringLiteral("Image_OpenManual"),
                                   QStringLiteral("Image_OpenManual"), QRect(6, 499, 16, 16));
    Image_VisitWebsite = MakePicture(Panel_Menu, QStringLiteral("Image_VisitWebsite"),
                                     QStringLiteral("Image_VisitWebsite"), QRect(6, 521, 16, 16));
    Image_OpenClient = MakePicture(Panel_Menu, QStringLiteral("Image_OpenClient"),
                                   QStringLiteral("Image_OpenClient"), QRect(6, 543, 16, 16));
    // The lower rows stay hidden until Initialize knows which the brand offers.
    for (QLabel* image : {Image_OpenManual, Image_VisitWebsite, Image_OpenClient})
        image->hide();

    mActionAddCallFieldScript = CreateActionLink(
        Panel_Menu, QStringLiteral("mActionAddCallFieldScript"), QStringLiteral("Add callfield script"),
        [this] { DoOpenWizardFormScript(kDefaultScriptsId, -1); }, 26, Image_AddCallFieldScript->y() - 4,
        Qt::white, kMenuColor);
    mActionAddReplicator = CreateActionLink(
        Panel_Menu, QStringLiteral("mActionAddReplicator"), QStringLiteral("Add application"),
        [this] {
            DoOpenWizardFormRecognition(QString(), eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll);
        },
        26, Image_AddReplicator->y() + 1, Qt::white, kMenuColor);

    // The rename icon draws itself: a white square, the pencil, and a frame for focus or hover.
    mActionReplicatorRename = new TKeyPressPanel(this);
    mActionReplicatorRename->setObjectName(QStringLiteral("mActionReplicatorRename"));
    mActionReplicatorRename->resize(16, 16);
    mActionReplicatorRename->setFocusPolicy(Qt::StrongFocus);
    mActionReplicatorRename->setCursor(Qt::PointingHandCursor);
    mActionReplicatorRename->installEventFilter(this);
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
    MakeClickable(mActionReplicatorRename, [this] { DoOpenReplicatorNameForm(mSelectedReplicatorId); });
    mActionReplicatorRename->hide();

    mActionSignOut = CreateActionLink(
        this, QStringLiteral("mActionSignOut"), QStringLiteral("Sign out"), [this] { SignOutClick(); }, 750,
        44, kLinkColor, Qt::white, kLinkRightEdge);

    CreateGeneralPage();
    CreateReplicatorPage();
    CreateScriptPage();
    CreateStatusLine();

    mZOLTGraceTick.reset();
    mZOLTLastMessageTick.reset();
    ShowGeneralInformationPage();
}

void TVoxidraConfiguration2014ConfigurationForm::CreateGeneralPage() {
    Panel_GeneralInformation = new QWidget(this);
    Panel_GeneralInformation->setObjectName(QStringLiteral("Panel_GeneralInformation"));
    Panel_GeneralInformation->setGeometry(kPageLeft, kPageTop, kPageWidth, kPageHeight);
    SetBackColor(Panel_GeneralInformation, Qt::white);

    const QString applicationPicture = ApplicationPictureName(Brand().Product);
    for (const char* name : kApplicationPictureNames) {
        QLabel* picture = MakePicture(Panel_GeneralInformation, QString::fromLatin1(name),
                                      QString::fromLatin1(name), QRect(16, 16, 64, 64));
        picture->setVisible(applicationPicture == QLatin1String(name));
        mApplicationPictures.push_back(picture);
    }
    Label_GeneralInformationApplication =
        MakeLabel(Panel_GeneralInformation, QStringLiteral("Label_GeneralInformationApplication"), 96, 24);
    Label_GeneralInformationApplicationUpToDate = MakeLabel(
        Panel_GeneralInformation, QStringLiteral("Label_GeneralInformationApplicationUpToDate"), 96, 46);
    mActionUpdate = CreateActionLink(
        Panel_GeneralInformation, QStringLiteral("mActionUpdate"), QStringLiteral("Update now"),
        [this] { DoUpdateApplication(); }, Label_GeneralInformationApplicationUpToDate->x(),
        Label_GeneralInformationApplicationUpToDate->y(), kLinkColor, Qt::white);
    mActionUpdate->hide();
    Label_GeneralInformationCompany =
        MakeLabel(Panel_GeneralInformation, QStringLiteral("Label_GeneralInformationCompany"), 16, 112);
    Label_GeneralInformationCompanyName =
        MakeLabel(Panel_GeneralInformation, QStringLiteral("Label_GeneralInformationCompanyName"), 16, 132);
    ComboBox_GeneralInformationLanguage = new QComboBox(Panel_GeneralInformation);
    ComboBox_GeneralInformationLanguage->setObjectName(QStringLiteral("ComboBox_GeneralInformationLanguage"));
    ComboBox_GeneralInformationLanguage->setGeometry(16, 172, 200, 24);
    ComboBox_GeneralInformationLanguage->addItems({QStringLiteral("English"), QStringLiteral("Nederlands")});
    connect(ComboBox_GeneralInformationLanguage, &QComboBox::currentIndexChanged, this,
            [this](int aIndex) { DoSetCurrentLanguageId(aIndex == 1 ? 19 : 9); });
}

void TVoxidraConfiguration2014ConfigurationForm::CreateReplicatorPage() {
    Panel_ReplicatorSettings = new QWidget(this);
    Panel_ReplicatorSettings->setObjectName(QStringLiteral("Panel_ReplicatorSettings"));
    Panel_ReplicatorSettings->setGeometry(kPageLeft, kPageTop, kPageWidth, kPageHeight);
    SetBackColor(Panel_ReplicatorSettings, Qt::white);
    QWidget* page = Panel_ReplicatorSettings;

    auto header = [&](const QString& aName) {
        QLabel* label = MakeLabel(page, aName, 16, 0);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    auto configure = [&](const QString& aName, std::function<void()> aClick) {
        return CreateActionLink(page, aName, QStringLiteral("Configure"), std::move(aClick), 600, 0,
                                kLinkColor, Qt::white, kConfigureRightEdge);
    };
    using E = TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum;
    auto wizard = [this](E aUpdate) {
        return [this, aUpdate] { DoOpenWizardFormRecognition(mSelectedReplicatorId, aUpdate); };
    };

    Label_ReplicatorSourceInfoHeader = header(QStringLiteral("Label_ReplicatorSourceInfoHeader"));
    mActionReplicatorSourceInfo = configure(QStringLiteral("mActionReplicatorSourceInfo"),
                                            wizard(eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll));
    Bevel_ReplicatorSourceInfo = MakeBevel(page, QStringLiteral("Bevel_ReplicatorSourceInfo"), 17, 0, 637);
    PlaceSection(Label_ReplicatorSourceInfoHeader, mActionReplicatorSourceInfo, Bevel_ReplicatorSourceInfo,
                 3);
    Label_ReplicatorSourceInfo = MakeLabel(page, QStringLiteral("Label_ReplicatorSourceInfo"), 29, 26);
    Label_ReplicatorSourceInfo->setWordWrap(true);
    Label_ReplicatorSourceInfo->resize(600, 28);
    Label_ReplicatorSourceInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label_ReplicatorSourceInfoCannotModify =
        MakeLabel(page, QStringLiteral("Label_ReplicatorSourceInfoCannotModify"), 400, 3);
    SetTextColor(Label_ReplicatorSourceInfoCannotModify, kGreyColor);
    Label_ReplicatorSourceInfoCannotModify->hide();

    Label_ReplicatorLocationInfoHeader = header(QStringLiteral("Label_ReplicatorLocationInfoHeader"));
    mActionReplicatorLocationInfo = configure(QStringLiteral("mActionReplicatorLocationInfo"),
                                              [this] { DoOpenLocationInfoForm(mSelectedReplicatorId); });
    Bevel_ReplicatorLocationInfo =
        MakeBevel(page, QStringLiteral("Bevel_ReplicatorLocationInfo"), 17, 0, 637);
    PlaceSection(Label_ReplicatorLocationInfoHeader, mActionReplicatorLocationInfo,
                 Bevel_ReplicatorLocationInfo, 59);
    Label_ReplicatorAreaCode = MakeLabel(page, QStringLiteral("Label_ReplicatorAreaCode"), 29, 82);
    Label_ReplicatorCountryCode = MakeLabel(page, QStringLiteral("Label_ReplicatorCountryCode"), 29, 100);

    Label_ReplicatorClientNotificationHeader =
        header(QStringLiteral("Label_ReplicatorClientNotificationHeader"));
    mActionReplicatorClientNotification =
        configure(QStringLiteral("mActionReplicatorClientNotification"),
                  wizard(eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification));
    Bevel_ReplicatorClientNotification =
        MakeBevel(page, QStringLiteral("Bevel_ReplicatorClientNotification"), 17, 0, 637);
    RichEdit_ReplicatorClientNotification = new QTextEdit(page);
    RichEdit_ReplicatorClientNotification->setObjectName(
        QStringLiteral("RichEdit_ReplicatorClientNotification"));
    RichEdit_ReplicatorClientNotification->setReadOnly(true);
    RichEdit_ReplicatorClientNotification->setAcceptRichText(false);
    RichEdit_ReplicatorClientNotification->setFrameShape(QFrame::NoFrame);
    RichEdit_ReplicatorClientNotification->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit_ReplicatorClientNotification->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit_ReplicatorClientNotification->document()->setDocumentMargin(0);
    RichEdit_ReplicatorClientNotification->setGeometry(29, 0, 600, 20);

    Label_ReplicatorActionHeader = header(QStringLiteral("Label_ReplicatorActionHeader"));
    mActionReplicatorScriptsInfo =
        configure(QStringLiteral("mActionReplicatorScriptsInfo"),
                  wizard(eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts));
    Bevel_ReplicatorAction = MakeBevel(page, QStringLiteral("Bevel_ReplicatorAction"), 17, 0, 637);
    Panel_ReplicatorActionLines = new QWidget(page);
    Panel_ReplicatorActionLines->setObjectName(QStringLiteral("Panel_ReplicatorActionLines"));
    Panel_ReplicatorActionLines->setGeometry(29, 0, 600, 0);

    Label_ReplicatorSynchronizationInfoHeader =
        header(QStringLiteral("Label_ReplicatorSynchronizationInfoHeader"));
    mActionReplicatorSynchronizationInfo =
        configure(QStringLiteral("mActionReplicatorSynchronizationInfo"),
                  [this] { DoOpenSynchronizationInfoForm(mSelectedReplicatorId); });
    Bevel_ReplicatorSynchronizationInfo =
        MakeBevel(page, QStringLiteral("Bevel_ReplicatorSynchronizationInfo"), 17, 0, 637);
    Label_ReplicatorSynchronizationRecords =
        MakeLabel(page, QStringLiteral("Label_ReplicatorSynchronizationRecords"), 29, 0);
    Label_ReplicatorSynchronizationNext =
        MakeLabel(page, QStringLiteral("Label_ReplicatorSynchronizationNext"), 29, 0);
    Label_ReplicatorSynchronizationRemark =
        MakeLabel(page, QStringLiteral("Label_ReplicatorSynchronizationRemark"), 29, 0);
    Label_ReplicatorSynchronizationRemark->setWordWrap(true);
    Label_ReplicatorSynchronizationRemark->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* label : {Label_ReplicatorSynchronizationRecords, Label_ReplicatorSynchronizationNext,
                          Label_ReplicatorSynchronizationRemark})
        label->resize(440, 18);
    Label_ReplicatorSynchronizationRemark->hide();

    Button_ReplicatorSynchronizeNow =
        MakeButton(page, QStringLiteral("Button_ReplicatorSynchronizeNow"), QRect(484, 0, 170, 25));
    connect(Button_ReplicatorSynchronizeNow, &QPushButton::clicked, this,
            [this] { DoReplicatorSynchronize(mSelectedReplicatorId); });
    Button_ReplicatorEnable =
        MakeButton(page, QStringLiteral("Button_ReplicatorEnable"), QRect(484, 0, 170, 25));
    Button_ReplicatorEnable->setProperty(kTagProperty, 0);
    connect(Button_ReplicatorEnable, &QPushButton::clicked, this, [this] {
        DoReplicatorEnable(mSelectedReplicatorId,
                           Button_ReplicatorEnable->property(kTagProperty).toInt() == 0);
    });
    BitBtn_ReplicatorDelete =
        MakeButton(page, QStringLiteral("BitBtn_ReplicatorDelete"), QRect(19, 472, 112, 25));
    BitBtn_ReplicatorDelete->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(BitBtn_ReplicatorDelete, &QPushButton::clicked, this, [this] { ReplicatorDeleteClick(); });
}

void TVoxidraConfiguration2014ConfigurationForm::CreateScriptPage() {
    Panel_UnlinkedScript = new QWidget(this);
    Panel_UnlinkedScript->setObjectName(QStringLiteral("Panel_UnlinkedScript"));
    Panel_UnlinkedScript->setGeometry(kPageLeft, kPageTop, kPageWidth, kPageHeight);
    SetBackColor(Panel_UnlinkedScript, Qt::white);
    QWidget* page = Panel_UnlinkedScript;

    Label_CallFieldScriptInfoHeader =
        MakeLabel(page, QStringLiteral("Label_CallFieldScriptInfoHeader"), 16, 3);
    QFont headerFont = Label_CallFieldScriptInfoHeader->font();
    headerFont.setBold(true);
    Label_CallFieldScriptInfoHeader->setFont(headerFont);
    Bevel_CallFieldScriptSettings =
        MakeBevel(page, QStringLiteral("Bevel_CallFieldScriptSettings"), 17, 20, 637);
    mActionCallFieldScriptInfo = CreateActionLink(
        page, QStringLiteral("mActionCallFieldScriptInfo"), QStringLiteral("Configure"),
        [this] {
            if (!mSelectedReplicatorId.isEmpty() && mSelectedScriptIndex >= 0)
                DoOpenWizardFormScript(mSelectedReplicatorId, mSelectedScriptIndex);
        },
        600, 3, kLinkColor, Qt::white, kConfigureRightEdge);
    Memo_CallFieldScriptSettings = new QPlainTextEdit(page);
    Memo_CallFieldScriptSettings->setObjectName(QStringLiteral("Memo_CallFieldScriptSettings"));
    Memo_CallFieldScriptSettings->setGeometry(29, 24, 449, kScriptMemoHeight);
    Memo_CallFieldScriptSettings->setReadOnly(true);
    Memo_CallFieldScriptSettings->setFrameShape(QFrame::NoFrame);
    Memo_CallFieldScriptSettings->document()->setDocumentMargin(0);
    // A plain summary, never a scrolling box: it grows downwards when its lines need more room.
    Memo_CallFieldScriptSettings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo_CallFieldScriptSettings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Button_ScriptEnable = MakeButton(page, QStringLiteral("Button_ScriptEnable"), QRect(484, 23, 170, 25));
    Button_ScriptEnable->setProperty(kTagProperty, 0);
    connect(Button_ScriptEnable, &QPushButton::clicked, this, [this] {
        DoScriptEnable(mSelectedReplicatorId, mSelectedScriptIndex,
                       Button_ScriptEnable->property(kTagProperty).toInt() == 0);
    });
    BitBtn_CallFieldScriptDelete =
        MakeButton(page, QStringLiteral("BitBtn_CallFieldScriptDelete"), QRect(19, 472, 112, 25));
    BitBtn_CallFieldScriptDelete->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(BitBtn_CallFieldScriptDelete, &QPushButton::clicked, this, [this] { ScriptDeleteClick(); });
}

void TVoxidraConfiguration2014ConfigurationForm::CreateStatusLine() {
    Panel_ZOLTState = new QWidget(this);
    Panel_ZOLTState->setObjectName(QStringLiteral("Panel_ZOLTState"));
    Panel_ZOLTState->setGeometry(kPageLeft, kPageTop + kPageHeight, kPageWidth,
                                 kHeight - kPageTop - kPageHeight);
    SetBackColor(Panel_ZOLTState, Qt::white);
    const int buttonLeft = Panel_ZOLTState->width() - 10 - 75;
    Label_LumedraState = MakeLabel(Panel_ZOLTState, QStringLiteral("Label_LumedraState"), 10, 9);
    SetTextColor(Label_LumedraState, kRedColor);
    Button_LumedraReset =
        MakeButton(Panel_ZOLTState, QStringLiteral("Button_LumedraReset"), QRect(buttonLeft, 4, 75, 24));
    connect(Button_LumedraReset, &QPushButton::clicked, this, [this] { DoLumedraReset(); });
    Label_ZOLTState = MakeLabel(Panel_ZOLTState, QStringLiteral("Label_ZOLTState"), 10, 9);
    Button_ZOLTStart =
        MakeButton(Panel_ZOLTState, QStringLiteral("Button_ZOLTStart"), QRect(buttonLeft, 4, 75, 24));
    Button_ZOLTStart->setProperty(kTagProperty, 0);
    connect(Button_ZOLTStart, &QPushButton::clicked, this, [this] { ZOLTStartClick(); });
    Label_LumedraState->hide();
    Button_LumedraReset->hide();
    Button_ZOLTStart->hide();
}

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

void TVoxidraConfiguration2014ConfigurationForm::CenterOnScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

TKeyPressPanel* TVoxidraConfiguration2014ConfigurationForm::CreateActionLink(
    QWidget* aParent, const QString& aName, const QString& aCaption, std::function<void()> aClick, int aX,
    int aY, const QColor& aFontColor, const QColor& aBackColor, int aRightEdge) {
    auto* link = new TKeyPressPanel(aParent);
    link->setObjectName(aName);
    link->setProperty(kIsLinkProperty, true);
    if (aRightEdge >= 0)
        link->setProperty(kRightEdgeProperty, aRightEdge);
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = link->palette();
    palette.setColor(QPalette::Window, aBackColor);
    link->setPalette(palette);
    auto* label = new QLabel(link);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetTextColor(label, aFontColor);
    label->move(0, 0);
    link->move(aX, aY);
    SetLinkCaption(link, aCaption);
    link->installEventFilter(this);
    MakeClickable(link, std::move(aClick));
    return link;
}

void TVoxidraConfiguration2014ConfigurationForm::SetLinkCaption(TKeyPressPanel* aLink,
                                                                const QString& aCaption) {
    QLabel* label = LinkLabel(aLink);
    if (!label)
        return;
    label->setText(aCaption);
    label->adjustSize();
    aLink->resize(label->size());
    const QVariant right = aLink->property(kRightEdgeProperty);
    if (right.isValid())
        AlignRight(aLink, right.toInt());
}

void TVoxidraConfiguration2014ConfigurationForm::MakeClickable(TKeyPressPanel* aPanel,
                                                               std::function<void()> aClick) {
    connect(aPanel, &TKeyPressPanel::clicked, this, aClick);
    // Enter and Space on a focused panel act as a click and are consumed.
    aPanel->SetOnKeyPress([aClick](QObject*, QChar& aKey) {
        if (aKey == QChar(13) || aKey == QChar(32)) {
            aKey = QChar();
            aClick();
        }
    });
}

void TVoxidraConfiguration2014ConfigurationForm::UpdateLinkLook(TKeyPressPanel* aLink) {
    QLabel* label = LinkLabel(aLink);
    if (!label)
        return;
    QFont font = label->font();
    font.setUnderline(aLink->Tag() > 0);
    label->setFont(font);
    label->adjustSize();
    aLink->resize(label->size());
    const QVariant right = aLink->property(kRightEdgeProperty);
    if (right.isValid())
        AlignRight(aLink, right.toInt());
}

bool TVoxidraConfiguration2014ConfigurationForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    auto* panel = qobject_cast<TKeyPressPanel*>(aWatched);
    if (!panel)
        return QWidget::eventFilter(aWatched, aEvent);
    int tag = panel->Tag();
    switch (aEvent->type()) {
    case QEvent::FocusIn:
        tag |= 1;
        break;
    case QEvent::FocusOut:
        tag &= ~1;
        break;
    case QEvent::Enter:
        tag |= 2;
        break;
    case QEvent::Leave:
        tag &= ~2;
        break;
    default:
        return QWidget::eventFilter(aWatched, aEvent);
    }
    if (tag != panel->Tag()) {
        panel->SetTag(tag);
        if (panel->property(kIsLinkProperty).toBool())
            UpdateLinkLook(panel);
        else if (panel == mActionReplicatorRename)
            panel->update();
        else
            RepaintMenuSelection();
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

// ---------------------------------------------------------------------------------------------------
// Menu

void TVoxidraConfiguration2014ConfigurationForm::Initialize() {
    const TBrandValues& brand = Brand();
    mActionOpenManual = CreateActionLink(
        Panel_Menu, QStringLiteral("mActionOpenManual"), DoTranslate(QStringLiteral("Open manual")),
        [this] { OpenManualClick(); }, 26, Image_OpenManual->y() + 1, Qt::white, kMenuColor);
    mActionVisitWebsite = CreateActionLink(
        Panel_Menu, QStringLiteral("mActionVisitWebsite"),
        brand.WebsiteCaption.isEmpty() ? DoTranslate(QStringLiteral("Visit website")) : brand.WebsiteCaption,
        [this] { VisitWebsiteClick(); }, 26, Image_VisitWebsite->y() + 1, Qt::white, kMenuColor);
    mActionOpenClient = CreateActionLink(
        Panel_Menu, QStringLiteral("mActionOpenClient"), QString(), [this] { OpenClientClick(); }, 26,
        Image_OpenClient->y() + 1, Qt::white, kMenuColor);
    ApplyFonts();
    RepaintOpenClient();
    PositionLowerRows();

    // Tab order: the menu first, then the rename icon and "Sign out"; the page links in section order.
    QWidget::setTabOrder(mMenuGeneralInformation, mActionAddReplicator);
    QWidget::setTabOrder(mActionAddReplicator, mActionAddCallFieldScript);
    QWidget::setTabOrder(mActionAddCallFieldScript, mActionOpenManual);
    QWidget::setTabOrder(mActionOpenManual, mActionVisitWebsite);
    QWidget::setTabOrder(mActionVisitWebsite, mActionOpenClient);
    QWidget::setTabOrder(mActionOpenClient, mActionReplicatorRename);
    QWidget::setTabOrder(mActionReplicatorRename, mActionSignOut);
    QWidget::setTabOrder(mActionReplicatorSourceInfo, mActionReplicatorLocationInfo);
    QWidget::setTabOrder(mActionReplicatorLocationInfo, mActionReplicatorClientNotification);
    QWidget::setTabOrder(mActionReplicatorClientNotification, mActionReplicatorScriptsInfo);
    QWidget::setTabOrder(mActionReplicatorScriptsInfo, mActionReplicatorSynchronizationInfo);
}

void TVoxidraConfiguration2014ConfigurationForm::PositionLowerRows() {
    const TBrandValues& brand = Brand();
    // The manual row follows the brand's ManualExtension setting although the file opened is always
    // the ".pdf"; brands rely on the setting to show the row.
    const bool manual = !brand.ManualExtension.isEmpty();
    // Only an absolute http or https address may reach the shell; any other address hides the row.
    const bool website = TConfigurationFormLogic::IsOpenableWebsite(brand.WebsiteAddress);
    const bool client = !mClientApplicationName.isEmpty();
    const int websiteRow = client ? 521 : 543;
    const int manualRow = website ? websiteRow - 22 : websiteRow;
    auto place = [](QLabel* aImage, TKeyPressPanel* aLink, bool aVisible, int aY) {
        aImage->setVisible(aVisible);
        aLink->setVisible(aVisible);
        aImage->move(aImage->x(), aY);
        aLink->move(aLink->x(), aY + 1);
    };
    place(Image_OpenClient, mActionOpenClient, client, 543);
    place(Image_VisitWebsite, mActionVisitWebsite, website, websiteRow);
    place(Image_OpenManual, mActionOpenManual, manual, manualRow);
}

void TVoxidraConfiguration2014ConfigurationForm::RepaintOpenClient() {
    if (!mActionOpenClient)
        return;
    QString caption = DoTranslate(QStringLiteral("Open client"));
    if (!DoGetClientInstalled())
        caption += QStringLiteral(" (") + DoTranslate(QStringLiteral("auto-install")) + u')';
    SetLinkCaption(mActionOpenClient, caption);
}

void TVoxidraConfiguration2014ConfigurationForm::ReleaseMenuEntries() {
    // An entry may be the one whose click or key press is running right now (a modal box or the
    // wizard opened from it), so it is hidden, unnamed and released later, never deleted here.
    for (auto* list : {&mMenuReplicatorPanels, &mMenuCallFieldScriptPanels}) {
        for (TKeyPressPanel* entry : *list) {
            entry->removeEventFilter(this);
            entry->setObjectName(QString());
            entry->hide();
            entry->deleteLater();
        }
        list->clear();
    }
}

TKeyPressPanel* TVoxidraConfiguration2014ConfigurationForm::CreateReplicatorMenuEntry(
    const QString& aReplicatorId, int32_t aScriptIndex, const QString& aCaption, const QString& aPicture,
    int aY) {
    auto* entry = new TKeyPressPanel(Panel_Menu);
    entry->setObjectName(aScriptIndex < 0 ? QStringLiteral("MenuReplicator:") + aReplicatorId
                                          : QStringLiteral("MenuScript:") + QString::number(aScriptIndex));
    entry->SetStringTag(aReplicatorId);
    entry->SetExtraTag(aScriptIndex);
    entry->setGeometry(0, aY, kMenuWidth, kMenuEntryHeight);
    entry->setFocusPolicy(Qt::StrongFocus);
    entry->setCursor(Qt::PointingHandCursor);
    auto* caption = new QLabel(entry);
    caption->setTextFormat(Qt::PlainText);
    caption->setGeometry(0, 0, kMenuWidth, kMenuEntryHeight);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetTextColor(caption, Qt::white);
    caption->setText(QStringLiteral("         ") + aCaption);
    MakePicture(entry, QString(), aPicture, QRect(6, 3, 16, 16));
    entry->installEventFilter(this);
    QPointer<TKeyPressPanel> guard(entry);
    MakeClickable(entry, [this, guard, aReplicatorId, aScriptIndex] {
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

void TVoxidraConfiguration2014ConfigurationForm::RepaintReplicators() {
    // Hiding the focused entry hands the focus on along the chain, to the first integration entry,
    // which then looked selected beside the real selection. It waits on "General information" until
    // the selection below gives it to the shown page's entry.
    if (MenuHasFocus())
        mMenuGeneralInformation->setFocus(Qt::OtherFocusReason);
    ReleaseMenuEntries();
    int y = mMenuGeneralInformation->geometry().bottom() + 1;
    const int32_t count = DoGetReplicatorCount();
    for (int32_t i = 0; i < count; ++i) {
        const QString id = DoGetReplicatorId(i);
        if (id == kDefaultScriptsId)
            continue;
        const auto record = DoGetReplicatorInfoRecord(id);
        mMenuReplicatorPanels.push_back(CreateReplicatorMenuEntry(
            id, -1, record.ApplicationName,
            record.Enabled ? QStringLiteral("REPLICATOR_20X20") : QStringLiteral("REPLICATOR_DISABLED_20X20"),
            y));
        y += kMenuEntryHeight;
    }
    if (IsListed(kDefaultScriptsId)) {
        const auto scripts = DoGetReplicatorInfoRecord(kDefaultScriptsId).Scripts;
        for (size_t i = 0; i < scripts.size(); ++i) {
            const auto& script = scripts[i];
            QString picture;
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
    for (TKeyPressPanel* entry : mMenuReplicatorPanels)
        PaintMenuEntry(entry, false, false);
    for (TKeyPressPanel* entry : mMenuCallFieldScriptPanels)
        PaintMenuEntry(entry, false, false);
    Image_AddReplicator->move(Image_AddReplicator->x(), y + 4);
    mActionAddReplicator->move(mActionAddReplicator->x(), y + 5);
    Image_AddCallFieldScript->move(Image_AddCallFieldScript->x(), y + 26);
    mActionAddCallFieldScript->move(mActionAddCallFieldScript->x(), y + 27);
    SelectReplicator(mSelectedReplicatorId, mSelectedScriptIndex);
}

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

TKeyPressPanel* TVoxidraConfiguration2014ConfigurationForm::ShownPageMenuEntry() const {
    if (mPage == ePageGeneral)
        return mMenuGeneralInformation;
    const auto& entries = mPage == ePageScript ? mMenuCallFieldScriptPanels : mMenuReplicatorPanels;
    for (TKeyPressPanel* entry : entries)
        if (entry->StringTag() == mSelectedReplicatorId && entry->ExtraTag() == mSelectedScriptIndex)
            return entry;
    return nullptr;
}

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

bool TVoxidraConfiguration2014ConfigurationForm::IsListed(const QString& aReplicatorId) {
    const int32_t count = DoGetReplicatorCount();
    for (int32_t i = 0; i < count; ++i)
        if (DoGetReplicatorId(i) == aReplicatorId)
            return true;
    return false;
}

void TVoxidraConfiguration2014ConfigurationForm::ShowSelectedPage(const QString& aReplicatorId,
                                                                  int aScriptIndex) {
    if (aReplicatorId.isEmpty() || !IsListed(aReplicatorId)) {
        ShowGeneralInformationPage();
        return;
    }
    if (aReplicatorId != kDefaultScriptsId) {
        ShowReplicatorSettingsPage(aReplicatorId);
        return;
    }
    const auto record = DoGetReplicatorInfoRecord(aReplicatorId);
    if (aScriptIndex >= 0 && static_cast<size_t>(aScriptIndex) < record.Scripts.size())
        ShowUnlinkedScriptPage(aScriptIndex);
    else
        ShowGeneralInformationPage();
}

void TVoxidraConfiguration2014ConfigurationForm::SelectReplicator(const QString& aReplicatorId,
                                                                  int aScriptIndex) {
    ShowSelectedPage(aReplicatorId, aScriptIndex);
    // A focused entry draws itself darkened: the focus in the menu follows the selection, so that one
    // entry looks selected. Focus elsewhere (the language box, a button) stays where it is.
    if (MenuHasFocus())
        if (TKeyPressPanel* entry = ShownPageMenuEntry(); entry && !entry->hasFocus())
            entry->setFocus(Qt::OtherFocusReason);
}

void TVoxidraConfiguration2014ConfigurationForm::SetTabHeader(const QString& aText) {
    SetLabelText(Label_TabHeader, aText);
    mActionReplicatorRename->move(Label_TabHeader->geometry().right() + 1 + 9,
                                  Label_TabHeader->y() + (Label_TabHeader->height() - 16) / 2);
}

void TVoxidraConfiguration2014ConfigurationForm::ShowGeneralInformationPage() {
    mSelectedReplicatorId.clear();
    mSelectedScriptIndex = -1;
    mPage = ePageGeneral;
    Panel_ReplicatorSettings->hide();
    Panel_UnlinkedScript->hide();
    Panel_GeneralInformation->show();
    RepaintMenuSelection();
    mActionReplicatorRename->hide();
    SetTabHeader(DoTranslate(QStringLiteral("General information")));
}

void TVoxidraConfiguration2014ConfigurationForm::ShowReplicatorSettingsPage(const QString& aReplicatorId) {
    mSelectedReplicatorId = aReplicatorId;
    mSelectedScriptIndex = -1;
    mPage = ePageReplicator;
    Panel_GeneralInformation->hide();
    Panel_UnlinkedScript->hide();
    Panel_ReplicatorSettings->show();
    RepaintMenuSelection();
    ShowReplicatorPage();
    SetTabHeader(DoGetReplicatorInfoRecord(aReplicatorId).ApplicationName);
    mActionReplicatorRename->show();
    // A hidden window must not take the focus from whatever the user is working in.
    if (isVisible()) {
        for (TKeyPressPanel* entry : mMenuReplicatorPanels)
            if (entry->StringTag() == aReplicatorId)
                entry->setFocus(Qt::OtherFocusReason);
    }
}

void TVoxidraConfiguration2014ConfigurationForm::ShowUnlinkedScriptPage(int32_t aScriptIndex) {
    mSelectedReplicatorId = kDefaultScriptsId;
    mSelectedScriptIndex = aScriptIndex;
    mPage = ePageScript;
    Panel_GeneralInformation->hide();
    Panel_ReplicatorSettings->hide();
    Panel_UnlinkedScript->show();
    RepaintMenuSelection();
    ShowScriptSettings();
    const auto scripts = DoGetReplicatorInfoRecord(kDefaultScriptsId).Scripts;
    QString header;
    if (aScriptIndex >= 0 && static_cast<size_t>(aScriptIndex) < scripts.size())
        header = scripts[aScriptIndex].SubHeader.isEmpty() ? scripts[aScriptIndex].Name
                                                           : scripts[aScriptIndex].SubHeader;
    SetTabHeader(header);
    mActionReplicatorRename->hide();
}

void TVoxidraConfiguration2014ConfigurationForm::LanguageChanged() {
    if (QLabel* caption = mMenuGeneralInformation->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        caption->setText(QStringLiteral("  ") + DoTranslate(QStringLiteral("General information")));
    SetLinkCaption(mActionAddReplicator, DoTranslate(QStringLiteral("Add application")));
    // The creation caption "Add callfield script" gives way to the short one from the first call on.
    SetLinkCaption(mActionAddCallFieldScript, DoTranslate(QStringLiteral("Add script")));
    if (mActionOpenManual)
        SetLinkCaption(mActionOpenManual, DoTranslate(QStringLiteral("Open manual")));
    if (mActionVisitWebsite)
        SetLinkCaption(mActionVisitWebsite, Brand().WebsiteCaption.isEmpty()
                                                ? DoTranslate(QStringLiteral("Visit website"))
                                                : Brand().WebsiteCaption);
    RepaintOpenClient();
    SetLinkCaption(mActionSignOut, DoTranslate(QStringLiteral("Sign out")));
    SetLinkCaption(mActionUpdate, DoTranslate(QStringLiteral("Update now")));
    for (TKeyPressPanel* link :
         {mActionReplicatorSourceInfo, mActionReplicatorLocationInfo, mActionReplicatorClientNotification,
          mActionReplicatorScriptsInfo, mActionReplicatorSynchronizationInfo, mActionCallFieldScriptInfo})
        SetLinkCaption(link, DoTranslate(QStringLiteral("Configure")));

    SetLabelText(Label_GeneralInformationCompany,
                 DoTranslate(QStringLiteral("Configure recognition and scripts for all users from")));
    SetLabelText(Label_ReplicatorSourceInfoHeader, DoTranslate(QStringLiteral("Source info")));
    SetLabelText(Label_ReplicatorLocationInfoHeader, DoTranslate(QStringLiteral("Location info")));
    SetLabelText(Label_ReplicatorClientNotificationHeader,
                 DoTranslate(QStringLiteral("Client call notification")));
    SetLabelText(Label_ReplicatorActionHeader, DoTranslate(QStringLiteral("Action")));
    SetLabelText(Label_ReplicatorSynchronizationInfoHeader,
                 DoTranslate(QStringLiteral("Synchronization info")));
    Button_ReplicatorSynchronizeNow->setText(DoTranslate(QStringLiteral("Synchronize now")));
    BitBtn_ReplicatorDelete->setText(DoTranslate(QStringLiteral("Delete")));
    SetLabelText(Label_CallFieldScriptInfoHeader, DoTranslate(QStringLiteral("Script settings")));
    BitBtn_CallFieldScriptDelete->setText(DoTranslate(QStringLiteral("Delete")));
    Button_LumedraReset->setText(DoTranslate(QStringLiteral("Connect")));

    {
        const QSignalBlocker blocker(ComboBox_GeneralInformationLanguage);
        ComboBox_GeneralInformationLanguage->setCurrentIndex(DoGetCurrentLanguageId() == 19 ? 1 : 0);
    }
    RepaintVersionInfo();
    switch (mPage) {
    case ePageGeneral:
        SetTabHeader(DoTranslate(QStringLiteral("General information")));
        break;
    case ePageReplicator:
        ShowReplicatorPage();
        break;
    case ePageScript:
        break; // the memo keeps its lines until the page is shown again
    }
}

void TVoxidraConfiguration2014ConfigurationForm::StateSignedIn() {
    SetLabelText(Label_SigninUserName, DoGetSigninResultUserName());
    AlignRight(Label_SigninUserName, kLinkRightEdge);
    SetLabelText(Label_SigninEmail, DoGetSigninResultEmail());
    AlignRight(Label_SigninEmail, kLinkRightEdge);
    SetLabelText(Label_GeneralInformationCompanyName, DoGetSigninResultTenantName());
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

void TVoxidraConfiguration2014ConfigurationForm::StateSignedOut() {
    hide();
}

void TVoxidraConfiguration2014ConfigurationForm::closeEvent(QCloseEvent* aEvent) {
    // Closing the window ends the program; the central object's shutdown runs from there.
    aEvent->accept();
    hide();
    QCoreApplication::quit();
}

// ---------------------------------------------------------------------------------------------------
// Menu links

void TVoxidraConfiguration2014ConfigurationForm::OpenManualClick() {
    const QString path = TConfigurationFormLogic::ManualPath(ToolFolder(), Brand().Application);
    if (!path.isEmpty())
        DoOpenUrl(QUrl::fromLocalFile(path));
}

void TVoxidraConfiguration2014ConfigurationForm::VisitWebsiteClick() {
    const QString address = Brand().WebsiteAddress;
    if (TConfigurationFormLogic::IsOpenableWebsite(address))
        DoOpenUrl(QUrl(address, QUrl::StrictMode));
}

void TVoxidraConfiguration2014ConfigurationForm::OpenClientClick() {
    if (DoGetClientInstalled())
        DoRunClient();
    else
        DoInstallClient();
}

void TVoxidraConfiguration2014ConfigurationForm::SignOutClick() {
    // Queued, so that the sign-out runs after this click has returned.
    if (mMessageHandler)
        QCoreApplication::postEvent(mMessageHandler, new QEvent(SignOutEventType()));
    QMetaObject::invokeMethod(
        this, [this] { FireSignOutRequested(); }, Qt::QueuedConnection);
}

void TVoxidraConfiguration2014ConfigurationForm::BringToFront() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------------------------------
// General page and status line

void TVoxidraConfiguration2014ConfigurationForm::RepaintVersionInfo() {
    TConfigurationFormLogic::TVersionInput input;
    input.Installed = DoGetInstalledProgramVersion();
    if (!input.Installed.isEmpty()) {
        input.Current = DoGetSigninResultCurrentVersion();
        input.BetaVersions = DoGetSigninResultBetaVersions();
        input.UpdateLink = DoGetSigninResultCurrentVersionUpdateLink();
        // Only an updater that may run with administrator rights is offered (see RootOwnedProgram).
        input.UpdaterPresent =
            !RootOwnedProgram(QDir(ToolFolder()).filePath(QString::fromLatin1(kUpdaterFile))).isEmpty();
    }
    const auto view = TConfigurationFormLogic::VersionView(input, Translator());
    SetLabelText(Label_GeneralInformationApplication, view.VersionLine);
    SetLabelText(Label_GeneralInformationApplicationUpToDate, view.UpdateLine);
    mActionUpdate->move(Label_GeneralInformationApplicationUpToDate->geometry().right() + 1 + 6,
                        Label_GeneralInformationApplicationUpToDate->y());
    mActionUpdate->setVisible(view.UpdateLinkVisible);
}

void TVoxidraConfiguration2014ConfigurationForm::PlaceStatusLabel(QLabel* aLabel, QPushButton* aButton) {
    aLabel->adjustSize();
    const int right = aButton->isHidden() ? Panel_ZOLTState->width() - 10 : aButton->x() - 10;
    aLabel->move(right - aLabel->width(), aLabel->y());
}

void TVoxidraConfiguration2014ConfigurationForm::RepaintZOLTState() {
    const uint64_t now = TickMs();
    TConfigurationFormLogic::TServiceStateInput input;
    input.State = DoGetZOLTState();
    input.SignedIn = !DoGetZOLTSignedInAs().isEmpty();
    // Unsigned differences, as the tick counter may wrap.
    if (mZOLTLastMessageTick)
        input.SinceLastMessage = now - *mZOLTLastMessageTick;
    if (mZOLTGraceTick)
        input.SinceGraceStart = now - *mZOLTGraceTick;
    input.CloudButtonShown = !Button_LumedraReset->isHidden();
    const auto view = TConfigurationFormLogic::ServiceStateView(input);
    SetTextColor(Label_ZOLTState, view.Red ? kRedColor : QColor(Qt::black));
    Label_ZOLTState->setEnabled(!view.Greyed);
    Label_ZOLTState->setText(DoTranslate(view.Text));
    Button_ZOLTStart->setVisible(view.StartButtonVisible);
    if (!view.StartCaption.isEmpty()) {
        Button_ZOLTStart->setText(DoTranslate(view.StartCaption));
        Button_ZOLTStart->setProperty(kTagProperty, view.StartTag);
    }
    PlaceStatusLabel(Label_ZOLTState, Button_ZOLTStart);
}

void TVoxidraConfiguration2014ConfigurationForm::LumedraStateChanged() {
    switch (DoGetLumedraState()) {
    case eLumedraStateOK:
        Label_LumedraState->hide();
        Button_LumedraReset->hide();
        Label_ZOLTState->show();
        RepaintZOLTState();
        return;
    case eLumedraStateNotOk:
        Label_LumedraState->setText(
            DoTranslate(QStringLiteral("Configuration Tool lost connection to the server")));
        break;
    case eLumedraStateNeverOk:
        Label_LumedraState->setText(
            DoTranslate(QStringLiteral("Configuration Tool could not connect to the server")));
        break;
    }
    Label_LumedraState->show();
    Button_LumedraReset->show();
    Label_ZOLTState->hide();
    Button_ZOLTStart->hide();
    PlaceStatusLabel(Label_LumedraState, Button_LumedraReset);
}

void TVoxidraConfiguration2014ConfigurationForm::SecondTick() {
    RepaintZOLTState();
}

void TVoxidraConfiguration2014ConfigurationForm::ZOLTMessageReceived() {
    mZOLTLastMessageTick = TickMs();
}

void TVoxidraConfiguration2014ConfigurationForm::ZOLTStateChanged() {
    RepaintZOLTState();
}

void TVoxidraConfiguration2014ConfigurationForm::ZOLTStartGracePeriod() {
    mZOLTGraceTick = TickMs();
}

void TVoxidraConfiguration2014ConfigurationForm::ZOLTStartClick() {
    if (!mServiceControl)
        return;
    // Handed to the service manager; the status line follows once the state changes.
    if (Button_ZOLTStart->property(kTagProperty).toInt() == 1)
        mServiceControl->Restart();
    else
        mServiceControl->Start();
}

// ---------------------------------------------------------------------------------------------------
// Integration page

bool TVoxidraConfiguration2014ConfigurationForm::CreatedHere(
    const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) const {
    const QString computer = mComputerName.isEmpty() ? QSysInfo::machineHostName() : mComputerName;
    return aRecord.CreatorComputerName == computer;
}

void TVoxidraConfiguration2014ConfigurationForm::PlaceSection(QLabel* aHeader, TKeyPressPanel* aLink,
                                                              QFrame* aBevel, int aY) {
    aHeader->move(aHeader->x(), aY);
    aLink->move(aLink->x(), aY);
    aBevel->move(aBevel->x(), aY + 17);
}

void TVoxidraConfiguration2014ConfigurationForm::AddNotificationText(const QString& aText, bool aBold) {
    QTextCursor cursor(RichEdit_ReplicatorClientNotification->document());
    cursor.movePosition(QTextCursor::End);
    const auto fragments = TConfigurationFormLogic::SplitNotificationText(aText, Translator());
    for (const auto& fragment : fragments) {
        QTextCharFormat format;
        format.setFontPointSize(8);
        format.setFontWeight(aBold ? QFont::Bold : QFont::Normal);
        switch (fragment.Kind) {
        case TConfigurationFormLogic::eFragmentLabel:
            format.setForeground(kLabelBlue);
            break;
        case TConfigurationFormLogic::eFragmentCallField:
            format.setForeground(kCallFieldGreen);
            break;
        case TConfigurationFormLogic::eFragmentText:
            format.setForeground(QColor(Qt::black));
            break;
        }
        // Character formats only: the template comes from outside and is never read as markup.
        cursor.insertText(fragment.Text, format);
    }
}

void TVoxidraConfiguration2014ConfigurationForm::FillNotification(
    const TVoxidra2014CommunicationNotificationTemplateRecord& aTemplate) {
    RichEdit_ReplicatorClientNotification->clear();
    AddNotificationText(aTemplate.Header, true);
    for (const QString& line : aTemplate.Body) {
        QTextCursor cursor(RichEdit_ReplicatorClientNotification->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        AddNotificationText(line, false);
    }
    RichEdit_ReplicatorClientNotification->resize(RichEdit_ReplicatorClientNotification->width(),
                                                  14 * static_cast<int>(aTemplate.Body.size()) + 20);
}

void TVoxidraConfiguration2014ConfigurationForm::ShowReplicatorPage() {
    if (mPage != ePageReplicator || mSelectedReplicatorId.isEmpty())
        return;
    const QString id = mSelectedReplicatorId;
    const auto record = DoGetReplicatorInfoRecord(id);
    const bool createdHere = CreatedHere(record);

    // Source info.
    if (record.CloudSync || createdHere) {
        mActionReplicatorSourceInfo->show();
        Label_ReplicatorSourceInfoCannotModify->hide();
    } else {
        mActionReplicatorSourceInfo->hide();
        SetLabelText(Label_ReplicatorSourceInfoCannotModify,
                     DoTranslate(QStringLiteral("Can only be modified from computer")) + u' ' +
                         record.CreatorComputerName);
        AlignRight(Label_ReplicatorSourceInfoCannotModify, 633);
        Label_ReplicatorSourceInfoCannotModify->show();
    }
    Label_ReplicatorSourceInfo->setText(
        DoGetDatasourceSummary(record.DatasourceType, record.DatasourceSettings));

    // Location info.
    const bool liveSearch = DoGetDatasourceTypeLiveSearchMethod(record.DatasourceType);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             Label_ReplicatorLocationInfoHeader, mActionReplicatorLocationInfo, Bevel_ReplicatorLocationInfo,
             Label_ReplicatorAreaCode, Label_ReplicatorCountryCode})
        widget->setVisible(!liveSearch);
    int y = 59;
    if (!liveSearch) {
        SetLabelText(Label_ReplicatorAreaCode,
                     DoTranslate(QStringLiteral("Database area code")) + QStringLiteral(": ") +
                         SettingText(record.NumberSettings, QStringLiteral("AreaCode")));
        SetLabelText(Label_ReplicatorCountryCode,
                     DoTranslate(QStringLiteral("Database country code")) + QStringLiteral(": ") +
                         SettingText(record.NumberSettings, QStringLiteral("CountryCode")));
        y = 131;
    }

    // Client call notification.
    PlaceSection(Label_ReplicatorClientNotificationHeader, mActionReplicatorClientNotification,
                 Bevel_ReplicatorClientNotification, y);
    RichEdit_ReplicatorClientNotification->move(RichEdit_ReplicatorClientNotification->x(), y + 22);
    FillNotification(record.NotificationTemplate);

    // Action.
    const int actionTop = y + RichEdit_ReplicatorClientNotification->height() + 35;
    PlaceSection(Label_ReplicatorActionHeader, mActionReplicatorScriptsInfo, Bevel_ReplicatorAction,
                 actionTop);
    const auto oldLines =
        Panel_ReplicatorActionLines->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* line : oldLines) {
        line->hide();
        line->deleteLater();
    }
    Panel_ReplicatorActionLines->setGeometry(Panel_ReplicatorActionLines->x(), actionTop + 21,
                                             Panel_ReplicatorActionLines->width(),
                                             18 * static_cast<int>(record.Scripts.size()));
    for (size_t i = 0; i < record.Scripts.size(); ++i) {
        const int top = 18 * static_cast<int>(i) + 1;
        MakePicture(Panel_ReplicatorActionLines, QStringLiteral("Image_ReplicatorAction:%1").arg(i),
                    QStringLiteral("ACTION_15X16"), QRect(0, top, 15, 16))
            ->show();
        QLabel* name = MakeLabel(Panel_ReplicatorActionLines,
                                 QStringLiteral("Label_ReplicatorAction:%1").arg(i), 20, top);
        name->resize(Panel_ReplicatorActionLines->width() - 20, 16);
        name->setText(record.Scripts[i].Name);
        name->setEnabled(record.Scripts[i].Enabled);
        name->show();
    }

    // Synchronization info.
    const QList<QWidget*> syncWidgets{
        Label_ReplicatorSynchronizationInfoHeader, mActionReplicatorSynchronizationInfo,
        Bevel_ReplicatorSynchronizationInfo,       Label_ReplicatorSynchronizationRecords,
        Label_ReplicatorSynchronizationNext,       Button_ReplicatorSynchronizeNow};
    Label_ReplicatorSynchronizationRemark->hide();
    if (liveSearch) {
        for (QWidget* widget : syncWidgets)
            widget->hide();
        Button_ReplicatorEnable->move(Button_ReplicatorEnable->x(), BitBtn_ReplicatorDelete->y());
    } else {
        for (QWidget* widget : syncWidgets)
            widget->show();
        const int b = Panel_ReplicatorActionLines->geometry().y() + Panel_ReplicatorActionLines->height();
        PlaceSection(Label_ReplicatorSynchronizationInfoHeader, mActionReplicatorSynchronizationInfo,
                     Bevel_ReplicatorSynchronizationInfo, b + 25);
        Label_ReplicatorSynchronizationRecords->move(29, b + 47);
        Label_ReplicatorSynchronizationNext->move(29, b + 68);
        Label_ReplicatorSynchronizationRemark->move(29, b + 89);
        Button_ReplicatorSynchronizeNow->move(Button_ReplicatorSynchronizeNow->x(), b + 51);
        Button_ReplicatorEnable->move(Button_ReplicatorEnable->x(),
                                      b + 51 + Button_ReplicatorSynchronizeNow->height() + 4);

        if (!record.Enabled) {
            SetTextColor(Label_ReplicatorSynchronizationRecords, kRedColor);
            Label_ReplicatorSynchronizationRecords->setText(
                DoTranslate(QStringLiteral("This recognition is disabled")));
            Label_ReplicatorSynchronizationNext->clear();
            Button_ReplicatorSynchronizeNow->setEnabled(false);
        } else {
            SetTextColor(Label_ReplicatorSynchronizationRecords, Qt::black);
            if (record.RecordCount >= 0 && record.SynchronizedTimeStamp > 0)
                Label_ReplicatorSynchronizationRecords->setText(
                    DoTranslate(QStringLiteral("Current set")) + QStringLiteral(": ") +
                    QString::number(record.RecordCount) + u' ' +
                    DoTranslate(QStringLiteral("phone number records")) + QStringLiteral(" (") +
                    TConfigurationFormLogic::FormatTimeAgo(record.SynchronizedTimeStamp, NowUtc(),
                                                           Translator()) +
                    u')');
            else
                Label_ReplicatorSynchronizationRecords->setText(
                    DoTranslate(QStringLiteral("Not synchronized yet")));
            if (record.CloudSync || !createdHere || DoGetZOLTState() == 4) {
                const auto progress =
                    TConfigurationFormLogic::ProgressView(DoGetIntegrationState(id), Translator());
                const auto next = TConfigurationFormLogic::NextSynchronization(
                    record, createdHere, DoGetLumedraTimeDifference(), NowLocal(), Translator());
                switch (progress.Line) {
                case TConfigurationFormLogic::eLineUnchanged:
                    break;
                case TConfigurationFormLogic::eLineNextSynchronization:
                    Label_ReplicatorSynchronizationNext->setText(next.Text);
                    break;
                case TConfigurationFormLogic::eLineText:
                    Label_ReplicatorSynchronizationNext->setText(progress.Text);
                    break;
                }
                switch (progress.Button) {
                case TConfigurationFormLogic::eButtonUnchanged:
                    break;
                case TConfigurationFormLogic::eButtonByRule:
                    Button_ReplicatorSynchronizeNow->setEnabled(next.SynchronizeNowEnabled);
                    break;
                case TConfigurationFormLogic::eButtonEnabled:
                    Button_ReplicatorSynchronizeNow->setEnabled(true);
                    break;
                case TConfigurationFormLogic::eButtonDisabled:
                    Button_ReplicatorSynchronizeNow->setEnabled(false);
                    break;
                }
                if (progress.ShowRemark) {
                    Label_ReplicatorSynchronizationRemark->setText(progress.Remark);
                    Label_ReplicatorSynchronizationRemark->show();
                }
            } else {
                Label_ReplicatorSynchronizationNext->setText(
                    DoTranslate(QStringLiteral("Synchronization service is not active")));
                Button_ReplicatorSynchronizeNow->setEnabled(false);
            }
        }
        Label_ReplicatorSynchronizationNext->adjustSize();
        Label_ReplicatorSynchronizationRecords->adjustSize();
    }

    Button_ReplicatorEnable->setProperty(kTagProperty, record.Enabled ? 1 : 0);
    Button_ReplicatorEnable->setText(
        DoTranslate(record.Enabled ? QStringLiteral("Disable") : QStringLiteral("Enable")));
    BitBtn_ReplicatorDelete->setText(DoTranslate(QStringLiteral("Delete")));
    Label_ReplicatorSynchronizationRemark->resize(
        Label_ReplicatorSynchronizationRemark->width(),
        std::max(0, BitBtn_ReplicatorDelete->y() - Label_ReplicatorSynchronizationRemark->y() - 10));
}

void TVoxidraConfiguration2014ConfigurationForm::IntegrationStateChanged(const QString& aIntegrationId) {
    if (mPage == ePageReplicator && aIntegrationId == mSelectedReplicatorId)
        ShowReplicatorPage();
}

void TVoxidraConfiguration2014ConfigurationForm::ReplicatorSynchronizationMessage(
    const QString& aIntegrationId, const QString& aMessage) {
    if (aIntegrationId.isEmpty() || aIntegrationId != mSelectedReplicatorId)
        return;
    Label_ReplicatorSynchronizationRemark->setText(aMessage);
    Label_ReplicatorSynchronizationRemark->show();
}

void TVoxidraConfiguration2014ConfigurationForm::ReplicatorDeleteClick() {
    // The list may be refreshed while the box is open; what is deleted is what the user saw.
    const QString id = mSelectedReplicatorId;
    if (id.isEmpty())
        return;
    if (DoConfirm(DoTranslate(QStringLiteral(
            "Are you sure you want to delete this recognition? This action cannot be reversed."))))
        DoReplicatorDelete(id);
}

// ---------------------------------------------------------------------------------------------------
// Unlinked script page

void TVoxidraConfiguration2014ConfigurationForm::ShowScriptSettings() {
    Memo_CallFieldScriptSettings->clear();
    const auto scripts = DoGetReplicatorInfoRecord(mSelectedReplicatorId).Scripts;
    if (mSelectedScriptIndex < 0 || static_cast<size_t>(mSelectedScriptIndex) >= scripts.size())
        return;
    const auto& script = scripts[mSelectedScriptIndex];
    Memo_CallFieldScriptSettings->setPlainText(
        TConfigurationFormLogic::ScriptSettingsLines(script, Translator()).join(u'\n'));
    FitScriptSettingsMemo();
    SetTextColor(Memo_CallFieldScriptSettings, script.Enabled ? QColor(Qt::black) : kGreyColor);
    Button_ScriptEnable->setProperty(kTagProperty, script.Enabled ? 1 : 0);
    Button_ScriptEnable->setText(
        DoTranslate(script.Enabled ? QStringLiteral("Disable") : QStringLiteral("Enable")));
}

void TVoxidraConfiguration2014ConfigurationForm::FitScriptSettingsMemo() {
    QPlainTextEdit* memo = Memo_CallFieldScriptSettings;
    QAbstractTextDocumentLayout* layout = memo->document()->documentLayout();
    qreal lines = 0;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        lines += layout->blockBoundingRect(block).height();
    // Never below its own height, never into the Delete button.
    const int room = BitBtn_CallFieldScriptDelete->y() - 8 - memo->y();
    memo->resize(memo->width(), qBound(kScriptMemoHeight, qCeil(lines) + 2, room));
}

void TVoxidraConfiguration2014ConfigurationForm::ScriptDeleteClick() {
    const QString id = mSelectedReplicatorId;
    const int32_t index = mSelectedScriptIndex;
    if (id.isEmpty() || index < 0)
        return;
    // Keep the script the user is looking at: if another client changes the list while the box is
    // open, the same index may name another script, which must not be deleted in its place.
    const auto before = DoGetReplicatorInfoRecord(id);
    if (static_cast<size_t>(index) >= before.Scripts.size())
        return;
    const auto shown = before.Scripts[index];
    if (!DoConfirm(DoTranslate(
            QStringLiteral("Are you sure you want to delete this script? This action cannot be reversed."))))
        return;
    auto record = DoGetReplicatorInfoRecord(id);
    if (static_cast<size_t>(index) >= record.Scripts.size() ||
        !ReplicatorScriptRecordsEqual(record.Scripts[index], shown))
        return;
    record.Scripts.erase(record.Scripts.begin() + index);
    DoSetReplicatorInfoRecord(record);
}

// ---------------------------------------------------------------------------------------------------
// Seams

TTranslateFunction TVoxidraConfiguration2014ConfigurationForm::Translator() {
    return [this](const QString& aText) { return DoTranslate(aText); };
}

TDateTime TVoxidraConfiguration2014ConfigurationForm::NowUtc() const {
    return mClock.NowUtc ? mClock.NowUtc() : DateTimeFromQDateTime(QDateTime::currentDateTimeUtc());
}

TDateTime TVoxidraConfiguration2014ConfigurationForm::NowLocal() const {
    return mClock.NowLocal ? mClock.NowLocal() : DateTimeNow();
}

uint64_t TVoxidraConfiguration2014ConfigurationForm::TickMs() const {
    return mClock.TickMs ? mClock.TickMs() : BootTimeMs();
}

bool TVoxidraConfiguration2014ConfigurationForm::DoConfirm(const QString& aText) {
    if (mConfirmationHandler)
        return mConfirmationHandler(this, aText);
    QMessageBox box(QMessageBox::Warning, windowTitle(), aText, QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool TVoxidraConfiguration2014ConfigurationForm::DoOpenUrl(const QUrl& aUrl) {
    if (mUrlOpener)
        return mUrlOpener(aUrl);
    return QDesktopServices::openUrl(aUrl);
}

// ---------------------------------------------------------------------------------------------------
// Event raisers: each returns the fixed default when its event is unassigned.

void TForm::DoLumedraReset() {
    if (mLumedraResetEvent)
        mLumedraResetEvent(this);
}
bool TForm::DoGetClientInstalled() {
    return mGetClientInstalledEvent ? mGetClientInstalledEvent(this) : false;
}
uint16_t TForm::DoGetCurrentLanguageId() {
    return mGetCurrentLanguageIdEvent ? mGetCurrentLanguageIdEvent(this) : 9;
}
QString TForm::DoGetDatasourceSummary(const QString& aType,
                                      const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    return mGetDatasourceSummaryEvent ? mGetDatasourceSummaryEvent(this, aType, aSettings) : QString();
}
bool TForm::DoGetDatasourceTypeLiveSearchMethod(const QString& aType) {
    return mGetDatasourceTypeLiveSearchMethodEvent ? mGetDatasourceTypeLiveSearchMethodEvent(this, aType)
                                                   : false;
}
TLumedraStateEnum TForm::DoGetLumedraState() {
    return mGetLumedraStateEvent ? mGetLumedraStateEvent(this) : eLumedraStateOK;
}
TDateTime TForm::DoGetLumedraTimeDifference() {
    return mGetLumedraTimeDifferenceEvent ? mGetLumedraTimeDifferenceEvent(this) : 0;
}
QString TForm::DoGetInstalledProgramVersion() {
    return mGetInstalledProgramVersionEvent ? mGetInstalledProgramVersionEvent(this) : QString();
}
QString TForm::DoGetSigninResultBetaVersions() {
    return mGetSigninResultBetaVersionsEvent ? mGetSigninResultBetaVersionsEvent(this) : QString();
}
QString TForm::DoGetSigninResultCurrentVersion() {
    return mGetSigninResultCurrentVersionEvent ? mGetSigninResultCurrentVersionEvent(this) : QString();
}
QString TForm::DoGetSigninResultCurrentVersionUpdateLink() {
    return mGetSigninResultCurrentVersionUpdateLinkEvent ? mGetSigninResultCurrentVersionUpdateLinkEvent(this)
                                                         : QString();
}
TZOLTIntegrationProgressInfoRecord TForm::DoGetIntegrationState(const QString& aIntegrationId) {
    if (mGetIntegrationStateEvent)
        return mGetIntegrationStateEvent(this, aIntegrationId);
    TZOLTIntegrationProgressInfoRecord record;
    InitZOLTIntegrationProgressInfoRecord(record);
    return record;
}
int32_t TForm::DoGetReplicatorCount() {
    return mGetReplicatorCountEvent ? mGetReplicatorCountEvent(this) : 0;
}
QString TForm::DoGetReplicatorId(int32_t aIndex) {
    return mGetReplicatorIdEvent ? mGetReplicatorIdEvent(this, aIndex) : QString();
}
TVoxidra2014CommunicationEventReplicatorInfoRecord
TForm::DoGetReplicatorInfoRecord(const QString& aReplicatorId) {
    if (mGetReplicatorInfoRecordEvent)
        return mGetReplicatorInfoRecordEvent(this, aReplicatorId);
    TVoxidra2014CommunicationEventReplicatorInfoRecord record;
    InitEventReplicatorInfoRecord(record);
    return record;
}
QString TForm::DoGetZOLTSignedInAs() {
    return mGetZOLTSignedInAsEvent ? mGetZOLTSignedInAsEvent(this) : QString();
}
uint32_t TForm::DoGetZOLTState() {
    return mGetZOLTStateEvent ? mGetZOLTStateEvent(this) : 0;
}
QString TForm::DoGetSigninResultEmail() {
    return mGetSigninResultEmailEvent ? mGetSigninResultEmailEvent(this) : QString();
}
QString TForm::DoGetSigninResultTenantName() {
    return mGetSigninResultTenantNameEvent ? mGetSigninResultTenantNameEvent(this) : QString();
}
QString TForm::DoGetSigninResultUserName() {
    return mGetSigninResultUserNameEvent ? mGetSigninResultUserNameEvent(this) : QString();
}
void TForm::DoInstallClient() {
    if (mInstallClientEvent)
        mInstallClientEvent(this);
}
void TForm::DoRunClient() {
    if (mRunClientEvent)
        mRunClientEvent(this);
}
void TForm::DoOpenLocationInfoForm(const QString& aReplicatorId) {
    if (mOpenLocationInfoFormEvent)
        mOpenLocationInfoFormEvent(this, aReplicatorId);
}
void TForm::DoOpenReplicatorNameForm(const QString& aReplicatorId) {
    if (mOpenReplicatorNameFormEvent)
        mOpenReplicatorNameFormEvent(this, aReplicatorId);
}
void TForm::DoOpenSynchronizationInfoForm(const QString& aReplicatorId) {
    if (mOpenSynchronizationInfoFormEvent)
        mOpenSynchronizationInfoFormEvent(this, aReplicatorId);
}
void TForm::DoOpenWizardFormRecognition(
    const QString& aReplicatorId, TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    if (mOpenWizardFormRecognitionEvent)
        mOpenWizardFormRecognitionEvent(this, aReplicatorId, aUpdateType);
}
void TForm::DoOpenWizardFormScript(const QString& aReplicatorId, int32_t aScriptIndex) {
    if (mOpenWizardFormScriptEvent)
        mOpenWizardFormScriptEvent(this, aReplicatorId, aScriptIndex);
}
void TForm::DoReplicatorDelete(const QString& aReplicatorId) {
    if (mReplicatorDeleteEvent)
        mReplicatorDeleteEvent(this, aReplicatorId);
}
void TForm::DoReplicatorEnable(const QString& aReplicatorId, bool aEnable) {
    if (mReplicatorEnableEvent)
        mReplicatorEnableEvent(this, aReplicatorId, aEnable);
}
void TForm::DoReplicatorSynchronize(const QString& aReplicatorId) {
    if (mReplicatorSynchronizeEvent)
        mReplicatorSynchronizeEvent(this, aReplicatorId);
}
void TForm::DoScriptEnable(const QString& aReplicatorId, int32_t aScriptIndex, bool aEnable) {
    if (mScriptEnableEvent)
        mScriptEnableEvent(this, aReplicatorId, aScriptIndex, aEnable);
}
void TForm::DoSetCurrentLanguageId(uint16_t aLanguageId) {
    if (mSetCurrentLanguageIdEvent)
        mSetCurrentLanguageIdEvent(this, aLanguageId);
}
void TForm::DoSetReplicatorInfoRecord(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) {
    if (mSetReplicatorInfoRecordEvent)
        mSetReplicatorInfoRecordEvent(this, aRecord);
}
void TForm::DoSetUnlinkedScripts(const TVoxidra2014CommunicationReplicatorScriptArray& aScripts) {
    if (mSetUnlinkedScriptsEvent)
        mSetUnlinkedScriptsEvent(this, aScripts);
}
QString TForm::DoTranslate(const QString& aText) {
    return mTranslateEvent ? mTranslateEvent(this, aText) : aText;
}
void TForm::DoUpdateApplication() {
    if (mUpdateApplicationEvent)
        mUpdateApplicationEvent(this);
}
