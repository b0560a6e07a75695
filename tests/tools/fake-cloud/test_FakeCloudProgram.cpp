// The standalone fake cloud: address and CA file on its first two lines, serving until stopped.
#include "Unit_FakeCloudServer.h"

#include <QFile>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A bare TLS request to 127.0.0.1:aPort, checking the server against aCaFile; returns the raw answer.
QByteArray Fetch(uint16_t aPort, const QString& aCaFile, const QByteArray& aPath) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx, QFile::encodeName(aCaFile).constData(), nullptr);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(aPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        SSL_set1_host(ssl, "127.0.0.1");
        if (SSL_connect(ssl) == 1) {
            const QByteArray request =
                "GET " + aPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
            SSL_write(ssl, request.constData(), static_cast<int>(request.size()));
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

TEST(FakeCloudProgram, PrintsAddressAndCaThenServesUntilStopped) {
    QProcess program;
    program.start(QStringLiteral(VOX_FAKE_CLOUD_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray output;
    while (output.count('\n') < 2 && program.waitForReadyRead(10000))
        output += program.readAllStandardOutput();
    const QList<QByteArray> lines = output.split('\n');
    ASSERT_GE(lines.size(), 2);
    const QUrl base(QString::fromUtf8(lines[0]));
    EXPECT_EQ(base.scheme(), QStringLiteral("https"));
    EXPECT_EQ(base.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(base.path(), QStringLiteral("/"));
    const QString caFile = QString::fromUtf8(lines[1]);
    EXPECT_TRUE(QFile::exists(caFile));

    const QByteArray answer = Fetch(static_cast<uint16_t>(base.port()), caFile, "/status/404");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 404 ")) << answer.constData();
    EXPECT_TRUE(answer.endsWith("status 404"));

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
    server.SetScript("/poll", {first, then});
    EXPECT_TRUE(Fetch(server.Port(), server.CaFile(), "/poll?x=1&y=%20").startsWith("HTTP/1.1 503 "));
    EXPECT_TRUE(Fetch(server.Port(), server.CaFile(), "/poll").endsWith("ready"));
    EXPECT_TRUE(Fetch(server.Port(), server.CaFile(), "/poll").endsWith("ready"));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].mMethod, "GET");
    EXPECT_EQ(requests[0].mPath, "/poll");
    EXPECT_EQ(requests[0].mQuery, "x=1&y=%20");
    EXPECT_EQ(requests[0].Header("host"), "127.0.0.1");
}

} // namespace
