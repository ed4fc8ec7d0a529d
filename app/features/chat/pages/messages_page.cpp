/*
 * Turns picks from the chat list, the two sheets and the pending holder into an open conversation.
 * They meet in select, which pushes a full page when the page is narrow and otherwise swaps the
 * screen in the right pane. arrange builds the list and panes and starts over when the width
 * crosses the limit, so pointers into the old content are dropped there first. A pending selection
 * is taken only while the page is visible, and is cleared before it is opened.
 */
#include "app/features/chat/pages/messages_page.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/pages/chat_list_screen.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/messages_page_services.h"
#include "app/features/chat/pages/new_chat_sheet.h"
#include "app/features/chat/pages/new_group_sheet.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/responsive_navigation.h"
#include "app/widgets/theme_change.h"

#include "chat/state/chat_view_state.h"
#include "chat/state/pending_chat_selection.h"
#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace orvo {

namespace {

// An empty chat id counts as none. A contact picked before a chat exists and the same contact
// picked later with a chat id therefore have two different keys.
QString keyOf(const ChatPick& pick)
{
    if (pick.chatId && !pick.chatId->isEmpty()) return *pick.chatId;
    return ChatListModel::contactKey(pick.contactId.value_or(QString()));
}

// A missing entry reads as an empty string, so missing and empty both come back as no value.
std::optional<QString> textOf(const QVariantMap& map, const char* key)
{
    const QString value = map.value(QLatin1String(key)).toString();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

}  // namespace

MessagesPage::MessagesPage(MessagesPageServices& services, QWidget* parent) : QWidget(parent), services_(services)
{
    setObjectName(QStringLiteral("messages_page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page follows the width it is given; the conversation never widens it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The opener takes over the page it is given: with no navigator to push it to, it is deleted
    // here, since it was made without a parent.
    openFullPage_ = [this](QWidget* page) {
        if (Navigator* navigator = Navigator::forOpening(this)) navigator->push(page);
        else delete page;
    };
    openSheet_ = [this](QWidget* sheet) { ResponsiveNavigation::pushResponsive(this, sheet); };
    connect(&services_.screens().viewState().pendingChatSelection(), &chat::PendingChatSelection::changed, this,
            &MessagesPage::takePendingSelection);
}

MessagesPage::~MessagesPage()
{
    // The list and the conversations go before anything else the page holds (its services).
    shown_ = nullptr;
    // Deleted here rather than left to the QWidget destructor, which runs after this class's
    // members are gone. The list's avatar callback uses services_ through this page.
    delete content_;
}

void MessagesPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void MessagesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    arrange();
    // One turn later, so a selection written just before the page shows is seen.
    QTimer::singleShot(0, this, &MessagesPage::takePendingSelection);
}

void MessagesPage::arrange()
{
    const bool two = width() >= twoPaneWidth;
    // arranged_ forces the first build, because a narrow first width equals the initial twoPanes_
    // value and would otherwise return with no list made. After that only crossing the limit
    // rebuilds: 650 to 699 does nothing, 699 to 700 does.
    if (arranged_ && two == twoPanes_) return;
    arranged_ = true;
    twoPanes_ = two;
    chat::Logger::info(QStringLiteral("Messages page arranged: ") + (two ? QStringLiteral("two panes") : QStringLiteral("single")));
    // Rebuilt from scratch: leaving two panes forgets the selection and its views.
    shown_ = nullptr;
    selectedKey_.clear();
    firstArgs_.clear();
    delete content_;
    chat::ChatViewState& state = services_.screens().viewState();
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    list_ = new ChatListScreen(two ? ChatListScreen::Mode::desktop : ChatListScreen::Mode::standalone,
                               services_.database(), state.chatsStream(), services_.screens().currentUserId(), content_);
    list_->setAvatarSource([this](const QString& id) { return services_.screens().avatarPath(id, false); },
                           &state.avatarRefresh());
    connect(list_, &ChatListScreen::picked, this, &MessagesPage::select);
    connect(list_, &ChatListScreen::newChatRequested, this, &MessagesPage::openNewChat);
    connect(list_, &ChatListScreen::newGroupRequested, this, &MessagesPage::openNewGroup);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Stays null in the single arrangement; code that uses the right pane must run only when
    // twoPanes_ is set.
    right_ = nullptr;
    if (!two) {
        row->addWidget(list_);
    } else {
        list_->setFixedWidth(listPaneWidth);
        row->addWidget(list_);
        auto* divider = new QWidget(content_);
        divider->setFixedWidth(1);
        divider->setStyleSheet(QStringLiteral("background: rgba(127, 127, 127, 77);"));
        row->addWidget(divider);
        right_ = new QStackedWidget(content_);
        right_->setObjectName(QStringLiteral("messages_right_pane"));
        // The conversation's own size hint is ignored, so the pane takes just the width left by
        // the list and divider: at 1000 wide, 1000 - 450 - 1 = 549.
        right_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        right_->addWidget(buildEmptyPane());
        row->addWidget(right_, 1);
    }
    content_->show();
    emit arrangementChanged(two);
    // Queued, so the slots of arrangementChanged and the caller of arrange finish before a waiting
    // selection opens a screen.
    if (isVisible()) QTimer::singleShot(0, this, &MessagesPage::takePendingSelection);
}

QWidget* MessagesPage::buildEmptyPane()
{
    auto* empty = new QWidget(right_);
    auto* column = new QVBoxLayout(empty);
    column->addStretch();
    auto* icon = new QLabel(empty);
    icon->setObjectName(QStringLiteral("messages_empty_icon"));
    icon->setAlignment(Qt::AlignCenter);
    // The colour is drawn into the pixmap, so a theme change needs a new pixmap and not just a
    // repaint.
    ThemeChange::follow(icon, [icon] {
        icon->setPixmap(MaterialIcons::pixmap(0xe0cb /* chat_bubble_outline */, AppTheme::current().colors.textSecondary, 64,
                                              icon->devicePixelRatioF()));
    });
    column->addWidget(icon);
    for (const auto& [text, px, bold] : {std::tuple{chat_text::pick("Select a conversation", "اختر محادثة"), 18, true},
                                         std::tuple{chat_text::pick("Choose a chat from the list to start messaging", "اختر محادثة من القائمة لبدء المراسلة"), 13, false}}) {
        auto* label = new QLabel(text, empty);
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setPixelSize(px);
        f.setBold(bold);
        label->setFont(f);
        column->addWidget(label);
    }
    column->addStretch();
    return empty;
}

// For a group the chat id is also the conversation id; for a direct chat the conversation id is
// left unset, and the other user's id is passed along.
ChatScreenArgs MessagesPage::argsOf(const ChatPick& pick, bool twoPanes)
{
    ChatScreenArgs args;
    args.chatName = pick.contactName;
    args.chatId = pick.chatId;
    args.otherUserId = pick.contactId;
    args.isGroup = pick.isGroup;
    if (pick.isGroup) args.conversationId = pick.chatId;
    // Beside the list a hit opens at the newest messages.
    if (!twoPanes) args.scrollToMessageId = pick.scrollToMessageId;
    return args;
}

ChatScreen* MessagesPage::makeScreen(const ChatScreenArgs& args)
{
    return new ChatScreen(args, services_.screens());
}

void MessagesPage::select(const ChatPick& pick)
{
    // With neither id there is nothing to open, and all such picks would share one key.
    if ((!pick.chatId || pick.chatId->isEmpty()) && (!pick.contactId || pick.contactId->isEmpty())) return;
    // A pick can come before the first show or resize; this makes sure the list and panes exist
    // and match the present width.
    arrange();
    if (!twoPanes_) {
        // Over the list, the whole window: its way back returns to the list.
        ChatScreenArgs args = argsOf(pick, false);
        // The back callback goes into the arguments before the screen exists, so it holds a shared
        // box that is filled once the screen is made. The QPointer inside turns null if the screen
        // is deleted first.
        auto shown = std::make_shared<QPointer<QWidget>>();
        args.onBack = [shown] { Navigator::leave(*shown); };
        args.backArrow = true;
        ChatScreen* screen = makeScreen(args);
        *shown = screen;
        openFullPage_(screen);
        return;
    }
    const QString key = keyOf(pick);
    // If a chat is first picked under the name "Ann" and later under "Anna", its screen is still
    // made with "Ann" until the panes are rebuilt.
    firstArgs_.try_emplace(key, argsOf(pick, true));  // a key selected before keeps its first inputs
    showInRightPane(key);
}

// Needs the two-pane arrangement and a key already in firstArgs_, since at() throws for an unknown
// one. Picking the chat that is already open keeps its screen as it is.
void MessagesPage::showInRightPane(const QString& key)
{
    if (key == selectedKey_ && shown_) return;
    selectedKey_ = key;
    list_->setSelectedKey(key);
    if (shown_) {
        // Leaving a chat closes its screen; it is set up afresh when picked again.
        right_->removeWidget(shown_);
        // Deletion waits for the event loop, so a call still running inside the old screen can
        // return.
        shown_->deleteLater();
        shown_ = nullptr;
    }
    shown_ = makeScreen(firstArgs_.at(key));
    shown_->setObjectName(QStringLiteral("chat_") + key);
    right_->addWidget(shown_);
    right_->setCurrentWidget(shown_);
}

void MessagesPage::takePendingSelection()
{
    if (!isVisible()) return;  // it waits in the holder until the page shows
    chat::PendingChatSelection& holder = services_.screens().viewState().pendingChatSelection();
    if (!holder.value()) return;
    // Copied out because the holder is emptied next. Emptying it before select means that another
    // queued call, such as one from a rebuild, finds nothing and the chat opens once.
    const QVariantMap map = *holder.value();
    holder.set(std::nullopt);
    ChatPick pick;
    pick.chatId = textOf(map, "chatId");
    pick.contactName = map.value(QStringLiteral("contactName")).toString();
    pick.contactId = textOf(map, "contactId");
    pick.isGroup = map.value(QStringLiteral("isGroup")).toBool();
    select(pick);
}

void MessagesPage::openNewChat()
{
    // The sheet is popped before the pick is followed, so a conversation page is not pushed on top
    // of it. deleteLater keeps the sheet alive while its signal is still being delivered, along
    // with the user passed by reference.
    auto* sheet = new NewChatSheet(services_);
    connect(sheet, &NewChatSheet::userPicked, this, [this, sheet](const DirectoryUser& user) {
        ResponsiveNavigation::pop(sheet);
        sheet->deleteLater();
        userPicked(user);
    });
    connect(sheet, &NewChatSheet::closeRequested, this, [sheet] {
        ResponsiveNavigation::pop(sheet);
        sheet->deleteLater();
    });
    openSheet_(sheet);
}

// Looks for an existing direct chat before opening one. The answers run in the application's
// context, so the save's failure is logged even when the page is gone; the lookup's answers check
// the page themselves.
void MessagesPage::userPicked(const DirectoryUser& user)
{
    const QString name = user.displayName.isEmpty() ? user.username : user.displayName;
    // Kept in the background; the chat row itself comes with the first send.
    services_.keepUser(user).onFailed(QCoreApplication::instance(), [](const std::exception& error) {
        chat::Logger::error(QStringLiteral("Error saving user in background: ") + QString::fromUtf8(error.what()));
    });
    // A chat that exists already is opened under its own key, so the list marks it.
    QPointer<MessagesPage> self(this);
    services_.screens()
        .directChatWithUser(user.id)
        .then(QCoreApplication::instance(),
              [self, user, name](const std::optional<chat::Chat>& existing) {
                  if (!self) return;
                  QVariantMap selection{{QStringLiteral("contactName"), name}, {QStringLiteral("contactId"), user.id}};
                  if (existing) selection.insert(QStringLiteral("chatId"), existing->id);
                  // Follows the arrangement shown now: beside the list through the
                  // holder, else as a full page at once.
                  if (self->twoPanes_) self->services_.screens().viewState().pendingChatSelection().set(selection);
                  else self->select(ChatPick{existing ? std::optional(existing->id) : std::nullopt, name, user.id, false, {}});
              })
        .onFailed(QCoreApplication::instance(), [self, user, name](const std::exception&) {
            // A failed lookup still opens the conversation, without a chat id and so under the
            // contact key.
            if (self) self->select(ChatPick{std::nullopt, name, user.id, false, {}});
        });
}

// A created group has its chat row already, so it is selected by chat id with no contact and no
// lookup.
void MessagesPage::openNewGroup()
{
    auto* sheet = new NewGroupSheet(services_);
    connect(sheet, &NewGroupSheet::created, this, [this, sheet](const chat::Chat& chat, const QString& name) {
        ResponsiveNavigation::pop(sheet);
        sheet->deleteLater();
        select(ChatPick{chat.id, name, std::nullopt, true, {}});
    });
    connect(sheet, &NewGroupSheet::closeRequested, this, [sheet] {
        ResponsiveNavigation::pop(sheet);
        sheet->deleteLater();
    });
    openSheet_(sheet);
    chat::Logger::info(QStringLiteral("New group sheet opened"));
}

}  // namespace orvo
