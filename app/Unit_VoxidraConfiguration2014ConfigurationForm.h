#pragma once

#include "Unit_CentralObjectParts.h"
#include "Unit_ConfigurationControls.h"
#include "Unit_ConfigurationFormLogic.h"
#include "Unit_ConfigurationModel.h"
#include "Unit_ConfigurationPageHost.h"
#include "Unit_WindowPlacement.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QColor>
#include <QEvent>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class TKeyPressPanel;
class IServiceControl;
class TConfigurationGeneralPage;
class TConfigurationIntegrationPage;
class TConfigurationStatusLine;
class TConfigurationUnlinkedScriptPage;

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
// the status line. It is a pure view: it reads everything from its IConfigurationModel and sends every
// user action through its IConfigurationCommands, but for starting and restarting the local service,
// which go to its IServiceControl; it keeps only the current selection. This class is
// the frame (menu, links, tab header, selection); each page and the status line is a class of its own,
// handed the same model and commands, and reaches the frame's own selection, clock and confirmation
// through IConfigurationPageHost.
class TVoxidraConfiguration2014ConfigurationForm : public QWidget,
                                                   public IConfigurationView,
                                                   private IConfigurationPageHost,
                                                   public TConfigurationDesign {
    Q_OBJECT
public:
    // The model and the commands are the central object's, the service control is the one it keeps;
    // all three outlive the window.
    TVoxidraConfiguration2014ConfigurationForm(const IConfigurationModel& aModel,
                                               IConfigurationCommands& aCommands,
                                               IServiceControl& aServiceControl, QWidget* aParent = nullptr);
    ~TVoxidraConfiguration2014ConfigurationForm() override;

    QString SelectedReplicatorId() const override { return mSelectedReplicatorId; }
    int SelectedScriptIndex() const override { return mSelectedScriptIndex; }

    void SetConfirmationHandler(TConfirmationHandler aHandler) { mConfirmationHandler = std::move(aHandler); }
    void SetUrlOpener(TUrlOpener aOpener) { mUrlOpener = std::move(aOpener); }
    void SetClock(TConfigurationClock aClock) { mClock = std::move(aClock); }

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
    QWidget* Window() override { return this; }

    void ShowGeneralInformationPage();
    void ShowReplicatorSettingsPage(const QString& aReplicatorId);
    void ShowUnlinkedScriptPage(int32_t aScriptIndex);

protected:
    bool Confirm(const QString& aText) override;
    bool DoOpenUrl(const QUrl& aUrl);

    void closeEvent(QCloseEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    enum TPage { ePageGeneral, ePageReplicator, ePageScript };

    void CreateComponents(IServiceControl& aServiceControl);
    void ApplyFonts();
    // The menu, the header's right side, the pages and the status line follow the window's size.
    void LayoutToSize();
    int MenuWidth() const;
    // Where "Sign out" and the user's name end: the design's edge, moved with the window's right side.
    int LinkRightEdge() const;

    TKeyPressPanel* CreateReplicatorMenuEntry(const QString& aReplicatorId, int32_t aScriptIndex,
                                              const QString& aCaption, const QString& aPicture, int aY);
    // Gives an entry the menu's width and elides its name to fit.
    void FitMenuEntry(TKeyPressPanel* aEntry);
    void ReleaseMenuEntries();
    void UpdateTabOrder();
    void RepaintMenuSelection();
    void PaintMenuEntry(TKeyPressPanel* aEntry, bool aSelected, bool aBoldInRegularFamily);
    void SetTabHeader(const QString& aText);
    void PositionLowerRows();

    void ShowReplicatorPage();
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
    QLabel* Image_AddReplicator = nullptr;
    QLabel* Image_AddCallFieldScript = nullptr;
    QLabel* Image_OpenManual = nullptr;
    QLabel* Image_VisitWebsite = nullptr;
    QLabel* Image_OpenClient = nullptr;
    std::vector<QLabel*> mUserPictures;
    // The pages lie on one panel of their design size, which scrolls when the window is smaller.
    QScrollArea* ScrollBox_Pages = nullptr;
    TFocusInView mFocusInView;
    QWidget* Panel_Pages = nullptr;
    TKeyPressPanel* mMenuGeneralInformation = nullptr;
    std::vector<TKeyPressPanel*> mMenuReplicatorPanels;
    std::vector<TKeyPressPanel*> mMenuCallFieldScriptPanels;
    TKeyPressPanel* mActionAddCallFieldScript = nullptr;
    TKeyPressPanel* mActionAddReplicator = nullptr;
    TKeyPressPanel* mActionOpenClient = nullptr;
    TKeyPressPanel* mActionOpenManual = nullptr;
    TKeyPressPanel* mActionVisitWebsite = nullptr;
    TKeyPressPanel* mActionSignOut = nullptr;
    TKeyPressPanel* mActionReplicatorRename = nullptr;

    TConfigurationGeneralPage* mGeneralPage = nullptr;
    TConfigurationIntegrationPage* mIntegrationPage = nullptr;
    TConfigurationUnlinkedScriptPage* mUnlinkedScriptPage = nullptr;
    TConfigurationStatusLine* mStatusLine = nullptr;

    const IConfigurationModel& mModel;
    IConfigurationCommands& mCommands;
    QString mSelectedReplicatorId;
    int32_t mSelectedScriptIndex = -1;
    TPage mPage = ePageGeneral;
    // The tab header's whole text, elided anew when the window's width changes.
    QString mTabHeaderText;

    TConfirmationHandler mConfirmationHandler;
    TUrlOpener mUrlOpener;
    TConfigurationClock mClock;
};
