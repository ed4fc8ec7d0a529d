/*
 * Carries a database file from its stored version up to lastStep, one committed step at a time.
 * run() reads the version, has backUp() put a copy beside the file, then hands the higher step
 * numbers to runStep() in order. The version kept in the file is the progress record: runStep()
 * reads it again under the write lock and sets it in the same transaction as the step's changes. A
 * failed copy or step ends the run with a DatabaseFileError.
 */
#include "app/data/upgrade/upgrade_runner.h"

#include "app/core/app_logger.h"
#include "app/data/database_file_error.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/data/upgrade/upgrade_steps.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace orvo {

// For shop.db at version 150 this gives shop.db.v150.bak, so copies from different versions lie
// side by side.
QString UpgradeRunner::backupPathFor(const QString& file, int version)
{
    return QStringLiteral("%1.v%2.bak").arg(file).arg(version);
}

// SQLite refuses VACUUM inside a transaction, so this must be called with none open on the
// connection.
void UpgradeRunner::backUp(sql::Connection& c, int version)
{
    const QString target = backupPathFor(c.path(), version);
    // An earlier attempt from this same version already kept the file as it was.
    if (QFile::exists(target)) return;
    // Written under a work name and renamed when whole: a copy cut short is never taken for one.
    const QString part = target + QStringLiteral(".part");
    try {
        // NewOnly below fails on an existing file, so what a broken attempt left has to go first.
        QFile::remove(part);
        // Made empty at the owner's mode first: SQLite would make it readable by others.
        QFile made(part);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw std::runtime_error(made.errorString().toStdString());
        // Closed while still empty: VACUUM INTO refuses a target that already has content.
        made.close();
        (void)c.execute("VACUUM INTO ?", {part});
        if (!QFile::rename(part, target)) throw std::runtime_error("the finished copy could not be renamed");
    } catch (const std::exception& error) {
        QFile::remove(part);
        throw DatabaseFileError(QStringLiteral("The database file %1 was not upgraded from version %2: no copy of it "
                                               "could be made first (%3). It was left untouched.")
                                    .arg(QFileInfo(c.path()).fileName())
                                    .arg(version)
                                    .arg(QString::fromUtf8(error.what())),
                                version);
    }
    AppLogger::i(QStringLiteral("Upgrade: copy of the version %1 file kept as %2").arg(version).arg(target));
}

void UpgradeRunner::run(sql::Connection& c, const UpgradeOptions& options)
{
    const int from = c.userVersion();
    // A file already at 187 or above is left alone and gets no copy; one at 150 runs steps 151 to
    // 187.
    if (from >= lastStep) return;
    if (options.backup) backUp(c, from);
    AppLogger::i(QStringLiteral("Upgrade: business file from version %1 to %2").arg(from).arg(lastStep));
    for (const UpgradeStep& step : UpgradeSteps::all()) {
        if (step.number > from) runStep(c, step.number, options);
    }
}

void UpgradeRunner::runStep(sql::Connection& c, int number, const UpgradeOptions& options)
{
    // SQLite ignores the switch inside a transaction: set it around the step.
    c.exec("PRAGMA foreign_keys = OFF");
    try {
        // Immediate mode takes the write lock now, so no other process can move the version
        // between the check below and the commit.
        sql::Transaction tx(c, sql::Transaction::Mode::immediate);
        // Another process may have run it meanwhile.
        if (c.userVersion() < number) {
            if (options.failAtStep == number) throw std::runtime_error("failure injected for a test");
            UpgradeContext context{c, QDateTime::currentSecsSinceEpoch()};
            QElapsedTimer timer;
            timer.start();
            UpgradeSteps::step(number).run(context);
            // The version is part of the transaction, so the number and the step's changes land
            // together or not at all.
            c.setUserVersion(number);
            AppLogger::i(QStringLiteral("Upgrade: step %1 done in %2 ms").arg(number).arg(timer.elapsed()));
        }
        tx.commit();
    } catch (const std::exception& error) {
        // tx is destroyed before this handler runs, so this reads the version that stayed in the
        // file, not the one the step was about to record.
        const int left = c.userVersion();
        AppLogger::e(QStringLiteral("Upgrade: step %1 failed; the file stays at version %2").arg(number).arg(left),
                     error);
        throw DatabaseFileError(QStringLiteral("The database file %1 could not be upgraded: step %2 failed (%3). It "
                                               "stays whole at version %4; the next start tries again from there.")
                                    .arg(QFileInfo(c.path()).fileName())
                                    .arg(number)
                                    .arg(QString::fromUtf8(error.what()))
                                    .arg(left),
                                left);
    }
    c.exec("PRAGMA foreign_keys = ON");
}

}  // namespace orvo
