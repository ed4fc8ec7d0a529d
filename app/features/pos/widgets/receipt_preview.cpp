/*
 * Paints a receipt through the same layout in two kinds of pass: once without a painter in the
 * constructor, to learn its height and collect its texts, and then on each paint event. Both must
 * use the same width, font family and time, or the fixed height won't fit what is drawn.
 */
#include "app/features/pos/widgets/receipt_preview.h"

#include "app/features/pos/services/receipt_layout.h"
#include "app/widgets/till_text.h"
#include "app/services/printing/document_painter.h"
#include "app/widgets/material_icons.h"

#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace orvo {

ReceiptPreview::ReceiptPreview(Receipt receipt, QDateTime now, QWidget* parent)
    : QWidget(parent), receipt_(std::move(receipt)), now_(std::move(now))
{
    MaterialIcons::ensureLoaded();
    const ReceiptSizeConfig& c = ReceiptSizeConfig::of(receipt_.size);
    DocumentPainter measure(nullptr, this, QRectF(c.paddingHorizontal, 0, kWidth - 2 * c.paddingHorizontal, 1e9));
    measure.setDefaultFamily(font().family());
    // Painted, so assistive tools read its texts from here, top to bottom.
    QStringList lines;
    measure.setTranscript(&lines);
    ReceiptLayout::paintPreview(measure, receipt_, now_);
    setAccessibleName(tillText("Receipt", "الإيصال"));
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
    contentHeight_ = static_cast<int>(std::ceil(measure.usedHeight()));
    // Leaves one pixel of border above and below: a measured 412.3 rounds up to 413 and gives a
    // height of 415.
    setFixedSize(kWidth, contentHeight_ + 2);
}

QScrollArea* ReceiptPreview::build(const Receipt& receipt, const QDateTime& now, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The scroll area takes ownership, so the preview needs no parent.
    area->setWidget(new ReceiptPreview(receipt, now));
    return area;
}

QSize ReceiptPreview::sizeHint() const
{
    return {kWidth, contentHeight_ + 2};
}

void ReceiptPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0xE0, 0xE0, 0xE0));
    // A one-pixel pen draws the right and bottom edges just outside the rectangle given, hence the
    // shrinking by one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Switched on after the border, which would otherwise blur across two pixels.
    painter.setRenderHint(QPainter::Antialiasing);
    const ReceiptSizeConfig& c = ReceiptSizeConfig::of(receipt_.size);
    DocumentPainter doc(&painter, this, QRectF(c.paddingHorizontal, 1, width() - 2 * c.paddingHorizontal, height()));
    doc.setDefaultFamily(font().family());
    ReceiptLayout::paintPreview(doc, receipt_, now_);
}

}  // namespace orvo

#include "moc_receipt_preview.cpp"
