/*
 * Supplies the stored switch with its file and texts; the subject shapes the error lines, as in
 * "Error enabling preparation_printer feature" and "Error marking preparation_printer schema
 * status".
 */
#include "app/features/restaurant/preparation_printer_feature.h"

#include "app/core/switch_ids.h"
#include "app/features/restaurant/restaurant_switch_texts.h"

namespace orvo {

PreparationPrinterFeature::PreparationPrinterFeature(File file)
    : StoredFeature(std::move(file),
                    restaurantSwitchTexts(switches::preparationPrinter.name(), QStringLiteral("Preparation Printer"),
                                          QStringLiteral("PreparationPrinterFeature"), QStringLiteral("preparation_printer")))
{
}

}  // namespace orvo
