// User B's chat client, a process of its own with its keys, session and
// preferences in files, is killed in the middle of a backfill of 300 texts A
// sent while B was away, and started again on the same chat file: every text
// ends in B's file once, with its text, "delivered" on the server, and no
// status on either side ever stepped back. Killed as the first page arrives,
// once it is stored, and in the middle of the second page.
#include "tests/chat/services/receive_standin_fixture.h"
#include "tests/chat/support/chat_peer_process.h"
#include "tests/chat/support/status_history.h"
#include "tests/support/pg_env.h"

#include <pqxx/pqxx>

namespace orvo::test {
namespace {

// Runs B's client as a child process, kills it at a chosen log line and checks what a restart on
// the same files makes of the half-finished backfill. The fixture creates the users and the
// conversation, and has the database record each status change through a trigger. The test then
// starts B once to set up its files, posts the texts while B is down, kills B during the catch-up
// and starts it again. At the end it compares B's chat file and both status histories with what
// was sent. The count is above one page of 200, so a second page of 100 remains.
constexpr int kTexts = 300;

struct KillMoment {
    const char* name;
    // The test waits for this text in B's log, so rewording that log message in the client means
    // changing it here too.
    const char* line;      // B's log line on which it is killed
    bool secondPage;       // after the first page went through, in the next run
};

// Lets GoogleTest print the moment's name instead of the raw bytes of the struct.
void PrintTo(const KillMoment& moment, std::ostream* out) { *out << moment.name; }

class BackfillKillStandin : public StandinSuite, public ::testing::WithParamInterface<KillMoment> {
protected:
    void SetUp() override
    {
        if (!server) GTEST_SKIP() << startError.toStdString();
        a = std::make_unique<Sender>(*server, QStringLiteral("ansel"));
        b = server->createUser(QStringLiteral("bert"));
        chatFile = dir.filePath(QStringLiteral("bert.db"));
        state = dir.filePath(QStringLiteral("bert-state"));
        talk = receiveId();
        post(QStringLiteral("conversations"),
             QJsonArray{QJsonObject{{"id", talk}, {"is_group", false}, {"created_by", a->id()}}});
        for (const QString& member : {a->id(), b.id})
            post(QStringLiteral("participants"), QJsonArray{QJsonObject{{"conversation_id", talk}, {"user_id", member}}});
        recordServerStatuses();
    }
    void TearDown() override
    {
        // Runs after a failed assertion as well, so no child process outlives its test; after a
        // skip there is no peer.
        if (peer) peer->kill();
    }

    void post(const QString& table, const QJsonArray& rows)
    {
        // A failed ASSERT here ends only this helper, not the test that called it, though the test
        // is marked as failed.
        const auto answer = server->sendJson("POST", QStringLiteral("/rest/v1/") + table, QJsonDocument(rows), server->serviceKey());
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
    }
    // Every change of a message's status on the server, in order.
    void recordServerStatuses()
    {
        const auto pg = pgTestServer();
        ASSERT_TRUE(pg);
        pqxx::connection connection(pg->connectionString(server->database()));
        // Without a transaction around them, the statements below each take effect at once.
        pqxx::nontransaction work(connection);
        // Set-up runs again for each kill moment, so these statements must bear being repeated on
        // the same database.
        work.exec("CREATE TABLE IF NOT EXISTS test_status_steps (seq bigserial PRIMARY KEY, message_id text, "
                  "old_status text, new_status text)");
        work.exec("CREATE OR REPLACE FUNCTION test_record_status() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                  "INSERT INTO test_status_steps (message_id, old_status, new_status) "
                  "VALUES (NEW.id::text, OLD.status, NEW.status); RETURN NEW; END $$");
        work.exec("DROP TRIGGER IF EXISTS test_status_steps_trigger ON messages");
        // IS DISTINCT FROM also compares null statuses, and an update that leaves the status as it
        // was adds no row.
        work.exec("CREATE TRIGGER test_status_steps_trigger AFTER UPDATE OF status ON messages FOR EACH ROW "
                  "WHEN (OLD.status IS DISTINCT FROM NEW.status) EXECUTE FUNCTION test_record_status()");
    }
    QStringList serverStepsBack(const QSet<QString>& ids)
    {
        const auto pg = pgTestServer();
        pqxx::connection connection(pg->connectionString(server->database()));
        pqxx::nontransaction work(connection);
        QStringList wrong;
        for (const auto& row : work.exec("SELECT message_id, old_status, new_status FROM test_status_steps ORDER BY seq")) {
            const QString id = QString::fromStdString(row[0].as<std::string>());
            // Read through c_str because as<std::string> throws on a null status.
            const QString from = QString::fromStdString(row[1].c_str());
            const QString to = QString::fromStdString(row[2].c_str());
            // Only a falling rank is a step back; equal ranks pass. Rows of other messages in the
            // table are left out.
            if (ids.contains(id) && chat::MessageStatus::rank(chat::StatusOrder::reconciliation, to) <
                                        chat::MessageStatus::rank(chat::StatusOrder::reconciliation, from))
                wrong << QStringLiteral("%1: %2 -> %3").arg(id, from, to);
        }
        return wrong;
    }

    // B started on its file and state folder; `ready` false: not waited for.
    void launchB(bool ready = true)
    {
        peer = std::make_unique<ChatPeerProcess>();
        peer->setErrorFile(chatFile + QStringLiteral(".stderr"));
        QString error;
        // The same chat file and state folder go to each start, which is how a restarted B finds
        // what the killed one left behind.
        ASSERT_TRUE(peer->launch(QStringLiteral(ORVO_CHAT_USER_PEER),
                                 {server->url(), QString::fromLatin1(server->anonKey()), b.email, b.password, chatFile, state},
                                 &error))
            << error.toStdString();
        if (ready) {
            ASSERT_TRUE(peer->waitReady(&error)) << error.toStdString();
        }
    }
    // Runs after B's start until a run reads an empty page.
    void catchUp()
    {
        ASSERT_TRUE(peer->waitForLine(QStringLiteral("Initial backfill sync"))) << peer->errorTail(4000).toStdString();
        // A page holds 200 rows, so 300 texts need two runs and an empty one at most; five leave
        // some room. Each sync must answer "true" before the next look at the log.
        for (int run = 0; run < 5 && !peer->waitForLine(QStringLiteral("📡 Received 0 "), 0, 0); ++run)
            ASSERT_EQ(peer->command(QStringLiteral("sync")), QStringLiteral("true"));
        ASSERT_TRUE(peer->waitForLine(QStringLiteral("📡 Received 0 "), 0, 0));
    }
    // A text sealed for B, as A's client writes it.
    QJsonObject sealedRow(const QString& text)
    {
        const chat::EncryptedData sealed = a->seal(text, b.id, talk);
        // The readable content stays empty: the text travels only in encrypted_content, and B
        // needs the iv and authTag to open it.
        return {{"id", receiveId()}, {"conversation_id", talk}, {"sender_id", a->id()}, {"content", ""},
                {"message_type", "text"}, {"is_encrypted", true}, {"encrypted_content", sealed.encrypted},
                {"encryption_metadata", QJsonObject{{"iv", sealed.iv}, {"authTag", sealed.authTag.value_or(QString())}}},
                {"status", "sent"}};
    }
    QJsonArray serverRows()
    {
        return server->send("GET", QStringLiteral("/rest/v1/messages?select=id,status&conversation_id=eq.") + talk, {},
                            server->serviceKey()).json().array();
    }
    bool allDeliveredOnServer()
    {
        const QJsonArray rows = serverRows();
        // The count is checked first because all_of is true for an empty list, so an empty answer
        // from the server would otherwise pass.
        return rows.size() == kTexts && std::all_of(rows.begin(), rows.end(), [](const QJsonValue& row) {
                   const QString status = row.toObject().value(QStringLiteral("status")).toString();
                   return status == QLatin1String("delivered") || status == QLatin1String("read");
               });
    }

    // Declared first and so destroyed last: the folder is removed only after the peer object is
    // gone.
    QTemporaryDir dir;
    QString chatFile;
    QString state;
    std::unique_ptr<Sender> a;
    StandinProcess::User b;
    QString talk;
    std::unique_ptr<ChatPeerProcess> peer;
};

TEST_P(BackfillKillStandin, KilledMidBackfillAndStartedAgainEndsWithEachTextOnceDelivered)
{
    const KillMoment moment = GetParam();
    // B's first start publishes its key and notes when it first ran.
    launchB();
    ASSERT_TRUE(peer->waitForLine(QStringLiteral("Initial backfill sync"))) << peer->errorTail(4000).toStdString();
    peer->quit();
    {
        // The block closes the file again before B is next started on it. The history is installed
        // after B's first start and before the texts are sent, so it covers them from their first
        // status.
        chat::ChatDatabase file(chatFile);
        StatusHistory::install(file);
    }

    QHash<QString, QString> sent;
    for (int i = 0; i < kTexts; ++i) {
        const QString text = QStringLiteral("text %1").arg(i);
        const QJsonObject row = sealedRow(text);
        // One request for each text, since rows posted in one request would share the server's
        // time.
        post(QStringLiteral("messages"), QJsonArray{row});
        sent.insert(row.value(QStringLiteral("id")).toString(), text);
    }

    // For a kill in the first page the start is not waited for, as its own backfill already writes
    // the awaited line.
    launchB(moment.secondPage);
    if (moment.secondPage) {
        ASSERT_TRUE(peer->waitForLine(QStringLiteral("Initial backfill sync completed")));
        // The first run ended after 200 texts, so this one reads the other 100. It is posted
        // without waiting for an answer, because B is killed while it runs.
        peer->post(QStringLiteral("sync"));
    }
    ASSERT_TRUE(peer->waitForLine(QString::fromUtf8(moment.line))) << peer->errorTail(4000).toStdString();
    // Unlike quit, this gives B no chance to finish or save anything.
    peer->kill();

    launchB();
    catchUp();
    // Acknowledgements may reach the server after the sync has answered, hence the wait. The
    // message after it is built only on failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allDeliveredOnServer(); }, 60000)) << [&] {
        QStringList behind;
        for (const QJsonValue& row : serverRows())
            if (row.toObject().value(QStringLiteral("status")).toString() == QLatin1String("sent"))
                behind << row.toObject().value(QStringLiteral("id")).toString();
        return QStringLiteral("%1 still \"sent\", e.g. %2").arg(behind.size()).arg(behind.value(0)).toStdString();
    }();
    // B ends before the test opens the same file itself.
    peer->quit();

    chat::ChatDatabase file(chatFile);
    auto read = file.run([conversation = talk](chat::ChatDatabaseBase& db) {
        return db.messages().select(QStringLiteral("WHERE \"conversation_id\" = ?"), {conversation});
    });
    // Waiting here sets a limit; result() on an unfinished future would block without one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 15000));
    QHash<QString, QString> stored;
    for (const chat::Message& m : read.result()) {
        // Checked before the insert, which would silently replace an earlier row of the same id.
        EXPECT_FALSE(stored.contains(m.id)) << m.id.toStdString();
        stored.insert(m.id, m.content.value_or(QString()));
        EXPECT_EQ(m.status, QStringLiteral("delivered")) << m.id.toStdString();
    }
    EXPECT_EQ(stored.size(), kTexts);
    // Compares ids and opened texts together, so a text stored without content fails as well.
    EXPECT_EQ(stored, sent);
    EXPECT_EQ(StatusHistory::stepsBack(file), QStringList());
    const QList<QString> ids = sent.keys();
    EXPECT_EQ(serverStepsBack(QSet<QString>(ids.begin(), ids.end())), QStringList());
}

// The first two lines belong to the first page of 200. "100 of 100" can only be the second page,
// as 300 - 200 = 100.
INSTANTIATE_TEST_SUITE_P(
    Moments, BackfillKillStandin,
    ::testing::Values(KillMoment{"AsTheFirstPageArrives", "📡 Received 200 ", false},
                      KillMoment{"OnceTheFirstPageIsStored", "messages saved to DB in one transaction", false},
                      KillMoment{"InTheSecondPage", "100 of 100 sealed texts opened", true}),
    [](const ::testing::TestParamInfo<KillMoment>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
