// The standalone fake cloud: address and CA file on its first two lines, serving until stopped.
#include "Unit_FakeCloudDemoTenant.h"
#include "Unit_FakeCloudServer.h"
#include "Unit_FakeDemoConnectors.h"

#include "json/Unit_JsonValue.h"

#include <QFile>
#include <QProcess>
#include <QUrl>

#include <optional>

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A bare TLS exchange with 127.0.0.1:aPort, checking the server against aCaFile: sends aRequest (which
// asks to close the connection) and returns the raw answer.
QByteArray Exchange(uint16_t aPort, const QString& aCaFile, const QByteArray& aRequest) {
    // Each call builds its own TLS context that trusts only the certificates in aCaFile, so the
    // fake server's test CA has to sign the certificate it presents; with SSL_VERIFY_PEER a chain
    // that does not check out ends the handshake and the answer stays empty.
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx, QFile::encodeName(aCaFile).constData(), nullptr);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(aPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray answer;
    // When the connection is refused, no TLS is attempted and the empty answer comes back; the
    // socket and the context are still released below.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        SSL_set1_host(ssl, "127.0.0.1");
        if (SSL_connect(ssl) == 1) {
            // The request goes out in one write; reads go on until SSL_read returns zero or less,
            // which the server's close after Connection: close brings about, so the answer holds
            // the status line, headers and body together.
            SSL_write(ssl, aRequest.constData(), static_cast<int>(aRequest.size()));
            char buffer[4096];
            int n;
            while ((n = SSL_read(ssl, buffer, sizeof buffer)) > 0)
                answer.append(buffer, n);
        }
        SSL_free(ssl);
    }
    close(fd);
    SSL_CTX_free(ctx);
    return answer;
}

// A GET with no body and no Authorization header, for paths that need no sign-in.
QByteArray Fetch(uint16_t aPort, const QString& aCaFile, const QByteArray& aPath) {
    return Exchange(aPort, aCaFile,
                    "GET " + aPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// Content-Length counts the body's bytes, e.g. the body {} gives "Content-Length: 2". The default
// bearer token is the one the demo tenant accepts; the last preview check shows "Bearer other"
// getting 401.
QByteArray Send(const QByteArray& aMethod, uint16_t aPort, const QString& aCaFile, const QByteArray& aPath,
                const QByteArray& aBody, const QByteArray& aAuthorization = "Bearer demo-token") {
    return Exchange(
        aPort, aCaFile,
        aMethod + " " + aPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + aAuthorization +
            "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(aBody.size()) +
            "\r\nConnection: close\r\n\r\n" + aBody);
}

QByteArray Post(uint16_t aPort, const QString& aCaFile, const QByteArray& aPath, const QByteArray& aBody,
                const QByteArray& aAuthorization = "Bearer demo-token") {
    return Send("POST", aPort, aCaFile, aPath, aBody, aAuthorization);
}

// The parts are pasted in unescaped, so aSettings must already be a JSON object;
// PreviewBody("Trengo", "{}") gives
// {"TenantGuid":"T","UserGuid":"U","DatasourceType":"Trengo","DatasourceSettings":{},"ReturnSize":50}.
QByteArray PreviewBody(const QByteArray& aType, const QByteArray& aSettings, int aReturnSize = 50) {
    return R"({"TenantGuid":"T","UserGuid":"U","DatasourceType":")" + aType + R"(","DatasourceSettings":)" +
           aSettings + R"(,"ReturnSize":)" + QByteArray::number(aReturnSize) + "}";
}

TEST(FakeCloudProgram, PrintsAddressAndCaThenServesUntilStopped) {
    QProcess program;
    program.start(QStringLiteral(VOX_FAKE_CLOUD_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray output;
    // Standard output may come in pieces; the loop stops at two complete lines or when nothing
    // more comes within ten seconds, and then the size check fails instead of the test hanging.
    while (output.count('\n') < 2 && program.waitForReadyRead(10000))
        output += program.readAllStandardOutput();
    const QList<QByteArray> lines = output.split('\n');
    ASSERT_GE(lines.size(), 2);
    // The first line is the service's base address, an https URL on the loopback host with the
    // root path; its port is used for the raw exchange below.
    const QUrl base(QString::fromUtf8(lines[0]));
    EXPECT_EQ(base.scheme(), QStringLiteral("https"));
    EXPECT_EQ(base.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(base.path(), QStringLiteral("/"));
    const QString caFile = QString::fromUtf8(lines[1]);
    EXPECT_TRUE(QFile::exists(caFile));

    // The path /status/404 is answered with that status and the body "status 404", which shows the
    // program serves TLS with the printed CA file.
    const QByteArray answer = Fetch(static_cast<uint16_t>(base.port()), caFile, "/status/404");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 404 ")) << answer.constData();
    EXPECT_TRUE(answer.endsWith("status 404"));

    // terminate() sends SIGTERM; a zero exit code and a removed CA file show the program ends on
    // it and cleans up.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(caFile)) << "the program cleans up its test CA";
}

TEST(FakeCloudServer, RecordsRequestsAndPlaysScriptsInTurn) {
    TFakeCloudServer server;
    ASSERT_TRUE(server.Start());
    TFakeCloudAnswer first;
    first.mStatus = 503;
    first.mBody = "busy";
    TFakeCloudAnswer then;
    then.mBody = "ready";
    // Scripted answers are played in order per path, whatever the query.
    server.SetScript("/poll", {first, then});
    EXPECT_TRUE(Fetch(server.Port(), server.CaFile(), "/poll?x=1&y=%20").startsWith("HTTP/1.1 503 "));
    EXPECT_TRUE(Fetch(server.Port(), server.CaFile(), "/poll").endsWith("ready"));
    // Once the script is used up, its last answer is repeated: the third fetch gets "ready" again.
    EXPECT_TRUE(Fetch(server.Port(), server.CaFile(), "/poll").endsWith("ready"));
    // Every request is recorded in arrival order, with its query kept apart from the path and not
    // decoded ("%20" stays), and headers found by their lower-case name.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].mMethod, "GET");
    EXPECT_EQ(requests[0].mPath, "/poll");
    EXPECT_EQ(requests[0].mQuery, "x=1&y=%20");
    EXPECT_EQ(requests[0].Header("host"), "127.0.0.1");
}

// A preview is answered only for the settings of one of the demo tenant's accounts, as the vendor
// behind the service would answer; anything else gets the service's error and no rows.
TEST(FakeCloudDemoTenant, PreviewsOnlyTheSettingsOfItsConnectorAccounts) {
    TFakeCloudServer server;
    // The demo tenant's accounts and answers go in before Start.
    InstallDemoTenant(server);
    ASSERT_TRUE(server.Start());
    struct Case {
        const char* mName;
        QByteArray mBody;
        const char* mStatus;
        const char* mContains;
    };
    const QByteArray twoRows =
        R"("DatasourceRows":[["Jan Jansen","+31201234567"],["Piet Pieters","+31307654321"]])";
    const Case cases[] = {
        // The keys the README gives the demo's users.
        {"Trengo", PreviewBody("Trengo", R"({"Token":"trengo-demo-token"})"), "200", twoRows},
        {"freshdesk",
         PreviewBody("freshdesk simple",
                     R"({"Url":"https://acme.freshdesk.example","ApiKey":"freshdesk-demo-key"})"),
         "200", twoRows},
        {"Gripp", PreviewBody("Gripp", R"({"ApiToken":"gripp-demo-token","Domain":"acme"})"), "200", twoRows},
        {"Voze", PreviewBody("Voze", R"({"InstanceDomain":"acme.voze.example"})"), "200", twoRows},
        {"one row asked", PreviewBody("Trengo", R"({"Token":"trengo-demo-token"})", 1), "200",
         R"("DatasourceRows":[["Jan Jansen","+31201234567"]]})"},
        {"a wrong key", PreviewBody("Trengo", R"({"Token":"trengo-other-token"})"), "400",
         R"(Trengo refused the connection: Token \"trengo-other-token\" is not valid)"},
        {"a missing address", PreviewBody("freshdesk simple", R"({"ApiKey":"freshdesk-demo-key"})"), "400",
         "Url is missing"},
        {"an empty address", PreviewBody("freshdesk simple", R"({"Url":"","ApiKey":"freshdesk-demo-key"})"),
         "400", "Url is missing"},
        {"another domain's letter case",
         PreviewBody("Gripp", R"({"ApiToken":"gripp-demo-token","Domain":"Acme"})"), "400", "Domain"},
        {"settings of another account", PreviewBody("Voze", R"({"Token":"trengo-demo-token"})"), "400",
         "InstanceDomain is missing"},
        {"no settings at all", PreviewBody("Trengo", "{}"), "400", "Token is missing"},
        {"a type without an account", PreviewBody("Wealthbox", R"({"AccessToken":"x"})"), "400",
         "no account at the data source Wealthbox"},
    };
    // Each case uses a connection of its own; the status is checked on the status line's prefix
    // and the rest by substring, so an error text only has to appear somewhere in the answer.
    for (const Case& c : cases) {
        const QByteArray answer = Post(server.Port(), server.CaFile(), "/api/datasourcedata", c.mBody);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + QByteArray(c.mStatus) + " ")) << c.mName << "\n"
                                                                                  << answer.constData();
        EXPECT_TRUE(answer.contains(c.mContains)) << c.mName << "\n" << answer.constData();
        // An answer that is not 200 must carry no rows at all.
        if (QByteArray(c.mStatus) != "200") {
            EXPECT_FALSE(answer.contains("DatasourceRows")) << c.mName;
        }
    }
    // Every account opens with its own settings and with none of them changed.
    for (const TFakeDemoConnector& connector : FakeDemoConnectors()) {
        // A JSON object is built from the connector's settings, with a comma only before members
        // after the first (the size is above one once one is in), e.g. {"Token":"t","Domain":"d"};
        // keys and values are not escaped.
        QByteArray settings = "{";
        for (const auto& [key, value] : connector.mSettings)
            settings += (settings.size() > 1 ? "," : "") + QByteArray("\"") + key + "\":\"" + value + "\"";
        settings += "}";
        const QByteArray answer = Post(server.Port(), server.CaFile(), "/api/datasourcedata",
                                       PreviewBody(connector.mDatasourceType, settings));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << connector.mDatasourceType << "\n"
                                                        << answer.constData();
    }
    // Settings that preview fine are refused with 401 under a bearer token that is not the demo
    // tenant's.
    const QByteArray unsigned_ =
        Post(server.Port(), server.CaFile(), "/api/datasourcedata",
             PreviewBody("Trengo", R"({"Token":"trengo-demo-token"})"), "Bearer other");
    EXPECT_TRUE(unsigned_.startsWith("HTTP/1.1 401 ")) << unsigned_.constData();
}

// An update sets what its kind changes as the service does: a member that is there is stored as it
// came, the empty text included ("Only synchronize manually"), and one that is not there keeps what
// the integration holds.
TEST(FakeCloudDemoTenant, AnUpdateStoresAnEmptyScheduleAndKeepsOneItLeavesOut) {
    TFakeCloudServer server;
    const auto holdings = InstallDemoTenant(server);
    ASSERT_TRUE(server.Start());
    const QString sheet = QStringLiteral("{D3E0D3E0-0002-4000-8000-000000000002}");
    // Reads the sheet's stored record back from the holdings; nullopt when the record does not
    // parse or has no AutoUpdateFlags member.
    const auto schedule = [&]() -> std::optional<QString> {
        const auto record = ParseJson(QString::fromUtf8(holdings->Record(sheet)));
        const TJsonValue* flags = record ? record->member(u"AutoUpdateFlags") : nullptr;
        return flags ? std::optional<QString>(flags->text()) : std::nullopt;
    };
    struct Case {
        const char* mName;
        const char* mUpdateType;
        const char* mMembers; // after the id
        std::optional<QString> mStored;
    };
    // The cases share one stored record and run in order, so each expected value follows from the
    // ones before: "a schedule left out" expects "day" because the first case stored it, and "a
    // whole change with one" expects "week" after the empty schedule the case before stored.
    const Case cases[] = {
        {"a schedule", "SynchronizationInfo", R"(,"AutoUpdateFlags":"day")", QStringLiteral("day")},
        {"a schedule left out", "SynchronizationInfo", "", QStringLiteral("day")},
        {"a whole change that leaves it out", "All", R"(,"ApplicationName":"Customer sheet")",
         QStringLiteral("day")},
        {"another kind with an empty one", "Enabled", R"(,"AutoUpdateFlags":"","Enabled":true)",
         QStringLiteral("day")},
        {"an empty schedule", "SynchronizationInfo", R"(,"AutoUpdateFlags":"")", QString()},
        {"a whole change with one", "All", R"(,"AutoUpdateFlags":"week")", QStringLiteral("week")},
        {"a whole change with an empty one", "All", R"(,"AutoUpdateFlags":"")", QString()},
    };
    // The first check runs before any update, on the record as InstallDemoTenant left it.
    EXPECT_EQ(schedule(), std::nullopt) << "the demo sheet starts without a schedule";
    for (const Case& c : cases) {
        // For the first case the body is
        // {"IntegrationSettings":{"IntegrationGuid":"<sheet>","AutoUpdateFlags":"day"},"UpdateType":"SynchronizationInfo"};
        // an empty mMembers leaves only the id.
        const QByteArray body = R"({"IntegrationSettings":{"IntegrationGuid":")" + sheet.toUtf8() + '"' +
                                c.mMembers + R"(},"UpdateType":")" + c.mUpdateType + R"("})";
        const QByteArray answer = Send("PUT", server.Port(), server.CaFile(), "/api/integration", body);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << c.mName << "\n" << answer.constData();
        // An empty stored text compares equal to QString(), since Qt counts a null and an empty
        // string as equal, while a missing member gives nullopt and fails the check.
        EXPECT_EQ(schedule(), c.mStored) << c.mName << ": " << holdings->Record(sheet).toStdString();
    }
}

} // namespace
