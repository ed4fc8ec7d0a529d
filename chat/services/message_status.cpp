#include "chat/services/message_status.h"

namespace orvo::chat {

namespace {

// -1 in a slot: the order's default for that status.
int tableRank(const QString& status, const int (&ranks)[7], int otherwise)
{
    const QString* names[] = {&MessageStatus::sending, &MessageStatus::sent,   &MessageStatus::delivered,
                              &MessageStatus::read,    &MessageStatus::failed, &MessageStatus::pending,
                              &MessageStatus::decryptionFailed};
    for (int i = 0; i < 7; ++i) {
        if (status == *names[i]) return ranks[i];
    }
    return otherwise;
}

// A text outside the vocabulary behaves like "sending" in the transition rule.
QString known(const QString& status)
{
    static const QString all[] = {MessageStatus::sending, MessageStatus::sent,    MessageStatus::delivered,
                                  MessageStatus::read,    MessageStatus::failed,  MessageStatus::pending,
                                  MessageStatus::decryptionFailed};
    for (const QString& name : all) {
        if (status == name) return status;
    }
    return MessageStatus::sending;
}

}  // namespace

int MessageStatus::rank(StatusOrder order, const QString& status)
{
    // sending, sent, delivered, read, failed, pending, decryption_failed
    static const int manager[7] = {0, 1, 2, 3, -1, -1, 0};
    static const int reconciliation[7] = {0, 1, 2, 3, 0, 0, 99};
    static const int receipts[7] = {0, 1, 2, 3, 0, 0, 0};
    static const int store[7] = {1, 2, 3, 4, 0, 0, 0};
    switch (order) {
    case StatusOrder::manager: return tableRank(status, manager, 0);
    case StatusOrder::reconciliation:
    case StatusOrder::serviceHelpers: return tableRank(status, reconciliation, 0);
    case StatusOrder::receipts: return tableRank(status, receipts, 0);
    case StatusOrder::messageStore: return tableRank(status, store, 0);
    }
    return 0;
}

QString MessageStatus::sourceName(StatusUpdateSource source)
{
    switch (source) {
    case StatusUpdateSource::sending: return QStringLiteral("sending");
    case StatusUpdateSource::realTime: return QStringLiteral("realTime");
    case StatusUpdateSource::sync: return QStringLiteral("sync");
    case StatusUpdateSource::reconciliation: return QStringLiteral("reconciliation");
    case StatusUpdateSource::autoRead: return QStringLiteral("autoRead");
    case StatusUpdateSource::retry: return QStringLiteral("retry");
    }
    return {};
}

bool MessageStatus::shouldUpdateStatus(const QString& storedText, const QString& nextText, StatusUpdateSource source,
                                       QString* why)
{
    const QString stored = known(storedText);
    const QString next = known(nextText);
    const auto decide = [&](bool accept, const QString& line) {
        if (why) *why = line;
        return accept;
    };
    if (next == failed && (stored == sending || stored == pending)) {
        return decide(true, QStringLiteral("FAILURE ALLOWED: Accepting %1 -> %2 (message failed to send)").arg(stored, next));
    }
    if (next == sending && (stored == failed || stored == decryptionFailed)) {
        return decide(true, QStringLiteral("RETRY ALLOWED: Accepting %1 -> %2 (retrying failed message)").arg(stored, next));
    }
    if (next == decryptionFailed) return decide(true, QStringLiteral("Accepting %1 -> %2").arg(stored, next));
    if (next == sent && stored == decryptionFailed) {
        return decide(true, QStringLiteral("GROUP REWRAP: Accepting %1 -> %2").arg(stored, next));
    }
    if (stored == decryptionFailed) {
        return decide(false, QStringLiteral("STICKY: Rejecting %1 -> %2 (needs resend)").arg(stored, next));
    }
    const int from = rank(StatusOrder::manager, stored);
    const int to = rank(StatusOrder::manager, next);
    if (from < to) return decide(true, QStringLiteral("FORWARD PROGRESSION: Accepting %1 -> %2").arg(stored, next));
    if (from == to && source == StatusUpdateSource::reconciliation) {
        return decide(true, QStringLiteral("IDEMPOTENT: Re-applying same status %1 from reconciliation").arg(next));
    }
    if (to < from) return decide(false, QStringLiteral("BACKWARD: Rejecting regression from %1 to %2").arg(stored, next));
    return decide(false, QStringLiteral("SAME: Rejecting %1 -> %2").arg(stored, next));
}

bool MessageStatus::shouldSyncToRemote(const QString& status, StatusUpdateSource source)
{
    if (status != delivered && status != read) return false;
    return source == StatusUpdateSource::sending || source == StatusUpdateSource::autoRead ||
           source == StatusUpdateSource::retry;
}

}  // namespace orvo::chat
