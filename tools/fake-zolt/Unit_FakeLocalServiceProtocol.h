#pragma once

#include "FakeLocalService.h"
#include "Unit_FakeLocalSources.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The local service's side of the conversation, on top of the fake's socket: it learns the session's
// key when the tool introduces itself (from ExtraPass in the user's settings, where the tool keeps it),
// asks for the sign-in data, answers sign-in, sign-out, data and information requests, and can send
// keep-alive, progress, the local data source settings, ShowLogs and broken messages of every kind.
class TFakeLocalServiceProtocol {
public:
    TFakeLocalServiceProtocol(TFakeLocalService& aService, const QString& aProduct,
                              const QString& aToolSocket);
    // Waits for the requests still being answered.
    ~TFakeLocalServiceProtocol();
    TFakeLocalServiceProtocol(const TFakeLocalServiceProtocol&) = delete;
    TFakeLocalServiceProtocol& operator=(const TFakeLocalServiceProtocol&) = delete;

    // Hand every message of the service to this (TFakeLocalService::SetOnMessage).
    void Handle(const TFakeLocalService::TReceived& aMessage);
    // Requests of the local data sources are answered from the databases and files their settings
    // name, through these sources (own ones, with no address books, when none are set); previews and
    // information requests of connectors only for the settings of a demo account
    // (Unit_FakeDemoConnectors.h). Each request is
    // answered on a thread of its own, as the service serves its connections, so a long query holds
    // up no other request.
    void SetLocalSources(const TFakeLocalSources* aSources) { mLocalSources = aSources; }

    QByteArray SessionKey() const;
    QString SignedInUser() const;

    // Messages to the tool; enciphered ones need the learned key. False when the write failed.
    bool SendPlain(const QString& aText);
    bool SendEnciphered(const QString& aText);
    bool SendWithKey(const QString& aText, const QByteArray& aKey);
    bool SendKeepAlive(const QStringList& aTasks = {});
    bool SendProgress(const QString& aIntegrationGuid, const QString& aTaskStatus, int aProgress,
                      double aPercentage);
    bool SendLocalDatasourceSettings(const QString& aIntegrationGuid, const QString& aSettingsJson);
    bool SendShowLogs();

private:
    void LearnSessionKey();
    // The service's reply to a WizardGetData or WizardGetInfo message (deciphered).
    QString WizardReply(const TJsonValue& aMessage) const;
    void AnswerApart(TJsonValue aMessage);

    struct TWorker {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };

    TFakeLocalService& mService;
    QString mProduct;
    QString mToolSocket;
    mutable std::mutex mMutex;
    QByteArray mSessionKey;
    QString mSignedInUser;
    TFakeLocalSources mOwnSources;
    const TFakeLocalSources* mLocalSources = nullptr;
    std::mutex mWorkersMutex;
    std::vector<TWorker> mWorkers;
};
