// Healing of messages a peer could not decrypt, on a backend stand-in (needs
// the test cluster, ORVO_TEST_PG_*). B's whole chat sends a text sealed with a
// wrong secret; A reports "decryption_failed" through the status procedure.
// Timed from the report: B's re-encrypted row rewritten (heard through B's own
// channel, re-sealed, updated in place) and A's readable text (A reads the
// row and decrypts it), against a bare re-seal plus update of the same row
// and a bare read plus decrypt; median of 50. Beside it one rotation of a
// 50-member group started by a rekey signal, against the bare remote
// procedure publishing the same wraps. And the public-key check of a
// conversation's opening against a bare read of the peer's key row.
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "bench/wait_until.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/database/chat_database.h"
#include "chat/services/chat_sending.h"
#include "chat/services/chat_session.h"
#include "chat/services/decryption_recovery.h"
#include "chat/services/group_key_service.h"
#include "chat/services/message_reencryption.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/orvo_messaging_service.h"
#include "chat/services/public_key_check.h"
#include "chat/services/rekey_signals.h"
#include "chat/services/status_rpc.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/chat/support/fake_status_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using namespace orvo;

// The same unbraced form is sent to the server and compared with ids that come back, so plain
// string equality is enough.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

template <typename Done>
bool waitUntil(Done done, int timeoutMs = 60000)
{
    return orvo::bench::waitUntil(done, timeoutMs);
}

// Turns a callback call into a blocking one by running the event loop until the value arrives. An
// empty result means that nothing came within the default 60 seconds; an error sent by the server
// is still an answer, so callers check both. The context object lives only as long as this call.
template <class T, class Call>
std::optional<T> answer(Call call)
{
    std::optional<T> got;
    QObject context;
    call(&context, [&](const T& value) { got = value; });
    waitUntil([&] { return got.has_value(); });
    return got;
}

// Sorts its own copy and takes the element at size / 2: index 25 of 50 samples, the upper of the
// two middle ones, or index 4 of 9. Without samples no counter is set.
void median(benchmark::State& state, const char* name, std::vector<double> ms)
{
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters[name] = ms[ms.size() / 2];
}

// One sender with a whole running chat, and one peer that is only a device with keys. The order of
// the fields matters: they are destroyed from the bottom up, so the facade goes before the
// database, session, key stores and server it works on. A non-empty error marks a setup that
// failed part way, with the later pointers still null.
struct Heal {
    test::StandinProcess server;
    std::unique_ptr<test::Device> peer;
    test::StandinProcess::User user;
    test::DeviceStore sessionStore;
    test::DeviceStore keys;
    std::unique_ptr<backend::BackendSession> session;
    QTemporaryDir dir;
    std::shared_ptr<chat::ChatDatabase> database;
    std::unique_ptr<chat::OrvoMessagingService> facade;
    QString talk;
    QString error;
};

std::unique_ptr<Heal> healing;

// Builds the fixture on the first call and hands the same one to each later benchmark. A failed
// setup is kept too, not retried, so every caller must look at the error before touching the other
// fields.
Heal& heal()
{
    if (healing) return *healing;
    healing = std::make_unique<Heal>();
    Heal& h = *healing;
    if (!h.server.start({}, &h.error)) return h;
    h.peer = std::make_unique<test::Device>(h.server, h.server.createUser(QStringLiteral("peer")));
    // The comma expression stores the error and then returns the fixture, so the function leaves
    // with the reason recorded.
    if (!h.peer->generate()) return h.error = QStringLiteral("no peer key"), h;
    h.user = h.server.createUser(QStringLiteral("sender"));
    h.session = std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(h.server.url()), h.server.anonKey()},
                                                          h.sessionStore);
    std::optional<std::optional<backend::BackendError>> signedIn;
    h.session->signInWithPassword(h.user.email, h.user.password, nullptr, [&](const auto& e) { signedIn = e; });
    if (!waitUntil([&] { return signedIn.has_value(); }) || signedIn->has_value()) return h.error = QStringLiteral("no sign-in"), h;
    h.database = std::make_shared<chat::ChatDatabase>(h.dir.filePath(QStringLiteral("orvo_chat.db")));
    // The setup function holds a reference to the fixture. That works because the fixture sits on
    // the heap and stays at its address until main resets it.
    h.facade = std::make_unique<chat::OrvoMessagingService>(
        *h.session, chat::MessagingEnvironment{h.server.url(), QString::fromUtf8(h.server.anonKey())}, [&h] {
            chat::ChatSessionSetup p;
            p.backend = h.session.get();
            p.database = h.database;
            p.keyStore = &h.keys;
            p.groupKeySalt = QStringLiteral("test-salt-18-chars");
            return p;
        });
    auto started = h.facade->initialize();
    // A finished initialization is not enough. The healing benchmark depends on the sender hearing
    // the report over its own channel, so at least one subscription must have gone through as
    // well.
    if (!waitUntil([&] {
            const auto running = chat::ChatSession::current();
            return started.isFinished() && running && running->timesSubscribed() > 0;
        }))
        return h.error = QStringLiteral("never subscribed"), h;
    h.talk = newId();
    // The conversation and its two participants are written with the service key, directly on the
    // server and not through the chat being measured.
    h.server.sendJson("POST", QStringLiteral("/rest/v1/conversations"),
                      QJsonDocument(QJsonObject{{"id", h.talk}, {"is_group", false}, {"created_by", h.user.id}}), h.server.serviceKey());
    for (const QString& member : {h.user.id, h.peer->user.id})
        h.server.sendJson("POST", QStringLiteral("/rest/v1/participants"),
                          QJsonDocument(QJsonObject{{"conversation_id", h.talk}, {"user_id", member}}), h.server.serviceKey());
    return h;
}

// The peer's own read of a row: fetched with its session and decrypted.
bool peerReads(Heal& h, const QString& id, const QString& expected)
{
    const auto row = answer<backend::RestResponse>([&](QObject* c, auto d) {
        h.peer->rest->send(backend::RestQuery::from(QStringLiteral("messages")).select().eq(QStringLiteral("id"), id), c, d);
    });
    if (!row || row->error || row->data.toArray().isEmpty()) return false;
    const QJsonObject r = row->data.toArray().first().toObject();
    const QJsonObject meta = r.value(QStringLiteral("encryption_metadata")).toObject();
    // The ciphertext is a column of its own, while the IV and the authentication tag come from the
    // metadata object; decryption needs all three from the same sealing.
    const chat::EncryptedData data{r.value(QStringLiteral("encrypted_content")).toString(), meta.value(QStringLiteral("iv")).toString(),
                                   meta.value(QStringLiteral("authTag")).toString()};
    const auto text = test::await<QString>(
        [&](QObject* c, auto d) { h.peer->service->decryptMessage(data, h.peer->user.id, h.user.id, h.talk, c, d); });
    return text.ok() && *text.value == expected;
}

// Each round breaks one message, reports it as the peer would and follows it until the peer can
// read it. Breaking and sending happen before the timer starts, so only the healing is timed.
void BM_ReportToReencryptedRowAndReadableText(benchmark::State& state)
{
    Heal& h = heal();
    if (!h.error.isEmpty()) return state.SkipWithError(h.error.toStdString().c_str());
    auto running = chat::ChatSession::current();
    chat::StatusRpc peerStatus(*h.peer->rest);
    std::vector<double> toRow, toText;
    int round = 0;
    for (auto _ : state) {
        // A wrong secret for each round's message: a fresh conversation secret is agreed on the rewrap.
        (void)test::await<bool>([&](QObject* c, auto d) {
            running->encryption().invalidateKeysForRecipient(h.peer->user.id, h.talk, c, d);
        });
        // 32 random bytes that the peer does not hold, put directly into the sender's key store
        // under the conversation's name. This comes after the invalidation has been awaited and
        // before the send, so that the message is sealed with the planted secret.
        h.keys.entries.insert(chat::ChatKeyNames::sharedSecret(h.talk),
                              chat::CryptoPrimitives::toBase64(chat::CryptoPrimitives::randomBytes(32).toByteArray()));
        const QString text = QStringLiteral("ping %1").arg(++round);
        chat::TextSendRequest request;
        // Choosing the id here lets the report, the rewrapped signal and the peer's read all be
        // matched to this one message.
        request.providedMessageId = newId();
        request.content = text;
        request.conversationId = h.talk;
        auto sent = running->sending()->sender().sendMessage(request);
        if (!waitUntil([&] { return sent.isFinished(); }) || !sent.result()) return state.SkipWithError("send failed");
        const QString id = *request.providedMessageId;
        bool rewritten = false;
        // Connected before the report is sent, so the signal cannot be missed. Once true the flag
        // stays true, even if a rewrap of some other message is announced afterwards.
        const auto connection = QObject::connect(&running->recovery()->reencryption(), &chat::MessageReencryption::rewrapped,
                                                 [&](const QString& done) { rewritten = rewritten || done == id; });
        QElapsedTimer timer;
        timer.start();
        // Sent through the peer's own client. The reply is ignored on purpose: the measured end is
        // the rewrapped signal, not the acceptance of the report.
        peerStatus.updateMessageStatusBatch(QJsonArray{QJsonObject{{"message_id", id}, {"status", "decryption_failed"}}},
                                            QSet<QString>{}, running.get(), [](const QJsonObject&) {});
        const bool ok = waitUntil([&] { return rewritten; });
        toRow.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The lambda refers to locals of this iteration, so the connection must end before they go
        // out of scope. It is cut ahead of the check below, which may return early.
        QObject::disconnect(connection);
        if (!ok || !peerReads(h, id, text)) return state.SkipWithError("never healed");
        // Read from the same timer as the row time, so it includes it: a row at 40 ms and a text
        // at 55 ms mean that 15 ms went into the peer's read and decryption.
        toText.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The library expects seconds, the samples are in milliseconds: 55 ms is passed as 0.055.
        state.SetIterationTime(toText.back() / 1000.0);
    }
    median(state, "report_to_row_ms", toRow);
    median(state, "report_to_text_ms", toText);
}

// The same work bare: a re-seal with the conversation secret and one update of
// the row (the round trip of a report excluded), then the peer's read.
void BM_BareResealUpdateAndRead(benchmark::State& state)
{
    Heal& h = heal();
    if (!h.error.isEmpty()) return state.SkipWithError(h.error.toStdString().c_str());
    auto running = chat::ChatSession::current();
    const QString id = newId();
    // A single row, made once before timing, serves all iterations. It starts without ciphertext
    // and with the failed status; the first update gives it both its content and the status
    // "sent".
    h.server.sendJson("POST", QStringLiteral("/rest/v1/messages"),
                      QJsonDocument(QJsonObject{{"id", id}, {"conversation_id", h.talk}, {"sender_id", h.user.id},
                                                {"message_type", "text"}, {"status", "decryption_failed"}}),
                      h.server.serviceKey());
    std::vector<double> toRow, toText;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Sealing is inside the timed part, because the healing path compared with this one has to
        // seal again as well.
        const auto sealed = test::await<chat::EncryptedData>([&](QObject* c, auto d) {
            running->encryption().encryptMessage(QStringLiteral("ping"), h.user.id, h.peer->user.id, h.talk, c, d);
        });
        if (!sealed.ok()) return state.SkipWithError("seal failed");
        const QJsonObject values{{"encrypted_content", sealed.value->encrypted}, {"is_encrypted", true}, {"status", "sent"},
                                 {"encryption_metadata", sealed.value->toJson()}};
        // Goes through the running session's client, so the update is made as the sender and not
        // with the service key that created the row.
        const auto updated = answer<backend::RestResponse>([&](QObject* c, auto d) {
            running->rest().send(backend::RestQuery::from(QStringLiteral("messages")).update(QJsonDocument(values)).eq(QStringLiteral("id"), id), c, d);
        });
        // Two kinds of failure: no value means that no answer came in time, a value with an error
        // carries the server's message, which is passed on.
        if (!updated || updated->error)
            return state.SkipWithError(updated ? updated->error->message.toStdString().c_str() : "update unanswered");
        toRow.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Confirms that the updated row can really be read before its time counts, with the same
        // helper that ends the healing round, so the two text times cover the same last step.
        if (!peerReads(h, id, QStringLiteral("ping"))) return state.SkipWithError("unreadable");
        toText.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(toText.back() / 1000.0);
    }
    median(state, "row_ms", toRow);
    median(state, "text_ms", toText);
}


// --- rotation of a 50-member group by a rekey signal ---------------------------------

constexpr int kMembers = 50;

// The handler is built from references to the key service, the clock and the first member's
// clients. It is declared after them and so destroyed before them. Two groups with the same
// members keep the measured rotations apart from the bare ones.
struct Rotate {
    std::vector<std::unique_ptr<test::Device>> members;  // the first is the admin
    QStringList ids;
    QString group;
    QString bareGroup;
    std::unique_ptr<chat::GroupKeyService> groups;
    test::FakeStatusClock clock;
    std::unique_ptr<chat::RekeySignals> handler;
    QString error;
};

std::unique_ptr<Rotate> rotating;

// The first id becomes the creator, so the list must not be empty. All participants go in one
// request; if the server refuses it, the returned id is empty, which the caller takes as failure.
QString makeGroup(Heal& h, const QStringList& ids)
{
    const QString group = newId();
    h.server.sendJson("POST", QStringLiteral("/rest/v1/conversations"),
                      QJsonDocument(QJsonObject{{"id", group}, {"is_group", true}, {"created_by", ids.first()}}), h.server.serviceKey());
    QJsonArray rows;
    for (const QString& id : ids) rows.append(QJsonObject{{"conversation_id", group}, {"user_id", id}});
    const auto joined = h.server.sendJson("POST", QStringLiteral("/rest/v1/participants"), QJsonDocument(rows), h.server.serviceKey());
    return joined.status < 300 ? group : QString();
}

// Reuses the healing fixture's server and passes on its error if that setup failed. Creating 50
// users, each with its own key pair, is slow, so this too is done once and kept for both rotation
// benchmarks.
Rotate& rotation()
{
    if (rotating) return *rotating;
    rotating = std::make_unique<Rotate>();
    Rotate& r = *rotating;
    Heal& h = heal();
    if (!h.error.isEmpty()) return r.error = h.error, r;
    for (int i = 0; i < kMembers; ++i) {
        r.members.push_back(std::make_unique<test::Device>(h.server, h.server.createUser(QStringLiteral("member%1").arg(i))));
        if (!r.members.back()->generate()) return r.error = QStringLiteral("no member key"), r;
        r.ids << r.members.back()->user.id;
    }
    r.group = makeGroup(h, r.ids);
    r.bareGroup = makeGroup(h, r.ids);
    if (r.group.isEmpty() || r.bareGroup.isEmpty()) return r.error = QStringLiteral("no group"), r;
    // The first member is also the creator of both groups. The key service and the signal handler
    // run with this device's keys and clients.
    test::Device& admin = *r.members.front();
    r.groups = std::make_unique<chat::GroupKeyService>(*admin.service, *admin.queries, *admin.rest, &admin.keys,
                                                       QStringLiteral("test-salt-18-chars"), admin.names());
    r.handler = std::make_unique<chat::RekeySignals>(
        chat::RekeySignals::Parts{*r.groups, *admin.queries, *admin.rest, &r.clock, {}, {}});
    return r;
}

// Inserts a signal and reads it back, so that the handler gets the row as the database holds it,
// with any columns filled in there. The affected member is the second one, not the admin who
// rotates. The result is an empty object if the row cannot be read.
QJsonObject newSignal(Heal& h, const Rotate& r)
{
    const QString id = newId();
    h.server.sendJson("POST", QStringLiteral("/rest/v1/group_peer_rekey_signals"),
                      QJsonDocument(QJsonObject{{"id", id}, {"conversation_id", r.group}, {"affected_user_id", r.ids.at(1)},
                                                {"public_key_id", newId()}}),
                      h.server.serviceKey());
    const QJsonArray rows = h.server.send("GET", QStringLiteral("/rest/v1/group_peer_rekey_signals?select=*&id=eq.") + id, {},
                                          h.server.serviceKey()).json().array();
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

void BM_PeerRekeyRotation50(benchmark::State& state)
{
    Rotate& r = rotation();
    if (!r.error.isEmpty()) return state.SkipWithError(r.error.toStdString().c_str());
    Heal& h = heal();
    std::vector<double> ms;
    for (auto _ : state) {
        const QJsonObject signal = newSignal(h, r);
        // The handler was given this fake clock, so time moves on for it between rounds without
        // any real waiting.
        r.clock.advance(30000);
        const int before = r.handler->rotations();
        QElapsedTimer timer;
        timer.start();
        auto done = r.handler->_handleGroupPeerRekeySignal(signal, r.ids.first());
        // A finished future does not prove that a key was rotated, so the handler's own count must
        // have grown by exactly one: from 3 to 4, say. Without this check a signal that was
        // skipped would be timed as a very fast rotation.
        if (!waitUntil([&] { return done.isFinished(); }) || r.handler->rotations() != before + 1)
            return state.SkipWithError("no rotation");
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(ms.back() / 1000.0);
    }
    median(state, "median_ms", ms);
}

// The remote procedure alone with the wraps the last rotation published, one
// epoch further each time in a group of its own.
void BM_BareRotationPublish50(benchmark::State& state)
{
    Rotate& r = rotation();
    if (!r.error.isEmpty()) return state.SkipWithError(r.error.toStdString().c_str());
    Heal& h = heal();
    const QJsonArray latest = h.server.send("GET", QStringLiteral("/rest/v1/group_encryption_epochs?select=epoch&conversation_id=eq.%1&order=epoch.desc&limit=1").arg(r.group),
                                            {}, h.server.serviceKey()).json().array();
    if (latest.isEmpty()) return state.SkipWithError("run BM_PeerRekeyRotation50 first");
    const int epoch = latest.first().toObject().value(QStringLiteral("epoch")).toInt();
    const QJsonArray wraps = h.server.send("GET", QStringLiteral("/rest/v1/group_key_wraps?select=target_user_id,ciphertext,iv,auth_tag&conversation_id=eq.%1&epoch=eq.%2")
                                                      .arg(r.group).arg(epoch),
                                           {}, h.server.serviceKey()).json().array();
    // There must be one wrap for each of the 50 members, otherwise the bare call would carry a
    // smaller payload than the rotation it is compared with.
    if (wraps.size() != kMembers) return state.SkipWithError("not every member wrapped");
    // Static because the group it counts for also outlives a single call of this function. The
    // increment comes before use, so nine iterations publish epochs 1 to 9, and a further call
    // would go on with 10.
    static int bareEpoch = 0;
    test::Device& admin = *r.members.front();
    std::vector<double> ms;
    for (auto _ : state) {
        // The same wraps are sent for each epoch. Only the publishing is timed here, so making new
        // keys and wrapping them stays out of the figure.
        const QJsonObject args{{"p_conversation_id", r.bareGroup}, {"p_epoch", ++bareEpoch}, {"p_creator_id", admin.user.id},
                               {"p_reason", "peer_rekey"}, {"p_wraps", wraps}};
        QElapsedTimer timer;
        timer.start();
        const auto published = answer<backend::RestResponse>([&](QObject* c, auto d) {
            admin.rest->send(backend::RestQuery::rpc(QStringLiteral("rotate_group_epoch_atomic"), QJsonDocument(args)), c, d);
        });
        if (!published || published->error) return state.SkipWithError("publishing failed");
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(ms.back() / 1000.0);
    }
    median(state, "median_ms", ms);
}

// The public-key check a conversation's opening starts: the peer's published
// key read and compared with the cached one (here unchanged, as on most
// openings). Timed to its answer, and the part that holds the UI thread (the
// call itself, before its first round trip), against one bare read of the
// peer's key row.
void BM_PublicKeyCheckOnOpen(benchmark::State& state)
{
    Heal& h = heal();
    if (!h.error.isEmpty()) return state.SkipWithError(h.error.toStdString().c_str());
    auto running = chat::ChatSession::current();
    std::vector<double> toAnswer, held;
    for (auto _ : state) {
        QObject context;
        QElapsedTimer timer;
        timer.start();
        QFuture<QStringList> checked = chat::PublicKeyCheck::run(
            running->encryption(), running->queries(), running->rest(), {h.user.id, std::nullopt, h.peer->user.id}, &context);
        // Must be read right after the call and before the wait: from there on the event loop
        // runs, and the time would no longer be what the call itself holds the thread for.
        held.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!waitUntil([&] { return checked.isFinished(); })) return state.SkipWithError("the check never answered");
        // Counted from the same start, so it contains the held part: 2 ms held and 12 ms to the
        // answer leave 10 ms in which the thread was free for other events.
        toAnswer.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(toAnswer.back() / 1000.0);
    }
    median(state, "to_answer_ms", toAnswer);
    median(state, "ui_thread_ms", held);
}

// The lower bound for the check above: the same peer's key, read with the same client in one
// request, with no comparison.
void BM_BarePeerKeyRead(benchmark::State& state)
{
    Heal& h = heal();
    if (!h.error.isEmpty()) return state.SkipWithError(h.error.toStdString().c_str());
    auto running = chat::ChatSession::current();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto row = answer<backend::RestResponse>([&](QObject* c, auto d) {
            running->rest().send(backend::RestQuery::from(QStringLiteral("user_public_keys"))
                                     .select(QStringLiteral("public_key"))
                                     .eq(QStringLiteral("user_id"), h.peer->user.id),
                                 c, d);
        });
        if (!row || row->error) return state.SkipWithError("no key row");
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(ms.back() / 1000.0);
    }
    median(state, "median_ms", ms);
}

}  // namespace

// Manual time makes the library report only what SetIterationTime was given, so the untimed
// preparation in the loops does not count. The fixed iteration counts set the number of samples
// behind each median.
BENCHMARK(BM_PublicKeyCheckOnOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_BarePeerKeyRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_ReportToReencryptedRowAndReadableText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_BareResealUpdateAndRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
// Registered ahead of the bare publish, which needs the epoch and wraps these nine rotations leave
// behind. Running the bare one alone through a filter ends in its skip message.
BENCHMARK(BM_PeerRekeyRotation50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_BareRotationPublish50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fixture is null if no benchmark that needs it ran, and the facade is null if the setup
    // failed before reaching it. In both cases there is no chat to end.
    if (healing && healing->facade) {
        if (auto running = chat::ChatSession::current()) {
            // The session is ended while its server and the event loop still exist, and the wait
            // lets it finish. The handle held here is released before the reset that follows.
            auto ended = running->end();
            waitUntil([&] { return ended.isFinished(); });
        }
        chat::OrvoChat::resetForTests();
    }
    // Both fixtures are globals and would otherwise be destroyed after main returns, when the
    // application object is already gone. Their Qt objects are released here, while it still
    // exists.
    healing.reset();
    rotating.reset();
    return 0;
}
