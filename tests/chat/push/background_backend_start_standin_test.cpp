// A push worker's backend start on the process's one session: the saved
// session's cold-start guard, alignment with the shared tokens without a
// renewal, a renewal of expiring tokens on the stand-in, and no tokens at all.
#include "chat/push/background_backend_start.h"

#include "backend/client/backend_session.h"
#include "backend/client/token_refresh_service.h"
#include "backend/client/token_store.h"
#include "chat/utils/log_store.h"
#include "chat/utils/session_refresh_log.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/backend/standin_process.h"
#include "tests/chat/support/chat_log_check.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

using backend::BackendSession;


// The session is built on this manager, so a renewal it sends is counted on its way out, whether
// or not a server answers. The request itself is passed on unchanged.
class PushRefreshCounter : public QNetworkAccessManager {
public:
    int refreshes = 0;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        // The grant type is read from the URL's query, so other requests go through uncounted.
        if (request.url().query().contains(QLatin1String("grant_type=refresh_token"))) ++refreshes;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Builds a token whose exp claim lies secondsLeft from now: 180 gives one that runs out in three
// minutes. The third part is a fixed text, not computed from the other two, so the token serves
// code that reads the claims without verifying a signature.
QString pushJwt(qint64 secondsLeft)
{
    // The parts of a JWT are base64url without padding; a trailing = would not belong to the
    // format.
    const auto part = [](const QJsonObject& o) {
        return QString::fromLatin1(QJsonDocument(o).toJson(QJsonDocument::Compact)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part({{"alg", "HS256"}}) + '.' +
           part({{"exp", QDateTime::currentSecsSinceEpoch() + secondsLeft}, {"sub", "u"}}) + QStringLiteral(".c2lnbmF0dXJl");
}

const QString kSaved = QString::fromLatin1(BackendSession::kStoreKey);

class PushBackendStart : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // If it does not start, server becomes null and the reason is kept. The renewal test then
        // skips, and the others run without a server.
        server = new StandinProcess;
        // Access tokens of a minute: expiring for the worker's five-minute rule.
        if (!server->start({60, 10, 60, false}, &startError)) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The log folder is a static setting of the process. It is set before the client is built,
        // so that lines logged from then on land where chatLogsLack looks for them.
        LogStore::setFolder(dir.path());
        makeClient();
    }
    // A new worker: its start, refresh service and session, in that order of going.
    void makeClient()
    {
        // Taken down by hand because assigning a new object to a unique_ptr destroys the old one
        // only afterwards. Replacing session first would leave the old refresh and start with
        // references to an object that is gone.
        start.reset();
        refresh.reset();
        session.reset();
        const QString url = server ? server->url() : QStringLiteral("http://127.0.0.1:9");
        session = std::make_unique<BackendSession>(backend::BackendConfig{QUrl(url), server ? server->anonKey() : "anon"},
                                                   store, &network);
        refresh = std::make_unique<backend::TokenRefreshService>(*session, store, dir.filePath("token_refresh.lock"),
                                                                 chat::SessionRefreshLog::make(*session, nullptr));
        // The two refer to each other: the service takes the session when built, so the session
        // can be told of the service only afterwards.
        session->setRefreshService(refresh.get());
        start = std::make_unique<chat::BackgroundBackendStart>(*session, store, *refresh);
    }
    void TearDown() override
    {
        // Written out while the temporary folder still exists, since it is removed with the
        // fixture after this.
        LogStore::flush();
        LogStore::setFolder({});
    }
    using LogStore = chat::LogStore;

    // Turns the callback into a return value by running the event loop until the answer comes. No
    // answer within 30 s fails the test and counts as false.
    bool init()
    {
        std::optional<bool> answer;
        start->_initSupabaseForBackground(nullptr, [&](bool a) { answer = a; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
        return answer.value_or(false);
    }
    // Writes through the refresh service's own token store, as another process sharing the tokens
    // would leave them. A failed ASSERT here ends this helper, not the calling test.
    void shareTokens(const QString& access, const QString& refreshToken, const QString& userId)
    {
        std::optional<bool> saved;
        refresh->tokens().writeTokens(access, refreshToken, userId, [&](bool ok) { saved = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 5000));
        ASSERT_TRUE(*saved);
    }

    static inline StandinProcess* server = nullptr;
    static inline QString startError;
    QTemporaryDir dir;
    // Outlives makeClient(), so what one worker leaves in it is there for the next, as after a
    // restart.
    DeviceStore store;
    PushRefreshCounter network;
    std::unique_ptr<BackendSession> session;
    std::unique_ptr<backend::TokenRefreshService> refresh;
    std::unique_ptr<chat::BackgroundBackendStart> start;
};

TEST_F(PushBackendStart, TheColdStartGuardRemovesExpiringAndUnreadableSavedSessions)
{
    struct Case {
        const char* name;
        QString saved;
        bool kept;
    };
    // Three and ten minutes lie on either side of the five-minute rule.
    const QString threeMinutes = pushJwt(180);
    const QString tenMinutes = pushJwt(600);
    // expires_at is ten minutes ahead whichever token is passed. The three-minute case is still
    // expected to be removed, so the guard must go by the token's own exp claim.
    const auto savedWith = [](const QString& access) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"access_token", access}, {"refresh_token", "r-token-0001"},
                                                           {"expires_at", QDateTime::currentSecsSinceEpoch() + 600},
                                                           {"user", QJsonObject{{"id", "u"}}}})
                                     .toJson(QJsonDocument::Compact));
    };
    const std::vector<Case> cases = {
        {"expires in 3 minutes", savedWith(threeMinutes), false},
        {"valid for 10 minutes", savedWith(tenMinutes), true},
        {"not JSON", QStringLiteral("{broken"), false},
    };
    for (const Case& c : cases) {
        // The old entries are cleared and a new client is built before the case's entry goes in,
        // so it is the start, not the session's construction, that first meets it.
        store.entries.clear();
        makeClient();
        store.entries.insert(kSaved, c.saved);
        // No shared tokens: only a kept saved session authenticates the worker.
        EXPECT_EQ(init(), c.kept) << c.name;
        EXPECT_EQ(store.entries.contains(kSaved), c.kept) << c.name;
    }
    // The ten-minute token was really used for a session, and its text must not show up in the
    // logs.
    EXPECT_TRUE(chatLogsLack(dir.path(), tenMinutes));
}

TEST_F(PushBackendStart, ValidSharedTokensAreTakenUpWithoutARenewal)
{
    // Ten minutes left is beyond the five-minute limit, so no renewal is due. Nothing is saved
    // under the session's own key, so the tokens read back below must have come from the shared
    // pair.
    const QString access = pushJwt(600);
    const QString refreshToken = QStringLiteral("refresh-token-secret-0001");
    shareTokens(access, refreshToken, QStringLiteral("u1"));
    EXPECT_TRUE(init());
    EXPECT_EQ(QString::fromUtf8(session->accessToken()), access);
    EXPECT_EQ(session->userId(), QStringLiteral("u1"));
    EXPECT_EQ(network.refreshes, 0);
    // A second start finds the session in line.
    EXPECT_TRUE(init());
    EXPECT_EQ(network.refreshes, 0);
    EXPECT_TRUE(chatLogsLack(dir.path(), refreshToken));
    EXPECT_TRUE(chatLogsLack(dir.path(), access));
}

TEST_F(PushBackendStart, NoSharedTokensLeaveThePublicKeyAlone)
{
    // With neither a saved session nor shared tokens the start still answers, with false, and
    // sends no renewal.
    EXPECT_FALSE(init());
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_EQ(network.refreshes, 0);
}

TEST_F(PushBackendStart, ExpiringSharedTokensAreRenewedOnceOnTheStandin)
{
    if (!server) GTEST_SKIP() << startError.toStdString();
    const StandinProcess::User user = server->createUser(QStringLiteral("pushy"));
    shareTokens(QString::fromUtf8(user.accessToken), QString::fromUtf8(user.refreshToken), user.id);
    // Written 40 s ago, so not a pair another process just made.
    refresh->setClock([] { return QDateTime::currentDateTime().addSecs(40); });
    EXPECT_TRUE(init());
    EXPECT_EQ(network.refreshes, 1);
    EXPECT_TRUE(session->isSignedIn());
    // The renewal hands out a new refresh token, and the session must hold that one while the user
    // stays the same.
    EXPECT_NE(session->refreshToken(), user.refreshToken);
    EXPECT_EQ(session->userId(), user.id);
    EXPECT_TRUE(chatLogsLack(dir.path(), QString::fromUtf8(user.refreshToken)));
}

}  // namespace
}  // namespace orvo::test
