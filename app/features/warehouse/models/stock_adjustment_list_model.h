// The adjustments history as a list model: every record loaded, and the ones
// shown after the direction filter ("all", "increase", "decrease") and the
// search (product, warehouse or notes, ignoring case). UI thread; owned by
// the history page.
#pragma once

#include "app/features/warehouse/services/stock_adjustment_history_service.h"

#include <QAbstractListModel>

#include <vector>

namespace orvo {

class StockAdjustmentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RecordRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setRecords(std::vector<StockAdjustmentRecord> records);
    // "all", "increase" or "decrease".
    void setFilterType(const QString& type);
    // Used as typed: blanks count.
    void setSearchQuery(const QString& query);
    [[nodiscard]] const QString& filterType() const { return filterType_; }
    [[nodiscard]] const StockAdjustmentRecord& recordAt(int row) const { return all_[shown_[static_cast<size_t>(row)]]; }
    [[nodiscard]] static QString formatDate(const QDateTime& date);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    void refilter();

    std::vector<StockAdjustmentRecord> all_;
    std::vector<size_t> shown_;
    QString filterType_ = QStringLiteral("all");
    QString query_;
};

}  // namespace orvo
