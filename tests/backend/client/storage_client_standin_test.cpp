// Storage against the stand-in: uploads in and out of the user's own folder,
// a resend refused without upsert and taken with it, awkward object names,
// signed-in and public downloads, listing and removal, and errors read by the
// status inside the service's body.
#include "backend/client/backend_session.h"
#include "backend/client/storage_client.h"
#include "backend/client/token_store.h"
#include "tests/backend/standin_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::backend {
namespace {

// Reports success but keeps nothing, so the session exists only in memory and a load finds nothing
// saved. Like a real store it must still call `done`, which it does before returning.
class UnsavedTokenStore : public TokenStore {
public:
    void save(const QString&, const QString&, Done done) override { done(true, {}); }
    void load(const QString&, Loaded done) override { done(std::nullopt, {}); }
    void erase(const QString&, Done done) override { done(true, {}); }
};

// Each test gets its own server, two users and a session signed in as the first of them. The
// second user exists only to own a folder that the first may not write to.
class StorageClientStandinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        if (!server.start({}, &error)) GTEST_SKIP() << error.toStdString();
        user = server.createUser(QStringLiteral("files"));
        other = server.createUser(QStringLiteral("else"));
        session = std::make_unique<BackendSession>(BackendConfig{QUrl(server.url()), server.anonKey()}, tokens);
        std::optional<std::optional<BackendError>> outcome;
        session->signInWithPassword(user.email, user.password, &context,
                                    [&](const std::optional<BackendError>& e) { outcome = e; });
        // A failed assertion in `SetUp` keeps the test body from running, so `storage` is not used
        // before it has been created below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }));
        ASSERT_FALSE(outcome->has_value());
        storage = std::make_unique<StorageClient>(*session);
    }

    // Runs one storage call to its end. `start` receives the completion callback and must pass it
    // to the call it makes; the event loop then runs until the response is stored. The callback is
    // a lambda with a type of its own, which is why callers take it as `auto`.
    template <typename Start>
    StorageResponse wait(Start start)
    {
        std::optional<StorageResponse> response;
        start([&](const StorageResponse& r) { response = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 30000));
        return response.value_or(StorageResponse{});
    }
    StorageResponse upload(const QString& path, const QByteArray& bytes, bool upsert)
    {
        // Only `upsert` varies between the cases; the content type is fixed because the tests
        // compare bytes and not types.
        StorageClient::FileOptions options;
        options.upsert = upsert;
        options.contentType = "application/octet-stream";
        return wait([&](auto done) { storage->upload(QStringLiteral("media_files"), path, bytes, options, &context, done); });
    }
    StorageResponse download(const QString& path)
    {
        return wait([&](auto done) { storage->download(QStringLiteral("media_files"), path, &context, done); });
    }

    test::StandinProcess server;
    test::StandinProcess::User user, other;
    UnsavedTokenStore tokens;
    QObject context;
    std::unique_ptr<BackendSession> session;
    std::unique_ptr<StorageClient> storage;
};

TEST_F(StorageClientStandinTest, UploadsDownloadsListsAndRemoves)
{
    // Object paths leave out the bucket name. The folder below `images/` carries the user's id,
    // which decides whether an upload is allowed.
    const QString own = QStringLiteral("images/") + user.id + QLatin1Char('/');
    struct Case {
        const char* name;
        QString path;
        QByteArray bytes;
        bool upsert;
        int status;  // 0: accepted
    };
    // The order matters, because the cases build on each other: "first" creates `m1.enc`, "again"
    // is refused with 409 because the object exists, and "second" replaces it through upsert.
    // Moving the second case to the top would make it succeed.
    const QList<Case> cases = {
        {"own folder", own + QStringLiteral("m1.enc"), "first", false, 0},
        {"resend without upsert", own + QStringLiteral("m1.enc"), "again", false, 409},
        {"resend with upsert", own + QStringLiteral("m1.enc"), "second", true, 0},
        {"blanks, parentheses and accents", own + QStringLiteral("1700000000000_a b (2) é.enc"), "odd", false, 0},
        {"someone else's folder", QStringLiteral("images/") + other.id + QStringLiteral("/x.enc"), "no", false, 403},
        {"parent step in the path", own + QStringLiteral("../x.enc"), "no", false, 400},
    };
    for (const Case& c : cases) {
        const StorageResponse response = upload(c.path, c.bytes, c.upsert);
        // Success is mapped to 0, so a single comparison covers both accepted and refused uploads.
        EXPECT_EQ(response.ok() ? 0 : response.error->status, c.status)
            << c.name << " " << (response.error ? response.error->message.toStdString() : std::string());
        if (c.status == 0) {
            // The key in the answer is the bucket followed by the path as it was given, with
            // blanks and accents unencoded.
            EXPECT_EQ(response.data.toObject().value(QStringLiteral("Key")).toString(),
                      QStringLiteral("media_files/") + c.path) << c.name;
        }
    }

    const StorageResponse latest = download(own + QStringLiteral("m1.enc"));
    ASSERT_TRUE(latest.ok());
    // Shows that the upsert really replaced the stored bytes and did not merely report success.
    EXPECT_EQ(latest.bytes, QByteArray("second"));
    const QString odd = own + QStringLiteral("1700000000000_a b (2) é.enc");
    const StorageResponse anonymous =
        wait([&](auto done) { storage->downloadPublic(QStringLiteral("media_files"), odd, &context, done); });
    ASSERT_TRUE(anonymous.ok()) << anonymous.error->message.toStdString();
    EXPECT_EQ(anonymous.bytes, QByteArray("odd"));
    // The public address is one anybody can fetch.
    QNetworkAccessManager plain;
    // Uses a fresh manager without session or token, so the address alone must be enough. It must
    // also encode the blanks, parentheses and accent of the odd name correctly.
    QNetworkReply* reply = plain.get(QNetworkRequest(storage->publicUrl(QStringLiteral("media_files"), odd)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000));
    EXPECT_EQ(reply->readAll(), QByteArray("odd"));
    reply->deleteLater();

    const StorageResponse listed = wait([&](auto done) {
        storage->list(QStringLiteral("media_files"), QStringLiteral("images/") + user.id, {}, &context, done);
    });
    ASSERT_TRUE(listed.ok());
    QStringList names;
    for (const QJsonValue& entry : listed.data.toArray()) names << entry.toObject().value(QStringLiteral("name")).toString();
    // Names come back without their folder and sorted by name: the one starting with "1" precedes
    // `m1.enc`, although it was uploaded later.
    EXPECT_EQ(names, QStringList({QStringLiteral("1700000000000_a b (2) é.enc"), QStringLiteral("m1.enc")}));

    // Removal takes full paths within the bucket, so the bare names from the listing would not do.
    const QStringList both = {own + QStringLiteral("m1.enc"), odd};
    const StorageResponse removed =
        wait([&](auto done) { storage->remove(QStringLiteral("media_files"), both, &context, done); });
    ASSERT_TRUE(removed.ok());
    // The answer holds one entry for each object that was actually removed.
    EXPECT_EQ(removed.data.toArray().size(), 2);
    const StorageResponse gone = download(own + QStringLiteral("m1.enc"));
    EXPECT_TRUE(gone.isNotFound()) << gone.status;
    // Removing the same paths again succeeds with an empty array, so a caller may repeat a removal
    // and must look at the entries to learn whether anything was deleted.
    const StorageResponse again =
        wait([&](auto done) { storage->remove(QStringLiteral("media_files"), both, &context, done); });
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.data.toArray().isEmpty());
}

}  // namespace
}  // namespace orvo::backend
