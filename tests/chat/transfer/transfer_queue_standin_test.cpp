// The transfer queue against the stand-in's storage and a scripted local
// server: raw uploads from a file with bounded progress, the token taken at
// each attempt, a refused resend and an upsert, retries that give up, cancel,
// downloads to a file that pause and go on with a range, the free-space
// check and the time-out of a silent server.
#include "chat/transfer/transfer_queue.h"

#include "tests/backend/standin_process.h"
#include "tests/support/try_wait.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

using namespace std::chrono_literals;

// Random content makes lost, repeated or swapped pieces show up in a comparison. The range is
// filled in 32-bit words, so size must be a multiple of four; the last bytes of any other size
// would stay uninitialised.
QByteArray transferBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// What the callbacks saw, kept from the transfer thread.
struct TransferSeen {
    // Guards the lists and the thread pointer, which the callbacks write on the transfer thread
    // while the test polls them from its own.
    QMutex mutex;
    QList<TaskStatus> statuses;
    QList<double> progress;
    // Runs parallel to progress: the same index holds the time at which that value arrived, in
    // milliseconds on the clock below.
    QList<qint64> progressAtMs;
    QThread* thread = nullptr;
    QElapsedTimer clock;
    TransferSeen() { clock.start(); }
    // Returns a copy made under the lock, so a caller can search it while further statuses come
    // in.
    QList<TaskStatus> statusList()
    {
        QMutexLocker lock(&mutex);
        return statuses;
    }
};

class TransferQueueStandinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        if (!server.start({}, &error)) GTEST_SKIP() << error.toStdString();
        user = server.createUser(QStringLiteral("transfer"));
        // The third option is the free space a download must leave on the disk, 16 MiB here. The
        // last test of the file raises it to force a refusal.
        queue = std::make_unique<TransferQueue>(TransferQueue::Options{20ms, 200ms, 16 * 1024 * 1024, 3});
        // The tasks built below name no group, and their updates arrive under this name.
        queue->registerCallbacks(
            QStringLiteral("default"),
            [this](const TaskStatusUpdate& u) {
                QMutexLocker lock(&seen.mutex);
                seen.statuses.append(u.status);
                seen.thread = QThread::currentThread();
            },
            [this](const TaskProgressUpdate& u) {
                QMutexLocker lock(&seen.mutex);
                seen.progress.append(u.progress);
                seen.progressAtMs.append(seen.clock.elapsed());
            });
    }
    // The file is closed when the function returns, so all bytes are written out before the queue
    // opens it. The result is the full path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Leaves the kind alone, since a task is an upload unless it says otherwise. Tests that talk
    // to another server replace the url afterwards and pass an empty object name.
    TransferTask upload(const QString& id, const QString& file, const QString& object)
    {
        TransferTask task;
        task.taskId = id;
        task.url = QUrl(server.url() + QStringLiteral("/storage/v1/object/media_files/") + object);
        task.filePath = file;
        // Authorization has to stay the first header: the token test overwrites it by index.
        task.headers = {{"Authorization", "Bearer " + user.accessToken}, {"Content-Type", "application/octet-stream"}};
        task.retries = 2;
        return task;
    }
    QString objectOf(const QString& id) { return QStringLiteral("encrypted_image_messages/%1/%2.enc").arg(user.id, id); }

    QTemporaryDir dir;
    test::StandinProcess server;
    test::StandinProcess::User user;
    TransferSeen seen;
    // Declared last and so destroyed first: its callbacks write into seen, and its tasks use the
    // server and the directory.
    std::unique_ptr<TransferQueue> queue;
};

// The thread starts with the first task asked of the queue: one nothing was
// asked of ends without waiting on a thread that never ran, and a queue's
// first task is still answered.
TEST(TransferQueueThread, AnIdleQueueEndsAtOnceAndTheFirstTaskStartsIt)
{
    { TransferQueue idle; }
    TransferQueue queue;
    // Nothing has been queued yet, so there is no such task to cancel and the answer is false.
    EXPECT_FALSE(queue.cancelTaskWithId(QStringLiteral("none")));
    TransferTask refused;
    refused.taskId = QStringLiteral("ftp");
    refused.url = QUrl(QStringLiteral("ftp://example.invalid/file"));
    // The scheme is refused, but the future still finishes with a status, so a caller waiting on
    // result() does not hang.
    EXPECT_EQ(queue.run(refused).result().status, TaskStatus::notFound);
}

TEST_F(TransferQueueStandinTest, UploadsAFileWithBoundedProgressOnItsThread)
{
    const QByteArray bytes = transferBytes(3 * 1024 * 1024);
    const QString id = QStringLiteral("a1");
    const TaskStatusUpdate last = queue->run(upload(id, writeFile(QStringLiteral("a1.enc"), bytes), objectOf(id))).result();
    ASSERT_EQ(last.status, TaskStatus::complete) << last.error.toStdString() << last.responseBody.toStdString();
    // The exact list also shows that the first attempt succeeded: a retry would have put
    // waitingToRetry and a second running in between.
    EXPECT_EQ(seen.statusList(), (QList<TaskStatus>{TaskStatus::enqueued, TaskStatus::running, TaskStatus::complete}));
    EXPECT_EQ(seen.thread, queue->thread());
    EXPECT_FALSE(queue->isLive(id));
    // Reads the object back from the server, since a complete status alone does not show that the
    // bytes arrived unchanged.
    const test::HttpAnswer stored =
        server.send("GET", QStringLiteral("/storage/v1/object/public/media_files/") + objectOf(id));
    EXPECT_EQ(stored.status, 200);
    EXPECT_EQ(stored.body, bytes);
    // Both progress lists are read directly below, so the lock that statusList() takes for its
    // callers is taken here by hand.
    QMutexLocker lock(&seen.mutex);
    // Compares neighbouring reports. The 5 ms of slack allow for the time being taken in the
    // callback, a little after the queue decided to report.
    for (qsizetype i = 1; i < seen.progressAtMs.size(); ++i)
        EXPECT_GE(seen.progressAtMs[i] - seen.progressAtMs[i - 1], TransferQueue::kProgressInterval.count() - 5);
    // Zero is not a valid report, and 1.0 is the most that may be sent.
    for (double p : seen.progress) EXPECT_TRUE(p > 0.0 && p <= 1.0) << p;
}

TEST_F(TransferQueueStandinTest, EachAttemptTakesTheCurrentTokenAndARefusedResendIsNotRetried)
{
    const QString file = writeFile(QStringLiteral("b.enc"), transferBytes(1000));
    TransferTask task = upload(QStringLiteral("b1"), file, objectOf(QStringLiteral("b")));
    task.headers[0].second = "Bearer expired";  // the token at enqueue is stale; the source has the fresh one
    // The source returns the bare token, without the Bearer prefix that upload() puts in the
    // header. Completion with a stale header shows that the source's token was used in its place.
    queue->setTokenSource([this] { return user.accessToken; });
    EXPECT_EQ(queue->run(task).result().status, TaskStatus::complete);

    // Storage refuses a second object of the same name: no retry.
    seen.statuses.clear();
    // A new task id, but still the url of the object stored above. The task has two retries left
    // to use, so the missing waitingToRetry shows that the server's answer ended it, not a used-up
    // count.
    task.taskId = QStringLiteral("b2");
    const TaskStatusUpdate refused = queue->run(task).result();
    EXPECT_EQ(refused.status, TaskStatus::failed);
    EXPECT_FALSE(seen.statusList().contains(TaskStatus::waitingToRetry));
    // With upsert the new bytes replace the old ones.
    const QByteArray second = transferBytes(2000);
    task.taskId = QStringLiteral("b3");
    task.filePath = writeFile(QStringLiteral("b3.enc"), second);
    // Asks storage to overwrite. The new content is 2000 bytes against 1000 before, so the
    // read-back below cannot match the first upload.
    task.headers.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
    EXPECT_EQ(queue->run(task).result().status, TaskStatus::complete);
    EXPECT_EQ(server.send("GET", QStringLiteral("/storage/v1/object/public/media_files/") + objectOf(QStringLiteral("b"))).body,
              second);
}

TEST_F(TransferQueueStandinTest, RefusalsCancelAndTheLiveList)
{
    const QString file = writeFile(QStringLiteral("c.enc"), transferBytes(100));
    // Each refusal has one cause: first the file is missing under a good url, then the file is
    // there and only the scheme is wrong.
    TransferTask bad = upload(QStringLiteral("c0"), dir.filePath(QStringLiteral("missing.enc")), objectOf(QStringLiteral("c")));
    EXPECT_FALSE(queue->enqueue(bad));
    bad.filePath = file;
    bad.url = QUrl(QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(queue->enqueue(bad));
    // enqueue() answers such a task with false; run() has a future to fill and reports notFound.
    EXPECT_EQ(queue->run(bad).result().status, TaskStatus::notFound);

    // A server that never answers keeps the task live until it is cancelled.
    QTcpServer silent;
    // Listens on a free port that the system picks. Connections succeed, but nothing is ever read
    // from them or written back.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TransferTask stuck = upload(QStringLiteral("c1"), file, QString());
    stuck.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()));
    ASSERT_TRUE(queue->enqueue(stuck));
    EXPECT_FALSE(queue->enqueue(stuck));  // same id while live
    // Cancelling before this point would only take a waiting task out. Once running is seen, the
    // cancel has to end an attempt in progress.
    ORVO_TRY_VERIFY(seen.statusList().contains(TaskStatus::running));
    const QList<TransferTask> live = queue->allTasks();
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live.first().taskId, QStringLiteral("c1"));
    EXPECT_TRUE(queue->allTasks(QStringLiteral("other")).isEmpty());
    // The task stops being cancellable with the first call, so the second returns false, while the
    // canceled status comes later from the transfer thread and has to be waited for.
    EXPECT_TRUE(queue->cancelTaskWithId(QStringLiteral("c1")));
    EXPECT_FALSE(queue->cancelTaskWithId(QStringLiteral("c1")));
    ORVO_TRY_COMPARE(seen.statusList().last(), TaskStatus::canceled);
    EXPECT_TRUE(queue->allTasks().isEmpty());
}

TEST_F(TransferQueueStandinTest, SilenceTimesOutAndAServerGoneIsRetriedThenFails)
{
    const QString file = writeFile(QStringLiteral("d.enc"), transferBytes(100));
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TransferTask task = upload(QStringLiteral("d1"), file, QString());
    task.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()));
    // With no retries the first time-out is the final result, so failed here means that the
    // silence itself was noticed.
    task.timeout = 300ms;
    task.retries = 0;
    EXPECT_EQ(queue->run(task).result().status, TaskStatus::failed);

    // Nobody listens: every attempt fails, then the task does.
    const quint16 port = silent.serverPort();
    silent.close();
    // The counts below are to cover task d2 alone.
    seen.statuses.clear();
    task.taskId = QStringLiteral("d2");
    task.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
    task.retries = 3;
    EXPECT_EQ(queue->run(task).result().status, TaskStatus::failed);
    // Three retries make four attempts: each wait is followed by another running, and the first
    // running had no wait before it.
    EXPECT_EQ(seen.statusList().count(TaskStatus::waitingToRetry), 3);
    EXPECT_EQ(seen.statusList().count(TaskStatus::running), 4);
}

// Serves one file over HTTP: the first request gets half of it and then
// silence, a later one what its Range asks for.
class HalfThenRangeServer : public QTcpServer {
public:
    explicit HalfThenRangeServer(QByteArray file) : file_(std::move(file))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may find several connections pending, so the loop takes them all. The
            // socket is the context of its own handler, which therefore ends with it.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    // One entry for each request in order of arrival, empty when the request had no Range header.
    QList<QByteArray> ranges;

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray head = socket->readAll();
        QByteArray range;
        // Header names may come in any case, so the test is made on a lower-case copy. mid(6)
        // drops "Range:", and trimming also removes the carriage return that splitting at the
        // newline leaves.
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("range:")) range = line.mid(6).trimmed();
        ranges.append(range);
        if (range.isEmpty()) {
            // Announces the full length but sends half and keeps the connection open. The client
            // knows that more is due and cannot take the half for a whole file.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(file_.size()) + "\r\n\r\n");
            socket->write(file_.left(file_.size() / 2));
            return;
        }
        // Skips "bytes=" and reads up to the dash: for "bytes=204800-" the dash is at index 12, so
        // six digits are taken and from is 204800.
        const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
        // Content-Length counts only the rest, while Content-Range names the last byte and the
        // full size. For 409600 bytes resumed at 204800 that is a length of 204800 and the range
        // 204800-409599/409600.
        socket->write("HTTP/1.1 206 Partial Content\r\nContent-Length: " + QByteArray::number(file_.size() - from) +
                      "\r\nContent-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(file_.size() - 1) +
                      '/' + QByteArray::number(file_.size()) + "\r\n\r\n");
        socket->write(file_.mid(from));
    }
    QByteArray file_;
};

TEST_F(TransferQueueStandinTest, DownloadPausesAndGoesOnFromWhereItStopped)
{
    const QByteArray bytes = transferBytes(400 * 1024);
    HalfThenRangeServer origin(bytes);
    ASSERT_TRUE(origin.listen(QHostAddress::LocalHost));
    TransferTask task;
    task.taskId = QStringLiteral("e1");
    task.kind = TaskKind::download;
    task.url = QUrl(QStringLiteral("http://127.0.0.1:%1/e.enc").arg(origin.serverPort()));
    // The test does not create the folder "in"; the queue has to do that before it can write.
    task.filePath = dir.filePath(QStringLiteral("in/e.enc"));
    task.allowPause = true;
    auto done = queue->run(task);
    // Bytes are collected under a .part name until the file is whole. Pausing before exactly half
    // has arrived would move the resume point and break the range check at the end.
    ORVO_TRY_COMPARE_WITH_TIMEOUT(QFileInfo(task.filePath + QStringLiteral(".part")).size(), bytes.size() / 2, 10000);
    EXPECT_TRUE(queue->pause(task.taskId));
    // pause() only accepts the request. The resume waits until the transfer thread has reported
    // the pause.
    ORVO_TRY_VERIFY(seen.statusList().contains(TaskStatus::paused));
    EXPECT_TRUE(queue->resume(task.taskId));
    // The future from the first run() stays unfinished through the pause and is completed by the
    // resumed transfer.
    ORVO_TRY_VERIFY_WITH_TIMEOUT(done.isFinished(), 10000);
    ASSERT_EQ(done.result().status, TaskStatus::complete) << done.result().error.toStdString();
    QFile got(task.filePath);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), bytes);
    EXPECT_FALSE(QFile::exists(task.filePath + QStringLiteral(".part")));
    // Two requests in all: the half already on disk is kept, and the second asks for the open
    // range that starts at byte 204800.
    ASSERT_EQ(origin.ranges.size(), 2);
    EXPECT_EQ(origin.ranges[1], "bytes=" + QByteArray::number(bytes.size() / 2) + '-');
}

TEST_F(TransferQueueStandinTest, DownloadFromStorageAndTheFreeSpaceCheck)
{
    const QByteArray bytes = transferBytes(5000);
    const QString id = QStringLiteral("f1");
    // Puts the object there with the queue itself, so the download below has something to fetch.
    ASSERT_EQ(queue->run(upload(id, writeFile(QStringLiteral("f.enc"), bytes), objectOf(id))).result().status,
              TaskStatus::complete);
    TransferTask task;
    task.taskId = QStringLiteral("f2");
    task.kind = TaskKind::download;
    task.url = QUrl(server.url() + QStringLiteral("/storage/v1/object/public/media_files/") + objectOf(id));
    task.filePath = dir.filePath(QStringLiteral("got.enc"));
    ASSERT_EQ(queue->run(task).result().status, TaskStatus::complete);
    QFile got(task.filePath);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), bytes);

    // A disk that would be left with less than the margin refuses the download.
    TransferQueue tight(TransferQueue::Options{20ms, 200ms, std::numeric_limits<qint64>::max() / 2, 1});
    // A path of its own, because got.enc exists from the download above and would spoil the check
    // that nothing was written. The url still works, so space is the only reason to refuse.
    task.filePath = dir.filePath(QStringLiteral("never.enc"));
    const TaskStatusUpdate refused = tight.run(task).result();
    EXPECT_EQ(refused.status, TaskStatus::failed);
    EXPECT_EQ(refused.error, QStringLiteral("Not enough free space"));
    EXPECT_FALSE(QFile::exists(task.filePath));
}

}  // namespace
}  // namespace orvo::chat
