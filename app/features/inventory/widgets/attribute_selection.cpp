/*
 * Keeps the picked option ids per group and answers whether they may be confirmed. The constructor
 * seeds the defaults, toggle() changes them, and the remaining methods derive their answers from
 * the groups and the current ids without storing anything.
 */
#include "app/features/inventory/widgets/attribute_selection.h"

#include <algorithm>

namespace orvo {

namespace {

bool isSingle(const ProductAttributeGroupWithOptions& group)
{
    return group.selectionType == QLatin1String("single");
}

}  // namespace

AttributeSelection::AttributeSelection(std::vector<ProductAttributeGroupWithOptions> groups)
    : groups_(std::move(groups))
{
    for (const auto& g : groups_) {
        QStringList defaults;
        for (const auto& o : g.options)
            if (o.defaultSelected) defaults << o.id;
        // Only single-choice groups are trimmed. Three defaults in a group with a maximum of 2 all
        // stay chosen, and isValid() refuses them until one is taken off.
        if (isSingle(g) && defaults.size() > 1) defaults = defaults.mid(0, 1);
        selections_.insert(g.id, defaults);
    }
}

void AttributeSelection::toggle(const QString& groupId, const QString& optionId)
{
    const auto group = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.id == groupId; });
    if (group == groups_.end()) return;
    QStringList& choice = selections_[groupId];
    if (isSingle(*group)) {
        // value(0) is an empty string when nothing is chosen, so an empty list needs no check of
        // its own.
        choice = choice.value(0) == optionId ? QStringList() : QStringList{optionId};
        return;
    }
    if (choice.contains(optionId)) {
        // Removal is not subject to the maximum, so a full group can always be reduced.
        choice.removeAll(optionId);
    } else if (isOptionEnabled(*group, optionId)) {
        choice << optionId;
    }
}

bool AttributeSelection::isOptionEnabled(const ProductAttributeGroupWithOptions& group, const QString& optionId) const
{
    // A maximum of 0 or below means no limit.
    if (isSingle(group) || group.maxSelections <= 0) return true;
    const QStringList choice = selections_.value(group.id);
    return choice.contains(optionId) || choice.size() < group.maxSelections;
}

// Lowers a minimum the group could never meet. With 3 options, a minimum of 5 and a maximum of 2,
// reachable goes from 3 to 2 and the result is 2. A minimum of 0 gives 1.
int AttributeSelection::reachableMinimum(const ProductAttributeGroupWithOptions& group)
{
    int reachable = int(group.options.size());
    if (group.maxSelections > 0) reachable = std::min(reachable, group.maxSelections);
    if (isSingle(group)) reachable = std::min(reachable, 1);
    return std::max(1, std::min(group.minSelections, reachable));
}

bool AttributeSelection::isValid() const
{
    for (const auto& g : groups_) {
        const qsizetype count = selections_.value(g.id).size();
        if (count == 0) {
            if (g.required) return false;
            // An optional group left empty passes even if it has a minimum; the minimum counts
            // from the first pick.
            continue;
        }
        if (count < reachableMinimum(g)) return false;
        if (g.maxSelections > 0 && count > g.maxSelections) return false;
    }
    return true;
}

bool AttributeSelection::offersSkip() const
{
    for (const auto& g : groups_)
        if (g.required || !selections_.value(g.id).isEmpty()) return false;
    return true;
}

// Options come out in group order, and within a group in the order they were picked. An id that
// matches no option of its group is left out.
AttributeSelectionResult AttributeSelection::result() const
{
    AttributeSelectionResult r;
    r.quantity = quantity_;
    for (const auto& g : groups_) {
        for (const QString& id : selections_.value(g.id)) {
            const auto o = std::find_if(g.options.begin(), g.options.end(), [&](const auto& x) { return x.id == id; });
            if (o != g.options.end()) r.selectedOptions.push_back(*o);
        }
    }
    return r;
}

}  // namespace orvo
