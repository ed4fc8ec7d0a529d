// The documents a list shows, over an OrdersListModel: filtered and sorted
// once per change of the query (not on every access), offered 100 rows at
// first and 50 more per fetchMore, so that select-all and the details'
// previous/next see exactly the shown rows. With a grouping it lays out
// every match under group header rows instead, without paging. Eight
// columns for the table view; the card list reads column 0. UI thread.
#pragma once

#include "app/widgets/document_list/order_list_filter.h"

#include <QAbstractProxyModel>
#include <QSet>

#include <vector>

namespace orvo {

class OrdersListModel;

enum class OrderGrouping { none, customer, session };

class OrdersProxyModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    enum Role { SourceRowRole = Qt::UserRole + 1, IsHeaderRole, GroupKeyRole };
    enum Column { RefColumn, TypeColumn, DateColumn, CustomerColumn, ItemsColumn, TotalColumn, StatusColumn,
                  ActionsColumn, ColumnCount };

    explicit OrdersProxyModel(QObject* parent = nullptr);

    void setOrdersModel(OrdersListModel* source);
    [[nodiscard]] OrdersListModel* ordersModel() const { return source_; }

    // A change of tab, search, filter or sort: filtered again, back to 100.
    void setQuery(const OrderListQuery& query);
    [[nodiscard]] const OrderListQuery& query() const { return query_; }
    // Other paging steps (the purchase list's 40 then 20); back to the first page.
    void setPaging(int firstPage, int step);
    // Every group starts open.
    void setGrouping(OrderGrouping grouping);
    [[nodiscard]] OrderGrouping grouping() const { return grouping_; }
    void toggleGroup(const QString& key);
    [[nodiscard]] bool isCollapsed(const QString& key) const { return collapsed_.contains(key); }
    void clearCollapsed();

    [[nodiscard]] const std::vector<Invoice>& invoices() const;
    // Positions in the source of every match, in display order.
    [[nodiscard]] const std::vector<int>& matches() const { return matches_; }
    [[nodiscard]] int matchCount() const { return int(matches_.size()); }
    // The documents of the flat list (the first `displayed` matches).
    [[nodiscard]] std::vector<Invoice> shownInvoices() const;
    [[nodiscard]] int shownCount() const { return paging_.shown(matchCount()); }
    [[nodiscard]] const std::vector<OrderGroup>& groups() const { return groups_; }

    // The document of a row; nullptr for a group header.
    [[nodiscard]] const Invoice* invoiceAt(int row) const;
    [[nodiscard]] const OrderGroup* groupAt(int row) const;
    // The group row a document row belongs to (itself for a header); -1 when flat.
    [[nodiscard]] int headerRowOf(int row) const;

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    [[nodiscard]] QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Entry {
        int group = -1;
        int sourceRow = -1;  // -1 for the group's header
    };
    void refilter(bool resetPaging);
    [[nodiscard]] std::vector<int> filtered();
    void layoutGroups();
    void onSourceReset();
    [[nodiscard]] int sourceRowAt(int row) const;

    OrdersListModel* source_ = nullptr;
    OrderListQuery query_;
    OrderGrouping grouping_ = OrderGrouping::none;
    QSet<QString> collapsed_;
    OrderPaging paging_;
    std::vector<int> matches_;
    std::vector<OrderGroup> groups_;
    std::vector<Entry> layout_;
    int lastSourceSize_ = -1;
    // Made at the first customer sort after the rows load.
    std::vector<int> customerRanks_;
};

}  // namespace orvo
