// What every people-management service works with: the signed-in business's
// file, the clock, and the one sync request a finished write makes. The
// shell's pages hold one made over the session of the user signed in when
// they were made; tests hand in a file of their own, a fixed clock and a
// recorder. UI thread, like the file it names; a worker uses a copy over a
// connection of its own (withDatabase).
#pragma once

#include "base/sqlite/date_time.h"

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace orvo {

class AppDatabase;
class UserSession;

// A people-management rule a write broke; its English text is what the page
// shows and is fixed, so it may be logged.
class HrRuleError : public std::runtime_error {
public:
    explicit HrRuleError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct HrServiceContext {
    AppDatabase* db = nullptr;
    std::function<sql::DateTime()> now;
    // The e-mail the signed-in user signs in with, when known: what links the
    // user to an employee (SignedInEmployee).
    std::function<std::optional<QString>()> signedInEmail;
    // Whether the signed-in user is the business's main user, who holds every
    // right over its people (LeaveDecisionRights); none answers no.
    std::function<bool()> isMainUser;

    // Over `session`'s business file: the local time, the people-data sync,
    // the sign-in e-mail of its user at `emailDomain` (kept, so a later user
    // never answers for this one) and `isMainUser`. Throws
    // NoOpenDatabaseError when the session holds no file.
    [[nodiscard]] static HrServiceContext forSession(const UserSession& session, const QString& emailDomain,
                                                     std::function<bool()> isMainUser);
    // The e-mail a user signs in with: the user name at the deployment's
    // AUTH_EMAIL_DOMAIN (the address the hosted backend knows), or the user
    // name itself when it is already an address; none without either.
    [[nodiscard]] static std::optional<QString> signInEmail(const QString& username, const QString& emailDomain);

    [[nodiscard]] AppDatabase& database() const { return *db; }
    // The same clock and sync request over `other`.
    [[nodiscard]] HrServiceContext withDatabase(AppDatabase& other) const
    {
        HrServiceContext copy = *this;
        copy.db = &other;
        return copy;
    }
    // The file a worker opens for its own connection.
    [[nodiscard]] QString databasePath() const;

    // Text of a failure that is safe for the log: the database's own message
    // (table and column names), never the data a refused row carried.
    [[nodiscard]] static QString safeErrorText(const std::exception& error);
    // Text of a failure for the user: the database's message without the
    // statement it refused.
    [[nodiscard]] static QString userErrorText(const std::exception& error);
};

// What a people service stands on: the context it reads and writes through.
class HrService {
public:
    explicit HrService(HrServiceContext context) : context_(std::move(context)) {}

protected:
    HrServiceContext context_;
};

}  // namespace orvo
