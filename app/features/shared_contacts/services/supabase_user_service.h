// The remote user directory that a contact's user name refers to: whether a
// name exists, and up to 10 profiles matching a search. The lookups go to a
// `UserDirectory` backend (the composition hands the hosted backend's to
// whoever asks); without one, or while it has no signed-in session, every
// lookup answers as if nothing were found, so a new contact naming a user
// cannot be saved. Answers always arrive later on the event loop, and only
// while the given context object lives. A small value: copies ask the same
// backend. UI thread.
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvo {

struct UserProfile {
    QString id;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    QDateTime createdAt;
    QDateTime updatedAt;
};

// A backend of the directory. Implementations answer once, on the UI
// thread, and never throw into the caller.
class UserDirectory {
public:
    virtual ~UserDirectory() = default;
    virtual void usernameExists(const QString& trimmedName, std::function<void(bool)> answer) = 0;
    virtual void searchUsersByName(const QString& text, int limit, std::function<void(QList<UserProfile>)> answer) = 0;
    // The profile whose user name is exactly `trimmedName`, or none.
    virtual void findUser(const QString& trimmedName, std::function<void(std::optional<UserProfile>)> answer) = 0;
};

class SupabaseUserService {
public:
    static constexpr int kSearchLimit = 10;

    // Over `directory`; none is the unconfigured directory.
    explicit SupabaseUserService(std::shared_ptr<UserDirectory> directory) : directory_(std::move(directory)) {}

    [[nodiscard]] bool isConfigured() const { return directory_ != nullptr; }

    // False for a blank name (no query), without a backend, or on a failure.
    void usernameExists(const QString& name, QObject* context, std::function<void(bool)> answer) const;
    // Empty without a backend or on a failure.
    void searchUsersByName(const QString& text, QObject* context, std::function<void(QList<UserProfile>)> answer) const;
    // The profile of exactly this (trimmed) user name; none without a backend,
    // for a blank name, or on a failure.
    void findUser(const QString& name, QObject* context, std::function<void(std::optional<UserProfile>)> answer) const;

private:
    std::shared_ptr<UserDirectory> directory_;
};

}  // namespace orvo
