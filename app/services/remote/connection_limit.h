// A connection the server refused because a session limit was reached (a
// login role's, a user role's or a database's), told apart from a server that
// cannot be reached or a wrong password. The figure told is the server's own:
// each connection the program opens reads the limits that apply to it
// (`noteLimitsOf`), and a later refusal names the limit of the role or
// database it names. Only a limit the program has never seen falls back to
// the figure the server's provisioning gives that kind of role. Any thread.
#pragma once

#include <QString>

#include <optional>

#include <pqxx/connection>
#include <pqxx/result>

namespace orvo {

class ConnectionLimit {
public:
    // Sessions the provisioning gives one installation's login role and one user's role.
    static constexpr int kInstallationSessions = 4;
    static constexpr int kUserSessions = 3;

    // The limit reached when `error` says the server refused a session for
    // one: the figure it names ("(limit N)"), else the limit last read for
    // the role or database the server names, else `fallback`. None for any
    // other failure.
    [[nodiscard]] static std::optional<int> reached(const QString& error, int fallback);
    // "Too many devices are signed in for this business right now (limit N); try again in a minute"
    [[nodiscard]] static QString englishMessage(int limit);

    // Reads, on an open connection, the session limits of its role and its
    // database and keeps them for a later refusal: in the main database
    // through the sign-in functions' `orvo_session_limit()` (the login role
    // reads no catalogue there), in an account database from the catalogues.
    // A failed read keeps what was known. Never throws.
    static void noteLimitsOf(pqxx::connection& connection, bool mainDatabase);
    // The statement noteLimitsOf runs, to send with others, and the keeping
    // of its rows (never throws).
    [[nodiscard]] static const char* limitsStatement(bool mainDatabase);
    static void noteLimits(const pqxx::result& rows);
    // Keeps one role's or database's limit (-1 or 0 and below: none known).
    static void noteRoleLimit(const QString& role, int limit);
    static void noteDatabaseLimit(const QString& database, int limit);
    static void forgetForTesting();
};

}  // namespace orvo
