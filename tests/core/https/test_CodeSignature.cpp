#include "https/Unit_CodeSignature.h"

#include "FileChangeClock.h"
#include "HttpsTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

// A signing CA of the test's own with its signers, and the settings pointed at it.
class CodeSignatureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sFolder = new QTemporaryDir;
        sTrusted = new TTestCertificateAuthority(QStringLiteral("Test Signing CA"));
        sOther = new TTestCertificateAuthority(QStringLiteral("Other Signing CA"));
        sTrusted->WriteCertificate(Path("ca.pem"));
        sTrusted->IssueSigningCertificate(QStringLiteral("Test Signer")).WriteFiles(Path("signer"));
        sTrusted->IssueSigningCertificate(QStringLiteral("test signer")).WriteFiles(Path("lowercase"));
        sTrusted->IssueSigningCertificate(QStringLiteral("Second Signer")).WriteFiles(Path("second"));
        sTrusted->IssueSigningCertificate(QStringLiteral("Test Signer"), false).WriteFiles(Path("mailonly"));
        sOther->IssueSigningCertificate(QStringLiteral("Test Signer")).WriteFiles(Path("foreign"));
    }
    static void TearDownTestSuite() {
        delete sOther;
        delete sTrusted;
        delete sFolder;
    }
    void SetUp() override {
        SetCodeSigningCaFile(Path("ca.pem"));
        SetAcceptedSignerNames({QStringLiteral("Test Signer"), QStringLiteral("Another Accepted")});
    }
    void TearDown() override {
        SetCodeSigningCaFile(QString());
        SetAcceptedSignerNames(DefaultAcceptedSignerNames());
    }
    static QString Path(const char* aName) { return sFolder->filePath(QString::fromLatin1(aName)); }

    static QTemporaryDir* sFolder;
    static TTestCertificateAuthority* sTrusted;
    static TTestCertificateAuthority* sOther;
};

QTemporaryDir* CodeSignatureTest::sFolder = nullptr;
TTestCertificateAuthority* CodeSignatureTest::sTrusted = nullptr;
TTestCertificateAuthority* CodeSignatureTest::sOther = nullptr;

struct TSignatureCase {
    const char* mName;
    QStringList mSigners; // key pair base names in the suite's folder; empty: no signature file
    bool mChangeAfter;    // change one byte of the file after signing
    bool mValid;          // VerifyFileSignature
    const char* mSigner;  // GetFileSignerName
    bool mAccepted;       // IsFileSignedByAccepted
};

TEST_F(CodeSignatureTest, SignatureTable) {
    const TSignatureCase cases[] = {
        {"accepted signer", {"signer"}, false, true, "Test Signer", true},
        {"name differs only in letter case", {"lowercase"}, false, true, "test signer", false},
        {"signer from another CA", {"foreign"}, false, false, "", false},
        {"two signers", {"signer", "second"}, false, false, "", false},
        {"byte changed after signing", {"signer"}, true, false, "", false},
        {"missing signature file", {}, false, false, "", false},
        {"signer without code-signing usage", {"mailonly"}, false, false, "", false},
    };
    int index = 0;
    for (const TSignatureCase& c : cases) {
        SCOPED_TRACE(c.mName);
        const QString file = Path("subject") + QString::number(index++) + QStringLiteral(".so");
        QByteArray content("\x7f"
                           "ELF pretend library ");
        content += QByteArray(4096, 'z');
        ASSERT_TRUE(WriteBytes(file, content));
        if (!c.mSigners.isEmpty()) {
            QStringList bases;
            for (const QString& s : c.mSigners)
                bases << sFolder->filePath(s);
            ASSERT_TRUE(SignWith(file, bases));
        }
        if (c.mChangeAfter) {
            content[100] = 'y';
            ASSERT_TRUE(WriteBytes(file, content));
        }
        EXPECT_EQ(VerifyFileSignature(file), c.mValid);
        EXPECT_EQ(GetFileSignerName(file), QString::fromLatin1(c.mSigner));
        EXPECT_EQ(IsFileSignedByAccepted(file), c.mAccepted);

        const int fd = open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(VerifyFileSignedBy(fd, file + QStringLiteral(".p7s")), c.mAccepted);
        close(fd);
    }
}

// The check must judge the bytes the caller goes on to use, even when the path is swapped meanwhile.
TEST_F(CodeSignatureTest, DescriptorKeepsTheCheckedBytesWhenThePathIsSwapped) {
    const QString file = Path("swap.so");
    ASSERT_TRUE(WriteBytes(file, QByteArray(1000, 'a')));
    ASSERT_TRUE(SignWith(file, {Path("signer")}));
    const int fd = open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Replace the path by another file (a new inode); the descriptor still reads the signed bytes.
    ASSERT_TRUE(WriteBytes(file + QStringLiteral(".new"), QByteArray(1000, 'b')));
    ASSERT_EQ(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(),
                       QFile::encodeName(file).constData()),
              0);
    lseek(fd, 17, SEEK_SET);
    EXPECT_TRUE(VerifyFileSignedBy(fd, file + QStringLiteral(".p7s")));
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 17) << "the check must leave the file position alone";
    EXPECT_FALSE(VerifyFileSignature(file));
    close(fd);
}

TEST_F(CodeSignatureTest, MissingOrBrokenCaFileRejectsEverything) {
    const QString file = Path("ca-missing.so");
    ASSERT_TRUE(WriteBytes(file, "content"));
    ASSERT_TRUE(SignWith(file, {Path("signer")}));
    SetCodeSigningCaFile(Path("no-such-ca.pem"));
    EXPECT_FALSE(VerifyFileSignature(file));
    ASSERT_TRUE(WriteBytes(Path("broken-ca.pem"), "not a certificate"));
    SetCodeSigningCaFile(Path("broken-ca.pem"));
    EXPECT_FALSE(VerifyFileSignature(file));
    ASSERT_TRUE(WriteBytes(file + QStringLiteral(".p7s"), "not a signature"));
    SetCodeSigningCaFile(Path("ca.pem"));
    const TCodeSignatureCheck check = CheckFileSignature(file);
    EXPECT_FALSE(check.mValid);
    EXPECT_FALSE(check.mError.isEmpty());
}

// The file is digested in blocks as it is read: every byte counts, up to the last of a file that
// spans many blocks, and a descriptor that cannot be read is said so, never taken as a short file.
TEST_F(CodeSignatureTest, EveryByteOfALargeFileIsDigested) {
    const QString file = Path("large.so");
    QByteArray content(3 * 1024 * 1024 + 123, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7919 % 251);
    ASSERT_TRUE(WriteBytes(file, content));
    ASSERT_TRUE(SignWith(file, {Path("signer")}));
    EXPECT_TRUE(VerifyFileSignature(file)) << CheckFileSignature(file).mError.toStdString();

    for (const qsizetype position : {qsizetype(0), qsizetype(256 * 1024), content.size() - 1}) {
        SCOPED_TRACE(position);
        QByteArray changed = content;
        changed[position] = static_cast<char>(changed[position] ^ 1);
        ASSERT_TRUE(WriteBytes(file, changed));
        const TCodeSignatureCheck check = CheckFileSignature(file);
        EXPECT_FALSE(check.mValid);
        EXPECT_TRUE(check.mError.startsWith(QStringLiteral("Signature does not verify: ")))
            << check.mError.toStdString();
    }
    ASSERT_TRUE(WriteBytes(file, content + 'x'));
    EXPECT_FALSE(VerifyFileSignature(file)) << "a byte appended must count";
    ASSERT_TRUE(WriteBytes(file, content));

    const int writeOnly = open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    const TCodeSignatureCheck check = CheckDescriptorSignature(writeOnly, file + QStringLiteral(".p7s"));
    close(writeOnly);
    EXPECT_FALSE(check.mValid);
    EXPECT_EQ(check.mError, QStringLiteral("Cannot read file: ") + QString::fromLocal8Bit(strerror(EBADF)));
}

// The CA file's certificates are parsed once and kept, but what the file holds at each check decides:
// a CA file rewritten in place, removed or broken counts from the next check on.
TEST_F(CodeSignatureTest, TheCaFileAsItIsNowDecides) {
    const QString file = Path("ca-changes.so");
    ASSERT_TRUE(WriteBytes(file, "content"));
    ASSERT_TRUE(SignWith(file, {Path("signer")}));
    const QString caFile = Path("changing-ca.pem");
    ASSERT_TRUE(sTrusted->WriteCertificate(caFile));
    SetCodeSigningCaFile(caFile);
    EXPECT_TRUE(VerifyFileSignature(file));

    ASSERT_TRUE(sOther->WriteCertificate(caFile));
    EXPECT_FALSE(VerifyFileSignature(file)) << "the replaced CA must no longer be trusted";
    ASSERT_TRUE(sTrusted->WriteCertificate(caFile));
    EXPECT_TRUE(VerifyFileSignature(file));

    ASSERT_TRUE(QFile::remove(caFile));
    EXPECT_EQ(CheckFileSignature(file).mError, QStringLiteral("Cannot read signing CA file ") + caFile);
    ASSERT_TRUE(WriteBytes(caFile, "not a certificate"));
    EXPECT_EQ(CheckFileSignature(file).mError, QStringLiteral("No certificate in signing CA file ") + caFile);
    ASSERT_TRUE(sTrusted->WriteCertificate(caFile));
    EXPECT_TRUE(VerifyFileSignature(file));
}

// A verdict is kept for the file that was checked and used while nothing that decides it changed: the
// file (inode, size, change time), its signature's bytes and the trusted CAs. Each step says whether
// the check still holds and whether it had to read the file.
TEST_F(CodeSignatureTest, AVerdictIsKeptForTheFileUntilWhatDecidesItChanges) {
    const QString file = Path("kept.so");
    const QString signature = file + QStringLiteral(".p7s");
    const QByteArray content(64 * 1024, 'k');
    ASSERT_TRUE(WriteBytes(file, content));
    ASSERT_TRUE(SignWith(file, {Path("signer")}));
    const auto byDescriptor = [&] {
        const int fd = open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        const TCodeSignatureCheck check = CheckDescriptorSignature(fd, signature);
        close(fd);
        return check;
    };
    const auto rewriteOneByte = [&](char aByte) {
        const int fd = open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && pwrite(fd, &aByte, 1, 100) == 1;
        if (fd >= 0)
            close(fd);
        return written;
    };
    ASSERT_TRUE(sOther->WriteCertificate(Path("other-ca.pem")));
    const struct {
        const char* name;
        std::function<bool()> change; // what happens before the check; true when it could be done
        const char* caFile;
        bool valid;
        const char* signer;
        bool readsTheFile;
    } steps[] = {
        {"first check", [] { return true; }, "ca.pem", true, "Test Signer", true},
        {"the same file again", [] { return true; }, "ca.pem", true, "Test Signer", false},
        {"signed anew by another signer", [&] { return SignWith(file, {Path("second")}); }, "ca.pem", true,
         "Second Signer", true},
        {"the other signature again", [] { return true; }, "ca.pem", true, "Second Signer", false},
        {"other trusted CAs", [] { return true; }, "other-ca.pem", false, "", true},
        {"the trusted CAs back", [] { return true; }, "ca.pem", true, "Second Signer", true},
        {"a byte changed in place after the check", [&] { return rewriteOneByte('x'); }, "ca.pem", false, "",
         true},
        {"the byte changed back: a change of its own", [&] { return rewriteOneByte('k'); }, "ca.pem", true,
         "Second Signer", true},
    };
    QString caFile = Path("ca.pem");
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.change());
        ASSERT_TRUE(WaitUntilClockPassesLastChangeOf(file));
        if (Path(step.caFile) != caFile) {
            caFile = Path(step.caFile);
            SetCodeSigningCaFile(caFile);
        }
        const quint64 before = SignatureDigestCount();
        const TCodeSignatureCheck check = byDescriptor();
        EXPECT_EQ(check.mValid, step.valid) << check.mError.toStdString();
        EXPECT_EQ(check.mSignerName, QString::fromLatin1(step.signer));
        EXPECT_EQ(SignatureDigestCount() - before, step.readsTheFile ? 1u : 0u);
        // The path form is the same check of the same file.
        const quint64 beforePath = SignatureDigestCount();
        EXPECT_EQ(VerifyFileSignature(file), step.valid);
        EXPECT_EQ(SignatureDigestCount() - beforePath, 0u) << "checked twice without a change between";
    }

    // Within one tick of the clock that stamps changes, on a file system that stamps each change with
    // that tick (every one on Debian 12's kernel): the change time stays as it was, and only the tick
    // tells a verdict that may be kept from one that may not. Each row changes the file after the
    // check of the row before it.
    QTemporaryDir tickFolder(Path("tick-XXXXXX"));
    QString whyNot;
    const int stamped = OpenFileStampedByTheTick(tickFolder.path(), content, &whyNot);
    if (stamped < 0)
        GTEST_SKIP() << "no file whose changes within a tick share their change time: " << qPrintable(whyNot);
    const struct {
        const char* name;
        char byte;
        bool valid;
        const char* signer;
    } withinTheTick[] = {
        {"a byte changed, checked within the tick of the change", 'x', false, ""},
        {"changed back within the tick of that check", 'k', true, "Second Signer"},
        {"changed again within the tick of that check", 'x', false, ""},
        {"and back once more", 'k', true, "Second Signer"},
    };
    // A change that the clock's next tick came before proves nothing (nor does it fail): rounds start
    // at the beginning of a tick until two changes in a row had the same change time.
    bool sharedTime = false;
    for (int round = 0; round < 50 && !sharedTime && !HasFailure(); ++round) {
        WaitForAFreshTick();
        std::optional<timespec> stamp;
        for (const auto& row : withinTheTick) {
            SCOPED_TRACE(row.name);
            struct stat st {};
            ASSERT_EQ(pwrite(stamped, &row.byte, 1, 100), 1);
            ASSERT_EQ(fstat(stamped, &st), 0);
            sharedTime = sharedTime || (stamp && SameTime(*stamp, st.st_ctim));
            stamp = st.st_ctim;
            const quint64 before = SignatureDigestCount();
            const TCodeSignatureCheck check = CheckDescriptorSignature(stamped, signature);
            EXPECT_EQ(check.mValid, row.valid) << check.mError.toStdString();
            EXPECT_EQ(check.mSignerName, QString::fromLatin1(row.signer));
            EXPECT_EQ(SignatureDigestCount() - before, 1u) << "the file is read again";
        }
    }
    close(stamped);
    EXPECT_TRUE(sharedTime) << "no two changes within one tick in 50 rounds";
}

TEST_F(CodeSignatureTest, RunningProcessIsCheckedThroughItsExecutable) {
    // This test program is not signed.
    TCodeSignatureCheck check;
    EXPECT_EQ(OpenProcessExecutableChecked(getpid(), AcceptedSignerNames(), &check), -1);
    EXPECT_FALSE(check.mValid);
    EXPECT_FALSE(IsProcessExecutableSignedBy(getpid()));
    EXPECT_FALSE(IsProcessExecutableSignedBy(999999999));
}

// The build signs the HTTPS library with the first development identity, which the defaults accept.
TEST(CodeSignatureDefaults, BuildSignsTheHttpsLibraryWithADevelopmentIdentity) {
    SetCodeSigningCaFile(QString());
    SetAcceptedSignerNames(DefaultAcceptedSignerNames());
    EXPECT_EQ(CodeSigningCaFile(), QStringLiteral(VOX_BIN_DIR "/codesigning-ca.pem"));
    EXPECT_EQ(DefaultAcceptedSignerNames(), (QStringList{QStringLiteral(VOX_DEV_SIGNING_CODE_NAME),
                                                         QStringLiteral(VOX_DEV_SIGNING_SERVICE_NAME)}));
    const QString library = QStringLiteral(VOX_BIN_DIR "/libtqhsx.so");
    EXPECT_TRUE(VerifyFileSignature(library));
    EXPECT_EQ(GetFileSignerName(library), QStringLiteral(VOX_DEV_SIGNING_CODE_NAME));
    EXPECT_TRUE(IsFileSignedByAccepted(library));
}

} // namespace

namespace {

// A running peer whose executable the build signed (the fake cloud, with the second identity).
TEST(CodeSignatureDefaults, SignedRunningPeerIsAccepted) {
    SetCodeSigningCaFile(QString());
    SetAcceptedSignerNames(DefaultAcceptedSignerNames());
    QProcess peer;
    peer.start(QStringLiteral(VOX_BIN_DIR "/fake-cloud"), {});
    ASSERT_TRUE(peer.waitForReadyRead(10000));
    TCodeSignatureCheck check;
    QString path;
    const int fd = OpenProcessExecutableChecked(static_cast<pid_t>(peer.processId()), AcceptedSignerNames(),
                                                &check, &path);
    EXPECT_GE(fd, 0) << check.mError.toStdString();
    EXPECT_EQ(check.mSignerName, QStringLiteral(VOX_DEV_SIGNING_SERVICE_NAME));
    EXPECT_EQ(path, QStringLiteral(VOX_BIN_DIR "/fake-cloud"));
    if (fd >= 0)
        close(fd);
    EXPECT_FALSE(IsProcessExecutableSignedBy(static_cast<pid_t>(peer.processId()),
                                             {QStringLiteral(VOX_DEV_SIGNING_CODE_NAME)}));
    peer.terminate();
    EXPECT_TRUE(peer.waitForFinished(10000));
}

} // namespace
