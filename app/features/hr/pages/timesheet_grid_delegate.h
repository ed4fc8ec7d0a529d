// Paints the week grid's day and total cells: the background, and the text
// laid out once per font and kept, since the grid shows the same few texts
// (hours, "-", totals) in every row and shaping each again cost most of a
// frame. A selected or focused cell, the employee column and a text that
// does not fit are painted as the standard delegate paints them; editing
// is the standard delegate's. UI thread; owned by the timesheets page.
#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace orvo {

class TimesheetGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    [[nodiscard]] const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QFont font_;
    mutable QHash<QString, QStaticText> texts_;
};

}  // namespace orvo
