/*
 * Pages a longer loaded list by moving one count, `displayed_`: the row count, the cards and the
 * progress row all follow from it, and `fetchMore` raises it and tells the view.
 */
#include "app/features/nursery/pages/paged_card_list_model.h"

#include <algorithm>

namespace orvo {

int PagedCardListModel::cardRows() const { return std::min(displayed_, loadedCount()); }

int PagedCardListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return cardRows() + (loadedCount() > displayed_ ? 1 : 0);
}

QVariant PagedCardListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const bool card = index.row() >= 0 && index.row() < cardRows();
    if (role == progressRole) return !card;
    return card ? cardData(index.row(), role) : QVariant();
}

bool PagedCardListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && displayed_ < loadedCount();
}

void PagedCardListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    const int before = cardRows();
    const int after = std::min(displayed_ + kPageStep, loadedCount());
    const bool progressStays = loadedCount() > after;
    // The progress row becomes a card; the new cards follow it.
    displayed_ = after;
    // The old progress row keeps its index, so the new rows start one below it. With 100 loaded,
    // 40 grow to 60 and rows 41 to 60 are inserted; with 41 loaded nothing is inserted, and row 40
    // just changes into a card.
    if (after > before + 1 || progressStays) {
        beginInsertRows({}, before + 1, after - (progressStays ? 0 : 1));
        endInsertRows();
    }
    emit dataChanged(index(before), index(before));
}

}  // namespace orvo

#include "moc_paged_card_list_model.cpp"
