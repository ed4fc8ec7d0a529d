// The server's `messages` rows of many ids: asked in slices the URL carries,
// all at once, and answered once every slice has. Used by the edit catch-up
// and by the read-back of texts waiting for their keys.
#pragma once

#include "chat/services/incoming_message_ports.h"

#include <QJsonArray>
#include <QStringList>

#include <functional>

namespace orvo::chat {

struct MessageRowsById {
    static constexpr qsizetype kSlice = 100;  // ids per query, as the URL carries them

    // `done` gets the rows of every slice that answered and the errors of those that did not.
    static void read(const decltype(IncomingMessagePorts::query)& query, const QString& label, const QStringList& ids,
                     int attempts, int timeoutMs, QObject* context,
                     std::function<void(const QJsonArray& rows, const QStringList& errors)> done);
};

}  // namespace orvo::chat
