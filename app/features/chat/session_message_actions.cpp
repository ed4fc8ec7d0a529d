/*
 * Carries out what a user does with messages in a conversation, over one held session. Starring,
 * deleting, searching and the list of chats to forward to use the local database; reactions and
 * forwarding need the sending side, which is fetched per call because it can be null; names and
 * people come from the backend's "profiles" table. Backend replies are turned into futures through
 * a shared promise that the reply handler fills and finishes. `directChatWith` chains two such
 * steps, storing the person before asking for the chat.
 */
#include "app/features/chat/session_message_actions.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "chat/database/message_queries.h"
#include "chat/services/chat_sending.h"
#include "chat/services/chat_session.h"
#include "chat/services/database_service.h"
#include "chat/services/message_deletion.h"
#include "chat/services/message_forwarder.h"
#include "chat/services/reaction_sender.h"
#include "chat/state/future_reply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPromise>

#include <stdexcept>

namespace orvo {

namespace {

// Wraps the reason in an exception inside the future, so a refusal reaches the caller's failure
// handling like any failed request.
template <class T>
QFuture<T> failedWith(const char* why)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(std::runtime_error(why)));
}

}  // namespace

// `data_` reads `session_` because the parameter is already moved from; `session_` has to stay
// declared ahead of `data_` for this to hold.
SessionMessageActions::SessionMessageActions(std::shared_ptr<chat::ChatSession> session, QObject* parent)
    : QObject(parent), session_(std::move(session)),
      data_(std::make_unique<chat::DatabaseService>(session_->database(), [] { return std::optional<QString>(); }))
{
}

SessionMessageActions::~SessionMessageActions() = default;

QFuture<bool> SessionMessageActions::toggleReaction(const QString& messageId, const QString& emoji)
{
    chat::ChatSending* sending = session_->sending();
    // Without a sending side the toggle answers false and does not fail, so a caller sees "not
    // done" and no exception. `forwardMessage` differs: there the same state is a failed future.
    return sending ? sending->reactions().toggleReaction(messageId, emoji) : QtFuture::makeReadyFuture(false);
}

QFuture<void> SessionMessageActions::setMessageStarred(const QString& messageId, bool starred)
{
    return data_->setMessageStarred(messageId, starred);
}

QFuture<void> SessionMessageActions::hardDeleteMessage(const QString& messageId)
{
    return chat::MessageDeletion(session_->database()).hardDeleteMessage(messageId);
}

QFuture<QList<QPair<QString, bool>>> SessionMessageActions::forwardMessage(const chat::Message& message,
                                                                          const QStringList& chatIds,
                                                                          const std::optional<QString>& caption)
{
    chat::ChatSending* sending = session_->sending();
    if (!sending) return failedWith<QList<QPair<QString, bool>>>("the chat session has ended");
    return sending->forwarder().forwardMessage(message, chatIds, caption);
}

QFuture<std::vector<chat::Message>> SessionMessageActions::searchMessages(const QString& query, const QString& chatId)
{
    return chat::MessageQueries(session_->database()).searchMessages(query, chatId);
}

QFuture<QHash<QString, QString>> SessionMessageActions::displayNames(const QStringList& userIds)
{
    // Shared because a `QPromise` cannot be copied and both this function and the reply handler
    // need it.
    auto promise = std::make_shared<QPromise<QHash<QString, QString>>>();
    promise->start();
    session_->rest().send(backend::RestQuery::from(QStringLiteral("profiles"))
                              .select(QStringLiteral("id, display_name, username"))
                              .in(QStringLiteral("id"), userIds),
                          this, [promise](const backend::RestResponse& response) {
                              QHash<QString, QString> names;
                              if (!response.ok()) {
                                  promise->setException(std::make_exception_ptr(
                                      std::runtime_error(response.error->message.toStdString())));
                                  // Setting the exception alone does not finish the future; a
                                  // caller waiting for the end would wait on without this.
                                  promise->finish();
                                  return;
                              }
                              for (const QJsonValue& row : response.data.toArray()) {
                                  const QJsonObject o = row.toObject();
                                  QString name = o.value(QStringLiteral("display_name")).toString();
                                  // A null or missing field reads as "", so both lead to the
                                  // username. A row with id "u1", no display name and username
                                  // "sam" gives "u1" -> "sam".
                                  if (name.isEmpty()) name = o.value(QStringLiteral("username")).toString();
                                  // Users with neither name, and ids the backend returns no row
                                  // for, are left out. The map can therefore be smaller than
                                  // `userIds`, and callers must expect a missing key.
                                  if (!name.isEmpty()) names.insert(o.value(QStringLiteral("id")).toString(), name);
                              }
                              promise->addResult(names);
                              promise->finish();
                          });
    return promise->future();
}

QFuture<std::vector<ForwardChat>> SessionMessageActions::chats()
{
    // The work runs against the database handle it is given and captures nothing, so it does not
    // depend on this object still being there.
    return session_->database().run([](chat::ChatDatabaseBase& db) { return forwardChats(db); });
}

// Builds the forward targets from the chats that are not archived, in the order the query returns
// them; no sorting happens here. Each direct chat costs one more look-up for its other person.
std::vector<ForwardChat> SessionMessageActions::forwardChats(chat::ChatDatabaseBase& db)
{
    std::vector<ForwardChat> out;
    for (const chat::Chat& c : db.chats().select(QStringLiteral("WHERE \"is_archived\" = 0"))) {
        ForwardChat f;
        f.id = c.id;
        // A chat without messages gets an invalid `QDateTime`, which code that sorts or shows the
        // time has to allow for.
        f.lastMessageAt = c.lastMessageAt ? c.lastMessageAt->toQDateTime() : QDateTime();
        // The participant id decides the kind: set and not empty means a direct chat, anything
        // else is treated as a group. No separate group flag is read.
        if (c.participantId && !c.participantId->isEmpty()) {
            const std::optional<chat::User> user = db.users().findByKey(*c.participantId);
            if (!user) continue;  // an unknown person's row is not shown
            // First the display name, then the username, then a fixed text. A person with an empty
            // display name and username "sam" is titled "sam" with the subtitle "@sam".
            f.title = !user->displayName.isEmpty() ? user->displayName
                      : !user->username.isEmpty()  ? user->username
                                                   : QStringLiteral("Unknown User");
            f.subtitle = QLatin1Char('@') + user->username;
        } else {
            f.isGroup = true;
            f.title = c.name && !c.name->isEmpty() ? *c.name : QStringLiteral("Group");
        }
        out.push_back(std::move(f));
    }
    return out;
}

QFuture<std::vector<ForwardPerson>> SessionMessageActions::searchPeople(const QString& text)
{
    auto promise = std::make_shared<QPromise<std::vector<ForwardPerson>>>();
    promise->start();
    // The signed-in user is excluded in the query and not afterwards, so the limit counts only
    // people who can be shown.
    session_->rest().send(backend::RestQuery::from(QStringLiteral("profiles"))
                              .select(QStringLiteral("id, username, display_name, avatar_url"))
                              .where(ForwardSheet::peopleFilter(text))
                              .where(backend::RestFilter::neq(QStringLiteral("id"), session_->userId()))
                              .limit(ForwardSheet::peopleLimit),
                          this, [promise](const backend::RestResponse& response) {
                              if (!response.ok()) {
                                  promise->setException(std::make_exception_ptr(
                                      std::runtime_error(response.error->message.toStdString())));
                                  promise->finish();
                                  return;
                              }
                              // The order of the backend's rows is kept. An answer without matches
                              // succeeds with an empty list; only a failed request gives an
                              // exception.
                              std::vector<ForwardPerson> people;
                              for (const QJsonValue& row : response.data.toArray()) {
                                  const QJsonObject o = row.toObject();
                                  people.push_back({o.value(QStringLiteral("id")).toString(),
                                                    o.value(QStringLiteral("username")).toString(),
                                                    o.value(QStringLiteral("display_name")).toString()});
                              }
                              promise->addResult(std::move(people));
                              promise->finish();
                          });
    return promise->future();
}

// Stores the person locally first and asks for the chat second. The order matters to
// `forwardChats`, which skips a direct chat whose person has no row in the local users table. If
// the first step fails, no chat is asked for and its exception becomes the result.
QFuture<QString> SessionMessageActions::directChatWith(const ForwardPerson& person)
{
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    // The username stands in for an empty display name, so the stored row has something to show.
    const QString name = !person.displayName.isEmpty() ? person.displayName : person.username;
    chat::onFutureReply(data_->upsertUser(name, person.id, person.username), this,
                        [this, promise, id = person.id](QFuture<void> stored) {
                            try {
                                // Called for its exception: a `QFuture<void>` has no value to
                                // read, and waiting on a failed one rethrows what went wrong.
                                stored.waitForFinished();
                            } catch (...) {
                                promise->setException(std::current_exception());
                                promise->finish();
                                return;
                            }
                            // The sending side's data service reaches the backend, so a chat not yet here is made
                            // there too; this one only knows the local file.
                            chat::ChatSending* sending = session_->sending();
                            // Chosen only now, after the store, because the sending side may have
                            // gone while that was running. Without it the chat is made in the
                            // local file alone.
                            chat::DatabaseService& chats = sending ? sending->data() : *data_;
                            chat::onFutureReply(chats.getOrCreateDirectChat(id), this, [promise](QFuture<chat::Chat> made) {
                                try {
                                    // `result()` rethrows if making the chat failed, which leads
                                    // to the handler below. Both outcomes then meet at the one
                                    // `finish()`.
                                    promise->addResult(made.result().id);
                                } catch (...) {
                                    promise->setException(std::current_exception());
                                }
                                promise->finish();
                            });
                        });
    return promise->future();
}

}  // namespace orvo
