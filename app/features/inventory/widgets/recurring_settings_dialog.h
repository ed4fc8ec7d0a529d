// "Recurring Settings" of a service on the product page: the page's recurring
// switch (saved with the product) and, while it is on, the product's price
// plans, or a save-first notice for a product never stored. Reads the page's
// state each time it redraws. UI thread; deleted once closed.
#pragma once

#include "app/features/inventory/widgets/recurring_prices_table.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace orvo {

class ProductDetailsPage;

class RecurringSettingsDialog : public QDialog {
    Q_OBJECT
public:
    RecurringSettingsDialog(ProductDetailsPage& page, bool openAddPriceDialog);

    [[nodiscard]] RecurringPricesTable* pricesTable() const { return table_; }
    [[nodiscard]] QCheckBox* recurringSwitch() const { return switch_; }

private:
    void switchChanged(bool on);
    void redraw();
    QWidget* buildEnableCard();
    QWidget* buildSaveFirstNotice();

    ProductDetailsPage& page_;
    bool openAddPriceDialog_ = false;
    QCheckBox* switch_ = nullptr;
    QLabel* switchHint_ = nullptr;
    QWidget* enableCard_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QPointer<RecurringPricesTable> table_;
    QPointer<QWidget> notice_;
};

}  // namespace orvo
