/*
 * Runs a conversation screen from opening to closing. The constructor builds and wires the parts
 * first and then looks for the conversation, because an id that is already known passes through
 * setCurrentChatId() within the same call. That method puts the id on the open-chat stack,
 * attaches the message window and starts the read and title work; it may also run much later, when
 * a first send creates the chat. After that, window events drive suspend() and resume(), and focus
 * changes drive the status sync. They share currentChatId_, active_, suspended_ and window_, so
 * code that runs before a chat exists has to cope with an empty id and a null window.
 */
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/pages/attachment_picker.h"
#include "app/features/chat/pages/attachment_sender.h"
#include "app/features/chat/pages/download_progress_timer.h"
#include "app/features/chat/widgets/composer.h"
#include "app/features/chat/models/conversation_search.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/voice_bubble_controller.h"
#include "app/widgets/bidi_text_field.h"

#include "chat/services/active_chat_manager.h"
#include "chat/services/status_clock.h"
#include "chat/state/chat_input.h"
#include "chat/state/message_input.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/future_reply.h"
#include "chat/state/paginated_messages_notifier.h"
#include "chat/state/pending_messages.h"
#include "chat/state/reply_state.h"
#include "chat/utils/logger.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace orvo {

using chat::Logger;

namespace {

// The mouse's back button over any part of the screen: the list and the
// composer take every press they get, so it is caught before they see it.
class MouseBackFilter : public QObject {
public:
    // The screen is also the QObject parent, so the filter is destroyed with it, and Qt drops a
    // destroyed filter from the application by itself.
    MouseBackFilter(ChatScreen* screen, std::function<void()> back) : QObject(screen), screen_(screen), back_(std::move(back)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress) return false;
        // The cast is valid only because the line above has let nothing but mouse presses and
        // releases through.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::BackButton) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // An application-wide filter also sees events for objects that are not widgets and for
        // other panes and windows. Those go on untouched; only the screen itself and its
        // descendants count.
        if (!widget || !screen_->isVisible() || (widget != screen_ && !screen_->isAncestorOf(widget))) return false;
        // The press is swallowed without acting and the release goes back, so the widget
        // underneath gets neither half of the click.
        if (event->type() == QEvent::MouseButtonRelease) back_();
        return true;
    }

private:
    ChatScreen* screen_;
    std::function<void()> back_;
};

}  // namespace

ChatScreen::ChatScreen(ChatScreenArgs args, ChatScreenServices& services, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), services_(services)
{
    // Milliseconds times 1000, so 1700000000000 becomes 1700000000000000. chatScrollKey() builds
    // its key from it, which gives screens opened at different milliseconds different keys.
    mountSession_ = QDateTime::currentMSecsSinceEpoch() * 1000;
    pending_ = services_.viewState().pendingMessages();
    reply_ = services_.viewState().replyState();
    model_.setUserId(services_.currentUserId());
    // No window and no conversation id yet, only the optimistic entries, so a message sent before
    // the chat exists has a source to show from. showConversation() sets the sources again once
    // the id is known.
    model_.setSources(nullptr, pending_.get(), std::nullopt, args_.otherUserId);
    // The sender reaches the screen through these callbacks, which read the state at the time of
    // the call. A chat id copied here would still be empty after the first send had made the chat.
    AttachmentSender::Screen media;
    media.currentChatId = [this] { return currentChatId_; };
    media.setCurrentChatId = [this](const QString& id) { setCurrentChatId(id); };
    media.createChatInBackground = [this](const QString& user, const QString& id) { createChatInBackground(user, id); };
    // The sender exists before the body is built, hence the check on list_.
    media.scrollToBottom = [this] { if (list_) list_->scrollToBottom(); };
    media.nowMs = [this] { return now_().toMSecsSinceEpoch(); };
    attachmentSender_ = new AttachmentSender(args_, services_, pending_, reply_, std::move(media),
                                             chat::StatusClock::system(), this);
    // Connected ahead of initializeChat(), which can emit chatIdChanged before it returns; a later
    // connection would miss that first id.
    connect(this, &ChatScreen::chatIdChanged, attachmentSender_, &AttachmentSender::chatIdChanged);
    downloadTimer_ = new DownloadProgressTimer(services_, chat::StatusClock::system(),
                                               [this] { return isVisible() && windowShown(); }, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* appBar = buildAppBar();
    column->addWidget(appBar);
    column->addWidget(buildBody(), 1);
    column->addWidget(buildInputArea());
    buildActionBars(appBar);
    connectInfoActions();

    highlightTimer_ = new QTimer(this);
    highlightTimer_->setSingleShot(true);
    highlightTimer_->setInterval(highlightMs);
    // The highlighted id is held twice, here and in the list, and both copies have to be cleared
    // together.
    connect(highlightTimer_, &QTimer::timeout, this, [this] {
        highlighted_.clear();
        list_->setHighlightedMessage({});
    });
    connect(&model_, &ConversationEntriesModel::entriesChanged, this, &ChatScreen::refreshBody);
    connect(&model_, &ConversationEntriesModel::entriesChanged, this, &ChatScreen::followContactName);
    connect(reply_.get(), &chat::ReplyStateNotifier::stateChanged, this, &ChatScreen::refreshInputArea);
    connect(qApp, &QApplication::focusChanged, this, &ChatScreen::onFocusChanged);
    // Coming back to the application does the full refresh only after a suspend(). Otherwise
    // resume() stops early, having at most put the id back on the stack.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && windowShown()) resume();
    });

    if (args_.onBack) {
        for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
            auto* shortcut = new QShortcut(keys, this);
            // The keys work only while the focus is on this screen or inside it, so another pane's
            // keys do not close this one.
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, &ChatScreen::goBack);
        }
        qApp->installEventFilter(new MouseBackFilter(this, [this] { goBack(); }));
    }

    // Has to follow the wiring above: with a known id it uses the model, the download timer and
    // the signal connections straight away.
    initializeChat();
    followContactName();
    checkPublicKeyVersions();
    QPointer<ChatScreen> self(this);
    // The services keep this callback, so it holds a guarded pointer and answers with an empty
    // result when the screen, the chat id or the window is gone. The destructor takes it back
    // through clearNextVoiceLookup().
    services_.setNextVoiceLookup(this, [self](const QString& messageId) {
        if (!self || !self->currentChatId_ || !self->window_) return QtFuture::makeReadyFuture(std::optional<QString>());
        return QtFuture::makeReadyFuture(ConversationRules::nextVoiceMessage(self->window_->state().messages, messageId));
    });
    if (args_.isGroup && args_.conversationId && !args_.conversationId->isEmpty()) {
        membership_ = services_.watchMembership(*args_.conversationId, [self](bool member) {
            // isParticipant_ starts as true, so a first report of "member" changes nothing; only a
            // real change redraws the input area.
            if (!self || self->closing_ || member == self->isParticipant_) return;
            self->isParticipant_ = member;
            Logger::info(QStringLiteral("Chat screen membership: %1 %2")
                             .arg(member ? QStringLiteral("member") : QStringLiteral("removed"),
                                  self->args_.conversationId.value_or(QString())));
            self->refreshInputArea();
        });
        conversationWatch_ = services_.watchConversation(
            *args_.conversationId, [self](const QString& name, const std::optional<QString>&) {
                // An empty name is ignored, so the title keeps what it showed before. A name that
                // does arrive replaces the one setCurrentChatId() looked up.
                if (!self || self->closing_ || name.isEmpty()) return;
                self->chatTitle_ = name;
                self->refreshTitle();
            });
    }
    // Drawn here in any case: when no conversation was found yet, setCurrentChatId() has not run
    // and has refreshed nothing.
    refreshInputArea();
    refreshBody();
}

ChatScreen::~ChatScreen()
{
    // Set first, because suspend(), resume() and the two group watches test it and then leave the
    // half-closed screen alone.
    closing_ = true;
    // Nothing reaches this screen while its children go.
    qApp->disconnect(this);
    reply_->disconnect(this);
    model_.disconnect(this);
    if (list_) list_->disconnect(this);
    if (window_) window_->disconnect(this);
    // Before the text document and the recording state it works on go.
    delete std::exchange(composer_, nullptr);
    // Sent while the id and the services are still at hand; the reply is not waited for, so
    // closing does not block on it.
    if (currentChatId_) markChatAsRead();
    // Only this screen's id: in two panes a newer screen's id is on top.
    if (currentChatId_ && active_) services_.activeChats().popActive(*currentChatId_);
    services_.clearNextVoiceLookup(this);
    membership_.reset();
    conversationWatch_.reset();
    if (window()) window()->removeEventFilter(this);
    // The model was given a bare pointer to the pending entries, and pending_ is declared after
    // model_, so it is released before the model is destroyed. Detaching has to happen while
    // pending_ is still held.
    model_.detach();
}

// The conversation's own name wins, then the contact's stored name, then the name the screen was
// opened with. With chatTitle_ unset and contactTitle_ "Sam", the title is "Sam" whatever
// args_.chatName says.
QString ChatScreen::title() const
{
    if (chatTitle_ && !chatTitle_->isEmpty()) return *chatTitle_;
    return contactTitle_ ? *contactTitle_ : args_.chatName;
}

bool ChatScreen::windowShown() const
{
    // Qt still reports a minimised window as visible, so the state has to be tested as well.
    const QWidget* top = window();
    return top && top->isVisible() && !(top->windowState() & Qt::WindowMinimized);
}

void ChatScreen::initializeChat()
{
    QPointer<ChatScreen> self(this);
    (void)services_.reconcileStatuses();
    // Shared by both paths: called at once when the inputs are enough, or from the reply when the
    // direct chat had to be looked up. The guarded pointer covers a screen closed in between.
    const auto decide = [self](const std::optional<QString>& direct) {
        if (!self) return;
        const std::optional<QString> id = ConversationRules::conversationToShow(self->args_, direct);
        // No id is a normal outcome for a person without a chat. The screen stays open on its
        // optimistic entries, and initialized() is emitted here because setCurrentChatId() will
        // not do it now.
        if (!id) {
            Logger::info(QStringLiteral("Chat screen opened without a chat yet"));
            emit self->initialized();
            return;
        }
        self->setCurrentChatId(*id);
    };
    // The lookup is needed only for a direct chat that names a person and carries no usable chat
    // id. An empty string counts as missing in both fields.
    const bool byUser = !args_.isGroup && (!args_.chatId || args_.chatId->isEmpty()) && args_.otherUserId &&
                        !args_.otherUserId->isEmpty();
    if (!byUser) {
        decide(std::nullopt);
        return;
    }
    chat::onFutureReply(services_.directChatWithUser(*args_.otherUserId), this,
                        [decide](QFuture<std::optional<chat::Chat>> done) {
                            // Stays empty if the lookup throws or finds nothing, and decide()
                            // still runs, so a failed lookup does not keep the screen from
                            // opening.
                            std::optional<QString> direct;
                            try {
                                if (const std::optional<chat::Chat> chat = done.result()) direct = chat->id;
                            } catch (const std::exception& e) {
                                Logger::error(QStringLiteral("Error initializing chat screen: %1")
                                                  .arg(QString::fromUtf8(e.what())));
                            }
                            decide(direct);
                        });
}

void ChatScreen::checkPublicKeyVersions()
{
    // Not waited for: the open goes on while the keys are looked at.
    const bool group = args_.isGroup && args_.conversationId && !args_.conversationId->isEmpty();
    (void)services_.checkPublicKeys(group ? args_.conversationId : std::nullopt,
                                    group ? std::nullopt : args_.otherUserId);
}

void ChatScreen::setCurrentChatId(const QString& chatId)
{
    // Several paths can report the same id. The early return keeps it from being pushed on the
    // stack twice and the signal from being repeated.
    if (currentChatId_ == chatId) return;
    currentChatId_ = chatId;
    Logger::info(QStringLiteral("Chat screen showing conversation %1").arg(chatId));
    if (search_) search_->setChatId(chatId);  // a search opened before the first send
    // While suspended the id is left off the stack and active_ stays false, which is what later
    // makes resume() push it.
    if (!suspended_) {
        services_.activeChats().pushActive(chatId);
        active_ = true;
    }
    // Sets window_, which the download timer takes below, and does so before chatIdChanged lets
    // waiting sends go on.
    showConversation(chatId);
    emit chatIdChanged(chatId);
    downloadTimer_->start(currentChatId_, window_.data());
    refreshInputArea();  // the composer's name follows the chat
    (void)services_.clearNotifications(chatId);
    chat::onFutureReply(services_.markChatAsRead(chatId), this, [this](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error initializing chat screen: %1").arg(QString::fromUtf8(e.what())));
        }
        // The live query afresh, so rows just marked read show so.
        if (window_) window_->refreshPreservingLoadedWindow();
        // Outside the try block, so the set-up counts as finished even when marking as read
        // failed.
        emit initialized();
    });
    chat::onFutureReply(services_.viewState().chat(chatId), this, [this](QFuture<std::optional<chat::Chat>> done) {
        try {
            const std::optional<chat::Chat> chat = done.result();
            // This reply can come after the group watch has set a newer name, so it fills the
            // title only while there is none.
            if (!chat || !chat->name || chat->name->isEmpty() || chatTitle_) return;
            chatTitle_ = *chat->name;
            refreshTitle();
        } catch (const std::exception& e) {
            Logger::warning(QStringLiteral("Chat title: %1").arg(QString::fromUtf8(e.what())));
        }
    });
}

void ChatScreen::showConversation(const QString& chatId)
{
    // The notifier belongs to the view state. The guarded pointer turns null if it is destroyed,
    // which is why window_ is tested before use elsewhere.
    window_ = &services_.viewState().paginatedMessages(chatId);
    model_.setSources(window_.data(), pending_.get(), chatId, args_.otherUserId);
    // The unique connection keeps one state change from refreshing the body twice if the same
    // window is attached again.
    connect(window_.data(), &chat::PaginatedMessagesNotifier::stateChanged, this, &ChatScreen::refreshBody,
            Qt::UniqueConnection);
    refreshBody();
}

void ChatScreen::markChatAsRead()
{
    if (!currentChatId_) {
        Logger::warning(QStringLiteral("markChatAsRead: no chat id"));
        return;
    }
    (void)services_.markChatAsRead(*currentChatId_);
}

void ChatScreen::clearNotifications()
{
    if (currentChatId_) (void)services_.clearNotifications(*currentChatId_);
}

// Works in two steps: read the user's own recent messages whose status is not final from the
// services, then ask the server about just those ids. applyServerStatuses() compares the two
// answers.
void ChatScreen::syncRecentMessageStatuses()
{
    const std::optional<QString> user = services_.currentUserId();
    if (!currentChatId_ || !user) return;
    chat::onFutureReply(services_.recentUnfinished(*currentChatId_, *user), this,
                        [this](QFuture<std::vector<ServerStatus>> done) {
                            try {
                                const std::vector<ServerStatus> local = done.result();
                                // With nothing unfinished there is no server request, and
                                // statusesSynced() is not emitted either.
                                if (local.empty()) return;
                                QStringList ids;
                                for (const ServerStatus& s : local) ids << s.id;
                                // The local list is captured by copy, since this function's result
                                // is gone by the time the server answers.
                                chat::onFutureReply(services_.serverStatuses(ids), this,
                                                    [this, local](QFuture<std::vector<ServerStatus>> server) {
                                                        applyServerStatuses(local, server);
                                                    });
                            } catch (const std::exception& e) {
                                Logger::warning(QStringLiteral("Recent status sync failed: %1").arg(QString::fromUtf8(e.what())));
                            }
                        });
}

void ChatScreen::applyServerStatuses(const std::vector<ServerStatus>& local, QFuture<std::vector<ServerStatus>> server)
{
    // result() rethrows a failed request, so the reading has to be inside the try block.
    try {
        int applied = 0;
        for (const ServerStatus& s : server.result()) {
            const auto mine = std::find_if(local.begin(), local.end(), [&](const ServerStatus& l) { return l.id == s.id; });
            // Ids that were not asked for are dropped, and so are changes the rules refuse. If the
            // server returns three statuses and one is refused, two are applied and
            // statusesSynced(2) follows; with none accepted it still reports 0.
            if (mine == local.end() || !ConversationRules::shouldUpdateStatus(mine->status, s.status)) continue;
            (void)services_.applyStatus(s.id, s.status);
            ++applied;
        }
        Logger::info(QStringLiteral("Recent status sync applied %1 updates").arg(applied));
        emit statusesSynced(applied);
    } catch (const std::exception& e) {
        // The 3 s time-out included: statuses wait for the next return.
        Logger::warning(QStringLiteral("Recent status sync failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

void ChatScreen::suspend()
{
    // Hiding and minimising can both be reported for one disappearance, so a second call has to do
    // nothing.
    if (suspended_ || closing_) return;
    suspended_ = true;
    // Hidden or minimised, nobody reads: arrivals count as unread and notify.
    if (currentChatId_ && active_) {
        services_.activeChats().popActive(*currentChatId_);
        active_ = false;
    }
}

void ChatScreen::resume()
{
    if (closing_) return;
    // Cleared even when there is no chat yet, so that an id arriving later is pushed by
    // setCurrentChatId() at once.
    const bool wasSuspended = std::exchange(suspended_, false);
    if (!currentChatId_) return;
    // Covers both an id taken off by suspend() and one that arrived while the screen was
    // suspended. active_ keeps it from being pushed twice.
    if (!active_) {
        services_.activeChats().pushActive(*currentChatId_);
        active_ = true;
    }
    // A first show also ends up here without a suspend before it. Stopping now avoids repeating
    // the refresh and read work that setCurrentChatId() has already started.
    if (!wasSuspended) return;
    downloadTimer_->start(currentChatId_, window_.data());
    clearNotifications();
    if (window_) window_->refreshPreservingLoadedWindow();
    markChatAsRead();
    syncRecentMessageStatuses();
    (void)services_.reconcileStatuses();
}

bool ChatScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the top-level window because minimising is reported there and not to this
    // child widget. Events from a window the screen has since left fail this test.
    if (watched == window()) {
        switch (event->type()) {
        case QEvent::Hide: suspend(); break;
        case QEvent::Show: resume(); break;
        case QEvent::WindowStateChange:
            // Maximising arrives as a state change too; it leads to resume(), which finds nothing
            // suspended and stops early.
            if (window()->windowState() & Qt::WindowMinimized) suspend();
            else if (window()->isVisible()) resume();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The top-level window can differ from one show to the next, so the filter is attached at each
    // show and not in the constructor. Removing it first keeps a single registration.
    window()->removeEventFilter(this);
    window()->installEventFilter(this);
    // The focus and the opening jump belong to the first show only; later shows leave focus and
    // scroll position alone.
    if (firstShown_) return;
    firstShown_ = true;
    // Typing goes to the conversation at once, and so do the keys that leave
    // it (Escape, Alt+Left), whatever held the focus where it was opened from.
    if (composer_) composer_->field().setFocus(Qt::OtherFocusReason);
    if (args_.scrollToMessageId && !args_.scrollToMessageId->isEmpty()) {
        QPointer<ChatScreen> self(this);
        const QString id = *args_.scrollToMessageId;
        // Waits 500 ms because the entries may not be loaded yet, and scrollToMessage() gives up
        // when it finds no row for the message.
        QTimer::singleShot(initialJumpDelayMs, this, [self, id] {
            if (self && self->isVisible()) self->scrollToMessage(id);
        });
    }
}

void ChatScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Centres the label and keeps its height on the screen: at a width of 400, a label 100 wide
    // moves to x = 150.
    if (floatingLabel_) floatingLabel_->move((width() - floatingLabel_->width()) / 2, floatingLabel_->y());
    // A new size shows the newest message.
    if (list_ && isVisible()) QTimer::singleShot(0, list_, [list = QPointer<ConversationListView>(list_)] {
            if (list) list->scrollToBottom();
        });
}

// Only moves across the screen's edge matter. Going from the composer to the search field is
// inside on both sides and matches neither branch.
void ChatScreen::onFocusChanged(QWidget* old, QWidget* now)
{
    const bool wasInside = old && isAncestorOf(old);
    const bool isInside = now && isAncestorOf(now);
    if (wasInside && !isInside) {
        focusLostAt_ = now_();
        return;
    }
    if (!wasInside && isInside && focusLostAt_) {
        // The time is used up as it is read, so one loss of focus leads to at most one refresh
        // check, whatever the rule then decides.
        const QDateTime lost = *std::exchange(focusLostAt_, std::nullopt);
        if (!ConversationRules::focusReturnRefreshes(lost, now_())) return;
        if (focusSyncPending_) return;
        // Raised until the queued call runs, so focus bouncing in and out before then queues one
        // refresh and not several.
        focusSyncPending_ = true;
        QPointer<ChatScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->focusSyncPending_ || !self->currentChatId_) return;
            self->focusSyncPending_ = false;
            // The statuses are read after the subscription refresh has replied. Its outcome is not
            // looked at, so the sync does not depend on it.
            chat::onFutureReply(self->services_.quickRefreshSubscription(), self.data(),
                                [self](QFuture<void>) { self->syncRecentMessageStatuses(); });
        });
    }
}

// The result points at a message held elsewhere, not at a copy, so use it before anything changes
// the entries. It is null when the model does not have the id.
const chat::Message* ChatScreen::findMessage(const QString& id) const
{
    for (const chat::Message* m : model_.messages()) {
        if (m->id == id) return m;
    }
    return nullptr;
}

void ChatScreen::scrollToMessage(const QString& messageId)
{
    if (!currentChatId_) return;
    const int row = model_.rowOfMessage(messageId);
    // A message outside the entries now loaded has no row. Nothing is highlighted then, and an
    // earlier highlight stays until its timer ends.
    if (row < 0) return;
    list_->scrollToRow(row);
    highlighted_ = messageId;
    list_->setHighlightedMessage(messageId);
    highlightTimer_->start();  // a second jump restarts the 2 s
}

void ChatScreen::handleReply(const QString& messageId)
{
    const chat::Message* m = findMessage(messageId);
    if (!m) return;
    const std::optional<QString> user = services_.currentUserId();
    const QString label = user && m->senderId == *user ? chat_text::pick("You", "أنت") : args_.chatName;
    // Before the first send there is no conversation, and the reply then carries an empty id.
    reply_->setReplyingTo(*m, currentChatId_.value_or(QString()), label);
    if (composer_) composer_->field().setFocus();
}

void ChatScreen::resend(const QString& messageId)
{
    const chat::Message* m = findMessage(messageId);
    // Only messages with text can be sent again here; one without content is left as it is.
    if (!m || !m->content || m->content->isEmpty()) return;
    Logger::info(QStringLiteral("\U0001F504 TEXT BUBBLE: Retry send tapped for %1").arg(messageId));
    // Every field is copied before the pending entry is removed below, because m may point into
    // that very entry.
    ChatResend again{m->id, m->conversationId, *m->content, m->replyToMessageId, m->replyPreview, m->replyMediaPath,
                     m->replyMessageType};
    // A message with a real id is sent again under that same id and keeps its entry.
    if (messageId.startsWith(QLatin1String("temp_"))) {
        // An optimistic id is no message id (36 characters): send under a new
        // one, and drop the entry the new send replaces.
        again.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        pending_->removePendingMessages({messageId});
    }
    services_.resend(again);
}

}  // namespace orvo
