// The call pushes: an invite rings the call screen, is kept in the preference
// store for a program with a call screen (its session description, which
// carries the call's ICE password, in the secret store instead), tells the caller this device rings
// and sends the callee's answer (decline, time-out) back to the caller and
// into the `calls` row; a blocked caller's ringing is ended at once and he is
// told nothing. A missed call leaves one system message and the preview
// "Missed voice call", once per call. There is no call audio. Lives on the
// push worker's thread; the screen, the store and the preferences outlive it.
#pragma once

#include "chat/push/call_signal_ports.h"
#include "chat/push/incoming_call_screen.h"
#include "chat/push/wake_signal.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <functional>
#include <memory>

class QSettings;

namespace orvo::chat {

class DatabaseService;

class IncomingCallHandler : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnswerWaitMs = 35000;
    static constexpr const char* kInvitePrefix = "pending_call_invite_";
    static constexpr const char* kLatestInvite = "pending_call_invite_latest";
    static constexpr const char* kAcceptPrefix = "pending_call_accept_";

    IncomingCallHandler(DatabaseService& store, QSettings& preferences, IncomingCallScreen& screen, CallSignalPorts ports,
                        QObject* parent = nullptr);
    ~IncomingCallHandler() override;

    // Completes when the invite is dropped, blocked, or its signalling ended.
    [[nodiscard]] QFuture<void> _processIncomingCallInvite(const PushData& data);
    [[nodiscard]] QFuture<void> _writeMissedCallSystemMessage(const PushData& data);

    // The present time (UTC); tests move it.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    void setAnswerWaitMs(int ms) { answerWaitMs_ = ms; }

    // The kept invite's JSON, in the order a call screen program reads it.
    [[nodiscard]] static QByteArray inviteJson(const PushData& data, const QString& shownName, const QDateTime& receivedAt);

private:
    struct Call;
    using CallPtr = std::shared_ptr<Call>;

    void afterInit(const CallPtr& call);
    void signal(const CallPtr& call);
    void onInbox(const CallPtr& call, const QJsonObject& message);
    void answer(const CallPtr& call, const QString& reason);
    void sendToPeer(const CallPtr& call, const QJsonObject& signal, std::function<void()> sent);
    // A peer's end of the call, heard on the inbox (whose broadcasts carry no
    // sender), is taken only once the server holds it as the caller's signal.
    void confirmPeerEnd(const CallPtr& call, const QString& type, int attempt);
    void dismissAndComplete(const CallPtr& call, const QString& reason);
    void removeInvite(const QString& callId);
    void complete(const CallPtr& call);
    void send(const QString& label, const backend::RestQuery& query, std::function<void(const backend::QueryResult&)> done);

    DatabaseService& store_;
    QSettings& preferences_;
    QPointer<IncomingCallScreen> screen_;
    CallSignalPorts ports_;
    std::function<QDateTime()> now_;
    int answerWaitMs_ = kAnswerWaitMs;
};

struct IncomingCallHandler::Call {
    QString id;
    QString callerId;
    QString calleeId;
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    bool waiting = false;
    bool done = false;
    std::unique_ptr<QObject> listeners;  // the screen's connections and the time limit live on it
    QString inbox;
};

}  // namespace orvo::chat
