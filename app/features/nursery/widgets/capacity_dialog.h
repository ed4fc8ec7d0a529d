// "Event Capacity": edits a copy of the editor's capacity text, with quick
// numbers; Apply hands the text back as typed, Cancel and Close change
// nothing. UI thread; a child of the editor, opened with open().
#pragma once

#include <QDialog>

class QLineEdit;

namespace orvo {

class CapacityDialog : public QDialog {
public:
    CapacityDialog(const QString& capacity, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* field() const { return field_; }
    [[nodiscard]] QString text() const;

private:
    QLineEdit* field_ = nullptr;
};

}  // namespace orvo
