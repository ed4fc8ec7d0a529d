#include "app/pages/measured_label.h"

#include <QFontMetrics>
#include <QMovie>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

namespace orvo {

namespace {
// A layout asks for a handful of widths; more means the window is being resized.
constexpr std::size_t kWidthsKept = 8;
}  // namespace

MeasuredLabel::Measure MeasuredLabel::measure() const
{
    return {text(),          font(),          int(alignment()), wordWrap(),         indent(),
            margin(),        frameWidth(),    contentsMargins(), textFormat(),      layoutDirection(),
            pixmap().cacheKey(), minimumSize(), maximumSize(),   int(textInteractionFlags()), marksShortcut()};
}

int MeasuredLabel::heightForWidth(int width) const
{
    if (Measure now = measure(); !(now == measured_)) {
        measured_ = std::move(now);
        heights_.clear();
    }
    const auto known = std::find_if(heights_.cbegin(), heights_.cend(), [width](const auto& kept) { return kept.first == width; });
    if (known != heights_.cend()) return known->second;
    const int height = QLabel::heightForWidth(width);
    if (heights_.size() == kWidthsKept) heights_.erase(heights_.begin());
    heights_.emplace_back(width, height);
    return height;
}

QSize MeasuredLabel::sizeHint() const
{
    return hints().size;
}

QSize MeasuredLabel::minimumSizeHint() const
{
    return hints().minimum;
}

const MeasuredLabel::Hints& MeasuredLabel::hints() const
{
    // As QLabel does: the style sheet's font and margins come with the polish.
    ensurePolished();
    Measure now = measure();
    if (hintsKept_ && now == hinted_) return hints_;
    if (isOneLayoutText()) {
        const QSize size = oneLayoutSize();
        hints_ = {size, size};
    } else {
        const QSize minimum = QLabel::minimumSizeHint();
        hints_ = {QLabel::sizeHint(), minimum};
    }
    hinted_ = std::move(now);
    hintsKept_ = true;
    return hints_;
}

// A buddy changes the size only where the text marks a shortcut with "&".
bool MeasuredLabel::marksShortcut() const
{
    return buddy() && text().contains(u'&');
}

// Plain text on lines of its own, laid out by the label's font metrics: at any
// width it is the same lines, so QLabel's three layouts for its hints agree.
bool MeasuredLabel::isOneLayoutText() const
{
    const QString& shown = text();
    if (shown.isEmpty() || wordWrap() || !pixmap().isNull() || movie() || marksShortcut()) return false;
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) return false;
    return textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
}

// QLabel's size for such a text, worked out with one layout instead of three.
QSize MeasuredLabel::oneLayoutSize() const
{
    const QMargins margins = contentsMargins();
    const QSize around(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QFontMetrics metrics = fontMetrics();
    const QString& shown = text();
    const int align =
        QStyle::visualAlignment(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    int hextra = 2 * margin();
    int vextra = hextra;
    int kept = indent();
    if (kept < 0 && frameWidth()) kept = metrics.horizontalAdvance(u'x') - margin() * 2;
    if (kept > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight)) hextra += kept;
        if (align & (Qt::AlignTop | Qt::AlignBottom)) vextra += kept;
    }
    const int flags = align & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const int width = (minimumWidth() > 0 ? minimumWidth() : 2000) - (hextra + around.width());
    const QRect bounds = metrics.boundingRect(0, 0, width, 2000, flags, shown);
    return QSize(bounds.width() + hextra, bounds.height() + vextra) + around;
}

}  // namespace orvo
