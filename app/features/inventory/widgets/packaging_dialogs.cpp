/*
 * Builds two dialogs that are opened without blocking and answer through a callback: one describes
 * a new package, the other picks the base product it is made of and how many it holds. Both read
 * the quantity with wholeQuantity() when the answer button is clicked; a bad one shows an error
 * and leaves the dialog open, a good one closes it and then runs the callback. Dismissing a dialog
 * calls nothing. The slots outlive the function that connects them, so they capture by value. In
 * the product dialog, row i of the list, rows[i] and offered[i] are the same product, and this
 * order must not change.
 */
#include "app/features/inventory/widgets/packaging_dialogs.h"

#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace orvo {

namespace {

constexpr char16_t kPackagingDialogIcon = 0xe1a1;  // inventory_2
constexpr char16_t kPackagingCheckIcon = 0xe5ca;    // check

// The whole number from 1 to what the server keeps (32 bits) that `text`
// reads as, else nothing.
std::optional<qint64> wholeQuantity(const QString& text)
{
    // toLongLong() accepts nothing but a whole number, so " 6 " gives 6 while "", "2.5" and
    // "1,000" give nothing. Parsing in 64 bits lets 2147483648 be read and then refused by the
    // range test.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n >= 1 && n <= std::numeric_limits<qint32>::max() ? std::optional(n) : std::nullopt;
}

// Returns nothing, so a slot can report and leave in one statement.
void refuseQuantity(QDialog* dialog)
{
    EnhancedSnackBar::showError(dialog, productText("Please enter a valid quantity", "الرجاء إدخال كمية صحيحة"));
}

// A round avatar holding the package glyph: the primary colour when chosen.
QPixmap avatarOf(bool chosen, qreal ratio)
{
    const ThemeData& theme = AppTheme::current();
    const int side = 36;
    // Allocated in device pixels but drawn in logical ones: at a ratio of 2 the pixmap is 72 by 72
    // and the painter still works in 36 by 36.
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, so without this the corners outside the circle could
    // show rubbish.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = chosen ? theme.scheme.primary : theme.colors.textSecondary;
    // 40 of 255, about 16 percent, leaves a faint disc behind the grey glyph.
    if (!chosen) fill.setAlpha(40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, side, side));
    // The 20-wide glyph is centred in the 36-wide disc: (36 - 20) / 2 = 8.
    painter.drawPixmap(QPointF(8, 8), MaterialIcons::pixmap(kPackagingDialogIcon, chosen ? theme.scheme.onPrimary
                                                                                  : theme.colors.textSecondary,
                                                            20, ratio));
    return picture;
}

// One offered product's row: avatar, name over its barcode, and a check mark
// at the end while it is the chosen one.
struct BaseRow {
    // These pointers own nothing: the labels belong to the row widget, so a BaseRow can be copied
    // freely but must not be used once the list is gone.
    QWidget* widget = nullptr;
    QLabel* avatar = nullptr;
    QLabel* name = nullptr;
    QLabel* check = nullptr;
};

// Leaves the row unfinished: the avatar has no picture and the check mark is not hidden until
// markBaseRow() has run on it.
BaseRow makeBaseRow(QWidget* parent, const Product& product)
{
    BaseRow row;
    row.widget = new QWidget(parent);
    row.widget->setObjectName(QStringLiteral("base_product_row"));
    auto* line = new QHBoxLayout(row.widget);
    line->setContentsMargins(8, 6, 8, 6);
    row.avatar = new QLabel(row.widget);
    row.avatar->setObjectName(QStringLiteral("base_product_avatar"));
    row.avatar->setFixedSize(36, 36);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    row.name = new QLabel(product.name, row.widget);
    row.name->setObjectName(QStringLiteral("base_product_name"));
    texts->addWidget(row.name);
    // A product without a barcode gets no second line, so rows can differ in height.
    if (product.barcode) {
        auto* barcode = new QLabel(productText("Barcode: ", "الباركود: ") + *product.barcode, row.widget);
        TextLook::apply(barcode, 12, QFont::Normal, appColors().textSecondary);
        texts->addWidget(barcode);
    }
    row.check = new QLabel(row.widget);
    row.check->setObjectName(QStringLiteral("base_product_check"));
    row.check->setPixmap(MaterialIcons::pixmap(kPackagingCheckIcon, AppTheme::current().scheme.primary, 22,
                                               row.widget->devicePixelRatioF()));
    line->addWidget(row.avatar);
    line->addLayout(texts, 1);
    line->addWidget(row.check);
    return row;
}

// Sets all three signs both ways, so it can be run again on a row in either state.
void markBaseRow(const BaseRow& row, bool chosen)
{
    row.avatar->setPixmap(avatarOf(chosen, row.widget->devicePixelRatioF()));
    TextLook::apply(row.name, 14, chosen ? QFont::Bold : QFont::Normal, AppTheme::current().scheme.onSurface);
    row.check->setVisible(chosen);
}

}  // namespace

// Asks for a name, a quantity and an optional barcode. `created` runs at most once per accepted
// click and only with a quantity that passed wholeQuantity().
void PackagingDialogs::createPackage(QWidget* page, const QString& defaultName,
                                     std::function<void(NewPackageForm)> created)
{
    QDialog* dialog = makeProductDialog(page, productText("Create Package", "إنشاء عبوة"));
    dialog->setMinimumWidth(420);
    auto* column = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    // Puts each label above its field instead of beside it.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    auto* name = new QLineEdit(defaultName, dialog);
    name->setObjectName(QStringLiteral("package_name"));
    name->setPlaceholderText(productText("e.g., 6-Pack Water Bottles", "مثال: عبوة 6 زجاجات مياه"));
    auto* quantity = new QLineEdit(dialog);
    quantity->setObjectName(QStringLiteral("package_quantity"));
    quantity->setPlaceholderText(productText("e.g., 6", "مثال: 6"));
    // Only a hint to on-screen keyboards; the real check is wholeQuantity() on the click.
    quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* barcode = new QLineEdit(dialog);
    barcode->setObjectName(QStringLiteral("package_barcode"));
    barcode->setPlaceholderText(productText("Barcode for the package", "باركود العبوة"));
    form->addRow(productText("Package Name", "اسم العبوة"), name);
    form->addRow(productText("Quantity per Package", "الكمية في العبوة"), quantity);
    form->addRow(productText("Package Barcode (optional)", "باركود العبوة (اختياري)"), barcode);
    column->addLayout(form);
    // Filled in by makeAnswerRow() through its address, and needed for the connection below.
    QPushButton* create = nullptr;
    column->addLayout(
        makeAnswerRow(dialog, "packaging_cancel", productText("Create", "إنشاء"), "package_create", &create));
    // The copy matters: this function has returned by the time the button is clicked, so a
    // reference to its locals or to `created` would dangle.
    QObject::connect(create, &QPushButton::clicked, dialog, [=] {
        const std::optional<qint64> n = wholeQuantity(quantity->text());
        if (!n) return refuseQuantity(dialog);
        // A barcode of spaces only counts as none and is passed on as no value, not as an empty
        // string.
        const QString code = barcode->text().trimmed();
        // Closed before the callback, so anything the callback opens does not appear under this
        // dialog. The fields can still be read afterwards, since accept() hides the dialog and
        // does not delete it on the spot.
        dialog->accept();
        created(NewPackageForm{name->text().trimmed(), *n, code.isEmpty() ? std::nullopt : std::optional(code)});
    });
    dialog->open();
    name->setFocus();
    name->selectAll();  // the suggested name: typing replaces it rather than adding to it
}

// Offers the products in the order given, with the current choice and quantity filled in, and
// shows the package's cost and price as the user types. `offered` need only live for the call: the
// slot that reads it later holds its own copy.
void PackagingDialogs::selectBaseProduct(QWidget* page, const std::vector<Product>& offered,
                                         const std::optional<BaseProductChoice>& current,
                                         std::function<void(BaseProductChoice)> chosen)
{
    QDialog* dialog = makeProductDialog(page, productText("Select Base Product", "اختر المنتج الأساسي"));
    // Sized from the top-level window, not the page: a window of 1200 by 800 gives 1080 by 560.
    // Without a page the dialog keeps its default size.
    if (page) dialog->resize(page->window()->width() * 9 / 10, page->window()->height() * 7 / 10);
    auto* column = new QVBoxLayout(dialog);
    auto* search = new QLineEdit(dialog);
    search->setObjectName(QStringLiteral("base_product_search"));
    search->setPlaceholderText(productText("Search products by name or barcode...",
                                           "ابحث عن المنتجات بالاسم أو الباركود..."));
    search->setClearButtonEnabled(true);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("base_product_list"));
    // The chosen row is marked by its avatar, bold name and check: a pale tint behind, not the selection's fill.
    QColor tint = AppTheme::current().scheme.primary;
    tint.setAlpha(24);
    list->setStyleSheet(QStringLiteral("QListWidget::item:selected, QListWidget::item:selected:active {"
                                       " background: %1; }")
                            .arg(tint.name(QColor::HexArgb)));
    // Shared, because the marking slot needs the rows after this function has returned.
    auto rows = std::make_shared<std::vector<BaseRow>>();
    for (const Product& p : offered) {
        auto* item = new QListWidgetItem(list);
        item->setData(Qt::UserRole, p.id);
        // Name and barcode in lower case, for the search. The line break keeps a match from
        // running across the two: "Cola" with barcode 123 is not found by "a1".
        item->setData(Qt::UserRole + 1, QString(p.name + QLatin1Char('\n') + p.barcode.value_or(QString())).toLower());
        const BaseRow row = makeBaseRow(list, p);
        // The list does not measure item widgets itself, so the item is told the height its row
        // needs.
        item->setSizeHint(QSize(0, row.widget->sizeHint().height()));
        list->setItemWidget(item, row.widget);
        rows->push_back(row);
    }
    // Redraws every row, so the one just left loses its mark without having to be remembered.
    const auto mark = [list, rows] {
        for (int i = 0; i < int(rows->size()); ++i) markBaseRow((*rows)[std::size_t(i)], i == list->currentRow());
    };
    QObject::connect(list, &QListWidget::currentRowChanged, dialog, mark);
    // With a current choice, the row with its id is selected, and none is if that product is not
    // offered. Without one, the first row is preselected.
    for (int i = 0; i < list->count(); ++i)
        if (current ? offered[std::size_t(i)].id == current->baseProductId : i == 0) list->setCurrentRow(i);
    // Needed when the loop selected nothing: no signal came, and the rows would still have blank
    // avatars and visible check marks.
    mark();
    // In place of an empty list, say why it is empty.
    auto* empty = new QLabel(dialog);
    empty->setObjectName(QStringLiteral("base_product_empty"));
    empty->setAlignment(Qt::AlignCenter);
    // An empty search is contained in every text and shows all rows, so "No products available"
    // appears only when nothing was offered.
    const auto showMatches = [list, empty](const QString& text) {
        int shown = 0;
        for (int i = 0; i < list->count(); ++i) {
            const bool match = list->item(i)->data(Qt::UserRole + 1).toString().contains(text.toLower());
            // Hidden, not removed: the row numbers have to keep matching rows and offered. Hiding
            // also leaves the current row as it is, so a choice survives a search.
            list->item(i)->setHidden(!match);
            shown += match ? 1 : 0;
        }
        empty->setText(text.isEmpty() ? productText("No products available", "لا توجد منتجات متاحة")
                                      : productText("No products found matching \"%1\"",
                                                    "لا توجد منتجات مطابقة لـ \"\u2068%1\u2069\"").arg(text));
        // Exactly one of the two is visible, and both have the same stretch in the column, so the
        // message takes the list's place.
        empty->setVisible(shown == 0);
        list->setVisible(shown > 0);
    };
    // The first run is made by hand, as textChanged does not fire for a field that starts out
    // empty.
    showMatches(QString());
    QObject::connect(search, &QLineEdit::textChanged, list, showMatches);
    // A stored quantity of zero or less leaves the field blank, so its placeholder shows.
    auto* quantity = new QLineEdit(current && current->quantity > 0 ? QString::number(current->quantity) : QString(),
                                   dialog);
    quantity->setObjectName(QStringLiteral("base_product_quantity"));
    quantity->setPlaceholderText(productText("e.g., 6", "مثال: 6"));
    // "Calculated Values:" in a box of four lines, the package's figures in the primary colour.
    const ThemeData& theme = AppTheme::current();
    auto* calculated = new QFrame(dialog);
    calculated->setObjectName(QStringLiteral("base_product_calculated"));
    calculated->setStyleSheet(QStringLiteral("#base_product_calculated { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                  .arg(theme.colors.surfaceVariant.name(), theme.colors.border.name()));
    auto* figures = new QVBoxLayout(calculated);
    figures->setContentsMargins(12, 8, 12, 8);
    figures->setSpacing(2);
    auto* heading = new QLabel(productText("Calculated Values:", "القيم المحسوبة:"), calculated);
    heading->setObjectName(QStringLiteral("base_product_calculated_heading"));
    TextLook::apply(heading, 13, QFont::DemiBold, theme.scheme.onSurface);
    figures->addWidget(heading);
    // Captures by reference, which holds because it is called only before this function returns.
    // The name is the label's object name; the order of the calls is the order of the lines.
    const auto line = [&](const char* name, const QColor& ink) {
        auto* label = new QLabel(calculated);
        label->setObjectName(QString::fromLatin1(name));
        TextLook::apply(label, 13, QFont::Normal, ink);
        figures->addWidget(label);
        return label;
    };
    QLabel* baseCost = line("base_product_base_cost", theme.colors.textStrong);
    QLabel* packageCost = line("base_product_package_cost", theme.scheme.primary);
    QLabel* basePrice = line("base_product_base_price", theme.colors.textStrong);
    QLabel* packagePrice = line("base_product_package_price", theme.scheme.primary);
    // Captures by value, and for `offered`, a reference parameter, that means a copy of the whole
    // vector.
    auto recalc = [=] {
        const int row = list->currentRow();
        // The box shows only with some quantity typed and a product chosen. The test for row >= 0
        // also guards the index into offered below.
        calculated->setVisible(!quantity->text().isEmpty() && row >= 0);
        // isVisible() would be false on the first run, before the dialog is open; isVisibleTo()
        // tells whether the box will show with it.
        if (!calculated->isVisibleTo(dialog)) return;
        // While the text is not a valid quantity, the package figures equal the base ones; Save
        // still refuses such text.
        const qint64 n = wholeQuantity(quantity->text()).value_or(1);
        const Product& p = offered[std::size_t(row)];
        const double cost = CurrencyService::convertFromUSD(p.cost);
        const double price = CurrencyService::convertFromUSD(p.price);
        // Figures isolated left to right inside the Arabic words.
        const auto figure = [](double value) {
            // Rounded for display only, after multiplying: a converted cost of 0.333 with 6 per
            // package shows 0.33 and 2.00, not 1.98.
            const QString digits = QString::number(value, 'f', 2);
            return productPageIsArabic() ? QStringLiteral("\u2066%1\u2069").arg(digits) : digits;
        };
        baseCost->setText(productText("Base Cost: ", "تكلفة المنتج الأساسي: ") + figure(cost));
        packageCost->setText(productText("Package Cost: ", "تكلفة العبوة: ") + figure(cost * double(n)));
        basePrice->setText(productText("Base Price: ", "سعر المنتج الأساسي: ") + figure(price));
        packagePrice->setText(productText("Package Price: ", "سعر العبوة: ") + figure(price * double(n)));
    };
    QObject::connect(quantity, &QLineEdit::textChanged, dialog, recalc);
    QObject::connect(list, &QListWidget::currentRowChanged, dialog, recalc);
    // Fills the box for a choice and quantity set before the connections were made.
    recalc();
    QPushButton* save = nullptr;
    QHBoxLayout* answers =
        makeAnswerRow(dialog, "packaging_cancel", productText("Save", "حفظ"), "base_product_save", &save);
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        const std::optional<qint64> n = wholeQuantity(quantity->text());
        // There is no current item when the list is empty or no row was ever chosen, and the next
        // line would follow a null pointer.
        if (!n || !list->currentItem()) return refuseQuantity(dialog);
        const QString id = list->currentItem()->data(Qt::UserRole).toString();
        dialog->accept();
        chosen(BaseProductChoice{id, *n});
    });
    // The widgets already belong to the dialog; adding them now, in this order, sets only how they
    // are stacked.
    column->addWidget(search);
    column->addWidget(list, 1);
    column->addWidget(empty, 1);
    column->addWidget(new QLabel(productText("Quantity per Package", "الكمية في العبوة"), dialog));
    column->addWidget(quantity);
    column->addWidget(calculated);
    column->addLayout(answers);
    dialog->open();
    search->setFocus();
}

}  // namespace orvo
