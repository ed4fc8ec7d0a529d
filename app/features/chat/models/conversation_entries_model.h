// The rows of the conversation screen's list: one entry per message, or per
// burst of pictures and videos, newest first (row 0 at the bottom), over the
// conversation's message window and this conversation's own optimistic
// entries. Follows the window's row signals and the pending list with
// inserts, removals and single-row changes; it never resets, so a view keeps
// its place across arrivals and loads. Each entry has a revision that
// changes whenever anything it shows changes (its messages, its date
// separator), so heights can be cached by (key, revision, width). A large
// stretch of older rows (the open's whole conversation) is built a chunk a
// turn, newest first, so no turn carries all of it. Lives on
// the UI thread; the screen owns it; the window and the pending list must
// outlive it or be detached first.
#pragma once

#include "app/features/chat/models/message_bursts.h"

#include "chat/database/tables/messages_tables.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo::chat {
class PaginatedMessagesNotifier;
class PendingMessages;
}  // namespace orvo::chat

namespace orvo {

struct ConversationEntry {
    QString key;  // the newest message's id
    std::vector<const chat::Message*> messages;  // newest first; more than one: a burst
    quint64 revision = 0;
    bool own = false;
    bool pending = false;  // an optimistic entry not stored yet
    QDate date;            // local day of the oldest message
    bool dateSeparator = false;

    [[nodiscard]] bool isBurst() const { return messages.size() > 1; }
    [[nodiscard]] const chat::Message& newest() const { return *messages.front(); }
    [[nodiscard]] const chat::Message& oldest() const { return *messages.back(); }
    // The message made first, the one a multi-item send captions: the order
    // numbers are taken as each upload starts, so the first picture of a
    // send can come after the others in the list.
    [[nodiscard]] const chat::Message& earliest() const
    {
        const chat::Message* first = messages.back();
        for (const chat::Message* m : messages)
            if (m->createdAt < first->createdAt) first = m;
        return *first;
    }
};

class ConversationEntriesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, RevisionRole };
    // Messages a turn builds beyond those the rows already showed.
    static constexpr int chunkMessages = 1000;

    explicit ConversationEntriesModel(QObject* parent = nullptr);
    ~ConversationEntriesModel() override;

    // The conversation's window (none: no conversation yet) and which
    // optimistic entries belong here: those of `chatId`, or, before the chat
    // exists, those of the temporary conversation of `otherUserId`.
    void setSources(chat::PaginatedMessagesNotifier* window, chat::PendingMessages* pending,
                    std::optional<QString> chatId, std::optional<QString> otherUserId);
    void setUserId(std::optional<QString> userId);
    [[nodiscard]] const std::optional<QString>& userId() const { return userId_; }
    // Stops following the sources; the rows stay as they were.
    void detach();

    [[nodiscard]] const ConversationEntry& entry(int row) const { return entries_[std::size_t(row)]; }
    [[nodiscard]] int entryCount() const { return int(entries_.size()); }
    // Stored and optimistic messages, newest first (some may have no row yet).
    [[nodiscard]] const std::vector<const chat::Message*>& messages() const { return sorted_; }
    // Whether every message has its row (false for a few turns after a large load).
    [[nodiscard]] bool isComplete() const { return covered_ == sorted_.size(); }
    // The row whose entry shows the message, or -1.
    [[nodiscard]] int rowOfMessage(const QString& messageId) const;
    [[nodiscard]] bool isEmpty() const { return entries_.empty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The local day of a time; the offset is cached per UTC day (per hour on
    // a day the clock changes), so 10,000 rows cost little.
    [[nodiscard]] QDate localDay(qint64 microsSinceEpoch) const;

signals:
    // After every change of the rows (the screen's empty hint and label).
    void entriesChanged();

private:
    void rebuild();
    void bumpRows(int first, int last);
    void bumpPending();
    [[nodiscard]] bool belongsHere(const chat::Message& pending) const;
    // Entries from sorted_[first] (a span's start) covering at least `atLeast`
    // messages or up to the end; `end` gets the index after the last one.
    [[nodiscard]] std::vector<ConversationEntry> buildEntries(std::size_t first, std::size_t atLeast,
                                                              std::size_t& end) const;
    void setCovered(std::size_t end);
    void extend();
    void postExtend();
    // How many rows at the newest and at the oldest end keep their keys in `next`.
    [[nodiscard]] std::pair<std::size_t, std::size_t> sameEnds(const std::vector<ConversationEntry>& next) const;
    void rebindRows(const std::vector<ConversationEntry>& next);
    void applyEntries(std::vector<ConversationEntry> next);
    void applyStretch(std::vector<ConversationEntry> next);

    QPointer<chat::PaginatedMessagesNotifier> window_;
    QPointer<chat::PendingMessages> pending_;
    std::optional<QString> chatId_;
    std::optional<QString> otherUserId_;
    std::optional<QString> userId_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<chat::Message> ownPending_;  // copies of this conversation's optimistic entries
    std::vector<const chat::Message*> sorted_;
    std::vector<ConversationEntry> entries_;
    QSet<QString> pendingIds_;  // the optimistic entries shown
    std::size_t covered_ = 0;  // sorted_[0, covered_) have rows
    struct OldestShown {
        qint64 sequenceNumber = 0;
        qint64 micros = 0;
        QString id;
    };
    std::optional<OldestShown> oldestShown_;  // where the rows end, found again after a change
    bool extendPosted_ = false;
    QHash<QString, quint64> revisions_;  // per message id, bumped on every change
    mutable QHash<QString, int> rowOfMessage_;
    quint64 nextRevision_ = 1;
    mutable QHash<qint64, int> utcOffsetOfDay_;  // a UTC day without a clock change
    mutable QHash<qint64, int> utcOffsetOfHour_;  // the hours of a day with one
};

}  // namespace orvo
