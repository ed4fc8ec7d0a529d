/*
 * Collects a group's name and members and asks the services to create it. Typing goes through
 * scheduleSearch, which restarts a one-shot timer, then search, whose answer replaces results_ if
 * no newer text has raised the generation number. Chosen people live in selected_, apart from the
 * results, so they survive further searches; rows and chips both change it through toggle, which
 * redraws the two lists and the button. create runs once at a time under creating_ and ends in the
 * created or the failed signal.
 */
#include "app/features/chat/pages/new_group_sheet.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/pages/bar_parts.h"
#include "app/features/chat/pages/new_chat_sheet.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"

#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

constexpr char16_t kCheckCircle = 0xe86c;  // check_circle
constexpr char16_t kEmptyCircle = 0xe836;  // radio_button_unchecked

}  // namespace

NewGroupSheet::NewGroupSheet(MessagesPageServices& services, QWidget* parent) : QWidget(parent), services_(services)
{
    setObjectName(QStringLiteral("new_group_sheet"));
    setMinimumSize(380, 460);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout();
    // Left of the title: "Create" keeps its place at the end.
    auto* close = barIconButton(this, "new_group_close", chat_glyphs::close, 20, chat_text::pick("Close", "إغلاق"));
    connect(close, &QToolButton::clicked, this, &NewGroupSheet::closeRequested);
    bar->addWidget(close, 0, Qt::AlignVCenter);
    bar->addWidget(sheetTitle(chat_text::pick("New group", "مجموعة جديدة"), this), 1);
    create_ = new QPushButton(chat_text::pick("Create", "إنشاء"), this);
    create_->setObjectName(QStringLiteral("new_group_create"));
    bar->addWidget(create_);

    outer->addLayout(bar);

    auto* body = new QWidget(this);
    body->setMaximumWidth(720);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    name_ = new QLineEdit(body);
    name_->setPlaceholderText(chat_text::pick("Group name", "اسم المجموعة"));
    alignToReadingSide(name_);
    column->addWidget(name_);
    setFocusProxy(name_);  // the first field takes the opening focus
    chips_ = new QListWidget(body);
    chips_->setObjectName(QStringLiteral("new_group_chips"));
    chips_->setViewMode(QListView::IconMode);
    chips_->setFlow(QListView::LeftToRight);
    chips_->setWrapping(true);
    chips_->setResizeMode(QListView::Adjust);
    chips_->setSpacing(3);
    chips_->setMaximumHeight(64);
    chips_->setFrameShape(QFrame::NoFrame);
    column->addWidget(chips_);
    field_ = new QLineEdit(body);
    field_->setPlaceholderText(chat_text::pick("Search users by username", "البحث عن مستخدمين باسم المستخدم"));
    addSearchIcon(field_, "new_group_search_icon");
    column->addWidget(field_);
    area_ = new QStackedWidget(body);
    empty_ = new QLabel(area_);
    empty_->setAlignment(Qt::AlignCenter);
    area_->addWidget(empty_);
    area_->addWidget(busyPlace(area_, "new_group_spinner"));
    list_ = new QListWidget(area_);
    list_->setFrameShape(QFrame::NoFrame);
    area_->addWidget(list_);
    column->addWidget(area_, 1);
    // At most 720 wide, centred.
    auto* centre = new QHBoxLayout();
    centre->addStretch();
    // The stretch of 100 against 0 gives the body all the width until its maximum stops it; only
    // then do the outer stretches share the rest. Of 1000 pixels the body takes 720 and each side
    // gets 140.
    centre->addWidget(body, 100);
    centre->addStretch();
    outer->addLayout(centre, 1);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(searchDelayMs);
    // The text is read when the timer fires, so the search is for what the field holds then. It is
    // not blank, because scheduleSearch stops the timer for a blank field.
    connect(timer_, &QTimer::timeout, this, [this] { search(field_->text().trimmed()); });
    connect(field_, &QLineEdit::textChanged, this, &NewGroupSheet::scheduleSearch);
    connect(name_, &QLineEdit::textChanged, this, &NewGroupSheet::refreshCreate);
    connect(create_, &QPushButton::clicked, this, &NewGroupSheet::create);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { toggleRow(list_->row(item)); });
    // Chips are made in the order of selected_, so a chip's row is also its index there.
    connect(chips_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { removeChip(chips_->row(item)); });
    showResults();
    // Also runs refreshCreate, which leaves "Create" disabled at the start.
    showChips();
}

void NewGroupSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LayoutDirectionChange) return;
    alignToReadingSide(name_);
    alignToReadingSide(field_);
}

void NewGroupSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

bool NewGroupSheet::isSelected(const QString& userId) const
{
    // Compares ids, because the same person comes back as a new object with each search.
    return std::any_of(selected_.begin(), selected_.end(), [&](const DirectoryUser& u) { return u.id == userId; });
}

QString NewGroupSheet::emptyText() const { return empty_->text(); }

void NewGroupSheet::scheduleSearch(const QString& text)
{
    timer_->stop();
    // Raised at the key press, not only when the next search starts, so an answer that lands
    // within the delay is already outdated. The first key makes it 1 and its search 2; a second
    // key makes it 3, and the answer carrying 2 is dropped.
    ++generation_;
    if (text.trimmed().isEmpty()) {
        results_.clear();
        // A request may still be running, and its answer will be dropped without resetting this
        // flag. Left true, it would keep showResults on the busy page.
        searching_ = false;
        showResults();
        return;
    }
    timer_->start();
}

void NewGroupSheet::search(const QString& text)
{
    const int generation = ++generation_;
    searching_ = true;
    area_->setCurrentIndex(1);
    // The answer may come after the sheet is closed and deleted; the guarded pointer is null then,
    // and both handlers check it before using any member.
    QPointer<NewGroupSheet> self(this);
    services_.findUsers(text, maxResults)
        .then(QCoreApplication::instance(),
              [self, generation](std::vector<DirectoryUser> users) {
                  if (!self || generation != self->generation_) return;
                  const std::optional<QString> me = self->services_.screens().currentUserId();
                  std::erase_if(users, [&](const DirectoryUser& u) { return me && u.id == *me; });
                  // Holds the maximum even if the services return more. The user's own entry is
                  // removed first, so it takes none of the 25 places.
                  if (users.size() > size_t(maxResults)) users.resize(maxResults);
                  self->results_ = std::move(users);
                  self->searching_ = false;
                  self->showResults();
                  chat::Logger::info(QStringLiteral("New group sheet shows %1 people").arg(self->results_.size()));
                  emit self->answered();
              })
        .onFailed(QCoreApplication::instance(), [self, generation](const std::exception& error) {
            chat::Logger::error(QStringLiteral("User search failed: ") + QString::fromUtf8(error.what()));
            if (!self || generation != self->generation_) return;
            self->searching_ = false;  // the earlier results stay
            // Needed to leave the busy page: it draws the untouched results_ again, or shows the
            // empty text if there were none.
            self->showResults();
            emit self->answered();
        });
}

void NewGroupSheet::showResults()
{
    // Rebuilds every row, which is also how toggle gets the check marks redrawn. The marks come
    // from selected_, so a person chosen in an earlier search appears checked when found again.
    list_->clear();
    const QColor primary = AppTheme::current().scheme.primary;
    for (const DirectoryUser& user : results_) {
        auto* item = new QListWidgetItem(list_);
        auto* row = new DirectoryUserRow(user, 18, list_);
        const bool on = isSelected(user.id);
        row->setTrailingIcon(on ? kCheckCircle : kEmptyCircle, on ? primary : quietOnListRows());
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
    empty_->setText(field_->text().isEmpty() ? chat_text::pick("Type a username to find people.", "اكتب اسم مستخدم للعثور على أشخاص.")
                                             : chat_text::pick("No users found.", "لم يُعثر على مستخدمين."));
    // Removing a chip during a search comes through here too, and must not replace the busy page
    // with the old results.
    if (!searching_) area_->setCurrentIndex(results_.empty() ? 0 : 2);
}

void NewGroupSheet::showChips()
{
    chips_->clear();
    // The item adds itself to chips_ through its parent argument, and the list deletes it on
    // clear().
    for (const DirectoryUser& user : selected_) new QListWidgetItem(user.displayName + QStringLiteral("  ✕"), chips_);
    chips_->setVisible(!selected_.empty());
    refreshCreate();
}

void NewGroupSheet::refreshCreate()
{
    create_->setText(creating_ ? QStringLiteral("…") : chat_text::pick("Create", "إنشاء"));
    // Depends on the name, the members and creating_, so whatever changes one of them has to call
    // this: the name field's signal, showChips and create do.
    create_->setEnabled(!name_->text().trimmed().isEmpty() && !selected_.empty() && !creating_);
}

void NewGroupSheet::toggle(const DirectoryUser& user)
{
    const auto it = std::find_if(selected_.begin(), selected_.end(), [&](const DirectoryUser& u) { return u.id == user.id; });
    // From removeChip, user refers to an element of selected_ itself. After the erase that
    // reference no longer means the same person, so nothing below may read it.
    if (it != selected_.end()) selected_.erase(it);
    else selected_.push_back(user);
    chat::Logger::info(QStringLiteral("New group members chosen: %1").arg(selected_.size()));
    showChips();
    showResults();
}

void NewGroupSheet::toggleRow(int row)
{
    if (row >= 0 && row < int(results_.size())) toggle(results_[row]);
}

void NewGroupSheet::removeChip(int index)
{
    if (index >= 0 && index < int(selected_.size())) toggle(selected_[index]);
}

void NewGroupSheet::create()
{
    const QString name = name_->text().trimmed();
    // Checked again here although the button is disabled in these cases, because create is public
    // and can be called without it.
    if (name.isEmpty() || selected_.empty() || creating_) return;
    // Set before the request goes out, so another call returns at the check above. Only a failure
    // clears it; after a success the button stays off for the rest of the sheet's life.
    creating_ = true;
    refreshCreate();
    QStringList ids;
    for (const DirectoryUser& user : selected_) ids << user.id;
    QPointer<NewGroupSheet> self(this);
    services_.createGroup(name, ids)
        .then(QCoreApplication::instance(),
              [self, name](const chat::Chat& chat) {
                  if (!self) return;
                  // The members as known users, so the group's screens name them.
                  for (const DirectoryUser& user : self->selected_)
                      self->services_.keepUser(user).onFailed(QCoreApplication::instance(), [](const std::exception& error) {
                          // A member that could not be stored is only logged: the group already
                          // exists, and created is emitted without waiting for these writes. The
                          // handler captures nothing, so it may run after the sheet is gone.
                          chat::Logger::error(QStringLiteral("Error saving group member: ") + QString::fromUtf8(error.what()));
                      });
                  // Prefers the name the chat carries. If that is missing or empty, the trimmed
                  // name typed here is reported, so "Trip" stays "Trip". The optional is
                  // dereferenced only when it holds a non-empty text.
                  emit self->created(chat, chat.name.value_or(QString()).isEmpty() ? name : *chat.name);
              })
        .onFailed(QCoreApplication::instance(), [self](const std::exception& error) {
            const QString reason = QString::fromUtf8(error.what());
            chat::Logger::error(QStringLiteral("Create group failed: ") + reason);
            if (!self) return;
            // Cleared before refreshCreate, which then puts "Create" back and enables it, as the
            // name and the members were left in place.
            self->creating_ = false;
            self->refreshCreate();
            self->lastError_ = chat_text::pick("Could not create group: ", "تعذّر إنشاء المجموعة: ") + reason;
            EnhancedSnackBar::showError(self, self->lastError_);
            emit self->failed(self->lastError_);
        });
}

}  // namespace orvo
