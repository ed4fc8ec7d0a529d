#include "app/features/warehouse/widgets/transfer_product_picker.h"

#include "app/features/warehouse/widgets/transfer_dialog_parts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

TransferProductPicker::TransferProductPicker(std::vector<db::Product> products, QSet<QString> excludedProductIds,
                                             QWidget* parent)
    : QDialog(parent), products_(std::move(products)), excluded_(std::move(excludedProductIds))
{
    setObjectName(QStringLiteral("transferProductPicker"));
    setWindowTitle(dialogText("Select Product", "اختيار منتج"));
    setFixedWidth(400);
    auto* layout = new QVBoxLayout(this);
    addDialogTitle(this, layout, dialogText("Select Product", "اختيار منتج"), 16);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(dialogText("Search by name or barcode", "البحث بالاسم أو الباركود"));
    search_->addAction(MaterialIcons::icon(0xe8b6, appColors().textSecondary, 16), QLineEdit::LeadingPosition);
    layout->addWidget(search_);
    list_ = new QListWidget(this);
    list_->setMinimumHeight(280);
    layout->addWidget(list_);
    empty_ = new QLabel(this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(appColors().textSecondary.name()));
    layout->addWidget(empty_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(dialogText("Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(search_, &QLineEdit::textChanged, this, &TransferProductPicker::refresh);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    refresh();
    search_->setFocus();
}

std::vector<db::Product> TransferProductPicker::filteredProducts() const
{
    const QString query = search_->text().toLower();
    std::vector<db::Product> result;
    for (const auto& p : products_) {
        if (excluded_.contains(p.id)) continue;
        if (!query.isEmpty() && !p.name.toLower().contains(query) &&
            !(p.barcode && p.barcode->toLower().contains(query))) {
            continue;
        }
        result.push_back(p);
    }
    return result;
}

QString TransferProductPicker::emptyText() const { return empty_->isVisibleTo(this) ? empty_->text() : QString(); }

void TransferProductPicker::refresh()
{
    shown_ = filteredProducts();
    list_->clear();
    for (const auto& p : shown_) {
        auto* item = new QListWidgetItem(p.barcode ? p.name + dialogText("\nBarcode: ", "\nالباركود: ") + *p.barcode : p.name);
        list_->addItem(item);
    }
    const bool none = shown_.empty();
    list_->setVisible(!none);
    empty_->setVisible(none);
    empty_->setText(search_->text().isEmpty() ? dialogText("No products available", "لا توجد منتجات متاحة")
                                              : dialogText("No products found", "لم يتم العثور على منتجات"));
}

void TransferProductPicker::choose(int row)
{
    if (row < 0 || row >= int(shown_.size())) return;
    chosen_ = shown_[std::size_t(row)];
    accept();
}

}  // namespace orvo

#include "moc_transfer_product_picker.cpp"
