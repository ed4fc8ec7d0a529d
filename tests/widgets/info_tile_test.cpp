/*
 * Drives InfoTile with synthetic clicks, enter and leave events and a Return key, then reads back
 * its accessors, its value label and, in one test, its grabbed pixels. A tap reaches the owner
 * through onTap, and the owner answers by calling setEditing, so where the focus lands depends on
 * both halves. The frame levels move while the event loop runs, so the tests poll for them instead
 * of reading them once. Every tile is the child of a widget on the stack, which deletes it when
 * the test or case ends.
 */
#include "app/widgets/info_tile.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

using orvo::InfoTile;

// An owner page with four tiles that all switch to editing when one is tapped.
struct ProductForm {
    // The tiles take the page as parent through the layout, so the page deletes them and the form
    // does not.
    ProductForm()
    {
        auto* column = new QVBoxLayout(&page);
        const char* labels[] = {"Barcode", "QR code", "Price", "Cost"};
        for (const char* label : labels) {
            auto* tile = new InfoTile({.label = QString::fromLatin1(label),
                                       .value = QStringLiteral("v"),
                                       .icon = 0xe8b6,
                                       .onTap = [this] {
                                           // Runs at tap time, when the list is full, so even the
                                           // first tile's callback, made while the list was still
                                           // empty, switches all four.
                                           ++taps;
                                           for (InfoTile* t : tiles) t->setEditing(true);
                                       }});
            tiles.push_back(tile);
            column->addWidget(tile);
        }
        page.resize(400, 500);
        page.show();
        // A widget can hold the keyboard focus only in the active window, and the focus checks
        // depend on that.
        page.activateWindow();
    }
    QWidget page;
    // Plain pointers in label order: index 0 is Barcode, index 3 is Cost.
    std::vector<InfoTile*> tiles;
    // Counts calls from the tiles to the owner, not clicks, so a click that a tile keeps to itself
    // leaves it unchanged.
    int taps = 0;
};

TEST(InfoTile, TappedTileAloneTakesTheFocusWhenAllSwitchToEditing)
{
    ProductForm form;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form.page, 30000));
    orvo::test::grabToPng(&form.page, QStringLiteral("info_tiles"));
    QTest::mouseClick(form.tiles[0], Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(form.taps, 1);
    for (InfoTile* tile : form.tiles) EXPECT_TRUE(tile->isEditing());
    // Lets events queued by the switch run first, so that a late focus change would show up in the
    // checks below.
    QApplication::processEvents();
    // The callback calls setEditing on the tiles in list order, ending with index 3. Focus in tile
    // 0 therefore shows that the tap decides, not the first or last call by chance of order alone.
    EXPECT_TRUE(form.tiles[0]->controller()->hasFocus());
    for (size_t i = 1; i < form.tiles.size(); ++i) EXPECT_FALSE(form.tiles[i]->controller()->hasFocus()) << i;
    // The picture shows the editing frame once it has come in.
    ASSERT_TRUE(QTest::qWaitFor([&form] { return form.tiles[3]->frameLevels().edit == 1.0; }, 30000));
    orvo::test::grabToPng(&form.page, QStringLiteral("info_tiles_editing"));

    // A tap while editing does not ask the owner again.
    QTest::mouseClick(form.tiles[1], Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(form.taps, 1);
    // Switching in without a tap takes no focus.
    for (InfoTile* tile : form.tiles) tile->setEditing(false);
    form.tiles[2]->setEditing(true);
    QApplication::processEvents();
    EXPECT_FALSE(form.tiles[2]->controller()->hasFocus());
}

TEST(InfoTile, LockedEmptyAndEditableTilesShowWhatTheyAre)
{
    int taps = 0;
    // The first field names the case, the next three set the tile up and the last four are the
    // expected results. The pencil and the hand cursor are expected only where there is a callback
    // and no lock. The lock mark follows the locked flag, with or without a callback.
    const struct {
        const char* what;
        QString value;
        bool locked;
        bool withTap;
        const char* shown;
        bool lock;
        bool pencilOnHover;
        Qt::CursorShape cursor;
    } cases[] = {
        {"editable", QStringLiteral("4006381333931"), false, true, "4006381333931", false, true,
         Qt::PointingHandCursor},
        {"empty", QString(), false, true, "\u2014", false, true, Qt::PointingHandCursor},
        {"locked with tap", QStringLiteral("9.50"), true, true, "9.50", true, false, Qt::ArrowCursor},
        {"locked without tap", QStringLiteral("9.50"), true, false, "9.50", true, false, Qt::ArrowCursor},
        {"read only", QStringLiteral("x"), false, false, "x", false, false, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        // The counter is shared by all cases, so each one has to start from zero for the check of
        // 0 or 1 at its end.
        taps = 0;
        QWidget window;
        auto* tile = new InfoTile({.label = QStringLiteral("Barcode"),
                                   .value = c.value,
                                   .icon = 0xe8b6,
                                   .locked = c.locked,
                                   .onTap = c.withTap ? std::function<void()>([&taps] { ++taps; }) : nullptr},
                                  &window);
        tile->resize(300, 90);
        window.resize(320, 100);
        window.show();
        // The empty case expects an em dash, which is not Latin-1, hence the UTF-8 conversion.
        EXPECT_EQ(tile->shownValue(), QString::fromUtf8(c.shown)) << c.what;
        EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("infoTileValue"))->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(tile->lockVisible(), c.lock) << c.what;
        EXPECT_EQ(tile->cursor().shape(), c.cursor) << c.what;
        // Hover is delivered as an event of its own, so the result does not depend on where the
        // real pointer stands.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(tile, &enter);
        EXPECT_EQ(tile->pencilVisible(), c.pencilOnHover) << c.what;
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
        // A tap only asks the owner; the locked tile with a callback still asks.
        EXPECT_EQ(taps, c.withTap ? 1 : 0) << c.what;
    }
}

// The value stands under its label at the reading start in either
// direction, a Latin price and the empty mark alike.
TEST(InfoTile, TheValueStartsUnderItsLabelInEitherDirection)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
        for (const QString& value : {QStringLiteral("$3.00"), QString()}) {
            SCOPED_TRACE((QStringLiteral("%1 '%2'").arg(direction == Qt::RightToLeft ? "rtl" : "ltr", value)).toStdString());
            QWidget window;
            window.setLayoutDirection(direction);
            auto* tile = new InfoTile({.label = QStringLiteral("Price"), .value = value, .icon = 0xe8b6}, &window);
            tile->resize(400, 90);
            window.resize(420, 100);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            auto* box = tile->findChild<QLabel*>(QStringLiteral("infoTileValue"));
            ASSERT_TRUE(box);
            const QImage face = box->grab().toImage();
            // One pixel at the middle near the top edge stands for the background. It must lie
            // clear of the text, because every pixel of another colour counts as ink below.
            const QRgb ground = face.pixel(face.width() / 2, 1);
            // The mean x of the inked pixels tells which half the text is in. In a label 300 wide,
            // ink from 0 to 40 averages about 20, which is below 150 and so on the left; ink from
            // 260 to 299 averages about 279, on the right.
            qint64 sum = 0, inked = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x)
                    if (face.pixel(x, y) != ground) sum += x, ++inked;
            // Also guards the division below, since a label with no ink would divide by zero.
            ASSERT_GT(inked, 0);
            EXPECT_EQ(sum / inked > face.width() / 2, direction == Qt::RightToLeft) << sum / inked;
        }
}

TEST(InfoTile, TheFrameFollowsHoverAndEditingOverTime)
{
    // Only a tile that can turn grey does; every hovered tile's shadow grows;
    // the editing border comes in rather than snapping.
    const struct {
        const char* what;
        bool locked;
        bool editing;
        // The three levels expected once the hover has settled.
        double ground;
        double shadow;
        double edit;
    } cases[] = {
        {"editable", false, false, 1, 1, 0},
        {"locked", true, false, 0, 1, 0},
        {"editing", false, true, 0, 1, 1},
    };
    for (const auto& c : cases) {
        QWidget window;
        auto* tile = new InfoTile({.label = QStringLiteral("Price"),
                                   .value = QStringLiteral("9.50"),
                                   .locked = c.locked,
                                   .onTap = [] {}},
                                  &window);
        tile->resize(300, 90);
        window.resize(320, 100);
        window.show();
        if (c.editing) {
            tile->setEditing(true);
            // Read before the event loop gets another turn, so a border that jumped straight to
            // its end would already be at 1.0 here.
            EXPECT_LT(tile->frameLevels().edit, 1.0) << c.what;
        }
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(tile, &enter);
        // Only the shadow is waited for. The ground and edit levels are read right after it, so
        // they must have arrived by then; edit had a head start, as it was set off before the
        // enter event. The comparison is exact, so a level has to end on the very number and not
        // just near it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tile->frameLevels().shadow == c.shadow; }, 30000)) << c.what;
        EXPECT_EQ(tile->frameLevels().ground, c.ground) << c.what;
        EXPECT_EQ(tile->frameLevels().edit, c.edit) << c.what;

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tile, &leave);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tile->frameLevels().shadow == 0.0; }, 30000)) << c.what;
        // The ground has to be back at zero no later than the shadow.
        EXPECT_EQ(tile->frameLevels().ground, 0.0) << c.what;
    }
}

TEST(InfoTile, SubmittingTheFieldHandsOverItsText)
{
    QString submitted;
    QWidget window;
    auto* tile = new InfoTile({.label = QStringLiteral("Price"),
                               .value = QStringLiteral("9.50"),
                               .onSubmitted = [&](const QString& text) { submitted = text; }},
                              &window);
    window.show();
    // This tile has no onTap, so editing is switched on from outside, as an owner would do it.
    tile->setEditing(true);
    tile->controller()->setText(QStringLiteral("10.00"));
    // The string starts out empty and the tile was built with 9.50, so finding 10.00 shows both
    // that the callback ran and that it got the edited text.
    QTest::keyClick(tile->controller(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringLiteral("10.00"));
}

}  // namespace
