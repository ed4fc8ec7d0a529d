/*
 * Turns edits of a search field into queries and keeps the matches with a current position.
 * setText parks the text on the timer, whose timeout calls run; searchNow goes there directly. The
 * reply fills the results, then announces them through changed and matchChosen, as stepping does
 * through choose. generation_ ties a reply to the search that asked for it.
 */
#include "app/features/chat/models/conversation_search.h"

#include "chat/state/future_reply.h"
#include "chat/utils/logger.h"

#include <QTimer>

namespace orvo {

ConversationSearch::ConversationSearch(Query query, QObject* parent)
    : QObject(parent), query_(std::move(query)), debounce_(new QTimer(this))
{
    debounce_->setSingleShot(true);
    debounce_->setTimerType(Qt::PreciseTimer);  // never before the 300 ms
    debounce_->setInterval(debounceMs);
    connect(debounce_, &QTimer::timeout, this, [this] { run(debounce_->property("text").toString()); });
}

ConversationSearch::~ConversationSearch() = default;

void ConversationSearch::enter()
{
    active_ = true;
    clearResults();
    emit changed();
}

void ConversationSearch::exit()
{
    debounce_->stop();
    ++generation_;  // an answer still on its way changes nothing
    active_ = false;
    clearResults();
    emit changed();
}

void ConversationSearch::setText(const QString& text)
{
    debounce_->stop();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // Outdates a query still running, whose late answer would otherwise refill the cleared
        // list.
        ++generation_;
        clearResults();
        emit changed();
        return;
    }
    debounce_->setProperty("text", trimmed);
    debounce_->start();
}

void ConversationSearch::searchNow(const QString& text)
{
    // Without this stop a pending timeout would run a second query after this one.
    debounce_->stop();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) setText(text);
    else run(trimmed);
}

void ConversationSearch::run(const QString& text)
{
    // Nothing runs before enter() or after exit(), and such calls do not count in queriesRun_.
    if (!active_ || chatId_.isEmpty() || !query_) return;
    const quint64 generation = ++generation_;
    ++queriesRun_;
    chat::onFutureReply(query_(text, chatId_), this, [this, generation, text](QFuture<std::vector<chat::Message>> done) {
        // With searches 4 and 5 both under way generation_ is 5, so the answer to 4 is dropped
        // whichever arrives first.
        if (generation != generation_) return;
        try {
            // result() rethrows a failed query's exception before anything is assigned, so ids_,
            // index_ and executed_ still match the old results_.
            results_ = done.result();
        } catch (const std::exception& e) {
            chat::Logger::error(QStringLiteral("Search failed: %1").arg(QString::fromUtf8(e.what())));
            return;  // the previous results stay
        }
        ids_.clear();
        for (const chat::Message& m : results_) ids_.insert(m.id);
        executed_ = text;
        index_ = results_.empty() ? -1 : 0;
        emit changed();
        if (!results_.empty()) emit matchChosen(results_.front().id);
    });
}

void ConversationSearch::clearResults()
{
    results_.clear();
    ids_.clear();
    index_ = -1;
    executed_.clear();
}

QString ConversationSearch::counterText() const
{
    if (!results_.empty()) return QStringLiteral("%1 / %2").arg(index_ + 1).arg(results_.size());
    return executed_.isEmpty() ? QString() : QStringLiteral("0 / 0");
}

void ConversationSearch::up()
{
    if (results_.empty()) return;
    choose((index_ + 1) % int(results_.size()));
}

void ConversationSearch::down()
{
    if (results_.empty()) return;
    const int n = int(results_.size());
    // Adding n keeps the dividend from going negative: with 3 results, index 0 gives (0 + 3 - 1) %
    // 3 = 2, the oldest match.
    choose((index_ + n - 1) % n);
}

void ConversationSearch::choose(int index)
{
    index_ = index;
    emit changed();
    emit matchChosen(results_[std::size_t(index)].id);
}

}  // namespace orvo
