// The product page's information tab: barcode, QR code, price, cost, category
// and subcategory, each editable in edit mode and a tap into edit mode
// otherwise. Writes the page's texts as they are typed. UI thread; owned by
// the page's tab view.
#pragma once

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace orvo {

class ProductDetailsPage;

class ProductInformationTab : public QWidget {
    Q_OBJECT
public:
    explicit ProductInformationTab(ProductDetailsPage& page);

    void refresh();
    // The hint under the price: none without a tax percentage, "Tax included
    // in price" when prices include it, else "With p% tax: amount" for the
    // typed price (0 when it is no number).
    [[nodiscard]] static std::optional<QString> taxHintText(const QString& priceText);
    // Subcategory choices of the category now in the field.
    void loadSubcategories();

private:
    void buildRecurringBadge();
    void buildTaxHint();
    void refreshTaxHint();
    QLineEdit* addField(const QString& objectName, const QString& label, QString* target);
    QComboBox* addChoice(const QString& objectName, const QString& label, QString* target);
    void fill(QComboBox* box, const QStringList& choices, const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    ProductDetailsPage& page_;
    QLineEdit* sku_ = nullptr;
    QLineEdit* qr_ = nullptr;
    QLineEdit* price_ = nullptr;
    QWidget* taxHint_ = nullptr;
    QLabel* taxHintIcon_ = nullptr;
    QLabel* taxHintText_ = nullptr;
    QLineEdit* cost_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* subcategory_ = nullptr;
    QWidget* recurringRow_ = nullptr;
    QToolButton* recurringBadge_ = nullptr;
    QStringList subcategories_;
    bool filling_ = false;
};

}  // namespace orvo
