// The status rankings, the gate's transition rule over every pair of
// statuses, which changes are told to the backend, and the status
// procedures' receipts and failure answer.
#include "chat/services/message_status.h"
#include "chat/services/status_rpc.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

// The position is the key: `ranks` and both sides of the transition table are read by index into
// this list, so a change of order or length has to be made in all of them.
const QString kAll[] = {QStringLiteral("sending"), QStringLiteral("sent"),   QStringLiteral("delivered"),
                        QStringLiteral("read"),    QStringLiteral("failed"), QStringLiteral("pending"),
                        QStringLiteral("decryption_failed")};

// The orders differ mainly in where they put the statuses outside the sending-to-read chain, so
// each one is pinned against the whole list.
TEST(MessageStatusTest, EachOrderRanksTheVocabularyAsItsCallerExpects)
{
    struct Case {
        StatusOrder order;
        // The eighth rank serves both an unknown word and a null string, which must rank alike.
        int ranks[8];  // the seven statuses, then an unknown text
    };
    // The chain rises by one in every order, but the rest varies. The manager puts failed and
    // pending at -1, below sending. Reconciliation and the service helpers put decryption_failed
    // at 99, above read. The message store starts sending at 1, which leaves 0 for everything
    // outside the chain.
    const Case cases[] = {
        {StatusOrder::manager, {0, 1, 2, 3, -1, -1, 0, 0}},
        {StatusOrder::reconciliation, {0, 1, 2, 3, 0, 0, 99, 0}},
        {StatusOrder::serviceHelpers, {0, 1, 2, 3, 0, 0, 99, 0}},
        {StatusOrder::receipts, {0, 1, 2, 3, 0, 0, 0, 0}},
        {StatusOrder::messageStore, {1, 2, 3, 4, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(kAll[i].toStdString() + " in order " + std::to_string(int(c.order)));
            EXPECT_EQ(MessageStatus::rank(c.order, kAll[i]), c.ranks[i]);
        }
        EXPECT_EQ(MessageStatus::rank(c.order, QStringLiteral("archived")), c.ranks[7]);
        EXPECT_EQ(MessageStatus::rank(c.order, QString()), c.ranks[7]);
    }
}

// All 49 pairs are tried with six sources, 294 decisions in all, so a changed rule shows up as the
// exact pair named by the trace.
TEST(MessageStatusTest, TransitionTableForEveryStoredAndNewStatus)
{
    // y: accepted from any source; r: only from reconciliation; n: rejected.
    // Rows: stored; columns: new, in the order of kAll.
    const char* table[7] = {
        "ryyyyny",  // sending
        "nryynny",  // sent
        "nnrynny",  // delivered
        "nnnrnny",  // read
        "yyyyrry",  // failed
        "yyyyyry",  // pending
        "yynnnny",  // decryption_failed
    };
    // The five sources that get no special treatment; they must agree with one another in every
    // cell.
    const StatusUpdateSource others[] = {StatusUpdateSource::sending, StatusUpdateSource::realTime, StatusUpdateSource::sync,
                                         StatusUpdateSource::autoRead, StatusUpdateSource::retry};
    for (int s = 0; s < 7; ++s) {
        for (int n = 0; n < 7; ++n) {
            SCOPED_TRACE((kAll[s] + QStringLiteral(" -> ") + kAll[n]).toStdString());
            // For stored read (row 3) and new delivered (column 2) the cell is n, so every source
            // is refused. For read to read it is r, so only reconciliation may apply it again. For
            // read to decryption_failed it is y, the one way out of read.
            const char cell = table[s][n];
            // Reconciliation passes both y and r cells. The r cells are the repeats of a status
            // and failed to pending; decryption_failed repeated is y and open to all.
            EXPECT_EQ(MessageStatus::shouldUpdateStatus(kAll[s], kAll[n], StatusUpdateSource::reconciliation), cell != 'n');
            for (StatusUpdateSource source : others) {
                EXPECT_EQ(MessageStatus::shouldUpdateStatus(kAll[s], kAll[n], source), cell == 'y');
            }
        }
    }
}

TEST(MessageStatusTest, UnknownTextActsAsSendingAndRuleLinesNameTheDecision)
{
    // The unknown word is tried on both sides. As the stored status it lets delivered through, as
    // sending would; as the new status it cannot replace delivered, again like sending. Two
    // sources are enough to tell y cells from r cells.
    for (const QString& next : kAll) {
        for (StatusUpdateSource source : {StatusUpdateSource::sync, StatusUpdateSource::reconciliation}) {
            EXPECT_EQ(MessageStatus::shouldUpdateStatus(QStringLiteral("queued"), next, source),
                      MessageStatus::shouldUpdateStatus(QStringLiteral("sending"), next, source));
            EXPECT_EQ(MessageStatus::shouldUpdateStatus(next, QStringLiteral("queued"), source),
                      MessageStatus::shouldUpdateStatus(next, QStringLiteral("sending"), source));
        }
    }
    struct Case {
        const char* stored;
        const char* next;
        StatusUpdateSource source;
        // The whole line is compared, so its wording is part of what is fixed here, including the
        // statuses and the source filled into it.
        const char* line;
    };
    // One case for each kind of decision. Note the pair from decryption_failed: a step to sent is
    // accepted, because the message was wrapped again, while a step to read is refused.
    const Case cases[] = {
        {"read", "delivered", StatusUpdateSource::realTime, "BACKWARD: Rejecting regression from read to delivered"},
        {"decryption_failed", "read", StatusUpdateSource::realTime, "STICKY: Rejecting decryption_failed -> read (needs resend)"},
        {"decryption_failed", "sent", StatusUpdateSource::sync, "GROUP REWRAP: Accepting decryption_failed -> sent"},
        {"sending", "failed", StatusUpdateSource::sending, "FAILURE ALLOWED: Accepting sending -> failed (message failed to send)"},
        {"failed", "sending", StatusUpdateSource::sending, "RETRY ALLOWED: Accepting failed -> sending (retrying failed message)"},
        {"sent", "delivered", StatusUpdateSource::sync, "FORWARD PROGRESSION: Accepting sent -> delivered"},
        {"read", "read", StatusUpdateSource::reconciliation, "IDEMPOTENT: Re-applying same status read from reconciliation"},
    };
    for (const Case& c : cases) {
        // Declared anew for each case, so a decision that sets no reason shows up as an empty text
        // and not as the previous line. The verdict itself is dropped, as the table above covers
        // it.
        QString why;
        (void)MessageStatus::shouldUpdateStatus(QString::fromLatin1(c.stored), QString::fromLatin1(c.next), c.source, &why);
        EXPECT_EQ(why, QString::fromLatin1(c.line));
    }
}

// Two conditions must meet: the status is delivered or read, and the source is one that decides on
// this side. A read from autoRead is sent, while a read that came by sync is not, and neither is a
// failed from retry.
TEST(MessageStatusTest, OnlyOwnDecisionsOfDeliveryAndReadGoToTheBackend)
{
    const StatusUpdateSource yes[] = {StatusUpdateSource::sending, StatusUpdateSource::autoRead, StatusUpdateSource::retry};
    const StatusUpdateSource no[] = {StatusUpdateSource::realTime, StatusUpdateSource::sync,
                                     StatusUpdateSource::reconciliation};
    for (const QString& status : kAll) {
        // Every other status stays local whatever its source, so even the sources in `yes` must
        // answer false for it.
        const bool remote = status == QLatin1String("delivered") || status == QLatin1String("read");
        for (StatusUpdateSource source : yes) EXPECT_EQ(MessageStatus::shouldSyncToRemote(status, source), remote);
        for (StatusUpdateSource source : no) EXPECT_FALSE(MessageStatus::shouldSyncToRemote(status, source));
    }
    EXPECT_EQ(MessageStatus::sourceName(StatusUpdateSource::autoRead), QStringLiteral("autoRead"));
    EXPECT_EQ(MessageStatus::sourceName(StatusUpdateSource::realTime), QStringLiteral("realTime"));
}

// The name of the time field is built from the status: read gives read_at, and decryption_failed
// gives decryption_failed_at.
QJsonObject payload(const char* id, const char* status)
{
    return {{QStringLiteral("message_id"), QString::fromLatin1(id)}, {QStringLiteral("status"), QString::fromLatin1(status)},
            {QString::fromLatin1(status) + QStringLiteral("_at"), QStringLiteral("2026-01-01T00:00:00.000Z")}};
}

// The total is fixed at 3 to match the three payloads used below, so 1 failed gives 2 successful.
// The success flag is passed separately because a call can succeed while one of its entries fails.
QJsonObject answerWith(bool success, int failed)
{
    return {{QStringLiteral("success"), success},
            {QStringLiteral("results"), QJsonObject{{QStringLiteral("total_updates"), 3},
                                                    {QStringLiteral("successful"), 3 - failed},
                                                    {QStringLiteral("failed"), failed}}}};
}

// Receipts are derived from the payloads sent, not from the answer, which only decides whether
// there are any at all.
TEST(StatusRpcTest, ReceiptsOnlyForAWholeBatchAndTheGroupsAsked)
{
    const QJsonArray payloads{payload("m1", "delivered"), payload("m2", "read"), payload("m3", "decryption_failed")};
    // Reduces receipts to their message ids in order, so the cases also fix that receipts follow
    // the order of the payloads.
    const auto ids = [](const QJsonArray& receipts) {
        QStringList out;
        for (const QJsonValue& r : receipts) {
            EXPECT_EQ(r.toObject().size(), 2);  // message id and status only
            out << r.toObject().value(QStringLiteral("message_id")).toString();
        }
        return out;
    };
    struct Case {
        const char* name;
        QJsonArray payloads;
        QJsonObject answer;
        // No set and an empty set are opposites: without a set nothing is filtered out, while an
        // empty one lets no message through.
        std::optional<QSet<QString>> groups;
        QStringList expected;
    };
    // m3 is left out even where the set names it, because decryption_failed earns no receipt. One
    // failed entry withholds the receipts of the whole batch, since the answer does not say which
    // entry it was. A missing failed count is taken as 0.
    const Case cases[] = {
        {"no set: every delivered or read", payloads, answerWith(true, 0), std::nullopt, {"m1", "m2"}},
        {"set: only its messages", payloads, answerWith(true, 0), QSet<QString>{"m2", "m3"}, {"m2"}},
        {"empty set: none", payloads, answerWith(true, 0), QSet<QString>{}, {}},
        {"a failed entry: none", payloads, answerWith(true, 1), std::nullopt, {}},
        {"not a success: none", payloads, answerWith(false, 0), std::nullopt, {}},
        {"failed count absent", payloads, QJsonObject{{QStringLiteral("success"), true}}, std::nullopt, {"m1", "m2"}},
        {"no payloads", QJsonArray{}, answerWith(true, 0), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(StatusRpc::receiptsFor(c.payloads, c.answer, c.groups)), c.expected);
    }
}

TEST(StatusRpcTest, FailureAnswerAndUtcTimes)
{
    // The count is the number of payloads given up on: all 7 are failed and none successful, in
    // the same shape as a real answer, so callers read both alike.
    const QJsonObject failed = StatusRpc::failedAnswer(7);
    EXPECT_EQ(failed, (QJsonObject{{QStringLiteral("success"), false},
                                   {QStringLiteral("results"), QJsonObject{{QStringLiteral("total_updates"), 7},
                                                                           {QStringLiteral("successful"), 0},
                                                                           {QStringLiteral("failed"), 7}}}}));
    // The zone is a fixed offset of 3 hours, so the test needs no time zone data. 12:30:15.250
    // becomes 09:30:15.250 in UTC, with the milliseconds kept and a Z at the end.
    const QDateTime beirut(QDate(2026, 3, 5), QTime(12, 30, 15, 250), QTimeZone(3 * 3600));
    EXPECT_EQ(StatusRpc::iso8601TimestamptzUtc(beirut), QStringLiteral("2026-03-05T09:30:15.250Z"));
}

}  // namespace
}  // namespace orvo::chat
