// The sheet that creates or edits a contact group: name, description, type,
// capacity and a picture. It stores the group itself and closes with the
// saved values. A picked picture is outside input: it goes through
// ContactPhoto (allocation limit, EXIF turn, 300 wide JPEG) and a file that
// is no image is refused. UI thread; owned by whoever opens it.
#pragma once

#include "app/models/group.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvo {

class GroupService;

// The capacity a typed text stands for: blanks around it, a sign and the
// Arabic keyboard's digits are allowed, anything but a whole number is none
// (the editor refuses such a text rather than store no capacity).
[[nodiscard]] std::optional<qint64> groupCapacityFromText(const QString& text);
// The type's fixed English label, the same in every language.
[[nodiscard]] QString groupTypeLabel(GroupType type);

class GroupEditor : public QDialog {
    Q_OBJECT
public:
    // The path of the chosen picture, or empty when the user cancels.
    using ImagePicker = std::function<QString(QWidget* parent)>;

    GroupEditor(GroupService& service, std::optional<Group> group, QWidget* parent = nullptr,
                ImagePicker picker = {});

    // The saved values (no id) after a successful save.
    [[nodiscard]] const std::optional<Group>& saved() const { return saved_; }

    void pickImage();
    // Validates and stores; false (with the message shown) when nothing was stored.
    bool save();

    [[nodiscard]] QLineEdit* nameField() const { return name_; }
    [[nodiscard]] QPlainTextEdit* descriptionField() const { return description_; }
    [[nodiscard]] QLineEdit* capacityField() const { return capacity_; }
    [[nodiscard]] QComboBox* typeBox() const { return type_; }
    [[nodiscard]] QLabel* nameError() const { return nameError_; }
    [[nodiscard]] QPushButton* saveButton() const { return save_; }
    [[nodiscard]] const QString& pickedFile() const { return pickedFile_; }

private:
    void showPicture();
    void setSaving(bool saving);
    void storeGroup(const Group& values);

    GroupService& service_;
    std::optional<Group> group_;
    ImagePicker picker_;
    QString pickedFile_;
    std::optional<QByteArray> existingImage_;
    std::optional<Group> saved_;
    QToolButton* picture_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* nameError_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QComboBox* type_ = nullptr;
    QLineEdit* capacity_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace orvo
