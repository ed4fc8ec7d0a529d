// Expands the few shorthand lines of the remote schema files into the
// statements every public table shares, so each convention is written once:
//   --@ updated_at_trigger <table> [<trigger name>]
//   --@ row_security <table>                 (RLS on, the four admit-all policies)
//   --@ constraint <table> <name> <definition> (added only when missing)
//   --@ unique_pair <table> <name> <first> <second> (unless the pair is unique under any name)
// Names come from the files, never from input, and are checked anyway.
// Stateless.
#pragma once

#include <QString>

#include <stdexcept>

namespace orvo {

class SqlScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqlScript {
public:
    // The script with every shorthand line replaced; throws SqlScriptError
    // for an unknown shorthand or a name that is not a plain identifier.
    [[nodiscard]] static QString expand(const QString& script);

    [[nodiscard]] static QString updatedAtTrigger(const QString& table, const QString& trigger = {});
    [[nodiscard]] static QString rowSecurity(const QString& table);
    [[nodiscard]] static QString constraintWhenMissing(const QString& table, const QString& name,
                                                       const QString& definition);
    [[nodiscard]] static QString uniquePairWhenMissing(const QString& table, const QString& name, const QString& first,
                                                       const QString& second);
};

}  // namespace orvo
