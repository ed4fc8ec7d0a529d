// A row of chips, "All Warehouses" first, then each active warehouse, to
// filter by warehouse. It loads the list once, just after it is made; when
// made without a choice it chooses the default warehouse (else the first by
// name) once in its life and tells the owner after the next frame. Writes
// nothing. UI thread; owned by the page that shows it.
#pragma once

#include "app/data/tables/stock_tables.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace orvo {

class AppDatabase;

class WarehouseFilterChips : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const std::optional<QString>& warehouseId)>;

    WarehouseFilterChips(AppDatabase& db, std::optional<QString> selectedWarehouseId, OnChanged onWarehouseChanged,
                         QWidget* parent = nullptr);

    // The owner shows another choice: no callback, no reload.
    void setSelectedWarehouseId(const std::optional<QString>& id);
    [[nodiscard]] std::optional<QString> selectedWarehouseId() const { return selected_; }
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] const std::vector<db::Warehouse>& warehouses() const { return warehouses_; }
    // The chip of a warehouse (empty: "All Warehouses") as a tap would.
    void tap(const std::optional<QString>& id);
    // Reads the active warehouses again (one made, renamed or switched off
    // meanwhile); the choice stays, and the default is chosen by itself only once.
    void reload() { loadWarehouses(); }

signals:
    void loaded();

private:
    void loadWarehouses();
    void rebuild();
    [[nodiscard]] QWidget* buildChip(const QColor& accent, char16_t icon, bool chosen, const QString& label,
                                     const std::optional<QString>& id, bool isDefault);

    AppDatabase& db_;
    OnChanged onChanged_;
    std::optional<QString> selected_;
    std::vector<db::Warehouse> warehouses_;
    bool loading_ = true;
    bool hasAutoSelected_ = false;
    QHBoxLayout* row_ = nullptr;
};

}  // namespace orvo
