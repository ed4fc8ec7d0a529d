// The "Print Options" dialog shown before every A4 print or save: page
// orientation, the document's blocks and columns, the delivery details (for
// delivery orders only), image size and footer text. It works on a copy of
// the stored options; only "Print" stores them. UI thread; owned by its parent.
#pragma once

#include "app/models/order_type.h"
#include "app/services/printing/sales_order_print_options.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QVBoxLayout;

namespace orvo {

class PrintOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Starts from the stored options (or the defaults).
    PrintOptionsDialog(OrderType type, QWidget* parent = nullptr);

    [[nodiscard]] const SalesOrderPrintOptions& workingCopy() const { return working_; }

    // Opens the dialog for `page`; `done` gets the confirmed options, already
    // stored, or nullopt when the user cancelled or closed it.
    static void ask(QWidget* page, OrderType type, std::function<void(std::optional<SalesOrderPrintOptions>)> done);

private:
    struct BoolControl {
        QCheckBox* box;
        bool SalesOrderPrintOptions::*field;
    };
    void buildContent(QVBoxLayout* column, bool delivery);
    QCheckBox* addCheck(QVBoxLayout* column, const QString& label, bool SalesOrderPrintOptions::*field);
    void confirm();
    void reset();
    // Shows the working copy in every control.
    void refresh();

    SalesOrderPrintOptions working_;
    std::vector<BoolControl> checks_;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QLabel* imageHeading_ = nullptr;
    QSlider* imageSlider_ = nullptr;
    QLabel* footerHeading_ = nullptr;
    QLineEdit* footerText_ = nullptr;
    bool refreshing_ = false;
};

}  // namespace orvo
