// The vendor of a new purchase order: the business's live contacts with its
// vendors first, narrowed by a name or phone search; the walk-in customer is
// never offered. UI thread; the contacts are handed in by its owner.
#pragma once

#include "app/models/contact.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvo {

class VendorPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit VendorPickerDialog(std::vector<Contact> contacts, QWidget* parent = nullptr);

    // What the list offers for `query`: vendors, then the other contacts,
    // each by name; matched on the name or phone number, ignoring case.
    [[nodiscard]] static std::vector<Contact> candidates(const std::vector<Contact>& contacts, const QString& query);

    // The contact chosen with Select or a double click; none before.
    [[nodiscard]] const std::optional<Contact>& chosen() const { return chosen_; }
    [[nodiscard]] QLineEdit* searchField() const { return search_; }
    [[nodiscard]] QListWidget* list() const { return list_; }
    // Chooses the listed contact at `row` and accepts.
    void choose(int row);

private:
    void refill();
    [[nodiscard]] QString t(const char* english, const char* arabic) const;

    std::vector<Contact> contacts_;
    std::vector<Contact> shown_;
    std::optional<Contact> chosen_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* select_ = nullptr;
};

}  // namespace orvo
