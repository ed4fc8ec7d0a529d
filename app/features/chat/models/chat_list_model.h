// The rows of the chat list: the live chats in the order of their query, each
// drawn from its chat row and, for a direct chat, the other user's row, which
// the list reads in batches for the rows in sight; the name filter; and, while
// a message search is pending or has hits, the matching chats, a "Messages"
// header and the hits. Pure rules (time text, badge, status mark) are static.
// UI thread.
#pragma once

#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/database/tables/users_tables.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

// What the list reports when a row is picked; a chat id or a contact id is always set.
struct ChatPick {
    std::optional<QString> chatId;
    QString contactName;
    std::optional<QString> contactId;
    bool isGroup = false;
    std::optional<QString> scrollToMessageId;  // a message hit
};

// A message hit with the names the search read for it.
struct ChatSearchHit {
    chat::Message message;
    QString senderName;
    QString chatName;
    std::optional<QString> peerId;
    bool isGroup = false;
};

class ChatListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { chat, loading, header, searching, hit };
    enum class Mark { none, delivered, read };
    enum Role { KindRole = Qt::UserRole + 1, TitleRole, PreviewRole, TimeRole, UnreadRole, AvatarNameRole,
                AvatarIdRole, MarkRole, SelectedRole, HitTypeRole, HitChatRole, QueryRole };

    static constexpr int maxHits = 50;

    explicit ChatListModel(QObject* parent = nullptr);

    [[nodiscard]] static QString timeText(const std::optional<QDateTime>& at, const QDateTime& now);
    // Empty for no badge.
    [[nodiscard]] static QString badgeText(int unread);
    // A chat's stored preview as the list shows it: the fixed texts the store
    // writes in English (no messages, a kind of media) in the page's language,
    // anything else as it is.
    [[nodiscard]] static QString previewShown(const std::optional<QString>& stored);
    [[nodiscard]] static Mark statusMark(const std::optional<QString>& status, const std::optional<QString>& senderId,
                                         const std::optional<QString>& currentUserId);

    void setNow(std::function<QDateTime()> now) { now_ = std::move(now); }
    void setCurrentUser(const std::optional<QString>& userId);
    void setChats(std::vector<chat::Chat> chats);
    // The answer of a batched read: `asked` ids missing from `users` have no row.
    void addUsers(const QStringList& asked, const std::vector<chat::User>& users);
    // Peers of the direct chats among rows [first, last] (every one while a
    // filter hides unknown rows) that are neither known nor asked yet; marks them asked.
    [[nodiscard]] QStringList takeUsersToRead(int first, int last);
    // The field's text as typed; the filter is its lower case, not trimmed.
    void setQuery(const QString& typed);
    void setSearch(bool pending, std::vector<ChatSearchHit> hits);
    void setSearchPending(bool pending);
    // The chat open beside the list: a chat's id, or contactKey() of the
    // peer of a direct chat that had no row yet when it was opened (New
    // chat), which marks that chat's row once it comes.
    void setSelectedKey(const QString& key);
    [[nodiscard]] static QString contactKey(const QString& userId) { return QStringLiteral("contact_") + userId; }

    [[nodiscard]] bool hasList() const { return hasList_; }
    [[nodiscard]] int chatCount() const { return int(chats_.size()); }
    [[nodiscard]] const std::vector<chat::Chat>& chats() const { return chats_; }
    [[nodiscard]] bool searchMode() const;
    [[nodiscard]] std::optional<ChatPick> pickAt(int row) const;
    [[nodiscard]] Kind kindAt(int row) const;
    [[nodiscard]] QString titleAt(int row) const { return data(index(row), TitleRole).toString(); }
    [[nodiscard]] const std::optional<chat::User>* knownUser(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        Kind kind;
        int chat = -1;  // index into chats_, or into hits_ for a hit
    };
    struct Look {
        QString title, avatarName, avatarId;
        std::optional<QString> contactId;
    };
    [[nodiscard]] std::optional<Look> lookOf(const chat::Chat& chat) const;  // none: the user is loading
    [[nodiscard]] bool matches(const chat::Chat& chat, const Look& look, bool searchList) const;
    void rebuild();

    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
    std::optional<QString> me_;
    std::vector<chat::Chat> chats_;
    bool hasList_ = false;
    QHash<QString, std::optional<chat::User>> users_;  // none: no row
    QSet<QString> asked_;
    // Read and not found (the profile may come with a later message): asked again when the list changes.
    QSet<QString> missing_;
    QString query_;  // as typed, for the hits' highlight
    QString queryLower_;
    bool searchPending_ = false;
    std::vector<ChatSearchHit> hits_;
    QString selectedKey_;
    std::vector<Row> rows_;
};

}  // namespace orvo
