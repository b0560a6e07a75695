#include "Unit_FakeCloudDemoTenant.h"

#include <QDateTime>
#include <QUrlQuery>

#include <memory>
#include <mutex>

namespace {

QByteArray SignInResult(uint16_t aPort) {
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
           R"~(\/log\/","SessionCookie":"demo-cookie"})~";
}

// The demo integrations: two on this computer's local sources, one in the cloud, and the unlinked scripts.
QByteArray InitialList() {
    return R"~({"InfoRecords":[)~"
           R"~({"ReplicatorId":"{D3E0D3E0-0001-4000-8000-000000000001}","ApplicationName":"HubSpot CRM","Enabled":true,)~"
           R"~("DatasourceType":"hubspot","CloudSync":true,"RecordCount":1250,"LastUpdateFinished":"2026-12-16 07:30:00",)~"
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

bool BasicAuthIs(const TFakeCloudRequest& aRequest, const QByteArray& aUser, const QByteArray& aPassword) {
    return aRequest.Header("Authorization") == "Basic " + (aUser + ':' + aPassword).toBase64();
}

} // namespace

void InstallDemoTenant(TFakeCloudServer& aServer, const TFakeCloudDemoTenant& aTenant) {
    struct TState {
        std::mutex mMutex;
        QByteArray mList = InitialList();
    };
    auto state = std::make_shared<TState>();
    TFakeCloudServer* server = &aServer;
    aServer.SetHandler(
        [state, server, aTenant](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
            if (aRequest.mPath == "/signin/token") {
                if (BasicAuthIs(aRequest, aTenant.mUsername, aTenant.mPassword)) {
                    aAnswer.mBody = SignInResult(server->Port());
                } else if (aRequest.Header("Authorization").startsWith("Basic ") &&
                           QByteArray::fromBase64(aRequest.Header("Authorization").mid(6))
                               .startsWith(aTenant.mSlowUsername + ':')) {
                    aAnswer.mBody = SignInResult(server->Port());
                    aAnswer.mDelayMs = 2500;
                } else {
                    aAnswer.mStatus = 401;
                    aAnswer.mBody = R"~({"Exception":"Invalid user name or password"})~";
                }
                return true;
            }
            if (aRequest.mPath.startsWith("/api/") || aRequest.mPath.startsWith("/log/")) {
                if (aRequest.Header("Authorization") != "Bearer demo-token") {
                    aAnswer.mStatus = 401;
                    aAnswer.mBody = R"~({"Exception":"Not signed in"})~";
                    return true;
                }
            }
            if (aRequest.mPath == "/api/integration") {
                std::lock_guard lock(state->mMutex);
                aAnswer.mBody = state->mList;
                return true;
            }
            if (aRequest.mPath == "/api/checkscheduler" || aRequest.mPath == "/log/bulklog" ||
                aRequest.mPath == "/api/triggerscript") {
                aAnswer.mBody = "{}";
                return true;
            }
            return false;
        });
}
