#include "app/features/pos/services/edited_lines_merge.h"

#include "app/features/pos/services/invoice_editing.h"

#include <algorithm>
#include <map>
#include <memory>

namespace orvo {

namespace {

QString itemText(const QString& name, qint64 quantity)
{
    return name + QStringLiteral(" × ") + QString::number(quantity);
}

}  // namespace

EditedLinesMerge EditedLinesMerge::over(const CartSession& tab, const Invoice& stored,
                                        const std::vector<Product>& catalogue, const MoneySettings& money)
{
    EditedLinesMerge merge;
    merge.cart = tab.cart;
    std::map<QString, qint64> now, loaded;
    std::map<QString, QString> names;
    for (const InvoiceLine& line : stored.lines) {
        const QString& key = line.product.id;
        now[key] += line.quantity;
        names[key] = line.product.name;
    }
    for (const auto& [productId, original] : tab.originalItems) {
        loaded[productId] += original.quantity;
        names.emplace(productId, original.productName);
    }
    std::map<QString, qint64> delta;
    for (const auto& [key, quantity] : now) delta[key] += quantity;
    for (const auto& [key, quantity] : loaded) delta[key] -= quantity;

    for (const auto& [key, change] : delta) {
        // A line without a product id is not weighed: the tab's copy keeps all
        // such lines under one entry, so what changed is not known.
        if (key.isEmpty()) continue;
        if (change > 0) {
            // Taken from the stored lines of the product, last first, as they
            // are stored (price, options, note).
            qint64 left = change;
            for (auto it = stored.lines.rbegin(); it != stored.lines.rend() && left > 0; ++it) {
                if (it->product.id != key) continue;
                CartLine line = InvoiceEditing::cartLineOf(*it, stored, catalogue, money);
                line->quantity = int(std::min<qint64>(left, it->quantity));
                left -= line->quantity;
                merge.cart.push_back(std::move(line));
            }
            merge.addedElsewhere << itemText(names[key], change);
        } else if (change < 0) {
            qint64 left = -change;
            for (auto it = merge.cart.rbegin(); it != merge.cart.rend() && left > 0; ++it) {
                if ((*it)->product.id != key || (*it)->quantity <= 0) continue;
                const qint64 taken = std::min<qint64>(left, (*it)->quantity);
                auto copy = std::make_shared<CartItem>(**it);
                copy->quantity -= int(taken);
                *it = std::move(copy);
                left -= taken;
            }
            std::erase_if(merge.cart, [](const CartLine& line) { return line->quantity <= 0; });
            // What the tab had taken off too is no change of the other's.
            if (left < -change) merge.removedElsewhere << itemText(names[key], -change - left);
        }
    }
    return merge;
}

}  // namespace orvo
