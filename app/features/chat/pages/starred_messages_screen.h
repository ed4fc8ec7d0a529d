// The messages of one conversation the user starred, as bubbles in time
// order, following the chat file (a star taken off or a message deleted
// leaves the list). A tap closes the screen with that message's id, so the
// conversation below can jump to it. Pushed over the conversation or an info
// screen; UI thread.
#pragma once

#include "app/features/chat/pages/info_page_frame.h"

#include "chat/database/chat_database.h"
#include "chat/database/tables/messages_tables.h"

#include <vector>

namespace orvo {

class ChatInfoServices;

class StarredMessagesScreen : public InfoPageFrame {
    Q_OBJECT
public:
    StarredMessagesScreen(ChatInfoServices& services, QString chatId, const QString& title, bool isGroup,
                          QWidget* parent = nullptr);

    [[nodiscard]] QStringList shownIds() const { return shown_; }
    void tapEntry(int index);

signals:
    void shown();

private:
    void render(const std::vector<chat::Message>& rows);

    ChatInfoServices& services_;
    QString chatId_;
    bool isGroup_;
    QStringList shown_;
    chat::ChatWatch watch_;
};

}  // namespace orvo
