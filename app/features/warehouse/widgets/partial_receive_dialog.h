// Records how much of each line of an order in transit has arrived, then
// sets "partial_received", or "received" when every line arrived in full and
// the user agrees. The received totals and the status are written in one
// transaction. Accepted after a successful save. UI thread; owned by the
// transfers page.
#pragma once

#include "app/data/tables/stock_tables.h"

#include <QDialog>
#include <QHash>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

class AppDatabase;

class PartialReceiveDialog : public QDialog {
    Q_OBJECT
public:
    PartialReceiveDialog(AppDatabase& db, QString transferOrderId, QWidget* parent = nullptr);

    [[nodiscard]] int lineCount() const { return int(lines_.size()); }
    [[nodiscard]] QLineEdit* receivedField(int line) const { return fields_.at(std::size_t(line)); }
    [[nodiscard]] QString chipText(int line) const;
    // The shipped figure a line is received against: shipped, else the ordered quantity.
    [[nodiscard]] qint64 shippedOf(int line) const;
    void stepLine(int line, int delta);
    void receiveAllOf(int line);
    // The confirm button's action.
    void saveAndMarkPartialReceived();

private:
    void loadTransferData();
    QWidget* buildLineItem(int line);
    void refreshLine(int line);
    [[nodiscard]] qint64 receivedOf(int line) const;
    void updateLineQuantitiesAndStatus(const QString& status);
    void askFullyReceived();

    AppDatabase& db_;
    QString orderId_;
    std::vector<db::TransferOrderLine> lines_;
    QHash<QString, QString> productNames_;
    std::vector<QLineEdit*> fields_;
    std::vector<QLabel*> chips_;
    bool saving_ = false;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace orvo
