// Device keys and a conversation secret in the real OS credential store of a
// keyring session (run by run_in_secret_session.sh): they are entries there,
// no file of the home, preference or log holds them, and clearing the chat's
// keys leaves the store's other entries alone.
#include "app/services/backend/secure_store_token_store.h"
#include "app/services/credentials/keychain_secure_store.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/utils/log_store.h"
#include "tests/chat/services/encryption_test_device.h"

#include <QDirIterator>
#include <QFile>

namespace orvo::test {
namespace {

// The script that starts the keyring session sets the variable to 1. When it is unset the value is
// an empty string, so an ordinary run skips the test.
bool keyringSession() { return qEnvironmentVariable("ORVO_TEST_KEYRING") == QLatin1String("1"); }

// Waits for the store's callback and hands back the entry. The outer optional records that the
// callback ran, the inner one whether the entry exists. A timeout fails the expectation and then
// returns nullopt, the same value as for a missing entry.
std::optional<QString> readEntry(backend::TokenStore& store, const QString& key)
{
    std::optional<std::optional<QString>> value;
    store.load(key, [&](std::optional<QString> v, const QString&) { value = v; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return value.has_value(); }, 30000));
    return value.value_or(std::nullopt);
}

// Files under `folder` whose bytes contain `needle`.
QStringList filesHolding(const QString& folder, const QByteArray& needle)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) found << file.fileName();
    }
    return found;
}

TEST(EncryptionKeyringTest, KeysLiveOnlyInTheCredentialStore)
{
    if (!keyringSession()) GTEST_SKIP() << "runs inside a keyring session only";
    const QString home = qEnvironmentVariable("ORVO_TEST_ISOLATED_HOME");
    ASSERT_FALSE(home.isEmpty());
    chat::LogStore::setFolder(home + QStringLiteral("/logs"));
    StandinProcess server;
    QString error;
    ASSERT_TRUE(server.start({}, &error)) << error.toStdString();

    KeychainSecureStore keychain;
    // Only a is given this store, so the entries read and cleared below belong to a.
    SecureStoreTokenStore store(keychain);
    Device a(server, server.createUser(QStringLiteral("alice")), &store);
    Device b(server, server.createUser(QStringLiteral("bob")));
    const QString conversation = directConversation(a, b);
    ASSERT_TRUE(a.generate());
    ASSERT_TRUE(b.generate());
    const QString text = QStringLiteral("keyring text");
    // The round trip makes a derive the conversation secret, which puts the second entry into the
    // store before it is read.
    ASSERT_EQ(b.decrypt(a.encrypt(text, b, conversation), a, conversation).value, text);

    // A name outside the chat's own key names, so clearKeys must leave it in place.
    const QString other = QStringLiteral("connectivity.last_authenticated_password");
    bool saved = false;
    store.save(other, QStringLiteral("kept"), [&](bool ok, const QString&) { saved = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 30000));

    const std::optional<QString> privateKey = readEntry(store, chat::ChatKeyNames::privateKey(a.user.id));
    const std::optional<QString> secret = readEntry(store, chat::ChatKeyNames::sharedSecret(conversation));
    ASSERT_TRUE(privateKey && secret);
    // Base64 of 32 bytes: ten groups of three give 40 characters, and the two bytes left over give
    // 4 more with padding, 44 in all.
    EXPECT_EQ(privateKey->size(), 44);
    EXPECT_EQ(secret->size(), 44);
    // Log lines still held in memory must be on disk before the files are searched.
    chat::LogStore::flush();
    for (const QString& value : {*privateKey, *secret}) {
        const QByteArray raw = *chat::CryptoPrimitives::fromBase64(value);
        // A key could be written as its base64 text, as its 32 raw bytes or as 64 hex digits, so
        // each form is searched for on its own.
        for (const QByteArray& form : {value.toLatin1(), raw, raw.toHex()})
            EXPECT_EQ(filesHolding(home, form), QStringList{}) << "a key in the clear";
    }

    const auto cleared = await<bool>([&](QObject* c, auto d) { chat::EncryptionService::clearKeys(&store, a.names(), c, d); });
    ASSERT_TRUE(cleared.ok()) << cleared.error.toStdString();
    EXPECT_FALSE(readEntry(store, chat::ChatKeyNames::privateKey(a.user.id)).has_value());
    EXPECT_FALSE(readEntry(store, chat::ChatKeyNames::sharedSecret(conversation)).has_value());
    EXPECT_EQ(readEntry(store, other), QStringLiteral("kept"));
    // The log folder is static state, so it is reset for whatever runs next in this process.
    chat::LogStore::setFolder({});
}

}  // namespace
}  // namespace orvo::test
