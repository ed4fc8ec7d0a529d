// The signed-in user of the business application and the state the root view
// follows: loading, authenticated, version mismatch. One per root view, UI
// thread. At start checkAuthStatus decides whether a stored session can be
// restored; until stored sessions can be validated it ends signed out.
#pragma once

#include "app/core/version_mismatch_exception.h"

#include <QObject>
#include <QVariantMap>

#include <optional>

namespace orvo {

class AuthProvider : public QObject {
    Q_OBJECT
public:
    explicit AuthProvider(QObject* parent = nullptr);

    // Called once by the root view after its first frame; reports the
    // session steps 9.2 to 10 of the start-up progress.
    void checkAuthStatus();

    [[nodiscard]] bool isLoading() const { return isLoading_; }
    [[nodiscard]] bool isAuthenticated() const { return isAuthenticated_; }
    [[nodiscard]] const std::optional<QVariantMap>& user() const { return user_; }
    [[nodiscard]] const std::optional<VersionMismatchException>& versionMismatch() const { return versionMismatch_; }
    // The user map's "username", or nullopt without a user.
    [[nodiscard]] std::optional<QString> username() const;

signals:
    void changed();

private:
    void setLoading(bool loading);
    void finishCheck(bool skipLogin);

    std::optional<QVariantMap> user_;
    bool isLoading_ = false;
    bool isAuthenticated_ = false;
    std::optional<VersionMismatchException> versionMismatch_;
};

}  // namespace orvo
