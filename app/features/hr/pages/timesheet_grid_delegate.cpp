#include "app/features/hr/pages/timesheet_grid_delegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace orvo {

namespace {

// A week shows a handful of texts; anything beyond this is a changed week
// of odd hours, laid out again.
constexpr int kMaxTexts = 512;

}  // namespace

const QStaticText& TimesheetGridDelegate::laidOut(const QString& text, const QFont& font) const
{
    if (font != font_) {
        texts_.clear();
        font_ = font;
    }
    auto it = texts_.find(text);
    if (it != texts_.end()) return *it;
    if (texts_.size() > kMaxTexts) texts_.clear();
    QStaticText t(text);
    t.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    t.setTextOption(option);
    t.prepare(QTransform(), font);
    return *texts_.insert(text, t);
}

void TimesheetGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    if (index.column() == 0 || (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) ||
        !alignment.isValid() || Qt::Alignment(alignment.toInt()) != Qt::AlignCenter)
        return QStyledItemDelegate::paint(painter, option, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The standard item's text margins.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText& text = laidOut(index.data(Qt::DisplayRole).toString(), option.font);
    // Elided: as the standard delegate elides.
    if (text.size().width() > textRect.width()) return QStyledItemDelegate::paint(painter, option, index);

    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid()) painter->fillRect(option.rect, qvariant_cast<QBrush>(background));
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                               : QPalette::Inactive;
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QColor colour = foreground.isValid() ? qvariant_cast<QBrush>(foreground).color()
                                               : option.palette.color(group, QPalette::Text);
    painter->save();
    painter->setFont(option.font);
    painter->setPen(colour);
    const int height = int(QFontMetricsF(option.font).height());
    const QPointF at(textRect.left() + (textRect.width() - text.size().width()) / 2.0,
                     textRect.top() + (textRect.height() - height) / 2);
    painter->drawStaticText(at, text);
    painter->restore();
}

}  // namespace orvo

#include "moc_timesheet_grid_delegate.cpp"
