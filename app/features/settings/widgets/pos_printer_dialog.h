// The dialog that picks the default receipt printer from the printers the
// system offers: each shows whether the system takes it as its default and
// whether it is the current receipt printer. It only reports the choice. UI
// thread; owned by the page that opened it.
#pragma once

#include "app/services/printing/printing_bridge.h"

#include <QDialog>

#include <optional>
#include <vector>

class QPushButton;

namespace orvo {

class PosPrinterDialog : public QDialog {
    Q_OBJECT
public:
    PosPrinterDialog(const std::vector<SystemPrinter>& printers, const std::optional<QString>& currentName,
                     QWidget* parent = nullptr);

    // One button per printer, in list order.
    [[nodiscard]] const QList<QPushButton*>& entries() const { return entries_; }
    [[nodiscard]] QPushButton* refreshButton() const { return refresh_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }

signals:
    void printerChosen(const orvo::SystemPrinter& printer);
    void refreshRequested();

private:
    QWidget* entry(const SystemPrinter& printer, bool current);

    QList<QPushButton*> entries_;
    QPushButton* refresh_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace orvo
