// What the school publication needs of the hosted backend, as blocking calls
// for the sync worker: upserts into the `nursery` tables and the files of the
// two attachment buckets. `BackendNurseryRemote` sends them through the
// signed-in user's session (on the session's thread) and waits for the answer.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "backend/client/backend_error.h"

#include <optional>

namespace orvo::backend {
class BackendSession;
class RestClient;
class StorageClient;
}  // namespace orvo::backend

namespace orvo {

class NurseryRemote {
public:
    virtual ~NurseryRemote() = default;
    // Each returns the error text, or nullopt on success.
    [[nodiscard]] virtual std::optional<QString> upsert(const QString& table, const QJsonObject& row,
                                                        const QString& onConflict) = 0;
    [[nodiscard]] virtual std::optional<QString> upload(const QString& bucket, const QString& path,
                                                        const QByteArray& bytes, const QByteArray& contentType) = 0;
    // Names of the objects directly under `folder`, one page from `offset`.
    [[nodiscard]] virtual std::optional<QString> list(const QString& bucket, const QString& folder, int offset, int limit,
                                                      QStringList* names) = 0;
    [[nodiscard]] virtual std::optional<QString> remove(const QString& bucket, const QStringList& paths) = 0;
    // Where a member of the company reads the object with his token (the buckets are private).
    [[nodiscard]] virtual QString objectUrl(const QString& bucket, const QString& path) const = 0;
    // Whether the last call failed without any answer from the backend.
    [[nodiscard]] virtual bool unreachable() const = 0;
    // Whether the last call was refused for the user's rights (401 or 403).
    [[nodiscard]] virtual bool refused() const { return false; }
};

class BackendNurseryRemote : public NurseryRemote {
public:
    // `session` lives on another thread (the UI thread) and must outlive the calls.
    explicit BackendNurseryRemote(backend::BackendSession& session);
    ~BackendNurseryRemote() override;

    std::optional<QString> upsert(const QString& table, const QJsonObject& row, const QString& onConflict) override;
    std::optional<QString> upload(const QString& bucket, const QString& path, const QByteArray& bytes,
                                  const QByteArray& contentType) override;
    std::optional<QString> list(const QString& bucket, const QString& folder, int offset, int limit,
                                QStringList* names) override;
    std::optional<QString> remove(const QString& bucket, const QStringList& paths) override;
    QString objectUrl(const QString& bucket, const QString& path) const override;
    bool unreachable() const override { return unreachable_; }
    bool refused() const override { return refused_; }

private:
    using Failure = std::optional<backend::BackendError>;
    std::optional<QString> settle(const Failure& failure);

    backend::BackendSession& session_;
    // Made and deleted on the session's thread.
    QPointer<backend::RestClient> rest_;
    QPointer<backend::StorageClient> storage_;
    bool unreachable_ = false;
    bool refused_ = false;
};

}  // namespace orvo
