// The receipt's print preview inside the program: the printed roll page at
// its real size, zoom, Print with the number shown, and the desktop viewer
// as a choice whose absence leaves the preview standing.
#include "app/features/pos/widgets/receipt_preview_dialog.h"
#include "host/platform/private_files.h"
#include "tests/features/pos/receipt/receipt_test_data.h"
#include "tests/pages/page_test_theme.h"
#include "tests/features/pos/receipt/saved_file_fixture.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/screenshot.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace orvo {
namespace {

class ReceiptPreviewDialogTest : public test::SavedFileFixture {
protected:
    void SetUp() override
    {
        SavedFileFixture::SetUp();
        ReceiptService::setClockForTesting([] { return test::receiptNow(); });
    }
    void TearDown() override
    {
        ReceiptService::setClockForTesting({});
        SavedFileFixture::TearDown();
    }
    static int inkedPixels(const QImage& image)
    {
        int dark = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (qGray(image.pixel(x, y)) < 128) ++dark;
        return dark;
    }
    static Receipt longReceipt()
    {
        Receipt receipt = test::sampleReceipt();
        receipt.items.clear();
        for (int i = 0; i < 700; ++i) receipt.items.push_back(test::receiptLine(QStringLiteral("Item %1").arg(i + 1), 1, 1.5));
        receipt.total = 1050;
        return receipt;
    }
    // How many pixels of `shown` differ from `expected` (all when the sizes differ).
    static qint64 differingPixels(const QImage& shown, const QImage& expected)
    {
        if (shown.size() != expected.size()) return qint64(expected.width()) * expected.height();
        const QImage a = shown.convertToFormat(QImage::Format_ARGB32);
        const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
        qint64 differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) ++differ;
        return differ;
    }
    static QPushButton* button(QWidget* dialog, const char* name)
    {
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

TEST_F(ReceiptPreviewDialogTest, ShowsThePrintedRollAtItsSizeAndZooms)
{
    // In the program's look: its button padding is what the zoom signs must fit in.
    test::KeptTheme kept;
    test::applyTheme();
    const Receipt receipt = test::sampleReceipt();
    ReceiptPreviewDialog dialog(receipt, {}, page_.get());
    dialog.show();
    const QSizeF roll = ReceiptService::rollPageSize(receipt, test::receiptNow());
    const double pixelsPerPoint = dialog.logicalDpiY() / 72.0 * dialog.devicePixelRatioF();
    const QImage shown = dialog.pageImage();
    EXPECT_EQ(shown.width(), static_cast<int>(std::ceil(roll.width() * pixelsPerPoint)));
    EXPECT_EQ(shown.height(), static_cast<int>(std::ceil(roll.height() * pixelsPerPoint)));
    EXPECT_GT(inkedPixels(shown), 200) << "the page is blank";
    test::grabToPng(&dialog, QStringLiteral("receipt_preview_dialog"));
    // The zoom signs get the room their button's padding leaves them: a
    // button held narrower than it asks for cuts its sign to a sliver.
    for (const char* name : {"receiptPreviewZoomOut", "receiptPreviewZoomIn"}) {
        QPushButton* zoom = button(&dialog, name);
        ASSERT_NE(zoom, nullptr) << name;
        EXPECT_GE(zoom->width(), zoom->sizeHint().width()) << name;
    }

    // Around the page the grey desk, in the dark theme too: the page's
    // margin is not filled with the window's colour.
    {
        test::applyTheme(AppTheme::darkTheme());
        ReceiptPreviewDialog dark(receipt, {}, page_.get());
        dark.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dark));
        auto* page = dark.findChild<RollPageView*>(QStringLiteral("receiptPreviewPage"));
        ASSERT_NE(page, nullptr);
        const QImage drawn = dark.grab().toImage();
        const QPoint inMargin = page->mapTo(&dark, QPoint(RollPageView::kMargin / 2, page->height() / 2)) * drawn.devicePixelRatio();
        EXPECT_EQ(QColor(drawn.pixel(inMargin)).name().toStdString(), "#9e9e9e");
        test::applyTheme();
    }

    dialog.setZoom(2.0);
    EXPECT_NEAR(dialog.pageImage().width(), 2 * shown.width(), 2);
    dialog.setZoom(100);
    EXPECT_EQ(dialog.zoom(), ReceiptPreviewDialog::kMaxZoom);
    dialog.setZoom(0);
    EXPECT_EQ(dialog.zoom(), ReceiptPreviewDialog::kMinZoom);
}

// A receipt still without a number gets one when shown, and the print
// carries that same number.
TEST_F(ReceiptPreviewDialogTest, PrintHandsOverTheReceiptShownAndCloses)
{
    Receipt receipt = test::sampleReceipt();
    receipt.receiptNumber.reset();
    std::vector<Receipt> printed;
    auto* dialog = ReceiptPreviewDialog::showFor(page_.get(), receipt, [&](const Receipt& r) { printed.push_back(r); });
    QPointer<ReceiptPreviewDialog> guard(dialog);
    const QString shownNumber = dialog->receipt().receiptNumber.value_or(QString());
    EXPECT_EQ(shownNumber, ReceiptService::receiptNumberFor(std::nullopt, test::receiptNow().toMSecsSinceEpoch()));
    ASSERT_NE(button(dialog, "receiptPreviewPrint"), nullptr);
    button(dialog, "receiptPreviewPrint")->click();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].receiptNumber.value_or(QString()), shownNumber);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000)) << "the preview stays after printing";
}

// By keys: Return on a focused zoom button zooms; Print, the default, is
// not pressed for it.
TEST_F(ReceiptPreviewDialogTest, ReturnOnAZoomButtonZoomsAndPrintsNothing)
{
    std::vector<Receipt> printed;
    ReceiptPreviewDialog dialog(test::sampleReceipt(), [&](const Receipt& r) { printed.push_back(r); }, page_.get());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QPushButton* larger = button(&dialog, "receiptPreviewZoomIn");
    ASSERT_NE(larger, nullptr);
    const double before = dialog.zoom();
    larger->setFocus(Qt::TabFocusReason);
    QTest::keyClick(larger, Qt::Key_Return);
    EXPECT_TRUE(printed.empty()) << "Return on the zoom button printed";
    EXPECT_GT(dialog.zoom(), before);
}

TEST_F(ReceiptPreviewDialogTest, OpenAsPdfGoesThroughThePrivateCacheAndAMissingViewerIsSaid)
{
    ReceiptPreviewDialog dialog(test::sampleReceipt(), {}, page_.get());
    dialog.show();
    button(&dialog, "receiptPreviewOpenPdf")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requests_.empty(); }, 30000));
    const QString path = requests_[0].second;
    EXPECT_EQ(requests_[0].first, FileOpener::Action::open);
    EXPECT_EQ(QFileInfo(path).absolutePath(), platform::privateCacheFolder(QStringLiteral("previews")));
    EXPECT_FALSE(path.startsWith(QStringLiteral("/tmp/")));
    EXPECT_EQ(dialog.problem(), QString());
    QFile::remove(path);

    FileOpener::setHandlerForTesting([](FileOpener::Action, const QString&) { return false; });
    button(&dialog, "receiptPreviewOpenPdf")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.problem().isEmpty(); }, 30000));
    EXPECT_TRUE(dialog.problem().startsWith(QStringLiteral("The PDF could not be opened: "))) << dialog.problem().toStdString();
    EXPECT_TRUE(dialog.isVisible()) << "the preview itself needs no viewer";
    EXPECT_GT(inkedPixels(dialog.pageImage()), 200);
    for (const QString& f : QDir(platform::privateCacheFolder(QStringLiteral("previews"))).entryList({QStringLiteral("receipt_1042_*")}))
        QFile::remove(platform::privateCacheFolder(QStringLiteral("previews")) + QLatin1Char('/') + f);
}

// Longer than the longest page a print filter takes (200 inches): the
// printer gets several roll pages, and the preview shows every one of them,
// one under the other, each as tall as the printed page (the last as tall as
// what is left), down to the footer. Before, it stopped after 200 inches.
TEST_F(ReceiptPreviewDialogTest, ALongReceiptIsShownOverEveryPageItPrintsOn)
{
    ReceiptPreviewDialog dialog(longReceipt(), {}, page_.get());
    dialog.show();
    const QString info = test::popplerOutput(
        QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9"),
                                    QStringLiteral("%IN%")},
        ReceiptService::renderRollPdf(dialog.receipt(), test::receiptNow()));
    QList<double> printed;
    static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+[\\d.]+ x ([\\d.]+) pts"));
    for (auto m = size.globalMatch(info); m.hasNext();) printed << m.next().captured(1).toDouble();
    ASSERT_GE(printed.size(), 2) << info.toStdString();

    const QList<QImage> shown = dialog.pageImages();
    ASSERT_EQ(shown.size(), printed.size()) << "a page of the printed roll is missing from the preview";
    const double pixelsPerPoint = dialog.logicalDpiY() / 72.0 * dialog.devicePixelRatioF();
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].height(), static_cast<int>(std::ceil(printed[i] * pixelsPerPoint))) << "page " << i + 1;
        EXPECT_GT(inkedPixels(shown[i].copy(0, 0, shown[i].width(), shown[i].height() / 4)), 100)
            << "page " << i + 1 << " does not go on from the one before";
    }
    // The last page ends with the footer and the bottom padding under it.
    const QImage& last = shown.last();
    int lastInk = -1;
    for (int y = last.height() - 1; y >= 0 && lastInk < 0; --y)
        for (int x = 0; x < last.width(); ++x)
            if (qGray(last.pixel(x, y)) < 128) {
                lastInk = y;
                break;
            }
    EXPECT_GT(lastInk, last.height() / 2);
    EXPECT_GE((last.height() - 1 - lastInk) / pixelsPerPoint, 14) << "content runs off the bottom of the preview";
    // Every page is on screen in the scroll area, one under the other.
    const auto labels = dialog.findChildren<RollPageView*>(QStringLiteral("receiptPreviewPage"));
    int visible = 0;
    int lowest = 0;
    for (RollPageView* label : labels) {
        if (!label->isVisible()) continue;
        ++visible;
        EXPECT_GE(label->y(), lowest) << "pages overlap";
        lowest = label->y() + label->height();
    }
    EXPECT_EQ(visible, shown.size());
}

// The preview draws only what is in view, in strips of the page, and keeps
// only a few screens of them: a long receipt zoomed in three times held its
// whole roll page as one picture before, some 200 MB a page. What it shows
// is the printed page's own pixels: each page painted whole equals the page
// drawn at once, and zoomed in, the part in view on the second page is the
// part of that page.
TEST_F(ReceiptPreviewDialogTest, ALongReceiptZoomedInIsDrawnOnlyWhereItIsSeenAndTheSame)
{
    ReceiptPreviewDialog dialog(longReceipt(), {}, page_.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const double ratio = dialog.devicePixelRatioF();
    const double pixelsPerPoint = dialog.logicalDpiY() / 72.0 * ratio;
    const QList<QImage> whole = ReceiptService::renderRollImages(dialog.receipt(), test::receiptNow(), pixelsPerPoint);
    const QList<QImage> shown = dialog.pageImages();
    ASSERT_EQ(shown.size(), whole.size());
    ASSERT_GE(shown.size(), 2);
    for (int i = 0; i < shown.size(); ++i) EXPECT_EQ(differingPixels(shown[i], whole[i]), 0) << "page " << i + 1;

    dialog.setZoom(ReceiptPreviewDialog::kMaxZoom);
    auto* area = dialog.findChild<QScrollArea*>(QStringLiteral("receiptPreviewArea"));
    const auto views = dialog.findChildren<RollPageView*>(QStringLiteral("receiptPreviewPage"));
    ASSERT_NE(area, nullptr);
    ASSERT_GE(views.size(), 2);
    RollPageView* second = views[1];
    const qint64 pageBytes = qint64(second->pixels().width()) * second->pixels().height() * 4;
    area->verticalScrollBar()->setValue(second->y() + second->height() / 2);
    QWidget* viewport = area->viewport();
    const QImage grabbed = viewport->grab().toImage();
    // The page's part in view, in the page's own pixels.
    const QPoint origin = second->mapTo(viewport, QPoint(RollPageView::kMargin, RollPageView::kMargin));
    const QRect inView = QRect(origin, second->size() - QSize(2, 2) * RollPageView::kMargin) & viewport->rect();
    ASSERT_GT(inView.height(), 100);
    const QRect part(((inView.topLeft() - origin) * ratio), inView.size() * ratio);
    const QImage expected =
        ReceiptService::renderRollPart(dialog.receipt(), test::receiptNow(), pixelsPerPoint * ReceiptPreviewDialog::kMaxZoom, 1, part);
    EXPECT_EQ(differingPixels(grabbed.copy(QRect(inView.topLeft() * ratio, part.size())), expected), 0);
    EXPECT_GT(inkedPixels(expected), 200) << "the part compared is blank";
    EXPECT_GT(dialog.heldPictureBytes(), 0);
    EXPECT_LT(dialog.heldPictureBytes(), pageBytes / 10)
        << dialog.heldPictureBytes() << " bytes held for a page of " << pageBytes;
}

}  // namespace
}  // namespace orvo
