// N sequential bearer GETs to the fake cloud on loopback through the HTTPS library, the way the
// sign-in, the list refreshes and the previews make them (the program's wrapper, the signed
// libtqhsx.so beside this program), and in the same run curl fetching the same N addresses in one
// process, which keeps its connection. Prints both, the connections each opened, and the ratio.
// curl is given the same trust as the library: libcurl's default CA bundle and the fake's test CA.
//
//     bench_https_reuse [--requests N]        (50 by default)

#include "https/Unit_HttpsWithCertCheck.h"

#include "Unit_FakeCloudServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <cstdio>
#include <cstring>

namespace {

const QString cToken = QStringLiteral("bench-token");
const QString cContentType = QStringLiteral("application/json");

QStringList Addresses(const TFakeCloudServer& aServer, int aCount) {
    QStringList addresses;
    for (int i = 0; i < aCount; ++i)
        addresses << aServer.BaseUrl() + QStringLiteral("echo?request=%1").arg(i);
    return addresses;
}

// Milliseconds for all requests through the library; negative when one of them failed. Setting the
// extra CA makes the library's trust store, which curl's first transfer makes too, so it is timed.
double LibraryMs(const QStringList& aAddresses, const QString& aCaFile) {
    QElapsedTimer timer;
    timer.start();
    SetHttpsExtraCaFile(aCaFile);
    for (const QString& address : aAddresses) {
        const THttpsWithCertCheckResponse response =
            THttpsWithCertCheck::GetBearerAuth(address, cToken, cContentType, 5000);
        if (response.ResponseStatus != eHttpsWithCertCheckResponseStatusSuccess) {
            std::fprintf(stderr, "library request failed: %s %s\n",
                         qPrintable(HttpsWithCertCheckResponseStatusName(response.ResponseStatus)),
                         qPrintable(response.ResponseBody));
            return -1;
        }
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// curl's own time for its transfers (the sum of their time_total, so not its start-up), and the
// whole run of its process; negative when it failed.
std::pair<double, double> CurlMs(const QStringList& aAddresses, const QString& aCaFile) {
    QStringList arguments{QStringLiteral("--silent"),
                          QStringLiteral("--show-error"),
                          QStringLiteral("--fail"),
                          QStringLiteral("--cacert"),
                          aCaFile,
                          QStringLiteral("--header"),
                          QStringLiteral("Authorization: Bearer ") + cToken,
                          QStringLiteral("--header"),
                          QStringLiteral("Content-Type: ") + cContentType,
                          QStringLiteral("--write-out"),
                          QStringLiteral("%{time_total}\\n")};
    for (const QString& address : aAddresses)
        arguments << QStringLiteral("--output") << QStringLiteral("/dev/null") << address;
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForFinished(60000) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s %s\n", qPrintable(curl.errorString()),
                     curl.readAllStandardError().constData());
        return {-1, -1};
    }
    const double wholeMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    double transfersMs = 0;
    for (const QByteArray& line : curl.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            transfersMs += line.trimmed().toDouble() * 1000.0;
    return {transfersMs, wholeMs};
}

// libcurl's default CA bundle followed by aExtraCaFile, as the library trusts them; empty on failure.
QString CombinedCaFile(const QString& aExtraCaFile, const QString& aFolder) {
    const char* bundle = nullptr;
    CURL* curl = curl_easy_init();
    if (curl)
        curl_easy_getinfo(curl, CURLINFO_CAINFO, &bundle);
    QByteArray combined;
    if (bundle) {
        QFile system(QFile::decodeName(bundle));
        if (system.open(QIODevice::ReadOnly))
            combined = system.readAll() + '\n';
    }
    if (curl)
        curl_easy_cleanup(curl);
    QFile extra(aExtraCaFile);
    if (!extra.open(QIODevice::ReadOnly))
        return QString();
    combined += extra.readAll();
    const QString path = aFolder + QStringLiteral("/trusted.pem");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(combined) != combined.size())
        return QString();
    return path;
}

} // namespace

int main(int aArgc, char** aArgv) {
    QCoreApplication application(aArgc, aArgv);
    int requests = 50;
    for (int i = 1; i < aArgc; ++i) {
        if (std::strcmp(aArgv[i], "--requests") == 0 && i + 1 < aArgc) {
            requests = std::atoi(aArgv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_https_reuse [--requests N]\n");
            return 2;
        }
    }
    if (requests < 1) {
        std::fprintf(stderr, "bench_https_reuse: --requests needs a number of at least 1\n");
        return 2;
    }

    TFakeCloudServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "bench_https_reuse: the fake cloud did not start\n");
        return 1;
    }
    InitHttps();
    if (!CheckHttpsDll()) {
        std::fprintf(stderr, "bench_https_reuse: the signed libtqhsx.so must lie beside this program\n");
        return 1;
    }
    const QStringList addresses = Addresses(server, requests);

    const double libraryMs = LibraryMs(addresses, server.CaFile());
    const size_t libraryConnections = server.Connections();
    QTemporaryDir folder;
    const QString trusted = folder.isValid() ? CombinedCaFile(server.CaFile(), folder.path()) : QString();
    if (trusted.isEmpty()) {
        std::fprintf(stderr, "bench_https_reuse: cannot write the CA file for curl\n");
        return 1;
    }
    const auto [curlMs, curlWholeMs] = CurlMs(addresses, trusted);
    const size_t curlConnections = server.Connections() - libraryConnections;
    if (libraryMs < 0 || curlMs < 0)
        return 1;

    std::printf("%d sequential bearer GETs to the fake cloud on 127.0.0.1\n", requests);
    std::printf("library: %8.1f ms, %6.2f ms each, %zu connection(s)\n", libraryMs, libraryMs / requests,
                libraryConnections);
    std::printf("curl:    %8.1f ms, %6.2f ms each, %zu connection(s) (its whole process: %.1f ms)\n", curlMs,
                curlMs / requests, curlConnections, curlWholeMs);
    std::printf("ratio library/curl: %.2f\n", curlMs > 0 ? libraryMs / curlMs : 0.0);
    return 0;
}
