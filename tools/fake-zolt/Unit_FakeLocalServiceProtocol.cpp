/*
 * Plays the local service's side of the conversation over the tool's socket. Handle first reads
 * each message as plain JSON to catch the extrapass introduction, which loads the session key from
 * the product's settings and asks who is signed in. Otherwise it reads the deciphered text for
 * sign-in, sign-out and wizard commands. The key and the signed-in user sit under mMutex, since
 * wizard requests are answered on worker threads that read the key when sending. Until a key has
 * been learned, every enciphered send writes nothing and returns false.
 */
#include "Unit_FakeLocalServiceProtocol.h"

#include "Unit_FakeDemoConnectors.h"

#include "settings/Unit_RegistryKey.h"
#include "winutil/Unit_DataProtection.h"
#include "json/Unit_JsonValue.h"

namespace {

// Absent members and members that are not strings both read as empty, so a missing command matches
// none of the branches in Handle.
QString Member(const TJsonValue& aObject, QStringView aName) {
    const TJsonValue* value = aObject.member(aName);
    return value && value->isString() ? value->text() : QString();
}

// The text as a JSON string literal, so user and task names can be spliced into the hand-built
// messages below.
QString Quoted(const QString& aText) {
    QString out;
    WriteJsonStringLiteral(out, aText);
    return out;
}

} // namespace

TFakeLocalServiceProtocol::TFakeLocalServiceProtocol(TFakeLocalService& aService, const QString& aProduct,
                                                     const QString& aToolSocket)
    : mService(aService)
    , mProduct(aProduct)
    , mToolSocket(aToolSocket) {}

// Every worker captures this, so each one still listed is joined before the members it uses are
// destroyed.
TFakeLocalServiceProtocol::~TFakeLocalServiceProtocol() {
    std::lock_guard lock(mWorkersMutex);
    for (TWorker& worker : mWorkers)
        worker.Thread.join();
}

void TFakeLocalServiceProtocol::AnswerApart(TJsonValue aMessage) {
    std::lock_guard lock(mWorkersMutex);
    // Finished workers are reaped on each new request, so the list holds only requests still being
    // answered. Done is stored as the thread's last step, so joining one here returns at once.
    std::erase_if(mWorkers, [](TWorker& aWorker) {
        if (!aWorker.Done->load())
            return false;
        aWorker.Thread.join();
        return true;
    });
    // The flag is shared because the thread and its list entry both hold it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, done, message = std::move(aMessage)] {
        try {
            SendEnciphered(WizardReply(message));
        } catch (...) {
            // a fake that dies silently would look like a product fault; the tool's own time-out
            // reports the missing answer
        }
        done->store(true);
    });
    // mWorkersMutex is held from reaping through this push, so the destructor cannot miss a worker
    // that has just started.
    mWorkers.push_back({std::move(thread), std::move(done)});
}

QByteArray TFakeLocalServiceProtocol::SessionKey() const {
    std::lock_guard lock(mMutex);
    return mSessionKey;
}

QString TFakeLocalServiceProtocol::SignedInUser() const {
    std::lock_guard lock(mMutex);
    return mSignedInUser;
}

void TFakeLocalServiceProtocol::LearnSessionKey() {
    const auto key =
        TRegistryKey::Open(QStringLiteral("Software\\") + mProduct + QStringLiteral("\\Caller Lookup Setup"));
    // Without the settings key nothing is learned, and any earlier key stays in place.
    if (!key)
        return;
    SetDataProtectionProduct(mProduct);
    const QString text = UnprotectTextWithEntropy(key->ReadString(QStringLiteral("ExtraPass")),
                                                  CRYPTPROTECT_LOCAL_MACHINE, FixedProtectionEntropy());
    // The key is the text's UTF-16 code units taken as raw bytes in the machine's order, two per
    // character: 8 characters give 16 bytes.
    const QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    {
        std::lock_guard lock(mMutex);
        mSessionKey = bytes;
    }
    mService.SetSessionKey(bytes);
}

void TFakeLocalServiceProtocol::Handle(const TFakeLocalService::TReceived& aMessage) {
    const auto plain = ParseJson(aMessage.Text);
    // The introduction is looked for in the plain text before any deciphering, since this is the
    // message that brings in the key.
    if (plain && plain->isObject() && Member(*plain, u"command") == u"extrapass") {
        LearnSessionKey();
        // A service that has just been introduced asks who is signed in.
        SendEnciphered(QStringLiteral("{\"Event\":\"sendsignindata\"}"));
        return;
    }
    const auto message = ParseJson(aMessage.Deciphered);
    // Messages that do not decipher to a JSON object are dropped without an answer.
    if (!message || !message->isObject())
        return;
    const QString command = Member(*message, u"Command");
    if (command == u"SignIn") {
        const TJsonValue* params = message->member(u"Params");
        // Missing Params gives an empty user name, which is still stored and echoed in
        // SignedInEvent.
        const QString user = params ? Member(*params, u"Username") : QString();
        {
            std::lock_guard lock(mMutex);
            mSignedInUser = user;
        }
        SendEnciphered(QStringLiteral("{\"Event\":\"SignedInEvent\",\"Result\":{\"Username\":") +
                       Quoted(user) + QStringLiteral("}}"));
    } else if (command == u"SignOut") {
        {
            std::lock_guard lock(mMutex);
            mSignedInUser.clear();
        }
        SendEnciphered(QStringLiteral("{\"Event\":\"SignedOutEvent\"}"));
    } else if (command == u"WizardGetData" || command == u"WizardGetInfo") {
        // Wizard requests go to a worker thread, so a slow query does not hold up the handling of
        // later messages.
        AnswerApart(*message);
    }
}

QString TFakeLocalServiceProtocol::WizardReply(const TJsonValue& aMessage) const {
    const TJsonValue* params = aMessage.member(u"Params");
    const QString type = params ? Member(*params, u"DatasourceType") : QString();
    // The files, tables and books of the local sources are read as their settings name them.
    if (TFakeLocalSources::Handles(type))
        return (mLocalSources ? mLocalSources : &mOwnSources)->Reply(aMessage);
    // Any command other than WizardGetData is answered as an information request.
    const bool data = Member(aMessage, u"Command") == u"WizardGetData";
    TJsonValue reply = TJsonValue::Object();
    reply.add(QStringLiteral("Response"), TJsonValue::String(data ? QStringLiteral("WizardGetDataResponse")
                                                                  : QStringLiteral("WizardGetInfoResponse")));
    reply.add(QStringLiteral("Id"), TJsonValue::String(Member(aMessage, u"Id")));
    if (!data) {
        // The request is the settings with the asked information beside them, as the vendor is asked.
        const TJsonValue* request = params ? params->member(u"Request") : nullptr;
        TJsonValue result;
        const QString problem =
            FakeDemoConnectorInfo(type, request ? Member(*request, u"Resource") : QString(), request, result);
        reply.add(QStringLiteral("Error"), TJsonValue::String(problem));
        if (problem.isEmpty())
            reply.add(QStringLiteral("Result"), std::move(result));
        return reply.toText();
    }
    // A connector's vendor is asked with the settings as they came, as the service asks it.
    const QString problem =
        FakeDemoConnectorProblem(type, params ? params->member(u"DatasourceSettings") : nullptr);
    reply.add(QStringLiteral("Error"), TJsonValue::String(problem));
    if (problem.isEmpty()) {
        const TJsonValue* size = params->member(u"ReturnSize");
        reply.add(
            QStringLiteral("Result"),
            FakeDemoConnectorPreview(size && size->toInteger() ? static_cast<int>(*size->toInteger()) : 0));
    }
    return reply.toText();
}

bool TFakeLocalServiceProtocol::SendPlain(const QString& aText) {
    const auto result = TFakeLocalService::Write(mToolSocket, TFakeLocalService::Utf16Le(aText));
    // The write counts as sent only when the socket was connected and reported no error.
    return result.Connected && result.Error == 0;
}

bool TFakeLocalServiceProtocol::SendWithKey(const QString& aText, const QByteArray& aKey) {
    // The protected text goes out through SendPlain with the key as its entropy, so it also
    // travels as UTF-16LE.
    return SendPlain(ProtectTextWithEntropy(aText, CRYPTPROTECT_LOCAL_MACHINE, aKey));
}

bool TFakeLocalServiceProtocol::SendEnciphered(const QString& aText) {
    const QByteArray key = SessionKey();
    // An empty key sends nothing and reports false, just as a failed write does.
    return !key.isEmpty() && SendWithKey(aText, key);
}

bool TFakeLocalServiceProtocol::SendKeepAlive(const QStringList& aTasks) {
    QString tasks;
    for (const QString& task : aTasks)
        tasks += (tasks.isEmpty() ? QString() : QStringLiteral(",")) + Quoted(task);
    // Keep-alive is labelled by "Response", whereas the other messages here are labelled by
    // "Event".
    return SendEnciphered(QStringLiteral("{\"Response\":\"KeepAliveEvent\",\"Result\":{\"Username\":") +
                          Quoted(SignedInUser()) + QStringLiteral(",\"Tasks\":[") + tasks +
                          QStringLiteral("]}}"));
}

bool TFakeLocalServiceProtocol::SendProgress(const QString& aIntegrationGuid, const QString& aTaskStatus,
                                             int aProgress, double aPercentage) {
    return SendEnciphered(
        QStringLiteral("{\"Event\":\"ReplicationProgressEvent\",\"Result\":{\"IntegrationGuid\":") +
        Quoted(aIntegrationGuid) + QStringLiteral(",\"TaskStatus\":") + Quoted(aTaskStatus) +
        QStringLiteral(",\"ProgressInfo\":{\"Status\":\"Reading\",\"Progress\":") +
        QString::number(aProgress) + QStringLiteral(",\"Percentage\":") +
        QString::number(aPercentage, 'f', 1) + QStringLiteral("}}}"));
}

bool TFakeLocalServiceProtocol::SendLocalDatasourceSettings(const QString& aIntegrationGuid,
                                                            const QString& aSettingsJson) {
    return SendEnciphered(
        QStringLiteral("{\"Event\":\"LocalDatasourceSettings\",\"Result\":[{\"IntegrationGuid\":") +
        Quoted(aIntegrationGuid) + QStringLiteral(",\"DatasourceSettings\":") + Quoted(aSettingsJson) +
        QStringLiteral("}]}"));
}

bool TFakeLocalServiceProtocol::SendShowLogs() {
    return SendEnciphered(QStringLiteral("{\"Event\":\"ShowLogs\"}"));
}
