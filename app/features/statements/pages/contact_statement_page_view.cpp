// The statement page's view: header, summary card, filter bar and body, and
// bringing them up to date after each change of the documents or filters.
#include "app/features/statements/pages/contact_statement_page.h"

#include "app/widgets/document_list/orders_list_model.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/widgets/document_list/orders_list_view.h"
#include "app/features/statements/pages/statement_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvo {

namespace {

// Code points passed to MaterialIcons. Both arrows are needed because "back" points the other way
// in a right-to-left layout.
constexpr char16_t kBackIcon = 0xe5c4;
constexpr char16_t kForwardIcon = 0xe5c8;
constexpr char16_t kPrintIcon = 0xe8ad;
constexpr char16_t kSaveIcon = 0xe161;
constexpr char16_t kListIcon = 0xe896;
constexpr char16_t kPendingIcon = 0xf1bb;
constexpr char16_t kDateRangeIcon = 0xe916;
constexpr char16_t kCloseIcon = 0xe5cd;
constexpr char16_t kInfoIcon = 0xe88e;
constexpr char16_t kReceiptIcon = 0xe8b0;

// Starts from the label's own font, so only size and weight change. The size is in pixels, not
// points.
QLabel* textLabel(const QString& text, int pixelSize, int weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    return label;
}

// One line per currency of the statement; the main currency's zero without any.
QString amountLines(const StatementTotals& totals, double (*pick)(const CurrencyStatementTotals&),
                    bool balance = false)
{
    QStringList lines;
    for (const auto& c : totals.currencies) {
        // A balance takes its sign from shownBalance(); total and paid lose theirs, so a sum of
        // -50 is shown as 50.
        const double amount = balance ? totals.shownBalance(pick(c)) : std::abs(pick(c));
        lines << StatementFigures::money(c.currency, amount);
    }
    if (lines.isEmpty()) lines << CurrencyService::formatMainCurrency(0);
    // The figures walk the same currencies in the same order, so the second line of total, paid
    // and balance belongs to the same currency.
    return lines.join(QLatin1Char('\n'));
}

// Both states keep the same border width, radius and padding; selection changes the colours and
// the font weight. When selected, %1 serves both text and border.
QString chipStyle(bool selected)
{
    const ThemeData& theme = AppTheme::current();
    const QColor primary = theme.scheme.primary;
    if (selected) {
        return QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %1; border-radius: 16px;"
                              " padding: 4px 10px; font-weight: 600; }")
            .arg(statementRgba(primary), statementRgba(primary, 0.1));
    }
    return QStringLiteral("QToolButton { color: %1; background: transparent; border: 1px solid %2;"
                          " border-radius: 16px; padding: 4px 10px; }")
        .arg(statementRgba(theme.colors.textSecondary), statementRgba(theme.colors.border));
}

}  // namespace

QWidget* ContactStatementPage::buildEmbeddedHeader()
{
    const ThemeData& theme = AppTheme::current();
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("statementHeader"));
    // The rule names the frame by its object name, so the background and bottom border do not
    // spread to the buttons and title inside. The other framed parts of the page do the same.
    bar->setStyleSheet(QStringLiteral("#statementHeader { background: %1; border-bottom: 1px solid %2; }")
                           .arg(statementRgba(theme.scheme.surface), statementRgba(theme.colors.border)));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(8, 6, 8, 6);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    back_ = new QToolButton(bar);
    back_->setObjectName(QStringLiteral("statementBack"));
    back_->setAutoRaise(true);
    // Chosen once, at build time: a later change of the layout direction would not turn the arrow.
    back_->setIcon(MaterialIcons::icon(rtl ? kForwardIcon : kBackIcon, theme.colors.textStrong, 22));
    back_->setToolTip(statementText("Back", "رجوع"));
    // Without a callback the button stays in its place but is disabled.
    back_->setEnabled(bool(onBack_));
    connect(back_, &QToolButton::clicked, this, [this] {
        if (onBack_) onBack_();
    });
    h->addWidget(back_);
    auto* title = textLabel(statementText("Statement for ", "كشف حساب ") + contact_.name, 16, QFont::DemiBold, bar);
    title->setObjectName(QStringLiteral("statementTitle"));
    title->setMinimumWidth(0);
    // With the Ignored policy and no minimum width, a long contact name is cut off instead of
    // widening the side panel.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(title, 1);
    print_ = new QToolButton(bar);
    print_->setObjectName(QStringLiteral("statementPrintMenu"));
    print_->setAutoRaise(true);
    print_->setIcon(MaterialIcons::icon(kPrintIcon, theme.colors.textStrong, 22));
    print_->setToolTip(statementText("Print Statement", "طباعة الكشف"));
    // The printer's own size: in the default 16 px box its right side was cut.
    print_->setIconSize(QSize(22, 22));
    // The button has no action of its own: a press opens the menu at once.
    print_->setPopupMode(QToolButton::InstantPopup);
    // No menu arrow over the printer, and no room kept for one.
    print_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    // Given the button as parent because setMenu() does not take ownership.
    auto* menu = new QMenu(print_);
    auto* printAction = menu->addAction(MaterialIcons::icon(kPrintIcon, theme.colors.textStrong, 18),
                                        statementText("Print Statement", "طباعة الكشف"));
    printAction->setObjectName(QStringLiteral("printStatementAction"));
    connect(printAction, &QAction::triggered, this, [this] { printStatement(); });
    auto* saveAction = menu->addAction(MaterialIcons::icon(kSaveIcon, theme.colors.textStrong, 18),
                                       statementText("Save as PDF", "حفظ كـ PDF"));
    saveAction->setObjectName(QStringLiteral("saveStatementAction"));
    // The lambda drops the signal's bool and lets the default empty folder apply.
    connect(saveAction, &QAction::triggered, this, [this] { saveStatementAsPdf(); });
    print_->setMenu(menu);
    h->addWidget(print_);
    return bar;
}

QWidget* ContactStatementPage::buildSummaryCard()
{
    auto* holder = new QWidget(this);
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(16, 12, 16, 12);
    summary_ = new QFrame(holder);
    summary_->setObjectName(QStringLiteral("statementSummary"));
    auto* v = new QVBoxLayout(summary_);
    v->setContentsMargins(16, 14, 16, 14);
    auto* row = new QHBoxLayout;
    // Builds a caption over a figure. `value` is a reference to the member pointer, so the call
    // itself sets totalValue_, paidValue_ or balanceValue_; the caption's object name is the
    // figure's plus "Caption". The returned layout has no owner until addLayout() takes it.
    const auto item = [&](const QString& caption, QLabel*& value, int size, int weight, const char* name) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        auto* cap = textLabel(caption, 12, QFont::Normal, summary_);
        cap->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
        // Left empty here; refreshSummary() fills in the text and colour.
        value = textLabel(QString(), size, weight, summary_);
        value->setObjectName(QString::fromLatin1(name));
        box->addWidget(cap);
        box->addWidget(value);
        return box;
    };
    row->addLayout(item(statementText("Total", "الإجمالي"), totalValue_, 16, QFont::DemiBold, "summaryTotal"));
    row->addStretch(1);
    row->addLayout(item(statementText("PAID", "مدفوع"), paidValue_, 16, QFont::DemiBold, "summaryPaid"));
    row->addStretch(1);
    row->addLayout(item(statementText("Balance", "الرصيد"), balanceValue_, 20, QFont::Bold, "summaryBalance"));
    v->addLayout(row);
    owesNote_ = new QFrame(summary_);
    owesNote_->setObjectName(QStringLiteral("owesNote"));
    auto* note = new QHBoxLayout(owesNote_);
    note->setContentsMargins(10, 6, 10, 6);
    const QColor error = AppTheme::current().scheme.error;
    auto* icon = new QLabel(owesNote_);
    icon->setPixmap(MaterialIcons::pixmap(kInfoIcon, error, 16, devicePixelRatioF()));
    auto* text = textLabel(QStringLiteral("You owe this vendor"), 12, QFont::Medium, owesNote_);
    // On its own tint over the card's: deep enough to read on both.
    QColor behind = error;
    // The note's tint of 0.1 lies on a card tint of up to 0.1 in the same colour, as the note
    // shows only on a negative card. Together they cover 1 - 0.9 * 0.9 = 0.19, hence 0.2. Change
    // this along with either tint.
    behind.setAlphaF(0.2f);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(
        statementRgba(readableTone(error, toneOver(behind, AppTheme::current().scheme.surface), 4.8))));
    note->addWidget(icon);
    note->addWidget(text, 1);
    owesNote_->setStyleSheet(QStringLiteral("#owesNote { background: %1; border-radius: 8px; }").arg(statementRgba(error, 0.1)));
    v->addWidget(owesNote_);
    outer->addWidget(summary_);
    return holder;
}

// Makes a chip without style or icon, which refreshChips() adds. filterBar_ must be set already,
// as it becomes the parent.
QToolButton* ContactStatementPage::buildSimpleFilterChip(const QString& text, char16_t icon)
{
    auto* chip = new QToolButton(filterBar_);
    chip->setText(text);
    // Kept on the chip because the icon is drawn in a fixed colour: refreshChips() needs the code
    // point to draw it again when the selection changes.
    chip->setProperty("glyph", int(icon));
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

QWidget* ContactStatementPage::buildFilters()
{
    const ThemeData& theme = AppTheme::current();
    auto* bar = new QFrame(this);
    // Set before the first chip is made, since buildSimpleFilterChip() uses it as the parent.
    filterBar_ = bar;
    // A narrow panel shows the chips as icons: the bar never sets the page's width.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bar->setObjectName(QStringLiteral("statementFilters"));
    bar->setStyleSheet(QStringLiteral("#statementFilters { background: %1; border-bottom: 1px solid %2; }")
                           .arg(statementRgba(theme.scheme.surface), statementRgba(theme.colors.border)));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(8);
    allChip_ = buildSimpleFilterChip(statementText("All", "الكل"), kListIcon);
    allChip_->setObjectName(QStringLiteral("allChip"));
    // The chips are not checkable. A click only changes the filter, and refreshChips() then
    // derives the selected look from it, so exactly one of "All" and "UNPAID" looks selected.
    connect(allChip_, &QToolButton::clicked, this, [this] { setShowUnpaidOnly(false); });
    unpaidChip_ = buildSimpleFilterChip(statementText("UNPAID", "غير مدفوع"), kPendingIcon);
    unpaidChip_->setObjectName(QStringLiteral("unpaidChip"));
    connect(unpaidChip_, &QToolButton::clicked, this, [this] { setShowUnpaidOnly(true); });
    dateChip_ = buildSimpleFilterChip(statementText("Date Range", "نطاق التاريخ"), kDateRangeIcon);
    dateChip_->setObjectName(QStringLiteral("dateRangeChip"));
    connect(dateChip_, &QToolButton::clicked, this, [this] { showDateRangeSelector(); });
    // The chip of a set range: its dates open the dialog, its close icon clears it.
    rangeChip_ = new QFrame(bar);
    rangeChip_->setObjectName(QStringLiteral("rangeChip"));
    rangeChip_->setStyleSheet(QStringLiteral("#rangeChip { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                  .arg(statementRgba(theme.scheme.primary, 0.1), statementRgba(theme.scheme.primary)));
    auto* rh = new QHBoxLayout(rangeChip_);
    rh->setContentsMargins(8, 0, 4, 0);
    rh->setSpacing(2);
    // Two buttons in one frame, so that a click on the dates and a click on the close icon stay
    // separate. Only the frame draws a border.
    rangeText_ = new QToolButton(rangeChip_);
    rangeText_->setObjectName(QStringLiteral("rangeChipText"));
    rangeText_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    rangeText_->setIcon(MaterialIcons::icon(kDateRangeIcon, theme.scheme.primary, 16));
    rangeText_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent;"
                                             " font-weight: 600; padding: 4px; }")
                                  .arg(statementRgba(theme.scheme.primary)));
    connect(rangeText_, &QToolButton::clicked, this, [this] { showDateRangeSelector(); });
    rangeClose_ = new QToolButton(rangeChip_);
    rangeClose_->setObjectName(QStringLiteral("rangeChipClose"));
    rangeClose_->setAutoRaise(true);
    rangeClose_->setIcon(MaterialIcons::icon(kCloseIcon, theme.scheme.primary, 14));
    connect(rangeClose_, &QToolButton::clicked, this, [this] { clearDateRange(); });
    rh->addWidget(rangeText_);
    rh->addWidget(rangeClose_);
    count_ = textLabel(QString(), 12, QFont::DemiBold, bar);
    count_->setObjectName(QStringLiteral("statementCount"));
    h->addWidget(allChip_);
    h->addWidget(unpaidChip_);
    h->addWidget(dateChip_);
    h->addWidget(rangeChip_);
    h->addStretch(1);
    h->addWidget(count_);
    return bar;
}

QWidget* ContactStatementPage::buildBody()
{
    const ThemeData& theme = AppTheme::current();
    body_ = new QStackedWidget(this);
    auto* loading = new QWidget(body_);
    loading->setObjectName(QStringLiteral("statementLoading"));
    auto* lv = new QVBoxLayout(loading);
    auto* progress = new QProgressBar(loading);
    // Equal ends turn the bar into a moving busy sign without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(120, 6);
    lv->addStretch(1);
    lv->addWidget(progress, 0, Qt::AlignCenter);
    lv->addStretch(1);
    auto* empty = new QWidget(body_);
    empty->setObjectName(QStringLiteral("statementEmpty"));
    auto* ev = new QVBoxLayout(empty);
    auto* icon = new QLabel(empty);
    icon->setPixmap(MaterialIcons::pixmap(kReceiptIcon, theme.colors.textHint, 64, devicePixelRatioF()));
    auto* text = textLabel(statementText("No invoices found", "لم يتم العثور على فواتير"), 16, QFont::Normal, empty);
    text->setObjectName(QStringLiteral("statementEmptyText"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(statementRgba(theme.colors.textSecondary)));
    ev->addStretch(1);
    ev->addWidget(icon, 0, Qt::AlignCenter);
    ev->addWidget(text, 0, Qt::AlignCenter);
    ev->addStretch(1);

    // Documents go from filtered_ into model_, through proxy_ and on to list_. A row number of the
    // list is thus a proxy row and must be mapped before it is used on filtered_.
    model_ = new OrdersListModel(this);
    proxy_ = new OrdersProxyModel(this);
    proxy_->setOrdersModel(model_);
    OrderListQuery everyDocument;
    // The page's own filter has already chosen the documents, so the proxy is asked for every
    // kind.
    everyDocument.everyKind = true;
    proxy_->setQuery(everyDocument);
    list_ = new OrdersListView(body_);
    list_->setObjectName(QStringLiteral("statementList"));
    // Gives the delegate the state of a card. It reads studentNames_ and invoices_ as they are at
    // that moment, so names that arrive late appear with the next repaint.
    delegate_ = new OrderCardDelegate(
        [this](const Invoice& invoice) {
            OrderCardState state;
            state.amountLabel = QString();
            // The card shows what is left to pay in place of its usual amount.
            state.amountOverride = StatementFigures::remainingBalance(invoice);
            // An id that is not in the table, or names not yet loaded, gives an empty string.
            if (invoice.subscriptionId) state.studentName = studentNames_.value(*invoice.subscriptionId);
            // Named as the order is listed; without it the badge showed the file's row id.
            if (invoice.confirmedSalesOrderId) {
                // Searches all the contact's documents, not filtered_, so the order is found even
                // when a filter hides it. Without a match the number stays unset.
                for (const Invoice& other : invoices_)
                    if (other.id == invoice.confirmedSalesOrderId) state.linkedNumber = other.number();
            }
            // The customer would be the same on every card, as the page belongs to one contact.
            state.hideCustomer = state.hideItemCount = state.compact = state.compactBadges = true;
            return state;
        },
        list_);
    delegate_->setCompactCards(true);
    list_->setCardDelegate(delegate_);
    list_->setModel(proxy_);
    list_->setContentsMargins(16, 16, 16, 16);
    // Wheel events reach the viewport and not the list itself, so eventFilter() has to watch the
    // viewport.
    list_->viewport()->installEventFilter(this);
    connect(delegate_, &OrderCardDelegate::cardTapped, this, [this](int row) {
        // Should the proxy order its rows differently, list row 0 may be entry 5 of filtered_;
        // mapping back gives 5. An invalid row maps to -1 and is refused below.
        const int index = proxy_->mapToSource(proxy_->index(row, 0)).row();
        if (index < 0 || index >= int(filtered_.size()) || !onInvoiceTap_) return;
        // A copy: the callback may change the page (and so the list) while it runs.
        const std::vector<Invoice> shown = filtered_;
        // The invoice, the list and the index all refer to the same copy, so they agree with each
        // other whatever the callback does.
        onInvoiceTap_(shown[std::size_t(index)], shown, index);
    });
    // The order of adding sets the page numbers refreshView() uses: 0 loading, 1 empty, 2 list.
    body_->addWidget(loading);
    body_->addWidget(empty);
    body_->addWidget(list_);
    return body_;
}

// Brings the whole page in line with invoices_, filter_ and isLoading_. calculateTotals() must
// come first, as everything after it reads filtered_ or totals_.
void ContactStatementPage::refreshView()
{
    calculateTotals();
    // The model gets exactly filtered_, in its order. The tap handler depends on this when it uses
    // a model row as an index into filtered_.
    model_->setInvoices(filtered_);
    if (isLoading_) {
        // A reload covers the earlier list as well, while the count and the print button still
        // follow the documents already held.
        body_->setCurrentIndex(0);
    } else {
        body_->setCurrentIndex(filtered_.empty() ? 1 : 2);
    }
    // With no documents shown there is nothing to print or save, so the whole menu goes.
    print_->setVisible(!filtered_.empty());
    count_->setText(QString::number(filtered_.size()));
    refreshChips();
    refreshSummary();
}

void ContactStatementPage::refreshChips()
{
    const ThemeData& theme = AppTheme::current();
    // At 359 pixels the chips show icons only, at 360 their text. resizeEvent() makes the same
    // comparison, so the two must stay alike.
    const bool iconsOnly = width() < kIconOnlyWidth;
    const auto paint = [&](QToolButton* chip, bool selected) {
        chip->setStyleSheet(chipStyle(selected));
        const QColor colour = selected ? theme.scheme.primary : theme.colors.textSecondary;
        chip->setIcon(MaterialIcons::icon(char16_t(chip->property("glyph").toInt()), colour, 16));
        chip->setToolButtonStyle(iconsOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        // The tooltip stands in for the hidden text and is dropped when the text is visible.
        chip->setToolTip(iconsOnly ? chip->text() : QString());
    };
    paint(allChip_, !filter_.unpaidOnly);
    paint(unpaidChip_, filter_.unpaidOnly);
    // Not painted as selected, because this chip is hidden as soon as a range is set and the range
    // chip takes its place.
    paint(dateChip_, false);
    const bool ranged = filter_.startDate && filter_.endDate;
    if (ranged) {
        // The dates are in English whatever the page's language, for example "Mar 5, 2024 - Apr 1,
        // 2024".
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QString format = QStringLiteral("MMM d, yyyy");
        rangeText_->setText(english.toString(*filter_.startDate, format) + QStringLiteral(" - ") +
                            english.toString(*filter_.endDate, format));
    }
    // Exactly one of the two date chips is shown.
    dateChip_->setVisible(!ranged);
    rangeChip_->setVisible(ranged);
    // A chip's new text while it was hidden left its cached size in the bar.
    rangeChip_->layout()->invalidate();
    rangeChip_->updateGeometry();
}

void ContactStatementPage::refreshSummary()
{
    const ThemeData& theme = AppTheme::current();
    // One sign decides the whole card: its tint, the colour of the balance and whether the vendor
    // note appears.
    const bool negative = totals_.isNegative();
    const QColor card = negative ? theme.scheme.error : theme.colors.success;
    summary_->setStyleSheet(
        QStringLiteral("#statementSummary { border: 1px solid %1; border-radius: 12px;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3); }")
            .arg(statementRgba(card, 0.3), statementRgba(card, 0.1), statementRgba(card, 0.05)));
    // The lambdas capture nothing, which lets them convert to the plain function pointer
    // amountLines() takes.
    totalValue_->setText(amountLines(totals_, [](const CurrencyStatementTotals& c) { return c.total; }));
    paidValue_->setText(amountLines(totals_, [](const CurrencyStatementTotals& c) { return c.paid; }));
    // The final true keeps the sign handling of shownBalance(); without it a negative balance
    // would appear as a positive figure.
    balanceValue_->setText(amountLines(totals_, [](const CurrencyStatementTotals& c) { return c.balance(); }, true));
    totalValue_->setStyleSheet(QStringLiteral("color: %1;").arg(statementRgba(palette().color(QPalette::WindowText))));
    // The figures keep their hue in a shade that reads on the card's tint.
    const QColor ground = toneOver(QColor::fromRgbF(card.redF(), card.greenF(), card.blueF(), 0.1F), theme.cardColor);
    // Measured against the stronger end of the card's gradient, 0.1, laid over the theme's card
    // colour. A change of the gradient above has to be repeated in `ground`.
    paidValue_->setStyleSheet(QStringLiteral("color: %1;").arg(statementRgba(readableTone(theme.colors.success, ground, 5.0))));
    // Uses the card's own colour, so the balance turns to the error hue together with the card. It
    // is set larger and bolder than the paid figure and asks for a lower limit, 3.2 against 5.0.
    balanceValue_->setStyleSheet(QStringLiteral("color: %1;").arg(statementRgba(readableTone(card, ground, 3.2))));
    owesNote_->setVisible(negative);
}

void ContactStatementPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool iconsOnly = width() < kIconOnlyWidth;
    // Restyles only when the width crosses the limit: from 400 to 380 nothing happens, from 380 to
    // 350 the chips turn into icons. allChip_ can speak for the others because refreshChips()
    // gives all three the same button style.
    if ((allChip_->toolButtonStyle() == Qt::ToolButtonIconOnly) != iconsOnly) refreshChips();
}

}  // namespace orvo
