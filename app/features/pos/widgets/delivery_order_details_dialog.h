// "Delivery Order Details": the form the till opens when a delivery order is
// completed for a customer with an address. It shows the customer, collects
// the delivery details in a scrolling form with fading arrows at the edges
// that hide content, and answers the details with the payment method, or
// nothing when the cashier backs out. English only; stores nothing. UI thread;
// opened window-modal by showDeliveryOrderDetailsDialog, deletes itself then.
#pragma once

#include "app/features/pos/widgets/delivery_order_details_form.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class ScrollEdgeHints;

class DeliveryOrderDetailsDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeliveryOrderDetailsDialog(Contact customer, QWidget* parent = nullptr);

    // Set once "Create Order" passed; none after a close, "Cancel" or Escape.
    [[nodiscard]] const std::optional<DeliveryOrderDetailsResult>& outcome() const { return outcome_; }
    [[nodiscard]] const DeliveryOrderDetailsForm& form() const { return form_; }
    [[nodiscard]] ScrollEdgeHints* scrollHints() const { return hints_; }
    [[nodiscard]] QScrollArea* scrollArea() const { return scroll_; }
    // The "Create Order" step: closes with the details, or shows what to fix.
    void createOrder();

private:
    void buildHeader(QVBoxLayout* column);
    void buildCustomerCard(QVBoxLayout* column);
    void buildScrollArea(QVBoxLayout* column);
    void buildErrorBox(QVBoxLayout* body);
    void buildContactFields(QVBoxLayout* body);
    void buildTypeChoices(QVBoxLayout* body);
    void buildAttentionChoices(QVBoxLayout* body);
    void buildTimeChoices(QVBoxLayout* body);
    void buildTimeBoxes(QVBoxLayout* body);
    void buildNotes(QVBoxLayout* body);
    void buildButtons(QVBoxLayout* column);
    QPlainTextEdit* multiLineInput(const char* name, int lines, QString* target, const QString& hint);
    void pickSpecific();
    void pickWindowStart();
    void pickWindowEnd();
    // Shows the form's state: chips, reason, time boxes, error box.
    void render();
    void renderErrors();

    DeliveryOrderDetailsForm form_;
    std::optional<DeliveryOrderDetailsResult> outcome_;
    QScrollArea* scroll_ = nullptr;
    ScrollEdgeHints* hints_ = nullptr;
    QPlainTextEdit* address2_ = nullptr;
    QFrame* errorBox_ = nullptr;
    QLabel* errorLines_ = nullptr;
    QComboBox* payment_ = nullptr;
    QLineEdit* bags_ = nullptr;
    std::vector<std::pair<DeliveryType, QPushButton*>> typeChips_;
    QWidget* reasonSection_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    std::vector<std::pair<DeliveryAttention, QPushButton*>> attentionChips_;
    std::vector<std::pair<TimeToReceiveChoice, QPushButton*>> timeChips_;
    QWidget* specificRow_ = nullptr;
    QPushButton* specificBox_ = nullptr;
    QToolButton* specificClear_ = nullptr;
    QWidget* windowRow_ = nullptr;
    QPushButton* fromBox_ = nullptr;
    QPushButton* toBox_ = nullptr;
};

// Opens the form over `parent`; `onResult` gets the details or nothing,
// once, unless `parent` is gone by then.
DeliveryOrderDetailsDialog* showDeliveryOrderDetailsDialog(
    QWidget* parent, const Contact& customer, std::function<void(std::optional<DeliveryOrderDetailsResult>)> onResult);

}  // namespace orvo
