// Chats that follow the server's conversations, for users A, B and C (each
// with a chat database of his own) on the backend stand-in: direct chats keyed
// by the server's conversation, new chats refused while the server is down or
// nobody is signed in, chats built from membership rows, healed peers and
// member lists, group names and avatars refreshed in chunks, profile
// hydration, group creation and removal rules, and removed or departed members
// shut out of the next group key even when the rotation at the removal fails.
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/supabase_query_service.h"
#include "chat/database/chat_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/group_key_service.h"
#include "chat/services/membership_backend.h"
#include "chat/services/membership_chat_sync.h"
#include "chat/services/new_chat_row.h"
#include "chat/services/placeholder_chat_rejected.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/support/temp_preferences.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>

#include <chrono>
#include <future>

namespace orvo::test {
namespace membership_standin {

using chat::Chat;
using chat::DatabaseService;

// Default salt of enableGroupKeys, so members enabled without an argument share one value. The
// departed-members test hands "short" to a separate key service to make a rotation fail.
const QString kSalt = QStringLiteral("test-salt-18-chars");

// Waits by running the event loop, not by blocking, because the replies and callbacks that finish
// the future are handled on the test's own thread. After 60 s a failure is recorded, and the code
// below then waits for the future without running events. An exception kept in the future is
// thrown here again, which failureOf relies on.
template <class T>
T settled(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
    // A void future has no result to return, and waitForFinished also rethrows a stored exception,
    // so both branches report a failed call in the same way.
    if constexpr (std::is_void_v<T>) {
        future.waitForFinished();
    } else {
        return future.result();
    }
}

// Turns a failed call into its message so that a test can compare the exact text. Success gives
// "no failure", which makes a missing refusal show up as a plain text mismatch. Exceptions not
// derived from std::exception pass through.
template <class T>
QString failureOf(QFuture<T> future)
{
    try {
        if constexpr (std::is_void_v<T>) {
            settled(future);
        } else {
            (void)settled(future);
        }
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("no failure");
}

// Records each REST request as "<verb> <table or procedure>?<query>"; while
// `down`, requests go to a closed port as if the server were gone, and to
// `silentPort` (when set) as if it hung.
class CountingNetwork : public QNetworkAccessManager {
public:
    // In order of sending, and growing until a test clears it. Tests clear it just before the step
    // whose requests they count. Paths outside /rest/v1/ are not recorded.
    QStringList requests;
    bool down = false;
    // Takes precedence over `down` when both are set; 0 means unused.
    quint16 silentPort = 0;

    // The prefix is escaped and anchored at the start, so "GET participants" is taken literally
    // and cannot match inside another request's query text.
    [[nodiscard]] QStringList matching(const QString& prefix) const { return requests.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix))); }

protected:
    // QNetworkAccessManager passes its requests through this one virtual method. Recording comes
    // before the redirect, so a request made while the server is "down" counts as well.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        // Qt has no operation of its own for PATCH; it goes out as a custom one with its verb in
        // an attribute. Operations not named here are listed as OTHER.
        const QByteArray verb = op == CustomOperation ? request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
                                : op == GetOperation  ? QByteArray("GET")
                                : op == PostOperation ? QByteArray("POST")
                                                      : QByteArray("OTHER");
        const QUrl url = request.url();
        // mid(9) drops the nine characters of "/rest/v1/", so "/rest/v1/participants" is recorded
        // as "participants". The query is fully decoded to let tests find ids and lists such as
        // in.(...) as plain text.
        if (url.path().startsWith(QLatin1String("/rest/v1/"))) {
            requests << QString::fromLatin1(verb) + QLatin1Char(' ') + url.path().mid(9) + QLatin1Char('?') +
                            QUrlQuery(url).toString(QUrl::FullyDecoded);
        }
        if (!down && !silentPort) return QNetworkAccessManager::createRequest(op, request, data);
        QNetworkRequest refused(request);
        QUrl closed = url;
        // Only the port changes; path, query and headers stay as the caller set them. Port 1
        // stands for the closed port when no silent one is given.
        closed.setPort(silentPort ? silentPort : 1);
        refused.setUrl(closed);
        return QNetworkAccessManager::createRequest(op, refused, data);
    }
};

// One user's program: session, backend client, own chat database and data service.
struct Member {
    // Builds from the bottom up: the user on the server first, then the session, the clients over
    // it, the database, and last the data service that ties them together. With signIn false the
    // service still gets its backend, which is the state the sign-in race test starts from.
    Member(StandinProcess& server, const QString& name, bool signIn = true) : user(server.createUser(name))
    {
        session = std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(server.url()), server.anonKey()},
                                                            sessionStore, &network);
        rest = std::make_unique<backend::RestClient>(*session);
        queries = std::make_unique<backend::SupabaseQueryService>(*session);
        // Very short delays keep repeated reads from slowing the tests that make requests fail.
        queries->setRetryDelays(1, 1);
        queries->setLogSink([](auto, const QString&) {});
        // Database and preferences lie in the member's own temporary directory, so several members
        // in one process never see each other's local chats.
        database = std::make_unique<chat::ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
        preferences = std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        service = std::make_unique<DatabaseService>(*database, [] { return std::nullopt; }, preferences.get());
        service->attachBackend(*session, *rest);
        // The parameter hides the method of the same name, hence this->.
        if (signIn) this->signIn();
    }
    // The outer optional says whether the callback has run, the inner one holds its error, if any.
    // The wait ends once the outer one is filled, within 15 s.
    void signIn()
    {
        std::optional<std::optional<backend::BackendError>> signedIn;
        session->signInWithPassword(user.email, user.password, nullptr, [&](const auto& e) { signedIn = e; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return signedIn.has_value(); }, 15000));
    }
    // Device keys published, and group keys over them with `salt`.
    void enableGroupKeys(const QString& salt = kSalt)
    {
        // The user's keys are generated once. A second call keeps them and replaces just the group
        // key service, for instance with another salt.
        if (!encryption) {
            encryption = std::make_unique<chat::EncryptionService>(*queries, *rest, &keys, chat::ChatKeyNames(user.id));
            const auto done = await<bool>([&](QObject* c, auto d) { encryption->generateUserKeys(user.id, c, d); });
            EXPECT_TRUE(done.ok()) << done.error.toStdString();
        }
        groupKeys = std::make_unique<chat::GroupKeyService>(*encryption, *queries, *rest, &keys, salt,
                                                            chat::ChatKeyNames(user.id));
    }
    [[nodiscard]] const QString& id() const { return user.id; }
    // Reads the local row, not the server's. A chat that is not there makes value() throw, which
    // ends the test instead of letting it compare an empty chat.
    Chat chat(const QString& chatId) { return settled(service->getChatById(chatId)).value(); }

    // The order of the members matters: they are destroyed from the last to the first, so the key
    // services and the data service go before the database, clients and session they were built
    // on, and those before the network and the stores.
    StandinProcess::User user;
    DeviceStore sessionStore;
    DeviceStore keys;
    CountingNetwork network;
    // Declared before the database and preferences, so both are closed by the time the directory
    // is deleted.
    QTemporaryDir dir;
    std::unique_ptr<backend::BackendSession> session;
    std::unique_ptr<backend::RestClient> rest;
    std::unique_ptr<backend::SupabaseQueryService> queries;
    std::unique_ptr<chat::ChatDatabase> database;
    std::unique_ptr<QSettings> preferences;
    std::unique_ptr<DatabaseService> service;
    std::unique_ptr<chat::EncryptionService> encryption;
    std::unique_ptr<chat::GroupKeyService> groupKeys;
};

// The expected text of participantIds and adminIds, made by the same function of the chat code.
// The texts are compared whole, so the order of ids counts: {a, b} is not equal to {b, a}.
QString idList(const QStringList& ids)
{
    return chat::ChatQueries::idListText(ids);
}

// Gives each test three signed-in members with empty local databases, and helpers that set up or
// read server rows with the service key, past any member's program. Tests can so compare what the
// server holds with what a member's local chat shows.
class ConversationMembershipStandinTest : public StandinSuite {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so a, b and c stay null; the test body does not run then.
        if (!server) GTEST_SKIP() << startError.toStdString();
        a = std::make_unique<Member>(*server, QStringLiteral("anna"));
        b = std::make_unique<Member>(*server, QStringLiteral("ben"));
        c = std::make_unique<Member>(*server, QStringLiteral("cleo"));
        // Cleared after the members are made, so that logged() starts with the test's own actions.
        chat::DiagnosticLogBuffer::clear();
    }

    // A conversation made by `creator` with rows for `members` (the first
    // admin); `extra` rows are appended as given.
    QString makeConversation(bool group, const QJsonValue& name, const QString& creator,
                             const QStringList& members, const QJsonArray& extra = {})
    {
        // Chosen here, so the participant rows can refer to it without reading the server's
        // answer.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const auto made = server->sendJson("POST", QStringLiteral("/rest/v1/conversations"),
                                           QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                                     {QStringLiteral("is_group"), group},
                                                                     {QStringLiteral("name"), name},
                                                                     {QStringLiteral("created_by"), creator}}),
                                           server->serviceKey());
        EXPECT_LT(made.status, 300) << made.body.toStdString();
        // The extra rows come first and the members after them, in the order given. Tests that
        // compare member lists expect that insert order back.
        QJsonArray rows = extra;
        for (const QString& member : members)
            rows.append(QJsonObject{{QStringLiteral("conversation_id"), id}, {QStringLiteral("user_id"), member},
                                    {QStringLiteral("role"), member == members.first() ? QStringLiteral("admin") : QStringLiteral("member")}});
        // Extra rows may come without a conversation, so the id is set on each row here.
        // toObject() returns a copy, which is why the changed row is written back into the array.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows[i].toObject();
            row.insert(QStringLiteral("conversation_id"), id);
            rows[i] = row;
        }
        // With no members and no extra rows the conversation stays without any participant, the
        // state the empty-group test needs.
        if (!rows.isEmpty()) addParticipants(rows);
        return id;
    }
    // Every row with the same columns, as one insert of many rows needs.
    void addParticipants(const QJsonArray& given)
    {
        // Fills in just the columns a row lacks. For example, {user_id, invite_status: pending}
        // gains role "member" and a null left_at but keeps "pending".
        QJsonArray rows;
        for (const QJsonValue& value : given) {
            QJsonObject row = value.toObject();
            if (!row.contains(QStringLiteral("role"))) row.insert(QStringLiteral("role"), QStringLiteral("member"));
            if (!row.contains(QStringLiteral("invite_status"))) row.insert(QStringLiteral("invite_status"), QStringLiteral("accepted"));
            if (!row.contains(QStringLiteral("left_at"))) row.insert(QStringLiteral("left_at"), QJsonValue::Null);
            rows.append(row);
        }
        const auto joined = server->sendJson("POST", QStringLiteral("/rest/v1/participants"), QJsonDocument(rows),
                                             server->serviceKey());
        EXPECT_LT(joined.status, 300) << joined.body.toStdString();
    }
    // `path` names the table and the filter, such as "conversations?id=eq.<id>". The change
    // happens on the server alone; a member's local copy stays as it was until his service reads
    // again.
    void patch(const QString& path, const QJsonObject& values)
    {
        const auto done = server->sendJson("PATCH", QStringLiteral("/rest/v1/") + path, QJsonDocument(values), server->serviceKey());
        EXPECT_LT(done.status, 300) << done.body.toStdString();
    }
    // The server's view of the rows, read with the service key so that it does not depend on what
    // a member may see.
    QJsonArray serviceRows(const QString& path)
    {
        return server->send("GET", QStringLiteral("/rest/v1/") + path, {}, server->serviceKey()).json().array();
    }
    // One text of all lines since SetUp. Nothing clears it within a test, so tests that repeat a
    // step look for lines that carry the conversation's id.
    static QString logged() { return chat::DiagnosticLogBuffer::lines().join(QLatin1Char('\n')); }

    // Declared before the members, so it is still in place while they are destroyed.
    TempPreferences tempPreferences;
    std::unique_ptr<Member> a;
    std::unique_ptr<Member> b;
    std::unique_ptr<Member> c;
};

TEST_F(ConversationMembershipStandinTest, DirectChatsAreKeyedByTheServerConversation)
{
    const Chat ab = settled(a->service->getOrCreateDirectChat(b->id()));
    // The length of a UUID with hyphens and without braces.
    EXPECT_EQ(ab.id.size(), 36);
    EXPECT_EQ(ab.participantId, b->id());
    // A direct chat lists just the peer, not the user himself; a group lists both.
    EXPECT_EQ(ab.participantIds, idList({b->id()}));
    EXPECT_EQ(ab.notificationSettings, QStringLiteral("{}"));
    EXPECT_EQ(ab.maxParticipants, 256);
    // B's own database is empty at this point, so the shared id can only have come from the
    // server.
    EXPECT_EQ(settled(b->service->getOrCreateDirectChat(a->id())).id, ab.id) << "one conversation per pair";

    // The local chat answers without the procedure.
    a->network.requests.clear();
    EXPECT_EQ(settled(a->service->getOrCreateDirectChat(b->id())).id, ab.id);
    EXPECT_TRUE(a->network.requests.isEmpty()) << a->network.requests.join(u'\n').toStdString();

    // Server down: a clear message and no row; up again: one row keyed by the server.
    c->network.down = true;
    EXPECT_EQ(failureOf(c->service->getOrCreateDirectChat(a->id())), chat::ConversationRequests::kServerUnreachable);
    // The refused attempt must leave nothing behind, or the retry below would find a local chat
    // that the server does not know.
    EXPECT_TRUE(settled(c->service->getAllChats()).empty());
    c->network.down = false;
    const Chat ca = settled(c->service->getOrCreateDirectChat(a->id()));
    const auto all = settled(c->service->getAllChats());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().id, ca.id);
    // One call from the refused attempt, recorded before its redirect, and one from the successful
    // attempt. The refused one was therefore not repeated by itself.
    EXPECT_EQ(c->network.matching(QStringLiteral("POST rpc/get_or_create_direct_conversation")).size(), 2);
}

TEST_F(ConversationMembershipStandinTest, AStartWithoutSignInWaitsOnceForIt)
{
    Member late(*server, QStringLiteral("dora"), false);
    // As long as settled() waits in all, so within the test it is the sign-in that ends the wait,
    // not the time limit.
    late.service->conversations().setAuthWait(std::chrono::milliseconds(60000));
    const QString waiting = QStringLiteral("AUTH RACE: No Supabase auth user, retrying after delay...");
    QFuture<Chat> started = late.service->getOrCreateDirectChat(a->id());
    // The log line proves that the call is already waiting before the sign-in starts; otherwise
    // the sign-in could win the race and the wait would go untested.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged().contains(waiting); }, 30000));
    late.signIn();  // ends the wait at once
    const Chat chat = settled(started);
    EXPECT_EQ(chat.participantId, a->id());
    EXPECT_EQ(logged().count(waiting), 1);

    Member never(*server, QStringLiteral("ed"), false);
    // Nobody signs in here, so the 20 ms run out and the call fails with a message for the user.
    never.service->conversations().setAuthWait(std::chrono::milliseconds(20));
    EXPECT_EQ(failureOf(never.service->getOrCreateDirectChat(a->id())),
              QStringLiteral("Authentication not ready - please wait a moment and try again"));
    // The refusal comes before any REST request, not from a server that turned one down.
    EXPECT_TRUE(never.network.requests.isEmpty());
}

TEST_F(ConversationMembershipStandinTest, AHungServerDoesNotStallAReceivedMessage)
{
    // Accepts connections and never answers, unlike the closed port of `down`, which refuses at
    // once.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Keeps the accepted sockets open, so the client sees a hung server and not a dropped
    // connection. Declared after `silent`, it is destroyed first, before the server would delete
    // the sockets as its children.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (silent.hasPendingConnections()) held.emplace_back(silent.nextPendingConnection());
    });
    a->network.silentPort = silent.serverPort();
    // Without a short limit the reads would hold up the test, as no answer ever comes.
    a->service->backend()->setCallTimeout(std::chrono::milliseconds(300));
    // The id is unknown to the server and its reads get no answer, so the peer below can only come
    // from the sender passed in the call.
    const QString conversation = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The message's sender makes the chat once the reads have timed out.
    const Chat chat = settled(a->service->getOrCreateChatForConversation(conversation, a->id(), {false, b->id()}));
    EXPECT_EQ(chat.participantId, b->id());
    EXPECT_TRUE(logged().contains(QStringLiteral("metadata_error: conversations: no answer within 300 ms")));
    EXPECT_TRUE(logged().contains(QStringLiteral("[PROFILE_HYDRATE] %1 failed").arg(b->id())));
    // Shows that the requests did reach the silent server and were not refused earlier.
    EXPECT_FALSE(held.empty());
}

TEST_F(ConversationMembershipStandinTest, ChatsAreBuiltFromActiveMembership)
{
    // D is invited but has not accepted, and E has left. Neither may appear in the member list
    // expected for the first case.
    Member d(*server, QStringLiteral("dan"));
    Member e(*server, QStringLiteral("eve"));
    const QString nullName = makeConversation(true, QJsonValue::Null, a->id(), {a->id(), b->id(), c->id()},
                                              {QJsonObject{{QStringLiteral("user_id"), d.id()}, {QStringLiteral("invite_status"), QStringLiteral("pending")}},
                                               QJsonObject{{QStringLiteral("user_id"), e.id()}, {QStringLiteral("left_at"), QStringLiteral("2026-01-01T00:00:00Z")}}});
    // An empty name is kept as it is, while a null one becomes "Group"; the table below expects
    // both.
    const QString emptyName = makeConversation(true, QString(), a->id(), {a->id(), b->id(), c->id()});
    // Not flagged as a group on the server, but with three active members; it is expected to
    // become a group all the same.
    const QString unflagged = makeConversation(false, QJsonValue::Null, a->id(), {a->id(), b->id(), c->id()});
    const QString direct = makeConversation(false, QJsonValue::Null, b->id(), {b->id(), a->id()});
    struct Case {
        QString conversation;
        QString type;
        std::optional<QString> name;
        QString members;
        std::optional<QString> peer;
    };
    // The group cases list A too and have no peer; the direct case has no name and lists just B.
    for (const Case& k : {Case{nullName, QStringLiteral("group"), QStringLiteral("Group"), idList({a->id(), b->id(), c->id()}), std::nullopt},
                          Case{emptyName, QStringLiteral("group"), QString(), idList({a->id(), b->id(), c->id()}), std::nullopt},
                          Case{unflagged, QStringLiteral("group"), QStringLiteral("Group"), idList({a->id(), b->id(), c->id()}), std::nullopt},
                          Case{direct, QStringLiteral("direct"), std::nullopt, idList({b->id()}), b->id()}}) {
        const Chat made = settled(a->service->getOrCreateChatForConversation(k.conversation, a->id()));
        EXPECT_EQ(made.type, k.type);
        EXPECT_EQ(made.name, k.name);
        EXPECT_EQ(made.participantIds, k.members);
        EXPECT_EQ(made.participantId, k.peer);
    }
    // The direct peer's profile came along.
    EXPECT_EQ(settled(a->service->getUserById(b->id()))->username, b->user.email.section(QLatin1Char('@'), 0, 0));

    // Forbidden placeholders: a direct conversation is left to the message path.
    const QString other = makeConversation(false, QJsonValue::Null, c->id(), {c->id(), a->id()});
    // Checks the type of the exception and its reason, so another error does not pass for the
    // intended rejection.
    try {
        (void)settled(a->service->getOrCreateChatForConversation(other, a->id(), {true, std::nullopt}));
        ADD_FAILURE() << "a direct chat was written";
    } catch (const chat::PlaceholderChatRejected& rejected) {
        EXPECT_EQ(rejected.reason, QStringLiteral("dm_membership_sync_skipped"));
    }
    // The rejection must come before anything is stored.
    EXPECT_FALSE(settled(a->service->getChatById(other)).has_value());
}

TEST_F(ConversationMembershipStandinTest, EmptyGroupIsReadTwiceAndRefilledLater)
{
    // A's own group without any member row yet: the row is readable, the members are not.
    const QString group = makeConversation(true, QStringLiteral("Team"), a->id(), {});
    a->network.requests.clear();
    const Chat empty = settled(a->service->getOrCreateChatForConversation(group, a->id()));
    EXPECT_EQ(empty.type, QStringLiteral("group"));
    EXPECT_EQ(empty.participantIds, QStringLiteral("[]"));
    // An empty answer is asked for once more: the first read and one retry make two. The log line
    // checked next shows that the retry was empty too, and the chat is stored with "[]".
    EXPECT_EQ(a->network.matching(QStringLiteral("GET participants")).size(), 2);
    EXPECT_TRUE(logged().contains(QStringLiteral("post_retry members=0")));

    addParticipants({QJsonObject{{QStringLiteral("conversation_id"), group}, {QStringLiteral("user_id"), a->id()}, {QStringLiteral("role"), QStringLiteral("admin")}},
                     QJsonObject{{QStringLiteral("conversation_id"), group}, {QStringLiteral("user_id"), b->id()}}});
    // The chat exists by now with no members; the same call fills its list instead of returning
    // the stale row.
    EXPECT_EQ(settled(a->service->getOrCreateChatForConversation(group, a->id())).participantIds, idList({a->id(), b->id()}));
    // The sync gives back the number of members it found, here A and B.
    EXPECT_EQ(*settled(a->service->membership().syncGroupParticipantIdsFromSupabase(group)), 2);
    EXPECT_EQ(a->chat(group).adminIds, idList({a->id()}));
}

TEST_F(ConversationMembershipStandinTest, UnknownPeersAreHealedAndPlaceholdersRepaired)
{
    // B made the conversation, but A holds just a placeholder without a peer, which the message's
    // sender below turns into a proper direct chat.
    const QString dm = makeConversation(false, QJsonValue::Null, b->id(), {b->id(), a->id()});
    (void)settled(a->service->createChatRow(chat::NewChatRow::placeholder(dm)));
    // A name that differs from the one the account started with, so the check below proves that it
    // was read from the server.
    patch(QStringLiteral("profiles?id=eq.") + b->id(), {{QStringLiteral("display_name"), QStringLiteral("Ben B")}});
    int hydrated = 0;
    // Counts B alone; other ids add 0.
    a->service->onUserProfileHydrated = [&](const QString& id) { hydrated += id == b->id(); };
    const Chat healed = settled(a->service->getOrCreateChatForConversation(dm, a->id(), {false, b->id()}));
    EXPECT_EQ(healed.participantId, b->id());
    EXPECT_EQ(healed.participantIds, idList({b->id()}));
    EXPECT_EQ(settled(a->service->getUserById(b->id()))->displayName, QStringLiteral("Ben B"));
    EXPECT_EQ(hydrated, 1);

    // Known names: no request, no callback; a block survives a later refresh.
    settled(a->service->setUserBlocked(b->id(), true));
    a->network.requests.clear();
    settled(a->service->hydrateUserProfileFromServer(b->id()));
    EXPECT_TRUE(a->network.requests.isEmpty());
    EXPECT_EQ(hydrated, 1);
    // Puts the unknown name back over the stored one, which makes B count as unknown again and
    // forces the next hydration to ask the server.
    settled(a->service->upsertUser(QStringLiteral("Unknown User"), b->id(), QStringLiteral("unknown")));
    settled(a->service->hydrateUserProfileFromServer(b->id()));
    EXPECT_EQ(settled(a->service->getUserById(b->id()))->displayName, QStringLiteral("Ben B"));
    // The block is known locally only, so writing the server's profile over the user's row must
    // leave it alone.
    EXPECT_TRUE(settled(a->service->getUserById(b->id()))->isBlocked);

    // Peers of direct chats are hydrated when unknown; placeholders are skipped.
    (void)settled(a->service->createChatRow(chat::NewChatRow::direct(QUuid::createUuid().toString(QUuid::WithoutBraces), c->id())));
    a->network.requests.clear();
    settled(a->service->hydrateDirectChatPeerProfiles());
    // B is known by name already, so C's profile is the single one read.
    EXPECT_EQ(a->network.matching(QStringLiteral("GET profiles")).size(), 1) << a->network.requests.join(u'\n').toStdString();
    EXPECT_TRUE(settled(a->service->getUserById(c->id())).has_value());

    // Placeholders: a three-member conversation becomes a group, a pair a direct chat.
    const QString trio = makeConversation(false, QJsonValue::Null, c->id(), {c->id(), a->id(), b->id()});
    const QString pair = makeConversation(false, QJsonValue::Null, c->id(), {c->id(), a->id()});
    for (const QString& id : {trio, pair}) (void)settled(a->service->createChatRow(chat::NewChatRow::placeholder(id)));
    settled(a->service->membership().repairChatsWithPlaceholderDirectPeer(a->id()));
    EXPECT_EQ(a->chat(trio).type, QStringLiteral("group"));
    EXPECT_EQ(a->chat(trio).participantIds, idList({c->id(), a->id(), b->id()}));
    EXPECT_EQ(a->chat(pair).participantId, c->id());
}

// The pass that makes local chats follow the memberships: the peers not known
// by name read in one request, and the placeholders there at its start
// repaired or pruned (without any, nothing reads them again).
TEST_F(ConversationMembershipStandinTest, TheMembershipPassReadsUnknownPeersTogetherAndMendsThePlaceholdersItFinds)
{
    // Writes the local chats without any profile, so both peers are unknown when the first pass
    // starts.
    for (Member* peer : {b.get(), c.get()}) {
        const QString id = makeConversation(false, QJsonValue::Null, a->id(), {a->id(), peer->id()});
        (void)settled(a->service->createChatRow(chat::NewChatRow::direct(id, peer->id())));
    }
    QStringList hydrated;
    a->service->onUserProfileHydrated = [&](const QString& id) { hydrated << id; };
    // The pass gets its way of querying from outside; this one goes through A's client, so its
    // requests land in A's recorder.
    chat::MembershipChatSync sync(*a->service, [&](const QString& label, const backend::RestQuery& query, int attempts,
                                                   int timeoutMs, QObject* context, auto done) {
        a->queries->query(label, *a->rest, query, attempts, std::chrono::milliseconds(timeoutMs), context, done);
    });
    // Clears the recorder first, so each returned list holds the requests of that one pass.
    const auto pass = [&] {
        a->network.requests.clear();
        settled(sync.run(a->id()));
        return a->network.requests;
    };

    const QStringList first = pass();
    const QStringList profiles = first.filter(QRegularExpression(QStringLiteral("^GET profiles")));
    ASSERT_EQ(profiles.size(), 1) << first.join(u'\n').toStdString();
    // Both ids stand in the same query; one request for each peer would already have failed the
    // size check above.
    EXPECT_TRUE(profiles.first().contains(b->id()) && profiles.first().contains(c->id())) << profiles.first().toStdString();
    // Sorted on both sides, as the order of the callbacks is not part of what is tested.
    hydrated.sort();
    QStringList peers{b->id(), c->id()};
    peers.sort();
    EXPECT_EQ(hydrated, peers);
    for (Member* peer : {b.get(), c.get()}) {
        const auto user = settled(a->service->getUserById(peer->id()));
        ASSERT_TRUE(user.has_value());
        EXPECT_FALSE(user->displayName.isEmpty());
    }
    // Known by name now: the next pass reads the memberships only.
    const QStringList second = pass();
    ASSERT_EQ(second.size(), 1) << second.join(u'\n').toStdString();
    EXPECT_TRUE(second.first().startsWith(QStringLiteral("GET participants")));

    // A placeholder of a pair becomes its direct chat; one of no conversation, empty, goes.
    const QString pair = makeConversation(false, QJsonValue::Null, c->id(), {c->id(), a->id()});
    const QString stray = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (const QString& id : {pair, stray}) (void)settled(a->service->createChatRow(chat::NewChatRow::placeholder(id)));
    (void)pass();
    EXPECT_EQ(a->chat(pair).participantId, c->id());
    EXPECT_FALSE(settled(a->service->getChatById(stray)).has_value());
    // Still the two from the first pass: repairing the pair's placeholder did not hydrate C again.
    EXPECT_EQ(hydrated.size(), 2) << "c was known by name already";
}

// A backfill run waits for this pass, and the chat file's worker is then busy
// storing the page: the memberships are asked before any local read answers.
TEST_F(ConversationMembershipStandinTest, TheMembershipPassAsksTheServerWhileTheChatFileIsBusy)
{
    const QString id = makeConversation(false, QJsonValue::Null, a->id(), {a->id(), b->id()});
    (void)settled(a->service->createChatRow(chat::NewChatRow::direct(id, b->id())));
    // Filled at the moment the pass asks, so it shows the request even before any answer has come.
    QStringList asked;
    chat::MembershipChatSync sync(*a->service, [&](const QString& label, const backend::RestQuery& query, int attempts,
                                                   int timeoutMs, QObject* context, auto done) {
        asked << label;
        a->queries->query(label, *a->rest, query, attempts, std::chrono::milliseconds(timeoutMs), context, done);
    });
    std::promise<void> release;
    // Occupies the database worker until `release` is set. Local reads queued after it cannot
    // answer before that.
    QFuture<void> busy = a->service->database().run([held = release.get_future().share()](chat::ChatDatabaseBase&) { held.wait(); });
    QFuture<void> pass = sync.run(a->id());
    // Checked right after run() returns, with no event loop turned in between, so the request has
    // to be made inside run() itself and not after a local read.
    EXPECT_EQ(asked, QStringList{QStringLiteral("sync_memberships")}) << "the request waited for the chat file";
    // Has to come before the waits below, as neither the busy job nor the pass's local work can
    // finish until then.
    release.set_value();
    settled(busy);
    settled(pass);
    EXPECT_EQ(a->chat(id).participantId, b->id());
}

TEST_F(ConversationMembershipStandinTest, GroupNamesAndAvatarsRefreshInChunksOfForty)
{
    // A name of blanks must not replace the local "Kept", while a name with blanks around it is
    // taken over trimmed.
    const QString blankName = makeConversation(true, QStringLiteral("   "), a->id(), {a->id(), b->id()});
    const QString renamed = makeConversation(true, QStringLiteral(" New name "), a->id(), {a->id(), b->id()});
    // A blank avatar is treated differently from a blank name: it removes the local picture.
    patch(QStringLiteral("conversations?id=eq.") + blankName, {{QStringLiteral("avatar_url"), QStringLiteral("  ")}});
    (void)settled(a->service->createChatRow(chat::NewChatRow::group(blankName, QStringLiteral("Kept"), QStringLiteral("https://x/old.png"), {a->id()})));
    (void)settled(a->service->createChatRow(chat::NewChatRow::group(renamed, QStringLiteral("Old"), std::nullopt, {a->id()})));
    // With the two chats above this makes 85 groups, which split into 40 + 40 + 5. These 83 exist
    // locally only, so the server returns no row for them.
    for (int i = 0; i < 83; ++i) {
        (void)settled(a->service->createChatRow(
            chat::NewChatRow::group(QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("G"), std::nullopt, {a->id()})));
    }
    a->network.requests.clear();
    settled(a->service->membership().refreshGroupChatsMetadataFromServer());
    const QStringList reads = a->network.matching(QStringLiteral("GET conversations"));
    QList<int> sizes;
    // Counts the ids in a request by cutting out the text between "in.(" and the next ")" and
    // splitting it at the commas.
    for (const QString& read : reads) sizes << int(read.section(QStringLiteral("in.("), 1).section(QLatin1Char(')'), 0, 0).split(QLatin1Char(',')).size());
    // The chunks are compared by size, whatever order their requests were sent in.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<int>{5, 40, 40}));
    EXPECT_EQ(a->chat(blankName).name, QStringLiteral("Kept"));
    EXPECT_EQ(a->chat(blankName).avatarUrl, std::nullopt);
    EXPECT_EQ(a->chat(renamed).name, QStringLiteral("New name"));
}

TEST_F(ConversationMembershipStandinTest, GroupCreationAndRemovalRules)
{
    a->network.requests.clear();
    // Four ids are passed, but A is the creator and B is named twice, so two remain to be invited:
    // B and C. That gives the two invite calls counted below. The blank name becomes "Group".
    const Chat group = settled(a->service->createGroupConversation(QStringLiteral("  "), {b->id(), a->id(), c->id(), b->id()}));
    EXPECT_EQ(group.type, QStringLiteral("group"));
    EXPECT_EQ(group.name, QStringLiteral("Group"));
    // Stored with the members the server took: the creator, then the invited in order.
    EXPECT_EQ(group.participantIds, idList({a->id(), b->id(), c->id()}));
    EXPECT_EQ(group.adminIds, idList({a->id()}));
    EXPECT_EQ(a->network.matching(QStringLiteral("POST rpc/invite_to_group")).size(), 2);
    const QJsonArray server = serviceRows(QStringLiteral("conversations?select=name,is_group&id=eq.") + group.id);
    ASSERT_EQ(server.size(), 1);
    EXPECT_EQ(server[0][QStringLiteral("name")].toString(), QStringLiteral("Group"));
    // Counts the rows without left_at, that is, the members still in the group.
    EXPECT_EQ(serviceRows(QStringLiteral("participants?select=user_id&left_at=is.null&conversation_id=eq.") + group.id).size(), 3);
    // Leaving out the creator himself empties the list, so a group of one is refused.
    EXPECT_EQ(failureOf(a->service->createGroupConversation(QStringLiteral("x"), {a->id()})), QStringLiteral("Add at least one other member"));

    // B is a member, not an admin: nothing changes.
    EXPECT_EQ(failureOf(b->service->removeMemberFromGroup(group.id, c->id())), QStringLiteral("Only group admins can remove members"));
    // B's program refuses by itself, before it writes anything to the server.
    EXPECT_EQ(b->network.matching(QStringLiteral("PATCH")).size(), 0);
    // An admin cannot remove himself this way; leaving has its own call.
    EXPECT_EQ(failureOf(a->service->removeMemberFromGroup(group.id, a->id())), QStringLiteral("Use leaveGroupConversation to leave"));
    EXPECT_EQ(serviceRows(QStringLiteral("participants?select=user_id&left_at=is.null&conversation_id=eq.") + group.id).size(), 3);

    settled(a->service->removeMemberFromGroup(group.id, c->id()));
    EXPECT_EQ(a->chat(group.id).participantIds, idList({a->id(), b->id()}));
    EXPECT_EQ(a->chat(group.id).adminIds, idList({a->id()}));
    // A removed member's row is kept and marked with left_at, not deleted, so it can still be
    // counted.
    EXPECT_EQ(serviceRows(QStringLiteral("participants?select=user_id&left_at=not.is.null&conversation_id=eq.") + group.id).size(), 1);
    EXPECT_TRUE(logged().contains(QStringLiteral("MEMBERSHIP_AUDIT: remove_member complete")));
}

// After a removal whose key rotation failed, or after a member left (which
// rotates nothing), the admin's next send makes a new epoch the departed
// member cannot open.
TEST_F(ConversationMembershipStandinTest, DepartedMembersCannotReadTheNextGroupMessage)
{
    // Each member needs published device keys, since a group key is made for the members' devices
    // and is read back with their own keys.
    for (Member* m : {a.get(), b.get(), c.get()}) m->enableGroupKeys();
    struct Case {
        const char* name;
        QList<Member*> members;
        bool leave;  // B leaves instead of being removed
        QStringList remaining;
    };
    // The cases differ in who stays. In the second one just the admin is left, so a new epoch is
    // expected even with nobody else to send to.
    const std::vector<Case> cases{
        {"removed, rotation failed", {a.get(), b.get(), c.get()}, false, {a->id(), c->id()}},
        {"last other member removed, rotation failed", {a.get(), b.get()}, false, {a->id()}},
        {"left", {a.get(), b.get(), c.get()}, true, {a->id(), c->id()}},
    };
    // The rotation at the removal fails: A's data service has keys with a bad salt.
    Member& admin = *a;
    // Used by the data service alone, so the rotation after a removal fails. The admin's own
    // groupKeys keeps the good salt and plays the later send.
    auto failingKeys = std::make_unique<chat::GroupKeyService>(*admin.encryption, *admin.queries, *admin.rest, &admin.keys,
                                                               QStringLiteral("short"), chat::ChatKeyNames(admin.id()));
    admin.service->attachGroupKeys(failingKeys.get());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QStringList ids;
        for (Member* m : k.members) ids << m->id();
        const QString group = makeConversation(true, QStringLiteral("Keys"), admin.id(), ids);
        // Gives each member a local chat for the group, which the admin's key service and the
        // removal or leaving below work on.
        for (Member* m : k.members) (void)settled(m->service->getOrCreateChatForConversation(group, m->id()));
        // The first send sets up the epoch that the member about to go could still use.
        const auto first = await<chat::GroupSendKey>([&](QObject* ctx, auto done) { admin.groupKeys->ensureGroupEncryptionForSend(admin.id(), group, ctx, done); });
        ASSERT_TRUE(first.ok()) << first.error.toStdString();

        if (k.leave) {
            // B leaves through his own program, so the admin's local member list is out of date
            // until the sync that follows.
            settled(b->service->leaveGroupConversation(group));
            (void)settled(admin.service->membership().syncGroupParticipantIdsFromSupabase(group));
        } else {
            // settled() would throw if the removal failed, so this also shows that a failed
            // rotation does not undo or fail the removal. The log line carries the group's id and
            // cannot be mistaken for an earlier case's.
            settled(admin.service->removeMemberFromGroup(group, b->id()));
            EXPECT_TRUE(logged().contains(QStringLiteral("MEMBERSHIP_AUDIT: rotate failed (after remove_member) conv=") + group));
        }
        EXPECT_EQ(admin.chat(group).participantIds, idList(k.remaining));

        const auto next = await<chat::GroupSendKey>([&](QObject* ctx, auto done) { admin.groupKeys->ensureGroupEncryptionForSend(admin.id(), group, ctx, done); });
        ASSERT_TRUE(next.ok()) << next.error.toStdString();
        EXPECT_GT(next.value->epoch, first.value->epoch);
        // B asks for the new epoch with his own keys and must not get it.
        const auto bRead = await<chat::SecureBytes>([&](QObject* ctx, auto done) { b->groupKeys->loadOrFetchGroupSymmetricKey(group, b->id(), next.value->epoch, ctx, done); });
        EXPECT_FALSE(bRead.ok());
        // C is in the first and third case only. His successful read shows that the new key can be
        // had by those who stayed, so B's failure comes from his being shut out.
        if (k.members.contains(c.get())) {
            const auto cRead = await<chat::SecureBytes>([&](QObject* ctx, auto done) { c->groupKeys->loadOrFetchGroupSymmetricKey(group, c->id(), next.value->epoch, ctx, done); });
            EXPECT_TRUE(cRead.ok()) << cRead.error.toStdString();
        }
    }
    // The data service outlives failingKeys, which ends with this test body, so it must not keep
    // the pointer.
    admin.service->attachGroupKeys(nullptr);
}

// Renaming is an admin's: a member is refused by the program and, writing
// past it, by the server; an empty name is refused; the admin's rename
// reaches the server's row, the local chat and a system message naming him.
TEST_F(ConversationMembershipStandinTest, OnlyAnAdminRenamesTheGroupAndTheMembersAreTold)
{
    const Chat group = settled(a->service->createGroupConversation(QStringLiteral("Bakers"), {b->id(), c->id()}));
    // Read anew from the server on each call, so the same check serves before and after the
    // rename.
    const auto serverName = [&] {
        return serviceRows(QStringLiteral("conversations?select=name&id=eq.") + group.id).at(0)[QStringLiteral("name")].toString();
    };
    // The system messages of this group as the server has them; a refused rename must add none.
    const auto told = [&] {
        return serviceRows(QStringLiteral("messages?select=sender_id,content,message_type&message_type=eq.system&conversation_id=eq.") +
                           group.id);
    };

    EXPECT_EQ(failureOf(b->service->renameGroup(group.id, QStringLiteral("Mine"))),
              QStringLiteral("Only group admins can rename the group"));
    // The server's own rule, for a member writing past the program.
    const auto forced = server->sendJson("PATCH", QStringLiteral("/rest/v1/conversations?id=eq.") + group.id,
                                         QJsonDocument(QJsonObject{{QStringLiteral("name"), QStringLiteral("Mine")}}),
                                         b->user.accessToken);
    // Either a refusal or a success that changed no row will do, since a row rule can simply hide
    // the row from the update. What counts is the unchanged name checked below.
    EXPECT_LT(forced.status, 500) << forced.body.toStdString();
    EXPECT_EQ(failureOf(a->service->renameGroup(group.id, QStringLiteral("   "))), QStringLiteral("A group needs a name"));
    // Covers all three attempts above: the member's through the program, his direct write, and the
    // admin's blank name.
    EXPECT_EQ(serverName(), QStringLiteral("Bakers"));
    EXPECT_TRUE(told().isEmpty());

    settled(a->service->renameGroup(group.id, QStringLiteral("  Till crew ")));
    // The name is trimmed before it is sent, so the server, the local chat and the message all
    // carry "Till crew".
    EXPECT_EQ(serverName(), QStringLiteral("Till crew"));
    EXPECT_EQ(a->chat(group.id).name, QStringLiteral("Till crew"));
    const QJsonArray rows = told();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][QStringLiteral("sender_id")].toString(), a->id());
    // The content is a JSON object stored as text, so it is parsed before comparing; the order of
    // its keys does not matter then, but an extra key would fail the check.
    const QJsonObject body = QJsonDocument::fromJson(rows[0][QStringLiteral("content")].toString().toUtf8()).object();
    EXPECT_EQ(body, (QJsonObject{{QStringLiteral("k"), QStringLiteral("group_name_changed")},
                                 {QStringLiteral("by"), a->id()},
                                 {QStringLiteral("to"), QStringLiteral("Till crew")}}));
    // The admin's own chat tells of it as the members' do.
    EXPECT_TRUE(a->chat(group.id).lastMessageText.value_or(QString()).endsWith(QStringLiteral(" renamed the group to 'Till crew'")))
        << a->chat(group.id).lastMessageText.value_or(QString()).toStdString();
}

}  // namespace membership_standin
}  // namespace orvo::test
