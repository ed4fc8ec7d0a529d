/*
 * Lists a conversation's starred messages and keeps the list current. The constructor shows the
 * loading state and starts a watch; each set of rows it delivers goes through render(), which
 * rebuilds the whole page, while an error replaces it with a message. Both outcomes emit shown().
 */
#include "app/features/chat/pages/starred_messages_screen.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/pages/chat_info_services.h"
#include "app/features/chat/pages/message_preview_bubble.h"
#include "app/theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

StarredMessagesScreen::StarredMessagesScreen(ChatInfoServices& services, QString chatId, const QString& title,
                                             bool isGroup, QWidget* parent)
    : InfoPageFrame(chat_text::pick("Starred \u2014 ", "المميزة بنجمة \u2014 ") + title, 100000, parent), services_(services),
      chatId_(std::move(chatId)), isGroup_(isGroup)
{
    setObjectName(QStringLiteral("starredMessagesScreen"));
    // Comes before the watch, so that rows or an error delivered early are not covered by the
    // loading state.
    showLoading();
    watch_ = services_.watchStarred(
        chatId_, this, [this](const std::vector<chat::Message>& rows) { render(rows); },
        [this](const QString& error) {
            showMessage(chat_text::pick("Could not load starred messages: ", "تعذّر تحميل الرسائل المميزة بنجمة: ") + error);
            emit shown();
        });
}

void StarredMessagesScreen::render(const std::vector<chat::Message>& rows)
{
    // Each call brings the full list, so the ids start over; otherwise a second delivery would
    // list them twice.
    shown_.clear();
    QVBoxLayout* column = freshContent();
    QWidget* parent = content();
    column->setSpacing(6);
    if (rows.empty()) {
        column->addStretch();
        QLabel* star = label(QStringLiteral("\u2606"), 64, false, parent);
        star->setAlignment(Qt::AlignCenter);
        star->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.outline().name()));
        column->addWidget(star);
        QLabel* empty = label(chat_text::pick("No starred messages", "لا توجد رسائل مميزة بنجمة"), 16, true, parent);
        empty->setObjectName(QStringLiteral("starredEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        QLabel* hint = label(chat_text::pick("Long-press any message and tap Star to keep it here.", "اضغط مطولًا على أي رسالة واختر تمييز بنجمة لحفظها هنا."), 13, false, parent);
        hint->setObjectName(QStringLiteral("starredHint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        column->addWidget(hint);
        column->addStretch();
        placeContent();
        emit shown();
        return;
    }
    // Without a signed-in user no bubble counts as one's own, and the bubble gets an empty user
    // id.
    const std::optional<QString> me = services_.currentUserId();
    for (const chat::Message& m : rows) {
        auto* bubble = new MessagePreviewBubble(m, me && m.senderId == *me, isGroup_, me.value_or(QString()), true, parent);
        connect(bubble, &MessagePreviewBubble::clicked, this, [this](const QString& id) { emit closeRequested(id); });
        column->addWidget(bubble);
        // Filled in the order of the bubbles, so an index into shown_ names the bubble at the same
        // place.
        shown_ << m.id;
    }
    column->addStretch();
    placeContent();
    emit shown();
}

void StarredMessagesScreen::tapEntry(int index)
{
    // The list may have shrunk or be empty since the index was taken; such a tap does nothing.
    if (index < 0 || index >= shown_.size()) return;
    emit closeRequested(shown_.at(index));
}

}  // namespace orvo
