// The road from a contact's user name to an open conversation, behind an
// interface: the page asks the road and shows its answer. The composition
// binds the program's road; a page cannot be made without one. UI thread.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace orvo {

// How a started chat ended: a conversation, or the message to show.
struct ContactChatResult {
    std::optional<QString> conversationId;
    QString remoteUserId;
    QString displayName;
    // Shown when there is no conversation; "plain" messages use the plain bar.
    QString message;
    bool plainMessage = true;
    // Which step stopped the road, for a page that words its own messages.
    enum class Failure {
        none,
        notSignedIn,
        passwordRequired,
        signInRefused,
        signInFailed,
        userNotFound,
        chatNotStarted,
        conversation
    };
    Failure failure = Failure::none;
};

class ContactChatRoad {
public:
    virtual ~ContactChatRoad() = default;
    // Answers once, on the UI thread; `done` is guarded by the caller.
    virtual void start(const QString& username, std::function<void(ContactChatResult)> done) = 0;

    // The message for a sign-in the backend refused with `status`.
    [[nodiscard]] static QString authErrorMessage(std::optional<int> status, const QString& errorText);
    // A sign-in with the stored login that did not sign in: refused by the
    // backend (`status` of its answer, 0 when it did not answer, and its
    // text), answered without a user (no refusal, nothing `skipped`), or not
    // tried for the reason `skipped`. The result carries the message to show.
    struct SignInRefusal {
        int status = 0;
        QString text;
    };
    [[nodiscard]] static ContactChatResult signInFailure(const std::optional<SignInRefusal>& refusal,
                                                         const QString& skipped);
};

}  // namespace orvo
