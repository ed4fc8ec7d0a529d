// What the cashier picks of a product's options, and how the till asks for
// it: the feature that keeps attribute groups answers through the till's port
// (TillPagePorts::pickOptions), bound in the composition root. A plain value.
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

// Answers once: the pick, or none when the cashier cancelled.
using OptionPickDone = std::function<void(std::optional<OptionPick>)>;
// Opens the picker for the options of `product` over `context`, titled with
// the name of the item sold (a pack's own name, its options being those of
// its product); false when the product has no options to pick (nothing
// opened, `done` never runs).
using OpenOptionPicker =
    std::function<bool(QWidget* context, const Product& product, const QString& title, OptionPickDone done)>;

}  // namespace orvo
