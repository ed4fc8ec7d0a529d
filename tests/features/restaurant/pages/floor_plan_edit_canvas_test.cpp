// The edit canvas keeps its drawing between pan steps and only draws the strip
// a pan uncovers: after any run of steps the pixels must be those of a canvas
// drawn afresh at the same zoom and pan.
#include "app/features/restaurant/pages/floor_plan_edit_canvas.h"

#include "tests/support/screenshot.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

std::vector<PlanTable> canvasTestTables()
{
    std::vector<PlanTable> tables;
    const char* statuses[] = {"available", "occupied", "reserved", "billing"};
    for (int i = 0; i < 40; ++i) {
        PlanTable t;
        t.table.id = QStringLiteral("t%1").arg(i);
        t.table.name = QStringLiteral("T%1").arg(i + 1);
        t.table.capacity = 2 + i % 8;
        t.table.positionX = 40 + (i % 8) * 150;
        t.table.positionY = 40 + (i / 8) * 140;
        t.name = t.table.name;
        t.status = QString::fromLatin1(statuses[i % 4]);
        tables.push_back(t);
    }
    return tables;
}

QImage drawnCanvas(FloorPlanEditCanvas& canvas)
{
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    canvas.render(&image);
    return image;
}

struct ViewStep {
    double zoom;
    QPointF pan;
};

struct PanRun {
    const char* name;
    std::vector<ViewStep> steps;  // each one painted in turn; the last is compared
};

TEST(FloorPlanEditCanvasTest, APannedDrawingMatchesOneDrawnAfresh)
{
    const std::vector<PanRun> runs = {
        {"left by single pixels", {{1, {0, 0}}, {1, {-1, 0}}, {1, {-2, 0}}, {1, {-3, 0}}}},
        {"right and down", {{1, {-200, -150}}, {1, {-190, -150}}, {1, {-190, -120}}, {1, {-150, -100}}}},
        {"diagonal at zoom 0.5", {{0.5, {0, 0}}, {0.5, {-7, -3}}, {0.5, {-20, -11}}, {0.5, {-33, -40}}}},
        {"back and forth at zoom 2", {{2, {-400, -300}}, {2, {-437, -280}}, {2, {-390, -320}}, {2, {-401, -301}}}},
        {"a step wider than the canvas", {{1, {0, 0}}, {1, {-700, -500}}}},
        {"half-pixel steps", {{1.3, {-10.5, -3.25}}, {1.3, {-11, -4}}, {1.3, {-12.5, -4.75}}}},
        {"a zoom between pans", {{1, {-50, -50}}, {1.5, {-60, -50}}, {1.5, {-80, -70}}}},
    };
    for (const PanRun& run : runs) {
        FloorPlanEditCanvas panned(canvasTestTables());
        panned.resize(600, 420);
        drawnCanvas(panned);
        for (const ViewStep& step : run.steps) {
            panned.setView(step.zoom, step.pan);
            drawnCanvas(panned);
        }
        const QImage after = drawnCanvas(panned);

        FloorPlanEditCanvas fresh(canvasTestTables());
        fresh.resize(panned.size());
        drawnCanvas(fresh);  // lays it out: the pan is bounded by the canvas's size
        fresh.setView(panned.zoom(), QPointF(panned.view().dx(), panned.view().dy()));
        ASSERT_EQ(fresh.view(), panned.view()) << run.name;
        EXPECT_TRUE(after == drawnCanvas(fresh)) << run.name;
    }
    FloorPlanEditCanvas shown(canvasTestTables());
    shown.resize(600, 420);
    shown.setView(1, QPointF(-30, -20));
    drawnCanvas(shown);
    shown.setView(1, QPointF(-75, -64));
    test::grabToPng(&shown, QStringLiteral("floor_plan_canvas_panned"));
}

}  // namespace
