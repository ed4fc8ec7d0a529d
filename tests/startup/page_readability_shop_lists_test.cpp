// The shop's lists: the till, sales, purchases, inventory, expenses, services, reports, tables, each read on a file of rows and an empty one.
#include "tests/startup/page_readability.h"

namespace orvo {
namespace {

class ShopListPagesRead : public test::PageReadability {};

TEST_F(ShopListPagesRead, InBothLanguagesAtBothSizes)
{
    expectEachReads(test::pagesOf(test::kShopLists));
}

}  // namespace
}  // namespace orvo
