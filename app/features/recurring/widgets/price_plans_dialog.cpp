/*
 * Shows a product's price plans as rows and lets the user add another. The constructor draws the
 * plans it was given without querying; after that, a successful add goes through
 * showAddPriceDialog to loadPrices, which reads the plans again and has rebuildRows replace the
 * rows. hasChanges_ remembers that something was saved, and closeDialog turns it into the result
 * for the caller. The database reference serves both the sheet and the reload, so it must outlive
 * the dialog.
 */
#include "app/features/recurring/widgets/price_plans_dialog.h"

#include "app/features/recurring/services/recurrence_period.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/widgets/add_price_sheet.h"
#include "app/features/recurring/widgets/in_language.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

using recurring_page::inLanguage;

PricePlansDialog::PricePlansDialog(AppDatabase& db, Product product, std::vector<RecurringPrice> prices,
                                   bool english, QWidget* parent)
    : QDialog(parent), db_(db), product_(std::move(product)), prices_(std::move(prices)), english_(english)
{
    setObjectName(QStringLiteral("pricePlansDialog"));
    setWindowTitle(inLanguage(english_, "Pricing Options", "خيارات التسعير"));
    const auto& colors = AppTheme::current().colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::pixmap(0xe263, AppTheme::current().scheme.primary, 24));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    QColor tint = AppTheme::current().scheme.primary;
    tint.setAlpha(30);
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(tint.name(QColor::HexArgb)));
    head->addWidget(icon);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(inLanguage(english_, "Pricing Options", "خيارات التسعير"), this);
    QFont bold = title->font();
    bold.setPixelSize(18);
    bold.setBold(true);
    title->setFont(bold);
    titles->addWidget(title);
    auto* name = new QLabel(this);
    name->setTextFormat(Qt::PlainText);  // a typed name, shown as typed
    // Only the label is shortened, to 340 pixels with an ellipsis at the end; product_ keeps the
    // full name.
    name->setText(name->fontMetrics().elidedText(product_.name, Qt::ElideRight, 340));
    name->setStyleSheet(QStringLiteral("color:%1;font-size:13px;").arg(colors.textSecondary.name()));
    name->setObjectName(QStringLiteral("productName"));
    name->setAlignment(readingSide());
    titles->addWidget(name);
    head->addLayout(titles, 1);
    column->addLayout(head);
    column->addSpacing(12);
    auto* rowsHost = new QWidget(this);
    // The fixed width keeps the rows equally wide whatever their texts, so a reload changes only
    // the height they need.
    rowsHost->setFixedWidth(400);
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(8);
    column->addWidget(rowsHost);
    column->addSpacing(12);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    // A filled button: its plus in the button's own label colour (white was
    // lost on the dark theme's pale fill).
    auto* add = new QPushButton(MaterialIcons::icon(0xe145, AppTheme::current().scheme.onPrimary, 18),
                                inLanguage(english_, "Add Price", "إضافة سعر"), this);
    add->setObjectName(QStringLiteral("addPrice"));
    connect(add, &QPushButton::clicked, this, &PricePlansDialog::showAddPriceDialog);
    actions->addWidget(add);
    auto* close = new QPushButton(inLanguage(english_, "Close", "إغلاق"), this);
    close->setObjectName(QStringLiteral("close"));
    // Goes through closeDialog rather than accept or reject, so that the result tells whether
    // anything was saved. Callers should compare with Result: kUnchanged has the value 1, the same
    // as QDialog::Accepted.
    connect(close, &QPushButton::clicked, this, &PricePlansDialog::closeDialog);
    actions->addWidget(close);
    column->addLayout(actions);
    // The default runner blocks in exec until the sheet ends, and returns true only for an
    // accepted one. It is set here so that setSheetRunner can replace it after construction;
    // showAddPriceDialog needs a callable in place.
    runSheet_ = [this](const QString& productId) {
        AddPriceSheet sheet(db_, productId, english_, this);
        return sheet.exec() == QDialog::Accepted;
    };
    // Must follow the creation of rows_, which it fills.
    rebuildRows();
}

// Clears the list and draws prices_ afresh, as one notice when it is empty or one row per plan, so
// it can be called again after any change to prices_.
void PricePlansDialog::rebuildRows()
{
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // takeAt hands over the layout item but not its widget, so the two are freed separately.
        // The widget goes through deleteLater and is destroyed once control returns to the event
        // loop.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto& colors = AppTheme::current().colors;
    QColor tint = AppTheme::current().scheme.primary;
    tint.setAlpha(22);
    if (prices_.empty()) {
        auto* empty = new QLabel(inLanguage(english_, "No prices configured", "لا توجد أسعار مُعدّة"));
        empty->setObjectName(QStringLiteral("noPrices"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(64);
        empty->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;color:%2;")
                                 .arg(tint.name(QColor::HexArgb), colors.textSecondary.name()));
        rows_->addWidget(empty);
        // A new widget counts as hidden, and layouts skip hidden widgets. Showing it now lets the
        // adjustSize in loadPrices measure it at once; the rows below are shown for the same
        // reason.
        empty->show();
        return;
    }
    for (const RecurringPrice& plan : prices_) {
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("planRow"));
        row->setStyleSheet(QStringLiteral("#planRow{border:1px solid %1;border-radius:8px;}").arg(colors.border.name()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 12, 8);
        auto* icon = new QLabel(row);
        icon->setPixmap(MaterialIcons::pixmap(0xe040, AppTheme::current().scheme.primary, 20));
        icon->setFixedSize(32, 32);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background:%1;border-radius:6px;").arg(tint.name(QColor::HexArgb)));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        auto* period = new QLabel(RecurrencePeriod::formatPeriod(plan.periodValue, plan.periodUnit), row);
        period->setStyleSheet(QStringLiteral("font-size:14px;font-weight:600;"));
        period->setObjectName(QStringLiteral("planPeriod"));
        period->setAlignment(readingSide());
        texts->addWidget(period);
        // A plan without a list name gets no second line, rather than an empty one.
        if (!plan.priceList.isEmpty()) {
            auto* list = new QLabel(plan.priceList, row);
            // Keeps a name such as "<b>VIP</b>" from being read as markup.
            list->setTextFormat(Qt::PlainText);
            list->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(colors.textSecondary.name()));
            list->setObjectName(QStringLiteral("planList"));
            list->setAlignment(readingSide());
            texts->addWidget(list);
        }
        line->addLayout(texts, 1);
        auto* price = new QLabel(CurrencyService::formatMainCurrency(plan.price), row);
        price->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;"));
        line->addWidget(price);
        rows_->addWidget(row);
        row->show();
    }
}

// AlignAbsolute stops Qt from mirroring the side again: in a right-to-left layout a plain
// AlignRight would end up on the left.
Qt::Alignment PricePlansDialog::readingSide() const
{
    // A label lays out by its text: a Latin name or period would start at the
    // left under an Arabic title. The page's side holds for every line.
    return Qt::AlignAbsolute | Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

void PricePlansDialog::showAddPriceDialog()
{
    // The sheet runs its own event loop, during which this dialog may be destroyed. The guarded
    // pointer then turns null, so it has to be tested before any member is touched.
    QPointer<PricePlansDialog> self(this);
    const bool saved = runSheet_(product_.id);
    if (!self || !saved) return;
    // Never set back to false, so one save followed by a cancelled sheet still closes with
    // kChanged.
    hasChanges_ = true;
    loadPrices();
}

void PricePlansDialog::loadPrices()
{
    // The service reads as empty on failure; the shown list then stays.
    prices_ = RecurringPriceService(db_).getRecurringPricesForProduct(product_.id);
    rebuildRows();
    // Fits the dialog to the new number of rows, and so comes after they are rebuilt.
    adjustSize();
}

}  // namespace orvo

#include "moc_price_plans_dialog.cpp"
