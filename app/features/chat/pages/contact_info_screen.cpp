/*
 * Draws one person's page out of a record read through ChatInfoServices, and rebuilds the page
 * from each record it accepts instead of updating widgets in place. The constructor sets up the
 * repeating read and asks for the first one. refresh() fetches the record and hands the reply to
 * render(), which stacks header, About, details, starred shortcut and block button, leaving out
 * what it has no data for; a failed read goes to showMessage() instead. No built widget is kept in
 * a field, and the button handlers take what they need of the record by value.
 */
#include "app/features/chat/pages/contact_info_screen.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/models/chat_info_texts.h"
#include "app/features/chat/pages/chat_info_services.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/widgets/chat_avatar.h"
#include "app/theme/app_theme.h"

#include "chat/state/future_reply.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// A missing text and one of blanks alone both come out empty, so callers test only isEmpty(): a
// bio of three spaces hides About just as a missing one does.
QString trimmedOf(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

}  // namespace

ContactInfoScreen::ContactInfoScreen(ChatInfoServices& services, QString userId, QString fallbackName,
                                     std::optional<QString> chatId, QWidget* parent)
    : InfoPageFrame(chat_text::pick("Contact info", "معلومات جهة الاتصال"), 640, parent), services_(services), userId_(std::move(userId)),
      fallbackName_(std::move(fallbackName)), chatId_(std::move(chatId))
{
    setObjectName(QStringLiteral("contactInfoScreen"));
    // An empty chat id counts as none, so render() can test the optional alone and offers no
    // starred shortcut that would name no chat.
    if (chatId_ && chatId_->isEmpty()) chatId_.reset();
    refreshWhileShown(refreshMs, [this] { refresh(); });
    // Only the opening read is preceded by the loading state. Timed reads enter through refresh(),
    // which leaves the page standing until their reply is in.
    showLoading();
    refresh();
}

QString ContactInfoScreen::statusLine(const std::optional<chat::User>& user, const QDateTime& now)
{
    // Online wins over a stored last-seen time. No record, or a record with neither, gives an
    // empty line.
    if (!user) return {};
    if (user->isOnline) return chat_text::pick("online", "متصل");
    if (user->lastSeen) return chat_text::pick("last seen ", "آخر ظهور ") + ChatInfoTexts::lastSeen(user->lastSeen->toQDateTime(), now);
    return {};
}

void ContactInfoScreen::refresh()
{
    // Numbers the reads so that only the latest is shown: if read 4 is still running when read 5
    // starts, reads_ is 5 and the reply of 4 is dropped whenever it comes. Without this an older
    // record could replace a newer one.
    const quint64 read = ++reads_;
    // The reply is tied to the application object, so it can arrive after the page is gone. The
    // pointer is null by then, and it must be tested before reads_ is read through it.
    QPointer<ContactInfoScreen> self(this);
    chat::onFutureReply(services_.user(userId_), QCoreApplication::instance(),
                        [self, read](QFuture<std::optional<chat::User>> done) {
                            if (!self || read != self->reads_) return;  // a newer read is on its way
                            try {
                                // result() throws again whatever the read failed with, which is
                                // how a failed future reaches the handler below.
                                self->render(done.result());
                            } catch (const std::exception& error) {
                                self->showMessage(chat_text::pick("Could not load contact: ", "تعذر تحميل جهة الاتصال: ") + QString::fromUtf8(error.what()));
                            }
                            // Sent after a failed read too, but not for a reply that was dropped
                            // as outdated.
                            emit self->shown();
                        });
}

void ContactInfoScreen::render(const std::optional<chat::User>& user)
{
    // Opens the rebuild that placeContent() closes at the end; the sections made in between go
    // into this column, with content() as their parent.
    QVBoxLayout* column = freshContent();
    QWidget* parent = content();
    column->addWidget(buildHeader(user, parent));
    if (user && !trimmedOf(user->bio).isEmpty()) {
        QWidget* about = section(chat_text::pick("About", "نبذة"), parent);
        about->setObjectName(QStringLiteral("contactAbout"));
        QLabel* text = label(trimmedOf(user->bio), 14, false, about);
        text->setObjectName(QStringLiteral("contactBio"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        about->layout()->addWidget(text);
        column->addWidget(about);
    }
    if (user) {
        if (QWidget* details = buildDetails(*user, parent)) column->addWidget(details);
    }
    // The same choice as in buildHeader(), so the title sent with the starred request is the name
    // shown on the page.
    const QString shownName = user && !user->displayName.isEmpty() ? user->displayName : fallbackName_;
    if (chatId_) {
        QPushButton* starred = tile(chat_glyphs::star, chat_text::pick("Starred messages", "الرسائل المميزة بنجمة"),
                                    palette().color(QPalette::WindowText), true, parent);
        starred->setObjectName(QStringLiteral("contactStarred"));
        // The chat id is read at the click, not copied. That holds because chatId_ is not changed
        // after the constructor.
        connect(starred, &QPushButton::clicked, this,
                [this, shownName] { emit starredRequested(*chatId_, shownName); });
        column->addWidget(starred);
    }
    if (user) {
        // The button keeps the flag as this read saw it. Two clicks before the next read ask for
        // the same state twice instead of switching back: for a person not blocked, both ask for
        // true.
        const bool blocked = user->isBlocked;
        QPushButton* block = tile(blocked ? chat_glyphs::lockOpen : chat_glyphs::block,
                                  blocked ? chat_text::pick("Unblock", "إلغاء الحظر") : chat_text::pick("Block", "حظر"),
                                  AppTheme::current().scheme.error, false, parent);
        block->setObjectName(QStringLiteral("contactBlock"));
        // The label follows the next read, which sees the stored flag.
        connect(block, &QPushButton::clicked, this,
                [this, id = user->id, blocked] { (void)services_.setUserBlocked(id, !blocked); });
        column->addWidget(block);
    }
    column->addStretch();
    placeContent();
}

QWidget* ContactInfoScreen::buildHeader(const std::optional<chat::User>& user, QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("contactHeader"));
    auto* column = new QVBoxLayout(header);
    column->setSpacing(6);
    auto* avatar = new ChatAvatar(56, header);
    avatar->setObjectName(QStringLiteral("contactAvatar"));
    avatar->setSource([this](const QString& id, bool refetch) { return services_.avatarPath(id, refetch); });
    const QString shownName = user && !user->displayName.isEmpty() ? user->displayName : fallbackName_;
    // Without a record the id is empty and the fallback name is all the avatar gets; with one, a
    // username goes before the display name.
    avatar->setUser(user ? user->id : QString(), user && !user->username.isEmpty() ? user->username : shownName);
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    QLabel* name = label(shownName, 22, true, header);
    name->setObjectName(QStringLiteral("contactName"));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    if (user && !user->username.isEmpty()) {
        QLabel* handle = label(QStringLiteral("@") + user->username, 14, false, header);
        handle->setObjectName(QStringLiteral("contactUsername"));
        handle->setAlignment(Qt::AlignCenter);
        column->addWidget(handle);
    }
    QLabel* status = label(statusLine(user, now_()), 13, false, header);
    status->setObjectName(QStringLiteral("contactStatus"));
    status->setAlignment(Qt::AlignCenter);
    if (user && user->isOnline) status->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(onlineGreen).name()));
    column->addWidget(status);
    return header;
}

QWidget* ContactInfoScreen::buildDetails(const chat::User& user, QWidget* parent)
{
    const std::pair<char16_t, QString> rows[] = {{chat_glyphs::phone, trimmedOf(user.phoneNumber)},
                                                 {chat_glyphs::atSign, trimmedOf(user.email)},
                                                 {chat_glyphs::notes, trimmedOf(user.notes)}};
    // Made at the first value that is not empty, so a person without phone, email and notes gives
    // nullptr and render() adds no bare heading. With an email alone, the first pass is skipped
    // and the second makes the section.
    QWidget* details = nullptr;
    for (const auto& [icon, value] : rows) {
        if (value.isEmpty()) continue;
        if (!details) {
            details = section(chat_text::pick("Details", "التفاصيل"), parent);
            details->setObjectName(QStringLiteral("contactDetails"));
        }
        auto* row = new QWidget(details);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        QLabel* mark = InfoPageFrame::icon(icon, palette().color(QPalette::WindowText), 18, row);
        mark->setObjectName(QStringLiteral("contactDetailIcon"));
        line->addWidget(mark);
        QLabel* text = label(value, 14, false, row);
        text->setObjectName(QStringLiteral("contactDetail"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(text, 1);
        details->layout()->addWidget(row);
    }
    return details;
}

}  // namespace orvo
