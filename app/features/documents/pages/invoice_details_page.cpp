/*
 * Shows one stored document and rebuilds its whole widget tree when the page moves to another one.
 * The constructor copies the document into current_, and rebuild() empties the recorded texts
 * before the section builders read current_ and fill them again. Stepping through the list
 * replaces current_ and rebuilds, unless an embedding host takes the step over. A created return
 * or a confirmed quotation ends in close(), which calls the host's onClose when embedded and emits
 * finished otherwise.
 */
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/documents/pages/invoice_details_text.h"

#include "app/data/app_database.h"
#include "app/l10n/bidi_text.h"
#include "app/models/document_figures.h"

#include "app/features/documents/services/quotation_service.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/documents/widgets/return_dialog_look.h"
#include "app/features/documents/widgets/return_refund_dialog.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/services/numbering/order_numbers.h"
#include "app/utils/document_number_text.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {
namespace {

// With neither bold nor a colour no style sheet is set and the label keeps its inherited look. The
// colour is written with its alpha. A later setStyleSheet() replaces this style, so a caller that
// wants to keep it must append.
QLabel* detailsLabel(const QString& text, QWidget* parent, bool bold = false, const QColor& color = {})
{
    auto* label = new QLabel(text, parent);
    QString style;
    if (bold) style += QStringLiteral("font-weight: 600;");
    if (color.isValid()) style += QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

}  // namespace

// Maps the figures to the names the page uses: net becomes subtotalAfterDiscount, the amount after
// item and order discounts, and total becomes finalTotal. The per-line figures are passed on in
// their given order, which buildLineTable() relies on.
InvoiceFigures InvoiceFigures::of(const Invoice& invoice)
{
    // The stored document's own rounded figures, so the page adds up to what is stored.
    const DocumentFigures d = DocumentFigures::ofStored(invoice);
    InvoiceFigures f;
    f.subtotalBeforeDiscount = d.subtotal;
    f.itemDiscount = d.itemDiscount;
    f.subtotalAfterItemDiscount = d.afterItemDiscount;
    f.orderDiscount = d.orderDiscount;
    f.subtotalAfterDiscount = d.net;
    f.tax = d.tax;
    f.finalTotal = d.total;
    f.lines = d.lines;
    return f;
}

InvoiceDetailsPage::InvoiceDetailsPage(AppDatabase& db, InvoiceDetailsOptions options, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options))
{
    // Read from options_, since the options parameter has been moved from by now. It is a copy, so
    // moving to another document leaves the one in the options as it was.
    current_ = options_.invoice;
    // The index counts from 0 and defaults to the first entry; -1 stands for a document that is
    // not in the list.
    index_ = options_.initialIndex.value_or(0);
    // An embedded page paints its own surface colour, so what lies behind it in the host does not
    // show through.
    if (options_.isEmbedded) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, AppTheme::current().scheme.surface);
        setPalette(pal);
    }
    // The layout has to exist before rebuild(), which empties it and fills it again.
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Uses the currency stored with the document, so a later change of the main currency does not
// alter how an old one reads.
QString InvoiceDetailsPage::money(double amount) const
{
    return CurrencyService::formatCurrency(current_.historicalMainCurrency, amount);
}

// A POS order in a dark theme gets a fixed grey; in every other case the colour is that of the
// order type.
QColor InvoiceDetailsPage::accent() const
{
    if (current_.orderType == OrderType::posOrder && AppTheme::current().isDark()) return QColor(0xFF9E9E9E);
    return QColor::fromRgba(orderTypeColor(current_.orderType));
}

void InvoiceDetailsPage::rebuild()
{
    // takeAt() hands over the layout item and deletes nothing itself, so the widget, together with
    // its children, and the item are each deleted here. It gives null once the layout is empty,
    // which ends the loop.
    while (QLayoutItem* item = root_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The builders append to these lists, so rows of the previous document would otherwise stay in
    // front of the new ones.
    lineRows_.clear();
    summaryRows_.clear();
    linkedReturns_.clear();
    deliveryRows_.clear();
    banner_.clear();
    orderDiscountNote_.clear();
    scheduled_.clear();
    scheduledTip_.clear();
    subscriptionTexts_.clear();
    // These buttons went with the old bar. Some are not made for every document, so null also
    // tells that the present one does not offer the action.
    returnButton_ = nullptr;
    printButton_ = nullptr;
    editButton_ = nullptr;
    confirmButton_ = nullptr;

    // The bar is placed outside the scroll area and stays in view while the card scrolls.
    root_->addWidget(buildAppBar());
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    auto* centre = new QHBoxLayout(holder);
    auto* card = new QFrame(holder);
    card->setObjectName(QStringLiteral("invoiceCard"));
    card->setMaximumWidth(920);
    // The selector names the card, so its border and background are not passed on to the widgets
    // inside it.
    card->setStyleSheet(QStringLiteral("#invoiceCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(AppTheme::current().scheme.surface.name(), appColors().border.name()));
    auto* columns = new QHBoxLayout(card);
    auto* main = new QVBoxLayout;
    main->setSpacing(12);
    main->addWidget(buildOrderHeader());
    if (current_.originalInvoiceId) main->addWidget(buildOriginalBanner());
    // This builder and the two below may return null, in which case the section is left out.
    if (QWidget* held = buildSyncHold()) main->addWidget(held);
    if (ReturnService::isReturnEligible(current_)) {
        if (QWidget* returns = buildLinkedReturns()) main->addWidget(returns);
    }
    if (current_.orderType == OrderType::subscriptionOrder) {
        if (QWidget* subscription = buildSubscriptionStrip()) main->addWidget(subscription);
    }
    main->addWidget(buildCustomerSection());
    if (current_.notes && !current_.notes->isEmpty()) {
        main->addWidget(sectionHeader(detailsText("Order Note", "ملاحظة الطلب"), 0xe06f));
        auto* note = detailsLabel(*current_.notes, card);
        note->setWordWrap(true);
        note->setAlignment(detailsStart(isRightToLeft()));
        note->setStyleSheet(QStringLiteral("font-style: italic; padding: 8px; background: %1; border-radius: 6px;")
                                .arg(ReturnDialogLook::rgba(QColor(0xFF2196F3), 0.08)));
        main->addWidget(note);
    }
    main->addWidget(buildLineTable());
    main->addWidget(buildTotals());
    main->addStretch();
    columns->addLayout(main, 1);
    columns->addWidget(buildDateColumn(), 0, Qt::AlignTop);
    // The card takes the width up to its maximum of 920 px; the stretches on both sides share what
    // is left and keep it centred.
    centre->addStretch();
    centre->addWidget(card, 100);
    centre->addStretch();
    // Comes after the holder's layout is in place, as QScrollArea requires of the widget it is
    // given.
    scroll->setWidget(holder);
    root_->addWidget(scroll, 1);
}

QWidget* InvoiceDetailsPage::buildAppBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    const AppColors& colors = appColors();
    // Without onClose an embedded page gets no arrow, because close() would have nothing to call.
    if (options_.isEmbedded && options_.onClose) {
        auto* back = new QToolButton(bar);
        back->setIcon(MaterialIcons::icon(0xe5c4 /* arrow_back */, palette().color(QPalette::WindowText), 22));
        back->setAutoRaise(true);
        connect(back, &QToolButton::clicked, this, [this] { close(false); });
        row->addWidget(back);
    }
    title_ = new QLabel(titleText(), bar);
    QFont font = title_->font();
    font.setPointSize(16);
    font.setBold(true);
    title_->setFont(font);
    row->addWidget(title_);
    if (current_.deliveryOrder && current_.deliveryOrder->deliveryType == DeliveryType::free) {
        // The gift is a Material icon: an emoji needs a font the machine may lack.
        auto* free = new QFrame(bar);
        free->setObjectName(QStringLiteral("freeBadge"));
        free->setStyleSheet(QStringLiteral("#freeBadge { background: %1; border-radius: 6px; }")
                                .arg(readableTone(colors.success, Qt::white).name()));
        auto* badge = new QHBoxLayout(free);
        badge->setContentsMargins(6, 2, 8, 2);
        badge->setSpacing(4);
        badge->addWidget(ReturnDialogLook::iconLabel(0xe8f6 /* card_giftcard */, Qt::white, 14, free));
        badge->addWidget(detailsLabel(detailsText("FREE", "مجاني"), free, true, Qt::white));
        row->addWidget(free);
    }
    row->addStretch();

    // Cleared on each build, so positionText() is empty for a document shown without a list or in
    // a list of one.
    position_.clear();
    if (options_.invoices && options_.invoices->size() > 1) {
        // The index counts from 0 and the text from 1: index 1 in a list of 3 reads "2 / 3". A
        // document that is not in the list, index -1, reads "0 / 3".
        position_ = QStringLiteral("%1 / %2").arg(index_ + 1).arg(options_.invoices->size());
        // Isolated: after the Arabic title "2 / 3" read from the right as "3 / 2".
        auto* chip = detailsLabel(figureInLine(position_, isRightToLeft()), bar, true);
        // Appended to the label's own style sheet, which holds the bold weight.
        chip->setStyleSheet(chip->styleSheet() + QStringLiteral("border: 1px solid %1; border-radius: 6px; padding: 2px 8px;")
                                                     .arg(colors.border.name()));
        row->addWidget(chip);
        // A small box: the lightest panel with a 1.5 px border at rest, a deeper
        // panel and the primary chevron under the pointer, plain and pale when
        // no step is possible.
        const QString navSheet =
            QStringLiteral("QToolButton { background: %1; border: 1.5px solid %2; border-radius: 6px; padding: 3px; }"
                           " QToolButton:hover { background: %3; border: 1px solid %4; }"
                           " QToolButton:disabled { background: transparent; border: 1px solid %2; }")
                .arg(colors.surfaceContainer.name(), colors.border.name(),
                     (AppTheme::current().isDark() ? colors.surfaceContainer.lighter(115)
                                                   : colors.surfaceContainer.darker(105))
                         .name(),
                     colors.textHint.name());
        // The helper captures by reference and is called only while the bar is being built. The
        // click is connected to the member function itself, so no captured reference is kept by
        // the connection.
        const auto navButton = [&](char16_t icon, const QString& tip, bool enabled, void (InvoiceDetailsPage::*step)()) {
            auto* button = new QToolButton(bar);
            QIcon chevron = MaterialIcons::icon(icon, colors.textSecondary, 20);
            chevron.addPixmap(MaterialIcons::pixmap(icon, AppTheme::current().scheme.primary, 20, devicePixelRatioF()),
                              QIcon::Active);
            chevron.addPixmap(MaterialIcons::pixmap(icon, colors.textDisabled, 20, devicePixelRatioF()), QIcon::Disabled);
            button->setIcon(chevron);
            button->setAutoRaise(true);  // the hovered chevron is the icon's active form
            button->setStyleSheet(navSheet);
            button->setToolTip(tip);
            // Decided once per build; a step within this page rebuilds the bar and so sets both
            // buttons anew.
            button->setEnabled(enabled);
            button->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
            connect(button, &QToolButton::clicked, this, step);
            row->addWidget(button);
        };
        navButton(0xe5cb, detailsText("Previous Invoice", "الفاتورة السابقة"), hasPrevious(), &InvoiceDetailsPage::goToPrevious);
        navButton(0xe5cc, detailsText("Next Invoice", "الفاتورة التالية"), hasNext(), &InvoiceDetailsPage::goToNext);
    }
    // A confirmed or cancelled quotation still has the type quotation and differs by a suffix in
    // the raw type. Either suffix hides both buttons, so a closed quotation is not offered for
    // editing or confirming again.
    const QString raw = current_.rawOrderType;
    if (current_.orderType == OrderType::quotation && !raw.contains(QLatin1String(kCancelledSuffix)) &&
        !raw.contains(QLatin1String(kConfirmedSuffix))) {
        const auto action = [&](char16_t icon, QColor color, const QString& tip, void (InvoiceDetailsPage::*run)()) {
            auto* button = new QToolButton(bar);
            button->setIcon(MaterialIcons::icon(icon, color, 22));
            button->setToolTip(tip);
            button->setAutoRaise(true);
            connect(button, &QToolButton::clicked, this, run);
            row->addWidget(button);
            return button;
        };
        // Editing is done by another feature, so the button needs its handler; confirming is
        // handled by this page and needs none.
        if (options_.onEditQuotation)
            editButton_ = action(0xe3c9 /* edit */, QColor(0xFFFF9800), detailsText("Edit Quotation", "تعديل عرض السعر"),
                                 &InvoiceDetailsPage::editQuotation);
        confirmButton_ = action(MaterialIcons::checkCircle, QColor(0xFF9C27B0), detailsText("Confirm Quotation", "تأكيد عرض الأسعار"),
                                &InvoiceDetailsPage::confirmQuotation);
    }
    if (ReturnService::isReturnEligible(current_)) {
        returnButton_ = new QToolButton(bar);
        returnButton_->setIcon(MaterialIcons::icon(0xe31b, QColor::fromRgba(ReturnDialogLook::kReturnRed), 22));
        returnButton_->setToolTip(detailsText("Return / Refund", "إرجاع / استرداد"));
        returnButton_->setAutoRaise(true);
        connect(returnButton_, &QToolButton::clicked, this, &InvoiceDetailsPage::openReturnDialog);
        row->addWidget(returnButton_);
    }
    printButton_ = buildPrintButton(bar);
    row->addWidget(printButton_);
    return bar;
}

// In Arabic the "#" is isolated together with the number, so that the sign keeps its place before
// the digits.
QString InvoiceDetailsPage::titleText() const
{
    const bool quotation = current_.orderType == OrderType::quotation;
    if (detailsIsArabic())
        return QString::fromUtf8(quotation ? "عرض سعر " : "فاتورة ") +
               figureInLine(QStringLiteral("#") + current_.number(), isRightToLeft());
    return (quotation ? QStringLiteral("Quotation #") : QStringLiteral("Invoice #")) + current_.number();
}

QString InvoiceDetailsPage::positionText() const
{
    return position_;
}

// False at index 0 and also at -1, where a document outside the list has nothing before it.
bool InvoiceDetailsPage::hasPrevious() const
{
    return options_.invoices && index_ >= 1;
}

bool InvoiceDetailsPage::hasNext() const
{
    // The size is made signed before 1 is taken off: an empty list gives -1 and the test fails,
    // where an unsigned size would wrap to a huge number. In a list of 3, index 1 has a next
    // document and index 2 has none.
    return options_.invoices && index_ < static_cast<int>(options_.invoices->size()) - 1;
}

void InvoiceDetailsPage::goToPrevious()
{
    if (!hasPrevious()) return;
    const int target = index_ - 1;
    // The host receives the target document and decides what to show; index_ and current_ stay as
    // they are here.
    if (options_.isEmbedded && options_.onInvoiceChanged) {
        options_.onInvoiceChanged((*options_.invoices)[static_cast<std::size_t>(target)]);
        return;
    }
    index_ = target;
    current_ = (*options_.invoices)[static_cast<std::size_t>(target)];
    rebuild();
}

void InvoiceDetailsPage::goToNext()
{
    if (!hasNext()) return;
    // From -1 (a document not in the list) the next is the list's first.
    const int target = index_ + 1;
    if (options_.isEmbedded && options_.onInvoiceChanged) {
        options_.onInvoiceChanged((*options_.invoices)[static_cast<std::size_t>(target)]);
        return;
    }
    index_ = target;
    current_ = (*options_.invoices)[static_cast<std::size_t>(target)];
    rebuild();
}

void InvoiceDetailsPage::openReturnDialog()
{
    QPointer<InvoiceDetailsPage> self(this);
    ReturnRefundDialog dialog(db_, current_, std::nullopt, this);
    const bool created = dialog.exec() == QDialog::Accepted;
    if (!self || !created) return;
    // The message belongs to the window and not to the page, which close() may take away right
    // after. It waits for the database's durable signal before it reports success.
    EnhancedSnackBar::showSuccessOnceDurable(window(), db_.connection().whenDurable(),
                                             detailsText("Return/refund created successfully.", "تم إنشاء المرتجع/الاسترداد بنجاح."));
    close(true);
}

// The handler gets the document before the page closes. The page itself has stored nothing, so it
// reports no change.
void InvoiceDetailsPage::editQuotation()
{
    if (!options_.onEditQuotation) return;
    options_.onEditQuotation(current_);
    close(false);
}

// Asks first and leaves the work to confirmQuotationNow(), which shows no question of its own.
// Cancel and Escape both count as a refusal, since the work starts only when the Confirm button
// was the one clicked.
void InvoiceDetailsPage::confirmQuotation()
{
    QMessageBox box(this);
    box.setWindowTitle(detailsText("Confirm Quotation", "تأكيد عرض الأسعار"));
    box.setText(detailsText("Are you sure you want to confirm this quotation #%1?\n\n"
                            "This will create a new sales order and update inventory.",
                            "هل أنت متأكد من تأكيد عرض السعر #%1؟\n\n"
                            "سيؤدي ذلك إلى إنشاء طلب مبيعات جديد وتحديث المخزون.")
                    .arg(figureInLine(unbrokenDocumentNumber(current_.number()), isRightToLeft())));  // the number the title shows
    box.addButton(detailsText("Cancel", "إلغاء"), QMessageBox::RejectRole);
    QPushButton* confirm = box.addButton(detailsText("Confirm", "تأكيد"), QMessageBox::AcceptRole);
    confirm->setStyleSheet(QStringLiteral("background: #9C27B0; color: white; padding: 6px 14px; border-radius: 6px;"));
    QPointer<InvoiceDetailsPage> self(this);
    box.exec();
    if (!self || box.clickedButton() != confirm) return;
    confirmQuotationNow();
}

bool InvoiceDetailsPage::confirmQuotationNow()
{
    try {
        // The service gives back the id of the new order; the message needs the number people see,
        // which OrderNumbers looks up from that id.
        const qint64 orderId = QuotationService::confirmQuotation(db_, current_);
        EnhancedSnackBar::showCustom(window(), QColor(0xFF4CAF50), QIcon(),
                                     detailsText("Quotation #%1 confirmed! Sales Order #%2 created.",
                                                 "تم تأكيد عرض السعر #%1! تم إنشاء طلب المبيعات #%2.")
                                         .arg(figureInLine(unbrokenDocumentNumber(current_.number()), isRightToLeft()),
                                              figureInLine(unbrokenDocumentNumber(OrderNumbers(db_).numberOf(orderId)),
                                                           isRightToLeft())));
        close(true);
        return true;
    } catch (const std::exception& e) {
        // The page stays open after a failure, so the user can try again, and the caller gets
        // false.
        EnhancedSnackBar::showError(window(), detailsText("Error confirming quotation: ", "خطأ في تأكيد عرض السعر: ") + QString::fromUtf8(e.what()),
                                    EnhancedSnackBar::Duration(3000));
        return false;
    }
}

// The changed flag reaches listeners of finished when the page stands alone. An embedding host
// gets onClose without it and has to find out by itself whether anything was stored.
void InvoiceDetailsPage::close(bool changed)
{
    if (options_.isEmbedded) {
        if (options_.onClose) options_.onClose();
        return;
    }
    emit finished(changed);
}

// Rows count from 0 in the order of the document's lines. A row outside the table gives an empty
// list instead of an error.
QStringList InvoiceDetailsPage::lineRowTexts(int row) const
{
    if (row < 0 || row >= static_cast<int>(lineRows_.size())) return {};
    return lineRows_[static_cast<std::size_t>(row)];
}

}  // namespace orvo

#include "moc_invoice_details_page.cpp"
