// The delivery statuses of chat messages in one place: the vocabulary, every
// ranking of them that a part of the chat compares by (picked by name), the
// status manager's transition rule and which changes are told to the backend.
// Plain functions; any thread.
#pragma once

#include <QString>

namespace orvo::chat {

// Where a status change comes from; only the name is ever written.
enum class StatusUpdateSource { sending, realTime, sync, reconciliation, autoRead, retry };

// The rankings of the same statuses used by different parts of the chat.
enum class StatusOrder {
    // The status manager's gate: "failed" and "pending" rank below "sending".
    manager,
    // Comparing local and backend rows: "decryption_failed" ranks above all.
    reconciliation,
    // The message service's own check of a server status against the local one.
    serviceHelpers,
    // Status receipts from the realtime channel.
    receipts,
    // The message store's forward-only write: "sending" 1 ... "read" 4.
    messageStore,
};

struct MessageStatus {
    static inline const QString sending = QStringLiteral("sending");
    static inline const QString sent = QStringLiteral("sent");
    static inline const QString delivered = QStringLiteral("delivered");
    static inline const QString read = QStringLiteral("read");
    static inline const QString failed = QStringLiteral("failed");
    static inline const QString pending = QStringLiteral("pending");
    static inline const QString decryptionFailed = QStringLiteral("decryption_failed");

    // The status's place in `order`; texts outside an order's table take its default.
    [[nodiscard]] static int rank(StatusOrder order, const QString& status);
    [[nodiscard]] static QString sourceName(StatusUpdateSource source);

    // Whether `next` may replace `stored` (the first matching rule decides);
    // `why` gets the line the manager logs for that decision.
    [[nodiscard]] static bool shouldUpdateStatus(const QString& stored, const QString& next, StatusUpdateSource source,
                                                 QString* why = nullptr);
    // Only deliveries and reads that this device itself decided go to the backend.
    [[nodiscard]] static bool shouldSyncToRemote(const QString& status, StatusUpdateSource source);
};

}  // namespace orvo::chat
