// A signed-out user's chat folder and keys sealed into one file that only her
// password opens: nothing of it readable in any file afterwards, all of it
// back at the next opening, the seal following a password change, and a
// password set elsewhere (or a damaged file) leaving the sealed file aside
// rather than half-read.
#include "app/services/backend/chat_store_seal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace orvo::test {
namespace {

using Keys = std::vector<ChatStoreSeal::KeyEntry>;

const QString kUser = QStringLiteral("2b7e1516-28ae-4d2a-abf7-158809cf4f3c");
const QByteArray kMessage = QByteArrayLiteral("The delivery comes at nine, ask for Samir");
const QString kPrivateKey = QStringLiteral("cHJpdmF0ZS1rZXktb2YtYWxpY2UtMzItYnl0ZXMhIQ==");

class ChatStoreSealTest : public ::testing::Test {
protected:
    QTemporaryDir data;
    // Few rounds: the derivation's strength is not what these cases check.
    ChatStoreSeal seal{data.path(), 1000};

    void fillFolder() const
    {
        write(QStringLiteral("orvo_chat.db"), QByteArrayLiteral("SQLite format 3\0") + kMessage);
        write(QStringLiteral("orvo_chat.db-wal"), kMessage + kMessage);
        write(QStringLiteral("chat_media/photo.jpg"), QByteArray(300000, 'j') + kMessage);
        write(QStringLiteral("cache/avatar_cache/.thumb"), kMessage);
        write(QStringLiteral("empty.bin"), {});
    }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = QDir(seal.folderOf(kUser)).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    [[nodiscard]] std::map<QString, QByteArray> folderFiles() const
    {
        std::map<QString, QByteArray> files;
        const QString root = seal.folderOf(kUser);
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files[QDir(root).relativeFilePath(file.fileName())] = file.readAll();
        }
        return files;
    }
    // The files under the data folder that hold `needle`.
    [[nodiscard]] QStringList filesHolding(const QByteArray& needle) const
    {
        QStringList holding;
        QDirIterator it(data.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) holding << file.fileName();
        }
        return holding;
    }
    [[nodiscard]] static Keys someKeys()
    {
        return {{QStringLiteral("private_key_") + kUser, kPrivateKey, 0},
                {QStringLiteral("shared_secret_c1|peer"), QStringLiteral("c2VjcmV0"), 3}};
    }
};

TEST_F(ChatStoreSealTest, ASealedFolderAndItsKeysAreReadableNowhereAndComeBackWhole)
{
    seal.ensureKey(kUser, QStringLiteral("first password"));
    fillFolder();
    const auto before = folderFiles();
    ASSERT_EQ(before.size(), 5u);

    seal.seal(kUser, someKeys());
    EXPECT_FALSE(QFileInfo::exists(seal.folderOf(kUser)));
    EXPECT_TRUE(QFileInfo::exists(seal.sealedFileOf(kUser)));
    EXPECT_EQ(QFileInfo(seal.sealedFileOf(kUser)).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_TRUE(filesHolding(kMessage).isEmpty()) << filesHolding(kMessage).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(filesHolding(kPrivateKey.toUtf8()).isEmpty());
    EXPECT_TRUE(filesHolding(QByteArrayLiteral("photo.jpg")).isEmpty()) << "file names are sealed too";
    EXPECT_EQ(seal.openFolders(), QStringList());

    const auto opened = seal.open(kUser, QStringLiteral("first password"));
    EXPECT_EQ(opened.outcome, ChatStoreSeal::Opened::opened);
    EXPECT_EQ(opened.keys, someKeys());
    EXPECT_EQ(folderFiles(), before);
    EXPECT_EQ(seal.openFolders(), QStringList{kUser});
    EXPECT_EQ(QFileInfo(seal.folderOf(kUser)).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Kept until her keys are back, then dropped.
    EXPECT_TRUE(QFileInfo::exists(seal.sealedFileOf(kUser)));
    seal.dropSealed(kUser);
    EXPECT_FALSE(QFileInfo::exists(seal.sealedFileOf(kUser)));
    EXPECT_EQ(seal.open(kUser, QStringLiteral("first password")).outcome, ChatStoreSeal::Opened::nothingSealed);
}

TEST_F(ChatStoreSealTest, EachWayASealedChatMeetsItsNextOpening)
{
    struct Case {
        const char* name;
        QString changedTo;          // a password change re-wraps the seal first, when set
        QString openWith;
        bool damage;
        ChatStoreSeal::Opened expected;
    };
    const QString first = QStringLiteral("first password");
    const QString second = QStringLiteral("second password");
    const Case cases[] = {
        {"the same password", {}, first, false, ChatStoreSeal::Opened::opened},
        {"after her own password change, the new one", second, second, false, ChatStoreSeal::Opened::opened},
        {"a password an administrator set", {}, second, false, ChatStoreSeal::Opened::setAside},
        {"after her change, the old one", second, first, false, ChatStoreSeal::Opened::setAside},
        {"a damaged sealed file", {}, first, true, ChatStoreSeal::Opened::setAside},
    };
    for (const Case& c : cases) {
        QDir(data.path()).removeRecursively();
        QDir().mkpath(data.path());
        seal.ensureKey(kUser, first);
        fillFolder();
        const auto before = folderFiles();
        seal.seal(kUser, someKeys());
        if (!c.changedTo.isEmpty()) {
            EXPECT_FALSE(seal.rewrap(kUser, QStringLiteral("not hers"), c.changedTo)) << c.name;
            EXPECT_TRUE(seal.rewrap(kUser, first, c.changedTo)) << c.name;
        }
        if (c.damage) {
            // One byte turned over: writing a fixed one left the file whole
            // whenever the sealed bytes held it there already (1 time in 256).
            QFile file(seal.sealedFileOf(kUser));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(file.size() - 40));
            QByteArray byte = file.read(1);
            ASSERT_EQ(byte.size(), 1);
            byte[0] = char(~byte[0]);
            ASSERT_TRUE(file.seek(file.size() - 40));
            ASSERT_EQ(file.write(byte), 1);
        }

        const auto opened = seal.open(kUser, c.openWith);
        EXPECT_EQ(opened.outcome, c.expected) << c.name;
        EXPECT_FALSE(QFileInfo::exists(seal.folderOf(kUser) + QStringLiteral(".opening"))) << c.name;
        if (c.expected == ChatStoreSeal::Opened::opened) {
            EXPECT_EQ(folderFiles(), before) << c.name;
            EXPECT_EQ(opened.keys, someKeys()) << c.name;
            continue;
        }
        // Nothing half-read; the sealed file is kept aside, and a new seal
        // opened by the password she signed in with begins.
        EXPECT_FALSE(QFileInfo::exists(seal.folderOf(kUser))) << c.name;
        EXPECT_TRUE(opened.keys.empty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(seal.sealedFileOf(kUser))) << c.name;
        EXPECT_EQ(QDir(data.path()).entryList({QStringLiteral("*.sealed.*")}, QDir::Files).size(), 1) << c.name;
        fillFolder();
        seal.seal(kUser, someKeys());
        EXPECT_EQ(seal.open(kUser, c.openWith).outcome, ChatStoreSeal::Opened::opened) << c.name;
    }
}

TEST_F(ChatStoreSealTest, AFolderLeftOpenBesideItsSealedFileIsKeptAndOnlyItsKeysAreRead)
{
    seal.ensureKey(kUser, QStringLiteral("pw"));
    fillFolder();
    seal.seal(kUser, someKeys());
    ASSERT_EQ(seal.open(kUser, QStringLiteral("pw")).outcome, ChatStoreSeal::Opened::opened);
    // Her keys did not go back, and she wrote on: the folder is the newer.
    write(QStringLiteral("orvo_chat.db"), QByteArrayLiteral("newer"));
    const auto newer = folderFiles();
    const auto again = seal.open(kUser, QStringLiteral("pw"));
    EXPECT_EQ(again.outcome, ChatStoreSeal::Opened::opened);
    EXPECT_EQ(again.keys, someKeys());
    EXPECT_EQ(folderFiles(), newer);
}

TEST_F(ChatStoreSealTest, WithoutASealKeyNothingIsSealedAndTheFolderStays)
{
    fillFolder();
    const auto before = folderFiles();
    EXPECT_THROW(seal.seal(kUser, someKeys()), std::runtime_error);
    EXPECT_EQ(folderFiles(), before);
    EXPECT_FALSE(QFileInfo::exists(seal.sealedFileOf(kUser)));
    // A folder without a seal key is not one a sign-in can seal for another.
    EXPECT_EQ(seal.openFolders(), QStringList());
    // Nothing to seal leaves an earlier sealed file alone.
    seal.ensureKey(kUser, QStringLiteral("pw"));
    seal.seal(kUser, someKeys());
    const qint64 size = QFileInfo(seal.sealedFileOf(kUser)).size();
    seal.seal(kUser, {});
    EXPECT_EQ(QFileInfo(seal.sealedFileOf(kUser)).size(), size);
}

}  // namespace
}  // namespace orvo::test
