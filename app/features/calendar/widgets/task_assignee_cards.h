// The creation form's assignee cards: contacts (any number) and, when the
// nursery module is on, one student. Each card opens its picker (which
// returns at once); a chosen value is cleared by the card's remove mark.
// The cards stand side by side from 400 pixels wide, else stacked. Nothing
// is stored here: the form reads the choices when it creates its tasks.
// English or Arabic. UI thread; owned by the creation form.
#pragma once

#include "app/models/contact.h"
#include "app/data/tables/school_tables.h"

#include <QWidget>

#include <optional>
#include <vector>

class QBoxLayout;
class QDialog;
class QToolButton;

namespace orvo {

class TaskAssigneeCards : public QWidget {
    Q_OBJECT
public:
    // `students` are the ones offered (active, not deleted); ignored without the nursery module.
    TaskAssigneeCards(std::vector<Contact> contacts, std::vector<db::Student> students, bool nurseryEnabled,
                      bool arabic, QWidget* parent = nullptr);

    // Adds the contact to the chosen ones, or takes it out when chosen.
    void toggleContact(const QString& contactId);
    void chooseStudent(std::optional<qint64> studentId);
    [[nodiscard]] const std::vector<Contact>& selectedContacts() const { return selected_; }
    [[nodiscard]] std::optional<qint64> selectedStudentId() const { return studentId_; }
    [[nodiscard]] bool offersStudents() const { return nursery_; }
    // The card texts as shown ("Contacts:  2 selected").
    [[nodiscard]] QString contactCardText() const;
    [[nodiscard]] QString studentCardText() const;

    QDialog* showContactSelection();
    QDialog* showStudentSelection();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QString t(const char* en, const char* ar) const;
    QWidget* buildCard(QToolButton*& card, QToolButton*& trailing, const char* name);
    void refresh();
    [[nodiscard]] const db::Student* chosenStudent() const;

    std::vector<Contact> contacts_;
    std::vector<db::Student> students_;
    bool nursery_ = false;
    bool arabic_ = false;
    std::vector<Contact> selected_;
    std::optional<qint64> studentId_;
    QBoxLayout* layout_ = nullptr;
    QToolButton* contactCard_ = nullptr;
    QToolButton* contactEnd_ = nullptr;
    QToolButton* studentCard_ = nullptr;
    QToolButton* studentEnd_ = nullptr;
};

}  // namespace orvo
