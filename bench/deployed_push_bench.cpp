// The push of 10,000 rows on a server made as an administrator makes one
// (tests/deploy/deployed_server.sh: deploy/orvo-server's set-up, a business,
// a user, PgBouncer on the files pooler-config writes), signed in as that user
// through the pooler: the engine's push against its bare side, a COPY of the
// same rows read with bare SQLite over the same road and rights (into a
// temporary table and one INSERT from it: row-level security refuses a user's
// COPY into the table itself).
#include "app/core/env_config.h"
#include "app/data/app_database.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_connection.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "bench/bare_sqlite.h"
#include "tests/services/sync/sync_test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <pqxx/pqxx>
#include <pqxx/stream_to>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

using namespace orvo;

namespace {

constexpr int kRows = 10'000;
const QString kScript = QStringLiteral(ORVO_SOURCE_DIR "/tests/deploy/deployed_server.sh");

// The server, its administrator's connection and the signed-in user, for the whole run.
struct Deployed {
    QTemporaryDir state;
    QString dir = QDir(state.path()).filePath(QStringLiteral("server"));
    std::string admin;
    bool ready = false;

    Deployed()
    {
        QProcess start;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVO_ACCOUNT_SCHEMA"), QStringLiteral(ORVO_ACCOUNT_SCHEMA_TOOL));
        start.setProcessEnvironment(env);
        start.setProcessChannelMode(QProcess::ForwardedChannels);
        start.start(QStringLiteral("bash"), {kScript, QStringLiteral("start"), QStringLiteral(ORVO_SOURCE_DIR), dir});
        if (!start.waitForFinished(300000) || start.exitCode() != 0) return;
        const auto settings = EnvConfig::loadFile(QDir(dir).filePath(QStringLiteral("env.release")));
        const auto pg = EnvConfig::loadFile(QDir(dir).filePath(QStringLiteral("admin.env")));
        QFile user(QDir(dir).filePath(QStringLiteral("user")));
        if (!settings || !pg || !user.open(QIODevice::ReadOnly)) return;
        const QStringList who = QString::fromUtf8(user.readLine()).trimmed().split(QLatin1Char(' '));
        const auto v = [&](const char* key) { return pg->value(QString::fromLatin1(key)).toStdString(); };
        admin = "host=" + v("PGHOST") + " port=" + v("PGPORT") + " user=" + v("PGUSER") + " password=" + v("PGPASSWORD") +
                " sslmode=verify-full sslrootcert=" + v("PGSSLROOTCERT") + " dbname=real_shop_db";
        EnvConfig::setCurrent(*settings);
        ready = who.size() == 2 && PostgresService::instance().authenticateUserWithDetails(who[0], who[1]).success;
    }
    ~Deployed()
    {
        PostgresService::instance().logout();
        QProcess::execute(QStringLiteral("bash"), {kScript, QStringLiteral("stop"), dir});
    }
    // The server's expenses gone, as before the first push.
    void emptyRemote() const
    {
        pqxx::connection c(admin);
        pqxx::nontransaction(c).exec0("DELETE FROM public.expenses");
    }
};

std::unique_ptr<Deployed>& serverSlot()
{
    static std::unique_ptr<Deployed> instance;
    return instance;
}

Deployed& server()
{
    if (!serverSlot()) serverSlot() = std::make_unique<Deployed>();
    return *serverSlot();
}

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A business file holding 10,000 expenses not yet pushed.
QString dirtyFile()
{
    const QString path = benchDir().filePath(QStringLiteral("dirty.db"));
    test::Device(path).run([](AppDatabase& db) {
        sql::Transaction t(db.connection());
        for (int i = 0; i < kRows; ++i)
            db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, "
                                    "color, updated_at, is_pushed) VALUES (?, ?, 'monthly', ?, 'rent', 1700000000, 1, "
                                    "1700000000, 0)",
                                    {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("expense %1").arg(i), i});
        t.commit();
    });
    return path;
}

void BM_DeployedPushEngine(benchmark::State& state)
{
    if (!server().ready) {
        state.SkipWithError("the deployed server did not start or the user could not sign in");
        return;
    }
    const QString path = dirtyFile();
    for (auto _ : state) {
        state.PauseTiming();
        server().emptyRemote();
        test::Device(path).run([](AppDatabase& db) {
            // As the file was before the first push: rows written and never sent, no field
            // edits recorded for them (the reset's UPDATE records some) and no server marks.
            db.connection().exec("UPDATE expenses SET is_pushed = 0; DELETE FROM sync_states; DELETE FROM sync_changes; "
                                 "DELETE FROM sync_row_marks;");
        });
        state.ResumeTiming();
        test::Device(path).run(
            [](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), test::expensesConfig()).push(); });
    }
}

void BM_DeployedPushBareCopy(benchmark::State& state)
{
    if (!server().ready) {
        state.SkipWithError("the deployed server did not start or the user could not sign in");
        return;
    }
    const QString path = dirtyFile();
    for (auto _ : state) {
        state.PauseTiming();
        server().emptyRemote();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt* read = bench::prepare(db, "SELECT id, title, description, amount, category, expense_date_time, "
                                                "color, updated_at FROM expenses WHERE is_pushed = 0");
        // The same road as the engine's: the user's own role through the pooler.
        // Row-level security refuses her a COPY into the table itself, so the
        // rows go through a temporary table, as the engine's batches do.
        auto remote = SyncConnection::open();
        pqxx::work tx(*remote);
        const std::string columns = "id, title, description, amount, category, date_time, color, updated_at";
        tx.exec0("CREATE TEMP TABLE bare_batch ON COMMIT DROP AS SELECT " + columns + " FROM expenses WITH NO DATA");
        pqxx::stream_to copy(tx, "bare_batch", std::vector<std::string>{"id", "title", "description", "amount", "category",
                                                                      "date_time", "color", "updated_at"});
        const auto text = [read](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(read, i))); };
        while (sqlite3_step(read) == SQLITE_ROW) {
            // "epoch" stands in for the conversion of the stamps.
            copy << std::make_tuple(text(0), text(1), text(2), text(3), text(4), std::string("epoch"), text(6),
                                    std::string("epoch"));
        }
        copy.complete();
        tx.exec0("INSERT INTO expenses (" + columns + ") SELECT " + columns + " FROM bare_batch");
        tx.commit();
        sqlite3_finalize(read);
        sqlite3_close(db);
    }
}

BENCHMARK(BM_DeployedPushEngine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeployedPushBareCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    serverSlot().reset();  // signs out and stops the server while the application lives
    return 0;
}
