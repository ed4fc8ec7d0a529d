// Media files between A and B on the backend stand-in: the encrypted form is
// the plain length plus the tag, a stale conversation secret recovers on the
// retry, damaged files fail with no output in both forms, and a long file
// streams through in little memory.
#include "chat/crypto/crypto_primitives.h"
#include "chat/utils/log_store.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/support/temp_preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orvo::test {
namespace {

using chat::CryptoPrimitives;
using chat::EncryptedData;

// Gives each test two devices with published keys and one direct conversation, with all files in a
// temporary folder. The helpers take bare file names; encrypt runs from a to b, and decrypt opens
// at b.
class EncryptionFilesStandinTest : public StandinSuite {
protected:
    void SetUp() override
    {
        // Without a server nothing below can run. TearDown still runs after a skip, so it must not
        // touch the devices, which are null then.
        if (!server) GTEST_SKIP() << startError.toStdString();
        chat::LogStore::setFolder(dir.path());
        a = std::make_unique<Device>(*server, server->createUser(QStringLiteral("alice")));
        b = std::make_unique<Device>(*server, server->createUser(QStringLiteral("bob")));
        conversation = directConversation(*a, *b);
        // Both keys must be published before a test starts, because sealing a file needs the other
        // user's public key.
        ASSERT_TRUE(a->generate());
        ASSERT_TRUE(b->generate());
    }
    void TearDown() override
    {
        // Flush first: lines written after the folder is reset would no longer go to this test's
        // folder.
        chat::LogStore::flush();
        chat::LogStore::setFolder({});
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        // A missing file and an empty one both read as empty bytes, so tests that expect no output
        // check QFile::exists instead.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed encryption is recorded as a test failure and yields an empty EncryptedData, so the
    // caller goes on and fails at its own checks.
    EncryptedData encrypt(const QString& in, const QString& out)
    {
        const auto sealed = await<EncryptedData>([&](QObject* c, auto d) {
            a->service->encryptFileToFile(conversation, a->user.id, path(in), path(out), b->user.id, c, d);
        });
        EXPECT_TRUE(sealed.ok()) << sealed.error.toStdString();
        return sealed.value.value_or(EncryptedData{});
    }
    // Returns the whole outcome, unlike encrypt, because several tests expect a failure and look
    // at its error text.
    chat::CryptoOutcome<bool> decrypt(const QString& in, const QString& iv, const QString& out)
    {
        return await<bool>([&](QObject* c, auto d) {
            b->service->decryptFileToFile(conversation, b->user.id, path(in), iv, path(out), a->user.id, c, d);
        });
    }

    TempPreferences preferences;
    // Declared before the devices, so it is destroyed after them and the folder outlasts the
    // services that use it.
    QTemporaryDir dir;
    std::unique_ptr<Device> a;
    std::unique_ptr<Device> b;
    QString conversation;
};

TEST_F(EncryptionFilesStandinTest, FilesRoundTripAndEachRunDrawsANewIv)
{
    // The empty file is the edge case: its sealed form is the 16-byte tag alone. The 1000-byte
    // file becomes 1016 bytes.
    for (const qsizetype size : {qsizetype(0), qsizetype(1000), qsizetype(300000)}) {
        SCOPED_TRACE(size);
        const QByteArray plain(size, 'm');
        write("plain", plain);
        const EncryptedData sealed = encrypt("plain", "sealed");
        // The ciphertext goes to the output file, so the returned struct carries the IV but no
        // data.
        EXPECT_TRUE(sealed.encrypted.isEmpty());
        EXPECT_EQ(QFileInfo(path("sealed")).size(), size + 16);
        EXPECT_EQ(sealed.toJsonMediaMetadata().value(QStringLiteral("algorithm")).toString(), QStringLiteral("AES-GCM"));
        const auto opened = decrypt("sealed", sealed.iv, "back");
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        EXPECT_EQ(read("back"), plain);

        // The in-memory form takes the sealed file's bytes as base64 and must give the same
        // plaintext, which shows that both forms share one layout.
        const auto bytes = await<QByteArray>([&](QObject* c, auto d) {
            b->service->decryptFileData({CryptoPrimitives::toBase64(read("sealed")), sealed.iv, {}}, b->user.id, a->user.id,
                                        conversation, c, d);
        });
        EXPECT_EQ(bytes.value, plain);
    }
    // The loop leaves its last pair, 300000 bytes, in the folder. Sealing the same plaintext under
    // the same key could only repeat these bytes if the IV were reused.
    const QByteArray first = read("sealed");
    encrypt("plain", "sealed");
    EXPECT_NE(read("sealed"), first);
}

TEST_F(EncryptionFilesStandinTest, AStaleSecretRecoversAfterTheKeyIsFetchedAgain)
{
    write("plain", "a photo");
    const EncryptedData sealed = encrypt("plain", "sealed");
    // The planted secret has the right length and encoding, so it loads without complaint and
    // fails only at the tag check. It is placed before b first opens anything in this
    // conversation.
    b->keys.entries.insert(chat::ChatKeyNames::sharedSecret(conversation), CryptoPrimitives::toBase64(QByteArray(32, 'x')));
    const auto opened = decrypt("sealed", sealed.iv, "back");
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    EXPECT_EQ(read("back"), QByteArray("a photo"));
}

TEST_F(EncryptionFilesStandinTest, DamagedFilesFailInBothFormsAndLeaveNoOutput)
{
    write("plain", QByteArray(5000, 'd'));
    const EncryptedData sealed = encrypt("plain", "sealed");
    QByteArray damaged = read("sealed");
    // Byte 100 lies within the 5000 bytes of ciphertext, ahead of the tag. Flipping one bit keeps
    // the length, so only the tag can reveal the damage.
    damaged[100] = char(damaged[100] ^ 1);
    write("damaged", damaged);

    const auto direct = decrypt("damaged", sealed.iv, "out");
    ASSERT_FALSE(direct.ok());
    // The prefix shows that the key was refreshed and the file tried again before the call gave
    // up.
    EXPECT_TRUE(direct.error.startsWith(QStringLiteral("File-to-file decryption still failed after key refresh")))
        << direct.error.toStdString();
    EXPECT_FALSE(QFile::exists(path("out")));

    const auto secret = await<chat::SecureBytes>(
        [&](QObject*, auto d) { b->service->deriveSharedSecret(b->user.id, a->user.id, conversation, d); });
    ASSERT_TRUE(secret.ok());
    // This form is handed the key itself and no user ids, so it has no peer key to fetch again and
    // its error mentions no refresh.
    const auto group = await<bool>([&](QObject* c, auto d) {
        b->service->decryptFileToFileWithGroupKey(path("damaged"), *secret.value, sealed.iv, path("out"), c, d);
    });
    ASSERT_FALSE(group.ok());
    EXPECT_TRUE(group.error.startsWith(QStringLiteral("Background group-key file decryption failed: Decryption failed")))
        << group.error.toStdString();
    EXPECT_FALSE(QFile::exists(path("out")));
    // The same key and IV open the undamaged file, so the failure above came from the damage. This
    // run creates "out", which is why the next cases write to "out2".
    const auto intact = await<bool>([&](QObject* c, auto d) {
        b->service->decryptFileToFileWithGroupKey(path("sealed"), *secret.value, sealed.iv, path("out"), c, d);
    });
    EXPECT_TRUE(intact.ok()) << "the group form opens with the same 32-byte key";

    const auto badIv = decrypt("sealed", QStringLiteral("not base64!"), "out2");
    EXPECT_EQ(badIv.error, QStringLiteral("IV is not base64"));
    const auto missing = decrypt("missing", sealed.iv, "out2");
    EXPECT_TRUE(missing.error.contains(QLatin1String("Cannot open"))) << missing.error.toStdString();
    EXPECT_FALSE(QFile::exists(path("out2")));
}

// Reads the process's peak resident memory in kB from the VmHWM line: the label's 6 characters are
// cut off and the first word after them is the number. Gives -1 where the file or the line does
// not exist.
qint64 residentPeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

TEST_F(EncryptionFilesStandinTest, LongFilesStreamInLittleMemory)
{
    constexpr qint64 size = 200LL * 1024 * 1024;
    {
        QFile plain(path("long"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        // Growing the empty file gives 200 MiB of zeros without the test holding them in memory.
        ASSERT_TRUE(plain.resize(size));
    }
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 sets the peak back to the current resident size. Otherwise a high peak from an
    // earlier test could hide the rise measured here.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) GTEST_SKIP() << "cannot reset the peak of resident memory";
    // QFile buffers the byte, so closing is what hands it to the kernel, and that must happen
    // before the first reading.
    clear.close();
    const qint64 before = residentPeakKb();
    const EncryptedData sealed = encrypt("long", "long.sealed");
    ASSERT_TRUE(decrypt("long.sealed", sealed.iv, "long.back").ok());
    EXPECT_EQ(QFileInfo(path("long.back")).size(), size);
    // The limit is 65536 KB for both directions together. Holding the file in memory even once
    // would take 204800 KB.
    EXPECT_LT(residentPeakKb() - before, 64 * 1024) << "peak rise in KB";
    QFile::remove(path("long"));
    QFile::remove(path("long.sealed"));
    QFile::remove(path("long.back"));
}

}  // namespace
}  // namespace orvo::test
