// The backend session's tokens through the credential store: what each state
// of the store answers, and a real sign-in against the stand-in whose tokens
// land in the store and come back in a later session.
#include "app/services/backend/secure_store_token_store.h"
#include "backend/client/backend_session.h"
#include "tests/backend/standin_process.h"
#include "tests/services/credentials/file_secure_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// One shape for all three operations. done separates a real answer from the default values, and an
// empty value together with ok means that the key is not there.
struct Answer {
    bool done = false;
    bool ok = false;
    std::optional<QString> value;
    QString error;
};

// Makes the callback interface read like a plain call. It works whether the callback runs inside
// save or later from the event loop, because the wait checks the flag first. If no answer comes,
// the expectation fails and the returned Answer has ok false.
Answer saveNow(backend::TokenStore& tokens, const QString& key, const QString& secret)
{
    Answer answer;
    tokens.save(key, secret, [&answer](bool ok, const QString& error) {
        answer = {true, ok, std::nullopt, error};
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.done; }));
    return answer;
}

// The load callback has no success flag, so ok is derived from the error text being empty. A
// missing key therefore counts as ok with no value.
Answer loadNow(backend::TokenStore& tokens, const QString& key)
{
    Answer answer;
    tokens.load(key, [&answer](std::optional<QString> value, const QString& error) {
        answer = {true, error.isEmpty(), std::move(value), error};
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.done; }));
    return answer;
}

// Like a save, an erase answers with a flag and an error text; value stays empty.
Answer eraseNow(backend::TokenStore& tokens, const QString& key)
{
    Answer answer;
    tokens.erase(key, [&answer](bool ok, const QString& error) { answer = {true, ok, std::nullopt, error}; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.done; }));
    return answer;
}

TEST(SecureStoreTokenStoreTest, EachStateOfTheStoreAnswersAsTheSessionExpects)
{
    // One state of the store and what the adapter should answer in it: saved is the result of the
    // save, loaded and loadError that of the load after it.
    struct Case {
        const char* name;
        bool available;
        QString failure;
        bool saved;
        std::optional<QString> loaded;
        bool loadError;
    };
    // In the two broken states the load must report an error and not merely come back empty, since
    // empty without an error is the answer for a key never written.
    const QList<Case> cases = {
        {"working store", true, {}, true, QStringLiteral("{\"t\":1}"), false},
        {"no secret service", false, {}, false, std::nullopt, true},
        {"failing service", true, QStringLiteral("The collection is locked"), false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        FileSecureStore store(dir.filePath(QStringLiteral("secrets.json")));
        store.setAvailable(c.available);
        store.setFailure(c.failure);
        SecureStoreTokenStore tokens(store);
        // The save goes first, so in the working case the load has this very text to bring back.
        EXPECT_EQ(saveNow(tokens, QStringLiteral("k"), QStringLiteral("{\"t\":1}")).ok, c.saved) << c.name;
        const Answer loaded = loadNow(tokens, QStringLiteral("k"));
        EXPECT_EQ(loaded.value, c.loaded) << c.name;
        EXPECT_EQ(!loaded.error.isEmpty(), c.loadError) << c.name;
        // Only the failing service has a text set by the case, and the adapter has to pass it on
        // unchanged. For the unavailable store it is enough that there is some error.
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(loaded.error, c.failure) << c.name;
        }
    }

    // A key never written loads as nothing, without an error; erasing it is fine.
    QTemporaryDir dir;
    FileSecureStore store(dir.filePath(QStringLiteral("secrets.json")));
    SecureStoreTokenStore tokens(store);
    const Answer missing = loadNow(tokens, QStringLiteral("absent"));
    EXPECT_FALSE(missing.value.has_value());
    EXPECT_TRUE(missing.error.isEmpty());
    EXPECT_TRUE(eraseNow(tokens, QStringLiteral("absent")).ok);
    // Asserted, because the erase and the empty load after it prove nothing unless the key was
    // really written.
    ASSERT_TRUE(saveNow(tokens, QStringLiteral("k"), QStringLiteral("v")).ok);
    EXPECT_TRUE(eraseNow(tokens, QStringLiteral("k")).ok);
    EXPECT_FALSE(loadNow(tokens, QStringLiteral("k")).value.has_value());

    // A store deleted before the adapter fails every operation instead of reaching freed memory.
    auto shortLived = std::make_unique<FileSecureStore>(dir.filePath(QStringLiteral("gone.json")));
    SecureStoreTokenStore orphan(*shortLived);
    shortLived.reset();
    EXPECT_FALSE(saveNow(orphan, QStringLiteral("k"), QStringLiteral("v")).ok);
    // The error is checked here and not the value, which would be just as empty for an absent key.
    EXPECT_FALSE(loadNow(orphan, QStringLiteral("k")).error.isEmpty());
    EXPECT_FALSE(eraseNow(orphan, QStringLiteral("k")).ok);
}

// Three stages against one server: a sign-in that saves its tokens, a second session that restores
// and then signs out, and a session over a store that is not available.
TEST(SecureStoreTokenStoreTest, ASignedInSessionLivesInTheStoreAndIsTakenUpLater)
{
    StandinProcess server;
    QString error;
    if (!server.start({}, &error)) GTEST_SKIP() << error.toStdString();
    const StandinProcess::User user = server.createUser(QStringLiteral("keeper"));
    const backend::BackendConfig config{QUrl(server.url()), server.anonKey()};
    QTemporaryDir dir;
    // Two store objects in turn are opened on this path, and the file is all that passes from the
    // first to the second.
    const QString file = dir.filePath(QStringLiteral("secrets.json"));
    QObject context;

    {
        // Store, adapter and session are built in the order in which they use each other and
        // destroyed in reverse at the end of the block, so nothing of the first session is left in
        // memory for the second.
        FileSecureStore store(file);
        SecureStoreTokenStore tokens(store);
        backend::BackendSession session(config, tokens);
        // The outer optional says whether an answer came, the inner one whether it was an error.
        // An outer value with an empty inner one is therefore success.
        std::optional<std::optional<backend::BackendError>> signedIn;
        session.signInWithPassword(user.email, user.password, &context,
                                   [&](const std::optional<backend::BackendError>& e) { signedIn = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.has_value(); }));
        ASSERT_FALSE(signedIn->has_value());
        const QJsonObject saved = QJsonDocument::fromJson(
            store.contents().value(QString::fromLatin1(backend::BackendSession::kStoreKey)).toUtf8()).object();
        // The entry is a JSON object; its token is turned back into bytes to be compared with the
        // session's.
        EXPECT_EQ(saved.value(QStringLiteral("access_token")).toString().toUtf8(), session.accessToken());
    }

    // As after a restart: a new store over the same entries.
    FileSecureStore store(file);
    SecureStoreTokenStore tokens(store);
    backend::BackendSession restored(config, tokens);
    std::optional<std::optional<backend::BackendError>> outcome;
    // No email or password is given, so the user id checked below can only come through the saved
    // entry.
    restored.restore(&context, [&](const std::optional<backend::BackendError>& e) { outcome = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->has_value());
    EXPECT_EQ(restored.userId(), user.id);

    std::optional<std::optional<backend::BackendError>> out;
    restored.signOut(&context, [&](const std::optional<backend::BackendError>& e) { out = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }));
    // The sign-out has to remove the entry as well, or a later start could take the session up
    // again.
    EXPECT_FALSE(store.contents().contains(QString::fromLatin1(backend::BackendSession::kStoreKey)));

    // Without a secret service the session still signs in, but nothing outlives it.
    FileSecureStore none(dir.filePath(QStringLiteral("none.json")));
    // Set before the adapter and the session are used, so the sign-in meets the missing service
    // from its first save on.
    none.setAvailable(false);
    SecureStoreTokenStore noTokens(none);
    backend::BackendSession unsaved(config, noTokens);
    std::optional<std::optional<backend::BackendError>> plain;
    unsaved.signInWithPassword(user.email, user.password, &context,
                               [&](const std::optional<backend::BackendError>& e) { plain = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain.has_value(); }));
    EXPECT_FALSE(plain->has_value());
    // The failed save is not reported as a failed sign-in: the session holds its tokens in memory
    // while the store stays empty.
    EXPECT_TRUE(unsaved.isSignedIn());
    EXPECT_TRUE(none.contents().isEmpty());
    // A second session over the same unavailable store stands for the next start. Its restore ends
    // in an error about the store, which sets it apart from a start where nothing was saved.
    backend::BackendSession later(config, noTokens);
    std::optional<std::optional<backend::BackendError>> taken;
    later.restore(&context, [&](const std::optional<backend::BackendError>& e) { taken = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.has_value(); }));
    ASSERT_TRUE(taken->has_value());
    EXPECT_EQ((*taken)->code, QStringLiteral("store_failed"));
}

}  // namespace
}  // namespace orvo::test
