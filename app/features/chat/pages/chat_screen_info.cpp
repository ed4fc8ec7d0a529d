// Around the conversation: the starred, contact, group and message info
// screens pushed on the conversation's own page stack, reporting a message
// to support, and clearing the chat from this device.
#include "app/features/chat/models/chat_info_texts.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/pages/bottom_notice.h"
#include "app/features/chat/pages/chat_info_services.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/contact_info_screen.h"
#include "app/features/chat/pages/destructive_question.h"
#include "app/features/chat/pages/group_info_screen.h"
#include "app/features/chat/pages/message_info_screen.h"
#include "app/features/chat/pages/report_dialog.h"
#include "app/features/chat/pages/starred_messages_screen.h"
#include "app/features/chat/widgets/chat_avatar.h"
#include "app/theme/app_theme.h"
#include "app/widgets/navigator.h"

#include "chat/state/future_reply.h"
#include "chat/state/pending_messages.h"
#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace orvo {

namespace {

// A press released on the title (name or picture).
class TitleTap final : public QObject {
public:
    TitleTap(std::function<void()> tapped, QObject* parent) : QObject(parent), tapped_(std::move(tapped)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts on the release of whichever mouse button it was. The press itself is let through
        // untouched.
        if (event->type() == QEvent::MouseButtonRelease) tapped_();
        // The base filter returns false, so the label or picture still handles its own events
        // after the tap has been reported.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> tapped_;
};

// Colour of the notice shown once a chat has been cleared; the progress and failure notices take
// theirs from the theme.
const QColor kDoneGreen(0x4C, 0xAF, 0x50);

QString whatOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

// Ties the screen's own request signals to their handlers. Call it once, after the title and
// pictures are built: a second call would connect every handler twice, and a widget still null
// here gets no tap filter later.
void ChatScreen::connectInfoActions()
{
    connect(this, &ChatScreen::starredRequested, this, &ChatScreen::openStarredMessages);
    connect(this, &ChatScreen::clearChatRequested, this, &ChatScreen::askToClearChat);
    // The group flag is read when the signal arrives. The title tap below emits this same signal,
    // so both ways in share one choice of page.
    connect(this, &ChatScreen::infoRequested, this, [this] { args_.isGroup ? openGroupInfo() : openContactInfo(); });
    connect(this, &ChatScreen::messageInfoRequested, this, &ChatScreen::openMessageInfo);
    connect(this, &ChatScreen::reportRequested, this, &ChatScreen::reportMessage);
    auto* tap = new TitleTap([this] { emit infoRequested(); }, this);
    for (QWidget* w : {static_cast<QWidget*>(titleLabel_), static_cast<QWidget*>(avatar_), static_cast<QWidget*>(letterAvatar_)}) {
        if (!w) continue;
        w->installEventFilter(tap);
        w->setCursor(Qt::PointingHandCursor);
    }
}

// Shows a page on the conversation's stack and takes charge of it: the page goes to the hook or
// the navigator, or is deleted here. The callback gets the result the page was popped with, and
// may be left out when no result matters.
void ChatScreen::pushPage(QWidget* page, std::function<void(const QVariant&)> onPopped)
{
    // A hook, when set, replaces everything below, including the wiring of the page's close
    // request.
    if (pushPage_) return pushPage_(page, std::move(onPopped));
    // The conversation's own stack: the navigator it sits on, else the window's.
    Navigator* navigator = nullptr;
    // Climbs the parents and stops at the first navigator, so with nested navigators the innermost
    // one wins.
    for (QWidget* w = parentWidget(); w && !navigator; w = w->parentWidget()) navigator = qobject_cast<Navigator*>(w);
    if (!navigator) navigator = Navigator::root();
    if (!navigator) {
        // No navigator took the page, so it is freed here; the callback is then never called.
        delete page;
        return;
    }
    QPointer<Navigator> nav(navigator);
    QPointer<QWidget> shown(page);
    // Other kinds of page are pushed too, but without a close request to listen to.
    if (auto* frame = qobject_cast<InfoPageFrame*>(page)) {
        connect(frame, &InfoPageFrame::closeRequested, navigator, [nav, shown](const QVariant& result) {
            // Pops only while this page is the one on top. A close asked for twice, or while
            // another page covers it, would otherwise take away the wrong page.
            if (nav && shown && nav->currentPage() == shown) nav->pop(result);
        });
    }
    navigator->push(page, std::move(onPopped));
}

void ChatScreen::openStarredMessages()
{
    if (!currentChatId_ || currentChatId_->isEmpty()) return;
    openStarredFor(*currentChatId_, args_.chatName, args_.isGroup, true);
}

// Opens the starred list of one chat. With jump set, the id the list was popped with is scrolled
// to. The contact and group pages pass false, because the conversation is not directly beneath the
// list then, and the id is dropped.
void ChatScreen::openStarredFor(const QString& chatId, const QString& title, bool isGroup, bool jump)
{
    ChatInfoServices* info = services_.info();
    if (!info) return;
    QPointer<ChatScreen> self(this);
    pushPage(new StarredMessagesScreen(*info, chatId, title, isGroup), [self, jump](const QVariant& result) {
        const QString id = result.toString();
        // Leaving without choosing a message gives an empty string, which scrolls nowhere. The
        // screen may also have gone before the page was popped.
        if (self && jump && !id.isEmpty()) self->scrollToMessage(id);
    });
}

// Needs the other person's id but no chat: the chat id is handed on as an optional, so the page
// can open before a first message has created the conversation.
void ChatScreen::openContactInfo()
{
    ChatInfoServices* info = services_.info();
    if (!info || !args_.otherUserId || args_.otherUserId->isEmpty()) return;
    auto* page = new ContactInfoScreen(*info, *args_.otherUserId, args_.chatName, currentChatId_);
    connect(page, &ContactInfoScreen::starredRequested, this,
            [this](const QString& chatId, const QString& title) { openStarredFor(chatId, title, false, false); });
    pushPage(page);
}

// Unlike the contact page, this one is found by the chat id, so without one nothing opens.
void ChatScreen::openGroupInfo()
{
    ChatInfoServices* info = services_.info();
    if (!info || !currentChatId_ || currentChatId_->isEmpty()) return;
    auto* page = new GroupInfoScreen(*info, *currentChatId_, args_.chatName);
    connect(page, &GroupInfoScreen::starredRequested, this,
            [this](const QString& chatId, const QString& title) { openStarredFor(chatId, title, true, false); });
    pushPage(page);
}

void ChatScreen::openMessageInfo(const QString& messageId)
{
    ChatInfoServices* info = services_.info();
    if (!info || messageId.isEmpty()) return;
    pushPage(new MessageInfoScreen(*info, messageId, args_.isGroup));
}

// Asks for a reason and sends the report. Only a person in a direct chat can be reported; a group,
// or a chat with no known other user, gets a notice instead.
void ChatScreen::reportMessage(const QString& messageId)
{
    const QString other = args_.otherUserId.value_or(QString());
    if (args_.isGroup || other.isEmpty()) {
        showNotice(chat_text::pick("Cannot report this user", "لا يمكن الإبلاغ عن هذا المستخدم"), QColor(0x32, 0x32, 0x32), 4000);
        return;
    }
    const chat::Message* found = findMessage(messageId);
    if (!found || !services_.info()) return;
    // Copied before asking, since the list the pointer leads into can change while the dialog runs
    // its own event loop.
    const chat::Message message = *found;
    const QString preview = ChatInfoTexts::reportPreview(message.type, message.content.value_or(QString()));
    std::optional<std::pair<QString, QString>> answer;
    QPointer<ChatScreen> self(this);
    if (askReport_) {
        answer = askReport_(preview, args_.chatName);
    } else {
        ReportDialog dialog(preview, args_.chatName, this);
        if (dialog.exec() == QDialog::Accepted && !dialog.reason().isEmpty()) answer = {{dialog.reason(), dialog.details()}};
    }
    // The hook's answer has not been checked for a reason yet, so an empty one is refused here for
    // both ways of asking. Details may stay empty.
    if (!self || !answer || answer->first.isEmpty()) return;
    submitReport(message, answer->first, answer->second.trimmed());
}

// The caller must have checked that the info services exist; they are used here without a test.
void ChatScreen::submitReport(const chat::Message& message, const QString& reason, const QString& details)
{
    // Given 30 seconds so it lasts while the report is under way; either outcome hides it sooner.
    showNotice(chat_text::pick("Submitting report...", "جارٍ إرسال البلاغ..."), AppTheme::current().scheme.primary, 30000);
    chat::ReportRequest request{message, reason, details, args_.otherUserId.value_or(QString()), args_.chatName};
    QPointer<ChatScreen> self(this);
    // The application is the context, not the screen, so the reply is still handled after the
    // screen closes; the guarded pointer then decides whether there is anything to show.
    chat::onFutureReply(services_.info()->submitReport(request), QCoreApplication::instance(), [self](QFuture<void> done) {
        try {
            // The future has already finished, so this does not block; it is called to rethrow the
            // exception of a failed report.
            done.waitForFinished();
        } catch (const std::exception& error) {
            if (!self) return;
            self->notice_->hide();
            self->showNotice(chat_text::pick("Failed to submit report: ", "تعذّر إرسال البلاغ: ") + ChatInfoTexts::reportFailure(whatOf(error)), AppTheme::current().scheme.error, 5000);
            emit self->reportSettled(false);
            return;
        }
        if (!self) return;
        self->notice_->hide();
        auto* box = new QMessageBox(QMessageBox::NoIcon, chat_text::pick("Report Submitted", "تم إرسال البلاغ"),
                                    chat_text::pick("✅ Thank you for your report. The message has been forwarded to our "
                                                    "support team for review.\n\nWe take all reports seriously and will "
                                                    "take appropriate action.",
                                                    "✅ شكرًا لبلاغك. أُحيلت الرسالة إلى فريق الدعم للمراجعة.\n\n"
                                                    "نأخذ جميع البلاغات بجدية وسنتخذ الإجراء المناسب."),
                                    QMessageBox::NoButton, self);
        // A plain text button like the program's other questions: a standard
        // one takes the style's icon, which the desktop's theme may not have.
        box->addButton(chat_text::pick("OK", "حسناً"), QMessageBox::AcceptRole);
        box->setObjectName(QStringLiteral("reportSubmittedDialog"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Opens without blocking, so the settled signal below goes out while the box is still on
        // screen. The box deletes itself when closed.
        box->open();
        emit self->reportSettled(true);
    });
}

void ChatScreen::askToClearChat()
{
    if (!currentChatId_ || currentChatId_->isEmpty()) return;
    const ConfirmText text{chat_text::pick("Clear Chat", "مسح المحادثة"),
                           chat_text::pick("This will permanently delete all messages and media in this chat from your device. "
                                    "This action cannot be undone.\n\nThe chat will remain in your chat list.",
                                    "سيؤدي هذا إلى حذف جميع الرسائل والوسائط في هذه المحادثة من جهازك نهائيًا. "
                                    "لا يمكن التراجع عن هذا الإجراء.\n\nستبقى المحادثة في قائمة محادثاتك.")};
    QPointer<ChatScreen> self(this);
    // The hook, when set, answers in place of the dialog.
    const bool yes = confirm_ ? confirm_(text) : askDestructive(this, text, chat_text::pick("Clear Chat", "مسح المحادثة"));
    if (self && yes) clearChat();
}

void ChatScreen::clearChat()
{
    ChatInfoServices* info = services_.info();
    if (!info || !currentChatId_ || currentChatId_->isEmpty()) return;
    // Kept by value, because the reply must match entries against the chat that was cleared even
    // if the screen is gone by then.
    const QString chatId = *currentChatId_;
    showNotice(chat_text::pick("Clearing chat...", "جارٍ مسح المحادثة..."), AppTheme::current().scheme.primary, 30000);
    QPointer<ChatScreen> self(this);
    // Shared ownership keeps the pending list alive until the reply, so its entries are removed
    // with or without the screen.
    std::shared_ptr<chat::PendingMessages> pending = pending_;
    chat::onFutureReply(info->clearChat(chatId), QCoreApplication::instance(),
                        [self, pending, chatId](QFuture<chat::ChatClearResult> done) {
                            try {
                                (void)done.result();
                            } catch (const std::exception& error) {
                                // Logged before the screen is checked, so a failure is recorded
                                // even when nobody is left to see the notice. The unsent entries
                                // stay in the list.
                                chat::Logger::error(QStringLiteral("Failed to clear chat: ") + whatOf(error));
                                if (!self) return;
                                self->showNotice(chat_text::pick("❌ Failed to clear chat: ", "❌ تعذّر مسح المحادثة: ") + whatOf(error),
                                                 AppTheme::current().scheme.error, 3000);
                                emit self->clearSettled(false);
                                return;
                            }
                            // Only this conversation's unsent entries: the list is shared by every chat.
                            if (pending) {
                                // Ids are gathered first and removed in one call, so the list does
                                // not change while it is walked. With entries from chats A, B and
                                // A, clearing A collects two ids and leaves B's entry alone.
                                QStringList ids;
                                for (const chat::Message& m : pending->messages()) {
                                    if (m.conversationId == chatId) ids << m.id;
                                }
                                pending->removePendingMessages(ids);
                            }
                            // Checked only after the shared list is cleaned; what follows concerns
                            // the screen alone.
                            if (!self) return;
                            self->showNotice(chat_text::pick("✅ Chat cleared successfully", "✅ تم مسح المحادثة بنجاح"), kDoneGreen, 2000);
                            emit self->clearSettled(true);
                        });
}

}  // namespace orvo
