// The "Create Warehouse" form: name and code required (trimmed), address and
// manager optional. "Create" with a blank name or code shows "Name and code
// are required" and keeps what was typed. English only. UI thread; modal.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orvo {

class CreateWarehouseDialog : public QDialog {
    Q_OBJECT
public:
    struct Values {
        QString name;
        QString code;
        QString address;  // trimmed; empty when blank
        QString managerName;
    };

    explicit CreateWarehouseDialog(QWidget* parent = nullptr);

    [[nodiscard]] Values values() const;
    void setValues(const Values& values);
    // The "Create" button.
    void tryAccept();
    [[nodiscard]] const QString& lastError() const { return lastError_; }

private:
    QLineEdit* name_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPlainTextEdit* address_ = nullptr;
    QLineEdit* manager_ = nullptr;
    QString lastError_;
};

}  // namespace orvo
