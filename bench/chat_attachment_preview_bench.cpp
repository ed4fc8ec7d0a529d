// The media preview of 30 picked 12-megapixel JPEGs (made here): from the
// screen's opening to its first page shown and the strip's tiles in sight
// filled, with the UI thread's longest turn, against QImageReader decoding
// the same files at the same sizes one after the other on one thread.
// Offscreen. Aim: no UI-thread turn over 16 ms. The process's first opening
// follows the warm-up the program runs while the gallery's dialog is up.
#include "app/features/chat/models/media_preview_decoder.h"
#include "app/features/chat/pages/media_preview_pictures.h"
#include "app/features/chat/pages/media_preview_screen.h"

#include "app/widgets/material_icons.h"
#include "bench/ui_turn_timer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace orvo;

namespace {

constexpr int kPictures = 30;
double warmUpLongestTurnMs = 0;  // the warm-up's own turns, before any preview
constexpr int kRepeats = 5;
const QSize kPhoto(4000, 3000);
const QSize kWindow(1280, 800);

// Photos with detail everywhere, so they weigh what camera JPEGs weigh.
struct Photos {
    QTemporaryDir dir;
    QStringList paths;
    Photos()
    {
        for (int i = 0; i < kPictures; ++i) paths << dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        QtConcurrent::blockingMap(paths, [this](const QString& path) {
            const int seed = int(paths.indexOf(path));
            QImage image(kPhoto, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const unsigned h = unsigned(x * 73856093u ^ y * 19349663u ^ seed * 83492791u);
                    const int r = int(128 + 100 * std::sin((x + seed * 40) / 97.0)) + int(h % 23);
                    const int g = int(128 + 100 * std::cos((y + seed * 30) / 61.0)) + int((h >> 8) % 23);
                    const int b = int((x ^ y) & 0xff) / 2 + int((h >> 16) % 31);
                    line[x] = qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
                }
            }
            image.save(path, "JPEG", 90);
        });
    }
};

Photos& photos()
{
    static Photos made;
    return made;
}

void report(benchmark::State& state, std::vector<double> ms, std::vector<double> turns, const std::string& p)
{
    std::sort(ms.begin(), ms.end());
    std::sort(turns.begin(), turns.end());
    state.counters[p + "_median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters[p + "_max_ms"] = ms.empty() ? 0 : ms.back();
    if (turns.empty()) return;
    state.counters[p + "_longest_turn_ms"] = turns.back();
    state.counters[p + "_median_turn_ms"] = turns[turns.size() / 2];
    state.counters[p + "_turns_over_16ms"] = double(std::count_if(turns.begin(), turns.end(), [](double t) { return t > 16; }));
}

// The tiles in sight at the window's width: 12 pixels each side, 64 + 8 each.
int tilesInSight() { return std::min(kPictures, (kWindow.width() - 24) / (64 + 8) + 1); }

void BM_PreviewFirstPageAndStrip(benchmark::State& state)
{
    MediaPreviewScreen::Items items;
    for (const QString& path : photos().paths) items.push_back({path, false});
    std::vector<double> ms, turns, cpuTurns;
    std::size_t firstOpenTurns = 0;  // the turns of the process's first opening
    for (auto _ : state) {
        for (int r = 0; r < kRepeats; ++r) {
            bench::UiTurnTimer all;
            bench::UiTurnTimer turn;
            auto* screen = new MediaPreviewScreen(items, {}, {});
            screen->resize(kWindow);
            screen->show();
            turns.push_back(turn.wallMs());
            cpuTurns.push_back(turn.cpuMs());
            // Done when every picture asked for (the page and the tiles in
            // sight) has come and a paint asks for nothing new.
            for (;;) {
                turn.restart();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                turns.push_back(turn.wallMs());
                cpuTurns.push_back(turn.cpuMs());
                MediaPreviewPictures& pictures = screen->pictures();
                if (pictures.pending() > 0 || pictures.requested() < 1 + tilesInSight()) continue;
                // The paint of what came may ask for nothing more.
                turn.restart();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                turns.push_back(turn.wallMs());
                cpuTurns.push_back(turn.cpuMs());
                if (pictures.pending() == 0) break;
            }
            ms.push_back(all.wallMs());
            if (r == 0) firstOpenTurns = turns.size();
            state.counters["pictures_asked"] = screen->pictures().requested();
            delete screen;
            QCoreApplication::processEvents();
        }
    }
    // Later openings: fonts, glyphs and style already warm, as after the composer's own paint.
    state.counters["preview_later_longest_turn_ms"] = *std::max_element(turns.begin() + long(firstOpenTurns), turns.end());
    state.counters["preview_later_longest_turn_cpu_ms"] =
        *std::max_element(cpuTurns.begin() + long(firstOpenTurns), cpuTurns.end());
    report(state, ms, turns, "preview");
    state.counters["preview_first_longest_turn_ms"] =
        *std::max_element(turns.begin(), turns.begin() + long(firstOpenTurns));
    state.counters["preview_first_longest_turn_cpu_ms"] =
        *std::max_element(cpuTurns.begin(), cpuTurns.begin() + long(firstOpenTurns));
    state.counters["warm_up_longest_turn_ms"] = warmUpLongestTurnMs;
    // The same turns in the UI thread's processor time: a loaded machine
    // stretches the wall figure, not this one.
    state.counters["preview_longest_turn_cpu_ms"] = *std::max_element(cpuTurns.begin(), cpuTurns.end());
}

// The same pictures at the same sizes: the first page fitted into the page
// area, the tiles in sight covering 64 × 64; one thread, one after the other.
QImage bareDecode(const QString& path, const QSize& box, bool cover)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const double sx = double(box.width()) / stored.width();
    const double sy = double(box.height()) / stored.height();
    const double scale = std::min(1.0, cover ? std::max(sx, sy) : std::min(sx, sy));
    reader.setScaledSize(QSize(int(std::lround(stored.width() * scale)), int(std::lround(stored.height() * scale))));
    return reader.read();
}

void BM_BareReaderSameSizes(benchmark::State& state)
{
    // The page area of the preview at this window: the window less its bars.
    const QSize page(kWindow.width(), kWindow.height() - 48 - MediaPreviewScreen::stripHeight - 68);
    std::vector<double> ms;
    for (auto _ : state) {
        for (int r = 0; r < kRepeats; ++r) {
            bench::UiTurnTimer all;
            benchmark::DoNotOptimize(bareDecode(photos().paths[0], page, false));
            for (int i = 0; i < tilesInSight(); ++i)
                benchmark::DoNotOptimize(bareDecode(photos().paths[i], QSize(64, 64), true));
            ms.push_back(all.wallMs());
        }
    }
    report(state, ms, {}, "bare");
}

}  // namespace

BENCHMARK(BM_PreviewFirstPageAndStrip)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareReaderSameSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Loaded with the composer, long before its attach button is pressed.
    MaterialIcons::ensureLoaded();
    photos();
    // The font database, loaded by the program's first window.
    (void)QFontMetrics(QApplication::font()).height();
    // As the program does while the gallery's file dialog is up, before the
    // preview opens. A turn here is one processEvents call: it may hold
    // several of the warm-up's steps.
    MediaPreviewScreen::warmUp(kWindow);
    while (!MediaPreviewScreen::isWarm()) {
        bench::UiTurnTimer turn;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        warmUpLongestTurnMs = std::max(warmUpLongestTurnMs, turn.wallMs());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
