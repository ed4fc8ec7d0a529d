/*
 * Reads typed quantities in two stages, first the shape and then the range, and maps a stock
 * figure to a colour by its sign.
 */
#include "app/features/warehouse/widgets/transfer_input.h"

#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/utils/search_text.h"

#include <QRegularExpression>

namespace orvo {

std::optional<qint64> TransferInput::parseWholeNumber(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    // An Arabic keyboard types Arabic-Indic digits; they are the same number.
    const QString t = latinNumberText(text.trimmed());
    if (!whole.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    // The pattern sets no limit on length: 9223372036854775808 matches but is one past the largest
    // qint64, so the conversion reports failure here.
    if (!ok) return std::nullopt;
    return value;
}

std::optional<qint64> TransferInput::parseQuantity(const QString& text)
{
    const auto value = parseWholeNumber(text);
    // "0" and "-3" are whole numbers and get this far, but are refused as quantities.
    if (!value || *value < 1 || *value > WarehouseStockService::kLargestFigure) return std::nullopt;
    return value;
}

QColor TransferInput::stockColor(qint64 stock)
{
    if (stock < 0) return QColor(0xF4, 0x43, 0x36);
    if (stock == 0) return QColor(0xFF, 0x98, 0x00);
    return QColor(0x4C, 0xAF, 0x50);
}

}  // namespace orvo
