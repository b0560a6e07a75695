/*
 * Turns the local synchronisation service's messages into events and kept state, and builds the
 * JSON commands sent back to it. ProcessZOLTMessage parses a text, checks its Event or Response
 * name against a fixed list and hands it to HandleMessage, which fires the matching handler or
 * updates the signed-in name and the progress store. Progress records sit in
 * mZOLTIntegrationStates under the lower-case GUID, each with an order number from
 * mNextProgressOrder so that listings follow first arrival. ReplicationProgressEvent,
 * ProcessProgressUrl and SimulatedProgressEvent store or drop records, and KeepAliveEvent prunes
 * the ones the service no longer lists. Changes made from messages are announced through the Fire
 * methods after the state is updated, while ClearCompletedMessages and ForgetIntegrationsOtherThan
 * drop records silently.
 */
#include "zolt/Unit_ZOLTApi.h"

#include "records/Unit_DateTimeValue.h"
#include "winutil/Unit_DataProtection.h"
#include "winutil/Unit_SecretRedaction.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

// Starts every error text that ProcessZOLTMessage returns, for all three failure kinds.
const QString kErrorPrefix = QStringLiteral("TZOLTAPI.ProcessZOLTMessage() failed. ");

// A message that carries no usable Result: reported with the third error kind, nothing changed.
class EZOLTMessage : public std::runtime_error {
public:
    // Thrown only from HandleMessage, when a required Result is absent or has the wrong type.
    // ProcessZOLTMessage catches it as a std::exception and puts what() into its Error= text.
    explicit EZOLTMessage(const char* aWhat)
        : std::runtime_error(aWhat) {}
};

// Callers test the result with isEmpty and treat an empty member the same as an absent one.
QString StringMember(const TJsonValue& aObject, QStringView aName) {
    return ReadJsonString(aObject, aName);
}

// Decides for ReplicationProgressEvent whether a record is kept. Only Idle, Cancelled, Completed
// and the empty status count as not running, so "Failed" or "Running" is stored while "Completed"
// removes the record.
bool IsRunningForEvent(const QString& aStatus) {
    return !aStatus.isEmpty() && aStatus != QLatin1String("Idle") && aStatus != QLatin1String("Cancelled") &&
           aStatus != QLatin1String("Completed");
}

TZOLTIntegrationProgressInfoRecord ProgressRecordOf(const TJsonValue& aResult, const QString& aTaskStatus,
                                                    TDateTime aReceived) {
    TZOLTIntegrationProgressInfoRecord record;
    InitZOLTIntegrationProgressInfoRecord(record);
    record.ReceivedTime = aReceived;
    record.TaskStatus = aTaskStatus;
    if (const TJsonValue* info = GetJsonObjectMember(aResult, u"ProgressInfo")) {
        record.FailReason = StringMember(*info, u"FailReason");
        record.ProgressInfoStatus = StringMember(*info, u"Status");
        record.ProgressInfoProgress = ReadJsonInteger(*info, u"Progress", -1);
        record.ProgressInfoPercentage = ReadJsonDouble(*info, u"Percentage", -1.0);
    }
    return record;
}

} // namespace

// Only the exact text of the authme introduction bypasses deciphering; any other spelling of it,
// even with added spaces, is deciphered like the rest.
QString DecipherZOLTMessage(const QString& aMessage, const QByteArray& aSessionKey) {
    if (aMessage == QLatin1String("{\"Event\":\"authme\"}"))
        return aMessage;
    QString text = UnprotectTextWithEntropy(aMessage, CRYPTPROTECT_LOCAL_MACHINE, aSessionKey);
    // Example: deciphered text {"a":1} followed by two padding characters has its last '}' at
    // index 6, so truncate(7) keeps just the object. With no brace found, lastIndexOf gives -1 and
    // truncate(0) leaves the empty text.
    const qsizetype end = text.lastIndexOf(QLatin1Char('}'));
    text.truncate(end + 1);
    return text;
}

TZOLTApi::TZOLTApi(QObject* aParent)
    : TZOLTApi(DateTimeNow, aParent) {}

// A null clock falls back to DateTimeNow, so mNow can be called later without a check.
TZOLTApi::TZOLTApi(TClock aNow, QObject* aParent)
    : QObject(aParent)
    , mNow(aNow ? std::move(aNow) : TClock(DateTimeNow)) {}

// The password goes out only in the form ProtectPasswordForZOLT gives it. The product, sign-in
// method and encryption fields come from the brand values last set with SetBrandValues, or from
// the defaults of TZOLTBrandValues.
QString TZOLTApi::SignInMessage(const QString& aUserName, const QString& aPassword) const {
    TJsonValue message = TJsonValue::Object();
    message.add(QStringLiteral("Command"), TJsonValue::String(QStringLiteral("SignIn")));
    TJsonValue& params = message.add(QStringLiteral("Params"), TJsonValue::Object());
    params.add(QStringLiteral("Username"), TJsonValue::String(aUserName));
    params.add(QStringLiteral("Password"), TJsonValue::String(ProtectPasswordForZOLT(aPassword)));
    params.add(QStringLiteral("Product"), TJsonValue::String(mBrandValues.Product));
    params.add(QStringLiteral("SigninMethod"), TJsonValue::String(mBrandValues.SigninMethod));
    params.add(QStringLiteral("PasswordEncryption"), TJsonValue::String(mBrandValues.PasswordEncryption));
    return message.toText();
}

QString TZOLTApi::SignOutMessage() {
    return QStringLiteral("{\"Command\":\"SignOut\"}");
}

QString TZOLTApi::CheckSchedulerMessage() {
    TJsonValue message = TJsonValue::Object();
    message.add(QStringLiteral("Command"), TJsonValue::String(QStringLiteral("CheckScheduler")));
    return message.toText();
}

// Id sits at the top level beside Command, not in Params. The WizardGetDataResponse branch reads
// Id back from the same place and hands it to the handler.
QString TZOLTApi::GetDataMessage(const QString& aRequestId, const QString& aDatasourceType,
                                 const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                                 int32_t aCount) {
    TJsonValue message = TJsonValue::Object();
    message.add(QStringLiteral("Command"), TJsonValue::String(QStringLiteral("WizardGetData")));
    TJsonValue& params = message.add(QStringLiteral("Params"), TJsonValue::Object());
    params.add(QStringLiteral("ReturnSize"), TJsonValue::Integer(aCount));
    params.add(QStringLiteral("DatasourceType"), TJsonValue::String(aDatasourceType));
    params.add(QStringLiteral("DatasourceSettings"), IdentifierValueArrayToJsonObject(aSettings));
    message.add(QStringLiteral("Id"), TJsonValue::String(aRequestId));
    return message.toText();
}

// Unlike GetDataMessage, no ReturnSize is sent, and the settings travel as Request rather than
// DatasourceSettings.
QString TZOLTApi::GetInfoMessage(const QString& aRequestId, const QString& aDatasourceType,
                                 const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                                 const QString& aInfo) {
    TJsonValue message = TJsonValue::Object();
    message.add(QStringLiteral("Command"), TJsonValue::String(QStringLiteral("WizardGetInfo")));
    TJsonValue& params = message.add(QStringLiteral("Params"), TJsonValue::Object());
    params.add(QStringLiteral("DatasourceType"), TJsonValue::String(aDatasourceType));
    TJsonValue request = IdentifierValueArrayToJsonObject(aSettings);
    // The asked information replaces a setting of the same name rather than travelling twice.
    if (TJsonValue* resource = request.member(u"Resource"))
        *resource = TJsonValue::String(aInfo);
    else
        request.add(QStringLiteral("Resource"), TJsonValue::String(aInfo));
    params.add(QStringLiteral("Request"), std::move(request));
    message.add(QStringLiteral("Id"), TJsonValue::String(aRequestId));
    return message.toText();
}

QString TZOLTApi::SetDatasourceSettingsLocalMessage(const QString& aIntegrationGuid,
                                                    const QString& aDatasourceSettings) {
    TJsonValue message = TJsonValue::Object();
    message.add(QStringLiteral("command"), TJsonValue::String(QStringLiteral("SetDatasourceSettingsLocal")));
    TJsonValue& params = message.add(QStringLiteral("Params"), TJsonValue::Object());
    params.add(QStringLiteral("IntegrationGuid"), TJsonValue::String(aIntegrationGuid));
    params.add(QStringLiteral("DatasourceSettings"), TJsonValue::String(aDatasourceSettings));
    return message.toText();
}

QString TZOLTApi::GetPipeExtraPassMessage(const QString& aUserSecurityId, const QString& aProduct) {
    TJsonValue message = TJsonValue::Object();
    message.add(QStringLiteral("command"), TJsonValue::String(QStringLiteral("extrapass")));
    message.add(QStringLiteral("userkey"), TJsonValue::String(aUserSecurityId));
    message.add(QStringLiteral("product"), TJsonValue::String(aProduct));
    return message.toText();
}

// Works in three steps: parse, check the name, then HandleMessage. A text that is not a JSON
// object, or that carries an unknown name, is rejected before any state changes.
QString TZOLTApi::ProcessZOLTMessage(const QString& aMessage) {
    try {
        const std::optional<TJsonValue> parsed = ParseJson(aMessage);
        if (!parsed || !parsed->isObject())
            return kErrorPrefix + QStringLiteral("Message could not be deserialized. Message=") +
                   RedactSecrets(aMessage);
        // Event wins over Response, so a message with both is handled by its Event name. A message
        // with neither gives the empty name, which the list below rejects.
        QString name = StringMember(*parsed, u"Event");
        if (name.isEmpty())
            name = StringMember(*parsed, u"Response");
        // A name must match exactly, case included: "signedinevent" is reported as an invalid
        // Event/Response.
        static const QStringList known = {QStringLiteral("authme"),
                                          QStringLiteral("sendsignindata"),
                                          QStringLiteral("SignedInEvent"),
                                          QStringLiteral("SignInResponse"),
                                          QStringLiteral("SignedOutEvent"),
                                          QStringLiteral("KeepAliveEvent"),
                                          QStringLiteral("ReplicationProgressEvent"),
                                          QStringLiteral("WizardGetDataResponse"),
                                          QStringLiteral("WizardGetInfoResponse"),
                                          QStringLiteral("LocalDatasourceSettings"),
                                          QStringLiteral("ShowLogs"),
                                          QStringLiteral("CommandError")};
        if (!known.contains(name))
            return kErrorPrefix + QStringLiteral("Invalid Event/Response. Message=") +
                   RedactSecrets(aMessage);
        HandleMessage(name, *parsed);
        return QString();
    } catch (const std::exception& error) {
        return kErrorPrefix + QStringLiteral("Error=") + QString::fromUtf8(error.what()) +
               QStringLiteral(". Message=") + RedactSecrets(aMessage);
    } catch (...) {
        return kErrorPrefix + QStringLiteral("Error=unknown exception. Message=") + RedactSecrets(aMessage);
    }
}

void TZOLTApi::HandleMessage(const QString& aName, const TJsonValue& aMessage) {
    // Looked up lazily, so only the branches that need Result throw when it is missing; authme or
    // ShowLogs without one still succeed. Each branch calls it before changing any state.
    const auto resultObject = [&]() -> const TJsonValue& {
        const TJsonValue* result = GetJsonObjectMember(aMessage, u"Result");
        if (!result)
            throw EZOLTMessage("Result is missing or not an object");
        return *result;
    };
    if (aName == QLatin1String("authme")) {
        FireAuthMe();
    } else if (aName == QLatin1String("sendsignindata")) {
        FireSendSigninData();
    } else if (aName == QLatin1String("SignedInEvent") || aName == QLatin1String("SignInResponse")) {
        ApplySignedIn(resultObject());
    } else if (aName == QLatin1String("SignedOutEvent")) {
        // Fires only on a real change: a SignedOutEvent while already signed out is silent.
        if (!mZOLTSignedInAs.isEmpty()) {
            mZOLTSignedInAs.clear();
            FireStateChanged();
        }
    } else if (aName == QLatin1String("KeepAliveEvent")) {
        // KeepAlive first refreshes the signed-in name and then drops records the service no
        // longer lists, so a state-change handler still sees the old progress store.
        const TJsonValue& result = resultObject();
        ApplySignedIn(result);
        PruneProgress(result);
    } else if (aName == QLatin1String("ReplicationProgressEvent")) {
        // Event messages use the stricter running rule of IsRunningForEvent, unlike the progress
        // URL.
        ApplyProgress(resultObject(), false);
    } else if (aName == QLatin1String("WizardGetDataResponse")) {
        // Result is passed as found: nullptr when it is missing or not an object, whatever Error
        // says.
        FireGetDataResponse(StringMember(aMessage, u"Id"), StringMember(aMessage, u"Error"),
                            GetJsonObjectMember(aMessage, u"Result"));
    } else if (aName == QLatin1String("WizardGetInfoResponse")) {
        // Result is read only when Error is empty; an error from the service passes through with a
        // nullptr result.
        QString error = StringMember(aMessage, u"Error");
        const TJsonValue* result = nullptr;
        TJsonValue built;
        if (error.isEmpty()) {
            const TJsonValue* member = aMessage.member(u"Result");
            if (!member || member->isNull()) {
                error = QStringLiteral("Empty response");
            } else if (member->isObject()) {
                result = member;
            } else if (member->isString() || member->isArray()) {
                built = TJsonValue::Object();
                built.add(QStringLiteral("Result"), *member);
                result = &built;
            } else {
                error = QStringLiteral("Unknown error");
            }
        }
        FireGetInfoResponse(StringMember(aMessage, u"Id"), error, result);
    } else if (aName == QLatin1String("LocalDatasourceSettings")) {
        // Unlike the other branches, Result must be an array here. Items that are not objects, or
        // that have no IntegrationGuid, are skipped silently.
        const TJsonValue* array = GetJsonArrayMember(aMessage, u"Result");
        if (!array)
            throw EZOLTMessage("Result is missing or not an array");
        // A name/value list: a later line for the same GUID replaces the earlier one, an empty value
        // removes it.
        std::vector<std::pair<QString, QString>> lines;
        for (const TJsonValue& item : array->items()) {
            if (!item.isObject())
                continue;
            const QString guid = StringMember(item, u"IntegrationGuid");
            if (guid.isEmpty())
                continue;
            const QString settings = StringMember(item, u"DatasourceSettings");
            // GUIDs match ignoring case, and a line keeps the spelling first seen. For example,
            // items A=x, a=y, B=z, b="" leave the single line A=y.
            auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& aLine) {
                return aLine.first.compare(guid, Qt::CaseInsensitive) == 0;
            });
            if (settings.isEmpty()) {
                if (it != lines.end())
                    lines.erase(it);
            } else if (it != lines.end()) {
                it->second = settings;
            } else {
                lines.emplace_back(guid, settings);
            }
        }
        // Surviving lines keep the position of their first appearance and are joined into one text
        // by StringListToCommaText. With no lines, the handler still fires.
        QStringList texts;
        for (const auto& line : lines)
            texts << line.first + QLatin1Char('=') + line.second;
        FireSetLocalDatasourceSettings(StringListToCommaText(texts));
    } else if (aName == QLatin1String("ShowLogs")) {
        FireShowLogs();
    }
    // "CommandError": understood, nothing to do.
}

// An empty Username is compared and stored like any other name.
void TZOLTApi::ApplySignedIn(const TJsonValue& aResult) {
    const QString userName = StringMember(aResult, u"Username");
    if (userName != mZOLTSignedInAs) {
        mZOLTSignedInAs = userName;
        FireStateChanged();
    }
}

// A record is dropped when its status is not final (Completed, Cancelled or Failed) and its GUID
// is not listed in Tasks. Non-string items in Tasks are ignored, and without Tasks every non-final
// record goes.
void TZOLTApi::PruneProgress(const TJsonValue& aResult) {
    QSet<QString> listed;
    if (const TJsonValue* tasks = GetJsonArrayMember(aResult, u"Tasks"))
        for (const TJsonValue& task : tasks->items())
            if (task.isString())
                listed.insert(task.text().toLower());
    // Decided first and removed afterwards, last stored first: a handler of the event may change the
    // store meanwhile.
    QStringList gone;
    for (const TZOLTProgressEntry* entry : EntriesInOrder()) {
        const QString& status = entry->mRecord.TaskStatus;
        if (status != QLatin1String("Completed") && status != QLatin1String("Cancelled") &&
            status != QLatin1String("Failed") && !listed.contains(entry->mGuid.toLower()))
            gone.prepend(entry->mGuid);
    }
    // The erase result is checked because a handler fired for an earlier GUID may already have
    // removed this one, and then no event fires for it.
    for (const QString& guid : gone)
        if (mZOLTIntegrationStates.erase(guid.toLower()) > 0)
            FireIntegrationStateChanged(guid);
}

// Only reports with a non-empty IntegrationGuid are stored or removed. With aFromProgressUrl set,
// every status except empty and Idle counts as running.
void TZOLTApi::ApplyProgress(const TJsonValue& aResult, bool aFromProgressUrl) {
    const QString guid = StringMember(aResult, u"IntegrationGuid");
    if (guid.isEmpty())
        return;
    const QString status = StringMember(aResult, u"TaskStatus");
    const bool running =
        aFromProgressUrl ? (!status.isEmpty() && status != QLatin1String("Idle")) : IsRunningForEvent(status);
    if (running) {
        // Every running report replaces the whole record and fires, even when nothing changed. A
        // non-running report fires only when a record was actually removed.
        StoreProgress(guid, ProgressRecordOf(aResult, status, mNow()));
        FireIntegrationStateChanged(guid);
    } else if (RemoveProgress(guid)) {
        FireIntegrationStateChanged(guid);
    }
}

// JSON nested in JSON: an outer object whose Message member is itself the JSON text of the report.
// Returns true only when a record was stored. Malformed input, a missing GUID or a non-running
// status give false, the last after removing any stored record.
bool TZOLTApi::ProcessProgressUrl(const QString& aMessage) {
    try {
        const std::optional<TJsonValue> outer = ParseJson(aMessage);
        if (!outer || !outer->isObject())
            return false;
        const TJsonValue* message = outer->member(u"Message");
        if (!message || !message->isString() || message->text().isEmpty())
            return false;
        const std::optional<TJsonValue> inner = ParseJson(message->text());
        if (!inner || !inner->isObject())
            return false;
        const QString guid = StringMember(*inner, u"IntegrationGuid");
        if (guid.isEmpty())
            return false;
        const QString status = StringMember(*inner, u"TaskStatus");
        // Here Completed, Cancelled and Failed are all stored: TaskStatus "Completed" keeps a
        // record with that status, whereas a ReplicationProgressEvent with the same status removes
        // it. ClearCompletedMessages later drops such records.
        if (!status.isEmpty() && status != QLatin1String("Idle")) {
            StoreProgress(guid, ProgressRecordOf(*inner, status, mNow()));
            FireIntegrationStateChanged(guid);
            return true;
        }
        if (RemoveProgress(guid))
            FireIntegrationStateChanged(guid);
        return false;
    } catch (...) {
        return false;
    }
}

// Applies the progress-URL running rule, every status except empty and Idle, to values given
// directly instead of parsed from a message.
void TZOLTApi::SimulatedProgressEvent(const QString& aIntegrationGuid, const QString& aTaskStatus,
                                      const QString& aProgressInfoStatus, const QString& aFailReason,
                                      int32_t aProgressInfoRecords, double aProgressInfoPercentage) {
    if (!aTaskStatus.isEmpty() && aTaskStatus != QLatin1String("Idle")) {
        TZOLTIntegrationProgressInfoRecord record;
        InitZOLTIntegrationProgressInfoRecord(record);
        record.ReceivedTime = mNow();
        record.TaskStatus = aTaskStatus;
        record.ProgressInfoStatus = aProgressInfoStatus;
        record.ProgressInfoProgress = aProgressInfoRecords;
        record.ProgressInfoPercentage = aProgressInfoPercentage;
        record.FailReason = aFailReason;
        StoreProgress(aIntegrationGuid, record);
        FireIntegrationStateChanged(aIntegrationGuid);
    } else if (RemoveProgress(aIntegrationGuid)) {
        FireIntegrationStateChanged(aIntegrationGuid);
    }
}

TZOLTIntegrationProgressInfoRecord
TZOLTApi::GetZOLTIntegrationProgressInfo(const QString& aIntegrationGuid) const {
    // The GUID is lower-cased like the store's keys. An unknown GUID gets a freshly initialized
    // record rather than an error.
    const auto it = mZOLTIntegrationStates.find(aIntegrationGuid.toLower());
    if (it != mZOLTIntegrationStates.end())
        return it->second.mRecord;
    TZOLTIntegrationProgressInfoRecord record;
    InitZOLTIntegrationProgressInfoRecord(record);
    return record;
}

// Removes only records whose status is exactly Completed, fires no event, and leaves Cancelled and
// Failed records in place.
void TZOLTApi::ClearCompletedMessages() {
    std::erase_if(mZOLTIntegrationStates, [](const auto& aEntry) {
        return aEntry.second.mRecord.TaskStatus == QLatin1String("Completed");
    });
}

// GUIDs come out spelt as first reported, not in the lower-case key form.
QStringList TZOLTApi::ZOLTIntegrationGuids() const {
    QStringList guids;
    for (const TZOLTProgressEntry* entry : EntriesInOrder())
        guids << entry->mGuid;
    return guids;
}

void TZOLTApi::ForgetIntegrationsOtherThan(const QStringList& aIntegrationGuids) {
    QSet<QString> kept;
    for (const QString& guid : aIntegrationGuids)
        kept.insert(guid.toLower());
    // The map keys are already lower case, so they are compared directly against the lower-cased
    // list; an empty list clears the whole store.
    std::erase_if(mZOLTIntegrationStates, [&](const auto& aEntry) { return !kept.contains(aEntry.first); });
}

// The pointers point into the map and stay valid only while no entry is added or removed. That is
// why PruneProgress copies the GUIDs before it erases.
std::vector<const TZOLTProgressEntry*> TZOLTApi::EntriesInOrder() const {
    std::vector<const TZOLTProgressEntry*> entries;
    entries.reserve(mZOLTIntegrationStates.size());
    for (const auto& [key, entry] : mZOLTIntegrationStates)
        entries.push_back(&entry);
    // mOrder values are unique, because each new entry takes the next counter value, so the sort
    // gives one fixed order.
    std::sort(entries.begin(), entries.end(),
              [](const auto* aLeft, const auto* aRight) { return aLeft->mOrder < aRight->mOrder; });
    return entries;
}

void TZOLTApi::StoreProgress(const QString& aGuid, const TZOLTIntegrationProgressInfoRecord& aRecord) {
    // try_emplace adds a default entry only for a new lower-case key. A GUID reported again in
    // other case, e.g. AB12 after ab12, updates the same entry and keeps its first spelling and
    // position.
    auto [it, added] = mZOLTIntegrationStates.try_emplace(aGuid.toLower());
    if (added) {
        it->second.mGuid = aGuid;
        // The counter only grows, so a GUID that was removed and is then reported again moves to
        // the end of the order.
        it->second.mOrder = mNextProgressOrder++;
    }
    it->second.mRecord = aRecord;
}

bool TZOLTApi::RemoveProgress(const QString& aGuid) {
    return mZOLTIntegrationStates.erase(aGuid.toLower()) > 0;
}

// Each Fire method calls its handler only when one is set, passing this object as the sender; with
// none set, the message is still handled.
void TZOLTApi::FireAuthMe() {
    if (mAuthMeEvent)
        mAuthMeEvent(this);
}

void TZOLTApi::FireSendSigninData() {
    if (mSendSigninDataEvent)
        mSendSigninDataEvent(this);
}

void TZOLTApi::FireGetDataResponse(const QString& aRequestId, const QString& aFailReason,
                                   const TJsonValue* aResult) {
    if (mGetDataResponseEvent)
        mGetDataResponseEvent(this, aRequestId, aFailReason, aResult);
}

void TZOLTApi::FireGetInfoResponse(const QString& aRequestId, const QString& aFailReason,
                                   const TJsonValue* aResult) {
    if (mGetInfoResponseEvent)
        mGetInfoResponseEvent(this, aRequestId, aFailReason, aResult);
}

void TZOLTApi::FireIntegrationStateChanged(const QString& aIntegrationGuid) {
    if (mIntegrationStateChangedEvent)
        mIntegrationStateChangedEvent(this, aIntegrationGuid);
}

void TZOLTApi::FireSetLocalDatasourceSettings(const QString& aCommaText) {
    if (mSetLocalDatasourceSettingsEvent)
        mSetLocalDatasourceSettingsEvent(this, aCommaText);
}

void TZOLTApi::FireShowLogs() {
    if (mShowLogsEvent)
        mShowLogsEvent(this);
}

void TZOLTApi::FireStateChanged() {
    if (mStateChangedEvent)
        mStateChangedEvent(this);
}
