// The filter button's popup: product type, warehouse (with warehouses on),
// the price sheet and archived or active products, each choice answered by
// its option key ("type_all", "type_product", "type_service",
// "type_consumable", "warehouse_all", "warehouse_select", "price_filter",
// "show_archived"). Built anew at each opening, so it never shows stale
// choices; closes on a choice or a click outside. UI thread; deletes itself.
#pragma once

#include "app/models/product.h"

#include <QFrame>

#include <functional>
#include <optional>

namespace orvo {

struct InventoryFilterPopupInputs {
    std::optional<ProductType> selectedType;
    std::optional<QString> selectedWarehouseId;
    bool showWarehouseFilter = false;
    bool showArchived = false;
    int archivedCount = 0;
    bool hasPriceFilter = false;
    std::function<void(const QString& key)> onSelected;
};

class InventoryFilterPopup : public QFrame {
    Q_OBJECT
public:
    InventoryFilterPopup(InventoryFilterPopupInputs inputs, QWidget* parent);
    // Under `button`, its right edge on the button's right edge, 4 below it.
    void showUnder(QWidget* button);

private:
    void addTitle(const QString& text);
    void addDivider();
    void addOption(const QString& key, const QString& label, char16_t icon, bool selected, const QColor& colour,
                   bool showCheck = true, const QString& trailing = {});

    InventoryFilterPopupInputs inputs_;
};

}  // namespace orvo
