#include "Unit_Session.h"

#include "Unit_SessionRules.h"

#include "cloudapi/Unit_CommunicationJson.h"
#include "https/Unit_FailureInWords.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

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
    for (QChar& c : key)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return key;
}

bool ScriptsDifferInNameOrEnabled(const TVoxidra2014CommunicationReplicatorScriptArray& aLeft,
                                  const TVoxidra2014CommunicationReplicatorScriptArray& aRight) {
    if (aLeft.size() != aRight.size())
        return true;
    for (size_t i = 0; i < aLeft.size(); ++i)
        if (aLeft[i].Name != aRight[i].Name || aLeft[i].Enabled != aRight[i].Enabled)
            return true;
    return false;
}

} // namespace

TSession::TSession(std::unique_ptr<IHttpsRequests> aRequests, std::function<QDateTime()> aNowLocal,
                   int aCallTimeout, std::function<QString()> aComputerName)
    : mNowLocal(std::move(aNowLocal))
    , mComputerName(std::move(aComputerName))
    , mCloudSession(
          mSignInResultRecord, std::move(aRequests), [this] { return mNowLocal(); }, aCallTimeout) {}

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

void TSession::SignedOut() {
    InitEventGetTokenResultRecord(mSignInResultRecord);
    mUnconfirmedCreate.reset();
    mCloudSession.BeginEpoch();
    mSecondsUntilRequestReplicatorList = -1;
    mSecondsUntilRequestReplicatorProgress = -1;
}

TVoxidra2014CommunicationEventReplicatorInfoRecord
TSession::GetReplicatorInfoRecord(const QString& aId) const {
    for (const auto& record : mReplicatorList)
        if (record.ReplicatorId == aId)
            return record;
    return TVoxidra2014CommunicationEventReplicatorInfoRecord();
}

bool TSession::IsListed(const QString& aId) const {
    return std::any_of(mReplicatorList.begin(), mReplicatorList.end(),
                       [&](const auto& aListed) { return aListed.ReplicatorId == aId; });
}

void TSession::ApplyLocalDatasourceSettings(const std::vector<std::pair<QString, QString>>& aSettings) {
    for (const auto& [id, settings] : aSettings)
        for (auto& record : mReplicatorList)
            if (record.ReplicatorId == id &&
                VariantValueToText(GetIdentifierValue(record.DatasourceSettings, QStringLiteral("Source"),
                                                      QString())) == u"Local")
                IdentifierValueArrayFromJsonText(settings, record.DatasourceSettings);
}

TSession::TListApplied
TSession::ApplyReplicatorList(const TVoxidra2014CommunicationEventReplicatorListResultRecord& aList) {
    TListApplied applied;
    mLumedraTimeDifference = mNowLocal().offsetFromUtc() / 86400.0;

    const auto& answer = aList.InfoRecords;
    // The new integration is the first one of the answer that was not listed before, also when another
    // one disappeared at the same time and the counts are equal.
    for (const auto& record : answer)
        if (!IsListed(record.ReplicatorId)) {
            applied.mNewId = record.ReplicatorId;
            break;
        }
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
    for (size_t i = 0; i + 1 < mReplicatorList.size(); ++i)
        for (size_t j = i + 1; j < mReplicatorList.size(); ++j)
            if (SortKeyOf(mReplicatorList[i].ApplicationName) > SortKeyOf(mReplicatorList[j].ApplicationName))
                std::swap(mReplicatorList[i], mReplicatorList[j]);
    if (mOnListApplied)
        mOnListApplied(applied);

    mLumedraState = eLumedraStateOK;
    mCloudOfflineSince = QDateTime();
    mCloudProblem.clear();
    CloudStateChanged();
    ScheduleReplicatorListRequest(0);
    return applied;
}

std::optional<TVoxidra2014CommunicationEventReplicatorListResultRecord>
TSession::ReadList(TCallFailure* aFailure) {
    const auto answer = mCloudSession.GetIntegrationList(aFailure);
    if (!answer)
        return std::nullopt;
    TVoxidra2014CommunicationEventReplicatorListResultRecord list;
    ReplicatorListResultFromJsonText(*answer, list);
    return list;
}

std::optional<TVoxidra2014CommunicationEventReplicatorListResultRecord>
TSession::PeriodicListAnswer(const QString& aResponse) {
    const TListAnswerOutcome outcome =
        ListAnswerPolicy(mLumedraAsyncErrorCounter, IsIntegrationListAnswer(aResponse), mLumedraState);
    mLumedraAsyncErrorCounter = outcome.mErrorCounter;
    if (!outcome.mApply) {
        if (!mCloudOfflineSince.isValid())
            mCloudOfflineSince = mNowLocal();
        if (outcome.mStateChanged) {
            mLumedraState = outcome.mState;
            CloudStateChanged();
        }
        return std::nullopt;
    }
    TVoxidra2014CommunicationEventReplicatorListResultRecord list;
    ReplicatorListResultFromJsonText(aResponse, list);
    return list;
}

bool TSession::Connect() {
    mCloudConnecting = true;
    mCloudProblem.clear();
    CloudStateChanged();
    TCallFailure failure;
    const auto list = ReadList(&failure);
    mCloudConnecting = false;
    if (list) {
        ApplyReplicatorList(*list);
        return true;
    }
    MarkOffline();
    // The status and the HTTP code of the failure; an answer's body (a proxy's page) does not fit the line.
    mCloudProblem = QStringLiteral("Status=") + HttpsWithCertCheckResponseStatusName(failure.State) +
                    (failure.Phrase.isEmpty() ? QString() : QStringLiteral(", Code=") + failure.Phrase);
    if (mLumedraState == eLumedraStateOK)
        mLumedraState = eLumedraStateNotOk;
    CloudStateChanged();
    return false;
}

void TSession::MarkOffline() {
    if (!mCloudOfflineSince.isValid())
        mCloudOfflineSince = mNowLocal();
}

void TSession::CloudStateChanged() {
    if (mOnCloudStateChanged)
        mOnCloudStateChanged();
}

bool TSession::ListCountdownFires() {
    if (!CountdownStep(mSecondsUntilRequestReplicatorList))
        return false;
    mSecondsUntilRequestReplicatorList = 30;
    return true;
}

bool TSession::ProgressCountdownFires() {
    if (!CountdownStep(mSecondsUntilRequestReplicatorProgress))
        return false;
    mSecondsUntilRequestReplicatorProgress = 15;
    return true;
}

void TSession::ScheduleReplicatorListRequest(int aSeconds) {
    const QString thisComputer = mComputerName();
    const bool anyRemoteEnabled =
        std::any_of(mReplicatorList.begin(), mReplicatorList.end(), [&](const auto& aRecord) {
            return aRecord.Enabled && aRecord.CreatorComputerName != thisComputer;
        });
    mSecondsUntilRequestReplicatorList =
        ScheduledListCountdown(IsSignedIn(), aSeconds, mSecondsUntilRequestReplicatorList, anyRemoteEnabled);
}
