// Sheets on the bottom edge of the window they open over, on plain widgets.
#include "app/widgets/bottom_sheet_place.h"

#include <QDialog>
#include <QRegion>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using orvo::BottomSheetPlace;

// Contents that would like `wanted` and make do with less (as a body that scrolls).
class Body : public QWidget {
public:
    explicit Body(QSize wanted, QWidget* parent) : QWidget(parent), wanted_(wanted) { setMinimumSize(40, 40); }
    [[nodiscard]] QSize sizeHint() const override { return wanted_; }
    void want(QSize wanted)
    {
        wanted_ = wanted;
        updateGeometry();
    }

private:
    QSize wanted_;
};

std::unique_ptr<QDialog> sheetOf(QSize wanted, QWidget* parent, int topRadius = 0)
{
    auto sheet = std::make_unique<QDialog>(parent);
    auto* column = new QVBoxLayout(sheet.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new Body(wanted, sheet.get()));
    BottomSheetPlace::keep(sheet.get(), {}, topRadius);
    return sheet;
}

// The upper corners cut out of the window, the lower ones and the body kept.
::testing::AssertionResult roundedAtTheTop(const QWidget& sheet)
{
    const QRegion mask = sheet.mask();
    const int w = sheet.width(), h = sheet.height();
    if (mask.contains(QPoint(1, 1)) || mask.contains(QPoint(w - 2, 1)))
        return ::testing::AssertionFailure() << "an upper corner is square at " << w << "x" << h;
    if (!mask.contains(QPoint(w / 2, 2)) || !mask.contains(QPoint(1, h - 1)) || !mask.contains(QPoint(w - 2, h - 1)))
        return ::testing::AssertionFailure() << "the body or a lower corner is cut at " << w << "x" << h;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult onBottomEdge(const QWidget& sheet, const QRect& window)
{
    const QRect at = sheet.geometry();
    if (at.bottom() != window.bottom())
        return ::testing::AssertionFailure() << "bottom " << at.bottom() << ", window's " << window.bottom();
    if (std::abs(at.center().x() - window.center().x()) > 1)
        return ::testing::AssertionFailure() << "centre " << at.center().x() << ", window's " << window.center().x();
    if (!window.contains(at))
        return ::testing::AssertionFailure() << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                                             << " outside the window";
    return ::testing::AssertionSuccess();
}

// On the window's bottom edge, centred along it, as wide as its contents
// unless the window is narrower, at most nine tenths of its height.
TEST(BottomSheetPlace, RestsOnTheWindowsBottomEdgeWithinIt)
{
    struct Case {
        const char* what;
        QSize window;
        QSize contents;
        QSize expected;
    };
    for (const Case& c : {Case{"a small sheet", {900, 600}, {400, 200}, {400, 200}},
                          Case{"wider than the window", {500, 600}, {700, 200}, {500, 200}},
                          Case{"taller than nine tenths", {900, 400}, {400, 600}, {400, 360}}}) {
        QWidget window;
        window.setGeometry(60, 40, c.window.width(), c.window.height());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.what;
        auto sheet = sheetOf(c.contents, &window);
        sheet->show();
        EXPECT_TRUE(onBottomEdge(*sheet, window.geometry())) << c.what;
        EXPECT_EQ(sheet->size(), c.expected) << c.what;
    }
}

// A sheet opened from a dialog rests on the main window's edge, and it
// follows its window and its own contents while it is open, its upper
// corners rounded at every size.
TEST(BottomSheetPlace, FollowsTheMainWindowAndItsContents)
{
    QWidget window;
    window.setGeometry(60, 40, 1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDialog dialog(&window);
    dialog.setGeometry(300, 100, 400, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(BottomSheetPlace::hostOf(&dialog), &window);
    auto sheet = sheetOf({420, 180}, &dialog, 20);
    EXPECT_EQ(BottomSheetPlace::hostOf(sheet.get()), &window);
    sheet->show();
    EXPECT_TRUE(onBottomEdge(*sheet, window.geometry())) << "not the dialog's edge";
    EXPECT_TRUE(roundedAtTheTop(*sheet));

    // Taller contents grow the sheet upwards.
    sheet->findChild<Body*>()->want({420, 260});
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->height() == 260; })) << sheet->height();
    EXPECT_TRUE(onBottomEdge(*sheet, window.geometry())) << "after growing";
    EXPECT_TRUE(roundedAtTheTop(*sheet)) << "after growing";

    // The window resized and moved: the sheet goes with its edge.
    window.setGeometry(20, 30, 800, 560);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return window.geometry() == QRect(20, 30, 800, 560) && onBottomEdge(*sheet, window.geometry());
    })) << sheet->geometry().x() << "," << sheet->geometry().y();
}

}  // namespace
