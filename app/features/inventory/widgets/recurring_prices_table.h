// The price plans of one stored service: a table of period, price list,
// price (a main-currency amount, shown as stored), sessions and notes, with
// add, edit and delete. Plans are written at once through the plan service,
// apart from the page's save. Loads once when made, then after its own
// changes. Outside editing mode an action first asks the host to edit.
// UI thread; owned by the recurring settings dialog.
#pragma once

#include "app/features/recurring/services/recurring_price.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QStackedWidget;
class QTableWidget;

namespace orvo {

class AppDatabase;

struct RecurringPricesTableInputs {
    QString productId;
    bool isEditing = false;
    std::function<void()> onEnableEditing;
    bool openAddPriceDialog = false;
};

class RecurringPricesTable : public QWidget {
    Q_OBJECT
public:
    RecurringPricesTable(AppDatabase& db, RecurringPricesTableInputs inputs, QWidget* parent = nullptr);

    // The host's editing mode changed.
    void setEditing(bool editing) { inputs_.isEditing = editing; }

    [[nodiscard]] const std::vector<RecurringPrice>& prices() const { return prices_; }
    [[nodiscard]] const QStringList& priceLists() const { return priceLists_; }
    [[nodiscard]] bool isLoading() const { return isLoading_; }
    [[nodiscard]] QTableWidget* table() const { return table_; }

    void addPrice();
    void editPrice(const RecurringPrice& plan);
    void deletePrice(const RecurringPrice& plan);

    // "(incl. 11% tax)" or "($111.00 w/tax)" under a price; empty without tax.
    [[nodiscard]] static QString taxLine(double price);

signals:
    void loaded();

private:
    void loadPrices();
    void showPlans();
    void fillRow(int row, const RecurringPrice& plan);
    void showPriceDialog(const std::optional<RecurringPrice>& plan);

    AppDatabase& db_;
    RecurringPricesTableInputs inputs_;
    std::vector<RecurringPrice> prices_;
    QStringList priceLists_;
    bool isLoading_ = true;
    bool autoOpenDone_ = false;

    QStackedWidget* stack_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace orvo
