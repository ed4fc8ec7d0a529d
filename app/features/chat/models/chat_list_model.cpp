/*
 * Presents chats, and during a search the message hits below them, as one flat list. Setters store
 * their input and call rebuild(), which derives rows_ from chats_, users_, hits_ and the query;
 * rows hold indexes into those vectors, so a change to them must be followed by a rebuild. Peers
 * are loaded on demand: takeUsersToRead hands out ids, and the answer comes back through addUsers.
 * Until then a chat has no look and appears as a loading row. setSelectedKey alone skips the
 * rebuild, because it changes no row.
 */
#include "app/features/chat/models/chat_list_model.h"
#include "app/features/chat/models/chat_texts.h"

#include <QHash>

#include <algorithm>

namespace orvo {

namespace {

// A false result guarantees that participantId holds a non-empty id; the code below dereferences
// it on that ground.
bool isGroup(const chat::Chat& chat) { return !chat.participantId || chat.participantId->isEmpty(); }

}  // namespace

ChatListModel::ChatListModel(QObject* parent) : QAbstractListModel(parent) {}

QString ChatListModel::previewShown(const std::optional<QString>& stored)
{
    if (!stored) return chat_text::pick("No messages yet", "لا توجد رسائل بعد");
    if (!chat_text::arabic()) return *stored;
    static const QHash<QString, QString> arabic = {
        {QStringLiteral("No messages yet"), QStringLiteral("لا توجد رسائل بعد")},
        {QStringLiteral("\U0001F4F7 Image"), QStringLiteral("\U0001F4F7 صورة")},
        {QStringLiteral("\U0001F3AC Video"), QStringLiteral("\U0001F3AC فيديو")},
        {QStringLiteral("\U0001F3A4 Voice message"), QStringLiteral("\U0001F3A4 رسالة صوتية")},
        {QStringLiteral("\U0001F4C4 Document"), QStringLiteral("\U0001F4C4 مستند")},
        {QStringLiteral("\U0001F39E\uFE0F GIF"), QStringLiteral("\U0001F39E\uFE0F صورة متحركة")},
        {QStringLiteral("\U0001F3A8 Sticker"), QStringLiteral("\U0001F3A8 ملصق")},
        {QStringLiteral("\U0001F464 Contact"), QStringLiteral("\U0001F464 جهة اتصال")},
    };
    // Only a preview equal to a table entry is translated; other text, such as a typed message, is
    // returned as stored.
    return arabic.value(*stored, *stored);
}

QString ChatListModel::timeText(const std::optional<QDateTime>& at, const QDateTime& now)
{
    if (!at || !at->isValid()) return chat_text::pick("Now", "الآن");
    const qint64 secs = at->secsTo(now);
    // Days have no upper end here, so a chat idle for 40 days is given as 40 days. A time ahead of
    // now falls through to "Just now".
    if (secs >= 86400) return chat_text::daysAgo(secs / 86400);
    if (secs >= 3600) return chat_text::hoursAgo(secs / 3600);
    if (secs >= 60) return chat_text::minutesAgo(secs / 60);
    return chat_text::pick("Just now", "الآن");
}

QString ChatListModel::badgeText(int unread)
{
    if (unread <= 0) return {};
    return unread > 99 ? QStringLiteral("99+") : QString::number(unread);
}

ChatListModel::Mark ChatListModel::statusMark(const std::optional<QString>& status,
                                              const std::optional<QString>& senderId,
                                              const std::optional<QString>& currentUserId)
{
    // Marks belong to the user's own last message; if the sender or the current user is unknown,
    // none is shown.
    if (!status || !senderId || !currentUserId || *senderId != *currentUserId) return Mark::none;
    if (*status == QLatin1String("delivered")) return Mark::delivered;
    if (*status == QLatin1String("read")) return Mark::read;
    return Mark::none;
}

void ChatListModel::setCurrentUser(const std::optional<QString>& userId)
{
    me_ = userId;
    rebuild();
}

void ChatListModel::setChats(std::vector<chat::Chat> chats)
{
    chats_ = std::move(chats);
    hasList_ = true;
    // A new list lets ids that brought no user be asked for again; without this they would stay in
    // asked_ and never be retried.
    for (const QString& id : std::as_const(missing_)) asked_.remove(id);
    rebuild();
}

void ChatListModel::addUsers(const QStringList& asked, const std::vector<chat::User>& users)
{
    // Asked for a and b and given only a, users_ holds a's record and an empty entry for b, and
    // missing_ keeps just b. The empty entry turns b's row from loading into "Unknown User".
    for (const QString& id : asked) {
        // A row already known stays shown while it is asked again.
        if (!users_.value(id)) users_.insert(id, std::nullopt);
        missing_.insert(id);
    }
    for (const chat::User& user : users) {
        users_.insert(user.id, user);
        missing_.remove(user.id);
    }
    rebuild();
}

// Handing out an id also records it in asked_, so a repeated call for the same rows returns
// nothing new. The caller must pass the ids on to a read, or those rows keep loading.
QStringList ChatListModel::takeUsersToRead(int first, int last)
{
    QStringList out;
    const auto want = [&](const chat::Chat& chat) {
        if (isGroup(chat)) return;
        const QString& id = *chat.participantId;
        // An id in missing_ counts as wanted even when an older record is still shown for it.
        if ((users_.contains(id) && !missing_.contains(id)) || asked_.contains(id)) return;
        asked_.insert(id);
        out << id;
    };
    if (!queryLower_.isEmpty()) {
        // Unknown rows are hidden while filtering, so none would come into sight.
        for (const chat::Chat& chat : chats_) want(chat);
        return out;
    }
    // The visible range may reach past either end; after clamping, an empty list gives last = -1
    // and the loop does not run.
    first = std::max(first, 0);
    last = std::min(last, int(rows_.size()) - 1);
    // Chat rows are included because a row shown as unknown, or from an older record, may need its
    // user read again.
    for (int r = first; r <= last; ++r)
        if (rows_[r].kind == Kind::chat || rows_[r].kind == Kind::loading) want(chats_[rows_[r].chat]);
    return out;
}

void ChatListModel::setQuery(const QString& typed)
{
    query_ = typed;
    // Matching uses the lower-case copy; query_ keeps the typed form for QueryRole.
    queryLower_ = typed.toLower();
    rebuild();
}

void ChatListModel::setSearch(bool pending, std::vector<ChatSearchHit> hits)
{
    searchPending_ = pending;
    if (hits.size() > size_t(maxHits)) hits.resize(maxHits);
    hits_ = std::move(hits);
    rebuild();
}

void ChatListModel::setSearchPending(bool pending)
{
    // The earlier hits stay in hits_, but rebuild() shows the searching row in their place while
    // this is true.
    searchPending_ = pending;
    rebuild();
}

void ChatListModel::setSelectedKey(const QString& key)
{
    if (key == selectedKey_) return;
    selectedKey_ = key;
    // Only the selection role is announced, which spares views the full reset of rebuild(). With
    // no rows there would be no valid index to pass.
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1), {SelectedRole});
}

bool ChatListModel::searchMode() const { return !queryLower_.isEmpty() && (!hits_.empty() || searchPending_); }

// Tells three states apart: nullptr when no answer has come, an empty optional when the answer
// held no such user, and otherwise the user. The pointer refers into users_, so it must not be
// kept across a change to it.
const std::optional<chat::User>* ChatListModel::knownUser(const QString& id) const
{
    const auto it = users_.constFind(id);
    return it == users_.constEnd() ? nullptr : &*it;
}

std::optional<ChatListModel::Look> ChatListModel::lookOf(const chat::Chat& chat) const
{
    if (isGroup(chat)) {
        const QString name = chat.name.value_or(QString());
        return Look{name.isEmpty() ? chat_text::pick("Group Chat", "محادثة جماعية") : name, name.isEmpty() ? chat_text::pick("Group", "مجموعة") : name, chat.id, {}};
    }
    const QString& peer = *chat.participantId;
    const auto* known = knownUser(peer);
    // This is the only way to get no look, and it is what makes a loading row.
    if (!known) return std::nullopt;
    if (!*known) return Look{chat_text::pick("Unknown User", "مستخدم غير معروف"), QStringLiteral("unknown"), peer, {}};
    const chat::User& user = **known;
    // The title prefers the display name, then the username, then the unknown text, while the
    // avatar name uses the username alone.
    QString title = !user.displayName.isEmpty() ? user.displayName : user.username;
    if (title.isEmpty()) title = chat_text::pick("Unknown User", "مستخدم غير معروف");
    const QString avatarName = user.username.isEmpty() ? QStringLiteral("unknown") : user.username;
    return Look{title, avatarName, user.id.isEmpty() ? peer : user.id, user.id};
}

bool ChatListModel::matches(const chat::Chat& chat, const Look& look, bool searchList) const
{
    if (queryLower_.isEmpty()) return true;
    if (isGroup(chat)) {
        // Among the matching chats of a search an unnamed group has no name to match.
        const QString name = searchList ? chat.name.value_or(QString()) : look.title;
        return name.toLower().contains(queryLower_);
    }
    if (look.title.toLower().contains(queryLower_)) return true;
    const auto* known = knownUser(*chat.participantId);
    return known && *known && (*known)->username.toLower().contains(queryLower_);
}

void ChatListModel::rebuild()
{
    std::vector<Row> rows;
    // Room for every chat and hit plus the header and the searching row, so the vector never
    // regrows.
    rows.reserve(chats_.size() + hits_.size() + 2);
    const bool search = searchMode();
    for (int i = 0; i < int(chats_.size()); ++i) {
        const std::optional<Look> look = lookOf(chats_[i]);
        if (!look) {
            if (queryLower_.isEmpty()) rows.push_back({Kind::loading, i});
            continue;
        }
        if (matches(chats_[i], *look, search)) rows.push_back({Kind::chat, i});
    }
    // With one matching chat and two finished hits the rows are chat, header, hit 0, hit 1. Header
    // and searching rows carry -1, since they point at nothing.
    if (search) {
        rows.push_back({Kind::header, -1});
        if (searchPending_) rows.push_back({Kind::searching, -1});
        else
            for (int h = 0; h < int(hits_.size()); ++h) rows.push_back({Kind::hit, h});
    }
    // The new rows are complete before the reset begins, so views see the old list or the new one,
    // not a half-built one.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

ChatListModel::Kind ChatListModel::kindAt(int row) const { return rows_.at(row).kind; }

std::optional<ChatPick> ChatListModel::pickAt(int row) const
{
    if (row < 0 || row >= int(rows_.size())) return std::nullopt;
    const Row& r = rows_[row];
    if (r.kind == Kind::hit) {
        const ChatSearchHit& hit = hits_[r.chat];
        // A hit also carries its message's id, which a plain chat row leaves empty.
        return ChatPick{hit.message.conversationId, hit.chatName, hit.peerId, hit.isGroup, hit.message.id};
    }
    if (r.kind != Kind::chat) return std::nullopt;
    const chat::Chat& chat = chats_[r.chat];
    // A chat row exists only if lookOf() gave a look, and each change to users_ rebuilds the rows,
    // so the look is present here.
    const std::optional<Look> look = lookOf(chat);
    return ChatPick{chat.id, look->title, look->contactId, isGroup(chat), std::nullopt};
}

int ChatListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ChatListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& r = rows_[index.row()];
    if (role == KindRole) return int(r.kind);
    // Hits come first because their index refers to hits_, not to chats_.
    if (r.kind == Kind::hit) {
        const ChatSearchHit& hit = hits_[r.chat];
        const chat::Message& m = hit.message;
        switch (role) {
        case Qt::DisplayRole:
        case TitleRole: return hit.senderName.isEmpty() ? chat_text::pick("Unknown", "غير معروف") : hit.senderName;
        case HitChatRole: return chat_text::pick("in ", "في ") + (hit.chatName.isEmpty() ? chat_text::pick("Chat", "محادثة") : hit.chatName);
        case TimeRole: return timeText(m.createdAt.toQDateTime(), now_());
        case HitTypeRole: return m.type;
        case QueryRole: return query_;
        case PreviewRole:
            if (m.type == QLatin1String("document"))
                return m.originalFilename.value_or(m.content.value_or(chat_text::pick("Document", "مستند")));
            return m.content.value_or(QString());
        default: return {};
        }
    }
    if (r.kind == Kind::header) return role == TitleRole || role == Qt::DisplayRole ? chat_text::pick("Messages", "الرسائل") : QVariant();
    // Stops the searching row here; its index of -1 must not reach chats_ below.
    if (r.kind != Kind::chat && r.kind != Kind::loading) return {};
    const chat::Chat& chat = chats_[r.chat];
    if (r.kind == Kind::loading) return role == TitleRole || role == Qt::DisplayRole ? chat_text::pick("Loading...", "جارٍ التحميل...") : QVariant();
    const Look look = *lookOf(chat);
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return look.title;
    case PreviewRole: return previewShown(chat.lastMessageText);
    case TimeRole:
        // The clock is read on each request, so a shown age moves on only when a view asks for the
        // data again.
        return timeText(chat.lastMessageAt ? std::optional(chat.lastMessageAt->toQDateTime()) : std::nullopt, now_());
    case UnreadRole: return chat.unreadCount;
    case AvatarNameRole: return look.avatarName;
    case AvatarIdRole: return look.avatarId;
    case MarkRole: return int(statusMark(chat.lastMessageStatus, chat.lastMessageSenderId, me_));
    case SelectedRole:
        // An empty key selects nothing. A direct chat matches by its own id or by its peer's
        // contact key, a group only by its id.
        return !selectedKey_.isEmpty() &&
               (selectedKey_ == chat.id || (!isGroup(chat) && selectedKey_ == contactKey(*chat.participantId)));
    default: return {};
    }
}

}  // namespace orvo
