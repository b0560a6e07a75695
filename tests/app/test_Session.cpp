/*
 * Tests how the session changes integrations and applies integration lists, against a fake cloud
 * reached over real HTTPS. TFaultyRequests sits in the session's request path. It logs every call,
 * takes the next fault queued for that HTTP method from a map the fixture owns, and then either
 * fakes a reply or passes the call to the real requests. SessionTest gives each session a
 * TFaultyRequests that shares the fixture's fault map and call log. A test can therefore queue
 * faults after sign-in and read the sent methods after the change. The second test applies lists
 * without any request and checks which data source settings each integration ends up with.
 */
#include "Unit_Session.h"

#include "Unit_FakeCloudDemoTenant.h"
#include "Unit_FakeCloudServer.h"

#include "cloudapi/Unit_CommunicationJson.h"
#include "https/Unit_FailureInWords.h"
#include "https/Unit_HttpsWithCertCheck.h"
#include "records/Unit_CommunicationRecords.h"
#include "winutil/Unit_WindowsHelpers.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace {

// What the way to the cloud does to a call: nothing, a refusal of the cloud (which never sees it), an
// answer lost after the cloud acted on it, or a proxy's page with status 200 in place of the answer.
enum class TFault { eNone, eRefused, eLost, ePage };

// The program's own HTTPS requests to the fake cloud, with faults injected per method in turn; every
// call is recorded as it was asked for.
class TFaultyRequests : public IHttpsRequests {
public:
    // One request as the session asked for it, before any fault is applied.
    struct TCall {
        QString mMethod;
        QString mUrl;
        QString mBody;
    };
    // Both containers are held by reference, so the fixture that owns them must outlive this
    // object.
    explicit TFaultyRequests(std::map<QString, std::deque<TFault>>& aFaults, std::vector<TCall>& aCalls)
        : mFaults(aFaults)
        , mCalls(aCalls) {}

    THttpsWithCertCheckResponse BearerRequest(THttpMethod aMethod, const QString& aUrl, const QString& aBody,
                                              const QString& aToken, const QString& aContentType,
                                              int aTimeout) override {
        const QString method = QString::fromLatin1(tqhsx::MethodName(aMethod));
        // The call is logged before its fault is chosen, so refused and faked calls also appear in
        // the lists each case expects.
        mCalls.push_back({method, aUrl, aBody});
        TFault fault = TFault::eNone;
        // operator[] gives an empty queue to a method with no faults, and that call goes through.
        // Each call uses up one fault: {"GET", {eRefused}} refuses only the first GET.
        if (auto& queue = mFaults[method]; !queue.empty()) {
            fault = queue.front();
            queue.pop_front();
        }
        THttpsWithCertCheckResponse response;
        switch (fault) {
        // The real cloud is never called, so it does not change; the session sees status 503 and a
        // JSON exception.
        case TFault::eRefused:
            response.ResponseStatus = eHttpsWithCertCheckResponseStatusProtocolError;
            response.ResponseCode = 503;
            response.ResponseBody = QStringLiteral(R"({"Exception":"The service is busy"})");
            return response;
        // Reported as a success with status 200, but the body is HTML, not the JSON answer the
        // session reads.
        case TFault::ePage:
            response.ResponseStatus = eHttpsWithCertCheckResponseStatusSuccess;
            response.ResponseCode = 200;
            response.ResponseBody = QStringLiteral("<html><body>Sign in to the guest network</body></html>");
            return response;
        // The real request runs and the cloud acts on it, but its answer is dropped and the
        // session sees a closed connection. It cannot tell whether the change was made.
        case TFault::eLost:
            mReal.BearerRequest(aMethod, aUrl, aBody, aToken, aContentType, aTimeout);
            response.ResponseStatus = eHttpsWithCertCheckResponseStatusConnectionClosed;
            return response;
        case TFault::eNone:
            break;
        }
        return mReal.BearerRequest(aMethod, aUrl, aBody, aToken, aContentType, aTimeout);
    }

private:
    TServiceHttpsRequests mReal;
    std::map<QString, std::deque<TFault>>& mFaults;
    std::vector<TCall>& mCalls;
};

// Demo-tenant integrations: renaming kSheet replaces "Customer sheet", and removing kHubSpot drops
// "HubSpot CRM", in the expected lists below.
const QString kHubSpot = QStringLiteral("{D3E0D3E0-0001-4000-8000-000000000001}");
const QString kSheet = QStringLiteral("{D3E0D3E0-0002-4000-8000-000000000002}");

class SessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHttps(); }

    void SetUp() override { StartCloud(); }

    // A fresh demo tenant on a fresh fake cloud.
    void StartCloud() {
        // The previous server is destroyed before a new one is made, so each case starts from the
        // demo tenant alone.
        mCloud.reset();
        mCloud = std::make_unique<TFakeCloudServer>();
        InstallDemoTenant(*mCloud);
        ASSERT_TRUE(mCloud->Start());
        // Makes the HTTPS layer accept the fake cloud's certificate.
        SetHttpsExtraCaFile(mCloud->CaFile());
    }

    // A session signed in to the demo tenant with its list read, and nothing recorded yet.
    std::unique_ptr<TSession> SignedIn() {
        // The session's requests go through a TFaultyRequests that writes to this fixture's
        // mFaults and mCalls.
        auto session = std::make_unique<TSession>(
            std::make_unique<TFaultyRequests>(mFaults, mCalls), [] { return QDateTime::currentDateTime(); },
            10000, [] { return GetComputerNameOrDefault(QString()); });
        TVoxidra2014CommunicationEventGetTokenResultRecord result;
        result.Email = QStringLiteral("demo@voxidra.example");
        result.SecurityToken = QStringLiteral("demo-token");
        result.UserGuid = QStringLiteral("{6A1E0C2B-1111-4F00-9000-00000000D3E0}");
        result.TenantGuid = QStringLiteral("{6A1E0C2B-2222-4F00-9000-00000000D3E0}");
        result.Host = QStringLiteral("127.0.0.1:") + QString::number(mCloud->Port()) + QStringLiteral("/api");
        session->SignedIn(result);
        EXPECT_TRUE(session->Connect());
        // Connect's own requests are dropped from the log, so Methods() lists only what the change
        // sends.
        mCalls.clear();
        return session;
    }

    static QStringList Names(const TSession& aSession) {
        QStringList names;
        for (const auto& record : aSession.ReplicatorList())
            names << record.ApplicationName;
        return names;
    }
    QStringList Methods() const {
        QStringList methods;
        for (const auto& call : mCalls)
            methods << call.mMethod;
        return methods;
    }

    std::unique_ptr<TFakeCloudServer> mCloud;
    std::map<QString, std::deque<TFault>> mFaults;
    std::vector<TFaultyRequests::TCall> mCalls;
};

TVoxidra2014CommunicationCommandReplicatorInfoRecord NewIntegration(const QString& aName) {
    TVoxidra2014CommunicationCommandReplicatorInfoRecord command;
    InitCommandReplicatorInfoRecord(command);
    command.ApplicationName = aName;
    command.DatasourceType = QStringLiteral("excel");
    return command;
}

// Create, change and delete against a cloud that answers, refuses, or acts and loses the answer (with
// the list readable or not afterwards): what goes out, what the session says, and the list it shows.
TEST_F(SessionTest, ChangesSendWhatTheyAskAndTheListShowsWhatTheCloudHolds) {
    const QStringList demo = {QString(), QStringLiteral("Customer sheet"), QStringLiteral("HubSpot CRM")};
    // mSent is the expected methods in order, mSaved and mUnknown are the expected result flags,
    // and mShown is the names the session lists afterwards.
    struct TCase {
        const char* mName;
        std::function<TSession::TChangeResult(TSession&)> mChange;
        std::map<QString, std::deque<TFault>> mFaults;
        QStringList mSent;
        bool mSaved;
        bool mUnknown;
        QStringList mShown;
    };
    const auto create = [](TSession& aSession) {
        return aSession.CreateIntegration(NewIntegration(QStringLiteral("Orders")), false, false, 1);
    };
    const auto rename = [](TSession& aSession) {
        TVoxidra2014CommunicationCommandIntegrationUpdateRecord update;
        update.IntegrationSettings.IntegrationGuid = kSheet;
        update.IntegrationSettings.ApplicationName = QStringLiteral("Price list");
        update.UpdateType = eVoxidra2014CommunicationCommandReplicatorInfoUpdateApplicationName;
        return aSession.ChangeIntegration(update);
    };
    const auto remove = [](TSession& aSession) { return aSession.DeleteIntegration(kHubSpot); };
    const QStringList withOrders = {QString(), QStringLiteral("Customer sheet"),
                                    QStringLiteral("HubSpot CRM"), QStringLiteral("Orders")};
    const QStringList renamed = {QString(), QStringLiteral("HubSpot CRM"), QStringLiteral("Price list")};
    const QStringList withoutHubSpot = {QString(), QStringLiteral("Customer sheet")};
    // Traced: "create, stored, its answer lost and the list unreadable". The POST reaches the
    // cloud but its answer is lost. The session reads the list with a GET, which is refused. The
    // result is not saved and its outcome is unknown, and the names stay demo even though the
    // cloud now holds Orders.
    const TCase cases[] = {
        {"create, answered", create, {}, {"POST"}, true, false, withOrders},
        {"create, refused", create, {{"POST", {TFault::eRefused}}}, {"POST"}, false, false, demo},
        {"create, stored and its answer lost",
         create,
         {{"POST", {TFault::eLost}}},
         {"POST", "GET"},
         true,
         false,
         withOrders},
        {"create, stored, its answer lost and the list unreadable",
         create,
         {{"POST", {TFault::eLost}}, {"GET", {TFault::eRefused}}},
         {"POST", "GET"},
         false,
         true,
         demo},
        {"create, stored, its answer lost and a page for the list",
         create,
         {{"POST", {TFault::eLost}}, {"GET", {TFault::ePage}}},
         {"POST", "GET"},
         false,
         true,
         demo},
        {"change, answered", rename, {}, {"PUT"}, true, false, renamed},
        // A failed change reads the list again; after a lost answer it tells whether the change was made.
        {"change, refused", rename, {{"PUT", {TFault::eRefused}}}, {"PUT", "GET"}, false, false, demo},
        {"change, made and its answer lost",
         rename,
         {{"PUT", {TFault::eLost}}},
         {"PUT", "GET"},
         true,
         false,
         renamed},
        {"change, made, its answer lost and the list unreadable",
         rename,
         {{"PUT", {TFault::eLost}}, {"GET", {TFault::eRefused}}},
         {"PUT", "GET"},
         false,
         true,
         demo},
        {"delete, answered", remove, {}, {"DELETE"}, true, false, withoutHubSpot},
        {"delete, refused", remove, {{"DELETE", {TFault::eRefused}}}, {"DELETE", "GET"}, false, false, demo},
        {"delete, done and its answer lost",
         remove,
         {{"DELETE", {TFault::eLost}}},
         {"DELETE", "GET"},
         true,
         false,
         withoutHubSpot},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // A fresh cloud for each case, so no earlier change is left in the tenant.
        StartCloud();
        auto session = SignedIn();
        ASSERT_EQ(Names(*session), demo);
        // Faults are queued only after sign-in, so Connect's own requests are never hit.
        mFaults = c.mFaults;
        const TSession::TChangeResult result = c.mChange(*session);
        EXPECT_EQ(Methods(), c.mSent);
        EXPECT_EQ(result.mSaved, c.mSaved);
        // An error other than UnknownError is expected exactly when the change was not saved; the
        // message is shown if the check fails.
        EXPECT_EQ(result.mError.State != eHttpsWithCertCheckResponseStatusUnknownError, !c.mSaved)
            << CallFailureLogText(result.mError).toStdString();
        EXPECT_EQ(result.mOutcomeUnknown, c.mUnknown);
        // An unconfirmed create is expected only when the outcome is unknown and the first request
        // was a POST.
        EXPECT_EQ(session->UnconfirmedCreate().has_value(), c.mUnknown && Methods()[0] == u"POST");
        EXPECT_EQ(Names(*session), c.mShown);
        // A saved create returns the new record's id, and its request body carries the computer
        // name.
        if (c.mSaved && !mCalls.empty() && mCalls[0].mMethod == u"POST") {
            EXPECT_EQ(session->GetReplicatorInfoRecord(result.mId).ApplicationName, QStringLiteral("Orders"));
            EXPECT_TRUE(mCalls[0].mBody.contains(QLatin1String("\"ComputerName\"")))
                << "a type read on this computer names it";
        }
    }
}

} // namespace

// The settings the local service keeps reach the integrations of every list the session applies,
// however it came, while the tenant keeps them on this computer: a path that applied a list and
// forgot to hand them over showed the placeholder in their place.
TEST_F(SessionTest, TheLocalServicesSettingsReachEveryListApplied) {
    // In the cloud's list, R1 and R2 have a local source and R3 has a cloud key.
    const QString listText = QStringLiteral(
        R"({"InfoRecords":[{"ReplicatorId":"R1","ApplicationName":"a","DatasourceSettings":{"Source":"Local"}},)"
        R"({"ReplicatorId":"R2","ApplicationName":"b","DatasourceSettings":{"Source":"Local"}},)"
        R"({"ReplicatorId":"R3","ApplicationName":"c","DatasourceSettings":{"Key":"cloud"}}]})");
    TVoxidra2014CommunicationEventReplicatorListResultRecord list;
    ASSERT_TRUE(ReplicatorListResultFromJsonText(listText, list));
    const auto settingsOf = [](const TSession& aSession, const char* aId) {
        return IdentifierValueArrayToJsonText(
            aSession.GetReplicatorInfoRecord(QString::fromLatin1(aId)).DatasourceSettings);
    };
    const QString local = QStringLiteral(R"({"Source":"Local"})");
    const QString r1 = QStringLiteral(R"({"File":"r1.xlsx"})");
    const QString r2 = QStringLiteral(R"({"File":"r2.csv"})");
    struct TCase {
        const char* mName;
        std::function<void(TSession&)> mApply;
    };
    const TCase cases[] = {
        {"a change's answer", [&](TSession& aSession) { aSession.ApplyReplicatorList(list); }},
        {"a list read",
         [&](TSession& aSession) { aSession.ApplyReplicatorList(list, TSession::TListCause::eRead); }},
        {"the periodic list",
         [&](TSession& aSession) { EXPECT_TRUE(aSession.PeriodicListAnswer(listText)); }},
    };
    // keptHere decides whether sign-in carries StoreDatasourceSettingsLocal=True.
    for (const bool keptHere : {true, false}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.mName) + (keptHere ? ", kept here" : ", kept in the cloud"));
            // This session never signs in to a server or connects, so applying lists must not send
            // any request; the check at the end confirms it.
            TSession session(
                std::make_unique<TFaultyRequests>(mFaults, mCalls),
                [] { return QDateTime::currentDateTime(); }, 10000, [] { return QString(); });
            TVoxidra2014CommunicationEventGetTokenResultRecord result;
            result.Email = QStringLiteral("demo@voxidra.example");
            result.ApiSettings = keptHere ? QStringLiteral("StoreDatasourceSettingsLocal=True") : QString();
            session.SignedIn(result);
            // R3 is handed settings, but its source is the cloud, so it keeps its own. R2 gets
            // none and shows the local placeholder.
            session.SetLocalDatasourceSettings({{QStringLiteral("R1"), r1}, {QStringLiteral("R3"), r2}});
            c.mApply(session);
            EXPECT_EQ(settingsOf(session, "R1"), keptHere ? r1 : local);
            EXPECT_EQ(settingsOf(session, "R2"), local);
            EXPECT_EQ(settingsOf(session, "R3"), QStringLiteral(R"({"Key":"cloud"})"))
                << "its source is the cloud";
            // One integration's settings handed over reach the list at once; empty ones are gone by
            // the next list.
            session.SetLocalDatasourceSettings(QStringLiteral("R2"), r2);
            EXPECT_EQ(settingsOf(session, "R2"), keptHere ? r2 : local);
            // Handing over an empty string for R1 removes its settings. After the next list R1
            // shows the placeholder again, while R2 keeps what it was given.
            session.SetLocalDatasourceSettings(QStringLiteral("R1"), QString());
            c.mApply(session);
            EXPECT_EQ(settingsOf(session, "R1"), local);
            EXPECT_EQ(settingsOf(session, "R2"), keptHere ? r2 : local);
        }
    }
    EXPECT_TRUE(mCalls.empty()) << "applying a list calls nobody";
}
