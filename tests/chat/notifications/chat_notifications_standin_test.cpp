// B's whole chat on the stand-in with the real notifications plugged into the
// receive path (a fake notification service on a private bus), the unread
// badge at the backend, and the avatar cursor pass against profiles.
#include "chat/avatars/avatar_cache_service.h"
#include "chat/avatars/avatar_sync_service.h"
#include "chat/notifications/chat_notification_service.h"
#include "chat/notifications/freedesktop_notifier.h"
#include "chat/notifications/unread_badge.h"
#include "chat/services/badge_service.h"
#include "chat/state/avatar_refresh_notifier.h"
#include "tests/chat/avatars/avatar_http_server.h"
#include "tests/chat/notifications/notification_bus.h"
#include "tests/chat/services/receive_standin_fixture.h"

#include <QSignalSpy>
#include <QJsonObject>
#include <QJsonDocument>
#include <QUuid>

namespace orvo::test {
namespace {

class NotificationsStandin : public ReceiveStandin {
protected:
    void SetUp() override
    {
        QString why;
        if (!bus.start(&why)) GTEST_SKIP() << why.toStdString();
        notifier = std::make_unique<chat::FreedesktopNotifier>(bus.client());
        ReceiveStandin::SetUp();
    }
    void TearDown() override
    {
        ReceiveStandin::TearDown();
        notifier.reset();
        bus.stop();
    }
    void adjustSetup(chat::ChatSessionSetup& p) override
    {
        p.notifier = notifier.get();
        p.avatarFolder = dir.filePath(QStringLiteral("avatars"));
        // The fixture's fakes for downloads; the real notifications and avatars.
        const auto fakes = p.adjustIncoming;
        p.adjustIncoming = [fakes](chat::IncomingMessagePorts& ports) {
            const auto notify = ports.notify;
            const auto syncAvatar = ports.syncAvatar;
            fakes(ports);
            ports.notify = notify;
            ports.syncAvatar = syncAvatar;
        };
    }
    chat::ChatSession& chatSession() { return *facade->session(); }
    // Sends and waits until B acknowledged it (after any notification).
    void deliver(const QString& conversation, const QString& text, const char* status = "delivered")
    {
        const QString id = send(plainRow(a->id(), conversation, {{"content", text}}));
        ASSERT_TRUE(waitServerStatus(id, QString::fromLatin1(status))) << text.toStdString();
    }
    int badgeAtServer()
    {
        const QJsonArray rows = server->send("GET", QStringLiteral("/rest/v1/badge_counts?select=count&user_id=eq.") + b.id,
                                             {}, server->serviceKey()).json().array();
        return rows.isEmpty() ? -1 : rows.first().toObject().value(QStringLiteral("count")).toInt();
    }

    NotificationBus bus{QStringLiteral("standin-notes")};
    std::unique_ptr<chat::FreedesktopNotifier> notifier;
};

TEST_F(NotificationsStandin, AMessageNotifiesUnlessItsConversationIsOpenOrMutedWithoutAMention)
{
    const QString conversation = direct();
    deliver(conversation, QStringLiteral("hello B"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.server.calls.size() == 1; }, 10000));
    EXPECT_EQ(bus.server.calls.first().body, QStringLiteral("hello B"));
    EXPECT_FALSE(bus.server.calls.first().summary.isEmpty());

    // Opened: its notification goes, and new messages raise none.
    chat::ActiveChatManager::instance().pushActive(conversation);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.server.closedIds.contains(bus.server.calls.first().id); }, 10000));
    EXPECT_TRUE(QSettings().value(QStringLiteral("notification_ids_") + conversation).toStringList().isEmpty());
    deliver(conversation, QStringLiteral("while open"), "read");
    EXPECT_EQ(bus.server.calls.size(), 1);

    // Muted: only a mention of B comes through.
    chat::ActiveChatManager::instance().popActive(conversation);
    database->run([conversation](chat::ChatDatabaseBase& db) {
        (void)db.connection().execute("UPDATE chats SET is_muted = 1 WHERE id = ?", {conversation});
    }).waitForFinished();
    deliver(conversation, QStringLiteral("quiet"));
    EXPECT_EQ(bus.server.calls.size(), 1);
    deliver(conversation, QStringLiteral("@[%1] look").arg(b.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.server.calls.size() == 2; }, 10000));
    EXPECT_TRUE(bus.server.calls.last().body.contains(QString::fromUtf8("↪ Mentioned you · "))) << bus.server.calls.last().body.toStdString();
}

TEST_F(NotificationsStandin, TheBadgeTotalReachesTheBackendOnlyWithASession)
{
    const QString conversation = direct();
    deliver(conversation, QStringLiteral("one"));
    deliver(conversation, QStringLiteral("two"));
    // Each stored message syncs the badge; the last sync counts both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return badgeAtServer() == 2; }, 10000)) << badgeAtServer();

    QSignalSpy synced(&chatSession().badge(), &chat::UnreadBadge::synced);
    database->run([](chat::ChatDatabaseBase& db) { (void)db.connection().execute("UPDATE chats SET unread_count = 0", {}); })
        .waitForFinished();
    chat::BadgeService::instance().sync();  // as reading a chat does
    ASSERT_TRUE(QTest::qWaitFor([&] { return !synced.isEmpty() && synced.last().first().toInt() == 0; }, 10000));
    EXPECT_EQ(badgeAtServer(), 0);

    // Signed out: nothing is asked.
    backend::BackendSession signedOut(backend::BackendConfig{QUrl(proxy->url()), server->anonKey()}, sessionStore, &network);
    backend::RestClient rest(signedOut);
    chat::UnreadBadge badge(signedOut, rest, *database, QDBusConnection(QString()));
    QSignalSpy skipped(&badge, &chat::UnreadBadge::synced);
    badge.sync();
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped.first().first().toInt(), -1);

    // Ended while its read runs: it pushes nothing (the backend may be gone
    // by the answer), and later syncs start nothing.
    database->run([](chat::ChatDatabaseBase& db) { (void)db.connection().execute("UPDATE chats SET unread_count = 5", {}); })
        .waitForFinished();
    synced.clear();
    chatSession().badge().sync();
    chatSession().badge().stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !synced.isEmpty(); }, 10000));
    EXPECT_EQ(synced.last().first().toInt(), -1);
    chatSession().badge().sync();
    EXPECT_EQ(synced.size(), 2);
    EXPECT_EQ(badgeAtServer(), 0);
}

TEST_F(NotificationsStandin, TheCursorPassFollowsTheContactsProfiles)
{
    // The picture sits in the deployment's own public storage: the only local
    // address an avatar is fetched from.
    const QString bucket = QStringLiteral("avatars_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    ASSERT_EQ(server->sendJson("POST", QStringLiteral("/storage/v1/bucket"),
                               QJsonDocument(QJsonObject{{QStringLiteral("id"), bucket}, {QStringLiteral("public"), true}}),
                               server->serviceKey()).status, 200);
    ASSERT_EQ(server->send("POST", QStringLiteral("/storage/v1/object/") + bucket + QStringLiteral("/a.png"),
                           picture(Qt::green), server->serviceKey(), {{"Content-Type", "image/png"}}).status, 200);
    const QString avatarUrl = proxy->url() + QStringLiteral("/storage/v1/object/public/") + bucket + QStringLiteral("/a.png");
    chat::AvatarSyncService& sync = chatSession().avatarSync();
    chat::AvatarCacheService& cache = chatSession().avatarCache();
    chat::AvatarRefreshNotifier views;
    sync.setRefreshNotifier(&views);
    QSettings().remove(QLatin1String(chat::AvatarSyncService::kCursorKey));

    // No friends, no groups: the cursor stays absent.
    auto none = sync.cursorSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return none.isFinished(); }, 10000));
    EXPECT_FALSE(QSettings().contains(QLatin1String(chat::AvatarSyncService::kCursorKey)));

    // A local group of A and C, written as two ids and a blank.
    const QString group = receiveId();
    database->run([group, this](chat::ChatDatabaseBase& db) {
        (void)db.connection().execute(
            "INSERT INTO chats (id, type, participant_ids, notification_settings, admin_ids, permissions) "
            "VALUES (?, 'group', ?, '{}', '[]', '{}')",
            {group, a->id() + QStringLiteral(", ") + c->id()});
    }).waitForFinished();
    patch(QStringLiteral("profiles?id=eq.") + a->id(), {{"avatar_url", avatarUrl}});
    auto first = sync.cursorSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isFinished(); }, 20000));
    EXPECT_TRUE(logged(QStringLiteral("AVATAR CURSOR: checking 2 contact(s) since 1970-01-01T00:00:00Z")));
    ASSERT_TRUE(cache.getCachedAvatarPath(a->id()));
    EXPECT_EQ(cache.recordedUrl(a->id()), avatarUrl);
    EXPECT_FALSE(views.stampOf(a->id()).isEmpty());
    const QString cursor = QSettings().value(QLatin1String(chat::AvatarSyncService::kCursorKey)).toString();
    EXPECT_FALSE(cursor.isEmpty());

    // Nothing changed since: nothing is fetched again.
    auto quiet = sync.cursorSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quiet.isFinished(); }, 10000));
    EXPECT_EQ(logged(QStringLiteral("Downloading avatar for caching: ") + a->id()), 1);

    // The picture removed from the profile: the file and its record go, the views are told.
    views.refreshAvatar(QStringLiteral("nobody"));
    QSignalSpy told(&views, &chat::AvatarRefreshNotifier::stampsChanged);
    patch(QStringLiteral("profiles?id=eq.") + a->id(), {{"avatar_url", ""}, {"updated_at", "2099-01-01T00:00:00Z"}});
    auto emptied = sync.cursorSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return emptied.isFinished(); }, 10000));
    EXPECT_FALSE(cache.getCachedAvatarPath(a->id()));
    EXPECT_FALSE(cache.recordedUrl(a->id()));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().first().toString(), a->id());
}

}  // namespace
}  // namespace orvo::test
