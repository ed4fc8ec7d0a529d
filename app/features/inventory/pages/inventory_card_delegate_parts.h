// What the painting of the inventory's cards and rows shares: texts and
// glyphs drawn from laid-out texts kept while they show. UI thread.
#pragma once

#include "app/features/inventory/models/inventory_product_model.h"

#include <QColor>
#include <QFont>
#include <QModelIndex>
#include <QRectF>
#include <QString>
#include <Qt>

class QPainter;

namespace orvo::inventory_paint {

inline bool isMultiSelect(const QModelIndex& index)
{
    return static_cast<const InventoryProductModel*>(index.model())->isMultiSelect();
}

// The advance of a line of text, from the cache of laid-out texts.
[[nodiscard]] double textWidth(const QFont& font, const QString& text);
// What drawText shows of `text` in `box`: whole lines only, as many of
// `maxLines` as the box is high, the last one ending in "…" when the text
// goes on; lines apart by U+2028.
[[nodiscard]] QString shownText(const QFont& font, const QString& text, const QRectF& box, int maxLines);
// `text` in `box`, elided to one line, or wrapped to at most `maxLines`.
void drawText(QPainter* p, const QRectF& box, const QString& text, const QColor& color, int size, int weight,
              Qt::Alignment align, int maxLines = 1);
// A glyph of the icon font, as large as the box allows, centred in it.
void drawIcon(QPainter* p, char16_t code, const QColor& color, const QRectF& box);

}  // namespace orvo::inventory_paint
