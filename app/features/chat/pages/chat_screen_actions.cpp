// Acting on messages from the conversation screen: the message menu, the
// reaction chips, deleting for oneself, selection mode with its bar, batch
// delete and forward, forwarding one message, and the search bar.
#include "app/features/chat/models/conversation_search.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/models/message_text.h"
#include "app/features/chat/pages/bar_parts.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/pages/bottom_notice.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/destructive_question.h"
#include "app/features/chat/pages/message_action_services.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/message_menu.h"
#include "app/features/chat/widgets/reactions_row.h"
#include "app/features/chat/widgets/reactors_sheet.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include "chat/state/future_reply.h"
#include "chat/utils/logger.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidgetAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

using chat::Logger;


// Adds two more bars to the page and carries out what the user does to messages, from a menu, a
// reaction chip or a selection. The list reports a message id, the handlers look the message up in
// the model, and deletes and forwards run through `actions_` as futures whose callbacks put up a
// notice. `selected_` and `search_` hold the state, and `refreshBars` turns them into the one bar
// on show. `buildActionBars` comes first: it needs the page's layout, `list_` and `pending_`
// ready, and the other methods use the widgets it makes without checking them.
void ChatScreen::buildActionBars(QWidget* appBar)
{
    appBar_ = appBar;
    // The cast is unchecked, so the page's layout must already be set and must be a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    MessageActionServices* services = services_.messageActions();
    // `services` is captured as a raw pointer and has to outlive these callbacks. When there is
    // none, the callbacks still answer with a finished future, so the code that waits on them
    // needs no second path.
    actions_ = std::make_unique<MessageActions>(
        [services](const QString& id) {
            return services ? services->hardDeleteMessage(id) : QtFuture::makeReadyFuture();
        },
        [services](const chat::Message& m, const QStringList& chats, const std::optional<QString>& caption) {
            return services ? services->forwardMessage(m, chats, caption)
                            : QtFuture::makeReadyFuture(QList<QPair<QString, bool>>());
        },
        pending_.get(), this);

    selectionBar_ = new QWidget(this);
    selectionBar_->setObjectName(QStringLiteral("chatSelectionBar"));
    auto* sel = new QHBoxLayout(selectionBar_);
    sel->setContentsMargins(12, 8, 8, 8);
    auto* cancel = barIconButton(selectionBar_, "chatSelectionCancel", chat_glyphs::close, 24, chat_text::pick("Cancel selection", "إلغاء التحديد"));
    connect(cancel, &QToolButton::clicked, this, &ChatScreen::exitSelection);
    sel->addWidget(cancel);
    selectionTitle_ = new QLabel(selectionBar_);
    selectionTitle_->setObjectName(QStringLiteral("chatSelectionTitle"));
    selectionTitle_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    sel->addWidget(selectionTitle_, 1);
    auto* forward = barIconButton(selectionBar_, "chatSelectionForward", chat_glyphs::forward, 24, chat_text::pick("Forward", "إعادة توجيه"));
    connect(forward, &QToolButton::clicked, this, &ChatScreen::batchForward);
    sel->addWidget(forward);
    auto* remove = barIconButton(selectionBar_, "chatSelectionDelete", chat_glyphs::trash, 24, chat_text::pick("Delete", "حذف"));
    // The error colour in a shade that reads on the bar: the glyph is thin, so it asks more than text
    // would (the plain colour measured 3.3:1 on the light page, 4.2:1 on the dark one).
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(
        readableTone(AppTheme::current().scheme.error, AppTheme::current().scheme.background, 6.0).name()));
    connect(remove, &QToolButton::clicked, this, &ChatScreen::batchDelete);
    sel->addWidget(remove);
    // Positions 1 and 2 put the selection bar and then the search bar after the column's first
    // item; whatever stood at position 1 ends up at position 3.
    column->insertWidget(1, selectionBar_);

    searchBar_ = new QWidget(this);
    searchBar_->setObjectName(QStringLiteral("chatSearchBar"));
    auto* row = new QHBoxLayout(searchBar_);
    row->setContentsMargins(8, 8, 8, 8);
    auto* back = barIconButton(searchBar_, "chatSearchBack",
                               layoutDirection() == Qt::RightToLeft ? chat_glyphs::arrowForward : chat_glyphs::arrowBack, 24,
                               chat_text::pick("Back", "رجوع"));
    connect(back, &QToolButton::clicked, this, &ChatScreen::exitSearchMode);
    row->addWidget(back);
    searchField_ = new QLineEdit(searchBar_);
    searchField_->setObjectName(QStringLiteral("chatSearchField"));
    searchField_->setPlaceholderText(chat_text::pick("Search messages...", "البحث في الرسائل..."));
    searchField_->setClearButtonEnabled(true);
    searchField_->setStyleSheet(QStringLiteral("border-radius: 18px; padding: 6px 12px;"));
    row->addWidget(searchField_, 1);
    searchCounter_ = new QLabel(searchBar_);
    searchCounter_->setObjectName(QStringLiteral("chatSearchCounter"));
    row->addWidget(searchCounter_);
    searchUp_ = barIconButton(searchBar_, "chatSearchUp", chat_glyphs::arrowUp, 24);
    searchDown_ = barIconButton(searchBar_, "chatSearchDown", chat_glyphs::arrowDown, 24);
    row->addWidget(searchUp_);
    row->addWidget(searchDown_);
    column->insertWidget(2, searchBar_);

    // The chat id reaches the search callback as an argument, set by `enterSearchMode`, so one
    // search object can serve the screen even if its conversation changes. Without services a
    // search answers with an empty list.
    search_ = new ConversationSearch(
        [services](const QString& text, const QString& chatId) {
            return services ? services->searchMessages(text, chatId)
                            : QtFuture::makeReadyFuture(std::vector<chat::Message>());
        },
        this);
    // `textEdited` is not sent for text set by code, while the `textChanged` handler below also
    // hears `clear()`. Emptying a filled field on entering or leaving search mode therefore passes
    // an empty text to `search_` as well.
    connect(searchField_, &QLineEdit::textEdited, search_, &ConversationSearch::setText);
    // Return hands over the field's present text through `searchNow` instead of the `setText` path
    // that typing takes.
    connect(searchField_, &QLineEdit::returnPressed, this, [this] { search_->searchNow(searchField_->text()); });
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) search_->setText({});  // the clear button
    });
    connect(searchUp_, &QToolButton::clicked, search_, &ConversationSearch::up);
    connect(searchDown_, &QToolButton::clicked, search_, &ConversationSearch::down);
    // One signal covers both outputs: the counter and arrows in the bar, and the marks in the
    // bubbles.
    connect(search_, &ConversationSearch::changed, this, [this] {
        refreshBars();
        refreshSearchHighlight();
    });
    connect(search_, &ConversationSearch::matchChosen, this, &ChatScreen::scrollToMessage);
    // The app bar's search button emits `searchRequested`, and the screen listens to its own
    // signal here, so whoever emits it opens the search in the same way.
    connect(this, &ChatScreen::searchRequested, this, &ChatScreen::enterSearchMode);

    connect(list_, &ConversationListView::menuRequested, this, &ChatScreen::openMessageMenu);
    connect(list_, &ConversationListView::selectionToggled, this, &ChatScreen::toggleSelection);
    connect(list_, &ConversationListView::reactionTapped, this, &ChatScreen::tapReaction);

    notice_ = new BottomNotice(QStringLiteral("chatNotice"), this);
    // The first refresh has to stand last: it touches both bars, the title, the counter, the
    // arrows and `search_`, and it hides the two bars that were just built.
    refreshBars();
}

// Recomputes everything from the current state, so it may be called at any time after the build
// and repeated without harm. Suppose two messages get selected during a search: `selecting` is
// true, `searching` becomes false, and only the selection bar shows. `search_` is left untouched,
// so ending the selection brings the search bar back with its results.
void ChatScreen::refreshBars()
{
    const bool selecting = isSelectionMode();
    const bool searching = !selecting && search_->isActive();  // selection takes precedence
    selectionBar_->setVisible(selecting);
    searchBar_->setVisible(searching);
    appBar_->setVisible(!selecting && !searching);
    selectionTitle_->setText(selectionTitle());
    const QString counter = search_->counterText();
    searchCounter_->setText(counter);
    searchCounter_->setVisible(!counter.isEmpty());
    // Both arrows follow the same `canStep`, so they are enabled or disabled together.
    searchUp_->setEnabled(search_->canStep());
    searchDown_->setEnabled(search_->canStep());
}

// Marks appear only while the search is active and has results. The query used is the executed
// one, not what is being typed, so the marked words belong to the ids beside them.
void ChatScreen::refreshSearchHighlight()
{
    BubbleOptions options = list_->options();
    const bool on = search_->isActive() && !search_->results().empty();
    // Compared before anything is set, because `changed` also arrives when only the counter or the
    // step moved; such a signal leaves the list's options alone.
    if (options.searchQuery == (on ? search_->executedQuery() : QString()) &&
        options.searchIds == (on ? search_->resultIds() : QSet<QString>()))
        return;
    options.searchQuery = on ? search_->executedQuery() : QString();
    options.searchIds = on ? search_->resultIds() : QSet<QString>();
    list_->setOptions(std::move(options));
}

QString ChatScreen::selectionTitle() const { return MessageActions::selectedTitle(int(selected_.size())); }
QString ChatScreen::searchCounter() const { return search_->counterText(); }

// The callbacks made here run later, when the model may have replaced its rows. They therefore
// capture the id and plain values, and not `m`, which points into the model. An unknown id or a
// system message opens nothing.
void ChatScreen::openMessageMenu(const QString& messageId, QPoint windowPos, const QRectF& bubbleInWindow)
{
    const chat::Message* m = findMessage(messageId);
    if (!m || m->type == QLatin1String("system")) return;
    // A row of -1 means the model has no row for this message; the full menu then opens instead of
    // the small popup.
    const int row = model_.rowOfMessage(messageId);
    if (row >= 0 && model_.entry(row).isBurst()) {
        // Grouped pictures offer only their deletion, just above the bubble.
        MessageMenu::dismiss();
        auto* popup = new QMenu(this);
        popup->setObjectName(QStringLiteral("chatDeletePopup"));
        // `popup()` returns at once, so the menu has to outlive this method and free itself on
        // closing.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        QWidgetAction* remove = MessageMenu::warningEntry(popup, MessageMenu::deleteIcon, chat_text::pick("Delete", "حذف"));
        remove->defaultWidget()->setFixedHeight(48);
        popup->addAction(remove);
        popup->setFixedWidth(MessageMenu::deletePopupWidth);
        const QString id = m->id;
        connect(remove, &QAction::triggered, this, [this, id] { deleteWithKind(id); });
        // The place is worked out in window coordinates, as the bubble's rectangle is, and mapped
        // afterwards because `popup()` expects global ones.
        popup->popup(window()->mapToGlobal(MessageMenu::deletePopupPlace(window()->size(), bubbleInWindow)));
        return;
    }
    const std::optional<QString> me = services_.currentUserId();
    // A view-once picture's marker is no text to copy.
    MessageMenuSubject subject{MessageText::stripViewOnceMarker(m->content.value_or(QString())),
                               me && m->senderId == *me, m->isStarred};
    MessageActionServices* services = services_.messageActions();
    const QString id = m->id;
    const bool starred = m->isStarred;
    // A send still on its way has no message on the server to reply to, forward or react to.
    const bool sent = !isOptimistic(id);
    // Actions that do not apply are left unset. For an own message with the id "temp_1", `reply`,
    // `forward` and `report` stay empty, while info, select, star and delete are filled in.
    // `react` is filled in too, but does nothing because it checks `sent` itself.
    MessageMenuActions actions;
    if (sent) actions.reply = [this, id] { handleReply(id); };
    if (services && sent) actions.forward = [this, id] { forwardMessage(id); };
    if (subject.own) actions.info = [this, id] { emit messageInfoRequested(id); };
    actions.select = [this, id] { enterSelection(id); };
    if (!subject.own) actions.report = [this, id] { emit reportRequested(id); };
    // Sets the opposite of the star seen when the menu opened, so a change arriving while it is
    // open does not turn the request round.
    actions.toggleStar = [services, id, starred] {
        if (services) (void)services->setMessageStarred(id, !starred);
    };
    actions.deleteForMe = [this, id] { deleteForMe(id); };
    actions.react = [services, id, sent](const QString& emoji) {
        if (services && sent) (void)services->toggleReaction(id, emoji);
    };
    actions.copied = [this] { showNotice(chat_text::pick("Message copied", "تم نسخ الرسالة"), AppTheme::current().scheme.primary, 2000); };
    MessageMenu::open(window(), subject, std::move(actions), bubbleInWindow, windowPos, this);
}

// Builds a row only to get its chips, so that `tapOf` decides here by the same rule as the row
// itself. A chip that can be taken back is toggled at once; for another one the sheet with the
// reactors opens, and it can toggle later. An emoji that matches no chip does nothing.
void ChatScreen::tapReaction(const QString& messageId, const QString& emoji)
{
    const chat::Message* m = findMessage(messageId);
    MessageActionServices* services = services_.messageActions();
    if (!m || !services) return;
    const QString me = services_.currentUserId().value_or(QString());
    const ReactionsRow row(m->reactions, me, 0, 1e6, false);
    for (const ReactionChip& chip : row.chips()) {
        if (chip.emoji != emoji) continue;
        if (ReactionsRow::tapOf(chip) == ReactionTap::takeBack) {
            (void)services->toggleReaction(messageId, emoji);
            return;
        }
        auto* sheet = new ReactorsSheet(
            m->reactions, me, [services](const QStringList& ids) { return services->displayNames(ids); },
            [services, messageId](const QString& e) { (void)services->toggleReaction(messageId, e); }, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        return;
    }
}

// Changes to the selection keep one order here and in the two methods below: first `selected_`,
// then the list's copy, then the bars. Leaving out the second step would make the bubbles disagree
// with the title. Inserting an id already in the set changes nothing.
void ChatScreen::enterSelection(const QString& messageId)
{
    selected_.insert(messageId);
    list_->setSelection(selected_);
    refreshBars();
    Logger::info(QStringLiteral("Chat screen selection: ") + selectionTitle());
}

void ChatScreen::toggleSelection(const QString& messageId)
{
    // `remove` answers false when the id was absent, so one call both tests and removes. With a
    // and b selected, toggling b leaves a; toggling b again inserts it.
    if (!selected_.remove(messageId)) selected_.insert(messageId);
    list_->setSelection(selected_);
    refreshBars();
    Logger::info(QStringLiteral("Chat screen selection: ") + selectionTitle());
}

void ChatScreen::exitSelection()
{
    // The callbacks of the batch actions also end up here, perhaps after the user has cancelled
    // the selection; in that case nothing is redrawn or logged.
    if (selected_.isEmpty()) return;
    selected_.clear();
    list_->setSelection(selected_);
    refreshBars();
    Logger::info(QStringLiteral("Chat screen selection: ") + selectionTitle());
}

// True tells the caller that the back action was used up by leaving the selection. An open search
// is not handled here and gives false.
bool ChatScreen::handleBack()
{
    if (!isSelectionMode()) return false;
    exitSelection();
    return true;
}

// The deletes wait here for their yes or no. `confirm_`, when set, replaces the dialog and decides
// alone.
bool ChatScreen::confirm(const ConfirmText& text)
{
    if (confirm_) return confirm_(text);
    return askDestructive(this, text, chat_text::pick("Delete", "حذف"));
}

// The text goes to the log, to the visible notice and to `noticeShown`, so a listener learns of it
// without reading the widget.
void ChatScreen::showNotice(const QString& text, const QColor& color, int ms)
{
    Logger::info(QStringLiteral("Chat screen notice: ") + text);
    notice_->showText(text, color, 96, ms);
    emit noticeShown(text, color, ms);
}

// A single delete goes through the same `deleteMessages` as a batch, with a list of one. Success
// stays silent; the notice appears only when the tally counts a failure.
void ChatScreen::deleteForMe(const QString& messageId)
{
    if (!confirm(MessageActions::deleteForMe())) return;
    QPointer<ChatScreen> self(this);
    chat::onFutureReply(actions_->deleteMessages({messageId}, QStringLiteral("Failed to delete message: ")), this,
                        [self](QFuture<MessageActions::Tally> done) {
                            const MessageActions::Tally t = done.result();
                            if (self && t.failures > 0)
                                self->showNotice(chat_text::pick("Failed to delete message: ", "تعذّر حذف الرسالة: ") + t.lastError,
                                                 AppTheme::current().scheme.error, 3000);
                        });
}

// Used by the popup for grouped pictures. It differs from `deleteForMe` in that the question and
// the failure prefix name the message's type: for a type "image" the prefix reads "Failed to
// delete image message: ".
void ChatScreen::deleteWithKind(const QString& messageId)
{
    const chat::Message* m = findMessage(messageId);
    if (!m) return;
    // The question lets the conversation go on: rows may be replaced before its answer.
    const QString type = m->type;
    if (!confirm(MessageActions::deleteTyped(type))) return;
    QPointer<ChatScreen> self(this);
    chat::onFutureReply(actions_->deleteMessages({messageId}, QStringLiteral("Failed to delete %1 message: ").arg(type)),
                        this, [self](QFuture<MessageActions::Tally> done) {
                            const MessageActions::Tally t = done.result();
                            if (self && t.failures > 0)
                                self->showNotice(chat_text::pick("Failed to delete: ", "تعذّر الحذف: ") + t.lastError,
                                                 AppTheme::current().scheme.error, 3000);
                        });
}

void ChatScreen::batchDelete()
{
    if (selected_.isEmpty()) return;
    if (!confirm(MessageActions::deleteSeveral(int(selected_.size())))) return;
    // Copied into a list because the work outlasts this method and `selected_` may change before
    // it ends.
    const QStringList ids(selected_.begin(), selected_.end());
    chat::onFutureReply(actions_->deleteMessages(ids, QStringLiteral("Batch delete failed for ")), this,
                        [this](QFuture<MessageActions::Tally> done) {
                            // Runs before the result is read, since `result()` throws again an
                            // exception stored in the future; the selection ends in that case too.
                            // If two of five deletions fail, it still ends, and one notice shows
                            // the last error.
                            exitSelection();
                            const MessageActions::Tally t = done.result();
                            if (t.failures > 0)
                                showNotice(chat_text::pick("Failed to delete: ", "تعذّر الحذف: ") + t.lastError,
                                           AppTheme::current().scheme.error, 3000);
                        });
}

// `pickTargets_`, when set, takes the place of the sheet. `done` is moved into whichever is used,
// hence the early return. With neither a hook nor services `done` is not called and the forward
// ends quietly.
void ChatScreen::pickTargets(ForwardSheet::Done done)
{
    if (pickTargets_) {
        pickTargets_(std::move(done));
        return;
    }
    MessageActionServices* services = services_.messageActions();
    if (!services) return;
    auto* sheet = new ForwardSheet(services->forwardSheet(), std::move(done), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// Two signs are needed: the prefix recognises a temporary id even when its row is gone, and the
// row's flag finds a pending message whose id looks ordinary. An ordinary id with no row counts as
// sent.
bool ChatScreen::isOptimistic(const QString& messageId) const
{
    if (messageId.startsWith(QLatin1String("temp_"))) return true;
    const int row = model_.rowOfMessage(messageId);
    return row >= 0 && model_.entry(row).pending;
}

// The media bubbles call this too, without passing through the menu, so the test for unsent
// messages is repeated here. The message is copied because rows may be replaced while the target
// sheet is open.
void ChatScreen::forwardMessage(const QString& messageId)
{
    const chat::Message* m = findMessage(messageId);
    if (!m || isOptimistic(messageId)) return;
    const chat::Message copy = *m;
    QPointer<ChatScreen> self(this);
    pickTargets([self, copy](const QStringList& chatIds, const std::optional<QString>& message) {
        if (self) self->runForward({copy}, chatIds, message, true);
    });
}

void ChatScreen::batchForward()
{
    if (selected_.isEmpty()) return;
    // Walks the model instead of `selected_`, as a set keeps no order. Take rows c, b, a, newest
    // first, all selected and c still pending: `chosen` becomes b, a and is sent as a, b. One row
    // may hold several messages, so each is tested by its own id.
    std::vector<chat::Message> chosen;  // in the list's order, newest first
    for (int r = 0; r < model_.rowCount(); ++r) {
        if (model_.entry(r).pending) continue;  // not on the server yet: nothing to forward
        for (const chat::Message* m : model_.entry(r).messages) {
            if (selected_.contains(m->id)) chosen.push_back(*m);
        }
    }
    // When the selected messages are all pending, this stops before the sheet opens and the
    // selection stays.
    if (chosen.empty()) return;
    // Sent as they were written: newest first, the receivers would read them backwards.
    std::reverse(chosen.begin(), chosen.end());
    QPointer<ChatScreen> self(this);
    pickTargets([self, chosen](const QStringList& chatIds, const std::optional<QString>& message) {
        if (self) self->runForward(chosen, chatIds, message, false);
    });
}

void ChatScreen::runForward(const std::vector<chat::Message>& messages, const QStringList& chatIds,
                            const std::optional<QString>& caption, bool single)
{
    if (chatIds.isEmpty() || messages.empty()) return;  // nothing chosen: nothing to report
    auto* progress = new QDialog(this);
    progress->setObjectName(QStringLiteral("chatForwardProgress"));
    progress->setModal(true);
    // The dialog is meant to last as long as the sending, so its close button is taken away.
    progress->setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* text = new QLabel(single ? chat_text::pick("Forwarding message...", "جارٍ إعادة توجيه الرسالة...")
                                   : MessageActions::forwardingSeveral(int(messages.size())),
                            progress);
    (new QVBoxLayout(progress))->addWidget(text);
    progress->show();
    progress_ = progress;
    // `messages` is a reference that may be gone when the callback runs, so the number is kept by
    // value.
    const int count = int(messages.size());
    chat::onFutureReply(actions_->forwardMessages(messages, chatIds, caption), this,
                        [this, single, count](QFuture<MessageActions::Tally> done) {
                            // The dialog is removed before `result()` is read, so a stored
                            // exception cannot leave it blocking the screen.
                            if (progress_) progress_->deleteLater();
                            const MessageActions::Tally t = done.result();
                            if (!single) exitSelection();
                            // `count` is the number of messages chosen, while `t.sends` comes from
                            // the tally; the text for several messages needs both.
                            const ActionSummary s = single ? MessageActions::forwardedOne(t.successes, t.sends)
                                                           : MessageActions::forwardedSeveral(count, t.successes, t.sends);
                            showNotice(s.text, s.color, 2000);
                        });
}

// The conversation is set before the search starts, so its queries carry the right id, or an empty
// one when no chat exists yet. The focus is asked for after `refreshBars` has had its chance to
// show the bar.
void ChatScreen::enterSearchMode()
{
    search_->setChatId(currentChatId_.value_or(QString()));
    search_->enter();
    searchField_->clear();
    refreshBars();
    searchField_->setFocus();
}

// Both refreshes are called directly, so the bars and the bubbles are right whether or not
// `search_` reports the exit. Once the search is inactive, `refreshSearchHighlight` takes the
// query and ids out of the list.
void ChatScreen::exitSearchMode()
{
    search_->exit();
    searchField_->clear();
    refreshBars();
    refreshSearchHighlight();
}

}  // namespace orvo
