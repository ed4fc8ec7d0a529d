// Which names a group sentence of the chat list is told with: the local
// users' labels first, the backend's profiles second, and, for an id neither
// names (a profile read that failed offline), the name remembered for the
// conversation. Also which ids need the profile read and which names the
// sentence leaves remembered. Pure functions.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo::chat {

class GroupSentenceNames {
public:
    using Names = QHash<QString, QString>;  // user id -> name

    // added/removed name a list, left/joined the acting member, a rename its author.
    enum class Kind { none, listed, acting, rename };
    [[nodiscard]] static Kind kindOf(const QString& content);

    // Ids the sentence may name: "by", then "added" and "removed", once each.
    [[nodiscard]] static QStringList idsNamed(const QString& content);
    // Of those, the ids the profiles must name. `local` holds a label for
    // every id that has a local row (possibly empty).
    [[nodiscard]] static QStringList wantProfiles(const QString& content, const Names& local,
                                                  const std::optional<QString>& currentUserId);
    // A profile row's trimmed display name, else its trimmed user name, else empty.
    [[nodiscard]] static QString profileName(const QJsonObject& row);
    // The names to tell the sentence with; an id left out is told as "Member" / "A member".
    [[nodiscard]] static Names merge(const QString& content, const Names& local, const Names& profiles,
                                     const Names& remembered);
    // What the sentence leaves remembered for its conversation.
    [[nodiscard]] static Names toRemember(const QString& content, const Names& names);
};

}  // namespace orvo::chat
