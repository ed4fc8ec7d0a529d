/*
 * Prices one cart line, names it for display, and turns it into a custom line, a document line or
 * a draft object and back. Amounts start in basePrice and optionSurcharge, where USD figures pass
 * through fromUsd; unitPrice and lineTotal build on their sum, and so does toInvoiceLine except
 * for a purchase order. None of these calculations changes the line or keeps a result, so a figure
 * follows from the fields and the MoneySettings passed in. fromJson reads the keys that toJson
 * writes, so a key renamed in one has to be renamed in the other.
 */
#include "app/features/pos/models/cart_item.h"

#include "app/features/pos/models/json_fields.h"
#include "app/features/pos/models/product_json.h"
#include "app/models/document_figures.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvo {

namespace {

bool isUsd(const MoneySettings& money) { return money.mainCurrency == QLatin1String("USD"); }

// The rate counts main currency units per USD: 2 USD at a rate of 1500 gives 3000. With USD as the
// main currency the rate is not read, whatever it holds.
double fromUsd(const MoneySettings& money, double usd) { return isUsd(money) ? usd : usd * money.exchangeRate; }

}  // namespace

CartItem::CartItem(Product p, int q, std::vector<SelectedAttributeOption> options)
    : product(std::move(p)), quantity(q), selectedAttributes(std::move(options))
{
}

CartLine CartItem::make(Product product, int quantity, std::vector<SelectedAttributeOption> options)
{
    return std::make_shared<CartItem>(std::move(product), quantity, std::move(options));
}

double CartItem::basePrice(const MoneySettings& money) const
{
    // A hand-set price is already in the main currency, so converting it would multiply it by the
    // rate once too often. The test is for presence, not value: a hand-set 0 is a price of 0.
    return overridePrice ? *overridePrice : fromUsd(money, product.price);
}

double CartItem::optionSurcharge(const MoneySettings& money) const
{
    double sum = 0.0;
    for (const SelectedAttributeOption& option : selectedAttributes) sum += fromUsd(money, option.priceAdjustment);
    return sum;
}

double CartItem::unitPrice(const MoneySettings& money) const
{
    const double price = basePrice(money) + optionSurcharge(money);
    // Base 10, options 2 and a discount of 25 give 12 x 0.75 = 9. The discount covers the options
    // too.
    return discountPercent ? price * (1.0 - *discountPercent / 100.0) : price;
}

double CartItem::lineTotal(const MoneySettings& money) const
{
    // Hands over the price before discount with the percentage beside it. Passing unitPrice here
    // would take the discount off twice.
    return DocumentFigures::lineNet(money, basePrice(money) + optionSurcharge(money), static_cast<double>(quantity),
                                    discountPercent.value_or(0.0));
}

QString CartItem::displayName() const
{
    // A pack size of 0 has to leave here, since the division and the remainder below are undefined
    // for it.
    if (!packageProductId || !quantityPerPack || *quantityPerPack == 0) return product.name;
    const int n = *quantityPerPack;
    const int packs = quantity / n;  // toward zero
    int units = quantity % n;
    if (units < 0) units += n < 0 ? -n : n;
    const QString packWord = packs == 1 ? QStringLiteral("pack") : QStringLiteral("packs");
    const QString unitWord = units == 1 ? QStringLiteral("unit") : QStringLiteral("units");
    // One substitution each: a name holding "%1" stands as written.
    const QString packText = QString::number(packs);
    const QString unitText = QString::number(units);
    // With 12 to a pack, 5 reads "(5 units)", 24 reads "(2 packs)", and 26 takes the last form,
    // "(2 packs + 2 units)".
    if (packs == 0 && units >= 1) return QStringLiteral("%1 (%2 %3)").arg(product.name, unitText, unitWord);
    if (packs >= 1 && units == 0) return QStringLiteral("%1 (%2 %3)").arg(product.name, packText, packWord);
    return QStringLiteral("%1 (%2 %3 + %4 %5)").arg(product.name, packText, packWord, unitText, unitWord);
}

CartLine CartItem::asCustomLine(const MoneySettings& money) const
{
    // The copied options still add their surcharge, so the held price must leave them out: base 10
    // with options of 2 gives an override of 10 and a unit price of 12, as before. This line is
    // not changed; the caller has to put the copy in its place.
    auto line = std::make_shared<CartItem>(*this);
    // The price the cashier saw, held by hand: the product's own price goes with it.
    line->overridePrice = basePrice(money);
    // Asked of this line, not of the copy, so the package fields cleared below cannot shorten the
    // name.
    line->product.name = displayName();
    // The empty id is what makes isCustom true for the copy.
    line->product.id.clear();
    line->product.remoteId.reset();
    line->product.barcode.reset();
    line->product.qrCode.reset();
    line->product.isRecurring = false;
    line->packCount = 0;
    line->packageProductId.reset();
    line->packageProductName.reset();
    line->quantityPerPack.reset();
    line->productUnavailable = false;
    return line;
}

InvoiceLine CartItem::toInvoiceLine(OrderType type, const MoneySettings& money) const
{
    InvoiceLine line;
    line.product = InvoiceProduct::fromProduct(product);
    line.quantity = quantity;
    line.receivedQuantity = 0;
    line.price = type == OrderType::purchaseOrder ? (overridePrice ? *overridePrice : fromUsd(money, product.cost))
                                                  : basePrice(money) + optionSurcharge(money);
    line.discountPercent = discountPercent.value_or(0.0);
    // Works from the price and discount just stored, so both have to be set before this call.
    line.taxes = DocumentFigures::line(money, line.price, static_cast<double>(quantity), line.discountPercent).tax;
    // The settings are copied onto the line so that its amounts keep their own rate and tax after
    // the session's settings change.
    line.historicalTaxPercentage = money.taxPercentage;
    line.historicalTaxIncluded = money.taxIncluded;
    line.historicalMainCurrency = money.mainCurrency;
    line.historicalExchangeRate = money.exchangeRate;
    line.packCount = packCount;
    line.packageProductId = packageProductId;
    line.packageProductName = packageProductName;
    if (quantityPerPack) line.quantityPerPack = *quantityPerPack;
    line.notes = notes;
    // A line without options leaves attributeOptions at its default instead of storing "[]". The
    // adjustments go in unconverted, in USD, while line.price is in the main currency.
    if (!selectedAttributes.empty()) {
        QJsonArray options;
        for (const SelectedAttributeOption& o : selectedAttributes) {
            QJsonObject stored;
            stored.insert(QStringLiteral("id"), o.optionId);
            stored.insert(QStringLiteral("name"), o.name);
            stored.insert(QStringLiteral("priceAdjustment"), o.priceAdjustment);
            options.append(stored);
        }
        line.attributeOptions = QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact));
    }
    return line;
}

QJsonObject CartItem::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("productId"), product.id);
    // The whole product goes in beside its id, as the copy fromJson falls back on when the lookup
    // finds nothing.
    o.insert(QStringLiteral("product"), ProductJson::toJson(product));
    o.insert(QStringLiteral("quantity"), quantity);
    o.insert(QStringLiteral("overridePrice"), JsonFields::orNull(overridePrice));
    o.insert(QStringLiteral("discountPercent"), JsonFields::orNull(discountPercent));
    o.insert(QStringLiteral("packCount"), packCount);
    o.insert(QStringLiteral("packageProductId"), JsonFields::orNull(packageProductId));
    o.insert(QStringLiteral("packageProductName"), JsonFields::orNull(packageProductName));
    o.insert(QStringLiteral("quantityPerPack"),
             quantityPerPack ? QJsonValue(*quantityPerPack) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("notes"), JsonFields::orNull(notes));
    QJsonArray options;
    for (const SelectedAttributeOption& option : selectedAttributes) options.append(option.toJson());
    o.insert(QStringLiteral("selectedAttributes"), options);
    return o;
}

CartLine CartItem::fromJson(const QJsonObject& o, const ProductLookup& lookup)
{
    const QString productId = JsonFields::requiredId(o, QStringLiteral("productId"), "a cart line");

    // The catalogue is asked first, so a restored line takes the current product over the one
    // saved with it. An empty lookup function is allowed and counts as finding nothing.
    std::optional<Product> product = lookup ? lookup(productId) : std::nullopt;
    const QJsonValue embedded = o.value(QStringLiteral("product"));
    // The catch covers the embedded product alone. A wrong type in the line's own members further
    // down still throws to the caller.
    if (!product && embedded.isObject()) {
        try {
            product = ProductJson::fromJson(embedded.toObject());
        } catch (const JsonTypeError&) {
            return nullptr;  // an unusable copy is as good as none
        }
    }
    if (!product) return nullptr;

    auto line = std::make_shared<CartItem>(std::move(*product));
    // A missing quantity becomes 1 and a missing packCount 0, the same values a new line starts
    // with.
    line->quantity = static_cast<int>(JsonFields::optionalInteger(o, QStringLiteral("quantity")).value_or(1));
    line->overridePrice = JsonFields::optionalNumber(o, QStringLiteral("overridePrice"));
    line->discountPercent = JsonFields::optionalNumber(o, QStringLiteral("discountPercent"));
    line->packCount = static_cast<int>(JsonFields::optionalInteger(o, QStringLiteral("packCount")).value_or(0));
    line->packageProductId = JsonFields::optionalId(o, QStringLiteral("packageProductId"));
    line->packageProductName = JsonFields::optionalString(o, QStringLiteral("packageProductName"));
    if (const auto perPack = JsonFields::optionalInteger(o, QStringLiteral("quantityPerPack")))
        line->quantityPerPack = static_cast<int>(*perPack);
    line->notes = JsonFields::optionalString(o, QStringLiteral("notes"));
    (void)JsonFields::forEachObject(o, QStringLiteral("selectedAttributes"), "an attribute option",
                                    [&line](const QJsonObject& option) {
        line->selectedAttributes.push_back(SelectedAttributeOption::fromJson(option));
    });
    return line;
}

}  // namespace orvo
