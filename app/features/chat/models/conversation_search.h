// Search inside the open conversation: the query waits 300 ms after the last
// edit, runs on the chat database's worker, and its answer is applied only
// while it is the newest search (an older answer arriving late is dropped).
// Results are newest first; "up" steps to older matches and "down" to newer
// ones, both wrapping. The counter follows the query that ran, not the
// field. UI thread.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

class QTimer;

namespace orvo {

class ConversationSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int debounceMs = 300;
    using Query = std::function<QFuture<std::vector<chat::Message>>(const QString& text, const QString& chatId)>;

    explicit ConversationSearch(Query query, QObject* parent = nullptr);
    ~ConversationSearch() override;

    // Empty: no conversation yet, so typing searches nothing.
    void setChatId(const QString& chatId) { chatId_ = chatId; }
    void enter();
    void exit();
    [[nodiscard]] bool isActive() const { return active_; }
    // Every edit of the field.
    void setText(const QString& text);
    // Searches at once, without the wait (the field's Enter key).
    void searchNow(const QString& text);

    void up();
    void down();
    [[nodiscard]] const std::vector<chat::Message>& results() const { return results_; }
    [[nodiscard]] const QSet<QString>& resultIds() const { return ids_; }
    [[nodiscard]] int currentIndex() const { return index_; }
    [[nodiscard]] const QString& executedQuery() const { return executed_; }
    // "0 / 0", "2 / 3", or empty when no counter shows.
    [[nodiscard]] QString counterText() const;
    [[nodiscard]] bool canStep() const { return !results_.empty(); }
    [[nodiscard]] int queriesRun() const { return queriesRun_; }

signals:
    void changed();
    // Jump to this match.
    void matchChosen(const QString& messageId);

private:
    void run(const QString& text);
    void clearResults();
    void choose(int index);

    Query query_;
    QString chatId_;
    QTimer* debounce_ = nullptr;
    bool active_ = false;
    std::vector<chat::Message> results_;
    QSet<QString> ids_;
    int index_ = -1;
    QString executed_;
    quint64 generation_ = 0;
    int queriesRun_ = 0;
};

}  // namespace orvo
