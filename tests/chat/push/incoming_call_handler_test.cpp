// The call pushes with a fake call screen and a fake backend over a real chat
// database and preference store: expiry, the block check, the answers sent
// back, the caller's hang-up and the missed-call record.
#include "chat/push/incoming_call_handler.h"

#include "chat/database/message_queries.h"
#include "tests/chat/push/push_test_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvo::test {
namespace {

using chat::IncomingCallHandler;
using chat::PushData;

// Drives IncomingCallHandler through its push entry points and plays both ends of the call by
// hand: screen signals stand for the user's answer, and the captured inbox callback stands for the
// caller. The ports record what the handler sends and reply at once from canned rows, while
// invites and messages go to real storage. A test usually starts an invite with ring(), fires one
// event, waits for the future, then reads the recordings and the stored keys. Because ring()
// watches the captured callback, that callback must be cleared before a second ring in the same
// test.
const QString kCall = QStringLiteral("dddddddd-0000-4000-8000-000000000001");

// Records what it is asked to show or end and never answers by itself; a test emits the signals
// inherited from IncomingCallScreen when it wants an answer.
class FakeCallScreen : public chat::IncomingCallScreen {
public:
    void showIncomingCall(const chat::IncomingCallRequest& request) override { shown << request; }
    void endCall(const QString& callId) override { ended << callId; }
    QList<chat::IncomingCallRequest> shown;
    QStringList ended;
};

// The label tells which step of the handler made the query, and the request keeps its method,
// filters and body for checking.
struct Sent {
    QString label;
    backend::RestRequest request;
};

class PushCalls : public PushFixture {
protected:
    // The base fixture goes first because the handler is built on its store and preferences.
    void SetUp() override
    {
        PushFixture::SetUp();
        chat::CallSignalPorts ports;
        // Replies come inside the call, before query returns. Two labels read rows a test can
        // change; the others succeed with a null value.
        ports.query = [this](const QString& label, const backend::RestQuery& query, int, QObject*,
                             chat::CallSignalPorts::Reply done) {
            sent << Sent{label, query.toRequest()};
            if (label == QLatin1String("bg_call_block_check")) return done(backend::QueryResult::ok(blockedRows));
            if (label == QLatin1String("bg_call_end_check")) return done(backend::QueryResult::ok(peerEnds));
            done(backend::QueryResult::ok(QJsonValue()));
        };
        // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared
        // whole: callId, then reason, then signalType.
        ports.broadcast = [this](const QString& channel, const QJsonObject& payload, QObject*, chat::CallSignalPorts::Sent done) {
            broadcasts << channel + QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
            done({});
        };
        // Keeps the message callback so that a test can speak as the inbox. The status callback is
        // ignored, so the handler hears nothing about the state of the channel.
        ports.subscribe = [this](const QString& channel, QObject*, std::function<void(const QJsonObject&)> onMessage,
                                 std::function<void(const QString&, const QString&)>) {
            inbox = channel;
            deliver = std::move(onMessage);
        };
        ports.leave = [this](const QString& channel) { left << channel; };
        // An empty offer means forget it, which is how a dropped invite clears its secret.
        ports.keepOffer = [this](const QString& callId, const QString& offer) {
            if (offer.isEmpty()) offers.remove(callId);
            else offers.insert(callId, offer);
        };
        ports.signedInUser = [] { return std::optional<QString>(kPushMe); };
        handler = std::make_unique<IncomingCallHandler>(*store, *preferences, screen, ports);
    }

    // A full invite from the peer to the signed-in user. Entries in extra replace the defaults,
    // since insert overwrites an existing key.
    PushData invite(const PushData& extra = {}) const
    {
        PushData data{{"type", "call.invite"}, {"callId", kCall}, {"callerId", kPushPeer}, {"calleeId", kPushMe},
                      {"callerDisplayName", "Peer"}, {"conversationId", kPushChat}, {"sdpOffer", "v=0 ice-pwd:secret"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) data.insert(it.key(), it.value());
        return data;
    }
    // Returns once the handler either finished or began listening on the inbox. Without the second
    // condition it would wait 15 seconds for a call that is rightly still ringing.
    QFuture<void> ring(const PushData& extra = {})
    {
        QFuture<void> future = handler->_processIncomingCallInvite(invite(extra));
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished() || deliver; }, 15000));
        return future;
    }
    [[nodiscard]] bool inviteKept() const
    {
        return preferences->contains(QLatin1String(IncomingCallHandler::kInvitePrefix) + kCall);
    }
    QList<Sent> sentTo(const char* label) const
    {
        QList<Sent> out;
        for (const Sent& s : sent)
            if (s.label == QLatin1String(label)) out << s;
        return out;
    }

    FakeCallScreen screen;
    QJsonArray blockedRows;
    // One row confirms the hang-up by default; an empty array makes the server deny it.
    QJsonArray peerEnds{QJsonObject{{"id", "signal-1"}}};  // the caller's end as the server holds it
    QList<Sent> sent;
    QStringList broadcasts;
    QString inbox;
    QStringList left;
    std::function<void(const QJsonObject&)> deliver;
    QMap<QString, QString> offers;  // the secret store
    // Declared last and so destroyed first, while the screen and the recordings its ports write to
    // still exist.
    std::unique_ptr<IncomingCallHandler> handler;
};

// An invite past its expiry must leave no trace: no screen, no stored key and not even the block
// query.
TEST_F(PushCalls, AnExpiredInviteIsDroppedBeforeAnyScreen)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The clock is frozen so that the expiry is measured against the same moment it was computed
    // from. ISODate drops the milliseconds, which can only move the expiry further into the past.
    handler->setClock([now] { return now; });
    auto future = handler->_processIncomingCallInvite(invite({{"expiresAt", now.addSecs(-1).toString(Qt::ISODate)}}));
    wait(future);
    EXPECT_TRUE(screen.shown.isEmpty());
    EXPECT_FALSE(inviteKept());
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(PushCalls, AnInviteRingsIsKeptAndTellsTheCaller)
{
    // A name of spaces counts as no name, so the screen shows the general title.
    auto future = ring({{"callerDisplayName", "   "}});
    ASSERT_EQ(screen.shown.size(), 1);
    EXPECT_EQ(screen.shown.front().callerName, QStringLiteral("Incoming call"));
    EXPECT_EQ(screen.shown.front().ringMs, 30000);
    EXPECT_EQ(screen.shown.front().theme.backgroundColor, QStringLiteral("#000000"));
    EXPECT_EQ(preferences->value(QLatin1String(IncomingCallHandler::kLatestInvite)).toString(), kCall);
    const QString kept = preferences->value(QLatin1String(IncomingCallHandler::kInvitePrefix) + kCall).toString();
    // Pins the order of the first two keys in the stored text, not just their presence.
    EXPECT_TRUE(kept.startsWith(QStringLiteral(R"({"callId":"%1","callerId":")").arg(kCall))) << kept.toStdString();
    // The invite names no kind of call; audio is the default.
    EXPECT_TRUE(kept.contains(R"("kind":"audio")"));
    // The ringing signal goes out twice, as a broadcast on the caller's inbox here and as a stored
    // row below.
    EXPECT_EQ(broadcasts, QStringList{QStringLiteral(R"(call:%1 {"callId":"%2","signalType":"call:ringing"})").arg(kPushPeer, kCall)});
    ASSERT_EQ(sentTo("bg_call_signal_row").size(), 1);
    const QJsonObject row = QJsonDocument::fromJson(sentTo("bg_call_signal_row").front().request.body).object();
    EXPECT_EQ(row.value("from_user_id").toString(), kPushMe);
    EXPECT_EQ(row.value("to_user_id").toString(), kPushPeer);
    EXPECT_EQ(row.value("signal_type").toString(), QStringLiteral("call:ringing"));
    // The callee listens on his own inbox, not on the caller's.
    EXPECT_EQ(inbox, QStringLiteral("call:") + kPushMe);
    // The session description (it carries the ICE password) stays out of the
    // log and the preference file: the secret store keeps it.
    EXPECT_FALSE(logged(QStringLiteral("ice-pwd")));
    EXPECT_FALSE(kept.contains(QStringLiteral("ice-pwd")));
    EXPECT_EQ(offers.value(kCall), QStringLiteral("v=0 ice-pwd:secret"));
    // Accepting settles the wait. The accept key is written and the invite stays stored, unlike
    // after a decline, and the inbox is left once.
    emit screen.accepted(kCall);
    wait(future);
    EXPECT_EQ(preferences->value(QLatin1String(IncomingCallHandler::kAcceptPrefix) + kCall).toString(), kCall);
    EXPECT_TRUE(inviteKept());
    EXPECT_EQ(left, QStringList{inbox});
}

TEST_F(PushCalls, ABlockedCallerIsEndedAndToldNothing)
{
    // One returned row is enough to count as blocked.
    blockedRows = QJsonArray{QJsonObject{{"id", "b1"}}};
    auto future = ring();
    wait(future);
    EXPECT_EQ(screen.ended, QStringList{kCall});
    EXPECT_FALSE(inviteKept());
    // The pointer to the latest invite goes together with the invite it named.
    EXPECT_FALSE(preferences->contains(QLatin1String(IncomingCallHandler::kLatestInvite)));
    EXPECT_TRUE(offers.isEmpty());  // forgotten with the invite
    EXPECT_TRUE(broadcasts.isEmpty());
    EXPECT_TRUE(sentTo("bg_call_signal_row").isEmpty());
    const backend::RestRequest check = sentTo("bg_call_block_check").front().request;
    // The fake returns its rows whatever the filters say, so the filters are checked on the
    // request: the callee is the blocker, the caller the blocked one, and a block that was lifted
    // does not count.
    EXPECT_EQ(check.queryValue("blocker_id"), QStringLiteral("eq.") + kPushMe);
    EXPECT_EQ(check.queryValue("blocked_id"), QStringLiteral("eq.") + kPushPeer);
    EXPECT_EQ(check.queryValue("unblocked_at"), QStringLiteral("is.null"));
}

// Both answers take the same path and differ in the reason alone, so one loop runs the two screen
// signals.
TEST_F(PushCalls, TimeOutAndDeclineAreSentBackAndRecorded)
{
    struct Case {
        const char* reason;
        void (chat::IncomingCallScreen::*event)(const QString&);
    };
    for (const Case& c : {Case{"missed", &chat::IncomingCallScreen::timedOut}, Case{"declined", &chat::IncomingCallScreen::declined}}) {
        sent.clear();
        broadcasts.clear();
        // A callback left from the first round would make ring() return at once, before the second
        // invite is listening.
        deliver = nullptr;
        auto future = ring();
        // Another call's answer is not this one's.
        emit(screen.*c.event)(QStringLiteral("call-2"));
        emit(screen.*c.event)(kCall);
        wait(future);
        const QString reason = QString::fromUtf8(c.reason);
        // The ringing signal comes first, the rejection second.
        ASSERT_EQ(broadcasts.size(), 2) << c.reason;
        EXPECT_EQ(broadcasts.last(),
                  QStringLiteral(R"(call:%1 {"callId":"%2","reason":"%3","signalType":"call:reject"})").arg(kPushPeer, kCall, reason));
        const QList<Sent> rows = sentTo("bg_call_signal_row");
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(QJsonDocument::fromJson(rows.last().request.body).object().value("payload").toObject().value("reason"), reason);
        const QList<Sent> status = sentTo("bg_call_status");
        // The calls row is updated once per answer, by a PATCH limited to this call's id; status
        // and end_reason carry the same word.
        ASSERT_EQ(status.size(), 1);
        EXPECT_EQ(status.front().request.method, QByteArray("PATCH"));
        EXPECT_EQ(status.front().request.queryValue("id"), QStringLiteral("eq.") + kCall);
        const QJsonObject values = QJsonDocument::fromJson(status.front().request.body).object();
        EXPECT_EQ(values.value("status").toString(), reason);
        EXPECT_EQ(values.value("end_reason").toString(), reason);
        // The trailing Z marks the end time as UTC.
        EXPECT_TRUE(values.value("ended_at").toString().endsWith('Z'));
        EXPECT_FALSE(inviteKept());
    }
}

TEST_F(PushCalls, TheCallersHangUpEndsOnlyItsOwnCall)
{
    auto future = ring();
    ASSERT_TRUE(deliver);
    // A hang-up for another call is ignored without ending the wait.
    deliver({{"event", "signal"}, {"payload", QJsonObject{{"signalType", "call:hangup"}, {"callId", "call-2"}}}});
    EXPECT_FALSE(future.isFinished());
    EXPECT_TRUE(screen.ended.isEmpty());
    // Heard on the inbox but not the caller's on the server: anyone may broadcast there.
    const QJsonArray held = std::exchange(peerEnds, QJsonArray{});
    deliver({{"event", "signal"}, {"payload", QJsonObject{{"signalType", "call:hangup"}, {"callId", kCall}}}});
    // A refused hang-up changes nothing visible, so the log line is the sign that the server check
    // has come back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("is not its caller's on the server")); }, 15000));
    EXPECT_FALSE(future.isFinished());
    EXPECT_TRUE(screen.ended.isEmpty());
    const QList<Sent> checks = sentTo("bg_call_end_check");
    ASSERT_FALSE(checks.isEmpty());
    // The check asks for a row from this caller to this callee with the same signal type, so a
    // stored signal of another kind would not confirm the hang-up.
    EXPECT_EQ(checks.front().request.queryValue("from_user_id"), QStringLiteral("eq.") + kPushPeer);
    EXPECT_EQ(checks.front().request.queryValue("to_user_id"), QStringLiteral("eq.") + kPushMe);
    EXPECT_EQ(checks.front().request.queryValue("signal_type"), QStringLiteral("eq.call:hangup"));
    peerEnds = held;
    // The same signal now succeeds: the earlier refusal did not stop the handler from listening.
    deliver({{"event", "signal"}, {"payload", QJsonObject{{"signalType", "call:hangup"}, {"callId", kCall}}}});
    wait(future);
    EXPECT_EQ(screen.ended, QStringList{kCall});
    EXPECT_TRUE(logged(QStringLiteral("reason=peer_call:hangup")));
    EXPECT_FALSE(inviteKept());
    // The wait is over: a late event changes nothing.
    emit screen.timedOut(kCall);
    // The single broadcast is the ringing one; neither the hang-up nor the late time-out sent a
    // rejection.
    EXPECT_EQ(broadcasts.size(), 1);
}

TEST_F(PushCalls, NoAnswerEndsTheWaitAndLeavesTheRinging)
{
    // 50 ms replaces the normal wait and stays set for the second ring too.
    handler->setAnswerWaitMs(50);
    auto future = ring();
    wait(future);
    // Running out of time is not an answer: the invite stays stored and the screen is not told to
    // end.
    EXPECT_TRUE(inviteKept());
    EXPECT_TRUE(screen.ended.isEmpty());
    // A newer invite's latest entry is not removed with an older call.
    deliver = nullptr;
    auto second = ring();
    // Stands for a newer call that arrived while this one was ringing.
    preferences->setValue(QLatin1String(IncomingCallHandler::kLatestInvite), QStringLiteral("call-3"));
    // A cancel ends the ringing as a hang-up does, and this message carries no "event" key, so the
    // payload alone is enough.
    deliver({{"payload", QJsonObject{{"signalType", "call:cancel"}, {"callId", kCall}}}});
    wait(second);
    EXPECT_FALSE(inviteKept());
    EXPECT_EQ(preferences->value(QLatin1String(IncomingCallHandler::kLatestInvite)).toString(), QStringLiteral("call-3"));
}

TEST_F(PushCalls, AMissedCallIsRecordedOnce)
{
    createChat(kPushChat);
    // This push spells its keys conversation_id and sender_id, where the invite uses
    // conversationId and callerId.
    const PushData missed{{"type", "call.missed"}, {"callId", kCall}, {"conversation_id", kPushChat}, {"sender_id", kPushPeer}};
    // The same push delivered twice must leave one message and one acknowledgement.
    for (int round = 0; round < 2; ++round) {
        auto future = handler->_writeMissedCallSystemMessage(missed);
        wait(future);
    }
    const std::vector<chat::Message> messages = chat::MessageQueries(*database).getMessagesForChat(kPushChat, 10).result();
    ASSERT_EQ(messages.size(), 1u);
    // The push names neither a kind nor a callee: the kind becomes audio and the callee is the
    // signed-in user.
    EXPECT_EQ(messages.front().content.value_or(QString()),
              QStringLiteral(R"({"k":"call","kind":"audio","status":"missed","caller_id":"%1","callee_id":"%2","call_id":"%3"})")
                  .arg(kPushPeer, kPushMe, kCall));
    const std::optional<chat::Chat> chat = chat::ChatQueries(*database).getChatById(kPushChat).result();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->lastMessageText.value_or(QString()), QStringLiteral("Missed voice call"));
    const QList<Sent> acks = sentTo("bg_call_missed_ack");
    ASSERT_EQ(acks.size(), 1);
    EXPECT_TRUE(QJsonDocument::fromJson(acks.front().request.body).object().contains("callee_recorded_at"));

    // There is no caller here, so the handler logs the reason and skips the local insert.
    auto incomplete = handler->_writeMissedCallSystemMessage({{"callId", "x"}, {"conversation_id", kPushChat}});
    wait(incomplete);
    EXPECT_TRUE(logged(QStringLiteral("missing callId / conversation / caller, skipping local insert")));
}

}  // namespace
}  // namespace orvo::test
