#include "winutil/Unit_DataProtection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every test gets its own key folder, so one test's key never leaks into another's.
class DataProtection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(mHome.path() + QStringLiteral("/data")));
        SetDataProtectionProduct(QStringLiteral("TestProduct"));
    }
    QString KeyFile() const { return mHome.path() + QStringLiteral("/data/TestProduct/protect.key"); }

    QTemporaryDir mHome;
};

QByteArray BlobOf(const QString& aText) {
    QByteArray blob;
    EXPECT_TRUE(ProtectedTextToBlob(aText, blob));
    return blob;
}

TEST_F(DataProtection, RoundTripsTextsOfEveryShape) {
    const QString longText = QString(300, QLatin1Char('x')) + QStringLiteral("end");
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("Wachtwoord \u20AC"),
                                QString::fromUtf8("emoji \xF0\x9F\x98\x80 here"), longText}) {
        const QString protectedText = ProtectTextFixedEntropy(text);
        ASSERT_FALSE(protectedText.isEmpty()) << qPrintable(text);
        EXPECT_EQ(UnprotectTextFixedEntropy(protectedText), text);
        const QByteArray entropy("session-key-bytes");
        EXPECT_EQ(UnprotectTextWithEntropy(ProtectTextWithEntropy(text, CRYPTPROTECT_LOCAL_MACHINE, entropy),
                                           CRYPTPROTECT_LOCAL_MACHINE, entropy),
                  text);
    }
    // A long text spans several lines, which the reader must join again.
    EXPECT_TRUE(ProtectTextFixedEntropy(longText).contains(QStringLiteral("\r\n")));
}

TEST_F(DataProtection, TextFormBreaksAfterEveryFullLineOf76) {
    // 13 characters plus the terminating zero make 28 bytes: with version, nonce and tag a 57-byte
    // blob, exactly 76 Base64 characters.
    const QString exact = ProtectTextFixedEntropy(QStringLiteral("thirteen chrs"));
    EXPECT_EQ(exact.size(), 78);
    EXPECT_TRUE(exact.endsWith(QStringLiteral("\r\n")));

    const QString longer = ProtectTextFixedEntropy(QString(100, QLatin1Char('y')));
    const QStringList lines = longer.split(QStringLiteral("\r\n"));
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76);
    EXPECT_LT(lines.last().size(), 76);
}

TEST_F(DataProtection, PlainTextCarriesTheTerminatorExceptForTheServicePassword) {
    // Blob = 1 version byte, 12 nonce bytes, the UTF-16 text, 16 tag bytes.
    EXPECT_EQ(BlobOf(ProtectTextFixedEntropy(QStringLiteral("abc"))).size(), 29 + 8);
    EXPECT_EQ(BlobOf(ProtectPasswordForZOLT(QStringLiteral("abc"))).size(), 29 + 6);
    EXPECT_EQ(UnprotectTextFixedEntropy(ProtectPasswordForZOLT(QStringLiteral("abc"))),
              QStringLiteral("abc"));
    EXPECT_EQ(static_cast<unsigned char>(BlobOf(ProtectPasswordForZOLT(QStringLiteral("abc")))[0]), 0x01);
}

TEST_F(DataProtection, AnyMismatchGivesTheEmptyText) {
    const QString text = QStringLiteral("secret");
    const QString protectedText = ProtectTextWithEntropy(text, 0, QByteArray("right"));
    ASSERT_EQ(UnprotectTextWithEntropy(protectedText, 0, QByteArray("right")), text);

    QByteArray blob = BlobOf(protectedText);
    QByteArray changed = blob;
    changed[20] = static_cast<char>(changed[20] ^ 0x01);
    QByteArray version = blob;
    version[0] = 0x02;
    const struct {
        const char* name;
        QString text;
        QByteArray entropy;
    } cases[] = {
        {"wrong entropy", protectedText, QByteArray("wrong")},
        {"no entropy", protectedText, QByteArray()},
        {"one changed byte", ProtectedBlobToText(changed), QByteArray("right")},
        {"unknown version", ProtectedBlobToText(version), QByteArray("right")},
        {"cut short", ProtectedBlobToText(blob.left(20)), QByteArray("right")},
        {"not Base64", QStringLiteral("this is not base64!"), QByteArray("right")},
        {"empty", QString(), QByteArray("right")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnprotectTextWithEntropy(c.text, 0, c.entropy), QString()) << c.name;
}

TEST_F(DataProtection, BlobReaderTakesOnlyWholePaddedBase64) {
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        {"AAAA", true},
        {"AAAA\r\nAQ==", true},
        // A lone character decodes to no byte at all; it was read as an empty blob (found by fuzzing).
        {"K", false},
        {"AAA", false},
        {"AAAAAQ", false},
        {"AA A", false},
        {"\r\n", false},
    };
    for (const auto& c : cases) {
        QByteArray blob;
        EXPECT_EQ(ProtectedTextToBlob(QString::fromLatin1(c.text), blob), c.read) << c.text;
    }
}

TEST_F(DataProtection, KeyFileIsPrivateAndRefusedWhenOthersCanReadIt) {
    const QString protectedText = ProtectTextFixedEntropy(QStringLiteral("x"));
    ASSERT_FALSE(protectedText.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(KeyFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(KeyFile()).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_EQ(::chmod(QFile::encodeName(KeyFile()).constData(), 0644), 0);
    EXPECT_EQ(UnprotectTextFixedEntropy(protectedText), QString());
    // A refused key is not silently replaced by a new one either.
    EXPECT_EQ(ProtectTextFixedEntropy(QStringLiteral("x")), QString());
}

TEST_F(DataProtection, BrandFolderMadeByOthersWithTheDefaultModeIsMadePrivate) {
    const QString folder = QFileInfo(KeyFile()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(UnprotectTextFixedEntropy(ProtectTextFixedEntropy(QStringLiteral("x"))), QStringLiteral("x"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DataProtection, KeyFileThatIsASymlinkIsRefused) {
    ASSERT_FALSE(ProtectTextFixedEntropy(QStringLiteral("x")).isEmpty());
    const QString moved = mHome.path() + QStringLiteral("/elsewhere.key");
    ASSERT_TRUE(QFile::rename(KeyFile(), moved));
    ASSERT_TRUE(QFile::link(moved, KeyFile()));
    EXPECT_EQ(ProtectTextFixedEntropy(QStringLiteral("x")), QString());
}

TEST_F(DataProtection, AnotherUserCannotReadTheKeyOrUnprotect) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    const QString protectedText = ProtectTextFixedEntropy(QStringLiteral("only mine"));
    ASSERT_FALSE(protectedText.isEmpty());
    const QByteArray keyFile = QFile::encodeName(KeyFile());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(10);
        int result = 0;
        const int fd = ::open(keyFile.constData(), O_RDONLY);
        if (fd >= 0)
            result |= 1;
        if (!UnprotectTextFixedEntropy(protectedText).isEmpty())
            result |= 2;
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: key file readable, 2: unprotected, 10: could not switch user";
    EXPECT_EQ(UnprotectTextFixedEntropy(protectedText), QStringLiteral("only mine"));
}

TEST_F(DataProtection, ProductNamesTheKeyAndBindsTheDerivation) {
    const QString protectedText = ProtectTextFixedEntropy(QStringLiteral("brand bound"));
    SetDataProtectionProduct(QStringLiteral("OtherProduct"));
    EXPECT_EQ(UnprotectTextFixedEntropy(protectedText), QString());
    SetDataProtectionProduct(QStringLiteral("TestProduct"));
    EXPECT_EQ(UnprotectTextFixedEntropy(protectedText), QStringLiteral("brand bound"));
}

} // namespace
