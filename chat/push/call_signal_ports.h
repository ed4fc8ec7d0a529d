// What the call path needs of the backend: bounded REST requests (the block
// check, the `call_signals` rows, the `calls` row) and the realtime channels
// "call:<user id>" (broadcast messages with the event "signal"). The worker's
// own backend client answers them; tests hand fakes or the stand-in.
#pragma once

#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

namespace orvo::chat {

struct CallSignalPorts {
    using Reply = std::function<void(const backend::QueryResult&)>;
    using Sent = std::function<void(const QString& error)>;  // empty: sent
    std::function<void(const QString& label, const backend::RestQuery& query, int timeoutMs, QObject* context, Reply done)>
        query;
    std::function<void(const QString& channel, const QJsonObject& payload, QObject* context, Sent done)> broadcast;
    // Listens on `channel` until `leave`; each broadcast message whole (its `payload` inside).
    std::function<void(const QString& channel, QObject* context, std::function<void(const QJsonObject&)> onMessage,
                       std::function<void(const QString& status, const QString& error)> onStatus)>
        subscribe;
    std::function<void(const QString& channel)> leave;
    // The backend client's signed-in user; none without one.
    std::function<std::optional<QString>()> signedInUser;
    // The worker's backend start (its answer is not needed here).
    std::function<void(const QString& url, const QString& key, QObject* context, std::function<void(bool)> done)>
        startBackend;
    // The secret store for a kept invite's session description (it carries the
    // call's ICE password, so never the preference file): keep it under the
    // call id, an empty offer forgets it. None: the offer is not kept.
    std::function<void(const QString& callId, const QString& offer)> keepOffer;
};

}  // namespace orvo::chat
