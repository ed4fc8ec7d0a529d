#include "app/features/pos/widgets/receipt_preview.h"
#include "tests/features/pos/receipt/receipt_test_data.h"
#include "tests/support/screenshot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>

namespace orvo {
namespace {

QByteArray previewLogo()
{
    QImage logo(200, 100, QImage::Format_ARGB32);
    logo.fill(QColor(0x1E, 0x88, 0xE5));
    QPainter p(&logo);
    p.fillRect(60, 20, 80, 60, Qt::white);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes;
}

TEST(ReceiptPreviewTest, EachSizeShrinksAndTheLogoOrItsPlaceholderShows)
{
    int lastHeight = 1 << 20;
    for (ReceiptSize size : {ReceiptSize::large, ReceiptSize::medium, ReceiptSize::minimal}) {
        Receipt r = test::sampleReceipt(size);
        r.orderNote = QStringLiteral("Ring twice");
        r.scheduledTime = test::receiptNow().addSecs(3600);
        ReceiptPreview without(r, test::receiptNow());
        r.logoBytes = previewLogo();
        ReceiptPreview with(r, test::receiptNow());
        EXPECT_LT(without.height(), lastHeight) << receiptSizeName(size).toStdString();
        EXPECT_NE(with.height(), without.height());
        lastHeight = without.height();
        const QImage picture = without.grab().toImage();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 1).name(), QStringLiteral("#e0e0e0"));
        test::grabToPng(&without, QStringLiteral("receipt_preview_your_logo_") + receiptSizeName(size));
        test::grabToPng(&with, QStringLiteral("receipt_preview_logo_") + receiptSizeName(size));
    }
}

TEST(ReceiptPreviewTest, BuildPlacesThePreviewInAScrollArea)
{
    std::unique_ptr<QScrollArea> area(ReceiptPreview::build(test::sampleReceipt(), test::receiptNow()));
    ASSERT_NE(qobject_cast<ReceiptPreview*>(area->widget()), nullptr);
    EXPECT_EQ(area->widget()->width(), ReceiptPreview::kWidth);
}

}  // namespace
}  // namespace orvo
