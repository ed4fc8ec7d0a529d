// Records goods that arrived for one purchase order: per line what was
// ordered and received before, a field for what arrives now (proposed: all
// that is outstanding), the summary and each line's state, then one save
// through PurchaseOrderActions::receive. A save runs once: the button is
// inert while it runs and after it succeeded. Closes with Accepted after a
// save, Rejected on "Cancel". UI thread; shown modally by the purchase page.
#pragma once

#include "app/features/purchases/services/receive_quantities.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class ReceiveProductsDialog : public QDialog {
    Q_OBJECT
public:
    ReceiveProductsDialog(AppDatabase& db, Invoice invoice, std::function<void()> onSaved, QWidget* parent = nullptr);

    // The "Update Received" button.
    void save();

    // What the dialog shows, for its tests.
    [[nodiscard]] const ReceiveQuantities& quantities() const { return quantities_; }
    [[nodiscard]] QLineEdit* field(int line) const { return lines_[std::size_t(line)].field; }
    [[nodiscard]] QToolButton* minusButton(int line) const { return lines_[std::size_t(line)].minus; }
    [[nodiscard]] QToolButton* plusButton(int line) const { return lines_[std::size_t(line)].plus; }
    [[nodiscard]] QString badgeText(int line) const;
    [[nodiscard]] double barValue(int line) const;
    [[nodiscard]] QString rightCaption(int line) const;  // "Received" or "To Receive"
    // Ordered, previously received and to receive, as shown.
    [[nodiscard]] QStringList summaryTexts() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QPushButton* updateButton() const { return update_; }

private:
    // The quantities as typed: Escape asks first once they differ from the opening's.
    [[nodiscard]] QStringList typedQuantities() const;
    struct LineWidgets {
        QWidget* card = nullptr;
        QLabel* badge = nullptr;
        QLabel* badgeIcon = nullptr;
        QProgressBar* bar = nullptr;
        QLabel* rightCaption = nullptr;
        QLineEdit* field = nullptr;
        QToolButton* minus = nullptr;
        QToolButton* plus = nullptr;
    };
    [[nodiscard]] QString t(const char* english, const char* arabic) const;
    QWidget* buildTitle();
    QWidget* buildHint();
    QWidget* buildError();
    QWidget* buildSummary();
    QWidget* buildLineCard(int line);
    QWidget* buildQuantityRow(int line, QWidget* card);
    QToolButton* quantityButton(QWidget* parent, char16_t icon, int line, int step);
    void onTyped(int line, const QString& text);
    void step(int line, int delta);
    void showError(const QString& message);
    void refresh();

    AppDatabase& db_;
    Invoice invoice_;
    std::function<void()> onSaved_;
    ReceiveQuantities quantities_;
    bool english_ = true;
    bool saving_ = false;
    bool saved_ = false;
    std::vector<LineWidgets> lines_;
    QWidget* errorBox_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* ordered_ = nullptr;
    QLabel* before_ = nullptr;
    QLabel* toReceive_ = nullptr;
    QPushButton* update_ = nullptr;
};

}  // namespace orvo
