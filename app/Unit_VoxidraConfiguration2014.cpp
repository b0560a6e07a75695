#include "Unit_VoxidraConfiguration2014.h"

#include "Unit_Voxidra2014LogForm.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"
#include "Unit_VoxidraConfiguration2014SplashForm.h"

#include "branding/Unit_BrandingConfig.h"
#include "cloudapi/Unit_CommunicationJson.h"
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
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>

#include <sys/utsname.h>

namespace {

const QColor kGold(0xFF, 0xD7, 0x00);  // $00D7FF
const QColor kWhite(0xFF, 0xFF, 0xFF); // $FFFFFF
constexpr int kTokenTimeout = 2000;
constexpr int kListTimeout = 10000;
constexpr int kListAsyncTimeout = 5000;
constexpr int kProgressTimeout = 1000;
constexpr int kBulkLogTimeout = 3000;
constexpr int kAsyncIdBulkLog = 1;
constexpr int kAsyncIdList = 1000;
constexpr int kAsyncIdProgress = 2000;
const QString kJson = QStringLiteral("application/json");
const QString kAuthMe = QStringLiteral("{\"Event\":\"authme\"}");

// The base address rule of the web API: a scheme when there is none, a "/" at the end.
QString BaseUrlOf(const QString& aHost) {
    QString base = aHost;
    if (!base.contains(QLatin1String("https://")))
        base.prepend(QLatin1String("https://"));
    if (!base.endsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    return base;
}

// The sign-in answer as it may be logged: the bearer token and the session cookie left out.
QString GetTokenResponseForLog(const QString& aResponse) {
    auto document = ParseJson(aResponse);
    if (!document || !document->isObject())
        return RedactSecrets(aResponse);
    TJsonValue kept = TJsonValue::Object();
    for (int i = 0; i < document->size(); ++i) {
        const QString& name = document->nameAt(i);
        if (name != u"SecurityToken" && name != u"SessionCookie")
            kept.add(name, document->at(i));
    }
    return kept.toText();
}

bool ApiSettingsStoreLocally(const QString& aApiSettings) {
    for (const QString& line :
         aApiSettings.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 &&
            line.left(eq).compare(QLatin1String("StoreDatasourceSettingsLocal"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1) == u"True";
    }
    return false;
}

QString CallErrorText(const THttpsWithCertCheckResponse& aResult) {
    return aResult.ResponseBody + QStringLiteral(" (Status=") +
           HttpsWithCertCheckResponseStatusName(aResult.ResponseStatus) + QStringLiteral(", Code=") +
           THttpsWithCertCheck::ResponseCodeText(aResult.ResponseCode) + QLatin1Char(')');
}

} // namespace

TVoxidraConfiguration2014::TVoxidraConfiguration2014(const TProgramSettings& aSettings,
                                                     TVoxidraConfiguration2014Environment aEnvironment,
                                                     QObject* aParent)
    : QObject(aParent)
    , mSettings(aSettings)
    , mEnvironment(std::move(aEnvironment))
    , mSignInStore(Brand().Product) {
    // The list client: periodic list, progress addresses and the cloud log.
    mHttpsWithCertCheckAsync = std::make_unique<THttpsWithCertCheckAsync>();
    mHttpsWithCertCheckAsync->SetOnDebugLog([](QObject*, const QString&) {});
    mHttpsWithCertCheckAsync->SetOnResponse(
        [this](QObject*, int32_t aId, const QString& aResponse, const QString& aError) {
            HttpsAsyncResponse(aId, aResponse, aError);
        });
    // The cloud request client: the wizard's data and information requests.
    mHttpsWithCertCheckAsyncCloudZOLT = std::make_unique<THttpsWithCertCheckAsyncWithErrors>();
    mHttpsWithCertCheckAsyncCloudZOLT->SetOnLog([](QObject*, const QString&) {});
    mHttpsWithCertCheckAsyncCloudZOLT->SetOnResponse(
        [this](QObject*, int32_t aId, const QString& aResponse, const QString& aError) {
            HttpsCloudZOLTResponse(aId, aResponse, aError);
        });

    if (mEnvironment.mCreateConfigurationView)
        mConfigurationForm = mEnvironment.mCreateConfigurationView();
    if (mConfigurationForm) {
        // Queued, as the original posted its sign-out message: the click handler returns first.
        mConfigurationForm->SetOnSignOutRequested([this] {
            QMetaObject::invokeMethod(
                this, [this] { SignOutRequested(); }, Qt::QueuedConnection);
        });
        mConfigurationForm->Hide();
        mConfigurationForm->Initialize();
    }

    mLoginForm = std::make_unique<TVoxidraConfiguration2014LoginForm>();
    mLoginForm->SetOnCheckForUpdates([](QObject*) {});
    mLoginForm->SetOnClearSignInData([this](QObject*) { LoginFormClearSignInData(); });
    mLoginForm->SetOnSignIn([this](QObject*) { LoginFormSignIn(); });
    mLoginForm->SetOnTranslate([this](QObject*, const QString& aText) { return TranslateText(aText); });
    mLoginForm->setWindowTitle(QGuiApplication::applicationDisplayName());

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
    mZOLTApi->SetOnStateChanged([](QObject*) {});

    if (mEnvironment.mCreateScriptCatalogue)
        mScriptManager = mEnvironment.mCreateScriptCatalogue();
    if (!mScriptManager)
        mScriptManager = std::make_unique<TMinimalScriptCatalogue>();

    mSplashForm = std::make_unique<TVoxidraConfiguration2014SplashForm>();
    mSplashForm->hide();

    if (mEnvironment.mCreateWizard)
        mWizardForm = mEnvironment.mCreateWizard();
    if (!mWizardForm)
        mWizardForm = std::make_unique<TMinimalRecognitionWizard>();

    mTranslator = std::make_unique<TVoxidraConfiguration2014Translator>();

    mSecondTimer = std::make_unique<QTimer>();
    mSecondTimer->setInterval(1000);
    connect(mSecondTimer.get(), &QTimer::timeout, this, [this] { SecondTimerTimer(); });
    if (mEnvironment.mStartTimer)
        mSecondTimer->start();

    const QString toolSocket = mSettings.mToolSocketPath.isEmpty()
                                   ? DefaultPipePath(Brand().Product, QString::fromLatin1(kTizzoPipeName))
                                   : mSettings.mToolSocketPath;
    mPipeClientServer = std::make_unique<TPipeClientServer>(toolSocket);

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
}

TVoxidraConfiguration2014::~TVoxidraConfiguration2014() {
    // Producers stop before the consumers they feed.
    mPipeHandlersAssigned = false;
    mPipeClientServer.reset();
    mSecondTimer.reset();
    mHttpsWithCertCheckAsyncCloudZOLT.reset();
    mHttpsWithCertCheckAsync.reset();
    mReplicatorList.clear();
    mTranslator.reset();
    mWizardForm.reset();
    mSplashForm.reset();
    mScriptManager.reset();
    mZOLTApi.reset();
    mLoginForm.reset();
    mConfigurationForm.reset();
    mLogForm.reset();
    mCorventQueue.clear();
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
    return mTranslator ? mTranslator->Translate(aText) : aText;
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

    if (mLoginForm->RememberMe() && !mLoginForm->Username().isEmpty() && !mLoginForm->Password().isEmpty())
        SignIn();
    else
        mLoginForm->ShowEx();

    if (mPipeClientServer) {
        mPipeClientServer->SetOnException([](QObject*, const QString&) {});
        mPipeClientServer->SetOnLog([](QObject*, const QString&) {});
        mPipeClientServer->SetOnReceivedData([this](QObject*, const QString& aMessage) {
            if (mPipeHandlersAssigned)
                PipeClientServerReceivedData(aMessage);
        });
        const auto policy = std::make_shared<TSignedPartnerPolicy>(mSettings.mAcceptedSignerNames);
        mPipeClientServer->SetOnVerifyPipeServerPartner([policy, this](QObject*, quintptr aProcessId) {
            return mPipeHandlersAssigned && aProcessId != 0 &&
                   policy->CheckProcess(static_cast<qint64>(aProcessId)).isEmpty();
        });
    }
    mPipeHandlersAssigned = true;
}

void TVoxidraConfiguration2014::Stop() {
    FlushCorventQueue(true);
    mPipeHandlersAssigned = false;
    if (mPipeClientServer) {
        mPipeClientServer->SetOnException({});
        mPipeClientServer->SetOnLog({});
        mPipeClientServer->SetOnReceivedData({});
        mPipeClientServer->SetOnVerifyPipeServerPartner({});
    }
}

void TVoxidraConfiguration2014::ActivateApplication() {
    if (mLoginForm->isVisible()) {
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
    QString failure;
    if (answer.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess) {
        result.mResponse = answer.ResponseBody;
    } else if (answer.ResponseStatus == eHttpsWithCertCheckResponseStatusProtocolError) {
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
        result.mError = failure;
        return result;
    }

    QueueLog(eVoxidra2014CommunicationLogTypeOskel,
             QStringLiteral("gettoken response: ") + GetTokenResponseForLog(result.mResponse));
    TVoxidra2014CommunicationEventGetTokenResultRecord token;
    EventGetTokenResultFromJsonText(result.mResponse, token);
    if (!token.Exception.isEmpty())
        result.mError = TranslateText(token.Exception);
    else if (token.SecurityToken.isEmpty())
        result.mError = TranslateText(QStringLiteral("Unable to sign in"));
    return result;
}

void TVoxidraConfiguration2014::ShowSplash(const QString& aHeader, const QString& aSubHeader) {
    mSplashForm->ShowState(TranslateText(aHeader), TranslateText(aSubHeader));
    mSplashForm->show();
    mSplashForm->raise();
}

void TVoxidraConfiguration2014::HideSplash() {
    mSplashForm->hide();
}

void TVoxidraConfiguration2014::ShowSignInState(const QString& aText, const QColor& aColor) {
    mLoginForm->ShowState(aText, aColor);
}

bool TVoxidraConfiguration2014::SignIn() {
    ClearCorventQueue();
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
        ShowSignInState(TranslateText(token.mError), kGold);
        mLoginForm->raise();
        mLoginForm->activateWindow();
        return false;
    }
    EventGetTokenResultFromJsonText(token.mResponse, mSignInResultRecord);
    mSignInStore.SaveSessionCookie(mSignInResultRecord.SessionCookie);
    mStoreDatasourceSettingsLocal = ApiSettingsStoreLocally(mSignInResultRecord.ApiSettings);
    FlushCorventQueue(false);
    mSecondsUntilRequestReplicatorList = 30;
    mSecondsUntilRequestReplicatorProgress = 15;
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
    if (token.mError.isEmpty())
        EventGetTokenResultFromJsonText(token.mResponse, mSignInResultRecord);
}

void TVoxidraConfiguration2014::SignOut() {
    FlushCorventQueue(false);
    mLoginForm->SetPassword(QString());
    mSignInUsername.clear();
    mSignInPassword.clear();
    InitEventGetTokenResultRecord(mSignInResultRecord);
    SaveStoredSignInData();
    if (mConfigurationForm)
        mConfigurationForm->StateSignedOut();
    ShowSignInState(TranslateText(QStringLiteral("Enter your $BrandProductHeader credentials")), kWhite);
    mLoginForm->ShowEx();
    mLoginForm->raise();
    mSecondsUntilRequestReplicatorList = -1;
    mSecondsUntilRequestReplicatorProgress = -1;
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
    ReloadScriptsAndLanguage();
}

void TVoxidraConfiguration2014::ReadScriptCatalogue() {
    const QString folder = mEnvironment.mScriptsFolder.isEmpty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/scripts")
                               : mEnvironment.mScriptsFolder;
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

    if (mConfigurationForm)
        mConfigurationForm->SecondTick();
    mWizardForm->SecondTick();

    if (mSecondCounter % 20 == 0) {
        // The expiry is a UTC time; remaining seconds are counted toward it, truncated.
        auto remaining = [this] {
            const QDateTime expiry = DateTimeToQDateTime(mSignInResultRecord.SecurityTokenExpirationTime);
            const QDateTime expiryUtc(expiry.date(), expiry.time(), Qt::UTC);
            return mEnvironment.mNowUtc().secsTo(expiryUtc);
        };
        if (mSignInResultRecord.SecurityTokenExpirationTime > 0 && remaining() < 300) {
            RefreshToken();
            if (mSignInResultRecord.SecurityTokenExpirationTime <= 0 || remaining() < 60)
                SignOut();
            else if (remaining() > 300)
                ReloadScriptsAndLanguage();
        }
    }

    auto fires = [](int& aCountdown) {
        if (aCountdown < 0)
            return false;
        --aCountdown;
        return aCountdown == -1;
    };
    if (fires(mSecondsUntilCheckScheduler)) {
        // The scheduler check belongs to the integration calls; until then it is only logged.
        QueueLog(eVoxidra2014CommunicationLogTypeScheduler,
                 QStringLiteral("checkscheduler ") + mSecondsUntilCheckSchedulerIntegrationGuid);
    }
    if (fires(mSecondsUntilRequestReplicatorList)) {
        RequestReplicatorListAsync();
        mSecondsUntilRequestReplicatorList = 30;
    }
    if (mSecondCounter % 10 == 0)
        FlushCorventQueue(false);
    if (fires(mSecondsUntilRequestReplicatorProgress)) {
        mSecondsUntilRequestReplicatorProgress = 15;
        RequestReplicatorProgress();
    }
    if (mSecondCounter % 30 == 0 && mConfigurationForm)
        mConfigurationForm->RepaintOpenClient();

    if (timerWasRunning || mEnvironment.mStartTimer)
        mSecondTimer->start();
    mInTick = false;
}

// ---------------------------------------------------------------------------------------------------
// Cloud web API and the cloud log

QString TVoxidraConfiguration2014::GetApiBaseUrl() const {
    return BaseUrlOf(mSignInResultRecord.Host);
}

QString TVoxidraConfiguration2014::GetCorventBaseUrl() const {
    return mSignInResultRecord.CorventHost.isEmpty() ? QString() : BaseUrlOf(mSignInResultRecord.CorventHost);
}

QString TVoxidraConfiguration2014::UserTenantQuery() const {
    return QStringLiteral("?userguid=") + mSignInResultRecord.UserGuid + QStringLiteral("&tenantguid=") +
           mSignInResultRecord.TenantGuid;
}

TVoxidra2014CommunicationCommandLogRecord
TVoxidraConfiguration2014::BuildLogRecord(TVoxidra2014CommunicationLogTypeEnum aType,
                                          const QString& aMessage) const {
    return MakeCommandLogRecord(mSignInResultRecord.UserGuid, mSignInResultRecord.TenantGuid,
                                mSignInResultRecord.Email, DateTimeFromQDateTime(mEnvironment.mNowLocal()),
                                aType, aMessage);
}

void TVoxidraConfiguration2014::QueueLog(TVoxidra2014CommunicationLogTypeEnum aType,
                                         const QString& aMessage) {
    // Every line passes the redactor: callers log request and answer texts that may carry secrets.
    mCorventQueue.push_back(BuildLogRecord(aType, RedactSecrets(aMessage)));
}

void TVoxidraConfiguration2014::ClearCorventQueue() {
    mCorventQueue.clear();
}

void TVoxidraConfiguration2014::FlushCorventQueue(bool aPause) {
    if (mCorventQueue.empty() || mSignInResultRecord.UserGuid.isEmpty())
        return;
    const QString logBase = GetCorventBaseUrl();
    if (logBase.isEmpty()) {
        ClearCorventQueue();
        return;
    }
    for (auto& record : mCorventQueue) {
        record.UserGuid = mSignInResultRecord.UserGuid;
        record.TenantGuid = mSignInResultRecord.TenantGuid;
        record.Email = mSignInResultRecord.Email;
    }
    mHttpsWithCertCheckAsync->PostBearerAuth(
        kAsyncIdBulkLog, logBase + QStringLiteral("bulklog"), CommandLogArrayToJsonText(mCorventQueue),
        mSignInResultRecord.SecurityToken, kJson, QString(), kBulkLogTimeout);
    ClearCorventQueue();
    if (aPause)
        Sleep(500);
}

void TVoxidraConfiguration2014::RequestReplicatorList() {
    const QString url = GetApiBaseUrl() + QStringLiteral("integration") + UserTenantQuery();
    const THttpsWithCertCheckResponse answer =
        THttpsWithCertCheck::GetBearerAuth(url, mSignInResultRecord.SecurityToken, kJson, kListTimeout);
    if (answer.ResponseStatus != eHttpsWithCertCheckResponseStatusSuccess) {
        QueueLog(eVoxidra2014CommunicationLogTypeLumedra,
                 QStringLiteral("GetUrl=") + url + QStringLiteral("; Error=") + CallErrorText(answer));
        return;
    }
    QueueLog(eVoxidra2014CommunicationLogTypeLumedra,
             QStringLiteral("GetUrl=") + url + QStringLiteral("; Response=") + answer.ResponseBody);
    TVoxidra2014CommunicationEventReplicatorListResultRecord list;
    ReplicatorListResultFromJsonText(answer.ResponseBody, list);
    ApplyReplicatorList(list);
    mZOLTApi->ClearCompletedMessages();
}

void TVoxidraConfiguration2014::RequestReplicatorListAsync() {
    mHttpsWithCertCheckAsync->GetBearerAuth(
        kAsyncIdList,
        GetApiBaseUrl() + QStringLiteral("integration") + UserTenantQuery() + QStringLiteral("&nolog=1"),
        mSignInResultRecord.SecurityToken, kJson, QString(), kListAsyncTimeout);
}

void TVoxidraConfiguration2014::ApplyReplicatorList(
    const TVoxidra2014CommunicationEventReplicatorListResultRecord& aList) {
    mReplicatorList = aList.InfoRecords;
    std::stable_sort(
        mReplicatorList.begin(), mReplicatorList.end(), [](const auto& aLeft, const auto& aRight) {
            return aLeft.ApplicationName.compare(aRight.ApplicationName, Qt::CaseInsensitive) < 0;
        });
    if (aList.ServerTime > 0)
        mLumedraTimeDifference = DateTimeFromQDateTime(mEnvironment.mNowLocal()) - aList.ServerTime;
    mLumedraState = eLumedraStateOK;
    if (mConfigurationForm) {
        mConfigurationForm->RepaintReplicators();
        mConfigurationForm->LumedraStateChanged();
    }
    ScheduleReplicatorListRequest(0);
}

void TVoxidraConfiguration2014::ScheduleReplicatorListRequest(int aSeconds) {
    if (!IsSignedIn()) {
        mSecondsUntilRequestReplicatorList = -1;
    } else if (aSeconds != 0) {
        mSecondsUntilRequestReplicatorList = aSeconds;
    } else if (mSecondsUntilRequestReplicatorList > 10) {
        mSecondsUntilRequestReplicatorList = std::min(mSecondsUntilRequestReplicatorList, 30);
        const QString thisComputer = ComputerName();
        for (const auto& record : mReplicatorList)
            if (record.Enabled && record.CreatorComputerName != thisComputer) {
                mSecondsUntilRequestReplicatorList = 10;
                break;
            }
    }
}

void TVoxidraConfiguration2014::HttpsAsyncResponse(int32_t aIdentifier, const QString& aResponse,
                                                   const QString&) {
    if (aIdentifier == kAsyncIdList) {
        const TLumedraStateEnum before = mLumedraState;
        if (!aResponse.isEmpty())
            mLumedraAsyncErrorCounter = 0;
        else
            ++mLumedraAsyncErrorCounter;
        if (!aResponse.isEmpty() || mLumedraAsyncErrorCounter > 2) {
            mZOLTApi->ClearCompletedMessages();
            TVoxidra2014CommunicationEventReplicatorListResultRecord list;
            ReplicatorListResultFromJsonText(aResponse, list);
            ApplyReplicatorList(list);
            if (aResponse.isEmpty())
                mLumedraState = before == eLumedraStateNeverOk ? eLumedraStateNeverOk : eLumedraStateNotOk;
            if (mConfigurationForm)
                mConfigurationForm->LumedraStateChanged();
        }
    } else if (aIdentifier == kAsyncIdProgress) {
        AddTrafficLog(QStringLiteral("[PURL RX] ") + aResponse);
        if (mZOLTApi->ProcessProgressUrl(aResponse))
            mSecondsUntilRequestReplicatorProgress = 3;
    }
}

void TVoxidraConfiguration2014::HttpsCloudZOLTResponse(int32_t, const QString&, const QString&) {}

void TVoxidraConfiguration2014::RequestReplicatorProgress() {
    const QString id = mConfigurationForm ? mConfigurationForm->SelectedReplicatorId() : QString();
    TVoxidra2014CommunicationEventReplicatorInfoRecord record;
    for (const auto& listed : mReplicatorList)
        if (!id.isEmpty() && listed.ReplicatorId == id) {
            record = listed;
            break;
        }
    TJsonValue inner = TJsonValue::Object();
    inner.add(QStringLiteral("IntegrationGuid"), TJsonValue::String(record.ReplicatorId));
    inner.add(QStringLiteral("TaskStatus"), TJsonValue::String(QStringLiteral("Idle")));
    TJsonValue idle = TJsonValue::Object();
    idle.add(QStringLiteral("Message"), TJsonValue::String(inner.toText()));
    const bool remote = record.CreatorComputerName != ComputerName() || record.CloudSync;
    if (remote && !record.ProgressUrl.isEmpty()) {
        mHttpsWithCertCheckAsync->GetNoAuth(kAsyncIdProgress, record.ProgressUrl, kJson, idle.toText(),
                                            kProgressTimeout);
        return;
    }
    if (remote)
        mZOLTApi->ProcessProgressUrl(idle.toText());
    mSecondsUntilRequestReplicatorProgress = 2;
}

// ---------------------------------------------------------------------------------------------------
// The local synchronisation service

void TVoxidraConfiguration2014::CreatePipeExtraPass() {
    const QUuid guid = QUuid::createUuid();
    if (guid.isNull()) {
        QMessageBox::warning(nullptr, QString(), QStringLiteral("Unable to create extrapass"));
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
    AddTrafficLog(QStringLiteral("[PIPE TX] ") + RedactSecrets(aMessage));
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
    QString text = aMessage;
    if (text != kAuthMe) {
        text = UnprotectTextWithEntropy(text, CRYPTPROTECT_LOCAL_MACHINE, mPipeExtraPass);
        while (!text.isEmpty() && !text.endsWith(QLatin1Char('}')))
            text.chop(1);
    }
    AddTrafficLog(QStringLiteral("[PIPE RX] ") + RedactSecrets(text));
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
        ScheduleReplicatorListRequest(2);
}

// ---------------------------------------------------------------------------------------------------
// The traffic-log window

void TVoxidraConfiguration2014::AddTrafficLog(const QString& aLine) {
    if (mLogForm)
        mLogForm->AddLog(RedactSecrets(aLine));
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
