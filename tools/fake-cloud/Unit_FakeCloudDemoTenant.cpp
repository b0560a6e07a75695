/*
 * Plays the cloud service for a demo tenant on a TFakeCloudServer by installing one request
 * handler for sign-in, the integration list, data source previews and info, progress and a few
 * script calls. The list lives in a TDemoList inside a shared state guarded by its mutex; the
 * handler changes it, and the same object is returned so a test can read names, records and
 * held-back writes. Counters copied from TFakeCloudDemoTenant make chosen writes go unanswered,
 * get lost, arrive late, or make later list reads fail. Preview and info bodies pass
 * FakeCloudPreviewBodyProblem before the demo connectors answer.
 */
#include "Unit_FakeCloudDemoTenant.h"
#include "Unit_FakeDemoConnectors.h"

#include "json/Unit_JsonValue.h"

#include <QDateTime>
#include <QUrlQuery>
#include <QUuid>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Builds the sign-in answer with an expiry one hour after now in UTC. The API and log hosts point
// at the loopback address and the server's own port, so the client's later calls come back here.
// The token is the one the handler later requires as the bearer. ApiSettings is added only when
// settings are to be stored locally.
QByteArray SignInResult(uint16_t aPort, bool aStoreSettingsLocally) {
    const QByteArray expiry = QDateTime::currentDateTimeUtc()
                                  .addSecs(3600)
                                  .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  .toUtf8();
    const QByteArray host = "127.0.0.1:" + QByteArray::number(aPort);
    return R"~({"SecurityToken":"demo-token","SecurityTokenExpirationTime":")~" + expiry +
           R"~(","Email":"demo@voxidra.example","UserName":"Demo User","UserGuid":"{6A1E0C2B-1111-4F00-9000-00000000D3E0}",)~"
           R"~("UserIsAdmin":true,"TenantName":"Demo Tenant","TenantGuid":"{6A1E0C2B-2222-4F00-9000-00000000D3E0}",)~"
           R"~("IntegrationOne":true,"CurrentVersion":"2014.1.0","Host":")~" +
           host + R"~(/api","CorventHost":"https:\/\/)~" + host +
           R"~(\/log\/","SessionCookie":"demo-cookie")~" +
           (aStoreSettingsLocally ? R"~(,"ApiSettings":"StoreDatasourceSettingsLocal=True"})~" : "}");
}

// The demo integrations: two on this computer's local sources, one in the cloud, and the unlinked scripts.
QByteArray InitialList() {
    return R"~({"InfoRecords":[)~"
           R"~({"ReplicatorId":"{D3E0D3E0-0001-4000-8000-000000000001}","ApplicationName":"HubSpot CRM","Enabled":true,)~"
           R"~("DatasourceType":"hubspot simple","CloudSync":true,"RecordCount":1250,"LastUpdateFinished":"2026-12-16 07:30:00",)~"
           R"~("NotificationTemplate":{"Header":"$(Name)","Body":["$(Company)","#(Caller number)"]},)~"
           R"~("DatasourceFields":[{"FieldLabel":"Name","Identifier":"name","FieldType":"Name"},)~"
           R"~({"FieldLabel":"Phone","Identifier":"phone","FieldType":"Phone number"}],)~"
           R"~("Scripts":[{"Name":"Open contact","ScriptType":"OpenWebPage","WebPage":"https:\/\/app.hubspot.example\/contacts?q=$(Phone)"}],)~"
           R"~("CreatorComputerName":"demo-pc"},)~"
           R"~({"ReplicatorId":"{D3E0D3E0-0002-4000-8000-000000000002}","ApplicationName":"Customer sheet","Enabled":true,)~"
           R"~("DatasourceType":"excel","RecordCount":87,"LastUpdateFinished":"2026-12-16 06:00:00",)~"
           R"~("NotificationTemplate":{"Header":"$(Customer)","Body":[]},"CreatorComputerName":"demo-pc"},)~"
           R"~({"ReplicatorId":"DefaultScripts","ApplicationName":"","Enabled":true,"Scripts":[]}],)~"
           R"~("ServerTime":"2026-12-16 08:00:00"})~";
}

// Reads one query parameter, fully decoded; a missing parameter gives an empty string, which is
// what list reads and creates carry as the write's id.
QString QueryItem(const TFakeCloudRequest& aRequest, const char* aName) {
    return QUrlQuery(QString::fromUtf8(aRequest.mQuery))
        .queryItemValue(QString::fromLatin1(aName), QUrl::FullyDecoded);
}

// The demo list as a document, changed the way the service changes it.
class TDemoList {
public:
    // Serialises the current document; the handler sends this as the answer to every integration
    // request it answers normally.
    QByteArray Text() const { return mDocument.toText().toUtf8(); }

    // Adds a record from a body whose IntegrationSettings is an object and ignores anything else.
    // The record gets a fresh braced upper-case UUID as ReplicatorId unless the settings name
    // "DefaultScripts", and every other settings member is copied as sent.
    void Create(const QByteArray& aBody) {
        const auto body = ParseJson(QString::fromUtf8(aBody));
        const TJsonValue* settings = body ? body->member(u"IntegrationSettings") : nullptr;
        if (!settings || !settings->isObject())
            return;
        TJsonValue record = TJsonValue::Object();
        const bool unlinked = settings->member(u"IntegrationGuid") &&
                              settings->member(u"IntegrationGuid")->text() == u"DefaultScripts";
        record.add(QStringLiteral("ReplicatorId"),
                   TJsonValue::String(unlinked ? QStringLiteral("DefaultScripts")
                                               : QUuid::createUuid().toString(QUuid::WithBraces).toUpper()));
        // IntegrationGuid is left out because ReplicatorId already holds the id. No existing
        // record is looked for, so a second "DefaultScripts" create appends another record with
        // that id, and Find and Record then see the first one.
        for (int i = 0; i < settings->size(); ++i)
            if (settings->nameAt(i) != u"IntegrationGuid")
                record.add(settings->nameAt(i), settings->at(i));
        // The service keeps the computer and user that made the integration and lists them with it; a
        // cloud-only type names none.
        const auto keep = [&](const char16_t* aFrom, const QString& aAs) {
            const TJsonValue* value = body->member(aFrom);
            if (value && value->isString() && !value->text().isEmpty())
                record.add(aAs, *value);
        };
        // Only non-empty texts are kept, so a body without these members, or with empty ones,
        // gives a record with no creator fields.
        keep(u"ComputerName", QStringLiteral("CreatorComputerName"));
        keep(u"WindowsUserName", QStringLiteral("CreatorWindowsUserName"));
        Records().append(std::move(record));
    }

    // Changes the record named by IntegrationSettings.IntegrationGuid, touching only the members
    // that UpdateType selects, with "All" selecting every group. A missing settings or UpdateType
    // member, or an unknown id, makes it do nothing.
    void Update(const QByteArray& aBody) {
        const auto body = ParseJson(QString::fromUtf8(aBody));
        const TJsonValue* settings = body ? body->member(u"IntegrationSettings") : nullptr;
        const TJsonValue* kind = body ? body->member(u"UpdateType") : nullptr;
        if (!settings || !kind)
            return;
        TJsonValue* record = Find(
            settings->member(u"IntegrationGuid") ? settings->member(u"IntegrationGuid")->text() : QString());
        if (!record)
            return;
        const QString updateType = kind->text();
        // Replaces a member present in both, adds one present only in the settings, and leaves the
        // record alone when the settings lack it.
        auto copy = [&](const char16_t* aName) {
            const TJsonValue* value = settings->member(aName);
            TJsonValue* target = record->member(aName);
            if (value && target)
                *target = *value;
            else if (value)
                record->add(QString::fromUtf16(aName), *value);
        };
        if (updateType == u"ApplicationName" || updateType == u"All")
            copy(u"ApplicationName");
        // Enabled is always written, even when absent from the settings: an "Enabled" update
        // without the member, or with one that toBoolean reads as false, turns the record off.
        if (updateType == u"Enabled" || updateType == u"All") {
            const TJsonValue* enabled = settings->member(u"Enabled");
            TJsonValue* target = record->member(u"Enabled");
            const TJsonValue value = TJsonValue::Boolean(enabled && enabled->toBoolean());
            if (target)
                *target = value;
            else
                record->add(QStringLiteral("Enabled"), value);
        }
        if (updateType == u"Scripts" || updateType == u"All")
            copy(u"Scripts");
        // Data source settings, fields and wizard settings have no update type of their own and
        // change only with "All".
        if (updateType == u"All") {
            copy(u"DatasourceSettings");
            copy(u"DatasourceFields");
            copy(u"WizardSettings");
        }
        if (updateType == u"NumberSettings" || updateType == u"All")
            copy(u"NumberSettings");
        if (updateType == u"ClientNotification" || updateType == u"All")
            copy(u"NotificationTemplate");
        if (updateType == u"SynchronizationInfo" || updateType == u"All")
            copy(u"AutoUpdateFlags");
    }

    // One entry per record in list order, empty for a record without ApplicationName; the initial
    // unlinked scripts record gives an empty entry as well.
    QStringList Names() const {
        QStringList names;
        for (const TJsonValue& record : mDocument.member(u"InfoRecords")->items())
            names << (record.member(u"ApplicationName") ? record.member(u"ApplicationName")->text()
                                                        : QString());
        return names;
    }

    // Returns the first record with that id as JSON text, or an empty array when none matches.
    QByteArray Record(const QString& aId) const {
        for (const TJsonValue& record : mDocument.member(u"InfoRecords")->items())
            if (record.member(u"ReplicatorId") && record.member(u"ReplicatorId")->text() == aId)
                return record.toText().toUtf8();
        return QByteArray();
    }

    // Rebuilds the array without any record carrying that id; an unknown id leaves the list as it
    // was.
    void Delete(const QString& aId) {
        TJsonValue kept = TJsonValue::Array();
        for (const TJsonValue& record : Records().items())
            if (!(record.member(u"ReplicatorId") && record.member(u"ReplicatorId")->text() == aId))
                kept.append(record);
        Records() = std::move(kept);
    }

private:
    // InfoRecords always exists: the initial document has it, and Delete only replaces it with
    // another array.
    TJsonValue& Records() { return *mDocument.member(u"InfoRecords"); }
    // Returns a pointer into the array that stays valid only until the array is next changed; the
    // first record with the id wins.
    TJsonValue* Find(const QString& aId) {
        for (int i = 0; i < Records().size(); ++i)
            if (Records().at(i).member(u"ReplicatorId") &&
                Records().at(i).member(u"ReplicatorId")->text() == aId)
                return &Records().at(i);
        return nullptr;
    }

    // Parsed afresh for each list from the fixed initial text, so each installed tenant starts
    // from the same three records.
    TJsonValue mDocument = *ParseJson(QString::fromUtf8(InitialList()));
};

// The preview of the demo account the body's settings name into aAnswer; otherwise why the service
// refuses it (the vendor's answer to a wrong key, address or domain).
QString DemoPreview(const QByteArray& aBody, QByteArray& aAnswer) {
    // The handler calls this only after FakeCloudPreviewBodyProblem accepted the body, so it
    // parses to an object and is dereferenced directly.
    const auto body = ParseJson(QString::fromUtf8(aBody));
    const TJsonValue* type = body->member(u"DatasourceType");
    const QString problem =
        FakeDemoConnectorProblem(type ? type->text() : QString(), body->member(u"DatasourceSettings"));
    if (!problem.isEmpty())
        return problem;
    // A missing or non-integer ReturnSize is passed on as 0.
    const TJsonValue* size = body->member(u"ReturnSize");
    aAnswer = FakeDemoConnectorPreview(size && size->toInteger() ? static_cast<int>(*size->toInteger()) : 0)
                  .toText()
                  .toUtf8();
    return QString();
}

// The service asks the vendor with the settings as they came and answers what the vendor says.
QString DemoInfo(const QByteArray& aBody, QByteArray& aAnswer) {
    // The body was accepted beforehand, as for DemoPreview; a connector problem text is returned
    // unchanged, otherwise the result is wrapped as the Result member of an object.
    const auto body = ParseJson(QString::fromUtf8(aBody));
    const TJsonValue* type = body->member(u"DatasourceType");
    const TJsonValue* info = body->member(u"Info");
    TJsonValue result;
    const QString problem =
        FakeDemoConnectorInfo(type ? type->text() : QString(), info ? info->text() : QString(),
                              body->member(u"DatasourceSettings"), result);
    if (!problem.isEmpty())
        return problem;
    TJsonValue answer = TJsonValue::Object();
    answer.add(QStringLiteral("Result"), std::move(result));
    aAnswer = answer.toText().toUtf8();
    return QString();
}

// Compares the whole Authorization header with the Basic form of exactly this user name and
// password.
bool BasicAuthIs(const TFakeCloudRequest& aRequest, const QByteArray& aUser, const QByteArray& aPassword) {
    return aRequest.Header("Authorization") == "Basic " + (aUser + ':' + aPassword).toBase64();
}

} // namespace

std::shared_ptr<const TFakeCloudDemoHoldings> InstallDemoTenant(TFakeCloudServer& aServer,
                                                                const TFakeCloudDemoTenant& aTenant) {
    // A write kept for later replay: its method, body and the integrationguid query value, which
    // only a delete uses.
    struct TWrite {
        QByteArray mMethod;
        QByteArray mBody;
        QString mId; // of a delete
    };
    // The handler and the caller's holdings are this one object; each holdings read and each
    // integration request takes mMutex before touching the list or the counters.
    struct TState : TFakeCloudDemoHoldings {
        QStringList Names() const override {
            std::lock_guard lock(mMutex);
            return mList.Names();
        }
        int WritesHeldBack() const override {
            std::lock_guard lock(mMutex);
            return static_cast<int>(mHeldBack.size());
        }
        QByteArray Record(const QString& aId) const override {
            std::lock_guard lock(mMutex);
            return mList.Record(aId);
        }
        // Applies a write as the service would: POST creates, PUT updates, and any other method
        // deletes by the query id. The caller holds mMutex.
        void Make(const TWrite& aWrite) {
            if (aWrite.mMethod == "POST")
                mList.Create(aWrite.mBody);
            else if (aWrite.mMethod == "PUT")
                mList.Update(aWrite.mBody);
            else
                mList.Delete(aWrite.mId);
        }
        mutable std::mutex mMutex;
        TDemoList mList;
        int mCreatesToLeaveUnanswered = 0;
        int mListsToRefuse = 0;
        int mChangesToLeaveUnanswered = 0;
        int mChangesToLose = 0;
        int mWritesToMakeLate = 0;
        std::vector<TWrite> mHeldBack;
        std::optional<TWrite> mLastUnanswered;
        // The last change left unanswered was not made either (nor is the client's resend of it).
        bool mLastLostUnmade = false;
    };
    // Each counter is spent by one request of its kind; mListsToRefuse starts at 0 and is set only
    // by an unanswered create.
    auto state = std::make_shared<TState>();
    state->mCreatesToLeaveUnanswered = aTenant.mCreatesStoredUnanswered;
    state->mChangesToLeaveUnanswered = aTenant.mChangesMadeUnanswered;
    state->mChangesToLose = aTenant.mChangesLostUnmade;
    state->mWritesToMakeLate = aTenant.mWritesMadeLate;
    // The handler keeps the server pointer to put the server's port into each sign-in answer.
    TFakeCloudServer* server = &aServer;
    aServer.SetHandler([state, server, aTenant](const TFakeCloudRequest& aRequest,
                                                TFakeCloudAnswer& aAnswer) {
        if (aRequest.mPath == "/signin/token") {
            // There are three sign-in outcomes: the right user name and password; the slow user
            // name with any password, answered the same way but 2.5 seconds late; and anything
            // else, refused with 401.
            if (BasicAuthIs(aRequest, aTenant.mUsername, aTenant.mPassword)) {
                aAnswer.mBody = SignInResult(server->Port(), aTenant.mStoreSettingsLocally);
            } else if (aRequest.Header("Authorization").startsWith("Basic ") &&
                       QByteArray::fromBase64(aRequest.Header("Authorization").mid(6))
                           .startsWith(aTenant.mSlowUsername + ':')) {
                aAnswer.mBody = SignInResult(server->Port(), aTenant.mStoreSettingsLocally);
                aAnswer.mDelayMs = 2500;
            } else {
                aAnswer.mStatus = 401;
                aAnswer.mBody = R"~({"Exception":"Invalid user name or password"})~";
            }
            return true;
        }
        // Every /api/ and /log/ path needs the bearer token handed out at sign-in; /signin/ and
        // /progress/ paths are answered without it.
        if (aRequest.mPath.startsWith("/api/") || aRequest.mPath.startsWith("/log/")) {
            if (aRequest.Header("Authorization") != "Bearer demo-token") {
                aAnswer.mStatus = 401;
                aAnswer.mBody = R"~({"Exception":"Not signed in"})~";
                return true;
            }
        }
        if (aRequest.mPath == "/api/integration") {
            std::lock_guard lock(state->mMutex);
            // The id comes from the integrationguid query value and is empty for reads and
            // creates.
            const TWrite write{aRequest.mMethod, aRequest.mBody, QueryItem(aRequest, "integrationguid")};
            // A late write is neither made nor answered now: it waits in mHeldBack until the next
            // list read, and its connection is dropped.
            if (aRequest.mMethod != "GET" && state->mWritesToMakeLate > 0) {
                --state->mWritesToMakeLate;
                state->mHeldBack.push_back(write);
                // Longer than any client waits; the server's stop ends it sooner.
                aAnswer.mDelayMs = 600000;
                aAnswer.mDrop = true;
                return true;
            }
            // The client sends a change again by itself when its kept connection closed unanswered
            // (once for each kept one): those lose their answers too, as behind a proxy that drops
            // every answer to it.
            const bool resent = state->mLastUnanswered && state->mLastUnanswered->mMethod == write.mMethod &&
                                state->mLastUnanswered->mBody == write.mBody &&
                                state->mLastUnanswered->mId == write.mId;
            // Any other request to this path, a list read included, forgets the last unanswered
            // change, so the same change sent later counts as new.
            if (!resent)
                state->mLastUnanswered.reset();
            // Example: with one change to lose and one to leave unanswered, the first PUT is lost
            // and not made, its exact resend is dropped and not made either, and the next
            // different change is made but still gets no answer.
            if ((aRequest.mMethod == "PUT" || aRequest.mMethod == "DELETE") &&
                (resent || state->mChangesToLose > 0 || state->mChangesToLeaveUnanswered > 0)) {
                if (!resent) {
                    // Losing is spent before leaving unanswered.
                    if (state->mChangesToLose > 0) {
                        --state->mChangesToLose;
                        state->mLastLostUnmade = true;
                    } else {
                        --state->mChangesToLeaveUnanswered;
                        state->mLastLostUnmade = false;
                    }
                    state->mLastUnanswered = write;
                }
                if (!state->mLastLostUnmade)
                    state->Make(write);
                aAnswer.mDrop = true;
                return true;
            }
            // A create is always stored, even when its answer is then dropped. Dropping also arms
            // mListsToRefuse, so the next that many list reads get 503.
            if (aRequest.mMethod == "POST") {
                state->mList.Create(aRequest.mBody);
                if (state->mCreatesToLeaveUnanswered > 0) {
                    --state->mCreatesToLeaveUnanswered;
                    state->mListsToRefuse = aTenant.mListsRefusedAfterUnansweredCreate;
                    aAnswer.mDrop = true;
                    return true;
                }
            } else if (aRequest.mMethod == "GET" && state->mListsToRefuse > 0) {
                --state->mListsToRefuse;
                aAnswer.mStatus = 503;
                aAnswer.mBody = R"~({"Exception":"The service is busy, try again later"})~";
                return true;
            } else if (aRequest.mMethod == "PUT" || aRequest.mMethod == "DELETE") {
                // A normal change is made at once, its answer is held by the tenant's change gate,
                // and the arrival signal, if set, is opened so a test knows the request is in.
                state->Make(write);
                aAnswer.mGate = aTenant.mChangeAnswersHeldBy;
                if (aTenant.mChangeArrived)
                    aTenant.mChangeArrived->Open();
            }
            // Every normally answered integration request, create and change included, returns the
            // whole list.
            aAnswer.mBody = state->mList.Text();
            // The list was read before the work held back was done.
            if (aRequest.mMethod == "GET") {
                for (const TWrite& late : state->mHeldBack)
                    state->Make(late);
                state->mHeldBack.clear();
            }
            return true;
        }
        if (aRequest.mPath == "/signin/products") {
            aAnswer.mBody =
                R"~({"Product":"Tavrin","Application":"CallerLookupSetup","CurrentVersion":"2014.1.0"})~";
            return true;
        }
        // Holds the answer of a script-related call by the tenant's call gate and, if set, opens
        // the call arrival signal.
        const auto heldCall = [&] {
            aAnswer.mGate = aTenant.mCallAnswersHeldBy;
            if (aTenant.mCallArrived)
                aTenant.mCallArrived->Open();
        };
        // Echoes the url query value with a fixed fragment appended, as plain text.
        if (aRequest.mPath == "/api/AddHashToBrowserScriptUrl") {
            aAnswer.mBody = QueryItem(aRequest, "url").toUtf8() + "#demo-hash";
            aAnswer.mContentType = "text/plain";
            heldCall();
            return true;
        }
        // Both preview paths first check the body's shape, so only a valid body reaches the demo
        // connectors. A problem from either step becomes a 400 answer with the text as its
        // Exception.
        if (aRequest.mPath == "/api/datasourcedata" || aRequest.mPath == "/api/datasourceinfo") {
            const bool info = aRequest.mPath == "/api/datasourceinfo";
            QString problem = FakeCloudPreviewBodyProblem(aRequest.mBody, info);
            if (problem.isEmpty() && !info)
                problem = DemoPreview(aRequest.mBody, aAnswer.mBody);
            else if (problem.isEmpty())
                problem = DemoInfo(aRequest.mBody, aAnswer.mBody);
            if (!problem.isEmpty()) {
                aAnswer.mStatus = 400;
                TJsonValue error = TJsonValue::Object();
                error.add(QStringLiteral("Exception"), TJsonValue::String(problem));
                aAnswer.mBody = error.toText().toUtf8();
            }
            return true;
        }
        if (aRequest.mPath.startsWith("/progress/")) {
            // The id is everything after the ten characters of "/progress/"; the answer wraps a
            // JSON text as a string that reports that integration as idle.
            const QByteArray id = aRequest.mPath.mid(10);
            aAnswer.mBody =
                R"~({"Message":"{\"IntegrationGuid\":\")~" + id + R"~(\",\"TaskStatus\":\"Idle\"}"})~";
            return true;
        }
        if (aRequest.mPath == "/api/checkscheduler" || aRequest.mPath == "/api/triggerscript") {
            aAnswer.mBody = "{}";
            heldCall();
            return true;
        }
        if (aRequest.mPath == "/log/bulklog") {
            aAnswer.mBody = "{}";
            return true;
        }
        // Returning false leaves every other path unanswered by this handler.
        return false;
    });
    return state;
}

// Checks a preview or info body. Members must come in the order of the list below, each at most
// once, and any may be left out except DatasourceSettings. For example, UserGuid followed by
// TenantGuid fails, because after UserGuid the search for the next name starts past TenantGuid.
QString FakeCloudPreviewBodyProblem(const QByteArray& aBody, bool aInfo) {
    const auto body = ParseJson(QString::fromUtf8(aBody));
    if (!body || !body->isObject())
        return QStringLiteral("The body is not a JSON object");
    const QStringList order = {QStringLiteral("TenantGuid"), QStringLiteral("UserGuid"),
                               QStringLiteral("DatasourceType"), QStringLiteral("DatasourceSettings"),
                               aInfo ? QStringLiteral("Info") : QStringLiteral("ReturnSize")};
    // next is the first list position that a following member may still take.
    qsizetype next = 0;
    bool settings = false;
    for (int i = 0; i < body->size(); ++i) {
        const QString name = body->nameAt(i);
        const TJsonValue& value = body->at(i);
        const qsizetype at = order.indexOf(name, next);
        if (at < 0)
            return QStringLiteral("Unexpected or misplaced member ") + name;
        next = at + 1;
        if (name == u"DatasourceSettings") {
            if (!value.isObject())
                return QStringLiteral("DatasourceSettings is not an object");
            settings = true;
        } else if (name == u"ReturnSize") {
            // ReturnSize must be a number whose text is not "0"; every other member must be a
            // non-empty text.
            if (!value.isNumber() || value.text() == u"0")
                return QStringLiteral("ReturnSize is not a count above 0");
        } else if (!value.isString() || value.text().isEmpty()) {
            return name + QStringLiteral(" is not a text with content");
        }
    }
    // An empty string means the body passed.
    return settings ? QString() : QStringLiteral("DatasourceSettings is missing");
}

// The same preview that DemoPreview gives when ReturnSize is missing or not an integer.
QByteArray FakeCloudPreviewAnswer() {
    return FakeDemoConnectorPreview(0).toText().toUtf8();
}
