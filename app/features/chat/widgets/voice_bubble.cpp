/*
 * Lays out a voice note's bubble once, in the constructor, then paints and answers hit tests from
 * the stored rectangles. A part that is not laid out keeps a null rectangle, which no point hits.
 * Playing state, progress and speed are asked of the host on each call; without a host the note
 * counts as stopped, at 0 and at speed 1.0. Painting and hit testing both go through
 * `playControl`, so a tap does what the control shows at that moment.
 */
#include "app/features/chat/widgets/voice_bubble.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/widgets/media_bubble_paint.h"
#include "app/features/chat/widgets/message_bubble_metrics.h"
#include "app/features/chat/widgets/voice_waveform.h"
#include "app/widgets/material_icons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvo {

namespace {

const QColor kReadGreen = QColor::fromRgba(0xFF4AB54B);
const QColor kRetryRed(0xE5, 0x39, 0x35);

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

struct ActionName {
    VoiceAction action;
    const char* name;
};
// Read in both directions, so an action and its name stay paired. `none` has no row: its name is
// empty, and an unknown name comes back as `none`. A new action needs a row here, or its name is
// lost on the way through the row's hit.
constexpr ActionName kActionNames[] = {
    {VoiceAction::play, "play"},
    {VoiceAction::pause, "pause"},
    {VoiceAction::retrySend, "retrySend"},
    {VoiceAction::retryDownload, "retryDownload"},
    {VoiceAction::cancelUpload, "cancelUpload"},
    {VoiceAction::cancelDownload, "cancelDownload"},
    {VoiceAction::cycleSpeed, "speed"},
    {VoiceAction::seek, "seek"},
    {VoiceAction::resend, "resend"},
};

}  // namespace

QString VoiceBubble::actionName(VoiceAction action)
{
    for (const ActionName& a : kActionNames) {
        if (a.action == action) return QString::fromLatin1(a.name);
    }
    return {};
}

VoiceAction VoiceBubble::actionFromName(const QString& name)
{
    for (const ActionName& a : kActionNames) {
        if (name == QLatin1String(a.name)) return a.action;
    }
    return VoiceAction::none;
}

// Places everything in row coordinates. With left 0 and width 260, in the wide layout, the control
// spans 12 to 52, the details start at 62 and are 186 wide, the waveform gets 186 - 6 - 38 = 142,
// and the chip spans 210 to 248, leaving `padX` on the right.
VoiceBubble::VoiceBubble(const chat::Message& message, bool own, double left, double top, double width,
                         VoiceBubbleHost* host, double above)
    : message_(message), own_(own), host_(host)
{
    sending_ = VoiceBubbleRules::isSending(message, own);
    duration_ = VoiceBubbleRules::durationText(message.mediaDuration);
    percent_ = VoiceBubbleRules::downloadPercent(message, own);
    mark_ = VoiceBubbleRules::mark(message, own);
    // A negative `above` counts as 0, so the play row cannot move up into the padding.
    const double inner = top + padY + std::max(0.0, above);
    control_ = QRectF(left + padX, inner, control, control);
    double bottom = control_.bottom();
    if (!percent_.isEmpty()) {
        // Four wider than the control on each side, as the text may need more room than the disc
        // above it.
        percentRect_ = QRectF(control_.left() - 4, control_.bottom() + 2, control + 8, 12);
        bottom = percentRect_.bottom();
    }
    const double x0 = control_.right() + gap;
    const double details = left + width - padX - x0;
    if (width >= VoiceBubbleRules::narrowLimit) {
        waveform_ = QRectF(x0, inner, std::max(0.0, details - 6 - chipWidth), VoiceWaveform::height);
        chip_ = QRectF(waveform_.right() + 6, inner + 6, chipWidth, 20);
        row_ = QRectF(x0, waveform_.bottom() + 4, details, rowHeight);
        const QList<double> stored =
            host ? host->levels(message.id, message.waveformData) : QList<double>();
        // The bars are fitted to this waveform's width, so another width needs a newly built
        // bubble.
        bars_ = VoiceWaveform::barsFor(stored, waveform_.width());
    } else {
        // No room beside each other: the length over the time.
        lengthRow_ = QRectF(x0, inner + 2, details, rowHeight);
        row_ = QRectF(x0, lengthRow_.bottom() + 4, details, rowHeight);
    }
    // The lower of the two columns sets the height. In the narrow layout with top 0 and nothing
    // above, the control ends at 50 and the time row at 48, so the bubble is 60 high; with a
    // percentage, which ends at 64, it is 74.
    bottom = std::max(bottom, row_.bottom());
    if (mark_ == VoiceMark::send) send_ = QRectF(row_.right() - 40, row_.top(), 40, rowHeight);
    rect_ = QRectF(left, top, width, bottom + padY - top);
}

VoicePlayControl VoiceBubble::playControl() const
{
    // Worked out anew on each call, since the note may have started or stopped since the layout.
    return VoiceBubbleRules::playControl(message_, own_, host_ && host_->isPlaying(message_.id));
}

std::optional<QColor> VoiceBubble::fill(bool dark) const
{
    if (!own_ || !sending_) return std::nullopt;
    return dark ? QColor(0x61, 0x61, 0x61) : QColor(0xBD, 0xBD, 0xBD);
}

VoiceAction VoiceBubble::actionAt(QPointF at) const
{
    if (control_.contains(at)) {
        const VoicePlayControl c = playControl();
        // The cross comes before the kind: while it shows, a tap cancels the transfer and does not
        // play.
        if (c.cross) return c.crossCancelsDownload ? VoiceAction::cancelDownload : VoiceAction::cancelUpload;
        switch (c.kind) {
        case VoicePlayKind::play: return VoiceAction::play;
        case VoicePlayKind::pause: return VoiceAction::pause;
        case VoicePlayKind::retrySend: return VoiceAction::retrySend;
        case VoicePlayKind::retryDownload: return VoiceAction::retryDownload;
        // A hit on the control ends here even when it has nothing to do, and the other parts are
        // not tried.
        default: return VoiceAction::none;
        }
    }
    if (waveform_.contains(at)) return VoiceAction::seek;
    if (chip_.contains(at)) return VoiceAction::cycleSpeed;
    if (send_.contains(at)) return VoiceAction::resend;
    return VoiceAction::none;
}

double VoiceBubble::seekFraction(double x) const
{
    // The waveform helper counts from the waveform's own left edge, hence the shift from row
    // coordinates.
    return VoiceWaveform::seekFraction(x - waveform_.left(), waveform_.width());
}

void VoiceBubble::paint(QPainter& painter, const QColor& text, const QColor& fill, const QString& timeText) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintControl(painter, text);
    if (!percent_.isEmpty()) {
        painter.setPen(text);
        painter.setFont(bubble_metrics::font(10, QFont::Bold));
        media_paint::drawLeftToRight(painter, percentRect_, Qt::AlignCenter, percent_);
    }
    // Not valid in the narrow layout, which has neither waveform nor speed chip.
    if (waveform_.isValid()) {
        const double progress = host_ ? host_->shownProgress(message_.id) : 0.0;
        VoiceWaveform::paint(painter, waveform_, bars_, progress, text, withAlpha(text, 0.4));
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(text, 0.15));
        painter.drawRoundedRect(chip_, 10, 10);
        painter.setPen(text);
        painter.setFont(bubble_metrics::font(11, QFont::DemiBold));
        media_paint::drawLeftToRight(painter, chip_, Qt::AlignCenter, VoiceBubbleRules::speedLabel(host_ ? host_->speed() : 1.0));
    }
    paintRow(painter, text, fill, timeText);
    painter.restore();
}

void VoiceBubble::paintControl(QPainter& painter, const QColor& text) const
{
    const VoicePlayControl c = playControl();
    const QPointF centre = control_.center();
    painter.setPen(Qt::NoPen);
    // The red retry arrow on a white disc: on the tint over my own bubble's blue it did not read.
    painter.setBrush(c.kind == VoicePlayKind::retrySend && c.ring == VoiceRing::none ? QColor(Qt::white) : withAlpha(text, 0.15));
    painter.drawEllipse(control_);
    if (c.ring != VoiceRing::none) {
        // 30 across inside the control's 40, which leaves 5 of the disc showing around it.
        const QRectF ring(centre - QPointF(15, 15), QSizeF(30, 30));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(text, 0.25), 2.5));
        painter.drawEllipse(ring);
        painter.setPen(QPen(text, 2.5, Qt::SolidLine, Qt::RoundCap));
        // The waiting ring holds a quarter still: nothing repaints while nothing moves.
        const double part = c.ring == VoiceRing::waiting ? 0.25 : std::clamp(c.ringProgress, 0.0, 1.0);
        // `drawArc` counts in sixteenths of a degree: 90 * 16 starts at twelve o'clock and a
        // negative span runs clockwise. A part of 0.25 gives -1440, a quarter turn to three
        // o'clock.
        if (part > 0) painter.drawArc(ring, 90 * 16, -int(std::lround(part * 360 * 16)));
        if (c.cross) {
            painter.setPen(QPen(text, 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(centre + QPointF(-5, -5), centre + QPointF(5, 5));
            painter.drawLine(centre + QPointF(-5, 5), centre + QPointF(5, -5));
        }
        // The ring takes the place of the glyph; its centre holds the cross or stays empty.
        return;
    }
    char16_t icon = chat_glyphs::play;
    QColor color = text;
    if (c.kind == VoicePlayKind::pause) icon = chat_glyphs::pause;
    else if (c.kind == VoicePlayKind::retryDownload) icon = chat_glyphs::download;
    else if (c.kind == VoicePlayKind::retrySend) {
        icon = chat_glyphs::arrowUpward;
        color = kRetryRed;
    }
    painter.drawPixmap(centre - QPointF(10, 10), MaterialIcons::cachedPixmap(icon, color, 20));
}

void VoiceBubble::paintRow(QPainter& painter, const QColor& text, const QColor& fill, const QString& timeText) const
{
    const QColor soft = withAlpha(text, 0.88);  // as a text bubble's time: 4.5:1 on the own bubble
    painter.setFont(bubble_metrics::font(11));
    painter.setPen(soft);
    media_paint::drawLeftToRight(painter, lengthRow_.isValid() ? lengthRow_ : row_, Qt::AlignLeft | Qt::AlignVCenter, duration_);
    // Length and time share one row in the wide layout, so the time must start after the length
    // and a gap of 6. In the narrow layout the length has its own row and the time gets the full
    // width.
    const double lengthRoom =
        lengthRow_.isValid() ? 0 : QFontMetricsF(painter.font()).horizontalAdvance(duration_) + 6;
    // The edge the time is aligned to. It moves left past whatever stands at the row's end: the
    // SEND chip and a gap of 4, or 14 for the mark, a dot 8 wide and a gap of 6.
    double right = row_.right();
    if (mark_ == VoiceMark::send) {
        // As a text bubble's chip: the label on a 20 % tint of the text read at 3.9:1.
        painter.setPen(Qt::NoPen);
        painter.setBrush(text);
        painter.drawRoundedRect(send_, 8, 8);
        painter.setPen(withAlpha(fill, 1.0));
        painter.setFont(bubble_metrics::font(10, QFont::Bold));
        media_paint::drawLeftToRight(painter, send_, Qt::AlignCenter, chat_text::pick("SEND", "إرسال"));
        right = send_.left() - 4;
    } else if (mark_ == VoiceMark::delivered || mark_ == VoiceMark::read) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark_ == VoiceMark::read ? kReadGreen : soft);
        painter.drawEllipse(QPointF(right - 4, row_.center().y()), 4, 4);
        right -= 14;
    }
    // Set again because the SEND chip changes font and pen, and the eliding below measures with
    // the painter's font.
    painter.setFont(bubble_metrics::font(11));
    painter.setPen(soft);
    // Never narrower than 0, even when the length and the mark use up the row. A time text that
    // does not fit loses its beginning and keeps its end.
    const QRectF time(row_.left() + lengthRoom, row_.top(), std::max(0.0, right - row_.left() - lengthRoom), row_.height());
    media_paint::drawLeftToRight(painter, time, Qt::AlignRight | Qt::AlignVCenter,
             QFontMetricsF(painter.font()).elidedText(timeText, Qt::ElideLeft, time.width()));
}

}  // namespace orvo
