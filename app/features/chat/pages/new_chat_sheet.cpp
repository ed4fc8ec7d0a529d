/*
 * Searches the user directory as the field changes and lists the people found, with one of three
 * stacked pages showing: a hint, a busy bar or the rows. Each change of text goes through search,
 * which raises a generation number and asks the services; the answer comes back later on the
 * application's thread and is applied through showResults only if its number is still the current
 * one. results_ and the list widget are filled together, so a clicked row is an index into both.
 * The helpers at the top and the user row are plain building blocks for such sheets.
 */
#include "app/features/chat/pages/new_chat_sheet.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/models/sender_colors.h"
#include "app/features/chat/pages/bar_parts.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include "chat/utils/logger.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kSearchOff = 0xea76;

}  // namespace

void addSearchIcon(QLineEdit* field, const char* name)
{
    // A leading action follows the field's direction.
    QAction* lens = field->addAction(MaterialIcons::icon(chat_glyphs::search, AppTheme::current().colors.textSecondary, 20),
                                     QLineEdit::LeadingPosition);
    lens->setObjectName(QLatin1String(name));
    // This reads the direction the field has now; a later change needs another call, as
    // changeEvent makes.
    alignToReadingSide(field);
}

void alignToReadingSide(QLineEdit* field)
{
    // AlignAbsolute stops Qt from mirroring left and right in a right-to-left widget. Without it
    // AlignRight would end up on the left of an Arabic field.
    field->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (field->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
}

QWidget* busyPlace(QWidget* parent, const char* name)
{
    auto* waiting = new QWidget(parent);
    auto* spinner = new QProgressBar(waiting);
    spinner->setObjectName(QLatin1String(name));
    spinner->setRange(0, 0);  // busy: no count is known
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(120);
    (new QVBoxLayout(waiting))->addWidget(spinner, 0, Qt::AlignCenter);
    return waiting;
}

QColor quietOnListRows()
{
    // Worked out from the theme current at the call. A row puts the result into its style sheet
    // once, so rows already built keep the old shade until they are made again.
    return readableTone(QColor(0x70, 0x75, 0x7d), AppTheme::current().components.dataTable.rows);
}

DirectoryUserRow::DirectoryUserRow(const DirectoryUser& user, int avatarRadius, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    avatar_ = new QLabel(SenderColors::initialOf(user.username), this);
    // The colours are keyed by the id and the letter by the username, so neither follows a changed
    // display name.
    const AvatarColorScheme colors = SenderColors::avatarColors(user.id);
    avatar_->setFixedSize(avatarRadius * 2, avatarRadius * 2);
    avatar_->setAlignment(Qt::AlignCenter);
    // A corner radius of half the side draws the square label as a circle: a radius of 24 gives a
    // 48 by 48 label with 24px corners.
    avatar_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; font-weight: 600;")
                               .arg(colors.background.name(), colors.foreground.name())
                               .arg(avatarRadius));
    row->addWidget(avatar_);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    // Falls back to the username here as well, so the row does not depend on where the user came
    // from.
    title_ = new QLabel(user.displayName.isEmpty() ? user.username : user.displayName, this);
    QFont f = title_->font();
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    title_->setFont(f);
    subtitle_ = new QLabel(QStringLiteral("@") + user.username, this);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(quietOnListRows().name()));
    // Names come from the directory as people typed them: never markup.
    title_->setTextFormat(Qt::PlainText);
    subtitle_->setTextFormat(Qt::PlainText);
    // Beside the avatar as the page reads, whatever the name's own script.
    const Qt::Alignment side = Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    title_->setAlignment(side);
    subtitle_->setAlignment(side);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    trailing_ = new QLabel(this);
    trailing_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(trailing_, 0, Qt::AlignVCenter);
}

void DirectoryUserRow::setTrailing(const QString& text, const QColor& color, bool chip)
{
    trailing_->setText(text);
    // As a chip the text gets a rounded outline in its own colour; otherwise it is a bare 20px
    // mark.
    trailing_->setStyleSheet(chip ? QStringLiteral("color: %1; border: 1px solid %1; border-radius: 9px; padding: 1px 8px;")
                                        .arg(color.name())
                                  : QStringLiteral("color: %1; font-size: 20px;").arg(color.name()));
}

void DirectoryUserRow::setTrailingIcon(char16_t glyph, const QColor& color)
{
    // Clears what setTrailing may have left, or the icon would be drawn inside a chip's border and
    // padding.
    trailing_->setStyleSheet(QString());
    trailing_->setPixmap(MaterialIcons::pixmap(glyph, color, 22, devicePixelRatioF()));
    // A pixmap does not tell which glyph it was drawn from, so the code is kept beside it.
    trailing_->setProperty("glyph", int(glyph));
}

QString DirectoryUserRow::title() const { return title_->text(); }
QString DirectoryUserRow::subtitle() const { return subtitle_->text(); }
QString DirectoryUserRow::initial() const { return avatar_->text(); }

NewChatSheet::NewChatSheet(MessagesPageServices& services, QWidget* parent) : QWidget(parent), services_(services)
{
    setObjectName(QStringLiteral("new_chat_sheet"));
    setMinimumSize(360, 420);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(sheetTitle(chat_text::pick("New Chat", "محادثة جديدة"), this), 1);
    // A sheet on a desktop is left by a button, not by a swipe.
    auto* close = barIconButton(this, "new_chat_close", chat_glyphs::close, 20, chat_text::pick("Close", "إغلاق"));
    connect(close, &QToolButton::clicked, this, &NewChatSheet::closeRequested);
    header->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(header);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(chat_text::pick("Search users...", "البحث عن مستخدمين..."));
    field_->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 12px; padding: 8px 12px; }"));
    addSearchIcon(field_, "new_chat_search_icon");
    column->addWidget(field_);
    // Typing starts at once, however the sheet was opened.
    setFocusProxy(field_);

    // The pages are addressed by number, so the order of the addWidget calls matters: 0 is the
    // empty hint, 1 the busy bar, 2 the list.
    area_ = new QStackedWidget(this);
    auto* empty = new QWidget(area_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    auto* emptyIcon = new QLabel(empty);
    emptyIcon->setObjectName(QStringLiteral("new_chat_empty_icon"));
    emptyIcon->setProperty("glyph", int(kSearchOff));
    emptyIcon->setPixmap(MaterialIcons::pixmap(kSearchOff, AppTheme::current().colors.textSecondary, 64, devicePixelRatioF()));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    emptyTitle_ = new QLabel(empty);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    QFont bold = emptyTitle_->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    emptyTitle_->setFont(bold);
    emptyHint_ = new QLabel(empty);
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    emptyColumn->addWidget(emptyTitle_);
    emptyColumn->addWidget(emptyHint_);
    emptyColumn->addStretch();
    area_->addWidget(empty);
    area_->addWidget(busyPlace(area_, "new_chat_spinner"));
    list_ = new QListWidget(area_);
    list_->setFrameShape(QFrame::NoFrame);
    area_->addWidget(list_);
    column->addWidget(area_, 1);

    connect(field_, &QLineEdit::textChanged, this, &NewChatSheet::search);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pickRow(list_->row(item)); });
    // Sets the first hint texts and page. It has to come last, since it uses the field, the list,
    // both labels and the stack.
    showResults({});
}

void NewChatSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asked for on each show event, so a sheet that was hidden and is shown again also starts in
    // the field.
    field_->setFocus(Qt::OtherFocusReason);
}

void NewChatSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) alignToReadingSide(field_);
}

void NewChatSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        // Accepting the key keeps Escape from travelling on to the parent widget, which could act
        // on it a second time.
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

QString NewChatSheet::emptyTitle() const { return emptyTitle_->text(); }

DirectoryUserRow* NewChatSheet::rowAt(int row) const
{
    return qobject_cast<DirectoryUserRow*>(list_->itemWidget(list_->item(row)));
}

void NewChatSheet::search(const QString& text)
{
    // Raised before the blank check, so clearing the field also invalidates a running request.
    // With "a" as 1 and "ab" as 2, an answer carrying 1 no longer matches generation_ and is
    // dropped.
    const int generation = ++generation_;  // whatever is on its way is for an older text
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // The dropped answer will not reset this flag, and showResults leaves the busy page only
        // when it is false.
        loading_ = false;
        showResults({});
        return;
    }
    loading_ = true;
    area_->setCurrentIndex(1);
    // The continuations run in the application object's context, not the sheet's, so they can
    // arrive after the sheet is deleted. The pointer is null then, and nothing of the sheet,
    // services_ included, may be touched before it is checked.
    QPointer<NewChatSheet> self(this);
    services_.findUsers(trimmed, 0)
        .then(QCoreApplication::instance(),
              [self, generation](std::vector<DirectoryUser> users) {
                  if (!self || generation != self->generation_) return;
                  const std::optional<QString> me = self->services_.screens().currentUserId();
                  // Takes the signed-in user out of the answer whatever the services returned.
                  // With no current id known, nobody is removed.
                  std::erase_if(users, [&](const DirectoryUser& u) { return me && u.id == *me; });
                  QStringList ids;
                  for (const DirectoryUser& u : users) ids << u.id;
                  if (!ids.isEmpty()) self->services_.syncAvatars(ids);
                  // Must precede showResults, which would otherwise fill the list but stay on the
                  // busy page.
                  self->loading_ = false;
                  self->showResults(std::move(users));
                  emit self->answered();
              })
        .onFailed(QCoreApplication::instance(), [self, generation](const std::exception& error) {
            // Logged before the checks, so the failure of an outdated search, or of one whose
            // sheet is gone, still leaves a trace. An exception thrown while applying an answer
            // arrives here too, since this handler follows the then step.
            chat::Logger::error(QStringLiteral("Error searching users: ") + QString::fromUtf8(error.what()));
            if (!self || generation != self->generation_) return;
            self->loading_ = false;
            // A failure empties the list and shows the same page as a search without matches; the
            // reason goes to the log.
            self->showResults({});
            emit self->answered();
        });
}

void NewChatSheet::showResults(std::vector<DirectoryUser> users)
{
    results_ = std::move(users);
    chat::Logger::info(QStringLiteral("New chat sheet shows %1 people").arg(results_.size()));
    // Clearing deletes the items together with their row widgets, so a pointer got from rowAt is
    // not valid after the next call.
    list_->clear();
    for (const DirectoryUser& user : results_) {
        auto* item = new QListWidgetItem(list_);
        auto* row = new DirectoryUserRow(user, 24, list_);
        // No presence is known here: a peer signed in right now was shown "Offline".
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
    const bool typed = !field_->text().isEmpty();  // blanks count as text
    emptyTitle_->setText(typed ? chat_text::pick("No users found", "لم يُعثر على مستخدمين") : chat_text::pick("Search for users", "ابحث عن مستخدمين"));
    emptyHint_->setText(typed ? chat_text::pick("Try searching with a different username", "جرّب البحث باسم مستخدم آخر")
                              : chat_text::pick("Enter a username to find people to chat with", "أدخل اسم مستخدم للعثور على أشخاص للمحادثة معهم"));
    // While a search is running the busy page stays up; its own answer calls this again with
    // loading_ cleared.
    if (!loading_) area_->setCurrentIndex(results_.empty() ? 0 : 2);
}

void NewChatSheet::pickRow(int row)
{
    if (row < 0 || row >= int(results_.size())) return;
    field_->clearFocus();
    // The signal hands out a reference into results_. A slot that needs the user beyond the next
    // search has to copy it.
    emit userPicked(results_[row]);
}

}  // namespace orvo
