// The packaging tab's two questions as real dialogs: a new package of the
// product (name, quantity, barcode) and the base product of a new one (a
// searchable list, its quantity and the figures it makes). A quantity that is
// no whole number of at least 1 is refused with an error notice and the
// dialog stays open. Each opens over the page, returns at once and deletes
// itself when closed. UI thread.
#pragma once

#include "app/features/inventory/widgets/product_details_prompts.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvo {

class PackagingDialogs {
public:
    static void createPackage(QWidget* page, const QString& defaultName, std::function<void(NewPackageForm)> created);
    static void selectBaseProduct(QWidget* page, const std::vector<Product>& offered,
                                  const std::optional<BaseProductChoice>& current,
                                  std::function<void(BaseProductChoice)> chosen);
};

}  // namespace orvo
