// The small dialogs of the tables screen: a name (add floor, add section),
// a name with a capacity (add table), the edit-table form and the transfer
// target. They hold their values while open and write nothing; the screen
// writes through its controller after a confirmed close. UI thread, modal.
#pragma once

#include "app/data/tables/restaurant_tables.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvo {

class TableNameDialog : public QDialog {
    Q_OBJECT
public:
    // `withCapacity`: the add-table form with its capacity row (starting at 2).
    TableNameDialog(const QString& title, const QString& hint, bool withCapacity, QWidget* parent = nullptr);
    [[nodiscard]] QString name() const;
    [[nodiscard]] qint64 capacity() const { return capacity_; }
    void setCapacity(qint64 capacity);
    QLineEdit* nameField() const { return name_; }

private:
    void confirm();
    QLineEdit* name_ = nullptr;
    QLabel* capacityLabel_ = nullptr;
    QToolButton* minus_ = nullptr;
    qint64 capacity_ = 2;
};

class EditTableDialog : public QDialog {
    Q_OBJECT
public:
    EditTableDialog(const db::RestaurantTable& table, bool enableReservations, QWidget* parent = nullptr);
    [[nodiscard]] QString name() const;
    [[nodiscard]] qint64 capacity() const { return capacity_; }
    [[nodiscard]] QString xText() const;
    [[nodiscard]] QString yText() const;
    [[nodiscard]] QString shape() const { return shape_; }
    // The stored status unless the user picked another.
    [[nodiscard]] QString status() const { return status_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* xField() const { return x_; }
    QLineEdit* yField() const { return y_; }
    QComboBox* statusBox() const { return statusBox_; }

private:
    QLineEdit* name_ = nullptr;
    QLineEdit* x_ = nullptr;
    QLineEdit* y_ = nullptr;
    QComboBox* statusBox_ = nullptr;
    QLabel* positionError_ = nullptr;
    qint64 capacity_ = 2;
    QString shape_;
    QString status_;
};

class TransferTableDialog : public QDialog {
    Q_OBJECT
public:
    // `labels`, one per candidate, replace the names shown (none: the names).
    TransferTableDialog(const std::vector<db::RestaurantTable>& candidates, const QStringList& labels = {},
                        QWidget* parent = nullptr);
    [[nodiscard]] QString chosenTableId() const;
    QComboBox* tableBox() const { return box_; }

private:
    QComboBox* box_ = nullptr;
};

}  // namespace orvo
