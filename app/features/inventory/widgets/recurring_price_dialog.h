// "Add Price Entry" / "Edit Price Entry": one price plan of a service. Checks
// what is typed, stores it through the plan service and closes only once it
// is stored; a refused or failed write keeps the dialog open with its message.
// The price is a main-currency amount, stored as typed. Closes with
// `saved` after a store, `cancelled` after "Cancel", Rejected when dismissed.
// UI thread; deleted once closed.
#pragma once

#include "app/features/recurring/services/recurring_price.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace orvo {

class AppDatabase;

class RecurringPriceDialog : public QDialog {
    Q_OBJECT
public:
    enum Outcome { saved = QDialog::Accepted, cancelled = 2 };

    RecurringPriceDialog(AppDatabase& db, QString productId, QStringList priceLists,
                         std::optional<RecurringPrice> plan, QWidget* parent);

    // The typed period value, sessions and price as the dialog reads them.
    [[nodiscard]] static std::optional<qint64> readWholeNumber(const QString& text);
    [[nodiscard]] static double readPrice(const QString& text);

    // "Add" / "Update": checks, stores, closes with `saved`; else stays open.
    void save();

private:
    void buildFields();
    void priceListChosen(int index);
    void refreshTaxNote();
    // The first failed check's message, or empty.
    [[nodiscard]] QString check() const;

    AppDatabase& db_;
    QString productId_;
    QStringList priceLists_;
    std::optional<RecurringPrice> plan_;
    bool addingList_ = false;

    QLineEdit* periodValue_ = nullptr;
    QComboBox* periodUnit_ = nullptr;
    QLineEdit* sessions_ = nullptr;
    QComboBox* priceList_ = nullptr;
    QToolButton* cancelNewList_ = nullptr;
    QLineEdit* newListName_ = nullptr;
    QLineEdit* price_ = nullptr;
    QWidget* taxNoteRow_ = nullptr;
    QLabel* taxIcon_ = nullptr;
    QLabel* taxNote_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

}  // namespace orvo
