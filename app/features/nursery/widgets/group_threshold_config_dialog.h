// "Group Attendance Threshold": how a group's attendance is judged at an
// event (none, a percentage, a minimum count, or both). Stores nothing: on
// save, choice() holds only the values that belong to the chosen type.
// Texts follow the program's language. UI thread; modal, opened by the add-subject dialog.
#pragma once

#include "app/features/nursery/services/add_subject_controller.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

namespace orvo {

class GroupThresholdConfigDialog : public QDialog {
public:
    explicit GroupThresholdConfigDialog(const QString& groupName, QWidget* parent = nullptr);

    [[nodiscard]] ThresholdChoice choice() const;
    [[nodiscard]] QString thresholdType() const { return type_; }
    void setThresholdType(const QString& type);
    [[nodiscard]] QString previewText() const;

    [[nodiscard]] QSlider* slider() const { return slider_; }
    [[nodiscard]] QLineEdit* countField() const { return count_; }
    [[nodiscard]] QCheckBox* recurringBox() const { return recurring_; }

    // Asks with a dialog over the parent; none when cancelled.
    [[nodiscard]] static std::optional<ThresholdChoice> ask(const QString& groupName, QWidget* parent);

private:
    void buildTypes(QWidget* body);
    void refresh();
    void save();

    QString type_ = QStringLiteral("none");
    double percentage_ = 75;
    qint64 minimumCount_ = 5;
    QButtonGroup* types_ = nullptr;
    QWidget* percentageBox_ = nullptr;
    QWidget* countBox_ = nullptr;
    QWidget* previewBox_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* percentLabel_ = nullptr;
    QLineEdit* count_ = nullptr;
    QLabel* preview_ = nullptr;
    QCheckBox* recurring_ = nullptr;
};

}  // namespace orvo
