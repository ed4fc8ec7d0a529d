/*
 * Decides what local chat to build for a conversation, from facts already fetched: a group, a
 * direct chat with a peer, or a default plan when no peer can be found. plan() takes the groups
 * first, fromMembers() handles lists of one or two members, and lastResort() falls back on the
 * message's sender. Nothing is stored or fetched here; the outcome is the returned ChatPlan or a
 * PlaceholderChatRejected. Under forbidPlaceholderDirect each path that would end in a direct or
 * default plan throws instead, so only a group plan comes back.
 */
#include "chat/services/chat_creation_plan.h"

#include "chat/services/new_chat_row.h"
#include "chat/services/placeholder_chat_rejected.h"
#include "chat/utils/logger.h"

namespace orvo::chat {

namespace {

const QString kSkipped = QStringLiteral("dm_membership_sync_skipped");

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

ChatPlan groupPlan(const ConversationFacts& facts)
{
    ChatPlan plan;
    plan.kind = ChatPlan::Kind::group;
    plan.memberIds = facts.members;
    // A missing name gets the default, while a name that is present is taken as it stands, even
    // when blank; only the avatar URL is trimmed.
    plan.name = facts.row && facts.row->name ? *facts.row->name : NewChatRow::kDefaultGroupName;
    plan.avatarUrl = facts.row ? ChatCreationPlan::trimmedText(facts.row->avatarUrl) : std::nullopt;
    return plan;
}

ChatPlan directPlan(const QString& peer)
{
    ChatPlan plan;
    plan.kind = ChatPlan::Kind::direct;
    plan.peerId = peer;
    plan.hydratePeer = true;
    return plan;
}

}  // namespace

std::optional<QString> ChatCreationPlan::trimmedText(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    // Text of spaces alone counts as none, so a blank value and a missing one look the same to the
    // caller.
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QString ChatCreationPlan::resolveDirectPeer(const QStringList& members, const QString& me,
                                            const std::optional<QString>& senderId)
{
    if (members.contains(me)) return members.at(0) == me ? members.at(1) : members.at(0);
    if (senderId && members.contains(*senderId)) return members.at(0) == *senderId ? members.at(1) : members.at(0);
    return members.at(0);
}

ChatPlan ChatCreationPlan::plan(const QString& conversationId, const ConversationFacts& facts, const QString& me,
                                const std::optional<QString>& senderId, bool forbidPlaceholderDirect, bool knownGroup)
{
    if (!facts.readError) {
        Logger::debug(QStringLiteral("[CHAT_ENSURE] conv=%1 fetch conv=%2 is_group=%3 members=%4 sender=%5 forbidPlaceholder=%6")
                          .arg(conversationId, flag(facts.row.has_value()), flag(facts.isGroup()))
                          .arg(facts.members.size())
                          .arg(senderId.value_or(QStringLiteral("-")), flag(forbidPlaceholderDirect)));
        // The conversation's own row decides when it can be read.
        if (facts.isGroup() || (knownGroup && !facts.row)) {
            // knownGroup decides here only while the row is missing; with a row present and
            // isGroup() false, two members still make a direct chat.
            Logger::debug(QStringLiteral("[CHAT_ENSURE] conv=%1 created GROUP members=%2").arg(conversationId).arg(facts.members.size()));
            return groupPlan(facts);
        }
        if (facts.members.size() > 2) {
            Logger::debug(QStringLiteral("[CHAT_ENSURE] conv=%1 created GROUP multi_member server_flag=false").arg(conversationId));
            return groupPlan(facts);
        }
        if (!facts.members.isEmpty()) return fromMembers(conversationId, facts, me, senderId, forbidPlaceholderDirect);
    } else {
        Logger::warning(QStringLiteral("[CHAT_ENSURE] conv=%1 metadata_error: %2").arg(conversationId, *facts.readError));
        if (knownGroup) {
            // Its members come with the next message or membership pass, which refill an empty list.
            Logger::warning(QStringLiteral("[CHAT_ENSURE] conv=%1 created GROUP from a group-sealed message, members unread").arg(conversationId));
            return groupPlan(facts);
        }
    }
    // Reached with an empty member list, or after a failed read when knownGroup is false.
    return lastResort(conversationId, facts, me, senderId, forbidPlaceholderDirect);
}

ChatPlan ChatCreationPlan::fromMembers(const QString& conversationId, const ConversationFacts& facts,
                                       const QString& me, const std::optional<QString>& senderId, bool forbid)
{
    const QStringList& members = facts.members;
    if (members.size() == 2) {
        const QString peer = resolveDirectPeer(members, me, senderId);
        if (forbid) throw PlaceholderChatRejected(conversationId, kSkipped);
        Logger::debug(QStringLiteral("[CHAT_ENSURE] conv=%1 created DM peer=%2").arg(conversationId, peer));
        return directPlan(peer);
    }
    // One member other than me: the list shows the peer but not my own entry, and that is enough
    // for a direct chat.
    if (members.at(0) != me) {
        if (forbid) throw PlaceholderChatRejected(conversationId, kSkipped);
        Logger::debug(QStringLiteral("[CHAT_ENSURE] conv=%1 created DM single_visible_peer=%2").arg(conversationId, members.at(0)));
        return directPlan(members.at(0));
    }
    Logger::warning(QStringLiteral("[CHAT_ENSURE] conv=%1 only_self_in_participants").arg(conversationId));
    if (forbid) throw PlaceholderChatRejected(conversationId, QStringLiteral("only_self_in_participants"));
    Logger::warning(QStringLiteral("[CHAT_ENSURE] conv=%1 odd_member_count=%2 (not 1/2/>2 after branches)")
                        .arg(conversationId)
                        .arg(members.size()));
    // forbid is false by now, so this ends in a chat with the sender or in the default plan.
    return lastResort(conversationId, facts, me, senderId, forbid);
}

ChatPlan ChatCreationPlan::lastResort(const QString& conversationId, const ConversationFacts& facts, const QString& me,
                                      const std::optional<QString>& senderId, bool forbid)
{
    // My own message names no peer, so a sender equal to me is not used.
    if (!forbid && senderId && !senderId->isEmpty() && *senderId != me) {
        Logger::debug(QStringLiteral("[CHAT_ENSURE] conv=%1 last_resort_DM from message senderId=%2").arg(conversationId, *senderId));
        return directPlan(*senderId);
    }
    if (forbid) {
        Logger::warning(QStringLiteral("[CHAT_ENSURE] REJECT conv=%1 (no safe peer; convRow=%2 members=%3)")
                            .arg(conversationId, flag(facts.row.has_value()))
                            .arg(facts.members.size()));
        throw PlaceholderChatRejected(conversationId, QStringLiteral("no_metadata_for_dm"));
    }
    Logger::warning(QStringLiteral("[CHAT_ENSURE] conv=%1 last_resort_UNKNOWN — empty participant list / fetch failed").arg(conversationId));
    return ChatPlan{};
}

}  // namespace orvo::chat
