// "Subscribe Customer": customer (searched by name, phone or user name),
// the customer's child when the nursery module is on, recurring product,
// price plan, quantity, start and end dates and notes. A subscribe button
// validates and accepts; the page then creates the subscription from
// `request()`. Students are read when the customer changes and plans when
// the product changes, each kept per choice. UI thread; modal over the page.
#pragma once

#include "app/features/recurring/services/subscription_service.h"

#include <QDialog>
#include <QHash>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

// What a confirmed form hands the page: the request and the message's parts.
struct SubscribeChoice {
    NewSubscription request;
    QString customerName;
    QString productName;
    QString studentPart;  // "\nStudent: Sam Lee", or empty
    QString planText;     // "1 month - $25.00"
};

class SubscribeDialog : public QDialog {
    Q_OBJECT
public:
    SubscribeDialog(AppDatabase& db, std::vector<Contact> customers, std::vector<Product> products,
                    QHash<QString, std::vector<RecurringPrice>> plans, bool nurseryOn, bool english,
                    QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<SubscribeChoice>& choice() const { return choice_; }
    [[nodiscard]] QStringList suggestions() const;
    [[nodiscard]] QLineEdit* customerField() const { return customerField_; }
    [[nodiscard]] QComboBox* studentBox() const { return studentBox_; }
    [[nodiscard]] QComboBox* productBox() const { return productBox_; }
    [[nodiscard]] QComboBox* planBox() const { return planBox_; }
    [[nodiscard]] QLineEdit* quantityField() const { return quantity_; }
    [[nodiscard]] QPlainTextEdit* notesField() const { return notes_; }
    [[nodiscard]] QString studentNote() const;
    [[nodiscard]] const std::optional<Contact>& customer() const { return customer_; }
    [[nodiscard]] const QDateTime& startDate() const { return start_; }
    [[nodiscard]] const std::optional<QDateTime>& endDate() const { return end_; }

    void pickCustomer(int suggestionRow);
    // What a picked day in the date pickers does.
    void pickStartDay(const QDate& day);
    void pickEndDay(const std::optional<QDate>& day);
    // The two subscribe buttons.
    void confirm(bool paid);

protected:
    // Down in the customer field moves into its suggestions.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCustomer(QVBoxLayout* form);
    void buildStudent(QVBoxLayout* form);
    void buildProduct(QVBoxLayout* form);
    void buildDates(QVBoxLayout* form);
    void buildButtons(QVBoxLayout* column);
    void customerEdited(const QString& text);
    void refreshSuggestions();
    void refreshStudents();
    void productPicked(int index);
    void refreshDates();
    void openPicker(bool end);
    [[nodiscard]] const std::vector<RecurringPrice>& plansOf(const QString& productId);
    [[nodiscard]] QLabel* label(const QString& text);
    // What the form holds: Escape asks first once it differs from the opening's.
    [[nodiscard]] QStringList entered() const;
    [[nodiscard]] QString words(const char* inEnglish, const char* inArabic) const;
    [[nodiscard]] QString formDate(const QDateTime& d) const;

    AppDatabase& db_;
    std::vector<Contact> customers_;
    std::vector<Product> products_;
    QHash<QString, std::vector<RecurringPrice>> plans_;
    QHash<QString, std::vector<Student>> students_;
    std::vector<int> shownCustomers_;
    bool nurseryOn_;
    bool english_;
    std::optional<Contact> customer_;
    std::optional<Student> student_;
    QDateTime start_;
    std::optional<QDateTime> end_;
    std::optional<SubscribeChoice> choice_;

    QLineEdit* customerField_ = nullptr;
    QListWidget* suggestionList_ = nullptr;
    QStackedWidget* studentStack_ = nullptr;
    QComboBox* studentBox_ = nullptr;
    QLabel* noStudents_ = nullptr;
    QComboBox* productBox_ = nullptr;
    QWidget* planSection_ = nullptr;
    QComboBox* planBox_ = nullptr;
    QLabel* noPlans_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* endButton_ = nullptr;
    QToolButton* clearEnd_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    bool settingCustomerText_ = false;
};

}  // namespace orvo
