// Picks students to put in a class: a search over name and student number,
// ticks that survive the search, and "Add N Student(s)". Answers the ticked
// students in the offered order, hidden ones included. UI thread; modal.
#pragma once

#include "app/data/tables/school_tables.h"

#include <QDialog>
#include <QSet>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvo {

class AddStudentsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAvatarSize = 32;

    AddStudentsDialog(std::vector<db::Student> available, const QString& groupName, QWidget* parent = nullptr);

    [[nodiscard]] static bool matches(const db::Student& student, const QString& query);
    void setSearchText(const QString& text);
    void setTicked(qint64 studentId, bool ticked);
    // The ticked students, in the offered order.
    [[nodiscard]] std::vector<qint64> chosen() const;
    [[nodiscard]] QPushButton* confirmButton() const { return confirm_; }
    [[nodiscard]] QListWidget* list() const { return list_; }

private:
    void refill();
    void refreshCount();

    std::vector<db::Student> available_;
    QSet<qint64> ticked_;
    QString query_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* confirm_ = nullptr;
    bool filling_ = false;
};

}  // namespace orvo
