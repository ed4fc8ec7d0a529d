// Rebuilds a table of an older business file into its current form: the
// current CREATE TABLE under a work name, the rows copied by column name (NULLs
// in NOT NULL columns take the column's default, flags become 0 or 1, a
// missing text key a new UUID), the old table dropped, the new one renamed and
// its current indexes created. Runs inside an upgrade step's transaction with
// foreign keys off, so the drop cascades nowhere.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace orvo::sql {
class Connection;
}

namespace orvo {

class TableRebuild {
public:
    // Column name -> SQL expression over the old row, aliased "o".
    using Overrides = QHash<QString, QString>;

    // How a table an earlier release left without its constraints is copied.
    struct Repair {
        // Column -> SQL value a NULL of the old row takes (where the column has no default).
        QHash<QString, QString> nullAs;
        // A row with NULL in one of these names nothing and cannot stand in the current form.
        QStringList required;
        // A row repeating a key or unique pair of a row already copied is left out.
        bool dropRepeats = false;
        // A row repeating an integer key of a row already copied takes a new one.
        bool renumberRepeats = false;
    };

    // Creates the table when missing. Throws when a NOT NULL column without a
    // default has nothing to copy from, or when a copied row breaks a key.
    static void toCurrent(sql::Connection& c, const QString& table, const Overrides& overrides = {});
    // As toCurrent, with the repair's rules; returns the rows left out (logged).
    static int repair(sql::Connection& c, const QString& table, const Repair& rules);
    // True when the stored CREATE TABLE text is exactly the current one.
    [[nodiscard]] static bool isCurrent(sql::Connection& c, const QString& table);
    // Every table of the current schema in its current form, then exactly the
    // current indexes (older and differing indexes dropped). Tables the
    // current schema does not know are left as they are.
    static void conformAll(sql::Connection& c);

    // A random RFC 4122 version-4 UUID made by SQLite, for set-based copies.
    [[nodiscard]] static QString uuidExpression();

private:
    static int rebuild(sql::Connection& c, const QString& table, const Overrides& overrides, const Repair& rules);
};

}  // namespace orvo
