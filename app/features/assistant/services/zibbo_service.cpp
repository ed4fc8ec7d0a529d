/*
 * Turns typed text into a numbered answer, and a picked answer into a place to open. search()
 * numbers the text and hands it to process(), which gathers the context and a connection before
 * the worker starts; the finished future then ends in one of the two signals. Picks take the other
 * path: a destinationFor() overload works out the target and navigateToResult() or executeAction()
 * passes it to the navigator. Running workers share the engine with the service, so it has to be
 * filled before the first one starts and left unchanged afterwards.
 */
#include "app/features/assistant/services/zibbo_service.h"

#include "app/features/reports/services/report_week.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/data/app_database.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"
#include "app/data/tables/school_tables.h"
#include "app/features/assistant/services/contact_searchable.h"
#include "app/features/assistant/services/expense_searchable.h"
#include "app/features/assistant/services/invoice_searchable.h"
#include "app/features/assistant/services/product_searchable.h"
#include "app/features/assistant/services/student_searchable.h"
#include "app/l10n/app_localizations.h"
#include "app/core/routes.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/utils/while_alive.h"
#include "base/workers/worker_pool.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

// A worker's outcome: the response, or the failure's message.
struct Outcome {
    std::optional<ZibboResponse> response;
    QString error;
};

// The whole text has to be a number: "12" gives 12 and "0" gives 0, while "12a" and an empty id
// give nullopt, so a bad id is never mistaken for a real zero.
std::optional<qint64> numberOf(const QString& id)
{
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Both parameters deduce Arguments, so pairing a page with another page's arguments does not
// compile.
template <class Arguments>
ZibboDestination route(RouteWith<Arguments> page, const Arguments& arguments)
{
    return {ZibboDestination::Kind::route, page.name(), arguments.toMap(), page};
}

ZibboDestination route(Route page)
{
    return {ZibboDestination::Kind::route, page.name(), {}, page};
}

}  // namespace

ZibboService::ZibboService(ZibboServicePorts ports, QObject* parent)
    : QObject(parent), ports_(std::move(ports)), engine_(std::make_shared<ZibboEngine>())
{
    qRegisterMetaType<ZibboResponse>();
}

void ZibboService::initialize()
{
    // process() comes through here for every query; without the guard each one would register all
    // the adapters again and change the engine under a running worker.
    if (initialized_) return;
    engine_->registerSearchable(std::make_shared<ProductSearchable>());
    engine_->registerSearchable(std::make_shared<ContactSearchable>());
    engine_->registerSearchable(std::make_shared<InvoiceSearchable>());
    engine_->registerSearchable(std::make_shared<StudentSearchable>());
    engine_->registerSearchable(std::make_shared<ExpenseSearchable>());
    engine_->addActionProvider(std::make_shared<NavigationActionProvider>());
    engine_->addQueryProvider(std::make_shared<SalesQueryProvider>());
    initialized_ = true;
}

void ZibboService::setClock(Clock clock)
{
    clock_ = std::move(clock);
}

// The db field is not filled here: process() sets it on the worker, to that query's own
// connection. The context is returned by value, so a switch flipped later does not alter a query
// already started.
SearchContext ZibboService::contextNow() const
{
    SearchContext context;
    context.now = clock_ ? clock_() : QDateTime::currentDateTime();
    context.money = MoneySettings::current();
    context.nurseryEnabled = ports_.featureOn(switches::nursery.name());
    context.expensesEnabled = ports_.featureOn(switches::expenses.name());
    context.arabic = AppLocalizations::of().localeName() == QLatin1String("ar");
    context.firstDayOfWeek = ReportWeek::firstDay(AppLocalizations::of().localeName());
    return context;
}

QFuture<ZibboResponse> ZibboService::process(const QString& text)
{
    initialize();
    SearchContext context = contextNow();
    std::shared_ptr<AppDatabase> db;
    // A failure to reach or open the file becomes a failed future rather than an exception, so
    // search() reports it through the same onFailed steps as a failure inside the worker.
    try {
        db = AppDatabase::open(ports_.database().connection().path());
    } catch (...) {
        return QtFuture::makeExceptionalFuture<ZibboResponse>(std::current_exception());
    }
    // The lambda owns what it uses: its share of the engine outlives a resetForTesting(), and its
    // share of db keeps the connection open until the work is done. It is mutable because it fills
    // in its own copy of the context.
    return QtConcurrent::run(orvo::workerPool(), [engine = engine_, db, context, text]() mutable {
        // One read transaction: every adapter and answer sees the same state
        // of the file. (Reading documents beside the rest on a second
        // connection measured slower: its pages are read cold a second time.)
        sql::Transaction read(db->connection(), sql::Transaction::Mode::deferred);
        context.db = db.get();
        return engine->process(text, context);
    });
}

int ZibboService::search(const QString& text)
{
    // Raising latest_ first makes every earlier query stale at once. With queries 1 and 2 started,
    // latest_ is 2, so answer 1 is dropped whenever it arrives, and a failure of query 1 is
    // neither logged nor signalled. The older worker is not cancelled; it runs to its end.
    const int number = ++latest_;
    // The std::exception handler comes first to keep the error's own message; the last one takes
    // anything else that was thrown. These steps use nothing of the service, so the thread they
    // run on does not matter, unlike the step after them, which reads latest_ and emits.
    QFuture<Outcome> work = process(text)
                                .then([](const ZibboResponse& response) { return Outcome{response, {}}; })
                                .onFailed([](const std::exception& error) {
                                    return Outcome{std::nullopt, QString::fromUtf8(error.what())};
                                })
                                .onFailed([] { return Outcome{std::nullopt, QStringLiteral("Unknown failure")}; });
    whileAlive(this, work).then([this, number](const Outcome& outcome) {
        if (number != latest_) return;  // a newer query's answer is the one shown
        if (outcome.response) {
            emit responseReady(number, *outcome.response);
        } else {
            AppLogger::e(QStringLiteral("Assistant query failed: ") + outcome.error);
            emit searchFailed(number, outcome.error);
        }
    });
    return number;
}

// The row is read again because the record may have gone since the search found it; a row with
// deletedAt set counts as gone, just like a missing one. Invoices and students have numeric keys,
// so an id that is not a number gives up before any read. An entityType other than the four
// compared here falls through to nullopt.
std::optional<ZibboDestination> ZibboService::destinationFor(const SearchResult& result) const
{
    AppDatabase& db = ports_.database();
    const QString& type = result.entityType;
    if (type == QLatin1String("product")) {
        const auto product = db.products().findByKey(result.id);
        if (!product || product->deletedAt) {
            return ZibboDestination{ZibboDestination::Kind::message, AppLocalizations::of().productNotFound(), {}};
        }
        return route(routes::productDetails, routes::ProductDetailsArgs{result.id});
    }
    if (type == QLatin1String("contact")) {
        const auto contact = db.contacts().findByKey(result.id);
        if (!contact || contact->deletedAt) return std::nullopt;
        return route(routes::contactDetails, routes::ContactDetailsArgs{result.id, 0});
    }
    if (type == QLatin1String("invoice")) {
        const auto id = numberOf(result.id);
        if (!id) return std::nullopt;
        const auto invoice = db.invoices().findByKey(*id);
        if (!invoice || invoice->deletedAt) return std::nullopt;
        return route(routes::invoiceDetails, routes::InvoiceDetailsArgs{*id});
    }
    if (type == QLatin1String("student")) {
        const auto id = numberOf(result.id);
        if (!id) return std::nullopt;
        const auto student = db.students().findByKey(*id);
        if (!student || student->deletedAt) return std::nullopt;
        return route(routes::studentDetails, routes::StudentDetailsArgs{*id, 0});
    }
    return std::nullopt;
}

ZibboDestination ZibboService::destinationFor(const ZibboAction& action)
{
    // Built on the first call and then kept. The lookup needs the action's exact id, and an id
    // without an entry gets the message destination, so a new action needs its own line here to
    // lead anywhere.
    static const QHash<QString, ZibboDestination> destinations{
        {"nav_pos", {ZibboDestination::Kind::logicalPage, "pos", {}}},
        {"nav_inventory", {ZibboDestination::Kind::logicalPage, "inventory", {}}},
        {"nav_contacts", {ZibboDestination::Kind::logicalPage, "contacts", {}}},
        {"nav_orders", {ZibboDestination::Kind::logicalPage, "sales", {}}},
        {"nav_calendar", {ZibboDestination::Kind::logicalPage, "calendar", {}}},
        {"nav_settings", {ZibboDestination::Kind::logicalPage, "settings", {}}},
        {"nav_students", {ZibboDestination::Kind::logicalPage, "students", {}}},
        {"nav_expenses", {ZibboDestination::Kind::logicalPage, "expenses", {}}},
        {"nav_recurring", {ZibboDestination::Kind::logicalPage, "recurring", {}}},
        // A new sale starts at the till; the others open their empty editors.
        {"create_invoice", {ZibboDestination::Kind::logicalPage, "pos", {}}},
        {"create_product", route(routes::addProduct)},
        {"create_contact", route(routes::addContact)},
        {"create_expense", route(routes::addExpense)},
    };
    return destinations.value(action.id, ZibboDestination{ZibboDestination::Kind::message, "Not available", {}});
}

void ZibboService::navigateToResult(const SearchResult& result)
{
    // A lookup or navigator that throws a std::exception ends in the log and opens nothing; the
    // caller is not told. The record is looked up even when no navigator is set.
    try {
        const auto destination = destinationFor(result);
        if (destination && navigator_) navigator_->open(*destination);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Could not open the assistant's result"), error);
    }
}

// True means only that the navigator was asked to open something, which for an unlisted action is
// the "Not available" message.
bool ZibboService::executeAction(const ZibboAction& action)
{
    if (!navigator_) return false;
    navigator_->open(destinationFor(action));
    return true;
}

void ZibboService::resetForTesting()
{
    // The engine is replaced, not emptied, because a running worker may still be reading the old
    // one. initialized_ has to fall with it, or the new engine would stay without adapters.
    engine_ = std::make_shared<ZibboEngine>();
    initialized_ = false;
    latest_ = 0;
    clock_ = {};
    navigator_ = nullptr;
}

}  // namespace orvo
