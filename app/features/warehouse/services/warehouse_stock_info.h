// One warehouse's stock of one product, as the breakdown views show it.
#pragma once

#include <QString>

namespace orvo {

struct WarehouseStockInfo {
    QString warehouseId;
    QString warehouseName;
    qint64 stockQuantity = 0;
    qint64 displayStockQuantity = 0;

    bool operator==(const WarehouseStockInfo&) const = default;
};

}  // namespace orvo
