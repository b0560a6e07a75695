/*
 * Builds the general-information page: a product picture, the installed version with an update
 * line and an "Update now" link, the tenant name and a language box. The constructor only creates
 * and places the widgets. SetTenantName and LanguageChanged fill in the texts. LanguageChanged
 * ends with RepaintVersionInfo, which reads versions from the model and lets
 * TConfigurationFormLogic::VersionView decide the two lines and whether the link shows. User
 * actions go out through IConfigurationCommands, and the page never writes to the model itself.
 */
#include "Unit_ConfigurationGeneralPage.h"

#include "Unit_ConfigurationControls.h"
#include "Unit_ConfigurationModel.h"
#include "Unit_ConfigurationPictures.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_SiblingPrograms.h"
#include "branding/Unit_BrandingConfig.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSignalBlocker>

namespace {

using TDesign = TConfigurationDesign;
using TControls = TConfigurationControls;

// Every picture in this table is created at the same 64x64 spot. The constructor makes visible
// only the one whose name equals ApplicationPictureName for the current product, so at most one
// shows. If the returned name matches no entry, none shows.
const char* const kApplicationPictureNames[] = {
    "Image_GeneralInformationApplication",
    "Image_GeneralInformationApplication_SolvarinContactGreen",
    "Image_GeneralInformationApplication_SolvarinContact",
    "Image_GeneralInformationApplication_Dravo",
    "Image_GeneralInformationApplication_Prenta",
    "Image_GeneralInformationApplication_Quellmark",
};

} // namespace

TConfigurationGeneralPage::TConfigurationGeneralPage(const IConfigurationModel& aModel,
                                                     IConfigurationCommands& aCommands, QWidget* aParent)
    : QWidget(aParent)
    , mModel(aModel)
    , mCommands(aCommands) {
    setObjectName(QStringLiteral("Panel_GeneralInformation"));
    setGeometry(0, 0, TDesign::kPageWidth, TDesign::kPageHeight);
    TControls::SetBackColor(this, Qt::white);

    const QString applicationPicture = TConfigurationPictures::ApplicationPictureName(Brand().Product);
    for (const char* name : kApplicationPictureNames) {
        QLabel* picture = TControls::MakePicture(this, QString::fromLatin1(name), QString::fromLatin1(name),
                                                 QRect(16, 16, 64, 64));
        picture->setVisible(applicationPicture == QLatin1String(name));
    }
    Label_GeneralInformationApplication =
        TControls::MakeLabel(this, QStringLiteral("Label_GeneralInformationApplication"), 96, 24);
    Label_GeneralInformationApplicationUpToDate =
        TControls::MakeLabel(this, QStringLiteral("Label_GeneralInformationApplicationUpToDate"), 96, 46);
    // The link starts at the update label's own position and stays hidden. RepaintVersionInfo
    // later moves it to the right of that label, once the label text is known, and shows it only
    // when VersionView asks for it.
    mActionUpdate = TControls::CreateActionLink(
        this, QStringLiteral("mActionUpdate"), QStringLiteral("Update now"),
        [this] { mCommands.UpdateApplication(); }, Label_GeneralInformationApplicationUpToDate->x(),
        Label_GeneralInformationApplicationUpToDate->y(), TDesign::kLinkColor, Qt::white);
    mActionUpdate->hide();
    Label_GeneralInformationCompany =
        TControls::MakeLabel(this, QStringLiteral("Label_GeneralInformationCompany"), 16, 112);
    Label_GeneralInformationCompanyName =
        TControls::MakeLabel(this, QStringLiteral("Label_GeneralInformationCompanyName"), 16, 132);
    ComboBox_GeneralInformationLanguage = new QComboBox(this);
    ComboBox_GeneralInformationLanguage->setObjectName(QStringLiteral("ComboBox_GeneralInformationLanguage"));
    ComboBox_GeneralInformationLanguage->setGeometry(16, 172, 200, 24);
    ComboBox_GeneralInformationLanguage->addItems({QStringLiteral("English"), QStringLiteral("Nederlands")});
    // Item index 1 ("Nederlands") sends language id 19 and every other index sends 9.
    // LanguageChanged maps back the other way, with 19 giving index 1 and anything else index 0,
    // so the two mappings must change together.
    connect(ComboBox_GeneralInformationLanguage, &QComboBox::currentIndexChanged, this,
            [this](int aIndex) { mCommands.SetLanguage(aIndex == 1 ? 19 : 9); });
}

void TConfigurationGeneralPage::SetTenantName(const QString& aName) {
    TControls::SetLabelText(Label_GeneralInformationCompanyName, aName);
}

void TConfigurationGeneralPage::LanguageChanged() {
    TControls::SetLinkCaption(mActionUpdate, mModel.Translate(QStringLiteral("Update now")));
    TControls::SetLabelText(
        Label_GeneralInformationCompany,
        mModel.Translate(QStringLiteral("Configure recognition and scripts for all users from")));
    {
        // Without the blocker, syncing the box to the model's language would raise
        // currentIndexChanged and call SetLanguage again for a language that is already set.
        const QSignalBlocker blocker(ComboBox_GeneralInformationLanguage);
        ComboBox_GeneralInformationLanguage->setCurrentIndex(mModel.LanguageId() == 19 ? 1 : 0);
    }
    RepaintVersionInfo();
}

void TConfigurationGeneralPage::RepaintVersionInfo() {
    TConfigurationFormLogic::TVersionInput input;
    input.Installed = mModel.InstalledProgramVersion();
    // With no installed version, the other inputs keep their defaults, so the sign-in data and the
    // updater lookup are skipped.
    if (!input.Installed.isEmpty()) {
        const auto signIn = mModel.SignInResult();
        input.Current = signIn.CurrentVersion;
        input.BetaVersions = signIn.BetaVersions;
        input.UpdateLink = signIn.CurrentVersionUpdateLink;
        // Only an updater that may run with administrator rights is offered (see RootOwnedProgram).
        input.UpdaterPresent =
            !RootOwnedProgram(QDir(mModel.ToolFolder()).filePath(QString::fromLatin1(kUpdaterFile)))
                 .isEmpty();
    }
    const auto view = TConfigurationFormLogic::VersionView(input, mModel.Translator());
    TControls::SetLabelText(Label_GeneralInformationApplication, view.VersionLine);
    TControls::SetLabelText(Label_GeneralInformationApplicationUpToDate, view.UpdateLine);
    // Places the link 6 pixels past the label's right edge. Because right() is x + width − 1, the
    // +1 is needed. For example, a label at x 96 with width 120 has right() 215, so the link goes
    // to x 222.
    mActionUpdate->move(Label_GeneralInformationApplicationUpToDate->geometry().right() + 1 + 6,
                        Label_GeneralInformationApplicationUpToDate->y());
    mActionUpdate->setVisible(view.UpdateLinkVisible);
}

// Only the two focusable controls are listed: the link first, then the language box.
std::vector<QWidget*> TConfigurationGeneralPage::TabOrder() const {
    return {mActionUpdate, ComboBox_GeneralInformationLanguage};
}
