#pragma once

#include "Unit_CentralObjectParts.h"
#include "Unit_ConfigurationModel.h"
#include "Unit_Session.h"
#include "Unit_SignInStore.h"

#include "Unit_DatasourcePoolInterface.h"
#include "Unit_DatasourceTypeList.h"
#include "Unit_RecognitionWizardView.h"
#include "Unit_ScriptTestPorts.h"

#include "https/Unit_HttpsWithCertCheck.h"
#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"
#include "settings/Unit_ProgramSettings.h"

#include "Unit_SiblingPrograms.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QWidget;
class IHttpsRequests;
class TCloudSession;
class THttpsWithCertCheckAsyncWithErrors;
class TPipeClientServer;
class TVoxidra2014LogForm;
class TVoxidraConfiguration2014LoginForm;
class TVoxidraConfiguration2014SplashForm;
class TVoxidraConfiguration2014Translator;
class TZOLTApi;
class IIntegrationDialogs;
class IPipePartnerPolicy;
class IServiceControl;
class TVoxidraConfiguration2014;

// The outside world of the central object, so that tests can drive it without waiting or a network
// of their own choosing: the clock, pauses, and the parts built around it.
struct TVoxidraConfiguration2014Environment {
    std::function<QDateTime()> mNowUtc = [] { return QDateTime::currentDateTimeUtc(); };
    std::function<QDateTime()> mNowLocal = [] { return QDateTime::currentDateTime(); };
    std::function<void(int aMilliseconds)> mSleep;
    // Milliseconds a call to the web API may take: the list, the integration changes and the triggers.
    int mCallTimeout = 10000;
    // The synchronous calls to the web API, required like the parts below: the composition root hands
    // in the service's HTTPS library.
    std::function<std::unique_ptr<IHttpsRequests>()> mCreateHttpsRequests;
    // An error the user must see; a message box when unassigned.
    std::function<void(const QString& aText)> mShowError;
    // The parts built around the central object, each required: the program's composition root
    // (ProgramEnvironment) assigns the real ones, tests their own. Each is made once, in the order the
    // central object documents; the script wizard and the call-field values dialog for each use. The
    // configuration window and the integration dialogs are wired to the central object that makes them.
    // The window reads the central object's state through the model and sends the user's requests
    // through the commands; both, and the service control, outlive it.
    std::function<std::unique_ptr<IConfigurationView>(const IConfigurationModel& aModel,
                                                      IConfigurationCommands& aCommands,
                                                      IServiceControl& aServiceControl)>
        mCreateConfigurationView;
    // The wizard reads the types as this tenant may use them and the catalogue, both owned by the
    // central object and outliving the wizard.
    std::function<std::unique_ptr<IRecognitionWizardView>(const IDatasourceTypeList& aDatasourceTypes,
                                                          const IScriptCatalogue& aScripts)>
        mCreateWizard;
    std::function<std::unique_ptr<IScriptCatalogue>()> mCreateScriptCatalogue;
    std::function<std::unique_ptr<IDatasourcePool>()> mCreateDatasourcePool;
    // The integration dialogs and the local service's control.
    std::function<std::unique_ptr<IIntegrationDialogs>(TVoxidraConfiguration2014& aCentral)>
        mCreateIntegrationDialogs;
    std::function<std::unique_ptr<IServiceControl>()> mCreateServiceControl;
    // The partner brand's browser sign-in window: made once the sign-in window is on the screen and
    // kept hidden for the whole run, as the Windows version does: nothing shows it or wires it to the
    // sign-in.
    std::function<std::unique_ptr<QWidget>()> mCreatePartnerSignInWindow;
    // Who may be the local service on the other end of the sockets: asked about the server before
    // every message written to it and about the sender of every message read from it.
    std::shared_ptr<const IPipePartnerPolicy> mPipePartnerPolicy;
    // The screen-pop part, as script tests and script editing use it.
    std::function<std::unique_ptr<IScreenpopExecuterPort>()> mCreateScreenpopExecuter;
    TScriptWizardFactory mCreateScriptWizard;
    std::function<std::unique_ptr<ICallFieldValuesDialogPort>()> mCreateCallFieldValuesDialog;
    // The sibling programs' outside world: the process launcher, the package database, the exporter's
    // instance and the desktop's autostart entries.
    std::function<std::unique_ptr<IShell>()> mCreateShell;
    std::function<std::unique_ptr<IInstalledPrograms>()> mCreateInstalledPrograms;
    std::function<std::unique_ptr<ISiblingInstance>()> mCreateExporterInstance;
    std::function<std::unique_ptr<IAutostart>()> mCreateAutostart;
    // The folder of the sibling programs; the program's own folder when empty.
    QString mToolFolder;
    // A message box: true when the user answered Yes (aYesNo) or OK; a modal box when unassigned.
    std::function<bool(QMessageBox::Icon aIcon, const QString& aText, bool aYesNo)> mMessageBox;
    // The folder of the script files; the program's own scripts/ folder when empty.
    QString mScriptsFolder;
    // Whether the one-second timer runs by itself; tests tick by hand.
    bool mStartTimer = true;
    // The longest message in bytes that the tool's own socket takes in; 0 for the transport's own
    // limit (64 MiB). Tests lower it to meet a refused answer without sending that much.
    qint64 mPipeMessageSizeLimit = 0;
};

// The spine of the program: it owns every part that lives longer than a dialog, wires their events to
// its own handlers, signs in and keeps the session, and makes the cloud web API calls of the windows
// and the wizard through its cloud session (TCloudSession). It is not the only part that goes out on
// the network: the OAuth pages poll the service's relay and call their vendors' endpoints, and the
// screen-pop executer fetches macro files.
class TVoxidraConfiguration2014 : public QObject {
    Q_OBJECT
public:
    // Throws std::invalid_argument when the environment lacks a part or a part's factory makes none.
    TVoxidraConfiguration2014(const TProgramSettings& aSettings,
                              TVoxidraConfiguration2014Environment aEnvironment, QObject* aParent = nullptr);
    ~TVoxidraConfiguration2014() override;

    // aArguments: the program's own arguments, without its path.
    void Start(const QStringList& aArguments);
    void Stop();
    void ActivateApplication();

    // The one-second tick; public so that tests can drive the clock.
    void SecondTimerTimer();

    // The translator's text, for the parts the composition root makes around the central object.
    QString TranslateText(const QString& aText) const;

    // For tests, what nothing else shows: the windows the central object makes itself, which tests
    // drive and read; the cloud log waiting for its next post; the failed periodic list answers in a
    // row, of which only the third changes what the window shows; and the list countdown while nobody
    // is signed in, when a request would reach no cloud. What the configuration window shows, tests
    // read through the model the central object hands it.
    TVoxidraConfiguration2014LoginForm* LoginForm() const { return mLoginForm.get(); }
    TVoxidraConfiguration2014SplashForm* SplashForm() const { return mSplashForm.get(); }
    TVoxidra2014LogForm* LogForm() const { return mLogForm.get(); }
    const TVoxidra2014CommunicationCommandLogRecordArray& CorventQueue() const;
    int LumedraAsyncErrorCounter() const { return mSession->LumedraAsyncErrorCounter(); }
    int SecondsUntilRequestReplicatorList() const { return mSession->SecondsUntilRequestReplicatorList(); }
    // The traffic-log window, as the local service's "ShowLogs" opens it.
    void ShowLogForm();

    // Signed in, as the program tests it: a sign-in result with an e-mail address.
    bool IsSignedIn() const { return mSession->IsSignedIn(); }

    // The integration changes; the configuration window reaches them through its
    // IConfigurationCommands, the wizard through its IWizardCommands.
    TVoxidra2014CommunicationEventReplicatorInfoRecord
    GetReplicatorInfoRecord(const QString& aReplicatorId) const;
    // Both say whether the cloud took the change; a refusal has been shown to the user.
    bool CreateIntegration(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand);
    bool UpdateReplicator(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand, bool aQuiet);
    void DeleteIntegration(const QString& aReplicatorId);
    void EnableIntegration(const QString& aReplicatorId, bool aEnabled);
    void SynchronizeIntegration(const QString& aReplicatorId);
    void EnableScript(const QString& aReplicatorId, int aScriptIndex, bool aEnabled);
    // "Connect": the synchronous list request, with what it tries and what failed on show.
    void ConfigurationFormLumedraReset();
    // True when the cloud ran the script; otherwise the failure, where asked.
    bool TriggerScript(const TVoxidra2014CommunicationCommandTriggerScriptRecord& aRecord,
                       TCallFailure* aFailure = nullptr);
    QString AddHashToBrowserScriptUrl(const QString& aWebPage);
    // The sibling programs: the version check, the updater, the client program and the exporter.
    struct TProductVersion {
        QString mCurrentVersion;
        QString mErrorText; // translated; empty when the check worked
        QString mUpdateLink;
    };
    TProductVersion GetProductVersion(TVoxidra2014CommunicationApplicationEnum aApplication);
    void ConfigurationFormUpdateApplication();
    bool ConfigurationFormGetClientInstalled();
    void ConfigurationFormRunClient();
    void ConfigurationFormInstallClient();
    void UpdateDossiflowState();
    // Serving the wizards, the pool and script tests.
    void ConfigurationFormOpenWizardFormRecognition(
        const QString& aReplicatorId, TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType);
    void ConfigurationFormOpenWizardFormScript(const QString& aReplicatorId, int32_t aScriptIndex);
    void WizardFormDatasourceRequestData(const QString& aDatasourceType, const QString& aRequestId,
                                         const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                                         int32_t aCount, bool aCloudSync);
    void WizardFormDatasourceRequestInfo(const QString& aDatasourceType, const QString& aRequestId,
                                         const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                                         const QString& aInfo, bool aCloudSync);
    void WizardFormDatasourceConfigurationStarted(const QString& aDatasourceType);
    bool WizardFormTestScript(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                              const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields);
    QString GetDatasourceSummary(const QString& aDatasourceType,
                                 const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const;
    // A request of the wizard for this type goes to the cloud (else to the local service).
    bool IsCloudRoute(const QString& aDatasourceType, bool aCloudSync) const;
    // The wizard's previews through the cloud; the answers reach the wizard with the request id.
    void RequestDatasourceDataFromCloud(const QString& aDatasourceType, const QString& aRequestId,
                                        const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                                        int32_t aCount);
    void RequestDatasourceInfoFromCloud(const QString& aDatasourceType, const QString& aRequestId,
                                        const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                                        const QString& aInfo);
    void CheckScheduler(const QString& aReplicatorId);

private:
    class TWindowModel;

    // Handlers of the windows, the wizard and the sibling programs that only the object itself and
    // its window model call.
    void ConfigurationFormSetReplicatorInfoRecord(
        const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord);
    // False when the updater may not be started (none, not root-owned) or the answer is not usable.
    bool RunUpdater(const QString& aVersion, const QString& aDownloadUrl);
    void LoginFormCheckForUpdates();
    void SaveClientSignInData();
    void SetDossiflowRunning(bool aRun, bool aChangeAutostart);
    void SetDossiflowAutostart(const QString& aPath);
    QString ToolFolder() const;
    bool WizardFormWizardFinished(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord);
    // An address the service signs before a test: https on the browser-script host or below it.
    bool IsBrowserScriptAddress(const QString& aAddress) const;
    // The tenant may let the cloud synchronise this type, and the cloud can read it.
    bool IsCloudMethodAllowed(const QString& aDatasourceType) const;

    // Sign-in, session and sign-out.
    // mError is empty on success. A call that failed without the server's refusal also keeps its
    // failure, from which the sign-in window says why in words.
    struct TRequestTokenResult {
        QString mResponse;
        QString mError;
        std::optional<TCallFailure> mFailure;
    };
    TRequestTokenResult RequestToken();
    bool SignIn();
    void RefreshToken();
    void SignOut();
    void LoadStoredSignInData();
    void SaveStoredSignInData();
    void ClearStoredSignInData();
    void ReloadScriptsAndLanguage();
    void ReadScriptCatalogue();
    void LoginFormSignIn();
    void LoginFormClearSignInData();
    void ConfigurationFormSetCurrentLanguageId(uint16_t aLanguageId);
    QString ComputerDescription() const;
    void ShowSplash(const QString& aHeader, const QString& aSubHeader);
    void HideSplash();
    void ShowSignInState(const QString& aText, const QColor& aColor);

    // The integration list and the cloud log, through the cloud session.
    void QueueLog(TVoxidra2014CommunicationLogTypeEnum aType, const QString& aMessage);
    void RequestReplicatorList();
    // The session applied a list: the local service and the window follow it, and for a list that
    // was read, the exporter.
    void ListApplied(const TSession::TListApplied& aApplied);
    // The change through the session, and what came of it. The window follows the list the cloud
    // answers with: aSelect selects, by default the integration changed.
    TSession::TChangeResult
    PutIntegration(const TVoxidra2014CommunicationCommandIntegrationUpdateRecord& aUpdate,
                   std::function<void()> aSelect = {});
    // After a create the cloud stored under aNewId, with its list applied: the new integration is
    // selected.
    void CreatedIntegration(const QString& aNewId,
                            const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand);
    // What the user was doing when the cloud did not take a change (or may not have).
    enum class TChange { eCreate, eSave, eDelete };
    // A change the cloud did not take, or may not have: the user is told, and the window shows the
    // list the session read again.
    void ShowChangeFailed(const TSession::TChangeResult& aResult, TChange aChange = TChange::eSave);
    // "Unable to save the recognition" and why, in words.
    QString SaveFailedText(const TCallFailure& aFailure, TChange aChange = TChange::eSave) const;
    // "The recognition may have been saved" (or deleted), and why the list cannot tell.
    QString MayHaveBeenText(const TSession::TChangeResult& aResult, TChange aChange) const;
    void SimulatePendingProgress(const QString& aReplicatorId);
    void StoreLocalDatasourceSettings(const QString& aReplicatorId,
                                      const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings);
    void IntegrationListAnswer(const QString& aResponse);
    void ProgressAnswer(const QString& aResponse);
    void HttpsCloudZOLTResponse(int32_t aIdentifier, const QString& aResponse, const TCallFailure* aFailure);
    void RequestReplicatorProgress();

    // The local synchronisation service.
    void CreatePipeExtraPass();
    QString SendToZOLT(const QString& aMessage, bool aEncipher);
    void PipeClientServerReceivedData(const QString& aMessage);
    void ZOLTApiIntegrationStateChanged(const QString& aIntegrationGuid);
    void SignOutRequested();

    void LoadTestScriptValues();
    void SaveTestScriptValues();
    void WireWizardForm(IRecognitionWizardView& aWizard);
    void WireScriptWizard(IScriptWizardPort& aScriptWizard);
    // Answers a request the local service never got, after the current event has been handled.
    void AnswerUnsentRequest(bool aInfo, const QString& aRequestId);
    // The requests the local service got and has not answered: each ends with its answer, or with a
    // reason when its answer cannot come (a message of the service refused for its size) or has not
    // come in time.
    void LocalRequestAnswered(const QString& aRequestId);
    void LocalMessageTooLarge();
    void CountDownLocalRequests();
    void GiveUpLocalRequests(const QStringList& aRequestIds, const QString& aReason);
    bool AskTestCallFieldValues(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript);
    bool TriggerScript(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                       const TVoxidra2014CommunicationIdentifierValueRecordArray& aCallValues,
                       const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                       QString& aError);
    bool AskUser(QMessageBox::Icon aIcon, const QString& aText, bool aYesNo) const;
    // The updater beside the tool, resolved, when it may be started; else empty.
    QString StartableUpdater();
    QString ExporterPath() const;
    QString AutostartName() const;
    void OpenIntegrationDialog(const QString& aReplicatorId, TIntegrationDialog aDialog);
    void Sleep(int aMilliseconds) const;

    void ShowError(const QString& aText) const;
    void AddTrafficLog(const QString& aLine);
    // The configuration window, made now when it is not made yet: the parent of the dialogs and wizards.
    QWidget* ConfigurationWindow() const { return mConfigurationForm->Window(); }
    QString ComputerName() const;

    const TProgramSettings mSettings;
    TVoxidraConfiguration2014Environment mEnvironment;
    TSignInStore mSignInStore;

    // Owned parts, declared in the order the constructor makes them: what the configuration window's
    // model reads (the translator, the types, the local service's codec, the sibling programs' outside
    // world, the service control) before the window; the partner sign-in window is made at the end of
    // Start and the log window when it is first shown. The destructor frees them in its own order:
    // producers before the consumers they feed, then readers before what they read; what it leaves
    // goes in reverse declaration order.
    std::unique_ptr<TSession> mSession;
    std::unique_ptr<THttpsWithCertCheckAsyncWithErrors> mHttpsWithCertCheckAsyncCloudZOLT;
    std::unique_ptr<TVoxidraConfiguration2014Translator> mTranslator;
    std::unique_ptr<IDatasourcePool> mDatasourcePool;
    // The pool's types with the tenant's cloud rule, as the wizard and the window read them.
    std::unique_ptr<IDatasourceTypeList> mDatasourceTypeList;
    std::unique_ptr<TZOLTApi> mZOLTApi;
    std::unique_ptr<IShell> mShell;
    std::unique_ptr<IInstalledPrograms> mInstalledPrograms;
    std::unique_ptr<ISiblingInstance> mExporterInstance;
    std::unique_ptr<IAutostart> mAutostart;
    // The tool's own installed version, read once; empty when it runs without being installed.
    QString mInstalledProgramVersion;
    std::unique_ptr<IServiceControl> mServiceControl;
    std::unique_ptr<IIntegrationDialogs> mIntegrationDialogs;
    std::unique_ptr<TWindowModel> mWindowModel;
    std::unique_ptr<IConfigurationView> mConfigurationForm;
    std::unique_ptr<TVoxidraConfiguration2014LoginForm> mLoginForm;
    std::unique_ptr<IScreenpopExecuterPort> mScreenpopExecuter;
    std::unique_ptr<IScriptCatalogue> mScriptManager;
    std::unique_ptr<TVoxidraConfiguration2014SplashForm> mSplashForm;
    // The wizard's one command, onto the handler of a finished wizard.
    class TWizardCommands final : public IWizardCommands {
    public:
        explicit TWizardCommands(TVoxidraConfiguration2014& aCentral)
            : mCentral(aCentral) {}
        bool FinishIntegration(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) override {
            return mCentral.WizardFormWizardFinished(aRecord);
        }

    private:
        TVoxidraConfiguration2014& mCentral;
    };
    TWizardCommands mWizardCommands{*this};
    std::unique_ptr<IRecognitionWizardView> mWizardForm;
    std::unique_ptr<QTimer> mSecondTimer;
    std::unique_ptr<TPipeClientServer> mPipeClientServer;
    std::unique_ptr<QWidget> mPartnerSignInWindow;
    std::unique_ptr<TVoxidra2014LogForm> mLogForm;
    QStringList mLogQueue;

    // The verified credentials of the signed-in user, for the local service; the rest of the session
    // is the session's.
    QString mSignInUsername;
    QString mSignInPassword;
    int mSecondCounter = 0;
    int mSecondsUntilCheckScheduler = -1;
    QString mSecondsUntilCheckSchedulerIntegrationGuid;
    TVoxidra2014CommunicationIdentifierValueRecordArray mTestScriptCallFields;
    QByteArray mPipeExtraPass;
    // Pipe handlers are "assigned" from the end of Start to Stop; messages outside that are dropped. Read
    // by the partner check on the socket's server thread too.
    std::atomic<bool> mPipeHandlersAssigned = false;
    bool mInTick = false;
    // Requests of the wizard on the cloud request client, by the numeric id they were sent with; an
    // entry goes when its answer has come.
    struct TCloudRequest {
        QString mRequestId;
        bool mInfo = false;
        int mEpoch = 0;
    };
    std::map<int32_t, TCloudRequest> mCloudZOLTIdentifiers;
    int32_t mNextCloudZOLTIdentifier = 0;
    // Requests of the wizard the local service got, by request id, with the seconds left before the
    // wait for the answer ends; an entry goes when its answer comes or the wait ends.
    struct TLocalRequest {
        bool mInfo = false;
        int mSecondsLeft = 0;
    };
    std::map<QString, TLocalRequest> mLocalRequests;
    // The wizard a create comes from: a number for each wizard opened. A create whose answer was lost
    // belongs to its wizard; another wizard looks for it only when it asks for the same.
    int mCreateSource = 0;
    // How the window follows the list the call under way brings (a create's or a change's answer, a
    // list read after a refusal): run once by the list's handler in place of its own selection.
    std::function<void(const TSession::TListApplied&)> mSelectionAfterList;
};
