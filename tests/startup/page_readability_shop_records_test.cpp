// The shop's records and forms: a product, an expense, a document, the warehouses, each read on a file of rows and an empty one.
#include "tests/startup/page_readability.h"

namespace orvo {
namespace {

class ShopRecordPagesRead : public test::PageReadability {};

TEST_F(ShopRecordPagesRead, InBothLanguagesAtBothSizes)
{
    // What the keyboard check (pressing Tab, reading the ring on screen) found
    // on these pages that is their own forms' work, not the shared widgets'.
    const char* const order = "the page's Tab order runs against its reading order";
    leftForTheirPages_ = {
        {QStringLiteral("order: Tab goes from orvo::WarehouseStockListView 'stockList' back to QFrame 'warehouseChipAll'"),
         "the Stock page's chips are made after its list and reached after it"},
        {QStringLiteral("no ring: QComboBox 'product_category'"), "the product form covers the lower edge of its category lists"},
        {QStringLiteral("no ring: QComboBox 'product_subcategory'"), "the product form covers the lower edge of its category lists"},
        {QStringLiteral("dialog of 'Return / Refund': order:"), order},
        {QString::fromUtf8("dialog of 'إرجاع / استرداد': order:"), order},
    };
    expectEachReads(test::pagesOf(test::kShopRecords));
}

}  // namespace
}  // namespace orvo
