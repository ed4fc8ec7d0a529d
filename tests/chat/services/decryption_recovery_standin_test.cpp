// Healing of messages a peer could not decrypt, on the stand-in over the test
// cluster: B's whole chat (the user who sent them) behind its own network,
// A and C as peer devices reading the server rows with their own keys and
// reporting as their clients do. B re-encrypts in place, a peer then reads the
// text or the file, and B's statuses step back only from "decryption_failed"
// to "sent".
#include "chat/database/message_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "tests/chat/services/recovery_standin_fixture.h"

namespace orvo::test {
namespace {

QStringList recoveryIds(QStringList ids)
{
    ids.sort();
    return ids;
}

class DecryptionRecoveryStandin : public RecoveryStandin {};

TEST_F(DecryptionRecoveryStandin, ADirectTextSealedWithAWrongSecretHealsInPlaceAndEndsDelivered)
{
    const QString talk = direct();
    // The test seam: B's stored secret of the conversation is not the one A can agree.
    keys.entries.insert(chat::ChatKeyNames::sharedSecret(talk),
                        chat::CryptoPrimitives::toBase64(chat::CryptoPrimitives::randomBytes(32).toByteArray()));
    const QString id = sendAsB(QStringLiteral("ping"), talk);
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("sent")));
    const QJsonObject first = serverRow(id);
    EXPECT_FALSE(peerReads(*a, first).ok());
    report(*a, id, QStringLiteral("decryption_failed"));

    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id));
    const QJsonObject rewritten = serverRow(id);
    EXPECT_EQ(rewritten.value(QStringLiteral("id")).toString(), id);
    EXPECT_EQ(rewritten.value(QStringLiteral("status")).toString(), QStringLiteral("sent"));
    EXPECT_NE(rewritten.value(QStringLiteral("encrypted_content")), first.value(QStringLiteral("encrypted_content")));
    EXPECT_EQ(rewritten.value(QStringLiteral("content")).toString(), QString());
    const auto read = peerReads(*a, rewritten);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(*read.value, QStringLiteral("ping"));
    EXPECT_EQ(stored(id)->status, QStringLiteral("sent"));
    EXPECT_EQ(stored(id)->content, QStringLiteral("ping"));

    report(*a, id, QStringLiteral("delivered"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(id)->status == QStringLiteral("delivered"); }, 20000));
    EXPECT_EQ(logged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reencryption().attempts(id) == 0; }, 5000));
    const QStringList history = StatusHistory::read(*database)[id];
    EXPECT_EQ(history.mid(history.indexOf(QStringLiteral("decryption_failed"))),
              (QStringList{"decryption_failed", "sent", "delivered"}))
        << history.join(u' ').toStdString();
    EXPECT_TRUE(wrongSteps().isEmpty()) << wrongSteps().join(u',').toStdString();
}

TEST_F(DecryptionRecoveryStandin, AFourthFailureAfterThreeAttemptsWaitsForTheManualResend)
{
    const QString talk = direct();
    const QString id = sendAsB(QStringLiteral("again and again"), talk);
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("sent")));
    // A is away: only the server role sets the status, four times.
    for (int round = 1; round <= 4; ++round) {
        patch(QStringLiteral("messages?id=eq.") + id, {{"status", "decryption_failed"}});
        if (round <= 3) {
            ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id, round)) << round;
            ASSERT_TRUE(waitLogged(QStringLiteral("🔁 AUTO-RESEND: rewrap completed for %1 (attempt %2/3)").arg(id).arg(round)));
            ASSERT_TRUE(waitServerStatus(id, QStringLiteral("sent")));
        }
    }
    ASSERT_TRUE(waitLogged(QStringLiteral("🔁 AUTO-RESEND: %1 hit max attempts (3), waiting for manual resend").arg(id)));
    EXPECT_EQ(logged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id), 3);
    EXPECT_EQ(stored(id)->status, QStringLiteral("decryption_failed"));
    // The recipient hears it is spent, and stops waiting for keys; the ciphertext stays.
    const QJsonValue cipher = serverRow(id).value(QStringLiteral("encrypted_content"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return refused(id); }, 20000));
    EXPECT_EQ(serverRow(id).value(QStringLiteral("encrypted_content")), cipher);
    EXPECT_EQ(serverRow(id).value(QStringLiteral("status")).toString(), QStringLiteral("decryption_failed"));
    EXPECT_TRUE(wrongSteps().isEmpty()) << wrongSteps().join(u',').toStdString();
}

// B's reconciliation waits long here, so only the backfill hears what B missed.
class BackfillRecoveryStandin : public DecryptionRecoveryStandin {
protected:
    void adjustSetup(chat::ChatSessionSetup& setup) override { setup.timings.reconciliationMs = 600000; }
};

// A failure reported while B was offline is heard first by the backfill the
// rebuilt channel runs (the reconciliation would then find the status already
// stored and start nothing): that road seals the text again too, and its
// attempt counts among the same three.
TEST_F(BackfillRecoveryStandin, AFailureHeardFirstByTheBackfillIsSealedAgain)
{
    const QString talk = direct();
    const QString id = sendAsB(QStringLiteral("while you were away"), talk);
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("sent")));
    const QJsonObject first = serverRow(id);
    proxy->refuse();
    report(*a, id, QStringLiteral("decryption_failed"));
    ASSERT_TRUE(proxy->allow());

    ASSERT_TRUE(waitLogged(QStringLiteral("🔑 SYNC: Recipient could not decrypt message ") + id, 1, 60000));
    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id));
    EXPECT_EQ(logged(QStringLiteral("📝 RECONCILIATION: Updating ") + id), 0);
    const QJsonObject rewritten = serverRow(id);
    EXPECT_EQ(rewritten.value(QStringLiteral("status")).toString(), QStringLiteral("sent"));
    EXPECT_NE(rewritten.value(QStringLiteral("encrypted_content")), first.value(QStringLiteral("encrypted_content")));
    EXPECT_EQ(peerReads(*a, rewritten).value, std::optional(QStringLiteral("while you were away")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->status == QStringLiteral("sent"); }, 10000));
    EXPECT_EQ(reencryption().attempts(id), 1);
    EXPECT_TRUE(wrongSteps().isEmpty()) << wrongSteps().join(u',').toStdString();
}

// B's reconciliation comes often here: it is the road that hears these.
class MissedReportRecoveryStandin : public DecryptionRecoveryStandin {
protected:
    void adjustSetup(chat::ChatSessionSetup& setup) override { setup.timings.reconciliationMs = 2000; }
};

// A failure reported while B's channel was down, for a text B holds as read
// (A read it on a device whose key is gone since), or one whose answer B lost
// (its status stored, the attempt then under way took no second one): the
// backfill after the rebuild reads only texts still on their way and the
// comparison of the newest own messages passes these too, so before, no road
// sealed them again and A's copy stayed locked. The reconciliation asks the
// server for the failures it holds and seals each again.
TEST_F(MissedReportRecoveryStandin, AFailureNoReceiptAnsweredIsSealedAgainByTheReconciliation)
{
    const QString talk = direct();
    struct Case {
        QString text;
        QString heldAs;  // B's status of it when the report comes
        QString id;
    };
    std::vector<Case> cases{{QStringLiteral("read before her new key"), QStringLiteral("read"), {}},
                            {QStringLiteral("answer lost"), QStringLiteral("decryption_failed"), {}}};
    for (Case& one : cases) {
        one.id = sendAsB(one.text, talk);
        ASSERT_TRUE(waitServerStatus(one.id, QStringLiteral("sent")));
    }
    report(*a, cases[0].id, QStringLiteral("read"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(cases[0].id)->status == QStringLiteral("read"); }, 20000));
    proxy->refuse();
    chat::MessageQueries(*database).updateMessageStatus(cases[1].id, QStringLiteral("decryption_failed"), std::nullopt).waitForFinished();
    QHash<QString, QJsonValue> before;
    for (const Case& one : cases) {
        before.insert(one.id, serverRow(one.id).value(QStringLiteral("encrypted_content")));
        report(*a, one.id, QStringLiteral("decryption_failed"));
    }
    ASSERT_TRUE(proxy->allow());

    for (const Case& one : cases) {
        SCOPED_TRACE(one.heldAs.toStdString());
        ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + one.id, 1, 60000));
        const QJsonObject rewritten = serverRow(one.id);
        EXPECT_EQ(rewritten.value(QStringLiteral("status")).toString(), QStringLiteral("sent"));
        EXPECT_NE(rewritten.value(QStringLiteral("encrypted_content")), before.value(one.id));
        EXPECT_EQ(peerReads(*a, rewritten).value, std::optional(one.text));
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored(one.id)->status == QStringLiteral("sent"); }, 10000));
        EXPECT_EQ(reencryption().attempts(one.id), 1);
    }
    // Answered: the later runs leave them alone.
    const int runs = logged(QStringLiteral("🔍 RECONCILIATION: Checking for status inconsistencies"));
    ASSERT_TRUE(waitLogged(QStringLiteral("🔍 RECONCILIATION: Checking for status inconsistencies"), runs + 2, 30000));
    for (const Case& one : cases) EXPECT_EQ(logged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + one.id), 1);
    EXPECT_TRUE(wrongSteps().isEmpty()) << wrongSteps().join(u',').toStdString();
}

TEST_F(DecryptionRecoveryStandin, AGroupMemberWithoutTheWrapGetsANewEpochAndReadsTheRewrite)
{
    const QString team = keyedGroup();
    dropWrap(team, 1, c->id());
    const QString id = sendAsB(QStringLiteral("hello team"), team);
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("sent")));
    EXPECT_EQ(serverRow(id).value(QStringLiteral("encryption_epoch")).toInt(), 1);
    EXPECT_FALSE(peerReads(*c, serverRow(id)).ok());
    report(*c, id, QStringLiteral("decryption_failed"));

    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id));
    EXPECT_GE(logged(QStringLiteral("🔐 TEXT REWRAP: rotated group epoch before rewrap for ") + team), 1);
    const QJsonObject rewritten = serverRow(id);
    EXPECT_EQ(rewritten.value(QStringLiteral("encryption_epoch")).toInt(), 2);
    EXPECT_EQ(wrapTargets(team, 2), recoveryIds({a->id(), b.id, c->id()}));
    const auto read = peerReads(*c, rewritten);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(*read.value, QStringLiteral("hello team"));
    const auto alsoA = peerReads(*a, rewritten);
    EXPECT_TRUE(alsoA.ok() && *alsoA.value == QStringLiteral("hello team"));
}

// The server keeps each member's failure: another member's receipt leaves the
// row as it is, so the sender still sees the failure and hears nothing that
// looks like a second one; it ends with that member's own receipt (the best
// status reported then shows) or with the sender's rewrite.
TEST_F(DecryptionRecoveryStandin, AMembersFailureStandsUntilThatMemberReadsItOrTheSenderRewritesIt)
{
    Sender dora(*server, QStringLiteral("dora"));
    const QString team = conversation(true, {QJsonObject{{"user_id", a->id()}, {"role", "admin"}}, QJsonObject{{"user_id", b.id}},
                                             QJsonObject{{"user_id", c->id()}}, QJsonObject{{"user_id", dora.id()}}});
    const QString id = send(plainRow(a->id(), team));
    // B's whole chat acknowledges by itself; the steps below come after it.
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("delivered")));
    struct Step {
        Sender* who;
        const char* status;
        const char* expected;
    };
    const auto run = [&](const QList<Step>& steps) {
        for (const Step& step : steps) {
            report(*step.who, id, QLatin1String(step.status), true);
            EXPECT_EQ(serverStatus(id).toStdString(), step.expected) << (step.who == c.get() ? "C " : "D ") << step.status;
        }
    };
    const auto changedAt = [&] { return serverRow(id).value(QStringLiteral("updated_at")).toString(); };
    run({{c.get(), "decryption_failed", "decryption_failed"}});
    const QString failedAt = changedAt();
    run({{&dora, "delivered", "decryption_failed"}, {&dora, "read", "decryption_failed"}});
    EXPECT_EQ(changedAt(), failedAt);
    // D's read is on record as its group receipt (written after the status call).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !serviceGet(QStringLiteral("message_delivery_receipts?select=status&status=eq.read&message_id=eq.%1&user_id=eq.%2")
                               .arg(id, dora.id()))
                    .isEmpty();
    }, 15000));
    run({{c.get(), "delivered", "read"}});
    run({{c.get(), "decryption_failed", "decryption_failed"}});
    // The sender writes the message anew: the old ciphertext's failures are answered.
    patch(QStringLiteral("messages?id=eq.") + id, {{"content", "again"}, {"status", "sent"}});
    run({{&dora, "delivered", "delivered"}});
}

TEST_F(DecryptionRecoveryStandin, AReplyIsResentWithItsLinkAndItsPreview)
{
    const QString talk = direct();
    const QString original = sendAsB(QStringLiteral("first"), talk);
    const QString id = receiveId();
    // The chat file keeps at most 100 characters of a preview: the longest goes out whole.
    const QString preview = QString(100, QLatin1Char('r'));
    // The row as B's client wrote it; the local copy carries the plaintext and the reply.
    send(plainRow(b.id, talk, {{"id", id}, {"status", "decryption_failed"}, {"reply_to_message_id", original}}));
    storeOwn(id, talk, QStringLiteral("text"), QStringLiteral("  my answer  "), [&](chat::MessagesCompanion& m) {
        m.replyToMessageId = std::optional(original);
        m.replyPreview = std::optional(preview);
    });
    ASSERT_TRUE(settle(reencryption().reencryptTextMessageInPlaceAfterDecryptFailure(id)));
    const QJsonObject row = serverRow(id);
    EXPECT_EQ(row.value(QStringLiteral("reply_to_message_id")).toString(), original);
    const auto text = peerReads(*a, row);
    ASSERT_TRUE(text.ok()) << text.error.toStdString();
    EXPECT_EQ(*text.value, QStringLiteral("my answer"));
    const auto reply = peerReads(*a, row, "encrypted_reply_preview", "reply_encryption_metadata");
    ASSERT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(*reply.value, preview);
    EXPECT_EQ(stored(id)->replyPreview, preview);
    EXPECT_EQ(stored(id)->status, QStringLiteral("sent"));
}

// A signed out and in (a new key) and could not open B's texts sealed for
// its earlier key; B's file no longer holds them (its own sign-out, or a new
// device) or holds one only locked. B opens each server row with A's earlier
// key (B's own key is the same) and seals it again for A's new one, which A
// then reads; a row no key here opens stays as it was.
TEST_F(DecryptionRecoveryStandin, TextsThisFileDoesNotHoldAreResealedFromTheirRowsForThePeersNewKey)
{
    const QString talk = direct();
    const QString gone = sendAsB(QStringLiteral("sent before the wipe"), talk);
    const QString locked = sendAsB(QStringLiteral("kept only locked"), talk);
    ASSERT_TRUE(waitServerStatus(locked, QStringLiteral("sent")));
    database->run([&](chat::ChatDatabaseBase& db) {
        (void)db.messages().deleteWhere(QStringLiteral("\"id\" IN (?, ?)"), {gone, locked});
    }).waitForFinished();
    storeOwn(locked, talk, QStringLiteral("text"), chat::DatabaseService::encryptedPlaceholder);
    ASSERT_FALSE(stored(gone).has_value());

    const auto cleared = await<bool>([&](QObject* c, auto d) { chat::EncryptionService::clearKeys(&a->device.keys, a->device.names(), c, d); });
    ASSERT_TRUE(cleared.ok()) << cleared.error.toStdString();
    a->device.restart();
    ASSERT_TRUE(a->device.generate());
    for (const QString& id : {gone, locked}) {
        EXPECT_FALSE(peerReads(*a, serverRow(id)).ok()) << "sealed for A's earlier key";
        report(*a, id, QStringLiteral("decryption_failed"));
        ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id)) << id.toStdString();
    }
    const QJsonObject rewritten = serverRow(gone);
    EXPECT_EQ(rewritten.value(QStringLiteral("status")).toString(), QStringLiteral("sent"));
    const auto read = peerReads(*a, rewritten);
    EXPECT_EQ(read.value, std::optional(QStringLiteral("sent before the wipe"))) << read.error.toStdString();
    EXPECT_EQ(peerReads(*a, serverRow(locked)).value, std::optional(QStringLiteral("kept only locked")));

    // Sealed by someone else's secret: B cannot open it, the row stays.
    const QString foreign = receiveId();
    QJsonObject row = sealedText(*c, talk, QStringLiteral("not B's"));
    row.insert(QStringLiteral("id"), foreign);
    row.insert(QStringLiteral("sender_id"), b.id);
    row.insert(QStringLiteral("status"), QStringLiteral("decryption_failed"));
    send(row);
    EXPECT_FALSE(settle(reencryption().reencryptTextFromServerRow(foreign)));
    EXPECT_EQ(serverRow(foreign).value(QStringLiteral("encrypted_content")), row.value(QStringLiteral("encrypted_content")));
    // The recipient is told it cannot be sealed again, its ciphertext kept.
    EXPECT_TRUE(QTest::qWaitFor([&] { return refused(foreign); }, 20000));
    EXPECT_EQ(serverRow(foreign).value(QStringLiteral("encryption_metadata")).toObject().value(QStringLiteral("iv")),
              row.value(QStringLiteral("encryption_metadata")).toObject().value(QStringLiteral("iv")));
    EXPECT_FALSE(refused(gone));
}

TEST_F(DecryptionRecoveryStandin, WhatCannotBeReencryptedLeavesTheServerUntouched)
{
    const QString talk = direct();
    const QString alone = conversation(false, {QJsonObject{{"user_id", b.id}}});
    struct Case {
        const char* name;
        QString conversation;
        QString content;
        bool fromOther;
    };
    const QList<Case> cases{{"locked placeholder", talk, QStringLiteral("🔐 Message encrypted - refresh keys needed"), false},
                            {"lock sign", talk, QStringLiteral("🔐 anything"), false},
                            {"blank", talk, QStringLiteral("   "), false},
                            {"another user's", talk, QStringLiteral("not mine"), true},
                            {"no peer to find", alone, QStringLiteral("to nobody"), false}};
    for (const Case& test : cases) {
        const QString id = receiveId();
        const QString sender = test.fromOther ? a->id() : b.id;
        send(plainRow(sender, test.conversation, {{"id", id}, {"status", "decryption_failed"}, {"content", "server"}}));
        storeOwn(id, test.conversation, QStringLiteral("text"), test.content, [&](chat::MessagesCompanion& m) {
            m.senderId = sender;
        });
        EXPECT_FALSE(settle(reencryption().reencryptTextMessageInPlaceAfterDecryptFailure(id))) << test.name;
        const QJsonObject row = serverRow(id);
        EXPECT_EQ(row.value(QStringLiteral("content")).toString(), QStringLiteral("server")) << test.name;
        EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QStringLiteral("decryption_failed")) << test.name;
    }
    EXPECT_GE(logged(QStringLiteral("🔐 TEXT REWRAP DM: no recipient for conversation ") + alone), 1);

    // A picture whose local file is gone.
    const QString picture = receiveId();
    send(plainRow(b.id, talk, {{"id", picture}, {"status", "decryption_failed"}, {"message_type", "image"}}));
    const QString gone = dir.filePath(QStringLiteral("gone.jpg"));
    storeOwn(picture, talk, QStringLiteral("image"), QString(), [&](chat::MessagesCompanion& m) { m.mediaPath = std::optional(gone); });
    EXPECT_FALSE(settle(reencryption().reencryptMediaMessageInPlaceAfterDecryptFailure(picture)));
    EXPECT_GE(logged(QStringLiteral("🔐 MEDIA REWRAP: local file missing for ") + picture), 1);
    EXPECT_EQ(serverRow(picture).value(QStringLiteral("status")).toString(), QStringLiteral("decryption_failed"));
}


// Under the name kept on the row, or for a row stored before names were
// random, the one derived from its id: the object the recipient has is the one sealed again.
TEST_F(MediaRecoveryStandin, AGroupPictureIsUploadedOverItsObjectAndEveryMemberOpensIt)
{
    const QString team = keyedGroup();
    dropWrap(team, 1, c->id());
    struct Case {
        bool keptName;
        int epoch;  // each re-seal moves the group on by one
    };
    for (const auto& [keptName, epoch] : {Case{false, 2}, Case{true, 3}}) {
        SCOPED_TRACE(keptName ? "a kept name" : "a derived name");
        const QByteArray picture = chat::CryptoPrimitives::randomBytes(200 * 1024).toByteArray();
        const QString id = storedPicture(team, picture, nullptr, {}, keptName);
        EXPECT_EQ(storagePath.contains(id), !keptName) << storagePath.toStdString();
        EXPECT_TRUE(memberOpens(*c, serverRow(id)).isEmpty());
        report(*c, id, QStringLiteral("decryption_failed"));
        ASSERT_TRUE(waitLogged(QStringLiteral("🔐 MEDIA REWRAP: completed in place for %1 (image)").arg(id)));
        const QJsonObject row = serverRow(id);
        EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QStringLiteral("sent"));
        EXPECT_EQ(row.value(QStringLiteral("media_url")).toString(), mediaUrl());
        EXPECT_EQ(row.value(QStringLiteral("encryption_epoch")).toInt(), epoch);
        EXPECT_EQ(memberOpens(*c, row), picture);
        EXPECT_EQ(memberOpens(*a, row), picture);
        EXPECT_EQ(stored(id)->iv, row.value(QStringLiteral("encryption_metadata")).toObject().value(QStringLiteral("iv")).toString());
        EXPECT_FALSE(QFile::exists(QFileInfo(database->filePath()).absolutePath() + QStringLiteral("/temp_uploads/") + id +
                                   QStringLiteral(".rewrap.enc")));
    }
}

TEST_F(MediaRecoveryStandin, ACutUploadLeavesTheOldObjectAndBothRowsAsTheyWere)
{
    const QString team = keyedGroup();
    dropWrap(team, 1, c->id());
    const QByteArray picture = chat::CryptoPrimitives::randomBytes(4096).toByteArray();
    const QString id = storedPicture(team, picture);
    const QByteArray old = object();
    const QJsonObject before = serverRow(id);
    network.cut = [](const QNetworkRequest& request, QNetworkAccessManager::Operation op) {
        return request.url().path().startsWith(QLatin1String("/storage/v1/object/media_files")) &&
               op != QNetworkAccessManager::GetOperation;
    };
    report(*c, id, QStringLiteral("decryption_failed"));
    ASSERT_TRUE(waitLogged(QStringLiteral("🔁 AUTO-RESEND: attempt 1 failed for ") + id));
    network.cut = {};
    EXPECT_EQ(object(), old);
    const QJsonObject after = serverRow(id);
    EXPECT_EQ(after.value(QStringLiteral("encryption_metadata")), before.value(QStringLiteral("encryption_metadata")));
    EXPECT_EQ(after.value(QStringLiteral("status")).toString(), QStringLiteral("decryption_failed"));
    EXPECT_EQ(stored(id)->iv, oldIv);
    EXPECT_EQ(stored(id)->keyId, QStringLiteral("1"));
    EXPECT_EQ(stored(id)->status, QStringLiteral("decryption_failed"));
    // A new download of the untouched object still opens.
    EXPECT_EQ(memberOpens(*a, after), picture);
}

// B's reconciliation comes often here, over B's own pictures.
class MissedMediaReportRecoveryStandin : public MediaRecoveryStandin {
protected:
    void adjustSetup(chat::ChatSessionSetup& setup) override { setup.timings.reconciliationMs = 2000; }
};

// A picture B cannot seal again (its local file is gone, or this chat file
// does not hold it at all) is answered before its attempts are spent, and one
// whose uploads never go through once its three attempts are: its row carries
// the refusal mark, so no later reconciliation offers it again, not even
// after a restart (which counts attempts from zero), and it is logged once.
TEST_F(MissedMediaReportRecoveryStandin, APictureThatCannotBeSealedAgainIsMarkedOnceAndLeftAlone)
{
    const QString team = keyedGroup();
    dropWrap(team, 1, c->id());
    enum class Why { fileGone, notInThisFile, uploadsCut };
    struct Case {
        const char* name;
        Why why;
        QString id;
        int attempts = 0;  // made until it was marked
    };
    std::vector<Case> cases{{"its local file is gone", Why::fileGone, {}},
                            {"not in this chat file", Why::notInThisFile, {}},
                            {"every upload cut", Why::uploadsCut, {}}};
    const QString round = QStringLiteral("🔍 RECONCILIATION: Checking for status inconsistencies");
    // Two more rounds start: one whole round ran after what came before.
    const auto reconciled = [&] { return waitLogged(round, logged(round) + 2); };
    const auto spent = [](const QString& id) {
        return logged(QStringLiteral("🔁 AUTO-RESEND: %1 hit max attempts (3), waiting for manual resend").arg(id));
    };
    for (Case& one : cases) {
        SCOPED_TRACE(one.name);
        one.id = storedPicture(team, chat::CryptoPrimitives::randomBytes(4096).toByteArray());
        if (one.why == Why::fileGone) ASSERT_TRUE(QFile::remove(picturePath));
        if (one.why == Why::notInThisFile) {
            database->run([id = one.id](chat::ChatDatabaseBase& db) {
                (void)db.messages().deleteWhere(QStringLiteral("\"id\" = ?"), {id});
            }).waitForFinished();
        }
        if (one.why == Why::uploadsCut) {
            network.cut = [](const QNetworkRequest& request, QNetworkAccessManager::Operation op) {
                return request.url().path().startsWith(QLatin1String("/storage/v1/object/media_files")) &&
                       op != QNetworkAccessManager::GetOperation;
            };
        }
        report(*c, one.id, QStringLiteral("decryption_failed"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return refused(one.id); }, 60000));
        network.cut = {};
        ASSERT_TRUE(reconciled());
        one.attempts = reencryption().attempts(one.id);
        if (one.why == Why::uploadsCut) EXPECT_EQ(one.attempts, chat::MessageReencryption::kMaxAttempts);
        else EXPECT_LT(one.attempts, chat::MessageReencryption::kMaxAttempts);
        EXPECT_EQ(logged(QStringLiteral("🔐 MEDIA REWRAP: %1 cannot be sealed again here").arg(one.id)), 1);
        EXPECT_EQ(spent(one.id), one.why == Why::uploadsCut ? 1 : 0);
        EXPECT_EQ(serverRow(one.id).value(QStringLiteral("status")).toString(), QStringLiteral("decryption_failed"));
    }
    ASSERT_TRUE(reconciled());
    for (const Case& one : cases) EXPECT_EQ(reencryption().attempts(one.id), one.attempts) << one.name;
    // A further report of the spent one is not logged again.
    reencryption()._autoResendAfterDecryptFailure(cases.back().id);
    EXPECT_EQ(spent(cases.back().id), 1);

    facade.reset();
    if (auto running = chat::ChatSession::current()) {
        auto ended = running->end();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.isFinished(); }, 15000));
    }
    chat::OrvoChat::resetForTests();
    startB();
    ASSERT_TRUE(reconciled());
    for (const Case& one : cases) EXPECT_EQ(reencryption().attempts(one.id), 0) << one.name;
}

}  // namespace
}  // namespace orvo::test
