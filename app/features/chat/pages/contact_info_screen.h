// The other person of a direct conversation, from their record in the chat
// file, read at once and every 5 s while shown: picture, names, online or
// last seen, About, details, the conversation's starred messages and the
// local block flag (which neither stops their messages nor tells anyone).
// Pushed over the conversation; UI thread.
#pragma once

#include "app/features/chat/pages/info_page_frame.h"

#include "chat/database/tables/users_tables.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace orvo {

class ChatInfoServices;

class ContactInfoScreen : public InfoPageFrame {
    Q_OBJECT
public:
    static constexpr int refreshMs = 5000;
    static constexpr QRgb onlineGreen = 0xFF4AB54B;

    ContactInfoScreen(ChatInfoServices& services, QString userId, QString fallbackName, std::optional<QString> chatId,
                      QWidget* parent = nullptr);

    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    [[nodiscard]] static QString statusLine(const std::optional<chat::User>& user, const QDateTime& now);
    // Read again now (tests; the timer does it every 5 s).
    void refresh();

signals:
    // The starred-messages shortcut: the chat and its title.
    void starredRequested(const QString& chatId, const QString& title);
    // A read was shown (tests).
    void shown();

private:
    void render(const std::optional<chat::User>& user);
    [[nodiscard]] QWidget* buildHeader(const std::optional<chat::User>& user, QWidget* parent);
    [[nodiscard]] QWidget* buildDetails(const chat::User& user, QWidget* parent);

    ChatInfoServices& services_;
    QString userId_;
    QString fallbackName_;
    std::optional<QString> chatId_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
    quint64 reads_ = 0;
};

}  // namespace orvo
