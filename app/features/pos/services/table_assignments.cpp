/*
 * Works out from the till's tabs which tables are in use, how shared ones are marked and what a
 * change of table needs. Nothing is stored: answers are computed afresh from the arguments, and
 * groupColors builds on the counts and order of orderCounts.
 */
#include "app/features/pos/services/table_assignments.h"

#include <algorithm>

namespace orvo {

std::vector<std::pair<QString, int>> TableAssignments::orderCounts(const std::vector<CartTab>& tabs)
{
    std::vector<std::pair<QString, int>> counts;
    for (const CartTab& tab : tabs) {
        if (!tab || !tab->selectedTableId) continue;
        const auto it = std::find_if(counts.begin(), counts.end(),
                                     [&](const auto& entry) { return entry.first == *tab->selectedTableId; });
        if (it == counts.end()) counts.emplace_back(*tab->selectedTableId, 1);
        else ++it->second;
    }
    return counts;
}

int TableAssignments::countOf(const std::vector<CartTab>& tabs, const std::optional<QString>& tableId)
{
    if (!tableId) return 0;
    return int(std::count_if(tabs.begin(), tabs.end(),
                             [&](const CartTab& tab) { return tab && tab->selectedTableId == tableId; }));
}

QHash<QString, QRgb> TableAssignments::groupColors(const std::vector<CartTab>& tabs)
{
    QHash<QString, QRgb> colors;
    std::size_t next = 0;
    for (const auto& [table, count] : orderCounts(tabs)) {
        if (count < 2) continue;
        // `next` moves on only for shared tables: with A held twice, B once and C twice, A takes
        // colour 0 and C colour 1. A ninth shared table gets colour 0 again.
        colors.insert(table, kGroupPalette[next++ % kGroupPalette.size()]);
    }
    return colors;
}

bool TableAssignments::heldByAnotherTab(const std::vector<CartTab>& tabs, const QString& tableId,
                                        const CartSession* except)
{
    return std::any_of(tabs.begin(), tabs.end(), [&](const CartTab& tab) {
        return tab && tab.get() != except && tab->selectedTableId == tableId;
    });
}

QString TableAssignments::tableName(const QHash<QString, QString>& names, const std::optional<QString>& tableId)
{
    if (!tableId || tableId->isEmpty() || !names.contains(*tableId)) return QStringLiteral("—");
    return names.value(*tableId);
}

TableAssignments::Change TableAssignments::changeFor(const CartSession& tab, const std::optional<QString>& chosen)
{
    // Two empty values compare equal, so walk-in chosen for a walk-in tab is no change.
    if (tab.selectedTableId == chosen) return Change::none;
    // Taking a first table or giving one up is a plain move, even with lines in the cart.
    if (!tab.cart.empty() && tab.selectedTableId && chosen) return Change::confirm;
    return Change::move;
}

}  // namespace orvo
