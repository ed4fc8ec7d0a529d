/*
 * Runs one prepared SQLite statement: arguments are bound, step() moves through the rows, and the
 * column readers convert the current row or throw MappingError. step() also tells the connection
 * when a write has ended, which is what publishes or drops the collected changes. A
 * StatementHandle marks the statement as in use and resets it when it goes, so that a cached
 * statement can be run again.
 */
#include "base/sqlite/statement.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/sql_error.h"
#include "base/sqlite/stored_number.h"

namespace orvo::sql {

Statement::Statement(Connection& connection, sqlite3_stmt* stmt) : connection_(&connection), stmt_(stmt) {}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK) connection_->throwError(rc, sqlite3_sql(stmt_));
}

void Statement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, as utf8 is gone when this method returns.
    check(sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void Statement::bind(int index, const QByteArray& value)
{
    // A null QByteArray still means "empty bytes", never NULL.
    static const char empty = 0;
    // SQLite binds NULL for a null pointer whatever the size, hence the address of a dummy byte.
    check(sqlite3_bind_blob(stmt_, index, value.isNull() ? &empty : value.constData(), int(value.size()),
                            SQLITE_TRANSIENT));
}

void Statement::bind(int index, const SqlValue& value)
{
    switch (value.type()) {
    case SqlValue::Type::null:
        bindNull(index);
        break;
    case SqlValue::Type::integer:
        bind(index, value.integer());
        break;
    case SqlValue::Type::real:
        bind(index, value.real());
        break;
    case SqlValue::Type::text:
        bind(index, value.text());
        break;
    case SqlValue::Type::bytes:
        bind(index, value.bytes());
        break;
    }
}

void Statement::bindAll(const Args& args, int firstIndex)
{
    // Counts from firstIndex to the last parameter: 3 parameters with firstIndex 2 leave 2 to
    // fill. A mismatch must throw, because bindings survive a reset and a reused statement would
    // run with a value of its previous call.
    const int expected = sqlite3_bind_parameter_count(stmt_) - firstIndex + 1;
    if (int(args.size()) != expected) {
        throw SqlError(SQLITE_RANGE, SQLITE_RANGE,
                       QStringLiteral("Statement takes %1 arguments, %2 given: %3")
                           .arg(expected)
                           .arg(args.size())
                           .arg(sql()));
    }
    for (std::size_t i = 0; i < args.size(); ++i) bind(firstIndex + int(i), args[i]);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    // SQLite waits for locks inside sqlite3_step, so the wait is over here whatever the result;
    // every outcome has to pass this line.
    connection_->endBusyWait();
    // Returns before the end of the transaction is looked at, so a write with RETURNING publishes
    // its changes only once it is stepped past its last row.
    if (rc == SQLITE_ROW) return true;
    sqlite3* db = sqlite3_db_handle(stmt_);
    // Read after the step, because a COMMIT switches autocommit back on itself: it then counts as
    // ended and publishes what the whole transaction changed. Inside an open transaction this is
    // false and the changes stay pending.
    const bool ended = sqlite3_get_autocommit(db) != 0;
    // SQLite reports COMMIT as read-only, so it does not pass here; a lone INSERT outside a
    // transaction does.
    if (ended && !sqlite3_stmt_readonly(stmt_)) connection_->noteLockReleased();
    if (rc == SQLITE_DONE) {
        if (ended) connection_->publishChanges();
        return false;
    }
    // A failed statement outside a transaction changed nothing, unless only
    // its log's flush after the commit was refused.
    if (ended) connection_->endFailedWrite();
    const int code = rc;
    sqlite3_reset(stmt_);
    connection_->throwError(code, sqlite3_sql(stmt_));
}

int Statement::run()
{
    // Rows are discarded, but the statement must reach its end for a write to commit and publish.
    while (step()) {
    }
    // SQLite counts only INSERT, UPDATE and DELETE here; after another kind of statement this is
    // still the count of the last such write.
    return sqlite3_changes(sqlite3_db_handle(stmt_));
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QByteArray Statement::columnBlob(int column) const
{
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    // SQLite gives a null pointer for an empty blob, so empty and NULL both become a non-null,
    // empty array.
    return size > 0 ? QByteArray(static_cast<const char*>(data), size) : QByteArray("");
}

SqlValue Statement::columnValue(int column) const
{
    switch (columnType(column)) {
    case SQLITE_INTEGER:
        return SqlValue(columnInt64(column));
    case SQLITE_FLOAT:
        return SqlValue(columnDouble(column));
    case SQLITE_TEXT:
        return SqlValue(columnText(column));
    case SQLITE_BLOB:
        return SqlValue(columnBlob(column));
    default:
        return {};
    }
}

void Statement::failNull(const char* column)
{
    throw MappingError(QStringLiteral("Column %1 is NULL or missing but is not nullable").arg(QLatin1String(column)));
}

qint64 Statement::convertInt(int i, const char* column) const
{
    switch (columnType(i)) {
    case SQLITE_INTEGER:
        return columnInt64(i);
    case SQLITE_FLOAT:
        if (const auto whole = StoredNumber::wholeNumber(columnDouble(i))) return *whole;  // truncated toward zero
        break;
    case SQLITE_TEXT: {
        bool ok = false;
        // Spaces around the number are accepted, a fraction is not: " 42 " gives 42, "4.5" ends in
        // the error below.
        const qint64 v = columnText(i).trimmed().toLongLong(&ok);
        if (ok) return v;
        break;
    }
    case SQLITE_NULL:
        failNull(column);
    default:
        break;
    }
    throw MappingError(QStringLiteral("Column %1 does not hold a whole number").arg(QLatin1String(column)));
}

double Statement::convertReal(int i, const char* column) const
{
    switch (columnType(i)) {
    case SQLITE_INTEGER:
        // Integers beyond 2^53 can lose their last digit: 9007199254740993 becomes
        // 9007199254740992.
        return double(columnInt64(i));
    case SQLITE_FLOAT:
        return columnDouble(i);
    case SQLITE_TEXT: {
        bool ok = false;
        const double v = columnText(i).trimmed().toDouble(&ok);
        if (ok) return v;
        break;
    }
    case SQLITE_NULL:
        failNull(column);
    default:
        break;
    }
    throw MappingError(QStringLiteral("Column %1 does not hold a number").arg(QLatin1String(column)));
}

DateTime Statement::requiredIsoText(int i, const char* column) const
{
    if (isNull(i)) failNull(column);
    bool ok = false;
    const DateTime value = DateTime::fromIsoString(columnText(i), &ok);
    if (!ok) throw MappingError(QStringLiteral("Column %1 does not hold a date-time").arg(QLatin1String(column)));
    // Changes the flag, not the instant. Text ending in "Z" would otherwise compare unequal to the
    // same moment marked local.
    return value.toLocal();
}

DateTime Statement::fromStoredSeconds(qint64 seconds, const char* column)
{
    // Checked before the conversion, which multiplies by 1,000,000: 10^13 seconds would already
    // overflow a qint64.
    if (!StoredNumber::fitsDateTime(seconds))
        throw MappingError(QStringLiteral("Column %1 does not hold a date-time").arg(QLatin1String(column)));
    return DateTime::fromSecsSinceEpoch(seconds);
}

StatementHandle::StatementHandle(Statement* statement, bool owned) : statement_(statement), owned_(owned)
{
    statement_->inUse_ = true;
}

StatementHandle::StatementHandle(StatementHandle&& other) noexcept
    : statement_(other.statement_), owned_(other.owned_)
{
    // The emptied source makes its destructor return early, so the statement is reset and released
    // once.
    other.statement_ = nullptr;
    other.owned_ = false;
}

StatementHandle::~StatementHandle()
{
    if (!statement_) return;
    // Ends a result that was not read to its last row, which would otherwise keep its read lock.
    // The statement is marked free only after that, and deleted last because both steps use it.
    sqlite3_reset(statement_->stmt_);
    statement_->inUse_ = false;
    if (owned_) delete statement_;
}

}  // namespace orvo::sql
