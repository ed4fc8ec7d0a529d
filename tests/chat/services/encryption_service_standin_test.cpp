// Device keys and direct conversations of two users, A and B, on the backend
// stand-in: key versions and publication, texts both ways, a peer's new key
// seen by a version check, the chat's store entries cleared alone, and bad
// input refused with clear errors.
#include "chat/crypto/chat_key_names.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/utils/log_store.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/chat/support/chat_log_check.h"
#include "tests/support/temp_preferences.h"

#include <QTemporaryDir>

namespace orvo::test {
namespace {

using chat::CryptoPrimitives;
using chat::EncryptedData;

// Starts each test with two devices and a direct conversation but without any keys, since the
// tests differ in when and how keys come to exist. The logs go to a folder of their own so that
// tests can search them for text that must not be there.
class EncryptionServiceStandinTest : public StandinSuite {
protected:
    void SetUp() override
    {
        // TearDown runs even after this skip, so it relies on the log store alone and not on the
        // devices.
        if (!server) GTEST_SKIP() << startError.toStdString();
        chat::LogStore::setFolder(logs.path());
        a = std::make_unique<Device>(*server, server->createUser(QStringLiteral("alice")));
        b = std::make_unique<Device>(*server, server->createUser(QStringLiteral("bob")));
        conversation = directConversation(*a, *b);
        ASSERT_FALSE(conversation.isEmpty());
    }
    void TearDown() override
    {
        // Pending lines are written out while the test's folder is still the target; the folder is
        // then reset because it is shared static state.
        chat::LogStore::flush();
        chat::LogStore::setFolder({});
    }

    TempPreferences preferences;
    QTemporaryDir logs;
    std::unique_ptr<Device> a;
    std::unique_ptr<Device> b;
    QString conversation;
};

TEST_F(EncryptionServiceStandinTest, KeyVersionsAndTextsBothWays)
{
    ASSERT_TRUE(a->generate());
    const QJsonArray first = a->keyRows(a->user.id);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0][QStringLiteral("key_version")].toInt(), 1);
    EXPECT_EQ(first[0][QStringLiteral("algorithm")].toString(), QStringLiteral("ECDH_P256"));
    // An uncompressed P-256 point is 65 bytes: one prefix byte and two coordinates of 32. Base64
    // turns that into 22 groups of 4 characters, 88 in all.
    EXPECT_EQ(first[0][QStringLiteral("public_key")].toString().size(), 88);
    // The private key is 32 bytes, which base64 writes as 44 characters.
    EXPECT_EQ(a->keys.entries.value(chat::ChatKeyNames::privateKey(a->user.id)).size(), 44);

    // Each run makes a new key pair and adds a row instead of replacing the last one. After four
    // runs versions 1 to 4 exist and only version 4 is active.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(b->generate());
    const QJsonArray rows = b->keyRows(b->user.id);
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i][QStringLiteral("key_version")].toInt(), i + 1);
        EXPECT_EQ(rows[i][QStringLiteral("is_active")].toBool(), i == 3) << "version " << i + 1;
    }

    // The accent and the emoji take two and four bytes in UTF-8, so the round trip also covers the
    // text encoding.
    const QString text = QStringLiteral("héllo 👋");
    const EncryptedData toB = a->encrypt(text, *b, conversation);
    // The IV is 12 bytes, which is exactly 16 base64 characters without padding.
    EXPECT_EQ(toB.iv.size(), 16);
    // The tag is the tail of the ciphertext, so the separate field stays unset.
    EXPECT_FALSE(toB.authTag.has_value());
    EXPECT_EQ(b->decrypt(toB, *a, conversation).value, text);
    EXPECT_EQ(a->decrypt(b->encrypt(QStringLiteral("back"), *a, conversation), *b, conversation).value, QStringLiteral("back"));
    EXPECT_NE(a->encrypt(text, *b, conversation).encrypted, toB.encrypted) << "each text gets a fresh IV";
    // Opening a text leaves the derived conversation secret in b's store, where later tests expect
    // to find it or replace it.
    EXPECT_TRUE(b->keys.entries.contains(chat::ChatKeyNames::sharedSecret(conversation)));
    EXPECT_TRUE(chatLogsLack(logs.path(), text));
    EXPECT_TRUE(chatLogsLack(logs.path(), b->keys.entries.value(chat::ChatKeyNames::sharedSecret(conversation))));
    EXPECT_TRUE(chatLogsLack(logs.path(), a->keys.entries.value(chat::ChatKeyNames::privateKey(a->user.id))));
}

// B resets his keys; A sees the new version at a check, and A's next text
// opens at B's first try, whether A's instance had B's old key cached or was
// started afresh with only the stored secret.
TEST_F(EncryptionServiceStandinTest, PeerResetIsSeenByAVersionCheck)
{
    ASSERT_TRUE(a->generate());
    ASSERT_TRUE(b->generate());
    // The second pass builds on the first: b resets once in each, so a has to follow two key
    // changes in a row, the second one after its own restart.
    for (const bool restartA : {false, true}) {
        SCOPED_TRACE(restartA ? "A restarted" : "A keeps its cache");
        // This round trip gives a the key b has now and puts the conversation secret into both
        // stores, so the reset below really makes a's copies stale.
        ASSERT_TRUE(b->decrypt(a->encrypt(QStringLiteral("before"), *b, conversation), *a, conversation).ok());
        // An entry of another part of the program, written again in each pass, which has to be the
        // only one left after the clearing.
        b->keys.entries.insert(QStringLiteral("connectivity.last_authenticated_password"), QStringLiteral("kept"));
        const auto cleared = await<bool>([&](QObject* c, auto d) { chat::EncryptionService::clearKeys(&b->keys, b->names(), c, d); });
        ASSERT_TRUE(cleared.ok()) << cleared.error.toStdString();
        EXPECT_EQ(b->keys.entries.keys(), QStringList{QStringLiteral("connectivity.last_authenticated_password")});
        EXPECT_TRUE(a->keys.entries.contains(chat::ChatKeyNames::sharedSecret(conversation))) << "A's store is its own";
        // A fresh instance, so that no key held in memory outlives the cleared store.
        b->restart();
        ASSERT_TRUE(b->generate());

        // After a restart a has no cached peer key to compare with, only the secret in its store,
        // and the check must still report a change.
        if (restartA) a->restart();
        const auto changed = await<bool>([&](QObject* c, auto d) { a->service->checkAndRefreshPublicKeyIfChanged(b->user.id, c, d); });
        EXPECT_EQ(changed.value, true);
        chat::LogStore::flush();
        const EncryptedData after = a->encrypt(QStringLiteral("after"), *b, conversation);
        const auto opened = b->decrypt(after, *a, conversation);
        EXPECT_EQ(opened.value, QStringLiteral("after")) << opened.error.toStdString();
        EXPECT_TRUE(chatLogsLack(logs.path(), QStringLiteral("Initial decryption failed")));
    }
    // Nothing has happened to b's key since the last check, so this one reports no change. It
    // shows that the earlier true results were not just the answer to every call.
    const auto unchanged = await<bool>([&](QObject* c, auto d) { a->service->checkAndRefreshPublicKeyIfChanged(b->user.id, c, d); });
    EXPECT_EQ(unchanged.value, false);
}

// Texts B sealed before he signed out and in (a new key) still open at A once
// A knows B's new key: A's key is the same, and B's earlier key is kept on the
// server. The conversation goes on under the new key; a text sealed for
// someone else opens under none of B's keys.
TEST_F(EncryptionServiceStandinTest, TextsSealedBeforeThePeersNewKeyStillOpen)
{
    ASSERT_TRUE(a->generate());
    ASSERT_TRUE(b->generate());
    // Both texts are sealed under b's first key, before the reset. The second one shows that
    // opening one old text does not stop the next from opening.
    const EncryptedData before = b->encrypt(QStringLiteral("sent from the earlier key"), *a, conversation);
    const EncryptedData second = b->encrypt(QStringLiteral("a second one"), *a, conversation);
    const auto cleared = await<bool>([&](QObject* c, auto d) { chat::EncryptionService::clearKeys(&b->keys, b->names(), c, d); });
    ASSERT_TRUE(cleared.ok()) << cleared.error.toStdString();
    // From here on b holds only the new private key, while the public half of the old one remains
    // on the server.
    b->restart();
    ASSERT_TRUE(b->generate());
    for (const bool restartA : {false, true}) {
        SCOPED_TRACE(restartA ? "A restarted" : "A keeps its cache");
        if (restartA) a->restart();
        (void)await<bool>([&](QObject* c, auto d) { a->service->checkAndRefreshPublicKeyIfChanged(b->user.id, c, d); });
        // After the check a's conversation secret belongs to b's new key, which does not fit this
        // text. It opens only if a goes back to b's earlier public key and combines that with its
        // own unchanged private key.
        const auto opened = a->decrypt(before, *b, conversation);
        EXPECT_EQ(opened.value, QStringLiteral("sent from the earlier key")) << opened.error.toStdString();
        EXPECT_EQ(a->decrypt(second, *b, conversation).value, QStringLiteral("a second one"));
        chat::LogStore::flush();
        // Opening old texts must not leave a with the old secret as the current one: b no longer
        // has the private key for it and could not open this text.
        const auto next = b->decrypt(a->encrypt(QStringLiteral("after"), *b, conversation), *a, conversation);
        EXPECT_EQ(next.value, QStringLiteral("after")) << "the conversation stays under B's new key";
    }
    // Carol's text is sealed for b with her own key. Presented to a as if it came from b, it fits
    // no secret that a's private key can form with a key of b, old or new.
    auto carol = std::make_unique<Device>(*server, server->createUser(QStringLiteral("carol")));
    ASSERT_TRUE(carol->generate());
    const QString other = directConversation(*carol, *b);
    const auto refused = a->decrypt(carol->encrypt(QStringLiteral("not for A"), *b, other), *b, conversation);
    EXPECT_FALSE(refused.ok());
    // The attempts with the earlier keys must end in the ordinary error rather than in a wrong
    // plaintext.
    EXPECT_TRUE(refused.error.contains(QStringLiteral("Decryption still failed after key refresh"))) << refused.error.toStdString();
}

TEST_F(EncryptionServiceStandinTest, RefusedPublicationIsDoneAtTheNextStart)
{
    // One write of a public key is refused; the attempt after the restart goes through.
    a->network.refuseKeyWrites = 1;
    const auto failed = await<bool>([&](QObject* c, auto d) { a->service->generateUserKeys(a->user.id, c, d); });
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("Failed to upload public key: "))) << failed.error.toStdString();
    // The private key is stored before the public key is uploaded. The failed upload therefore
    // leaves no row on the server while hasUserKeys already answers true.
    EXPECT_TRUE(a->keyRows(a->user.id).isEmpty());
    EXPECT_EQ(await<bool>([&](QObject* c, auto d) { a->service->hasUserKeys(a->user.id, c, d); }).value, true);

    a->restart();
    // The stored private key has no published row, so this call publishes its public half and does
    // not make a new pair.
    const auto ensured = await<bool>([&](QObject* c, auto d) { a->service->ensureUserKeys(a->user.id, c, d); });
    ASSERT_TRUE(ensured.ok()) << ensured.error.toStdString();
    const QJsonArray rows = a->keyRows(a->user.id);
    ASSERT_EQ(rows.size(), 1);
    // The public key is computed again from the stored private key. If the published row did not
    // match it, peers would derive a secret that a could not reproduce.
    const QByteArray stored = *CryptoPrimitives::fromBase64(a->keys.entries.value(chat::ChatKeyNames::privateKey(a->user.id)));
    EXPECT_EQ(rows[0][QStringLiteral("public_key")].toString(),
              CryptoPrimitives::toBase64(CryptoPrimitives::privateKeyFromBytes(chat::SecureBytes(stored)).publicKey));

    ASSERT_TRUE(b->generate());
    EXPECT_EQ(b->decrypt(a->encrypt(QStringLiteral("now"), *b, conversation), *a, conversation).value, QStringLiteral("now"));
    const auto again = await<bool>([&](QObject* c, auto d) { a->service->ensureUserKeys(a->user.id, c, d); });
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(a->keyRows(a->user.id).size(), 1) << "a published key is not published again";
}

// The start's key step never writes over a stored key it could not read or
// parse: groups wrapped for that key would become unreadable. It fails with a
// clear error and a later run (the store readable again) goes on as usual.
TEST_F(EncryptionServiceStandinTest, UnreadableStoredKeyIsNeverReplaced)
{
    ASSERT_TRUE(a->generate());
    const QString name = chat::ChatKeyNames::privateKey(a->user.id);
    const QString stored = a->keys.entries.value(name);
    // The rows as they are now, kept as the measure: each failing case below must leave them
    // exactly like this.
    const QJsonArray published = a->keyRows(a->user.id);
    ASSERT_EQ(published.size(), 1);

    // One way for the stored key to be unusable: how many loads the store fails, what the entry
    // holds, and a part of the error that must come back.
    struct Case {
        const char* name;
        int failLoads;
        QString value;
        const char* error;
    };
    // The first case keeps a good value and fails the load. The second cannot be decoded, and the
    // third decodes to 3 bytes, which is no private key.
    const Case cases[] = {
        {"keyring read error", 1, stored, "Device key unreadable, kept as it is: keyring locked"},
        {"stored value not base64", 0, QStringLiteral("%%not-a-key%%"), "is damaged; left in place"},
        {"stored value not a key", 0, CryptoPrimitives::toBase64(QByteArray(3, 'x')), "is damaged; left in place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->keys.entries[name] = c.value;
        // Set in every case, so the 0 of the later ones also clears whatever the first one left.
        a->keys.failLoads = c.failLoads;
        // A new instance has to read the entry from the store; one that already knew the key might
        // not notice the bad value.
        a->restart();
        const auto ensured = await<bool>([&](QObject* ctx, auto d) { a->service->ensureUserKeys(a->user.id, ctx, d); });
        ASSERT_FALSE(ensured.ok());
        // Only a part is compared, because the message has other text around it.
        EXPECT_TRUE(ensured.error.contains(QLatin1String(c.error))) << ensured.error.toStdString();
        EXPECT_EQ(a->keys.entries.value(name), c.value) << "the stored entry is untouched";
        EXPECT_EQ(a->keyRows(a->user.id), published) << "no new key was published";
    }

    // Readable again: the stored key is the one kept and published, nothing new made.
    a->keys.entries[name] = stored;
    // The original value is back, so this start should find the key already published and change
    // neither the store nor the server.
    a->restart();
    const auto ensured = await<bool>([&](QObject* ctx, auto d) { a->service->ensureUserKeys(a->user.id, ctx, d); });
    ASSERT_TRUE(ensured.ok()) << ensured.error.toStdString();
    EXPECT_EQ(a->keys.entries.value(name), stored);
    EXPECT_EQ(a->keyRows(a->user.id), published);

    // No entry at all (a first start, or after a reset): a new pair, the next version.
    a->keys.entries.remove(name);
    // A missing entry is a clear answer, unlike a failed read, so here making a new key is right.
    a->restart();
    const auto made = await<bool>([&](QObject* ctx, auto d) { a->service->ensureUserKeys(a->user.id, ctx, d); });
    ASSERT_TRUE(made.ok()) << made.error.toStdString();
    EXPECT_NE(a->keys.entries.value(name), stored);
    // The first key's row stays and the new pair adds a second one.
    EXPECT_EQ(a->keyRows(a->user.id).size(), 2);
}

TEST_F(EncryptionServiceStandinTest, BadCiphertextsFailWithClearErrors)
{
    ASSERT_TRUE(a->generate());
    ASSERT_TRUE(b->generate());
    const EncryptedData good = a->encrypt(QStringLiteral("good"), *b, conversation);
    QByteArray flipped = *CryptoPrimitives::fromBase64(good.encrypted);
    // One bit of the first ciphertext byte changes and the length stays the same, so the text gets
    // as far as the tag check.
    flipped[0] = char(flipped[0] ^ 1);
    // A ciphertext with one thing wrong and the reason the error must name. The cases reuse the
    // good IV or the good ciphertext for the other half, so that each failure has a single cause.
    struct Case {
        const char* name;
        EncryptedData data;
        const char* error;
    };
    // The sealed "good" is 20 bytes, 4 of text and 16 of tag. Cutting it to 15 leaves less than a
    // whole tag, so it is refused for its length before any decryption.
    const Case cases[] = {
        {"one flipped byte", {CryptoPrimitives::toBase64(flipped), good.iv, {}}, "Decryption failed: authentication tag mismatch"},
        {"under 16 bytes", {CryptoPrimitives::toBase64(flipped.left(15)), good.iv, {}}, "Ciphertext too short"},
        {"IV of 8 bytes", {good.encrypted, CryptoPrimitives::toBase64(QByteArray(8, 'i')), {}}, "AES-GCM IV must be 12 bytes"},
        {"IV of 16 bytes", {good.encrypted, CryptoPrimitives::toBase64(QByteArray(16, 'i')), {}}, "AES-GCM IV must be 12 bytes"},
        {"ciphertext not base64", {QStringLiteral("%%%%"), good.iv, {}}, "Ciphertext is not base64"},
        {"IV not base64", {good.encrypted, QStringLiteral("AAECAwQFBgcICQo*"), {}}, "IV is not base64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto opened = b->decrypt(c.data, *a, conversation);
        ASSERT_FALSE(opened.ok());
        // Even input that no key could open goes through the refresh and the second try, so every
        // error carries this prefix with the actual reason after it.
        EXPECT_TRUE(opened.error.startsWith(QStringLiteral("Decryption still failed after key refresh: ")));
        EXPECT_TRUE(opened.error.contains(QLatin1String(c.error))) << opened.error.toStdString();
    }
    // Six failed rounds have each refreshed the keys. The good text must still open, so a refresh
    // may not lose the secret or the private key.
    EXPECT_EQ(b->decrypt(good, *a, conversation).value, QStringLiteral("good")) << "the retries dropped nothing needed";

    // Bytes that are not UTF-8 come back with replacement characters.
    const auto secret = await<chat::SecureBytes>([&](QObject*, auto d) { b->service->deriveSharedSecret(b->user.id, a->user.id, conversation, d); });
    const QByteArray iv(12, '\1');
    // Neither 0xff nor 0xfe can occur in UTF-8, so each becomes one replacement character and the
    // result has length 2. The tag is valid, so this counts as a success.
    const EncryptedData notUtf8{CryptoPrimitives::toBase64(CryptoPrimitives::encrypt(*secret.value, iv, "\xff\xfe")),
                                CryptoPrimitives::toBase64(iv), {}};
    EXPECT_EQ(a->decrypt(notUtf8, *b, conversation).value, QString(2, QChar::ReplacementCharacter));
}

TEST_F(EncryptionServiceStandinTest, MissingPlaceholderOrDamagedKeysAreClearErrors)
{
    const QString privateEntry = chat::ChatKeyNames::privateKey(a->user.id);
    // Asks again on each call, so the same question can be put before and after the entry is
    // changed.
    const auto hasKeys = [&] { return await<bool>([&](QObject* c, auto d) { a->service->hasUserKeys(a->user.id, c, d); }); };
    EXPECT_EQ(hasKeys().value, false);
    // The placeholder marks an account without a real key, so it has to count as none.
    a->keys.entries.insert(privateEntry, QString::fromLatin1(chat::EncryptionService::kPlaceholder));
    EXPECT_EQ(hasKeys().value, false);
    ASSERT_TRUE(b->generate());
    // Restarts a first, so that each call reads the private entry as the test has just left it.
    const auto encrypt = [&] {
        a->restart();
        return await<EncryptedData>([&](QObject* c, auto d) {
            a->service->encryptMessage(QStringLiteral("x"), a->user.id, b->user.id, conversation, c, d);
        });
    };
    const QString expectedMissing = QStringLiteral("Private key not found for user %1. Call generateUserKeys() first.").arg(a->user.id);
    // The entry still holds the placeholder here, and the error is the one for a missing key.
    EXPECT_EQ(encrypt().error, expectedMissing);
    // One byte short of a key: valid base64, so the length check has to catch it.
    a->keys.entries.insert(privateEntry, CryptoPrimitives::toBase64(QByteArray(31, '\7')));
    EXPECT_TRUE(encrypt().error.startsWith(QStringLiteral("Stored private key must be 32 bytes")));

    // A peer that published the placeholder, or no key at all.
    ASSERT_TRUE(a->generate());
    // Each call uses a new random conversation id. No stored secret can exist for it, so the
    // peer's public key has to be looked up.
    const auto toPeer = [&](const QString& peer) {
        a->restart();
        return await<EncryptedData>([&](QObject* c, auto d) {
            a->service->encryptMessage(QStringLiteral("x"), a->user.id, peer, QUuid::createUuid().toString(QUuid::WithoutBraces), c, d);
        });
    };
    // Created on the server only, with no device and so no published key.
    const StandinProcess::User keyless = server->createUser(QStringLiteral("keyless"));
    EXPECT_EQ(toPeer(keyless.id).error, QStringLiteral("No public key found for user %1").arg(keyless.id));
    Device placeholder(*server, server->createUser(QStringLiteral("placeholder")));
    std::optional<backend::RestResponse> inserted;
    QObject context;
    // The row is inserted directly through the placeholder user's own connection, because
    // generating keys would publish a real one.
    placeholder.rest->send(backend::RestQuery::from(QStringLiteral("user_public_keys"))
                               .insert(QJsonDocument(QJsonObject{{QStringLiteral("key_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                                                 {QStringLiteral("user_id"), placeholder.user.id},
                                                                 {QStringLiteral("public_key"), QString::fromLatin1(chat::EncryptionService::kPlaceholder)}})),
                           &context, [&](const backend::RestResponse& r) { inserted = r; });
    // The insert is asynchronous, and the row must exist before a looks the peer up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inserted.has_value(); }, 15000));
    ASSERT_TRUE(inserted->ok());
    EXPECT_EQ(toPeer(placeholder.user.id).error, QStringLiteral("Recipient has placeholder keys - real device required"));

    // Shares a's queries and connection but has no store. Key generation must refuse at once,
    // since the private key would have nowhere to be kept.
    chat::EncryptionService storeless(*a->queries, *a->rest, nullptr);
    const auto noStore = await<bool>([&](QObject* c, auto d) { storeless.generateUserKeys(a->user.id, c, d); });
    EXPECT_TRUE(noStore.error.startsWith(QStringLiteral("No secure credential store"))) << noStore.error.toStdString();
}

TEST_F(EncryptionServiceStandinTest, PeerKeysAreCachedForLessThanADay)
{
    ASSERT_TRUE(a->generate());
    ASSERT_TRUE(b->generate());
    QDateTime now = QDateTime::currentDateTime();
    // The clock reads the local variable by reference, so assigning to now below moves the
    // service's time without waiting.
    a->service->setClock([&] { return now; });
    const auto fetch = [&] {
        return await<QByteArray>([&](QObject*, auto d) { a->service->getRecipientPublicKey(b->user.id, d); });
    };
    ASSERT_TRUE(fetch().ok());
    // Counted after the first fetch has filled the cache, so that only later reads of the server
    // show up as a difference.
    const int reads = a->network.keyReads;
    // 86400 minus 60 gives 86340 seconds, one minute short of a day. The next step adds the
    // missing 60, and at exactly 86400 the key already counts as too old.
    now = now.addSecs(24 * 3600 - 60);
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(a->network.keyReads, reads) << "23 h 59 min old: still used";
    now = now.addSecs(60);
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(a->network.keyReads, reads + 1) << "24 h old: fetched again";

    // One known peer with an unchanged key and one random id that has no key. The unknown user is
    // reported as unchanged and does not make the whole call fail.
    const auto many = await<QMap<QString, bool>>([&](QObject* c, auto d) {
        a->service->checkAndRefreshMultiplePublicKeys({b->user.id, QUuid::createUuid().toString(QUuid::WithoutBraces)}, c, d);
    });
    ASSERT_TRUE(many.ok());
    // The map orders its values by user id, and one id is random, but both values are false, so
    // the order does not matter.
    EXPECT_EQ(many.value->values(), (QList<bool>{false, false}));
    // The restart empties the cache, so the same check that would find nothing new now has to
    // fetch the key and report true.
    a->restart();
    EXPECT_EQ(await<bool>([&](QObject* c, auto d) { a->service->checkAndRefreshPublicKeyIfChanged(b->user.id, c, d); }).value, true)
        << "a user never cached is fetched";
    // The check also keeps what it fetched, so the next use needs no further read.
    EXPECT_TRUE(a->service->hasCachedPublicKey(b->user.id));
}

}  // namespace
}  // namespace orvo::test
