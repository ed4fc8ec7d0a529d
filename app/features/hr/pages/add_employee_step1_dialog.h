// The first step of hiring: pick a person of the contacts who is not yet an
// employee, searched by name, phone or e-mail at each keystroke, or make a
// new person with the contact form, which goes straight on with that person.
// UI thread; opened modally by the shell.
#pragma once

#include "app/data/tables/contacts_tables.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace orvo {

class AddEmployeeStep1Dialog : public QDialog {
    Q_OBJECT
public:
    // Opens the contact form over `parent`; the saved contact's id, or none.
    using CreatePerson = std::function<std::optional<QString>(QWidget* parent)>;

    AddEmployeeStep1Dialog(HrServiceContext context, CreatePerson createPerson, QWidget* parent = nullptr);

    void loadContacts();
    void setSearchText(const QString& text);
    void selectRow(int shownRow);
    void createNewPerson();

    [[nodiscard]] const std::vector<db::Contact>& offeredContacts() const { return offered_; }
    [[nodiscard]] QStringList shownNames() const;
    [[nodiscard]] const std::optional<db::Contact>& selectedContact() const { return selected_; }
    [[nodiscard]] QPushButton* nextButton() const { return next_; }

private:
    void buildHeader();
    void refreshList();

    HrServiceContext context_;
    CreatePerson createPerson_;
    std::vector<db::Contact> offered_;
    std::vector<QString> offeredTexts_;  // searched, one per offered contact
    std::vector<int> shown_;
    QString shownQuery_;  // in small letters
    std::optional<db::Contact> selected_;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    class ContactRows* rows_ = nullptr;
    QWidget* empty_ = nullptr;
    QPushButton* next_ = nullptr;
};

}  // namespace orvo
