// The modal dialog in which the user returns items of one stored document:
// the kind of return allowed for it, units per product, the refund that
// results, and the return written through ReturnService. Opened from the
// document details page and from the till's original-document search; it
// accepts when a return was created. Units are chosen line by line, each
// refunded at its own line's price, discount and options.
// UI thread; reads and writes the business file it is given.
#pragma once

#include "app/models/invoice.h"
#include "app/models/invoice_line.h"
#include "app/models/order_type.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class ReturnRefundDialog : public QDialog {
    Q_OBJECT
public:
    ReturnRefundDialog(AppDatabase& db, Invoice invoice, std::optional<QString> posSessionId,
                       QWidget* parent = nullptr);

    // The controls of one line of the original, for the dialog and its tests.
    struct LineCard {
        QString productId;
        int lineIndex = 0;
        qint64 lineQuantity = 0;
        QFrame* frame = nullptr;
        QLabel* name = nullptr;
        QLabel* badge = nullptr;
        QLabel* details = nullptr;
        QToolButton* minus = nullptr;
        QLabel* quantity = nullptr;
        QToolButton* plus = nullptr;
        QPushButton* all = nullptr;
    };

    [[nodiscard]] const std::vector<OrderType>& allowedReturnTypes() const { return allowedTypes_; }
    [[nodiscard]] std::optional<OrderType> selectedReturnType() const { return selectedType_; }
    void selectReturnType(OrderType type);

    [[nodiscard]] const QHash<QString, qint64>& returnableQuantities() const { return returnable_; }
    // A product's units over all its lines.
    [[nodiscard]] qint64 returnQuantity(const QString& productId) const;
    // Kept within 0 and what is returnable of the product, spread over its
    // lines in order.
    void setReturnQuantity(const QString& productId, qint64 quantity);
    [[nodiscard]] qint64 lineReturnQuantity(int lineIndex) const;
    // Kept within 0 and what is returnable of that line of the original.
    void setLineReturnQuantity(int lineIndex, qint64 quantity);

    [[nodiscard]] bool hasSelection() const;
    [[nodiscard]] double subtotalAfterItemDiscounts() const;
    [[nodiscard]] double orderDiscountAmount() const;
    [[nodiscard]] double taxAmount() const;
    [[nodiscard]] double returnTotal() const;
    [[nodiscard]] std::vector<InvoiceLine> buildReturnLines() const;

    // Creates the return; on a refusal the message shows and the choices stay.
    bool submit();
    [[nodiscard]] const std::optional<QString>& error() const { return error_; }
    [[nodiscard]] std::optional<qint64> createdReturnId() const { return createdId_; }

    [[nodiscard]] const std::vector<LineCard>& lineCards() const { return cards_; }
    [[nodiscard]] QPushButton* createButton() const { return createButton_; }
    [[nodiscard]] QLabel* totalsLabel(const QString& key) const;
    [[nodiscard]] QComboBox* refundMethodBox() const { return refundMethod_; }
    [[nodiscard]] QScrollArea* scrollArea() const { return scroll_; }

private:
    void load();
    void buildContent();
    QWidget* buildTypeSelector();
    QWidget* buildLineCard(const InvoiceLine& line);
    QWidget* buildTotals();
    void refresh();
    void refreshCard(LineCard& card);
    // What line i may still take for the chosen kind of return: a purchase
    // return sends back only what arrived, less what the product's other
    // lines already take of it.
    [[nodiscard]] qint64 roomOf(std::size_t i) const;
    void keepChoicesWithinRoom();
    void fitLinesOnScreen();

    AppDatabase& db_;
    Invoice invoice_;
    std::optional<QString> posSessionId_;
    std::vector<OrderType> allowedTypes_;
    std::optional<OrderType> selectedType_;
    QHash<QString, qint64> returnable_;
    // Per line of the original, in its order.
    std::vector<qint64> lineRoom_;
    std::vector<qint64> chosen_;
    std::vector<qint64> returnedByLine_;
    // Product id -> units received and not yet sent back (purchase orders).
    QHash<QString, qint64> arrivedLeft_;
    // Paid on the original and not yet given back: the most a return refunds.
    std::optional<double> refundableMoney_;
    bool submitting_ = false;
    std::optional<QString> error_;
    std::optional<qint64> createdId_;

    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* footer_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QFrame* errorBox_ = nullptr;
    QLabel* typeHelp_ = nullptr;
    std::vector<LineCard> cards_;
    QHash<QString, QLabel*> totals_;
    QComboBox* refundMethod_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* createButton_ = nullptr;
};

}  // namespace orvo
