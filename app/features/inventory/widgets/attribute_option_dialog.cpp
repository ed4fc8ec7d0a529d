/*
 * Builds the form for one attribute option and turns its fields back into a
 * ProductAttributeOption. The constructor fills the fields from the option it is given and wires
 * the buttons; save() checks the name first and the price second, then hands a completed copy to
 * the callback and closes. The callback in done_ is shared by the save and cancel paths and is
 * emptied by whichever runs first, so the caller hears one answer per dialog.
 */
#include "app/features/inventory/widgets/attribute_option_dialog.h"

#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/toggle_switch.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QCheckBox>
#include <QToolButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

// Writes the fewest digits that read back as the same double, so showing a price and saving it
// unchanged cannot shift it.
QString AttributeOptionDialog::priceText(double price)
{
    QString text = QString::number(price, 'g', QLocale::FloatingPointShortest);
    // A whole number gets ".0": 5 gives "5" and then "5.0", while 2.5 already has its point. Text
    // in exponent form such as "1e+20" is left alone, because a suffix after the exponent would no
    // longer be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

// The option is kept whole in option_ as well as shown in the fields, because save() starts from
// that copy.
AttributeOptionDialog::AttributeOptionDialog(const ProductAttributeOption& option, bool editing, Done done,
                                             QWidget* parent)
    : QDialog(parent), done_(std::move(done)), option_(option)
{
    prepareAttributeDialog(this, "attribute_option_dialog",
                           editing ? productText("Edit", "تعديل") : productText("New option", "خيار جديد"), 420, 360);
    auto* column = new QVBoxLayout(this);
    const QColor primary = AppTheme::current().scheme.primary;
    auto* head = new QHBoxLayout;
    auto* headIcon = new QLabel(this);
    headIcon->setObjectName(QStringLiteral("option_dialog_icon"));
    headIcon->setPixmap(MaterialIcons::pixmap(editing ? 0xe3c9 /* edit */ : 0xe147 /* add_circle */, primary, 22));
    head->addWidget(headIcon);
    // The heading repeats the window title, so the title has to be set before this label is made.
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("option_dialog_title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    head->addWidget(makeDialogCloseButton(this, "option_dialog_close"));
    column->addLayout(head);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(option.name, this);
    name_->setObjectName(QStringLiteral("option_name"));
    name_->setPlaceholderText(QStringLiteral("e.g. Small, Red, Extra cheese"));
    // A new option starts at "0" whatever adjustment the passed option carries; only editing shows
    // the stored value.
    price_ = new QLineEdit(editing ? priceText(option.priceAdjustment) : QStringLiteral("0"), this);
    price_->setObjectName(QStringLiteral("option_price"));
    price_->setPlaceholderText(
        productText("e.g. +5 adds $5, -2 subtracts $2, 0 no change", "مثال: +5 يضيف، -2 يخصم، 0 بدون تغيير"));
    // "Default selected" with the program's switch after it.
    auto* defaultRow = new QHBoxLayout;
    defaultRow->addWidget(new QLabel(productText("Default selected", "محدد افتراضياً"), this), 1);
    default_ = new ToggleSwitch(this);
    default_->setObjectName(QStringLiteral("option_default"));
    // The switch carries no text of its own, as its label is a separate widget, so a screen reader
    // needs the name set here.
    default_->setAccessibleName(productText("Default selected", "محدد افتراضياً"));
    default_->setChecked(option.defaultSelected);
    defaultRow->addWidget(default_);
    // The switch's meaning in a line under it, not only on hover.
    auto* defaultHint = new QLabel(productText("Pre-selected when viewing product", "محدد مسبقاً عند عرض المنتج"), this);
    defaultHint->setObjectName(QStringLiteral("option_default_hint"));
    defaultHint->setWordWrap(true);
    defaultHint->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(AppTheme::current().colors.textSecondary.name()));
    // Only a positive order is shown. A stored 0 leaves the field blank, and the placeholder then
    // explains the number.
    order_ = new QLineEdit(option.displayOrder > 0 ? QString::number(option.displayOrder) : QString(), this);
    order_->setObjectName(QStringLiteral("option_order"));
    order_->setPlaceholderText(productText("Lower number appears first", "الرقم الأصغر يظهر أولاً"));
    form->addRow(productText("Option name", "اسم الخيار"), name_);
    form->addRow(productText("Price adjustment", "تعديل السعر"), price_);
    // The empty labels keep the switch and its hint in the field column, under the price.
    form->addRow(QString(), defaultRow);
    form->addRow(QString(), defaultHint);
    form->addRow(productText("Display order", "ترتيب العرض"), order_);
    column->addLayout(form);
    auto* store = new QPushButton(MaterialIcons::icon(editing ? 0xe5ca /* check */ : 0xe145 /* add */,
                                                      AppTheme::current().scheme.onPrimary, 18),
                                  productText("Save", "حفظ"), this);
    store->setObjectName(QStringLiteral("option_save"));
    addCancelSaveRow(this, column, store, [this] { save(); }, [this] {
        // done_ is emptied before the call, so a later pass through here, or one after a save,
        // finds nothing to run.
        if (done_) std::exchange(done_, {})(std::nullopt);
    });
    name_->setFocus();
}

// A failed check returns before done_ is touched, so the user can correct the field and save
// again.
void AttributeOptionDialog::save()
{
    // Starting from the stored option carries over its id and whatever else the form does not
    // show.
    ProductAttributeOption o = option_;
    o.name = name_->text().trimmed();
    if (o.name.isEmpty()) {
        EnhancedSnackBar::showError(this, productText("Please enter an option name", "يرجى إدخال اسم الخيار"));
        return;
    }
    const auto price = ProductAttributeService::readPriceAdjustment(price_->text());
    if (!price) {
        EnhancedSnackBar::showError(
            this, productText("Please enter a valid price adjustment (e.g. 2.5 or -2)", "يرجى إدخال تعديل سعر صالح"));
        return;
    }
    o.priceAdjustment = *price;
    o.defaultSelected = default_->isChecked();
    // An empty field keeps a stored order it could not show (0 or below).
    if (!order_->text().trimmed().isEmpty()) {
        bool ok = false;
        const int order = order_->text().trimmed().toInt(&ok);
        // Text that is no whole number, such as "abc" or "1.5", becomes order 0 and does not stop
        // the save; "3" gives 3.
        o.displayOrder = ok ? order : 0;
    }
    // The answer goes out before accept() closes the dialog; with done_ already empty, closing
    // cannot report a cancel on top of it.
    if (done_) std::exchange(done_, {})(o);
    accept();
}

}  // namespace orvo

#include "moc_attribute_option_dialog.cpp"
