// One transfer order, read-only: number and status, the two warehouses, the
// dates, the reason and every line's requested, shipped and received figures.
// Loads once when made (short local reads). UI thread; owned by its opener.
#pragma once

#include "app/data/tables/stock_tables.h"

#include <QDialog>

namespace orvo {

class AppDatabase;

class TransferOrderDetailsDialog : public QDialog {
    Q_OBJECT
public:
    TransferOrderDetailsDialog(AppDatabase& db, const QString& transferOrderId, QWidget* parent = nullptr);

    // "2025-03-05 09:07", in local time.
    [[nodiscard]] static QString formatDate(const sql::DateTime& value);

private:
    void buildError(const QString& message);
    void buildContent(const db::TransferOrder& order, const QString& source, const QString& destination,
                      const std::vector<std::pair<db::TransferOrderLine, QString>>& lines);
};

}  // namespace orvo
