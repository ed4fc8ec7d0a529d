// How the till asks which options of a product to add. The feature that keeps
// attribute groups installs the picker at start-up (it may not be included
// from here); until then, and for products without options, products are
// added as they are. UI thread.
#pragma once

#include "app/features/pos/models/selected_attribute_option.h"
#include "app/models/product.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvo {

struct OptionPick {
    std::vector<SelectedAttributeOption> options;  // adjustments in USD
    int quantity = 1;
};

class OptionPicker {
public:
    // Answers once: the pick, or none when the cashier cancelled.
    using Done = std::function<void(std::optional<OptionPick>)>;
    // Opens the picker for `product` over `context`; false when the product has
    // no options to pick (nothing opened, `done` never runs).
    using Open = std::function<bool(QWidget* context, const Product& product, Done done)>;

    static void install(Open open);
    [[nodiscard]] static bool open(QWidget* context, const Product& product, Done done);
};

}  // namespace orvo
