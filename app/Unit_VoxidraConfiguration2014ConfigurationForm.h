#pragma once

#include "Unit_CentralObjectParts.h"
#include "Unit_ConfigurationFormLogic.h"
#include "Unit_ConfigurationPageHost.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class TKeyPressPanel;
class IServiceControl;
class TConfigurationGeneralPage;
class TConfigurationIntegrationPage;
class TConfigurationStatusLine;
class TConfigurationUnlinkedScriptPage;

using TGetServiceStateEvent = std::function<uint32_t(QObject* aSender)>;
// Asks the user a Yes/No warning with No as the default; true for Yes.
using TConfirmationHandler = std::function<bool(QWidget* aParent, const QString& aText)>;
// Opens a web address or a local document; false when nothing could open it.
using TUrlOpener = std::function<bool(const QUrl& aUrl)>;

// The window's view of time: UTC and local "now" as day counts, and a monotonic millisecond tick that
// counts from boot (so that "no message yet" never looks recent).
struct TConfigurationClock {
    std::function<TDateTime()> NowUtc;
    std::function<TDateTime()> NowLocal;
    std::function<uint64_t()> TickMs;
    static TConfigurationClock System();
};

// The main window while a user is signed in: the menu column with general information, one entry per
// integration and per unlinked script, the action links, and one of three pages on the right, above
// the status line. It is a pure view: every piece of data comes through its On... events and every
// user action leaves through them; it keeps only the current selection. This class is the frame (menu,
// links, tab header, selection) and owns the events; each page and the status line is a class of its
// own that reaches the events through IConfigurationPageHost.
class TVoxidraConfiguration2014ConfigurationForm : public QWidget,
                                                   public IConfigurationView,
                                                   private IConfigurationPageHost {
    Q_OBJECT
public:
    static constexpr int kWidth = 894;
    static constexpr int kHeight = 600;
    static constexpr int kMenuWidth = 235;
    static constexpr int kMenuEntryHeight = 26;
    // The unlinked script summary's height; more lines make it taller.
    static constexpr int kScriptMemoHeight = 89;
    // The pages sit right of the menu; 235 + 659 fills the 894 pixels exactly.
    static constexpr int kPageLeft = 235;
    static constexpr int kPageTop = 64;
    static constexpr int kPageWidth = 659;
    static constexpr int kPageHeight = 504;
    static constexpr int kLinkRightEdge = 829;
    static constexpr int kConfigureRightEdge = 653;
    // Room kept free right of the tab header and right of a menu entry's name.
    static constexpr int kTabHeaderGap = 12;
    static constexpr int kMenuEntryRightMargin = 8;
    static const QString kDefaultScriptsId;

    static const QColor kMenuColor;      // $005B9540
    static const QColor kMenuDarkColor;  // the menu colour, each channel x 3 / 4
    static const QColor kLinkColor;      // clHotLight
    static const QColor kRedColor;       // clRed
    static const QColor kGreyColor;      // $808080
    static const QColor kLabelBlue;      // $FF0000: recognition field labels
    static const QColor kCallFieldGreen; // $008000

    explicit TVoxidraConfiguration2014ConfigurationForm(QWidget* aParent = nullptr);
    ~TVoxidraConfiguration2014ConfigurationForm() override;

    // Signing out reaches the central object after the click has returned, in two ways: the
    // interface's sign-out request, and this event type posted to MessageHandler when one is set (the
    // window message 4024 of old). Registered once per process.
    static QEvent::Type SignOutEventType();
    void SetMessageHandler(QObject* aHandler) { mMessageHandler = aHandler; }

    QString SelectedReplicatorId() const override { return mSelectedReplicatorId; }
    int SelectedScriptIndex() const override { return mSelectedScriptIndex; }

    // The brand's client program; the client link is shown only when it is set. branding.config has
    // no member for it, so the central object hands it in before Initialize.
    void SetClientApplicationName(const QString& aName) { mClientApplicationName = aName; }
    // Where the manual and the updater are looked for; the program's folder unless set.
    void SetToolFolder(const QString& aFolder) { mToolFolder = aFolder; }
    QString ToolFolder() const override;
    // This computer's name as integrations record their creator.
    void SetComputerName(const QString& aName) { mComputerName = aName; }
    void SetServiceControl(IServiceControl* aServiceControl);
    void SetConfirmationHandler(TConfirmationHandler aHandler) { mConfirmationHandler = std::move(aHandler); }
    void SetUrlOpener(TUrlOpener aOpener) { mUrlOpener = std::move(aOpener); }
    void SetClock(TConfigurationClock aClock) { mClock = std::move(aClock); }

    // The user and application picture names a brand product shows.
    static QString UserPictureName(const QString& aProduct);
    static QString ApplicationPictureName(const QString& aProduct);

    // Called by the central object.
    void Initialize() override;
    void LanguageChanged() override;
    void RepaintReplicators() override;
    void SelectReplicator(const QString& aReplicatorId, int aScriptIndex) override;
    void RepaintOpenClient() override;
    void StateSignedIn() override;
    void StateSignedOut() override;
    void SecondTick() override;
    void LumedraStateChanged() override;
    void ZOLTMessageReceived() override;
    void ZOLTStateChanged() override;
    void ZOLTStartGracePeriod() override;
    void IntegrationStateChanged(const QString& aIntegrationId) override;
    void ReplicatorSynchronizationMessage(const QString& aIntegrationId, const QString& aMessage) override;
    bool IsShown() const override { return isVisible(); }
    void Hide() override { hide(); }
    void BringToFront() override;

    void ShowGeneralInformationPage();
    void ShowReplicatorSettingsPage(const QString& aReplicatorId);
    void ShowUnlinkedScriptPage(int32_t aScriptIndex);

    // Events.
    void SetOnLumedraReset(TNotifyEvent a) { mLumedraResetEvent = std::move(a); }
    void SetOnGetClientInstalled(TGetBooleanEvent a) { mGetClientInstalledEvent = std::move(a); }
    void SetOnGetCurrentLanguageId(TGetCurrentLanguageIdEvent a) {
        mGetCurrentLanguageIdEvent = std::move(a);
    }
    void SetOnGetDatasourceSummary(TGetDatasourceSummaryEvent a) {
        mGetDatasourceSummaryEvent = std::move(a);
    }
    void SetOnGetDatasourceTypeLiveSearchMethod(TStringToBooleanEvent a) {
        mGetDatasourceTypeLiveSearchMethodEvent = std::move(a);
    }
    void SetOnGetLumedraState(TGetLumedraStateEvent a) { mGetLumedraStateEvent = std::move(a); }
    void SetOnGetLumedraTimeDifference(TGetDateTimeEvent a) { mGetLumedraTimeDifferenceEvent = std::move(a); }
    void SetOnGetInstalledProgramVersion(TGetStringEvent a) {
        mGetInstalledProgramVersionEvent = std::move(a);
    }
    void SetOnGetSigninResultBetaVersions(TGetStringEvent a) {
        mGetSigninResultBetaVersionsEvent = std::move(a);
    }
    void SetOnGetSigninResultCurrentVersion(TGetStringEvent a) {
        mGetSigninResultCurrentVersionEvent = std::move(a);
    }
    void SetOnGetSigninResultCurrentVersionUpdateLink(TGetStringEvent a) {
        mGetSigninResultCurrentVersionUpdateLinkEvent = std::move(a);
    }
    void SetOnGetIntegrationState(TGetZOLTIntegrationProgressInfoRecordEvent a) {
        mGetIntegrationStateEvent = std::move(a);
    }
    void SetOnGetReplicatorCount(TGetIntegerEvent a) { mGetReplicatorCountEvent = std::move(a); }
    void SetOnGetReplicatorId(TIntegerToStringEvent a) { mGetReplicatorIdEvent = std::move(a); }
    void SetOnGetReplicatorInfoRecord(TStringToReplicatorInfoRecordEvent a) {
        mGetReplicatorInfoRecordEvent = std::move(a);
    }
    void SetOnGetZOLTSignedInAs(TGetStringEvent a) { mGetZOLTSignedInAsEvent = std::move(a); }
    void SetOnGetZOLTState(TGetServiceStateEvent a) { mGetZOLTStateEvent = std::move(a); }
    void SetOnGetSigninResultEmail(TGetStringEvent a) { mGetSigninResultEmailEvent = std::move(a); }
    void SetOnGetSigninResultTenantName(TGetStringEvent a) { mGetSigninResultTenantNameEvent = std::move(a); }
    void SetOnGetSigninResultUserName(TGetStringEvent a) { mGetSigninResultUserNameEvent = std::move(a); }
    void SetOnInstallClient(TNotifyEvent a) { mInstallClientEvent = std::move(a); }
    void SetOnRunClient(TNotifyEvent a) { mRunClientEvent = std::move(a); }
    void SetOnOpenLocationInfoForm(TOpenLocationInfoFormEvent a) {
        mOpenLocationInfoFormEvent = std::move(a);
    }
    void SetOnOpenReplicatorNameForm(TOpenReplicatorNameFormEvent a) {
        mOpenReplicatorNameFormEvent = std::move(a);
    }
    void SetOnOpenSynchronizationInfoForm(TOpenSynchronizationInfoFormEvent a) {
        mOpenSynchronizationInfoFormEvent = std::move(a);
    }
    void SetOnOpenWizardFormRecognition(TOpenWizardFormRecognitionEvent a) {
        mOpenWizardFormRecognitionEvent = std::move(a);
    }
    void SetOnOpenWizardFormScript(TOpenWizardFormScriptEvent a) {
        mOpenWizardFormScriptEvent = std::move(a);
    }
    void SetOnReplicatorDelete(TStringEvent a) { mReplicatorDeleteEvent = std::move(a); }
    void SetOnReplicatorEnable(TStringBooleanEvent a) { mReplicatorEnableEvent = std::move(a); }
    void SetOnReplicatorSynchronize(TStringEvent a) { mReplicatorSynchronizeEvent = std::move(a); }
    void SetOnScriptEnable(TStringIntegerBooleanEvent a) { mScriptEnableEvent = std::move(a); }
    void SetOnSetCurrentLanguageId(TLangIdEvent a) { mSetCurrentLanguageIdEvent = std::move(a); }
    void SetOnSetReplicatorInfoRecord(TReplicatorInfoRecordEvent a) {
        mSetReplicatorInfoRecordEvent = std::move(a);
    }
    void SetOnTranslate(TStringToStringEvent a) { mTranslateEvent = std::move(a); }
    void SetOnUpdateApplication(TNotifyEvent a) { mUpdateApplicationEvent = std::move(a); }

protected:
    void DoLumedraReset() override;
    bool DoGetClientInstalled();
    uint16_t DoGetCurrentLanguageId() override;
    QString
    DoGetDatasourceSummary(const QString& aType,
                           const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;
    bool DoGetDatasourceTypeLiveSearchMethod(const QString& aType) override;
    TLumedraStateEnum DoGetLumedraState() override;
    TDateTime DoGetLumedraTimeDifference() override;
    QString DoGetInstalledProgramVersion() override;
    QString DoGetSigninResultBetaVersions() override;
    QString DoGetSigninResultCurrentVersion() override;
    QString DoGetSigninResultCurrentVersionUpdateLink() override;
    TZOLTIntegrationProgressInfoRecord DoGetIntegrationState(const QString& aIntegrationId) override;
    int32_t DoGetReplicatorCount();
    QString DoGetReplicatorId(int32_t aIndex);
    TVoxidra2014CommunicationEventReplicatorInfoRecord
    DoGetReplicatorInfoRecord(const QString& aReplicatorId) override;
    QString DoGetZOLTSignedInAs() override;
    uint32_t DoGetZOLTState() override;
    QString DoGetSigninResultEmail();
    QString DoGetSigninResultTenantName();
    QString DoGetSigninResultUserName();
    void DoInstallClient();
    void DoRunClient();
    void DoOpenLocationInfoForm(const QString& aReplicatorId) override;
    void DoOpenReplicatorNameForm(const QString& aReplicatorId);
    void DoOpenSynchronizationInfoForm(const QString& aReplicatorId) override;
    void DoOpenWizardFormRecognition(
        const QString& aReplicatorId,
        TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) override;
    void DoOpenWizardFormScript(const QString& aReplicatorId, int32_t aScriptIndex) override;
    void DoReplicatorDelete(const QString& aReplicatorId) override;
    void DoReplicatorEnable(const QString& aReplicatorId, bool aEnable) override;
    void DoReplicatorSynchronize(const QString& aReplicatorId) override;
    void DoScriptEnable(const QString& aReplicatorId, int32_t aScriptIndex, bool aEnable) override;
    void DoSetCurrentLanguageId(uint16_t aLanguageId) override;
    void
    DoSetReplicatorInfoRecord(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) override;
    QString DoTranslate(const QString& aText) override;
    void DoUpdateApplication() override;

    bool DoConfirm(const QString& aText) override;
    bool DoOpenUrl(const QUrl& aUrl);

    void closeEvent(QCloseEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    enum TPage { ePageGeneral, ePageReplicator, ePageScript };

    void CreateComponents();
    void ApplyFonts();
    void CenterOnScreen();

    TKeyPressPanel* CreateReplicatorMenuEntry(const QString& aReplicatorId, int32_t aScriptIndex,
                                              const QString& aCaption, const QString& aPicture, int aY);
    void ReleaseMenuEntries();
    void UpdateTabOrder();
    void RepaintMenuSelection();
    void PaintMenuEntry(TKeyPressPanel* aEntry, bool aSelected, bool aBoldInRegularFamily);
    void SetTabHeader(const QString& aText);
    void PositionLowerRows();
    bool IsListed(const QString& aReplicatorId);

    void ShowReplicatorPage();
    bool CreatedHere(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) const override;
    TDateTime NowUtc() const override;
    TDateTime NowLocal() const override;
    uint64_t TickMs() const override;
    // The menu entry of the page shown: "General information", an integration's or a script's.
    TKeyPressPanel* ShownPageMenuEntry() const;
    bool MenuHasFocus() const;
    void ShowSelectedPage(const QString& aReplicatorId, int aScriptIndex);

    void OpenManualClick();
    void VisitWebsiteClick();
    void OpenClientClick();
    void SignOutClick();

    // Frame and menu.
    QWidget* Panel_Menu = nullptr;
    QLabel* Label_Product = nullptr;
    QLabel* Label_TabHeader = nullptr;
    QLabel* Label_SigninUserName = nullptr;
    QLabel* Label_SigninEmail = nullptr;
    std::vector<QLabel*> mUserPictures;
    QLabel* Image_AddReplicator = nullptr;
    QLabel* Image_AddCallFieldScript = nullptr;
    QLabel* Image_OpenManual = nullptr;
    QLabel* Image_VisitWebsite = nullptr;
    QLabel* Image_OpenClient = nullptr;
    TKeyPressPanel* mMenuGeneralInformation = nullptr;
    std::vector<TKeyPressPanel*> mMenuReplicatorPanels;
    std::vector<TKeyPressPanel*> mMenuCallFieldScriptPanels;
    TKeyPressPanel* mActionAddCallFieldScript = nullptr;
    TKeyPressPanel* mActionAddReplicator = nullptr;
    TKeyPressPanel* mActionOpenClient = nullptr;
    TKeyPressPanel* mActionOpenManual = nullptr;
    TKeyPressPanel* mActionVisitWebsite = nullptr;
    TKeyPressPanel* mActionSignOut = nullptr;
    TKeyPressPanel* mActionUpdate = nullptr;
    TKeyPressPanel* mActionReplicatorRename = nullptr;
    TKeyPressPanel* mActionReplicatorSourceInfo = nullptr;
    TKeyPressPanel* mActionReplicatorLocationInfo = nullptr;
    TKeyPressPanel* mActionReplicatorClientNotification = nullptr;
    TKeyPressPanel* mActionReplicatorScriptsInfo = nullptr;
    TKeyPressPanel* mActionReplicatorSynchronizationInfo = nullptr;
    TKeyPressPanel* mActionCallFieldScriptInfo = nullptr;

    TConfigurationGeneralPage* mGeneralPage = nullptr;
    TConfigurationIntegrationPage* mIntegrationPage = nullptr;
    TConfigurationUnlinkedScriptPage* mUnlinkedScriptPage = nullptr;
    TConfigurationStatusLine* mStatusLine = nullptr;

    QPointer<QObject> mMessageHandler;
    QString mSelectedReplicatorId;
    int32_t mSelectedScriptIndex = -1;
    TPage mPage = ePageGeneral;

    QString mClientApplicationName;
    QString mToolFolder;
    QString mComputerName;
    TConfirmationHandler mConfirmationHandler;
    TUrlOpener mUrlOpener;
    TConfigurationClock mClock;

    TNotifyEvent mLumedraResetEvent;
    TGetBooleanEvent mGetClientInstalledEvent;
    TGetCurrentLanguageIdEvent mGetCurrentLanguageIdEvent;
    TGetDatasourceSummaryEvent mGetDatasourceSummaryEvent;
    TStringToBooleanEvent mGetDatasourceTypeLiveSearchMethodEvent;
    TGetLumedraStateEvent mGetLumedraStateEvent;
    TGetDateTimeEvent mGetLumedraTimeDifferenceEvent;
    TGetStringEvent mGetInstalledProgramVersionEvent;
    TGetStringEvent mGetSigninResultBetaVersionsEvent;
    TGetStringEvent mGetSigninResultCurrentVersionEvent;
    TGetStringEvent mGetSigninResultCurrentVersionUpdateLinkEvent;
    TGetZOLTIntegrationProgressInfoRecordEvent mGetIntegrationStateEvent;
    TGetIntegerEvent mGetReplicatorCountEvent;
    TIntegerToStringEvent mGetReplicatorIdEvent;
    TStringToReplicatorInfoRecordEvent mGetReplicatorInfoRecordEvent;
    TGetStringEvent mGetZOLTSignedInAsEvent;
    TGetServiceStateEvent mGetZOLTStateEvent;
    TGetStringEvent mGetSigninResultEmailEvent;
    TGetStringEvent mGetSigninResultTenantNameEvent;
    TGetStringEvent mGetSigninResultUserNameEvent;
    TNotifyEvent mInstallClientEvent;
    TNotifyEvent mRunClientEvent;
    TOpenLocationInfoFormEvent mOpenLocationInfoFormEvent;
    TOpenReplicatorNameFormEvent mOpenReplicatorNameFormEvent;
    TOpenSynchronizationInfoFormEvent mOpenSynchronizationInfoFormEvent;
    TOpenWizardFormRecognitionEvent mOpenWizardFormRecognitionEvent;
    TOpenWizardFormScriptEvent mOpenWizardFormScriptEvent;
    TStringEvent mReplicatorDeleteEvent;
    TStringBooleanEvent mReplicatorEnableEvent;
    TStringEvent mReplicatorSynchronizeEvent;
    TStringIntegerBooleanEvent mScriptEnableEvent;
    TLangIdEvent mSetCurrentLanguageIdEvent;
    TReplicatorInfoRecordEvent mSetReplicatorInfoRecordEvent;
    TStringToStringEvent mTranslateEvent;
    TNotifyEvent mUpdateApplicationEvent;
};
