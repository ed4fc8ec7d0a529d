/*
 * Builds the packaging tab's fixed widgets once and lets refresh() decide what they show.
 * refresh() reads the state shared with the page: whether the product is stored, its relation to a
 * base product, its packages, and the pending base and quantity of a new product. The cards are
 * deleted and rebuilt on each refresh, while the other widgets only change text, icon and
 * visibility. The dialogs answer through callbacks that hold a QPointer to the tab and drop the
 * answer once the tab is gone. Creating and deleting write through PackagingService; choosing a
 * base product only changes the page's state.
 */
#include "app/features/inventory/widgets/product_packaging_tab.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/features/packaging/services/packaging_service.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The live product of that id, without its custom fields.
std::optional<Product> packagingLookup(AppDatabase& db, const QString& id)
{
    // A product marked deleted counts as missing. Both kinds of card then show the id in place of
    // the name and 0 packages.
    const auto row = db.products().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {id});
    if (!row) return std::nullopt;
    return convert::product(*row, {});
}

QFrame* packagingCardFrame(QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

constexpr char16_t kPackagingTabIcon = 0xe1a1;  // inventory_2
constexpr char16_t kPackagingAddIcon = 0xe145;
constexpr char16_t kPackagingEditIcon = 0xe3c9;
constexpr char16_t kPackagingDeleteIcon = 0xe872;

// A section's title after its icon, both in the primary colour.
QWidget* sectionHeader(QWidget* parent, const QString& text, const char* name)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("packaging_section_icon"));
    // Drawn for the widget's pixel ratio, so the icon stays sharp on a dense screen.
    icon->setPixmap(MaterialIcons::pixmap(kPackagingTabIcon, AppTheme::current().scheme.primary, 20,
                                          header->devicePixelRatioF()));
    auto* title = new QLabel(text, header);
    TextLook::apply(title, 15, QFont::Bold, AppTheme::current().scheme.primary);
    row->addWidget(icon);
    row->addWidget(title, 1);
    return header;
}

}  // namespace

// Lays out the widgets without looking at the page's state. baseLine_, quantityLine_ and
// selectBase_ have no text until refresh() runs, so a refresh() has to follow before the tab is
// shown. Each widget has the tab or makePackage_ as its parent, and Qt deletes it with that
// parent.
ProductPackagingTab::ProductPackagingTab(ProductDetailsPage& page) : page_(page)
{
    setObjectName(QStringLiteral("product_packaging_tab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* header = new QHBoxLayout;
    header->addWidget(sectionHeader(this, productText("Package Relationships", "علاقات العبوات"),
                                    "packaging_relationships_header"),
                      1);
    createPackage_ = new QPushButton(MaterialIcons::icon(kPackagingAddIcon, AppTheme::current().scheme.primary, 18),
                                     productText("Create Package", "إنشاء عبوة"), this);
    createPackage_->setObjectName(QStringLiteral("product_create_package"));
    createPackage_->setProperty("variant", QStringLiteral("text"));
    connect(createPackage_, &QPushButton::clicked, this, [this] {
        // The button turns editing on before it asks. showCreatePackageDialog() does not do so
        // itself, so another caller has to decide that for itself.
        page_.enableEditing();
        showCreatePackageDialog();
    });
    header->addWidget(createPackage_);
    column->addLayout(header);
    // While the relations load: a running bar, not words.
    loading_ = new QProgressBar(this);
    loading_->setObjectName(QStringLiteral("packaging_loading"));
    // A range of 0 to 0 makes Qt run the bar without a percentage.
    loading_->setRange(0, 0);
    loading_->setTextVisible(false);
    loading_->setMaximumHeight(4);
    column->addWidget(loading_);
    // Keeps the place of the cards between the bar and the new product's part. refresh() fills it
    // and clearCards() empties it; only widgets go in, which clearCards() relies on.
    cards_ = new QVBoxLayout;
    column->addLayout(cards_);

    // One parent for the whole base product choice, so refresh() can hide it with a single call
    // and still show or hide its lines one by one.
    makePackage_ = new QWidget(this);
    auto* make = new QVBoxLayout(makePackage_);
    make->setContentsMargins(0, 12, 0, 0);
    make->addWidget(sectionHeader(makePackage_, productText("Make this a Package Product", "اجعل هذا منتج عبوة"),
                                  "packaging_make_header"));
    auto* baseRow = new QHBoxLayout;
    baseLine_ = new QLabel(makePackage_);
    baseLine_->setObjectName(QStringLiteral("product_pending_base"));
    removeBase_ = new QPushButton(MaterialIcons::icon(MaterialIcons::close, appColors().textSecondary, 18), {},
                                  makePackage_);
    removeBase_->setObjectName(QStringLiteral("product_remove_base"));
    removeBase_->setProperty("variant", QStringLiteral("text"));
    removeBase_->setToolTip(productText("Remove base product", "إزالة المنتج الأساسي"));
    connect(removeBase_, &QPushButton::clicked, this, [this] {
        // The base and its quantity go together: a quantity left behind would keep its line on the
        // tab with no base to belong to. The tab's own refresh() is enough, as the page's price
        // and cost texts are not touched here.
        page_.state().pendingBaseProductId_.reset();
        page_.state().pendingPackageQuantity_.reset();
        refresh();
    });
    baseRow->addWidget(baseLine_);
    baseRow->addWidget(removeBase_);
    baseRow->addStretch(1);
    make->addLayout(baseRow);
    quantityLine_ = new QLabel(makePackage_);
    make->addWidget(quantityLine_);
    selectBase_ = new QPushButton(makePackage_);
    selectBase_->setObjectName(QStringLiteral("product_select_base"));
    connect(selectBase_, &QPushButton::clicked, this, &ProductPackagingTab::showSelectBaseProductDialog);
    make->addWidget(selectBase_, 0, Qt::AlignLeft);
    column->addWidget(makePackage_);
    column->addStretch(1);
}

// Empties the card list for the next refresh(). The cards are deleted at once, so no pointer to a
// card or to a widget in it may be kept across a refresh.
void ProductPackagingTab::clearCards()
{
    while (QLayoutItem* item = cards_->takeAt(0)) {
        // Deleting a layout item does not delete the widget it holds, so the widget goes first,
        // while the item can still name it.
        delete item->widget();
        delete item;
    }
}

// Brings the tab in line with the page's state and can be called at any time. The card area shows
// the first case that applies: nothing while loading, the base product if this product is itself a
// package, a note if it has no packages, else one card for each package.
void ProductPackagingTab::refresh()
{
    const ProductDetailsState& s = page_.state();
    // A product has no id until its first save, so an empty id means a new product.
    const bool stored = !s.currentProduct_.id.isEmpty();
    // Hidden for a new product, which has no id yet for a relation to point to, and for a product
    // that is itself a package, so the button offers no package of a package.
    createPackage_->setVisible(stored && !s.packageRelation_);
    // Comes before the cases below, so the cards of the last state are gone even when only the
    // loading bar follows.
    clearCards();
    loading_->setVisible(s.isLoadingPackages_);
    if (s.isLoadingPackages_) {
        // The bar alone until the relations are read.
    } else if (s.packageRelation_) {
        cards_->addWidget(baseProductCard(*s.packageRelation_));
    } else if (s.packages_.empty()) {
        auto* card = packagingCardFrame(this);
        auto* row = new QVBoxLayout(card);
        row->addWidget(new QLabel(productText("No packages found for this product",
                                              "لا توجد عبوات لهذا المنتج"), card));
        cards_->addWidget(card);
    } else {
        for (const ProductPackage& p : s.packages_) cards_->addWidget(packageCard(p));
    }
    // The opposite condition to the create button's: a base product can be chosen only before the
    // first save, and only while editing.
    makePackage_->setVisible(!stored && s.isEditing_);
    const bool chosen = s.pendingBaseProductId_.has_value();
    baseLine_->setVisible(chosen);
    removeBase_->setVisible(chosen);
    if (chosen) {
        // Looked up on each refresh, so the line shows the base product's name as it is stored
        // now; the state holds only its id.
        const auto base = packagingLookup(page_.database(), *s.pendingBaseProductId_);
        baseLine_->setText(productText("Base Product: ", "المنتج الأساسي: ") +
                           (base ? base->name : productText("Loading...", "جار التحميل...")));
    }
    quantityLine_->setVisible(s.pendingPackageQuantity_.has_value());
    if (s.pendingPackageQuantity_)
        quantityLine_->setText(productText("Quantity per Package: %1",
                                           "الكمية في العبوة: \u2066%1\u2069").arg(*s.pendingPackageQuantity_));
    selectBase_->setText(chosen ? productText("Change Base Product", "تغيير المنتج الأساسي")
                                : productText("Select Base Product", "اختر المنتج الأساسي"));
    selectBase_->setIcon(MaterialIcons::icon(chosen ? kPackagingEditIcon : kPackagingAddIcon, AppTheme::current().scheme.onPrimary, 18));
    selectBase_->setEnabled(s.isEditing_);
}

// The card of one package made from the page's product. The relation gives the quantity and
// barcode, a lookup gives the package's own name, and the stock comes from the page's product,
// since packages are counted from the base product's stock.
QWidget* ProductPackagingTab::packageCard(const ProductPackage& package)
{
    const ProductDetailsState& s = page_.state();
    const auto product = packagingLookup(page_.database(), package.packageProductId);
    auto* card = packagingCardFrame(this);
    card->setObjectName(QStringLiteral("package_card"));
    auto* column = new QVBoxLayout(card);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(
        new QLabel(product ? product->name : productText("Package #", "عبوة #") + package.packageProductId, card));
    titleRow->addStretch(1);
    if (s.isEditing_) {
        // The bin in the error colour: deleting is not the card's quiet action.
        auto* remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("package_delete"));
        remove->setIcon(MaterialIcons::icon(kPackagingDeleteIcon, appColors().error, 20));
        remove->setIconSize(QSize(20, 20));
        remove->setAutoRaise(true);
        remove->setToolTip(productText("Delete", "حذف"));
        remove->setAccessibleName(remove->toolTip());
        remove->setCursor(Qt::PointingHandCursor);
        // Takes the relation's id by value, because the package belongs to a list in the page's
        // state that can be reloaded before the click. It is the id of the relation, not of the
        // package product.
        connect(remove, &QToolButton::clicked, this, [this, id = package.id] { deletePackage(id); });
        titleRow->addWidget(remove);
    }
    column->addLayout(titleRow);
    // The product's own figure serves only when the page has no warehouse rows. With rows their
    // sum replaces it and is not added to it: rows of 30 and 20 give a base stock of 50, whatever
    // the product says.
    qint64 baseStock = s.currentProduct_.displayStockQuantity;
    if (!page_.warehouseStock().empty()) {
        baseStock = 0;
        for (const auto& w : page_.warehouseStock()) baseStock += w.displayStockQuantity;
    }
    // With a base stock of 50 and 6 in a package, the service is asked how many packages 50 pieces
    // make. A package product that is missing or deleted counts as 0 without asking.
    const qint64 n = product ? PackagingService::packagesFromStock(baseStock, package.quantity) : 0;
    column->addWidget(new QLabel(productText("Quantity: %1 packages", "الكمية: \u2066%1\u2069 عبوات").arg(n), card));
    // The name goes in last, so a percent sign with a digit inside a product's name stays as text
    // and is not taken for a place to fill.
    column->addWidget(
        new QLabel(productText("%1 %2 per package", "\u2066%1\u2069 %2 في العبوة")
                       .arg(package.quantity)
                       .arg(s.currentProduct_.name),
                   card));
    if (package.packageBarcode)
        column->addWidget(new QLabel(productText("Barcode: ", "الباركود: ") + *package.packageBarcode, card));
    return card;
}

// The reverse of packageCard(): here the page's product is the package, and the product looked up
// is the base it is made from.
QWidget* ProductPackagingTab::baseProductCard(const ProductPackage& relation)
{
    const auto base = packagingLookup(page_.database(), relation.baseProductId);
    auto* card = packagingCardFrame(this);
    card->setObjectName(QStringLiteral("base_product_card"));
    auto* column = new QVBoxLayout(card);
    column->addWidget(sectionHeader(card, productText("Base Product", "المنتج الأساسي"), "base_product_title"));
    column->addWidget(new QLabel(
        base ? base->name : productText("Base Product #", "المنتج الأساسي #") + relation.baseProductId, card));
    column->addWidget(new QLabel(
        productText("%1 %2 per package", "\u2066%1\u2069 %2 في العبوة")
            .arg(relation.quantity)
            .arg(base ? base->name : productText("items", "قطع")),
        card));
    // Counts from the stock in the base product's stored row, since the page's stock figures
    // belong to the package product. Without a base row the answer is 0.
    const qint64 n = base ? PackagingService::packagesFromStock(base->stockQuantity, relation.quantity) : 0;
    column->addWidget(new QLabel(productText("Available: %1 packages", "المتاح: \u2066%1\u2069 عبوات").arg(n), card));
    if (relation.packageBarcode)
        column->addWidget(new QLabel(productText("Package Barcode: ",
                                                 "باركود العبوة: ") + *relation.packageBarcode, card));
    return card;
}

// Asks for the new package and stores it when the form is answered. The answer may come after the
// page has closed, so the callback reaches the page only through the guarded tab pointer.
void ProductPackagingTab::showCreatePackageDialog()
{
    const QPointer<ProductPackagingTab> self(this);
    // Only a suggestion for the form: a product named Tea gives "Tea Pack".
    const QString defaultName = page_.state().currentProduct_.name + QStringLiteral(" Pack");
    page_.prompts().createPackage(&page_, defaultName, [self](const NewPackageForm& form) {
        if (!self) return;
        ProductDetailsPage& page = self->page_;
        // Read when the answer comes, not when the dialog opens. It is a copy, so changes to the
        // page's state during the steps below do not reach it.
        const Product base = page.state().currentProduct_;
        try {
            PackagingService packaging(page.database());
            const Product package = PackagingService::packageProductOf(base, form.name.trimmed(), form.quantity,
                                                                       form.barcode);
            const auto ids = packaging.createPackageProduct(package, base.id, form.quantity);
            // The second id is the relation's. A relation that reads back is added to the list
            // directly; if it does not, the page loads its packages again. The list changes only
            // after the package is created, so a creation that throws leaves it as it was.
            if (const auto relation = packaging.getPackageById(ids.second))
                page.state().packages_.push_back(*relation);
            else
                page.loadPackages();
            self->refresh();
            EnhancedSnackBar::showSuccessOnceDurable(
                &page, page.database().connection().whenDurable(),
                productText("Package created successfully", "تم إنشاء العبوة بنجاح"));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error creating package"), error);
            EnhancedSnackBar::showError(&page,
                                        productText("Failed to create package: ",
                                                    "فشل في إنشاء العبوة: ") + QString::fromUtf8(error.what()));
        }
    });
}

// Offers the base products for a new package product. The choice is kept as pending in the page's
// state, and nothing is written to the database here.
void ProductPackagingTab::showSelectBaseProductDialog()
{
    ProductDetailsState& s = page_.state();
    const auto offered = PackagingService(page_.database()).baseProductChoices(s.currentProduct_.id);
    if (offered.empty()) {
        EnhancedSnackBar::showWarning(&page_, productText("No products available to use as base product",
                                                          "لا توجد منتجات متاحة لاستخدامها كمنتج أساسي"));
        return;
    }
    std::optional<BaseProductChoice> current;
    // Opens the dialog on the earlier choice, if there is one; a base without a quantity is passed
    // with 0.
    if (s.pendingBaseProductId_) current = BaseProductChoice{*s.pendingBaseProductId_, s.pendingPackageQuantity_.value_or(0)};
    const QPointer<ProductPackagingTab> self(this);
    // The callback keeps its own copy of the offered products, so the chosen id is matched against
    // the list the user saw. An id that is not in it changes nothing, and neither does a quantity
    // below 1.
    page_.prompts().selectBaseProduct(&page_, offered, current, [self, offered](const BaseProductChoice& choice) {
        if (!self || choice.quantity < 1) return;
        for (const Product& p : offered) {
            if (p.id != choice.baseProductId) continue;
            ProductDetailsState& st = self->page_.state();
            st.pendingBaseProductId_ = p.id;
            st.pendingPackageQuantity_ = choice.quantity;
            const double n = double(choice.quantity);
            // The package's starting price and cost are the base's, converted from USD and
            // multiplied by the quantity, and they replace what was typed. Rounding comes last:
            // 0.333 a piece times 12 is 3.996 and gives "4.00", where rounding first would give
            // 3.96.
            st.texts_.price = QString::number(CurrencyService::convertFromUSD(p.price) * n, 'f', 2);
            st.texts_.cost = QString::number(CurrencyService::convertFromUSD(p.cost) * n, 'f', 2);
            // The whole page is refreshed, not just this tab, because the price and cost texts
            // changed too and this tab does not show them.
            self->page_.refresh();
            return;
        }
    });
}

// Asks first and deletes only on a yes. Takes the relation's id, as the cards pass it.
void ProductPackagingTab::deletePackage(qint64 relationId)
{
    const QPointer<ProductPackagingTab> self(this);
    page_.prompts().confirm(&page_, productText("Delete Package", "حذف العبوة"),
                            productText("Are you sure you want to delete this package?",
                                        "هل أنت متأكد أنك تريد حذف هذه العبوة؟"),
                            productText("Delete", "حذف"), appColors().error, [self, relationId](bool yes) {
                                if (!self || !yes) return;
                                ProductDetailsPage& page = self->page_;
                                try {
                                    // The delete comes before the reload: if it throws, the reload
                                    // is skipped and the cards stay as they were.
                                    PackagingService(page.database()).deletePackage(relationId);
                                    page.loadPackages();
                                    EnhancedSnackBar::showSuccessOnceDurable(
                                        &page, page.database().connection().whenDurable(),
                                        productText("Package deleted successfully", "تم حذف العبوة بنجاح"));
                                } catch (const std::exception& error) {
                                    AppLogger::e(QStringLiteral("Error deleting package"), error);
                                    EnhancedSnackBar::showError(&page, productText("Failed to delete package: ",
                                                                                   "فشل في حذف العبوة: ") +
                                                                           QString::fromUtf8(error.what()));
                                }
                            });
}

}  // namespace orvo

#include "moc_product_packaging_tab.cpp"
