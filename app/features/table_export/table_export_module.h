// Export and import of the business's tables: no switch and no pages of its
// own; it hands its transfer to the Sync & Data page through the port it is
// given.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/sync_screens/services/table_transfer.h"
#include "app/features/table_export/widgets/table_export_transfer.h"
#include "app/utils/required.h"

#include <memory>
#include <utility>

namespace orvo {

class TableExportModule final : public FeatureModule {
public:
    struct Needs {
        Required<void(std::shared_ptr<TableTransfer>)> offerTransfer;
        // Where each imported file is told, so the open lists read again.
        ImportBroadcaster& imports;
    };

    explicit TableExportModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("table_export"); }
    void registerPages() const override
    {
        needs_.offerTransfer(std::make_shared<TableExportTransfer>(needs_.imports));
    }

private:
    Needs needs_;
};

}  // namespace orvo
