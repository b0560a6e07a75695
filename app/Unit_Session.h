#pragma once

#include "Unit_CloudSession.h"
#include "Unit_LostCreate.h"

#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The signed-in user's session as the tool keeps it, without a window: the sign-in result, the
// integration list, the cloud's state and since when it is offline, a create whose answer was lost,
// and the list and progress countdowns. Whoever shows it reads it here (the configuration window
// through its model); the operations that change it go through here and through its cloud session,
// which it owns. What a change means for the windows and the local service is the caller's business:
// the session says what happened, in its results and through its two events.
class TSession {
public:
    // aRequests is required (std::invalid_argument without it); aNowLocal is the clock of the offline
    // time and the cloud log; aComputerName this computer's name as integrations record their creator.
    TSession(std::unique_ptr<IHttpsRequests> aRequests, std::function<QDateTime()> aNowLocal,
             int aCallTimeout, std::function<QString()> aComputerName);
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    TCloudSession& Cloud() { return mCloudSession; }

    // Sign-in and sign-out.
    const TVoxidra2014CommunicationEventGetTokenResultRecord& SignInResult() const {
        return mSignInResultRecord;
    }
    // Signed in, as the program tests it: a sign-in result with an e-mail address.
    bool IsSignedIn() const { return !mSignInResultRecord.Email.isEmpty(); }
    // A new sign-in: its result, a new session for the cloud's answers, and the countdowns armed.
    void SignedIn(const TVoxidra2014CommunicationEventGetTokenResultRecord& aResult);
    // A refreshed token: only the result changes.
    void Refreshed(const TVoxidra2014CommunicationEventGetTokenResultRecord& aResult);
    // Everything of the user goes: the result, an unconfirmed create, the countdowns.
    void SignedOut();
    // The tenant keeps data source settings on this computer ("StoreDatasourceSettingsLocal=True").
    bool StoreDatasourceSettingsLocal() const { return mStoreDatasourceSettingsLocal; }

    // The integration list, sorted by name as the Windows version sorts it.
    const TVoxidra2014CommunicationEventReplicatorInfoArray& ReplicatorList() const {
        return mReplicatorList;
    }
    // The listed integration with this id; the default record when none is listed.
    TVoxidra2014CommunicationEventReplicatorInfoRecord GetReplicatorInfoRecord(const QString& aId) const;
    bool IsListed(const QString& aId) const;
    // The data source settings the local service keeps, by integration id, as JSON texts: while the
    // tenant keeps them on this computer, every list applied gives them to its integrations whose
    // source is local. All of them as the service told them, or one integration's as the tool handed
    // them over (empty: it has none any more); the list in hand takes them at once.
    void SetLocalDatasourceSettings(std::vector<std::pair<QString, QString>> aSettings);
    void SetLocalDatasourceSettings(const QString& aId, const QString& aJson);

    // Why a list was applied: a change's answer (or a create found in the list), a list read on its
    // own (the window's "Connect", a read after a refused change), or the periodic list's answer.
    enum class TListCause { eChange, eRead, ePeriodic };
    // What applying a list did: its cause, whether the window's menu must be rebuilt, and the
    // integration a create stored: the first of the answer that was not listed before, or the one the
    // session found for a create whose answer was lost (empty when none).
    struct TListApplied {
        TListCause mCause = TListCause::eChange;
        bool mChanged = false;
        QString mNewId;
    };
    // The cloud answered with a list: it becomes the list, and the cloud counts as reached.
    TListApplied ApplyReplicatorList(const TVoxidra2014CommunicationEventReplicatorListResultRecord& aList,
                                     TListCause aCause = TListCause::eChange);
    // Reads the cloud's list now. A failure, or an answer that is no list (a guest network's or a
    // proxy's page with status 200), leaves the list as it is and gives the call error (for a page the
    // words kNotAList); the state is the caller's to change.
    std::optional<TVoxidra2014CommunicationEventReplicatorListResultRecord>
    ReadList(TCallFailure* aFailure = nullptr);
    // The same, and a failure goes into the cloud's state: offline since now, and what went wrong.
    std::optional<TVoxidra2014CommunicationEventReplicatorListResultRecord> ReadListOrSayWhy();
    static const QString kNotAList;
    // The periodic list's answer: applied, when it is a list; otherwise the failures in a row are
    // counted, and the third says the connection is lost. True when it was applied.
    bool PeriodicListAnswer(const QString& aResponse);
    // "Connect": says that it tries, reads the list and applies it; otherwise says what failed and
    // keeps the list. True when a list came.
    bool Connect();

    // The cloud's state as the status line shows it.
    TLumedraStateEnum LumedraState() const { return mLumedraState; }
    int LumedraAsyncErrorCounter() const { return mLumedraAsyncErrorCounter; }
    // Since when no list came; invalid while the cloud answers.
    QDateTime CloudOfflineSince() const { return mCloudOfflineSince; }
    bool CloudConnecting() const { return mCloudConnecting; }
    // What the last try of "Connect" failed with; nothing when it did not fail.
    const std::optional<TCallFailure>& CloudProblem() const { return mCloudProblem; }
    // Local time minus UTC (days) at the last list.
    double LumedraTimeDifference() const { return mLumedraTimeDifference; }

    // The countdowns of the one-second tick; -1 is off.
    int SecondsUntilRequestReplicatorList() const { return mSecondsUntilRequestReplicatorList; }
    // One tick of each: true when it fires, re-armed with the periodic interval.
    bool ListCountdownFires();
    bool ProgressCountdownFires();
    void SetSecondsUntilRequestReplicatorList(int aSeconds) { mSecondsUntilRequestReplicatorList = aSeconds; }
    void SetSecondsUntilRequestReplicatorProgress(int aSeconds) {
        mSecondsUntilRequestReplicatorProgress = aSeconds;
    }
    // Re-arms the list countdown (0: the periodic rule).
    void ScheduleReplicatorListRequest(int aSeconds);

    // A list was applied (after the list itself changed, before the cloud's state is told).
    void SetOnListApplied(std::function<void(const TListApplied&)> aEvent) {
        mOnListApplied = std::move(aEvent);
    }
    // The cloud's state, its offline time or "Connect"'s problem changed.
    void SetOnCloudStateChanged(std::function<void()> aEvent) { mOnCloudStateChanged = std::move(aEvent); }

    // What a change of the cloud's integrations came to. Saved: the cloud's answer (its list) is applied.
    struct TChangeResult {
        bool mSaved = false;
        // Why it was not saved.
        TCallFailure mError;
        // Its answer was lost or late and the list does not tell: it may have been made all the same.
        bool mOutcomeUnknown = false;
        // For an unknown outcome: the list was read and does not show it yet (the call ran into the
        // time-out, and the cloud may still be at it); otherwise the list could not be read.
        bool mListRead = false;
        // A failed change: the list was read again and applied.
        bool mListReadAgain = false;
        // A create: the integration the list shows for it (also when the change since was refused).
        QString mId;
        // A create found stored: the change made in the wizard since was refused.
        bool mChangeFailed = false;
    };
    // The integration settings of a command, as a create or an update sends them.
    static TVoxidra2014CommunicationIntegrationBaseRecord
    IntegrationSettingsOf(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand);
    // The update a command asks for (a new name goes as "ApplicationName").
    static TVoxidra2014CommunicationCommandIntegrationUpdateRecord
    UpdateOf(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand);
    // Creates the integration (or the unlinked scripts) aCommand describes, from the wizard aSource.
    // aCloudSync: the cloud synchronises it; aCloudOnly: its type is read by the cloud alone, and the
    // create names no computer. A create whose answer was lost is looked for in the list before it is
    // sent again: a stored one counts as saved and takes what the wizard changed since.
    TChangeResult CreateIntegration(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aCommand,
                                    bool aCloudSync, bool aCloudOnly, int aSource);
    // A change or delete that failed: the list is read again, and what the window shows is what the
    // cloud holds. When its answer was lost or late, the list says whether it was made; when it cannot
    // tell, the outcome is unknown. "Synchronize now" leaves nothing in the list to tell by.
    TChangeResult ChangeIntegration(TVoxidra2014CommunicationCommandIntegrationUpdateRecord aUpdate);
    TChangeResult DeleteIntegration(const QString& aId);
    // The create whose answer was lost, while the list has not told whether the cloud holds it.
    const std::optional<TUnconfirmedCreate>& UnconfirmedCreate() const { return mUnconfirmedCreate; }

private:
    // The cloud's answer to a change, its list, applied: saved, with the first integration it lists
    // that was not listed before. False, with the error, when the answer is no list.
    bool ApplyAnswer(const QString& aAnswer, TChangeResult& aResult);
    // A list that shows the integration a create stored (aStoredId), found by the session itself.
    TListApplied ApplyListOfCreate(const TVoxidra2014CommunicationEventReplicatorListResultRecord& aList,
                                   const QString& aStoredId);
    TListApplied ApplyList(const TVoxidra2014CommunicationEventReplicatorListResultRecord& aList,
                           TListCause aCause, const QString& aStoredId);
    // While the tenant keeps them on this computer, no body to the cloud carries real data source
    // settings, partial updates included.
    void KeepDatasourceSettingsLocal(TVoxidra2014CommunicationIntegrationBaseRecord& aSettings) const;
    // After a failed change: the list read and applied, and for a lost or late answer whether aMade
    // finds the change in it.
    void LookWhetherMade(
        TChangeResult& aResult,
        const std::function<bool(const TVoxidra2014CommunicationEventReplicatorInfoArray&)>& aMade);

    // The local service's settings given to the listed integrations whose source is local.
    void ApplyLocalDatasourceSettings();
    void CloudStateChanged();
    // The list could not be read (aFailure): offline from now on, unless it already was, and why.
    void ListUnread(const TCallFailure& aFailure);
    static TCallFailure NotAListFailure();

    std::function<QDateTime()> mNowLocal;
    std::function<QString()> mComputerName;
    TVoxidra2014CommunicationEventGetTokenResultRecord mSignInResultRecord;
    // Reads mSignInResultRecord at every call: declared after it.
    TCloudSession mCloudSession;
    bool mStoreDatasourceSettingsLocal = false;
    TVoxidra2014CommunicationEventReplicatorInfoArray mReplicatorList;
    double mLumedraTimeDifference = 0;
    int mLumedraAsyncErrorCounter = 0;
    TLumedraStateEnum mLumedraState = eLumedraStateNeverOk;
    QDateTime mCloudOfflineSince;
    bool mCloudConnecting = false;
    std::optional<TCallFailure> mCloudProblem;
    int mSecondsUntilRequestReplicatorList = -1;
    int mSecondsUntilRequestReplicatorProgress = -1;
    std::optional<TUnconfirmedCreate> mUnconfirmedCreate;
    std::vector<std::pair<QString, QString>> mLocalDatasourceSettings;
    std::function<void(const TListApplied&)> mOnListApplied;
    std::function<void()> mOnCloudStateChanged;
};
