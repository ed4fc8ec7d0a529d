/*
 * Answers the chat info screens' requests from one held session. Record reads and the block flag
 * go to the session's local database, directly or through `data_`. Group changes and the sending
 * steps of a report go through `ChatSending`, which can be null, so those calls fetch it each time
 * and give back a failed future without it. Profile and support look-ups use the REST client.
 * `submitReport` joins these routes: it hands the report code a set of callbacks built by
 * `reportPorts`, which that code can call after this object is gone.
 */
#include "app/features/chat/session_chat_info.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "base/workers/worker_pool.h"
#include "chat/avatars/avatar_cache_service.h"
#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/services/chat_sending.h"
#include "chat/services/chat_session.h"
#include "chat/services/conversation_membership.h"
#include "chat/services/conversation_requests.h"
#include "chat/services/database_service.h"
#include "chat/services/message_forwarder.h"
#include "chat/services/report_service.h"
#include "chat/transfer/background_upload_manager.h"

#include <QJsonObject>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace orvo {

namespace {

// Gives the refusal as a failed future and not as a throw or an empty value, so a caller handles
// it in the same place as a backend error and cannot mistake it for, say, a group with no members.
template <class T>
QFuture<T> notSignedIn()
{
    return QtFuture::makeExceptionalFuture<T>(
        std::make_exception_ptr(std::runtime_error(chat::ConversationRequests::kNotAuthenticated.toStdString())));
}

}  // namespace

// `data_` is built from `session_`, not from the parameter, which has been moved from by then.
// This relies on `session_` being declared before `data_` in the class, because members are
// initialised in declaration order.
SessionChatInfo::SessionChatInfo(std::shared_ptr<chat::ChatSession> session, AvatarPath avatars, QObject* parent)
    : QObject(parent), session_(std::move(session)), avatars_(std::move(avatars)),
      data_(std::make_unique<chat::DatabaseService>(session_->database(), [] { return std::optional<QString>(); }))
{
}

SessionChatInfo::~SessionChatInfo() = default;

// The session reports a missing user as an empty string; callers get nullopt instead and need not
// test for "".
std::optional<QString> SessionChatInfo::currentUserId() const
{
    const QString id = session_->userId();
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

QFuture<std::optional<chat::User>> SessionChatInfo::user(const QString& userId)
{
    return chat::ChatQueries(session_->database()).getUserById(userId);
}

QFuture<void> SessionChatInfo::setUserBlocked(const QString& userId, bool blocked)
{
    return data_->setUserBlocked(userId, blocked);
}

QFuture<std::optional<chat::Chat>> SessionChatInfo::chat(const QString& chatId)
{
    return chat::ChatQueries(session_->database()).getChatById(chatId);
}

QFuture<QStringList> SessionChatInfo::activeMembers(const QString& chatId)
{
    chat::ChatSending* sending = session_->sending();
    if (!sending) return notSignedIn<QStringList>();
    return sending->data().membership()._loadActiveParticipantUserIds(chatId);
}

QFuture<void> SessionChatInfo::removeMember(const QString& chatId, const QString& memberId)
{
    chat::ChatSending* sending = session_->sending();
    if (!sending) return notSignedIn<void>();
    // The continuation drops the result to turn the future into a `QFuture<void>`. It takes the
    // plain value, so a failed removal skips it and the exception still reaches the caller.
    return sending->data().removeMemberFromGroup(chatId, memberId).then([](chat::RemoveMemberFromGroupResult) {});
}

QFuture<void> SessionChatInfo::leaveGroup(const QString& chatId)
{
    chat::ChatSending* sending = session_->sending();
    if (!sending) return notSignedIn<void>();
    return sending->data().leaveGroupConversation(chatId);
}

QFuture<void> SessionChatInfo::renameGroup(const QString& chatId, const QString& name)
{
    chat::ChatSending* sending = session_->sending();
    if (!sending) return notSignedIn<void>();
    return sending->data().renameGroup(chatId, name);
}

QFuture<std::optional<chat::Message>> SessionChatInfo::message(const QString& messageId)
{
    return chat::MessageQueries(session_->database()).getMessageById(messageId);
}

// The query looks the row up by its key, so `onRow` takes an optional: with no row for `messageId`
// there is no message to hand over. `context` is passed on to the watch together with the
// callback.
chat::ChatWatch SessionChatInfo::watchMessage(const QString& messageId, QObject* context,
                                              std::function<void(const std::optional<chat::Message>&)> onRow)
{
    return session_->database().watch(
        {QStringLiteral("messages")}, [messageId](chat::ChatDatabaseBase& db) { return db.messages().findByKey(messageId); },
        context, std::move(onRow));
}

chat::ChatWatch SessionChatInfo::watchStarred(const QString& chatId, QObject* context,
                                              std::function<void(const std::vector<chat::Message>&)> onList,
                                              std::function<void(const QString&)>)
{
    return data_->watchStarredMessages(chatId, context, std::move(onList));
}

QFuture<std::optional<QString>> SessionChatInfo::avatarPath(const QString& userId, bool refetch)
{
    // The look-up function may be empty, and calling an empty `std::function` throws, so that case
    // is answered as "no picture".
    return avatars_ ? avatars_(userId, refetch) : QtFuture::makeReadyFuture(std::optional<QString>());
}

QFuture<std::optional<QString>> SessionChatInfo::groupPicture(const QString& chatId, const QString& url, bool refetch)
{
    // An ended session is answered with "no picture" before its avatar cache is touched.
    if (session_->isEnded()) return QtFuture::makeReadyFuture(std::optional<QString>());
    // The picture is cached under the chat's id, in the argument where a user's picture would have
    // the user's id. Blanks around the stored address are cut off first.
    return session_->avatarCache().cacheAvatar(url.trimmed(), chatId, refetch);
}

QFuture<chat::ChatClearResult> SessionChatInfo::clearChat(const QString& chatId)
{
    // The chat's uploads under way end on the uploads' own thread.
    chat::ChatSending* sending = session_->sending();
    // Null when there is no sending side; the clear then still runs, with no uploads to stop. The
    // weak pointer also covers a manager destroyed between this call and the moment the clear asks
    // for the stop.
    const QPointer<chat::BackgroundUploadManager> uploads(sending ? sending->uploads() : nullptr);
    chat::ChatClearing::StopUploads stop = [uploads](const QStringList& ids) {
        if (!uploads) return;
        // With the manager as context the loop runs on the manager's thread. Called from the pool
        // thread, this only queues the work, so the cancels may not have happened yet when `stop`
        // returns. The ids are captured by value for that reason.
        QMetaObject::invokeMethod(uploads, [uploads, ids] {
            for (const QString& id : ids) {
                if (uploads) (void)uploads->cancelUpload(id);
            }
        });
    };
    // The session (and its chat file) stays until the clear is through.
    return QtConcurrent::run(orvo::workerPool(), [session = session_, chatId, stop] {
        // `clearNow` does its work on this pool thread, and what it returns becomes the future's
        // result.
        return chat::ChatClearing(session->database(), nullptr, stop).clearNow(chatId);
    });
}

QFuture<void> SessionChatInfo::submitReport(const chat::ReportRequest& request)
{
    // Checked before any step starts: the direct chat, text and forward callbacks all need the
    // sending side, so without it the report is refused whole and not left half done.
    if (!session_->sending()) return notSignedIn<void>();
    return chat::ReportSubmission::submit(reportPorts(), request);
}

QFuture<std::optional<chat::ReportProfile>> SessionChatInfo::profile(const QString& userId)
{
    // A `QPromise` cannot be copied, so it is shared between this function and the reply handler.
    // If the handler is dropped without running, the last reference destroys the promise, which
    // cancels the future and does not leave a waiter hanging.
    auto promise = std::make_shared<QPromise<std::optional<chat::ReportProfile>>>();
    promise->start();
    session_->rest().send(backend::RestQuery::from(QStringLiteral("profiles"))
                              .select(QStringLiteral("id, username, display_name"))
                              .eq(QStringLiteral("id"), userId)
                              .limit(1)
                              .maybeSingle(),
                          this, [promise](const backend::RestResponse& response) {
                              if (!response.ok()) {
                                  promise->setException(std::make_exception_ptr(
                                      std::runtime_error(response.error->message.toStdString())));
                              } else {
                                  const QJsonObject o = response.data.toObject();
                                  std::optional<chat::ReportProfile> found;
                                  // The id decides whether a profile was found. A null answer
                                  // becomes an empty object, its "id" reads as "", and `found`
                                  // stays empty: the future then succeeds with nullopt, while a
                                  // failed request ends in an exception.
                                  if (!o.value(QStringLiteral("id")).toString().isEmpty())
                                      found = chat::ReportProfile{o.value(QStringLiteral("id")).toString(),
                                                                  o.value(QStringLiteral("username")).toString(),
                                                                  o.value(QStringLiteral("display_name")).toString()};
                                  promise->addResult(found);
                              }
                              // Needed on both paths: a future with a result or an exception set
                              // is still not finished until this call.
                              promise->finish();
                          });
    return promise->future();
}

// The callbacks hold the session strongly and this object weakly. The session therefore lasts as
// long as the ports do, while those that need this object's own members check `self` first and
// fail if it is gone.
chat::ReportPorts SessionChatInfo::reportPorts()
{
    chat::ReportPorts ports;
    std::shared_ptr<chat::ChatSession> session = session_;
    QPointer<SessionChatInfo> self(this);
    ports.supportUserId = [session, self] {
        auto promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        chat::ReportService(session->rest()).getSupportUserId(self.data(), [promise](std::optional<QString> id) {
            promise->addResult(id);
            promise->finish();
        });
        return promise->future();
    };
    ports.profile = [self](const QString& userId) {
        return self ? self->profile(userId) : notSignedIn<std::optional<chat::ReportProfile>>();
    };
    ports.keepUser = [self](const chat::ReportProfile& user) {
        return self ? self->data_->upsertUser(user.displayName, user.id, user.username) : notSignedIn<void>();
    };
    ports.directChat = [session](const QString& userId) {
        // Fetched when the callback runs, not when the ports are built, because the sending side
        // may have gone in the meantime. The text and forward callbacks do the same.
        chat::ChatSending* sending = session->sending();
        if (!sending) return notSignedIn<QString>();
        return sending->data().getOrCreateDirectChat(userId).then([](const chat::Chat& chat) { return chat.id; });
    };
    ports.sendText = [session](const QString& chatId, const QString& text) {
        chat::ChatSending* sending = session->sending();
        if (!sending) return notSignedIn<bool>();
        chat::TextSendRequest request;
        request.content = text;
        request.conversationId = chatId;
        return sending->sender().sendMessage(request);
    };
    ports.forward = [session](const chat::Message& message, const QString& chatId) {
        chat::ChatSending* sending = session->sending();
        if (!sending) return notSignedIn<bool>();
        return sending->forwarder().forwardMessage(message, {chatId}, std::nullopt).then([](const chat::MessageForwarder::Results& results) {
            // An empty result list counts as failure; without this line the loop below would find
            // nothing wrong and report success. Otherwise each target must have succeeded: one
            // true and one false give false.
            if (results.isEmpty()) return false;
            for (const auto& [id, ok] : results) {
                if (!ok) return false;
            }
            return true;
        });
    };
    const QString me = session_->userId();
    // With no user id, `reporterId` keeps its default value and is not set to an empty string.
    if (!me.isEmpty()) ports.reporterId = me;
    return ports;
}

}  // namespace orvo
