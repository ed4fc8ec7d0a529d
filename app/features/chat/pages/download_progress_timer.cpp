/*
 * Runs a chain of single ticks: start() arms the first, and each tick that does not stop arms the
 * next. A tick asks the window which rows are downloading, and refresh() reads those rows and
 * hands the answer back through offerChanges(). generation_ ties an answer to the run that asked
 * for it.
 */
#include "app/features/chat/pages/download_progress_timer.h"

#include "app/features/chat/pages/chat_screen_services.h"

#include "chat/services/future_failure.h"
#include "chat/services/status_clock.h"
#include "chat/state/future_reply.h"
#include "chat/state/paginated_messages_notifier.h"
#include "chat/utils/logger.h"

namespace orvo {

using chat::Logger;

DownloadProgressTimer::DownloadProgressTimer(ChatScreenServices& services, chat::StatusClock& clock,
                                             std::function<bool()> shown, QObject* parent)
    : QObject(parent), services_(services), clock_(clock), shown_(std::move(shown))
{
}

DownloadProgressTimer::~DownloadProgressTimer() = default;

bool DownloadProgressTimer::isDownloading(const chat::Message& message)
{
    return message.downloadStatus &&
           (*message.downloadStatus == QLatin1String("downloading") || *message.downloadStatus == QLatin1String("pending"));
}

QStringList DownloadProgressTimer::downloadingIds(const chat::PaginatedMessagesNotifier& window)
{
    QStringList ids;
    for (const chat::Message& m : window.state().messages) {
        if (!m.isDeleted && isDownloading(m)) ids << m.id;
    }
    return ids;
}

void DownloadProgressTimer::start(const std::optional<QString>& chatId, chat::PaginatedMessagesNotifier* window)
{
    if (!chatId || chatId->isEmpty() || !window) return;
    stop();
    chatId_ = *chatId;
    window_ = window;
    ticks_ = 0;
    arm();
}

// Raising generation_ along with dropping the timer makes refresh answers still under way count as
// stale. chatId_, window_ and ticks_ keep their values, so ticks() still tells the last run's
// count.
void DownloadProgressTimer::stop()
{
    timer_.reset();
    ++generation_;
}

void DownloadProgressTimer::arm()
{
    timer_ = clock_.start(intervalMs, this, [this] { tick(); });
}

void DownloadProgressTimer::tick()
{
    try {
        // A screen no longer shown, a destroyed window or a missing chat ends the run without the
        // stopped signal; an unset shown_ counts as shown.
        if (chatId_.isEmpty() || !window_ || (shown_ && !shown_())) {
            stop();
            return;
        }
        ++ticks_;
        const QStringList ids = downloadingIds(*window_);
        // A download that ends after tick 8 leaves the timer running until tick 20, so one that
        // begins meanwhile is still noticed; one that ends after tick 30 stops it at tick 31.
        if (ticks_ >= quietTicks && ids.isEmpty()) {
            Logger::info(QStringLiteral("\u2705 DOWNLOAD PROGRESS: All downloads complete, stopping timer after %1 ticks")
                             .arg(ticks_));
            stop();
            emit stopped(ticks_);
            return;
        }
        if (!ids.isEmpty()) refresh(ids);
        emit ticked(ticks_, int(ids.size()));
    } catch (const std::exception& e) {
        // The failure costs only this tick, since arm() below still runs.
        Logger::error(QStringLiteral("Download progress tick: ") + QString::fromUtf8(e.what()));
    }
    arm();
}

void DownloadProgressTimer::refresh(const QStringList& ids)
{
    QFuture<std::vector<chat::Message>> rows;
    try {
        rows = services_.messagesByIds(ids);
    } catch (...) {
        // A throw before any future exists becomes a failed future, so both kinds of failure are
        // logged in the one reply below.
        rows = QtFuture::makeExceptionalFuture<std::vector<chat::Message>>(std::current_exception());
    }
    const int generation = generation_;
    chat::onFutureReply(rows, this, [this, generation](QFuture<std::vector<chat::Message>> done) {
        QString error;
        std::optional<std::vector<chat::Message>> got = chat::futureResult(done, error);
        if (!error.isEmpty()) Logger::error(QStringLiteral("Download progress refresh: ") + error);
        if (!got || generation != generation_ || !window_) return;
        chat::MessageChanges changes;
        for (chat::Message& row : *got) {
            // Only rows of this window: a refresh never brings in others.
            if (row.conversationId == chatId_ && window_->indexOfMessage(row.id) >= 0) changes.rows.push_back(std::move(row));
        }
        if (!changes.rows.empty()) window_->offerChanges(std::move(changes));
    });
}

}  // namespace orvo
