// The rows of the scheduled orders list: the loaded orders filtered by status
// and search, sorted, grouped under headers and paged (40 rows, then 20 more
// per fetchMore). Recomputed once per change of its inputs, never per paint.
// The page's model; UI thread.
#pragma once

#include "app/features/pos/services/order_event.h"
#include "app/models/money_settings.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <vector>

namespace orvo {

class ScheduledOrdersProxy : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, OrderIndexRole, GroupLabelRole, GroupCountRole, GroupTotalRole,
                CollapsedRole };
    enum class Kind { header, order, more };
    struct Row {
        Kind kind = Kind::order;
        int order = -1;  // index into orders()
        int group = -1;  // index into groups()
    };
    struct Group {
        QString label;
        int count = 0;
        double total = 0.0;
    };
    static constexpr int kFirstPage = 40;
    static constexpr int kPageStep = 20;

    explicit ScheduledOrdersProxy(QObject* parent = nullptr);

    // The loaded orders; the filter, sort and paging window are applied anew.
    void setOrders(std::vector<OrderEvent> orders);
    void setStatusKey(const QString& key);
    void setSearchQuery(const QString& query);
    void setSort(const QString& key, bool ascending);
    // A new grouping clears the collapsed groups and keeps the window.
    void setGroupingKey(const QString& key);
    void toggleCollapsed(const QString& label);
    void setArabic(bool arabic);
    // The clock and money the filters and totals use (tests fix them).
    void setNow(std::optional<QDateTime> now) { fixedNow_ = std::move(now); }
    void setMoney(std::optional<MoneySettings> money) { fixedMoney_ = std::move(money); }

    [[nodiscard]] const QString& statusKey() const { return statusKey_; }
    [[nodiscard]] const QString& sortKey() const { return sortKey_; }
    [[nodiscard]] bool isAscending() const { return ascending_; }
    [[nodiscard]] const QString& groupingKey() const { return groupingKey_; }
    [[nodiscard]] const std::vector<OrderEvent>& orders() const { return orders_; }
    // The orders that pass, in display order (all of them, beyond the window).
    [[nodiscard]] const std::vector<int>& filtered() const { return filtered_; }
    [[nodiscard]] const std::vector<Group>& groups() const { return groups_; }
    [[nodiscard]] int displayedCount() const { return displayed_; }
    [[nodiscard]] int countFor(const QString& statusKey) const;
    [[nodiscard]] const OrderEvent* orderAt(const QModelIndex& index) const;
    [[nodiscard]] const Row& rowAt(int row) const { return rows_.at(row); }

    [[nodiscard]] double grandTotal(const OrderEvent& order) const;
    [[nodiscard]] static bool hasValidCustomer(const OrderEvent& order);
    [[nodiscard]] bool passes(const OrderEvent& order, const QString& statusKey, const QDateTime& now) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void filteredChanged();

private:
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] MoneySettings money() const;
    [[nodiscard]] QString groupLabel(const OrderEvent& order) const;
    [[nodiscard]] QString customerName(const OrderEvent& order) const;
    void applyFiltersAndSort();
    void rebuildRows();

    std::vector<OrderEvent> orders_;
    std::vector<double> totals_;
    std::vector<int> filtered_;
    std::vector<Group> groups_;
    std::vector<std::vector<int>> groupMembers_;
    std::vector<Row> rows_;
    QString statusKey_ = QStringLiteral("open");
    QString search_;
    QString sortKey_ = QStringLiteral("date");
    bool ascending_ = true;
    QString groupingKey_ = QStringLiteral("date");
    QSet<QString> collapsed_;
    int displayed_ = 0;
    bool arabic_ = false;
    std::optional<QDateTime> fixedNow_;
    std::optional<MoneySettings> fixedMoney_;
};

}  // namespace orvo
