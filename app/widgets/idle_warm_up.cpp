#include "app/widgets/idle_warm_up.h"

#include "app/core/user_session.h"
#include "base/workers/worker_pool.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QTextLayout>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <utility>

namespace orvo {

namespace {

// A waiting step looks again after this long, so the turns stay idle.
constexpr int kRetryMs = 2;

// A queued name's steps are made on its own turn: making them (fonts,
// widgets) is work the caller's turn, often the start's, should not pay.
struct WarmItem {
    IdleWarmUp::Step step;
    std::function<std::vector<IdleWarmUp::Step>()> make;
};

struct WarmQueue {
    std::deque<WarmItem> steps;
    QSet<QString> names;
    bool turnQueued = false;
    bool listensForSignIn = false;
};

WarmQueue& warmQueue()
{
    static WarmQueue queue;
    return queue;
}

void scheduleWarmTurn(int delayMs);

// No step runs while a shown window waits for its first frame: the steps
// queued at start (the chat's fonts, the colour emoji) would otherwise hold
// up the login page's first paint.
class FirstPaintGate final : public QObject {
public:
    // Whether the turns must wait; if so, the first paint schedules the next.
    [[nodiscard]] bool holds()
    {
        if (painted_) return false;
        const QWidgetList windows = QApplication::topLevelWidgets();
        if (std::none_of(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible(); })) {
            // The start's window is shown by a turn queued after the start's
            // own steps (the host shows it once the loop runs): look once
            // more, watching already so that its first paint is not missed.
            if (lookedAgain_) {
                watch(false);
                return false;
            }
            lookedAgain_ = true;
            watch(true);
            scheduleWarmTurn(kRetryMs);
            return true;
        }
        watch(true);
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            watch(false);
            scheduleWarmTurn(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(bool on)
    {
        if (on == watching_) return;
        watching_ = on;
        if (on) QCoreApplication::instance()->installEventFilter(this);
        else QCoreApplication::instance()->removeEventFilter(this);
    }

    bool painted_ = false;
    bool watching_ = false;
    bool lookedAgain_ = false;
};

FirstPaintGate& firstPaintGate()
{
    static auto* gate = new FirstPaintGate;  // lives as long as the process's turns
    return *gate;
}

void runWarmTurn()
{
    WarmQueue& q = warmQueue();
    q.turnQueued = false;
    if (q.steps.empty() || firstPaintGate().holds()) return;
    if (q.steps.front().make) {
        std::vector<IdleWarmUp::Step> made = q.steps.front().make();
        q.steps.pop_front();
        for (auto step = made.rbegin(); step != made.rend(); ++step) q.steps.push_front({std::move(*step), {}});
        scheduleWarmTurn(0);
        return;
    }
    if (!q.steps.front().step()) {
        scheduleWarmTurn(kRetryMs);
        return;
    }
    q.steps.pop_front();
    scheduleWarmTurn(0);
}

void scheduleWarmTurn(int delayMs)
{
    WarmQueue& q = warmQueue();
    if (q.turnQueued || q.steps.empty() || !QCoreApplication::instance()) return;
    q.turnQueued = true;
    QTimer::singleShot(delayMs, QCoreApplication::instance(), &runWarmTurn);
}

// Asking for the formats loads every image plugin, tens of milliseconds of
// library loading that the first icon or picture would pay for.
std::shared_ptr<std::atomic<bool>> imagePluginsLoaded()
{
    static const auto loaded = [] {
        auto done = std::make_shared<std::atomic<bool>>(false);
        orvo::workerPool()->start([done] {
            (void)QImageReader::supportedImageFormats();
            done->store(true);
        });
        return done;
    }();
    return loaded;
}

void layOutLines(QTextLayout& layout)
{
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(600);
    layout.endLayout();
}

}  // namespace

void IdleWarmUp::add(const QString& name, const std::function<std::vector<Step>()>& steps)
{
    WarmQueue& q = warmQueue();
    if (q.names.contains(name)) return;
    q.names.insert(name);
    q.steps.push_back({{}, steps});
    scheduleWarmTurn(0);
}

void IdleWarmUp::addAfterSignIn(const QString& name, const std::function<std::vector<Step>()>& steps)
{
    if (UserSession::current()) {
        add(name, steps);
        return;
    }
    static std::vector<std::pair<QString, std::function<std::vector<Step>()>>> held;
    if (held.empty() && !std::exchange(warmQueue().listensForSignIn, true))
        UserSession::addBeginListener([] {
            for (auto& [heldName, heldSteps] : std::exchange(held, {})) add(heldName, heldSteps);
        });
    held.emplace_back(name, steps);
}

bool IdleWarmUp::isDone() { return warmQueue().steps.empty(); }

IdleWarmUp::Step IdleWarmUp::layOutText(const QFont& font, const QString& text)
{
    return [font, text] {
        QTextLayout layout(text, font);
        layOutLines(layout);
        return true;
    };
}

IdleWarmUp::Step IdleWarmUp::renderOffScreen(std::function<QWidget*()> make, QSize size)
{
    return [make = std::move(make), size] {
        const std::unique_ptr<QWidget> widget(make());
        widget->resize(size);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        widget->render(&image);
        return true;
    };
}

IdleWarmUp::Step IdleWarmUp::drawText(const QFont& font, const QString& text)
{
    return [font, text] {
        QTextLayout layout(text, font);
        layOutLines(layout);
        // Wide enough that the glyphs are drawn, not clipped away.
        QImage image(640, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        layout.draw(&painter, {});
        return true;
    };
}

IdleWarmUp::Step IdleWarmUp::afterImagePlugins(std::function<void()> run)
{
    // The plug-ins are asked for by the step's first turn, after the first
    // paint: asked for when queued, a score of libraries loaded beside the
    // login page's start and stayed resident at its first frame.
    return [run = std::move(run)] {
        if (!imagePluginsLoaded()->load()) return false;
        run();
        return true;
    };
}

}  // namespace orvo
