// One whole group key rotation of a 50-member group (its admin and 49 others,
// each with a published device key) on the backend stand-in, as the admin's
// client makes it: the latest epoch, the members' public keys, 49 agreements
// and the self wrap, the publishing remote procedure, the new key kept in the
// credential store. A rotation fetches every member's public key afresh
// (key_reads_per_rotation), so a warm key service makes no difference.
// Beside it the publishing call alone as a bare request. Run with
// repetitions for the median, e.g. --benchmark_repetitions=9
// --benchmark_report_aggregates_only=true. The local work alone against
// bare OpenSSL is in chat_encryption_bench. Needs the test cluster
// (ORVO_TEST_PG_*).
#include "chat/services/group_key_service.h"
#include "tests/chat/services/encryption_test_device.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using orvo::chat::CryptoOutcome;
using orvo::chat::GroupEpochRotationOutcome;
using orvo::chat::GroupKeyService;
using orvo::test::Device;
using orvo::test::StandinProcess;

constexpr int kMembers = 50;
const QString kSalt = QStringLiteral("test-salt-18-chars");

struct GroupSetup {
    StandinProcess server;
    std::vector<std::unique_ptr<Device>> members;  // the first is the admin
    QStringList ids;
    QString group;
    QString error;
};

std::unique_ptr<GroupSetup> shared;

// One answer awaited in an event loop that the answer ends (at most a
// minute). Not QTest::qWaitFor: it sleeps 10 ms between its turns, which a
// rotation's dozen hops would add up.
struct Waiter {
    QEventLoop loop;
    bool done = false;
    void finish()
    {
        done = true;
        loop.quit();
    }
    bool wait()
    {
        if (!done) {
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done;
    }
};

// A group as the backend holds it: the conversation and its accepted
// members, written with the service key. Its id, empty when refused.
QString makeGroup(GroupSetup& s)
{
    const QString group = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto made = s.server.sendJson("POST", QStringLiteral("/rest/v1/conversations"),
                                        QJsonDocument(QJsonObject{{QStringLiteral("id"), group},
                                                                  {QStringLiteral("is_group"), true},
                                                                  {QStringLiteral("created_by"), s.ids.first()}}),
                                        s.server.serviceKey());
    QJsonArray rows;
    for (const QString& id : s.ids)
        rows.append(QJsonObject{{QStringLiteral("conversation_id"), group}, {QStringLiteral("user_id"), id},
                                {QStringLiteral("role"), id == s.ids.first() ? QStringLiteral("admin") : QStringLiteral("member")},
                                {QStringLiteral("invite_status"), QStringLiteral("accepted")}});
    const auto joined = s.server.sendJson("POST", QStringLiteral("/rest/v1/participants"), QJsonDocument(rows),
                                          s.server.serviceKey());
    return made.status < 300 && joined.status < 300 ? group : QString();
}

GroupSetup& setup()
{
    if (shared) return *shared;
    shared = std::make_unique<GroupSetup>();
    GroupSetup& s = *shared;
    if (!s.server.start({}, &s.error)) return s;
    for (int i = 0; i < kMembers; ++i) {
        s.members.push_back(std::make_unique<Device>(s.server, s.server.createUser(QStringLiteral("member%1").arg(i))));
        if (!s.members.back()->generate()) {
            s.error = QStringLiteral("no device key for member %1").arg(i);
            return s;
        }
        s.ids << s.members.back()->user.id;
    }
    s.group = makeGroup(s);
    if (s.group.isEmpty()) s.error = QStringLiteral("the group was not made");
    return s;
}

void BM_WholeRotation50(benchmark::State& state)
{
    GroupSetup& s = setup();
    if (!s.error.isEmpty()) return state.SkipWithError(s.error.toStdString().c_str());
    Device& admin = *s.members.front();
    GroupKeyService groups(*admin.service, *admin.queries, *admin.rest, &admin.keys, kSalt, admin.names());
    const int readsBefore = admin.network.keyReads;
    for (auto _ : state) {
        std::optional<CryptoOutcome<GroupEpochRotationOutcome>> outcome;
        QObject context;
        Waiter answer;
        groups.rotateGroupEncryptionEpoch(s.ids, admin.user.id, s.group, QStringLiteral("member_remove"), &context,
                                          [&](const CryptoOutcome<GroupEpochRotationOutcome>& o) {
                                              outcome = o;
                                              answer.finish();
                                          });
        if (!answer.wait()) return state.SkipWithError("no answer");
        if (!outcome->ok()) return state.SkipWithError(outcome->error.toStdString().c_str());
        if (!outcome->value->skipped.isEmpty()) return state.SkipWithError("a member got no wrap");
    }
    state.counters["key_reads_per_rotation"] =
        benchmark::Counter(admin.network.keyReads - readsBefore, benchmark::Counter::kAvgIterations);
}

// The publishing call alone, as a bare REST request with 50 ready wrap rows
// (one epoch further each time, in a group of its own): the backend's share
// of a rotation.
void BM_BarePublish50(benchmark::State& state)
{
    GroupSetup& s = setup();
    if (!s.error.isEmpty()) return state.SkipWithError(s.error.toStdString().c_str());
    Device& admin = *s.members.front();
    static const QString group = makeGroup(s);
    static int epoch = 0;
    if (group.isEmpty()) return state.SkipWithError("the second group was not made");
    QJsonArray wraps;
    for (const QString& id : s.ids)
        wraps.append(QJsonObject{{QStringLiteral("target_user_id"), id},
                                 {QStringLiteral("ciphertext"), QString(64, QLatin1Char('A'))},
                                 {QStringLiteral("iv"), QString(16, QLatin1Char('B'))},
                                 {QStringLiteral("auth_tag"), QJsonValue::Null}});
    for (auto _ : state) {
        const QJsonObject args{{QStringLiteral("p_conversation_id"), group}, {QStringLiteral("p_epoch"), ++epoch},
                               {QStringLiteral("p_creator_id"), admin.user.id},
                               {QStringLiteral("p_reason"), QStringLiteral("member_remove")},
                               {QStringLiteral("p_wraps"), wraps}};
        std::optional<orvo::backend::RestResponse> response;
        QObject context;
        Waiter answer;
        admin.rest->send(orvo::backend::RestQuery::rpc(QStringLiteral("rotate_group_epoch_atomic"), QJsonDocument(args)),
                         &context, [&](const orvo::backend::RestResponse& r) {
                             response = r;
                             answer.finish();
                         });
        if (!answer.wait()) return state.SkipWithError("no answer");
        if (response->error) return state.SkipWithError("publishing failed");
    }
}

}  // namespace

BENCHMARK(BM_BarePublish50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WholeRotation50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
