#include "chat/transfer/session_token_source.h"

#include "backend/client/backend_session.h"

#include <QMutex>

namespace orvo::chat {

struct SessionTokenSource::Shared {
    QMutex mutex;
    QByteArray token;
    void set(const QByteArray& value)
    {
        QMutexLocker lock(&mutex);
        token = value;
    }
};

SessionTokenSource::SessionTokenSource(backend::BackendSession& session, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->set(session.accessToken());
    connect(&session, &backend::BackendSession::accessTokenChanged, this,
            [shared = shared_](const QByteArray& token) { shared->set(token); });
    connect(&session, &backend::BackendSession::signedOut, this, [shared = shared_] { shared->set({}); });
}

SessionTokenSource::~SessionTokenSource() { shared_->set({}); }

std::function<QByteArray()> SessionTokenSource::source() const
{
    return [shared = shared_] {
        QMutexLocker lock(&shared->mutex);
        return shared->token;
    };
}

}  // namespace orvo::chat
