/*
 * Offers a searchable list of products and keeps the one picked. Each change of the search text
 * runs refresh, which filters the products given at construction into shown_ and rebuilds the list
 * from it in the same order. A list row is therefore an index into shown_, and choose relies on
 * that for clicks and for Enter. The product data is a snapshot and is not read again while the
 * picker is open.
 */
#include "app/features/warehouse/widgets/transfer_product_picker.h"

#include "app/features/warehouse/widgets/transfer_dialog_parts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Holds the barcode, and is left unset for a product without one. Both sizeHint and paint test
// whether it is set, so a row's height and its number of text lines agree.
constexpr int kBarcodeRole = Qt::UserRole + 1;

// A product as a list entry: its name, and under it the barcode in the
// secondary ink when it has one; a row the pointer can hit.
class ProductEntryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // As wide as the list gives (names are elided), never wider.
        return {1, index.data(kBarcodeRole).isValid() ? 64 : 48};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // With the text cleared, the style draws only the row itself, such as its highlight; the
        // name and barcode are painted over it below. Left in, the name would appear twice.
        base.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        const QRect text = option.rect.adjusted(16, 6, -16, -6);
        const Qt::Alignment start = Qt::AlignAbsolute | (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        QFont title = option.font;
        title.setPixelSize(16);
        // The view uses the same painter for the other rows, so the font and pen set here must be
        // undone at the end.
        painter->save();
        painter->setFont(title);
        painter->setPen(option.palette.color(QPalette::Text));
        const QString barcode = index.data(kBarcodeRole).toString();
        const bool twoLines = index.data(kBarcodeRole).isValid();
        // A 64-high row leaves 52 after the margins. The name sits at the bottom of the upper 26,
        // and the barcode starts 2 below the middle with 24 left, so the two lines meet around the
        // centre.
        const QRect top = twoLines ? text.adjusted(0, 0, 0, -text.height() / 2) : text;
        painter->drawText(top, int(start | (twoLines ? Qt::AlignBottom : Qt::AlignVCenter)),
                          QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, top.width()));
        if (twoLines) {
            QFont small = option.font;
            small.setPixelSize(13);
            painter->setFont(small);
            painter->setPen(appColors().textSecondary);
            const QRect bottom = text.adjusted(0, text.height() / 2 + 2, 0, 0);
            painter->drawText(bottom, int(start | Qt::AlignTop),
                              QFontMetrics(small).elidedText(dialogText("Barcode: ", "الباركود: ") + barcode, Qt::ElideRight,
                                                             bottom.width()));
        }
        painter->restore();
    }
};

}  // namespace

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
    list_->setObjectName(QStringLiteral("productList"));
    list_->setMinimumHeight(280);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted along with it.
    list_->setItemDelegate(new ProductEntryDelegate(list_));
    list_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(list_);
    empty_ = new QLabel(this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(appColors().textSecondary.name()));
    layout->addWidget(empty_);
    auto* buttons = new QDialogButtonBox(this);
    // A text button, its look set before the box takes it in.
    auto* cancel = new QPushButton(dialogText("Cancel", "إلغاء"));
    cancel->setProperty("variant", QStringLiteral("text"));
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    // Enter picks a product (below); as the dialog's default it closed the
    // picker with nothing picked.
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(search_, &QLineEdit::textChanged, this, &TransferProductPicker::refresh);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    // From the keyboard: Enter on an entry, or Enter in the search for the
    // highlighted entry (the first when none is).
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    // currentRow is -1 when nothing is highlighted, which becomes 0, the first entry. If the
    // search found nothing, choose(0) fails its range check and the picker stays open.
    connect(search_, &QLineEdit::returnPressed, this, [this] { choose(std::max(list_->currentRow(), 0)); });
    // Fills the list for the first time, as no text change has happened yet. It uses the search
    // field, the list and the empty label, so all three must exist by now.
    refresh();
    search_->setFocus();
}

std::vector<db::Product> TransferProductPicker::filteredProducts() const
{
    const QString query = search_->text().toLower();
    std::vector<db::Product> result;
    for (const auto& p : products_) {
        // Checked before the search, so typing the exact name of an excluded product does not
        // bring it back.
        if (excluded_.contains(p.id)) continue;
        // An empty query keeps every product that is left. Typing "12" keeps one with 12 in its
        // name or its barcode; a product without a barcode can match by name only.
        if (!query.isEmpty() && !p.name.toLower().contains(query) &&
            !(p.barcode && p.barcode->toLower().contains(query))) {
            continue;
        }
        result.push_back(p);
    }
    return result;
}

// Asks whether the label would show once the dialog does, so the answer is right even before the
// dialog is opened. The text is set on every refresh, also while the label is hidden, hence the
// test.
QString TransferProductPicker::emptyText() const { return empty_->isVisibleTo(this) ? empty_->text() : QString(); }

void TransferProductPicker::refresh()
{
    // Replaced together with the list entries, so that row n of the list is always shown_[n].
    shown_ = filteredProducts();
    list_->clear();
    for (const auto& p : shown_) {
        auto* item = new QListWidgetItem(p.name);
        if (p.barcode) item->setData(kBarcodeRole, *p.barcode);
        // The list owns the item from here on, and clear() deletes it at the next refresh.
        list_->addItem(item);
    }
    const bool none = shown_.empty();
    // The list and the label trade places, so only one of them is visible at a time.
    list_->setVisible(!none);
    empty_->setVisible(none);
    empty_->setText(search_->text().isEmpty() ? dialogText("No products available", "لا توجد منتجات متاحة")
                                              : dialogText("No products found", "لم يتم العثور على منتجات"));
}

void TransferProductPicker::choose(int row)
{
    // A row outside the shown products is ignored: nothing is chosen and the dialog stays open.
    if (row < 0 || row >= int(shown_.size())) return;
    // Stored before accept(), so the choice is already there when the opener is told the dialog
    // was accepted.
    chosen_ = shown_[std::size_t(row)];
    accept();
}

}  // namespace orvo

#include "moc_transfer_product_picker.cpp"
