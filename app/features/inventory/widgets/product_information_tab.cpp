/*
 * Shows the product's main fields and writes what is typed straight into the page's state. A
 * keystroke goes from the field to its text in the state and then to the page's textsEdited;
 * refresh carries the state back to the widgets. The category decides which subcategories are
 * loaded, and a new name for either can be made with Enter or with the create row under the
 * picker. filling_ marks the time a picker is refilled by code, so that its signals are not taken
 * for the user's edits.
 */
#include "app/features/inventory/widgets/product_information_tab.h"

#include "app/data/data_service.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/product_text.h"

#include "app/services/money/currency_service.h"
#include "app/utils/search_text.h"
#include "app/services/money/tax_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/info_tile.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// A symbol in the primary colour on a light tint of it, as the value tiles
// draw theirs; it follows a theme switched while it shows.
QLabel* tintedSymbol(QWidget* parent, const char* name, char16_t glyph)
{
    auto* symbol = new QLabel(parent);
    symbol->setObjectName(QString::fromLatin1(name));
    symbol->setFixedSize(24, 24);
    symbol->setAlignment(Qt::AlignCenter);
    // The pixmap and the tint are set here and nowhere else, so a change of theme replaces both
    // together.
    ThemeChange::follow(symbol, [symbol, glyph] {
        const QColor primary = AppTheme::current().scheme.primary;
        symbol->setPixmap(MaterialIcons::pixmap(glyph, primary, 16, symbol->devicePixelRatioF()));
        QColor tint = primary;
        tint.setAlphaF(0.12f);
        symbol->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 6px;").arg(tint.name(QColor::HexArgb)));
    });
    return symbol;
}

}  // namespace

// The tab keeps a reference to the page and calls into it from its handlers, so the page must
// outlive it.
ProductInformationTab::ProductInformationTab(ProductDetailsPage& page) : page_(page)
{
    setObjectName(QStringLiteral("product_information_tab"));
    // Two equal columns: barcode and QR code, price and cost, category and subcategory.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(16);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The fields below keep pointers to these texts, so the page's state must stay at the same
    // address. Assigning new values into it, as resetForNewProduct does, keeps the pointers valid.
    ProductFormTexts& t = page_.state().texts_;
    grid->addWidget(makeProductSectionHeader(this, productText("Basic Details", "التفاصيل الأساسية"), 0xea67 /* badge */,
                                             "product_basic_details"),
                    0, 0, 1, 2);
    sku_ = addTile(QStringLiteral("product_barcode"), productText("Barcode", "الباركود"), 0xe8f3, &t.sku);
    sku_->setToolTip(productText("Click to edit barcode", "انقر لتعديل الباركود"));
    qr_ = addTile(QStringLiteral("product_qr"), productText("QR Code", "رمز QR"), 0xe3c2, &t.qr);
    // A recurring product's price lives in its plans: its tile starts no editing.
    price_ = addTile(QStringLiteral("product_price"), productText("Price", "السعر"), 0xe54e, &t.price,
                     [this] { return !page_.state().isRecurring_; });
    // The price column: the tile, then the tax hint and the recurring note under it.
    auto* priceColumn = new QVBoxLayout;
    priceColumn->setSpacing(8);
    priceColumn->addWidget(price_);
    buildTaxHint();
    priceColumn->addWidget(taxHint_);
    // Connected after addTile made its own connection to the same signal. Slots run in the order
    // they were connected, so the state already holds the new price when the hint reads it.
    connect(price_->controller(), &QLineEdit::textEdited, this, [this] { refreshTaxHint(); });
    buildRecurringBadge();
    priceColumn->addWidget(recurringRow_);
    // Takes the spare height, so the tile stays at the top when the hint or the note is hidden.
    priceColumn->addStretch(1);
    cost_ = addTile(QStringLiteral("product_cost"), productText("Cost", "التكلفة"), 0xe227, &t.cost);
    QWidget* categoryCard = nullptr;
    QWidget* subcategoryCard = nullptr;
    category_ = addChoice(QStringLiteral("product_category"), productText("Category", "الفئة"), &t.category,
                          categoryCard);
    subcategory_ = addChoice(QStringLiteral("product_subcategory"), productText("Subcategory", "الفئة الفرعية"),
                             &t.subcategory, subcategoryCard);
    // Made after the categories above it, so Tab reaches it after them.
    openingStock_ = addTile(QStringLiteral("product_opening_stock"), productText("Opening Stock", "المخزون الافتتاحي"),
                            0xe1db, &t.stock);
    grid->addWidget(sku_, 1, 0, Qt::AlignTop);
    grid->addWidget(qr_, 1, 1, Qt::AlignTop);
    grid->addLayout(priceColumn, 2, 0);
    grid->addWidget(cost_, 2, 1, Qt::AlignTop);
    grid->addWidget(categoryCard, 3, 0, Qt::AlignTop);
    grid->addWidget(subcategoryCard, 3, 1, Qt::AlignTop);
    grid->addWidget(openingStock_, 4, 0, Qt::AlignTop);
    // An empty last row takes the remaining height and keeps the fields together at the top.
    grid->setRowStretch(5, 1);
    // Runs after the handler made in addChoice, which has by then stored the new category that
    // loadSubcategories reads. The box is editable, so this happens for typed text as well as for
    // a chosen entry. While filling_ is set the text came from the state and nothing is loaded.
    connect(category_, &QComboBox::currentTextChanged, this, [this] {
        if (!filling_) loadSubcategories();
    });
    connect(category_->lineEdit(), &QLineEdit::returnPressed, this, [this] { submitCategory(); });
    connect(subcategory_->lineEdit(), &QLineEdit::returnPressed, this, [this] { submitSubcategory(); });
    createCategory_ = addCreateRow(categoryCard, QStringLiteral("product_category_create"));
    createSubcategory_ = addCreateRow(subcategoryCard, QStringLiteral("product_subcategory_create"));
    connect(createCategory_, &QPushButton::clicked, this, [this] { createTyped(true); });
    connect(createSubcategory_, &QPushButton::clicked, this, [this] { createTyped(false); });
    // Connected last because refreshCreateRows uses both create rows, which must exist before the
    // first signal arrives.
    for (QComboBox* box : {category_, subcategory_})
        connect(box->lineEdit(), &QLineEdit::textChanged, this, [this] { refreshCreateRows(); });
}

// Under a picker: makes the typed name a new choice, also when a listed name contains it.
QPushButton* ProductInformationTab::addCreateRow(QWidget* card, const QString& objectName)
{
    auto* row = new QPushButton(MaterialIcons::icon(0xe145 /* add */, AppTheme::current().scheme.primary, 18), QString(),
                                card);
    row->setObjectName(objectName);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; }"));
    // Stays hidden until refreshCreateRows finds a name to offer.
    row->hide();
    // Needs the layout that addChoice gave the card; the row goes under the picker.
    card->layout()->addWidget(row);
    return row;
}

// Decides for each picker whether its create row shows. It depends on the edit mode, the typed
// text, the known names and the chosen category, so it has to run again when one of them changes.
void ProductInformationTab::refreshCreateRows()
{
    const bool editing = page_.state().isEditing_;
    auto offer = [editing](QPushButton* row, const QString& typed, const QStringList& choices, bool allowed) {
        const QString name = typed.trimmed();
        // The whole name is compared, ignoring letter case. With "Tea Cups" listed, "Tea" is
        // offered as new, while "tea cups" is not.
        const bool known = std::any_of(choices.begin(), choices.end(), [&name](const QString& c) {
            return c.compare(name, Qt::CaseInsensitive) == 0;
        });
        row->setVisible(editing && allowed && !name.isEmpty() && !known);
        // The Arabic text puts the name between direction isolates, so a Latin name does not
        // disturb the order of the words and quotes around it.
        row->setText(productText("Create: \"%1\"", "إنشاء: \"\u2068%1\u2069\"").arg(name));
    };
    offer(createCategory_, category_->lineEdit()->text(), page_.categories(), true);
    // A subcategory belongs to a category: with none chosen nothing is offered.
    offer(createSubcategory_, subcategory_->lineEdit()->text(), subcategories_,
          !page_.state().texts_.category.trimmed().isEmpty());
}

// Adds the typed name to the known ones and makes it the current choice. Unlike Enter, it takes
// the name exactly as typed, apart from spaces at the ends, and does not look for a listed name
// that contains it.
void ProductInformationTab::createTyped(bool category)
{
    QComboBox* box = category ? category_ : subcategory_;
    // Read before the refill below, which clears the box and puts the state's text back into it.
    const QString name = box->lineEdit()->text().trimmed();
    if (name.isEmpty()) return;
    if (category) {
        page_.addCategory(name);
        fill(category_, pickerOptions(page_.categories(), {}), page_.state().texts_.category);
    } else {
        // Repeats the condition under which the row is offered, so no subcategory is added without
        // a category.
        if (page_.state().texts_.category.trimmed().isEmpty()) return;
        if (!subcategories_.contains(name)) subcategories_ << name;
        fill(subcategory_, pickerOptions(subcategories_, {}), page_.state().texts_.subcategory);
    }
    // Comes after fill, when filling_ is false again, so a changed text reaches the state through
    // the usual handler.
    box->setEditText(name);
    // Setting a text the box already shows sends no signal, so the subcategories are loaded here
    // as well.
    if (category) loadSubcategories();
    refreshCreateRows();
}

// While the product is recurring its price lives in its plans: a badge opens them.
void ProductInformationTab::buildRecurringBadge()
{
    recurringRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(recurringRow_);
    row->setContentsMargins(0, 0, 0, 0);
    recurringBadge_ = new QToolButton(recurringRow_);
    recurringBadge_->setObjectName(QStringLiteral("recurring_prices_badge"));
    recurringBadge_->setText(productText("\u21BB Recurring prices \u2197", "\u21BB أسعار التكرار \u2197"));
    recurringBadge_->setCursor(Qt::PointingHandCursor);
    // The accent is read once. The badge uses it at an alpha of 30 out of 255 as its background
    // and in full for the text, the border and the background under the pointer.
    const QColor accent = AppTheme::current().colors.accentPurple;
    recurringBadge_->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %2; border-radius: 6px; "
                       "padding: 2px 8px; } QToolButton:hover { background: %2; color: white; }")
            .arg(QColor(accent.red(), accent.green(), accent.blue(), 30).name(QColor::HexArgb), accent.name()));
    connect(recurringBadge_, &QToolButton::clicked, this, [this] { page_.showRecurringSettings(false); });
    auto* note = new QLabel(productText("Recurring product - price managed in Recurring Prices",
                                        "منتج متكرر - يُدار السعر في أسعار التكرار"), recurringRow_);
    note->setObjectName(QStringLiteral("recurring_price_note"));
    row->addWidget(recurringBadge_);
    note->setWordWrap(true);
    row->addWidget(note, 1);
}

void ProductInformationTab::buildTaxHint()
{
    taxHint_ = new QWidget(this);
    taxHint_->setObjectName(QStringLiteral("product_tax_hint"));
    // Lets a plain widget paint the border its style sheet asks for.
    taxHint_->setAttribute(Qt::WA_StyledBackground);
    const QColor border = AppTheme::current().colors.border;
    // The selector names this one widget, so the icon and text labels inside do not get a border
    // too.
    taxHint_->setStyleSheet(QStringLiteral("QWidget#product_tax_hint { border: 1px solid %1; border-radius: 6px; }")
                                .arg(border.name()));
    auto* row = new QHBoxLayout(taxHint_);
    row->setContentsMargins(8, 4, 8, 4);
    taxHintIcon_ = new QLabel(taxHint_);
    taxHintText_ = new QLabel(taxHint_);
    taxHintText_->setObjectName(QStringLiteral("product_tax_hint_text"));
    row->addWidget(taxHintIcon_);
    row->addWidget(taxHintText_, 1);
}

// Gives no text when there is no tax, a fixed sentence when prices include it, and otherwise the
// total for the typed price. The rate is rounded for display alone: 7.5 reads as 8%, while the
// total comes from TaxService and not from the rounded figure. An empty or unreadable price counts
// as 0.
std::optional<QString> ProductInformationTab::taxHintText(const QString& priceText)
{
    const double percentage = TaxService::taxPercentage();
    // Written as a negation so that a rate that is not a number gives no hint either.
    if (!(percentage > 0)) return std::nullopt;
    if (TaxService::taxIncluded()) return productText("Tax included in price", "الضريبة مشمولة في السعر");
    bool ok = false;
    double price = latinNumberText(priceText.trimmed()).toDouble(&ok);
    if (!ok) price = 0;
    // The typed price is in the main currency already.
    return productText("With %1% tax: %2", "مع ضريبة \u2066%1%\u2069: \u2066%2\u2069")
        .arg(std::lround(percentage))
        .arg(CurrencyService::formatMainCurrency(TaxService::calculateTotalWithTax(price)));
}

// Reads the price from the state, not from the field, so the state must be updated first.
void ProductInformationTab::refreshTaxHint()
{
    const auto text = taxHintText(page_.state().texts_.price);
    taxHint_->setVisible(text.has_value());
    if (!text) return;
    taxHintText_->setText(*text);
    const QColor tone = palette().color(QPalette::PlaceholderText);
    taxHintIcon_->setPixmap(MaterialIcons::pixmap(TaxService::taxIncluded() ? 0xe88e : 0xe8b0, tone, 16));
}

// `target` is the text in the state that this tile edits. An empty `tappable` means a tap may
// always start editing; otherwise it is asked at each tap, so the answer follows the current
// state.
InfoTile* ProductInformationTab::addTile(const QString& objectName, const QString& label, char16_t icon,
                                        QString* target, std::function<bool()> tappable)
{
    InfoTile::Options options;
    options.label = label;
    options.icon = icon;
    options.onTap = [this, tappable = std::move(tappable)] {
        if (!page_.state().isEditing_ && (!tappable || tappable())) page_.enableEditing();
    };
    auto* tile = new InfoTile(std::move(options), this);
    QLineEdit* field = tile->controller();
    field->setObjectName(objectName);
    // textEdited is sent for the user's typing and not for setText, so refresh can fill the field
    // without marking the product as edited. The text is stored untrimmed; trimming is left to the
    // code that reads it.
    connect(field, &QLineEdit::textEdited, this, [this, target](const QString& text) {
        *target = text;
        page_.textsEdited();
    });
    // Enter leaves the field; no other field takes the keyboard.
    connect(field, &QLineEdit::returnPressed, field, [field] { field->clearFocus(); });
    return tile;
}

// Builds the card with its header and an editable picker, returns the picker and hands the card
// back through `card`, so the caller can place it in the grid and add the create row to it.
QComboBox* ProductInformationTab::addChoice(const QString& objectName, const QString& label, QString* target,
                                            QWidget*& card)
{
    card = new QWidget(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The card's header: a small tinted symbol, then its name.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // The object name selects the symbol and its name, so renaming "product_category" in the
    // constructor means changing it here too.
    const bool isCategory = objectName == QLatin1String("product_category");
    header->addWidget(tintedSymbol(card, isCategory ? "product_category_icon" : "product_subcategory_icon",
                                   isCategory ? char16_t(0xe574) /* category */ : char16_t(0xe892) /* label */));
    auto* title = new QLabel(label, card);
    title->setObjectName(objectName + QStringLiteral("_label"));
    header->addWidget(title, 1);
    column->addLayout(header);
    auto* box = new QComboBox(card);
    box->setObjectName(objectName);
    box->setEditable(true);
    // Enter must not put the raw text into the list; submitCategory and submitSubcategory decide
    // which name is taken.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->installEventFilter(this);
    // Typing narrows the list to the names containing the text, in any letter case.
    box->completer()->setFilterMode(Qt::MatchContains);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    connect(box, &QComboBox::currentTextChanged, this, [this, target](const QString& text) {
        // currentTextChanged is sent for changes made by code as well. The flag stops those of a
        // refill, and the comparison stops a text the state already holds from counting as an
        // edit.
        if (filling_ || *target == text) return;
        *target = text;
        page_.textsEdited();
    });
    // A search symbol before the text.
    auto* search = box->lineEdit()->addAction(QIcon(), QLineEdit::LeadingPosition);
    search->setObjectName(objectName + QStringLiteral("_search_icon"));
    // The action starts with an empty icon and is given its symbol here, in the colour of the
    // current theme.
    ThemeChange::follow(box, [search] {
        search->setIcon(MaterialIcons::icon(0xe8b6 /* search */, AppTheme::current().colors.textSecondary, 18));
    });
    column->addWidget(box);
    return box;
}

// A tap on a field in view mode starts editing.
bool ProductInformationTab::eventFilter(QObject* watched, QEvent* event)
{
    // The press is not consumed: it goes on to the box after editing has started.
    if (event->type() == QEvent::MouseButtonPress && !page_.state().isEditing_) page_.enableEditing();
    return QWidget::eventFilter(watched, event);
}

// Keeps the choices that contain `query` in any letter case and sorts them ignoring case. From
// "Tea", "Cups" and "coffee", the query "c" gives "coffee", "Cups". A blank query keeps them all,
// which is how the pickers are filled.
QStringList ProductInformationTab::pickerOptions(const QStringList& choices, const QString& query)
{
    const QString needle = query.trimmed().toLower();
    QStringList options;
    for (const QString& choice : choices)
        if (needle.isEmpty() || choice.toLower().contains(needle)) options << choice;
    // Names that differ in letter case alone compare as equal, and the stable sort leaves them in
    // the order they came.
    std::stable_sort(options.begin(), options.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return options;
}

// What Enter takes: the first listed name, in sorted order, that contains the text, or the trimmed
// text itself when none does. With "Coffee" and "Tea" listed, "cof" gives "Coffee" and "Juice"
// gives "Juice". Blank text gives an empty name, which the callers ignore.
QString ProductInformationTab::submittedName(const QStringList& choices, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    const QStringList options = pickerOptions(choices, trimmed);
    return options.isEmpty() ? trimmed : options.first();
}

// The text is in the main currency already, so it is formatted without conversion. An empty or
// unreadable amount is shown as zero.
QString ProductInformationTab::amountShown(const QString& amountText)
{
    bool ok = false;
    const double amount = latinNumberText(amountText.trimmed()).toDouble(&ok);
    return CurrencyService::formatMainCurrency(ok ? amount : 0);
}

// Takes the name Enter stands for and makes it known to the page first if it is new, so that the
// refilled list contains it.
void ProductInformationTab::submitCategory()
{
    const QString name = submittedName(page_.categories(), category_->lineEdit()->text());
    if (name.isEmpty()) return;
    if (!page_.categories().contains(name)) {
        page_.addCategory(name);
        fill(category_, pickerOptions(page_.categories(), {}), page_.state().texts_.category);
    }
    // A different text sends the change signal, which stores the category and loads its
    // subcategories: "cof" becoming "Coffee" goes this way. An equal text sends none, so the load
    // is called directly.
    if (category_->currentText() != name) category_->setEditText(name);
    else loadSubcategories();
}

// A subcategory belongs to a category: with none chosen Enter takes nothing.
void ProductInformationTab::submitSubcategory()
{
    if (page_.state().texts_.category.trimmed().isEmpty()) return;
    const QString name = submittedName(subcategories_, subcategory_->lineEdit()->text());
    if (name.isEmpty()) return;
    // A new subcategory is added to this tab's own list, unlike a category, which goes to the
    // page.
    if (!subcategories_.contains(name)) {
        subcategories_ << name;
        fill(subcategory_, pickerOptions(subcategories_, {}), page_.state().texts_.subcategory);
    }
    // An equal text needs no further step here, because nothing is loaded for a subcategory.
    if (subcategory_->currentText() != name) subcategory_->setEditText(name);
}

// Replaces the whole list with what the catalogue holds for the current category; without a
// category the list is empty and the database is not asked. A name added to the list by hand lasts
// until the next load, unless the catalogue returns it too.
void ProductInformationTab::loadSubcategories()
{
    const QString category = page_.state().texts_.category;
    subcategories_ = category.isEmpty() ? QStringList()
                                        : DataService(page_.database()).catalogue().getSubcategoriesByCategory(category);
    fill(subcategory_, pickerOptions(subcategories_, {}), page_.state().texts_.subcategory);
}

// Brings a picker in line with the state: its list, its text and whether it can be edited. The
// flag holds back the handlers of currentTextChanged; the create rows listen to the line edit's
// textChanged and are still refreshed meanwhile.
void ProductInformationTab::fill(QComboBox* box, const QStringList& choices, const QString& text)
{
    filling_ = true;  // no edit signals while refilled
    // The list is rebuilt when its length or an entry differs, so a refresh with the same choices
    // leaves the box's entries alone.
    if (box->count() != choices.size() || [&] {
            for (int i = 0; i < choices.size(); ++i)
                if (box->itemText(i) != choices[i]) return true;
            return false;
        }()) {
        box->clear();
        box->addItems(choices);
    }
    // Must come after the rebuild: adding items to an emptied box can select the first one and
    // show its name. When the text is already right it is not set again, which would move the
    // cursor while the user types.
    if (box->currentText() != text) box->setEditText(text);
    const bool editing = page_.state().isEditing_;
    box->lineEdit()->setReadOnly(!editing);
    // While editing, a typed name can be cleared in one click.
    box->lineEdit()->setClearButtonEnabled(editing);
    const bool isCategory = box == category_;
    box->lineEdit()->setPlaceholderText(
        editing ? (isCategory ? productText("Type to search or select category", "اكتب للبحث أو اختر الفئة")
                              : productText("Type to search or select subcategory", "اكتب للبحث أو اختر الفئة الفرعية"))
                : (isCategory ? productText("No category",
                                            "بدون فئة") : productText("No subcategory", "بدون فئة فرعية")));
    // Cleared last, once the list and text are in place. A return added above without clearing it
    // would make the pickers ignore the user's typing.
    filling_ = false;
}

// Carries the state to every field and can be called repeatedly, also while the user is typing.
void ProductInformationTab::refresh()
{
    const ProductDetailsState& s = page_.state();
    const bool editing = s.isEditing_;
    // A tile has two texts: `shown` for viewing and `text` for editing. A price typed as 5 stays
    // "5" in the field and is formatted as money in the view. The field is set only when it
    // differs, which keeps the cursor in place.
    auto set = [](InfoTile* tile, const QString& text, bool editable, const QString& shown) {
        tile->setValue(shown);
        if (tile->controller()->text() != text) tile->controller()->setText(text);
        tile->setEditing(editable);
    };
    set(sku_, s.texts_.sku, editing, s.texts_.sku);
    set(qr_, s.texts_.qr, editing, s.texts_.qr);
    // A recurring price comes from its plans, not from this field.
    set(price_, s.texts_.price, editing && !s.isRecurring_, amountShown(s.texts_.price));
    set(cost_, s.texts_.cost, editing, amountShown(s.texts_.cost));
    // Only while the product is being made: a stored one's stock moves by counts and sales.
    const bool opening = s.currentProduct_.id.isEmpty() && s.productType_ != ProductType::service && !s.packageRelation_;
    set(openingStock_, s.texts_.stock, editing && opening, s.texts_.stock);
    // Hidden as well as locked, so a stored product, a service or a product with a package
    // relation does not show the field at all.
    openingStock_->setVisible(opening);
    refreshTaxHint();
    recurringRow_->setVisible(s.isRecurring_);
    // Refilling the category does not load its subcategories, because filling_ holds that handler
    // back. The next line shows the list from the last loadSubcategories.
    fill(category_, pickerOptions(page_.categories(), {}), s.texts_.category);
    fill(subcategory_, pickerOptions(subcategories_, {}), s.texts_.subcategory);
    // Comes after both pickers are filled, since the offer depends on the texts they now show and
    // on the edit mode, which may have changed without any text changing.
    refreshCreateRows();
}

}  // namespace orvo

#include "moc_product_information_tab.cpp"
