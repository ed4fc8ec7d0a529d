// Group rekey signals on the stand-in over the test cluster: the backend's
// triggers write a signal when a member leaves or publishes a new key; B's
// whole chat rotates the epoch once for a signal that still stands (live or
// caught up at start), never again for one already answered, and a new epoch
// row lets B read what it could not. A concurrent rotation is forced to come
// before B hears the signal, or before B's own rotation reaches the server.
// B's reconnects and A's own signal handling run on hand-driven clocks, past
// or within the 20 s coalescing.
#include "chat/services/chat_sending.h"
#include "chat/services/decryption_recovery.h"
#include "chat/services/rekey_signals.h"
#include "tests/chat/services/group_epoch_rows.h"
#include "tests/chat/services/receive_standin_fixture.h"
#include "tests/chat/support/fake_status_clock.h"

namespace orvo::test {
namespace {

// The expected ids are sorted because QStringList compares element by element: the order in which
// a test names the members must not decide whether they match wrapTargets. The list comes in by
// value, so the caller's own list stays as it was.
QStringList rekeyIds(QStringList ids)
{
    ids.sort();
    return ids;
}

// A and C act through their own group services straight against the server, while B is a whole
// running chat behind the proxy. A test can therefore stall B's frames or requests without
// stopping A.
class RekeySignalsStandin : public ReceiveStandin {
protected:
    // The reference is reached through the running session, so fetch it anew after the facade is
    // reset or started again.
    chat::RekeySignals& rekeys() { return facade->session()->recovery()->rekeys(); }
    QJsonArray serviceGet(const QString& path) { return rows().get(path); }
    int latestEpoch(const QString& conversation) { return rows().latestEpoch(conversation); }
    QStringList wrapTargets(const QString& conversation, int epoch) { return rows().wrapTargets(conversation, epoch); }
    GroupEpochRows rows() { return GroupEpochRows{*server}; }
    // The members become the participant rows, while others lists whom A wraps the epoch 1 key for
    // besides itself. The two lists must name the same people, or a member starts without a key.
    QString keyedGroup(const QList<QJsonObject>& members, const QStringList& others)
    {
        const QString id = conversation(true, members);
        const auto made = await<QStringList>(
            [&](QObject* ctx, auto d) { a->groups->bootstrapGroupEpochOneIfAbsent(id, a->id(), others, ctx, d); });
        // EXPECT and not ASSERT, because a function that returns a value cannot contain gtest's
        // ASSERT macros.
        EXPECT_TRUE(made.ok()) << made.error.toStdString();
        return id;
    }
    QString keyedGroup() { return keyedGroup({QJsonObject{{"user_id", a->id()}, {"role", "admin"}}, QJsonObject{{"user_id", b.id}},
                                              QJsonObject{{"user_id", c->id()}}},
                                             {b.id, c->id()}); }
    // Leaving keeps the participant row and only stamps left_at in UTC. This update is what makes
    // the server write the leave signal, so no test posts that first signal itself.
    void leave(const QString& conversation, const QString& userId)
    {
        patch(QStringLiteral("participants?conversation_id=eq.%1&user_id=eq.%2").arg(conversation, userId),
              {{"left_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
    }
    QJsonArray signalsOf(const QString& conversation)
    {
        return serviceGet(QStringLiteral("group_peer_rekey_signals?select=*&conversation_id=eq.%1&order=created_at.asc").arg(conversation));
    }
    // A signal row written now by the server, as its trigger would.
    QJsonObject signalNow(const QString& conversation, const QString& affected, const QString& keyId)
    {
        const QString id = receiveId();
        post(QStringLiteral("group_peer_rekey_signals"),
             QJsonArray{QJsonObject{{"id", id}, {"conversation_id", conversation}, {"affected_user_id", affected}, {"public_key_id", keyId}}});
        // The row is read back instead of reusing the posted object, so that the handler also gets
        // the columns filled in by the server, such as created_at.
        return serviceGet(QStringLiteral("group_peer_rekey_signals?select=*&id=eq.") + id).first().toObject();
    }
    // Feeds one row straight to a handler, without any subscription. A timeout leaves only this
    // helper, since ASSERT returns from the function it stands in; the calling test goes on with
    // the failure recorded.
    void handle(chat::RekeySignals& handler, const QJsonObject& row, const QString& userId)
    {
        auto done = handler._handleGroupPeerRekeySignal(row, userId);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 60000));
    }
    // Counts the matching log lines so far, not just new ones. A test that waits for the same text
    // repeatedly has to raise times at each round.
    bool waitLogged(const QString& text, int times = 1, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return logged(text) >= times; }, ms);
    }
    // Log lines show an id as its first eight characters and an ellipsis, so expected texts must
    // be shortened the same way.
    static QString first8(const QString& id) { return id.left(8) + QStringLiteral("…"); }
};

// C leaves while A rotates too: one new epoch either way. B hears the signal
// only after A's epoch (answered), or B's own rotation reaches the server
// after A's and adopts it (the unique violation).
TEST_F(RekeySignalsStandin, ALeavingMemberIsRotatedOutOnceEvenWithAConcurrentRotation)
{
    struct Case {
        const char* name;
        bool holdFrames;   // B hears nothing until A's epoch is in
        bool holdRotation; // B's rotation waits at its proxy until A's epoch is in
        // %1 stands for the shortened group id and %2 for the shortened id of C; both are filled
        // in just before the wait.
        const char* logged;
        // A rotation that ends by adopting A's epoch still counts, hence 1 in the second case
        // although the epoch row is A's.
        int rotationsOfB;
    };
    const QList<Case> cases{{"heard after A's epoch", true, false, "PEER_REKEY: already answered conv=%1 epoch=2", 0},
                            {"rotation behind A's", false, true, "PEER_REKEY: rotated conv=%1 epoch=2 peer=%2 reason=leave", 1}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Both cases run against the same chat of B, whose counter keeps growing, so only the
        // difference belongs to this case.
        const int rotationsBefore = rekeys().rotations();
        const QString team = keyedGroup();
        // The holds start after the group has its first epoch and before C leaves. Set any later,
        // B could hear the signal or finish its rotation before A's.
        if (test.holdFrames) proxy->setServerFrameMode(LoopbackProxy::FrameMode::hold);
        if (test.holdRotation) proxy->holdRequests("POST /rest/v1/rpc/rotate_group_epoch_atomic");
        leave(team, c->id());
        ASSERT_EQ(signalsOf(team).size(), 1);
        // A leave signal carries the word "leave" in the column where a key publication has the id
        // of the new key.
        EXPECT_EQ(signalsOf(team).first().toObject().value(QStringLiteral("public_key_id")).toString(), QStringLiteral("leave"));
        if (test.holdRotation) {
            // One held request proves that B has heard the signal and decided to rotate. If A
            // rotated before that, B might find epoch 2 already there and this would turn into the
            // first case.
            ASSERT_TRUE(QTest::qWaitFor([&] { return proxy->heldRequests() == 1; }, 30000));
        }
        const auto rotated = await<chat::GroupEpochRotationOutcome>([&](QObject* ctx, auto d) {
            a->groups->rotateGroupEncryptionEpoch({a->id(), b.id}, a->id(), team, QStringLiteral("peer_rekey"), ctx, d);
        });
        ASSERT_TRUE(rotated.ok()) << rotated.error.toStdString();
        EXPECT_EQ(rotated.value->epoch, 2);
        proxy->setServerFrameMode(LoopbackProxy::FrameMode::pass);
        proxy->releaseRequests();
        // The log line marks the end of B's handling, so the counter and the epoch rows read below
        // are settled.
        ASSERT_TRUE(waitLogged(QString::fromLatin1(test.logged).replace(QLatin1String("%1"), first8(team)).replace(QLatin1String("%2"), first8(c->id()))));
        EXPECT_EQ(rekeys().rotations() - rotationsBefore, test.rotationsOfB);
        // Epoch 3 here would mean that A and B had each rotated C out, one after the other.
        EXPECT_EQ(latestEpoch(team), 2);
        EXPECT_EQ(wrapTargets(team, 2), rekeyIds({a->id(), b.id}));
        // B's next message goes out under the epoch C has no wrap of.
        chat::TextSendRequest request;
        request.providedMessageId = receiveId();
        request.content = QStringLiteral("without C");
        request.conversationId = team;
        auto sent = facade->session()->sending()->sender().sendMessage(request);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sent.isFinished(); }, 60000));
        ASSERT_TRUE(sent.result());
        const QJsonArray rows = serviceGet(QStringLiteral("messages?select=encryption_epoch&id=eq.") + *request.providedMessageId);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().toObject().value(QStringLiteral("encryption_epoch")).toInt(), 2);
        // C asks for the key of epoch 2 under its own id and must be refused one, since the epoch
        // was wrapped for A and B alone.
        EXPECT_FALSE(await<chat::SecureBytes>([&](QObject* ctx, auto d) {
                         c->groups->loadOrFetchGroupSymmetricKey(team, c->id(), 2, ctx, d);
                     }).ok());
        // Looked at once more, because neither B's send nor C's failed fetch may start another
        // epoch.
        EXPECT_EQ(latestEpoch(team), 2);
    }
}

TEST_F(RekeySignalsStandin, ALeaveMissedWhileOfflineIsCaughtUpAtTheNextStart)
{
    const QString team = keyedGroup();
    // B has to be completely down before C leaves: the facade goes first, then a session still
    // running is ended and waited for, then the static state is reset. With a live session left
    // over, the signal could be answered at once and the catch-up would go untested.
    facade.reset();
    if (auto running = chat::ChatSession::current()) {
        auto ended = running->end();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.isFinished(); }, 15000));
    }
    chat::OrvoChat::resetForTests();
    leave(team, c->id());
    // The signal was written while B was down, so the rotation awaited below can only come from
    // what B reads at its start.
    startB();
    ASSERT_TRUE(waitLogged(QStringLiteral("PEER_REKEY: rotated conv=%1 epoch=2 peer=%2 reason=leave").arg(first8(team), first8(c->id()))));
    EXPECT_EQ(latestEpoch(team), 2);
    EXPECT_EQ(wrapTargets(team, 2), rekeyIds({a->id(), b.id}));
}

// B's whole chat on a hand-driven clock: its channel keeper's, timers' and rekey signals' time.
class RekeySignalsOnAClock : public RekeySignalsStandin {
protected:
    // The setup gets a pointer to the fixture's clock, not a copy, so advance() moves the time
    // that the running session reads.
    void adjustSetup(chat::ChatSessionSetup& setup) override { setup.clock = &clock; }
    // The clock is moved on the service thread, so the time never jumps in the middle of a step
    // running there. The call blocks, so the new time holds once it returns.
    void advance(qint64 ms)
    {
        facade->session()->onServiceThreadBlocking([&](chat::MessageService&) { clock.advance(ms); });
    }
    FakeStatusClock clock;
};

TEST_F(RekeySignalsOnAClock, AKeyPublicationAnsweredByAnEpochRotatesNothingOnReconnects)
{
    const QString team = keyedGroup();
    ASSERT_TRUE(c->device.generate());  // a new key of C: the trigger writes the signal
    ASSERT_TRUE(waitLogged(QStringLiteral("PEER_REKEY: rotated conv=%1 epoch=2 peer=%2 reason=key_publication").arg(first8(team), first8(c->id()))));
    ASSERT_EQ(rekeys().rotations(), 1);
    for (int i = 0; i < 5; ++i) {
        // Past the coalescing of one group's signals: only the epoch tells the signal was answered.
        advance(chat::RekeySignals::kCoalesceMs + 1000);
        // The count is read before the refresh is asked for; read afterwards, it might already
        // include the new subscription and the wait would never end.
        const int before = facade->session()->timesSubscribed();
        facade->session()->onServiceThread([](chat::MessageService& service) { (void)service.quickRefreshSubscription(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return facade->session()->timesSubscribed() > before; }, 30000));
        // The log count is cumulative: the third round, with i = 2, needs three such lines, so
        // every reconnect must have looked at the old signal again.
        ASSERT_TRUE(waitLogged(QStringLiteral("PEER_REKEY: already answered conv=") + first8(team), i + 1));
    }
    EXPECT_EQ(rekeys().rotations(), 1);
    EXPECT_EQ(latestEpoch(team), 2);
    // No coalesced line at all shows that the 20 s window suppressed nothing here and that the
    // epoch check did the work.
    EXPECT_EQ(logged(QStringLiteral("PEER_REKEY: coalesced conv=") + first8(team)), 0);
}

TEST_F(RekeySignalsStandin, SignalsOfOneGroupCoalesceWithin20Seconds)
{
    // B is no member of this group, so the rotations counted are those of the handler built below.
    Sender dora(*server, QStringLiteral("dora"));
    const QString team = keyedGroup({QJsonObject{{"user_id", a->id()}, {"role", "admin"}}, QJsonObject{{"user_id", c->id()}},
                                     QJsonObject{{"user_id", dora.id()}}},
                                    {c->id(), dora.id()});
    leave(team, c->id());
    ASSERT_EQ(signalsOf(team).size(), 1);
    FakeStatusClock clock;
    // Built over A's services and the local clock. Nothing subscribes it, so it sees just the rows
    // passed to handle().
    chat::RekeySignals handler({*a->groups, *a->device.queries, *a->device.rest, &clock, {}, {}});
    handle(handler, signalsOf(team).first().toObject(), a->id());
    EXPECT_EQ(handler.rotations(), 1);
    EXPECT_EQ(latestEpoch(team), 2);
    clock.advance(5000);
    // Five seconds after the first rotation the window is still open, so even a new signal row
    // leaves the count at 1.
    handle(handler, signalNow(team, c->id(), QStringLiteral("leave")), a->id());
    EXPECT_EQ(handler.rotations(), 1);
    EXPECT_GE(logged(QStringLiteral("PEER_REKEY: coalesced conv=") + first8(team)), 1);
    clock.advance(20000);
    // Now 25 s after the first rotation and 20 s after the coalesced signal. The row is newer than
    // epoch 2, so that epoch is no answer to it and epoch 3 follows.
    handle(handler, signalNow(team, c->id(), QStringLiteral("leave")), a->id());
    EXPECT_EQ(handler.rotations(), 2);
    EXPECT_EQ(latestEpoch(team), 3);
    EXPECT_EQ(wrapTargets(team, 3), rekeyIds({a->id(), dora.id()}));
}

TEST_F(RekeySignalsStandin, SignalsThatNoLongerStandRotateNothing)
{
    Sender dora(*server, QStringLiteral("dora"));
    const QString team = keyedGroup({QJsonObject{{"user_id", a->id()}, {"role", "admin"}}, QJsonObject{{"user_id", c->id()}},
                                     QJsonObject{{"user_id", dora.id()}}},
                                    {c->id(), dora.id()});
    const QString alone = conversation(true, {QJsonObject{{"user_id", a->id()}, {"role", "admin"}}});
    // C leaves first, so that a key signal about C is out of date below. The leave signal this
    // writes is never handed to the handler, which is why the group can stay at epoch 1.
    leave(team, c->id());
    chat::RekeySignals handler({*a->groups, *a->device.queries, *a->device.rest, nullptr, {}, {}});
    struct Case {
        const char* name;
        QString conversation;
        QString affected;
        QString keyId;
    };
    // Each row contradicts the participants as they are now, or concerns nobody the user could
    // rotate out. The random id in the second case plays a published key, as anything but "leave"
    // does.
    const QList<Case> cases{{"leave of a member still in", team, dora.id(), QStringLiteral("leave")},
                            {"key of a member who left", team, c->id(), receiveId()},
                            {"about the user himself", team, a->id(), QStringLiteral("leave")},
                            {"the user alone in the group", alone, c->id(), QStringLiteral("leave")}};
    for (const Case& test : cases) handle(handler, signalNow(test.conversation, test.affected, test.keyId), a->id());
    // A row without affected user and key id must also finish, and without a rotation.
    handle(handler, QJsonObject{{"conversation_id", team}}, a->id());
    EXPECT_EQ(handler.rotations(), 0);
    EXPECT_EQ(latestEpoch(team), 1);
}

TEST_F(RekeySignalsStandin, LockedMessagesOpenWhenTheirEpochRowArrives)
{
    const QString team = keyedGroup();
    // B hears nothing while A makes epoch 2 and the row is taken away again.
    proxy->setServerFrameMode(LoopbackProxy::FrameMode::hold);
    // All three members stay in, so B does get a wrap of epoch 2; only its absence from the server
    // keeps B from reading the message later.
    const auto rotated = await<chat::GroupEpochRotationOutcome>([&](QObject* ctx, auto d) {
        a->groups->rotateGroupEncryptionEpoch({a->id(), b.id, c->id()}, a->id(), team, QStringLiteral("test"), ctx, d);
    });
    ASSERT_TRUE(rotated.ok()) << rotated.error.toStdString();
    // The wraps are saved before the epoch is deleted. They hold the very key the message is
    // sealed with; a fresh rotation would bring another key and the message would stay locked.
    const QJsonArray wraps = serviceGet(QStringLiteral("group_key_wraps?select=*&conversation_id=eq.%1&epoch=eq.2").arg(team));
    ASSERT_EQ(wraps.size(), 3);
    // A's key is taken while epoch 2 still exists on the server, since the message is sealed after
    // the row is gone.
    const chat::GroupSendKey key = a->groupKey(team);
    ASSERT_EQ(key.epoch, 2);
    const auto removed = server->send("DELETE", QStringLiteral("/rest/v1/group_encryption_epochs?conversation_id=eq.%1&epoch=eq.2").arg(team),
                                      {}, server->serviceKey());
    ASSERT_LT(removed.status, 300);
    const chat::EncryptedData sealed = chat::GroupKeyService::encryptGroupMessage(QStringLiteral("under epoch two"), key.groupKey);
    // The row is written directly, with empty content and the text only in encrypted_content, so B
    // can show it only by decrypting under epoch 2.
    const QString id = send({{"id", receiveId()}, {"conversation_id", team}, {"sender_id", a->id()}, {"content", ""},
                             {"message_type", "text"}, {"is_encrypted", true}, {"encryption_epoch", 2},
                             {"encrypted_content", sealed.encrypted},
                             {"encryption_metadata", QJsonObject{{"iv", sealed.iv}, {"authTag", sealed.authTag.value_or(QString())}}},
                             {"status", "sent"}});
    proxy->setServerFrameMode(LoopbackProxy::FrameMode::pass);
    proxy->releaseHeldFrames();
    ASSERT_TRUE(waitStored(id));
    // B keeps the message although it cannot open it. Were the text readable already, the last
    // check would prove nothing.
    EXPECT_NE(stored(id)->content, QStringLiteral("under epoch two"));

    // The epoch comes back with its wraps in one transaction, as a rotation writes them.
    QJsonArray wrapArgs;
    for (const QJsonValue& wrap : wraps) wrapArgs.append(wrap);
    const auto back = server->sendJson("POST", QStringLiteral("/rest/v1/rpc/rotate_group_epoch_atomic"),
                                       QJsonDocument(QJsonObject{{"p_conversation_id", team}, {"p_epoch", 2},
                                                                 {"p_creator_id", a->id()}, {"p_reason", "test"},
                                                                 {"p_wraps", wrapArgs}}),
                                       server->serviceKey());
    ASSERT_LT(back.status, 300) << back.body.toStdString();
    // Nothing is sent again and B is not restarted: the arrival of the epoch row alone has to open
    // the stored message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->content == QStringLiteral("under epoch two"); }, 30000))
        << stored(id)->content.value_or(QString()).toStdString();
}

}  // namespace
}  // namespace orvo::test
