// The product page's information tab: barcode, QR code, price and cost as
// info tiles (a tap starts editing and puts the keyboard in the tapped one),
// category and subcategory as choices. Writes the page's texts as they are
// typed. UI thread; owned by the page's tab view.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvo {

class InfoTile;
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
    // The choices a picker lists for a typed query: sorted ignoring case, only
    // those containing the trimmed query (all of them for an empty one).
    [[nodiscard]] static QStringList pickerOptions(const QStringList& choices, const QString& query);
    // The name Enter accepts in a picker: the first listed option when any
    // remains, else the trimmed text as a new name; empty for blank text.
    [[nodiscard]] static QString submittedName(const QStringList& choices, const QString& text);
    // What a tile shows in view mode for a typed amount (0 when it is no number).
    [[nodiscard]] static QString amountShown(const QString& amountText);

private:
    void buildRecurringBadge();
    void buildTaxHint();
    void refreshTaxHint();
    // A tile (placed by the caller) whose editor carries `objectName`; `tappable` says whether a tap may start editing now.
    InfoTile* addTile(const QString& objectName, const QString& label, char16_t icon, QString* target,
                      std::function<bool()> tappable = {});
    // A labelled picker in a card of its own (`card`), placed by the caller.
    QComboBox* addChoice(const QString& objectName, const QString& label, QString* target, QWidget*& card);
    void fill(QComboBox* box, const QStringList& choices, const QString& text);
    // Enter in a picker's field: takes the accepted name, adding a new one to the choices.
    void submitCategory();
    void submitSubcategory();
    QPushButton* addCreateRow(QWidget* card, const QString& objectName);
    // The create rows follow the typed names: shown while no choice equals one, ignoring case.
    void refreshCreateRows();
    void createTyped(bool category);
    bool eventFilter(QObject* watched, QEvent* event) override;

    ProductDetailsPage& page_;
    InfoTile* sku_ = nullptr;
    InfoTile* qr_ = nullptr;
    InfoTile* price_ = nullptr;
    QWidget* taxHint_ = nullptr;
    QLabel* taxHintIcon_ = nullptr;
    QLabel* taxHintText_ = nullptr;
    InfoTile* cost_ = nullptr;
    // A new product's first stock, in the default warehouse; later through the stock chip.
    InfoTile* openingStock_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* subcategory_ = nullptr;
    QPushButton* createCategory_ = nullptr;
    QPushButton* createSubcategory_ = nullptr;
    QWidget* recurringRow_ = nullptr;
    QToolButton* recurringBadge_ = nullptr;
    QStringList subcategories_;
    bool filling_ = false;
};

}  // namespace orvo
