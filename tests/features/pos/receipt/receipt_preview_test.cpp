/*
 * Builds the receipt preview widget from sample receipts and checks what a cashier sees and what
 * an assistive tool reads. Two tests walk the large, medium and minimal sizes in that order; the
 * third goes through the builder that wraps the preview in a scroll area. Receipts and the fixed
 * clock come from the shared test data, so heights and texts don't depend on the day of the run.
 * The logo is drawn in memory, and the first test also writes pictures of both variants of each
 * size.
 */
#include "app/features/pos/widgets/receipt_preview.h"
#include "tests/features/pos/receipt/receipt_test_data.h"
#include "tests/support/screenshot.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace orvo {
namespace {

// The white block is centred: 60 + 80 + 60 fills the width of 200 and 20 + 60 + 20 the height of
// 100.
QByteArray previewLogo()
{
    QImage logo(200, 100, QImage::Format_ARGB32);
    logo.fill(QColor(0x1E, 0x88, 0xE5));
    QPainter p(&logo);
    p.fillRect(60, 20, 80, 60, Qt::white);
    // Painting ends before the image is encoded, so no painter is still open on it.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes;
}

TEST(ReceiptPreviewTest, EachSizeShrinksAndTheLogoOrItsPlaceholderShows)
{
    // 1,048,576 pixels, taller than a real preview, so the first size has a bound to pass under.
    int lastHeight = 1 << 20;
    for (ReceiptSize size : {ReceiptSize::large, ReceiptSize::medium, ReceiptSize::minimal}) {
        Receipt r = test::sampleReceipt(size);
        r.orderNote = QStringLiteral("Ring twice");
        r.scheduledTime = test::receiptNow().addSecs(3600);
        // Built while the receipt has no logo bytes, which makes it the placeholder variant;
        // setting them earlier would leave nothing to compare.
        ReceiptPreview without(r, test::receiptNow());
        r.logoBytes = previewLogo();
        ReceiptPreview with(r, test::receiptNow());
        EXPECT_LT(without.height(), lastHeight) << receiptSizeName(size).toStdString();
        EXPECT_NE(with.height(), without.height());
        lastHeight = without.height();
        const QImage picture = without.grab().toImage();
        // Samples the middle of the last pixel row, so the bottom edge must be painted right down
        // to the widget's end. The coordinates come from the grabbed picture, which can be larger
        // than the widget on a scaled screen.
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 1).name(), QStringLiteral("#e0e0e0"));
        test::grabToPng(&without, QStringLiteral("receipt_preview_your_logo_") + receiptSizeName(size));
        test::grabToPng(&with, QStringLiteral("receipt_preview_logo_") + receiptSizeName(size));
    }
}

// Painted, the preview gives assistive tools its texts as the receipt reads
// them, top to bottom, and no icon glyphs.
TEST(ReceiptPreviewTest, ToolsReadTheReceiptsTextsInOrder)
{
    for (ReceiptSize size : {ReceiptSize::large, ReceiptSize::medium, ReceiptSize::minimal}) {
        SCOPED_TRACE(receiptSizeName(size).toStdString());
        ReceiptPreview preview(test::sampleReceipt(size), test::receiptNow());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&preview);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Receipt"));
        const QString read = face->text(QAccessible::Description);
        // Starting at -1 makes the first search begin at 0. A part that isn't found also gives -1,
        // which is never greater than the last position, so one check covers both missing and
        // misplaced texts.
        qsizetype at = -1;
        for (const QString& part : {QStringLiteral("Cedar Cafe"), QStringLiteral("1042"), QStringLiteral("Latte"),
                                    QStringLiteral("Croissant"), QStringLiteral("12.00")}) {
            const qsizetype found = read.indexOf(part, at + 1);
            EXPECT_GT(found, at) << part.toStdString() << " missing or out of order in:\n" << read.toStdString();
            // Keeps the last good position when a part isn't found, so the parts after it are
            // still checked in order.
            at = std::max(at, found);
        }
        // U+E000 to U+F8FF is Unicode's private use area, where icon fonts keep their glyphs.
        EXPECT_FALSE(std::any_of(read.begin(), read.end(), [](QChar c) { return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF; }))
            << "an icon's glyph is read: " << read.toStdString();
    }
}

TEST(ReceiptPreviewTest, BuildPlacesThePreviewInAScrollArea)
{
    // The scroll area owns its widget, so this one pointer frees the preview too.
    std::unique_ptr<QScrollArea> area(ReceiptPreview::build(test::sampleReceipt(), test::receiptNow()));
    ASSERT_NE(qobject_cast<ReceiptPreview*>(area->widget()), nullptr);
    EXPECT_EQ(area->widget()->width(), ReceiptPreview::kWidth);
}

}  // namespace
}  // namespace orvo
