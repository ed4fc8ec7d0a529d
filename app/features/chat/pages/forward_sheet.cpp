/*
 * Builds a modal dialog that gathers forward targets and hands them to a callback. Typing runs
 * onSearchChanged(), which filters the chat rows on the spot and asks the services for people;
 * clicks on rows change selectedChats_ and people_. The widgets hold no choice of their own: the
 * refresh methods rebuild rows and chips from those lists. forward() resolves the chosen people to
 * chat ids one at a time, then closes and calls done_; failed() leaves the sheet open for another
 * try.
 */
#include "app/features/chat/pages/forward_sheet.h"
#include "app/features/chat/widgets/send_arrow.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/widgets/deferred_delete.h"
#include "app/features/chat/models/message_actions.h"
#include "app/features/chat/models/sender_colors.h"
#include "app/features/chat/pages/new_chat_sheet.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/widgets/panel_style.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include "chat/state/future_reply.h"
#include "chat/utils/logger.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace orvo {

namespace {

// A row under the pointer or just clicked is shaded lightly: the program's
// full highlight would hide the tile's dark texts.
void quietRows(QListWidget& list)
{
    const QColor primary = AppTheme::current().scheme.primary;
    // The list's own selection stays off because the choice lives in the sheet's members and shows
    // as a tick or a chip.
    list.setSelectionMode(QAbstractItemView::NoSelection);
    list.setStyleSheet(QStringLiteral("QListWidget::item:hover, QListWidget::item:selected { background: %1; }")
                           .arg(cssTint(primary, 26)));
}

// Stands in for a group's initial and is also the sign by which tileFor() knows a group; without
// the icon font the character itself stays as the avatar's text.
const QString kGroupMark = QStringLiteral("\U0001F465");

// One row of the sheet: a round avatar (radius 24), the name in bold, the
// "@name" under it and, for a conversation, its tick.
QWidget* tileFor(const QString& avatarSeed, const QString& initial, const QString& title, const QString& subtitle,
                 std::optional<bool> chosen, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 4, 8, 4);
    auto* avatar = new QLabel(initial, tile);
    const AvatarColorScheme colors = SenderColors::avatarColors(avatarSeed);
    avatar->setFixedSize(48, 48);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 24px; font-weight: 600;")
                              .arg(colors.background.name(), colors.foreground.name()));
    // A group's icon in the avatar's own ink, where the icon font is there.
    if (initial == kGroupMark && MaterialIcons::ensureLoaded())
        avatar->setPixmap(MaterialIcons::cachedPixmap(0xe7ef, colors.foreground, 26));
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto* name = new QLabel(title, tile);
    // Chat and people names are others' words: never markup.
    name->setTextFormat(Qt::PlainText);
    // Beside the avatar as the page reads, whatever the name's own script.
    const Qt::Alignment side = Qt::AlignAbsolute | Qt::AlignVCenter | (tile->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    // AlignAbsolute keeps Qt from swapping left and right once more in a right-to-left layout,
    // since the side has already been chosen from the tile's direction.
    name->setAlignment(side);
    QFont f = name->font();
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    texts->addWidget(name);
    if (!subtitle.isEmpty()) {
        auto* under = new QLabel(subtitle, tile);
        under->setTextFormat(Qt::PlainText);
        under->setAlignment(side);
        under->setStyleSheet(QStringLiteral("color: %1;").arg(quietOnListRows().name()));
        texts->addWidget(under);
    }
    row->addLayout(texts, 1);
    // No value draws no tick, as for people; false draws an empty ring, so a conversation shows
    // that it can be chosen, and true a filled disc with a check mark.
    if (chosen) {
        const ThemeData& theme = AppTheme::current();
        auto* tick = new QLabel(*chosen ? QStringLiteral("\u2714") : QString(), tile);
        tick->setObjectName(QStringLiteral("forwardTick"));
        tick->setFixedSize(22, 22);
        tick->setAlignment(Qt::AlignCenter);
        tick->setStyleSheet(*chosen ? QStringLiteral("background: %1; color: %2; border-radius: 11px; font-size: 12px;")
                                          .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name())
                                    : QStringLiteral("border: 2px solid %1; border-radius: 11px;").arg(theme.scheme.outline().name()));
        row->addWidget(tick, 0, Qt::AlignVCenter);
    }
    // Clicks reach the list, which chooses the row.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

QString errorOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

// The display name wins, then the user name, so a person with only the user name "sam" is shown as
// "sam"; with both empty a fixed word keeps tiles and chips from being blank.
QString ForwardPerson::shownName() const
{
    if (!displayName.isEmpty()) return displayName;
    if (!username.isEmpty()) return username;
    return chat_text::pick("Unknown", "غير معروف");
}

backend::RestFilter ForwardSheet::peopleFilter(const QString& text)
{
    QString literal = text;
    // The backslash is doubled first: done later, it would double the ones put before % and _.
    // Typing a_b gives the pattern *a\_b*, where the outer stars let the text stand anywhere in
    // the name and the underscore is literal.
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"))
        .replace(QLatin1Char('*'), QStringLiteral("\\*"));
    const QString pattern = QLatin1Char('*') + literal + QLatin1Char('*');
    return backend::RestFilter::anyOf({backend::RestFilter::ilike(QStringLiteral("username"), pattern),
                                       backend::RestFilter::ilike(QStringLiteral("display_name"), pattern)});
}

// The widgets come first, then the refresh methods, which need them, and the read of the chats
// last, so its answer finds a finished sheet. Until that answer chatsState_ says that the list is
// loading.
ForwardSheet::ForwardSheet(ForwardSheetServices& services, Done done, QWidget* parent)
    : QDialog(parent), services_(services), done_(std::move(done))
{
    setObjectName(QStringLiteral("forwardSheet"));
    setWindowTitle(chat_text::pick("Forward to...", "إعادة توجيه إلى..."));
    setModal(true);
    resize(420, 560);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(chat_text::pick("Forward to...", "إعادة توجيه إلى..."), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    column->addWidget(title);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("forwardSearch"));
    search_->setPlaceholderText(chat_text::pick("Search conversations...", "البحث في المحادثات..."));
    search_->setClearButtonEnabled(true);
    addSearchIcon(search_, "forwardSearchIcon");
    connect(search_, &QLineEdit::textChanged, this, &ForwardSheet::onSearchChanged);
    column->addWidget(search_);
    chatList_ = new QListWidget(this);
    chatList_->setObjectName(QStringLiteral("forwardChats"));
    quietRows(*chatList_);
    // The id is copied out of the item before toggleChat() runs, because refreshChats() inside it
    // clears the list and deletes that item.
    connect(chatList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { toggleChat(item->data(Qt::UserRole).toString()); });
    column->addWidget(chatList_, 3);
    chatsState_ = new QLabel(chat_text::pick("Loading...", "جارٍ التحميل..."), this);
    chatsState_->setObjectName(QStringLiteral("forwardChatsState"));
    chatsState_->setAlignment(Qt::AlignCenter);
    chatsState_->setTextFormat(Qt::PlainText);
    column->addWidget(chatsState_);
    peopleHeading_ = new QLabel(chat_text::pick("People", "الأشخاص"), this);
    peopleHeading_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(peopleHeading_);
    peopleList_ = new QListWidget(this);
    peopleList_->setObjectName(QStringLiteral("forwardPeople"));
    quietRows(*peopleList_);
    connect(peopleList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int at = item->data(Qt::UserRole).toInt();
        if (at >= 0 && at < int(results_.size())) choosePerson(results_[std::size_t(at)]);
    });
    column->addWidget(peopleList_, 2);

    selectionBar_ = new QWidget(this);
    auto* bar = new QVBoxLayout(selectionBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    auto* chipRow = new QWidget(selectionBar_);
    chipRow->setFixedHeight(40);
    chips_ = new QHBoxLayout(chipRow);
    chips_->setContentsMargins(0, 0, 0, 0);
    chips_->setSpacing(8);
    bar->addWidget(chipRow);
    auto* sendRow = new QHBoxLayout;
    message_ = new QLineEdit(selectionBar_);
    message_->setObjectName(QStringLiteral("forwardMessage"));
    message_->setPlaceholderText(chat_text::pick("Add a message...", "أضف رسالة..."));
    alignToReadingSide(message_);
    connect(message_, &QLineEdit::returnPressed, this, &ForwardSheet::forward);
    sendRow->addWidget(message_, 1);
    send_ = new QPushButton(selectionBar_);
    send_->setObjectName(QStringLiteral("forwardSend"));
    connect(send_, &QPushButton::clicked, this, &ForwardSheet::forward);
    sendRow->addWidget(send_);
    bar->addLayout(sendRow);
    column->addWidget(selectionBar_);
    refreshChats();
    refreshPeople();
    refreshChips();
    chat::onFutureReply(services_.chats(), this, [this](QFuture<std::vector<ForwardChat>> done) {
        try {
            chatsRead(done.result());
        } catch (const std::exception& e) {
            // Search and the people keep working without the list.
            chatsState_->setText(chat_text::pick("Error loading chats: ", "تعذّر تحميل المحادثات: ") + errorOf(e));
        }
    });
}

ForwardSheet::~ForwardSheet() = default;

// Keeps the 20 newest chats. The sort must come before the cut, since the service gives them in
// any order: of 35 chats the 15 oldest are dropped.
void ForwardSheet::chatsRead(std::vector<ForwardChat> chats)
{
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    // A chat without a message has an invalid date; counting it as 1970 puts it behind every chat
    // with a later date, and the stable sort keeps the given order among equals.
    const auto at = [&](const ForwardChat& c) { return c.lastMessageAt.isValid() ? c.lastMessageAt : epoch; };
    std::stable_sort(chats.begin(), chats.end(), [&](const ForwardChat& a, const ForwardChat& b) { return at(a) > at(b); });
    if (chats.size() > std::size_t(shownChats)) chats.resize(shownChats);
    chats_ = std::move(chats);
    chatsLoaded_ = true;
    chatsState_->hide();
    refreshChats();
    // A chat chosen by id before the list arrived has no chip yet, as chips take their titles from
    // chats_.
    refreshChips();
}

// Reads the list widget rather than chats_, so the titles hidden by the search filter are left
// out.
QStringList ForwardSheet::shownChatTitles() const
{
    QStringList out;
    for (int i = 0; i < chatList_->count(); ++i) {
        if (!chatList_->item(i)->isHidden()) out << chatList_->item(i)->data(Qt::UserRole + 1).toString();
    }
    return out;
}

QStringList ForwardSheet::shownPeople() const
{
    QStringList out;
    for (const ForwardPerson& p : results_) out << p.shownName();
    return out;
}

// Follows the order in which refreshChips() builds the chips: chats in list order, not in the
// order chosen, then people in the order chosen. A selected id that is not in chats_ gives no text
// here, though targetCount() counts it.
QStringList ForwardSheet::chipTexts() const
{
    QStringList out;
    for (const ForwardChat& c : chats_) {
        if (selectedChats_.contains(c.id)) out << c.title;
    }
    for (const ForwardPerson& p : people_) out << p.shownName();
    return out;
}

void ForwardSheet::setSearchText(const QString& text) { search_->setText(text); }
void ForwardSheet::setMessage(const QString& text) { message_->setText(text); }

void ForwardSheet::onSearchChanged(const QString& text)
{
    query_ = text.toLower();
    refreshChats();
    // Counted up even for a short text, so that shortening "ab" to "a" also makes the answer to
    // "ab" stale and it cannot fill the emptied results.
    const quint64 generation = ++searchGeneration_;
    if (text.size() < 2) {
        results_.clear();
        searching_ = false;
        refreshPeople();
        return;
    }
    // Set before refreshPeople(), which then shows the waiting row instead of the previous
    // results.
    searching_ = true;
    ++reads_;
    refreshPeople();
    chat::onFutureReply(services_.searchPeople(text), this,
                        [this, generation](QFuture<std::vector<ForwardPerson>> done) {
                            if (generation != searchGeneration_) return;  // a newer search is on its way
                            searching_ = false;
                            try {
                                results_ = done.result();
                                if (results_.size() > std::size_t(peopleLimit)) results_.resize(peopleLimit);
                            } catch (const std::exception& e) {
                                chat::Logger::warning(QStringLiteral("People search: %1").arg(errorOf(e)));
                            }
                            refreshPeople();
                            chat::Logger::info(QStringLiteral("Forward sheet shows %1 people").arg(results_.size()));
                        });
}

void ForwardSheet::refreshChats()
{
    chatList_->clear();
    for (const ForwardChat& c : chats_) {
        const bool chosen = selectedChats_.contains(c.id);
        auto* item = new QListWidgetItem(chatList_);
        item->setData(Qt::UserRole, c.id);
        item->setData(Qt::UserRole + 1, c.title);
        QWidget* tile = tileFor(c.id, c.isGroup ? kGroupMark : SenderColors::initialOf(c.title), c.title,
                                c.subtitle, chosen, chatList_);
        // An item widget does not size its row, so the item must be told the tile's height.
        item->setSizeHint(tile->sizeHint());
        chatList_->setItemWidget(item, tile);
        // Rows that miss the filter are hidden, not left out. query_ is already lower case, so
        // typing "TE" finds "Team"; an empty query hides nothing.
        item->setHidden(!query_.isEmpty() && !c.title.toLower().contains(query_));
    }
}

// Shows the people part only while something is typed. One character shows it empty, as the search
// and the "No people found" row both start at two.
void ForwardSheet::refreshPeople()
{
    const bool shown = !query_.isEmpty();
    peopleHeading_->setVisible(shown);
    peopleList_->setVisible(shown);
    peopleList_->clear();
    if (searching_) {
        new QListWidgetItem(chat_text::pick("Searching...", "جارٍ البحث..."), peopleList_);
        return;
    }
    for (std::size_t i = 0; i < results_.size(); ++i) {
        const ForwardPerson& p = results_[i];
        auto* item = new QListWidgetItem(peopleList_);
        // The index points into results_, so the list has to be rebuilt whenever results_ changes.
        item->setData(Qt::UserRole, int(i));
        QWidget* tile = tileFor(p.id, SenderColors::initialOf(p.username.isEmpty() ? p.shownName() : p.username),
                                p.shownName(), QStringLiteral("@") + p.username, std::nullopt, peopleList_);
        item->setSizeHint(tile->sizeHint());
        peopleList_->setItemWidget(item, tile);
    }
    if (results_.empty() && query_.size() > 1) new QListWidgetItem(chat_text::pick("No people found", "لم يُعثر على أشخاص"), peopleList_);
}

// Rebuilds the selection bar from the chosen chats and people and from forwarding_; forward() and
// failed() call it to switch the send button between the count and the dots.
void ForwardSheet::refreshChips()
{
    while (QLayoutItem* item = chips_->takeAt(0)) {
        // The click on a chip's cross leads back here while that chip's signal is still being
        // handled, so the widget goes through deleteAfterSignal() and only the layout item is
        // deleted at once.
        deleteAfterSignal(item->widget());
        delete item;
    }
    const auto addChip = [this](const QString& text, std::function<void()> remove) {
        auto* chip = new QToolButton(chips_->parentWidget());
        chip->setObjectName(QStringLiteral("forwardChip"));
        chip->setText(text + QStringLiteral("  \u2715"));
        const QColor primary = AppTheme::current().scheme.primary;
        chip->setStyleSheet(QStringLiteral("border-radius: 14px; padding: 4px 10px; background: %1; color: %2;")
                                .arg(cssTint(primary, 38), primary.name()));
        connect(chip, &QToolButton::clicked, this, std::move(remove));
        chips_->addWidget(chip);
    };
    for (const ForwardChat& c : chats_) {
        if (selectedChats_.contains(c.id)) addChip(c.title, [this, id = c.id] { toggleChat(id); });
    }
    for (const ForwardPerson& p : people_) {
        addChip(p.shownName(), [this, id = p.id] {
            std::erase_if(people_, [&](const ForwardPerson& q) { return q.id == id; });
            refreshChips();
        });
    }
    chips_->addStretch(1);
    selectionBar_->setVisible(targetCount() > 0);
    // The chat's send arrow beside the count.
    send_->setIcon(forwarding_ ? QIcon() : send_arrow::icon(send_, send_->palette().color(QPalette::ButtonText), 18));
    send_->setProperty("glyph", forwarding_ ? 0 : int(chat_glyphs::send));
    send_->setText(forwarding_ ? QStringLiteral("\u2026") : QString::number(targetCount()));
    send_->setEnabled(!forwarding_);
}

void ForwardSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Both fields are null until the constructor has made them; past that, a switch between
    // left-to-right and right-to-left aligns them anew and sets the send icon again.
    if (event->type() != QEvent::LayoutDirectionChange || !search_ || !message_) return;
    alignToReadingSide(search_);
    alignToReadingSide(message_);
    refreshChips();
}

// removeOne() tells whether the id was there: if so the chat is now unchosen, if not it is added,
// so an id is never listed twice.
void ForwardSheet::toggleChat(const QString& chatId)
{
    if (!selectedChats_.removeOne(chatId)) selectedChats_ << chatId;
    refreshChats();
    refreshChips();
}

void ForwardSheet::choosePerson(const ForwardPerson& person)
{
    if (std::any_of(people_.begin(), people_.end(), [&](const ForwardPerson& p) { return p.id == person.id; })) return;
    // The copy must be made before search_->clear(): from a clicked row, person refers into
    // results_, which onSearchChanged() empties.
    people_.push_back(person);
    search_->clear();  // empties the query and the results
    refreshChips();
}

void ForwardSheet::forward()
{
    // refreshChips() disables the button, but Return in the message field still gets here, so
    // forwarding_ is what stops a second round.
    if (targetCount() == 0 || forwarding_) return;
    forwarding_ = true;
    refreshChips();
    // The people's chats are made one after the other, then the sheet hands over.
    auto targets = std::make_shared<QStringList>(selectedChats_);
    // Both lists are copied, so chips or rows clicked while replies are pending do not change this
    // round.
    auto people = std::make_shared<std::vector<ForwardPerson>>(people_);
    // With chats A and B and people P and Q, step 0 adds P's chat, step 1 adds Q's, and step 2
    // finds no one left and closes the sheet. With no people, step 0 closes it at once.
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    // The pending reply holds the routine; nothing else does, so it ends with the last.
    *step = [this, targets, people, weak = std::weak_ptr(step)](std::size_t i) {
        if (i >= people->size()) {
            // Read only now, so words typed while the chats were being made still go along.
            const QString text = message_->text().trimmed();
            // A person's direct chat may also have been ticked in the list, which puts the same id
            // in twice.
            const QStringList chosen = MessageActions::distinct(*targets);
            const std::optional<QString> message = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
            // Copied because the sheet may be gone after accept(); from there on only locals are
            // used.
            Done done = done_;
            accept();
            if (done) done(chosen, message);
            return;
        }
        // weak.lock() finds the routine alive because its caller holds it while it runs: forward()
        // for step 0, the previous reply for the later ones.
        chat::onFutureReply(services_.directChatWith((*people)[i]), this, [this, targets, step = weak.lock(), i](QFuture<QString> made) {
            try {
                *targets << made.result();
            } catch (const std::exception& e) {
                // The first failure ends the round: the people after it are not tried, and the
                // sheet stays open with its choice unchanged.
                failed(errorOf(e));
                return;
            }
            (*step)(i + 1);
        });
    };
    (*step)(0);
}

void ForwardSheet::failed(const QString& error)
{
    forwarding_ = false;
    refreshChips();
    chat::Logger::error(QStringLiteral("Error: ") + error);
    // The note is found by its object name, so a second failure replaces the text instead of
    // adding another label.
    auto* note = findChild<QLabel*>(QStringLiteral("forwardError"));
    if (!note) {
        note = new QLabel(this);
        note->setObjectName(QStringLiteral("forwardError"));
        note->setTextFormat(Qt::PlainText);  // the server's words
        note->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.error.name()));
        layout()->addWidget(note);
    }
    note->setText(chat_text::pick("Error: ", "خطأ: ") + error);
}

}  // namespace orvo
