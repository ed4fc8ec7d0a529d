/*
 * Lists the stored price plans of one product and lets the user add, edit and delete them. Control
 * runs in a loop: loadPrices() reads plans and price lists through RecurringPriceService,
 * showPlans() rebuilds the rows from prices_, and a closed price dialog or a confirmed delete
 * leads back to loadPrices(), so rows are re-read from the store, not patched. fillRow() and
 * PlanCellDelegate share a convention: a newline in a cell's text marks a tax line, and a role
 * flag marks an unlimited plan. The dialogs belong to the window, not to the table, so their
 * callbacks first check that the table still exists.
 */
#include "app/features/inventory/widgets/recurring_prices_table.h"

#include "app/data/app_database.h"
#include "app/core/app_logger.h"
#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/features/inventory/widgets/recurring_price_dialog.h"
#include "app/features/recurring/services/recurrence_period.h"
#include "app/l10n/bidi_text.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/services/money/currency_service.h"
#include "app/services/money/tax_service.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

QLabel* centredNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Page 1 of the stack, shown when a load ends without plans. Equal stretches above and below keep
// the icon and both notes centred at any height.
QWidget* emptyPlansBox(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("recurring_prices_empty"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The object-name selector limits the fill and the rounded corners to the box; a bare rule
    // would also apply to the labels inside it.
    box->setStyleSheet(QStringLiteral("#recurring_prices_empty { background: %1; border-radius: 8px; }")
                           .arg(AppTheme::current().colors.surfaceVariant.name()));
    auto* column = new QVBoxLayout(box);
    // Symbol and words together in the middle of a taller box.
    column->addStretch(1);
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("recurring_prices_empty_icon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(MaterialIcons::pixmap(0xe54e /* sell */, AppTheme::current().colors.textSecondary, 48));
    column->addWidget(icon);
    auto* title = centredNote(productText("No recurring prices configured", "لا توجد أسعار تكرار مهيأة"), box);
    title->setObjectName(QStringLiteral("recurring_prices_empty_title"));
    column->addWidget(title);
    auto* hint = centredNote(productText("Add price entries for different periods and price lists",
                                         "أضف إدخالات أسعار لفترات وقوائم أسعار مختلفة"), box);
    hint->setObjectName(QStringLiteral("recurring_prices_empty_hint"));
    QFont small = hint->font();
    small = AppFonts::scaled(small, 0.9);
    hint->setFont(small);
    column->addWidget(hint);
    column->addStretch(1);
    return box;
}

// Flag set by fillRow() on the sessions item and read by the delegate. The text can't serve as the
// test because "Unlimited" is translated. An item without the flag yields an invalid variant,
// which reads as false.
constexpr int kUnlimitedRole = Qt::UserRole + 1;

// The plans' price and sessions cells: a price's tax line smaller and muted
// under it, and an unlimited plan's sessions as a small tinted chip.
class PlanCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Cells with neither the flag nor a newline go to the base class unchanged. The others are
    // painted in two passes: the style draws the empty cell, then the text is drawn by hand on
    // top.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        const bool chip = index.data(kUnlimitedRole).toBool();
        if (!chip && !text.contains(QLatin1Char('\n'))) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // The style still paints the cell's background and state, but with the text cleared;
        // otherwise the words would appear twice, once from the style and once from below.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, p, plain.widget);
        const ThemeData& theme = AppTheme::current();
        const QRect box = option.rect.adjusted(6, 2, -6, -2);
        // Resolves "left" for the row's direction, so on a right-to-left page both price lines
        // start at the right edge.
        const Qt::Alignment start = QStyle::visualAlignment(option.direction, Qt::AlignLeft | Qt::AlignVCenter);
        // The painter is shared with the cells drawn after this one, so the pen, brush, font and
        // render hint set below must be undone by the restore() at the end.
        p->save();
        if (chip) {
            const QFontMetrics metrics(option.font);
            // 8 px of padding on each side and 3 px above and below: text 60 wide and 16 high
            // gives a pill of 76 by 22 with a corner radius of 11. sizeHint() adds the same 16 and
            // 6, so change them together.
            QRect pill(0, 0, metrics.horizontalAdvance(text) + 16, metrics.height() + 6);
            pill = QStyle::alignedRect(option.direction, Qt::AlignLeft | Qt::AlignVCenter, pill.size(), box);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(theme.colors.infoBackground);
            p->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
            // The tint is translucent: the words read on it over the row.
            p->setPen(readableTone(theme.colors.info, toneOver(theme.colors.infoBackground, theme.components.dataTable.rows)));
            p->drawText(pill, Qt::AlignCenter, text);
        } else {
            // Splits at the first newline: "$100.00\n($111.00 w/tax)" gives the price and then the
            // tax note.
            const QString price = text.section(QLatin1Char('\n'), 0, 0);
            const QString tax = text.section(QLatin1Char('\n'), 1);
            const QFont small = AppFonts::scaled(option.font, 0.85);
            const int first = QFontMetrics(option.font).height(), second = QFontMetrics(small).height();
            const int top = box.top() + (box.height() - first - second) / 2;
            p->setPen(option.palette.color(QPalette::Text));
            p->drawText(QRect(box.left(), top, box.width(), first), start, price);
            p->setFont(small);
            p->setPen(readableTone(theme.colors.textSecondary, theme.components.dataTable.rows));
            p->drawText(QRect(box.left(), top + first, box.width(), second), start, tax);
        }
        p->restore();
    }

    // Makes room for the chip's padding when showPlans() fits columns and rows to their contents.
    // A price with a tax line needs no extra, since the base class measures both lines in the
    // full-size font.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(kUnlimitedRole).toBool()) size += QSize(16, 6);
        return size;
    }
};

}  // namespace

// Gives the second line of a price cell. When prices include tax only the rate is named and the
// price argument plays no part; otherwise the total with tax is worked out from it. The Arabic
// texts wrap the figures in left-to-right isolates so that digits and signs keep their order.
QString RecurringPricesTable::taxLine(double price)
{
    const double percentage = TaxService::taxPercentage();
    // Written as a negation so that a NaN rate also ends here. With an empty result fillRow() adds
    // no newline, and the base delegate draws the cell.
    if (!(percentage > 0)) return {};
    if (TaxService::taxIncluded())
        return productText("(incl. %1% tax)", "(شامل ضريبة \u2066%1%\u2069)").arg(QString::number(percentage, 'f', 0));
    return productText("(%1 w/tax)", "(\u2066%1\u2069 مع الضريبة)").arg(
        CurrencyService::formatMainCurrency(TaxService::calculateTotalWithTax(price)));
}

// Builds the header and the three stack pages; no plan is read before the event loop runs.
RecurringPricesTable::RecurringPricesTable(AppDatabase& db, RecurringPricesTableInputs inputs, QWidget* parent)
    : QWidget(parent), db_(db), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("recurring_prices_table"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(productText("Recurring Prices", "أسعار التكرار"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* add = new QPushButton(MaterialIcons::icon(0xe145 /* add */, AppTheme::current().scheme.primary, 18),
                                productText("Add Price", "إضافة سعر"), this);
    add->setObjectName(QStringLiteral("add_recurring_price"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, &RecurringPricesTable::addPrice);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(add);
    column->addLayout(header);

    // The order of the addWidget() calls fixes the page numbers: 0 loading, 1 empty, 2 rows.
    // loadPrices() and showPlans() select pages by these numbers.
    stack_ = new QStackedWidget(this);
    // While the plans load: a running bar, not words.
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* bar = new QProgressBar(loading);
    bar->setObjectName(QStringLiteral("recurring_prices_loading"));
    // An equal minimum and maximum turns the bar into a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    loadingColumn->addWidget(bar);
    loadingColumn->addStretch(1);
    stack_->addWidget(loading);
    stack_->addWidget(emptyPlansBox(stack_));
    table_ = new QTableWidget(0, 6, stack_);
    table_->setObjectName(QStringLiteral("recurring_prices_rows"));
    table_->setHorizontalHeaderLabels({productText("Period", "الفترة"), productText("Price List", "قائمة الأسعار"),
                                       productText("Price", "السعر"),
                                       productText("Sessions", "الجلسات"), productText("Notes", "ملاحظات"),
                                       productText("Actions", "الإجراءات")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setTextElideMode(Qt::ElideRight);
    table_->horizontalHeader()->setStretchLastSection(true);
    // The table does not take ownership of a column delegate, so the delegate is made its child.
    // Columns 2 and 3 are price and sessions, and must match the columns that fillRow() writes.
    auto* cells = new PlanCellDelegate(table_);
    table_->setItemDelegateForColumn(2, cells);
    table_->setItemDelegateForColumn(3, cells);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stack_->addWidget(table_);
    column->addWidget(stack_, 1);

    // Deferred until control returns to the event loop, so the creator can connect to loaded()
    // first. With this table as context, the call is dropped if the table is destroyed before
    // then.
    QTimer::singleShot(0, this, &RecurringPricesTable::loadPrices);
}

// Reads everything again and rebuilds the view. A failure shows a message and skips both loaded()
// and the automatic opening of the add dialog.
void RecurringPricesTable::loadPrices()
{
    AppLogger::d(QStringLiteral("RecurringPricesTable._loadPrices called for productId: ") + inputs_.productId);
    isLoading_ = true;
    // Cleared before the read, so if fetching the plans throws, the empty page appears instead of
    // rows from the previous load.
    prices_.clear();
    stack_->setCurrentIndex(0);
    try {
        RecurringPriceService service(db_);
        prices_ = service.getRecurringPricesForProduct(inputs_.productId);
        AppLogger::d(QStringLiteral("RecurringPricesTable: loaded %1 prices for productId: %2")
                         .arg(prices_.size())
                         .arg(inputs_.productId));
        priceLists_ = service.getPriceListsForProduct(inputs_.productId);
        // "Standard" is offered even when no plan uses it: {"VIP", "Gold"} becomes {"Gold",
        // "Standard", "VIP"}. The check before adding avoids a duplicate.
        if (!priceLists_.contains(QStringLiteral("Standard"))) priceLists_ << QStringLiteral("Standard");
        std::sort(priceLists_.begin(), priceLists_.end());
    } catch (const std::exception& error) {
        // Whatever was read before the exception is still shown: if only the price lists failed,
        // the plans appear and priceLists_ keeps its earlier value.
        isLoading_ = false;
        showPlans();
        EnhancedSnackBar::showError(this, productText("Error loading prices: ",
                                                      "خطأ في تحميل الأسعار: ") + QString::fromUtf8(error.what()));
        return;
    }
    // Reset before the signal, so a slot on loaded() finds isLoading() false and the rows in
    // place.
    isLoading_ = false;
    showPlans();
    emit loaded();
    if (inputs_.openAddPriceDialog && !autoOpenDone_) {
        // Set before the dialog is scheduled: storing a plan there calls loadPrices() again, which
        // would otherwise open another add dialog after each store.
        autoOpenDone_ = true;
        QTimer::singleShot(0, this, [this] { showPriceDialog(std::nullopt); });
    }
}

// Rebuilds each row from prices_. Sizes are fitted after filling because they depend on the cell
// texts and the delegate's hints.
void RecurringPricesTable::showPlans()
{
    // The row count must be set first, as items can only be placed in existing rows. Setting an
    // item or a cell widget again deletes the one it replaces.
    table_->setRowCount(int(prices_.size()));
    for (int row = 0; row < int(prices_.size()); ++row) fillRow(row, prices_[row]);
    table_->resizeColumnsToContents();
    table_->resizeRowsToContents();
    stack_->setCurrentIndex(prices_.empty() ? 1 : 2);
}

// Writes one plan into an existing row; the column numbers follow the header labels set in the
// constructor.
void RecurringPricesTable::fillRow(int row, const RecurringPrice& plan)
{
    // The period is Latin ("1 month"): on an Arabic page it is isolated, or its
    // number ran to the far end ("month 1").
    const QString period = RecurrencePeriod::formatPeriod(plan.periodValue, plan.periodUnit);
    table_->setItem(row, 0, new QTableWidgetItem(productPageIsArabic() ? textInLine(period, true) : period));
    table_->setItem(row, 1, new QTableWidgetItem(plan.priceList));
    QString price = CurrencyService::formatMainCurrency(plan.price);
    // The newline is what makes PlanCellDelegate draw a second, smaller line.
    if (const QString tax = taxLine(plan.price); !tax.isEmpty()) price += QLatin1Char('\n') + tax;
    table_->setItem(row, 2, new QTableWidgetItem(price));
    // No limit and a limit below 1 both count as unlimited: 0 shows the chip, 12 shows "12". The
    // null test must come first, since the value is read right after it.
    const bool unlimited = !plan.sessionLimit || *plan.sessionLimit < 1;
    auto* sessions = new QTableWidgetItem(unlimited ? productText("Unlimited", "غير محدود")
                                                    : QString::number(*plan.sessionLimit));
    sessions->setData(kUnlimitedRole, unlimited);
    table_->setItem(row, 3, sessions);
    table_->setItem(row, 4, new QTableWidgetItem(plan.notes && !plan.notes->isEmpty() ? *plan.notes
                                                                                      : QStringLiteral("-")));
    auto* actions = new QWidget(table_);
    auto* buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(2, 0, 2, 0);
    // Drawn pencil and bin in the shades of the primary and error colours that
    // read on the rows (the typed marks read 3.8:1 and 4.1:1 on the light rows).
    const ThemeData& theme = AppTheme::current();
    const QColor rows = theme.components.dataTable.rows;
    auto* edit = new QToolButton(actions);
    // The name carries the row index, not the plan's id, so it can refer to another plan after a
    // reload.
    edit->setObjectName(QStringLiteral("edit_price_%1").arg(row));
    edit->setIcon(MaterialIcons::icon(0xe3c9 /* edit */, readableTone(theme.scheme.primary, rows), 18));
    edit->setToolTip(productText("Edit", "تعديل"));
    edit->setAccessibleName(edit->toolTip());
    auto* remove = new QToolButton(actions);
    remove->setObjectName(QStringLiteral("delete_price_%1").arg(row));
    remove->setIcon(MaterialIcons::icon(0xe872 /* delete */, readableTone(theme.colors.error, rows), 18));
    remove->setToolTip(productText("Delete", "حذف"));
    remove->setAccessibleName(remove->toolTip());
    for (QToolButton* b : {edit, remove}) b->setIconSize(QSize(18, 18));
    // The plan is captured by value: loadPrices() clears prices_, so a reference into it would
    // dangle.
    connect(edit, &QToolButton::clicked, this, [this, plan] { editPrice(plan); });
    connect(remove, &QToolButton::clicked, this, [this, plan] { deletePrice(plan); });
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    table_->setCellWidget(row, 5, actions);
}

// Opens the price dialog, for a new plan when `plan` is empty and for editing otherwise. It is
// handed the price lists of the last load.
void RecurringPricesTable::showPriceDialog(const std::optional<RecurringPrice>& plan)
{
    auto* dialog = new RecurringPriceDialog(db_, inputs_.productId, priceLists_, plan, window());
    // The dialog is a child of the window and can outlive this table, for example when the
    // settings dialog drops it; the pointer then becomes null.
    const QPointer<RecurringPricesTable> self(this);
    connect(dialog, &QDialog::finished, this, [self](int result) {
        // Dismissed outside its buttons: nothing changed, nothing to reload.
        if (self && result != QDialog::Rejected) self->loadPrices();
    });
    // open() returns at once, so the result arrives through finished(). The click that led here is
    // over by the time a reload deletes the row's buttons.
    dialog->open();
}

// Unlike edit and delete, adding goes on by itself after asking for editing mode; those two stop
// there and need a second click.
void RecurringPricesTable::addPrice()
{
    if (inputs_.isEditing) {
        showPriceDialog(std::nullopt);
        return;
    }
    if (inputs_.onEnableEditing) inputs_.onEnableEditing();
    // Lets the host finish its switch to editing before the dialog opens; if the host destroys
    // this table meanwhile, the call is dropped.
    QTimer::singleShot(0, this, [this] { showPriceDialog(std::nullopt); });
}

// The flag tested here is this table's own copy, which the host updates through setEditing().
void RecurringPricesTable::editPrice(const RecurringPrice& plan)
{
    if (!inputs_.isEditing) {
        if (inputs_.onEnableEditing) inputs_.onEnableEditing();
        return;
    }
    showPriceDialog(plan);
}

// Asks for confirmation in a window-modal dialog and deletes only when it is accepted; "Cancel" or
// closing the dialog leaves the plan alone.
void RecurringPricesTable::deletePrice(const RecurringPrice& plan)
{
    if (!inputs_.isEditing) {
        if (inputs_.onEnableEditing) inputs_.onEnableEditing();
        return;
    }
    auto* confirm = new QDialog(window());
    confirm->setObjectName(QStringLiteral("delete_price_dialog"));
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    confirm->setWindowTitle(productText("Delete Price Entry", "حذف إدخال السعر"));
    auto* column = new QVBoxLayout(confirm);
    addInsideTitle(confirm, column, "delete_price_title");
    // Both values go into one arg() call, so a price list whose name contains "%1" or "%2" is
    // inserted literally. The isolates in the Arabic text keep a Latin period or list name from
    // reordering the sentence.
    column->addWidget(new QLabel(productText("Are you sure you want to delete the price for %1 - %2?",
                                             "هل أنت متأكد أنك تريد حذف السعر لـ \u2068%1\u2069 - \u2068%2\u2069؟")
                                     .arg(RecurrencePeriod::formatPeriod(plan.periodValue, plan.periodUnit),
                                          plan.priceList),
                                 confirm));
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(productText("Cancel", "إلغاء"), confirm);
    auto* remove = new QPushButton(productText("Delete", "حذف"), confirm);
    remove->setObjectName(QStringLiteral("confirm_delete_price"));
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.error.name()));
    row->addWidget(cancel);
    row->addWidget(remove);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, confirm, &QDialog::reject);
    connect(remove, &QPushButton::clicked, confirm, &QDialog::accept);
    const QPointer<RecurringPricesTable> self(this);
    // Only the id is copied, because `plan` refers to data held by the row's button, which may be
    // gone when the user answers.
    const QString id = plan.id;
    connect(confirm, &QDialog::accepted, this, [self, id] {
        // The store is changed first, and only a successful delete goes on to the reload and the
        // message.
        if (!self || !RecurringPriceService(self->db_).deleteRecurringPrice(id)) return;
        self->loadPrices();
        EnhancedSnackBar::showSuccessOnceDurable(self, self->db_.connection().whenDurable(),
                                                 productText("Price entry deleted", "تم حذف إدخال السعر"));
    });
    confirm->open();
}

}  // namespace orvo

#include "moc_recurring_prices_table.cpp"
