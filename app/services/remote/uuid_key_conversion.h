// The building blocks of the identifier conversions of the migration chain:
// a table keyed by integers is rebuilt, or converted in place, to UUID keys,
// and the columns that point at it are re-pointed through a mapping of old
// to new keys. Everything runs in the caller's transaction. Table and column
// names come from the steps' own lists; names read from the catalogue are
// quoted by the client library. Nothing is lost on the way: the old integer
// key stays in `old_id`, columns the new form does not know are carried
// over, and a re-pointed column keeps its indexes, constraints and triggers.
// Stateless.
#pragma once

#include <QString>

#include <map>
#include <optional>
#include <string>

namespace pqxx {
class dbtransaction;
}

namespace orvo {

class UuidKeyConversion {
public:
    // A column that holds keys of a converted table.
    struct Reference {
        QString table;
        QString column;
        QString foreignKey;  // added afterwards when not empty
        QString onDelete;    // "CASCADE", "SET NULL", "RESTRICT" or "NO ACTION"
        bool matchAsText = false;  // the old values may be text forms of the keys
    };

    [[nodiscard]] static bool tableExists(pqxx::dbtransaction& tx, const QString& table);
    // Lower-cased data type of public.<table>.<column>; nothing when it is missing.
    [[nodiscard]] static std::optional<QString> columnType(pqxx::dbtransaction& tx, const QString& table,
                                                           const QString& column);

    // The type test of a rebuild: true when public.<table>.id holds integers.
    // Logs why a table is passed over.
    [[nodiscard]] static bool integerKeyed(pqxx::dbtransaction& tx, const QString& table);

    // Fills the mapping `_<table>_uuid_mapping` (old_id, new_id) with a new
    // key for every row; it is dropped when the transaction ends.
    static void fillMapping(pqxx::dbtransaction& tx, const QString& table);

    // Drops every foreign key in schema public that points at public.<table>(id).
    static void dropForeignKeysTo(pqxx::dbtransaction& tx, const QString& table);

    // Where a rebuilt row takes its keys from, as SQL over the old row `o`.
    // By default the mapping `m` of fillMapping: the new key and the old integer.
    struct RowKeys {
        std::string id = "m.new_id";
        std::string oldId = "o.id";
        std::string join;           // joined to `o`; the mapping when empty
        std::string replacedColumn = "id";  // the old key column, not carried over
    };

    // Rebuilds public.<table> as `<table>_new` made by `createNew` (a CREATE
    // TABLE of public.<table>_new with `id` and `old_id`), copying every row
    // under its new key with its old key in `old_id`. `fixed` sets columns to
    // an SQL expression instead of copying them. The old table's other
    // indexes, constraints and triggers are made again on the new one.
    static void rebuild(pqxx::dbtransaction& tx, const QString& table, const std::string& createNew,
                        const std::map<QString, QString>& fixed, const RowKeys& keys);
    // The `createNew` of a table in its current form: the UUID key and
    // `old_id`, then the columns the table's schema file `file` declares
    // between its key and its stamps, then created_at, updated_at, deleted_at
    // and, when `pushed`, is_pushed.
    [[nodiscard]] static std::string keyedTable(const QString& table, const char* file, bool pushed = false);
    // The `createNew` of a table exactly as its schema file `file` declares it.
    [[nodiscard]] static std::string declaredTable(const QString& table, const char* file);
    static void rebuild(pqxx::dbtransaction& tx, const QString& table, const std::string& createNew,
                        const std::map<QString, QString>& fixed = {});

    // Re-points `reference` from the old keys of `parent` to the new ones;
    // values that match no row become empty (and the column loses NOT NULL
    // while there are such rows, with a warning).
    static void repoint(pqxx::dbtransaction& tx, const QString& parent, const Reference& reference);

    // Converts public.<table>.id from integers to new UUIDs in place, the old
    // value kept in `old_id`.
    static void convertInPlace(pqxx::dbtransaction& tx, const QString& table, bool withDefault);

    // The update trigger, row-level security and admit-all policies of a
    // rebuilt table.
    static void addTableConventions(pqxx::dbtransaction& tx, const QString& table);

    // Drops the foreign key `name` of public.<table> when there is one and adds
    // it again: `column` to public.<parent> (id), ON DELETE `onDelete`.
    static void replaceForeignKey(pqxx::dbtransaction& tx, const QString& table, const QString& name,
                                  const QString& column, const QString& parent, const QString& onDelete);

    // Adds a named constraint unless the table has one of that name.
    static void addConstraintWhenMissing(pqxx::dbtransaction& tx, const QString& table, const QString& name,
                                         const QString& definition);
};

}  // namespace orvo
