// What the cashier has picked in the option picker: per group the chosen
// option ids in the order chosen, and the quantity. One rule decides whether
// the choice can be added: an empty group passes unless it is required; a
// group with a choice keeps its minimum (at most what the group can reach)
// and its maximum. Plain value; UI thread.
#pragma once

#include "app/features/inventory/services/product_attribute_service.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace orvo {

struct AttributeSelectionResult {
    std::vector<ProductAttributeOption> selectedOptions;  // adjustments in US dollars
    int quantity = 1;
};

class AttributeSelection {
public:
    // Defaults chosen; a single-choice group keeps only its first default.
    explicit AttributeSelection(std::vector<ProductAttributeGroupWithOptions> groups);

    [[nodiscard]] const std::vector<ProductAttributeGroupWithOptions>& groups() const { return groups_; }
    [[nodiscard]] QStringList chosen(const QString& groupId) const { return selections_.value(groupId); }
    [[nodiscard]] int quantity() const { return quantity_; }

    // A single-choice group: the option becomes the choice, or clears it when
    // it was the choice. Otherwise the option is added or removed.
    void toggle(const QString& groupId, const QString& optionId);
    void increment() { ++quantity_; }
    void decrement()
    {
        if (quantity_ > 1) --quantity_;
    }

    // False for an unchosen option of a group already at its maximum.
    [[nodiscard]] bool isOptionEnabled(const ProductAttributeGroupWithOptions& group, const QString& optionId) const;
    // The smallest count a non-empty choice of the group needs.
    [[nodiscard]] static int reachableMinimum(const ProductAttributeGroupWithOptions& group);
    [[nodiscard]] bool isValid() const;
    // "Skip" while nothing is required and nothing chosen; otherwise "Add".
    [[nodiscard]] bool offersSkip() const;
    [[nodiscard]] bool canConfirm() const { return offersSkip() || isValid(); }
    [[nodiscard]] AttributeSelectionResult result() const;

private:
    std::vector<ProductAttributeGroupWithOptions> groups_;
    QHash<QString, QStringList> selections_;
    int quantity_ = 1;
};

}  // namespace orvo
