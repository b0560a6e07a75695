// The central object's side of the recognition wizard, the script wizard and the data source pool: it
// answers their questions, routes the wizard's preview and information requests to the cloud or to the
// local service and the answers back, stores what a finished wizard collected, and runs script tests.

#include "Unit_VoxidraConfiguration2014.h"

#include "Unit_CloudSession.h"

#include "Unit_VoxidraConfiguration2014DatasourcePool.h"

#include "branding/Unit_BrandingConfig.h"
#include "https/Unit_HttpsWithCertCheckAsyncWithErrors.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"
#include "pipes/unit_PipeLib2019.h"
#include "settings/Unit_RegistryKey.h"
#include "zolt/Unit_ZOLTApi.h"
#include "json/Unit_JsonValue.h"

#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace {

const QString kNoDatasource = QStringLiteral("none");
const QString kJsonType = QStringLiteral("application/json");
// A preview may take the vendor a while; the page gives up on its own after that.
constexpr int kPreviewTimeoutMs = 120000;
// The local service reads a file or a database in that time too; its queries end after 30 seconds.
constexpr int kLocalRequestTimeoutSeconds = kPreviewTimeoutMs / 1000;

// A size in bytes as a user reads it.
QString SizeInWords(qint64 aBytes) {
    constexpr qint64 kMiB = 1024 * 1024;
    if (aBytes >= kMiB && aBytes % kMiB == 0)
        return QString::number(aBytes / kMiB) + QStringLiteral(" MiB");
    if (aBytes >= 1024 && aBytes % 1024 == 0)
        return QString::number(aBytes / 1024) + QStringLiteral(" KiB");
    return QString::number(aBytes) + QStringLiteral(" bytes");
}

// The call fields a test may ask for, in the dialog's order, by their names in scripts and in the bag.
const char* const kTestCallFieldNames[eTestCallFieldCount] = {
    "Caller number", "Caller name", "Device number",  "Device name",
    "Ddi number",    "Ddi name",    "CallRecordingId"};

// The six values kept per user, by their value names in the settings group.
struct TSavedCallField {
    const char* mValueName;
    TTestCallField mField;
};
const TSavedCallField kSavedCallFields[] = {
    {"Number", eTestCallFieldCallerNumber}, {"NumberName", eTestCallFieldCallerName},
    {"Device", eTestCallFieldDeviceNumber}, {"DeviceName", eTestCallFieldDeviceName},
    {"DDI", eTestCallFieldDdiNumber},       {"DDIName", eTestCallFieldDdiName}};
const QString kTestScriptValuesGroup = QStringLiteral("TestScriptValues");

// The preview body: who asks, for which type with which settings. Empty texts are left out; the
// settings are always there.
TJsonValue PreviewBody(const TVoxidra2014CommunicationEventGetTokenResultRecord& aSignIn,
                       const QString& aType,
                       const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    TJsonValue body = TJsonValue::Object();
    WriteJsonString(body, QStringLiteral("TenantGuid"), aSignIn.TenantGuid);
    WriteJsonString(body, QStringLiteral("UserGuid"), aSignIn.UserGuid);
    WriteJsonString(body, QStringLiteral("DatasourceType"), aType);
    body.add(QStringLiteral("DatasourceSettings"), IdentifierValueArrayToJsonObject(aSettings));
    return body;
}

bool UsesCallField(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript, const QString& aName) {
    const QString token = QStringLiteral("#(") + aName + QLatin1Char(')');
    auto has = [&](const QString& aText) { return aText.contains(token, Qt::CaseInsensitive); };
    return has(aScript.ApplicationExePath) || has(aScript.ApplicationArguments) || has(aScript.WebPage) ||
           std::any_of(aScript.KeyStrokes.begin(), aScript.KeyStrokes.end(),
                       [&](const auto& aKey) { return has(aKey.ExtraValue); });
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Questions of the wizard and the pool

void TVoxidraConfiguration2014::WireWizardForm(IRecognitionWizardView& aWizard) {
    aWizard.SetOnDatasourceConfigurationStarted(
        [this](QObject*, const QString& aType) { WizardFormDatasourceConfigurationStarted(aType); });
    aWizard.SetOnDatasourceRequestData(
        [this](QObject*, const QString& aType, const QString& aRequestId,
               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, int32_t aCount,
               bool aCloudSync) {
            WizardFormDatasourceRequestData(aType, aRequestId, aSettings, aCount, aCloudSync);
        });
    aWizard.SetOnDatasourceRequestInfo(
        [this](QObject*, const QString& aType, const QString& aRequestId,
               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo,
               bool aCloudSync) {
            WizardFormDatasourceRequestInfo(aType, aRequestId, aSettings, aInfo, aCloudSync);
        });
    aWizard.SetOnGetCurrentLanguageId([this](QObject*) { return mTranslator->LanguageId(); });
    aWizard.SetOnGetDatasourceSummary(
        [this](QObject*, const QString& aType,
               const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
            return GetDatasourceSummary(aType, aSettings);
        });
    aWizard.SetOnLog(
        [this](QObject*, const QString& aLine) { QueueLog(eVoxidra2014CommunicationLogTypeTizzo, aLine); });
    aWizard.SetOnTestScript([this](QObject*, const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                                   const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
        return WizardFormTestScript(aScript, aFields);
    });
    aWizard.SetOnTranslate([this](QObject*, const QString& aText) { return TranslateText(aText); });
    aWizard.SetCommands(&mWizardCommands);
}

bool TVoxidraConfiguration2014::IsCloudMethodAllowed(const QString& aDatasourceType) const {
    return mDatasourceTypeList->IsCloudMethodAllowed(aDatasourceType);
}

bool TVoxidraConfiguration2014::IsCloudRoute(const QString& aDatasourceType, bool aCloudSync) const {
    return mDatasourcePool->GetDatasourceTypeLiveSearchMethod(aDatasourceType) ||
           (IsCloudMethodAllowed(aDatasourceType) && aCloudSync) ||
           mDatasourcePool->GetDatasourceTypeCloudOnly(aDatasourceType);
}

QString TVoxidraConfiguration2014::GetDatasourceSummary(
    const QString& aDatasourceType,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const {
    if (aDatasourceType == kNoDatasource)
        return TranslateText(QStringLiteral("No recognition has been configured"));
    return mDatasourcePool->GetSummary(aDatasourceType, aSettings);
}

// ---------------------------------------------------------------------------------------------------
// Opening the wizards and finishing them

void TVoxidraConfiguration2014::ConfigurationFormOpenWizardFormRecognition(
    const QString& aReplicatorId, TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    if (mWizardForm->IsOpen()) {
        ShowError(TranslateText(QStringLiteral("The recognition wizard is already open")));
        mWizardForm->BringToFront();
        return;
    }
    // A create the wizard before left unconfirmed is this one's to look for only when it asks for the
    // same.
    ++mCreateSource;
    if (aReplicatorId.isEmpty()) {
        mWizardForm->CreateReplicator();
    } else {
        // A copy: the list may be replaced while the wizard is open.
        const TVoxidra2014CommunicationEventReplicatorInfoRecord record =
            GetReplicatorInfoRecord(aReplicatorId);
        // These changes start on the settings page of the stored type. Without a page of its own for that
        // type (one of a newer version) the wizard would store another type's settings over it: refuse,
        // and change nothing.
        const bool startsOnSettingsPage =
            aUpdateType != eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification &&
            aUpdateType != eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts;
        if (startsOnSettingsPage && record.DatasourceType != kNoDatasource) {
            const QString refusal =
                mDatasourcePool->GetDatasourceTypePageUnavailableText(record.DatasourceType);
            if (!refusal.isEmpty()) {
                ShowError(refusal);
                return;
            }
        }
        mWizardForm->UpdateReplicator(record, aUpdateType);
    }
    mWizardForm->ShowModal();
}

void TVoxidraConfiguration2014::WireScriptWizard(IScriptWizardPort& aScriptWizard) {
    // Both the new-script and the edit path get the catalogue and every event: a test from either
    // reaches the same handlers, and none of them is left to a default.
    aScriptWizard.SetOnGetCurrentLanguageId([this](QObject*) { return mTranslator->LanguageId(); });
    aScriptWizard.SetScriptCatalogue(mScriptManager.get());
    aScriptWizard.SetOnTestScript(
        [this](QObject*, const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
               const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
            return WizardFormTestScript(aScript, aFields);
        });
    aScriptWizard.SetOnTranslate([this](QObject*, const QString& aText) { return TranslateText(aText); });
    aScriptWizard.ApplyStaticLanguage();
}

void TVoxidraConfiguration2014::ConfigurationFormOpenWizardFormScript(const QString& aReplicatorId,
                                                                      int32_t aScriptIndex) {
    ReadScriptCatalogue();
    ++mCreateSource;
    // Copies: the list may be replaced while the script wizard is open.
    const TVoxidra2014CommunicationEventReplicatorInfoRecord record = GetReplicatorInfoRecord(aReplicatorId);
    const bool listed = mSession->IsListed(aReplicatorId);
    const bool adding = aScriptIndex < 0;
    if (!adding && aScriptIndex >= static_cast<int32_t>(record.Scripts.size()))
        return;

    // Parented to the configuration window, so that under X11 the modal window never falls behind it.
    QWidget* parent = ConfigurationWindow();
    std::unique_ptr<IScriptWizardPort> wizard =
        mEnvironment.mCreateScriptWizard ? mEnvironment.mCreateScriptWizard(parent) : nullptr;
    if (!wizard)
        return;
    WireScriptWizard(*wizard);

    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    InitCommandReplicatorInfoRecord(command);
    command.ReplicatorId = aReplicatorId;
    command.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts;
    command.Scripts = record.Scripts;
    if (adding) {
        const bool ok = aReplicatorId == kDefaultScriptsId
                            ? wizard->CreateScript()
                            : wizard->CreateScript(record.DatasourceFields, record.DatasourceSettings);
        if (!ok)
            return;
        command.Scripts.push_back(wizard->GetScriptRecord());
        if (listed)
            UpdateReplicator(command, false);
        else if (aReplicatorId == kDefaultScriptsId)
            // The first unlinked script creates the integration that holds them.
            CreateIntegration(command);
        return;
    }
    const auto index = static_cast<size_t>(aScriptIndex);
    if (!wizard->UpdateScript(record.DatasourceFields, record.DatasourceSettings, record.Scripts[index],
                              false))
        return;
    command.Scripts[index] = wizard->GetScriptRecord();
    UpdateReplicator(command, false);
}

bool TVoxidraConfiguration2014::WizardFormWizardFinished(
    const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) {
    if (!aRecord.ReplicatorId.isEmpty())
        return UpdateReplicator(aRecord, false);
    if (aRecord.DatasourceType != kNoDatasource)
        return CreateIntegration(aRecord);
    // Scripts without recognition join the unlinked scripts.
    const bool listed = mSession->IsListed(kDefaultScriptsId);
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    InitCommandReplicatorInfoRecord(command);
    command.ReplicatorId = kDefaultScriptsId;
    command.Scripts = GetReplicatorInfoRecord(kDefaultScriptsId).Scripts;
    command.Scripts.insert(command.Scripts.end(), aRecord.Scripts.begin(), aRecord.Scripts.end());
    if (!listed)
        return CreateIntegration(command);
    command.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts;
    return UpdateReplicator(command, false);
}

void TVoxidraConfiguration2014::WizardFormDatasourceConfigurationStarted(const QString& aDatasourceType) {
    // The Outlook address books are read by the exporter, which must run while the wizard previews them.
    // Its autostart is left as it is: the integration does not exist yet.
    if (aDatasourceType == mDatasourcePool->GetDatasourceTypeIdentifier(kDossiflowPoolIndex))
        SetDossiflowRunning(true, false);
}

// ---------------------------------------------------------------------------------------------------
// Previews and information requests

void TVoxidraConfiguration2014::WizardFormDatasourceRequestData(
    const QString& aDatasourceType, const QString& aRequestId,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, int32_t aCount, bool aCloudSync) {
    if (IsCloudRoute(aDatasourceType, aCloudSync)) {
        RequestDatasourceDataFromCloud(aDatasourceType, aRequestId, aSettings, aCount);
        return;
    }
    if (!SendToZOLT(TZOLTApi::GetDataMessage(aRequestId, aDatasourceType, aSettings, aCount), true).isEmpty())
        AnswerUnsentRequest(false, aRequestId);
    else
        mLocalRequests[aRequestId] = {false, kLocalRequestTimeoutSeconds};
}

void TVoxidraConfiguration2014::WizardFormDatasourceRequestInfo(
    const QString& aDatasourceType, const QString& aRequestId,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo,
    bool aCloudSync) {
    if (IsCloudRoute(aDatasourceType, aCloudSync)) {
        RequestDatasourceInfoFromCloud(aDatasourceType, aRequestId, aSettings, aInfo);
        return;
    }
    if (!SendToZOLT(TZOLTApi::GetInfoMessage(aRequestId, aDatasourceType, aSettings, aInfo), true).isEmpty())
        AnswerUnsentRequest(true, aRequestId);
    else
        mLocalRequests[aRequestId] = {true, kLocalRequestTimeoutSeconds};
}

void TVoxidraConfiguration2014::AnswerUnsentRequest(bool aInfo, const QString& aRequestId) {
    // Each failure carries its own kind and id, so that two failures in a row answer both requests,
    // each as what it asked. The answer comes after the page's own request call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, aInfo, aRequestId] {
            const QString reason =
                TranslateText(QStringLiteral("Failed to send message to the Caller Lookup Service"));
            if (aInfo)
                mWizardForm->DatasourceRequestInfoResponse(aRequestId, reason, nullptr);
            else
                mWizardForm->DatasourceRequestDataResponse(aRequestId, reason, nullptr);
        },
        Qt::QueuedConnection);
}

void TVoxidraConfiguration2014::LocalRequestAnswered(const QString& aRequestId) {
    mLocalRequests.erase(aRequestId);
}

void TVoxidraConfiguration2014::LocalMessageTooLarge() {
    // The refused message is gone unread, so which request it answered is not known: each request
    // waiting may be the one, and its page would wait for ever. Each is told why; the user asks again.
    QStringList waiting;
    for (const auto& [id, request] : mLocalRequests)
        waiting << id;
    const QString limit = SizeInWords(mPipeClientServer->MessageSizeLimit());
    AddTrafficLog(QStringLiteral("[PIPE RX FAILED E=a message over ") + limit +
                  QStringLiteral(" was refused"));
    GiveUpLocalRequests(
        waiting,
        TranslateText(QStringLiteral("The answer of the Caller Lookup Service was too large to receive "
                                     "(more than $Size)"))
            .replace(QLatin1String("$Size"), limit));
}

void TVoxidraConfiguration2014::CountDownLocalRequests() {
    QStringList late;
    for (auto& [id, request] : mLocalRequests)
        if (--request.mSecondsLeft <= 0)
            late << id;
    if (!late.isEmpty())
        GiveUpLocalRequests(
            late,
            TranslateText(QStringLiteral("The Caller Lookup Service did not answer within $Seconds seconds"))
                .replace(QLatin1String("$Seconds"), QString::number(kLocalRequestTimeoutSeconds)));
}

void TVoxidraConfiguration2014::GiveUpLocalRequests(const QStringList& aRequestIds, const QString& aReason) {
    // Taken from the list before any answer: a page that is answered may ask again at once.
    std::vector<std::pair<QString, bool>> ended;
    for (const QString& id : aRequestIds)
        if (const auto found = mLocalRequests.find(id); found != mLocalRequests.end()) {
            ended.emplace_back(id, found->second.mInfo);
            mLocalRequests.erase(found);
        }
    // An answer that still comes later finds no page waiting for it: the wizard delivers an answer once.
    for (const auto& [id, info] : ended) {
        if (info)
            mWizardForm->DatasourceRequestInfoResponse(id, aReason, nullptr);
        else
            mWizardForm->DatasourceRequestDataResponse(id, aReason, nullptr);
    }
}

void TVoxidraConfiguration2014::RequestDatasourceDataFromCloud(
    const QString& aDatasourceType, const QString& aRequestId,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, int32_t aCount) {
    TJsonValue body = PreviewBody(mSession->SignInResult(), aDatasourceType, aSettings);
    WriteJsonInteger(body, QStringLiteral("ReturnSize"), aCount, 0);
    const int32_t id = mNextCloudZOLTIdentifier++;
    mCloudZOLTIdentifiers[id] = {aRequestId, false, mSession->Cloud().Epoch()};
    mHttpsWithCertCheckAsyncCloudZOLT->PostBearerAuth(
        id, mSession->Cloud().ApiBaseUrl() + QStringLiteral("datasourcedata"), body.toText(),
        mSession->SignInResult().SecurityToken, kJsonType, QString(), kPreviewTimeoutMs);
}

void TVoxidraConfiguration2014::RequestDatasourceInfoFromCloud(
    const QString& aDatasourceType, const QString& aRequestId,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo) {
    TJsonValue body = PreviewBody(mSession->SignInResult(), aDatasourceType, aSettings);
    WriteJsonString(body, QStringLiteral("Info"), aInfo);
    const int32_t id = mNextCloudZOLTIdentifier++;
    mCloudZOLTIdentifiers[id] = {aRequestId, true, mSession->Cloud().Epoch()};
    mHttpsWithCertCheckAsyncCloudZOLT->PostBearerAuth(
        id, mSession->Cloud().ApiBaseUrl() + QStringLiteral("datasourceinfo"), body.toText(),
        mSession->SignInResult().SecurityToken, kJsonType, QString(), kPreviewTimeoutMs);
}

void TVoxidraConfiguration2014::HttpsCloudZOLTResponse(int32_t aIdentifier, const QString& aResponse,
                                                       const TCallFailure* aFailure) {
    // An entry goes when its answer comes; an answer to nothing asked, or asked in an earlier session,
    // is dropped.
    const auto pending = mCloudZOLTIdentifiers.find(aIdentifier);
    if (pending == mCloudZOLTIdentifiers.end())
        return;
    const TCloudRequest request = pending->second;
    mCloudZOLTIdentifiers.erase(pending);
    if (request.mEpoch != mSession->Cloud().Epoch())
        return;
    AddTrafficLog((request.mInfo ? QStringLiteral("[CLOUDZOLT RX] GetInfo response: ")
                                 : QStringLiteral("[CLOUDZOLT RX] GetData response: ")) +
                  aResponse);
    const auto document = ParseJson(aResponse);
    const TJsonValue* result = document && document->isObject() ? &*document : nullptr;
    // The page is told why in words, made here from the failure as it came; with none to say, the
    // page's own sentence stands alone.
    const QString reason = aFailure ? CallFailureInWords(*aFailure, TBodyAfterPhrase::eYes) : QString();
    if (request.mInfo)
        mWizardForm->DatasourceRequestInfoResponse(request.mRequestId, reason, result);
    else
        mWizardForm->DatasourceRequestDataResponse(request.mRequestId, reason, result);
}

// ---------------------------------------------------------------------------------------------------
// Script tests

bool TVoxidraConfiguration2014::IsBrowserScriptAddress(const QString& aAddress) const {
    // The signed address carries the user's signature: only the service's own site may receive it, so
    // the host must be the browser-script host itself or a subdomain of it, over https.
    const QString host = mSettings.mBrowserScriptHost.trimmed().toLower();
    if (host.isEmpty())
        return false;
    const QUrl url(aAddress.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https")
        return false;
    const QString urlHost = url.host().toLower();
    return urlHost == host || urlHost.endsWith(QLatin1Char('.') + host);
}

bool TVoxidraConfiguration2014::WizardFormTestScript(
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    if (!AskTestCallFieldValues(aScript))
        return false;
    TVoxidra2014CommunicationReplicatorScriptRecord script = aScript;
    const TVoxidra2014CommunicationIdentifierValueRecordArray recognitionValues = aScript.RecognitionFields;
    TVoxidra2014CommunicationIdentifierValueRecordArray callValues = mTestScriptCallFields;
    SetIdentifierValue(callValues, QStringLiteral("Email"), mSession->SignInResult().Email);
    SetIdentifierValue(callValues, QStringLiteral("UserApiSettings"), mSession->SignInResult().ApiSettings);
    SetIdentifierValue(callValues, QStringLiteral("UserGuid"), mSession->SignInResult().UserGuid);

    if (script.ScriptType == eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage &&
        IsBrowserScriptAddress(script.WebPage)) {
        const QString signedAddress = AddHashToBrowserScriptUrl(script.WebPage);
        if (!signedAddress.isEmpty())
            script.WebPage = signedAddress;
    }

    QString error;
    if (script.ScriptType == eVoxidra2014CommunicationReplicatorScriptTypeServerCSD) {
        // A failed call is a failed test, also when the service said nothing about why.
        if (!TriggerScript(script, callValues, aFields, error) && error.isEmpty())
            error = TranslateText(QStringLiteral("Failed to execute script"));
    } else {
        mScreenpopExecuter->PrepareScriptRecord(script, recognitionValues, callValues, aFields);
        // The executer's texts are its own English lines (and an address or a macro's words, which
        // have no row and stay as they are): each line is translated on its own.
        QStringList lines = mScreenpopExecuter->ExecutePopup(script).split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = TranslateText(line);
        error = lines.join(QLatin1Char('\n'));
    }
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    return true;
}

bool TVoxidraConfiguration2014::TriggerScript(
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aCallValues,
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields, QString& aError) {
    TVoxidra2014CommunicationCommandTriggerScriptRecord command;
    command.CSDFilename = aScript.CSDFileName;
    command.CSDParams = aScript.CSDParams;
    command.CallFields = aCallValues;
    for (const auto& field : aFields)
        command.RecognitionFields.push_back({field.Identifier, field.DefaultTestValue});
    TCallFailure failure;
    if (TriggerScript(command, &failure))
        return true;
    // A macro's own words ("Macro stopped at line 3") say most about why it stopped; a JSON body or a
    // proxy's page is said in words as every failed call says it.
    const QString body = failure.Body.trimmed();
    aError = !body.isEmpty() && !LooksLikeMarkup(body) ? body : TranslateText(CallFailureInWords(failure));
    return false;
}

bool TVoxidraConfiguration2014::AskTestCallFieldValues(
    const TVoxidra2014CommunicationReplicatorScriptRecord& aScript) {
    SetIdentifierValue(mTestScriptCallFields, QStringLiteral("Start time"),
                       mEnvironment.mNowLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // A macro may read any call field.
    const bool macro = aScript.ScriptType == eVoxidra2014CommunicationReplicatorScriptTypeServerCSD ||
                       aScript.ScriptType == eVoxidra2014CommunicationReplicatorScriptTypeCSD;
    TTestCallFieldChoice shown{};
    TTestCallFieldValues values;
    bool any = false;
    for (int i = 0; i < eTestCallFieldCount; ++i) {
        const QString name = QString::fromLatin1(kTestCallFieldNames[i]);
        shown[i] = macro || UsesCallField(aScript, name);
        any = any || shown[i];
        values[i] = VariantValueToText(GetIdentifierValue(mTestScriptCallFields, name, QString()));
    }
    if (!any)
        return true;
    std::unique_ptr<ICallFieldValuesDialogPort> dialog =
        mEnvironment.mCreateCallFieldValuesDialog ? mEnvironment.mCreateCallFieldValuesDialog() : nullptr;
    // Without the dialog the remembered values are used as they are.
    if (dialog && !dialog->Execute(values, shown))
        return false;
    for (int i = 0; i < eTestCallFieldCount; ++i)
        SetIdentifierValue(mTestScriptCallFields, QString::fromLatin1(kTestCallFieldNames[i]), values[i]);
    SaveTestScriptValues();
    return true;
}

void TVoxidraConfiguration2014::LoadTestScriptValues() {
    // A saved set replaces the defaults, a missing value included (it reads as the empty text).
    const auto key = TRegistryKey::Open(mSignInStore.KeyPath());
    if (!key || !key->SubKeyExists(kTestScriptValuesGroup))
        return;
    for (const TSavedCallField& saved : kSavedCallFields)
        SetIdentifierValue(
            mTestScriptCallFields, QString::fromLatin1(kTestCallFieldNames[saved.mField]),
            key->ReadString(kTestScriptValuesGroup + QLatin1Char('/') + QLatin1String(saved.mValueName)));
}

void TVoxidraConfiguration2014::SaveTestScriptValues() {
    // The call recording id is asked each time and kept for this run only. Failures are silent: the
    // values are a convenience.
    const auto key = TRegistryKey::Create(mSignInStore.KeyPath());
    if (!key)
        return;
    for (const TSavedCallField& saved : kSavedCallFields)
        key->WriteString(
            kTestScriptValuesGroup + QLatin1Char('/') + QLatin1String(saved.mValueName),
            VariantValueToText(GetIdentifierValue(
                mTestScriptCallFields, QString::fromLatin1(kTestCallFieldNames[saved.mField]), QString())));
}
