/*
 * Converts between cart lines and the items text of a scheduled order, with unit prices, line
 * totals and hand-set prices in USD in the text. write() turns each line into an item object and
 * leaves the final text to OrderEventJson. read() and linesForCompletion() share
 * parseItemsArray(), itemObject() and storedLine(), so one malformed item fails the whole text by
 * exception instead of dropping a line. Completion then goes further than read(): it looks for the
 * till's line or a catalogue product and settles the price in main currency.
 */
#include "app/features/pos/services/order_event_items.h"

#include "app/features/pos/services/order_event_json.h"
#include "app/features/pos/models/json_fields.h"
#include "app/features/pos/services/cart_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace orvo {

namespace {

const QString kProductName = QStringLiteral("productName");
const QString kQuantity = QStringLiteral("quantity");
const QString kUnitPrice = QStringLiteral("unitPrice");
const QString kDiscount = QStringLiteral("discountPercent");
const QString kBarcode = QStringLiteral("productBarcode");
const QString kNotes = QStringLiteral("notes");
const QString kProductId = QStringLiteral("productId");
const QString kOverrideUsd = QStringLiteral("overridePriceUsd");
const QString kCartLine = QStringLiteral("cartLine");

QJsonArray parseItemsArray(const QString& text)
{
    // Empty text is a parse error as well, so an order without lines has to be stored as "[]".
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) throw JsonTypeError(QStringLiteral("items: ") + error.errorString());
    if (!doc.isArray()) throw JsonTypeError(QStringLiteral("items must be a list"));
    return doc.array();
}

QJsonObject itemObject(const QJsonValue& value)
{
    if (!value.isObject()) throw JsonTypeError(QStringLiteral("an item must be an object"));
    return value.toObject();
}

double requiredNumber(const QJsonObject& item, const QString& key)
{
    // A missing key reads as undefined, which is not a number: missing, null and quoted values all
    // throw here.
    const QJsonValue v = item.value(key);
    if (!v.isDouble()) throw JsonTypeError(QStringLiteral("\"%1\" of an item must be a number").arg(key));
    return v.toDouble();
}

// The spec'd part of an item as a cart line on a free-standing product.
CartLine storedLine(const QJsonObject& item)
{
    Product product;
    product.id = JsonFields::optionalId(item, kProductId).value_or(QString());
    product.name = JsonFields::requiredString(item, kProductName);
    product.price = requiredNumber(item, kUnitPrice);
    const auto barcode = JsonFields::optionalString(item, kBarcode);
    // write() stores "" for a product without a barcode. Read back it must count as none, or
    // catalogueMatch() would search the catalogue for an empty barcode.
    if (barcode && !barcode->isEmpty()) product.barcode = barcode;
    // A fractional quantity is cut toward zero, so 2.9 becomes 2.
    auto line = CartItem::make(std::move(product), static_cast<int>(std::trunc(requiredNumber(item, kQuantity))));
    line->discountPercent = JsonFields::optionalNumber(item, kDiscount);
    line->notes = JsonFields::optionalString(item, kNotes);
    return line;
}

std::optional<Product> catalogueMatch(const CartItem& stored, const std::vector<Product>& catalogue,
                                      const QHash<QString, const Product*>& byId)
{
    // The stored id decides first. An id the catalogue no longer holds falls through to the
    // barcode, where the first match in catalogue order wins.
    if (!stored.product.id.isEmpty()) {
        if (const Product* p = byId.value(stored.product.id)) return *p;
    }
    if (!stored.product.barcode) return std::nullopt;
    for (const Product& p : catalogue) {
        if (CartService::isSameProduct(p, stored.product)) return p;
    }
    return std::nullopt;
}

}  // namespace

double OrderEventItems::toUsd(const MoneySettings& money, double amount)
{
    return MoneySettings::storedAmountToUsd(money.mainCurrency, amount, money.exchangeRate);
}

double OrderEventItems::fromUsd(const MoneySettings& money, double usd)
{
    // The rate counts main-currency units per USD: 10 USD at a rate of 1.5 gives 15. With USD as
    // main currency the rate is not looked at.
    return money.mainCurrency == QLatin1String("USD") ? usd : usd * money.exchangeRate;
}

QString OrderEventItems::write(const CartLines& lines, OrderType type, const MoneySettings& money)
{
    QJsonArray items;
    for (const CartLine& line : lines) {
        const InvoiceLine stored = line->toInvoiceLine(type, money);
        const double unitPrice = toUsd(money, stored.price);
        QJsonObject item;
        item.insert(kProductName, line->product.name);
        item.insert(kQuantity, line->quantity);
        item.insert(kUnitPrice, unitPrice);
        // Unit price times quantity, with no discount taken off here: 3 at 4 USD store 12 whatever
        // "discountPercent" says.
        item.insert(QStringLiteral("lineTotal"), unitPrice * line->quantity);
        item.insert(kDiscount, JsonFields::orNull(line->discountPercent));
        item.insert(kBarcode, line->product.barcode.value_or(QString()));
        item.insert(kNotes, JsonFields::orNull(line->notes));
        // A default QJsonValue is null, so the key stays in the item even when the product has no
        // id.
        item.insert(kProductId, line->product.id.isEmpty() ? QJsonValue() : QJsonValue(line->product.id));
        item.insert(kOverrideUsd, line->overridePrice ? QJsonValue(toUsd(money, *line->overridePrice)) : QJsonValue());
        item.insert(kCartLine, line->toJson());
        items.append(item);
    }
    return OrderEventJson::text(items);
}

CartLines OrderEventItems::read(const QString& text)
{
    CartLines lines;
    for (const QJsonValue& value : parseItemsArray(text)) lines.push_back(storedLine(itemObject(value)));
    return lines;
}

CartLines OrderEventItems::linesForCompletion(const QString& text, const std::vector<Product>& catalogue,
                                              const MoneySettings& money, OrderType type)
{
    // The map points into the caller's catalogue, so it is good only while that vector stays
    // unchanged, here for the length of this call. If an id occurs twice, the later product wins.
    QHash<QString, const Product*> byId;
    for (const Product& p : catalogue) byId.insert(p.id, &p);
    const ProductLookup lookup = [&byId](const QString& id) -> std::optional<Product> {
        if (const Product* p = byId.value(id)) return *p;
        return std::nullopt;
    };

    CartLines lines;
    for (const QJsonValue& value : parseItemsArray(text)) {
        const QJsonObject item = itemObject(value);
        // Built even when the till's own line is present: it checks the required fields and
        // supplies the stored unit price for each branch below.
        const CartLine stored = storedLine(item);
        const std::optional<double> overrideUsd = JsonFields::optionalNumber(item, kOverrideUsd);
        CartLine line;
        // Without a "cartLine" object, or when fromJson() gives no line, the pointer stays null
        // and the item takes the catalogue route.
        if (item.value(kCartLine).isObject()) line = CartItem::fromJson(item.value(kCartLine).toObject(), lookup);
        if (line) {
            // The catalogue's product carries today's price: the customer was
            // given the one stored with the order.
            // The stored unit price holds the options' surcharges (not on a
            // purchase): the line adds its options again itself.
            if (!line->overridePrice) {
                // The surcharge is in main currency, so the stored price is converted before it is
                // taken off. 12 USD at a rate of 1.5 are 18; with options worth 3 the line gets
                // 15, and adding its options brings it back to 18.
                const double surcharge = type == OrderType::purchaseOrder ? 0.0 : line->optionSurcharge(money);
                line->overridePrice = fromUsd(money, stored->product.price) - surcharge;
            }
        } else {
            if (auto product = catalogueMatch(*stored, catalogue, byId)) {
                // The catalogue product carries the stock; the price is the one
                // the customer was given (and the receipt shows).
                line = std::make_shared<CartItem>(*stored);
                // Only the copy's product is replaced; quantity, discount and note stay. The
                // stored line is untouched, so the next statement can still read the agreed price
                // from it.
                line->product = std::move(*product);
                line->overridePrice = fromUsd(money, stored->product.price);
            } else {
                // No catalogue product: priced as stored, and it holds no stock.
                line = stored;
                // Both pointers share one object here. Clearing the id leaves its price intact for
                // the next statement.
                line->product.id.clear();
                line->overridePrice = fromUsd(money, stored->product.price);
            }
        }
        // Comes last so that a hand-set price beats whatever the branches above chose, including
        // the one inside the till's line. 10 USD become 20 at today's rate of 2, whatever the rate
        // was when the order was written.
        if (overrideUsd) line->overridePrice = fromUsd(money, *overrideUsd);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace orvo
