// What the tables screen knows and does, without widgets: the floor plan of
// the last load with its effective statuses, the shared selection, the live
// refresh (a write to restaurant_tables or table_orders restarts a 300 ms
// debounce) and every write of the screen, each reporting the message the
// screen shows. UI thread; owned by the screen that shows it.
#pragma once

#include "app/features/restaurant/services/restaurant_tables_service.h"
#include "app/features/restaurant/services/tables_selection.h"
#include "base/sqlite/connection.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace orvo {

class RestaurantTableSettingsService;

class AppDatabase;
struct Invoice;

// Runs one pending call after a delay; a new schedule replaces the pending one.
class RefreshScheduler {
public:
    virtual ~RefreshScheduler() = default;
    virtual void schedule(int delayMs, std::function<void()> call) = 0;
    virtual void cancel() = 0;
};

struct TableActionResult {
    enum class Kind { none, success, info, warning, error };
    Kind kind = Kind::none;
    QString message;
    bool done = false;  // the write happened (the sheet may close)
};

// What the detail panel shows, copied when it opens.
struct TablePanelData {
    db::RestaurantTable table;
    std::optional<db::TableOrder> order;
    QString status;
    QString displayName;
    bool showTimeElapsed = true;
    bool enableReservations = false;
    std::optional<double> total;
    qint64 itemCount = 0;
    std::optional<QString> replacedLines;  // TableOrderSummary::replacedLines
};

class TablesManagementController : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshDebounceMs = 300;
    // A load still running after this long shows the progress indicator;
    // a faster one swaps the data in place.
    static constexpr int kSlowLoadMs = 150;

    // `settings` (the installation's table options, read at every load) outlives the controller.
    TablesManagementController(AppDatabase& db, TablesSelection& selection, const RestaurantTableSettingsService& settings,
                               std::unique_ptr<RefreshScheduler> scheduler = {}, QObject* parent = nullptr);
    ~TablesManagementController() override;

    // Loads once the event loop runs, and follows later writes.
    void start();
    // Reads everything in one transaction and swaps it in; a failure keeps the
    // previous data.
    void load();
    // A load after the debounce, for a write to the tables or their orders.
    void requestRefresh();
    // For a write to documents alone (a bill paid or voided elsewhere, a pull):
    // a load after the debounce only when the open orders it leaves differ
    // from those shown, so the plan being edited is not made anew for nothing.
    void requestOrdersCheck();

    [[nodiscard]] const RestaurantFloorPlan& plan() const { return plan_; }
    [[nodiscard]] bool hasLoaded() const { return loads_ > 0; }
    [[nodiscard]] int loadCount() const { return loads_; }
    [[nodiscard]] bool showTimeElapsed() const { return showTimeElapsed_; }
    [[nodiscard]] bool enableReservations() const { return enableReservations_; }
    [[nodiscard]] TablesSelection* selection() const { return selection_; }

    [[nodiscard]] QString effectiveStatus(const db::RestaurantTable& table) const;
    [[nodiscard]] QString displayName(const db::RestaurantTable& table) const;
    [[nodiscard]] std::optional<db::TableOrder> openOrder(const QString& tableId) const;
    [[nodiscard]] TablePanelData panelData(const db::RestaurantTable& table) const;
    // Every other table, section by section, by name.
    [[nodiscard]] std::vector<db::RestaurantTable> transferCandidates(const QString& tableId) const;
    // What the transfer list shows of each candidate: its name, and where a
    // name repeats, the floor and section too, so the order goes to the table meant.
    [[nodiscard]] QStringList transferLabels(const std::vector<db::RestaurantTable>& candidates) const;

    TableActionResult toggleReserved(const TablePanelData& panel);
    TableActionResult clearTable(const TablePanelData& panel);
    // Warns when there is nothing to move to; otherwise says nothing (the dialog follows).
    [[nodiscard]] TableActionResult checkTransfer(const TablePanelData& panel) const;
    TableActionResult transfer(const TablePanelData& panel, const QString& targetTableId);
    [[nodiscard]] TableActionResult merge(const TablePanelData& panel) const;
    TableActionResult updatePosition(const QString& tableId, qint64 x, qint64 y);
    // The document of an open order, or the "Order not found." error.
    [[nodiscard]] std::optional<Invoice> loadInvoice(qint64 invoiceId, TableActionResult& failure) const;
    TableActionResult addPayment(const Invoice& invoice, const QString& method, double amount);

    TableActionResult addFloor(const QString& name);
    TableActionResult addSection(const QString& floorId, const QString& name);
    TableActionResult addTable(const QString& sectionId, const QString& name, qint64 capacity);
    // X and Y as typed: a text that is not an integer keeps the stored value;
    // an integer off the plan (below 0, beyond FloorPlanGeometry::kMaxPosition)
    // is refused with a message and nothing is written.
    TableActionResult editTable(const db::RestaurantTable& table, const QString& name, qint64 capacity,
                                const QString& shape, const QString& xText, const QString& yText,
                                const QString& status);

    // "45 min", "1h 0 min", "2h 5 min"; minutes and hours towards zero.
    [[nodiscard]] static QString formatDuration(qint64 msecs);
    [[nodiscard]] static qint64 coordinate(const QString& text, qint64 fallback);
    // Whether a typed X or Y is an integer off the plan.
    [[nodiscard]] static bool offThePlan(const QString& text);

signals:
    void loaded();
    void loadingChanged(bool slow);

private:
    TableActionResult write(const std::function<void()>& change, TableActionResult success);
    void scheduleRefresh();
    void loadIfOpenOrdersMoved();

    AppDatabase& db_;
    QPointer<TablesSelection> selection_;
    const RestaurantTableSettingsService& settings_;
    std::unique_ptr<RefreshScheduler> scheduler_;
    sql::ChangeSubscription subscription_;
    QTimer* slowTimer_ = nullptr;
    RestaurantFloorPlan plan_;
    bool showTimeElapsed_ = true;
    bool enableReservations_ = false;
    int loads_ = 0;
    bool fullRefreshPending_ = false;
};

}  // namespace orvo
