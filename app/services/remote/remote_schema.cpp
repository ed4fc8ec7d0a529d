/*
 * Runs an ordered list of SQL parts against an account database, each in its own transaction, and
 * then the people-management step. The part list drives both the creation and the checksum, so a
 * change to a part's name, flag, text or position shows up as a different checksum. SchemaMigrator
 * compares that checksum with the recorded one to decide whether the creation is due again. The
 * people step sits in one process-wide slot behind a mutex, which the creation reads, the checksum
 * hashes and the setter replaces.
 */
#include "app/services/remote/remote_schema.h"

#include "app/core/utf8.h"
#include "app/services/remote/remote_text.h"
#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/services/remote/core_hr_schema.h"
#include "app/services/remote/pg_connection_settings.h"
#include "app/services/remote/schema_resources.h"
#include "app/services/remote/sql_script.h"

#include <QCryptographicHash>
#include <QMutex>

#include <pqxx/result>
#include <pqxx/connection>
#include <pqxx/transaction>

#include <stdexcept>
#include <string>

namespace orvo {

namespace {

// Error texts pass through here before they are logged.
using remote_text::describe;

// The step and its fingerprint belong together: both are replaced under the one mutex, so the
// checksum describes the step that would run.
struct PeopleStep {
    QMutex mutex;
    RemoteSchema::SchemaStep step = &CoreHrSchema::applyPostgres;
    QString fingerprint = CoreHrSchema::fingerprint();
};

PeopleStep& peopleStep()
{
    // Built on first use, which C++ makes thread-safe. The caller gets a bare reference and must
    // take the mutex before touching the other fields.
    static PeopleStep instance;
    return instance;
}

using utf8::s;

void runPart(pqxx::connection& connection, const RemoteSchema::Part& part)
{
    // Expanded before the transaction opens, so an error in the text leaves nothing to roll back
    // on the server.
    const std::string sql = RemoteSchema::script(part).toStdString();
    pqxx::work tx(connection);
    // A busy table fails the part (retried at the next sign-in) instead of
    // holding the sign-in up to the statement time-out.
    tx.exec0("SET LOCAL lock_timeout = '30s'");
    // SET LOCAL ends with this transaction, so neither setting reaches the next part or the
    // caller's later work on the same connection.
    tx.exec0("SET LOCAL client_min_messages = warning");
    tx.exec(sql);
    // An exception before this point destroys tx uncommitted, which rolls the whole part back;
    // parts committed earlier stay.
    tx.commit();
}

// Turns an exception into false, so a failing people step never undoes or stops the creation; it
// only marks the run as incomplete.
bool runPeopleSchema(pqxx::connection& connection)
{
    AppLogger::i(s("Creating HR schema and tables for new user schema..."));
    RemoteSchema::SchemaStep step;
    {
        // Copies the step and lets go of the mutex before running it. Held through the database
        // work, the lock would block checksum() and the setter, and a step calling either would
        // deadlock.
        QMutexLocker lock(&peopleStep().mutex);
        step = peopleStep().step;
    }
    try {
        const bool complete = step(connection);
        AppLogger::i(s("Successfully created HR schema and tables for new user schema"));
        return complete;
    } catch (const std::exception& error) {
        AppLogger::w(s("Error creating HR schema for new user schema: ") + describe(error));
        return false;
    }
}

}  // namespace

const std::vector<RemoteSchema::Part>& RemoteSchema::parts()
{
    // Each row gives file, start line, done line, error line and optional flag; {} logs nothing.
    // Position decides the order, not the number in the file name.
    static const std::vector<Part> list = {
        {"01_updated_at_function.sql", {}, {}, s("Error creating the updated_at trigger function"), false},
        {"02_products.sql", s("Creating all feature tables upfront for new database..."), {},
         s("Error creating products table"), false},
        {"03_contacts.sql", {}, {}, s("Error creating contacts table"), false},
        {"04_groups.sql", s("Creating groups table..."), s("Groups table created successfully"),
         s("Error creating groups table"), false},
        {"05_vendors_and_prices.sql", {}, {}, s("Error creating product_vendors and recurring_prices tables"), false},
        {"06_product_packages.sql", s("Checking product_packages table..."),
         s("Successfully created product_packages table, functions, triggers, and view"),
         s("Error creating product_packages table"), false},
        {"07_product_attributes.sql", s("Checking product attribute tables..."), s("Product attribute tables ready"),
         s("Error creating product attribute tables"), false},
        {"08_preparation_printers.sql", s("Checking preparation_printers table..."),
         s("Preparation printers table ready"), s("Error creating preparation_printers table"), false},
        {"09_schema_features.sql", {}, {}, s("Error creating schema_features table"), false},
        {"10_warehouses.sql", {}, {}, s("Error creating warehouses table"), false},
        {"11_warehouse_stock.sql", {}, {}, s("Error creating warehouse_stock table"), false},
        {"12_transfer_orders.sql", {}, {}, s("Error creating transfer order tables"), false},
        {"13_stock_helpers.sql", {}, {}, s("Error creating stock booking functions"), false},
        {"14_transfer_stock.sql", s("Adding transfer order stock trigger..."),
         s("Transfer order stock trigger added successfully"), s("Error adding transfer order stock trigger"), false},
        {"15_settings.sql", {}, {}, s("Error creating settings table"), false},
        {"16_invoices.sql", {}, {}, s("Error creating invoice tables"), false},
        {"17_restaurant.sql", s("Checking restaurant tables..."), s("Restaurant tables ready"),
         s("Error creating restaurant tables"), false},
        {"18_delivery_orders.sql", s("Creating delivery_orders table..."),
         s("Delivery orders table created successfully"), s("Error creating delivery_orders table"), false},
        {"19_stock_functions.sql", {}, {}, s("Error creating stock calculation functions and triggers"), false},
        {"20_order_events.sql", {}, {}, s("Error creating order_events table"), false},
        {"21_nursery.sql", s("Creating nursery feature tables..."), s("Nursery tables created successfully"),
         s("Error creating nursery tables"), true},
        {"22_attendance.sql", {}, s("Attendance tables created successfully"), s("Error creating attendance tables"),
         true},
        {"23_expenses.sql", s("Creating expenses feature tables..."), s("Expenses tables created successfully"),
         s("Error creating expenses tables"), true},
        {"24_subscriptions.sql", s("Creating recurring subscriptions feature tables..."),
         s("Subscriptions tables created successfully"), s("Error creating subscriptions tables"), true},
        {"25_calendars_and_tasks.sql", s("All feature tables created successfully"), {},
         s("Error creating calendar and task tables"), false},
        {"26_stock_totals_and_counts.sql", {}, {}, s("Error creating stock totals and counts"), false},
        {"27_scheduled_completions.sql", {}, {}, s("Error creating the scheduled orders' completion check"), false},
        {"30_change_marks.sql", {}, {}, s("Error creating the sync's change marks"), false},
        {"31_server_history.sql", {}, {}, s("Error creating the server's history record"), false},
    };
    return list;
}

// Needs the exact file name. The reference points into the static list and stays valid until the
// program ends.
const RemoteSchema::Part& RemoteSchema::part(std::string_view file)
{
    for (const Part& candidate : parts()) {
        if (file == candidate.file) return candidate;
    }
    throw std::out_of_range("no schema part " + std::string(file));
}

QString RemoteSchema::script(const Part& part)
{
    // A string_view need not end in a null character, so its size is passed along.
    const std::string_view text = SchemaResources::text(part.file);
    return SqlScript::expand(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool RemoteSchema::create(pqxx::connection& connection)
{
    bool complete = true;
    for (const Part& part : parts()) {
        if (!part.startLine.isEmpty()) AppLogger::i(part.startLine);
        try {
            runPart(connection, part);
        } catch (const std::exception& error) {
            AppLogger::e(part.errorLine, describe(error));
            // Rethrows the original error, which also skips the remaining parts and the people
            // step.
            if (!part.optional) throw;
            complete = false;
            continue;
        }
        if (!part.doneLine.isEmpty()) AppLogger::i(part.doneLine);
    }
    // The people step stands first because && would skip it once an optional part had failed.
    return runPeopleSchema(connection) && complete;
}

QString RemoteSchema::checksum()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Lengths keep one part's end from reading as the next one's start.
    auto add = [&hash](const QByteArray& bytes) {
        // For example, "ab" then "c" is hashed as "2:ab1:c", while "a" then "bc" gives "1:a2:bc".
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    };
    for (const Part& part : parts()) {
        add(QByteArray(part.file));
        // Changing only the flag therefore also makes the creation due on databases already
        // recorded.
        add(part.optional ? QByteArrayLiteral("optional") : QByteArrayLiteral("required"));
        add(script(part).toUtf8());
    }
    QMutexLocker lock(&peopleStep().mutex);
    add(peopleStep().fingerprint.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

// Call this before building a SchemaMigrator that works out its own checksum: it does so once, in
// its constructor.
void RemoteSchema::setPeopleSchemaStep(SchemaStep step, QString fingerprint)
{
    QMutexLocker lock(&peopleStep().mutex);
    if (!step) {
        peopleStep().step = &CoreHrSchema::applyPostgres;
        peopleStep().fingerprint = CoreHrSchema::fingerprint();
        return;
    }
    peopleStep().step = std::move(step);
    // The prefix marks a replaced step even when the fingerprint is left empty.
    peopleStep().fingerprint = s("replaced people step\n") + fingerprint;
}

}  // namespace orvo
