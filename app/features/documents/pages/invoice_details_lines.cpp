// The lines of the document details page and its amount summary.
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/documents/pages/invoice_details_parts.h"
#include "app/features/documents/pages/invoice_details_text.h"

#include "app/features/documents/services/order_balance.h"
#include "app/features/documents/widgets/return_dialog_look.h"
#include "app/core/app_logger.h"
#include "app/l10n/bidi_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/readable_tone.h"
#include "app/theme/app_theme.h"
#include "app/utils/percent_text.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {
namespace {

using invoice_details::cardSurface;
using invoice_details::readableOnTint;
using invoice_details::sectionText;
using invoice_details::tintedFrame;

// A line's note: at most two lines, the rest cut with an ellipsis; the whole
// note is its tooltip. Re-cut whenever the column's width changes.
class LineNoteLabel : public QLabel {
public:
    LineNoteLabel(QString note, QWidget* parent) : QLabel(parent), note_(std::move(note))
    {
        setToolTip(plainToolTip(note_));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        // The width hint is ignored so that a long note cannot widen the product column; the
        // height is fixed because cut() sets it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        cut();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // Both events can change the font metrics, as when buildLineTable() sets the 8pt italic
        // style sheet after construction.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) cut();
    }

private:
    // Lays the note out at the present width in at most two lines and shows either the whole note
    // or a shortened form. It starts from note_, not from text(), so a column that widens again
    // gets the cut words back.
    void cut()
    {
        const QFontMetrics metrics(font());
        // Room for two lines is kept even for a short note. The height thus depends on the font
        // and the margins alone, and a resize that runs cut() again sets the same height and
        // starts no further one.
        setFixedHeight(metrics.lineSpacing() * 2 + contentsMargins().top() + contentsMargins().bottom() + 2);
        const int width = std::max(1, contentsRect().width());
        QTextLayout layout(note_, font());
        layout.beginLayout();
        int lines = 0, secondStart = 0, end = 0;
        // Afterwards end is the count of characters that two lines hold. If a note of 100
        // characters breaks at 40 and the second line holds 38, secondStart is 40 and end is 78.
        while (lines < 2) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            if (++lines == 2) secondStart = line.textStart();
            end = line.textStart() + line.textLength();
        }
        layout.endLayout();
        // The second line takes the rest, cut to what fits; the label wraps
        // the text where the layout above did.
        QString shown = note_;
        // With those numbers 78 is less than 100, so the first 40 characters stay and the other 60
        // are elided to one line's width. A note that fits keeps its full text.
        if (end < note_.size() && lines == 2)
            shown = note_.left(secondStart) + metrics.elidedText(note_.mid(secondStart), Qt::ElideRight, width);
        // Setting a text makes the label ask for a new layout pass, so an unchanged one is not set
        // again.
        if (text() != shown) setText(shown);
    }
    QString note_;
};

}  // namespace

// Fills the grid and, beside it, lineRows_, from which lineRowTexts() answers. The figures come
// from InvoiceFigures and are read by the index of the line, so figures.lines must have an entry
// for each of current_.lines, in the same order.
QWidget* InvoiceDetailsPage::buildLineTable()
{
    const AppColors& colors = appColors();
    const InvoiceFigures figures = InvoiceFigures::of(current_);
    // When the order has a discount of its own, the column says that it holds the item's part; the
    // order's part stands in the summary.
    discountHeader_ = figures.orderDiscount > 0 ? detailsText("Item Discount", "خصم المنتج") : detailsText("Discount", "الخصم");
    const bool rtl = isRightToLeft();
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 8, 0, 0);
    grid->setColumnStretch(0, 3);
    for (int c = 1; c < 6; ++c) grid->setColumnStretch(c, 1);
    const QStringList headers{detailsText("Product", "المنتج"), detailsText("Qty", "الكمية"),
                              detailsText("Price", "السعر"),    discountHeader_,
                              detailsText("Taxes", "الضرائب"),  detailsText("Amount", "المبلغ")};
    // Created before the header labels, so it lies behind them as one background across all six
    // columns.
    auto* band = new QFrame(table);
    band->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(colors.surfaceContainer.name()));
    grid->addWidget(band, 0, 0, 1, 6);
    for (int c = 0; c < headers.size(); ++c) {
        QLabel* h = sectionText(headers[c], table,
                                QStringLiteral("font-weight: 600; color: %1; padding: 6px;").arg(colors.textSecondary.name()));
        h->setAlignment(c == 0 ? detailsStart(rtl) : c == 1 ? Qt::Alignment(Qt::AlignCenter) : detailsEnd(rtl));
        grid->addWidget(h, 0, c);
    }
    // Each line takes two grid rows below the header: the line at index i has its rule in row 2i +
    // 1 and its cells in row 2i + 2.
    int r = 1;
    for (std::size_t i = 0; i < current_.lines.size(); ++i) {
        const InvoiceLine& line = current_.lines[i];
        const double discount = figures.lines[i].discount;
        const double tax = figures.lines[i].tax;
        const double amount = figures.lines[i].amount;
        // The order matches the headers, 0 to 5. These plain texts are what lineRows_ keeps;
        // figureInLine() is applied later, to the shown cells, so the recorded texts do not carry
        // its changes. A line whose discount amount is zero shows a dash whatever its percentage.
        const QStringList texts{line.product.name, QString::number(line.quantity),
                                CurrencyService::formatUnitPrice(current_.historicalMainCurrency, line.price),
                                discount > 0 ? QStringLiteral("%1%").arg(shownPercent(line.discountPercent))
                                             : QStringLiteral("-"),
                                money(tax), money(amount)};
        lineRows_.push_back(texts);
        auto* rule = new QFrame(table);
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("color: %1;").arg(colors.divider.name()));
        grid->addWidget(rule, r++, 0, 1, 6);
        auto* name = new QWidget(table);
        auto* nameColumn = new QVBoxLayout(name);
        // The 6 px gap goes on the side where reading starts: left normally, right in a
        // right-to-left language.
        nameColumn->setContentsMargins(rtl ? 0 : 6, 0, rtl ? 6 : 0, 0);
        QLabel* product = sectionText(texts[0], name);
        product->setAlignment(detailsStart(rtl));
        nameColumn->addWidget(product);
        // An empty note gets no label, since LineNoteLabel would still take up the height of two
        // lines.
        if (line.notes && !line.notes->isEmpty()) {
            auto* notes = new LineNoteLabel(*line.notes, name);
            notes->setStyleSheet(QStringLiteral("font-style: italic; font-size: 8pt; color: %1;")
                                     .arg(colors.textSecondary.name()));
            notes->setAlignment(detailsStart(rtl));
            nameColumn->addWidget(notes);
        }
        grid->addWidget(name, r, 0);
        for (int c = 1; c < 6; ++c) {
            QString style;
            if (c == 3) style = discount > 0 ? QStringLiteral("font-weight: 600; color: %1;")
                                                   .arg(readableTone(colors.successLight, cardSurface()).name())
                                             : QStringLiteral("color: %1;").arg(colors.textSecondary.name());
            QLabel* cell = sectionText(figureInLine(texts[c], rtl), table, style);
            cell->setAlignment(c == 1 ? Qt::Alignment(Qt::AlignCenter) : detailsEnd(rtl));
            grid->addWidget(cell, r, c);
        }
        ++r;
    }
    return table;
}

// Records the label and amount in summaryRows_ as given, then draws them. An invalid colour, the
// {} that callers pass, leaves the text in its default colour. The labels are made without a
// parent; adding the row to a layout that already belongs to a widget gives them to that widget,
// so the layout passed in should be installed first.
void InvoiceDetailsPage::addTotalRow(QVBoxLayout* layout, const QString& label, const QString& amount,
                                     const QColor& color, bool bold)
{
    summaryRows_.emplace_back(label, amount);
    auto* row = new QHBoxLayout;
    QString style = color.isValid() ? QStringLiteral("color: %1;").arg(color.name()) : QString();
    if (bold) style += QStringLiteral("font-weight: bold; font-size: 12pt;");
    QLabel* name = sectionText(label, nullptr, style);
    name->setAlignment(detailsStart(isRightToLeft()));
    row->addWidget(name);
    // Isolated: on a right-to-left row "-$4.50" would be drawn "$4.50-".
    QLabel* value = sectionText(figureInLine(amount, isRightToLeft()), nullptr, style);
    value->setAlignment(detailsEnd(isRightToLeft()));
    row->addWidget(value, 1);
    layout->addLayout(row);
}

QWidget* InvoiceDetailsPage::buildTotals()
{
    const AppColors& colors = appColors();
    const InvoiceFigures f = InvoiceFigures::of(current_);
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    if (f.orderDiscount > 0) {
        // The note appears because of the discount amount, while the percentage is optional: a
        // document with an amount but no stored percentage reads 0.0%.
        orderDiscountNote_ = detailsText("Note: Order-level discount (%1) is applied to the total after item "
                                         "discounts and affects the final tax calculation.",
                                         "ملاحظة: يُطبَّق خصم الطلب (%1) على الإجمالي بعد خصومات المنتجات "
                                         "ويؤثر على حساب الضريبة النهائي.")
                                 .arg(figureInLine(
                                     QString::number(current_.orderDiscountPercent.value_or(0.0), 'f', 1) + QLatin1Char('%'),
                                     isRightToLeft()));
        QFrame* note = tintedFrame(QStringLiteral("orderDiscountNote"), QColor(0xFF2196F3), 0.08, 0.3, section);
        auto* row = new QHBoxLayout(note);
        row->addWidget(ReturnDialogLook::iconLabel(MaterialIcons::info, QColor(0xFF2196F3), 18, note));
        QLabel* text = sectionText(orderDiscountNote_, note);
        text->setWordWrap(true);
        text->setAlignment(detailsStart(isRightToLeft()));
        row->addWidget(text, 1);
        column->addWidget(note);
    }
    column->addWidget(sectionHeader(detailsText("Order Summary", "ملخص الطلب"), 0xe8b0));
    // The document's own stored flag and rate, not today's settings: a
    // document stored tax-exclusive keeps its plain subtotal.
    if (current_.historicalTaxIncluded) {
        // Takes the tax out of a subtotal that contains it: at a rate of 15, 115.00 is divided by
        // 1.15 and shown as 100.00. A rate of 0 divides by 1 and changes nothing.
        addTotalRow(column, detailsText("Subtotal (Tax Excluded)", "المجموع الفرعي (بدون ضريبة)"),
                    money(f.subtotalBeforeDiscount / (1.0 + current_.historicalTaxPercentage / 100.0)), {}, false);
    } else {
        addTotalRow(column, detailsText("Subtotal", "المجموع الفرعي"), money(f.subtotalBeforeDiscount), {}, false);
    }
    // What is taken off reads as the receipt and the A4 form write it: "-$1.25".
    const auto takenOff = [this](double amount) { return QStringLiteral("-") + money(amount); };
    // The theme's error colour is adjusted to the card it is drawn on, so the discounts stay
    // legible in light and dark themes.
    const QColor red = readableTone(colors.error, cardSurface());
    // A discount of zero adds no row, so the number of summary rows varies from document to
    // document; look rows up by label, not by position.
    if (f.itemDiscount > 0) addTotalRow(column, detailsText("Item Discount", "خصم المنتج"), takenOff(f.itemDiscount), red, false);
    if (f.orderDiscount > 0) addTotalRow(column, detailsText("Order Discount", "خصم الطلب"), takenOff(f.orderDiscount), red, false);
    addTotalRow(column, detailsText("Subtotal (after discount)", "المجموع الفرعي (بعد الخصم)"), money(f.subtotalAfterDiscount), {}, false);
    addTotalRow(column, detailsText("Tax (%1)", "الضريبة (%1)")
                                 .arg(figureInLine(QString::number(current_.historicalTaxPercentage, 'f', 1) + QLatin1Char('%'),
                                                   isRightToLeft())),
                money(f.tax), {}, false);
    auto* rule = new QFrame(section);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    addTotalRow(column, current_.historicalTaxIncluded ? detailsText("Total (Tax Included)", "الإجمالي (شامل الضريبة)")
                                                : detailsText("Total", "الإجمالي"),
                money(f.finalTotal), {}, true);
    // Other types, quotations and POS orders among them, end with the total and show no payment
    // part. The payment rows come last because buildPaymentInfo() adds them to the same
    // summaryRows_.
    if (current_.orderType == OrderType::salesOrder || current_.orderType == OrderType::subscriptionOrder ||
        current_.orderType == OrderType::deliveryOrder)
        column->addWidget(buildPaymentInfo(section));
    return section;
}

QWidget* InvoiceDetailsPage::buildPaymentInfo(QWidget* parent)
{
    const AppColors& colors = appColors();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* rule = new QFrame(box);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    const double paid = current_.amountPaid;
    // What its returns credited comes off what it owes, so a fully returned
    // order shows nothing left to pay.
    double credited = 0.0;
    // A failed read is logged and credited stays 0, so the page still opens, with a balance that
    // leaves the returns out. A document without an id is not looked up and also counts as 0.
    try {
        if (current_.id) credited = OrderBalance::creditedByReturns(db_, *current_.id);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading returns' credit: ") + QString::fromUtf8(error.what()));
    }
    const double remaining = OrderBalance::stillOwed(InvoiceFigures::of(current_).finalTotal, paid, credited);
    const QColor surface = cardSurface();
    addTotalRow(column, detailsText("Amount Paid", "المبلغ المدفوع"), money(paid),
                readableTone(paid > 0 ? colors.success : colors.textSecondary, surface), true);
    // The balance takes the warning tone while anything is left to pay and the success tone from
    // zero down.
    addTotalRow(column, detailsText("Remaining Balance", "الرصيد المتبقي"), money(remaining),
                readableTone(remaining > 0 ? colors.warning : colors.success, surface), true);
    // Unpaid is the starting value, and the first test that holds replaces it. The stored paid
    // status comes first. Settlement by returns is tested before partial payment, so a partly paid
    // order whose rest was covered by returns reads as settled.
    QString status = detailsText("UNPAID", "غير مدفوع");
    QColor statusColor = colors.warning;
    if (current_.paymentStatus == PaymentStatus::paid) {
        status = detailsText("FULLY PAID", "مدفوع بالكامل");
        statusColor = colors.success;
    } else if (OrderBalance::settledByReturns(current_, remaining)) {
        status = detailsText("SETTLED BY RETURNS", "مسوّى بالمرتجعات");
        statusColor = colors.success;
    } else if (current_.paymentStatus == PaymentStatus::partiallyPaid) {
        status = detailsText("PARTIALLY PAID", "مدفوع جزئياً");
        statusColor = QColor(0xFF2196F3);
    }
    // The status is drawn as a chip and not through addTotalRow(), so its summary entry is added
    // by hand.
    summaryRows_.emplace_back(detailsText("Status", "الحالة"), status);
    // The text has the same hue as its 15% background, so its tone is picked against that tint and
    // not against the bare card.
    QLabel* chip = sectionText(status, box,
                               QStringLiteral("font-weight: bold; color: %1; background: %2; border-radius: 6px;"
                                              " padding: 2px 8px;")
                                   .arg(readableOnTint(statusColor, statusColor, 0.15).name(),
                                        ReturnDialogLook::rgba(statusColor, 0.15)));
    column->addWidget(chip, 0, Qt::AlignRight);
    if (current_.paymentMethod && !current_.paymentMethod->isEmpty()) {
        // The status tone, softened, yet never below what small text needs.
        QColor faded = statusColor;
        faded.setAlphaF(0.8);
        // The 80% tone is first mixed with the surface, because the contrast has to be judged on
        // the colour as seen, and because name() writes a colour without its alpha.
        const QColor shown = readableTone(toneOver(faded, surface), surface);
        column->addWidget(sectionText(detailsText("Payment Method: ", "طريقة الدفع: ") + *current_.paymentMethod, box,
                                      QStringLiteral("font-size: 8pt; color: %1;").arg(shown.name())),
                          0, Qt::AlignRight);
    }
    return box;
}

}  // namespace orvo
