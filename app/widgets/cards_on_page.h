// A list whose rows are cards of their own (each its fill and border) shows
// them on the page's background. The program's sheet fills every list with
// the table rows' colour, the same as a card's, so cards in such a box
// hardly showed their frames. Their fill is the theme's card colour, read
// when painted, so a theme switched while the list shows reaches it.
#pragma once

#include "app/theme/app_theme.h"

#include <QAbstractItemView>
#include <QPalette>

namespace orvo {

inline void showCardsOnPage(QAbstractItemView& view)
{
    view.setFrameShape(QFrame::NoFrame);
    view.setStyleSheet(QStringLiteral("QAbstractItemView { background: transparent; border: none; }"));
    view.viewport()->setAutoFillBackground(false);
}

[[nodiscard]] inline QColor cardFill() { return AppTheme::current().cardColor; }

// A card under the pointer: its fill a little towards the text colour.
[[nodiscard]] inline QColor cardHoverFill(const QPalette& palette)
{
    const QColor card = cardFill();
    const QColor ink = palette.color(QPalette::Text);
    const auto mix = [](float a, float b) { return a * 0.94f + b * 0.06f; };
    return QColor::fromRgbF(mix(card.redF(), ink.redF()), mix(card.greenF(), ink.greenF()), mix(card.blueF(), ink.blueF()));
}

}  // namespace orvo
