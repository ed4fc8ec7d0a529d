// The modal dialog in which an expense is recorded or edited: title,
// description, amount in the main currency, date and time, category (with
// its searchable list) and notes. Saving validates, takes the category's
// lasting colour, writes through ExpenseService and closes with the saved
// record; the save button stays disabled while a save runs, so a double click
// stores one expense. UI thread; owned by its opener.
#pragma once

#include "app/features/expenses/services/expense.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace orvo {

class AppDatabase;
class ExpenseCategoryField;
class NotificationCard;

class ExpenseCreationDialog : public QDialog {
    Q_OBJECT
public:
    // Asks for a date-time from the given one; none when a picker was cancelled.
    using DateTimeAsker = std::function<std::optional<QDateTime>(QWidget* parent, const QDateTime& from)>;

    ExpenseCreationDialog(AppDatabase& db, QDateTime selectedDate, std::optional<Expense> expense,
                          QWidget* parent = nullptr);

    // The saved record after a successful save; none otherwise.
    [[nodiscard]] const std::optional<Expense>& result() const { return result_; }
    [[nodiscard]] const QDateTime& selectedDateTime() const { return when_; }
    void setDateTimeAsker(DateTimeAsker asker) { askDateTime_ = std::move(asker); }
    // Validates and stores; what the save button does.
    void save();
    // Reads the categories of the stored expenses into the list.
    void loadExpenseCategories();

    [[nodiscard]] QLineEdit* titleField() const { return title_; }
    [[nodiscard]] QPlainTextEdit* descriptionField() const { return description_; }
    [[nodiscard]] QLineEdit* amountField() const { return amount_; }
    [[nodiscard]] QLineEdit* notesField() const { return notes_; }
    [[nodiscard]] ExpenseCategoryField* categoryField() const { return category_; }
    [[nodiscard]] QPushButton* saveButton() const { return save_; }
    [[nodiscard]] QPushButton* dateTimeButton() const { return dateButton_; }
    // The message under a field ("amount", "title"); empty when none shows.
    [[nodiscard]] QString fieldError(const QString& field) const;

    // "250.0" for 250: the shortest text of the number, a whole one with ".0".
    [[nodiscard]] static QString amountText(double amount);
    // The amount typed, when it is a finite number above 0.
    [[nodiscard]] static std::optional<double> parseAmount(const QString& text);

private:
    // What the fields hold: Escape asks first once it differs from the opening's.
    [[nodiscard]] QStringList entered() const;
    QWidget* buildForm();
    QWidget* buildHeader();
    QWidget* buildButtons();
    void fill(const Expense& e);
    void chooseDateTime();
    void refreshDateText();
    [[nodiscard]] bool validate();
    void store();
    [[nodiscard]] QString t(const char* english, const char* arabic) const;
    QLabel* errorLabel(const QString& name);

    AppDatabase& db_;
    bool english_;
    QDateTime when_;
    std::optional<Expense> editing_;
    std::optional<Expense> result_;
    bool saving_ = false;
    DateTimeAsker askDateTime_;
    QScrollArea* scroll_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    ExpenseCategoryField* category_ = nullptr;
    QLineEdit* notes_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QPointer<NotificationCard> validationCard_;
};

}  // namespace orvo
