// One business of the capacity benchmark (bench/run-capacity): signs in to an
// account of its own on the cluster named by ORVO_TEST_PG_* (a pooler in
// front of it, or the server itself), then runs its devices, each on a thread
// with a business file of its own, for the given time: every period (each
// device at its own phase) a sale's row is written locally and a sync run of
// the real engine (one connection, pull then push) takes it up. Prints one
// line per run ("run <device> <milliseconds>" or "failed <device> <text>")
// and, at the end, "connections <opened>". It starts its devices when a line
// arrives on its input, after it said "ready".
//
//   capacity_device DEVICES SECONDS PERIOD_MS
//   capacity_device sign-in ENV_FILE   for each "NAME PASSWORD" line of its
//                                      input, the program's sign-in with the
//                                      installation's env file (the first one
//                                      of a business makes its schema); prints
//                                      "signed-in <ms>" or "failed <text>"
//   capacity_device user ENV_FILE NAME PASSWORD DEVICES SECONDS PERIOD_MS
//                                      the same devices signed in as a user of
//                                      a business the administrator's command
//                                      made, through the installation's env
//                                      file (the shipped pooler): her rights only
#include "app/core/env_config.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "base/sqlite/connection.h"
#include "tests/services/sync/sync_test_env.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvo;
using Clock = std::chrono::steady_clock;

namespace {

std::mutex outputMutex;

void say(const std::string& line)
{
    std::lock_guard lock(outputMutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// A run as the program's periodic sync makes it: one connection for the run.
void syncRun(AppDatabase& db)
{
    SyncRun run(&db, {});
    BaseSyncService(db, QStringLiteral("expenses"), test::expensesConfig()).pullThenPush();
}

void putSale(AppDatabase& db, int device, int sale)
{
    db.connection().execute(
        "INSERT INTO expenses (id, title, description, amount, category, expense_date_time, color, updated_at, "
        "is_pushed) VALUES (?, ?, 'sale', 12.5, 'sale', 1700000000, 7, ?, 0)",
        {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("sale %1 of %2").arg(sale).arg(device),
         sql::SqlValue(QDateTime::currentSecsSinceEpoch())});
}

// The devices wait for their next turn on this, never on a fixed sleep.
struct Pace {
    std::mutex mutex;
    std::condition_variable stop;
};

void device(const QString& path, int index, Clock::time_point start, Clock::time_point end,
            std::chrono::milliseconds period, Pace& pace)
{
    auto db = AppDatabase::open(path);
    const auto phase = period * index / 5 + std::chrono::milliseconds(97 * index % 1000);
    for (int sale = 0;; ++sale) {
        const auto turn = start + phase + period * sale;
        if (turn >= end) break;
        {
            std::unique_lock lock(pace.mutex);
            pace.stop.wait_until(lock, turn);
        }
        try {
            putSale(*db, index, sale);
            const auto began = Clock::now();
            syncRun(*db);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
            say("run " + std::to_string(index) + " " + std::to_string(ms));
        } catch (const std::exception& error) {
            std::string text = error.what();
            for (char& c : text)
                if (c == '\n') c = ' ';
            say("failed " + std::to_string(index) + " " + text);
        }
    }
}

int signIn(const QString& envFile)
{
    const auto config = EnvConfig::loadFile(envFile);
    if (!config) return 1;
    EnvConfig::setCurrent(*config);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList parts = QString::fromStdString(line).split(QLatin1Char(' '));
        if (parts.size() != 2) continue;
        const auto began = Clock::now();
        const AuthResult result = PostgresService::instance().authenticateUserWithDetails(parts[0], parts[1]);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        if (result.success)
            say("signed-in " + std::to_string(ms));
        else
            say("failed " + result.error.value_or(QString()).toStdString());
        PostgresService::instance().logout();
    }
    return 0;
}

// Each device's first sync: cursors and change marks in place.
bool firstSyncs(std::vector<test::Device>& files)
{
    try {
        for (auto& file : files) file.sync();
        return true;
    } catch (const std::exception& error) {
        say(std::string("failed 0 ") + error.what());
        return false;
    }
}

void runDevices(const std::vector<test::Device>& files, std::chrono::seconds seconds, std::chrono::milliseconds period)
{
    // All businesses start together: the driver answers once every one is ready.
    say("ready");
    std::string go;
    std::getline(std::cin, go);
    Pace pace;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < files.size(); ++i)
        threads.emplace_back(device, files[i].path(), int(i), start, start + seconds, period, std::ref(pace));
    for (auto& thread : threads) thread.join();
    say("connections " + std::to_string(SyncConnection::openedCount()));
}

int asUser(char** argv)
{
    const auto config = EnvConfig::loadFile(QString::fromLocal8Bit(argv[2]));
    if (!config) return 1;
    EnvConfig::setCurrent(*config);
    const AuthResult result =
        PostgresService::instance().authenticateUserWithDetails(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (!result.success) {
        say("failed 0 " + result.error.value_or(QString()).toStdString());
        say("ready");
        return 1;
    }
    QTemporaryDir folder;
    std::vector<test::Device> files;
    for (int i = 0; i < std::atoi(argv[5]); ++i)
        files.emplace_back(QDir(folder.path()).filePath(QStringLiteral("device%1.db").arg(i)));
    if (!firstSyncs(files)) {
        say("ready");
        return 1;
    }
    runDevices(files, std::chrono::seconds(std::atoi(argv[6])), std::chrono::milliseconds(std::atoi(argv[7])));
    PostgresService::instance().logout();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "sign-in") return signIn(QString::fromLocal8Bit(argv[2]));
    if (argc == 8 && std::string(argv[1]) == "user") return asUser(argv);
    if (argc != 4) {
        std::fputs("usage: capacity_device DEVICES SECONDS PERIOD_MS\n", stderr);
        return 2;
    }
    const int devices = std::atoi(argv[1]);
    const auto seconds = std::chrono::seconds(std::atoi(argv[2]));
    const auto period = std::chrono::milliseconds(std::atoi(argv[3]));
    auto account = std::make_unique<test::SyncAccount>();
    if (!account->env().ready()) return 1;
    std::vector<test::Device> files;
    for (int i = 0; i < devices; ++i) files.push_back(account->newDevice());
    if (!firstSyncs(files)) return 1;
    runDevices(files, seconds, period);
    account.reset();
    return 0;
}
