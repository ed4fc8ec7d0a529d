// The dialog in which the user ticks the contacts to put into a group
// (500 by 600). It writes nothing: it closes with the chosen contacts, which
// stay chosen while the search hides them. UI thread; owned by its opener.
#pragma once

#include "app/models/contact.h"

#include <QDialog>
#include <QSet>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvo {

// The offered contacts whose name, or stored phone number, holds the text
// (letter case ignored, the text not trimmed), in the order given.
[[nodiscard]] std::vector<Contact> filterGroupCandidates(const std::vector<Contact>& contacts, const QString& text);

class GroupMemberPicker : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 600;

    GroupMemberPicker(std::vector<Contact> available, const QString& groupName, QWidget* parent = nullptr);

    void setSearchText(const QString& text);
    void setChosen(const QString& contactId, bool chosen);
    // The chosen contacts in the offered order, hidden ones included.
    [[nodiscard]] std::vector<Contact> chosenContacts() const;

    [[nodiscard]] QListWidget* list() const { return list_; }
    [[nodiscard]] QPushButton* addButton() const { return add_; }
    [[nodiscard]] QLabel* selectionBar() const { return bar_; }
    [[nodiscard]] QLabel* emptyLabel() const { return empty_; }

private:
    void rebuild();
    void refreshSelection();

    std::vector<Contact> available_;
    QSet<QString> chosen_;
    QString search_;
    QLineEdit* searchField_ = nullptr;
    QLabel* bar_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* add_ = nullptr;
};

}  // namespace orvo
