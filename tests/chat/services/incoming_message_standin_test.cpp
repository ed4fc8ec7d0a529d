// B receives on the backend stand-in from A and C (a direct chat A-B, a group
// of all three): texts stored decrypted once, acknowledged "delivered" here
// and on the server, one unread step and one notification each, also when
// the proxy sends every realtime frame twice and when the backfill brings a
// row again; rows that must not be stored are not; an undecryptable message is
// stored locked, reported and never acknowledged "delivered"; one that does
// not open only because the keyring is locked waits, unreported, and opens
// once the keys read, also when its sender writes it again meanwhile; the
// group's join-time filter; media, replies, reactions, the open and the muted
// chat.
#include "tests/chat/services/receive_standin_fixture.h"

#include <QElapsedTimer>

namespace orvo::test {
namespace {

TEST_F(ReceiveStandin, DirectTextsAreStoredDecryptedOnceWithEveryFrameDuplicated)
{
    const QString talk = direct();
    proxy->setServerFrameMode(LoopbackProxy::FrameMode::duplicate);
    QStringList streamed;
    QObject::connect(facade.get(), &chat::OrvoMessagingService::messageReceived, facade.get(),
                     [&](const QJsonObject& message) { streamed << message.value(QStringLiteral("id")).toString(); });
    const QString own = send(plainRow(b.id, talk));
    const QString long8k(8192, QLatin1Char('x'));
    const QStringList texts{QStringLiteral("hi"), QString::fromUtf8("🙂 ok"), long8k};
    QList<QJsonObject> rows;
    for (const QString& text : texts) rows << sealedText(*a, talk, text);
    for (const QJsonObject& row : rows) send(row);

    for (int i = 0; i < rows.size(); ++i) {
        const QString id = rows[i].value(QStringLiteral("id")).toString();
        ASSERT_TRUE(waitStored(id)) << i;
        EXPECT_EQ(stored(id)->content, std::optional(texts[i]));
        EXPECT_TRUE(waitServerStatus(id, QStringLiteral("delivered"))) << serverStatus(id).toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->status == QLatin1String("delivered"); }, 10000));
    }
    EXPECT_FALSE(stored(own).has_value());
    // Each once: row, notification, acknowledgement, unread step, announcement.
    EXPECT_EQ(storedCount(talk), 3);
    EXPECT_EQ(chatRow(talk)->unreadCount, 3);
    EXPECT_EQ(record.announcedCount(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return streamed.size() == 3; }, 5000));
    EXPECT_EQ(streamed.size(), 3);
    for (const QJsonObject& row : rows) {
        const QString id = row.value(QStringLiteral("id")).toString();
        EXPECT_EQ(notificationsFor(id), 1);
        EXPECT_EQ(logged(QStringLiteral("📬 DELIVERY ACK: Sent for ") + id), 1);
    }
    QStringList bodies;
    for (const auto& shown : record.notifications()) bodies << shown.body;
    bodies.sort();
    QStringList sorted = texts;
    sorted.sort();
    EXPECT_EQ(bodies, sorted);
    EXPECT_GE(logged(QStringLiteral("🔄 DEDUP: Message")) + logged(QStringLiteral("💾 Message already in local DB")), 3);

    // A row stored already, again by the backfill: ignored, no acknowledgement.
    handleAgain(rows.first());
    const QString first = rows.first().value(QStringLiteral("id")).toString();
    EXPECT_EQ(logged(QStringLiteral("📬 DELIVERY ACK: Sent for ") + first), 1);
    EXPECT_EQ(notificationsFor(first), 1);
    EXPECT_EQ(chatRow(talk)->unreadCount, 3);
    EXPECT_EQ(streamed.size(), 3);
}

TEST_F(ReceiveStandin, UndecryptableIsLockedReportedAndNeverAcknowledgedDelivered)
{
    const QString talk = direct();
    QJsonObject broken = sealedText(*a, talk, QStringLiteral("secret"));
    broken.insert(QStringLiteral("encrypted_content"), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
    const QString lockedId = send(broken);
    const QString blank = send(plainRow(a->id(), talk, {{"content", "   "}}));
    const QString system = send(plainRow(a->id(), talk, {{"content", ""}, {"message_type", "system"}, {"type", "system"}}));
    // After these, a readable one: everything before it was handled.
    const QString after = send(sealedText(*a, talk, QStringLiteral("after")));

    ASSERT_TRUE(waitStored(lockedId));
    EXPECT_EQ(stored(lockedId)->content, std::optional(chat::IncomingMessageHandler::kLockedPlaceholder));
    EXPECT_TRUE(waitServerStatus(lockedId, QStringLiteral("decryption_failed")));
    ASSERT_TRUE(waitStored(after));
    EXPECT_TRUE(waitServerStatus(after, QStringLiteral("delivered")));
    EXPECT_EQ(logged(QStringLiteral("🔐 DECRYPTION: Incoming message %1 (attempt 3/3)").arg(lockedId)), 1);
    EXPECT_EQ(logged(QStringLiteral("📬 DELIVERY ACK: Sent for ") + lockedId), 0);
    EXPECT_EQ(serverStatus(lockedId), QStringLiteral("decryption_failed"));
    EXPECT_EQ(stored(lockedId)->status, QStringLiteral("decryption_failed"));
    // Kept sealed, so a later retry can still read it.
    EXPECT_EQ(stored(lockedId)->isEncrypted, true);
    EXPECT_FALSE(stored(blank).has_value());
    ASSERT_TRUE(stored(system).has_value());
    EXPECT_TRUE(stored(system)->isSystemMessage);
}

TEST_F(ReceiveStandin, GroupRowsFromBeforeTheJoinOrWhileInvitedAreDropped)
{
    const QString joinedAt = QStringLiteral("2026-01-01T10:00:00.000+00:00");
    const QString team = conversation(true, {QJsonObject{{"user_id", a->id()}, {"role", "admin"}},
                                             QJsonObject{{"user_id", b.id}, {"joined_at", joinedAt}}});
    const QJsonObject epoch{{"encryption_epoch", 1}};
    QJsonObject early = plainRow(a->id(), team, epoch);
    early.insert(QStringLiteral("created_at"), QStringLiteral("2026-01-01T09:59:59.999+00:00"));
    QJsonObject atJoin = plainRow(a->id(), team, epoch);
    atJoin.insert(QStringLiteral("created_at"), joinedAt);
    const QString earlyId = send(early);
    const QString atJoinId = send(atJoin);
    ASSERT_TRUE(waitStored(atJoinId));
    EXPECT_FALSE(stored(earlyId).has_value());
    EXPECT_EQ(logged(QStringLiteral("⏭️ OUT_PERIOD: Dropping group message ") + earlyId), 1);

    // Invited: dropped; then B's own join arrives and the next one is stored.
    const QString invited = conversation(true, {QJsonObject{{"user_id", a->id()}, {"role", "admin"}},
                                                QJsonObject{{"user_id", b.id}, {"invite_status", "pending"}}});
    const QString whileInvited = send(plainRow(a->id(), invited, epoch));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("⏭️ OUT_PERIOD: Dropping group message ") + whileInvited) == 1; }, 20000));
    patch(QStringLiteral("participants?conversation_id=eq.%1&user_id=eq.%2").arg(invited, b.id),
          {{"invite_status", "accepted"}});
    const QString joined = send(plainRow(a->id(), invited,
                                         {{"message_type", "system"}, {"type", "system"},
                                          {"content", QStringLiteral("{\"k\":\"group_member_joined\",\"by\":\"%1\"}").arg(b.id)}}));
    ASSERT_TRUE(waitStored(joined));
    const QString next = send(plainRow(a->id(), invited, epoch));
    EXPECT_TRUE(waitStored(next));
    EXPECT_FALSE(stored(whileInvited).has_value());
}

TEST_F(ReceiveStandin, GroupMessagesOfTwoSendersInterleavedAreEachStoredOnceDecrypted)
{
    const QString team = group();
    const chat::GroupSendKey keyA = a->groupKey(team);
    const chat::GroupSendKey keyC = c->groupKey(team);
    ASSERT_EQ(keyA.epoch, keyC.epoch);
    QJsonArray rows;
    QHash<QString, QString> expected;
    for (int i = 0; i < 40; ++i) {
        Sender& from = i % 2 ? *c : *a;
        const QString text = QStringLiteral("%1 says %2").arg(i % 2 ? "cleo" : "anna").arg(i);
        const chat::EncryptedData sealed = chat::GroupKeyService::encryptGroupMessage(text, (i % 2 ? keyC : keyA).groupKey);
        const QString id = receiveId();
        expected.insert(id, text);
        rows.append(QJsonObject{{"id", id}, {"conversation_id", team}, {"sender_id", from.id()}, {"content", ""},
                                {"message_type", "text"}, {"is_encrypted", true}, {"encrypted_content", sealed.encrypted},
                                {"encryption_metadata", QJsonObject{{"iv", sealed.iv}}}, {"encryption_epoch", keyA.epoch},
                                {"status", "sent"}});
    }
    for (const QJsonValue& row : rows) post(QStringLiteral("messages"), QJsonArray{row});
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(team) == 40; }, 60000)) << storedCount(team);
    for (auto it = expected.begin(); it != expected.end(); ++it) EXPECT_EQ(stored(it.key())->content, std::optional(it.value()));

    // A group message nobody can read: three tries with pauses, then locked.
    QJsonObject broken = rows.first().toObject();
    broken.insert(QStringLiteral("id"), receiveId());
    broken.insert(QStringLiteral("encrypted_content"), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
    QElapsedTimer clock;
    clock.start();
    const QString lockedId = send(broken);
    ASSERT_TRUE(waitStored(lockedId));
    EXPECT_GE(clock.elapsed(), 850);
    EXPECT_EQ(stored(lockedId)->content, std::optional(chat::IncomingMessageHandler::kLockedPlaceholder));
    EXPECT_TRUE(waitServerStatus(lockedId, QStringLiteral("decryption_failed")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("DELIVERY_AUDIT: decrypt_failed_snapshot mid=") + lockedId.left(8)) == 1; }, 20000));
}

// B's keyring is locked while his chat runs, and a conversation's key is not
// in memory yet: a text that arrives then is kept locked, as one waiting for
// its keys, and the sender never hears of a decryption failure (his few
// re-seals are for texts that really do not open); once the keyring reads
// again it opens, its reply preview too, and is delivered.
class LockedKeyringReceiveStandin : public ReceiveStandin {
protected:
    LockedKeyringReceiveStandin() { keysRetryFirstMs = 200; }
};

TEST_F(LockedKeyringReceiveStandin, ATextThatArrivesWhileTheKeyringIsLockedOpensOnceItReads)
{
    // Locked before the group's first epoch, so no key of it is in memory here.
    keys.failLoads = 1 << 20;
    const QString talk = direct();
    const QString team = group();
    const chat::GroupSendKey groupKey = a->groupKey(team);
    const auto groupText = [&](const QString& text) {
        const chat::EncryptedData sealed = chat::GroupKeyService::encryptGroupMessage(text, groupKey.groupKey);
        return QJsonObject{{"id", receiveId()}, {"conversation_id", team}, {"sender_id", a->id()}, {"content", ""},
                           {"message_type", "text"}, {"is_encrypted", true}, {"encrypted_content", sealed.encrypted},
                           {"encryption_metadata", QJsonObject{{"iv", sealed.iv}}}, {"encryption_epoch", groupKey.epoch},
                           {"status", "sent"}};
    };
    // The direct one replies, with its preview sealed as its body is.
    QJsonObject reply = sealedText(*a, talk, QStringLiteral("direct while locked"));
    const chat::EncryptedData preview = a->seal(QStringLiteral("the text replied to"), b.id, talk);
    reply.insert(QStringLiteral("reply_to_message_id"), receiveId());
    reply.insert(QStringLiteral("encrypted_reply_preview"), preview.encrypted);
    reply.insert(QStringLiteral("reply_encryption_metadata"), QJsonObject{{"iv", preview.iv}});
    const struct {
        const char* name;
        QJsonObject row;
        QString text;
        std::optional<QString> replyPreview;
    } cases[] = {
        {"direct", reply, QStringLiteral("direct while locked"), QStringLiteral("the text replied to")},
        {"group", groupText(QStringLiteral("group while locked")), QStringLiteral("group while locked"), std::nullopt},
    };
    for (const auto& c : cases) {
        const QString id = send(c.row);
        ASSERT_TRUE(waitStored(id)) << c.name;
        EXPECT_EQ(stored(id)->content, std::optional(chat::IncomingMessageHandler::kLockedPlaceholder)) << c.name;
        EXPECT_EQ(logged(QStringLiteral("📬 DELIVERY ACK: Sent for ") + id), 0) << c.name;
    }
    keys.failLoads = 0;
    for (const auto& c : cases) {
        const QString id = c.row.value(QStringLiteral("id")).toString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->content == std::optional(c.text); }, 30000))
            << c.name << ": " << stored(id)->content.value_or(QString()).toStdString();
        EXPECT_TRUE(waitServerStatus(id, QStringLiteral("delivered"))) << c.name << ": " << serverStatus(id).toStdString();
        EXPECT_EQ(stored(id)->status, QStringLiteral("delivered")) << c.name;
        EXPECT_EQ(stored(id)->replyPreview, c.replyPreview) << c.name;
        EXPECT_EQ(logged(QStringLiteral("Reported decryption failure for message ") + id), 0) << c.name;
        EXPECT_EQ(logged(QStringLiteral("Failed to report decryption failure for ") + id), 0) << c.name;
    }
}

// While the keyring is still locked, the sender of a text waiting for it
// writes it again, or answers (a failure another device reported) that it
// cannot seal it again; B hears it live, or merges it in the backfill after
// he was away. Neither is a failure here: nothing is reported (which would
// spend the sender's re-seals) and the text is not said to be unloadable. It
// waits, and opens, as last written, once the keyring reads.
TEST_F(LockedKeyringReceiveStandin, ARewriteOrRefusalMergedWhileTheKeyringIsLockedLeavesTheTextWaiting)
{
    keys.failLoads = 1 << 20;
    const QString talk = direct();
    struct Case {
        const char* name;
        bool away;
        bool rewrite;
        QString id;
        QString text;
    };
    Case cases[] = {{"rewrite heard live", false, true, {}, {}},
                    {"refusal heard live", false, false, {}, {}},
                    {"rewrite merged after being away", true, true, {}, {}},
                    {"refusal merged after being away", true, false, {}, {}}};
    for (Case& c : cases) {
        c.text = QStringLiteral("%1, as first sealed").arg(QLatin1String(c.name));
        const QJsonObject row = sealedText(*a, talk, c.text);
        c.id = send(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored(c.id) && stored(c.id)->status == QLatin1String("decryption_failed"); }, 20000))
            << c.name;
        const int joins = logged(QStringLiteral("✅ REALTIME: Subscribed"));
        if (c.away) proxy->refuse();
        if (c.rewrite) {
            c.text = QStringLiteral("%1, as written again").arg(QLatin1String(c.name));
            const QJsonObject again = sealedText(*a, talk, c.text);
            patch(QStringLiteral("messages?id=eq.") + c.id, {{"encrypted_content", again.value(QStringLiteral("encrypted_content"))},
                                                            {"encryption_metadata", again.value(QStringLiteral("encryption_metadata"))},
                                                            {"status", "sent"}});
        } else {
            QJsonObject metadata = row.value(QStringLiteral("encryption_metadata")).toObject();
            metadata.insert(QStringLiteral("resealRefused"), true);
            patch(QStringLiteral("messages?id=eq.") + c.id, {{"encryption_metadata", metadata}});
        }
        if (c.away) {
            ASSERT_TRUE(proxy->allow());
            ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("✅ REALTIME: Subscribed")) > joins; }, 30000)) << c.name;
            ASSERT_TRUE(runSync()) << c.name;
        } else {
            // Heard: the update was merged, one way or the other.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return logged(QStringLiteral("🔐 DECRYPTION: %1 (its server row changed) waits for keys").arg(c.id)) +
                           logged(QStringLiteral("🔐 TEXT REWRAP: %1 still does not open here").arg(c.id)) +
                           logged(QStringLiteral("cannot seal %1 again").arg(c.id)) > 0;
            }, 20000)) << c.name;
        }
        EXPECT_EQ(stored(c.id)->content, std::optional(chat::IncomingMessageHandler::kLockedPlaceholder)) << c.name;
        EXPECT_EQ(serverStatus(c.id), QStringLiteral("sent")) << c.name;
    }

    keys.failLoads = 0;
    for (const Case& c : cases) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored(c.id)->content == std::optional(c.text); }, 30000))
            << c.name << ": " << stored(c.id)->content.value_or(QString()).toStdString();
        EXPECT_TRUE(waitServerStatus(c.id, QStringLiteral("delivered"))) << c.name << ": " << serverStatus(c.id).toStdString();
        EXPECT_EQ(logged(QStringLiteral("Reported decryption failure for message ") + c.id), 0) << c.name;
        EXPECT_EQ(logged(QStringLiteral("🔐 TEXT REWRAP: %1 still does not open here").arg(c.id)), 0) << c.name;
    }
}

// The sender's key could not be fetched: the server went out of reach while
// B was opening a text. Nothing is wrong with the text, so its sender is not
// told of a failure: it waits, locked, and opens once the server answers.
class UnreachableKeysReceiveStandin : public ReceiveStandin {
protected:
    UnreachableKeysReceiveStandin() { keysRetryFirstMs = 200; }
};

TEST_F(UnreachableKeysReceiveStandin, ATextWhoseSendersKeyCannotBeFetchedOpensOnceTheServerAnswers)
{
    const QString talk = direct();
    // B has never fetched A's key: the first text asks for it, and that ask is held.
    proxy->holdRequests("GET /rest/v1/user_public_keys");
    const QString text = QStringLiteral("sealed while the server went away");
    const QString id = send(sealedText(*a, talk, text));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("🔐 DECRYPTION: Incoming message ") + id) > 0; }, 20000));
    proxy->refuse();
    proxy->releaseRequests();
    ASSERT_TRUE(waitStored(id));
    EXPECT_EQ(stored(id)->content, std::optional(chat::IncomingMessageHandler::kLockedPlaceholder));
    ASSERT_TRUE(proxy->allow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->content == std::optional(text); }, 30000))
        << stored(id)->content.value_or(QString()).toStdString();
    EXPECT_TRUE(waitServerStatus(id, QStringLiteral("delivered"))) << serverStatus(id).toStdString();
    EXPECT_EQ(logged(QStringLiteral("Reported decryption failure for message ") + id), 0);
    EXPECT_EQ(logged(QStringLiteral("Failed to report decryption failure for ") + id), 0);
}

}  // namespace
}  // namespace orvo::test
