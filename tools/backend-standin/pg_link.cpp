/*
 * Wraps blocking libpq calls so that callers see Qt types and one error shape. Statements run on
 * the connection held by the link, and each raw result goes straight into a PgResult, which frees
 * it and turns a failed status into a PgError. Notifications arrive on the same connection and are
 * collected separately.
 */
#include "tools/backend-standin/pg_link.h"

#include <libpq-fe.h>

#include <vector>

namespace orvo::standin {

namespace {
QString field(const PGresult* result, int code)
{
    const char* value = PQresultErrorField(result, code);
    return value ? QString::fromUtf8(value) : QString();
}
}  // namespace

// Takes ownership of the result; copies share it and the last one clears it. Null is accepted and
// becomes an error.
PgResult::PgResult(pg_result* result) : result_(result, PQclear)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    PgError err;
    if (result) {
        err.code = field(result, PG_DIAG_SQLSTATE);
        err.message = field(result, PG_DIAG_MESSAGE_PRIMARY);
        err.detail = field(result, PG_DIAG_MESSAGE_DETAIL);
        err.hint = field(result, PG_DIAG_MESSAGE_HINT);
    }
    if (err.message.isEmpty()) err.message = QStringLiteral("database connection failed");
    // 08006 is the SQLSTATE for a connection failure. It also fills in where libpq made the error
    // itself and there is no server code.
    if (err.code.isEmpty()) err.code = QStringLiteral("08006");
    error = err;
}

int PgResult::rows() const { return result_ ? PQntuples(result_.get()) : 0; }
int PgResult::columns() const { return result_ ? PQnfields(result_.get()) : 0; }
bool PgResult::isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }

QByteArray PgResult::value(int row, int column) const
{
    // Copies the bytes, so the value outlives the result. SQL NULL comes back empty here; isNull()
    // tells it from an empty string.
    return QByteArray(PQgetvalue(result_.get(), row, column), PQgetlength(result_.get(), row, column));
}

// Blocks until the attempt succeeds or fails. A failure does not throw, so connected() has to be
// asked before use.
PgLink::PgLink(const QByteArray& conninfo) : conn_(PQconnectdb(conninfo.constData()))
{
    // Notices (NOTICE, WARNING) are the server's chatter, not failures.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

PgLink::~PgLink()
{
    if (conn_) PQfinish(conn_);
}

bool PgLink::connected() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
QString PgLink::lastError() const { return QString::fromUtf8(PQerrorMessage(conn_)).trimmed(); }
int PgLink::socket() const { return PQsocket(conn_); }

PgResult PgLink::exec(const QByteArray& sql, const PgParams& params)
{
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    for (const auto& param : params) {
        // These pointers refer to the bytes inside params, which stay alive until the blocking
        // call below returns. A null pointer binds SQL NULL.
        values.push_back(param ? param->constData() : nullptr);
        lengths.push_back(param ? int(param->size()) : 0);
    }
    return PgResult(PQexecParams(conn_, sql.constData(), int(values.size()), nullptr, values.data(), lengths.data(),
                                 nullptr, 0));
}

PgResult PgLink::script(const QByteArray& sql)
{
    if (!PQsendQuery(conn_, sql.constData())) return PgResult(nullptr);
    PgResult failed;
    // Results must be read until null before the connection takes another command, so the loop
    // goes on after an error and keeps only the first.
    while (PGresult* result = PQgetResult(conn_)) {
        PgResult wrapped(result);
        if (!wrapped.ok() && !failed.error) failed = wrapped;
    }
    return failed.error ? failed : PgResult(PQmakeEmptyPGresult(conn_, PGRES_COMMAND_OK));
}

QList<QByteArray> PgLink::takeNotifications()
{
    QList<QByteArray> out;
    // Reads what has arrived without waiting for more; PQnotifies then hands out only what is
    // already buffered.
    PQconsumeInput(conn_);
    while (PGnotify* note = PQnotifies(conn_)) {
        out.append(QByteArray(note->extra));
        PQfreemem(note);
    }
    return out;
}

}  // namespace orvo::standin
