/*
 * Turns the cart's figures into finished strings and paints them as a small block.
 * CartTotalsText::of does all the formatting and leaves a string empty when its figure is not to
 * be shown. Emptiness is then the only signal: sizeHint and paintEvent test it to decide which
 * rows exist, so a row added to one needs its place in the other.
 */
#include "app/features/pos/widgets/cart_totals_view.h"

#include "app/l10n/bidi_text.h"
#include "app/services/money/currency_service.h"

#include <QPainter>

namespace orvo {

CartTotalsText CartTotalsText::of(const CartSidebarFigures& f, const MoneySettings& money, bool arabic)
{
    CartTotalsText t;
    // Isolated in Arabic: side by side on the order button, "403,000 LBP"
    // had its code drawn past the dollars of the second figure.
    t.grandTotal = figureInLine(CurrencyService::formatMainCurrency(f.grandTotal), arabic);
    if (money.hasExchangeRate()) {
        t.secondaryTotal = figureInLine(
            CurrencyService::formatSecondaryCurrency(CurrencyService::convertToSecondary(f.grandTotal)), arabic);
    }
    // Isolated in Arabic: after Arabic words the "$" and the minus sign would
    // otherwise be drawn on the wrong side of the digits ("2.30$").
    if (f.discountTotal() > 0) {
        // The minus is joined before the isolation so that it stays with its digits, and the word
        // is added outside it: 1.2 off gives "-$1.20 Discount" with a dollar main currency.
        t.discount = figureInLine(QStringLiteral("-") + CurrencyService::formatMainCurrency(f.discountTotal()), arabic)
                     + (arabic ? QString::fromUtf8(" الخصم") : QStringLiteral(" Discount"));
    }
    // Both conditions are needed: a tax of zero is left out even when the settings show taxes.
    if (f.taxes > 0 && money.showTaxes) {
        t.tax = figureInLine(CurrencyService::formatMainCurrency(f.taxes), arabic)
                + (arabic ? QString::fromUtf8(" الضريبة") : QStringLiteral(" Tax"));
    }
    return t;
}

CartTotalsView::CartTotalsView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartTotalsView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CartTotalsView::setFigures(const CartTotalsText& text)
{
    text_ = text;
    // The preferred height depends on which strings are filled, so the layout has to ask for
    // sizeHint again; a repaint alone would keep the old height.
    updateGeometry();
    update();
}

// Tax adds no height because it shares the grand total's row. With a font height of 16, a discount
// and a secondary amount give 16 + 8 + 16 + 16 = 56, and a grand total alone gives 24.
QSize CartTotalsView::sizeHint() const
{
    const int line = fontMetrics().height();
    int h = line + 8;
    if (!text_.discount.isEmpty()) h += line;
    if (!text_.secondaryTotal.isEmpty()) h += line;
    return {200, h};
}

void CartTotalsView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment end = rtl ? Qt::AlignLeft : Qt::AlignRight;
    QRect r = rect().adjusted(4, 0, -4, 0);
    QFont small = font();
    small.setPixelSize(12);
    const int line = QFontMetrics(small).height();
    // The discount takes a row of its own at the top; moving r down places everything after it.
    // Without a discount the grand total starts at the top edge.
    if (!text_.discount.isEmpty()) {
        small.setWeight(QFont::Bold);
        p.setFont(small);
        p.setPen(QColor(0xFFB91C1C));
        p.drawText(QRect(r.left(), r.top(), r.width(), line), start | Qt::AlignVCenter, text_.discount);
        r.setTop(r.top() + line + 2);
    }
    QFont title = font();
    title.setPixelSize(18);
    title.setWeight(QFont::Bold);
    const int titleLine = QFontMetrics(title).height();
    if (!text_.tax.isEmpty()) {
        // The weight is set back because the discount may have left this font bold.
        small.setWeight(QFont::Normal);
        p.setFont(small);
        p.setPen(palette().color(QPalette::Mid).darker(130));
        // Uses the title's row height, so the tax is vertically centred on the grand total at the
        // opposite end of the same row.
        p.drawText(QRect(r.left(), r.top(), r.width(), titleLine), start | Qt::AlignVCenter, text_.tax);
    }
    p.setFont(title);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(r.left(), r.top(), r.width(), titleLine), end | Qt::AlignVCenter, text_.grandTotal);
    if (!text_.secondaryTotal.isEmpty()) {
        small.setWeight(QFont::Normal);
        p.setFont(small);
        p.setPen(palette().color(QPalette::Mid).darker(130));
        // Starts below the title row with a gap of 2 pixels.
        p.drawText(QRect(r.left(), r.top() + titleLine + 2, r.width(), line), end | Qt::AlignVCenter, text_.secondaryTotal);
    }
}

}  // namespace orvo

#include "moc_cart_totals_view.cpp"
