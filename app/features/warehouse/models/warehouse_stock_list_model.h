// The stock page's rows: the catalogue's stock products (active, of type
// product) that pass the search, their stock for the current selection, the
// pages of 30 shown so far, and, when grouped by category, the groups with
// their totals (all matching products, folded or not). Headers and products
// are rows of one flat list so the view can pin the header of the group under
// its top edge. UI thread; owned by the stock page.
#pragma once

#include "app/features/warehouse/models/warehouse_stock_index.h"
#include "app/models/product.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

namespace orvo {

class WarehouseStockListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    enum class RowKind { product, header, loadingMore };
    struct Row {
        RowKind kind = RowKind::product;
        int product = -1;  // index into the filtered products
        int group = -1;
    };
    struct Group {
        QString key;
        std::vector<int> products;  // indexes into the filtered products, by name
        qint64 stock = 0;
        double valueUsd = 0.0;
    };

    // A load's rows, prepared on its worker: the index, the matches of the
    // query the load started with, and the stock of every stock product.
    struct Prepared {
        std::shared_ptr<const WarehouseStockIndex> index;
        QString query;
        std::vector<int> filtered;
        std::vector<qint64> stock;  // by index position
        double totalUsd = 0.0;
    };

    using QAbstractListModel::QAbstractListModel;

    // Worker side. `query` is normalized; `stock` maps product ids to figures.
    [[nodiscard]] static Prepared prepare(std::shared_ptr<const WarehouseStockIndex> index, const QString& query,
                                          const QHash<QString, qint64>& stock);
    // Takes a load's rows (filtered again when the search changed meanwhile) and shows `pages` of them.
    void setPrepared(Prepared prepared, int pages);
    // Trimmed and lower-cased here. The matching runs on a worker over the
    // shared index; `searched` tells when its first page shows. Only the newest
    // query's matches are ever shown.
    void setSearchQuery(const QString& query);
    // Grouping on folds every group; off unfolds them.
    void setGrouped(bool grouped);
    void setUncategorizedLabel(const QString& label);
    void toggleGroup(const QString& key);
    // How many pages of 30 are shown (clamped to the matches).
    void setPages(int pages);
    void setLoadingMore(bool loadingMore);

    [[nodiscard]] const QString& searchQuery() const { return query_; }
    // A query's matches are still being looked for.
    [[nodiscard]] bool isSearching() const { return searchSerial_ != shownSerial_; }
    [[nodiscard]] bool isGrouped() const { return grouped_; }
    [[nodiscard]] int currentPage() const { return pages_; }
    [[nodiscard]] int filteredCount() const { return static_cast<int>(filtered_.size()); }
    [[nodiscard]] int displayedCount() const;
    [[nodiscard]] const Product& filteredProduct(int i) const { return index_->product(filtered_[static_cast<size_t>(i)]); }
    [[nodiscard]] QStringList displayedIds() const;
    [[nodiscard]] QStringList idsOfPage(int page) const;
    [[nodiscard]] qint64 stockOf(const Product& product) const;
    [[nodiscard]] double valueOf(const Product& product) const { return static_cast<double>(stockOf(product)) * product.cost; }
    // The stock and value of the i-th match.
    [[nodiscard]] qint64 stockAt(int i) const { return stockAtPosition(filtered_[static_cast<size_t>(i)]); }
    [[nodiscard]] double valueAt(int i) const { return static_cast<double>(stockAt(i)) * filteredProduct(i).cost; }
    [[nodiscard]] double totalValuationUsd() const { return totalUsd_; }
    [[nodiscard]] const std::vector<Group>& groups() const { return groups_; }
    [[nodiscard]] bool isCollapsed(const QString& key) const { return collapsed_.contains(key); }
    [[nodiscard]] const Row& rowAt(int row) const { return rows_[static_cast<size_t>(row)]; }
    // The header row of the group a row belongs to; -1 when not grouped.
    [[nodiscard]] int headerRowOf(int row) const;

    [[nodiscard]] static QString formatNumber(qint64 value);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

signals:
    void searched();

private:
    [[nodiscard]] qint64 stockAtPosition(int position) const
    {
        return position < 0 || static_cast<size_t>(position) >= stock_.size() ? 0 : stock_[static_cast<size_t>(position)];
    }
    [[nodiscard]] static double totalOf(const WarehouseStockIndex& index, const std::vector<int>& filtered,
                                        const std::vector<qint64>& stock);
    void startSearch();
    void showMatches(std::vector<int> matches);
    void regroup();
    void rebuildRows();

    std::shared_ptr<const WarehouseStockIndex> index_;
    std::vector<int> filtered_;  // index positions
    std::vector<qint64> stock_;  // by index position
    double totalUsd_ = 0.0;
    QString query_;
    QString shownQuery_;  // the query filtered_ holds the matches of
    quint64 searchSerial_ = 0;
    quint64 shownSerial_ = 0;
    bool grouped_ = false;
    QString uncategorized_ = QStringLiteral("Uncategorized");
    QSet<QString> collapsed_;
    std::vector<Group> groups_;
    int pages_ = 0;
    bool loadingMore_ = false;
    std::vector<Row> rows_;
    std::vector<int> headerOfRow_;
};

}  // namespace orvo
