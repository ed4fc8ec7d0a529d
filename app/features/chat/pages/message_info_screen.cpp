/*
 * Shows one message's preview, its sent, delivered and read times, and its reactions, and keeps
 * them current while the page is visible. Rows arrive by two paths, a repeated read through
 * refresh() and a watch that runs between show and hide, and both end in showRow(). That method
 * compares the row with the last one shown and has render() rebuild the content only on a
 * difference. Replies and watch calls hold the screen through a QPointer, so one that arrives
 * after the screen is gone does nothing.
 */
#include "app/features/chat/pages/message_info_screen.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/models/chat_info_texts.h"
#include "app/features/chat/pages/chat_info_services.h"
#include "app/features/chat/pages/message_preview_bubble.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include "chat/state/future_reply.h"
#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace orvo {

// The first read starts here instead of waiting for a tick, with the loading state put up before
// it so that the reply replaces it. The group flag changes only how the preview bubble is built
// and whether the note on per-member receipts appears.
MessageInfoScreen::MessageInfoScreen(ChatInfoServices& services, QString messageId, bool isGroup, QWidget* parent)
    : InfoPageFrame(chat_text::pick("Message info", "معلومات الرسالة"), 640, parent), services_(services), messageId_(std::move(messageId)),
      isGroup_(isGroup)
{
    setObjectName(QStringLiteral("messageInfoScreen"));
    refreshWhileShown(refreshMs, [this] { refresh(); });
    showLoading();
    refresh();
}

void MessageInfoScreen::showEvent(QShowEvent* event)
{
    // Sampled before the base class handles the event, so it tells the state before this show. A
    // show that finds refreshing already on returns early and leaves the present watch in place.
    const bool wasRefreshing = isRefreshing();
    InfoPageFrame::showEvent(event);
    if (wasRefreshing) return;
    // A receipt written here shows as soon as the chat file announces it,
    // whatever the tick and a read still out are doing; the tick is for
    // writes this file's announcements do not cover.
    QPointer<MessageInfoScreen> self(this);
    watch_ = services_.watchMessage(messageId_, this, [self](const std::optional<chat::Message>& row) {
        if (self) self->showRow(row);
    });
}

// Stopping the watch does not cancel a read already out: its reply still reaches showRow() while
// the page is hidden.
void MessageInfoScreen::hideEvent(QHideEvent* event)
{
    InfoPageFrame::hideEvent(event);
    watch_.stop();
}

// shownRow_ has two levels: the outer one is empty while no row result is on the page, the inner
// one when the message was not found. A first empty row therefore still puts up the "not found"
// text, and a second empty row compares equal and leaves the page alone.
void MessageInfoScreen::showRow(const std::optional<chat::Message>& row)
{
    // Every change of messages re-reads the row: the page is built again only when it changed.
    if (!shownRow_ || *shownRow_ != row) {
        shownRow_ = row;
        if (row) render(*row);
        else showMessage(chat_text::pick("Message not found", "الرسالة غير موجودة"));
    }
    // Emitted for an unchanged row too, so it marks a result handled, not a page rebuilt.
    emit shown();
}

void MessageInfoScreen::refresh()
{
    // One read at a time: a tick during a slow read asks for one more after
    // it, so reads slower than the tick still reach the screen.
    if (reading_) {
        readAgain_ = true;
        return;
    }
    reading_ = true;
    QPointer<MessageInfoScreen> self(this);
    // The context is the application object, not the screen, so the reply can run after the
    // screen's deletion; the null check on self has to come before any member is touched.
    chat::onFutureReply(services_.message(messageId_), QCoreApplication::instance(),
                        [self](QFuture<std::optional<chat::Message>> done) {
                            if (!self) return;
                            self->reading_ = false;
                            try {
                                self->showRow(done.result());
                            } catch (const std::exception& error) {
                                // Forgets the last row because the error text now covers it.
                                // Otherwise a later read returning the same row would compare
                                // equal and the error would stay on the page.
                                self->shownRow_.reset();
                                self->showMessage(chat_text::pick("Could not load message info: ", "تعذر تحميل معلومات الرسالة: ") +
                                                  QString::fromUtf8(error.what()));
                                emit self->shown();
                            }
                            // The flag is cleared before the call, and reading_ is already false,
                            // so this refresh() starts a read instead of queueing again. Three
                            // ticks during one slow read set the same flag and lead to one further
                            // read.
                            if (std::exchange(self->readAgain_, false)) self->refresh();
                        });
}

void MessageInfoScreen::render(const chat::Message& message)
{
    QVBoxLayout* column = freshContent();
    QWidget* parent = content();
    // A picture only, drawn as the user's own message.
    auto* bubble = new MessagePreviewBubble(message, true, isGroup_, message.senderId, false, parent);
    // Mouse events pass through the bubble, so nothing in it reacts to a click.
    bubble->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    column->addWidget(bubble);
    const QColor text = palette().color(QPalette::WindowText);
    QWidget* sent = receiptRow(chat_glyphs::schedule, chat_text::pick("Sent", "أُرسلت"), message.createdAt, text, parent);
    sent->setObjectName(QStringLiteral("receiptSent"));
    column->addWidget(sent);
    QWidget* delivered = receiptRow(chat_glyphs::done, chat_text::pick("Delivered", "تم التسليم"), message.deliveredAt, text, parent);
    delivered->setObjectName(QStringLiteral("receiptDelivered"));
    column->addWidget(delivered);
    QWidget* read = receiptRow(chat_glyphs::doneAll, chat_text::pick("Read", "تمت القراءة"), message.readAt, QColor(readGreen), parent);
    read->setObjectName(QStringLiteral("receiptRead"));
    column->addWidget(read);
    if (isGroup_) {
        QLabel* note = label(chat_text::pick("Per-member receipts are not available for group chats yet.", "إيصالات كل عضو غير متاحة في المحادثات الجماعية بعد."), 12, false, parent);
        note->setObjectName(QStringLiteral("groupReceiptNote"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: %1;").arg(mutedText(text, palette().color(QPalette::Window)).name()));
        column->addWidget(note);
    }
    // Null means there are no reactions, and then no section or heading is added.
    if (QWidget* reactions = buildReactions(message, parent)) column->addWidget(reactions);
    column->addStretch();
    placeContent();
    const auto known = [](const std::optional<sql::DateTime>& time) { return time ? QStringLiteral("yes") : QStringLiteral("no"); };
    const QString receipts = QStringLiteral("delivered %1, read %2").arg(known(message.deliveredAt), known(message.readAt));
    // render() also runs for changes that leave the receipts alone, such as a new reaction;
    // comparing the text keeps those from repeating the log line.
    if (receipts != loggedReceipts_) {
        loggedReceipts_ = receipts;
        chat::Logger::info(QStringLiteral("Message info shows ") + receipts);
    }
}

// Moves each channel 45% of the way from text to page: black on white gives 0.45, about 115 of
// 255, and white on black gives 0.55. readableTone() then has the last word against the page
// colour.
QColor MessageInfoScreen::mutedText(const QColor& text, const QColor& page)
{
    // The schemes leave the outline unset, and its fallback is the text
    // colour itself: a receipt not come yet looked like one that had. Part
    // of the way to the page, then back as far as it must to read.
    const auto mix = [](float a, float b) { return a + (b - a) * 0.45F; };
    const QColor toward = QColor::fromRgbF(mix(text.redF(), page.redF()), mix(text.greenF(), page.greenF()),
                                           mix(text.blueF(), page.blueF()));
    return readableTone(toward, page);
}

// A missing time gives a dash and the muted colour for icon, name and time alike; the caller's
// colour is used only once the time is set. The read row thus turns green only when readAt has a
// value.
QWidget* MessageInfoScreen::receiptRow(char16_t glyph, const QString& labelText,
                                       const std::optional<sql::DateTime>& time, const QColor& known, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 6, 4, 6);
    const QColor color = time ? known : mutedText(palette().color(QPalette::WindowText), palette().color(QPalette::Window));
    const QString style = QStringLiteral("color: %1;").arg(color.name());
    QLabel* mark = icon(glyph, color, 18, row);
    mark->setObjectName(QStringLiteral("receiptIcon"));
    QLabel* name = label(labelText, 14, true, row);
    QLabel* when = label(time ? ChatInfoTexts::fullDateTime(time->toQDateTime()) : QStringLiteral("\u2014"), 14, false, row);
    when->setObjectName(QStringLiteral("receiptTime"));
    for (QLabel* l : {name, when}) l->setStyleSheet(style);
    line->addWidget(mark);
    // The name takes the spare width, which pushes the time to the far end of the row.
    line->addWidget(name, 1);
    line->addWidget(when);
    return row;
}

// Returns null when the message has no counted reactions; otherwise the box belongs to the given
// parent and the caller only has to place it.
QWidget* MessageInfoScreen::buildReactions(const chat::Message& message, QWidget* parent)
{
    const std::vector<ReactionCount> counts = ChatInfoTexts::reactions(message.reactions);
    if (counts.empty()) return nullptr;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("reactionsSection"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    QLabel* heading = label(ChatInfoTexts::reactionsHeading(counts), 14, true, box);
    heading->setObjectName(QStringLiteral("reactionsHeading"));
    column->addWidget(heading);
    // Chips wrap by rows of what fits; a handful per message at most.
    auto* chips = new QWidget(box);
    auto* grid = new QHBoxLayout(chips);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (const ReactionCount& c : counts) {
        QLabel* chip = label(c.emoji + QStringLiteral("  ") + QString::number(c.count), 14, false, chips);
        chip->setObjectName(QStringLiteral("reactionChip"));
        chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px; padding: 4px 10px;")
                                .arg(AppTheme::current().scheme.surface.name()));
        grid->addWidget(chip);
    }
    // The trailing stretch takes the spare width, so the chips stay together at the start of the
    // row instead of spreading out.
    grid->addStretch();
    column->addWidget(chips);
    return box;
}

}  // namespace orvo
