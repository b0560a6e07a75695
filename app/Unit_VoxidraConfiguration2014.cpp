#include "Unit_VoxidraConfiguration2014.h"

#include "Unit_CloudSession.h"
#include "Unit_IntegrationDialogUpdates.h"
#include "Unit_IntegrationDialogs.h"
#include "Unit_MessageBoxTitle.h"
#include "Unit_PaintShownWindow.h"
#include "Unit_ServiceControl.h"
#include "Unit_SessionRules.h"
#include "Unit_TenantDatasourceTypeList.h"
#include "Unit_VoxidraConfiguration2014WindowModel.h"
#include "Unit_WindowsFonts.h"

#include "Unit_Voxidra2014LogForm.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"
#include "Unit_VoxidraConfiguration2014SplashForm.h"

#include "branding/Unit_BrandingConfig.h"
#include "cloudapi/Unit_CommunicationJson.h"
#include "cloudapi/Unit_ScriptXmlFile.h"
#include "https/Unit_FailureInWords.h"
#include "https/Unit_HttpsWithCertCheckAsync.h"
#include "https/Unit_HttpsWithCertCheckAsyncWithErrors.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"
#include "pipes/Unit_PipePartnerPolicy.h"
#include "pipes/unit_PipeLib2019.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "settings/Unit_RegistryKey.h"
#include "winutil/Unit_DataProtection.h"
#include "winutil/Unit_SecretRedaction.h"
#include "winutil/Unit_WindowsHelpers.h"
#include "zolt/Unit_ZOLTApi.h"
#include "json/Unit_JsonValue.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include <sys/utsname.h>

namespace {

// RGB; the Windows colour values they come from are written blue first.
const QColor kGold(0xFF, 0xD7, 0x00);  // gold FF D7 00 (Windows $00D7FF)
const QColor kWhite(0xFF, 0xFF, 0xFF); // white (Windows $FFFFFF)
constexpr int kTokenTimeout = 2000;
const QString kJson = QStringLiteral("application/json");

// Every part the environment must supply: a missing one is a fault of the composition, found before
// anything is made rather than on the first click that needs the part.
void RequireParts(const TVoxidraConfiguration2014Environment& aEnvironment) {
    const std::pair<bool, const char*> parts[] = {
        {bool(aEnvironment.mCreateHttpsRequests), "web API requests"},
        {bool(aEnvironment.mCreateConfigurationView), "configuration window"},
        {bool(aEnvironment.mCreateWizard), "recognition wizard"},
        {bool(aEnvironment.mCreateScriptCatalogue), "script catalogue"},
        {bool(aEnvironment.mCreateDatasourcePool), "data source pool"},
        {bool(aEnvironment.mCreateIntegrationDialogs), "integration dialogs"},
        {bool(aEnvironment.mCreateServiceControl), "service control"},
        {bool(aEnvironment.mCreatePartnerSignInWindow), "partner sign-in window"},
        {bool(aEnvironment.mPipePartnerPolicy), "pipe partner policy"},
        {bool(aEnvironment.mCreateScreenpopExecuter), "screen-pop executer"},
        {bool(aEnvironment.mCreateScriptWizard), "script wizard"},
        {bool(aEnvironment.mCreateCallFieldValuesDialog), "call-field values dialog"},
        {bool(aEnvironment.mCreateShell), "process launcher"},
        {bool(aEnvironment.mCreateInstalledPrograms), "package database"},
        {bool(aEnvironment.mCreateExporterInstance), "exporter instance"},
        {bool(aEnvironment.mCreateAutostart), "autostart entries"},
    };
    for (const auto& [present, what] : parts)
        if (!present)
            throw std::invalid_argument(std::string("the central object was given no ") + what);
}

// A part made by its factory: one that makes nothing is as much a fault as one left out.
template <class TFactory, class... TArguments>
auto MakePart(const TFactory& aFactory, const char* aWhat, TArguments&... aArguments) {
    auto part = aFactory(aArguments...);
    if (!part)
        throw std::invalid_argument(std::string("the central object's ") + aWhat + " was not made");
    return part;
}

} // namespace

TVoxidraConfiguration2014::TVoxidraConfiguration2014(const TProgramSettings& aSettings,
                                                     TVoxidraConfiguration2014Environment aEnvironment,
                                                     QObject* aParent)
    : QObject(aParent)
    , mSettings(aSettings)
    , mEnvironment(std::move(aEnvironment))
    , mSignInStore(Brand().Product) {
    RequireParts(mEnvironment);
    // Before the first window: the sign-in window and the splash use the brand's fonts too.
    SubstituteWindowsFonts();
    // The session and its cloud session: the synchronous calls, the list client and the cloud log.
    mSession = std::make_unique<TSession>(
        MakePart(mEnvironment.mCreateHttpsRequests, "web API requests"),
        [this] { return mEnvironment.mNowLocal(); }, mEnvironment.mCallTimeout,
        [this] { return ComputerName(); });
    mSession->SetOnListApplied([this](const TSession::TListApplied& aApplied) { ListApplied(aApplied); });
    mSession->SetOnCloudStateChanged([this] {
        if (!mConfigurationForm)
            return;
        mConfigurationForm->LumedraStateChanged();
        // "Connect" blocks while it tries: what it tries is on the screen before.
        if (mSession->CloudConnecting())
            PaintShownWindowNow(mConfigurationForm->Window());
    });
    mSession->Cloud().SetOnListAnswer([this](const QString& aResponse) { IntegrationListAnswer(aResponse); });
    mSession->Cloud().SetOnProgressAnswer([this](const QString& aResponse) { ProgressAnswer(aResponse); });
    // The cloud request client: the wizard's data and information requests.
    mHttpsWithCertCheckAsyncCloudZOLT = std::make_unique<THttpsWithCertCheckAsyncWithErrors>();
    mHttpsWithCertCheckAsyncCloudZOLT->SetOnLog([](QObject*, const QString&) {});
    mHttpsWithCertCheckAsyncCloudZOLT->SetOnResponse(
        [this](QObject*, int32_t aId, const QString& aResponse, const QString&,
               const TCallFailure* aFailure) { HttpsCloudZOLTResponse(aId, aResponse, aFailure); });

    // The parts the configuration window's model reads come before the window: it may read any of them
    // as soon as it is made and initialised. The translator first: every part's texts pass through it.
    mTranslator = std::make_unique<TVoxidraConfiguration2014Translator>();

    mDatasourcePool = MakePart(mEnvironment.mCreateDatasourcePool, "data source pool");
    mDatasourcePool->SetOnSendToCrmConnector(
        [this](QObject*, const QString& aText) { return SendToZOLT(aText, true).isEmpty(); });
    mDatasourcePool->SetOnTranslate([this](QObject*, const QString& aText) { return TranslateText(aText); });
    mDatasourcePool->SetOnGetTenantGuid([this] { return mSession->SignInResult().TenantGuid; });
    mDatasourcePool->SetDeveloperKey(QStringLiteral("OpenDental"), mSettings.mOpenDentalDeveloperKey);
    // The cloud integration is part of the tenant's product; asked each time, so it follows a new sign-in.
    mDatasourceTypeList = std::make_unique<TTenantDatasourceTypeList>(
        *mDatasourcePool, [this] { return mSession->SignInResult().IntegrationOne; });

    mZOLTApi = std::make_unique<TZOLTApi>();
    mZOLTApi->SetBrandValues({Brand().Product, Brand().SigninMethod, Brand().PasswordEncryption});
    mZOLTApi->SetOnAuthMe([this](QObject*) {
        TPipeClient::ClearPipeClientProcessServicePaths();
        if (mPipeClientServer)
            mPipeClientServer->ClearProcessServicePaths();
        SendToZOLT(TZOLTApi::GetPipeExtraPassMessage(CurrentUserSidText(), Brand().Product), false);
    });
    mZOLTApi->SetOnSendSigninData([this](QObject*) {
        // Only the verified credentials of a signed-in user go to the service, never what happens to be
        // typed in the sign-in window.
        if (IsSignedIn())
            SendToZOLT(mZOLTApi->SignInMessage(mSignInUsername, mSignInPassword), true);
    });
    mZOLTApi->SetOnIntegrationStateChanged(
        [this](QObject*, const QString& aGuid) { ZOLTApiIntegrationStateChanged(aGuid); });
    mZOLTApi->SetOnShowLogs([this](QObject*) { ShowLogForm(); });
    mZOLTApi->SetOnStateChanged([this](QObject*) {
        if (mConfigurationForm)
            mConfigurationForm->ZOLTStateChanged();
    });
    mZOLTApi->SetOnSetLocalDatasourceSettings([this](QObject*, const QString& aCommaText) {
        std::vector<std::pair<QString, QString>> settings;
        for (const QString& line : CommaTextToStringList(aCommaText)) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                settings.emplace_back(line.left(eq), line.mid(eq + 1));
        }
        mSession->SetLocalDatasourceSettings(std::move(settings));
        if (mConfigurationForm)
            mConfigurationForm->RepaintReplicators();
    });

    // Answers of the local service to the wizard's requests; the wizard hands each to the page that asked.
    mZOLTApi->SetOnGetDataResponse(
        [this](QObject*, const QString& aRequestId, const QString& aFailReason, const TJsonValue* aResult) {
            LocalRequestAnswered(aRequestId);
            if (mWizardForm)
                mWizardForm->DatasourceRequestDataResponse(aRequestId, aFailReason, aResult);
        });
    mZOLTApi->SetOnGetInfoResponse(
        [this](QObject*, const QString& aRequestId, const QString& aFailReason, const TJsonValue* aResult) {
            LocalRequestAnswered(aRequestId);
            if (mWizardForm)
                mWizardForm->DatasourceRequestInfoResponse(aRequestId, aFailReason, aResult);
        });

    // The sibling programs' outside world, read by the window too: it asks about the client program
    // while it is being built.
    mShell = MakePart(mEnvironment.mCreateShell, "process launcher");
    mInstalledPrograms = MakePart(mEnvironment.mCreateInstalledPrograms, "package database");
    mExporterInstance = MakePart(mEnvironment.mCreateExporterInstance, "exporter instance");
    mAutostart = MakePart(mEnvironment.mCreateAutostart, "autostart entries");
    mInstalledProgramVersion = mInstalledPrograms->Version(mSettings.mToolPackage);

    mServiceControl = MakePart(mEnvironment.mCreateServiceControl, "service control");
    mServiceControl->SetOnStateChanged([this] {
        if (mConfigurationForm)
            mConfigurationForm->ZOLTStateChanged();
    });
    mIntegrationDialogs = MakePart(mEnvironment.mCreateIntegrationDialogs, "integration dialogs", *this);
    mWindowModel = std::make_unique<TWindowModel>(*this, *mSession);
    const IConfigurationModel& windowModel = *mWindowModel;
    mConfigurationForm = MakePart(mEnvironment.mCreateConfigurationView, "configuration window", windowModel,
                                  *mWindowModel, *mServiceControl);
    mConfigurationForm->Hide();
    mConfigurationForm->Initialize();

    mLoginForm = std::make_unique<TVoxidraConfiguration2014LoginForm>();
    mLoginForm->SetOnCheckForUpdates([this](QObject*) { LoginFormCheckForUpdates(); });
    mLoginForm->SetOnClearSignInData([this](QObject*) { LoginFormClearSignInData(); });
    mLoginForm->SetOnSignIn([this](QObject*) { LoginFormSignIn(); });
    mLoginForm->SetOnTranslate([this](QObject*, const QString& aText) { return TranslateText(aText); });

    mScreenpopExecuter = MakePart(mEnvironment.mCreateScreenpopExecuter, "screen-pop executer");
    mScreenpopExecuter->SetMacroFilesHost(mSettings.mMacroFilesHost);
    mScreenpopExecuter->SetOnLog(
        [this](const QString& aLine) { QueueLog(eVoxidra2014CommunicationLogTypeTizzo, aLine); });
    mScreenpopExecuter->SetOnGetLanguageId([this] { return mTranslator->LanguageId(); });

    mScriptManager = MakePart(mEnvironment.mCreateScriptCatalogue, "script catalogue");

    mSplashForm = std::make_unique<TVoxidraConfiguration2014SplashForm>();
    mSplashForm->hide();

    mWizardForm =
        MakePart(mEnvironment.mCreateWizard, "recognition wizard", *mDatasourceTypeList, *mScriptManager);
    WireWizardForm(*mWizardForm);

    mSecondTimer = std::make_unique<QTimer>();
    mSecondTimer->setInterval(1000);
    connect(mSecondTimer.get(), &QTimer::timeout, this, [this] { SecondTimerTimer(); });
    if (mEnvironment.mStartTimer)
        mSecondTimer->start();

    const QString toolSocket = mSettings.mToolSocketPath.isEmpty()
                                   ? DefaultPipePath(Brand().Product, QString::fromLatin1(kTizzoPipeName))
                                   : mSettings.mToolSocketPath;
    TPipeServerLimits pipeLimits;
    if (mEnvironment.mPipeMessageSizeLimit > 0)
        pipeLimits.MessageSizeLimit = mEnvironment.mPipeMessageSizeLimit;
    mPipeClientServer = std::make_unique<TPipeClientServer>(toolSocket, mEnvironment.mPipePartnerPolicy,
                                                            QStringConverter::Utf16LE, pipeLimits);

    // The call fields a script test uses until the user saves values of their own.
    const QString now = mEnvironment.mNowLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    mTestScriptCallFields = {{QStringLiteral("Caller number"), QStringLiteral("0123456789")},
                             {QStringLiteral("Caller name"), QStringLiteral("Jan Jansen")},
                             {QStringLiteral("Device number"), QStringLiteral("100")},
                             {QStringLiteral("Device name"), QStringLiteral("Device 100")},
                             {QStringLiteral("Ddi number"), QStringLiteral("200")},
                             {QStringLiteral("Ddi name"), QStringLiteral("Support")},
                             {QStringLiteral("Start time"), now},
                             {QStringLiteral("Application name"), QString()}};
    LoadTestScriptValues();
}

TVoxidraConfiguration2014::~TVoxidraConfiguration2014() {
    // Producers stop before the consumers they feed.
    mPipeHandlersAssigned = false;
    mPipeClientServer.reset();
    mSecondTimer.reset();
    mHttpsWithCertCheckAsyncCloudZOLT.reset();
    mSession->Cloud().StopListClient();
    // Readers go before what they read: the wizard and the windows (the configuration window through
    // its model) before the type list, the pool, the catalogue, the local service's codec and the
    // service control.
    mWizardForm.reset();
    mConfigurationForm.reset();
    mWindowModel.reset();
    mIntegrationDialogs.reset();
    mSplashForm.reset();
    mPartnerSignInWindow.reset();
    mLoginForm.reset();
    mLogForm.reset();
    mScriptManager.reset();
    mScreenpopExecuter.reset();
    mDatasourceTypeList.reset();
    mDatasourcePool.reset();
    mZOLTApi.reset();
    mServiceControl.reset();
    // Every part above may translate a text while it goes.
    mTranslator.reset();
    mSession.reset();
}

void TVoxidraConfiguration2014::ShowError(const QString& aText) const {
    if (mEnvironment.mShowError)
        mEnvironment.mShowError(aText);
    else {
        // The text holds the server's answer: never rendered as rich text.
        QMessageBox box(QMessageBox::Warning, Brand().Application, aText, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        KeepMessageBoxTitleWhole(box);
        box.exec();
    }
}

void TVoxidraConfiguration2014::Sleep(int aMilliseconds) const {
    if (mEnvironment.mSleep)
        mEnvironment.mSleep(aMilliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(aMilliseconds));
}

QString TVoxidraConfiguration2014::ComputerName() const {
    return GetComputerNameOrDefault(QString());
}

QString TVoxidraConfiguration2014::TranslateText(const QString& aText) const {
    return mTranslator->Translate(aText);
}

// ---------------------------------------------------------------------------------------------------
// Start, stop and activation

void TVoxidraConfiguration2014::Start(const QStringList& aArguments) {
    if (const auto languageId = mSignInStore.LoadLanguageId())
        mTranslator->SetLanguageId(*languageId);
    mLoginForm->LanguageChanged();
    ReloadScriptsAndLanguage();

    const QString username =
        GetCommandLineValue(aArguments, QStringLiteral("username"), QString(), false, true);
    const QString password =
        GetCommandLineValue(aArguments, QStringLiteral("password"), QString(), false, true);
    if (!username.isEmpty() && !password.isEmpty()) {
        mLoginForm->SetRememberMe(true);
        mLoginForm->SetUsername(username);
        mLoginForm->SetPassword(password);
    } else {
        LoadStoredSignInData();
    }

    if (mLoginForm->RememberMe() && !mLoginForm->Username().isEmpty() && !mLoginForm->Password().isEmpty()) {
        // Checked while the splash is put on the screen; the first request waits for the rest.
        StartHttpsDllCheck();
        SignIn();
    } else {
        mLoginForm->ShowEx();
        // On the screen before the configuration window is made below.
        PaintShownWindowNow(mLoginForm.get());
        // The HTTPS library is checked while the user types, not while the window is built; the sign-in
        // request waits for the check if it is not done yet.
        StartHttpsDllCheck();
    }

    if (mPipeClientServer) {
        mPipeClientServer->SetOnException([](QObject*, const QString&) {});
        mPipeClientServer->SetOnLog([](QObject*, const QString&) {});
        mPipeClientServer->SetOnReceivedData([this](QObject*, const QString& aMessage) {
            if (mPipeHandlersAssigned)
                PipeClientServerReceivedData(aMessage);
        });
        mPipeClientServer->SetOnMessageTooLarge([this](QObject*) {
            if (mPipeHandlersAssigned)
                LocalMessageTooLarge();
        });
        // The same rule as for writing (in the program: this user, and a running image signed by the
        // service's maker), checked for every message when its writer connects, on the socket's server
        // thread: the policy is safe to ask from there.
        mPipeClientServer->SetOnVerifyPipeServerPartner([this](QObject*, quintptr aProcessId) {
            return mPipeHandlersAssigned && aProcessId != 0 &&
                   mEnvironment.mPipePartnerPolicy->CheckProcess(static_cast<qint64>(aProcessId)).isEmpty();
        });
    }
    mPipeHandlersAssigned = true;

    // Made while the user reads the sign-in window: it is ready when the sign-in shows it, as is the
    // splash the sign-in shows first.
    ConfigurationWindow();
    PrepareHiddenWindow(mSplashForm.get());
    mPartnerSignInWindow = MakePart(mEnvironment.mCreatePartnerSignInWindow, "partner sign-in window");
}

void TVoxidraConfiguration2014::Stop() {
    mSession->Cloud().FlushLogQueue(true);
    mPipeHandlersAssigned = false;
    if (mPipeClientServer) {
        mPipeClientServer->SetOnException({});
        mPipeClientServer->SetOnLog({});
        mPipeClientServer->SetOnReceivedData({});
        mPipeClientServer->SetOnMessageTooLarge({});
        mPipeClientServer->SetOnVerifyPipeServerPartner({});
    }
}

void TVoxidraConfiguration2014::ActivateApplication() {
    // Nobody signed in: the configuration window would offer a session that does not exist.
    if (!IsSignedIn() || mLoginForm->isVisible()) {
        if (!mLoginForm->isVisible())
            mLoginForm->ShowEx();
        mLoginForm->raise();
        mLoginForm->activateWindow();
    } else if (mConfigurationForm) {
        mConfigurationForm->BringToFront();
    }
}

// ---------------------------------------------------------------------------------------------------
// Sign-in, session and sign-out

QString TVoxidraConfiguration2014::ComputerDescription() const {
    struct utsname system {};
    QString major = QStringLiteral("0");
    if (::uname(&system) == 0)
        major = QString::fromLatin1(system.release).section(QLatin1Char('.'), 0, 0);
    return ComputerName() + QStringLiteral(" (Linux ") + major + QLatin1Char(')');
}

TVoxidraConfiguration2014::TRequestTokenResult TVoxidraConfiguration2014::RequestToken() {
    TRequestTokenResult result;
    TVoxidra2014CommunicationCommandGetTokenRecord request;
    request.ApplicationType = eVoxidra2014CommunicationApplicationCallerLookupSetup;
    request.ProductName = Brand().Product;
    request.SigninMethod = Brand().SigninMethod;
    request.ComputerDescription = ComputerDescription();
    request.SessionCookie = mSignInStore.LoadSessionCookie();

    const THttpsWithCertCheckResponse answer = THttpsWithCertCheck::PostBasicAuth(
        mSettings.mSignInApiBase + QStringLiteral("token"), CommandGetTokenToJsonText(request),
        mSignInUsername, mSignInPassword, kJson, kTokenTimeout);
    // A guest network's page, or anything else that answers in the service's place with status 200,
    // and a redirect the library rightly did not follow with the credentials (an intercepting company
    // proxy, a portal on another host): the user is told that no answer of the service came, as the
    // list's route tells it.
    const auto notFromTheService = [this] {
        return TranslateText(QStringLiteral("Unable to sign in")) + QStringLiteral(". ") +
               TranslateText(NotFromTheServiceInWords());
    };
    const bool redirected = answer.ResponseCode >= 300 && answer.ResponseCode <= 399;
    QString failure;
    if (answer.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess) {
        result.mResponse = answer.ResponseBody;
    } else if (answer.ResponseStatus == eHttpsWithCertCheckResponseStatusProtocolError && !redirected) {
        // A refusal that says why counts as an answer.
        TVoxidra2014CommunicationEventGetTokenResultRecord refusal;
        EventGetTokenResultFromJsonText(answer.ResponseBody, refusal);
        if (!refusal.Exception.isEmpty())
            result.mResponse = answer.ResponseBody;
        else
            failure = answer.ResponseBody;
    } else {
        failure = answer.ResponseBody.isEmpty() ? HttpsWithCertCheckResponseStatusName(answer.ResponseStatus)
                                                : answer.ResponseBody;
    }
    if (result.mResponse.isEmpty()) {
        if (failure.isEmpty())
            failure = HttpsWithCertCheckResponseStatusName(answer.ResponseStatus);
        QueueLog(eVoxidra2014CommunicationLogTypeOskel, QStringLiteral("gettoken error: ") + failure);
        if (answer.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess || redirected) {
            // An empty answer with status 200 is no failure of the call, whose words would be "OK", nor
            // is a redirect, whose words ("Moved Temporarily") say nothing of the service.
            result.mError = notFromTheService();
            return result;
        }
        result.mError = failure;
        result.mFailure = CallFailureOf(answer);
        return result;
    }

    QueueLog(eVoxidra2014CommunicationLogTypeOskel,
             QStringLiteral("gettoken response: ") +
                 TCloudSession::LoggableText(
                     result.mResponse, {QStringLiteral("SecurityToken"), QStringLiteral("SessionCookie")}));
    TVoxidra2014CommunicationEventGetTokenResultRecord token;
    EventGetTokenResultFromJsonText(result.mResponse, token);
    const std::optional<TJsonValue> body = ParseJson(result.mResponse);
    if (!token.Exception.isEmpty())
        result.mError = TranslateText(token.Exception);
    else if (!body || !body->isObject())
        result.mError = notFromTheService();
    else if (token.SecurityToken.isEmpty())
        result.mError = TranslateText(QStringLiteral("Unable to sign in"));
    return result;
}

void TVoxidraConfiguration2014::ShowSplash(const QString& aHeader, const QString& aSubHeader) {
    // Shown first: the state is then painted on the screen before the next blocking step.
    mSplashForm->show();
    mSplashForm->raise();
    mSplashForm->ShowState(TranslateText(aHeader), TranslateText(aSubHeader));
}

void TVoxidraConfiguration2014::HideSplash() {
    mSplashForm->hide();
}

void TVoxidraConfiguration2014::ShowSignInState(const QString& aText, const QColor& aColor) {
    mLoginForm->ShowState(aText, aColor);
}

bool TVoxidraConfiguration2014::SignIn() {
    mSession->Cloud().ClearLogQueue();
    ShowSignInState(TranslateText(QStringLiteral("Contacting the verification server")), kGold);
    mLoginForm->hide();
    ShowSplash(QStringLiteral("Signing in"), QStringLiteral("Verifying credentials"));
    struct THideSplash {
        TVoxidraConfiguration2014* mOwner;
        ~THideSplash() { mOwner->HideSplash(); }
    } hideSplash{this};

    mSignInUsername = mLoginForm->Username();
    mSignInPassword = mLoginForm->Password();

    const TRequestTokenResult token = RequestToken();
    if (!token.mError.isEmpty()) {
        if (mConfigurationForm)
            mConfigurationForm->Hide();
        // The splash goes before the window comes back, so nothing covers the answer.
        HideSplash();
        mLoginForm->ShowEx();
        // A state's name or a proxy's page tells the user nothing: a failed call says why in words. The
        // service's words (a refusal, a body of words) are shown as any text from outside is: they
        // may be of any length and hold line breaks, NULs or characters that turn the line around.
        QString shown =
            OutsideTextInWords(token.mFailure ? CallFailureInWords(*token.mFailure) : token.mError);
        if (shown.isEmpty())
            shown = QStringLiteral("Unable to sign in");
        ShowSignInState(TranslateText(shown), kGold);
        mLoginForm->raise();
        mLoginForm->activateWindow();
        return false;
    }
    TVoxidra2014CommunicationEventGetTokenResultRecord result;
    EventGetTokenResultFromJsonText(token.mResponse, result);
    mSession->SignedIn(result);
    mSignInStore.SaveSessionCookie(mSession->SignInResult().SessionCookie);
    mSession->Cloud().FlushLogQueue(false);
    ShowSignInState(TranslateText(QStringLiteral("Enter your $BrandProductHeader credentials")), kWhite);

    ShowSplash(QStringLiteral("Signing in"), QStringLiteral("Retrieving recognition data"));
    RequestReplicatorList();

    ShowSplash(QStringLiteral("Initializing"), QStringLiteral("Reading scripts"));
    ReadScriptCatalogue();

    if (mConfigurationForm) {
        mConfigurationForm->ZOLTStartGracePeriod();
        mConfigurationForm->StateSignedIn();
    }

    CreatePipeExtraPass();
    if (mPipeClientServer)
        mPipeClientServer->ClearProcessServicePaths();
    TPipeClient::ClearPipeClientProcessServicePaths();
    SendToZOLT(TZOLTApi::GetPipeExtraPassMessage(CurrentUserSidText(), Brand().Product), false);
    return true;
}

void TVoxidraConfiguration2014::RefreshToken() {
    const TRequestTokenResult token = RequestToken();
    if (!token.mError.isEmpty())
        return;
    TVoxidra2014CommunicationEventGetTokenResultRecord result;
    EventGetTokenResultFromJsonText(token.mResponse, result);
    mSession->Refreshed(result);
}

void TVoxidraConfiguration2014::SignOut() {
    mSession->Cloud().FlushLogQueue(false);
    mLoginForm->SetPassword(QString());
    mSignInUsername.clear();
    mSignInPassword.clear();
    mSession->SignedOut();
    SaveStoredSignInData();
    if (mConfigurationForm)
        mConfigurationForm->StateSignedOut();
    ShowSignInState(TranslateText(QStringLiteral("Enter your $BrandProductHeader credentials")), kWhite);
    mLoginForm->ShowEx();
    mLoginForm->raise();
}

void TVoxidraConfiguration2014::SignOutRequested() {
    SendToZOLT(TZOLTApi::SignOutMessage(), true);
    SignOut();
}

void TVoxidraConfiguration2014::LoadStoredSignInData() {
    std::optional<TStoredSignInData> data = mSignInStore.TakeLegacySignInData();
    if (!data)
        data = mSignInStore.LoadStoredSignInData();
    const TStoredSignInData values = data.value_or(TStoredSignInData{});
    mLoginForm->SetRememberMe(values.mRememberMe);
    mLoginForm->SetUsername(values.mUsername);
    mLoginForm->SetPassword(values.mPassword);
}

void TVoxidraConfiguration2014::SaveStoredSignInData() {
    mSignInStore.SaveStoredSignInData(
        {mLoginForm->RememberMe(), mLoginForm->Username(), mLoginForm->Password()});
}

void TVoxidraConfiguration2014::ClearStoredSignInData() {
    if (!mSignInStore.ClearStoredSignInData())
        return;
    mLoginForm->SetUsername(QString());
    mLoginForm->SetPassword(QString());
}

void TVoxidraConfiguration2014::LoginFormSignIn() {
    if (SignIn())
        SaveStoredSignInData();
}

void TVoxidraConfiguration2014::LoginFormClearSignInData() {
    ClearStoredSignInData();
}

void TVoxidraConfiguration2014::ConfigurationFormSetCurrentLanguageId(uint16_t aLanguageId) {
    if (aLanguageId == mTranslator->LanguageId())
        return;
    mTranslator->SetLanguageId(aLanguageId);
    mSignInStore.SaveLanguageId(aLanguageId);
    // The sign-in window comes back at the next sign-out; it speaks the new language by then.
    mLoginForm->LanguageChanged();
    ReloadScriptsAndLanguage();
}

void TVoxidraConfiguration2014::ReadScriptCatalogue() {
    const QString folder =
        mEnvironment.mScriptsFolder.isEmpty() ? DefaultScriptsFolder() : mEnvironment.mScriptsFolder;
    mScriptManager->ReadScripts(folder, mTranslator->LanguageId());
}

void TVoxidraConfiguration2014::ReloadScriptsAndLanguage() {
    if (IsSignedIn())
        ReadScriptCatalogue();
    if (mConfigurationForm)
        mConfigurationForm->LanguageChanged();
    mWizardForm->LanguageChanged();
}

// ---------------------------------------------------------------------------------------------------
// The one-second timer

void TVoxidraConfiguration2014::SecondTimerTimer() {
    if (mInTick)
        return;
    mInTick = true;
    const bool timerWasRunning = mSecondTimer->isActive();
    mSecondTimer->stop();
    mSecondCounter = (mSecondCounter + 1) % 86400;

    if (mServiceControl)
        mServiceControl->Refresh();
    if (mConfigurationForm)
        mConfigurationForm->SecondTick();
    mWizardForm->SecondTick();
    CountDownLocalRequests();

    if (mSecondCounter % 20 == 0 &&
        TokenCheckBeforeRefresh(mSession->SignInResult().SecurityTokenExpirationTime,
                                mEnvironment.mNowUtc()) == TTokenCheck::eRefresh) {
        RefreshToken();
        switch (TokenCheckAfterRefresh(mSession->SignInResult().SecurityTokenExpirationTime,
                                       mEnvironment.mNowUtc())) {
        case TTokenCheck::eSignOut:
            SignOut();
            // Nobody asked to sign out: the window that comes back says why.
            ShowSignInState(TranslateText(QStringLiteral("Your session has expired, please sign in again")),
                            kGold);
            break;
        case TTokenCheck::eReload:
            ReloadScriptsAndLanguage();
            break;
        default:
            break;
        }
    }

    const auto fires = CountdownStep;
    if (fires(mSecondsUntilCheckScheduler))
        CheckScheduler(mSecondsUntilCheckSchedulerIntegrationGuid);
    if (mSession->ListCountdownFires())
        mSession->Cloud().RequestIntegrationListAsync();
    if (mSecondCounter % 10 == 0)
        mSession->Cloud().FlushLogQueue(false);
    if (mSession->ProgressCountdownFires())
        RequestReplicatorProgress();
    if (mSecondCounter % 30 == 0 && mConfigurationForm)
        mConfigurationForm->RepaintOpenClient();

    if (timerWasRunning || mEnvironment.mStartTimer)
        mSecondTimer->start();
    mInTick = false;
}

// ---------------------------------------------------------------------------------------------------
// Cloud web API and the cloud log

void TVoxidraConfiguration2014::QueueLog(TVoxidra2014CommunicationLogTypeEnum aType,
                                         const QString& aMessage) {
    mSession->Cloud().QueueLog(aType, aMessage);
}

const TVoxidra2014CommunicationCommandLogRecordArray& TVoxidraConfiguration2014::CorventQueue() const {
    return mSession->Cloud().LogQueue();
}

void TVoxidraConfiguration2014::RequestReplicatorList() {
    if (const auto list = mSession->ReadList())
        mSession->ApplyReplicatorList(*list, TSession::TListCause::eRead);
}

void TVoxidraConfiguration2014::ConfigurationFormLumedraReset() {
    // "Connect" says what it tries while the call blocks, and what failed when it did; the list the
    // window shows stays as it was.
    mSession->Connect();
}

TVoxidra2014CommunicationEventReplicatorInfoRecord
TVoxidraConfiguration2014::GetReplicatorInfoRecord(const QString& aReplicatorId) const {
    return mSession->GetReplicatorInfoRecord(aReplicatorId);
}

void TVoxidraConfiguration2014::ListApplied(const TSession::TListApplied& aApplied) {
    QStringList listedIds;
    for (const auto& record : mSession->ReplicatorList())
        listedIds << record.ReplicatorId;
    mZOLTApi->ForgetIntegrationsOtherThan(listedIds);
    // A list that came on its own clears the finished progress; the answer of a change leaves it, so
    // that the change's own progress is seen.
    if (aApplied.mCause != TSession::TListCause::eChange)
        mZOLTApi->ClearCompletedMessages();
    if (mConfigurationForm) {
        if (aApplied.mChanged)
            mConfigurationForm->RepaintReplicators();
        // The window follows the list once: what the change under way selects, else what it shows.
        if (mSelectionAfterList)
            std::exchange(mSelectionAfterList, {})(aApplied);
        else if (!aApplied.mChanged)
            mConfigurationForm->SelectReplicator(mConfigurationForm->SelectedReplicatorId(),
                                                 mConfigurationForm->SelectedScriptIndex());
    }
    // The exporter follows a list that was read; the periodic list and a change's answer leave it.
    if (aApplied.mCause == TSession::TListCause::eRead)
        UpdateDossiflowState();
}

void TVoxidraConfiguration2014::StoreLocalDatasourceSettings(
    const QString& aReplicatorId, const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    const QString json = aSettings.empty() ? QString() : IdentifierValueArrayToJsonText(aSettings);
    mSession->SetLocalDatasourceSettings(aReplicatorId, json);
    SendToZOLT(TZOLTApi::SetDatasourceSettingsLocalMessage(aReplicatorId, json), true);
}

bool TVoxidraConfiguration2014::CreateIntegration(
    const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand) {
    const bool cloudOnly = mDatasourcePool->GetDatasourceTypeCloudOnly(aCommand.DatasourceType);
    const bool cloudSync = cloudOnly || (IsCloudMethodAllowed(aCommand.DatasourceType) && aCommand.CloudSync);
    // The window follows the list that shows the new integration: the one stored, or the unlinked
    // scripts on the script just added.
    if (mConfigurationForm)
        mSelectionAfterList = [this](const TSession::TListApplied& aApplied) {
            if (aApplied.mNewId == kDefaultScriptsId)
                mConfigurationForm->SelectReplicator(
                    kDefaultScriptsId,
                    static_cast<int>(GetReplicatorInfoRecord(kDefaultScriptsId).Scripts.size()) - 1);
            else if (!aApplied.mNewId.isEmpty())
                mConfigurationForm->SelectReplicator(aApplied.mNewId, -1);
            else if (!aApplied.mChanged)
                mConfigurationForm->SelectReplicator(mConfigurationForm->SelectedReplicatorId(),
                                                     mConfigurationForm->SelectedScriptIndex());
        };
    const TSession::TChangeResult result =
        mSession->CreateIntegration(aCommand, cloudSync, cloudOnly, mCreateSource);
    mSelectionAfterList = {};
    if (result.mSaved || !result.mId.isEmpty())
        CreatedIntegration(result.mId, aCommand);
    if (result.mSaved)
        return true;
    // The wizard stays open with what the user entered; the error says why.
    if (result.mChangeFailed)
        ShowChangeFailed(result);
    else if (result.mOutcomeUnknown)
        // Told it as a refusal, the user cancelled and made it again: it may be in the cloud already.
        ShowError(MayHaveBeenText(result, TChange::eCreate));
    else
        ShowError(SaveFailedText(result.mError));
    return false;
}

void TVoxidraConfiguration2014::CreatedIntegration(
    const QString& aNewId, const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand) {
    UpdateDossiflowState();
    if (aNewId.isEmpty())
        return;
    if (aNewId == kDefaultScriptsId)
        return;
    if (mSession->StoreDatasourceSettingsLocal())
        StoreLocalDatasourceSettings(aNewId, aCommand.DatasourceSettings);
    Sleep(250);
    SimulatePendingProgress(aNewId);
}

bool TVoxidraConfiguration2014::UpdateReplicator(
    const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand, bool aQuiet) {
    // Nothing changed, nothing is sent: OK on an unchanged template rewrote it.
    if (aCommand.UpdateType == eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification &&
        mSession->IsListed(aCommand.ReplicatorId) &&
        NotificationTemplatesEqual(GetReplicatorInfoRecord(aCommand.ReplicatorId).NotificationTemplate,
                                   aCommand.NotificationTemplate))
        return true;
    const auto oldCount = GetReplicatorInfoRecord(aCommand.ReplicatorId).Scripts.size();
    // The PUT's own selection of the whole integration drops the script index; the page the user
    // acted on is restored from here.
    const int selectedScript = mConfigurationForm ? mConfigurationForm->SelectedScriptIndex() : -1;
    // The real settings of a whole update go to the local service; the cloud gets the placeholder.
    if (mSession->StoreDatasourceSettingsLocal() &&
        aCommand.UpdateType == eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll)
        StoreLocalDatasourceSettings(aCommand.ReplicatorId, aCommand.DatasourceSettings);
    // The unlinked scripts show the script added, none when one went, else the one acted on.
    std::function<void()> selectScripts;
    if (aCommand.ReplicatorId == kDefaultScriptsId)
        selectScripts = [this, oldCount, selectedScript] {
            const auto newCount = GetReplicatorInfoRecord(kDefaultScriptsId).Scripts.size();
            if (newCount > oldCount)
                mConfigurationForm->SelectReplicator(kDefaultScriptsId, static_cast<int>(newCount) - 1);
            else if (newCount < oldCount)
                mConfigurationForm->SelectReplicator(QString(), -1);
            else
                mConfigurationForm->SelectReplicator(kDefaultScriptsId, selectedScript);
        };
    if (const auto result = PutIntegration(TSession::UpdateOf(aCommand), std::move(selectScripts));
        !result.mSaved) {
        ShowChangeFailed(result);
        return false;
    }
    if (mConfigurationForm && aCommand.ReplicatorId != kDefaultScriptsId && !aQuiet) {
        Sleep(250);
        SimulatePendingProgress(mConfigurationForm->SelectedReplicatorId());
    }
    return true;
}

TSession::TChangeResult TVoxidraConfiguration2014::PutIntegration(
    const TVoxidra2014CommunicationCommandIntegrationUpdateRecord& aUpdate, std::function<void()> aSelect) {
    // The cloud answers a change with its list; the window follows that list to the integration changed.
    // A change whose answer was lost is found made in the list read afterwards, which it follows too.
    if (mConfigurationForm) {
        const QString id = aUpdate.IntegrationSettings.IntegrationGuid;
        mSelectionAfterList = [this, id, select = std::move(aSelect)](const TSession::TListApplied&) {
            if (select)
                select();
            else
                mConfigurationForm->SelectReplicator(id, -1);
        };
    }
    const TSession::TChangeResult result = mSession->ChangeIntegration(aUpdate);
    // A change the cloud did not take, and none that was read again, applied no list: nothing was
    // selected for it.
    mSelectionAfterList = {};
    return result;
}

void TVoxidraConfiguration2014::DeleteIntegration(const QString& aReplicatorId) {
    // A delete that failed reads the list again; the window keeps what it shows, unless the list no
    // longer holds it.
    if (mConfigurationForm)
        mSelectionAfterList = [this, selected = mConfigurationForm->SelectedReplicatorId(),
                               script =
                                   mConfigurationForm->SelectedScriptIndex()](const TSession::TListApplied&) {
            if (GetReplicatorInfoRecord(selected).ReplicatorId.isEmpty())
                mConfigurationForm->SelectReplicator(QString(), -1);
            else
                mConfigurationForm->SelectReplicator(selected, script);
        };
    const TSession::TChangeResult result = mSession->DeleteIntegration(aReplicatorId);
    mSelectionAfterList = {};
    if (!result.mSaved) {
        // A failed delete said nothing: the user was left to guess whether the integration was gone.
        ShowChangeFailed(result, TChange::eDelete);
        return;
    }
    UpdateDossiflowState();
    if (mConfigurationForm)
        mConfigurationForm->SelectReplicator(QString(), -1);
    if (mSession->StoreDatasourceSettingsLocal())
        StoreLocalDatasourceSettings(aReplicatorId, {});
    CheckScheduler(aReplicatorId);
}

void TVoxidraConfiguration2014::EnableIntegration(const QString& aReplicatorId, bool aEnabled) {
    TVoxidra2014CommunicationCommandIntegrationUpdateRecord update;
    update.IntegrationSettings.IntegrationGuid = aReplicatorId;
    update.IntegrationSettings.Enabled = aEnabled;
    update.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateEnabled;
    if (const auto result = PutIntegration(update); !result.mSaved) {
        ShowChangeFailed(result);
        return;
    }
    if (aEnabled)
        CheckScheduler(aReplicatorId);
}

QString TVoxidraConfiguration2014::SaveFailedText(const TCallFailure& aFailure, TChange aChange) const {
    // The reason in words: the cloud's JSON body and the transport's state names are for the log.
    const QString text = aChange == TChange::eDelete
                             ? TranslateText(QStringLiteral("Unable to delete the recognition"))
                             : TranslateText(QStringLiteral("Unable to save the recognition"));
    const QString reason = CallFailureInWords(aFailure);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + TranslateText(reason);
}

QString TVoxidraConfiguration2014::MayHaveBeenText(const TSession::TChangeResult& aResult,
                                                   TChange aChange) const {
    const QString text = aChange == TChange::eDelete
                             ? TranslateText(QStringLiteral("The recognition may have been deleted"))
                             : TranslateText(QStringLiteral("The recognition may have been saved"));
    QString why = aResult.mListRead
                      ? QStringLiteral("The server did not answer in time and the list does not show it yet")
                      : QStringLiteral("Its answer was lost and the list could not be read");
    // A create is looked for before it goes out again; a change sent again only asks for the same.
    if (aChange == TChange::eCreate)
        why += QStringLiteral("; before it is saved again, the list is checked for it");
    return text + QLatin1Char('\n') + TranslateText(why);
}

void TVoxidraConfiguration2014::ShowChangeFailed(const TSession::TChangeResult& aResult, TChange aChange) {
    // Said as a failed whole update says it, or as one that may have been made.
    ShowError(aResult.mOutcomeUnknown ? MayHaveBeenText(aResult, aChange)
                                      : SaveFailedText(aResult.mError, aChange));
    // The session read the list again, so that the window shows what the cloud holds, and the window
    // followed it as the change under way selects; when none came it shows what it had.
    if (!mConfigurationForm || aResult.mListReadAgain)
        return;
    const QString selected = mConfigurationForm->SelectedReplicatorId();
    const int script = mConfigurationForm->SelectedScriptIndex();
    if (GetReplicatorInfoRecord(selected).ReplicatorId.isEmpty())
        mConfigurationForm->SelectReplicator(QString(), -1);
    else
        mConfigurationForm->SelectReplicator(selected, script);
}

void TVoxidraConfiguration2014::SynchronizeIntegration(const QString& aReplicatorId) {
    TVoxidra2014CommunicationCommandIntegrationUpdateRecord update;
    update.IntegrationSettings.IntegrationGuid = aReplicatorId;
    update.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronize;
    if (const auto result = PutIntegration(update); !result.mSaved) {
        if (mConfigurationForm) {
            mConfigurationForm->SelectReplicator(aReplicatorId, -1);
            // Why, in words, as every failed call says it; the whole answer is in the log.
            QString why = CallFailureInWords(result.mError);
            if (why.isEmpty())
                why = QStringLiteral("An error occurred while executing this request");
            mConfigurationForm->ReplicatorSynchronizationMessage(aReplicatorId, TranslateText(why));
        }
        return;
    }
    mZOLTApi->SimulatedProgressEvent(aReplicatorId, QStringLiteral("Pending"), QString(), QString(), -1,
                                     -1.0);
    mSecondsUntilCheckScheduler = 1;
    mSecondsUntilCheckSchedulerIntegrationGuid = aReplicatorId;
    mSession->SetSecondsUntilRequestReplicatorList(2);
}

void TVoxidraConfiguration2014::EnableScript(const QString& aReplicatorId, int aScriptIndex, bool aEnabled) {
    if (!mSession->IsListed(aReplicatorId))
        return;
    const TVoxidra2014CommunicationEventReplicatorInfoRecord listed = GetReplicatorInfoRecord(aReplicatorId);
    if (aScriptIndex < 0 || aScriptIndex >= static_cast<int>(listed.Scripts.size()) ||
        listed.Scripts[static_cast<size_t>(aScriptIndex)].Enabled == aEnabled)
        return;
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    command.ReplicatorId = aReplicatorId;
    command.Scripts = listed.Scripts;
    command.Scripts[static_cast<size_t>(aScriptIndex)].Enabled = aEnabled;
    command.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts;
    UpdateReplicator(command, true);
}

void TVoxidraConfiguration2014::ConfigurationFormSetReplicatorInfoRecord(
    const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) {
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    command.ReplicatorId = aRecord.ReplicatorId;
    command.ApplicationName = aRecord.ApplicationName;
    command.Enabled = aRecord.Enabled;
    command.AutoUpdateFlags = aRecord.AutoUpdateFlags;
    command.NumberSettings = aRecord.NumberSettings;
    command.NotificationTemplate = aRecord.NotificationTemplate;
    command.DatasourceType = aRecord.DatasourceType;
    command.DatasourceFields = aRecord.DatasourceFields;
    command.DatasourceSettings = aRecord.DatasourceSettings;
    command.Scripts = aRecord.Scripts;
    command.WizardSettings = aRecord.WizardSettings;
    command.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll;
    UpdateReplicator(command, false);
}

void TVoxidraConfiguration2014::SimulatePendingProgress(const QString& aReplicatorId) {
    CheckScheduler(aReplicatorId);
    if (!aReplicatorId.isEmpty())
        mZOLTApi->SimulatedProgressEvent(aReplicatorId, QStringLiteral("Pending"), QString(), QString(), -1,
                                         -1.0);
}

void TVoxidraConfiguration2014::CheckScheduler(const QString& aReplicatorId) {
    if (GetReplicatorInfoRecord(aReplicatorId).CloudSync) {
        mSession->Cloud().CheckScheduler(aReplicatorId);
        return;
    }
    SendToZOLT(TZOLTApi::CheckSchedulerMessage(), true);
}

bool TVoxidraConfiguration2014::TriggerScript(
    const TVoxidra2014CommunicationCommandTriggerScriptRecord& aRecord, TCallFailure* aFailure) {
    return mSession->Cloud().TriggerScript(aRecord, aFailure);
}

QString TVoxidraConfiguration2014::AddHashToBrowserScriptUrl(const QString& aWebPage) {
    return mSession->Cloud().AddHashToBrowserScriptUrl(aWebPage);
}

void TVoxidraConfiguration2014::IntegrationListAnswer(const QString& aResponse) {
    mSession->PeriodicListAnswer(aResponse);
}

void TVoxidraConfiguration2014::ProgressAnswer(const QString& aResponse) {
    AddTrafficLog(QStringLiteral("[PURL RX] ") + aResponse);
    if (mZOLTApi->ProcessProgressUrl(aResponse))
        mSession->SetSecondsUntilRequestReplicatorProgress(3);
}

void TVoxidraConfiguration2014::RequestReplicatorProgress() {
    const QString id = mConfigurationForm ? mConfigurationForm->SelectedReplicatorId() : QString();
    // Nothing selected asks for no integration, also when the list holds one without an id.
    const TVoxidra2014CommunicationEventReplicatorInfoRecord record =
        id.isEmpty() ? TVoxidra2014CommunicationEventReplicatorInfoRecord() : GetReplicatorInfoRecord(id);
    TJsonValue inner = TJsonValue::Object();
    inner.add(QStringLiteral("IntegrationGuid"), TJsonValue::String(record.ReplicatorId));
    inner.add(QStringLiteral("TaskStatus"), TJsonValue::String(QStringLiteral("Idle")));
    TJsonValue idle = TJsonValue::Object();
    idle.add(QStringLiteral("Message"), TJsonValue::String(inner.toText()));
    const bool remote = record.CreatorComputerName != ComputerName() || record.CloudSync;
    if (remote && !record.ProgressUrl.isEmpty()) {
        mSession->Cloud().RequestProgress(record.ProgressUrl, idle.toText());
        return;
    }
    if (remote)
        mZOLTApi->ProcessProgressUrl(idle.toText());
    mSession->SetSecondsUntilRequestReplicatorProgress(2);
}

// ---------------------------------------------------------------------------------------------------
// The local synchronisation service

void TVoxidraConfiguration2014::CreatePipeExtraPass() {
    const QUuid guid = QUuid::createUuid();
    if (guid.isNull()) {
        // The splash stays above every window: it goes before any message box is shown.
        HideSplash();
        QMessageBox::warning(nullptr, Brand().Application, QStringLiteral("Unable to create extrapass"));
        return;
    }
    // The service expects the Windows text form: braces and upper-case digits, as UTF-16LE bytes.
    const QString text = guid.toString(QUuid::WithBraces).toUpper();
    mPipeExtraPass = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (auto key = TRegistryKey::Create(mSignInStore.KeyPath()))
        key->WriteString(QStringLiteral("ExtraPass"),
                         ProtectTextWithEntropy(text, CRYPTPROTECT_LOCAL_MACHINE, FixedProtectionEntropy()));
}

QString TVoxidraConfiguration2014::SendToZOLT(const QString& aMessage, bool aEncipher) {
    AddTrafficLog(QStringLiteral("[PIPE TX] ") + aMessage);
    if (!mPipeClientServer)
        return QStringLiteral("Pipe error: no server");
    const QString text =
        aEncipher ? ProtectTextWithEntropy(aMessage, CRYPTPROTECT_LOCAL_MACHINE, mPipeExtraPass) : aMessage;
    const QString servicePipe = mSettings.mServiceSocketPath.isEmpty()
                                    ? DefaultPipePath(Brand().Product, QString::fromLatin1(kZOLTPipeName))
                                    : mSettings.mServiceSocketPath;
    const QString error = mPipeClientServer->PostMessageCheckCertCompany(servicePipe, text);
    if (!error.isEmpty())
        AddTrafficLog(QStringLiteral("[PIPE TX FAILED E=") + error);
    return error;
}

void TVoxidraConfiguration2014::PipeClientServerReceivedData(const QString& aMessage) {
    const QString text = DecipherZOLTMessage(aMessage, mPipeExtraPass);
    AddTrafficLog(QStringLiteral("[PIPE RX] ") + text);
    if (mServiceControl)
        mServiceControl->ServiceHeard();
    if (mConfigurationForm)
        mConfigurationForm->ZOLTMessageReceived();
    if (text.isEmpty()) {
        QueueLog(eVoxidra2014CommunicationLogTypeTizzo,
                 QStringLiteral("Empty decoded pipe message. OriginalMessage=") + aMessage.left(512));
        return;
    }
    const QString error = mZOLTApi->ProcessZOLTMessage(text);
    if (!error.isEmpty())
        QueueLog(eVoxidra2014CommunicationLogTypeTizzo, error);
}

void TVoxidraConfiguration2014::ZOLTApiIntegrationStateChanged(const QString& aIntegrationGuid) {
    if (mConfigurationForm)
        mConfigurationForm->IntegrationStateChanged(aIntegrationGuid);
    const TZOLTIntegrationProgressInfoRecord progress =
        mZOLTApi->GetZOLTIntegrationProgressInfo(aIntegrationGuid);
    if (progress.TaskStatus.isEmpty() || progress.TaskStatus == u"Completed")
        mSession->ScheduleReplicatorListRequest(2);
}

// ---------------------------------------------------------------------------------------------------
// The configuration window's questions and actions

void TVoxidraConfiguration2014::OpenIntegrationDialog(const QString& aReplicatorId,
                                                      TIntegrationDialog aDialog) {
    if (aReplicatorId.isEmpty())
        return;
    if (!mSession->IsListed(aReplicatorId))
        return;
    // A copy: the list may be replaced while the dialog is open.
    const TVoxidra2014CommunicationEventReplicatorInfoRecord record = GetReplicatorInfoRecord(aReplicatorId);
    QWidget* parent = ConfigurationWindow();
    std::optional<TVoxidra2014CommunicationCommandReplicatorInfoRecord> command;
    switch (aDialog) {
    case TIntegrationDialog::Location:
        command = TIntegrationDialogUpdates::RunLocationInfo(*mIntegrationDialogs, parent, record);
        break;
    case TIntegrationDialog::Name:
        command = TIntegrationDialogUpdates::RunReplicatorName(*mIntegrationDialogs, parent, record);
        break;
    case TIntegrationDialog::Synchronization:
        command = TIntegrationDialogUpdates::RunSynchronizationInfo(
            *mIntegrationDialogs, parent, record, IsCloudMethodAllowed(record.DatasourceType));
        break;
    }
    if (command)
        UpdateReplicator(*command, aDialog != TIntegrationDialog::Location);
}

// ---------------------------------------------------------------------------------------------------
// The traffic-log window

void TVoxidraConfiguration2014::AddTrafficLog(const QString& aLine) {
    // The window redacts each line itself, after its keep-alive filter has seen the raw text. Until it is
    // first opened the most recent lines wait for it, so that it shows how the exchange began.
    if (mLogForm) {
        mLogForm->AddLog(aLine);
        return;
    }
    constexpr qsizetype kEarlyLines = 1000;
    if (mLogQueue.size() >= kEarlyLines)
        mLogQueue.removeFirst();
    mLogQueue.append(aLine);
}

void TVoxidraConfiguration2014::ShowLogForm() {
    if (!mLogForm) {
        mLogForm = std::make_unique<TVoxidra2014LogForm>();
        for (const QString& line : std::as_const(mLogQueue))
            mLogForm->AddLog(line);
        mLogQueue.clear();
    }
    mLogForm->show();
    mLogForm->raise();
}
