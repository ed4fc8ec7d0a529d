// Ctrl+K on the main window to the assistant overlay's first painted frame,
// against a bare frameless modal QDialog with one line field opened the same
// way (a key press handled by the same window, exec, the same geometry). Aim: at most
// twice the bare dialog and under 50 ms. Runs offscreen.
#include "app/features/assistant/pages/assistant_screens.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/assistant/widgets/zibbo_overlay.h"
#include "app/features/core/feature_manager.h"
#include "app/pages/pos_home_page.h"
#include "app/services/layout/split_view_service.h"
#include "tests/support/signed_in_assistant.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvo;

namespace {

// Sees the first paint of a line field inside a dialog and, once that frame
// is finished, notes the time and closes the dialog.
class FirstFrameProbe : public QObject {
public:
    QElapsedTimer clock;
    qint64 firstFrameNanoseconds = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && firstFrameNanoseconds < 0 && !finishing_) {
            auto* field = qobject_cast<QLineEdit*>(watched);
            auto* dialog = field != nullptr ? qobject_cast<QDialog*>(field->window()) : nullptr;
            if (dialog != nullptr) {
                finishing_ = true;
                QTimer::singleShot(0, dialog, [this, dialog] {
                    firstFrameNanoseconds = clock.nsecsElapsed();
                    finishing_ = false;
                    dialog->reject();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool finishing_ = false;
};

// Ctrl+J on the window opens the bare dialog.
class BareDialogKey : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_J) {
            return QObject::eventFilter(watched, event);
        }
        auto* window = static_cast<QWidget*>(watched);
        QDialog dialog(window, Qt::Dialog | Qt::FramelessWindowHint);
        dialog.setModal(true);
        auto* column = new QVBoxLayout(&dialog);
        column->addWidget(new QLineEdit(&dialog));
        dialog.setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
        dialog.exec();
        return true;
    }
};

struct MainWindow {
    MainWindow() {
        registerAssistantScreens({test::programAssistant(), FeatureManager::instance(), SplitViewService::instance()});
        frame = std::make_unique<POSHomePage>(HomeServices{});
        frame->resize(1200, 800);
        frame->show();
        (void)QTest::qWaitForWindowExposed(frame.get());
        frame->installEventFilter(&bareKey);
        qApp->installEventFilter(&probe);
        // Fonts and styles load on the first opening of each; the aim is the usual one.
        for (const Qt::Key key : {Qt::Key_K, Qt::Key_J}) QTest::keyClick(frame.get(), key, Qt::ControlModifier);
    }
    ~MainWindow() {
        qApp->removeEventFilter(&probe);
        frame.reset();
        POSHomePage::setFrameHook({});
    }

    void open(benchmark::State& state, Qt::Key key) {
        for (auto _ : state) {
            probe.firstFrameNanoseconds = -1;
            probe.clock.start();
            QTest::keyClick(frame.get(), key, Qt::ControlModifier);
            if (probe.firstFrameNanoseconds < 0) {
                state.SkipWithError("no frame painted");
                return;
            }
            state.SetIterationTime(static_cast<double>(probe.firstFrameNanoseconds) / 1e9);
            QCoreApplication::processEvents();
        }
    }

    BareDialogKey bareKey;
    FirstFrameProbe probe;
    std::unique_ptr<POSHomePage> frame;
};

MainWindow* theWindow = nullptr;
MainWindow& mainWindow() { return *theWindow; }

void BM_CtrlKToOverlayFrame(benchmark::State& state) { mainWindow().open(state, Qt::Key_K); }
BENCHMARK(BM_CtrlKToOverlayFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareDialogFrame(benchmark::State& state) { mainWindow().open(state, Qt::Key_J); }
BENCHMARK(BM_BareDialogFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::programAssistant().initialize();
    benchmark::Initialize(&argc, argv);
    auto window = std::make_unique<MainWindow>();
    theWindow = window.get();
    benchmark::RunSpecifiedBenchmarks();
    window.reset();
    benchmark::Shutdown();
    return 0;
}
