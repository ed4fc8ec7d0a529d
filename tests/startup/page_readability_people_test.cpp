// The school's and people's pages: attendance, pupils, staff, calendar, contacts, chat, each read on a file of rows and an empty one.
#include "tests/startup/page_readability.h"

namespace orvo {
namespace {

class PeoplePagesRead : public test::PageReadability {};

TEST_F(PeoplePagesRead, InBothLanguagesAtBothSizes)
{
    expectEachReads(test::pagesOf(test::kPeoplePages));
}

}  // namespace
}  // namespace orvo
