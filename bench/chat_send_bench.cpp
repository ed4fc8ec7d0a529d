// A's texts to B, 1,000 one after another, through the stand-in on loopback:
// the time from `sendMessage` to its answer (the local row "sent"), against a
// bare encrypt plus client insert of the same row shape, the two interleaved
// so both see the same load. Meanwhile a 1 ms timer on this (the sender's)
// thread records its longest gap. Counters in milliseconds: medians and 99th
// percentiles (aim: median at most 1.5x the bare one; longest gap under 16 ms).
// Runs against a stand-in on the test cluster (ORVO_TEST_PG_*).
#include "chat/services/message_sender.h"
#include "tests/chat/services/sending_user_fixture.h"
#include "tests/support/temp_preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using orvo::test::StandinProcess;
using orvo::test::sender_standin::SendingUser;

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Runs this thread's events until `done` holds; woken by events, never by a
// polling sleep, so a step's wait is its own and not a poll interval.
template <class Start>
bool runUntil(Start start, int ms = 15000)
{
    QEventLoop loop;
    bool finished = false;
    // Its own timer, gone with the step (this Qt's single-shot timers stay
    // registered until they fire and would slow both sides' timers).
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(ms);
    start([&] {
        finished = true;
        loop.quit();
    });
    if (!finished) loop.exec();
    return finished;
}

bool sendText(SendingUser& a, const QString& text, const QString& conversation)
{
    orvo::chat::TextSendRequest request;
    request.content = text;
    request.conversationId = conversation;
    QFuture<bool> sent = a.sender->sendMessage(request);
    QFutureWatcher<bool> watch;
    const bool finished = runUntil([&](auto quit) {
        QObject::connect(&watch, &QFutureWatcher<bool>::finished, quit);
        watch.setFuture(sent);
    });
    return finished && sent.result();
}

// The longest wait between two ticks of a 1 ms timer on this thread.
class GapWatch : public QObject {
public:
    GapWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0) {
                const double gap = double(now - last_) / 1e6;
                longestMs = std::max(longestMs, gap);
                if (gap > 16) ++over16;
            }
            last_ = now;
        });
        clock_.start();
        timer_.start(1);
    }
    double longestMs = 0;
    int over16 = 0;

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
};

// One bare send: encrypt, then insert through the client, as few steps as the row needs.
bool bareSend(SendingUser& a, const QString& to, const QString& conversation, const QString& text)
{
    std::optional<orvo::chat::CryptoOutcome<orvo::chat::EncryptedData>> sealed;
    QObject context;
    if (!runUntil([&](auto quit) {
            a.encryption->encryptMessage(text, a.user.id, to, conversation, &context, [&, quit](const auto& o) {
                sealed = o;
                quit();
            });
        }) || !sealed->ok())
        return false;
    orvo::chat::TextSendRequest request;
    request.content = text;
    request.conversationId = conversation;
    const QJsonObject row = orvo::chat::MessageSender::remoteRow(request, newId(), a.user.id, {*sealed->value, {}, {}});
    std::optional<orvo::backend::RestResponse> answer;
    return runUntil([&](auto quit) {
               a.rest->send(orvo::backend::RestQuery::from(QStringLiteral("messages"))
                                .insert(QJsonDocument(row), orvo::backend::Returning::representation)
                                .single(),
                            &context, [&, quit](const orvo::backend::RestResponse& r) {
                                answer = r;
                                quit();
                            });
           }) && answer->ok();
}

void BM_SendOneThousandTexts(benchmark::State& state)
{
    orvo::test::TempPreferences preferences;
    StandinProcess server;
    QString error;
    if (!server.start({}, &error)) return state.SkipWithError("no stand-in");
    SendingUser a(server, server.createUser(QStringLiteral("anna")));
    SendingUser b(server, server.createUser(QStringLiteral("ben")));
    if (!a.generateKeys() || !b.generateKeys()) return state.SkipWithError("no keys");
    orvo::test::Device opener(server, a.user);
    orvo::test::Device peer(server, b.user);
    const QString conversation = orvo::test::directConversation(opener, peer);

    const int count = int(state.range(0));
    std::vector<double> sends, bares;
    double longestGap = 0;
    int gapsOver16 = 0;
    for (auto _ : state) {
        // One of each first: keys fetched and cached, connections open.
        if (!sendText(a, QStringLiteral("warm"), conversation) || !bareSend(a, b.user.id, conversation, QStringLiteral("warm")))
            return state.SkipWithError("warm-up send failed");
        GapWatch gaps;
        QElapsedTimer clock;
        for (int i = 0; i < count; ++i) {
            const QString text = QStringLiteral("message %1 from A to B").arg(i);
            clock.start();
            if (!sendText(a, text, conversation)) return state.SkipWithError("send failed");
            sends.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.start();
            if (!bareSend(a, b.user.id, conversation, text)) return state.SkipWithError("bare send failed");
            bares.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        longestGap = gaps.longestMs;
        gapsOver16 = gaps.over16;
    }
    state.counters["send_median_ms"] = percentile(sends, 0.5);
    state.counters["send_p99_ms"] = percentile(sends, 0.99);
    state.counters["bare_median_ms"] = percentile(bares, 0.5);
    state.counters["bare_p99_ms"] = percentile(bares, 0.99);
    state.counters["median_ratio"] = percentile(sends, 0.5) / std::max(1e-9, percentile(bares, 0.5));
    state.counters["longest_timer_gap_ms"] = longestGap;
    state.counters["timer_gaps_over_16ms"] = gapsOver16;
}
BENCHMARK(BM_SendOneThousandTexts)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
