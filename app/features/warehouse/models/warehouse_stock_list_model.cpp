#include "app/features/warehouse/models/warehouse_stock_list_model.h"

#include <QLocale>

#include <algorithm>
#include <map>

namespace orvo {

void WarehouseStockListModel::setProducts(const std::vector<Product>& products)
{
    products_.clear();
    haystacks_.clear();
    for (const Product& p : products) {
        if (!p.isActive || p.type != ProductType::product) continue;
        products_.push_back(p);
        // Three separate fields: a match never spans two of them.
        haystacks_.push_back(p.name.toLower() + QChar(0x1F) + p.barcode.value_or(QString()).toLower() + QChar(0x1F) +
                             p.categoryName.value_or(QString()).toLower());
    }
    refilter();
}

void WarehouseStockListModel::setStock(QHash<QString, qint64> stock)
{
    stock_ = std::move(stock);
    regroup();
    rebuildRows();
}

void WarehouseStockListModel::setSearchQuery(const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q == query_) return;
    // Typing on only narrows: look again only at what matched before.
    const bool narrowing = !query_.isEmpty() && q.startsWith(query_);
    query_ = q;
    refilter(narrowing);
}

void WarehouseStockListModel::setGrouped(bool grouped)
{
    grouped_ = grouped;
    collapsed_.clear();
    regroup();
    if (grouped_) {
        for (const Group& g : groups_) collapsed_.insert(g.key);
    }
    rebuildRows();
}

void WarehouseStockListModel::setUncategorizedLabel(const QString& label)
{
    if (label == uncategorized_) return;
    uncategorized_ = label;
    regroup();
    rebuildRows();
}

void WarehouseStockListModel::toggleGroup(const QString& key)
{
    if (!collapsed_.remove(key)) collapsed_.insert(key);
    rebuildRows();
}

void WarehouseStockListModel::setPages(int pages)
{
    pages_ = std::max(0, pages);
    rebuildRows();
}

void WarehouseStockListModel::setLoadingMore(bool loadingMore)
{
    if (loadingMore == loadingMore_) return;
    loadingMore_ = loadingMore;
    rebuildRows();
}

int WarehouseStockListModel::displayedCount() const
{
    return std::min(pages_ * kPageSize, filteredCount());
}

QStringList WarehouseStockListModel::displayedIds() const
{
    QStringList ids;
    for (int i = 0; i < displayedCount(); ++i) ids << filteredProduct(i).id;
    return ids;
}

QStringList WarehouseStockListModel::idsOfPage(int page) const
{
    QStringList ids;
    const int end = std::min((page + 1) * kPageSize, filteredCount());
    for (int i = page * kPageSize; i < end; ++i) ids << filteredProduct(i).id;
    return ids;
}

double WarehouseStockListModel::totalValuationUsd() const
{
    double total = 0.0;
    for (int i = 0; i < filteredCount(); ++i) total += valueOf(filteredProduct(i));
    return total;
}

int WarehouseStockListModel::headerRowOf(int row) const
{
    if (!grouped_ || row < 0 || row >= static_cast<int>(headerOfRow_.size())) return -1;
    return headerOfRow_[static_cast<size_t>(row)];
}

QString WarehouseStockListModel::formatNumber(qint64 value)
{
    return QLocale(QLocale::English).toString(value);
}

void WarehouseStockListModel::refilter(bool narrowing)
{
    if (narrowing) {
        std::erase_if(filtered_, [this](int i) { return !haystacks_[static_cast<size_t>(i)].contains(query_); });
    } else {
        filtered_.clear();
        for (size_t i = 0; i < products_.size(); ++i) {
            if (query_.isEmpty() || haystacks_[i].contains(query_)) filtered_.push_back(static_cast<int>(i));
        }
    }
    pages_ = filtered_.empty() ? 0 : 1;
    regroup();
    rebuildRows();
}

void WarehouseStockListModel::regroup()
{
    groups_.clear();
    if (!grouped_) return;
    std::map<QString, std::vector<int>> byKey;  // QString orders by UTF-16 code units
    std::vector<int> uncategorized;
    for (int i = 0; i < filteredCount(); ++i) {
        const QString key = filteredProduct(i).categoryName.value_or(QString());
        if (key.isEmpty() || key == uncategorized_) uncategorized.push_back(i);
        else byKey[key].push_back(i);
    }
    auto add = [this](const QString& key, std::vector<int> members) {
        std::stable_sort(members.begin(), members.end(),
                         [this](int a, int b) { return filteredProduct(a).name < filteredProduct(b).name; });
        Group g{key, std::move(members), 0, 0.0};
        for (int i : g.products) {
            g.stock += stockOf(filteredProduct(i));
            g.valueUsd += valueOf(filteredProduct(i));
        }
        groups_.push_back(std::move(g));
    };
    for (auto& [key, members] : byKey) add(key, std::move(members));
    if (!uncategorized.empty()) add(uncategorized_, std::move(uncategorized));
}

void WarehouseStockListModel::rebuildRows()
{
    beginResetModel();
    rows_.clear();
    headerOfRow_.clear();
    if (grouped_) {
        for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
            const int header = static_cast<int>(rows_.size());
            rows_.push_back({RowKind::header, -1, g});
            headerOfRow_.push_back(header);
            if (collapsed_.contains(groups_[static_cast<size_t>(g)].key)) continue;
            for (int p : groups_[static_cast<size_t>(g)].products) {
                rows_.push_back({RowKind::product, p, g});
                headerOfRow_.push_back(header);
            }
        }
    } else {
        const int shown = displayedCount();
        for (int i = 0; i < shown; ++i) rows_.push_back({RowKind::product, i, -1});
        if (loadingMore_) rows_.push_back({RowKind::loadingMore, -1, -1});
    }
    endResetModel();
}

int WarehouseStockListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant WarehouseStockListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
    const Row& r = rowAt(index.row());
    if (r.kind == RowKind::header) return groups_[static_cast<size_t>(r.group)].key;
    if (r.kind == RowKind::product) return filteredProduct(r.product).name;
    return {};
}

}  // namespace orvo

#include "moc_warehouse_stock_list_model.cpp"
