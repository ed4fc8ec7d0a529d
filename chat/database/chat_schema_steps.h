// The steps that bring a chat database file to the current schema: the
// connection set-up, creation of a new file, the numbered upgrades of older
// files and the conversion of integer date-times run at every opening. Runs on
// the chat database's own worker, over its connection.
#pragma once

#include <QString>

#include <stdexcept>

namespace orvo::sql {
class Connection;
}

namespace orvo::chat {

// A file written by a newer program: refused and left as it is.
class NewerChatFileError : public std::runtime_error {
public:
    explicit NewerChatFileError(int version);
};

class ChatSchemaSteps {
public:
    static constexpr int schemaVersion = 11;

    // Everything an opening does, in order; throws when the opening fails, and
    // then the version is not written.
    static void open(sql::Connection& connection);

    static void setUpConnection(sql::Connection& connection);
    static void create(sql::Connection& connection);
    static void upgrade(sql::Connection& connection, int fromVersion);
    static void convertIntegerDateTimes(sql::Connection& connection);
    // The default settings, inserted or updated by key.
    static void insertDefaultSettings(sql::Connection& connection);
    // Logs and stops at the first failing index; never throws.
    static void createPerformanceIndexes(sql::Connection& connection);
};

}  // namespace orvo::chat
