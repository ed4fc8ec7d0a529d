// The hosted backend's side of a password change: the signed-in user's own
// backend account takes the new password, so the next sign-in there works
// with the same password as the business sign-in. The user's own session
// does it (signed in first with the current password when it is not); no
// administrative key is needed on the desktop. UI thread.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvo {

class HostedBackend;

class HostedPasswordChange {
public:
    enum class Outcome { notConfigured, changed, failed };
    struct Answer {
        Outcome outcome = Outcome::failed;
        // Why it failed, for the log and the user.
        QString error;
    };

    // `done` hears once, on the UI thread, and only while `context` lives.
    static void run(HostedBackend& backend, const QString& username, const QString& currentPassword,
                    const QString& newPassword, QObject* context, std::function<void(Answer)> done);
};

}  // namespace orvo
