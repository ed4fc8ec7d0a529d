// Every page the other groups leave (home, settings, apps, sync and any page
// added later), each read on a file of rows and an empty one.
#include "tests/startup/page_readability.h"

namespace orvo {
namespace {

class OtherPagesRead : public test::PageReadability {};

const QStringList& grouped()
{
    static const QStringList all = test::kShopLists + test::kShopRecords + test::kPeoplePages;
    return all;
}

TEST_F(OtherPagesRead, InBothLanguagesAtBothSizes)
{
    expectEachReads(test::pagesOf({}, grouped()));
}

// A page a group names but nobody registers would be left unread.
TEST_F(OtherPagesRead, EveryGroupedPageIsRegistered)
{
    for (const QString& name : grouped()) {
        const QByteArray path = name.toLatin1();
        EXPECT_TRUE(PageRegistry::logicalPage(name) || PageRegistry::has(orvo::Route{path.constData()}))
            << name.toStdString();
    }
}

}  // namespace
}  // namespace orvo
