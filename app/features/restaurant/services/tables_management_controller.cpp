/*
 * Keeps a copy of the floor plan for the tables screen and runs the screen's writes against the
 * database. A change notification starts a debounce, which ends in load() directly or after a
 * check of the open orders; load() replaces the copy, repairs the shared selection and signals the
 * screen. Writes go through write(), which turns an exception into an error result and otherwise
 * reloads before it returns. Statuses, names and open orders are answered from the copy, while
 * order totals, transfer conflicts and documents are read from the database when asked for. Call
 * start() once to get the first load and the subscription.
 */
#include "app/features/restaurant/services/tables_management_controller.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/restaurant/services/floor_plan_geometry.h"
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/features/restaurant/services/tables_texts.h"
#include "app/models/invoice.h"
#include "app/services/money/currency_service.h"

#include <QRegularExpression>
#include <QTimer>

#include <utility>

namespace orvo {

namespace {

// Starting a running QTimer restarts it, so a burst of schedule() calls runs just the last call,
// delayMs after the last request. connectTimer() must run once before the first schedule(), or the
// timeout reaches nobody.
class TimerScheduler : public RefreshScheduler {
public:
    // Without single shot the timer would repeat the same call every delayMs.
    TimerScheduler() { timer_.setSingleShot(true); }
    void schedule(int delayMs, std::function<void()> call) override
    {
        call_ = std::move(call);
        timer_.start(delayMs);
    }
    void cancel() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> call_;

public:
    // Connected once; the call is read when the timer fires.
    void connectTimer() { QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { if (call_) call_(); }); }
};

using Kind = TableActionResult::Kind;

// A warning or refusal leaves done false, so the sheet has no leave to close; write() sets it once
// the change has gone through.
TableActionResult say(Kind kind, const QString& message, bool done = false) { return {kind, message, done}; }

}  // namespace

// A caller that passes its own scheduler decides when the delayed calls run; an empty one is
// replaced by a real timer. Nothing is read or subscribed before start().
TablesManagementController::TablesManagementController(AppDatabase& db, TablesSelection& selection,
                                                       const RestaurantTableSettingsService& settings,
                                                       std::unique_ptr<RefreshScheduler> scheduler, QObject* parent)
    : QObject(parent), db_(db), selection_(&selection), settings_(settings), scheduler_(std::move(scheduler))
{
    if (!scheduler_) {
        // Kept as the concrete type until connectTimer() has run, because RefreshScheduler does
        // not declare that method.
        auto timer = std::make_unique<TimerScheduler>();
        timer->connectTimer();
        scheduler_ = std::move(timer);
    }
    slowTimer_ = new QTimer(this);
    slowTimer_->setSingleShot(true);
    // start() is the one place that arms this timer and load() stops it, so later refreshes do not
    // emit loadingChanged(true).
    connect(slowTimer_, &QTimer::timeout, this, [this] { emit loadingChanged(true); });
}

TablesManagementController::~TablesManagementController()
{
    // The pending call and the subscription both capture this, so both end before the members they
    // use are destroyed.
    scheduler_->cancel();
    subscription_.reset();
}

void TablesManagementController::start()
{
    // The 150 ms count from here, so the time the queued load waits for the event loop is
    // included.
    slowTimer_->start(kSlowLoadMs);
    // Queued, so a screen closed before the event loop turns reads nothing.
    QTimer::singleShot(0, this, &TablesManagementController::load);
    subscription_ = db_.connection().subscribe([this](const QSet<QString>& tables) {
        // A write that touches invoices as well as one of these two tables takes this branch: the
        // full load brings the open orders with it, so no separate check is needed.
        if (tables.contains(QStringLiteral("restaurant_tables")) || tables.contains(QStringLiteral("table_orders"))) {
            requestRefresh();
        } else if (tables.contains(QStringLiteral("invoices"))) {
            requestOrdersCheck();
        }
    });
}

void TablesManagementController::requestRefresh()
{
    fullRefreshPending_ = true;
    scheduleRefresh();
}

// Leaves fullRefreshPending_ alone, so it neither asks for a full load nor withdraws one already
// asked for.
void TablesManagementController::requestOrdersCheck() { scheduleRefresh(); }

// Each request restarts the 300 ms. A table write at 0 ms followed by an invoice write at 200 ms
// gives one call at 500 ms, and it is a full load because the flag from the first write is still
// set.
void TablesManagementController::scheduleRefresh()
{
    // One pending call for both kinds: a check arriving after a table write keeps the full load.
    scheduler_->schedule(kRefreshDebounceMs, [this] {
        // The flag is cleared before load() runs, so a refresh requested during the load sets it
        // again and is not lost.
        if (std::exchange(fullRefreshPending_, false)) load();
        else loadIfOpenOrdersMoved();
    });
}

void TablesManagementController::loadIfOpenOrdersMoved()
{
    try {
        // Equal maps mean the document write left the open orders as shown; returning here emits
        // no signal and leaves the selection alone.
        if (RestaurantTablesService(db_).openOrders() == plan_.openOrderByTable) return;
    } catch (const std::exception& error) {
        // A failed check keeps the present plan and does not go on to load(); the next
        // notification schedules a new attempt.
        AppLogger::e(QStringLiteral("Tables screen order check failed: ") + QString::fromUtf8(error.what()));
        return;
    }
    load();
}

void TablesManagementController::load()
{
    try {
        // Plan and options are both read before any member is assigned, so an exception in either
        // read leaves the old plan together with its old options.
        RestaurantFloorPlan plan = RestaurantTablesService(db_).loadFloorPlan();
        const auto options = settings_.getScreenOptions();
        showTimeElapsed_ = options.showTimeElapsed;
        enableReservations_ = options.enableReservations;
        plan_ = std::move(plan);
        // Counts successful loads only: after a failed first load hasLoaded() is still false,
        // although loaded() is emitted.
        ++loads_;
        // Repaired before loaded() goes out, so its listeners do not look up a floor or section
        // that the new plan lacks. The QPointer is null if the selection was destroyed first.
        if (selection_) selection_->repair(plan_);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Tables screen load failed: ") + QString::fromUtf8(error.what()));
    }
    if (slowTimer_->isActive()) slowTimer_->stop();
    // Both signals follow a failed load too; otherwise a progress indicator already shown would
    // stay up.
    emit loadingChanged(false);
    emit loaded();
}

QString TablesManagementController::effectiveStatus(const db::RestaurantTable& table) const
{
    // The stored status is combined with whether the last load found an open order, so the answer
    // is as old as that load.
    return RestaurantTablesService::effectiveStatus(table, plan_.hasOpenOrder(table.id));
}

QString TablesManagementController::displayName(const db::RestaurantTable& table) const
{
    // The plan's name for the id wins over the row's own, which serves when the plan has no entry
    // for it.
    return plan_.tableNames.value(table.id, table.name);
}

std::optional<db::TableOrder> TablesManagementController::openOrder(const QString& tableId) const
{
    const auto found = plan_.openOrderByTable.constFind(tableId);
    if (found == plan_.openOrderByTable.cend()) return std::nullopt;
    // Returned as a copy, so it stays valid when a later load() replaces plan_.
    return *found;
}

// Joins data of two ages: order, status and name come from the last load, while total and item
// count are read now through the order's invoice id.
TablePanelData TablesManagementController::panelData(const db::RestaurantTable& table) const
{
    // The values follow the member order of TablePanelData; replacedLines comes last and starts
    // empty.
    TablePanelData data{table, openOrder(table.id), effectiveStatus(table), displayName(table), showTimeElapsed_,
                        enableReservations_, std::nullopt, 0};
    if (data.order) {
        try {
            const TableOrderSummary summary = RestaurantTablesService(db_).orderSummary(data.order->invoiceId);
            data.total = summary.total;
            data.itemCount = summary.itemCount;
            data.replacedLines = summary.replacedLines;
        } catch (const std::exception& error) {
            // The panel can still open when the summary fails: total stays empty, which tells an
            // unknown total from a total of zero.
            AppLogger::e(QStringLiteral("Table order read failed: ") + QString::fromUtf8(error.what()));
        }
    }
    return data;
}

// Sections are ranked by their first table name, and tables inside a section keep the plan's
// order. With A1 and A3 in one section and A2 in another, the result is A1, A3, A2.
std::vector<db::RestaurantTable> TablesManagementController::transferCandidates(const QString& tableId) const
{
    // Sections in the order their first table comes by name, as the tables were read.
    std::vector<QString> sectionOrder;
    QSet<QString> seen;
    std::vector<const db::RestaurantTable*> all;
    for (const auto& tables : plan_.tablesBySection) {
        for (const db::RestaurantTable& table : tables) all.push_back(&table);
    }
    // QString compares by character code, so "T10" sorts before "T2". Only the order of sections
    // depends on this sort.
    std::stable_sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const auto* table : all) {
        if (!seen.contains(table->sectionId)) {
            seen.insert(table->sectionId);
            sectionOrder.push_back(table->sectionId);
        }
    }
    std::vector<db::RestaurantTable> candidates;
    for (const QString& section : sectionOrder) {
        for (const db::RestaurantTable& table : plan_.tablesBySection.value(section)) {
            // The table being left is dropped only here, so it still counts when the sections are
            // ranked.
            if (table.id != tableId) candidates.push_back(table);
        }
    }
    return candidates;
}

// Gives one label per candidate in the same order, so an index into one list fits the other. Two
// tables named T1 become, for example, "T1 (Ground › Hall)" and "T1 (Ground › Terrace)", while a
// single T2 stays "T2".
QStringList TablesManagementController::transferLabels(const std::vector<db::RestaurantTable>& candidates) const
{
    QHash<QString, int> uses;
    for (const db::RestaurantTable& table : candidates) ++uses[table.name];
    QHash<QString, QString> places;  // section id to "Floor › Section"
    for (const db::Floor& floor : plan_.floors) {
        for (const db::Section& section : plan_.sectionsByFloor.value(floor.id)) {
            places.insert(section.id, floor.name + QStringLiteral(" › ") + section.name);
        }
    }
    QStringList labels;
    for (const db::RestaurantTable& table : candidates) {
        const QString place = places.value(table.sectionId);
        // A section the plan does not know has an empty place; the bare name is then shown instead
        // of empty brackets.
        labels << (uses.value(table.name) > 1 && !place.isEmpty() ? table.name + QStringLiteral(" (") + place +
                                                                       QLatin1Char(')')
                                                                 : table.name);
    }
    return labels;
}

// An action that passes {} as success shows no message, yet its result still comes back with done
// set.
TableActionResult TablesManagementController::write(const std::function<void()>& change, TableActionResult success)
{
    try {
        change();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Tables screen write failed: ") + QString::fromUtf8(error.what()));
        // The exception text goes to the log only; the user gets the general message, and the plan
        // is not reloaded.
        return say(Kind::error, tables_text::error());
    }
    success.done = true;
    // load() handles its own read errors, so a failed reload does not turn a completed write into
    // an error.
    load();
    return success;
}

TableActionResult TablesManagementController::toggleReserved(const TablePanelData& panel)
{
    // Decided by the effective status the panel was opened with, not by a new read: reserved
    // becomes available, and every other status becomes reserved.
    const QString status = panel.status == QLatin1String(RestaurantTablesService::kReserved)
                               ? QString::fromLatin1(RestaurantTablesService::kAvailable)
                               : QString::fromLatin1(RestaurantTablesService::kReserved);
    return write([&] { RestaurantTablesService(db_).setTableStatus(panel.table.id, status); }, {});
}

TableActionResult TablesManagementController::clearTable(const TablePanelData& panel)
{
    // This is the table order's own id, not its invoice id; nullopt means the panel showed no
    // order.
    const std::optional<QString> order = panel.order ? std::optional<QString>(panel.order->id) : std::nullopt;
    return write([&] { RestaurantTablesService(db_).clearTable(panel.table.id, order); }, {});
}

TableActionResult TablesManagementController::checkTransfer(const TablePanelData& panel) const
{
    if (!panel.order) return {};
    if (transferCandidates(panel.table.id).empty()) return say(Kind::warning, tables_text::noTransferTarget());
    return {};
}

TableActionResult TablesManagementController::transfer(const TablePanelData& panel, const QString& targetTableId)
{
    if (!panel.order) return {};
    // Used in the messages only, since the move goes by id; it stays empty when the target is not
    // among the candidates.
    QString name;
    for (const auto& candidate : transferCandidates(panel.table.id)) {
        if (candidate.id == targetTableId) name = candidate.name;
    }
    try {
        // Asked of the database rather than plan_, because the target may have received an order
        // since the last load. If one is found, nothing is written and the message names its
        // invoice id.
        if (const auto held = RestaurantTablesService(db_).otherOpenOrderOn(targetTableId, panel.order->invoiceId)) {
            return say(Kind::warning, tables_text::tableHoldsOrder(name, *held));
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Tables screen read failed: ") + QString::fromUtf8(error.what()));
        return say(Kind::error, tables_text::error());
    }
    return write([&] { RestaurantTablesService(db_).transferOrder(panel.order->id, targetTableId); },
                 say(Kind::success, tables_text::transferredTo(name)));
}

TableActionResult TablesManagementController::merge(const TablePanelData& panel) const
{
    if (!panel.order) return {};
    return say(Kind::info, tables_text::mergeSoon());
}

TableActionResult TablesManagementController::updatePosition(const QString& tableId, qint64 x, qint64 y)
{
    return write([&] { RestaurantTablesService(db_).updateTablePosition(tableId, x, y); }, {});
}

// A deleted document, one the reader does not find and a failed read all end in the same message.
// On success failure is left untouched, so callers test the returned optional.
std::optional<Invoice> TablesManagementController::loadInvoice(qint64 invoiceId, TableActionResult& failure) const
{
    std::optional<Invoice> invoice;
    try {
        // A document deleted meanwhile (on another device) takes no payment or items.
        if (!db_.connection().queryValue("SELECT 1 FROM invoices WHERE id = ? AND deleted_at IS NOT NULL",
                                         {invoiceId})) {
            invoice = DataService(db_).documentReader().loadInvoiceWithPayments(invoiceId);
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Table order document read failed: ") + QString::fromUtf8(error.what()));
    }
    if (!invoice) failure = say(Kind::error, tables_text::orderNotFound());
    return invoice;
}

TableActionResult TablesManagementController::addPayment(const Invoice& invoice, const QString& method, double amount)
{
    const qint64 id = invoice.id.value_or(0);
    const QString text =
        tables_text::paymentAdded(CurrencyService::formatCurrency(invoice.historicalMainCurrency, amount), id);
    return write([&] { DataService(db_).documents().addPaymentToInvoice(id, method, amount); },
                 say(Kind::success, text));
}

TableActionResult TablesManagementController::addFloor(const QString& name)
{
    const QString trimmed = name.trimmed();
    // A name of spaces only gives an empty result with done false: no write and no message.
    // addSection(), addTable() and editTable() treat it alike.
    if (trimmed.isEmpty()) return {};
    return write([&] { RestaurantTablesService(db_).addFloor(trimmed); },
                 say(Kind::success, tables_text::floorAdded(trimmed)));
}

TableActionResult TablesManagementController::addSection(const QString& floorId, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return {};
    return write([&] { RestaurantTablesService(db_).addSection(floorId, trimmed); },
                 say(Kind::success, tables_text::sectionAdded(trimmed)));
}

TableActionResult TablesManagementController::addTable(const QString& sectionId, const QString& name,
                                                       qint64 capacity)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return {};
    // A capacity of 0 or -3 is passed on as 1.
    return write([&] { RestaurantTablesService(db_).addTable(sectionId, trimmed, std::max<qint64>(1, capacity)); },
                 say(Kind::success, tables_text::tableAdded(trimmed)));
}

TableActionResult TablesManagementController::editTable(const db::RestaurantTable& table, const QString& name,
                                                        qint64 capacity, const QString& shape, const QString& xText,
                                                        const QString& yText, const QString& status)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return {};
    // Must come before coordinate(), which answers a number too long for qint64 with the stored
    // position and would hide the mistake.
    if (offThePlan(xText) || offThePlan(yText)) return say(Kind::error, tables_text::positionOutOfPlan());
    // Only what differs from the row the dialog opened with: the rest may have
    // moved on meanwhile (the till seated guests, the plan was dragged).
    const auto changed = [](auto value, const auto& held) {
        return value == held ? std::nullopt : std::optional<decltype(value)>(value);
    };
    // Name, capacity and shape go along with every edit; position and status go only when they
    // differ. X and Y are neighbours of the same type, so the compiler would not notice them
    // swapped.
    const RestaurantTableEdit edit{table.id,
                                  trimmed,
                                  std::max<qint64>(1, capacity),
                                  shape,
                                  changed(coordinate(xText, table.positionX), table.positionX),
                                  changed(coordinate(yText, table.positionY), table.positionY),
                                  changed(status, table.status)};
    return write([&] { RestaurantTablesService(db_).updateTable(edit); },
                 say(Kind::success, tables_text::tableUpdated(trimmed)));
}

// 7,530,000 ms is 125 whole minutes and 2 whole hours, so the rest is 125 - 120 = 5 and the text
// "2h 5 min". A negative duration takes the minutes branch: -90,000 ms gives "-1 min".
QString TablesManagementController::formatDuration(qint64 msecs)
{
    const qint64 minutes = msecs / 60000;
    if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
    const qint64 hours = msecs / 3600000;
    return QStringLiteral("%1h %2 min").arg(hours).arg(minutes - 60 * hours);
}

// Empty text, "12.5" and a number too long for qint64 all give the fallback. The range is not
// checked: "-5" comes back as -5, and refusing it is offThePlan()'s part.
qint64 TablesManagementController::coordinate(const QString& text, qint64 fallback)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

bool TablesManagementController::offThePlan(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // A number too long for an integer is off the plan too.
    if (!ok) {
        // toLongLong() fails for words and for overlong numbers alike, and this pattern parts
        // them: twenty nines are off the plan, while "abc" or an empty text is not and keeps the
        // stored value.
        static const QRegularExpression digits(QStringLiteral("^[-+]?[0-9]+$"));
        return digits.match(text.trimmed()).hasMatch();
    }
    // Both ends belong to the plan: 0 and kMaxPosition are accepted.
    return value < 0 || value > FloorPlanGeometry::kMaxPosition;
}

}  // namespace orvo

#include "moc_tables_management_controller.cpp"
