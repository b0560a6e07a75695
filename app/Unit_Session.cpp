/*
 * Keeps the signed-in user's integration list in step with the cloud and carries out creates,
 * changes and deletes whose answers may be lost. Every list the cloud sends is parsed and passes
 * through ApplyList. ApplyList replaces and sorts mReplicatorList, writes back local data source
 * settings, fires mOnListApplied, then marks the cloud as reached and re-arms the list countdown.
 * A read that fails goes through ListUnread, which records the offline time and the failure.
 * CreateIntegration keeps mUnconfirmedCreate from one call to the next, and SignedOut drops it, so
 * a create is only sent again once a read list proves it was not stored.
 */
#include "Unit_Session.h"

#include "Unit_SessionRules.h"

#include "cloudapi/Unit_CommunicationJson.h"
#include "https/Unit_FailureInWords.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "winutil/Unit_WindowsHelpers.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Splits on any run of CR/LF, skipping empty lines; the first line whose key before its first '='
// matches case-insensitively decides. Its value must be exactly "True":
// "storedatasourcesettingslocal=True" gives true, "StoreDatasourceSettingsLocal=true" gives false.
// A line starting with '=' has eq 0 and is skipped, and a missing key gives false.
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

// The Windows version's order, kept so both list integrations alike: names compared with only A to Z
// lowered, exchanged pairwise.
QString SortKeyOf(const QString& aName) {
    QString key = aName;
    // Adding 32 turns A..Z into a..z; any other character keeps its case, so a name starting with
    // a non-ASCII capital sorts by its raw code.
    for (QChar& c : key)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return key;
}

// Order-sensitive: scripts are compared position by position, and only Name and Enabled count, so
// any other script field may differ unnoticed.
bool ScriptsDifferInNameOrEnabled(const TVoxidra2014CommunicationReplicatorScriptArray& aLeft,
                                  const TVoxidra2014CommunicationReplicatorScriptArray& aRight) {
    if (aLeft.size() != aRight.size())
        return true;
    for (size_t i = 0; i < aLeft.size(); ++i)
        if (aLeft[i].Name != aRight[i].Name || aLeft[i].Enabled != aRight[i].Enabled)
            return true;
    return false;
}

// A call that ran into the time-out may still be under way in the cloud: a list read at once does not
// show what it makes yet.
bool RanIntoTheTimeOut(const TCallFailure& aFailure) {
    // Status 0 means no HTTP status arrived at all; only the time-out state counts, not other
    // transport failures.
    return aFailure.Status == 0 && aFailure.State == eHttpsWithCertCheckResponseStatusTimeout;
}

// Whether aRecord, as listed, shows what aUpdate asked for: the parts its kind changes, as its body
// carried them. The body leaves out what is empty (an area code left empty, a setting without a
// value), and the cloud stores it so: compared with the update as it was asked for, a change the cloud
// had made was said not to be saved.
bool ListedAsChanged(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord,
                     const TVoxidra2014CommunicationCommandIntegrationUpdateRecord& aUpdate) {
    const TVoxidra2014CommunicationEventReplicatorInfoRecord asked = IntegrationSettingsAsSent(aUpdate);
    const bool name = aRecord.ApplicationName == asked.ApplicationName;
    const bool numbers = IdentifierValueArraysEqual(aRecord.NumberSettings, asked.NumberSettings);
    const bool notification =
        NotificationTemplatesEqual(aRecord.NotificationTemplate, asked.NotificationTemplate);
    const bool scripts = ReplicatorScriptArraysEqual(aRecord.Scripts, asked.Scripts);
    const bool interval = aRecord.AutoUpdateFlags == asked.AutoUpdateFlags;
    // All five comparisons are computed up front; the update's kind picks which of them must hold.
    // A rename matches on the name whether it came as ReplicatorName or, through UpdateOf, as
    // ApplicationName.
    switch (aUpdate.UpdateType) {
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateEnabled:
        return aRecord.Enabled == asked.Enabled;
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateApplicationName:
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateReplicatorName:
        return name;
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateNumberSettings:
        return numbers;
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateClientNotification:
        return notification;
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts:
        return scripts;
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronizationInfo:
        return interval;
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll:
        // The data source settings as sent: while the tenant keeps them here, the placeholder.
        return name && numbers && notification && scripts && interval &&
               aRecord.DatasourceType == asked.DatasourceType &&
               DatasourceFieldArraysEqual(aRecord.DatasourceFields, asked.DatasourceFields) &&
               IdentifierValueArraysEqual(aRecord.DatasourceSettings, asked.DatasourceSettings);
    // "Synchronize" changes nothing the list shows, so it is never taken as seen.
    // ChangeIntegration does not look for it in any case.
    case eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronize:
        return false;
    }
    // An UpdateType outside the listed cases is never taken as shown.
    return false;
}

} // namespace

// The cloud session gets a reference to mSignInResultRecord and a lambda calling mNowLocal through
// this, so both are read at call time, not captured now.
TSession::TSession(std::unique_ptr<IHttpsRequests> aRequests, std::function<QDateTime()> aNowLocal,
                   int aCallTimeout, std::function<QString()> aComputerName)
    : mNowLocal(std::move(aNowLocal))
    , mComputerName(std::move(aComputerName))
    , mCloudSession(
          mSignInResultRecord, std::move(aRequests), [this] { return mNowLocal(); }, aCallTimeout) {}

// The local-storage flag is taken only from a sign-in's ApiSettings; Refreshed leaves it as it
// was. The first list read is due in 30 s and progress in 15 s, the same periods the countdowns
// are re-armed with.
void TSession::SignedIn(const TVoxidra2014CommunicationEventGetTokenResultRecord& aResult) {
    mSignInResultRecord = aResult;
    mCloudSession.BeginEpoch();
    mStoreDatasourceSettingsLocal = ApiSettingsStoreLocally(mSignInResultRecord.ApiSettings);
    mSecondsUntilRequestReplicatorList = 30;
    mSecondsUntilRequestReplicatorProgress = 15;
}

void TSession::Refreshed(const TVoxidra2014CommunicationEventGetTokenResultRecord& aResult) {
    mSignInResultRecord = aResult;
}

// mReplicatorList, the local data source settings and the cloud's state are left as they are; only
// the user's result, the pending create and the countdowns are reset.
void TSession::SignedOut() {
    InitEventGetTokenResultRecord(mSignInResultRecord);
    mUnconfirmedCreate.reset();
    mCloudSession.BeginEpoch();
    mSecondsUntilRequestReplicatorList = -1;
    mSecondsUntilRequestReplicatorProgress = -1;
}

TVoxidra2014CommunicationEventReplicatorInfoRecord
TSession::GetReplicatorInfoRecord(const QString& aId) const {
    // Linear search; with duplicate ids, the first listed record wins.
    for (const auto& record : mReplicatorList)
        if (record.ReplicatorId == aId)
            return record;
    return TVoxidra2014CommunicationEventReplicatorInfoRecord();
}

bool TSession::IsListed(const QString& aId) const {
    return std::any_of(mReplicatorList.begin(), mReplicatorList.end(),
                       [&](const auto& aListed) { return aListed.ReplicatorId == aId; });
}

void TSession::SetLocalDatasourceSettings(std::vector<std::pair<QString, QString>> aSettings) {
    mLocalDatasourceSettings = std::move(aSettings);
    ApplyLocalDatasourceSettings();
}

void TSession::SetLocalDatasourceSettings(const QString& aId, const QString& aJson) {
    const auto line = std::find_if(mLocalDatasourceSettings.begin(), mLocalDatasourceSettings.end(),
                                   [&](const auto& aLine) { return aLine.first == aId; });
    // An empty JSON text removes the id's line; a known id is overwritten in place; a new id is
    // appended. Removing a line does not undo settings already written into a listed record; the
    // next list applied brings the cloud's record back.
    if (aJson.isEmpty()) {
        if (line != mLocalDatasourceSettings.end())
            mLocalDatasourceSettings.erase(line);
    } else if (line != mLocalDatasourceSettings.end()) {
        line->second = aJson;
    } else {
        mLocalDatasourceSettings.emplace_back(aId, aJson);
    }
    ApplyLocalDatasourceSettings();
}

void TSession::ApplyLocalDatasourceSettings() {
    // The cloud only ever receives the placeholder {"Source":"Local"} (see
    // KeepDatasourceSettingsLocal), so listed records carry that. This puts the service's real
    // settings back, but only into records whose Source reads "Local"; every other record keeps
    // what the cloud sent.
    if (!mStoreDatasourceSettingsLocal)
        return;
    for (const auto& [id, settings] : mLocalDatasourceSettings)
        for (auto& record : mReplicatorList)
            if (record.ReplicatorId == id &&
                VariantValueToText(GetIdentifierValue(record.DatasourceSettings, QStringLiteral("Source"),
                                                      QString())) == u"Local")
                IdentifierValueArrayFromJsonText(settings, record.DatasourceSettings);
}

TSession::TListApplied
TSession::ApplyReplicatorList(const TVoxidra2014CommunicationEventReplicatorListResultRecord& aList,
                              TListCause aCause) {
    // An empty stored id lets ApplyList derive the new integration from the answer itself.
    return ApplyList(aList, aCause, QString());
}

TSession::TListApplied
TSession::ApplyListOfCreate(const TVoxidra2014CommunicationEventReplicatorListResultRecord& aList,
                            const QString& aStoredId) {
    return ApplyList(aList, TListCause::eChange, aStoredId);
}

TSession::TListApplied
TSession::ApplyList(const TVoxidra2014CommunicationEventReplicatorListResultRecord& aList, TListCause aCause,
                    const QString& aStoredId) {
    TListApplied applied;
    applied.mCause = aCause;
    // offsetFromUtc gives seconds, so UTC+2 gives 7200 / 86400 ≈ 0.0833 days.
    mLumedraTimeDifference = mNowLocal().offsetFromUtc() / 86400.0;

    const auto& answer = aList.InfoRecords;
    // The new integration is the first one of the answer that was not listed before, also when another
    // one disappeared at the same time and the counts are equal; a create found in the list is the one
    // it stored, also when a list read meanwhile showed it already.
    applied.mNewId = aStoredId;
    // Must run before mReplicatorList is replaced, since IsListed reads the old list, and it
    // follows the answer's order before sorting. Listed {A, B}, answer {A, C}: the counts are
    // equal, yet mNewId is C.
    if (applied.mNewId.isEmpty())
        for (const auto& record : answer)
            if (!IsListed(record.ReplicatorId)) {
                applied.mNewId = record.ReplicatorId;
                break;
            }
    // mChanged reflects only a different count, or an id, name or Enabled flag no longer found.
    // For the default scripts record, the script names and flags also count. A changed number
    // setting alone leaves the menu as it is.
    if (answer.size() != mReplicatorList.size()) {
        applied.mChanged = true;
    } else {
        for (const auto& current : mReplicatorList) {
            const auto match = std::find_if(answer.begin(), answer.end(), [&](const auto& aRecord) {
                return aRecord.ReplicatorId == current.ReplicatorId &&
                       aRecord.ApplicationName == current.ApplicationName &&
                       aRecord.Enabled == current.Enabled;
            });
            if (match == answer.end() || (current.ReplicatorId == kDefaultScriptsId &&
                                          ScriptsDifferInNameOrEnabled(current.Scripts, match->Scripts))) {
                applied.mChanged = true;
                break;
            }
        }
    }

    mReplicatorList = answer;
    // A periodic answer leaves the cloud session's older list requests alone; reads, changes and
    // creates do not.
    if (aCause != TListCause::ePeriodic)
        mCloudSession.ListsAskedSoFarAreOlder();
    // Exchange sort: each position is swapped with any later name whose key is smaller. Equal keys
    // are never swapped directly, but their order can still change: "b", "B", "a" becomes "a",
    // "B", "b".
    for (size_t i = 0; i + 1 < mReplicatorList.size(); ++i)
        for (size_t j = i + 1; j < mReplicatorList.size(); ++j)
            if (SortKeyOf(mReplicatorList[i].ApplicationName) > SortKeyOf(mReplicatorList[j].ApplicationName))
                std::swap(mReplicatorList[i], mReplicatorList[j]);
    // Must follow the replacement: the fresh records carry only the cloud's placeholder settings.
    ApplyLocalDatasourceSettings();
    // Listeners see the new list while mLumedraState and the offline time still show the state
    // from before.
    if (mOnListApplied)
        mOnListApplied(applied);

    // Any list applied, whatever its cause, counts as the cloud reached: offline time and the last
    // problem are cleared.
    mLumedraState = eLumedraStateOK;
    mCloudOfflineSince = QDateTime();
    mCloudProblem.reset();
    CloudStateChanged();
    // 0 asks ScheduledListCountdown for the periodic rule, which also weighs whether an
    // integration of another computer is enabled.
    ScheduleReplicatorListRequest(0);
    return applied;
}

const QString TSession::kNotAList = QStringLiteral("The answer was not the list of recognitions");

std::optional<TVoxidra2014CommunicationEventReplicatorListResultRecord>
TSession::ReadList(TCallFailure* aFailure) {
    const auto answer = mCloudSession.GetIntegrationList(aFailure);
    if (!answer)
        return std::nullopt;
    // A page that is no list, read as one, emptied the window: a user who believed the integrations
    // gone made them again.
    TVoxidra2014CommunicationEventReplicatorListResultRecord list;
    // A status-200 page that does not parse becomes a failure carrying kNotAList. aFailure may be
    // null, and the list is left untouched either way.
    if (!ReplicatorListResultFromJsonText(*answer, list)) {
        if (aFailure)
            *aFailure = NotAListFailure();
        return std::nullopt;
    }
    return list;
}

bool TSession::PeriodicListAnswer(const QString& aResponse) {
    TVoxidra2014CommunicationEventReplicatorListResultRecord list;
    const bool isList = ReplicatorListResultFromJsonText(aResponse, list);
    // ListAnswerPolicy decides from the failures in a row, whether this answer parsed, and the
    // current state. Its counter is stored even when nothing else changes.
    const TListAnswerOutcome outcome = ListAnswerPolicy(mLumedraAsyncErrorCounter, isList, mLumedraState);
    mLumedraAsyncErrorCounter = outcome.mErrorCounter;
    if (!outcome.mApply) {
        // The offline time keeps the first failure's moment across later failures. Only a state
        // change fires the event, so a newly set offline time may go unannounced until then.
        if (!mCloudOfflineSince.isValid())
            mCloudOfflineSince = mNowLocal();
        if (outcome.mStateChanged) {
            mLumedraState = outcome.mState;
            CloudStateChanged();
        }
        return false;
    }
    ApplyReplicatorList(list, TListCause::ePeriodic);
    return true;
}

bool TSession::Connect() {
    // Announced before the read, so the status line can show the attempt while ReadList waits for
    // its answer.
    mCloudConnecting = true;
    mCloudProblem.reset();
    CloudStateChanged();
    TCallFailure failure;
    const auto list = ReadList(&failure);
    // The flag's drop is announced by ApplyReplicatorList or ListUnread, since both fire
    // CloudStateChanged.
    mCloudConnecting = false;
    if (list) {
        ApplyReplicatorList(*list, TListCause::eRead);
        return true;
    }
    ListUnread(failure);
    return false;
}

std::optional<TVoxidra2014CommunicationEventReplicatorListResultRecord> TSession::ReadListOrSayWhy() {
    TCallFailure failure;
    auto list = ReadList(&failure);
    if (!list)
        ListUnread(failure);
    return list;
}

TCallFailure TSession::NotAListFailure() {
    // Answered with status 200, but no list: the words are the failure's body.
    TCallFailure failure;
    failure.Body = kNotAList;
    failure.State = eHttpsWithCertCheckResponseStatusSuccess;
    failure.Status = 200;
    return failure;
}

void TSession::ListUnread(const TCallFailure& aFailure) {
    if (!mCloudOfflineSince.isValid())
        mCloudOfflineSince = mNowLocal();
    // Kept as it came: the status line says it in words (an answer that is no list carries its words).
    mCloudProblem = aFailure;
    // Only OK degrades to NotOk; NeverOk, or any other state, stays as it is.
    if (mLumedraState == eLumedraStateOK)
        mLumedraState = eLumedraStateNotOk;
    CloudStateChanged();
}

void TSession::CloudStateChanged() {
    if (mOnCloudStateChanged)
        mOnCloudStateChanged();
}

bool TSession::ListCountdownFires() {
    // CountdownStep decides whether this tick fires; a firing countdown is re-armed to 30 s.
    if (!CountdownStep(mSecondsUntilRequestReplicatorList))
        return false;
    mSecondsUntilRequestReplicatorList = 30;
    return true;
}

bool TSession::ProgressCountdownFires() {
    // Same as the list countdown, re-armed to 15 s.
    if (!CountdownStep(mSecondsUntilRequestReplicatorProgress))
        return false;
    mSecondsUntilRequestReplicatorProgress = 15;
    return true;
}

void TSession::ScheduleReplicatorListRequest(int aSeconds) {
    const QString thisComputer = mComputerName();
    // An enabled integration created on another computer may change without this tool knowing;
    // this flag is handed to ScheduledListCountdown.
    const bool anyRemoteEnabled =
        std::any_of(mReplicatorList.begin(), mReplicatorList.end(), [&](const auto& aRecord) {
            return aRecord.Enabled && aRecord.CreatorComputerName != thisComputer;
        });
    mSecondsUntilRequestReplicatorList =
        ScheduledListCountdown(IsSignedIn(), aSeconds, mSecondsUntilRequestReplicatorList, anyRemoteEnabled);
}

TVoxidra2014CommunicationIntegrationBaseRecord
TSession::IntegrationSettingsOf(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand) {
    // CloudSync is not copied here; CreateIntegration sets it on its own.
    TVoxidra2014CommunicationIntegrationBaseRecord settings;
    settings.IntegrationGuid = aCommand.ReplicatorId;
    settings.ApplicationName = aCommand.ApplicationName;
    settings.NumberSettings = aCommand.NumberSettings;
    settings.NotificationTemplate = aCommand.NotificationTemplate;
    settings.DatasourceType = aCommand.DatasourceType;
    settings.DatasourceFields = aCommand.DatasourceFields;
    settings.DatasourceSettings = aCommand.DatasourceSettings;
    settings.Scripts = aCommand.Scripts;
    settings.WizardSettings = aCommand.WizardSettings;
    settings.AutoUpdateFlags = aCommand.AutoUpdateFlags;
    settings.Enabled = aCommand.Enabled;
    return settings;
}

TVoxidra2014CommunicationCommandIntegrationUpdateRecord
TSession::UpdateOf(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand) {
    TVoxidra2014CommunicationCommandIntegrationUpdateRecord update;
    update.IntegrationSettings = IntegrationSettingsOf(aCommand);
    // Renames always reach the cloud as ApplicationName; ListedAsChanged treats both kinds alike.
    update.UpdateType =
        aCommand.UpdateType == eVoxidra2014CommunicationCommandReplicatorInfoUpdateReplicatorName
            ? eVoxidra2014CommunicationCommandReplicatorInfoUpdateApplicationName
            : aCommand.UpdateType;
    return update;
}

void TSession::KeepDatasourceSettingsLocal(TVoxidra2014CommunicationIntegrationBaseRecord& aSettings) const {
    if (mStoreDatasourceSettingsLocal)
        aSettings.DatasourceSettings = {{QStringLiteral("Source"), QStringLiteral("Local")}};
}

bool TSession::ApplyAnswer(const QString& aAnswer, TChangeResult& aResult) {
    // The answer of a change is the fresh list; a page in its place (a guest network's, a proxy's)
    // emptied the window, and the change it stood for never reached the cloud.
    TVoxidra2014CommunicationEventReplicatorListResultRecord list;
    if (!ReplicatorListResultFromJsonText(aAnswer, list)) {
        aResult.mError = NotAListFailure();
        return false;
    }
    // mId is the list's first new integration; ChangeIntegration and DeleteIntegration clear it
    // again.
    aResult.mSaved = true;
    aResult.mId = ApplyReplicatorList(list).mNewId;
    return true;
}

TSession::TChangeResult
TSession::CreateIntegration(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand,
                            bool aCloudSync, bool aCloudOnly, int aSource) {
    TVoxidra2014CommunicationCommandIntegrationCreateRecord create;
    create.UserGuid = mSignInResultRecord.UserGuid;
    create.TenantGuid = mSignInResultRecord.TenantGuid;
    create.IntegrationSettings = IntegrationSettingsOf(aCommand);
    KeepDatasourceSettingsLocal(create.IntegrationSettings);
    // A create is always enabled, whatever the command says.
    create.IntegrationSettings.Enabled = true;
    create.IntegrationSettings.CloudSync = aCloudSync;
    // Cloud-only creates name no computer or Windows user; unless they are unlinked scripts,
    // GiveCreateIdentity supplies what identifies them instead.
    if (!aCloudOnly) {
        create.ComputerName = mComputerName();
        create.WindowsUserName = GetWindowsUserName(QString());
    } else if (!IsUnlinkedScriptsCreate(create)) {
        GiveCreateIdentity(create);
    }

    TChangeResult result;
    // A create whose answer was lost is not sent again before the cloud's list shows that it was not
    // stored: every try of the user stored another copy, each synchronising and popping up on its own.
    if (mUnconfirmedCreate && CreateLooksForUnconfirmed(*mUnconfirmedCreate, create, aSource)) {
        const auto list = ReadList();
        // The list cannot tell, so nothing is sent: the earlier error comes back with an unknown
        // outcome, and mUnconfirmedCreate stays for the next try.
        if (!list) {
            result.mError = mUnconfirmedCreate->mError;
            result.mOutcomeUnknown = true;
            return result;
        }
        const QString storedId = FindRecordOfCreate(list->InfoRecords, *mUnconfirmedCreate);
        // Proven not stored: forgotten, and the code falls through to a fresh post.
        if (storedId.isEmpty()) {
            mUnconfirmedCreate.reset();
        } else {
            TUnconfirmedCreate unconfirmed = std::move(*mUnconfirmedCreate);
            mUnconfirmedCreate.reset();
            ApplyListOfCreate(*list, storedId);
            result.mId = storedId;
            // Unchanged since the lost answer: saved without any call.
            if (SameCreate(unconfirmed.mCreate, create)) {
                result.mSaved = true;
                return result;
            }
            // Changed in the wizard since: the stored integration takes the change. Should that fail,
            // the next try looks for it again rather than making another one.
            TVoxidra2014CommunicationCommandReplicatorInfoRecord change = aCommand;
            change.ReplicatorId = storedId;
            change.UpdateType = IsUnlinkedScriptsCreate(create)
                                    ? eVoxidra2014CommunicationCommandReplicatorInfoUpdateScripts
                                    : eVoxidra2014CommunicationCommandReplicatorInfoUpdateAll;
            const TChangeResult changed = ChangeIntegration(UpdateOf(change));
            result.mSaved = changed.mSaved;
            if (!changed.mSaved) {
                result.mError = changed.mError;
                result.mOutcomeUnknown = changed.mOutcomeUnknown;
                result.mListRead = changed.mListRead;
                result.mChangeFailed = true;
                mUnconfirmedCreate = std::move(unconfirmed);
            }
            return result;
        }
    }

    // The ids listed before the post let FindRecordOfCreate tell a new record from an old one.
    QStringList listedBefore;
    for (const auto& record : mReplicatorList)
        listedBefore << record.ReplicatorId;
    const auto answer = mCloudSession.PostIntegration(create, &result.mError);
    if (answer) {
        // An answer that is no list leaves mSaved false with kNotAList and records no unconfirmed
        // create.
        ApplyAnswer(*answer, result);
        return result;
    }
    // A definite refusal, or any outcome not unknown, returns the error as is, without reading the
    // list.
    if (OutcomeOf(result.mError) != TCallOutcome::eUnknown)
        return result;
    const auto list = ReadList();
    if (!list) {
        mUnconfirmedCreate = TUnconfirmedCreate{create, listedBefore, result.mError, aSource};
        result.mOutcomeUnknown = true;
        return result;
    }
    TUnconfirmedCreate unconfirmed{create, listedBefore, result.mError, aSource};
    const QString storedId = FindRecordOfCreate(list->InfoRecords, unconfirmed);
    // Not found after any other unknown failure counts as not stored, and the error is returned.
    if (storedId.isEmpty()) {
        // Not there yet is no proof after a time-out: taken for a refusal, the next Finish stored a
        // second copy once the cloud had stored the first.
        if (RanIntoTheTimeOut(result.mError)) {
            mUnconfirmedCreate = std::move(unconfirmed);
            result.mOutcomeUnknown = true;
            result.mListRead = true;
        }
        return result;
    }
    // Stored, only the answer was lost: saved.
    ApplyListOfCreate(*list, storedId);
    result.mSaved = true;
    result.mError = TCallFailure();
    result.mId = storedId;
    return result;
}

TSession::TChangeResult
TSession::ChangeIntegration(TVoxidra2014CommunicationCommandIntegrationUpdateRecord aUpdate) {
    // aUpdate arrives by value, so the placeholder and identity filled in here never reach the
    // caller's copy.
    KeepDatasourceSettingsLocal(aUpdate.IntegrationSettings);
    aUpdate.UserGuid = mSignInResultRecord.UserGuid;
    aUpdate.TenantGuid = mSignInResultRecord.TenantGuid;
    aUpdate.ComputerName = mComputerName();
    aUpdate.WindowsUserName = GetWindowsUserName(QString());
    TChangeResult result;
    if (const auto answer = mCloudSession.PutIntegration(aUpdate, &result.mError))
        ApplyAnswer(*answer, result);
    else if (aUpdate.UpdateType != eVoxidra2014CommunicationCommandReplicatorInfoUpdateSynchronize)
        LookWhetherMade(result, [&](const TVoxidra2014CommunicationEventReplicatorInfoArray& aList) {
            const QString& id = aUpdate.IntegrationSettings.IntegrationGuid;
            return std::any_of(aList.begin(), aList.end(), [&](const auto& aRecord) {
                // Made means the id is listed and the parts its kind changes match the body as
                // sent.
                return aRecord.ReplicatorId == id && ListedAsChanged(aRecord, aUpdate);
            });
        });
    // Cleared because ApplyAnswer's "new" integration means nothing for a change.
    result.mId.clear();
    return result;
}

TSession::TChangeResult TSession::DeleteIntegration(const QString& aId) {
    TChangeResult result;
    if (const auto answer = mCloudSession.DeleteIntegration(aId, &result.mError))
        ApplyAnswer(*answer, result);
    else
        LookWhetherMade(result, [&](const TVoxidra2014CommunicationEventReplicatorInfoArray& aList) {
            // A delete counts as made once no listed record has the id.
            return std::none_of(aList.begin(), aList.end(),
                                [&](const auto& aRecord) { return aRecord.ReplicatorId == aId; });
        });
    result.mId.clear();
    return result;
}

void TSession::LookWhetherMade(
    TChangeResult& aResult,
    const std::function<bool(const TVoxidra2014CommunicationEventReplicatorInfoArray&)>& aMade) {
    // A page in place of the list keeps the list, and the status line says why, as after Connect.
    const auto list = ReadListOrSayWhy();
    // Only an unknown outcome is worth checking in the list; a known refusal keeps its error.
    const bool unknown = OutcomeOf(aResult.mError) == TCallOutcome::eUnknown;
    // With no list, a known refusal stays a plain failure, while an unknown outcome is reported as
    // unknown with mListRead false.
    if (!list) {
        aResult.mOutcomeUnknown = unknown;
        return;
    }
    ApplyReplicatorList(*list, TListCause::eRead);
    aResult.mListReadAgain = true;
    if (!unknown)
        return;
    // Told that it failed while the page behind already showed it made, the user was told the opposite
    // of what happened.
    if (aMade(list->InfoRecords)) {
        aResult.mSaved = true;
        aResult.mError = TCallFailure();
    } else if (RanIntoTheTimeOut(aResult.mError)) {
        aResult.mOutcomeUnknown = true;
        aResult.mListRead = true;
    }
}
