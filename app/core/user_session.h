// The signed-in user's session: the user name and the per-user objects the
// layers above keep in it (the open business file, the money settings, the
// module switches). Begun at sign-in, ended at sign-out or when another user
// signs in; ending it destroys its parts, newest first, so nothing of one user
// reaches the next. Process-wide accessors of those objects only forward here.
//
// A session is begun and ended, and its parts set, on the UI thread; current()
// and part() may be read from any thread (a reader's shared pointer keeps what
// it holds alive, and finds nothing once the session has ended).
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace orvo {

class UserSession {
public:
    explicit UserSession(QString username) : username_(std::move(username)) {}
    ~UserSession();
    UserSession(const UserSession&) = delete;
    UserSession& operator=(const UserSession&) = delete;

    // The session of the signed-in user; null when nobody is signed in.
    [[nodiscard]] static std::shared_ptr<UserSession> current();
    // Ends the current session, if any, and begins one for `username`.
    static std::shared_ptr<UserSession> begin(const QString& username);
    // Ends the current session: its parts are destroyed now, newest first.
    static void end();
    // Called after each begin(), the new session current: for work that waits
    // for a signed-in user. UI thread.
    static void addBeginListener(std::function<void()> listener);

    [[nodiscard]] const QString& username() const { return username_; }

    // The session's object of type T; null when it holds none (or has ended).
    template <class T>
    [[nodiscard]] std::shared_ptr<T> part() const
    {
        return std::static_pointer_cast<T>(findPart(std::type_index(typeid(T))));
    }
    // Keeps `object` as the session's T, replacing (and destroying) an earlier one.
    template <class T>
    void setPart(std::shared_ptr<T> object)
    {
        storePart(std::type_index(typeid(T)), std::move(object));
    }
    template <class T>
    void removePart()
    {
        storePart(std::type_index(typeid(T)), nullptr);
    }

private:
    [[nodiscard]] std::shared_ptr<void> findPart(std::type_index type) const;
    void storePart(std::type_index type, std::shared_ptr<void> object);
    void clearParts();

    const QString username_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> parts_;  // oldest first
};

}  // namespace orvo
