#include "HttpsTestSupport.h"
#include "Unit_FakeCloudServer.h"
#include "https/Unit_CodeSignature.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString cBin = QStringLiteral(VOX_BIN_DIR);

// Issues a code-signing certificate from the development CA itself, with the given common name.
bool IssueFromDevelopmentCa(const QString& aBase, const QString& aCommonName) {
    const QString openssl = QStringLiteral(VOX_OPENSSL_PROGRAM);
    const QString ext = aBase + QStringLiteral(".cnf");
    if (!WriteBytes(ext, "[s]\nbasicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                         "extendedKeyUsage=codeSigning\n"))
        return false;
    QProcess req;
    req.start(openssl,
              {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("ec"),
               QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
               QStringLiteral("-nodes"), QStringLiteral("-keyout"), aBase + QStringLiteral(".key"),
               QStringLiteral("-out"), aBase + QStringLiteral(".csr"), QStringLiteral("-subj"),
               QStringLiteral("/CN=") + aCommonName});
    if (!req.waitForFinished(30000) || req.exitCode() != 0)
        return false;
    QProcess sign;
    sign.start(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                         aBase + QStringLiteral(".csr"), QStringLiteral("-CA"),
                         QStringLiteral(VOX_DEV_SIGNING_CA_CERT), QStringLiteral("-CAkey"),
                         QStringLiteral(VOX_DEV_SIGNING_CA_KEY), QStringLiteral("-set_serial"),
                         QStringLiteral("4711"), QStringLiteral("-days"), QStringLiteral("2"),
                         QStringLiteral("-extfile"), ext, QStringLiteral("-extensions"), QStringLiteral("s"),
                         QStringLiteral("-out"), aBase + QStringLiteral(".pem")});
    return sign.waitForFinished(30000) && sign.exitCode() == 0;
}

struct TProbeResult {
    QString mStatus;
    QString mCode;
    QString mBody;
};

TProbeResult RunProbe(const QString& aFolder, const QStringList& aArguments = {}) {
    QProcess probe;
    probe.start(aFolder + QStringLiteral("/https_dll_probe"), aArguments);
    if (!probe.waitForFinished(30000))
        return {};
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    return {lines.value(0), lines.value(1), lines.value(2)};
}

// Each case runs the probe program from a folder of its own, beside the library variant of the case: the
// check is made once per process, over the library in the executable's folder.
TEST(HttpsDllCheck, LibraryVariants) {
    QTemporaryDir work;
    TTestCertificateAuthority foreignCa(QStringLiteral("Foreign CA"));
    ASSERT_TRUE(foreignCa.IssueSigningCertificate(QStringLiteral(VOX_DEV_SIGNING_CODE_NAME))
                    .WriteFiles(work.filePath(QStringLiteral("foreign"))));
    QString lower = QStringLiteral(VOX_DEV_SIGNING_CODE_NAME).toLower();
    ASSERT_TRUE(IssueFromDevelopmentCa(work.filePath(QStringLiteral("lower")), lower));

    const QString library = cBin + QStringLiteral("/libtqhsx.so");
    struct TCase {
        const char* mName;
        std::function<bool(const QString& aTarget)> mPrepare; // puts libtqhsx.so (and maybe .p7s) there
        const char* mStatus;
        const char* mBody; // nullptr: any
    };
    auto copySigned = [&](const QString& aSource, const QString& aTarget) {
        return QFile::copy(aSource, aTarget) &&
               QFile::copy(aSource + QStringLiteral(".p7s"), aTarget + QStringLiteral(".p7s"));
    };
    const TCase cases[] = {
        {"missing library", [](const QString&) { return true; }, "UnknownError", "Invalid dll"},
        {"unsigned library", [&](const QString& t) { return QFile::copy(library, t); }, "UnknownError",
         "Invalid dll"},
        {"byte changed after signing",
         [&](const QString& t) {
             if (!copySigned(library, t))
                 return false;
             QByteArray bytes = ReadBytes(t);
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
             return WriteBytes(t, bytes);
         },
         "UnknownError", "Invalid dll"},
        {"signed by another CA with the accepted name",
         [&](const QString& t) {
             return QFile::copy(library, t) && SignWith(t, {work.filePath(QStringLiteral("foreign"))});
         },
         "UnknownError", "Invalid dll"},
        {"signer name differs only in letter case",
         [&](const QString& t) {
             // The signature itself is good: only the name is wrong.
             return QFile::copy(library, t) && SignWith(t, {work.filePath(QStringLiteral("lower"))}) &&
                    GetFileSignerName(t) == lower;
         },
         "UnknownError", "Invalid dll"},
        {"signed library that answers null",
         [&](const QString& t) { return copySigned(cBin + QStringLiteral("/libtqhsx_null.so"), t); },
         "UnknownError", "Marshal error"},
        {"the signed library", [&](const QString& t) { return copySigned(library, t); }, "ConnectFailure",
         nullptr},
    };
    int index = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mName);
        const QString folder = work.filePath(QStringLiteral("case%1").arg(index++));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(cBin + QStringLiteral("/https_dll_probe"),
                                folder + QStringLiteral("/https_dll_probe")));
        ASSERT_TRUE(QFile::copy(cBin + QStringLiteral("/codesigning-ca.pem"),
                                folder + QStringLiteral("/codesigning-ca.pem")));
        ASSERT_TRUE(c.mPrepare(folder + QStringLiteral("/libtqhsx.so")));
        const TProbeResult r = RunProbe(folder);
        EXPECT_EQ(r.mStatus, QString::fromLatin1(c.mStatus));
        EXPECT_EQ(r.mCode, QStringLiteral("0"));
        if (c.mBody) {
            EXPECT_EQ(r.mBody, QString::fromLatin1(c.mBody));
        }
    }
}

// The extra CA setting comes first at start, the code-signing settings after it: the library is checked
// against the signers set last, not against the built-in ones in force when the CA was set.
TEST(HttpsDllCheck, SignersSetAfterTheExtraCaDecide) {
    const QString url = QStringLiteral("https://127.0.0.1:1/");
    const QString ca = cBin + QStringLiteral("/codesigning-ca.pem");
    const TProbeResult refused = RunProbe(cBin, {url, ca, QStringLiteral("Someone Else")});
    EXPECT_EQ(refused.mStatus, QStringLiteral("UnknownError"));
    EXPECT_EQ(refused.mBody, QStringLiteral("Invalid dll"));
    const TProbeResult accepted = RunProbe(cBin, {url, ca, QStringLiteral(VOX_DEV_SIGNING_CODE_NAME)});
    EXPECT_EQ(accepted.mStatus, QStringLiteral("ConnectFailure"));
}

// The asynchronous clients name their thread's abort callback when the thread starts, which must not
// load the library before the program checks it; the callback still reaches it with the first request.
TEST(HttpsDllCheck, AnAbortCallbackNamedBeforeTheCheckReachesTheLibraryWithTheFirstRequest) {
    TFakeCloudServer server;
    ASSERT_TRUE(server.Start());
    const QString url = server.BaseUrl() + QStringLiteral("delay/20000");
    const TProbeResult r = RunProbe(
        cBin, {QStringLiteral("--abort"), url, server.CaFile(), QStringLiteral(VOX_DEV_SIGNING_CODE_NAME)});
    EXPECT_EQ(r.mStatus, QStringLiteral("RequestCanceled"));
}

} // namespace
