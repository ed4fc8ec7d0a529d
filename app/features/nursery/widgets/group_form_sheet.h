// The form that creates or edits one class: name (required), description,
// teacher, capacity (a whole number, 0 or more), age range, schedule, the
// active switch when editing, and the class picture. It writes nothing: on save it closes with the
// values, the picture already reduced (GroupPicture). A chosen file that
// is no image is refused and the form stays open. UI thread; modal.
#pragma once

#include "app/data/tables/school_tables.h"
#include "app/features/nursery/services/student_group_service.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvo {

struct GroupFormResult {
    GroupValues values;
    bool isActive = true;
};

class GroupFormSheet : public QDialog {
    Q_OBJECT
public:
    explicit GroupFormSheet(std::optional<db::StudentGroup> group, QWidget* parent = nullptr);

    // The picture file to use on save (the picker's answer).
    void choosePicture(const QString& path);
    // Validates and, when the fields hold, closes with the result.
    void save();
    [[nodiscard]] const std::optional<GroupFormResult>& result() const { return result_; }

    [[nodiscard]] QLineEdit* nameField() const { return name_; }
    [[nodiscard]] QLineEdit* capacityField() const { return capacity_; }
    [[nodiscard]] QLineEdit* teacherField() const { return teacher_; }
    // The edit form's Active switch (hidden on a new class).
    [[nodiscard]] QCheckBox* activeSwitch() const { return active_; }
    [[nodiscard]] QLabel* nameError() const { return nameError_; }
    [[nodiscard]] QLabel* capacityError() const { return capacityError_; }
    [[nodiscard]] QLabel* pictureError() const { return pictureError_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The constructor's steps, top to bottom, then the edited class's values.
    void addHead(QVBoxLayout* col);
    void addPicture(QVBoxLayout* col);
    void addFields(QVBoxLayout* col);
    void addButtons(QVBoxLayout* col);
    void fill(const db::StudentGroup& group);
    void pickPicture();
    void showPicture(const QByteArray& bytes);

    std::optional<db::StudentGroup> group_;
    std::optional<QString> chosenFile_;
    std::optional<GroupFormResult> result_;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLineEdit* teacher_ = nullptr;
    QLineEdit* capacity_ = nullptr;
    QLineEdit* ageRange_ = nullptr;
    QLineEdit* schedule_ = nullptr;
    QCheckBox* active_ = nullptr;
    QPushButton* picture_ = nullptr;
    QLabel* editBadge_ = nullptr;
    QLabel* nameError_ = nullptr;
    QLabel* capacityError_ = nullptr;
    QLabel* pictureError_ = nullptr;
};

}  // namespace orvo
