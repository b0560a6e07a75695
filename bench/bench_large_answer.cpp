// Peak memory of one large answer through the HTTPS library, as the program makes the call.
//   bench_large_answer [bytes] [byte value]
// Serves a body of that many bytes (64 MiB of 'x' unless given) from the fake cloud in this process
// (which streams it without holding it), requests it once and prints the resident memory before the
// request, the peak during it, and the peak over the body's size. Run from <build>/bin, beside the
// signed library.
#include "https/Unit_HttpsWithCertCheck.h"

#include "Unit_FakeCloudServer.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

long PeakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const long long bytes = argc > 1 ? std::atoll(argv[1]) : 64LL * 1024 * 1024;
    const int byteValue = argc > 2 ? std::atoi(argv[2]) : 'x';
    InitHttps();
    TFakeCloudServer server;
    if (!server.Start() || !CheckHttpsDll()) {
        std::fprintf(stderr, "bench_large_answer: cannot start the fake cloud or load the library\n");
        return 1;
    }
    SetHttpsExtraCaFile(server.CaFile());
    // A first small request loads TLS and the rest, so the baseline holds them.
    THttpsWithCertCheck::GetNoAuth(server.BaseUrl() + QStringLiteral("status/200"), QString(), 10000);
    const long before = PeakKib();
    const THttpsWithCertCheckResponse r = THttpsWithCertCheck::GetNoAuth(
        server.BaseUrl() + QStringLiteral("large/%1?byte=%2").arg(bytes).arg(byteValue), QString(), 120000);
    const long peak = PeakKib();
    std::printf("body %lld bytes of %d: status %s, %lld units received\n", bytes, byteValue,
                qPrintable(HttpsWithCertCheckResponseStatusName(r.ResponseStatus)),
                static_cast<long long>(r.ResponseBody.size()));
    std::printf("resident before %ld KiB, peak %ld KiB, growth %.1f MiB = %.2f x the body\n", before, peak,
                (peak - before) / 1024.0,
                bytes > 0 ? (peak - before) * 1024.0 / static_cast<double>(bytes) : 0.0);
    return 0;
}
