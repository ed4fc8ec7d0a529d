/*
 * Carries out the publisher's remote calls on the thread of the backend session while the calling
 * worker waits. The clients are Qt objects that live on that thread, so each call is posted there
 * and its answer comes back through a future. `settle` then turns the answer into an optional
 * error text and sets two flags that describe the last call only. The session's thread must be
 * running its event loop, and callers must be on another thread.
 */
#include "app/services/publish/nursery_remote.h"

#include "app/services/sync/sync_run.h"
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/storage_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <future>
#include <memory>

namespace orvo {
namespace {

// Gives "message (code) [status]", leaving out an empty code or a status of 0.
QString errorText(const backend::BackendError& error)
{
    QString text = error.message;
    if (!error.code.isEmpty()) text += QStringLiteral(" (") + error.code + QLatin1Char(')');
    if (error.status) text += QStringLiteral(" [") + QString::number(error.status) + QLatin1Char(']');
    return text;
}

// Starts a request on the session's thread and blocks the worker until it answered.
template <class T>
T awaitOnSessionThread(QObject* session, std::function<void(std::function<void(T)>)> start)
{
    // On the session's own thread the queued request could not start while this function waits for
    // it, and the wait would block it.
    if (QThread::currentThread() == session->thread())
        throw std::logic_error("the school publication must not block the session's thread");
    // Shared, because `checkpoint` may leave this function by an exception while the request is
    // still under way; a late answer then still finds a living promise. `start` must call its
    // callback at most once, as a second `set_value` throws.
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> answer = promise->get_future();
    QMetaObject::invokeMethod(
        session, [promise, start] { start([promise](T value) { promise->set_value(std::move(value)); }); },
        Qt::QueuedConnection);
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) SyncRun::checkpoint();
    // If the callback is dropped unanswered, the future becomes ready as well and `get` throws
    // instead of waiting on.
    return answer.get();
}

}  // namespace

BackendNurseryRemote::BackendNurseryRemote(backend::BackendSession& session) : session_(session)
{
    auto* self = this;
    // A `QObject` belongs to the thread that creates it and its parent must live on the same one,
    // hence the detour. The wait ensures that both clients exist before the constructor returns.
    awaitOnSessionThread<bool>(&session_, [self](std::function<void(bool)> done) {
        self->rest_ = new backend::RestClient(self->session_, &self->session_);
        self->storage_ = new backend::StorageClient(self->session_, &self->session_);
        done(true);
    });
}

BackendNurseryRemote::~BackendNurseryRemote()
{
    // `deleteLater` may be called from another thread; the deletion itself runs in the session's
    // event loop.
    if (rest_) rest_->deleteLater();
    if (storage_) storage_->deleteLater();
}

std::optional<QString> BackendNurseryRemote::upsert(const QString& table, const QJsonObject& row,
                                                    const QString& onConflict)
{
    const backend::RestQuery query = backend::RestQuery::from(table)
                                         .schema(QStringLiteral("nursery"))
                                         .upsert(QJsonDocument(QJsonArray{row}), onConflict);
    // The guarded pointer is copied into the request and tested on the session's thread, where the
    // client would be destroyed.
    QPointer<backend::RestClient> rest = rest_;
    QObject* context = &session_;
    return settle(awaitOnSessionThread<Failure>(&session_, [rest, query, context](std::function<void(Failure)> done) {
        // `done` is called here too, so the worker receives an error rather than waiting for an
        // answer that will not come.
        if (!rest) return done(backend::BackendError::transport(QStringLiteral("backend client gone")));
        rest->send(query, context, [done](const backend::RestResponse& response) { done(response.error); });
    }));
}

std::optional<QString> BackendNurseryRemote::upload(const QString& bucket, const QString& path, const QByteArray& bytes,
                                                    const QByteArray& contentType)
{
    backend::StorageClient::FileOptions options;
    options.contentType = contentType;
    options.upsert = true;
    QPointer<backend::StorageClient> storage = storage_;
    QObject* context = &session_;
    return settle(awaitOnSessionThread<Failure>(&session_, [=](std::function<void(Failure)> done) {
        if (!storage) return done(backend::BackendError::transport(QStringLiteral("backend client gone")));
        storage->upload(bucket, path, bytes, options, context,
                        [done](const backend::StorageResponse& response) { done(response.error); });
    }));
}

std::optional<QString> BackendNurseryRemote::list(const QString& bucket, const QString& folder, int offset, int limit,
                                                  QStringList* names)
{
    backend::StorageClient::ListOptions options;
    options.offset = offset;
    options.limit = limit;
    QPointer<backend::StorageClient> storage = storage_;
    QObject* context = &session_;
    using Answer = std::pair<Failure, QStringList>;
    // Error and names travel together as one value, because the promise can be fulfilled only
    // once.
    const Answer answer = awaitOnSessionThread<Answer>(&session_, [=](std::function<void(Answer)> done) {
        if (!storage) return done({backend::BackendError::transport(QStringLiteral("backend client gone")), {}});
        storage->list(bucket, folder, options, context, [done](const backend::StorageResponse& response) {
            if (!response.ok()) return done({response.error, {}});
            QStringList found;
            for (const QJsonValue& item : response.data.toArray()) {
                // A missing key yields an undefined value, for which `isNull` is false, so the
                // key's presence is tested separately.
                const QJsonObject object = item.toObject();
                // Sub-folders come back without an id.
                if (object.value(QStringLiteral("id")).isNull() || !object.contains(QStringLiteral("id"))) continue;
                found.append(object.value(QStringLiteral("name")).toString());
            }
            done({std::nullopt, found});
        });
    });
    // The caller's list is replaced, not extended, and is empty after a failure.
    if (names) *names = answer.second;
    return settle(answer.first);
}

// Takes full paths within the bucket, whereas `list` returns bare object names; the caller puts
// the folder in front.
std::optional<QString> BackendNurseryRemote::remove(const QString& bucket, const QStringList& paths)
{
    QPointer<backend::StorageClient> storage = storage_;
    QObject* context = &session_;
    return settle(awaitOnSessionThread<Failure>(&session_, [=](std::function<void(Failure)> done) {
        if (!storage) return done(backend::BackendError::transport(QStringLiteral("backend client gone")));
        storage->remove(bucket, paths, context, [done](const backend::StorageResponse& response) { done(response.error); });
    }));
}

std::optional<QString> BackendNurseryRemote::settle(const Failure& failure)
{
    // Runs on the caller's thread once the answer is there. Success resets both flags, so they
    // must be read before the next call. Status 0 means that no HTTP answer came.
    unreachable_ = failure && failure->status == 0;
    refused_ = failure && failure->isAuthFailure();
    if (!failure) return std::nullopt;
    return errorText(*failure);
}

QString BackendNurseryRemote::objectUrl(const QString& bucket, const QString& path) const
{
    // Sends no request and leaves the flags alone; without a storage client the address is empty.
    return storage_ ? storage_->authenticatedUrl(bucket, path).toString() : QString();
}

}  // namespace orvo
