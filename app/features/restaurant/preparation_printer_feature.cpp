#include "app/features/restaurant/preparation_printer_feature.h"

#include "app/core/switch_ids.h"

namespace orvo {

PreparationPrinterFeature::PreparationPrinterFeature(File file)
    : StoredFeature(std::move(file), {
        .featureId = switches::preparationPrinter.name(),
        .displayName = QStringLiteral("Preparation Printer"),
        .className = QStringLiteral("PreparationPrinterFeature"),
        .defaultValue = false,
        .logRefreshed = false,
        .enableError = QStringLiteral("Error enabling preparation_printer feature"),
        .disableError = QStringLiteral("Error disabling preparation_printer feature"),
        .markError = QStringLiteral("Error marking preparation_printer schema status")
    })
{
}

}  // namespace orvo
