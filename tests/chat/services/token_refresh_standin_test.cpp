// The session's cross-process token refresh against the backend stand-in,
// counting the refresh requests that reach it.
#include "backend/client/backend_session.h"
#include "backend/client/secure_token_manager.h"
#include "backend/client/token_refresh_service.h"
#include "backend/client/token_store.h"
#include "chat/utils/log_store.h"
#include "chat/utils/session_refresh_log.h"
#include "tests/backend/standin_process.h"
#include "tests/chat/support/chat_log_check.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using orvo::backend::BackendConfig;
using orvo::backend::BackendError;
using orvo::backend::BackendSession;
using orvo::backend::SecureTokenData;
using orvo::backend::SecureTokenManager;
using orvo::backend::TokenRefreshResult;
using orvo::backend::TokenRefreshService;

namespace {

// The credential store of one user's processes, answering later as the real one does.
class SharedMemoryStore : public orvo::backend::TokenStore {
public:
    // The map changes at once and only the answer waits for the event loop, so a load made before
    // `done` has run already sees the new value.
    void save(const QString& key, const QString& secret, Done done) override {
        entries[key] = secret;
        QTimer::singleShot(0, [done] { done(true, {}); });
    }
    void load(const QString& key, Loaded done) override {
        // The value is taken at the time of the call, so a save made before the answer is
        // delivered does not alter it. A missing key gives nullopt, which differs from a stored
        // empty string.
        const std::optional<QString> value = entries.contains(key) ? std::optional(entries.value(key)) : std::nullopt;
        QTimer::singleShot(0, [done, value] { done(value, {}); });
    }
    void erase(const QString& key, Done done) override {
        // Erasing a key that isn't there also reports success.
        entries.remove(key);
        QTimer::singleShot(0, [done] { done(true, {}); });
    }
    // Public so that tests can inspect and change what is stored without going through callbacks.
    QMap<QString, QString> entries;
};

// Counts the refresh requests the client sends; `beforeRefresh` runs just before one leaves.
class CountingNetwork : public QNetworkAccessManager {
public:
    int refreshes = 0;
    std::function<void()> beforeRefresh;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        if (request.url().query().contains(QLatin1String("grant_type=refresh_token"))) {
            ++refreshes;
            // The hook is cleared before it is called, so it runs for the first refresh only. A
            // retry goes out without it, and the hook may spin the event loop without being
            // entered a second time.
            if (beforeRefresh) std::exchange(beforeRefresh, nullptr)();
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Builds a token whose claims can be read but whose signature is a constant, not computed from the
// other parts. It suits only checks that look at the claims, such as whether "exp" is near.
QString jwtWith(const QJsonObject& claims) {
    const auto part = [](const QJsonObject& object) {
        // JWT parts use the URL-safe alphabet without trailing padding.
        return QString::fromLatin1(QJsonDocument(object).toJson(QJsonDocument::Compact)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part({{QStringLiteral("alg"), QStringLiteral("HS256")}}) + QLatin1Char('.') + part(claims) +
           QStringLiteral(".c2ln");
}

QString storeKey(const char* name) { return QString::fromLatin1(name); }

class TokenRefreshStandin : public ::testing::Test {
protected:
    // One server serves the whole suite. If it can't start, the pointer stays null and the reason
    // is kept, and SetUp then skips each test with that reason.
    static void SetUpTestSuite() {
        server_ = new orvo::test::StandinProcess;
        // Short-lived access tokens; a spent refresh token is refused at once.
        if (!server_->start({60, 0, 60, false}, &startError_)) {
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_) GTEST_SKIP() << startError_.toStdString();
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override {
        // Flushed while the folder is still set, then detached from it, because the temporary
        // folder is removed with the fixture right after this.
        orvo::chat::LogStore::flush();
        orvo::chat::LogStore::setFolder({});
    }

    // A signed-in client (session with its refresh service) over `store`.
    struct Client {
        // The service refers to the session, so it is declared after it and destroyed first.
        // Returning a Client moves only the pointers; both objects keep their addresses and the
        // references between them stay valid.
        std::unique_ptr<BackendSession> session;
        std::unique_ptr<TokenRefreshService> service;
    };
    // `chatLogs`: the steps go to the chat's logs in the test's folder.
    Client signIn(orvo::test::StandinProcess& server, SharedMemoryStore& store, CountingNetwork& network,
                  const orvo::test::StandinProcess::User& user, bool chatLogs = false) {
        Client client;
        client.session = std::make_unique<BackendSession>(BackendConfig{QUrl(server.url()), server.anonKey()}, store, &network);
        // Set before the sign-in below, so that its steps can already be logged to this folder.
        if (chatLogs) orvo::chat::LogStore::setFolder(dir_.path());
        client.service = std::make_unique<TokenRefreshService>(
            *client.session, store, dir_.filePath(QStringLiteral("token_refresh.lock")),
            chatLogs ? orvo::chat::SessionRefreshLog::make(*client.session, nullptr) : orvo::backend::TokenRefreshLog{});
        client.session->setRefreshService(client.service.get());
        // Empty until the callback runs; afterwards it holds either an error or an empty inner
        // optional for success.
        std::optional<std::optional<BackendError>> signedIn;
        client.session->signInWithPassword(user.email, user.password, nullptr, [&](const auto& error) { signedIn = error; });
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and can't
        // be used in a function that returns one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return signedIn.has_value(); }, 15000));
        // If the wait timed out, value_or supplies an error, so a missing answer fails here just
        // as a refused sign-in does.
        EXPECT_FALSE(signedIn.value_or(BackendError{}).has_value());
        return client;
    }

    // Asks the service directly and spins the event loop until it answers. The lambda refers to a
    // local, which is why the wait belongs in here. After a timeout the caller gets a default
    // result along with the recorded failure.
    static TokenRefreshResult refresh(TokenRefreshService& service, const QString& userId) {
        std::optional<TokenRefreshResult> result;
        service.refreshTokens(userId, QStringLiteral("test"), [&](const TokenRefreshResult& r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        return result.value_or(TokenRefreshResult{});
    }

    // Goes through the session instead of the service, for tests that also check which tokens the
    // session itself holds afterwards. A timeout is returned as an error, never as success.
    static std::optional<BackendError> refreshSession(BackendSession& session) {
        std::optional<std::optional<BackendError>> done;
        session.refresh(nullptr, [&](const auto& error) { done = error; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 30000));
        return done.value_or(BackendError{});
    }

    inline static orvo::test::StandinProcess* server_ = nullptr;
    inline static QString startError_;
    QTemporaryDir dir_;
};

TEST_F(TokenRefreshStandin, SignInStoresTheFirstPairAndSignOutForgetsIt) {
    SharedMemoryStore store;
    CountingNetwork network;
    const auto user = server_->createUser(QStringLiteral("first"));
    Client client = signIn(*server_, store, network, user);
    EXPECT_EQ(store.entries.value(storeKey(SecureTokenManager::kVersionKey)), QStringLiteral("1"));
    // The stored token and the one the session uses must be the same, as other processes see only
    // the stored one.
    EXPECT_EQ(store.entries.value(storeKey(SecureTokenManager::kAccessKey)).toUtf8(), client.session->accessToken());
    EXPECT_EQ(store.entries.value(storeKey(SecureTokenManager::kUserKey)), user.id);

    std::optional<std::optional<BackendError>> out;
    client.session->signOut(nullptr, [&](const auto& error) { out = error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 15000));
    EXPECT_FALSE(store.entries.contains(storeKey(SecureTokenManager::kRefreshKey)));
    // With nothing stored there is no refresh token to send, so the service has to fail before any
    // request leaves. The count below stays at 0 because the sign-in used a password and is not
    // counted.
    const TokenRefreshResult none = refresh(*client.service, user.id);
    EXPECT_FALSE(none.success);
    EXPECT_EQ(none.error, QStringLiteral("No tokens found in secure storage"));
    EXPECT_EQ(network.refreshes, 0);
}

// When a renewal is due: the last write's age (negative: ahead of the clock)
// and the access token's expiry, both against one fixed "now".
TEST_F(TokenRefreshStandin, RenewsOnlyWhenNotRecentAndExpiringWithinTwoMinutes) {
    struct Case {
        const char* name;
        // Subtracted from "now" when stored: 29 becomes a time 29 seconds back, -20 one that lies
        // 20 seconds ahead.
        qint64 writtenSecondsAgo;
        std::optional<qint64> expiresInSeconds;  // none: a token without "exp"
        bool renews;
        // When set, it is stored as it stands and expiresInSeconds is ignored.
        const char* raw = nullptr;  // a stored access token that is no JWT at all
    };
    // Each limit is tested from both sides. At an age of 29 s the pair is recent and kept even
    // though it expires in 60 s; at 30 s it is renewed. With 120 s left it is kept, with 119 s it
    // is renewed. An expiry that can't be read counts as due. A write time slightly ahead of the
    // clock still counts as recent, but one an hour ahead does not, or a clock set back would
    // block renewals for that hour.
    const Case cases[] = {
        {"written 29 s ago", 29, 60, false},
        {"written 30 s ago, expiring in 1 min", 30, 60, true},
        {"expires in exactly 2 min", 3600, 120, false},
        {"expires in 1 min 59 s", 3600, 119, true},
        {"no exp claim", 3600, std::nullopt, true},
        {"not three parts", 3600, std::nullopt, true, "abc.def"},
        {"payload not base64url", 3600, std::nullopt, true, "abc.#%!.def"},
        {"written 20 s ahead (another process's clock)", -20, 60, false},
        {"written an hour ahead (clock set back)", -3600, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store, network and sign-in per case, so that versions start at 1 and the request
        // count at 0 each time.
        SharedMemoryStore store;
        CountingNetwork network;
        const auto user = server_->createUser(QStringLiteral("rules"));
        Client client = signIn(*server_, store, network, user);
        // Cut to whole seconds because "exp" is in whole seconds. A leftover fraction would put
        // the 120 s case just under the limit.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        // The frozen clock keeps the time the test itself takes from pushing a case across its
        // limit.
        client.service->setClock([now] { return now; });
        const QString access = c.raw ? QString::fromLatin1(c.raw)
                               : c.expiresInSeconds
                                   ? jwtWith({{QStringLiteral("sub"), user.id},
                                              {QStringLiteral("exp"), now.toSecsSinceEpoch() + *c.expiresInSeconds}})
                                   : jwtWith({{QStringLiteral("sub"), user.id}});
        // Only the access token and the write time are replaced. The refresh token stays the one
        // the server issued, so a renewal that is due can succeed.
        store.entries[storeKey(SecureTokenManager::kAccessKey)] = access;
        store.entries[storeKey(SecureTokenManager::kLastRefreshKey)] =
            now.addSecs(-c.writtenSecondsAgo).toString(Qt::ISODateWithMs);
        const QString oldRefresh = store.entries.value(storeKey(SecureTokenManager::kRefreshKey));

        const TokenRefreshResult result = refresh(*client.service, user.id);
        EXPECT_TRUE(result.success) << result.error.toStdString();
        EXPECT_EQ(network.refreshes, c.renews ? 1 : 0);
        // Leaving the tokens alone is a success as well; this flag is what tells it from a real
        // renewal.
        EXPECT_EQ(result.alreadyRefreshed, !c.renews);
        EXPECT_EQ(store.entries.value(storeKey(SecureTokenManager::kVersionKey)), c.renews ? QStringLiteral("2") : QStringLiteral("1"));
        // Whether renewed or kept, the caller must be given exactly the pair that is stored.
        EXPECT_EQ(result.refreshToken, store.entries.value(storeKey(SecureTokenManager::kRefreshKey)));
        EXPECT_EQ(result.accessToken, store.entries.value(storeKey(SecureTokenManager::kAccessKey)));
        // The refresh token changes exactly when a renewal took place.
        EXPECT_EQ(result.refreshToken != oldRefresh, c.renews);
    }
}

TEST_F(TokenRefreshStandin, AnswerWithoutRefreshTokenKeepsTheOldOneUnderTheNextVersion) {
    // A server of its own, started with a different last option from the suite's, so that its
    // refresh answers carry no refresh token.
    orvo::test::StandinProcess bare;
    QString error;
    ASSERT_TRUE(bare.start({60, 0, 60, true}, &error)) << error.toStdString();
    SharedMemoryStore store;
    CountingNetwork network;
    const auto user = bare.createUser(QStringLiteral("bare"));
    Client client = signIn(bare, store, network, user);
    // Sign-in has just stored the pair, which would count as recent. Removing the time leaves the
    // short expiry to decide, and the renewal goes ahead.
    store.entries.remove(storeKey(SecureTokenManager::kLastRefreshKey));
    const QString oldRefresh = store.entries.value(storeKey(SecureTokenManager::kRefreshKey));

    EXPECT_FALSE(refreshSession(*client.session).has_value());
    EXPECT_EQ(network.refreshes, 1);
    EXPECT_EQ(store.entries.value(storeKey(SecureTokenManager::kRefreshKey)), oldRefresh);
    // The version goes up although the refresh token is unchanged, since the access token is new
    // and other processes compare versions.
    EXPECT_EQ(store.entries.value(storeKey(SecureTokenManager::kVersionKey)), QStringLiteral("2"));
    EXPECT_EQ(client.session->refreshToken(), oldRefresh.toUtf8());
}

// Another process spends the stored refresh token just before this one sends
// it and stores its pair as the next version before the refusal comes back:
// this one takes that pair and never sends its spent token again.
TEST_F(TokenRefreshStandin, AlreadyUsedTakesTheOtherProcesssTokens) {
    SharedMemoryStore store;
    CountingNetwork network;
    const auto user = server_->createUser(QStringLiteral("race"));
    Client client = signIn(*server_, store, network, user, true);
    store.entries.remove(storeKey(SecureTokenManager::kLastRefreshKey));
    const QString spent = store.entries.value(storeKey(SecureTokenManager::kRefreshKey));
    // A second manager over the same store plays the other process.
    SecureTokenManager other(store, {});
    // Declared outside the hook, which fills it in, so that the checks below can compare against
    // it.
    QJsonObject otherPair;
    network.beforeRefresh = [&] {
        // Sent by the server helper and not through `network`, so this request does not add to the
        // count.
        const auto answer = server_->sendJson("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                              QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), spent}}));
        otherPair = answer.json().object();
        bool written = false;
        other.writeTokens(otherPair.value(QStringLiteral("access_token")).toString(),
                          otherPair.value(QStringLiteral("refresh_token")).toString(), user.id,
                          [&](bool) { written = true; });
        // Stored before this process's request even leaves.
        EXPECT_TRUE(QTest::qWaitFor([&] { return written; }, 5000));
    };

    EXPECT_FALSE(refreshSession(*client.session).has_value());
    // Shows that the hook ran and got an answer. The comparisons below would mean little against
    // an empty pair.
    ASSERT_FALSE(otherPair.isEmpty());
    // The one request is this process's own, refused by the server. Finding version 2 in the store
    // replaces a retry.
    EXPECT_EQ(network.refreshes, 1);
    EXPECT_EQ(client.session->refreshToken(), otherPair.value(QStringLiteral("refresh_token")).toString().toUtf8());
    EXPECT_EQ(client.session->accessToken(), otherPair.value(QStringLiteral("access_token")).toString().toUtf8());
    // The other manager raised 1 to 2. Taking over its pair must not write again, which would make
    // it 3.
    EXPECT_EQ(store.entries.value(storeKey(SecureTokenManager::kVersionKey)), QStringLiteral("2"));
    // Every step was logged, no token whole.
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("auth_debug.log"))));
    for (const QString& token : {spent, otherPair.value(QStringLiteral("refresh_token")).toString(),
                                 otherPair.value(QStringLiteral("access_token")).toString()})
        EXPECT_TRUE(orvo::test::chatLogsLack(dir_.path(), token));
}

// Nobody stores a newer pair: one more try with the stored token, then a
// failure that leaves the user signed in.
TEST_F(TokenRefreshStandin, AlreadyUsedWithoutNewerTokensFailsWithoutSigningOut) {
    SharedMemoryStore store;
    CountingNetwork network;
    const auto user = server_->createUser(QStringLiteral("lost"));
    Client client = signIn(*server_, store, network, user, true);
    store.entries.remove(storeKey(SecureTokenManager::kLastRefreshKey));
    const QString spent = store.entries.value(storeKey(SecureTokenManager::kRefreshKey));
    // Spends the token as in the test above but drops the answer, so the store still holds the
    // spent token under version 1.
    network.beforeRefresh = [&] {
        server_->sendJson("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                          QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), spent}}));
    };
    bool signedOut = false;
    // Connected after the sign-in and before the refresh, so that a sign-out caused by the failed
    // refresh would be seen.
    QObject::connect(client.session.get(), &BackendSession::signedOut, [&] { signedOut = true; });

    const std::optional<BackendError> error = refreshSession(*client.session);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, QStringLiteral("Refresh token already used and retry failed"));
    // The first attempt and one retry. The hook is gone by the second, which sends the same spent
    // token again.
    EXPECT_EQ(network.refreshes, 2);
    EXPECT_FALSE(signedOut);
    EXPECT_TRUE(client.session->isSignedIn());
    // A failed renewal writes nothing, so the version stays where sign-in left it.
    EXPECT_EQ(store.entries.value(storeKey(SecureTokenManager::kVersionKey)), QStringLiteral("1"));
    EXPECT_TRUE(orvo::test::chatLogsLack(dir_.path(), spent));
    EXPECT_TRUE(orvo::test::chatLogsLack(dir_.path(), QString::fromUtf8(client.session->accessToken())));
}

// A saved session taken up later prefers the pair another process stored
// since: its own saved refresh token was spent meanwhile.
TEST_F(TokenRefreshStandin, RestoreTakesThePairAnotherProcessStoredSince) {
    // Hour-long access tokens: taking up a session renews nothing by itself.
    orvo::test::StandinProcess server;
    QString error;
    ASSERT_TRUE(server.start({}, &error)) << error.toStdString();
    SharedMemoryStore store;
    CountingNetwork network;
    const auto user = server.createUser(QStringLiteral("restore"));
    {
        // The scope ends this client before the second one is built; the store and the network
        // outlive it.
        Client first = signIn(server, store, network, user);
        store.entries.remove(storeKey(SecureTokenManager::kLastRefreshKey));
        // The server's tokens last an hour, so the real one would not be due. One that can't be
        // parsed is, once the write time is gone too.
        store.entries[storeKey(SecureTokenManager::kAccessKey)] = QStringLiteral("not.a-jwt");  // due for renewal
        // Renewed through the service and not the session, so that the new pair reaches the token
        // entries while the session's own saved copy keeps the old refresh token.
        const TokenRefreshResult renewed = refresh(*first.service, user.id);
        ASSERT_TRUE(renewed.success) << renewed.error.toStdString();
    }
    const QString live = store.entries.value(storeKey(SecureTokenManager::kRefreshKey));
    // The test depends on this: if the saved session already held the live token, restoring it
    // would prove nothing about which copy is preferred.
    ASSERT_FALSE(store.entries.value(QString::fromLatin1(BackendSession::kStoreKey)).contains(live));

    // The network is shared with the first client, whose renewal is already counted. Only an
    // increase from here on would come from the restore.
    const int refreshes = network.refreshes;
    BackendSession later(BackendConfig{QUrl(server.url()), server.anonKey()}, store, &network);
    TokenRefreshService service(later, store, dir_.filePath(QStringLiteral("token_refresh.lock")), {});
    // Attached before restore, which has to find the newer pair in the store.
    later.setRefreshService(&service);
    std::optional<std::optional<BackendError>> restored;
    later.restore(nullptr, [&](const auto& error) { restored = error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.has_value(); }, 15000));
    EXPECT_FALSE(restored->has_value());
    EXPECT_EQ(later.refreshToken(), live.toUtf8());
    EXPECT_EQ(later.userId(), user.id);
    // Taking the stored pair costs no request; the old refresh token is never sent.
    EXPECT_EQ(network.refreshes, refreshes);
}

}  // namespace
