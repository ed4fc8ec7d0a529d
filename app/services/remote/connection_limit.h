// A connection the server refused because a session limit was reached (a
// login role's, a user role's or a database's), told apart from a server that
// cannot be reached or a wrong password. The figures are those the server's
// provisioning gives each kind of login role. Stateless; any thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

class ConnectionLimit {
public:
    // Sessions of one installation's login role and of one user's role.
    static constexpr int kInstallationSessions = 4;
    static constexpr int kUserSessions = 3;

    // The limit reached when `error` says the server refused a session for
    // one: the figure it names ("(limit N)"), else `fallback`. None for any
    // other failure.
    [[nodiscard]] static std::optional<int> reached(const QString& error, int fallback);
    // "Too many devices are signed in for this business right now (limit N); try again in a minute"
    [[nodiscard]] static QString englishMessage(int limit);
};

}  // namespace orvo
