// Reactions of stored messages on a real chat database file: the ordered map
// and its edits, reactions queued before their message (in memory and in the
// preferences, across a restart), and the list of unreadable reaction ids.
#include "chat/services/database_service.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/utils/diagnostic_log_buffer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace orvo;
using namespace orvo::chat;

namespace {

const QString kReactChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000091");
// The message that the reactions refer to. Several tests queue reactions for this id before
// storeParent() creates its row.
const QString kParent = QStringLiteral("dddddddd-0000-4000-8000-000000000001");
const QString kThumb = QStringLiteral("👍");
const QString kHeart = QStringLiteral("❤️");
const QString kLaugh = QStringLiteral("😂");

// Runs the service on a database and a preferences file in a temporary folder. Edits go through
// service_, while parent() reads the row back through separate queries, so the checks see what was
// stored and not what the service holds in memory.
class MessageReactionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        preferences_ = std::make_unique<QSettings>(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        // Needs db_ and preferences_ to exist already, as the service is built on both.
        restart();
        chats_ = std::make_unique<ChatQueries>(*db_);
        messages_ = std::make_unique<MessageQueries>(*db_);
        (void)chats_
            ->createChat(ChatsCompanion::insert(kReactChat, QStringLiteral("group"), QStringLiteral("[]"),
                                                QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")))
            .result();
        // The log buffer is static and outlives a test; emptied here, logged() holds only what the
        // test itself causes.
        DiagnosticLogBuffer::clear();
    }
    // A new service over the same files: what was only in memory is gone.
    void restart() { service_ = std::make_unique<DatabaseService>(*db_, [] { return std::nullopt; }, preferences_.get()); }
    // Besides writing the row, this insert applies the reactions queued for its id, which the
    // queue tests rely on. It waits for the end, so parent() may be read right after. Both times
    // are fixed in the past so that a later edit shows as a newer updatedAt.
    void storeParent(const QString& reactions = QStringLiteral("{}"))
    {
        ChatMessage m;
        m.id = kParent;
        m.conversationId = kReactChat;
        m.senderId = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000091");
        m.content = QStringLiteral("hello");
        m.messageType = MessageType::text;
        m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'700'000'000, true);
        m.updatedAt = m.createdAt;
        m.reactions = reactions;
        service_->insertMessageIfNotExists(m).waitForFinished();
    }
    // Reads the row anew at each call and dereferences the result without a check, so
    // storeParent() must have run first.
    Message parent() { return *messages_->getMessageById(kParent).result(); }
    QString logged() { return DiagnosticLogBuffer::lines().join(QLatin1Char('\n')); }

    // Members are destroyed in reverse order: the queries and the service go before the
    // preferences and database they use, and the folder goes last, once its files are closed.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<QSettings> preferences_;
    std::unique_ptr<DatabaseService> service_;
    std::unique_ptr<ChatQueries> chats_;
    std::unique_ptr<MessageQueries> messages_;
};

TEST_F(MessageReactionsTest, EditsKeepOneReactionPerUserInOrder)
{
    storeParent(QStringLiteral(R"({"👍":["A"],"❤️":["U"]})"));
    // U already reacted with a heart. The new thumb moves U over, and the heart, left without
    // users, disappears from the map instead of staying as an empty list.
    service_->addReactionLocally(kParent, kThumb, QStringLiteral("U")).waitForFinished();
    EXPECT_EQ(parent().reactions, QStringLiteral(R"({"👍":["A","U"]})"));
    EXPECT_GT(parent().updatedAt.toMSecsSinceEpoch(), 1'700'000'000'000);

    // Already U's: same users; a removal of an emoji not there writes nothing.
    service_->addReactionLocally(kParent, kThumb, QStringLiteral("U")).waitForFinished();
    EXPECT_EQ(parent().reactions, QStringLiteral(R"({"👍":["A","U"]})"));
    service_->removeReactionLocally(kParent, kThumb, QStringLiteral("U")).waitForFinished();
    // Writes the whole map, here with the same content the removal just left, to have a known
    // state before updatedAt is noted.
    service_->updateMessageReactions(kParent, {{kThumb, {QStringLiteral("A")}}}).waitForFinished();
    const sql::DateTime written = parent().updatedAt;
    service_->removeReactionLocally(kParent, kHeart, QStringLiteral("U")).waitForFinished();
    // An unchanged time is the proof that nothing was written; comparing the reactions alone could
    // not tell a skipped write from a rewrite of the same text.
    EXPECT_EQ(parent().updatedAt, written);
    EXPECT_EQ(parent().reactions, QStringLiteral(R"({"👍":["A"]})"));
    service_->removeReactionLocally(kParent, kThumb, QStringLiteral("A")).waitForFinished();
    EXPECT_EQ(parent().reactions, QStringLiteral("{}"));

    // Emojis keep the order they came in, not the order of their code points.
    service_->updateMessageReactions(kParent, {{kLaugh, {QStringLiteral("B")}}, {kThumb, {QStringLiteral("A")}}})
        .waitForFinished();
    // The expected order 😂 (U+1F602), 👍 (U+1F44D), ❤️ (U+2764) is the exact reverse of the code
    // point order, so a map sorted by key would fail here.
    service_->addReactionLocally(kParent, kHeart, QStringLiteral("C")).waitForFinished();
    EXPECT_EQ(parent().reactions, QStringLiteral(R"({"😂":["B"],"👍":["A"],"❤️":["C"]})"));
    service_->removeAllReactionsByUser(kParent, QStringLiteral("B")).waitForFinished();
    EXPECT_EQ(parent().reactions, QStringLiteral(R"({"👍":["A"],"❤️":["C"]})"));

    // An unknown message id is no error for the caller: the future finishes normally and the log
    // line is the sign of it.
    service_->addReactionLocally(QStringLiteral("missing"), kThumb, QStringLiteral("U")).waitForFinished();
    EXPECT_TRUE(logged().contains(QStringLiteral("❌ Cannot add reaction: Message not found: missing")));
}

TEST_F(MessageReactionsTest, ParseReadsObjectsOfArraysOnly)
{
    struct Case {
        QString text;
        ReactionMap expected;
        bool error;
    };
    // Empty text is a valid empty map and logs nothing. One value that is not an array makes the
    // whole result empty with an error. The last row checks that spacing and an escaped quote in a
    // key are read correctly and that the order of keys and users is kept.
    const std::vector<Case> cases = {
        {QString(), {}, false},
        {QStringLiteral("{}"), {}, false},
        {QStringLiteral("not json"), {}, true},
        {QStringLiteral(R"(["👍"])"), {}, true},
        {QStringLiteral(R"({"👍":"A"})"), {}, true},
        {QStringLiteral(R"({"😂" : ["B"], "a\"b":["A","C"]})"),
         {{kLaugh, {QStringLiteral("B")}}, {QStringLiteral("a\"b"), {QStringLiteral("A"), QStringLiteral("C")}}},
         false},
    };
    for (const Case& c : cases) {
        // Emptied for each case, since an error line left by an earlier one would still be found
        // by the check below.
        DiagnosticLogBuffer::clear();
        EXPECT_EQ(DatabaseService::_parseReactionsJson(c.text), c.expected) << c.text.toStdString();
        EXPECT_EQ(logged().contains(QStringLiteral("❌ Error parsing reactions JSON")), c.error) << c.text.toStdString();
    }
    const ReactionMap map = {{kHeart, {QStringLiteral("U")}}, {kThumb, {QStringLiteral("A")}}};
    EXPECT_EQ(DatabaseService::_parseReactionsJson(MessageReactions::reactionsJson(map)), map);
}

TEST_F(MessageReactionsTest, EarlyReactionsApplyOnceWhenTheirMessageIsStored)
{
    // Two copies of one reaction message, one without an id, and a removal
    // that comes after an addition of the same sender.
    service_->queuePendingReaction(kParent, kThumb, QStringLiteral("A"), QStringLiteral("2024-01-01T10:00:00Z"),
                                   QStringLiteral("r1"));
    // The same id as above marks this as a copy. The queue stores it anyway; it is skipped when
    // the reactions are applied.
    service_->queuePendingReaction(kParent, kThumb, QStringLiteral("A"), QStringLiteral("2024-01-01T10:00:00Z"),
                                   QStringLiteral("r1"));
    // Without an id, entries cannot be told apart as copies, so this one and V's must both be
    // applied.
    service_->queuePendingReaction(kParent, kHeart, QStringLiteral("U"), std::nullopt, QString());
    service_->queuePendingReaction(kParent, kHeart, QStringLiteral("V"), std::nullopt, QString());
    service_->queuePendingReaction(kParent, kLaugh, QStringLiteral("B"), QStringLiteral("2024-01-01T09:00:00Z"),
                                   QStringLiteral("r2"));
    // An empty emoji stands for a removal. Its time, 11:00, is later than B's addition at 09:00,
    // so B must end with no reaction.
    service_->queuePendingReaction(kParent, QString(), QStringLiteral("B"), QStringLiteral("2024-01-01T11:00:00Z"),
                                   QStringLiteral("r3"));
    // Read back without waiting, so queuePendingReaction must have written the preferences before
    // it returns. All six calls are stored, both copies of r1 included.
    EXPECT_EQ(service_->reactions()._readPendingReactionsFromPrefs().value(kParent).size(), 6);

    // Applied in time order: the hearts of U and V without a time, B's laugh at 09:00, A's thumb
    // at 10:00, then B's removal at 11:00, which takes the laugh away again.
    storeParent();
    // Timeless entries sort first, both applied; r1 applies once, and B's
    // removal comes last.
    EXPECT_EQ(parent().reactions, QStringLiteral(R"({"❤️":["U","V"],"👍":["A"]})"));
    // Five, not six: the second copy of r1 is already left out of this count.
    EXPECT_TRUE(logged().contains(QStringLiteral("📬 Applying 5 pending reactions to message: ") + kParent));
    EXPECT_FALSE(preferences_->contains(QStringLiteral("pending_reactions_v1")));

    // Nothing is left to apply, in memory or stored.
    service_->removeAllReactionsByUser(kParent, QStringLiteral("U")).waitForFinished();
    service_->removeAllReactionsByUser(kParent, QStringLiteral("V")).waitForFinished();
    // With the hearts removed by hand, a second pass would bring them back if any entry had
    // survived the first one.
    service_->applyPendingReactions(kParent).waitForFinished();
    EXPECT_EQ(parent().reactions, QStringLiteral(R"({"👍":["A"]})"));
}

TEST_F(MessageReactionsTest, StoredQueueSurvivesARestart)
{
    service_->queuePendingReaction(kParent, kThumb, QStringLiteral("A"), std::nullopt, QStringLiteral("r1"));
    // Drops the queue held in memory, so the thumb can reach the message only through the
    // preferences.
    restart();
    storeParent();
    EXPECT_EQ(parent().reactions, QStringLiteral(R"({"👍":["A"]})"));
    EXPECT_FALSE(preferences_->contains(QStringLiteral("pending_reactions_v1")));
}

TEST_F(MessageReactionsTest, EarlyReactionFromAnotherConversationIsDropped)
{
    // Sent in another chat, naming this chat's message before it arrived;
    // one of this chat; and one queued before entries kept their chat.
    const QString elsewhere = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000092");
    // The parent belongs to kReactChat, so this entry must be dropped once the row shows its chat.
    // Until then the mismatch cannot be seen, which is why the entry is queued with its
    // conversation.
    service_->queuePendingReaction(kParent, kLaugh, QStringLiteral("M"), QStringLiteral("2024-01-01T09:00:00Z"),
                                   QStringLiteral("r1"), elsewhere);
    service_->queuePendingReaction(kParent, kThumb, QStringLiteral("A"), QStringLiteral("2024-01-01T10:00:00Z"),
                                   QStringLiteral("r2"), kReactChat);
    // An entry without a conversation cannot be checked against the message and is applied, so
    // queues stored without that field keep working.
    service_->queuePendingReaction(kParent, kHeart, QStringLiteral("U"), QStringLiteral("2024-01-01T11:00:00Z"),
                                   QStringLiteral("r3"));
    const QList<PendingReaction> stored = service_->reactions()._readPendingReactionsFromPrefs().value(kParent);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(0).conversationId, elsewhere);
    EXPECT_EQ(stored.at(2).conversationId, std::nullopt);

    // The chat of each entry is kept across a restart too.
    restart();
    storeParent();
    EXPECT_EQ(parent().reactions, QStringLiteral(R"({"👍":["A"],"❤️":["U"]})"));
    EXPECT_TRUE(logged().contains(QStringLiteral("REACTION: r1 names message %1 of another conversation; dropped").arg(kParent)));
    // The dropped entry leaves the queue together with the applied ones; otherwise it would be
    // tried again at each start.
    EXPECT_FALSE(preferences_->contains(QStringLiteral("pending_reactions_v1")));
}

TEST_F(MessageReactionsTest, UnreadableStoredQueueReadsEmpty)
{
    struct Case {
        QString stored;
        qsizetype entries;
        bool warning;
    };
    // Text that is not a JSON object gives a warning. Inside an object, bad parts are skipped
    // silently: entries that are no object or have a missing or empty senderId, and "q", whose
    // value is no array. A missing emoji does not disqualify an entry.
    const std::vector<Case> cases = {
        {QStringLiteral("not json"), 0, true},
        {QStringLiteral("[1]"), 0, true},
        {QStringLiteral(R"({"p":[{"emoji":"👍"},{"emoji":"👍","senderId":""},3]})"), 0, false},
        {QStringLiteral(R"({"p":[{"senderId":"A","reactionMessageId":""}],"q":"x"})"), 1, false},
    };
    for (const Case& c : cases) {
        DiagnosticLogBuffer::clear();
        preferences_->setValue(QStringLiteral("pending_reactions_v1"), c.stored);
        const PendingReactionMap read = service_->reactions()._readPendingReactionsFromPrefs();
        EXPECT_EQ(read.value(QStringLiteral("p")).size(), c.entries) << c.stored.toStdString();
        // A message whose entries were all skipped gets no key in the map, so the third case reads
        // as size 0 and not as "p" with an empty list.
        EXPECT_EQ(read.size(), c.entries > 0 ? 1 : 0) << c.stored.toStdString();
        EXPECT_EQ(logged().contains(QStringLiteral("Could not read pending reactions from prefs")), c.warning);
    }
    // Reads what the last case left in the preferences, so that case must stay last and keep its
    // one entry. The missing emoji reads as empty, and the empty message id as no id.
    const PendingReaction entry = service_->reactions()._readPendingReactionsFromPrefs().value(QStringLiteral("p")).at(0);
    EXPECT_EQ(entry.emoji, QString());
    EXPECT_FALSE(entry.reactionMessageId.has_value());

    // The next queued reaction replaces what could not be read.
    preferences_->setValue(QStringLiteral("pending_reactions_v1"), QStringLiteral("not json"));
    service_->queuePendingReaction(kParent, kThumb, QStringLiteral("A"), std::nullopt, QString());
    EXPECT_EQ(service_->reactions()._readPendingReactionsFromPrefs().size(), 1);
}

TEST_F(MessageReactionsTest, FailedIngestListKeepsTheNewestEighty)
{
    const QString key = QStringLiteral("orvo_failed_reaction_ingest_ids");
    // Both starting values must be gone at the end, because the 80 ids added next fill the list
    // completely.
    preferences_->setValue(key, QStringLiteral(R"(["", "r0"])"));
    for (int i = 1; i <= 80; ++i) service_->enqueueFailedReactionIngest(QStringLiteral("r%1").arg(i));
    // An id already listed must not be added again; a second r80 would push out r1 and the first
    // id would be r2. The empty id after it must be ignored, or it would be the last one.
    service_->enqueueFailedReactionIngest(QStringLiteral("r80"));
    service_->enqueueFailedReactionIngest(QString());
    const QJsonArray ids = QJsonDocument::fromJson(preferences_->value(key).toString().toUtf8()).array();
    ASSERT_EQ(ids.size(), 80);
    EXPECT_EQ(ids.first().toString(), QStringLiteral("r1"));
    EXPECT_EQ(ids.last().toString(), QStringLiteral("r80"));
    EXPECT_TRUE(logged().contains(QStringLiteral("⏳ enqueueFailedReactionIngest: r80 (queue=80)")));
}

TEST_F(MessageReactionsTest, TwoThreadsReactingAtOnceKeepBoth)
{
    storeParent();
    constexpr int perThread = 20;
    // Each thread waits for its own edit before the next, so the two threads are what overlaps.
    // Their users differ (a0 to a19, b0 to b19), so the rule of one reaction per user removes
    // nobody, and a missing user means a lost update.
    auto react = [this](const QString& emoji, const QString& prefix) {
        for (int i = 0; i < perThread; ++i) {
            const QString user = prefix + QString::number(i);
            service_->addReactionLocally(kParent, emoji, user).waitForFinished();
            // No message "later" is ever stored, so these entries stay queued and test the shared
            // preferences value in the same way.
            service_->queuePendingReaction(QStringLiteral("later"), emoji, user, std::nullopt, QString());
        }
    };
    std::thread first(react, kThumb, QStringLiteral("a"));
    std::thread second(react, kHeart, QStringLiteral("b"));
    first.join();
    second.join();
    const ReactionMap map = DatabaseService::_parseReactionsJson(parent().reactions);
    ASSERT_EQ(map.size(), 2u);
    // Which emoji comes first depends on the threads, so the sizes are added: 20 + 20 = 40.
    EXPECT_EQ(map[0].second.size() + map[1].second.size(), 2 * perThread);
    EXPECT_EQ(service_->reactions()._readPendingReactionsFromPrefs().value(QStringLiteral("later")).size(),
              2 * perThread);
}

}  // namespace
