// Two tills on a business server that forgets part of its past: a lagging
// streaming replica promoted after its primary stopped, and a database
// restored from its dump. PostgreSQL's own replication and dump on a private
// cluster; the tills' sales are posOrder documents keyed by server ids the
// sequences hand out, plus an expense keyed by the device's own id.
#include "app/services/sync/server_history.h"
#include "tests/services/sync/failover_fixture.h"
#include "tests/services/sync/stock_test_support.h"
#include "tests/support/replica_cluster.h"
#include "tests/support/try_wait.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <pqxx/transaction>

namespace orvo::test {
namespace {

class ServerHistoryTest : public FailoverFixture {
protected:
    // Signs in on the primary (its first sign-in makes the account database)
    // and gives the account what a sale names.
    void openAccount()
    {
        useHosts(QStringLiteral("localhost"), primaryPort());
        const auto signedIn = PostgresService::instance().authenticateUserWithDetails(kUser, kPassword);
        ASSERT_TRUE(signedIn.success) << signedIn.error.value_or(QString()).toStdString();
        auto c = admin(primaryPort());
        pqxx::nontransaction tx(*c);
        tx.exec0("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse_) + ", 'Main', 'M')");
        tx.exec0("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Box')");
        tx.exec0("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Customer')");
        tx.exec0("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" + q(warehouse_) +
                 ", " + q(product_) + ", 1000)");
    }

    [[nodiscard]] Device till(const char* name)
    {
        Device d(files_.filePath(QString::fromLatin1(name) + QStringLiteral(".db")));
        addLocalProduct(d, product_, QStringLiteral("Box"));
        localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 1)",
                  {customer_, sql::SqlValue(nowSecs())});
        runStockSteps(d);
        return d;
    }

    // `count` sales of one line each, named "<till>-<n>" in their notes.
    void sell(const Device& d, const QString& till, int count)
    {
        d.run([&](AppDatabase& db) {
            auto& c = db.connection();
            for (int i = 0; i < count; ++i) {
                const qint64 at = nowSecs();
                c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, warehouse_id, customer_id, notes, "
                          "updated_at, is_pushed) VALUES (?, 1, 0, 1, 'posOrder', ?, ?, ?, ?, 0)",
                          {sql::SqlValue(at), warehouse_, customer_, QStringLiteral("%1-%2").arg(till).arg(++sold_[till]),
                           sql::SqlValue(at)});
                const qint64 id = c.queryValue("SELECT last_insert_rowid()")->integer();
                c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, received_quantity, "
                          "price, taxes, line_total, attribute_options, updated_at) VALUES (?, ?, 'Box', 1, 0, 1, 0, 1, "
                          "'[]', ?)",
                          {sql::SqlValue(id), product_, sql::SqlValue(at)});
            }
        });
    }

    static void sync(const Device& d)
    {
        runStep(d, "invoices");
        runStep(d, "expenses");
    }

    // The sales a till holds, by their notes, and whether their server ids are all different.
    static QSet<QString> salesOn(const Device& d, bool* idsDistinct = nullptr)
    {
        QSet<QString> notes;
        d.run([&](AppDatabase& db) {
            QSet<qint64> ids;
            bool distinct = true;
            for (const auto& row : db.connection().query("SELECT notes, remote_id FROM invoices WHERE deleted_at IS NULL")) {
                notes << row.value(QStringLiteral("notes")).text();
                const auto id = row.value(QStringLiteral("remote_id"));
                distinct = distinct && id.type() == sql::SqlValue::Type::integer && !ids.contains(id.integer());
                if (id.type() == sql::SqlValue::Type::integer) ids << id.integer();
            }
            if (idsDistinct) *idsDistinct = distinct;
        });
        return notes;
    }

    // The sales on the server at `port`: each named once, or the test fails.
    QSet<QString> salesOnServer(const QString& port) const
    {
        auto c = admin(port);
        pqxx::nontransaction tx(*c);
        QSet<QString> notes;
        for (const auto& row : tx.exec("SELECT notes, count(*) FROM public.invoices WHERE deleted_at IS NULL GROUP BY notes")) {
            EXPECT_EQ(row[1].as<int>(), 1) << "sale " << row[0].c_str() << " on the server more than once";
            notes << QString::fromUtf8(row[0].c_str());
        }
        return notes;
    }

    [[nodiscard]] static std::optional<ServerHistory::Notice> noticeOf(const Device& d)
    {
        std::optional<ServerHistory::Notice> notice;
        d.run([&](AppDatabase& db) { notice = ServerHistory::takeNotice(db); });
        return notice;
    }

    // A set as sorted text, for readable failures.
    [[nodiscard]] static std::string shown(const QSet<QString>& set)
    {
        QStringList list(set.begin(), set.end());
        list.sort();
        return list.join(QLatin1Char(' ')).toStdString();
    }

    [[nodiscard]] static QSet<QString> named(const QString& till, int from, int to)
    {
        QSet<QString> out;
        for (int i = from; i <= to; ++i) out << QStringLiteral("%1-%2").arg(till).arg(i);
        return out;
    }

    QString warehouse_ = newUuid();
    QString product_ = newUuid();
    QString customer_ = newUuid();
    std::map<QString, int> sold_;
};

TEST_F(ServerHistoryTest, ALaggingReplicaPromotedLosesNoSaleDoublesNoneAndHandsNoServerIdTwice)
{
    openAccount();
    ReplicaCluster replica(primary_);
    ASSERT_TRUE(replica.started());
    const Device a = till("a");
    const Device b = till("b");
    sell(a, QStringLiteral("a"), 2);
    sell(b, QStringLiteral("b"), 2);
    sync(a);
    sync(b);
    sync(a);
    {
        // The replica has all of it before it stops.
        auto p = admin(primaryPort());
        const std::string lsn = pqxx::nontransaction(*p).exec1("SELECT pg_current_wal_lsn()::text")[0].c_str();
        auto r = admin(replica.port());
        ORVO_TRY_VERIFY_WITH_TIMEOUT(pqxx::nontransaction(*r)
                                         .exec_params1("SELECT pg_last_wal_replay_lsn() >= $1::pg_lsn", lsn)[0]
                                         .as<bool>(),
                                     30000);
    }

    // 40 sales and an expense committed on the primary only; till a also holds b's 20, pulled.
    ASSERT_TRUE(replica.stop());
    sell(b, QStringLiteral("b"), 20);
    sync(b);
    sell(a, QStringLiteral("a"), 20);
    const QString expense = newId();
    a.putExpense(expense, QStringLiteral("paid"), nowSecs());
    sync(a);
    EXPECT_EQ(salesOnServer(primaryPort()).size(), 44);
    EXPECT_EQ(a.count(QStringLiteral("is_pushed = 1")), 1);

    // The primary gone, the lagging replica promoted, the name moved to it.
    ASSERT_TRUE(primary_.stop(QStringLiteral("immediate")));
    ASSERT_TRUE(replica.start());
    ASSERT_TRUE(replica.promote());
    EXPECT_EQ(salesOnServer(replica.port()).size(), 4);
    useHosts(QStringLiteral("localhost"), replica.port());

    // b sells first on the new primary: its new sales take ids no lost sale of a holds.
    sell(b, QStringLiteral("b"), 10);
    sync(b);
    sell(a, QStringLiteral("a"), 10);
    sync(a);
    sync(b);

    const QSet<QString> all = named(QStringLiteral("a"), 1, 32) + named(QStringLiteral("b"), 1, 32);
    EXPECT_EQ(shown(salesOnServer(replica.port())), shown(all));
    bool distinctA = false;
    bool distinctB = false;
    EXPECT_EQ(shown(salesOn(a, &distinctA)), shown(all));
    EXPECT_EQ(shown(salesOn(b, &distinctB)), shown(all));
    EXPECT_TRUE(distinctA && distinctB) << "two sales of one till share a server id";
    {
        auto r = admin(replica.port());
        pqxx::nontransaction tx(*r);
        EXPECT_EQ(tx.exec_params1("SELECT count(*) FROM public.expenses WHERE id = $1", expense.toStdString())[0].as<int>(), 1);
        // Each server id names the same sale on both tills.
        const auto ids = tx.exec("SELECT string_agg(id || '=' || notes, ',' ORDER BY id) FROM public.invoices");
        EXPECT_EQ(localText(a, "SELECT group_concat(remote_id || '=' || notes, ',') FROM (SELECT remote_id, notes FROM "
                               "invoices ORDER BY remote_id)"),
                  QString::fromUtf8(ids[0][0].c_str()));
    }
    // Each till is told once what it sent again (its own 20 sales; a's expense too).
    EXPECT_EQ(noticeOf(a), (ServerHistory::Notice{20, 1}));
    EXPECT_EQ(noticeOf(b), (ServerHistory::Notice{20, 0}));
    EXPECT_EQ(noticeOf(a), std::nullopt);
}

TEST_F(ServerHistoryTest, ADatabaseRestoredFromItsDumpGetsEverySaleBackOnceAndTillsReceiveAgain)
{
    openAccount();
    const Device a = till("a");
    const Device b = till("b");
    sell(a, QStringLiteral("a"), 2);
    sell(b, QStringLiteral("b"), 2);
    sync(a);
    sync(b);
    sync(a);

    QTemporaryDir dumps;
    const QString dump = dumps.filePath(QStringLiteral("account.dump"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), primary_.value(QStringLiteral("ORVO_TEST_PG_PASSWORD")));
    const QStringList server{QStringLiteral("-h"), QStringLiteral("localhost"), QStringLiteral("-p"), primaryPort(),
                             QStringLiteral("-U"), primary_.value(QStringLiteral("ORVO_TEST_PG_USER"))};
    const auto tool = [&](const QString& name, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("/usr/lib/postgresql/15/bin/") + name, server + arguments);
        return process.waitForFinished(120000) && process.exitCode() == 0;
    };
    ASSERT_TRUE(tool(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), dump, kAccount}));

    sell(a, QStringLiteral("a"), 10);
    sell(b, QStringLiteral("b"), 10);
    sync(a);
    sync(b);
    sync(a);
    EXPECT_EQ(salesOnServer(primaryPort()).size(), 24);

    // The disk died: the database made again from last night's dump.
    {
        auto c = admin(primaryPort(), QStringLiteral("postgres"));
        pqxx::nontransaction tx(*c);
        tx.exec_params0("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1", kAccount.toStdString());
        tx.exec0("DROP DATABASE " + tx.quote_name(kAccount.toStdString()));
    }
    ASSERT_TRUE(tool(QStringLiteral("pg_restore"), {QStringLiteral("--create"), QStringLiteral("-d"), QStringLiteral("postgres"), dump}));
    EXPECT_EQ(salesOnServer(primaryPort()).size(), 4);

    sync(b);
    sync(a);
    sell(b, QStringLiteral("b"), 1);
    sync(b);
    sync(a);

    const QSet<QString> all = named(QStringLiteral("a"), 1, 12) + named(QStringLiteral("b"), 1, 13);
    EXPECT_EQ(shown(salesOnServer(primaryPort())), shown(all));
    bool distinctA = false;
    bool distinctB = false;
    EXPECT_EQ(shown(salesOn(a, &distinctA)), shown(all));
    EXPECT_EQ(shown(salesOn(b, &distinctB)), shown(all));
    EXPECT_TRUE(distinctA && distinctB) << "two sales of one till share a server id";
    // b came first and sent the 20 again, a's 10 it had pulled among them; a found them back.
    EXPECT_EQ(noticeOf(b), (ServerHistory::Notice{20, 0}));
    EXPECT_EQ(noticeOf(a), (ServerHistory::Notice{0, 0}));
}

}  // namespace
}  // namespace orvo::test
