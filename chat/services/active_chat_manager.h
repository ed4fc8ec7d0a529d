// Which conversation the user is looking at: a stack of open conversation ids,
// the last one active, each id at most once. Screens push theirs when they
// open or resume and pop it when they close; the receive path asks for the
// top (no notification there, read at once). One per process; the screens
// and the message service's thread both reach it, so it locks.
#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo::chat {

class ActiveChatManager : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static ActiveChatManager& instance();

    void pushActive(const QString& conversationId);
    void popActive(const QString& conversationId);
    // An id is pushed; none pops the current top.
    void setActiveChatId(const std::optional<QString>& conversationId);
    [[nodiscard]] std::optional<QString> currentChatId() const;
    // Empties the stack (tests and sign-out).
    void clear();
signals:
    // Each conversation that becomes the top (its notification goes);
    // emitted on the pushing thread, outside the lock.
    void opened(const QString& conversationId);

private:
    mutable QMutex mutex_;
    QStringList stack_;
};

}  // namespace orvo::chat
