// A drop-down of the active warehouses for forms and dialogs. It loads the
// list once, just after it is made; in required mode it then chooses the
// default warehouse (else the first by name) when the owner gave none, and
// says so through onChanged. It writes nothing. UI thread; owned by its form.
#pragma once

#include "app/data/tables/stock_tables.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace orvo {

class AppDatabase;

class WarehouseSelector : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const std::optional<QString>& warehouseId)>;

    struct Options {
        std::optional<QString> selectedWarehouseId;
        OnChanged onChanged;
        bool isRequired = false;
        QString label;  // already translated by the owner
    };

    WarehouseSelector(AppDatabase& db, Options options, QWidget* parent = nullptr);

    // The owner shows another choice: no callback, no reload.
    void setSelectedWarehouseId(const std::optional<QString>& id);
    [[nodiscard]] std::optional<QString> selectedWarehouseId() const { return selected_; }
    // The form validator: "Please select a warehouse" in required mode without a choice.
    [[nodiscard]] QString validate() const;
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] const std::vector<db::Warehouse>& warehouses() const { return warehouses_; }
    [[nodiscard]] QComboBox* comboBox() const { return combo_; }

signals:
    void loaded();

private:
    void loadWarehouses();
    void rebuild();
    void choose(int index);

    AppDatabase& db_;
    Options options_;
    std::optional<QString> selected_;
    std::vector<db::Warehouse> warehouses_;
    bool loading_ = true;
    bool filling_ = false;
    QLabel* label_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLabel* error_ = nullptr;
};

}  // namespace orvo
