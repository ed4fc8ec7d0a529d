/*
 * Paints an entry directly, without child widgets: a face with accent strip, label, count pill,
 * optional subtitle and value, and a footer with a share bar and optional cost and margin pills.
 * The constructors set the fonts, which serve both measuring in sizeHint and drawing in
 * paintEvent, so the room asked for matches what is painted. Strip, texts and pills are laid out
 * left to right and mirrored by `placed` as the last step. Painted text is invisible to
 * accessibility tools, so texts() supplies the accessible name.
 */
#include "app/features/reports/widgets/distribution_entry_face.h"

#include "app/features/reports/widgets/report_ui.h"
#include "app/theme/app_theme.h"
#include "app/widgets/plain_tool_tip.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace orvo {

namespace {

// The measures of the pills and strips the label-built cards used.
constexpr int kAccentWidth = 4;
constexpr int kAccentHeight = 28;
constexpr int kGap = 8;
constexpr int kPillPadX = 10;
constexpr int kPillPadY = 4;
constexpr int kBarHeight = 6;
constexpr int kRowGap = 6;

QFont sized(const QFont& base, int pixelSize, int weight)
{
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QSize pillSize(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    // The extra 2 leaves a pixel of border on each side: text 30 wide and 15 high needs 52 by 25.
    // Measure with the font the pill is painted in, or the text may not fit.
    return {fm.horizontalAdvance(text) + 2 * kPillPadX + 2, fm.height() + 2 * kPillPadY + 2};
}

// A tinted pill as ReportUi::textPill draws it, at `box` (already mirrored).
void paintPill(QPainter& p, const QRect& box, const QFont& font, const QString& text, const QColor& tint)
{
    // Saved and restored so that the caller's pen, brush and font survive the pill.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ReportUi::withAlpha(tint, 60), 1));
    p.setBrush(ReportUi::withAlpha(tint, 28));
    // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
    // box.
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.setFont(font);
    p.setPen(tint);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

// `r` laid out left to right, placed for the widget's direction.
QRect placed(const QWidget* w, const QRect& r)
{
    // In a right-to-left widget 200 wide, a strip at x 0 with width 4 lands at x 196.
    return QStyle::visualRect(w->layoutDirection(), w->rect(), r);
}

}  // namespace

DistributionEntryFace::DistributionEntryFace(Content content, QWidget* parent)
    : QWidget(parent), content_(std::move(content))
{
    title_ = sized(font(), 14, 600);
    subtitle_ = sized(font(), 12, 400);
    value_ = sized(font(), 14, 700);
    pill_ = sized(font(), 12, 600);
    // Holds the full label, which painting may cut short with an ellipsis.
    setToolTip(plainToolTip(content_.label));
    setAccessibleName(texts().join(QLatin1Char(' ')));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QStringList DistributionEntryFace::texts() const
{
    QStringList out{content_.label, content_.count};
    if (content_.subtitle) out << *content_.subtitle;
    out << content_.value;
    return out;
}

QSize DistributionEntryFace::sizeHint() const
{
    const int titleRow = std::max(QFontMetrics(title_).height(), pillSize(pill_, content_.count).height());
    int names = titleRow;
    if (content_.subtitle) names += kRowGap + QFontMetrics(subtitle_).height();
    // At this width the label gets 112 pixels, as 8 of the 120 go to the gap before the pill. The
    // minimum width, 100 less, leaves it 12.
    const int width = kAccentWidth + kGap + 120 + pillSize(pill_, content_.count).width() + kGap +
                      QFontMetrics(value_).horizontalAdvance(content_.value);
    return {width, std::max(kAccentHeight, names)};
}

QSize DistributionEntryFace::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return {hint.width() - 100, hint.height()};
}

void DistributionEntryFace::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int h = height();
    // Texts start at the side the strip is on, in either direction.
    const Qt::Alignment leading = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(content_.accent);
    p.drawRoundedRect(QRectF(placed(this, QRect(0, (h - kAccentHeight) / 2, kAccentWidth, kAccentHeight))), 2, 2);

    const QFontMetrics valueMetrics(value_);
    const int valueWidth = valueMetrics.horizontalAdvance(content_.value);
    // The value is placed first and is not shortened; the names column takes what is left, and
    // there the label gives way to the pill.
    const int valueLeft = width() - valueWidth;
    p.setFont(value_);
    p.setPen(content_.accent);
    p.drawText(placed(this, QRect(valueLeft, 0, valueWidth, h)), leading, content_.value);

    // The names column between the strip and the value, its pill at the end.
    const int namesLeft = kAccentWidth + kGap;
    // The limits at zero here and below keep a very narrow widget from producing negative widths.
    const int namesWidth = std::max(0, valueLeft - kGap - namesLeft);
    const QSize pill = pillSize(pill_, content_.count);
    const int titleRow = std::max(QFontMetrics(title_).height(), pill.height());
    // Has to stay the same sum as in sizeHint, or the names no longer fit the fixed height.
    const int namesHeight = titleRow + (content_.subtitle ? kRowGap + QFontMetrics(subtitle_).height() : 0);
    const int top = (h - namesHeight) / 2;
    const int pillLeft = namesLeft + std::max(0, namesWidth - pill.width());
    paintPill(p, placed(this, QRect(QPoint(pillLeft, top + (titleRow - pill.height()) / 2), pill)), pill_,
              content_.count, content_.accent);
    const int titleWidth = std::max(0, pillLeft - kGap - namesLeft);
    const QFontMetrics titleMetrics(title_);
    p.setFont(title_);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(placed(this, QRect(namesLeft, top, titleWidth, titleRow)), leading,
               titleMetrics.elidedText(content_.label, Qt::ElideRight, titleWidth));
    if (content_.subtitle) {
        const QFontMetrics subtitleMetrics(subtitle_);
        p.setFont(subtitle_);
        p.setPen(AppTheme::current().colors.textSecondary);
        // The subtitle may use the full column, since the pill sits on the title row.
        p.drawText(placed(this, QRect(namesLeft, top + titleRow + kRowGap, namesWidth, subtitleMetrics.height())),
                   leading, subtitleMetrics.elidedText(*content_.subtitle, Qt::ElideRight, namesWidth));
    }
}

// The share is clamped: 1.2 counts as 1 and a negative share as 0.
DistributionEntryFooter::DistributionEntryFooter(double share, QColor accent, std::optional<Margin> margin,
                                                 QWidget* parent)
    : QWidget(parent), share_(std::clamp(share, 0.0, 1.0)), accent_(std::move(accent)), margin_(std::move(margin))
{
    pill_ = sized(font(), 12, 600);
    setAccessibleName(texts().join(QLatin1Char(' ')));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QStringList DistributionEntryFooter::texts() const
{
    if (!margin_) return {};
    return {margin_->cost, margin_->margin};
}

std::optional<bool> DistributionEntryFooter::marginPositive() const
{
    // No value means no margin was given, which differs from a margin that is not positive.
    if (!margin_) return std::nullopt;
    return margin_->positive;
}

QSize DistributionEntryFooter::sizeHint() const
{
    // Without a margin the footer is the bar alone, 6 high; with pills 25 high it is 6 + 6 + 25 =
    // 37.
    if (!margin_) return {100, kBarHeight};
    const QSize cost = pillSize(pill_, margin_->cost);
    const QSize margin = pillSize(pill_, margin_->margin);
    return {cost.width() + kGap + margin.width(), kBarHeight + kRowGap + std::max(cost.height(), margin.height())};
}

QSize DistributionEntryFooter::minimumSizeHint() const
{
    // The width may shrink freely, but the height keeps room for the pills.
    return {0, sizeHint().height()};
}

void DistributionEntryFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The bar spans the whole width, so it takes the layout direction itself instead of going
    // through `placed`.
    ShareBar::paintBar(p, QRect(0, 0, width(), kBarHeight), share_, accent_, layoutDirection());
    if (!margin_) return;
    const QSize cost = pillSize(pill_, margin_->cost);
    const QSize margin = pillSize(pill_, margin_->margin);
    const int top = kBarHeight + kRowGap;
    paintPill(p, placed(this, QRect(QPoint(0, top), cost)), pill_, margin_->cost, accent_);
    // The colour follows the flag given with the texts; the margin text is not parsed.
    const QColor tint = margin_->positive ? AppTheme::current().colors.success : AppTheme::current().scheme.error;
    paintPill(p, placed(this, QRect(QPoint(cost.width() + kGap, top), margin)), pill_, margin_->margin, tint);
}

}  // namespace orvo

#include "moc_distribution_entry_face.cpp"
