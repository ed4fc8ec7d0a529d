// Dragging a table over the edit canvas of a section of 200 tables: the time
// of one painted frame (the pointer moved, the canvas painted) against
// QPainter drawing the same 200 rounded rectangles bare. The aim is at most
// three times the bare drawing and under 16 ms of processor time a frame
// (the whole process, so Qt's painting threads count too). A pan frame, which
// scrolls the last drawing and draws the strip it uncovers, and a zoom frame,
// which draws everything anew, are timed beside it.
#include "app/features/restaurant/pages/floor_plan_edit_canvas.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

const QSize kViewport(1280, 800);

std::vector<PlanTable> sectionOf200()
{
    std::vector<PlanTable> tables;
    const char* statuses[] = {"available", "occupied", "reserved", "billing"};
    for (int i = 0; i < 200; ++i) {
        PlanTable t;
        t.table.id = QStringLiteral("t%1").arg(i);
        t.table.name = QStringLiteral("T%1").arg(i + 1);
        t.table.capacity = 2 + i % 8;
        t.table.positionX = 40 + (i % 20) * 160;
        t.table.positionY = 40 + (i / 20) * 140;
        t.name = t.table.name;
        t.status = QString::fromLatin1(statuses[i % 4]);
        tables.push_back(t);
    }
    return tables;
}

void send(QWidget& target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

void BM_DragFrameOver200Tables(benchmark::State& state)
{
    FloorPlanEditCanvas canvas(sectionOf200());
    canvas.resize(kViewport);
    canvas.setView(0.5, QPointF(0, 0));
    QImage frame(kViewport, QImage::Format_ARGB32_Premultiplied);
    const QPointF start = canvas.tileRect(45).center();
    send(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(canvas, QEvent::MouseMove, start + QPointF(30, 0), Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const QPointF at = start + QPointF(30 + step % 400, (step % 200) / 2.0);
        ++step;
        send(canvas, QEvent::MouseMove, at, Qt::LeftButton);
        canvas.render(&frame);
    }
    if (!canvas.isDragging()) state.SkipWithError("the drag did not start");
    send(canvas, QEvent::MouseButtonRelease, start, Qt::NoButton);
}
BENCHMARK(BM_DragFrameOver200Tables)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A pan step of one pixel, with a jump back of 399 every 400 steps (the drag reuses the drawing).
void BM_PanFrameOver200Tables(benchmark::State& state)
{
    FloorPlanEditCanvas canvas(sectionOf200());
    canvas.resize(kViewport);
    QImage frame(kViewport, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        canvas.setView(0.5, QPointF(-(step++ % 400), 0));
        canvas.render(&frame);
    }
}
BENCHMARK(BM_PanFrameOver200Tables)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A zoom step (as a pinch or Ctrl + wheel makes them) draws every visible tile at the new zoom.
void BM_ZoomFrameOver200Tables(benchmark::State& state)
{
    FloorPlanEditCanvas canvas(sectionOf200());
    canvas.resize(kViewport);
    QImage frame(kViewport, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        canvas.setView(0.5 + 0.02 * (step++ % 25), QPointF(0, 0));
        canvas.render(&frame);
    }
}
BENCHMARK(BM_ZoomFrameOver200Tables)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A step of a pinch or Ctrl + wheel gesture: the tiles of the last redraw, scaled.
void BM_ZoomGestureStepOver200Tables(benchmark::State& state)
{
    FloorPlanEditCanvas canvas(sectionOf200());
    canvas.resize(kViewport);
    QImage frame(kViewport, QImage::Format_ARGB32_Premultiplied);
    canvas.setView(0.5, QPointF(0, 0));
    canvas.render(&frame);
    int step = 0;
    for (auto _ : state) {
        // In and out about the middle, as a hand does, so the zoom stays in range.
        canvas.zoomAbout(QPointF(kViewport.width() / 2.0, kViewport.height() / 2.0), step++ % 20 < 10 ? 1.04 : 1 / 1.04);
        canvas.render(&frame);
    }
}
BENCHMARK(BM_ZoomGestureStepOver200Tables)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Bare200RoundedRects(benchmark::State& state)
{
    const std::vector<PlanTable> tables = sectionOf200();
    QImage frame(kViewport, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::white);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(0.5, 0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(76, 175, 80, 38));
        for (const PlanTable& t : tables) {
            painter.drawRoundedRect(QRectF(double(t.table.positionX), double(t.table.positionY), 100, 100), 8, 8);
        }
    }
}
BENCHMARK(BM_Bare200RoundedRects)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
