// A student with 50 notes holding 200 MB of attachments (one 4 MB file a
// note): the details page built and shown on its Notes tab until the first
// note card painted, against reading the note texts alone with bare SQL, and
// against whole rows with their contents, which a list that decoded them
// would read. Median of repetitions; the ratio page/texts is the figure.
#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/tables/school_tables.h"
#include "app/features/nursery/pages/student_details_page.h"
#include "app/features/nursery/services/student_notes_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/widgets/student_notes_tab.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvo;

namespace {

constexpr int kStudentNotes = 50;
constexpr qsizetype kStudentAttachmentBytes = 4 * 1024 * 1024;

class StudentNotesBenchNoSync : public SyncTriggers {
public:
    void triggerContactSync() override {}
    void triggerProductSync() override {}
    void triggerInvoiceSync() override {}
    void triggerSettingsSync() override {}
    void triggerWarehouseSync() override {}
    void triggerRecurringPricesSync() override {}
};

struct StudentNotesBenchFile {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    StudentNotesBenchNoSync sync;
    db::Student student;

    StudentNotesBenchFile()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("student_notes_bench.db")));
        sl().registerInstanceRef<SyncTriggers>(&sync);
        UserSession::begin(QStringLiteral("bench"));
        NewStudent s;
        s.firstName = QStringLiteral("Maya");
        s.lastName = QStringLiteral("Haddad");
        s.dateOfBirth = sql::DateTime::fromLocal(2021, 3, 7);
        s.parentName = QStringLiteral("Rita Haddad");
        s.parentPhone = QStringLiteral("+961 3123456");
        const qint64 id = StudentProfileService(*db).createStudent(s);
        student = *db->students().selectOne(QStringLiteral("WHERE id = ?"), {id});
        QByteArray file(kStudentAttachmentBytes, '\0');
        for (qsizetype i = 0; i < file.size(); ++i) file[i] = char((i * 131) & 0xff);
        StudentNotesService notes(*db);
        sql::Transaction tx(db->connection());
        for (int n = 0; n < kStudentNotes; ++n)
            notes.addNote(id, QStringLiteral("Day %1: nap, lunch and the signed pickup sheet.").arg(n), QStringLiteral("amal"),
                          {QStringList{QStringLiteral("sheet-%1.pdf").arg(n)}, QList<QByteArray>{file},
                           QStringList{QStringLiteral("application/pdf")}});
        tx.commit();
    }
};

StudentNotesBenchFile& studentBenchFile()
{
    static StudentNotesBenchFile file;
    return file;
}

class NoteCardPaints : public QObject {
public:
    explicit NoteCardPaints(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    ~NoteCardPaints() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("noteCard") &&
            root_->isAncestorOf(static_cast<QWidget*>(watched)))
            ++paints;
        return false;
    }

private:
    QWidget* root_;
};

void BM_StudentPageToNotesFirstPaint(benchmark::State& state)
{
    StudentNotesBenchFile& file = studentBenchFile();
    for (auto _ : state) {
        QWidget host;
        host.resize(1200, 800);
        NoteCardPaints cards(&host);
        QElapsedTimer clock;
        clock.start();
        StudentDetailsOptions options;
        options.student = file.student;
        options.initialTabIndex = StudentDetailsPage::notesTab;
        auto* page = new StudentDetailsPage(*file.db, options, {}, &host);
        page->resize(1200, 800);
        host.show();
        if (!QTest::qWaitFor([&] { return cards.paints > 0; }, 60000)) {
            state.SkipWithError("no note card was painted");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (page->notes()->noteCount() != kStudentNotes) state.SkipWithError("not every note was listed");
    }
}

void BM_StudentNoteTextsAlone(benchmark::State& state)
{
    StudentNotesBenchFile& file = studentBenchFile();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto rows = file.db->connection().query(
            "SELECT id, note, created_at, created_by FROM student_notes WHERE student_id = ? AND deleted_at IS NULL "
            "ORDER BY created_at DESC",
            {file.student.id});
        benchmark::DoNotOptimize(rows.size());
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_StudentNoteRowsWithContents(benchmark::State& state)
{
    StudentNotesBenchFile& file = studentBenchFile();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto rows = StudentNotesService(*file.db).getNotesByStudentId(file.student.id);
        benchmark::DoNotOptimize(rows.size());
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}

}  // namespace

BENCHMARK(BM_StudentPageToNotesFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StudentNoteTextsAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StudentNoteRowsWithContents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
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
