// One backfill page of 200 sealed texts A sent while B was away, through the
// stand-in on loopback: B's backfill run (the page read, the rows decrypted
// and stored with their chat preview, unread steps and notifications, the
// cursor saved, the status and edit catch-up) against a bare read of the same
// page through B's REST client plus the 200 rows inserted raw in one
// transaction. Both are measured in the same run (the first backfill also
// makes the chat, the sender's profile and the shared key); counters give
// medians in milliseconds (aim: at most 3x the bare one, under 2 s), and the
// time until the server holds every row "delivered" (the acknowledgements go
// out as the run ends). Runs against a stand-in on the test cluster
// (ORVO_TEST_PG_*), on processors outside the program's set when the machine
// has any (bench/standin_processors.h).
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "chat/database/chat_database.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/backfill_cursor.h"
#include "chat/services/chat_session.h"
#include "chat/services/message_catchup.h"
#include "chat/services/message_service.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/orvo_messaging_service.h"
#include "chat/services/sync_coordinator.h"
#include "bench/standin_processors.h"
#include "tests/backend/standin_process.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/support/loopback_proxy.h"
#include "tests/support/temp_preferences.h"

#include "base/sqlite/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using orvo::test::StandinProcess;

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool waitFor(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

// A real event loop, as the program's UI thread runs one: the decryption and
// the REST calls answer there, and a polling wait would add its naps to each.
bool loopUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    check.start();
    if (!done()) loop.exec();
    return done();
}

void clearMessages(orvo::chat::ChatDatabase& database)
{
    database.run([](orvo::chat::ChatDatabaseBase& db) { db.connection().exec("DELETE FROM messages"); }).waitForFinished();
}

void BM_BackfillPageOf200(benchmark::State& state)
{
    orvo::test::TempPreferences preferences;
    StandinProcess server;
    QString error;
    if (!server.start({}, &error)) return state.SkipWithError("no stand-in");
    // The backend it stands for answers both sides from processors of its own.
    (void)orvo::bench::moveOffProgramProcessors(server.processId());
    orvo::test::Device a(server, server.createUser(QStringLiteral("anna")));
    if (!a.generate()) return state.SkipWithError("no keys for A");
    const StandinProcess::User b = server.createUser(QStringLiteral("ben"));

    orvo::test::DeviceStore sessionStore;
    orvo::test::DeviceStore keys;
    QNetworkAccessManager network;
    // B behind a proxy that holds every realtime frame: only the backfill brings the rows.
    orvo::test::LoopbackProxy proxy(QUrl(server.url()).port());
    if (!proxy.start()) return state.SkipWithError("no proxy");
    proxy.setServerFrameMode(orvo::test::LoopbackProxy::FrameMode::hold);
    orvo::backend::BackendSession session({QUrl(proxy.url()), server.anonKey()}, sessionStore, &network);
    std::optional<std::optional<orvo::backend::BackendError>> signedIn;
    session.signInWithPassword(b.email, b.password, nullptr, [&](const auto& e) { signedIn = e; });
    if (!waitFor([&] { return signedIn.has_value(); }, 15000) || signedIn->has_value())
        return state.SkipWithError("B not signed in");
    QTemporaryDir dir;
    auto database = std::make_shared<orvo::chat::ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
    auto setup = [&] {
        orvo::chat::ChatSessionSetup p;
        p.backend = &session;
        p.database = database;
        p.keyStore = &keys;
        p.groupKeySalt = QStringLiteral("bench-salt-18-char");
        return p;
    };
    orvo::chat::OrvoMessagingService facade(session, {proxy.url(), QString::fromUtf8(server.anonKey())}, setup);
    auto started = facade.initialize();
    if (!waitFor([&] { return started.isFinished(); }, 60000)) return state.SkipWithError("B's chat did not start");
    // B's keys are published by its start.
    (void)QTest::qWaitFor([] { return !orvo::chat::SyncCoordinator::instance().isSyncing(); }, 30000);
    QObject context;
    // The conversation and 200 sealed rows, which B's channel never hears.
    std::optional<orvo::backend::RestResponse> made;
    a.rest->send(orvo::backend::RestQuery::rpc(QStringLiteral("get_or_create_direct_conversation"),
                                               QJsonDocument(QJsonObject{{"user1_id", a.user.id}, {"user2_id", b.id}})),
                 &context, [&](const orvo::backend::RestResponse& r) { made = r; });
    if (!waitFor([&] { return made.has_value(); }, 15000) || !made->ok()) return state.SkipWithError("no conversation");
    const QString conversation = made->data.toString();
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-600);
    QJsonArray rows;
    for (int i = 0; i < 200; ++i) {
        const auto seal = [&] {
            return orvo::test::await<orvo::chat::EncryptedData>([&](QObject* c, auto d) {
                a.service->encryptMessage(QStringLiteral("message %1 of the gap").arg(i), a.user.id, b.id, conversation, c, d);
            });
        };
        auto sealed = seal();
        // B's public key may still be on its way.
        for (int attempt = 0; !sealed.ok() && i == 0 && attempt < 30; ++attempt) {
            QTest::qWait(500);
            sealed = seal();
        }
        if (!sealed.ok()) return state.SkipWithError("sealing failed");
        rows.append(QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"conversation_id", conversation},
                                {"sender_id", a.user.id}, {"content", ""}, {"message_type", "text"}, {"is_encrypted", true},
                                {"encrypted_content", sealed.value->encrypted},
                                {"encryption_metadata", sealed.value->toJsonMediaMetadata()}, {"status", "sent"},
                                {"created_at", start.addMSecs(i * 10).toString(Qt::ISODateWithMs)}});
    }
    const auto posted = server.sendJson("POST", QStringLiteral("/rest/v1/messages"), QJsonDocument(rows), server.serviceKey());
    if (posted.status >= 300) return state.SkipWithError("rows not inserted");
    const QString before = start.addSecs(-1).toString(Qt::ISODateWithMs) + QStringLiteral("|00000000-0000-4000-8000-000000000000");

    const auto count = [&] {
        return database->run([](orvo::chat::ChatDatabaseBase& db) { return int(db.messages().select().size()); }).result();
    };

    orvo::backend::RestClient rest(session);
    const auto page = orvo::backend::RestQuery::from(QStringLiteral("messages"))
                          .select()
                          .where(orvo::backend::RestFilter::gt(QStringLiteral("created_at"), start.addSecs(-1).toString(Qt::ISODateWithMs)))
                          .order(QStringLiteral("created_at"), orvo::backend::Direction::ascending)
                          .limit(200);
    const QString rowsOfConversation = QStringLiteral("/rest/v1/messages?conversation_id=eq.") + conversation;
    const auto delivered = [&] {
        const auto answer = server.send("GET", rowsOfConversation + QStringLiteral("&status=eq.delivered&select=id"), {}, server.serviceKey());
        return answer.json().array().size();
    };
    const auto settle = [] { loopUntil([] { return false; }, 1500); };
    std::vector<double> backfill, acknowledged, bare;
    for (auto _ : state) {
        // Every row "sent" again, so each run's acknowledgements change them all.
        server.sendJson("PATCH", rowsOfConversation, QJsonDocument(QJsonObject{{"status", "sent"}}), server.serviceKey());
        // The stand-in broadcasts the changes after answering; neither side is timed in its wake.
        settle();
        // B's channel never joins behind the proxy, and each of its rebuilds
        // starts a backfill: none may run into the timed one, nor store the
        // page or move the cursor before it.
        if (!waitFor([] { return !orvo::chat::SyncCoordinator::instance().isSyncing(); }, 60000))
            return state.SkipWithError("a backfill did not end");
        clearMessages(*database);
        QSettings().setValue(orvo::chat::BackfillCursor::preferenceKey(b.id), before);
        QElapsedTimer timer;
        timer.start();
        // Asked on the service's thread without holding this one, as the program
        // asks it: this thread serves B's backend client meanwhile.
        QFuture<bool> run;
        std::atomic<bool> asked = false;
        QEventLoop answered;
        std::optional<double> took;
        facade.session()->onServiceThread([&](orvo::chat::MessageService& service) {
            run = service.findChild<orvo::chat::MessageCatchup*>()->requestSync();
            asked.store(true, std::memory_order_release);
            // The clock stops when the answer comes, not at a polling check after it,
            // nor after the events this thread was given meanwhile (the run's later
            // calls), which the loop still delivers once it was told to quit.
            QMetaObject::invokeMethod(&context, [&] {
                auto* watcher = new QFutureWatcher<bool>(&context);
                QObject::connect(watcher, &QFutureWatcherBase::finished, &answered, [&answered, &took, &timer, watcher] {
                    took = double(timer.nsecsElapsed()) / 1e6;
                    watcher->deleteLater();
                    answered.quit();
                });
                watcher->setFuture(run);
            });
        });
        const auto ran = [&] { return asked.load(std::memory_order_acquire) && run.isFinished(); };
        QTimer::singleShot(60000, &answered, &QEventLoop::quit);
        // Always run: the watcher is made in this loop, never after it.
        answered.exec();
        const bool finished = ran() && took;
        // The check of the stored rows is not timed.
        if (!finished || !run.result() || count() != 200) return state.SkipWithError("backfill run failed");
        backfill.push_back(*took);
        // The acknowledgements go out as the run ends; the bare read waits for them.
        if (!waitFor([&] { return delivered() == 200; }, 30000)) return state.SkipWithError("acknowledgements missing");
        acknowledged.push_back(double(timer.nsecsElapsed()) / 1e6);
        settle();

        // The bare page read and raw inserts of the same rows.
        if (!waitFor([] { return !orvo::chat::SyncCoordinator::instance().isSyncing(); }, 60000))
            return state.SkipWithError("a backfill did not end");
        clearMessages(*database);
        timer.restart();
        std::optional<orvo::backend::RestResponse> read;
        QEventLoop received;
        rest.send(page, &context, [&](const orvo::backend::RestResponse& r) {
            read = r;
            received.quit();
        });
        QTimer::singleShot(15000, &received, &QEventLoop::quit);
        if (!read) received.exec();
        if (!read || !read->ok()) return state.SkipWithError("bare read failed");
        const QJsonArray got = read->data.toArray();
        database
            ->run([got](orvo::chat::ChatDatabaseBase& db) {
                orvo::sql::Transaction tx(db.connection());
                for (const QJsonValue& value : got) {
                    const QJsonObject row = value.toObject();
                    auto m = orvo::chat::MessagesCompanion::insert(
                        row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("conversation_id")).toString(),
                        row.value(QStringLiteral("sender_id")).toString(), QStringLiteral("text"), QStringLiteral("delivered"),
                        QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
                    m.encryptedContent = std::optional(row.value(QStringLiteral("encrypted_content")).toString());
                    db.messages().insert(m);
                }
                tx.commit();
            })
            .waitForFinished();
        bare.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["backfill_median_ms"] = median(backfill);
    state.counters["acknowledged_median_ms"] = median(acknowledged);
    state.counters["bare_median_ms"] = median(bare);
    state.counters["ratio"] = median(backfill) / std::max(0.001, median(bare));
    auto ended = facade.dispose();
    waitFor([&] { return ended.isFinished(); }, 15000);
}
BENCHMARK(BM_BackfillPageOf200)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    orvo::chat::OrvoChat::resetForTests();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
