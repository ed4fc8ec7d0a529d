// What the conversation screen does to messages it acts on, apart from the
// views: the confirmation texts of a deletion, deleting one or several
// messages from this device (the stored row and any optimistic entry alike,
// so a deleted entry never stays shown), forwarding several messages in
// order to distinct chats, and the summaries shown afterwards. UI thread;
// the steps run one after the other.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QColor>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvo::chat {
class PendingMessages;
}

class QObject;

namespace orvo {

struct ConfirmText {
    QString title;
    QString text;
};

struct ActionSummary {
    QString text;
    QColor color;  // green all done, orange partly
};

class MessageActions {
public:
    using HardDelete = std::function<QFuture<void>(const QString& messageId)>;
    using Forward = std::function<QFuture<QList<QPair<QString, bool>>>(
        const chat::Message& message, const QStringList& chatIds, const std::optional<QString>& caption)>;

    // "Delete for me" from the menu.
    [[nodiscard]] static ConfirmText deleteForMe();
    // A grouped media bubble's delete, naming the kind of message.
    [[nodiscard]] static ConfirmText deleteTyped(const QString& type);
    [[nodiscard]] static QString typeName(const QString& type);
    [[nodiscard]] static ConfirmText deleteSeveral(int count);
    [[nodiscard]] static QString selectedTitle(int count);
    [[nodiscard]] static QString forwardingSeveral(int count);

    // Chat ids once each, in first-seen order.
    [[nodiscard]] static QStringList distinct(const QStringList& chatIds);
    [[nodiscard]] static ActionSummary forwardedOne(int successes, int chats);
    [[nodiscard]] static ActionSummary forwardedSeveral(int messages, int successes, int sends);

    struct Tally {
        int successes = 0;
        int sends = 0;
        int failures = 0;
        QString lastError;
    };

    // Steps continue on `context`'s thread, and not once it is gone.
    MessageActions(HardDelete hardDelete, Forward forward, chat::PendingMessages* pending, QObject* context);

    // Each in turn; a failure is logged ("<logPrefix><id>: <error>") and the
    // rest go on. The optimistic entry of a deleted id leaves the pending list.
    [[nodiscard]] QFuture<Tally> deleteMessages(const QStringList& ids, const QString& logPrefix);
    // Messages in the order they were written (oldest first), each to every
    // chat, so the receivers read them in that order; only the newest (the
    // last) carries the caption.
    [[nodiscard]] QFuture<Tally> forwardMessages(const std::vector<chat::Message>& messages, const QStringList& chatIds,
                                                 const std::optional<QString>& caption);

private:
    HardDelete hardDelete_;
    Forward forward_;
    chat::PendingMessages* pending_;
    QObject* context_;
};

}  // namespace orvo
