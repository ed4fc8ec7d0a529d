/*
 * Puts together a credit note from freely picked products, with no invoice behind it, for a
 * customer and a typed reason. Active products are loaded once; the search narrows them into
 * searchResults_, whose order matches the rows of results_, and a picked row becomes an entry of
 * chosen_ or raises its count. After a change to chosen_, rebuildSelected remakes the product rows
 * and refresh updates the total and the create button. canSubmit governs both that button and
 * submit, which writes through ReturnService and accepts the dialog, or keeps the input and shows
 * the exception's message.
 */
#include "app/features/documents/widgets/unreferenced_return_dialog.h"

#include "app/widgets/deferred_delete.h"
#include "app/core/app_logger.h"
#include "app/data/data_service.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/documents/widgets/return_dialog_look.h"
#include "app/l10n/locale_service.h"
#include "app/l10n/program_language.h"
#include "app/models/invoice_line.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <exception>

namespace orvo {
namespace {

// A found product: its name at the row's start and its price at the far end
// (the item's text holds both, parted by a tab).
class SearchResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws in two steps: the style paints the row's background and selection with no text, then
    // name and price are painted over it at opposite ends.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem look(option);
        initStyleOption(&look, index);
        // "Tea", a tab and "USD 3.50" part into the name "Tea" and the price "USD 3.50".
        // searchResultTexts writes the rows in this form, so the two must change together.
        const QString name = look.text.section(QLatin1Char('\t'), 0, 0);
        const QString price = look.text.section(QLatin1Char('\t'), 1);
        // Without this the style would draw the raw text, tab included, underneath the two parts
        // painted below.
        look.text.clear();
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &look, painter, view);
        const QRect r = option.rect.adjusted(8, 0, -8, 0);
        const bool rtl = option.direction == Qt::RightToLeft;
        const QFontMetrics metrics(option.font);
        const int priceWidth = metrics.horizontalAdvance(price);
        // Paired with the restore at the end, so the font and pen set here do not carry over to
        // the next thing the view paints.
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
        // Absolute: the painter already mirrors a plain left or right on the Arabic row.
        const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
        const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter;
        // Keeps the price's width and a 12 pixel gap free at the far end, on the left for
        // right-to-left rows. In a 300 pixel row with a 60 pixel price the name gets 300 - 72 =
        // 228 pixels, and a longer name is elided instead of running into the price.
        const QRect nameRect = r.adjusted(rtl ? priceWidth + 12 : 0, 0, rtl ? 0 : -(priceWidth + 12), 0);
        painter->drawText(nameRect, start, metrics.elidedText(name, Qt::ElideRight, nameRect.width()));
        painter->drawText(r, end, price);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Raises low rows to the font's height plus 12 pixels: an 18 pixel font gives at least 30.
        // Rows the style already makes taller are left alone.
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 12));
        return size;
    }
};

struct UnreferencedText {
    const char* key;
    const char* english;
    const char* arabic;
};

// Read through text(), which compares the keys one by one. A key used in the code but absent here
// appears in the dialog as the bare key.
constexpr UnreferencedText kUnreferencedTexts[] = {
    {"title", "Unreferenced Return", "مرتجع بدون مرجع"},
    {"explanation", "Create a credit note without linking to an original invoice. A customer and reason are required.",
     "إنشاء إشعار دائن بدون ربطه بفاتورة أصلية. يتطلب تحديد عميل وسبب."},
    {"customerPrompt", "Select a customer", "اختر عميلاً"},
    {"reasonLabel", "Reason for return", "سبب الإرجاع"},
    {"reasonHint", "e.g., Lost receipt, customer complaint...", "مثال: إيصال مفقود، شكوى عميل..."},
    {"searchHint", "Search products...", "البحث عن المنتجات..."},
    {"noneChosen", "Select Items to Return", "اختر العناصر للإرجاع"},
    {"refundTotal", "Refund Total", "إجمالي الاسترداد"},
    {"refundMethod", "Refund method", "طريقة الاسترداد"},
    {"cancel", "Cancel", "إلغاء"},
    {"create", "Create Return", "إنشاء مرتجع"},
};

// The search stops at the 20th match in loading order, so a later product comes up once the text
// is narrowed.
constexpr int kMaxSearchResults = 20;

}  // namespace

// db is kept as a reference and must outlive the dialog. The picker is stored and called when the
// customer box is pressed; without one the box does nothing.
UnreferencedReturnDialog::UnreferencedReturnDialog(AppDatabase& db, std::optional<QString> posSessionId,
                                                   CustomerPicker picker, QWidget* parent)
    : QDialog(parent), db_(db), posSessionId_(std::move(posSessionId)), picker_(std::move(picker))
{
    // Set before the first call of text(), which chooses the language by it. The window title two
    // lines on already depends on it.
    arabic_ = programIsArabic();
    setLayoutDirection(LocaleService::instance().layoutDirection());
    setWindowTitle(text("title"));
    setMaximumSize(550, 600);
    resize(550, 600);
    const AppColors& colors = appColors();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(buildHeader());
    auto* explanation = new QLabel(text("explanation"), this);
    explanation->setWordWrap(true);
    explanation->setStyleSheet(QStringLiteral("color: %1; font-size: 13pt;").arg(colors.textSecondary.name()));
    layout->addWidget(explanation);
    layout->addWidget(buildCustomerSection());

    layout->addWidget(new QLabel(text("reasonLabel") + QStringLiteral(" *"), this));
    reason_ = new QPlainTextEdit(this);
    reason_->setPlaceholderText(text("reasonHint"));
    TextLook::fitLines(reason_, 2);
    // Tab leaves the reason for the product search, as in any other field.
    reason_->setTabChangesFocus(true);
    // The typed reason starts at the reading side of the dialog's language.
    QTextOption reasonText = reason_->document()->defaultTextOption();
    reasonText.setTextDirection(layoutDirection());
    // The absolute flag is needed because Qt mirrors a plain right alignment in right-to-left
    // text, which would put the reason on the left.
    reasonText.setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft);
    reason_->document()->setDefaultTextOption(reasonText);
    // The reason is one of the conditions in canSubmit, so the create button is looked at again
    // with every change of the text.
    connect(reason_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    layout->addWidget(reason_);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(text("searchHint"));
    // Fires for typed and for programmatic changes alike, so clearing the field in addProduct also
    // empties the result list.
    connect(search_, &QLineEdit::textChanged, this, &UnreferencedReturnDialog::setSearchText);
    layout->addWidget(search_);
    results_ = new QListWidget(this);
    results_->setObjectName(QStringLiteral("unreferencedResults"));
    results_->setMaximumHeight(150);
    // A view does not take ownership of its delegate; the parent passed here is what gets it
    // deleted.
    results_->setItemDelegate(new SearchResultDelegate(results_));
    // Bordered, as the application sheet leaves lists bare.
    results_->setStyleSheet(QStringLiteral("#unreferencedResults { border: 1px solid %1; border-radius: 8px; }")
                                .arg(colors.border.name()));
    results_->hide();
    connect(results_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { addSearchResult(results_->row(item)); });
    layout->addWidget(results_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // On the dialog's own colour: the toolkit's base was a black panel on the dark theme.
    scroll->setObjectName(QStringLiteral("selectedProducts"));
    scroll->setStyleSheet(QStringLiteral("#selectedProducts, #selectedProducts > QWidget, #selectedProducts > QWidget > QWidget"
                                         " { background: transparent; }"));
    // The rows in here come and go: rebuildSelected empties the layout and fills it again, while
    // the area and the layout themselves stay.
    selectedArea_ = new QWidget(scroll);
    selectedLayout_ = new QVBoxLayout(selectedArea_);
    scroll->setWidget(selectedArea_);
    layout->addWidget(scroll, 1);

    errorLabel_ = new QLabel(this);
    errorLabel_->setWordWrap(true);
    errorLabel_->setStyleSheet(QStringLiteral("color: %1; font-size: 13pt;").arg(colors.error.name()));
    layout->addWidget(errorLabel_);
    layout->addWidget(buildBottomRow());

    // The keyboard's path: customer, reason, products; the dialog opens on the customer.
    setTabOrder(customerBox_, reason_);
    setTabOrder(reason_, search_);
    customerBox_->setFocus();

    // Products come first, as a search looks through products_ alone. rebuildSelected then puts in
    // the placeholder line, and refresh gives the customer box and the total their first text.
    loadProducts();
    rebuildSelected();
    refresh();
}

// Takes over Enter, from the main block or the keypad, while the search field has the focus. The
// event is accepted and kept from QDialog, which would otherwise press its default button, so a
// scanner's closing Enter adds the product and does not end the dialog.
void UnreferencedReturnDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() == search_) {
        // A name typed or a barcode scanned takes its product; Enter on an
        // empty search creates the return once it may.
        if (!search_->text().trimmed().isEmpty()) {
            addTypedProduct();
        } else if (canSubmit()) {
            submit();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Tries an exact barcode among all loaded products first, then the top row of the current search.
// If "123" is typed and one product is named "Cable 123" while another has the barcode 123, the
// second is taken. With no match it gives false and leaves the text in the field.
bool UnreferencedReturnDialog::addTypedProduct()
{
    const QString typed = search_->text().trimmed();
    // A scanned code is that product even where a name also holds the digits.
    for (const Product& p : products_) {
        if (p.barcode && !p.barcode->isEmpty() && *p.barcode == typed) {
            addProduct(p);
            return true;
        }
    }
    if (searchResults_.empty()) return false;
    addProduct(searchResults_.front());
    return true;
}

// The table is stored as UTF-8, which the Arabic entries need. The loop ends at the first equal
// key, so a repeated key would never reach its second entry.
QString UnreferencedReturnDialog::text(const char* key) const
{
    for (const UnreferencedText& t : kUnreferencedTexts) {
        if (std::strcmp(t.key, key) == 0) return QString::fromUtf8(arabic_ ? t.arabic : t.english);
    }
    return QString::fromLatin1(key);
}

QWidget* UnreferencedReturnDialog::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(ReturnDialogLook::iconLabel(0xe8b0 /* receipt */, appColors().error, 24, header));
    auto* title = new QLabel(text("title"), header);
    QFont font = title->font();
    font.setPointSize(16);
    font.setBold(true);
    title->setFont(font);
    row->addWidget(title, 1);
    auto* close = new QToolButton(header);
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, palette().color(QPalette::WindowText), 20));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

// Makes the button without text or colours. refresh supplies them, as they depend on whether a
// customer has been chosen.
QWidget* UnreferencedReturnDialog::buildCustomerSection()
{
    customerBox_ = new QPushButton(this);
    customerBox_->setObjectName(QStringLiteral("customerBox"));
    connect(customerBox_, &QPushButton::clicked, this, &UnreferencedReturnDialog::chooseCustomer);
    return customerBox_;
}

QWidget* UnreferencedReturnDialog::buildBottomRow()
{
    auto* bottom = new QWidget(this);
    auto* rows = new QVBoxLayout(bottom);
    rows->setContentsMargins(0, 0, 0, 0);
    // The refund method on a line of its own: beside the total and the two
    // buttons it held the dialog 180 px past its 550.
    auto* methodRow = new QHBoxLayout;
    methodRow->addStretch(1);
    methodRow->addWidget(new QLabel(text("refundMethod"), bottom));
    refundMethod_ = ReturnDialogLook::refundMethodBox(db_, bottom);
    methodRow->addWidget(refundMethod_);
    rows->addLayout(methodRow);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    totalLabel_ = new QLabel(bottom);
    QFont font = totalLabel_->font();
    font.setPointSize(16);
    font.setWeight(QFont::DemiBold);
    totalLabel_->setFont(font);
    row->addWidget(totalLabel_, 1);
    auto* cancel = new QPushButton(text("cancel"), bottom);
    // A text button: the filled look is the create button's alone.
    cancel->setObjectName(QStringLiteral("unreferencedCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    createButton_ = new QPushButton(text("create"), bottom);
    const ThemeData& theme = AppTheme::current();
    // The disabled state uses the same error colour at 0.4 opacity, so the button looks faded
    // rather than different while canSubmit is false.
    createButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 8px 16px;"
                                                " border-radius: 8px; } QPushButton:disabled { background: %3; }")
                                     .arg(theme.scheme.error.name(), theme.scheme.onError.name(),
                                          ReturnDialogLook::rgba(theme.scheme.error, 0.4)));
    connect(createButton_, &QPushButton::clicked, this, [this] { submit(); });
    row->addWidget(createButton_);
    return bottom;
}

// Inactive products are left out here and so can be found neither by name nor by barcode. If
// loading fails, the error is logged, products_ stays empty and the dialog still opens.
void UnreferencedReturnDialog::loadProducts()
{
    try {
        for (Product& p : DataService(db_).products().loadProducts()) {
            if (p.isActive) products_.push_back(std::move(p));
        }
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Loading products for an unreferenced return failed"), e);
    }
}

// Contacts are read afresh at each press, so one added meanwhile is offered. A failed load or a
// cancelled picker leaves the customer chosen before in place.
void UnreferencedReturnDialog::chooseCustomer()
{
    if (!picker_) return;
    std::vector<Contact> contacts;
    try {
        contacts = DataService(db_).contacts().loadContacts();
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Loading contacts for an unreferenced return failed"), e);
        return;
    }
    // The picker is outside code that may keep the event loop running, and the dialog can be
    // destroyed during that time. The guarded pointer turns null then, and the method returns
    // before it touches a member.
    QPointer<UnreferencedReturnDialog> self(this);
    const std::optional<Contact> picked = picker_(this, contacts);
    if (!self || !picked) return;
    selectCustomer(*picked);
    // The next thing asked for is the reason.
    if (reason_->toPlainText().trimmed().isEmpty()) reason_->setFocus();
}

void UnreferencedReturnDialog::selectCustomer(const Contact& contact)
{
    customer_ = contact;
    refresh();
}

// Needs no refresh of its own: setting the text emits textChanged, which is connected to it.
void UnreferencedReturnDialog::setReason(const QString& reason)
{
    reason_->setPlainText(reason);
}

// Serves both the field's signal and direct calls. A direct call with a new value sets the field,
// which runs this method once more from inside; the outer call then repeats the search with the
// same result. From the signal the texts are already equal, so there is no endless loop.
void UnreferencedReturnDialog::setSearchText(const QString& value)
{
    if (search_->text() != value) search_->setText(value);  // comes back here through textChanged
    searchResults_.clear();
    results_->clear();
    // An empty field lists nothing, rather than the first products of the stock.
    if (!value.isEmpty()) {
        const QString q = value.toLower();
        for (const Product& p : products_) {
            if (static_cast<int>(searchResults_.size()) >= kMaxSearchResults) break;
            // Finds part of a name or barcode regardless of case, unlike addTypedProduct, which
            // wants the whole barcode exactly.
            if (p.name.toLower().contains(q) || (p.barcode && p.barcode->toLower().contains(q)))
                searchResults_.push_back(p);
        }
    }
    // The rows are added in the order of searchResults_, so row n of the list is entry n of the
    // vector. addSearchResult relies on that; sorting the list alone would add the wrong product.
    for (const QString& row : searchResultTexts()) results_->addItem(row);
    results_->setVisible(!searchResults_.empty());
}

// Makes one row per result: the name, a tab, the main currency's code and the price converted from
// USD. SearchResultDelegate splits the row at that tab.
QStringList UnreferencedReturnDialog::searchResultTexts() const
{
    QStringList rows;
    const QString code = CurrencyService::mainCurrency();
    for (const Product& p : searchResults_) {
        rows << p.name + QStringLiteral("\t") + code + QLatin1Char(' ') +
                    ReturnDialogLook::money(CurrencyService::convertFromUSD(p.price));
    }
    return rows;
}

void UnreferencedReturnDialog::addSearchResult(int row)
{
    // QListWidget::row gives -1 for an item it does not hold, and a caller may pass any number, so
    // both ends are checked before indexing.
    if (row < 0 || row >= static_cast<int>(searchResults_.size())) return;
    addProduct(searchResults_[static_cast<std::size_t>(row)]);
}

// Keeps one entry for each product id: picking a product again raises its count by 1. The other
// methods count on this when they look an entry up by id.
void UnreferencedReturnDialog::addProduct(const Product& product)
{
    auto it = std::find_if(chosen_.begin(), chosen_.end(), [&](const Chosen& c) { return c.product.id == product.id; });
    if (it != chosen_.end()) {
        ++it->quantity;
    } else {
        // The price is converted once, when the product is first added, and stays with the entry.
        // The rows, the total and the stored lines all start from this figure.
        chosen_.push_back({product, 1, CurrencyService::convertFromUSD(product.price)});
    }
    // Clearing the field runs setSearchText, which empties searchResults_. product may refer to an
    // entry of that vector, so it must not be read from here on.
    search_->clear();
    rebuildSelected();
    refresh();
}

// A quantity of 0 or less removes the product, so entries in chosen_ hold at least 1 unit.
// Pressing minus at 1 goes this way. An id that was not chosen changes nothing.
void UnreferencedReturnDialog::updateQuantity(const QString& productId, qint64 quantity)
{
    if (quantity <= 0) {
        removeProduct(productId);
        return;
    }
    for (Chosen& c : chosen_) {
        if (c.product.id == productId) c.quantity = quantity;
    }
    rebuildSelected();
    refresh();
}

void UnreferencedReturnDialog::removeProduct(const QString& productId)
{
    std::erase_if(chosen_, [&](const Chosen& c) { return c.product.id == productId; });
    rebuildSelected();
    refresh();
}

qint64 UnreferencedReturnDialog::quantity(const QString& productId) const
{
    for (const Chosen& c : chosen_) {
        if (c.product.id == productId) return c.quantity;
    }
    return 0;
}

// With no original to take them from, tax rate, tax mode, currency and exchange rate come from the
// present settings and are written on each line. Taxes are worked out last, over the finished
// lines. Both refundTotal and submit use this method, so the total shown and the lines stored have
// one source.
std::vector<InvoiceLine> UnreferencedReturnDialog::returnLines() const
{
    const MoneySettings& money = MoneySettings::current();
    std::vector<InvoiceLine> lines;
    for (const Chosen& c : chosen_) {
        InvoiceLine line;
        line.product = InvoiceProduct::fromProduct(c.product);
        line.quantity = c.quantity;
        line.price = c.price;
        line.historicalTaxPercentage = money.taxPercentage;
        line.historicalTaxIncluded = money.taxIncluded;
        line.historicalMainCurrency = CurrencyService::mainCurrency();
        line.historicalExchangeRate = CurrencyService::exchangeRate();
        lines.push_back(std::move(line));
    }
    return ReturnService::withLineTaxes(std::move(lines), money);
}

// What the stored credit note will total, tax included.
double UnreferencedReturnDialog::refundTotal() const
{
    return ReturnService::unreferencedFiguresOf(returnLines()).total;
}

// A reason of blanks alone counts as none. submitting_ is part of the test, so a second submit is
// turned away while the first is still running.
bool UnreferencedReturnDialog::canSubmit() const
{
    return customer_.has_value() && !reason_->toPlainText().trimmed().isEmpty() && !chosen_.empty() && !submitting_;
}

// canSubmit has made sure that customer_ holds a value before it is dereferenced. After an
// exception createdId_ is still empty; the customer, reason and products stay as they were for
// another try.
bool UnreferencedReturnDialog::submit()
{
    if (!canSubmit()) return false;
    submitting_ = true;
    error_.reset();
    refresh();
    const std::vector<InvoiceLine> lines = returnLines();
    try {
        ReturnService::Refund refund;
        if (refundMethod_) refund.method = refundMethod_->currentText();
        createdId_ = ReturnService::createUnreferencedReturn(db_, *customer_, posSessionId_,
                                                             reason_->toPlainText().trimmed(), lines, refund);
    } catch (const std::exception& e) {
        QString message = QString::fromUtf8(e.what());
        // The prefix is 11 characters long, so "Exception: No customer" is shown as "No customer".
        if (message.startsWith(QLatin1String("Exception: "))) message.remove(0, 11);
        error_ = message;
    }
    // Cleared before the refresh below, as canSubmit would otherwise stay false and the create
    // button would keep its ellipsis after a refusal.
    submitting_ = false;
    if (createdId_) {
        accept();
        return true;
    }
    refresh();
    return false;
}

// Throws all rows away and makes them anew from chosen_, so it has to run after every change
// there. Because the rows are not updated in place, a count changed without this call would stay
// stale on screen.
void UnreferencedReturnDialog::rebuildSelected()
{
    while (QLayoutItem* item = selectedLayout_->takeAt(0)) {
        // The call often comes from a button inside the very row being removed. Deleting the row
        // at once would destroy the button while its clicked signal is still being delivered.
        deleteAfterSignal(item->widget());
        // takeAt hands the layout item over to the caller. Deleting the item does not delete its
        // widget, hence the separate call above.
        delete item;
    }
    const AppColors& colors = appColors();
    if (chosen_.empty()) {
        auto* empty = new QLabel(text("noneChosen"), selectedArea_);
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
        selectedLayout_->addWidget(empty, 1);
        return;
    }
    const QString code = CurrencyService::mainCurrency();
    for (const Chosen& c : chosen_) {
        auto* row = new QWidget(selectedArea_);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        h->addWidget(new QLabel(c.product.name, row), 1);
        // Copied for the handlers, which outlive the loop; c refers to an entry of chosen_ that
        // may have moved or gone by the time a button is pressed.
        const QString id = c.product.id;
        auto* minus = new QToolButton(row);
        minus->setText(QStringLiteral("\u2212"));
        // The count is looked up at the click and not captured, so it is the current one. At 1
        // unit this asks for 0, which removes the row.
        connect(minus, &QToolButton::clicked, this, [this, id] { updateQuantity(id, quantity(id) - 1); });
        auto* count = new QLabel(QString::number(c.quantity), row);
        count->setStyleSheet(QStringLiteral("font-weight: bold;"));
        auto* plus = new QToolButton(row);
        plus->setText(QStringLiteral("+"));
        connect(plus, &QToolButton::clicked, this, [this, id] { updateQuantity(id, quantity(id) + 1); });
        // Unit price times count, so 2.50 with 3 units shows 7.50. The total at the bottom comes
        // from ReturnService's figures instead, which take the tax settings into account.
        auto* amount = new QLabel(code + QLatin1Char(' ') + ReturnDialogLook::money(c.price * static_cast<double>(c.quantity)), row);
        auto* remove = new QToolButton(row);
        remove->setIcon(MaterialIcons::icon(MaterialIcons::close, colors.error, 18));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, id] { removeProduct(id); });
        for (QWidget* w : {static_cast<QWidget*>(minus), static_cast<QWidget*>(count), static_cast<QWidget*>(plus),
                           static_cast<QWidget*>(amount), static_cast<QWidget*>(remove)})
            h->addWidget(w);
        selectedLayout_->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay together at the top instead of spreading over
    // the area.
    selectedLayout_->addStretch();
}

// Updates what depends on the customer, the error, the total and submitting_, and leaves the
// product rows to rebuildSelected. Typing a reason therefore does not remake the rows.
void UnreferencedReturnDialog::refresh()
{
    const AppColors& colors = appColors();
    // Until a customer is chosen, the box shows the prompt with a star, an error-coloured border
    // and a darker shade of that colour for its text and icon. Afterwards it takes the normal text
    // and border colours.
    const QColor accent = customer_ ? palette().color(QPalette::WindowText) : colors.error.darker(125);
    customerBox_->setIcon(MaterialIcons::icon(MaterialIcons::person, accent, 20));
    customerBox_->setText((customer_ ? customer_->name : text("customerPrompt") + QStringLiteral(" *")) +
                          QStringLiteral("   \u203A"));
    customerBox_->setStyleSheet(QStringLiteral("#customerBox { text-align: left; padding: 10px; border: 1px solid %1;"
                                               " border-radius: 8px; color: %2; }")
                                    .arg(customer_ ? colors.border.name() : colors.error.name(), accent.name()));
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    totalLabel_->setText(text("refundTotal") + QStringLiteral(": ") + CurrencyService::mainCurrency() +
                         QLatin1Char(' ') + ReturnDialogLook::money(refundTotal()));
    createButton_->setText(submitting_ ? QStringLiteral("\u2026") : text("create"));
    createButton_->setEnabled(canSubmit());
}

}  // namespace orvo

#include "moc_unreferenced_return_dialog.cpp"
