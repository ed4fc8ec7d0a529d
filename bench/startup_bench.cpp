// Start-up to the login window's frame on the X server, of `orvo` against a
// bare Qt window program showing a line edit and a button (bare_window) and
// against a fair peer (fair_peer_window: that window in a program linking
// what orvo's start stands on, which opens one TLS connection to the server),
// each started the same way (a new process) and each seen the same way: the
// screen read back from the server (XShmGetImage of the root window, as a
// person's eye has it) every 2 ms until it holds the window's frame as it
// stands once settled (its user-name field and text included; only what still
// changes then, a caret's blink, is left out). That frame is learnt first from
// two untimed starts of each program. Also what each process holds at that
// moment: resident memory ("rss_mb"), the part of it that is mapped files
// ("file_mb") and the shared libraries mapped ("libraries"). Runs under an X
// server: `xvfb-run -a -s "-screen 0 1920x1080x24" bench/startup_bench`.
// BM_StartsInTurn starts the two in turn, which is the comparison to read:
// the two runs of 21 one after the other hand any drift of the machine (load,
// clocks, caches warmed by the run before) to one side only. It also leaves
// one start of `orvo` at its login window for 5 s: what its memory grew by
// meanwhile ("rss_growth_5s_mb").
// `orvo` starts as an installation does, with a data/.env naming a reachable
// server: a main database and an installation's login role on the test
// cluster (ORVO_TEST_PG_*), so its start check talks to a server that
// answers and the login page it settles on is the one a user meets.
#include "bench/median.h"
#include "tests/services/remote/remote_test_env.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using orvo::bench::median;

struct AtFirstPaint {
    double seconds = -1;  // negative: the window never came
    double rssMb = 0;
    double fileMb = 0;
    double libraries = 0;
};

// Rss and Anonymous of /proc/<pid>/smaps_rollup, and the distinct shared
// libraries in /proc/<pid>/maps.
void readMemory(qint64 pid, AtFirstPaint& at)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    double rssKb = 0;
    double anonKb = 0;
    if (rollup.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2) continue;
            if (fields[0] == "Rss:") rssKb = fields[1].toDouble();
            if (fields[0] == "Anonymous:") anonKb = fields[1].toDouble();
        }
    }
    at.rssMb = rssKb / 1024.0;
    at.fileMb = (rssKb - anonKb) / 1024.0;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QSet<QByteArray> libraries;
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            if (slash >= 0 && line.indexOf(".so", slash) >= 0) libraries.insert(line.mid(slash));
        }
    }
    at.libraries = double(libraries.size());
}

// The X server's screen read back whole, through shared memory when the
// server offers it. One per process, on the main thread.
class ScreenReader {
public:
    ScreenReader()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        const int screen = DefaultScreen(display_);
        root_ = RootWindow(display_, screen);
        width_ = DisplayWidth(display_, screen);
        height_ = DisplayHeight(display_, screen);
        Visual* visual = DefaultVisual(display_, screen);
        const int depth = DefaultDepth(display_, screen);
        if (XShmQueryExtension(display_)) {
            image_ = XShmCreateImage(display_, visual, unsigned(depth), ZPixmap, nullptr, &shm_, unsigned(width_),
                                     unsigned(height_));
            if (image_) {
                shm_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * std::size_t(height_), IPC_CREAT | 0600);
                shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
                shm_.readOnly = False;
                shared_ = shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_);
                XSync(display_, False);
                shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides let go
                if (!shared_) {
                    if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
                    image_->data = nullptr;
                    XDestroyImage(image_);
                    image_ = nullptr;
                }
            }
        }
    }
    ~ScreenReader()
    {
        if (image_ && shared_) {
            XShmDetach(display_, &shm_);
            image_->data = nullptr;
            XDestroyImage(image_);
            shmdt(shm_.shmaddr);
        } else if (image_) {
            XDestroyImage(image_);
        }
        if (display_) XCloseDisplay(display_);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    [[nodiscard]] bool open() const { return display_ != nullptr; }

    // Reads the screen now; false when the server would not.
    bool grab()
    {
        if (!display_) return false;
        if (shared_) return XShmGetImage(display_, root_, image_, 0, 0, AllPlanes) != 0;
        if (image_) XDestroyImage(image_);
        image_ = XGetImage(display_, root_, 0, 0, unsigned(width_), unsigned(height_), AllPlanes, ZPixmap);
        return image_ != nullptr;
    }
    // The pixel at `index` (row-major over the screen) of the last grab, its colour bits alone.
    [[nodiscard]] std::uint32_t at(int index) const
    {
        const int y = index / width_;
        const int x = index % width_;
        if (image_->bits_per_pixel == 32)
            return reinterpret_cast<const std::uint32_t*>(image_->data + std::ptrdiff_t(y) * image_->bytes_per_line)[x] &
                   0xFFFFFFu;
        return std::uint32_t(XGetPixel(image_, x, y));
    }
    [[nodiscard]] int pixels() const { return width_ * height_; }
    [[nodiscard]] std::vector<std::uint32_t> copy() const
    {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(pixels()));
        for (int i = 0; i < pixels(); ++i) out[std::size_t(i)] = at(i);
        return out;
    }

private:
    Display* display_ = nullptr;
    Window root_ = 0;
    int width_ = 0;
    int height_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool shared_ = false;
};

ScreenReader& screen()
{
    static ScreenReader reader;
    return reader;
}

// A program's settled window as pixels that differ from the empty screen and
// held still in two settled starts: the frame the timed starts wait for.
struct SettledFrame {
    std::vector<std::pair<int, std::uint32_t>> pixels;  // index, colour
    std::vector<std::uint32_t> empty;                   // the screen with no window
};

// How many of `frame`'s pixels the last grab does not hold, counting up to `enough`.
int missing(const SettledFrame& frame, int enough)
{
    int count = 0;
    for (const auto& [index, colour] : frame.pixels)
        if (screen().at(index) != colour && ++count >= enough) break;
    return count;
}

// Allowed misses of a frame on the screen: a handful of pixels, far fewer
// than the text of the user-name field.
constexpr int kTolerance = 16;
constexpr int kPollMs = 2;

// Waits until the screen is empty again (the last window gone).
bool waitForEmptyScreen(const std::vector<std::uint32_t>& empty)
{
    QElapsedTimer guard;
    guard.start();
    while (guard.elapsed() < 10000) {
        if (!screen().grab()) return false;
        int differing = 0;
        for (int i = 0; i < screen().pixels() && differing <= kTolerance; i += 7) differing += screen().at(i) != empty[std::size_t(i)];
        if (differing <= kTolerance) return true;
        QThread::msleep(10);
    }
    return false;
}

void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(10000);
}

// One untimed start of `program`: after its console line `marker`, the time
// to settle, then the screen as it stands and the pixels that still change
// over the next 1.2 s (a caret's blink). Empty when the line never came.
std::optional<std::pair<std::vector<std::uint32_t>, QSet<int>>> settledStart(const QString& program,
                                                                           const QProcessEnvironment& env,
                                                                           const QByteArray& marker)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, {});
    QByteArray seen;
    QElapsedTimer guard;
    guard.start();
    while (!seen.contains(marker) && guard.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
    }
    if (!seen.contains(marker)) {
        stop(process);
        return std::nullopt;
    }
    const auto idle = [&](int ms) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < ms) {
            process.waitForReadyRead(10);
            process.readAllStandardOutput();
        }
    };
    idle(1500);
    screen().grab();
    std::vector<std::uint32_t> settled = screen().copy();
    QSet<int> moving;
    for (int look = 0; look < 12; ++look) {
        idle(100);
        screen().grab();
        for (int i = 0; i < screen().pixels(); ++i)
            if (screen().at(i) != settled[std::size_t(i)]) moving.insert(i);
    }
    stop(process);
    return std::make_pair(std::move(settled), std::move(moving));
}

// The frame of `program`'s window, learnt from two settled starts once per run.
const SettledFrame* settledFrame(const QString& program, const QProcessEnvironment& env, const QByteArray& marker)
{
    static QHash<QString, std::shared_ptr<SettledFrame>> frames;
    if (const auto known = frames.value(program)) return known->pixels.empty() ? nullptr : known.get();
    auto frame = std::make_shared<SettledFrame>();
    frames.insert(program, frame);
    if (!screen().grab()) return nullptr;
    frame->empty = screen().copy();
    const auto first = settledStart(program, env, marker);
    if (!first || !waitForEmptyScreen(frame->empty)) return nullptr;
    const auto second = settledStart(program, env, marker);
    if (!second || !waitForEmptyScreen(frame->empty)) return nullptr;
    for (int i = 0; i < int(frame->empty.size()); ++i) {
        const std::uint32_t colour = first->first[std::size_t(i)];
        if (colour == frame->empty[std::size_t(i)] || colour != second->first[std::size_t(i)]) continue;
        if (first->second.contains(i) || second->second.contains(i)) continue;
        frame->pixels.emplace_back(i, colour);
    }
    return frame->pixels.empty() ? nullptr : frame.get();
}

// Starts `program` and reads the screen every 2 ms until it holds `frame`:
// the elapsed seconds and the process's memory then. With `holdMs`, the
// process is left at its login window that long and its memory read again
// into `later`.
AtFirstPaint timeToFrame(const QString& program, const QProcessEnvironment& env, const SettledFrame& frame,
                         int holdMs = 0, AtFirstPaint* later = nullptr)
{
    AtFirstPaint at;
    if (!waitForEmptyScreen(frame.empty)) return at;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    while (timer.elapsed() < 60000) {
        if (!screen().grab()) break;
        if (missing(frame, kTolerance + 1) <= kTolerance) {
            at.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            readMemory(process.processId(), at);
            if (later && process.waitForFinished(holdMs)) break;  // it ended: no later figure
            if (later) readMemory(process.processId(), *later);
            break;
        }
        QThread::msleep(kPollMs);
    }
    stop(process);
    return at;
}

QProcessEnvironment environment(const QTemporaryDir& dir)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("LOCALAPPDATA"), dir.filePath(QStringLiteral("local")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    return env;
}

// The frame of `program`, or a skip saying why there is none.
const SettledFrame* frameOrSkip(benchmark::State& state, const QString& program, const QProcessEnvironment& env,
                                const QByteArray& marker)
{
    if (!env.contains(QStringLiteral("DISPLAY")) || !screen().open()) {
        state.SkipWithError("no X server: run under xvfb-run");
        return nullptr;
    }
    const SettledFrame* frame = settledFrame(program, env, marker);
    if (!frame) state.SkipWithError("the program's settled window could not be learnt");
    return frame;
}

void run(benchmark::State& state, const QString& program, const QProcessEnvironment& env, const QByteArray& marker)
{
    const SettledFrame* frame = frameOrSkip(state, program, env, marker);
    if (!frame) return;
    for (auto _ : state) {
        const AtFirstPaint at = timeToFrame(program, env, *frame);
        if (at.seconds < 0) {
            state.SkipWithError("the program's window never came on the screen");
            return;
        }
        state.SetIterationTime(at.seconds);
        state.counters["rss_mb"] = at.rssMb;
        state.counters["file_mb"] = at.fileMb;
        state.counters["libraries"] = at.libraries;
        state.counters["frame_pixels"] = double(frame->pixels.size());
    }
}

// The server an installation's data/.env names, for the whole run: a main
// database of its own and the login role a deployment provisions.
struct ReachableServer {
    orvo::test::RemoteTestEnv cluster;
    QString envText;

    ReachableServer()
    {
        if (cluster.ready()) envText = cluster.envTextAs(cluster.provisionInstallation());
    }
    static ReachableServer& get()
    {
        static ReachableServer server;
        return server;
    }
};

// data/.env beside a placed program, naming the reachable server; false when
// there is none to name or the file could not be written.
bool writeServerSettings(const QTemporaryDir& dir)
{
    const QString& envText = ReachableServer::get().envText;
    if (envText.isEmpty()) return false;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QFile env(dir.filePath(QStringLiteral("data/.env")));
    if (!env.open(QIODevice::WriteOnly) || env.write(envText.toUtf8()) != envText.toUtf8().size()) return false;
    return env.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The program as shipped: `orvo` with data/app.so and data/.env beside it;
// empty when there is no server to name.
QString placeOrvo(const QTemporaryDir& dir)
{
    if (!writeServerSettings(dir)) return {};
    const QString program = dir.filePath(QStringLiteral("orvo"));
    QFile::copy(QStringLiteral(ORVO_BINARY), program);
    // Copied, as an installation writes it: how the file came into the page
    // cache (the linker's writes or a copy's) moved its resident pages by 2 MB.
    QFile::copy(QStringLiteral(ORVO_MODULE), dir.filePath(QStringLiteral("data/app.so")));
    return program;
}

// The fair peer with the same data/.env; empty when there is no server.
QString placeFairPeer(const QTemporaryDir& dir)
{
    if (!writeServerSettings(dir)) return {};
    const QString program = dir.filePath(QStringLiteral("fair_peer_window"));
    QFile::copy(QStringLiteral(FAIR_PEER), program);
    return program;
}

constexpr const char* kNoServer = "no test cluster (ORVO_TEST_PG_*): orvo's data/.env must name a reachable server";

QString placeBareWindow(const QTemporaryDir& dir)
{
    const QString program = dir.filePath(QStringLiteral("bare_window"));
    QFile::copy(QStringLiteral(BARE_WINDOW), program);
    return program;
}

void BM_OrvoToFirstLoginPaint(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString program = placeOrvo(dir);
    if (program.isEmpty()) return state.SkipWithError(kNoServer);
    run(state, program, environment(dir), "Login page shown");
}

void BM_BareQtWindowToFirstPaint(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString program = placeBareWindow(dir);
    run(state, program, environment(dir), "painted");
}

// The module's load alone, in a fresh process as the host does it
// (module_load_floor): its milliseconds and the resident memory it added;
// nothing when it did not load.
std::optional<std::pair<double, double>> moduleLoadAlone(const QString& module)
{
    QProcess process;
    process.start(QStringLiteral(MODULE_LOAD_FLOOR), {module});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return std::nullopt;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2) return std::nullopt;
    return std::make_pair(fields[0].toDouble(), fields[1].toDouble() / 1024.0);
}

// 21 rounds, each `orvo`, the bare window and the fair peer in turn: the
// medians of each, orvo's ratios to the bare window ("ratio", "rss_ratio")
// and to the fair peer ("peer_ratio", "peer_rss_ratio"), of the time and of
// the resident memory when the frame was seen.
// Beside each pair the module's load alone: the floor its libraries and
// relocations set before any of the program's code runs ("floor_ratio" is
// the bare window's start with that load added, against the bare window's).
void BM_StartsInTurn(benchmark::State& state)
{
    constexpr int kPairs = 21;
    QTemporaryDir ourDir;
    QTemporaryDir bareDir;
    const QString ours = placeOrvo(ourDir);
    if (ours.isEmpty()) return state.SkipWithError(kNoServer);
    const QString bare = placeBareWindow(bareDir);
    QTemporaryDir peerDir;
    const QString peer = placeFairPeer(peerDir);
    if (peer.isEmpty()) return state.SkipWithError(kNoServer);
    const QProcessEnvironment ourEnv = environment(ourDir);
    const QProcessEnvironment bareEnv = environment(bareDir);
    const QProcessEnvironment peerEnv = environment(peerDir);
    const SettledFrame* ourFrame = frameOrSkip(state, ours, ourEnv, "Login page shown");
    if (!ourFrame) return;
    const SettledFrame* bareFrame = frameOrSkip(state, bare, bareEnv, "painted");
    if (!bareFrame) return;
    const SettledFrame* peerFrame = frameOrSkip(state, peer, peerEnv, "painted");
    if (!peerFrame) return;
    for (auto _ : state) {
        std::vector<double> ourSeconds, bareSeconds, peerSeconds, ourRss, bareRss, peerRss, loadMs, loadMb;
        for (int i = 0; i < kPairs; ++i) {
            const AtFirstPaint our = timeToFrame(ours, ourEnv, *ourFrame);
            const AtFirstPaint plain = timeToFrame(bare, bareEnv, *bareFrame);
            const AtFirstPaint fair = timeToFrame(peer, peerEnv, *peerFrame);
            if (our.seconds < 0 || plain.seconds < 0 || fair.seconds < 0) {
                state.SkipWithError("a program's window never came on the screen");
                return;
            }
            ourSeconds.push_back(our.seconds);
            bareSeconds.push_back(plain.seconds);
            ourRss.push_back(our.rssMb);
            bareRss.push_back(plain.rssMb);
            peerSeconds.push_back(fair.seconds);
            peerRss.push_back(fair.rssMb);
            if (const auto load = moduleLoadAlone(QDir(ourDir.path()).filePath(QStringLiteral("data/app.so")))) {
                loadMs.push_back(load->first);
                loadMb.push_back(load->second);
            }
        }
        // Memory left at the login window for 5 s after its frame, one start:
        // what it grows by with nobody touching it.
        AtFirstPaint afterFiveSeconds;
        const AtFirstPaint held = timeToFrame(ours, ourEnv, *ourFrame, 5000, &afterFiveSeconds);
        if (held.seconds >= 0 && afterFiveSeconds.rssMb > 0) {
            state.counters["rss_at_frame_mb"] = held.rssMb;
            state.counters["rss_growth_5s_mb"] = afterFiveSeconds.rssMb - held.rssMb;
        }
        state.SetIterationTime(median(ourSeconds));
        state.counters["orvo_ms"] = median(ourSeconds) * 1000;
        state.counters["bare_ms"] = median(bareSeconds) * 1000;
        state.counters["ratio"] = median(ourSeconds) / median(bareSeconds);
        state.counters["rss_ratio"] = median(ourRss) / median(bareRss);
        state.counters["peer_ms"] = median(peerSeconds) * 1000;
        state.counters["peer_ratio"] = median(ourSeconds) / median(peerSeconds);
        state.counters["peer_rss_ratio"] = median(ourRss) / median(peerRss);
        state.counters["peer_vs_bare_ratio"] = median(peerSeconds) / median(bareSeconds);
        state.counters["peer_vs_bare_rss_ratio"] = median(peerRss) / median(bareRss);
        if (!loadMs.empty()) {
            state.counters["module_load_ms"] = median(loadMs);
            state.counters["module_load_mb"] = median(loadMb);
            state.counters["floor_ratio"] = (median(bareSeconds) * 1000 + median(loadMs)) / (median(bareSeconds) * 1000);
            state.counters["floor_rss_ratio"] = (median(bareRss) + median(loadMb)) / median(bareRss);
        }
        state.counters["orvo_frame_pixels"] = double(ourFrame->pixels.size());
        state.counters["bare_frame_pixels"] = double(bareFrame->pixels.size());
        state.counters["peer_frame_pixels"] = double(peerFrame->pixels.size());
    }
}

// One start per repetition, so the median is that of single starts.
BENCHMARK(BM_OrvoToFirstLoginPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareQtWindowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartsInTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
