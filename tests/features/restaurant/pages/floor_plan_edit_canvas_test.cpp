// The edit canvas keeps its drawing between pan steps and only draws the strip
// a pan uncovers: after any run of steps the pixels must be those of a canvas
// drawn afresh at the same zoom and pan.
#include "app/features/restaurant/pages/floor_plan_edit_canvas.h"

#include "tests/support/screenshot.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QWheelEvent>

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

struct GestureStep {
    QPointF at;
    double factor;  // 0: a pan to `at` instead of a zoom step
    bool wheel = false;  // sent as Ctrl + wheel (factor ignored: one notch in, or out if `at` is negative-x)
};

struct GestureRun {
    const char* name;
    ViewStep start;
    std::vector<GestureStep> steps;
};

void applyGestureStep(FloorPlanEditCanvas& canvas, const GestureStep& step)
{
    if (step.wheel) {
        const int notch = step.at.x() < 0 ? -120 : 120;
        const QPointF at(std::abs(step.at.x()), step.at.y());
        QWheelEvent wheel(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas, &wheel);
    } else if (step.factor == 0) {
        canvas.setView(canvas.zoom(), step.at);
    } else {
        canvas.zoomAbout(step.at, step.factor);
    }
}

// Zoom steps of a gesture stretch the tiles drawn before it; once the gesture
// settles the tiles are drawn crisp, as on a canvas set to that view directly.
TEST(FloorPlanEditCanvasTest, AZoomGestureSettlesOnTheDrawingOfAFreshCanvas)
{
    const std::vector<GestureRun> runs = {
        {"pinch in about the middle", {1, {0, 0}}, {{{300, 200}, 1.1}, {{300, 200}, 1.1}, {{300, 200}, 1.1}}},
        {"pinch out about a corner", {1.6, {-300, -200}}, {{{10, 10}, 0.8}, {{10, 10}, 0.8}, {{12, 9}, 0.8}}},
        {"past the largest zoom", {1.8, {-500, -400}}, {{{590, 410}, 1.3}, {{590, 410}, 1.3}}},
        {"a pan between zoom steps", {1, {-40, -40}}, {{{200, 100}, 1.25}, {{-90, -70}, 0}, {{200, 100}, 1.2}}},
        {"in and back out: within 0.01 of the start", {1, {0, 0}}, {{{300, 200}, 1.1}, {{300, 200}, 1 / 1.1}}},
        {"Ctrl + wheel in then out", {1, {0, 0}}, {{{250, 150}, 0, true}, {{250, 150}, 0, true},
                                                   {{-250, 150}, 0, true}}},
    };
    for (const GestureRun& run : runs) {
        FloorPlanEditCanvas zoomed(canvasTestTables());
        zoomed.resize(600, 420);
        drawnCanvas(zoomed);
        zoomed.setView(run.start.zoom, run.start.pan);
        drawnCanvas(zoomed);
        const double before = zoomed.lastScale();
        QSignalSpy settled(&zoomed, &FloorPlanEditCanvas::zoomSettled);
        for (const GestureStep& step : run.steps) {
            applyGestureStep(zoomed, step);
            drawnCanvas(zoomed);
        }
        // Mid-gesture the tiles keep the zoom they were drawn at.
        EXPECT_TRUE(zoomed.isZooming()) << run.name;
        EXPECT_EQ(zoomed.lastScale(), before) << run.name;
        ASSERT_TRUE(settled.wait()) << run.name;
        EXPECT_FALSE(zoomed.isZooming()) << run.name;
        EXPECT_NEAR(zoomed.lastScale(), zoomed.zoom(), 1e-12) << run.name;
        const QImage after = drawnCanvas(zoomed);

        FloorPlanEditCanvas fresh(canvasTestTables());
        fresh.resize(zoomed.size());
        drawnCanvas(fresh);
        fresh.setView(zoomed.zoom(), QPointF(zoomed.view().dx(), zoomed.view().dy()));
        ASSERT_EQ(fresh.view(), zoomed.view()) << run.name;
        EXPECT_TRUE(after == drawnCanvas(fresh)) << run.name;
    }
    FloorPlanEditCanvas shown(canvasTestTables());
    shown.resize(600, 420);
    drawnCanvas(shown);
    QSignalSpy settled(&shown, &FloorPlanEditCanvas::zoomSettled);
    shown.zoomAbout(QPointF(100, 80), 1.6);
    test::grabToPng(&shown, QStringLiteral("floor_plan_canvas_zooming"));
    ASSERT_TRUE(settled.wait());
    test::grabToPng(&shown, QStringLiteral("floor_plan_canvas_zoom_settled"));
}

}  // namespace
