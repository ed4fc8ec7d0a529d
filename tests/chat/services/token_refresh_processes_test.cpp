// Two processes of one user renewing the session at the same moment, over the
// real OS credential store of one keyring session: one refresh request, and
// both end with the same tokens. Run by run_in_secret_session.sh; the test
// starts two copies of itself as the processes.
#include "app/services/backend/secure_store_token_store.h"
#include "app/services/credentials/keychain_secure_store.h"
#include "backend/client/backend_session.h"
#include "backend/client/secure_token_manager.h"
#include "backend/client/token_refresh_service.h"
#include "tests/backend/standin_process.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

using orvo::backend::BackendConfig;
using orvo::backend::BackendSession;
using orvo::backend::SecureTokenManager;
using orvo::backend::TokenRefreshResult;
using orvo::backend::TokenRefreshService;

namespace {

// Handed to the session as its network manager, so each request the session sends passes through
// createRequest and is counted in the process that sent it.
class RefreshCounter : public QNetworkAccessManager {
public:
    int refreshes = 0;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        // Counted before the request leaves, so a refresh that is refused or fails counts too.
        // Other requests pass through unchanged.
        if (request.url().query().contains(QLatin1String("grant_type=refresh_token"))) ++refreshes;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

bool keyringSession() { return qEnvironmentVariable("ORVO_TEST_KEYRING") == QLatin1String("1"); }

// One process: waits for "go" on its input, renews, prints what it got.
TEST(TokenRefreshProcesses, Child) {
    // Both tests live in one binary, so a plain run reaches this one as well. Without the skip it
    // would sit in fgets with no parent to answer.
    if (qEnvironmentVariableIsEmpty("ORVO_REFRESH_CHILD")) GTEST_SKIP() << "started by the two-process test only";
    orvo::KeychainSecureStore keychain;
    orvo::SecureStoreTokenStore tokens(keychain);
    // Declared before the session, which keeps a pointer to it, so it is destroyed after the
    // session.
    RefreshCounter network;
    BackendSession session(BackendConfig{QUrl(qEnvironmentVariable("ORVO_REFRESH_URL")),
                                         qEnvironmentVariable("ORVO_REFRESH_ANON").toUtf8()},
                           tokens, &network);
    // The lock path comes from the parent, so both children contend for the same file.
    TokenRefreshService service(session, tokens, qEnvironmentVariable("ORVO_REFRESH_LOCK"), {});
    std::printf("ready\n");
    // Standard output is a pipe here and so fully buffered. Unflushed, "ready" would stay in the
    // buffer while this process blocks in fgets, and the parent would wait out its 60 seconds.
    std::fflush(stdout);
    char go[8] = {};
    // "go\n" takes four bytes with its terminator. If the parent closes the pipe instead, fgets
    // gives null and the child stops here.
    ASSERT_NE(std::fgets(go, sizeof go, stdin), nullptr);
    std::optional<TokenRefreshResult> result;
    service.refreshTokens(qEnvironmentVariable("ORVO_REFRESH_USER"), QStringLiteral("child"),
                          [&](const TokenRefreshResult& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    std::optional<int> version;
    service.tokens().getCurrentVersion([&](int v) { version = v; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return version.has_value(); }, 30000));
    const QJsonObject out{{QStringLiteral("success"), result->success},
                          {QStringLiteral("error"), result->error},
                          {QStringLiteral("access"), result->accessToken},
                          {QStringLiteral("refreshes"), network.refreshes},
                          {QStringLiteral("version"), *version}};
    // Compact JSON contains no line break, so the result is a single line, and the prefix sets it
    // apart from what gtest prints to the same stream.
    std::printf("RESULT %s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

TEST(TokenRefreshProcesses, TwoProcessesAtOnceMakeOneRequest) {
    if (!keyringSession()) GTEST_SKIP() << "needs the keyring session of run_in_secret_session.sh";
    orvo::test::StandinProcess server;
    QString error;
    if (!server.start({60, 0, 60, false}, &error)) GTEST_SKIP() << error.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto user = server.createUser(QStringLiteral("twice"));

    // Signed in here: the first pair in the keyring, written long enough ago to be renewed.
    orvo::KeychainSecureStore keychain;
    orvo::SecureStoreTokenStore tokens(keychain);
    {
        // The inner scope ends this session and service before the children start. Only the stored
        // pair is left for them to work with.
        BackendSession session(BackendConfig{QUrl(server.url()), server.anonKey()}, tokens);
        TokenRefreshService service(session, tokens, dir.filePath(QStringLiteral("token_refresh.lock")), {});
        session.setRefreshService(&service);
        // The outer optional tells whether the callback has run, the inner one holds the error. A
        // successful sign-in is therefore an engaged optional with an empty one inside.
        std::optional<std::optional<orvo::backend::BackendError>> signedIn;
        session.signInWithPassword(user.email, user.password, nullptr, [&](const auto& e) { signedIn = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.has_value(); }, 30000));
        ASSERT_FALSE(signedIn->has_value());
        bool erased = false;
        // A pair written seconds ago counts as recent and would not be renewed. Without the time
        // of the last write that rule no longer holds it back.
        tokens.erase(QString::fromLatin1(SecureTokenManager::kLastRefreshKey), [&](bool, const QString&) { erased = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return erased; }, 30000));
    }

    // setProcessEnvironment replaces the whole environment, so the copy starts from this process's
    // own. The children need it to reach the same keyring session.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVO_REFRESH_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ORVO_REFRESH_URL"), server.url());
    environment.insert(QStringLiteral("ORVO_REFRESH_ANON"), QString::fromUtf8(server.anonKey()));
    environment.insert(QStringLiteral("ORVO_REFRESH_USER"), user.id);
    environment.insert(QStringLiteral("ORVO_REFRESH_LOCK"), dir.filePath(QStringLiteral("token_refresh.lock")));
    QProcess children[2];
    QByteArray outputs[2];
    for (int i = 0; i < 2; ++i) {
        children[i].setProcessEnvironment(environment);
        children[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The filter keeps a child from running the two-process test itself, which would start
        // further children in turn.
        children[i].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=TokenRefreshProcesses.Child")});
    }
    // Both children report ready before either is told to go, so neither begins to renew while the
    // other is still starting up.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Output may arrive in pieces, so it is collected and searched as a whole.
            outputs[i] += children[i].readAllStandardOutput();
            return outputs[i].contains("ready\n");
        }, 60000));
    }
    for (QProcess& child : children) child.write("go\n");
    QJsonObject results[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(children[i].waitForFinished(90000));
        outputs[i] += children[i].readAllStandardOutput();
        const qsizetype at = outputs[i].indexOf("RESULT ");
        ASSERT_GE(at, 0) << outputs[i].toStdString();
        // 7 is the length of "RESULT ". Cutting at the next line break drops the gtest lines that
        // follow the JSON.
        results[i] = QJsonDocument::fromJson(outputs[i].mid(at + 7).split('\n').first()).object();
        EXPECT_TRUE(results[i].value(QStringLiteral("success")).toBool())
            << results[i].value(QStringLiteral("error")).toString().toStdString();
    }
    // Either child may be the one that renews, so only the sum is fixed: 1 + 0 or 0 + 1.
    EXPECT_EQ(results[0].value(QStringLiteral("refreshes")).toInt() + results[1].value(QStringLiteral("refreshes")).toInt(), 1);
    EXPECT_EQ(results[0].value(QStringLiteral("access")), results[1].value(QStringLiteral("access")));
    // Sign-in stores version 1 and one renewal makes it 2. A second renewal would show up as 3.
    EXPECT_EQ(results[0].value(QStringLiteral("version")).toInt(), 2);
    EXPECT_EQ(results[1].value(QStringLiteral("version")).toInt(), 2);
}

}  // namespace
