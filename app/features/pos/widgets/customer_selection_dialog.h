// The dialog in which the cashier picks the customer of a sale: a "No
// Customer" row (a walk-in sale) above the contacts handed in, narrowed by
// name, position, phone or user name as the cashier types; unlinked school
// students when nothing matches ("Did you mean a student?"), each of which
// can become a customer profile; and a form that stores a new customer with
// the country's dialling code on the phone number. Its outcome tells "No
// Customer" from a dismissal (close button, Escape), so dismissing never
// clears the tab's customer. Contacts it creates are flagged as customers.
// UI thread; it writes through the business file it is given.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/school_tables.h"
#include "app/models/contact.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QWidget;

namespace orvo {

class AppDatabase;

class CustomerSelectionDialog : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { dismissed, noCustomer, chosen };

    CustomerSelectionDialog(std::vector<Contact> contacts, std::optional<Contact> selected, AppDatabase& db,
                            QWidget* parent = nullptr);

    // The contacts matching `query` in their order: every contact for an
    // empty query; otherwise name, position or user name containing it in
    // any letter case, or the phone containing it exactly as typed.
    [[nodiscard]] static std::vector<Contact> filterContacts(const std::vector<Contact>& contacts,
                                                             const QString& query);
    // A search that reads as a phone number: the dialling code it starts
    // with ("" without a "+" or a known code) and the digits after it.
    [[nodiscard]] static std::optional<std::pair<QString, QString>> searchedPhone(const QString& search);

    [[nodiscard]] Outcome outcome() const { return outcome_; }
    // Set for Outcome::chosen.
    [[nodiscard]] const std::optional<Contact>& contact() const { return contact_; }

    void setSearchText(const QString& text);
    // Names on the list rows ("No Customer" first); empty while the student section shows.
    [[nodiscard]] QStringList listedNames() const;
    [[nodiscard]] QStringList suggestedStudents() const;
    void chooseRow(int row);
    void createProfileFor(int suggestion);
    // Opens the new-customer form holding what was searched for: a number
    // in the phone field (its code choosing the country), else the name.
    void openAddForm();
    void saveNewCustomer();
    [[nodiscard]] QString lastError() const { return lastError_; }

protected:
    // Enter in the search takes the first contact it found.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeSearchIntoForm();
    void buildHeader();
    void buildSearch();
    void buildList();
    [[nodiscard]] QWidget* buildForm();
    [[nodiscard]] QLayout* buildFormHead(QWidget* form);
    void buildCountryPicker(QWidget* form);
    [[nodiscard]] QLayout* buildFormFields(QWidget* form);
    void refreshList();
    void refreshStudents();
    void finish(Outcome outcome, std::optional<Contact> contact);
    void showError(const QString& message);

    std::vector<Contact> contacts_;
    std::optional<Contact> selected_;
    AppDatabase& db_;
    Outcome outcome_ = Outcome::dismissed;
    std::optional<Contact> contact_;
    std::vector<Contact> shown_;
    std::vector<db::Student> students_;
    QString lastError_;

    QLineEdit* search_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QListWidget* list_ = nullptr;
    QWidget* studentSection_ = nullptr;
    QLabel* studentHeading_ = nullptr;
    QListWidget* studentList_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* username_ = nullptr;
    QComboBox* country_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* address_ = nullptr;
    QComboBox* type_ = nullptr;
    QLineEdit* businessType_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* company_ = nullptr;
    QLineEdit* position_ = nullptr;
};

// Shows the dialog over `context` without blocking; `onResult` gets the
// outcome and contact once, while `context` still exists.
CustomerSelectionDialog* showCustomerSelectionDialog(
    QWidget* context, std::vector<Contact> contacts, std::optional<Contact> selected, AppDatabase& db,
    std::function<void(CustomerSelectionDialog::Outcome, std::optional<Contact>)> onResult);

}  // namespace orvo
