// The conversation screen's text send: the optimistic entry at once, the
// messaging service as its own task, and the direct chat made first (behind
// a modal dialog) when this is the first message to a person.
#include "app/features/chat/models/conversation_search.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/models/link_trackers.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/reply_for_send.h"
#include "app/features/chat/pages/saving_dialog.h"
#include "app/features/chat/widgets/composer.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/widgets/bidi_text_field.h"
#include "app/widgets/enhanced_snack_bar.h"

#include "chat/services/future_failure.h"
#include "chat/services/outgoing_text.h"
#include "chat/state/chat_input.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/future_reply.h"
#include "chat/state/pending_messages.h"
#include "chat/state/reply_state.h"
#include "chat/utils/logger.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace orvo {

using chat::Logger;

// What one send took from the composer, to build the entry and the request,
// and to give back when nothing was sent.
struct ChatScreen::TextSend {
    QString typed;
    QString content;
    QString senderId;
    QString entryId;
    std::optional<chat::Message> replyTo;
    std::optional<QString> replyChatId;
    QString replySender;
    std::optional<QString> replyPreview;
    std::optional<QString> replyMediaPath;
};

void ChatScreen::sendMessage()
{
    // The creation dialog is modal; a send that still gets here waits too.
    if (creatingChat_ || !input_) return;
    const QString typed = input_->state().text;
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return;
    const bool group = args_.isGroup && args_.conversationId && !args_.conversationId->isEmpty();
    // A group is never sent into a direct chat made with one of its members.
    const bool person = !args_.isGroup && args_.otherUserId && !args_.otherUserId->isEmpty();
    if (!currentChatId_ && !group && !person) return;
    const std::optional<QString> user = services_.currentUserId();
    if (!user) return;

    auto send = std::make_shared<TextSend>();
    send->typed = typed;
    send->content = LinkTrackers::processTextLinksForTrackers(trimmed);
    // Cut as the service cuts it, so the stored row confirms the entry
    // instead of both showing.
    if (send->content.size() > chat::OutgoingText::kMaxTextUnits)
        send->content = chat::OutgoingText::cropText(send->content);
    send->senderId = *user;
    // A reply begun in another conversation is not this message's.
    const chat::ReplyState& reply = reply_->state();
    if (reply.isReplying() && replyBelongsTo(reply, currentChatId_)) {
        send->replyTo = reply.replyingTo;
        send->replyChatId = reply.chatId;
        send->replySender = reply.senderName.value_or(QString());
        send->replyPreview = reply.replyPreviewText();
        send->replyMediaPath = replyThumbnail(reply);
        reply_->clearReply();
    }
    input_->clearText();
    send->entryId = nextEntryId();

    if (currentChatId_) {
        sendInto(send, *currentChatId_);
    } else if (group) {
        setCurrentChatId(*args_.conversationId);
        sendInto(send, *args_.conversationId);
    } else {
        createChatThenSend(send);
    }
}

QString ChatScreen::nextEntryId()
{
    // Two sends in one millisecond still get ids of their own.
    const qint64 ms = std::max(now_().toMSecsSinceEpoch(), lastEntryMs_ + 1);
    lastEntryMs_ = ms;
    return QStringLiteral("temp_") + QString::number(ms);
}

QString ChatScreen::contactName()
{
    // The record as it is now: a lookup still running names no one yet.
    QFuture<std::optional<chat::User>> lookup = services_.viewState().user(*args_.otherUserId);
    if (lookup.isFinished() && !lookup.isCanceled() && lookup.resultCount() > 0) {
        try {
            if (const std::optional<chat::User> user = lookup.result()) {
                if (!user->displayName.trimmed().isEmpty()) return user->displayName;
                if (!user->username.trimmed().isEmpty()) return user->username;
            }
        } catch (const std::exception& e) {
            Logger::warning(QStringLiteral("Contact lookup: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    return chat_text::pick("your contact", "جهة اتصالك");
}

void ChatScreen::createChatThenSend(std::shared_ptr<TextSend> send)
{
    creatingChat_ = true;
    const QPointer<QDialog> dialog = openCreationDialog();
    chat::onFutureReply(directChatWith(*args_.otherUserId), this, [this, send, dialog](QFuture<chat::Chat> done) {
        creatingChat_ = false;
        if (dialog) dialog->done(QDialog::Accepted);
        QString error = chat::futureFailure(done);
        // A creation that ended with nothing (cancelled, dropped) is a failure too.
        if (error.isEmpty() && done.resultCount() == 0) error = QStringLiteral("Chat creation ended without a chat");
        if (!error.isEmpty()) {
            Logger::error(QStringLiteral("Error in optimistic UI update: ") + error);
            // Nothing was sent: the text and the reply go back to the composer.
            giveBack(*send);
            if (windowShown()) EnhancedSnackBar::showError(this, chat_text::pick("Could not create the chat: ", "تعذّر إنشاء المحادثة: ") + error);
            emit sendSettled(QString());
            return;
        }
        const QString chatId = done.result().id;
        setCurrentChatId(chatId);
        sendInto(send, chatId);
    });
}

QPointer<QDialog> ChatScreen::openCreationDialog()
{
    // Only over a screen the user sees.
    if (!windowShown()) return {};
    auto* dialog = new SavingDialog(
        chat_text::pick("Creating encrypted chat with %1...", "جارٍ إنشاء محادثة مشفّرة مع %1...").arg(contactName()), this);
    dialog->setObjectName(QStringLiteral("creatingChatDialog"));
    dialog->setMinimumWidth(360);
    QLabel* text = dialog->textLabel();
    text->setObjectName(QStringLiteral("creatingChatText"));
    QFont font = text->font();
    font.setPointSize(16);
    text->setFont(font);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    Logger::info(QStringLiteral("Chat screen creating the chat behind its dialog"));
    return dialog;
}

QFuture<chat::Chat> ChatScreen::directChatWith(const QString& userId)
{
    try {
        return services_.getOrCreateDirectChat(userId);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<chat::Chat>(std::current_exception());
    }
}

void ChatScreen::createChatInBackground(const QString& otherUserId, const QString& messageId)
{
    const QPointer<QDialog> dialog = openCreationDialog();
    chat::onFutureReply(directChatWith(otherUserId), this, [this, dialog, messageId](QFuture<chat::Chat> done) {
        if (dialog) dialog->done(QDialog::Accepted);
        QString error = chat::futureFailure(done);
        if (error.isEmpty() && done.resultCount() == 0) error = QStringLiteral("Chat creation ended without a chat");
        if (!error.isEmpty()) {
            Logger::error(QStringLiteral("Chat creation for %1 failed: %2").arg(messageId, error));
            pending_->markAsFailed(messageId, QStringLiteral("Chat creation failed: ") + error);
            return;
        }
        const QString chatId = done.result().id;
        setCurrentChatId(chatId);
        pending_->updateMessageConversationId(messageId, chatId);
    });
}

void ChatScreen::sendInto(std::shared_ptr<TextSend> send, const QString& conversationId)
{
    try {
        chat::Message entry;
        entry.id = send->entryId;
        entry.conversationId = conversationId;
        entry.senderId = send->senderId;
        entry.type = QStringLiteral("text");
        entry.content = send->content;
        if (send->replyTo) {
            entry.replyToMessageId = send->replyTo->id;
            entry.replyPreview = send->replyPreview;
        }
        entry.status = QStringLiteral("sending");
        entry.createdAt = sql::DateTime::fromQDateTime(now_());
        entry.updatedAt = entry.createdAt;
        entry.sequenceNumber = services_.nextSequenceNumber();
        entry.encryptionStatus = QStringLiteral("none");
        pending_->addPendingMessage(entry);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error in optimistic UI update: ") + QString::fromUtf8(e.what()));
        giveBack(*send);
        emit sendSettled(QString());
        return;
    }
    if (list_) list_->scrollToBottom();
    chat::TextSendRequest request;
    request.content = send->content;
    request.conversationId = conversationId;
    if (send->replyTo) {
        request.replyToMessageId = send->replyTo->id;
        request.replyPreviewContent = send->replyPreview;
        request.replyMediaPath = send->replyMediaPath;
        request.replyMessageType = send->replyTo->type;
    }
    if (args_.otherUserId && !args_.otherUserId->isEmpty() && !args_.isGroup) request.recipientId = args_.otherUserId;
    sendMessageToBackend(request, send->entryId);
}

void ChatScreen::sendMessageToBackend(const chat::TextSendRequest& request, const QString& entryId)
{
    QFuture<bool> sent;
    try {
        sent = services_.sendText(request);
    } catch (...) {
        sent = QtFuture::makeExceptionalFuture<bool>(std::current_exception());
    }
    // The pending list is shared: a failure marks the entry even once this
    // screen is gone (the reply comes only while the list lives); only the
    // snack bar needs the screen.
    chat::PendingMessages* pending = pending_.get();
    QPointer<ChatScreen> self(this);
    chat::onFutureReply(sent, pending, [self, pending, entryId](QFuture<bool> done) {
        const QString error = chat::futureFailure(done);
        if (error.isEmpty()) {
            if (done.resultCount() == 0 || !done.result()) pending->markAsFailed(entryId, QStringLiteral("Failed to send"));
        } else {
            Logger::error(QStringLiteral("Failed to send message %1: %2").arg(entryId, error));
            if (self && self->windowShown()) {
                if (error.contains(QLatin1String("Authentication not ready")))
                    EnhancedSnackBar::showCustom(self, QColor(0xFF9800), QIcon(),
                                                 QStringLiteral("\u23F1\uFE0F ") +
                                                     chat_text::pick("Authentication still loading - please wait and try again",
                                                                     "ما زال تسجيل الدخول قيد التحميل - انتظر قليلًا وحاول مرة أخرى"));
                else
                    EnhancedSnackBar::showCustom(self, QColor(0xE53935), QIcon(),
                                                 QStringLiteral("\u274C ") + chat_text::pick("Failed to send message: ", "تعذّر إرسال الرسالة: ") + error);
            }
            pending->markAsFailed(entryId, error);
        }
        if (self) emit self->sendSettled(entryId);
    });
}

void ChatScreen::giveBack(const TextSend& send)
{
    // Only into an empty composer: what was typed since stays.
    if (input_ && input_->state().text.trimmed().isEmpty() && input_->state().controller) {
        input_->state().controller->setPlainText(send.typed);
        if (composer_) {
            QTextCursor end = composer_->field().textCursor();
            end.movePosition(QTextCursor::End);
            composer_->field().setTextCursor(end);
        }
    }
    if (send.replyTo && !reply_->state().isReplying())
        reply_->setReplyingTo(*send.replyTo, send.replyChatId.value_or(QString()), send.replySender);
}

bool ChatScreen::requestLeave()
{
    return !composer_ || composer_->requestLeave();
}

void ChatScreen::goBack()
{
    if (!args_.onBack || closing_) return;
    // After the key or click that asked is handled: going back may end this screen.
    QTimer::singleShot(0, this, [this] {
        if (!closing_) args_.onBack();
    });
}

void ChatScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The emoji panel closes first, then a selection empties, then the
        // search ends, then the screen goes back.
        if (!requestLeave() || handleBack()) return event->accept();
        if (search_->isActive()) {
            exitSearchMode();
            return event->accept();
        }
        if (args_.onBack) {
            goBack();
            return event->accept();
        }
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvo
