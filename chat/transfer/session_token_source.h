// The session's current access token for the transfer thread: a copy kept
// under a lock and renewed whenever the session's token changes, so each
// transfer attempt carries the token of that moment. Made on the session's
// thread; the source it hands out may be called from any thread and stays
// valid after this object is gone (it then gives an empty token).
#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

namespace orvo::backend {
class BackendSession;
}

namespace orvo::chat {

class SessionTokenSource : public QObject {
public:
    explicit SessionTokenSource(backend::BackendSession& session, QObject* parent = nullptr);
    ~SessionTokenSource() override;

    [[nodiscard]] std::function<QByteArray()> source() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace orvo::chat
