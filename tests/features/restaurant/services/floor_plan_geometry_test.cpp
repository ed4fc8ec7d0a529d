// The floor plan's measures apart from painting: sizes by capacity, the two
// fitted drawings, the overview's columns, the edit canvas and its drops,
// the grid and the pointer; and which tables the selection puts on show.
#include "app/features/restaurant/services/floor_plan_geometry.h"
#include "app/features/restaurant/services/tables_selection.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Holds the floor plan's pure geometry to worked numbers: plain sizes, points and tables go in,
// and the resulting scales, rectangles and positions are compared with values that can be
// recalculated by hand. The tests share no state. They build their tables with this helper, whose
// capacity decides the drawn size and whose x and y are the top left corner. Table rectangles feed
// the bounding box, and the box feeds the fitted drawings. The last test leaves measures aside and
// asks which tables a floor and section selection leaves in view.
db::RestaurantTable planTable(const char* id, qint64 capacity, qint64 x, qint64 y, const char* section = "s")
{
    db::RestaurantTable table;
    table.id = QString::fromLatin1(id);
    table.sectionId = QString::fromLatin1(section);
    table.capacity = capacity;
    table.positionX = x;
    table.positionY = y;
    return table;
}

TEST(FloorPlanGeometry, TableSizeFollowsCapacity)
{
    // The pairs sit on both edges of a capacity band, so a shifted limit shows: 2 still gives 80 x
    // 80 and 3 already 100 x 100. Capacity 0 falls into the smallest size, and from 9 up the size
    // stops growing.
    const std::pair<qint64, QSizeF> cases[] = {{0, {80, 80}},    {2, {80, 80}},    {3, {100, 100}}, {4, {100, 100}},
                                               {5, {120, 100}},  {6, {120, 100}},  {7, {140, 100}}, {8, {140, 100}},
                                               {9, {160, 120}},  {20, {160, 120}}};
    for (const auto& [capacity, size] : cases) EXPECT_EQ(FloorPlanGeometry::tableSize(capacity), size) << capacity;
}

TEST(FloorPlanGeometry, FittedPlanScalesWithinItsLimitsAndCentres)
{
    // Without tables there is no box at all, not an empty one, so a caller has to check the
    // optional before dereferencing it.
    EXPECT_FALSE(FloorPlanGeometry::boundingBox({}));
    const auto lone = FloorPlanGeometry::boundingBox({planTable("a", 2, 0, 0)});
    ASSERT_TRUE(lone);
    // A margin of 24 px a side leaves (400 - 48) / 80 = 4.4 across and (300 - 48) / 80 = 3.15
    // down. At the upper limit of 1.5 the table is 120 px wide and centred: (400 - 120) / 2 = 140
    // and (300 - 120) / 2 = 90.
    const FittedPlacement small = FloorPlanGeometry::fitCanvas(*lone, {400, 300});
    EXPECT_DOUBLE_EQ(small.scale, 1.5) << "4.4 and 3.15 are limited to 1.5";
    EXPECT_EQ(small.map(FloorPlanGeometry::tableRect(planTable("a", 2, 0, 0))), QRectF(140, 90, 120, 120));
    EXPECT_DOUBLE_EQ(FloorPlanGeometry::dotDiameter(small.scale), 14);
    EXPECT_DOUBLE_EQ(FloorPlanGeometry::namePointSize(small.scale), 14);
    EXPECT_DOUBLE_EQ(FloorPlanGeometry::captionPointSize(small.scale), 12);

    // 2,500 x 1,000: 0.3008 would fit, 0.4 is the floor, so the group overflows both sides.
    const QRectF wide(0, 0, 2500, 1000);
    const FittedPlacement big = FloorPlanGeometry::fitCanvas(wide, {800, 600});
    EXPECT_DOUBLE_EQ(big.scale, 0.4);
    // Centring also holds when the group is too wide: 2500 x 0.4 = 1000, so x starts at (800 -
    // 1000) / 2 = -100, while the height of 400 still fits and starts at 100.
    EXPECT_EQ(big.map(wide), QRectF(-100, 100, 1000, 400));
}

TEST(FloorPlanGeometry, SectionPanelAndOverviewColumns)
{
    const QRectF box = *FloorPlanGeometry::boundingBox({planTable("a", 2, 0, 0)});
    // The panel has its own upper limit of 1.2 and a 16 px margin: 80 x 1.2 = 96, and 96 + 32 =
    // 128 high, less than the 200 allowed. The panel shrinks to its drawing instead of filling the
    // height.
    const FittedPlacement panel = FloorPlanGeometry::fitSectionPanel(box, 300, 200);
    EXPECT_DOUBLE_EQ(panel.scale, 1.2);
    EXPECT_DOUBLE_EQ(panel.height, 128);
    EXPECT_EQ(panel.map(box), QRectF(102, 16, 96, 96));
    // Unbounded: the width alone decides, and the drawing is as high as it needs.
    const FittedPlacement open = FloorPlanGeometry::fitSectionPanel(QRectF(0, 0, 400, 1000), 232, std::nullopt);
    // (232 - 32) / 400 = 0.5, and 1000 x 0.5 + 32 = 532.
    EXPECT_DOUBLE_EQ(open.scale, 0.5);
    EXPECT_DOUBLE_EQ(open.height, 532);

    struct Case {
        double width;
        int count;
        double column;
    };
    for (const Case c : {Case{1000, 5, 185.6}, Case{450, 2, 213}, Case{150, 1, 134}}) {
        const OverviewColumns columns = FloorPlanGeometry::overviewColumns(c.width, 5);
        EXPECT_EQ(columns.count, c.count) << c.width;
        EXPECT_NEAR(columns.width, c.column, 1e-9) << c.width;
    }
    EXPECT_EQ(FloorPlanGeometry::overviewColumns(1000, 2).count, 2) << "never more columns than sections";
}

TEST(FloorPlanGeometry, DropsSnapToTheGridAndStayOnTheCanvas)
{
    const QSizeF fourSeats = FloorPlanGeometry::tableSize(4);
    const QSizeF canvas(1000.5, 700);
    struct Case {
        QPointF corner;
        QPoint saved;
    };
    // Positions snap to steps of 20, with halves going up: 95 becomes 100, 47 becomes 40, 10
    // becomes 20. The whole table must stay on the canvas, so a 100 px table on a width of 1000.5
    // may start at 900.5 at most, which is saved as 900, still on the grid.
    for (const Case c : {Case{{95, 47}, {100, 40}}, Case{{10, 10}, {20, 20}}, Case{{-30, -10}, {0, 0}},
                         Case{{-8, 5}, {0, 0}}, Case{{2000, 900}, {900, 600}}, Case{{-50, 2000}, {0, 600}}}) {
        EXPECT_EQ(FloorPlanGeometry::snapDrop(c.corner, fourSeats, canvas), c.saved) << c.corner.x() << ","
                                                                                    << c.corner.y();
    }
    // Zoomed in and panned: the viewport point maps back through the view.
    const QTransform view = FloorPlanGeometry::boundedView(2, {-150, -60}, canvas, {600, 400});
    // The view scales first and then shifts, so the way back is (250 + 150) / 2 = 200 and (140 +
    // 60) / 2 = 100.
    EXPECT_EQ(FloorPlanGeometry::toCanvas({250, 140}, view), QPointF(200, 100));
}

TEST(FloorPlanGeometry, EditCanvasViewGridAndPointer)
{
    EXPECT_EQ(FloorPlanGeometry::editCanvasSize({}, {800, 500}), QSizeF(800, 600)) << "only the grid without tables";
    // The canvas reaches 150 px past the outermost edges, which may belong to different tables:
    // 900 + 160 + 150 = 1210 from the first, 700 + 80 + 150 = 930 from the second.
    EXPECT_EQ(FloorPlanGeometry::editCanvasSize({planTable("a", 9, 900, 40), planTable("b", 2, 0, 700)}, {300, 300}),
              QSizeF(1210, 930));

    const QSizeF canvas(600, 600);
    EXPECT_DOUBLE_EQ(FloorPlanGeometry::boundedView(0.1, {}, canvas, {400, 400}).m11(), 0.3);
    EXPECT_DOUBLE_EQ(FloorPlanGeometry::boundedView(5, {}, canvas, {400, 400}).m11(), 2.0);
    // The lower bound for y is 400 - 600 - 100 = -300: viewport less scaled canvas less the 100 px
    // of slack.
    const QTransform farRight = FloorPlanGeometry::boundedView(1, {500, -5000}, canvas, {400, 400});
    EXPECT_EQ(QPointF(farRight.dx(), farRight.dy()), QPointF(100, -300)) << "at most 100 px beyond an edge";

    const auto lines = FloorPlanGeometry::gridLines({40, 30});
    ASSERT_EQ(lines.size(), 5u) << "x 0, 20, 40; y 0, 20";
    EXPECT_EQ(lines[2], QLineF(40, 0, 40, 30)) << "the far edge is drawn";
    EXPECT_EQ(lines[4], QLineF(0, 20, 40, 20));
    EXPECT_EQ(FloorPlanGeometry::gridLines({40, 40}).size(), 6u);

    // With y growing downwards the tip is at the top middle. The comparison includes the order of
    // the points: tip, right, left.
    const QPolygonF pointer = FloorPlanGeometry::pointerTriangle({12, 6});
    EXPECT_EQ(pointer, QPolygonF({QPointF(6, 0), QPointF(12, 6), QPointF(0, 6)}));
}

TEST(TablesSelectionView, SectionOfAnotherFloorActsAsAll)
{
    RestaurantFloorPlan plan;
    db::Floor ground;
    ground.id = QStringLiteral("g");
    db::Floor roof;
    roof.id = QStringLiteral("r");
    plan.floors = {ground, roof};
    db::Section hall;
    hall.id = QStringLiteral("hall");
    hall.floorId = QStringLiteral("g");
    db::Section bar;
    bar.id = QStringLiteral("bar");
    bar.floorId = QStringLiteral("g");
    db::Section top;
    top.id = QStringLiteral("top");
    top.floorId = QStringLiteral("r");
    plan.sectionsByFloor = {{QStringLiteral("g"), {hall, bar}}, {QStringLiteral("r"), {top}}};
    plan.tablesBySection = {{QStringLiteral("hall"), {planTable("h1", 2, 0, 0, "hall")}},
                            {QStringLiteral("bar"), {planTable("b1", 2, 0, 0, "bar")}},
                            {QStringLiteral("top"), {planTable("t1", 2, 0, 0, "top")}}};

    TablesSelection selection;
    EXPECT_TRUE(selection.tablesInView(plan).empty()) << "no floor, no tables";
    selection.selectFloor(QStringLiteral("g"));
    EXPECT_EQ(selection.tablesInView(plan).size(), 2u) << "every section of the floor";
    selection.selectSection(QStringLiteral("bar"));
    ASSERT_TRUE(selection.selectedSection(plan));
    EXPECT_EQ(selection.tablesInView(plan).front().id, QStringLiteral("b1"));
    // The floor stays "g" while "top" belongs to "r", so the chosen id alone is not enough: it is
    // looked up among the sections of the selected floor.
    selection.selectSection(QStringLiteral("top"));
    EXPECT_FALSE(selection.selectedSection(plan)) << "a section of another floor counts as all";
}

}  // namespace
