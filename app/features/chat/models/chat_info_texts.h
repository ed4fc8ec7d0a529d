// The texts of the screens around a conversation: last seen, full date and
// time, a group's member count, id lists and reactions read from the chat
// file's JSON columns, the report's reasons and message preview. Pure.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace orvo {

struct ReactionCount {
    QString emoji;
    int count = 0;
};

class ChatInfoTexts {
public:
    // "just now", "5m ago", "3h ago", "6d ago", else "2024-03-07 09:05" (local time).
    [[nodiscard]] static QString lastSeen(const QDateTime& time, const QDateTime& now);
    // "2024-03-07  09:05" (two spaces, local time).
    [[nodiscard]] static QString fullDateTime(const QDateTime& time);
    // The text elements of a JSON list; anything else gives none.
    [[nodiscard]] static QStringList decodeIdList(const QString& text);
    // "Group · 1 member", "Group · 3 members".
    [[nodiscard]] static QString memberCount(int count);
    // Per emoji in the object's order, empty lists dropped; any malformed part gives none.
    [[nodiscard]] static std::vector<ReactionCount> reactions(const QString& text);
    [[nodiscard]] static QString reactionsHeading(const std::vector<ReactionCount>& counts);
    // The first letter of a name, upper case; empty for an empty name.
    [[nodiscard]] static QString initialOf(const QString& name);

    // The reasons as they are sent (English, what the reviewers read), and
    // as the dialog shows them, in the active language, in the same order.
    [[nodiscard]] static const QStringList& reportReasons();
    [[nodiscard]] static QStringList reportReasonLabels();
    // Why a report failed, in the active language; an unknown reason as it came.
    [[nodiscard]] static QString reportFailure(const QString& reason);
    // What the report dialog quotes of the message.
    [[nodiscard]] static QString reportPreview(const QString& type, const QString& content);
};

}  // namespace orvo
