/*
 * Builds the conversation list page and ties three sources together: the live chat list, a delayed
 * message search, and pictures loaded on demand. List changes pass through followList into the
 * model, and showState then picks the page to display. Scrolling, resizing and model resets queue
 * one read of the users behind the visible rows. Results from the database and the avatar source
 * come back as continuations on the application's thread, where a QPointer tells whether the
 * screen still exists. A search answer also has to carry the current search generation, which
 * rises with every edit, before its hits reach the model.
 */
#include "app/features/chat/pages/chat_list_screen.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/models/avatar_image_decoder.h"
#include "app/features/chat/widgets/chat_list_delegate.h"
#include "app/theme/app_theme.h"
#include "app/widgets/bottom_sheet_place.h"
#include "app/widgets/idle_warm_up.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/state/avatar_refresh_notifier.h"
#include "chat/state/live_list.h"
#include "chat/utils/logger.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// What the search reads for its hits, in one statement per kind.
struct HitNames {
    std::vector<chat::Chat> chats;
    // The senders of the found messages together with the other side of each direct chat in chats,
    // without duplicates.
    std::vector<chat::User> users;
};

// An empty string counts as missing, so the order is display name, then username, then fallback. A
// user with an empty display name and the username "sam" gives "sam"; with both empty the caller's
// text is used.
QString nameOf(const chat::User& user, const QString& fallback)
{
    if (!user.displayName.isEmpty()) return user.displayName;
    return user.username.isEmpty() ? fallback : user.username;
}

// The parent owns the label, and word wrap lets a long error text grow downwards instead of
// widening the page.
QLabel* centred(const QString& text, int px, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Also shows a server's error text: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

QFont pixelFont(int px, bool bold)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

constexpr char16_t kChatGlyph = 0xe0b7;    // chat
constexpr char16_t kEditGlyph = 0xe3c9;    // edit
constexpr char16_t kSearchGlyph = 0xe8b6;  // search
constexpr char16_t kMessageGlyph = 0xe0c9; // message
constexpr char16_t kGroupAddGlyph = 0xe7f0; // group_add
constexpr char16_t kBubbleGlyph = 0xe0cb;   // chat_bubble_outline
constexpr char16_t kErrorGlyph = 0xe001;    // error_outline

}  // namespace

void ChatListScreen::warmUp()
{
    IdleWarmUp::addAfterSignIn(QStringLiteral("chat_list"), [] {
        std::vector<IdleWarmUp::Step> steps;
        // The search field's clear button: an icon-theme look-up and a picture.
        steps.push_back(IdleWarmUp::afterImagePlugins(
            [] { (void)QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton); }));
        const QString sample = QStringLiteral("Person 12 Team: the order 0123456789 is on its way, 99+ 1m ago…");
        steps.push_back(IdleWarmUp::drawText(QApplication::font(), QStringLiteral("Search...")));
        // The sizes repeat those of the title in buildHeader (22, bold) and the loading label in
        // buildStates (14, regular). Change them together, since drawing another size here
        // prepares a font those labels do not use.
        steps.push_back(IdleWarmUp::drawText(pixelFont(22, true), QStringLiteral("Messages")));
        steps.push_back(IdleWarmUp::drawText(pixelFont(14, false), QStringLiteral("Loading conversations...")));
        // The header's, the button's and the search field's glyphs.
        steps.push_back([] {
            for (const char16_t glyph : {kChatGlyph, kEditGlyph, kSearchGlyph})
                (void)MaterialIcons::pixmap(glyph, AppTheme::current().scheme.primary, 24);
            return true;
        });
        for (const QFont& f : ChatListDelegate::paintedFonts()) steps.push_back(IdleWarmUp::drawText(f, sample));
        return steps;
    });
}

// Keeps references to the database and the live list, so both have to outlive the screen. The
// header, search field and pages are built before the signals are connected, because the
// connections below already use search_, view_ and compose_.
ChatListScreen::ChatListScreen(Mode mode, chat::ChatDatabase& database, chat::LiveList<chat::Chat>& chats,
                               std::optional<QString> currentUserId, QWidget* parent)
    : QWidget(parent), mode_(mode), database_(database), chats_(chats)
{
    setObjectName(QStringLiteral("chat_list_screen"));
    model_.setCurrentUser(currentUserId);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("chat_list_search"));
    search_->setPlaceholderText(chat_text::pick("Search...", "بحث..."));
    search_->setClearButtonEnabled(true);
    // The search icon in front, in the hint's colour.
    QAction* lens = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    lens->setObjectName(QStringLiteral("chat_list_search_icon"));
    ThemeChange::follow(search_, [this, lens] {
        lens->setIcon(MaterialIcons::icon(kSearchGlyph, search_->palette().color(QPalette::PlaceholderText), 20));
    });
    search_->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 18px; padding: 8px 14px; }"));
    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);
    column->addWidget(buildStates(), 1);

    // Not added to the column layout: the button floats over the list, and resizeEvent puts it in
    // its corner.
    compose_ = new QToolButton(this);
    compose_->setObjectName(QStringLiteral("chat_list_compose"));
    compose_->setFixedSize(56, 56);
    compose_->setIconSize(QSize(24, 24));
    compose_->setToolTip(chat_text::pick("New chat", "محادثة جديدة"));
    ThemeChange::follow(compose_, [this] {
        const ThemeData& theme = AppTheme::current();
        compose_->setIcon(MaterialIcons::icon(kEditGlyph, theme.scheme.onPrimary, 24));
        compose_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; }").arg(theme.scheme.primary.name()));
    });
    connect(compose_, &QToolButton::clicked, this, &ChatListScreen::openComposeMenu);

    searchTimer_ = new QTimer(this);
    // A single shot that every edit stops and starts again, so a search runs once typing pauses.
    // With edits at 0, 100 and 300 ms it fires once, at about 700 ms, with the text of the last
    // edit.
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(searchDelayMs);
    connect(searchTimer_, &QTimer::timeout, this, [this] { runMessageSearch(pendingSearch_); });
    connect(search_, &QLineEdit::textChanged, this, &ChatListScreen::onQueryEdited);
    connect(&chats_, &chat::LiveListSignals::listChanged, this, &ChatListScreen::followList);
    connect(&chats_, &chat::LiveListSignals::failed, this, [this](const QString& error) {
        // A failure takes over the page only while there is no list. With one loaded, the current
        // page stays and the error is not shown here.
        if (!chats_.list()) showState(State::failed, error);
    });
    // Other rows in sight can mean other users to read. Scrolling emits this many times in a row,
    // which scheduleUserRead folds into one read.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatListScreen::scheduleUserRead);
    connect(&model_, &QAbstractItemModel::modelReset, this, &ChatListScreen::scheduleUserRead);
    // Chat rows are all one height, so the view need not measure 2,000 of
    // them; a search's header and hits differ.
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { view_->setUniformItemSizes(!model_.searchMode()); });
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    // Back in the foreground: the live query starts again (what was missed while suspended).
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
        // Only from hidden or suspended: losing the focus is no leaving.
        const bool resumed = appState == Qt::ApplicationActive &&
                             (resumedFrom_ == Qt::ApplicationHidden || resumedFrom_ == Qt::ApplicationSuspended);
        // Inactive is not remembered, so a return that passes through it still counts: hidden,
        // inactive, active restarts the list, while active, inactive, active does not, because the
        // remembered state is then still active.
        if (appState != Qt::ApplicationInactive) resumedFrom_ = appState;
        if (!resumed) return;
        chat::Logger::info(QStringLiteral("📱 Chat list resumed - refreshing chats"));
        chats_.restart();
    });
    // The live list may already hold rows when the screen is made, and those would otherwise wait
    // for the next listChanged.
    followList();
}

QWidget* ChatListScreen::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    if (mode_ == Mode::desktop) {
        header->setFixedHeight(desktopHeaderHeight);
        row->setContentsMargins(16, 0, 16, 0);
        auto* icon = new QLabel(header);
        icon->setObjectName(QStringLiteral("chat_list_header_icon"));
        ThemeChange::follow(icon, [icon] {
            icon->setPixmap(MaterialIcons::pixmap(kChatGlyph, AppTheme::current().scheme.primary, 24, icon->devicePixelRatioF()));
        });
        row->addWidget(icon);
    } else {
        row->setContentsMargins(16, 12, 16, 4);
        auto* title = new QLabel(chat_text::pick("Messages", "الرسائل"), header);
        title->setObjectName(QStringLiteral("chat_list_title"));
        QFont f = title->font();
        f.setPixelSize(22);
        f.setBold(true);
        title->setFont(f);
        row->addWidget(title);
    }
    row->addStretch();
    return header;
}

QWidget* ChatListScreen::buildStates()
{
    // The failed and empty pages are built when first shown.
    states_ = new QStackedWidget(this);
    // This page and the list page must exist from the start: showState builds a missing page as
    // the failed one or, for any other state, as the empty one.
    statePages_[int(State::loading)] = centred(chat_text::pick("Loading conversations...", "جارٍ تحميل المحادثات..."), 14, false, states_);
    states_->addWidget(statePages_[int(State::loading)]);

    view_ = new QListView(states_);
    view_->setObjectName(QStringLiteral("chat_list_view"));
    view_->setModel(&model_);
    auto* delegate = new ChatListDelegate(view_);
    delegate->setPictures([this](const QString& id) { return pictureOf(id); });
    view_->setItemDelegate(delegate);
    view_->setUniformItemSizes(true);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setMouseTracking(true);
    // The view itself selects nothing, but clicks still arrive through its clicked signal. The
    // open chat is marked through the model's setSelectedKey instead.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    statePages_[int(State::list)] = view_;
    states_->addWidget(view_);
    return states_;
}

// Returns the detail label rather than the page, so that the failed state can change its text
// later. The label is a direct child of the page, which is how both callers get the page back
// through parentWidget; wrapping it in another widget would break them.
QLabel* ChatListScreen::buildReloadState(const ReloadState& state)
{
    auto* page = new QWidget(states_);
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    auto* icon = new QLabel(page);
    icon->setObjectName(QString::fromLatin1(state.iconName));
    icon->setAlignment(Qt::AlignCenter);
    // The values are copied into the lambda because state is a temporary of the caller, while the
    // lambda runs again on later theme changes.
    ThemeChange::follow(icon, [icon, glyph = state.glyph, error = state.error, px = state.glyphPixels] {
        const ThemeData& theme = AppTheme::current();
        icon->setPixmap(MaterialIcons::pixmap(glyph, error ? theme.scheme.error : theme.colors.textSecondary, px,
                                              icon->devicePixelRatioF()));
    });
    column->addWidget(icon);
    column->addWidget(centred(state.title, state.titlePixels, true, page));
    QLabel* detail = centred(state.detail, 13, false, page);
    column->addWidget(detail);
    auto* reload = new QPushButton(state.action, page);
    connect(reload, &QPushButton::clicked, this, [this] { chats_.restart(); });
    column->addWidget(reload, 0, Qt::AlignHCenter);
    column->addStretch();
    return detail;
}

QWidget* ChatListScreen::buildFailedState()
{
    // Kept so that showState can fill in the error. The detail starts empty, as the text arrives
    // right after the page is built.
    errorText_ = buildReloadState({"chat_list_failed_icon", kErrorGlyph, true, 48,
                                   chat_text::pick("Error loading conversations", "تعذّر تحميل المحادثات"), 16, QString(),
                                   chat_text::pick("Retry", "إعادة المحاولة")});
    return errorText_->parentWidget();
}

QWidget* ChatListScreen::buildEmptyState()
{
    return buildReloadState({"chat_list_empty_icon", kBubbleGlyph, false, 64, chat_text::pick("No conversations yet", "لا توجد محادثات بعد"), 17,
                             chat_text::pick("Press Refresh or start a chat with the message button",
                                             "اضغط تحديث أو ابدأ محادثة بزر الرسالة"),
                             chat_text::pick("Refresh", "تحديث")})
        ->parentWidget();
}

void ChatListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int margin = 16;
    // The button sits 16 pixels from the bottom and from the trailing edge. In a 400 by 600 screen
    // it goes to x = 400 - 56 - 16 = 328 and y = 600 - 56 - 16 = 528; in a right-to-left layout x
    // is 16.
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - compose_->width() - margin;
    compose_->move(x, height() - compose_->height() - margin);
    compose_->raise();
    // A taller view can bring rows into sight without any scrolling.
    scheduleUserRead();
}

// Brings the model and the shown page in line with the live list. It runs once from the
// constructor and then on every listChanged, so it has to cope with a list that is not there yet.
void ChatListScreen::followList()
{
    const auto& list = chats_.list();
    if (!list) {
        // Started again (a refresh, a resume): the rows stay until the new list comes.
        if (!model_.hasList()) showState(State::loading);
        return;
    }
    // A live change keeps the reader's place.
    const int place = view_->verticalScrollBar()->value();
    // The scroll value is read before this call because a model reset sends the view back to the
    // top. It is a pixel offset, not a row, so a chat that moves up to the first place still
    // shifts the rows below it.
    model_.setChats(*list);
    view_->verticalScrollBar()->setValue(place);
    // Logs when the count changes, not on every live update. The count starts at -1, so a first
    // list with no chats is logged too.
    if (qsizetype(list->size()) != listedChats_) {
        listedChats_ = qsizetype(list->size());
        chat::Logger::info(QStringLiteral("Chat list shows %1 chats").arg(listedChats_));
    }
    // Decided by the whole chat list, not by what the search leaves of it: a query without matches
    // stays on the list page.
    showState(list->empty() ? State::empty : State::list);
}

void ChatListScreen::showState(State state, const QString& error)
{
    state_ = state;
    // A reference to the array slot, so assigning a newly built page below also stores it, and the
    // next call for the same state reuses it.
    QWidget*& page = statePages_[int(state)];
    if (!page) {
        page = state == State::failed ? buildFailedState() : buildEmptyState();
        states_->addWidget(page);
    }
    // Null until the failed page has been built once. After that each change to another state
    // passes the default empty text, which clears an old error.
    if (errorText_) errorText_->setText(error);
    states_->setCurrentWidget(page);
}

// Folds many requests in one turn of the event loop into a single read. The zero timer fires after
// the pending events, when the view has had a chance to settle, and is dropped if the screen is
// destroyed first.
void ChatListScreen::scheduleUserRead()
{
    if (userReadQueued_) return;
    userReadQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the read, so that a change caused by the read itself can queue another
        // one.
        userReadQueued_ = false;
        readUsersInSight();
    });
}

// Finds the first and last visible rows by probing just inside the top and bottom of the viewport,
// then asks the model which users of that range still have to be read. An empty answer ends it
// without touching the database.
void ChatListScreen::readUsersInSight()
{
    if (model_.rowCount() == 0) return;
    const QModelIndex top = view_->indexAt(QPoint(1, 1));
    const QModelIndex bottom = view_->indexAt(QPoint(1, std::max(1, view_->viewport()->height() - 1)));
    const int first = top.isValid() ? top.row() : 0;
    // Nothing laid out yet (hidden): a screenful.
    const int last = bottom.isValid() ? bottom.row() : first + std::max(12, view_->viewport()->height() / 56);
    const QStringList ids = model_.takeUsersToRead(first, last);
    if (ids.isEmpty()) return;
    // Counts batches, not users: one read for ten ids adds one.
    ++userReads_;
    QPointer<ChatListScreen> self(this);
    chat::ChatQueries(database_)
        .getUsersByIds(ids)
        .then(QCoreApplication::instance(), [self, ids](const std::vector<chat::User>& users) {
            if (!self) return;
            // The requested ids go along with the users found, so the model can tell which ids had
            // no user.
            self->model_.addUsers(ids, users);
            emit self->usersRead();
        })
        .onFailed(QCoreApplication::instance(), [self, ids](const std::exception& error) {
            chat::Logger::error(QStringLiteral("Chat list user read failed: ") + QString::fromUtf8(error.what()));
            if (!self) return;
            // Reports the same ids with no users, just as a read that found nobody would.
            self->model_.addUsers(ids, {});
            emit self->usersRead();
        });
}

// Filters the names at once with the text as typed, while the message search gets the trimmed text
// after the delay. Spaces alone therefore count as no message search: the pending mark goes and
// the hits are emptied without waiting.
void ChatListScreen::onQueryEdited(const QString& text)
{
    model_.setQuery(text);
    // Stopped before the early return below, or a search queued for the previous text would still
    // fire with an empty one.
    searchTimer_->stop();
    ++searchGeneration_;  // an answer still on its way is for an older text
    pendingSearch_ = text.trimmed();
    if (pendingSearch_.isEmpty()) {
        model_.setSearch(false, {});
        return;
    }
    model_.setSearchPending(true);
    searchTimer_->start();
}

// Works in three stages: the messages matching the text, then one database job for the chat and
// user names not yet known, then the hits put together on the application's thread. The inner
// future of the second stage is unwrapped, so one failure handler covers all of them.
void ChatListScreen::runMessageSearch(const QString& text)
{
    ++searches_;
    // Copied now and compared when the answer comes. A search started at generation 3 is dropped
    // if an edit has raised the counter to 4 in the meantime.
    const int generation = searchGeneration_;
    QPointer<ChatListScreen> self(this);
    chat::MessageQueries(database_)
        .searchMessages(text)
        .then(QCoreApplication::instance(),
              [self, this](std::vector<chat::Message> found) {
                  // Continuations run under the application, which outlives this screen: it may be gone.
                  if (!self) return QtFuture::makeReadyFuture(std::vector<ChatSearchHit>());
                  // Cut before the ids are collected, so names are read just for messages that
                  // will be shown.
                  if (found.size() > size_t(ChatListModel::maxHits)) found.resize(ChatListModel::maxHits);
                  QStringList senders, chats;
                  for (const chat::Message& m : found) {
                      // Asks only for names missing from the caches, and once per id even if a
                      // sender wrote several of the found messages.
                      if (!senderNames_.contains(m.senderId) && !senders.contains(m.senderId)) senders << m.senderId;
                      if (!chatNames_.contains(m.conversationId) && !chats.contains(m.conversationId))
                          chats << m.conversationId;
                  }
                  // The job gets copies of the id lists and touches no member of the screen, which
                  // may be destroyed while it runs. Chats come before users because the peer of a
                  // direct chat is known only from its chat row.
                  QFuture<HitNames> names = database_.run([senders, chats](chat::ChatDatabaseBase& db) {
                      HitNames out;
                      if (!chats.isEmpty())
                          out.chats = db.chats().select(QStringLiteral("WHERE \"id\" IN (SELECT value FROM json_each(?))"),
                                                        {chat::ChatQueries::idListText(chats)});
                      // If u1 wrote a hit in the direct chat with u1, the id comes in both as
                      // sender and as participant, and removeDuplicates leaves it once.
                      QStringList users = senders;
                      for (const chat::Chat& c : out.chats)
                          if (c.participantId && !c.participantId->isEmpty()) users << *c.participantId;
                      users.removeDuplicates();
                      if (!users.isEmpty())
                          out.users = db.users().select(QStringLiteral("WHERE \"id\" IN (SELECT value FROM json_each(?))"),
                                                        {chat::ChatQueries::idListText(users)});
                      return out;
                  });
                  return names.then(QCoreApplication::instance(), [self, this, found, senders, chats](const HitNames& names) {
                      if (!self) return std::vector<ChatSearchHit>();
                      // The pointers refer into names.users, which lives until this lambda
                      // returns. Only copied strings go into the caches.
                      QHash<QString, const chat::User*> users;
                      for (const chat::User& u : names.users) users.insert(u.id, &u);
                      // Every requested sender gets an entry, found or not, so later searches do
                      // not ask for it again.
                      for (const QString& id : senders)
                          senderNames_.insert(id, users.contains(id) ? nameOf(*users[id], chat_text::pick("Unknown", "غير معروف"))
                                                                     : chat_text::pick("Unknown", "غير معروف"));
                      // Placeholders first, overwritten below for the chats that were found. A
                      // conversation without a chat row keeps "Chat".
                      for (const QString& id : chats) chatNames_.insert(id, ChatName{chat_text::pick("Chat", "محادثة"), {}, false});
                      for (const chat::Chat& c : names.chats) {
                          // A chat without a participant counts as a group and has no peer to pass
                          // on.
                          if (!c.participantId || c.participantId->isEmpty()) {
                              const QString name = c.name.value_or(QString());
                              chatNames_.insert(c.id, ChatName{name.isEmpty() ? chat_text::pick("Group Chat", "محادثة جماعية") : name, {}, true});
                              continue;
                          }
                          // A direct chat is called after its peer, then by its own name, then
                          // "Chat". If the peer has no display name and no username and the chat
                          // is named "Work", the result is "Work".
                          const QString fallback = c.name.value_or(QString()).isEmpty() ? chat_text::pick("Chat", "محادثة") : *c.name;
                          const auto* peer = users.value(*c.participantId);
                          chatNames_.insert(c.id, ChatName{peer ? nameOf(*peer, fallback) : fallback, c.participantId, false});
                      }
                      std::vector<ChatSearchHit> hits;
                      // Keeps the order in which the message search returned them.
                      for (const chat::Message& m : found) {
                          const ChatName chat = chatNames_.value(m.conversationId, ChatName{chat_text::pick("Chat", "محادثة"), {}, false});
                          hits.push_back({m, senderNames_.value(m.senderId, chat_text::pick("Unknown", "غير معروف")), chat.name, chat.peer,
                                          chat.group});
                      }
                      return hits;
                  });
              })
        .unwrap()
        .then(QCoreApplication::instance(),
              [self, generation](std::vector<ChatSearchHit> hits) {
                  // An outdated answer ends here without searchSettled, though the names it looked
                  // up stay cached for the next search.
                  if (!self || generation != self->searchGeneration_) return;
                  self->model_.setSearch(false, std::move(hits));
                  emit self->searchSettled();
              })
        .onFailed(QCoreApplication::instance(), [self, generation](const std::exception& error) {
            // Also reached when the name lookup fails, since an exception in an earlier stage
            // skips the steps between.
            chat::Logger::error(QStringLiteral("Global message search failed: ") + QString::fromUtf8(error.what()));
            if (!self || generation != self->searchGeneration_) return;
            self->model_.setSearchPending(false);  // earlier hits stay
            emit self->searchSettled();
        });
}

void ChatListScreen::setAvatarSource(AvatarSource source, chat::AvatarRefreshNotifier* stamps)
{
    avatars_ = std::move(source);
    // A new source answers anew.
    pictures_.clear();
    // Forgets the ids noted as having no picture too, or pictureOf would not ask the new source
    // about them. The repaint makes the visible rows ask again.
    pictureAsked_.clear();
    view_->viewport()->update();
    // Without stamps the source still works, but nothing makes a loaded picture refresh.
    if (!stamps) return;
    connect(stamps, &chat::AvatarRefreshNotifier::stampsChanged, this, [this](const QString& userId) {
        pictures_.remove(userId);
        pictureAsked_.remove(userId);
        view_->viewport()->update();
    });
}

// Answers at once, so it can be called while painting: with the cached picture, or with a null
// image while the id is loading, has no picture, or there is no source. The first request starts
// the load, and the repaint at its end brings the row back here to find the picture in the cache.
QImage ChatListScreen::pictureOf(const QString& avatarId)
{
    if (const QImage* cached = pictures_.object(avatarId)) return *cached;
    if (!avatars_ || avatarId.isEmpty() || pictureAsked_.contains(avatarId)) return {};
    // Marked before the load starts, so repaints in the meantime do not start a second one.
    pictureAsked_.insert(avatarId);
    QPointer<ChatListScreen> self(this);
    avatars_(avatarId)
        .then(QtFuture::Launch::Async,
              [](const std::optional<QString>& path) {
                  // Decoding runs on a pool thread, so this step uses no member of the screen. No
                  // path gives a null image, which the next step treats as no picture.
                  return path ? AvatarImageDecoder::decode(*path, ChatListDelegate::avatarRadius) : QImage();
              })
        .then(QCoreApplication::instance(), [self, avatarId](const QImage& picture) {
            if (!self || picture.isNull()) return;  // none: the initial stays, not asked again
            // The cache takes ownership of the image and drops the least recently used ones when
            // the byte costs pass its limit. A 96 by 96 picture at 4 bytes a pixel costs 36,864
            // bytes, so about 680 of them fit in 24 MiB.
            self->pictures_.insert(avatarId, new QImage(picture), int(picture.sizeInBytes()));
            // Scrolled away and evicted later: it may load again.
            self->pictureAsked_.remove(avatarId);
            self->view_->viewport()->update();
        });
    return {};
}

void ChatListScreen::pickRow(int row)
{
    const std::optional<ChatPick> pick = model_.pickAt(row);
    // Rows that stand for no chat or message, such as a search header, give no pick and are
    // ignored.
    if (!pick) return;
    if (model_.kindAt(row) == ChatListModel::Kind::hit) search_->clearFocus();
    emit picked(*pick);
}

void ChatListScreen::openComposeMenu()
{
    // A sheet rising from the bottom of the window; a click beside it or
    // Escape closes it and opens nothing.
    auto* sheet = new QDialog(window(), Qt::Popup | Qt::FramelessWindowHint);
    sheet->setObjectName(QStringLiteral("chat_list_compose_sheet"));
    // The sheet frees itself once closed, so nothing here keeps a pointer to it beyond the
    // connections made with it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A window does not take its parent's direction by itself.
    sheet->setLayoutDirection(layoutDirection());
    const ThemeData& theme = AppTheme::current();
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QFrame(sheet);
    body->setObjectName(QStringLiteral("composeSheetBody"));
    body->setStyleSheet(QStringLiteral("#composeSheetBody { background: %1; border: 1px solid %2; border-bottom: none;"
                                       " border-top-left-radius: 20px; border-top-right-radius: 20px; }")
                            .arg(theme.cardColor.name(), theme.colors.border.name()));
    outer->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 12, 0, 16);
    column->setSpacing(4);
    auto* handle = new QFrame(body);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(theme.colors.neutralLight.name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    // The page's own text colour: a flat button's label would take the accent.
    const QColor textTone = QApplication::palette().color(QPalette::WindowText);
    // The sheet belongs to the window, not to this screen, so it can still be open when the screen
    // is gone.
    QPointer<ChatListScreen> self(this);
    // Captures by reference, which holds because it is called only within this function. The click
    // handler inside runs later and therefore copies what it needs.
    const auto entry = [&](const char* name, char16_t glyph, const QColor& tone, const QString& text, void (ChatListScreen::*opens)()) {
        auto* row = new QPushButton(body);
        row->setObjectName(QString::fromLatin1(name));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(56);
        // The button has no text of its own, as the words sit in a child label, so a screen reader
        // needs the name set here.
        row->setAccessibleName(text);
        row->setStyleSheet(QStringLiteral("QPushButton { border: none; } QPushButton:hover, QPushButton:focus { background: %1; }")
                               .arg(theme.colors.surfaceVariant.name()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(20, 6, 20, 6);
        line->setSpacing(16);
        auto* icon = new QLabel(row);
        icon->setObjectName(QString::fromLatin1(name) + QStringLiteral("_icon"));
        icon->setPixmap(MaterialIcons::pixmap(glyph, tone, 24, row->devicePixelRatioF()));
        // The icon and the label let mouse events through, so a click on either still presses the
        // button beneath.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
        auto* label = new QLabel(text, row);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("font-size: 15px; background: transparent; color: %1;").arg(textTone.name()));
        line->addWidget(label, 1);
        connect(row, &QPushButton::clicked, sheet, [sheet, self, opens] {
            // Closed first, so the popup is out of the way before a receiver opens something else.
            // Deletion on close is deferred, which keeps the button and this handler alive until
            // it returns.
            sheet->close();
            if (self) (self->*opens)();
        });
        column->addWidget(row);
    };
    entry("compose_new_chat", kMessageGlyph, textTone, chat_text::pick("New chat", "محادثة جديدة"),
          &ChatListScreen::newChatRequested);
    entry("compose_new_group", kGroupAddGlyph, theme.scheme.primary, chat_text::pick("New group", "مجموعة جديدة"),
          &ChatListScreen::newGroupRequested);
    // At most 560 wide, as wide as a narrower window; the shared placement
    // keeps it on the window's bottom edge, its upper corners rounded.
    sheet->setMaximumWidth(560);
    const QWidget* host = BottomSheetPlace::hostOf(sheet);
    // With the maximum of 560 this fixes the width in a wide window: 1200 gives a minimum of 560.
    // In a window 400 wide the minimum is 400, and without a host it is 560.
    sheet->setMinimumWidth(qMin(560, host ? host->width() : 560));
    BottomSheetPlace::keep(sheet, {}, 20);
    sheet->show();
    // Looked up by the object name given to the first entry above, so the two strings have to stay
    // the same. The focus lets the keyboard use the sheet straight away.
    if (auto* first = sheet->findChild<QPushButton*>(QStringLiteral("compose_new_chat"))) first->setFocus(Qt::PopupFocusReason);
    chat::Logger::info(QStringLiteral("Compose menu opened"));
}

}  // namespace orvo
