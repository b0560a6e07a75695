// Macro libraries: names, fetching from a fake file storage, the signature check before loading, and
// the run with its results and log lines.
#include "FakeScreenpopPlatform.h"
#include "QtPrinters.h"
#include "Unit_FakeCloudServer.h"
#include "Unit_MacroLibrary.h"
#include "Unit_ScreenpopExecuter2014.h"
#include "Unit_TestCertificates.h"
#include "VoxDevSigning.h"

#include "https/Unit_CodeSignature.h"
#include "https/Unit_HttpsWithCertCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using TScript = TVoxidra2014CommunicationReplicatorScriptRecord;

TFakeCloudAnswer Answer(int aStatus, const QByteArray& aBody,
                        const QByteArray& aType = "application/octet-stream") {
    TFakeCloudAnswer answer;
    answer.mStatus = aStatus;
    answer.mBody = aBody;
    answer.mContentType = aType;
    return answer;
}

QByteArray ReadAll(const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Fixture(const char* aVariant) {
    return QStringLiteral(VOX_MACRO_FIXTURE_DIR "/macro_%1.csd").arg(QString::fromLatin1(aVariant));
}

// The lines a fixture library appended to a file (UTF-16 little endian, one per line).
QStringList RecordedLines(const QString& aPath) {
    const QByteArray bytes = ReadAll(aPath);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

class MacroLibrary : public ::testing::Test {
protected:
    // Runs once for the suite, before any test: it makes one temporary folder with a test CA's
    // certificate and three signing identities, which every test of the suite then shares.
    static void SetUpTestSuite() {
        // The libraries come through the program's HTTPS download: its library is checked (once per
        // process) before the tests trust their own signing CA in place of the program's.
        InitHttps();
        ASSERT_TRUE(CheckHttpsDll()) << "the signed libtqhsx.so must lie beside the test";
        sFolder = new QTemporaryDir;
        sAuthority = new TTestCertificateAuthority(QStringLiteral("Macro Test CA"));
        // Lives only in this function, but the certificate it issues stays written under
        // "foreign": it has the accepted signer's name under a CA the tests never trust, so the
        // name alone must not pass the check.
        TTestCertificateAuthority other(QStringLiteral("Other CA"));
        sAuthority->WriteCertificate(Path("ca.pem"));
        // Each identity is written under a base path; Sign later hands base.pem and base.key to
        // vox-sign for the signer chosen by that base name.
        sAuthority->IssueSigningCertificate(QStringLiteral("Test Signer")).WriteFiles(Path("signer"));
        // Issued by the trusted CA but under a name that SetUp does not accept, so a right chain
        // with a wrong name is refused.
        sAuthority->IssueSigningCertificate(QStringLiteral("Someone Else")).WriteFiles(Path("stranger"));
        other.IssueSigningCertificate(QStringLiteral("Test Signer")).WriteFiles(Path("foreign"));
    }
    // The suite's folder and CA are owned through raw pointers, so they are freed here and nowhere
    // else.
    static void TearDownTestSuite() {
        delete sAuthority;
        delete sFolder;
    }
    static QString Path(const char* aName) { return sFolder->filePath(QString::fromLatin1(aName)); }

    // Each test gets a fresh fake storage, executer and home folder, so no library kept by one
    // test is found by the next.
    void SetUp() override {
        ASSERT_TRUE(mServer.Start());
        // The fake server has a certificate of its own; adding its CA lets the program's HTTPS
        // download reach it.
        SetHttpsExtraCaFile(mServer.CaFile());
        SetCodeSigningCaFile(Path("ca.pem"));
        // Only "Test Signer" is accepted, so of the three identities only "signer" can pass.
        SetAcceptedSignerNames({QStringLiteral("Test Signer")});
        mExecuter = std::make_unique<TScreenpopExecuter2014>(mFake.Platform());
        // The macro folder lies under the per-test home and is not made here;
        // RefusedNamesAreNeverRequested checks that a run makes it.
        mExecuter->SetMacroFolder(mHome.filePath(QStringLiteral("Voxidra/scripts")));
        // The authority is host and port, so the executer asks this test's own server.
        mExecuter->SetMacroFilesHost(QUrl(mServer.BaseUrl()).authority());
        // Every library is fetched under "files/" on the storage, which is why Serve and the tests
        // answer paths starting with "/files/".
        ASSERT_EQ(mExecuter->MacroBaseWebUrl(), mServer.BaseUrl() + QStringLiteral("files/"));
        // Collects every log line the executer reports, in arrival order, for the tests to
        // compare.
        mExecuter->SetOnLog([this](QObject*, const QString& aLine) { mLog << aLine; });
        // The fixture libraries are pointed at these two files through the environment; the tests
        // read them afterwards to see whether a library's code ran and what it was given.
        qputenv("VOX_MACRO_MARKER", mHome.filePath(QStringLiteral("marker")).toUtf8());
        qputenv("VOX_MACRO_RECORD", mHome.filePath(QStringLiteral("record")).toUtf8());
    }
    // The CA files and the accepted names are process-wide settings, so they go back to their
    // defaults or the next suite would inherit this one's trust.
    void TearDown() override {
        mExecuter.reset();
        mServer.Stop();
        SetHttpsExtraCaFile(QString());
        SetCodeSigningCaFile(QString());
        SetAcceptedSignerNames(DefaultAcceptedSignerNames());
    }

    // The library's bytes and a signature over aSigned (default: the same bytes) by a signer.
    struct TSigned {
        QByteArray mLibrary;
        QByteArray mSignature;
    };
    TSigned Sign(const char* aVariant, const char* aSigner = "signer",
                 const QByteArray& aTamper = QByteArray()) {
        // One working copy is reused: the old library and its old .p7s are removed first, so a
        // failed vox-sign cannot leave an earlier signature to be read.
        const QString copy = mHome.filePath(QStringLiteral("signing.csd"));
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral(".p7s"));
        EXPECT_TRUE(QFile::copy(Fixture(aVariant), copy));
        const QString base = Path(aSigner);
        // QProcess::execute blocks until vox-sign exits and returns its exit code, which is
        // negative if the program could not start or crashed.
        const int code = QProcess::execute(QStringLiteral(VOX_BIN_DIR "/vox-sign"),
                                           {QStringLiteral("--cert"), base + QStringLiteral(".pem"),
                                            QStringLiteral("--key"), base + QStringLiteral(".key"), copy});
        EXPECT_EQ(code, 0);
        // vox-sign leaves the signature beside the library as copy.p7s; both are read back as
        // bytes.
        TSigned result{ReadAll(copy), ReadAll(copy + QStringLiteral(".p7s"))};
        // The tamper bytes are appended after signing, so the signature no longer covers the
        // library; passing one zero byte is enough to break it.
        if (!aTamper.isEmpty())
            result.mLibrary.append(aTamper);
        return result;
    }
    // Serves the library and its signature at the paths the executer asks for, e.g. "crm.csd"
    // answers "/files/crm.csd" and "/files/crm.csd.p7s".
    void Serve(const QString& aName, const TSigned& aSigned) {
        const QByteArray path = "/files/" + aName.toUtf8();
        mServer.SetAnswer(path, Answer(200, aSigned.mLibrary));
        // With an empty signature no .p7s answer is set, which is how the unsigned case is served.
        if (!aSigned.mSignature.isEmpty())
            mServer.SetAnswer(path + ".p7s", Answer(200, aSigned.mSignature));
    }
    // Runs a CSD script record that names only the library; an empty result means the library
    // loaded and ran without reporting a failure.
    QString Run(const QString& aName) {
        TScript script;
        script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeCSD;
        script.CSDFileName = aName;
        return mExecuter->ExecutePopup(script);
    }
    QStringList FolderEntries() const {
        // Hidden files are listed as well, so a partial download kept under a dot-name would still
        // make the folder look non-empty.
        return QDir(mExecuter->MacroFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    static QTemporaryDir* sFolder;
    static TTestCertificateAuthority* sAuthority;
    QTemporaryDir mHome;
    TFakeCloudServer mServer;
    TFakeScreenpop mFake;
    std::unique_ptr<TScreenpopExecuter2014> mExecuter;
    QStringList mLog;
};

// Null until SetUpTestSuite runs and after TearDownTestSuite.
QTemporaryDir* MacroLibrary::sFolder = nullptr;
TTestCertificateAuthority* MacroLibrary::sAuthority = nullptr;

} // namespace

TEST(MacroLibraryNames, OnlyBareNamesEndingInCsd) {
    struct Case {
        const char* name;
        bool valid;
    };
    // Valid names are bare and end in lower-case ".csd"; each refused one adds a path part, a
    // different case, an extra suffix, a leading dot or dash, a space or a newline, or is empty.
    const Case cases[] = {{"crm.csd", true},     {"CRM_2-x.v2.csd", true}, {"", false},
                          {"../x.csd", false},   {"a/b.csd", false},       {"a\\b.csd", false},
                          {"x.CSD", false},      {"x.csd.p7s", false},     {".x.csd", false},
                          {"-x.csd", false},     {"x .csd", false},        {"x.csd\n", false},
                          {"/home/x.csd", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidMacroFileName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

TEST_F(MacroLibrary, RefusedNamesAreNeverRequested) {
    // An empty name is answered with the download error, not the invalid-name one.
    EXPECT_EQ(Run(QString()), QString::fromLatin1(kMacroCouldNotBeDownloaded));
    EXPECT_TRUE(QDir(mExecuter->MacroFolder()).exists()) << "the folder is made even so";
    // 0x0077 masks the group and other bits of Qt's permission flags, so any access for those
    // users fails the test.
    EXPECT_EQ(QFileInfo(mExecuter->MacroFolder()).permissions() & 0x0077, 0) << "only the user may enter it";
    for (const char* name : {"../x.csd", "a/b.csd", "x.CSD", "x.csd.p7s"})
        EXPECT_EQ(Run(QString::fromLatin1(name)), QString::fromLatin1(kMacroIsInvalid)) << name;
    // None of the refused names, not even the empty one, reached the storage.
    EXPECT_TRUE(mServer.Requests().empty());
}

TEST_F(MacroLibrary, FetchedSignedLibraryRunsLogsAndIsKept) {
    Serve(QStringLiteral("ok.csd"), Sign("ok"));
    EXPECT_EQ(Run(QStringLiteral("ok.csd")), QString());
    // The second line carries é as UTF-8 bytes, so the test also checks that non-ASCII log text
    // arrives intact.
    EXPECT_EQ(mLog, QStringList({QStringLiteral("first line"), QString::fromUtf8("second line \xC3\xA9")}))
        << "both lines, in order, before the run returned";
    const auto requests = mServer.Requests();
    // Exactly two requests: the library first, then its signature.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].mPath, QByteArray("/files/ok.csd"));
    EXPECT_EQ(requests[1].mPath, QByteArray("/files/ok.csd.p7s"));
    EXPECT_EQ(requests[0].Header("Cache-Control"), QByteArray("no-cache"));
    EXPECT_EQ(requests[0].Header("Pragma"), QByteArray("no-cache"));
    // One "loaded" line shows the library's start-up code ran once.
    EXPECT_EQ(RecordedLines(mHome.filePath(QStringLiteral("marker"))), QStringList({"loaded"}));

    // Kept in the folder: the next run asks nothing, even when the storage holds another one.
    mServer.ClearRequests();
    // The storage now holds the failing variant; an empty result with no requests proves the kept
    // copy ran instead.
    Serve(QStringLiteral("ok.csd"), Sign("fail"));
    mLog.clear();
    EXPECT_EQ(Run(QStringLiteral("ok.csd")), QString());
    EXPECT_TRUE(mServer.Requests().empty());
    EXPECT_EQ(mLog.size(), 2);

    // The program's own HTTPS still works after a library was unloaded.
    Serve(QStringLiteral("other.csd"), Sign("ok"));
    EXPECT_EQ(Run(QStringLiteral("other.csd")), QString());
    // A fresh name forces a new download over HTTPS after the earlier library was unloaded.
    EXPECT_EQ(mServer.Requests().size(), 2u);
}

TEST_F(MacroLibrary, BadSignaturesAreNeverLoaded) {
    struct Case {
        const char* name;
        TSigned library;
    };
    // Signed like the others, but the cleared signature makes Serve set no .p7s answer.
    TSigned unsigned_ = Sign("ok");
    unsigned_.mSignature.clear();
    // Four ways to fail the check: bytes appended after signing, an accepted CA with an unaccepted
    // name, an accepted name from an untrusted CA, and no signature at all.
    const Case cases[] = {
        {"tampered.csd", Sign("ok", "signer", QByteArray("\0", 1))},
        {"stranger.csd", Sign("ok", "stranger")},
        {"foreign.csd", Sign("ok", "foreign")},
        {"unsigned.csd", unsigned_},
    };
    for (const Case& c : cases) {
        Serve(QString::fromLatin1(c.name), c.library);
        // Each case runs under its own name, so no copy kept from an earlier case can be found
        // instead.
        EXPECT_EQ(Run(QString::fromLatin1(c.name)), QString::fromLatin1(kMacroCouldNotBeLoaded)) << c.name;
        // The marker file would exist if the library's start-up code had run, so its absence shows
        // nothing was loaded.
        EXPECT_FALSE(QFile::exists(mHome.filePath(QStringLiteral("marker"))))
            << c.name << ": its start-up code ran";
    }
    EXPECT_TRUE(mLog.isEmpty());

    // A library swapped in the folder after it was signed is never loaded either: the storage's copy
    // is fetched in its place and runs.
    Serve(QStringLiteral("swapped.csd"), Sign("ok"));
    ASSERT_EQ(Run(QStringLiteral("swapped.csd")), QString());
    const QString local = QDir(mExecuter->MacroFolder()).filePath(QStringLiteral("swapped.csd"));
    QFile::remove(local);
    // The local copy is replaced with the record variant while the kept signature still belongs to
    // "ok".
    ASSERT_TRUE(QFile::copy(Fixture("record"), local));
    mServer.ClearRequests();
    EXPECT_EQ(Run(QStringLiteral("swapped.csd")), QString());
    // The record file stays absent, so the swapped library's code never ran; the two requests show
    // the storage's copy was fetched in its place.
    EXPECT_FALSE(QFile::exists(mHome.filePath(QStringLiteral("record")))) << "the swapped library ran";
    EXPECT_EQ(mServer.Requests().size(), 2u);
}

TEST_F(MacroLibrary, FailedDownloadsLeaveNothingBehind) {
    const TSigned library = Sign("ok");
    struct Case {
        const char* name;
        TFakeCloudAnswer answer;
    };
    // Both answers carry a correctly signed library, so only the broken transfer can cause the
    // failure.
    TFakeCloudAnswer truncated = Answer(200, library.mLibrary);
    truncated.mClaimedExtra = 1000;
    TFakeCloudAnswer dropped = Answer(200, library.mLibrary);
    dropped.mDrop = true;
    const Case cases[] = {
        {"missing.csd", Answer(404, "Not found", "text/plain")},
        {"broken.csd", Answer(500, "oops", "text/plain")},
        {"truncated.csd", truncated},
        {"dropped.csd", dropped},
    };
    Serve(QStringLiteral("ok.csd"), library);
    for (const Case& c : cases) {
        mServer.SetAnswer("/files/" + QByteArray(c.name), c.answer);
        EXPECT_EQ(Run(QString::fromLatin1(c.name)), QString::fromLatin1(kMacroCouldNotBeDownloaded))
            << c.name;
        // After each failed case the folder holds no library, no signature and no partial file.
        EXPECT_EQ(FolderEntries(), QStringList()) << c.name;
    }
}

// The file storage's redirects are followed on its own host only: what another host answers is never
// stored, not even a library signed as it should be.
TEST_F(MacroLibrary, RedirectsAreFollowedOnTheStoragesOwnHostOnly) {
    const TSigned library = Sign("ok");
    TFakeCloudServer other;
    // A second storage on another loopback host, whose files are signed as they should be.
    ASSERT_TRUE(other.Start(0, kSecondLoopbackHost));
    // Both hosts trusted, so that only the redirect rule decides.
    QFile both(mHome.filePath(QStringLiteral("both.pem")));
    ASSERT_TRUE(both.open(QIODevice::WriteOnly));
    // Both servers' CAs are joined into one PEM, so a refusal cannot come from TLS trust.
    both.write(ReadAll(mServer.CaFile()) + ReadAll(other.CaFile()));
    both.close();
    SetHttpsExtraCaFile(both.fileName());
    const auto redirect = [](const QString& aTo) {
        TFakeCloudAnswer answer = Answer(302, "moved", "text/plain");
        answer.mExtraHeaders = {{"Location", aTo.toUtf8()}};
        return answer;
    };
    other.SetAnswer("/files/elsewhere.csd", Answer(200, library.mLibrary));
    other.SetAnswer("/files/elsewhere.csd.p7s", Answer(200, library.mSignature));
    // The storage answers with a 302 pointing at the other host; the other host never seeing a
    // request shows the redirect was not followed.
    mServer.SetAnswer("/files/elsewhere.csd",
                      redirect(other.BaseUrl() + QStringLiteral("files/elsewhere.csd")));
    EXPECT_EQ(Run(QStringLiteral("elsewhere.csd")), QString::fromLatin1(kMacroCouldNotBeDownloaded));
    EXPECT_TRUE(other.Requests().empty());
    EXPECT_EQ(FolderEntries(), QStringList());
    EXPECT_TRUE(RecordedLines(mHome.filePath(QStringLiteral("marker"))).isEmpty()) << "nothing was loaded";

    // On its own host, a relative redirect and an absolute one are followed.
    Serve(QStringLiteral("ok.csd"), library);
    // The library is redirected with a path only and the signature with a full URL on the same
    // host; both are followed.
    mServer.SetAnswer("/files/here.csd", redirect(QStringLiteral("/files/ok.csd")));
    mServer.SetAnswer("/files/here.csd.p7s",
                      redirect(mServer.BaseUrl() + QStringLiteral("files/ok.csd.p7s")));
    EXPECT_EQ(Run(QStringLiteral("here.csd")), QString());
    // The files are kept under the requested name, not under the name they were redirected to.
    EXPECT_EQ(FolderEntries(), QStringList({QStringLiteral("here.csd"), QStringLiteral("here.csd.p7s")}));
}

TEST_F(MacroLibrary, KeptLibraryThatFailsItsCheckIsFetchedAgainOnce) {
    const QString local = QDir(mExecuter->MacroFolder()).filePath(QStringLiteral("crm.csd"));
    const TSigned good = Sign("ok");
    struct Case {
        const char* what;
        TSigned kept;   // in the folder before the run
        TSigned served; // what the storage holds
        QString result;
        size_t requests;
    };
    // The fourth column counts requests: two means the library and its signature were fetched
    // once; zero means the kept copy passed its check and the failing variant on the storage was
    // never asked for.
    const Case cases[] = {
        {"damaged copy, good storage", Sign("ok", "signer", QByteArray("\0", 1)), good, QString(), 2},
        {"stranger's copy, good storage", Sign("ok", "stranger"), good, QString(), 2},
        {"damaged copy, damaged storage", Sign("ok", "signer", QByteArray("\0", 1)),
         Sign("ok", "signer", QByteArray("\0", 1)), QString::fromLatin1(kMacroCouldNotBeLoaded), 2},
        {"good copy", good, Sign("fail"), QString(), 0},
    };
    for (const Case& c : cases) {
        // The folder may not exist yet on the first case, since only a run makes it.
        QDir().mkpath(mExecuter->MacroFolder());
        QFile::remove(local);
        QFile::remove(local + QStringLiteral(".p7s"));
        // Writes the kept library and its signature from the case; the structured binding walks
        // both pairs.
        for (const auto& [path, bytes] : {std::pair{local, c.kept.mLibrary},
                                          std::pair{local + QStringLiteral(".p7s"), c.kept.mSignature}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        Serve(QStringLiteral("crm.csd"), c.served);
        mServer.ClearRequests();
        // Removed before each run so the marker speaks only of this case.
        QFile::remove(mHome.filePath(QStringLiteral("marker")));
        EXPECT_EQ(Run(QStringLiteral("crm.csd")), c.result) << c.what;
        EXPECT_EQ(mServer.Requests().size(), c.requests) << c.what << ": fetched once, never twice";
        EXPECT_EQ(QFile::exists(mHome.filePath(QStringLiteral("marker"))), c.result.isEmpty())
            << c.what << ": only a library that passed its check was loaded";
    }
}

// A host that sends a byte now and then is given up at the deadline, one that answers and then falls
// silent at the idle limit; neither leaves anything in the folder, and the window's event loop runs all
// the while.
TEST_F(MacroLibrary, SlowAndSilentHostsAreGivenUpWhileTheEventLoopRuns) {
    TFakeCloudAnswer drip = Answer(200, QByteArray());
    drip.mFillSize = 400;
    // At one byte every 250 ms the host is never silent for a full second, so only the deadline
    // can stop it.
    drip.mDripIntervalMs = 250; // 4 bytes a second: 100 s for the whole answer
    TFakeCloudAnswer silent = Answer(200, QByteArray());
    silent.mFillSize = 400;
    silent.mDripIntervalMs = 120000; // the headers, then nothing
    struct Case {
        const char* name;
        TFakeCloudAnswer answer;
        qint64 maxBytes;
        qint64 idleMs;
        qint64 expectedMs; // when it is given up: the deadline or the idle limit
    };
    const Case cases[] = {
        {"dripping.csd", drip, 4096, 1000, 2000},
        {"silent.csd", silent, 40960, 1000, 1000},
    };
    for (const Case& c : cases) {
        TMacroDownloadLimits limits;
        limits.mMaxBytes = c.maxBytes;
        limits.mMinBytesPerSecond = 2048;
        limits.mIdleMs = c.idleMs;
        mExecuter->SetMacroDownloadLimits(limits);
        mServer.SetAnswer("/files/" + QByteArray(c.name), c.answer);
        mServer.ClearRequests();

        // The 20 ms timer only ticks if the event loop is served while Run blocks, since the test
        // runs no loop of its own.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(Run(QString::fromLatin1(c.name)), QString::fromLatin1(kMacroCouldNotBeDownloaded))
            << c.name;
        const qint64 took = elapsed.elapsed();
        EXPECT_GE(took, c.expectedMs - 100) << c.name << ": not given up early";
        // The idle limit is checked about once a second; the silent host's deadline is 20 s.
        EXPECT_LT(took, c.expectedMs + 5000) << c.name << ": given up in time";
        // Ten ticks mean at least about 200 ms of event processing during the download.
        EXPECT_GE(ticks, 10) << c.name << ": the event loop kept running";
        EXPECT_EQ(FolderEntries(), QStringList()) << c.name << ": no partial file";
        // One request only: the signature is never asked for once the library's download fails.
        EXPECT_EQ(mServer.Requests().size(), 1u) << c.name;
    }
}

// The tests above set limits of their own; these are the program's: a library of up to 64 MiB over a
// line of at least 4 Mbit/s (so 128 s for everything one library needs), and a host that falls silent
// is given up after 15 s. A silent host meets them as the program has them.
TEST_F(MacroLibrary, TheProgramsOwnLimitsGiveUpASilentHostAtTheIdleLimit) {
    const TMacroDownloadLimits limits; // what every executer has unless told otherwise, as this one
    EXPECT_EQ(limits.mMaxBytes, 67108864);
    EXPECT_EQ(limits.mMinBytesPerSecond, 524288);
    // 67108864 bytes at 524288 bytes per second gives 128 s.
    EXPECT_EQ(limits.DeadlineMs(), 128000);
    EXPECT_EQ(limits.mIdleMs, 15000);

    TFakeCloudAnswer silent = Answer(200, QByteArray());
    silent.mFillSize = 400;
    // Silent until after the 128 s deadline, so only the 15 s idle limit can end the download in
    // time.
    silent.mDripIntervalMs = 200000; // the headers, then nothing until long after the deadline
    mServer.SetAnswer("/files/silent.csd", silent);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(Run(QStringLiteral("silent.csd")), QString::fromLatin1(kMacroCouldNotBeDownloaded));
    const qint64 took = elapsed.elapsed();
    EXPECT_GE(took, 15000 - 100) << "not given up early";
    // The idle limit is checked about once a second; the deadline is far later.
    EXPECT_LT(took, 15000 + 5000) << "given up at the idle limit, not at the deadline";
    EXPECT_EQ(FolderEntries(), QStringList()) << "no partial file";
    EXPECT_EQ(mServer.Requests().size(), 1u);
}

TEST_F(MacroLibrary, LibraryAboveTheSizeCapIsRefusedAndRemoved) {
    TMacroDownloadLimits limits;
    limits.mMaxBytes = 1000;
    mExecuter->SetMacroDownloadLimits(limits);
    TFakeCloudAnswer large = Answer(200, QByteArray());
    // One byte above the cap of 1000.
    large.mFillSize = 1001;
    mServer.SetAnswer("/files/large.csd", large);
    EXPECT_EQ(Run(QStringLiteral("large.csd")), QString::fromLatin1(kMacroCouldNotBeDownloaded));
    EXPECT_EQ(FolderEntries(), QStringList());
}

TEST_F(MacroLibrary, ResultsOfTheRun) {
    struct Case {
        const char* variant;
        uint16_t language;
        QString expected;
    };
    const Case cases[] = {
        {"fail", 19, QStringLiteral("Het contact is niet gevonden")},
        {"fail", 9, QStringLiteral("The contact was not found")},
        {"failsilent", 9, QString::fromLatin1(kMacroExecutionError)},
        {"throws", 9, QString::fromLatin1(kMacroExecutionError)},
        {"noexecute", 9, QString()},
        {"unterminated", 9, QString(10240, QLatin1Char('x'))},
    };
    for (const Case& c : cases) {
        // The variant and language id are part of the name, so each case downloads afresh instead
        // of finding a copy kept by an earlier case.
        const QString name =
            QString::fromLatin1(c.variant) + QString::number(c.language) + QStringLiteral(".csd");
        Serve(name, Sign(c.variant));
        // Captures the case by reference; it is read while Run executes and is replaced by the
        // next case's callback before that case runs.
        mExecuter->SetOnGetLanguageId([&c](QObject*) { return c.language; });
        EXPECT_EQ(Run(name), c.expected) << c.variant;
    }
}

TEST_F(MacroLibrary, LibraryGetsTheThreeTextsAndALogProcedureOnlyWithGetLogString) {
    Serve(QStringLiteral("record.csd"), Sign("record"));
    TScript script;
    script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeCSD;
    script.CSDFileName = QStringLiteral("record.csd");
    script.CSDParams = {{QStringLiteral("Url"), QStringLiteral("https://crm/$(Id)")},
                        {QStringLiteral("Flag"), true}};
    // The variable Id, "4 2", is substituted into the Url parameter; the second map holds the
    // caller-number text.
    mExecuter->PrepareScriptRecord(script, {{QStringLiteral("Id"), QStringLiteral("4 2")}},
                                   {{QStringLiteral("Caller number"), QStringLiteral("0201")}}, {});
    ASSERT_EQ(mExecuter->ExecutePopup(script), QString());
    // Three quoted texts in this order; the Flag parameter given as true arrives as -1.
    EXPECT_EQ(RecordedLines(mHome.filePath(QStringLiteral("record"))),
              QStringList({QStringLiteral("\"Caller number=0201\""), QStringLiteral("\"Id=4 2\""),
                           QStringLiteral("\"Url=https://crm/4 2\",Flag=-1")}));
    EXPECT_TRUE(mLog.isEmpty()) << "the texts are never logged";

    QFile::remove(mHome.filePath(QStringLiteral("record")));
    Serve(QStringLiteral("nolog.csd"), Sign("nologstring"));
    EXPECT_EQ(Run(QStringLiteral("nolog.csd")), QString());
    // The variant without GetLogString records that no log procedure was handed to it.
    EXPECT_EQ(RecordedLines(mHome.filePath(QStringLiteral("record"))), QStringList({"not registered"}));

    // Outside a run the log procedure does nothing.
    mExecuter->DllCallbackProc();
    DllLogCallback();
    EXPECT_TRUE(mLog.isEmpty());
}

TEST_F(MacroLibrary, LogLineFromTheLibrarysOwnThreadArrivesLater) {
    Serve(QStringLiteral("threads.csd"), Sign("threadlog"));
    EXPECT_EQ(Run(QStringLiteral("threads.csd")), QString());
    // The caller's thread was inside the library meanwhile: the other thread's line waits for it.
    EXPECT_EQ(mLog, QStringList({QString::fromUtf8("second line \xC3\xA9")}));
    // Processing pending events delivers the waiting line, after the one logged on the caller's
    // thread.
    QCoreApplication::processEvents();
    EXPECT_EQ(mLog, QStringList({QString::fromUtf8("second line \xC3\xA9"), QStringLiteral("first line")}));
}
