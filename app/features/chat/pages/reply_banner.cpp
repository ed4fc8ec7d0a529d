/*
 * Builds the reply banner and fills it anew for each quoted message. show() replaces a missing
 * name or text with a fallback, passes the text through shownPreview() to translate a media label,
 * chooses alignment and thumbnail, and then makes the widget visible. The three labels hold all
 * the state, and the getters read straight from them. The close button only emits cancelled;
 * hiding the banner is left to whoever listens.
 */
#include "app/features/chat/pages/reply_banner.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/models/message_text.h"
#include "app/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

ReplyBanner::ReplyBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("replyBanner"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    const ThemeData& theme = AppTheme::current();
    setStyleSheet(QStringLiteral("#replyBanner { background: %1; }").arg(theme.scheme.surface.darker(104).name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    auto* bar = new QWidget(this);
    bar->setFixedSize(4, 44);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(theme.scheme.primary.name()));
    row->addWidget(bar);
    thumbnail_ = new QLabel(this);
    thumbnail_->setFixedSize(44, 44);
    // Its place in the row closes up while hidden; show() brings it back for local media.
    thumbnail_->hide();
    row->addWidget(thumbnail_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    sender_ = new QLabel(this);
    // Names and quoted text come from messages, so QLabel must not read them as rich text and act
    // on markup inside.
    sender_->setTextFormat(Qt::PlainText);
    sender_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(theme.scheme.primary.name()));
    preview_ = new QLabel(this);
    preview_->setTextFormat(Qt::PlainText);
    preview_->setWordWrap(true);
    // Wrapping has no line limit of its own, so the height cap holds the text to about two lines:
    // with a line spacing of 18 it is 40.
    preview_->setMaximumHeight(preview_->fontMetrics().lineSpacing() * 2 + 4);
    preview_->setStyleSheet(QStringLiteral("font-size: 14px;"));
    texts->addWidget(sender_);
    texts->addWidget(preview_);
    row->addLayout(texts, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("replyBannerClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setMinimumSize(36, 36);
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &ReplyBanner::cancelled);
    row->addWidget(close);
}

// Swaps a stored English media label for the Arabic one, and only when the program runs in Arabic.
// The first row that lists the message type decides: for "image", the bare photo label is replaced
// whole, and the label followed by ": At sea" keeps ": At sea" behind the Arabic label. Other text
// comes back unchanged.
QString ReplyBanner::shownPreview(const QString& preview, const QString& messageType)
{
    if (!chat_text::arabic()) return preview;
    struct Label {
        // One or more message types separated by spaces, sharing one label.
        const char* types;
        const char* english;
        const char* arabic;
    };
    static const Label labels[] = {
        {"image", "\U0001F4F7 Photo", "\U0001F4F7 صورة"},
        {"video", "\U0001F3A5 Video", "\U0001F3A5 فيديو"},
        {"voice audio", "\U0001F3A4 Voice message", "\U0001F3A4 رسالة صوتية"},
        {"document file", "\U0001F4C4 Document", "\U0001F4C4 مستند"},
        {"location", "\U0001F4CD Location", "\U0001F4CD الموقع"},
        {"contact", "\U0001F464 Contact", "\U0001F464 جهة اتصال"},
        {"gif", "\U0001F39E\uFE0F GIF", "\U0001F39E\uFE0F صورة متحركة"},
        {"sticker", "\U0001F3A8 Sticker", "\U0001F3A8 ملصق"},
    };
    for (const Label& label : labels) {
        // Split into a list so that whole types are compared; a substring test would also accept a
        // fragment such as "doc".
        if (!QString::fromLatin1(label.types).split(u' ').contains(messageType)) continue;
        const QString english = QString::fromUtf8(label.english);
        const QString arabic = QString::fromUtf8(label.arabic);
        if (preview == english) return arabic;
        // A caption after the label is the sender's own words.
        const QString captioned = english + QStringLiteral(": ");
        if (preview.startsWith(captioned)) return arabic + QStringLiteral(": ") + preview.mid(captioned.size());
        // The type matched but the text does not begin with its label, so it is taken as plain
        // words and no further row is tried.
        return preview;
    }
    return preview;
}

// This overload hides QWidget::show(), so callers holding a ReplyBanner have to pass the message.
// Each call sets all the labels' text and alignment again, so nothing of the previous reply's
// wording remains.
void ReplyBanner::show(const std::optional<QString>& previewText, const std::optional<QString>& senderName,
                       const std::optional<QString>& mediaPath, const QString& messageType)
{
    // Absent and empty are treated alike here, and for the preview below.
    sender_->setText(senderName && !senderName->isEmpty() ? *senderName : chat_text::pick("Unknown", "غير معروف"));
    const QString text = previewText && !previewText->isEmpty() ? shownPreview(*previewText, messageType)
                                                                : chat_text::pick("Message", "رسالة");
    preview_->setText(text);
    preview_->setLayoutDirection(MessageText::direction(text));
    // Both read in their own script but start at the bar, as the page reads.
    const Qt::Alignment side = Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    sender_->setAlignment(side);
    preview_->setAlignment(side);
    // Only a path on disk can be loaded by QPixmap below, so one starting with "http", which
    // covers "https" too, gets no thumbnail.
    const bool media = mediaPath && !mediaPath->isEmpty() && !mediaPath->startsWith(QLatin1String("http")) &&
                       (messageType == QLatin1String("image") || messageType == QLatin1String("video"));
    thumbnail_->setVisible(media);
    if (media) {
        const QPixmap picture(*mediaPath);
        // A file that does not decode as a picture, as is usual for a video, gets a symbol
        // instead. QLabel holds either text or a pixmap, so setting one drops the other.
        if (picture.isNull()) thumbnail_->setText(messageType == QLatin1String("video") ? QStringLiteral("\U0001F3A5")
                                                                                        : QStringLiteral("\U0001F5BC"));
        else thumbnail_->setPixmap(picture.scaled(44, 44, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
    // Qualified to reach the base method hidden by this one.
    QWidget::show();
}

QString ReplyBanner::senderText() const { return sender_->text(); }
QString ReplyBanner::previewText() const { return preview_->text(); }
// Asks whether it would be visible if the banner were, so the answer holds even while the banner's
// window is hidden.
bool ReplyBanner::hasThumbnail() const { return thumbnail_->isVisibleTo(this); }

}  // namespace orvo
