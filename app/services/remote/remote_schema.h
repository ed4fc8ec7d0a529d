// The whole current schema of an account database (schema `public`, then the
// people-management schema of CoreHrSchema), built or completed
// from the ordered SQL files in app/services/remote/sql. Every statement is
// idempotent, so the creation also completes a database whose earlier
// creation stopped half-way and brings parts added later to existing
// accounts. Each part runs in its own transaction. Blocking; call off the UI
// thread. Static; the registered step is guarded by a mutex.
#pragma once

#include <QString>

#include <functional>
#include <string_view>
#include <vector>

#include <pqxx/connection>

namespace orvo {

class RemoteSchema {
public:
    // Makes the people-management schema on the given connection; false when
    // it left a part out, throws on failure.
    using SchemaStep = std::function<bool(pqxx::connection&)>;

    struct Part {
        const char* file;
        QString startLine;  // info line logged before the part, when not empty
        QString doneLine;   // info line logged after it, when not empty
        QString errorLine;  // logged at error level with the error
        bool optional;      // a failure is logged and the creation goes on
    };

    // The parts in creation order.
    [[nodiscard]] static const std::vector<Part>& parts();
    // The part of that file; throws std::out_of_range when there is none.
    [[nodiscard]] static const Part& part(std::string_view file);

    // Runs every part in order on an open connection to an account database.
    // Throws the first failure of a part that is not optional; returns false
    // when an optional part or the people step failed (logged), so the run is
    // not taken for a complete one.
    static bool create(pqxx::connection& connection);

    // The expanded SQL text of one part.
    [[nodiscard]] static QString script(const Part& part);

    // SHA-256 (hex) of everything the creation would run: each part's name,
    // flag and expanded text, and the people step's fingerprint. A database
    // whose recorded checksum differs was made by other texts.
    [[nodiscard]] static QString checksum();

    // Tests put another people-management step in place of CoreHrSchema, with
    // a text that stands for what it makes; an empty step restores CoreHrSchema.
    static void setPeopleSchemaStep(SchemaStep step, QString fingerprint = {});
};

}  // namespace orvo
