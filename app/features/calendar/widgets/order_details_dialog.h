// One scheduled order as a read-only card (customer, items, note, money
// summary with the same totals as the scheduled orders page) and, while the
// order is open, its move to another date and time. English in both
// languages. UI thread; opened by the calendar views with a callback that
// reloads their items after a reschedule.
#pragma once

#include "app/features/pos/services/order_event.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

// "Reschedule Order": a day and a time button; each choice is handed to
// `onChoice` at once and shown on both buttons.
class RescheduleOrderDialog : public QDialog {
    Q_OBJECT
public:
    // The pickers; tests answer them directly. None when dismissed.
    struct Pickers {
        std::function<std::optional<QDate>(const QDate& proposed, const QDate& first, const QDate& last)> date;
        std::function<std::optional<QTime>(const QTime& proposed)> time;
    };

    RescheduleOrderDialog(const QDateTime& orderTime, std::optional<QDateTime> chosen,
                          std::function<void(const QDateTime&)> onChoice, QWidget* parent = nullptr);
    void setPickers(Pickers pickers);

    void chooseDate();
    void chooseTime();
    [[nodiscard]] const std::optional<QDateTime>& chosen() const { return chosen_; }
    [[nodiscard]] QPushButton* dateButton() const { return dateButton_; }
    [[nodiscard]] QPushButton* timeButton() const { return timeButton_; }
    [[nodiscard]] QPushButton* rescheduleButton() const { return rescheduleButton_; }

private:
    void choose(const QDateTime& moment);
    void refresh();

    QDateTime orderTime_;
    std::optional<QDateTime> chosen_;
    std::function<void(const QDateTime&)> onChoice_;
    Pickers pickers_;
    QPushButton* dateButton_ = nullptr;
    QPushButton* timeButton_ = nullptr;
    QPushButton* rescheduleButton_ = nullptr;
};

class OrderDetailsDialog : public QDialog {
    Q_OBJECT
public:
    OrderDetailsDialog(AppDatabase& db, OrderEvent order, std::function<void()> onUpdated, QWidget* parent = nullptr);

    // How the reschedule dialog is run; the default shows it modally. Tests
    // drive the dialog and answer whether it was accepted.
    void setRescheduleRunner(std::function<bool(RescheduleOrderDialog&)> runner) { runner_ = std::move(runner); }
    void showRescheduleDialog();
    // Moves the order (step after an accepted reschedule dialog).
    void rescheduleTo(const QDateTime& when);

    [[nodiscard]] const std::optional<QDateTime>& chosenDateTime() const { return chosen_; }
    [[nodiscard]] const QString& lastMessage() const { return lastMessage_; }
    // The summary's rows as shown: label and amount text.
    [[nodiscard]] std::vector<std::pair<QString, QString>> summaryRows() const;

private:
    QWidget* buildHeader();
    QWidget* buildSection(char16_t icon, const QString& title, QWidget* rows);
    QWidget* buildCustomerCard(const Contact& customer);
    QWidget* buildOrderItem(const CartItem& item);
    QWidget* buildOrderSummary();
    QWidget* buildSummaryRow(const QString& label, double amount, bool isDiscount = false, bool isTotal = false);
    QWidget* buildFooter();
    void notify(const QString& text, const QColor& colour);

    AppDatabase& db_;
    OrderEvent order_;
    std::function<void()> onUpdated_;
    std::function<bool(RescheduleOrderDialog&)> runner_;
    std::optional<QDateTime> chosen_;
    QString lastMessage_;
    std::vector<std::pair<QString, QString>> summaryRows_;
};

}  // namespace orvo
