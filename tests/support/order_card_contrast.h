// The contrast of an order card's status words: the card of `row` grabbed as
// drawn, measured over its title line past the document's number, where the
// badges stand.
#pragma once

#include "app/widgets/document_list/order_card_delegate.h"
#include "tests/support/readability.h"

#include <QAbstractItemView>
#include <QFontMetrics>

namespace orvo::test {

[[nodiscard]] inline double cardBadgeContrast(QAbstractItemView* list, int row, const Invoice& invoice)
{
    const auto* delegate = qobject_cast<OrderCardDelegate*>(list->itemDelegate());
    if (!delegate) return 0.0;
    const QRect card = list->visualRect(list->model()->index(row, 0));
    const QImage shot = list->viewport()->grab(card).toImage();
    QRect title = delegate->layoutOf(QRect(QPoint(0, 0), card.size()), invoice, delegate->stateOf(invoice),
                                     list->layoutDirection()).title;
    QFont numberFont = list->font();
    numberFont.setPixelSize(15);
    numberFont.setWeight(QFont::Bold);
    title.setLeft(title.left() + QFontMetrics(numberFont).horizontalAdvance(QStringLiteral("#") + invoice.number()) + 10);
    return textContrast(shot, title);
}

}  // namespace orvo::test
