// The dialog that stores a credit note referring to no original document
// (a lost receipt): a customer, a reason and the returned products with
// their quantities, written through ReturnService; no stock moves. Opened
// from the original-document search; it accepts when the note was created.
// The customer picker is handed in by whoever opens it, so this feature does
// not reach into the till's widgets. UI thread; reads and writes the
// business file it is given.
#pragma once

#include "app/models/contact.h"
#include "app/models/invoice_line.h"
#include "app/models/product.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class UnreferencedReturnDialog : public QDialog {
    Q_OBJECT
public:
    // Shows a picker over `parent` with the contacts; nothing keeps the choice.
    using CustomerPicker = std::function<std::optional<Contact>(QWidget* parent, const std::vector<Contact>& contacts)>;

    UnreferencedReturnDialog(AppDatabase& db, std::optional<QString> posSessionId, CustomerPicker picker,
                             QWidget* parent = nullptr);

    void chooseCustomer();
    void selectCustomer(const Contact& contact);
    [[nodiscard]] const std::optional<Contact>& selectedCustomer() const { return customer_; }
    void setReason(const QString& reason);
    void setSearchText(const QString& text);
    // Rows under the search field: name, then the code and the converted price.
    [[nodiscard]] QStringList searchResultTexts() const;
    void addSearchResult(int row);
    // The product whose barcode is the search text, else the first found;
    // false when nothing matches.
    bool addTypedProduct();
    void addProduct(const Product& product);
    // 0 or less removes the product.
    void updateQuantity(const QString& productId, qint64 quantity);
    void removeProduct(const QString& productId);
    [[nodiscard]] qint64 quantity(const QString& productId) const;
    [[nodiscard]] double refundTotal() const;
    [[nodiscard]] std::vector<InvoiceLine> returnLines() const;
    [[nodiscard]] bool canSubmit() const;
    bool submit();
    [[nodiscard]] const std::optional<QString>& error() const { return error_; }
    [[nodiscard]] std::optional<qint64> createdReturnId() const { return createdId_; }
    [[nodiscard]] QPushButton* createButton() const { return createButton_; }
    [[nodiscard]] QLabel* refundTotalLabel() const { return totalLabel_; }
    [[nodiscard]] QComboBox* refundMethodBox() const { return refundMethod_; }

protected:
    // Enter in the product search: the typed product, or the return once a line is there.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Chosen {
        Product product;
        qint64 quantity = 0;
        double price = 0.0;
    };
    [[nodiscard]] QString text(const char* key) const;
    void loadProducts();
    QWidget* buildHeader();
    QWidget* buildCustomerSection();
    QWidget* buildBottomRow();
    void rebuildSelected();
    void refresh();

    AppDatabase& db_;
    std::optional<QString> posSessionId_;
    CustomerPicker picker_;
    bool arabic_ = false;
    std::optional<Contact> customer_;
    std::vector<Product> products_;
    std::vector<Product> searchResults_;
    std::vector<Chosen> chosen_;  // in the order first added
    bool submitting_ = false;
    std::optional<QString> error_;
    std::optional<qint64> createdId_;

    QPushButton* customerBox_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* results_ = nullptr;
    QWidget* selectedArea_ = nullptr;
    QVBoxLayout* selectedLayout_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QComboBox* refundMethod_ = nullptr;
    QPushButton* createButton_ = nullptr;
};

}  // namespace orvo
