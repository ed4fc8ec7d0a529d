// The enrolment form's choice of a parent or guardian contact: the contacts
// the form loaded, searched in memory by name, phone or e-mail as the user
// types, the current one marked. It answers a contact, a request to clear the
// link ("Clear Selection"), or nothing; it reads and writes nothing. UI thread.
#pragma once

#include "app/models/contact.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace orvo {

class ContactSearchDialog : public QDialog {
public:
    enum class Outcome { dismissed, cleared, chosen };

    ContactSearchDialog(std::vector<Contact> contacts, std::optional<QString> selectedContactId, QWidget* parent = nullptr);

    // The rows for `query` (lower-cased, not trimmed), in the given order.
    [[nodiscard]] static std::vector<Contact> matching(const std::vector<Contact>& contacts, const QString& query);

    void setSearchText(const QString& text);
    void chooseRow(int row);
    [[nodiscard]] Outcome outcome() const { return outcome_; }
    [[nodiscard]] const std::optional<Contact>& contact() const { return chosen_; }
    [[nodiscard]] const std::vector<Contact>& shown() const { return shown_; }
    [[nodiscard]] QLabel* countLabel() const { return count_; }
    [[nodiscard]] QPushButton* clearSelectionButton() const { return clear_; }

private:
    void refresh();
    void finish(Outcome outcome, std::optional<Contact> chosen = std::nullopt);

    std::vector<Contact> contacts_;
    std::optional<QString> selectedId_;
    std::vector<Contact> shown_;
    Outcome outcome_ = Outcome::dismissed;
    std::optional<Contact> chosen_;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    QListWidget* list_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QPushButton* clear_ = nullptr;
};

}  // namespace orvo
