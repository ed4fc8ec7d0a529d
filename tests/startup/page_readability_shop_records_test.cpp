// The shop's records and forms: a product, an expense, a document, the warehouses, each read on a file of rows and an empty one.
#include "tests/startup/page_readability.h"

namespace orvo {
namespace {

class ShopRecordPagesRead : public test::PageReadability {};

TEST_F(ShopRecordPagesRead, InBothLanguagesAtBothSizes)
{
    expectEachReads(test::pagesOf(test::kShopRecords));
}

}  // namespace
}  // namespace orvo
