// The avatar cache against a small HTTP server of its own on loopback: file
// names, one download per user, replacement only by a real picture, the
// address rules, the size cap and the time-out.
#include "chat/avatars/avatar_cache_service.h"

#include "tests/chat/avatars/avatar_http_server.h"
#include "tests/support/temp_preferences.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSettings>
#include <QTcpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <type_traits>

namespace orvo::chat {
namespace {

// Waits by running the Qt event loop. The test's HTTP server lives on this same thread, so
// blocking on the future would keep the server from ever answering. A future that is not finished
// within 20 seconds fails the test and yields a default value.
template <typename T>
T waitFor(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
    // A cancelled future is finished but may hold no result, so the count is checked before
    // `result()`. For a void future nothing is returned.
    if constexpr (!std::is_void_v<T>) return future.isFinished() && future.resultCount() > 0 ? future.result() : T{};
}

// Joins a loopback server with fixed routes to a cache that has short limits and its own
// directory, so tests can compare three things: the requests the server counted, the bytes on disk
// and the URL the cache recorded.
class AvatarCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The encoded bytes are kept as well as served, so a test can tell by comparison which
        // picture the cached file holds.
        red = test::picture(Qt::red);
        blue = test::picture(Qt::blue);
        http.routes.insert(QStringLiteral("/red.png"), test::answer(200, red));
        http.routes.insert(QStringLiteral("/blue.png"), test::answer(200, blue));
        http.routes.insert(QStringLiteral("/page"), test::answer(200, "<html><body>not a picture</body></html>", "text/html"));
        // 50 MB, announced and not: both stop at the cap.
        http.routes.insert(QStringLiteral("/huge"), test::answer(200, QByteArray(50 * 1024 * 1024, 'x')));
        http.routes.insert(QStringLiteral("/huge-unsized"), test::answer(200, QByteArray(50 * 1024 * 1024, 'x'), "image/png", false));
        // Short enough that the test of a silent server ends quickly. The pause between batches is
        // dropped for the same reason.
        limits.timeoutMs = 500;
        limits.batchPauseMs = 0;
        // The fixture plays the deployment's own storage, which may sit on loopback.
        cache = std::make_unique<AvatarCacheService>(dir.filePath(QStringLiteral("avatar_cache")), limits, http.url("/"));
    }
    // Gives an empty array when the file is missing, which equals neither picture, so a lost file
    // fails a comparison instead of passing unseen.
    [[nodiscard]] QByteArray fileOf(const QString& user) const
    {
        QFile file(dir.filePath(QStringLiteral("avatar_cache/") + AvatarCacheService::fileNameFor(user)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared first and so destroyed last, while `cache` goes first: the service is gone before
    // the server, the directory and the preferences that it works with.
    test::TempPreferences preferences;
    QTemporaryDir dir;
    test::AvatarServer http;
    AvatarLimits limits;
    QByteArray red, blue;
    std::unique_ptr<AvatarCacheService> cache;
};

// Every other character becomes one underscore, so an id cannot name another directory: "../x-Y9"
// turns into three underscores after the prefix "avatar_", four in a row. "é" is two bytes in
// UTF-8 but one character here, so "é/" gives two.
TEST_F(AvatarCacheTest, FileNamesKeepOnlyLettersDigitsAndHyphens)
{
    EXPECT_EQ(AvatarCacheService::fileNameFor(QStringLiteral("a.b:c")), QStringLiteral("avatar_a_b_c.jpg"));
    EXPECT_EQ(AvatarCacheService::fileNameFor(QStringLiteral("../x-Y9")), QStringLiteral("avatar____x-Y9.jpg"));
    EXPECT_EQ(AvatarCacheService::fileNameFor(QString::fromUtf8("é/")), QStringLiteral("avatar___.jpg"));
}

TEST_F(AvatarCacheTest, ConcurrentRequestsShareOneDownloadAndAChangedUrlReplacesTheFile)
{
    const QString user = QStringLiteral("u1");
    auto first = cache->cacheAvatar(http.url("/red.png"), user);
    // Asked before the event loop has run again, so the first download cannot have ended. This
    // request joins it, and the server counts one GET for both.
    auto second = cache->cacheAvatar(http.url("/red.png"), user);
    const std::optional<QString> path = waitFor(first);
    ASSERT_TRUE(path);
    EXPECT_EQ(waitFor(second), path);
    EXPECT_EQ(http.gets.value(QStringLiteral("/red.png")), 1);
    EXPECT_EQ(fileOf(user), red);
    // The recorded URL decides: the same address needs no update, another address for the same
    // user does.
    EXPECT_FALSE(cache->needsUpdate(user, http.url("/red.png")));
    // Cached: no second download.
    EXPECT_EQ(waitFor(cache->cacheAvatar(http.url("/red.png"), user)), path);
    EXPECT_EQ(http.gets.value(QStringLiteral("/red.png")), 1);

    EXPECT_TRUE(cache->needsUpdate(user, http.url("/blue.png")));
    // One batch covers both situations: `user` already has a red picture that must be replaced,
    // and "u2" has none yet.
    waitFor(cache->batchCacheAvatars({{user, http.url("/blue.png")}, {QStringLiteral("u2"), http.url("/red.png")}}));
    EXPECT_EQ(fileOf(user), blue);
    EXPECT_EQ(cache->recordedUrl(user), http.url("/blue.png"));
    EXPECT_EQ(fileOf(QStringLiteral("u2")), red);
    // The metadata is read from the settings directly, not through the service, to pin the stored
    // form: one JSON text under a single key, mapping each user to an object with "avatar_url".
    const QJsonObject metadata = QJsonDocument::fromJson(
        QSettings().value(QLatin1String(AvatarCacheService::kMetadataKey)).toString().toUtf8()).object();
    EXPECT_EQ(metadata.value(user).toObject().value(QStringLiteral("avatar_url")).toString(), http.url("/blue.png"));

    cache->removeCachedAvatar(user);
    // Removing drops both the picture and its record. A record left behind would make the missing
    // picture look up to date.
    EXPECT_FALSE(cache->getCachedAvatarPath(user));
    EXPECT_FALSE(cache->recordedUrl(user));
}

// A good picture is stored first, then each kind of failure is tried over it. File and recorded
// URL must both stay as they were, so a new picture may replace the old one only after it has been
// fetched and accepted.
TEST_F(AvatarCacheTest, AFailedFetchKeepsTheOldPictureAndRecordsNothing)
{
    const QString user = QStringLiteral("u3");
    ASSERT_TRUE(waitFor(cache->cacheAvatar(http.url("/red.png"), user)));
    struct Case {
        const char* what;
        QString url;
    };
    const QList<Case> cases{
        {"404", http.url("/missing")},
        {"an HTML page", http.url("/page")},
        {"50 MB announced", http.url("/huge")},
        {"50 MB unannounced", http.url("/huge-unsized")},
        {"a local file", QStringLiteral("file:///etc/passwd")},
        {"another scheme", QStringLiteral("ftp://127.0.0.1/red.png")},
        {"no address", QStringLiteral("not a url")},
    };
    for (const Case& c : cases) {
        // Forced, so that each address is really tried again although the user already has a
        // picture.
        EXPECT_FALSE(waitFor(cache->cacheAvatar(c.url, user, true))) << c.what;
        EXPECT_EQ(fileOf(user), red) << c.what;
        EXPECT_EQ(cache->recordedUrl(user), http.url("/red.png")) << c.what;
    }
    // Nothing is fetched from a refused address; a 404 is asked again next time.
    EXPECT_FALSE(waitFor(cache->cacheAvatar(http.url("/missing"), QStringLiteral("u4"))));
    // One GET came from the forced request for "u3" in the list, the other from "u4": a failure
    // remembered for one user does not answer for another.
    EXPECT_EQ(http.gets.value(QStringLiteral("/missing")), 2);
    EXPECT_FALSE(cache->getCachedAvatarPath(QStringLiteral("u4")));
    EXPECT_FALSE(cache->recordedUrl(QStringLiteral("u4")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("avatar_cache/passwd"))));
}

// A picture that failed is not fetched again each time a list redraws the
// user (a search asks on every key): only a forced request or a new URL asks.
TEST_F(AvatarCacheTest, AFailedPictureIsAskedAgainOnlyWhenForcedOrChanged)
{
    const QString user = QStringLiteral("u5");
    // Only the first of the five requests reaches the server. The other four get their empty
    // result from the remembered failure.
    for (int key = 0; key < 5; ++key) EXPECT_FALSE(waitFor(cache->cacheAvatar(http.url("/missing"), user))) << key;
    EXPECT_EQ(http.gets.value(QStringLiteral("/missing")), 1) << "one download for five redraws";
    EXPECT_FALSE(waitFor(cache->cacheAvatar(http.url("/missing"), user, true)));
    EXPECT_EQ(http.gets.value(QStringLiteral("/missing")), 2) << "a forced request asks again";
    EXPECT_FALSE(waitFor(cache->cacheAvatar(http.url("/missing"), QStringLiteral("u6"))));
    EXPECT_EQ(http.gets.value(QStringLiteral("/missing")), 3) << "another user asks for its own";
    // Not forced: the failure is remembered together with its URL, so a different address is
    // fetched at once.
    EXPECT_TRUE(waitFor(cache->cacheAvatar(http.url("/red.png"), user))) << "a new URL is fetched";
    EXPECT_EQ(fileOf(user), red);
}

// Both callers wait on one download, so its time-out has to finish both futures, with an empty
// result, and clear the pending entry. Otherwise the user's later requests would join a download
// that is already over.
TEST_F(AvatarCacheTest, AServerThatNeverAnswersReleasesEveryWaiterAtTheTimeOut)
{
    const QString user = QStringLiteral("u5");
    auto first = cache->cacheAvatar(http.url("/silent"), user);
    auto second = cache->cacheAvatar(http.url("/silent"), user);
    // The limit is 500 ms, so 5 seconds leave ample room on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isFinished() && second.isFinished(); }, 5000));
    EXPECT_FALSE(first.result());
    EXPECT_FALSE(second.result());
    EXPECT_EQ(http.gets.value(QStringLiteral("/silent")), 1);
    // The user is free again.
    EXPECT_TRUE(waitFor(cache->cacheAvatar(http.url("/red.png"), user)));
}

// The zero length and the closed connection tell the client that no body follows, so it can act on
// the new address at once.
QByteArray redirectTo(const QString& location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location.toUtf8() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A profile's URL is any text a user chose: outside the deployment's own
// storage only public addresses are fetched, at the first connection and at
// every redirect.
TEST(AvatarAddressTest, LocalPrivateLinkLocalAndMetadataAddressesAreNeverFetched)
{
    test::TempPreferences preferences;
    QTemporaryDir dir;
    test::AvatarServer local;     // what a hostile URL aims at
    test::AvatarServer storage;   // the deployment's own storage
    test::AvatarServer publicish; // admitted by the test's policy, as a public server would be
    local.routes.insert(QStringLiteral("/red.png"), test::answer(200, test::picture(Qt::red)));
    storage.routes.insert(QStringLiteral("/storage/v1/object/public/avatars/hop.png"), redirectTo(local.url("/red.png")));
    storage.routes.insert(QStringLiteral("/storage/v1/object/public/avatars/ok.png"), test::answer(200, test::picture(Qt::blue)));
    storage.routes.insert(QStringLiteral("/elsewhere.png"), test::answer(200, test::picture(Qt::blue)));
    // The first address passes the policy and only the second does not, so these routes test the
    // check made at a redirect, once with a numeric host and once with a name that must be
    // resolved first.
    publicish.routes.insert(QStringLiteral("/hop.png"), redirectTo(local.url("/red.png")));
    publicish.routes.insert(QStringLiteral("/hop-localhost.png"),
                            redirectTo(QStringLiteral("http://localhost:%1/red.png").arg(local.server.serverPort())));
    AvatarLimits limits;
    limits.timeoutMs = 2000;
    const quint16 publicPort = publicish.server.serverPort();
    // All the test's servers sit on loopback, so the port tells them apart: `publicPort` is
    // admitted there, while `local` on its own port falls under the normal rule and is refused.
    limits.policy = AddressPolicy::admitting([publicPort](const QHostAddress& address, quint16 port) {
        return port == publicPort || AddressPolicy::isPublic(address);
    });
    // The storage is given with its path and not only its host, so "/elsewhere.png" on the same
    // server lies outside it.
    AvatarCacheService cache(dir.filePath(QStringLiteral("avatar_cache")), limits,
                             storage.url("/storage/v1/object/public/"));
    const quint16 localPort = local.server.serverPort();
    // The last entry begins with the text of the storage's prefix, but its four ".." cancel
    // "storage", "v1", "object" and "public" and leave "/elsewhere.png". The check must therefore
    // look at the resolved path.
    const struct {
        const char* what;
        QString url;
    } refused[] = {
        {"loopback", local.url("/red.png")},
        {"localhost", QStringLiteral("http://localhost:%1/red.png").arg(localPort)},
        {"IPv6 loopback", QStringLiteral("http://[::1]:%1/red.png").arg(localPort)},
        {"IPv4-mapped loopback", QStringLiteral("http://[::ffff:127.0.0.1]:%1/red.png").arg(localPort)},
        {"private 10/8", QStringLiteral("http://10.20.30.40:%1/red.png").arg(localPort)},
        {"private 192.168/16", QStringLiteral("http://192.168.1.1/red.png")},
        {"link-local", QStringLiteral("http://169.254.10.10/red.png")},
        {"cloud metadata", QStringLiteral("http://169.254.169.254/latest/meta-data/")},
        {"IPv6 link-local", QStringLiteral("http://[fe80::1]/red.png")},
        {"public server redirecting to loopback", publicish.url("/hop.png")},
        {"public server redirecting to localhost", publicish.url("/hop-localhost.png")},
        {"own storage redirecting to loopback", storage.url("/storage/v1/object/public/avatars/hop.png")},
        {"own storage's host outside its public objects", storage.url("/elsewhere.png")},
        {"dot segments climbing out of the public objects",
         storage.url("/storage/v1/object/public/../../../../elsewhere.png")},
    };
    for (const auto& c : refused) {
        // Every address is tried for the same user and forced, so an earlier refusal cannot answer
        // for the next one.
        EXPECT_FALSE(waitFor(cache.cacheAvatar(c.url, QStringLiteral("u-hostile"), true))) << c.what;
        EXPECT_FALSE(cache.getCachedAvatarPath(QStringLiteral("u-hostile"))) << c.what;
    }
    // An empty result alone could also come from a failed download. That the server saw no request
    // shows the address was refused before anything was sent; on failure the paths asked for are
    // printed.
    EXPECT_TRUE(local.gets.isEmpty()) << local.gets.keys().join(u' ').toStdString();
    EXPECT_EQ(storage.gets.value(QStringLiteral("/elsewhere.png")), 0);
    // The first hop was really made, so the refusal came at the redirect and not at the public
    // address.
    EXPECT_EQ(publicish.gets.value(QStringLiteral("/hop.png")), 1);

    // The deployment's own storage is fetched from its own host.
    EXPECT_TRUE(waitFor(cache.cacheAvatar(storage.url("/storage/v1/object/public/avatars/ok.png"), QStringLiteral("u-own"))));
}

}  // namespace
}  // namespace orvo::chat
