// A second process for the database tests: writes the business file the way
// the program does, so tests can run it beside themselves or kill it.
//   db_writer write <file> <tag> <count>  <count> short transactions, exit 0 when all committed
//   db_writer hold <file> <tag>           a large uncommitted transaction, then waits to be killed
//   db_writer commit-loop <file> <tag>    pairs of rows per transaction until killed
#include "app/data/app_database.h"
#include "base/sqlite/sql_error.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/catalogue_tables.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace orvo;

namespace {

db::ProductsCompanion product(const QString& id)
{
    return db::ProductsCompanion::insert(id, QStringLiteral("Product ") + id, 1.5, 1.0);
}

// Opens the file, creating it when it is new. While another process creates
// it, that process holds the write lock for as long as the machine takes to
// write the whole schema, which on a loaded machine can outlast the 5-second
// wait; only this step is tried again. The writes after it must never meet a
// locked database.
void openPatiently(AppDatabase& db)
{
    for (int attempt = 1;; ++attempt) {
        try {
            db.connection().open();
            return;
        } catch (const sql::SqlError& error) {
            if (!error.isBusy() || attempt == 60) throw;
        }
    }
}

void write(AppDatabase& db, const QString& tag, int count)
{
    for (int i = 0; i < count; ++i) {
        sql::Transaction tx(db.connection());
        const QString id = QStringLiteral("%1-%2").arg(tag).arg(i);
        db.products().insert(product(id));
        db::ProductsCompanion price;
        price.id = id;
        price.price = 2.5;
        db.products().updateByKey(price);
        (void)db.products().count();
        tx.commit();
    }
}

void hold(AppDatabase& db, const QString& tag)
{
    sql::Transaction tx(db.connection());
    for (int i = 0; i < 5000; ++i) db.products().insert(product(QStringLiteral("%1-%2").arg(tag).arg(i)));
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) QThread::sleep(1);
}

void commitLoop(AppDatabase& db, const QString& tag)
{
    for (int i = 0;; ++i) {
        sql::Transaction tx(db.connection());
        db.products().insert(product(QStringLiteral("%1-%2-a").arg(tag).arg(i)));
        db.products().insert(product(QStringLiteral("%1-%2-b").arg(tag).arg(i)));
        tx.commit();
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: db_writer write|hold|commit-loop <file> <tag> [count]\n");
        return 2;
    }
    try {
        auto db = AppDatabase::open(args[2]);
        openPatiently(*db);
        if (args[1] == QLatin1String("write")) write(*db, args[3], args.value(4).toInt());
        else if (args[1] == QLatin1String("hold")) hold(*db, args[3]);
        else if (args[1] == QLatin1String("commit-loop")) commitLoop(*db, args[3]);
        else return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "db_writer failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
