/*
 * Turns a product into the texts the form shows and builds a product back from them. fillFrom
 * keeps a second copy of those texts, and buildUpdatedProduct writes a text back where it differs
 * from that copy. The snapshot is a separate baseline: captureSnapshot takes it and
 * hasUnsavedChanges compares the current state with it. Amounts are held in US dollars in the
 * product and in the main currency in the texts, so they are converted once in each direction.
 */
#include "app/features/inventory/widgets/product_details_state.h"

#include "app/features/inventory/widgets/product_text.h"
#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"
#include "app/utils/search_text.h"

#include <QSet>

#include <cmath>

namespace orvo {

namespace {

// An emptied code or category is stored as no value, not as an empty string.
std::optional<QString> nonEmpty(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Name, value, type and the required mark: a field whose type changed is a change.
bool sameFields(const std::vector<CustomField>& a, const std::vector<CustomField>& b)
{
    // Fields are compared by position, so the same fields in another order count as a change.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].value != b[i].value || a[i].type != b[i].type ||
            a[i].isRequired != b[i].isRequired)
            return false;
    }
    return true;
}

}  // namespace

QString ProductDetailsState::moneyText(double usd)
{
    return QString::number(CurrencyService::convertFromUSD(usd), 'f', 2);
}

// The texts must all be set before the two baselines are copied from them; a text set later would
// look like the user's edit.
void ProductDetailsState::fillFrom(const Product& product)
{
    currentProduct_ = product;
    texts_.name = product.name;
    texts_.sku = product.barcode.value_or(QString());
    texts_.qr = product.qrCode.value_or(QString());
    texts_.price = moneyText(product.price);
    texts_.cost = moneyText(product.cost);
    texts_.category = product.categoryName.value_or(QString());
    texts_.subcategory = product.subcategoryName.value_or(QString());
    texts_.stock = QString::number(product.displayStockQuantity);
    texts_.status = product.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive");
    filledStock_ = texts_.stock;
    filled_ = texts_;
    statusActive_ = product.isActive;
    isRecurring_ = product.isRecurring;
    productType_ = product.type;
    selectedImage_.reset();
}

void ProductDetailsState::resetForNewProduct()
{
    Product blank;
    blank.type = productType_;
    blank.isActive = statusActive_;
    currentProduct_ = blank;
    currentIndex_.reset();
    isEditing_ = true;
    isRecurring_ = false;
    // The status text is carried over the wipe so that it still agrees with statusActive_, which
    // is kept.
    const QString status = texts_.status;
    texts_ = ProductFormTexts{};
    texts_.status = status;
    // With an empty baseline a typed opening stock counts as edited: "5" differs from "", so
    // buildUpdatedProduct stores 5.
    filledStock_.clear();
    filled_ = texts_;
    customFields_.clear();
    isLoadingCustomFields_ = false;
    // The vendors of the product shown before are no choice made for the new one.
    vendorIds_.clear();
    vendorIdTypes_.clear();
    isLoadingVendors_ = false;
    selectedImage_.reset();
    packages_.clear();
    packageRelation_.reset();
    isLoadingPackages_ = false;
    pendingBaseProductId_.reset();
    pendingPackageQuantity_.reset();
}

// Replaces any earlier snapshot. hasNewImage starts false in the new one and is changed through
// snapshot().
void ProductDetailsState::captureSnapshot()
{
    ProductSnapshot s;
    s.texts = texts_;
    s.statusActive = statusActive_;
    s.vendorIds = vendorIds_;
    s.vendorIdTypes = vendorIdTypes_;
    s.customFields = customFields_;
    s.isRecurring = isRecurring_;
    s.productType = productType_;
    initialSnapshot_ = std::move(s);
}

bool ProductDetailsState::hasUnsavedChanges() const
{
    // Without a snapshot there is nothing to compare with, so nothing counts as unsaved.
    if (!initialSnapshot_) return false;
    const ProductSnapshot& s = *initialSnapshot_;
    // The status text follows the status flag; the flag is what is compared.
    ProductFormTexts now = texts_;
    now.status = s.texts.status;
    if (!(now == s.texts)) return true;
    if (s.statusActive != statusActive_ || s.isRecurring != isRecurring_ || s.productType != productType_) return true;
    // The ids are compared without regard to order: A, B against B, A is no change here. The types
    // below are compared in order.
    if (s.vendorIds.size() != vendorIds_.size()) return true;
    const QSet<QString> before(s.vendorIds.begin(), s.vendorIds.end());
    for (const QString& id : vendorIds_)
        if (!before.contains(id)) return true;
    if (s.vendorIdTypes != vendorIdTypes_) return true;
    if (!sameFields(s.customFields, customFields_)) return true;
    return s.hasNewImage;
}

bool ProductDetailsState::stockEdited() const
{
    // Texts are compared, not numbers: "05" in place of "5" counts as edited. A product with a
    // package relation never does.
    return !packageRelation_ && texts_.stock != filledStock_;
}

std::optional<QString> ProductDetailsState::amountError() const
{
    // One amount to check: the typed text, the text it was filled with, and each message in
    // English and then Arabic.
    struct Field {
        const QString* typed;
        const QString* filled;
        const char* notNumber[2];
        const char* negative[2];
        const char* tooLarge[2];
    };
    const Field fields[] = {
        {&texts_.price, &filled_.price, {"Price must be a number.", "يجب أن يكون السعر رقماً."},
         {"Price cannot be negative.", "لا يمكن أن يكون السعر سالباً."},
         {"Price is too large.", "السعر كبير جداً."}},
        {&texts_.cost, &filled_.cost, {"Cost must be a number.", "يجب أن تكون التكلفة رقماً."},
         {"Cost cannot be negative.", "لا يمكن أن تكون التكلفة سالبة."},
         {"Cost is too large.", "التكلفة كبيرة جداً."}},
    };
    for (const Field& f : fields) {
        const QString text = f.typed->trimmed();
        // An untouched amount is not checked, so a product that came with an unusual price can
        // still be saved after another field is edited.
        if (*f.typed == *f.filled || text.isEmpty()) continue;
        bool ok = false;
        const double value = latinNumberText(text).toDouble(&ok);
        if (!ok || !std::isfinite(value)) return productText(f.notNumber[0], f.notNumber[1]);
        if (value < 0) return productText(f.negative[0], f.negative[1]);
        // Both the typed amount and its dollar value have a limit, because the conversion can make
        // the number larger or smaller.
        if (value > kLargestExactAmount || CurrencyService::convertToUSD(value) > kLargestStoredAmount)
            return productText(f.tooLarge[0], f.tooLarge[1]);
    }
    return std::nullopt;
}

// Starts from a copy of currentProduct_, so whatever the form does not edit is carried over. An
// amount that cannot be read leaves the stored one in place; amountError gives the reason to show.
Product ProductDetailsState::buildUpdatedProduct(const std::optional<QByteArray>& imageBytes) const
{
    // A field the user left as it was filled keeps the product's own value:
    // the form shows amounts rounded to two places and must not store that.
    Product p = currentProduct_;
    if (imageBytes) p.image = *imageBytes;
    // A scanner sends Western digits; a code typed on an Arabic keyboard is the same code.
    if (texts_.sku != filled_.sku) p.barcode = nonEmpty(latinNumberText(texts_.sku.trimmed()));
    if (texts_.qr != filled_.qr) p.qrCode = nonEmpty(texts_.qr.trimmed());
    if (texts_.name != filled_.name) p.name = texts_.name.trimmed();
    // Shared by the three number reads below; each read overwrites it before it is tested.
    bool ok = false;
    if (texts_.cost != filled_.cost) {
        const double cost = latinNumberText(texts_.cost.trimmed()).toDouble(&ok);
        if (ok) p.cost = CurrencyService::convertToUSD(cost);
    }
    if (texts_.price != filled_.price) {
        const double price = latinNumberText(texts_.price.trimmed()).toDouble(&ok);
        if (ok) p.price = CurrencyService::convertToUSD(price);
    }
    if (texts_.category != filled_.category) p.categoryName = nonEmpty(texts_.category);
    if (texts_.subcategory != filled_.subcategory) p.subcategoryName = nonEmpty(texts_.subcategory);
    // Read as the save's check read it: Arabic-Indic digits are the same number.
    const qint64 stock = latinNumberText(texts_.stock.trimmed()).toLongLong(&ok);
    // Both quantities are set together so they agree. Text that is not a whole number, such as
    // "12.5", leaves them as they were.
    if (!packageRelation_ && ok && texts_.stock != filledStock_) {
        p.stockQuantity = stock;
        p.displayStockQuantity = stock;
    }
    p.isActive = statusActive_;
    p.isRecurring = isRecurring_;
    p.type = productType_;
    // A list that could not be read stays as the product came: unchanged, so
    // the save keeps what is stored.
    if (!customFieldsUnread_) p.customFields = customFields_;
    // The ids and their types are parallel lists and must be replaced together.
    if (!vendorsUnread_) {
        p.vendorIds = vendorIds_;
        p.vendorIdTypes = vendorIdTypes_;
    }
    p.deletedAt.reset();
    return p;
}

}  // namespace orvo
