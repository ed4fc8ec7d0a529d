/*
 * Answers user lookups by querying the profiles table over REST and turning the JSON rows into
 * UserProfile values. Each lookup first asks signedIn() for a usable session, then hands its query
 * to read(), which runs it on a short-lived client and passes the response to a callback. Without
 * a session, or with an empty name where a name is needed, the answer comes at once, inside the
 * call; otherwise it comes later. Finding one user may take several requests, chained through
 * findWith().
 */
#include "app/features/contacts/services/hosted_user_directory.h"

#include "app/core/app_logger.h"
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <array>

namespace orvo {

namespace {

// Older deployments lack some columns: each selection is tried in turn.
constexpr std::array<const char*, 4> kSelections{"id, username, display_name, avatar_url", "id, username, display_name",
                                                 "id, username, avatar_url", "id, username"};

// A missing, null or unparsable time becomes the current UTC time, so a profile always carries
// valid stamps, though not always the stored ones.
QDateTime stamp(const QJsonObject& row, const char* key)
{
    const QDateTime at = QDateTime::fromString(row.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
    return at.isValid() ? at : QDateTime::currentDateTimeUtc();
}

// Works with any of the column selections: an absent key reads as an empty string. An empty
// display name falls back to the username, and avatarUrl is set only for a non-empty string, so
// JSON null leaves it without a value.
UserProfile profileOf(const QJsonObject& row)
{
    UserProfile p;
    p.id = row.value(QStringLiteral("id")).toString();
    p.username = row.value(QStringLiteral("username")).toString();
    p.displayName = row.value(QStringLiteral("display_name")).toString();
    if (p.displayName.isEmpty()) p.displayName = p.username;
    const QJsonValue avatar = row.value(QStringLiteral("avatar_url"));
    if (avatar.isString() && !avatar.toString().isEmpty()) p.avatarUrl = avatar.toString();
    p.createdAt = stamp(row, "created_at");
    p.updatedAt = stamp(row, "updated_at");
    return p;
}

// One read on a client of its own, freed once it answered.
void read(backend::BackendSession& session, const backend::RestQuery& query,
          std::function<void(const backend::RestResponse&)> done)
{
    auto* client = new backend::RestClient(session);
    QPointer<backend::RestClient> guard(client);
    // The client is also the context object of the send, and the callback owns `done`, which keeps
    // the caller's answer alive until the response arrives.
    client->send(query, client, [guard, done = std::move(done)](const backend::RestResponse& response) {
        done(response);
        // Checked after done(), which runs caller code and may have led to the client's
        // destruction. deleteLater() because this still runs inside the client's own callback.
        if (guard) guard->deleteLater();
    });
}

}  // namespace

HostedUserDirectory::HostedUserDirectory(std::function<backend::BackendSession*()> session, QObject* parent)
    : QObject(parent), session_(std::move(session))
{
}

backend::BackendSession* HostedUserDirectory::signedIn() const
{
    // The session is asked for on each lookup and not kept, so signing in or out takes effect at
    // the next call.
    backend::BackendSession* session = session_ ? session_() : nullptr;
    if (session && session->isSignedIn()) return session;
    AppLogger::w(QStringLiteral("Supabase client not available"));
    return nullptr;
}

QString HostedUserDirectory::searchPattern(const QString& text)
{
    QString literal = text;
    // The backslash goes first; later, it would double the backslashes that the other replacements
    // add. For example a_b becomes *a\_b*, where the underscore no longer stands for any one
    // character.
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"))
        .replace(QLatin1Char('*'), QStringLiteral("\\*"));
    return QLatin1Char('*') + literal + QLatin1Char('*');
}

void HostedUserDirectory::usernameExists(const QString& trimmedName, std::function<void(bool)> answer)
{
    backend::BackendSession* session = signedIn();
    // Takes the name as already trimmed; an empty one is answered without a request.
    if (!session || trimmedName.isEmpty()) return answer(false);
    const auto query = backend::RestQuery::from(QStringLiteral("profiles"))
                           .select(QStringLiteral("username"))
                           .eq(QStringLiteral("username"), trimmedName)
                           .limit(1);
    read(*session, query, [answer = std::move(answer)](const backend::RestResponse& response) {
        // A failed read gives the same false as a free name, and only the log tells them apart.
        if (!response.ok()) {
            AppLogger::e(QStringLiteral("Error checking if username exists in Supabase"), response.error->message);
            return answer(false);
        }
        answer(!response.data.toArray().isEmpty());
    });
}

void HostedUserDirectory::searchUsersByName(const QString& text, int limit, std::function<void(QList<UserProfile>)> answer)
{
    backend::BackendSession* session = signedIn();
    if (!session) return answer({});
    const QString pattern = searchPattern(text);
    // One row is returned for an account whose display name or username contains the text,
    // ignoring case; an account matching both is not listed twice.
    const auto query = backend::RestQuery::from(QStringLiteral("profiles"))
                           .select(QStringLiteral("id, username, display_name, avatar_url, created_at, updated_at"))
                           .where(backend::RestFilter::anyOf({backend::RestFilter::ilike(QStringLiteral("display_name"), pattern),
                                                              backend::RestFilter::ilike(QStringLiteral("username"), pattern)}))
                           .limit(limit);
    read(*session, query, [answer = std::move(answer)](const backend::RestResponse& response) {
        if (!response.ok()) {
            AppLogger::e(QStringLiteral("Error searching users in Supabase"), response.error->message);
            return answer({});
        }
        QList<UserProfile> found;
        for (const QJsonValue& row : response.data.toArray()) found << profileOf(row.toObject());
        answer(found);
    });
}

void HostedUserDirectory::findUser(const QString& trimmedName, std::function<void(std::optional<UserProfile>)> answer)
{
    backend::BackendSession* session = signedIn();
    if (!session || trimmedName.isEmpty()) return answer(std::nullopt);
    findWith(*session, trimmedName, 0, std::move(answer));
}

void HostedUserDirectory::findWith(backend::BackendSession& session, const QString& name, int index,
                                   std::function<void(std::optional<UserProfile>)> answer)
{
    // All selections tried: this ends the recursion that starts at index 0.
    if (index >= int(kSelections.size())) return answer(std::nullopt);
    const auto query = backend::RestQuery::from(QStringLiteral("profiles"))
                           .select(QLatin1String(kSelections[std::size_t(index)]))
                           .eq(QStringLiteral("username"), name)
                           .limit(1);
    // The request outlives this call, so both objects are watched through guarded pointers instead
    // of being captured by reference.
    QPointer<backend::BackendSession> still(&session);
    QPointer<HostedUserDirectory> self(this);
    read(session, query, [self, still, name, index, answer = std::move(answer)](const backend::RestResponse& response) mutable {
        // An error and an empty result are treated alike: both lead to the next selection. A name
        // that no account has therefore costs four requests before the answer is none.
        const QJsonArray rows = response.ok() ? response.data.toArray() : QJsonArray();
        if (!rows.isEmpty()) {
            UserProfile found = profileOf(rows.first().toObject());
            // Reached only when the username came back empty too, since profileOf() already falls
            // back to it. None of the selections asks for the times, so a profile found here
            // carries the current time in both.
            if (found.displayName.isEmpty()) found.displayName = QStringLiteral("User");
            return answer(found);
        }
        // With the directory or the session gone the chain can't go on, but the caller still gets
        // its answer.
        if (!self || !still) return answer(std::nullopt);
        self->findWith(*still, name, index + 1, std::move(answer));
    });
}

}  // namespace orvo
