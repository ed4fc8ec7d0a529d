// A card's move pressed after another device has already moved the record
// on: the refusal is shown and the page reloads, so the card shows the
// record as it now stands and offers only what it still takes.
#include "app/features/hr/pages/job_requisitions_page.h"
#include "app/features/hr/pages/offers_page.h"
#include "app/features/hr/services/offer_service.h"
#include "app/features/hr/services/requisition_service.h"
#include "tests/features/hr/recruiting/recruiting_page_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvo;

namespace {

class StaleCardMoves : public test::RecruitingPageFixture {};

TEST_F(StaleCardMoves, ARefusedMoveShowsTheRecordAsItNowStands)
{
    seed();
    addApplication("a1", "interview");
    const QString offer = OfferService(context()).createOffer("a1", {}).id;
    addRequisition("r2", "draft");
    struct Case {
        const char* name;
        std::function<HrRecordPage*()> makePage;
        std::string behind;  // what the other device wrote meanwhile
        const char* move;
        const char* refusal;
        const char* badge;
    };
    const Case cases[] = {
        {"offer", [&] { return makeOffersPage(context()); }, "UPDATE offers SET status = 'declined'", "Accept",
         OfferService::kOfferClosed, "Declined"},
        {"requisition", [&] { return makeJobRequisitionsPage(context()); },
         "UPDATE job_requisitions SET status = 'cancelled' WHERE id = 'r2'", "Submit for Approval",
         RequisitionService::kMovedOn, "Cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open(c.makePage());
        int row = 0;
        while (row < page->listModel()->rowCount() && !moveLabels(*page, row).contains(c.move)) ++row;
        ASSERT_LT(row, page->listModel()->rowCount()) << "no card offers " << c.move;
        db->connection().execute(c.behind);
        move(*page, row, c.move);
        EXPECT_EQ(lastMessage(), QStringLiteral("Error: ") + QString::fromLatin1(c.refusal));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !moveLabels(*page, row).contains(c.move); }))
            << "the card still offers " << c.move;
        EXPECT_EQ(page->listModel()->cardAt(row).badge, c.badge);
    }
    EXPECT_EQ(text("SELECT status FROM offers WHERE id = ?", {offer}), "declined");
}

}  // namespace
