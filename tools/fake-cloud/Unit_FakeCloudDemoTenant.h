#pragma once

// A small demo tenant on the fake cloud: the sign-in (the demo account, a wrong password, a slow
// account that runs into the client's time-out), the integration list with a few integrations, and
// the calls that change them (each answers the list), previews and information requests of its
// connector accounts (only for the settings that open one, Unit_FakeDemoConnectors.h), the scheduler
// check and the cloud log.

#include "Unit_FakeCloudServer.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

struct TFakeCloudDemoTenant {
    QByteArray mUsername = "demo@voxidra.example";
    QByteArray mPassword = "demo";
    // Signing in as this account waits longer than the client's sign-in time-out.
    QByteArray mSlowUsername = "slow@voxidra.example";
    // The tenant keeps data source settings on the user's computer.
    bool mStoreSettingsLocally = false;
    // The first that many creates are stored, and then their connections are closed without an answer:
    // a service that did the work and whose answer was lost on the way.
    int mCreatesStoredUnanswered = 0;
    // After each create left unanswered, the next that many list requests are refused (503): a service
    // that is overloaded for a moment.
    int mListsRefusedAfterUnansweredCreate = 0;
    // The first that many changes and deletes are made, and then their connections are closed without
    // an answer (also that of the client's own resend of the same request).
    int mChangesMadeUnanswered = 0;
    // The first that many changes and deletes are not made, and their connections are closed without an
    // answer (also that of the client's own resend of the same request): a proxy that drops them on
    // the way, before the service sees them.
    int mChangesLostUnmade = 0;
    // The first that many creates, changes and deletes get no answer at all (the connection stays
    // silent until the client gives up), and are made only once the next list request has been
    // answered: a service still at work when the client's time-out came and it looked at the list.
    int mWritesMadeLate = 0;
    // When set, changes and deletes are made at once and answered only once this gate opens: a cloud
    // slow to answer, while the client's call holds its window.
    std::shared_ptr<TFakeCloudGate> mChangeAnswersHeldBy;
    // When set, opened as each change or delete that is answered comes in (before its answer).
    std::shared_ptr<TFakeCloudGate> mChangeArrived;
    // The same for the other calls a window waits for: the scheduler check, a script's trigger and a
    // signed address.
    std::shared_ptr<TFakeCloudGate> mCallAnswersHeldBy;
    std::shared_ptr<TFakeCloudGate> mCallArrived;
};

// What the demo tenant holds, read while it serves.
class TFakeCloudDemoHoldings {
public:
    virtual ~TFakeCloudDemoHoldings() = default;
    // The names of the integrations it holds (the unlinked scripts' is empty), in its order.
    virtual QStringList Names() const = 0;
    // The writes it holds back for later (mWritesMadeLate).
    virtual int WritesHeldBack() const = 0;
    // The record of the integration with that id as it holds it, as JSON text; empty when it holds none.
    virtual QByteArray Record(const QString& aId) const = 0;
};

// Answers the demo tenant's paths on aServer (under /signin/, /api/ and /log/); other paths keep the
// server's built-in answers.
std::shared_ptr<const TFakeCloudDemoHoldings>
InstallDemoTenant(TFakeCloudServer& aServer, const TFakeCloudDemoTenant& aTenant = TFakeCloudDemoTenant());

// What is wrong with a preview (datasourcedata) or information (datasourceinfo) body, empty when it is
// as the service expects it: a JSON object whose members come in the order TenantGuid, UserGuid,
// DatasourceType, DatasourceSettings, then ReturnSize (preview) or Info (information); the texts only
// when not empty, ReturnSize only when not 0, DatasourceSettings always, as an object; nothing else.
QString FakeCloudPreviewBodyProblem(const QByteArray& aBody, bool aInfo);

// The preview of a demo account (FakeDemoConnectorPreview).
QByteArray FakeCloudPreviewAnswer();
