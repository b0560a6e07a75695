// What every message to the local synchronisation service pays before it is written: the check of the
// service's running executable (its user, then /proc/PID/exe against the detached signature beside it,
// signer among the accepted names), here against the signed fake-local-service beside this program,
// started for the run. Beside it, in the same run, the floor that no such check can go below: the
// bare SHA-256 of the same executable, read through one descriptor. After the table it prints both
// (medians when repeated, CPU time) and their ratio.
//
//     bench_signature_check [--benchmark_repetitions=9 --benchmark_report_aggregates_only=true]

#include "https/Unit_CodeSignature.h"
#include "pipes/Unit_PipePartnerPolicy.h"

#include "BenchRatios.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 gServiceProcessId = 0;

void BM_SignatureCheck_PartnerCheck(benchmark::State& aState) {
    TSignedPartnerPolicy policy;
    const QString path = QStringLiteral("/proc/%1/exe").arg(gServiceProcessId);
    for (auto _ : aState) {
        const QString refusal = policy.CheckPartner(gServiceProcessId, ::geteuid(), path);
        if (!refusal.isEmpty()) {
            aState.SkipWithError(refusal.toStdString().c_str());
            break;
        }
    }
}

// Opens the same executable and digests every byte of it, in the largest blocks that stay in cache.
void BM_SignatureCheck_Sha256Floor(benchmark::State& aState) {
    const QByteArray exe = "/proc/" + QByteArray::number(gServiceProcessId) + "/exe";
    std::vector<unsigned char> buffer(256 * 1024);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    for (auto _ : aState) {
        const int fd = ::open(exe.constData(), O_RDONLY | O_CLOEXEC);
        bool ok = fd >= 0 && EVP_DigestInit_ex(context, sha256, nullptr) == 1;
        for (off_t offset = 0; ok;) {
            const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            ok = EVP_DigestUpdate(context, buffer.data(), static_cast<size_t>(n)) == 1;
            offset += n;
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        ok = ok && EVP_DigestFinal_ex(context, digest, &length) == 1;
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            aState.SkipWithError("cannot digest the fake local service's executable");
            break;
        }
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_free(sha256);
    EVP_MD_CTX_free(context);
}

// The console table, then one check against the floor.
class TCheckRatioReporter : public TRatioReporter {
public:
    void Finalize() override {
        TRatioReporter::Finalize();
        const double check = CpuTime("BM_SignatureCheck_PartnerCheck");
        const double floor = CpuTime("BM_SignatureCheck_Sha256Floor");
        if (check > 0 && floor > 0)
            std::printf("one full check: %.2f ms, bare SHA-256 of the same file: %.2f ms, "
                        "ratio check/SHA-256: %.2f\n",
                        check, floor, check / floor);
    }
};

} // namespace

BENCHMARK(BM_SignatureCheck_PartnerCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignatureCheck_Sha256Floor)->Unit(benchmark::kMillisecond);

int main(int aArgc, char** aArgv) {
    QCoreApplication application(aArgc, aArgv);
    // The build signs the fake with a development identity that the default settings accept.
    const QString service = ExecutableFolderPath() + QStringLiteral("fake-local-service");
    QTemporaryDir folder;
    QProcess process;
    process.start(service, {QStringLiteral("--socket"), folder.filePath(QStringLiteral("service"))});
    if (!folder.isValid() || !process.waitForStarted(10000)) {
        std::fprintf(stderr, "bench_signature_check: cannot start %s\n", qPrintable(service));
        return 1;
    }
    gServiceProcessId = process.processId();
    struct stat st {};
    if (::stat(QFile::encodeName(service).constData(), &st) == 0)
        std::printf("the fake local service's executable: %.1f MB\n", static_cast<double>(st.st_size) / 1e6);

    TCheckRatioReporter reporter;
    const int result = RunBenchmarksInterleaved(aArgc, aArgv, reporter);
    process.terminate();
    process.waitForFinished(5000);
    return result;
}
