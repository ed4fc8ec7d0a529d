// Which restaurant table each cart tab of the till holds: the count of tabs
// per table, the colour that marks tabs sharing one table, the name shown on
// the chip, and what choosing a table for a tab asks for. Plain functions
// over the tabs; UI thread (the tabs are the till's).
#pragma once

#include "app/features/pos/services/cart_tabs.h"

#include <QHash>
#include <QRgb>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace orvo {

class TableAssignments {
public:
    // Colours of tables shared by two or more tabs, given in this order.
    static constexpr std::array<QRgb, 8> kGroupPalette{0xFFE91E63, 0xFF9C27B0, 0xFF00BCD4, 0xFFFF9800,
                                                       0xFF4CAF50, 0xFF3F51B5, 0xFFFF5722, 0xFF009688};
    // The picker's answers besides a table id.
    static constexpr const char* kWalkIn = "__walk_in__";
    static constexpr const char* kManage = "__manage__";

    // Table id and the number of tabs bound to it, in order of first appearance.
    [[nodiscard]] static std::vector<std::pair<QString, int>> orderCounts(const std::vector<CartTab>& tabs);
    [[nodiscard]] static int countOf(const std::vector<CartTab>& tabs, const std::optional<QString>& tableId);
    // A colour for each table held by two or more tabs; the palette starts
    // again after its eighth colour.
    [[nodiscard]] static QHash<QString, QRgb> groupColors(const std::vector<CartTab>& tabs);
    // Whether a tab other than `except` holds the table.
    [[nodiscard]] static bool heldByAnotherTab(const std::vector<CartTab>& tabs, const QString& tableId,
                                               const CartSession* except = nullptr);
    // "—" for no table or a table the names do not hold.
    [[nodiscard]] static QString tableName(const QHash<QString, QString>& names, const std::optional<QString>& tableId);

    // What choosing `chosen` (none: walk-in) for `tab` does.
    enum class Change {
        none,     // the tab already has it
        move,     // release the current table (if any), occupy the chosen one (if any)
        confirm,  // a tab with lines moving between two tables asks first, then moves
    };
    [[nodiscard]] static Change changeFor(const CartSession& tab, const std::optional<QString>& chosen);
};

}  // namespace orvo
