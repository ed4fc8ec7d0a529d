// What the notes benchmarks of the details pages share: a business file with
// no sync behind it, the 4 MB file every note carries, a counter of painted
// note cards, the timing of one page until its first card painted and of one
// plain read, and the program's entry.
#pragma once

#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "bench/quiet_sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace orvo::bench {

inline constexpr int kNotes = 50;
inline constexpr qsizetype kAttachmentBytes = 4 * 1024 * 1024;

// A fresh business file opened with a signed-in user and no sync.
struct NotesBenchFile {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    bench::QuietSyncTriggers sync;

    explicit NotesBenchFile(const QString& fileName)
    {
        db = AppDatabase::open(dir.filePath(fileName));
        (void)SyncTriggers::bind(&sync);
        UserSession::begin(QStringLiteral("bench"));
    }

    // One attachment's contents: bytes that do not compress.
    [[nodiscard]] static QByteArray attachment()
    {
        QByteArray file(kAttachmentBytes, '\0');
        for (qsizetype i = 0; i < file.size(); ++i) file[i] = char((i * 131) & 0xff);
        return file;
    }
};

// Counts paint events of note cards under one root widget.
class NoteCardPaints : public QObject {
public:
    explicit NoteCardPaints(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    ~NoteCardPaints() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            watched->objectName() == QLatin1String("noteCard") && root_->isAncestorOf(static_cast<QWidget*>(watched)))
            ++paints;
        return false;
    }

private:
    QWidget* root_;
};

// Times `makePage` (which builds the page under the host it is given) until
// a note card has painted; `listed` then tells how many notes the page lists.
inline void timeToFirstNoteCard(benchmark::State& state, const std::function<QWidget*(QWidget* host)>& makePage,
                                const std::function<int(QWidget* page)>& listed)
{
    for (auto _ : state) {
        QWidget host;
        host.resize(1200, 800);
        NoteCardPaints cards(&host);
        QElapsedTimer clock;
        clock.start();
        QWidget* page = makePage(&host);
        page->resize(1200, 800);
        host.show();
        if (!QTest::qWaitFor([&] { return cards.paints > 0; }, 60000)) {
            state.SkipWithError("no note card was painted");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (listed(page) != kNotes) state.SkipWithError("not every note was listed");
    }
}

// Times `read` once an iteration.
inline void timeRead(benchmark::State& state, const std::function<size_t()>& read)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(read());
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}

inline int notesBenchMain(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::applyTheme();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace orvo::bench
