/*
 * Turns a user-directory search into a REST query on "profiles" and its JSON answer into a future
 * of users, and builds the messages page on top of that. The text is used twice: directoryPattern
 * makes the server's pattern from it, and directoryUsers checks the returned rows against it
 * again. Group creation and storing a user go to a data service on the session's own database. The
 * adapter object shares ownership of the session and lives as long as the page it serves.
 */
#include "app/features/chat/pages/messages_page_session.h"

#include "app/features/chat/pages/messages_page.h"
#include "app/features/chat/pages/messages_page_services.h"
#include "app/services/backend/hosted_backend.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_filter.h"
#include "backend/client/rest_query.h"
#include "chat/avatars/avatar_sync_service.h"
#include "chat/services/chat_session.h"
#include "chat/services/database_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPromise>

#include <stdexcept>

namespace orvo {

QString directoryPattern(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 8);
    for (const QChar c : text) {
        // The backslash is escaped too, or one typed by the user would escape the character after
        // it. The text a_b becomes *a\_b*.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            literal += QLatin1Char('\\');
        literal += c;
    }
    return QLatin1Char('*') + literal + QLatin1Char('*');
}

std::vector<DirectoryUser> directoryUsers(const QJsonArray& rows, const QString& text)
{
    // Both sides are lowered before the comparison, so "AN" keeps "Hannah". An empty text is
    // contained in every username and filters nothing.
    const QString lower = text.toLower();
    std::vector<DirectoryUser> users;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        DirectoryUser user{row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("username")).toString(),
                           row.value(QStringLiteral("display_name")).toString()};
        if (user.displayName.isEmpty()) user.displayName = user.username;
        // Only the username is matched, so a row whose display name alone holds the text is
        // dropped. An "id" that is not a JSON string reads as empty and drops its row as well.
        if (user.id.isEmpty() || !user.username.toLower().contains(lower)) continue;
        users.push_back(std::move(user));
    }
    return users;
}

namespace {

class SessionMessagesPageServices final : public QObject, public MessagesPageServices {
public:
    SessionMessagesPageServices(ChatScreenServices& screens, std::shared_ptr<chat::ChatSession> session, QObject* parent)
        : QObject(parent), screens_(screens), session_(std::move(session)),
          data_(session_->database(), [] { return std::optional<QString>(); })
    {
        // The backend session the chat was started on, as the screens' services use.
        if (backend::BackendSession* backend = session_->backendSession())
            data_.attachBackend(*backend, session_->rest());
    }

    ChatScreenServices& screens() override { return screens_; }
    chat::ChatDatabase& database() override { return session_->database(); }

    QFuture<std::vector<DirectoryUser>> findUsers(const QString& text, int limit) override
    {
        // QPromise can only be moved, so it is shared: the callback keeps it alive until the
        // answer comes, while the caller already holds the future.
        auto promise = std::make_shared<QPromise<std::vector<DirectoryUser>>>();
        promise->start();
        auto query = backend::RestQuery::from(QStringLiteral("profiles"))
                         .select(QStringLiteral("id, username, display_name"))
                         .where(backend::RestFilter::neq(QStringLiteral("id"), session_->userId()))
                         .where(backend::RestFilter::ilike(QStringLiteral("username"), directoryPattern(text)));
        // Zero or less sends the query without a limit. The new chat sheet passes 0, the group
        // sheet 25.
        if (limit > 0) query = query.limit(limit);
        session_->rest().send(query, this, [promise, text](const backend::RestResponse& response) {
            if (!response.ok()) {
                // The exception has to be set before finish(). It reaches the caller's onFailed
                // with the backend's message as what().
                promise->setException(std::make_exception_ptr(std::runtime_error(response.error->message.toStdString())));
                promise->finish();
                return;
            }
            // The server has applied the limit before this filter runs, so rows dropped here can
            // leave fewer users than asked for.
            std::vector<DirectoryUser> users = directoryUsers(response.data.toArray(), text);
            promise->addResult(std::move(users));
            promise->finish();
        });
        return promise->future();
    }

    QFuture<chat::Chat> createGroup(const QString& name, const QStringList& memberIds) override
    {
        return data_.createGroupConversation(name, memberIds);
    }
    QFuture<void> keepUser(const DirectoryUser& user) override
    {
        // The name comes before the id here, unlike in DirectoryUser, and text arguments swapped
        // by mistake would still compile.
        return data_.upsertUser(user.displayName, user.id, user.username);
    }
    void syncAvatars(const QStringList& userIds) override { (void)session_->avatarSync().syncAvatarsForUsers(userIds); }

private:
    ChatScreenServices& screens_;
    std::shared_ptr<chat::ChatSession> session_;
    // Must stay declared after session_, because the constructor initialises it from
    // session_->database().
    chat::DatabaseService data_;
};

}  // namespace

QWidget* makeSessionMessagesPage(ChatScreenServices& screens, std::shared_ptr<chat::ChatSession> session)
{
    // Made without a parent because the page, which takes it by reference, does not exist yet.
    auto* holder = new SessionMessagesPageServices(screens, std::move(session), nullptr);
    auto* page = new MessagesPage(*holder);
    holder->setParent(page);  // destroyed after the page's own widgets
    return page;
}

}  // namespace orvo
