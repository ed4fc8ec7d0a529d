// Transfer state of stored messages on a real chat database file: the
// completed guard inside the statement, start and end times, the progress log
// steps, the resume queries, the voice listen state, and the post that wakes
// the UI thread's live queries after a write on another thread.
#include "chat/transfer/background_writes_receiver.h"
#include "chat/transfer/message_transfer_state.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "tests/support/try_wait.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Every row that store() adds shares this chat and sender, so the tests tell messages apart by id
// alone.
const QString kStateChat = QStringLiteral("88888888-0000-4000-8000-000000000001");
const QString kStateSender = QStringLiteral("88888888-0000-4000-8000-000000000002");

// The number is padded with zeros to twelve digits, so stateId(7) ends in 000000000007 and keeps
// the shape of a UUID.
QString stateId(int n) { return QStringLiteral("55555555-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

class TransferStateTest : public ::testing::Test {
protected:
    // The chat row goes in before any message does. The log buffer is cleared last, so logged()
    // finds nothing that the set-up itself wrote.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        state_ = std::make_unique<MessageTransferState>(*db_);
        messages_ = std::make_unique<MessageQueries>(*db_);
        (void)ChatQueries(*db_)
            .createChat(ChatsCompanion::insert(kStateChat, QStringLiteral("direct"), QStringLiteral("[]"),
                                               QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")))
            .result();
        DiagnosticLogBuffer::clear();
    }
    // Inserts a message through MessageQueries instead of the class under test. The edit runs on
    // the companion before the insert, so a row can begin in any transfer state without a status
    // write, a log line or a guard having been involved.
    void store(int n, const char* type, const std::function<void(MessagesCompanion&)>& edit = {})
    {
        auto m = MessagesCompanion::insert(stateId(n), kStateChat, kStateSender, QString::fromLatin1(type),
                                           QStringLiteral("sent"), QStringLiteral("{}"), QStringLiteral("[]"),
                                           QStringLiteral("[]"));
        // An empty std::function throws when called, and rows stored without an edit pass one.
        if (edit) edit(m);
        (void)messages_->sendMessage(m).result();
    }
    // Reads the row from the database on each call, so an assertion sees what was written and not
    // a kept copy. The result is dereferenced at once: n must have been stored before.
    Message row(int n) { return *messages_->getMessageById(stateId(n)).result(); }
    // Searches everything logged since the last clear, joined into one text. A true answer does
    // not tell which call wrote the line.
    static bool logged(const QString& text) { return DiagnosticLogBuffer::lines().join(u'\n').contains(text); }

    // Members are destroyed in reverse order: the two query objects go before the database they
    // refer to, and the database before the directory that holds its file.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<MessageTransferState> state_;
    std::unique_ptr<MessageQueries> messages_;
};

// Counts the posts that reach the UI thread's port.
struct PostCounter {
    QObject receiver;
    int posts = 0;
    PostCounter()
    {
        // The handler captures this, so a counter has to stay where it was built for as long as it
        // is registered. It counts only posts sent after this call, which is why the test stores
        // its rows first.
        WorkerPorts::registerPort(QString::fromLatin1(WorkerPorts::kBgWritesMain), &receiver,
                                  [this](const PortMessage&) { ++posts; });
    }
};

TEST_F(TransferStateTest, GuardedFailureLeavesACompletedRowAndPassesOthers)
{
    // Three starting points for the same failure write: a finished download, one under way, and
    // one with no status at all.
    store(1, "image", [](MessagesCompanion& m) { m.downloadStatus = std::optional<QString>(QStringLiteral("completed")); });
    store(2, "image", [](MessagesCompanion& m) { m.downloadStatus = std::optional<QString>(QStringLiteral("downloading")); });
    store(3, "image");  // never downloaded: no status
    PostCounter counter;
    // The fields are progress, task id and error text, in that order. Only the error is given
    // here.
    const TransferStatusFields failed{std::nullopt, std::nullopt, QStringLiteral("Download failed")};
    // The last argument turns the guard on. The completed row must keep both its status and its
    // empty error, since a late failure would otherwise hide a file that is already there.
    state_->updateMessageDownloadStatus(stateId(1), DownloadStatus::failed, failed, true).waitForFinished();
    EXPECT_EQ(row(1).downloadStatus, QStringLiteral("completed"));
    EXPECT_EQ(row(1).downloadError, std::nullopt);
    EXPECT_TRUE(logged(QStringLiteral("Download status write skipped for %1 \u2014 row already completed "
                                      "(monotonic guard blocked failed)")
                           .arg(stateId(1))));
    // Posts arrive through the event loop. Without this turn of it, a count of zero could just
    // mean that a post was still queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.posts, 0);

    // Row 3 matters because its status is null: in SQL a plain comparison of null with 'completed'
    // is neither true nor false, so a guard made of that alone would pass over the row and lose
    // the failure.
    for (int n : {2, 3}) {
        state_->updateMessageDownloadStatus(stateId(n), DownloadStatus::failed, failed, true).waitForFinished();
        EXPECT_EQ(row(n).downloadStatus, QStringLiteral("failed")) << n;
        EXPECT_EQ(row(n).downloadError, QStringLiteral("Download failed")) << n;
    }
    // One post for each of the two writes that changed a row. The skipped write to row 1 adds
    // none.
    ORVO_TRY_COMPARE(counter.posts, 2);
}

TEST_F(TransferStateTest, StartAndCompletionTimesFollowStatusAndProgress)
{
    for (int n : {1, 2, 3, 4}) store(n, "video");
    // Row 1 reports progress 0.0 with a task id and gets a start time. Row 2, already at 0.3, and
    // row 3, with no progress given, get none, so a report from the middle of a transfer is not
    // taken for its beginning.
    state_->updateMessageDownloadStatus(stateId(1), DownloadStatus::downloading, {0.0, stateId(1), std::nullopt}).waitForFinished();
    state_->updateMessageDownloadStatus(stateId(2), DownloadStatus::downloading, {0.3, std::nullopt, std::nullopt}).waitForFinished();
    state_->updateMessageDownloadStatus(stateId(3), DownloadStatus::downloading).waitForFinished();
    EXPECT_TRUE(row(1).downloadStartedAt.has_value());
    EXPECT_EQ(row(1).downloadTaskId, stateId(1));
    EXPECT_FALSE(row(2).downloadStartedAt.has_value());
    EXPECT_FALSE(row(3).downloadStartedAt.has_value());

    // Upload: a start time only with a task id; completion keeps the stored progress.
    state_->updateMessageUploadStatus(stateId(4), QStringLiteral("uploading"), {0.5, std::nullopt, std::nullopt}).waitForFinished();
    EXPECT_FALSE(row(4).uploadStartedAt.has_value());
    // Progress is 0.5 as in the call before. The task id is the only difference, so it alone
    // brings the start time.
    state_->updateMessageUploadStatus(stateId(4), QStringLiteral("uploading"), {0.5, stateId(4), std::nullopt}).waitForFinished();
    EXPECT_TRUE(row(4).uploadStartedAt.has_value());
    // This sets 0.7 by a progress write, and the completed write after it gives no fields. The
    // stored value must then stay 0.7 and not be raised to 1.0.
    state_->updateMessageUploadProgress(stateId(4), 0.7).waitForFinished();
    state_->updateMessageUploadStatus(stateId(4), QStringLiteral("completed")).waitForFinished();
    EXPECT_TRUE(row(4).uploadCompletedAt.has_value());
    EXPECT_DOUBLE_EQ(row(4).uploadProgress, 0.7);

    // Completed by status keeps path and error; after a download both change.
    store(5, "image", [](MessagesCompanion& m) {
        m.downloadError = std::optional<QString>(QStringLiteral("old error"));
        m.mediaPath = std::optional<QString>(QStringLiteral("https://remote/x.enc"));
    });
    // An error left out of the fields means "leave it", not "clear it", so the old text survives
    // the completed status.
    state_->updateMessageDownloadStatus(stateId(5), DownloadStatus::completed, {1.0, std::nullopt, std::nullopt}).waitForFinished();
    EXPECT_TRUE(row(5).downloadCompletedAt.has_value());
    EXPECT_EQ(row(5).downloadError, QStringLiteral("old error"));
    // This is the call that clears the old error, and it replaces the remote address with the
    // local path.
    state_->updateMessageAfterDownload(stateId(5), QStringLiteral("media/x.jpg")).waitForFinished();
    EXPECT_EQ(row(5).mediaPath, QStringLiteral("media/x.jpg"));
    EXPECT_EQ(row(5).downloadError, std::nullopt);
}

TEST_F(TransferStateTest, ProgressLogsOnlyWholeQuarters)
{
    store(1, "image");
    // The fraction is rounded to a whole percent before the quarter is looked for: 0.996 is 99.6
    // and becomes 100, 0.745 is 74.5 and becomes 75, while 0.994 becomes 99 and logs nothing.
    // Cutting off the decimals would give 99 and 74 and lose both lines.
    const struct {
        double progress;
        const char* line;  // null: no progress line
    } cases[] = {{0.25, "25%"}, {0.26, nullptr}, {0.994, nullptr}, {0.996, "100%"}, {0.745, "75%"}};
    for (const auto& c : cases) {
        // The prefix is the same for every case, so a line left from 0.25 would make the check for
        // 0.26 fail.
        DiagnosticLogBuffer::clear();
        state_->updateMessageDownloadProgress(stateId(1), c.progress).waitForFinished();
        // The exact fraction is stored in every case. Rounding only decides about the log.
        EXPECT_DOUBLE_EQ(*row(1).downloadProgress, c.progress);
        const QString prefix = QStringLiteral("Download progress: %1 -> ").arg(stateId(1));
        if (c.line) EXPECT_TRUE(logged(prefix + QString::fromLatin1(c.line))) << c.progress;
        else EXPECT_FALSE(logged(prefix)) << c.progress;
    }
}

TEST_F(TransferStateTest, WritesSucceedWithoutAReceiver)
{
    store(1, "image");
    // Confirms the precondition: nobody is registered on the port, not even a counter from an
    // earlier test. The two writes below must still reach the row.
    ASSERT_FALSE(WorkerPorts::post(QString::fromLatin1(WorkerPorts::kBgWritesMain), {}));
    state_->updateMessageDownloadProgress(stateId(1), 0.5).waitForFinished();
    state_->updateMessageVideoThumbnailPath(stateId(1), QStringLiteral("thumbs/1.jpg")).waitForFinished();
    EXPECT_EQ(row(1).videoThumbnailPath, QStringLiteral("thumbs/1.jpg"));
    EXPECT_FALSE(logged(QStringLiteral("orvo_chat_bg_writes_main")));
}

TEST_F(TransferStateTest, ResumeQueriesFindAndOrderTheirRows)
{
    // Times count from a fixed moment, so the expected order does not depend on the clock.
    const auto at = [](int minutes) { return std::optional(sql::DateTime::fromSecsSinceEpoch(1'700'000'000 + minutes * 60)); };
    store(1, "image", [&](MessagesCompanion& m) {
        m.downloadStatus = std::optional<QString>(QStringLiteral("pending"));
    });
    store(2, "image", [&](MessagesCompanion& m) {
        m.downloadStatus = std::optional<QString>(QStringLiteral("downloading"));
        m.downloadStartedAt = at(1);
    });
    store(3, "image", [&](MessagesCompanion& m) {
        m.downloadStatus = std::optional<QString>(QStringLiteral("paused"));
        m.downloadStartedAt = at(5);
    });
    // Rows 4 and 5 have an upload status only. They must not turn up among the downloads, and of
    // the two only the paused one is to be resumed.
    store(4, "image", [&](MessagesCompanion& m) { m.uploadStatus = std::optional<QString>(QStringLiteral("paused")); });
    store(5, "image", [&](MessagesCompanion& m) { m.uploadStatus = std::optional<QString>(QStringLiteral("failed")); });
    const auto pending = state_->getMessagesWithPendingDownloads().result();
    ASSERT_EQ(pending.size(), 3u);
    // The latest start comes first: minute 5, then minute 1, then the pending row that has no
    // start time. This is the reverse of the order of insertion, so rows returned as stored would
    // not pass.
    EXPECT_EQ(pending[0].id, stateId(3));
    EXPECT_EQ(pending[1].id, stateId(2));
    EXPECT_EQ(pending[2].id, stateId(1));
    const auto uploads = state_->getMessagesWithPendingUploads().result();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].id, stateId(4));
}

TEST_F(TransferStateTest, ListenStateIsClampedAndNeverGoesBack)
{
    store(1, "voice", [](MessagesCompanion& m) { m.mediaDuration = std::optional<qint64>(60000); });
    store(2, "voice");
    store(3, "voice", [](MessagesCompanion& m) { m.mediaDuration = std::optional<qint64>(42000); });
    store(4, "image");
    // 90000 ms lies past the end of a 60000 ms recording and is cut to its length.
    state_->updateVoiceLocalListenState(stateId(1), 90000, false).waitForFinished();
    EXPECT_EQ(row(1).voiceLocalMaxPositionMs, 60000);
    // Row 2 has no known duration, so there is no upper limit to apply, but a negative position
    // still becomes 0.
    state_->updateVoiceLocalListenState(stateId(2), -5, false).waitForFinished();
    EXPECT_EQ(row(2).voiceLocalMaxPositionMs, 0);
    // Fully played at 41500 stores the whole 42000 and not the reported position. The later report
    // of 10000 and false must neither lower the position nor take the flag back.
    state_->updateVoiceLocalListenState(stateId(3), 41500, true).waitForFinished();
    state_->updateVoiceLocalListenState(stateId(3), 10000, false).waitForFinished();
    EXPECT_EQ(row(3).voiceLocalMaxPositionMs, 42000);
    EXPECT_TRUE(row(3).voiceLocalFullyPlayed);
    // Taken before the calls so that updatedAt can be compared: for a message that is not a voice
    // message even the time stamp must stay. Id 99 has no row, and that call has to finish all the
    // same.
    const Message image = row(4);
    state_->updateVoiceLocalListenState(stateId(4), 1000, true).waitForFinished();
    state_->updateVoiceLocalListenState(stateId(99), 1000, true).waitForFinished();
    EXPECT_EQ(row(4).voiceLocalMaxPositionMs, std::nullopt);
    EXPECT_FALSE(row(4).voiceLocalFullyPlayed);
    EXPECT_EQ(row(4).updatedAt, image.updatedAt);
}

TEST_F(TransferStateTest, MediaFieldsKeepWhatIsNotGiven)
{
    store(1, "document", [](MessagesCompanion& m) {
        m.originalFilename = std::optional<QString>(QStringLiteral("a.pdf"));
        m.mediaPath = std::optional<QString>(QStringLiteral("x"));
    });
    // The media path is its own argument and is written as given, so nullopt clears it. Inside the
    // braces nullopt means "keep", which is why the file name stays while the size becomes 1234.
    state_->updateMessageMediaFields(stateId(1), std::nullopt, {std::nullopt, 1234, std::nullopt, std::nullopt}).waitForFinished();
    EXPECT_EQ(row(1).originalFilename, QStringLiteral("a.pdf"));
    EXPECT_EQ(row(1).mediaPath, std::nullopt);
    EXPECT_EQ(row(1).mediaSize, 1234);
}

// A write through the transfer thread's own database instance wakes a live
// query of the UI thread's instance over the same file.
TEST_F(TransferStateTest, WriteOnAnotherThreadWakesTheUiThreadsWatch)
{
    store(1, "image");
    // Has to exist before the worker writes, because a post that finds no receiver is not
    // delivered later.
    BackgroundWritesReceiver receiver(*db_);
    QList<double> seen;
    ChatWatch watch = db_->watch(
        {QStringLiteral("messages")},
        [](ChatDatabaseBase& db) { return db.messages().findByKey(stateId(1))->uploadProgress; }, &receiver,
        [&](double progress) { seen.append(progress); });
    // Waits for the query's first answer. If the worker started earlier, that first answer could
    // already be 0.7 and would prove nothing about being woken.
    ORVO_TRY_COMPARE(seen.size(), 1);
    // The path is copied into the lambda and the database is opened inside it, so the instance is
    // created, used and closed on the worker's thread and shares only the file with db_.
    std::unique_ptr<QThread> worker(QThread::create([path = db_->filePath()] {
        ChatDatabase own(path);
        MessageTransferState(own).updateMessageUploadProgress(stateId(1), 0.7).waitForFinished();
    }));
    worker->start();
    worker->wait();
    // Asks whether 0.7 was seen at all, not how often, because the number of times the query runs
    // again is not part of the promise.
    ORVO_TRY_VERIFY(seen.contains(0.7));
}

}  // namespace
