// One message as a bubble with the moments it was sent, delivered and read,
// and the reactions it got with their counts; the row is read at once, after
// every change of messages on the chat file and every 3 s while shown, so a
// receipt that arrives meanwhile shows. Receipts
// are per message: a group gets a note that per-member ones are not kept.
// Pushed over the conversation; UI thread.
#pragma once

#include "app/features/chat/pages/info_page_frame.h"

#include "chat/database/chat_database.h"
#include "chat/database/tables/messages_tables.h"

#include <optional>

namespace orvo {

class ChatInfoServices;

class MessageInfoScreen : public InfoPageFrame {
    Q_OBJECT
public:
    static constexpr int refreshMs = 3000;
    static constexpr QRgb readGreen = 0xFF4AB54B;

    MessageInfoScreen(ChatInfoServices& services, QString messageId, bool isGroup, QWidget* parent = nullptr);

    void refresh();
    // A receipt not come yet, and the group note: muted from the page's
    // text colour, still readable on the page.
    [[nodiscard]] static QColor mutedText(const QColor& text, const QColor& page);

signals:
    void shown();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showRow(const std::optional<chat::Message>& row);
    void render(const chat::Message& message);
    [[nodiscard]] QWidget* receiptRow(char16_t glyph, const QString& label,
                                      const std::optional<sql::DateTime>& time, const QColor& known, QWidget* parent);
    [[nodiscard]] QWidget* buildReactions(const chat::Message& message, QWidget* parent);

    ChatInfoServices& services_;
    QString messageId_;
    bool isGroup_;
    chat::ChatWatch watch_;  // while shown
    std::optional<std::optional<chat::Message>> shownRow_;  // what the page shows: a row, or that there is none
    bool reading_ = false;
    bool readAgain_ = false;
    QString loggedReceipts_;  // the receipts last logged, so a re-read that changed nothing stays quiet
};

}  // namespace orvo
