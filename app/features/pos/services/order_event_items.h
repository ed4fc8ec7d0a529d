// The items text of a scheduled order (order_events.items): a JSON array with
// one object per cart line. Every reader of the stored row reads
// "productName", "quantity", "unitPrice" (USD), "lineTotal",
// "discountPercent", "productBarcode" and "notes". We also write
// "productId" (the catalogue product, so completion moves its stock),
// "overridePriceUsd" (a hand-set price, in USD so a later rate cannot change
// it) and "cartLine" (the line in the till's draft form, with its options
// and package), so completion stores the line the cashier put in the cart.
// Rows written before these keys existed are still read. Any thread.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/models/money_settings.h"
#include "app/models/order_type.h"
#include "app/models/product.h"

#include <QString>

#include <vector>

namespace orvo {

class OrderEventItems {
public:
    // The stored text of `lines` of an order of `type`: "unitPrice" is the
    // price the document line would carry (a purchase at cost), in USD.
    [[nodiscard]] static QString write(const CartLines& lines, OrderType type, const MoneySettings& money);

    // The lines as every screen shows them: free-standing products (the
    // catalogue id when stored, the item's name, its unit price in USD as
    // price, its barcode) with quantity, discount and note, no hand-set
    // price. Throws on anything malformed; the caller decides what an
    // unreadable text becomes.
    [[nodiscard]] static CartLines read(const QString& text);

    // The lines a completion stores: the till's own line when stored (its
    // options and package, at the stored unit price), else each item's
    // catalogue product (by stored id, else by barcode) at the stored unit
    // price, or a free-standing line at that price when no product matches;
    // a hand-set price is kept (converted from USD into today's main
    // currency). `type` is the order's: its stored unit prices hold the
    // options' surcharges except on a purchase. Throws on a malformed text.
    [[nodiscard]] static CartLines linesForCompletion(const QString& text, const std::vector<Product>& catalogue,
                                                      const MoneySettings& money, OrderType type);

    [[nodiscard]] static double toUsd(const MoneySettings& money, double amount);
    [[nodiscard]] static double fromUsd(const MoneySettings& money, double usd);
};

}  // namespace orvo
