// orvo-account-schema OWNER_ROLE CONNINFO
//
// Brings one account database's schema up to date acting as OWNER_ROLE, the
// business's role that owns its tables and that nobody logs in as. CONNINFO
// is a libpq connection string of an administrator (a superuser, or a role
// that may SET ROLE to the owner) for that database; the password comes from
// PGPASSWORD or the password file as libpq reads them. Exit status 0 when the
// schema is current, 1 on failure (the reason on standard error), 2 on wrong
// use. Run it after deploy/postgres/account_owner.sql, and again after every
// upgrade of the program.
#include "app/services/remote/owner_maintenance.h"

#include <QCoreApplication>
#include <QString>

#include <pqxx/connection>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvo-account-schema OWNER_ROLE CONNINFO\n");
        return 2;
    }
    try {
        pqxx::connection connection(argv[2]);
        orvo::OwnerMaintenance::run(connection, QString::fromLocal8Bit(argv[1]));
        std::printf("schema of %s is current\n", connection.dbname());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvo-account-schema: %s\n", error.what());
        return 1;
    }
}
