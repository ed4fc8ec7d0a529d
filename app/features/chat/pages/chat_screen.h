// The conversation screen: the app bar (avatar, title, search, menu), the
// message list over this conversation's window and optimistic entries, the
// floating date label, and the input area (reply banner and composer, or the
// "no longer a member" banner of a group). It finds the conversation its
// inputs name, makes it the active chat while its window is shown (not while
// hidden or minimised), marks it read, pulls recent statuses when focus
// returns after a while, and on close leaves it read and removes only its
// own id from the open-chat stack. UI thread; its services outlive it.
#pragma once

#include "app/features/chat/models/conversation_entries_model.h"
#include "app/features/chat/models/conversation_rules.h"
#include "app/features/chat/models/message_actions.h"
#include "app/features/chat/pages/forward_sheet.h"
#include "app/features/chat/pages/chat_screen_services.h"
#include "app/features/chat/widgets/message_bubble_layout.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QDialog;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QTimer;

namespace orvo::chat {
class ChatInput;
class MessageInput;
class PaginatedMessagesNotifier;
class PendingMessages;
class ReplyStateNotifier;
}  // namespace orvo::chat

namespace orvo {

class AttachmentPicker;
class AttachmentSender;
class BottomNotice;
class ChatAvatar;
class DownloadProgressTimer;
class Composer;
class ConversationListView;
class MediaBubbleActions;
class ConversationSearch;
class ReplyBanner;
class VoiceBubbleController;

class ChatScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int initialJumpDelayMs = 500;
    static constexpr int highlightMs = 2000;
    static constexpr char notMemberText[] =
        "You can't send messages to this group because you're no longer a member.";

    ChatScreen(ChatScreenArgs args, ChatScreenServices& services, QWidget* parent = nullptr);
    ~ChatScreen() override;

    // Tests move time by hand.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    [[nodiscard]] const std::optional<QString>& currentChatId() const { return currentChatId_; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool isParticipant() const { return isParticipant_; }
    [[nodiscard]] bool isSuspended() const { return suspended_; }
    [[nodiscard]] ConversationEntriesModel& entries() { return model_; }
    [[nodiscard]] ConversationListView& list() { return *list_; }
    // None when the services offer no media bubble services.
    [[nodiscard]] MediaBubbleActions* mediaActions() const { return mediaActions_; }
    [[nodiscard]] QString chatScrollKey() const { return QStringLiteral("mount_%1").arg(mountSession_); }
    [[nodiscard]] const QString& highlightedMessageId() const { return highlighted_; }

    // Jumps to the entry showing the message and highlights it for 2 s.
    void scrollToMessage(const QString& messageId);
    // The first send to a person without a chat made one.
    void setCurrentChatId(const QString& chatId);
    void handleReply(const QString& messageId);
    void resend(const QString& messageId);
    [[nodiscard]] Composer& composer() const { return *composer_; }
    // The media sends, the attach flow and the download refresh.
    [[nodiscard]] AttachmentSender& attachmentSender() const { return *attachmentSender_; }
    [[nodiscard]] AttachmentPicker& attachmentPicker() const { return *attachmentPicker_; }
    [[nodiscard]] DownloadProgressTimer& downloadTimer() const { return *downloadTimer_; }
    // The composer's send: the entry at once, the service after.
    void sendMessage();
    // The first media message to a person: makes the chat behind the dialog
    // and moves the entry (made with a "temp_" conversation) into it, or
    // marks it failed.
    void createChatInBackground(const QString& otherUserId, const QString& messageId);
    // A request to leave: refused while the emoji panel is open (it closes).
    [[nodiscard]] bool requestLeave();
    // Back to where the screen was opened from, when it was given a way back.
    void goBack();

    // Acting on messages (chat_screen_actions.cpp).
    void openMessageMenu(const QString& messageId, QPoint windowPos, const QRectF& bubbleInWindow);
    void enterSelection(const QString& messageId);
    void toggleSelection(const QString& messageId);
    void exitSelection();
    [[nodiscard]] bool isSelectionMode() const { return !selected_.isEmpty(); }
    [[nodiscard]] const QSet<QString>& selectedMessageIds() const { return selected_; }
    [[nodiscard]] QString selectionTitle() const;
    // The back action: while selecting it empties the selection and is used up.
    [[nodiscard]] bool handleBack();
    void deleteForMe(const QString& messageId);
    // Grouped pictures' delete: the dialog names the kind of message.
    void deleteWithKind(const QString& messageId);
    void batchDelete();
    void forwardMessage(const QString& messageId);
    void batchForward();
    void tapReaction(const QString& messageId, const QString& emoji);
    void enterSearchMode();
    void exitSearchMode();
    [[nodiscard]] ConversationSearch* search() const { return search_; }
    [[nodiscard]] QString searchCounter() const;
    // Tests answer the dialogs and the forward sheet.
    using Confirm = std::function<bool(const ConfirmText& text)>;
    using PickTargets = std::function<void(ForwardSheet::Done done)>;
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    void setPickTargets(PickTargets pick) { pickTargets_ = std::move(pick); }

    // Around the conversation (chat_screen_info.cpp): the screens pushed on
    // its page stack, reporting a message, clearing the chat.
    using PushPage = std::function<void(QWidget* page, std::function<void(const QVariant& result)> onPopped)>;
    // The reason and details chosen; none: cancelled.
    using AskReport = std::function<std::optional<std::pair<QString, QString>>(const QString& preview, const QString& chatName)>;
    void setPushPage(PushPage push) { pushPage_ = std::move(push); }
    void setAskReport(AskReport ask) { askReport_ = std::move(ask); }
    void openStarredMessages();
    void openContactInfo();
    void openGroupInfo();
    void openMessageInfo(const QString& messageId);
    void reportMessage(const QString& messageId);
    void askToClearChat();
    void clearChat();

signals:
    // Set-up and the first read work are done (tests, and the screen's spinner).
    void initialized();
    void statusesSynced(int applied);
    void searchRequested();
    void starredRequested();
    void clearChatRequested();
    void infoRequested();
    void linkConfirmationRequested(const QString& url);
    // A text send has its entry (or ended without one) and its service reply.
    void sendSettled(const QString& entryId);
    // A message bar at the bottom: text, colour, how long.
    void noticeShown(const QString& text, const QColor& color, int ms);
    void reportRequested(const QString& messageId);
    void messageInfoRequested(const QString& messageId);
    // The conversation's id is known (or changed): sends waiting for it go on.
    void chatIdChanged(const QString& chatId);
    // The report reached support, or the clear is done (tests).
    void reportSettled(bool submitted);
    void clearSettled(bool cleared);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Frame (chat_screen_frame.cpp).
    QWidget* buildAppBar();
    QWidget* buildBody();
    QWidget* buildInputArea();
    void refreshTitle();
    void followContactName();
    void refreshBody();
    void refreshInputArea();
    void refreshFloatingLabel();
    void openLinkAsked(const QString& url);

    // Lifecycle (chat_screen.cpp).
    void initializeChat();
    void checkPublicKeyVersions();
    void showConversation(const QString& chatId);
    void markChatAsRead();
    void clearNotifications();
    void syncRecentMessageStatuses();
    void applyServerStatuses(const std::vector<ServerStatus>& local, QFuture<std::vector<ServerStatus>> server);
    void suspend();
    void resume();
    void onFocusChanged(QWidget* old, QWidget* now);
    [[nodiscard]] bool windowShown() const;
    [[nodiscard]] const chat::Message* findMessage(const QString& id) const;

    // Sending (chat_screen_send.cpp).
    struct TextSend;
    void sendInto(std::shared_ptr<TextSend> send, const QString& conversationId);
    void createChatThenSend(std::shared_ptr<TextSend> send);
    void sendMessageToBackend(const chat::TextSendRequest& request, const QString& entryId);
    void giveBack(const TextSend& send);
    [[nodiscard]] QPointer<QDialog> openCreationDialog();
    [[nodiscard]] QFuture<chat::Chat> directChatWith(const QString& userId);
    [[nodiscard]] QString contactName();
    [[nodiscard]] QString nextEntryId();
    // Acting on messages (chat_screen_actions.cpp).
    void buildActionBars(QWidget* appBar);
    void refreshBars();
    void refreshSearchHighlight();
    void showNotice(const QString& text, const QColor& color, int ms);
    [[nodiscard]] bool confirm(const ConfirmText& text);
    void pickTargets(ForwardSheet::Done done);
    void runForward(const std::vector<chat::Message>& messages, const QStringList& chatIds,
                    const std::optional<QString>& caption, bool single);
    [[nodiscard]] bool isOptimistic(const QString& messageId) const;
    // Around the conversation (chat_screen_info.cpp).
    void connectInfoActions();
    void pushPage(QWidget* page, std::function<void(const QVariant&)> onPopped = {});
    void openStarredFor(const QString& chatId, const QString& title, bool isGroup, bool jump);
    void submitReport(const chat::Message& message, const QString& reason, const QString& details);

    ChatScreenArgs args_;
    ChatScreenServices& services_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
    qint64 mountSession_ = 0;
    std::optional<QString> currentChatId_;
    std::optional<QString> chatTitle_;
    // A direct chat's other user by the stored profile, once it is there.
    std::optional<QString> contactTitle_;
    bool contactLookup_ = false;
    bool isParticipant_ = true;
    bool suspended_ = false;
    bool active_ = false;  // this screen's id is on the open-chat stack
    bool closing_ = false;
    std::optional<QDateTime> focusLostAt_;
    bool focusSyncPending_ = false;
    QString highlighted_;
    QTimer* highlightTimer_ = nullptr;
    bool firstShown_ = false;

    ConversationEntriesModel model_;
    QPointer<chat::PaginatedMessagesNotifier> window_;
    std::shared_ptr<chat::PendingMessages> pending_;
    std::shared_ptr<chat::ReplyStateNotifier> reply_;
    std::unique_ptr<ChatSubscription> membership_;
    std::unique_ptr<ChatSubscription> conversationWatch_;

    QLabel* titleLabel_ = nullptr;
    QLabel* letterAvatar_ = nullptr;
    ChatAvatar* avatar_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QLabel* errorText_ = nullptr;
    ConversationListView* list_ = nullptr;
    LinkPreviewCardSlot cardSlot_;  // the list's options point at it
    std::unique_ptr<VoiceBubbleController> voiceBubbles_;  // so do they at it
    QLabel* floatingLabel_ = nullptr;
    QWidget* inputArea_ = nullptr;
    QWidget* notMember_ = nullptr;
    Composer* composer_ = nullptr;
    std::shared_ptr<chat::ChatInput> input_;
    std::shared_ptr<chat::MessageInput> recording_;
    bool creatingChat_ = false;
    qint64 lastEntryMs_ = 0;
    ReplyBanner* replyBanner_ = nullptr;

    QSet<QString> selected_;
    std::unique_ptr<MessageActions> actions_;
    ConversationSearch* search_ = nullptr;
    Confirm confirm_;
    PickTargets pickTargets_;
    QWidget* appBar_ = nullptr;
    QWidget* selectionBar_ = nullptr;
    QLabel* selectionTitle_ = nullptr;
    QWidget* searchBar_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QLabel* searchCounter_ = nullptr;
    QToolButton* searchUp_ = nullptr;
    QToolButton* searchDown_ = nullptr;
    BottomNotice* notice_ = nullptr;
    QPointer<QWidget> progress_;
    AttachmentSender* attachmentSender_ = nullptr;
    AttachmentPicker* attachmentPicker_ = nullptr;
    DownloadProgressTimer* downloadTimer_ = nullptr;
    PushPage pushPage_;
    AskReport askReport_;
    MediaBubbleActions* mediaActions_ = nullptr;
};

}  // namespace orvo
