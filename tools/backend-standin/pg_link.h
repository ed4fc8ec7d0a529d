// A thin owner of one libpq connection for the stand-in: text parameters bound
// as $n, results as text, the server's error fields kept for the HTTP answer.
// Lives on the thread that made it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct pg_conn;
struct pg_result;

namespace orvo::standin {

struct PgError {
    QString code;  // SQLSTATE
    QString message;
    QString detail;
    QString hint;
};

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* result);
    [[nodiscard]] bool ok() const { return !error.has_value(); }
    [[nodiscard]] int rows() const;
    [[nodiscard]] int columns() const;
    [[nodiscard]] bool isNull(int row, int column) const;
    [[nodiscard]] QByteArray value(int row, int column) const;
    [[nodiscard]] QString text(int row, int column) const { return QString::fromUtf8(value(row, column)); }

    std::optional<PgError> error;

private:
    std::shared_ptr<pg_result> result_;
};

// std::nullopt in a parameter list binds SQL NULL.
using PgParams = QList<std::optional<QByteArray>>;

class PgLink {
public:
    explicit PgLink(const QByteArray& conninfo);
    ~PgLink();
    PgLink(const PgLink&) = delete;
    PgLink& operator=(const PgLink&) = delete;

    [[nodiscard]] bool connected() const;
    [[nodiscard]] QString lastError() const;
    PgResult exec(const QByteArray& sql, const PgParams& params = {});
    // Runs a script of several statements (no parameters).
    PgResult script(const QByteArray& sql);
    [[nodiscard]] int socket() const;
    // Notifications received so far on this connection (after consuming input).
    [[nodiscard]] QList<QByteArray> takeNotifications();

private:
    pg_conn* conn_ = nullptr;
};

}  // namespace orvo::standin
