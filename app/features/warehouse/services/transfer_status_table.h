// The statuses of a transfer order, the moves allowed between them and the
// stock step each move implies, as data. A move from "draft" straight to
// "received" or "completed" is refused: it would add stock at the destination
// without taking any from the source. Pure; any thread.
#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

class TransferStatusTable {
public:
    enum class StockStep {
        none,
        // Lines without a shipped figure ship their quantity; the shipped units leave the source.
        shipFromSource,
        // Lines without a received figure receive what was shipped; the received units arrive.
        receiveAll,
        // The received figures stored by the caller arrive.
        receiveEntered,
        // After a partial receipt: each line's remainder arrives and its received figure becomes the shipped one.
        receiveRemainder,
        // A cancellation: what the old status had moved goes back.
        reverse,
    };

    // "draft", "requested", "approved", "in_transit", "partial_received", "received", "completed", "cancelled".
    [[nodiscard]] static const QStringList& statuses();
    [[nodiscard]] static bool isValidTransition(const QString& from, const QString& to);
    // The step of an allowed move; none for a refused one.
    [[nodiscard]] static StockStep stockStep(const QString& from, const QString& to);
    // Whether a cancellation from this status must give shipped units back to the source.
    [[nodiscard]] static bool shippedFrom(const QString& status);
    // Whether a cancellation from this status must take received units back from the destination.
    [[nodiscard]] static bool receivedIn(const QString& status);
    [[nodiscard]] static QString invalidTransitionMessage(const QString& from, const QString& to);
};

}  // namespace orvo
