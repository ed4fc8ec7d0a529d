// Which conversation the user is looking at: a stack of open conversation ids,
// the last one active, each id at most once. Screens push theirs when they
// open or resume and pop it when they close; the receive path asks for the
// top (no notification there, read at once). One per process; the screens
// and the message service's thread both reach it, so it locks.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo::chat {

class ActiveChatManager {
public:
    [[nodiscard]] static ActiveChatManager& instance();

    void pushActive(const QString& conversationId);
    void popActive(const QString& conversationId);
    // An id is pushed; none pops the current top.
    void setActiveChatId(const std::optional<QString>& conversationId);
    [[nodiscard]] std::optional<QString> currentChatId() const;
    // Empties the stack (tests and sign-out).
    void clear();
    // Told each conversation that becomes the top (its notification goes);
    // called on the pushing thread, outside the lock. None: nobody.
    void setOpenedListener(std::function<void(const QString& conversationId)> listener);

private:
    mutable QMutex mutex_;
    QStringList stack_;
    std::function<void(const QString&)> opened_;
};

}  // namespace orvo::chat
