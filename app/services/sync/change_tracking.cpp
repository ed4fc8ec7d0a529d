/*
 * Records local edits field by field, so a sync can tell what changed on this device and what it
 * was based on. The trigger made by `ensure` writes a `sync_changes` record per changed field, and
 * `pending` and `pendingFor` fold those records into one PendingRow per row. After a push, `sent`
 * clears a row's records, while `rebased` keeps them and moves their bases to what was sent.
 * `sync_row_marks` holds the last noted mark of each row, which the trigger copies into new
 * records as their base.
 */
#include "app/services/sync/change_tracking.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QCryptographicHash>

namespace orvo {

namespace {

// For identifiers, as `literal` is for string values: a"b becomes "a""b". The trigger text needs
// both, since SQLite allows no bound parameters inside a trigger.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString literal(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Other types give nullopt instead of being converted, so a missing mark stays distinct from mark
// 0.
std::optional<qint64> integerOf(const sql::SqlValue& value)
{
    if (value.type() != sql::SqlValue::Type::integer) return std::nullopt;
    return value.integer();
}

}  // namespace

QString ChangeTracking::plainName(const QString& table)
{
    // The size check matters for a lone quote, which both starts and ends with one and would
    // otherwise become an empty name.
    if (table.size() >= 2 && table.startsWith(QLatin1Char('"')) && table.endsWith(QLatin1Char('"')))
        return table.mid(1, table.size() - 2);
    return table;
}

// Keeps the given order and drops repeats. An update that touches only the bookkeeping columns
// therefore leaves no change record.
QStringList ChangeTracking::trackedColumns(const QStringList& columns)
{
    static const QStringList bookkeeping{QStringLiteral("id"), QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                         QStringLiteral("is_pushed"), QStringLiteral("remote_id")};
    QStringList out;
    for (const QString& c : columns)
        if (!bookkeeping.contains(c) && !out.contains(c)) out << c;
    return out;
}

void ChangeTracking::ensure(const QString& entity, const QStringList& columns)
{
    const QStringList tracked = trackedColumns(columns);
    // The hash covers the entity and the ordered columns, so "name,color" and "color,name" give
    // different triggers. It does not cover the trigger's body: a new body needs a new signature
    // or prefix, or databases that already have the trigger keep the old one.
    const QByteArray signature = (entity + QLatin1Char('|') + tracked.join(QLatin1Char(','))).toUtf8();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(signature, QCryptographicHash::Sha1).toHex().left(10));
    const QString prefix = QStringLiteral("sync_track_") + table_ + QLatin1Char('_');
    const QString name = prefix + hash;
    bool present = false;
    QStringList stale;
    for (const auto& row : c_.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?", {table_})) {
        const QString existing = row.value(QStringLiteral("name")).text();
        if (existing == name)
            present = true;
        else if (existing.startsWith(prefix))
            stale << existing;
    }
    if (present && stale.isEmpty()) return;
    // Old triggers must go, or each update would fire them beside the current one. This also
    // happens when no column is left to track.
    for (const QString& old : stale) c_.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(old)).toStdString());
    if (present || tracked.isEmpty()) return;
    QStringList changed;
    for (const QString& column : tracked) {
        // IS NOT treats null as a value, so a change from null to text counts; with <> the
        // comparison would be null and the edit missed. Each SELECT yields a row only if its own
        // column changed.
        changed << QStringLiteral("SELECT %1 AS c, OLD.%2 AS b WHERE NEW.%2 IS NOT OLD.%2").arg(literal(column), quoted(column));
    }
    // Stored as text because the other methods look rows up by QString: id 7 becomes '7'.
    const QString rowId = QStringLiteral("CAST(NEW.id AS TEXT)");
    // The pull cursor is stored as "cursor:<mark>[:<id>]": every mark below <mark> was pulled.
    const QString sql =
        QStringLiteral(
            "CREATE TRIGGER %1 AFTER UPDATE ON %2 FOR EACH ROW WHEN NEW.is_pushed = 0 BEGIN "
            "INSERT INTO sync_changes (table_name, row_id, column_name, base_value, changed_at, base_mark, base_xmin) "
            "SELECT %3, %4, c, b, coalesce(NEW.updated_at, CAST(strftime('%s', 'now') AS INTEGER)), "
            "(SELECT mark FROM sync_row_marks WHERE table_name = %3 AND row_id = %4), "
            "(SELECT CAST(substr(last_pulled_at, 8) AS INTEGER) FROM sync_states WHERE entity = %5 AND "
            "last_pulled_at LIKE 'cursor:%') "
            "FROM (%6) WHERE 1 "
            "ON CONFLICT (table_name, row_id, column_name) DO UPDATE SET changed_at = excluded.changed_at; "
            "END")
            .arg(quoted(name), quoted(table_), literal(table_), rowId, literal(entity),
                 changed.join(QStringLiteral(" UNION ALL ")));
    // On a conflict only `changed_at` moves: a field edited from A to B and then to C keeps base A
    // and its first marks. The substr skips the seven characters of "cursor:" and the cast stops
    // at the next colon, so "cursor:120:45" gives 120. WHERE 1 keeps SQLite from reading ON
    // CONFLICT as a join condition. Updates that leave `is_pushed` at anything but 0 record
    // nothing.
    c_.exec(sql.toStdString());
}

namespace {

// Adds one field's record to `row`. The row is based on the oldest of its
// fields' bases: the guard must refuse once anything changed on the server
// since the first of them.
void addField(PendingRow& row, const sql::ResultRow& r)
{
    FieldChange change;
    change.base = r.value(QStringLiteral("base_value"));
    change.changedAt = integerOf(r.value(QStringLiteral("changed_at"))).value_or(0);
    const bool first = row.fields.isEmpty();
    row.fields.insert(r.value(QStringLiteral("column_name")).text(), change);
    const auto mark = integerOf(r.value(QStringLiteral("base_mark")));
    const auto xmin = integerOf(r.value(QStringLiteral("base_xmin")));
    if (first) {
        row.baseMark = mark;
        row.baseXmin = xmin;
        return;
    }
    // Marks 5 and 5 keep 5, while 5 and 7 leave the row without one, and later fields cannot
    // restore it. Likewise xmins 120 and 90 give 90, and one missing xmin clears it. The result
    // does not depend on the order of the records, which the queries leave open.
    if (row.baseMark != mark) row.baseMark.reset();
    row.baseXmin = (xmin && row.baseXmin) ? std::optional<qint64>(std::min(*xmin, *row.baseXmin)) : std::nullopt;
}

}  // namespace

QHash<QString, PendingRow> ChangeTracking::pending() const
{
    QHash<QString, PendingRow> out;
    for (const auto& r : c_.query("SELECT row_id, column_name, base_value, changed_at, base_mark, base_xmin FROM "
                                  "sync_changes WHERE table_name = ?",
                                  {table_}))
        addField(out[r.value(QStringLiteral("row_id")).text()], r);
    return out;
}

QHash<QString, qint64> ChangeTracking::marks() const
{
    QHash<QString, qint64> out;
    for (const auto& r : c_.query("SELECT row_id, mark FROM sync_row_marks WHERE table_name = ?", {table_}))
        if (r.value(QStringLiteral("mark")).type() == sql::SqlValue::Type::integer)
            out.insert(r.value(QStringLiteral("row_id")).text(), r.value(QStringLiteral("mark")).integer());
    return out;
}

QHash<QString, qint64> ChangeTracking::marksOf(const QStringList& rowIds) const
{
    // One statement of a fixed width, prepared once: the last chunk repeats its last id.
    constexpr qsizetype kIdsPerStatement = 256;
    // ?1 is the table name and the ids take ?2 to ?257.
    static const std::string sql = [] {
        std::string text = "SELECT row_id, mark FROM sync_row_marks WHERE table_name = ?1 AND row_id IN (?2";
        for (qsizetype i = 1; i < kIdsPerStatement; ++i) text += ", ?" + std::to_string(i + 2);
        return text + ")";
    }();
    QHash<QString, qint64> out;
    out.reserve(rowIds.size());
    auto statement = c_.prepare(sql);
    for (qsizetype from = 0; from < rowIds.size(); from += kIdsPerStatement) {
        sql::Args args;
        args.reserve(std::size_t(kIdsPerStatement) + 1);
        args.emplace_back(table_);
        // With 300 ids the second chunk starts at 256, binds the remaining 44 and fills 212 slots
        // with the last id; IN ignores the repeats. An empty list never enters the loop, so `at`
        // is not called with -1.
        for (qsizetype i = 0; i < kIdsPerStatement; ++i) args.emplace_back(rowIds.at(std::min(from + i, rowIds.size() - 1)));
        statement->bindAll(args);
        while (statement->step()) {
            const sql::SqlValue mark = statement->columnValue(1);
            if (mark.type() == sql::SqlValue::Type::integer) out.insert(statement->columnValue(0).text(), mark.integer());
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        statement->reset();
    }
    return out;
}

qint64 ChangeTracking::markCount() const
{
    const auto count = c_.queryValue("SELECT count(*) FROM sync_row_marks WHERE table_name = ?", {table_});
    return count && count->type() == sql::SqlValue::Type::integer ? count->integer() : 0;
}

PendingRow ChangeTracking::pendingFor(const QString& rowId) const
{
    // With no records this stays a default row with empty `fields`, whereas `pending` has no entry
    // at all for such a row.
    PendingRow row;
    for (const auto& r : c_.query("SELECT column_name, base_value, changed_at, base_mark, base_xmin FROM sync_changes "
                                  "WHERE table_name = ? AND row_id = ?",
                                  {table_, rowId}))
        addField(row, r);
    return row;
}

void ChangeTracking::sent(const QString& rowId, std::optional<qint64> mark)
{
    // Clears every field of the row, even one edited after the push was built; `rebased` is the
    // call that keeps records.
    c_.execute("DELETE FROM sync_changes WHERE table_name = ? AND row_id = ?", {table_, rowId});
    if (mark) noteMark(rowId, *mark);
}

void ChangeTracking::rebased(const QString& rowId, const QHash<QString, sql::SqlValue>& sentValues,
                             std::optional<qint64> mark)
{
    // With base A, B sent and C now stored locally, the base becomes B and the field stays
    // pending. Only existing records are updated; a sent field without one gains none.
    for (auto it = sentValues.constBegin(); it != sentValues.constEnd(); ++it)
        c_.execute("UPDATE sync_changes SET base_value = ? WHERE table_name = ? AND row_id = ? AND column_name = ?",
                   {it.value(), table_, rowId, it.key()});
    if (!mark) return;
    // Covers all of the row's records, not just the sent fields, so `addField` finds equal marks
    // and keeps them. `base_xmin` stays as it was.
    c_.execute("UPDATE sync_changes SET base_mark = ? WHERE table_name = ? AND row_id = ?",
               {sql::SqlValue(*mark), table_, rowId});
    noteMark(rowId, *mark);
}

void ChangeTracking::heldBack(const QString& rowId, const QStringList& columns, qint64 changedAt)
{
    // A new record has neither marks nor xmin, so `addField` gives the whole row none. An existing
    // record keeps its time and marks and loses only its base value.
    for (const QString& column : columns)
        c_.execute("INSERT INTO sync_changes (table_name, row_id, column_name, base_value, changed_at) "
                   "VALUES (?, ?, ?, NULL, ?) ON CONFLICT (table_name, row_id, column_name) "
                   "DO UPDATE SET base_value = NULL",
                   {table_, rowId, column, sql::SqlValue(changedAt)});
}

void ChangeTracking::dropField(const QString& rowId, const QString& column)
{
    c_.execute("DELETE FROM sync_changes WHERE table_name = ? AND row_id = ? AND column_name = ?", {table_, rowId, column});
}

void ChangeTracking::noteMarks(const std::vector<std::pair<QString, qint64>>& marks)
{
    // Bound rows, a few hundred a statement: a batch's marks without a text of them built and parsed again.
    constexpr std::size_t kRowsPerStatement = 256;
    for (std::size_t from = 0; from < marks.size(); from += kRowsPerStatement) {
        const std::size_t end = std::min(marks.size(), from + kRowsPerStatement);
        std::string sql = "INSERT INTO sync_row_marks (table_name, row_id, mark) VALUES ";
        sql::Args args;
        args.reserve(1 + 2 * (end - from));
        args.emplace_back(table_);
        for (std::size_t i = from; i < end; ++i) {
            // A bare ? takes the next number after the highest used, so the first tuple binds ?2
            // and ?3 and the second ?4 and ?5, in the order of `args`. A full statement binds 1 +
            // 2 * 256 = 513 values.
            sql += i == from ? "(?1, ?, ?)" : ", (?1, ?, ?)";
            args.emplace_back(marks[i].first);
            args.emplace_back(marks[i].second);
        }
        sql += " ON CONFLICT (table_name, row_id) DO UPDATE SET mark = excluded.mark";
        c_.execute(sql, args);
    }
}

void ChangeTracking::noteMark(const QString& rowId, qint64 mark)
{
    // Overwrites without comparing, so the latest call wins even with a lower mark.
    c_.execute("INSERT INTO sync_row_marks (table_name, row_id, mark) VALUES (?, ?, ?) "
               "ON CONFLICT (table_name, row_id) DO UPDATE SET mark = excluded.mark",
               {table_, rowId, sql::SqlValue(mark)});
}

}  // namespace orvo
