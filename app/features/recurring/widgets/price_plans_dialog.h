// "Pricing Options" of one recurring product: its live plans and "Add Price",
// which opens the add-price sheet and lists the plans again after a save.
// Ends with kChanged or kUnchanged from "Close"; any other dismissal (Escape,
// a tap outside) ends with kDismissed, which the page treats as no answer.
// UI thread; modal over the page.
#pragma once

#include "app/features/recurring/services/recurring_price.h"
#include "app/models/product.h"

#include <QDialog>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace orvo {

class AppDatabase;

class PricePlansDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { kDismissed = 0, kUnchanged = 1, kChanged = 2 };

    PricePlansDialog(AppDatabase& db, Product product, std::vector<RecurringPrice> prices, bool english,
                     QWidget* parent = nullptr);

    [[nodiscard]] bool hasChanges() const { return hasChanges_; }
    [[nodiscard]] const std::vector<RecurringPrice>& prices() const { return prices_; }
    // Opens the sheet; tests replace it to answer the sheet themselves.
    void setSheetRunner(std::function<bool(const QString& productId)> runner) { runSheet_ = std::move(runner); }
    void showAddPriceDialog();
    void closeDialog() { done(hasChanges_ ? kChanged : kUnchanged); }

private:
    // The alignment that puts a line on the page's reading side, whatever its script.
    [[nodiscard]] Qt::Alignment readingSide() const;
    void loadPrices();
    void rebuildRows();

    AppDatabase& db_;
    Product product_;
    std::vector<RecurringPrice> prices_;
    bool english_;
    bool hasChanges_ = false;
    QVBoxLayout* rows_ = nullptr;
    std::function<bool(const QString&)> runSheet_;
};

}  // namespace orvo
