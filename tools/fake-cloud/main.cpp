// The fake cloud web API as a program: prints its base address and the path of its CA certificate on
// its first two lines, then serves until SIGTERM, SIGINT or, when its standard input is a pipe, the end of
// it.
//   fake-cloud [--port N] [--certificate trusted|untrusted|wronghost|expired] [--demo]
//              [--creates-unanswered N] [--lists-refused-after-unanswered N]
//              [--changes-unanswered N] [--writes-late N]
// With --demo it also answers as the demo tenant (sign-in demo@voxidra.example / demo); with
// --creates-unanswered the tenant stores its first N new integrations and closes each of those
// connections without an answer, and with --lists-refused-after-unanswered it then refuses the next N
// list requests (503); with --changes-unanswered it makes its first N changes and deletes and closes
// their connections without an answer, and with --writes-late it answers its first N creates, changes
// and deletes never and makes them only once it has answered the next list request.
#include "Unit_FakeCloudDemoTenant.h"
#include "Unit_FakeCloudServer.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) {
    gStop = 1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    uint16_t port = 0;
    auto certificate = TFakeCloudServer::TCertificate::eTrusted;
    bool demo = false;
    TFakeCloudDemoTenant tenant;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
        } else if (std::strcmp(argv[i], "--creates-unanswered") == 0 && hasValue) {
            tenant.mCreatesStoredUnanswered = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--lists-refused-after-unanswered") == 0 && hasValue) {
            tenant.mListsRefusedAfterUnansweredCreate = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--changes-unanswered") == 0 && hasValue) {
            tenant.mChangesMadeUnanswered = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--writes-late") == 0 && hasValue) {
            tenant.mWritesMadeLate = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
            port = static_cast<uint16_t>(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--certificate") == 0 && hasValue) {
            const QByteArray kind = argv[++i];
            certificate = kind == "untrusted"   ? TFakeCloudServer::TCertificate::eUntrusted
                          : kind == "wronghost" ? TFakeCloudServer::TCertificate::eWrongHost
                          : kind == "expired"   ? TFakeCloudServer::TCertificate::eExpired
                                                : TFakeCloudServer::TCertificate::eTrusted;
        }
    }
    TFakeCloudServer server(certificate);
    if (demo)
        InstallDemoTenant(server, tenant);
    if (!server.Start(port)) {
        std::fprintf(stderr, "fake-cloud: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("%s\n%s\n", qPrintable(server.BaseUrl()), qPrintable(server.CaFile()));
    std::fflush(stdout);

    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    // Only a pipe's end stops it (its parent went away); /dev/null or a terminal does not.
    struct stat st {};
    const bool watchStdin = fstat(STDIN_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
    while (!gStop) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (watchStdin && poll(&in, 1, 200) > 0) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        } else if (!watchStdin) {
            usleep(200000);
        }
    }
    server.Stop();
    return 0;
}
