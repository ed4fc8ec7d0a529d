// The transfer order statuses: every pair of the eight against the table of
// allowed moves, the stock step each move takes, and unknown statuses.
#include "app/features/warehouse/services/transfer_status_table.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

using Step = TransferStatusTable::StockStep;

TEST(TransferStatusTableTest, EveryPairAgainstTheTable)
{
    // Row: from; columns in the order of statuses(): draft, requested,
    // approved, in_transit, partial_received, received, completed, cancelled.
    // "draft" to "received" or "completed" would add stock taken from nowhere.
    const char* allowed[8] = {
        "01010001",  // draft
        "00100001",  // requested
        "00010001",  // approved
        "00001101",  // in_transit
        "00000101",  // partial_received
        "00000010",  // received
        "00000000",  // completed
        "00000000",  // cancelled
    };
    const QStringList& all = TransferStatusTable::statuses();
    ASSERT_EQ(all.size(), 8);
    for (int f = 0; f < 8; ++f) {
        for (int t = 0; t < 8; ++t) {
            EXPECT_EQ(TransferStatusTable::isValidTransition(all[f], all[t]), allowed[f][t] == '1')
                << all[f].toStdString() << " -> " << all[t].toStdString();
        }
    }
    EXPECT_EQ(TransferStatusTable::invalidTransitionMessage(QStringLiteral("requested"), QStringLiteral("in_transit")),
              QStringLiteral("Invalid status transition from requested to in_transit"));
    for (const QString& to : all) {
        EXPECT_FALSE(TransferStatusTable::isValidTransition(QStringLiteral("shipped"), to)) << "an unknown status";
        EXPECT_FALSE(TransferStatusTable::isValidTransition(to, QStringLiteral("shipped")));
    }
}

TEST(TransferStatusTableTest, TheStockStepOfEachMove)
{
    struct Case {
        const char* from;
        const char* to;
        Step step;
    };
    const Case cases[] = {
        {"draft", "requested", Step::none},
        {"draft", "in_transit", Step::shipFromSource},
        {"approved", "in_transit", Step::shipFromSource},
        {"in_transit", "received", Step::receiveAll},
        {"in_transit", "partial_received", Step::receiveEntered},
        {"partial_received", "received", Step::receiveRemainder},
        {"received", "completed", Step::none},
        {"in_transit", "cancelled", Step::reverse},
        {"draft", "received", Step::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransferStatusTable::stockStep(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.step)
            << c.from << " -> " << c.to;
    }
    struct Reversal {
        const char* status;
        bool shipped;
        bool received;
    };
    for (const Reversal& r : {Reversal{"draft", false, false}, Reversal{"approved", false, false},
                              Reversal{"in_transit", true, false}, Reversal{"partial_received", true, true},
                              Reversal{"completed", true, true}}) {
        EXPECT_EQ(TransferStatusTable::shippedFrom(QString::fromLatin1(r.status)), r.shipped) << r.status;
        EXPECT_EQ(TransferStatusTable::receivedIn(QString::fromLatin1(r.status)), r.received) << r.status;
    }
}

}  // namespace
}  // namespace orvo
