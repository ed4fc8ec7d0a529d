// A 20 MB encrypted file uploaded through the transfer queue to the
// stand-in's media bucket on loopback, against a bare QNetworkAccessManager
// POST of the same bytes from the same file (compare the two times, aim at
// most 1.3x). The queue run also counts its progress callbacks per second:
// the UI thread's share of an upload is one row write per callback, at most
// four a second. Runs against a stand-in on the test cluster (ORVO_TEST_PG_*).
#include "chat/transfer/transfer_queue.h"
#include "tests/backend/standin_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace {

// Both benchmarks take their server, user and source file from one shared setup, built on first
// use and torn down at the end of main. Each iteration asks for a fresh object URL, sends the file
// there and waits in a local event loop until the upload ends, so a benchmark has one upload in
// flight at a time. A failed setup or upload ends the benchmark with an error instead of a time.
struct TransferSetup {
    orvo::test::StandinProcess server;
    orvo::test::StandinProcess::User user;
    QTemporaryDir dir;
    QString file;
    bool ok = false;
};

std::unique_ptr<TransferSetup> transferShared;
// Runs on across both benchmarks and repeated calls of them, so no two uploads in a process share
// an object path.
int uploadNumber = 0;

TransferSetup& transferSetup()
{
    // The pointer is set before the setup is tried, so a failed one is kept too: later calls get
    // it back with ok still false and do not start the server again.
    if (transferShared) return *transferShared;
    transferShared = std::make_unique<TransferSetup>();
    TransferSetup& s = *transferShared;
    QString error;
    if (!s.server.start({}, &error)) return s;
    s.user = s.server.createUser(QStringLiteral("bench"));
    // The size, 20,971,536 bytes, is a multiple of four, so filling 5,242,884 quint32 values
    // leaves no uninitialized tail.
    QByteArray bytes(20 * 1024 * 1024 + 16, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    QFile file(s.dir.filePath(QStringLiteral("upload.enc")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return s;
    s.file = file.fileName();
    s.ok = true;
    return s;
}

QUrl nextObjectUrl(TransferSetup& s)
{
    return QUrl(s.server.url() + QStringLiteral("/storage/v1/object/media_files/encrypted_image_messages/%1/%2.enc")
                                     .arg(s.user.id)
                                     .arg(++uploadNumber));
}

void BM_QueueUpload20MB(benchmark::State& state)
{
    TransferSetup& s = transferSetup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    orvo::chat::TransferQueue queue;
    std::atomic<int> progressCalls{0};
    queue.registerCallbacks(QStringLiteral("default"), nullptr,
                            [&](const orvo::chat::TaskProgressUpdate&) { progressCalls.fetch_add(1); });
    QElapsedTimer wall;
    qint64 totalMs = 0;
    for (auto _ : state) {
        orvo::chat::TransferTask task;
        // Must come before nextObjectUrl raises the counter: at 0 the task is "1" and its URL ends
        // in /1.enc.
        task.taskId = QString::number(uploadNumber + 1);
        task.url = nextObjectUrl(s);
        task.filePath = s.file;
        task.headers = {{"Authorization", "Bearer " + s.user.accessToken}, {"Content-Type", "application/octet-stream"}};
        wall.start();
        auto done = queue.run(task);
        QFutureWatcher<orvo::chat::TaskStatusUpdate> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(done);
        // The watcher signals through this thread's event queue, so a future that finishes between
        // this check and exec still ends the loop.
        if (!done.isFinished()) loop.exec();
        totalMs += wall.elapsed();
        if (done.result().status != orvo::chat::TaskStatus::complete) return state.SkipWithError("upload failed");
    }
    // Calls and time are both summed over the iterations of this run: 40 calls in 10,000 ms give
    // 4.0 a second.
    state.counters["progress_calls_per_s"] =
        totalMs > 0 ? benchmark::Counter(progressCalls.load() * 1000.0 / double(totalMs)) : benchmark::Counter(0);
}

void BM_BareUpload20MB(benchmark::State& state)
{
    TransferSetup& s = transferSetup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    // Lives outside the loop, so later posts can reuse an open connection.
    QNetworkAccessManager network;
    for (auto _ : state) {
        QNetworkRequest request(nextObjectUrl(s));
        request.setRawHeader("Authorization", "Bearer " + s.user.accessToken);
        request.setRawHeader("Content-Type", "application/octet-stream");
        auto* file = new QFile(s.file);
        file->open(QIODevice::ReadOnly);
        QNetworkReply* reply = network.post(request, file);
        // The reply reads the file while the upload runs, so the file has to outlive post; as a
        // child it is deleted with the reply.
        file->setParent(reply);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        // With no HTTP answer the status attribute is unset and toInt gives 0, so a broken
        // connection ends here as well.
        if (code != 200) return state.SkipWithError("upload failed");
    }
}

}  // namespace

// The thread mostly waits in an event loop, so its processor time would say little; wall time is
// what the two benchmarks compare.
BENCHMARK(BM_QueueUpload20MB)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_BareUpload20MB)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The setup is a global and would otherwise be destroyed after main, when the QCoreApplication
    // is already gone.
    transferShared.reset();
    return 0;
}
