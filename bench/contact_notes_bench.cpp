// A contact with 50 notes holding 200 MB of attachments (one 4 MB file a
// note): the details page built and shown on its Notes tab until the first
// note card painted, against reading the note texts alone with bare SQL, and
// against reading whole rows (contents included) as a list that decoded them
// would, and the notes service's list (texts, names and types). Median of
// repetitions; the ratio page/texts is the figure asked for.
#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/contacts_tables.h"
#include "app/features/contacts/services/contact_notes_service.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/features/contacts/widgets/contact_notes_tab.h"
#include "app/services/money/money_settings_loader.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvo;

namespace {

constexpr int kNotes = 50;
constexpr qsizetype kAttachmentBytes = 4 * 1024 * 1024;

class NotesBenchNoSync : public SyncTriggers {
public:
    void triggerContactSync() override {}
    void triggerProductSync() override {}
    void triggerInvoiceSync() override {}
    void triggerSettingsSync() override {}
    void triggerWarehouseSync() override {}
    void triggerRecurringPricesSync() override {}
};

struct NotesBenchFile {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    NotesBenchNoSync sync;
    Contact contact;

    NotesBenchFile()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("notes_bench.db")));
        sl().registerInstanceRef<SyncTriggers>(&sync);
        UserSession::begin(QStringLiteral("bench"));
        MoneySettingsLoader::load(*db);
        contact.name = QStringLiteral("Rana Haddad");
        contact.id = ContactDataService(*db).addContact(contact);
        QByteArray file(kAttachmentBytes, '\0');
        for (qsizetype i = 0; i < file.size(); ++i) file[i] = char((i * 131) & 0xff);
        ContactNotesService notes(*db);
        sql::Transaction tx(db->connection());
        for (int n = 0; n < kNotes; ++n)
            notes.addNote(*contact.id, QStringLiteral("amal"), QStringLiteral("Visit %1: delivery notes and the signed sheet.").arg(n),
                          {QStringList{QStringLiteral("sheet-%1.pdf").arg(n)}, QList<QByteArray>{file},
                           QStringList{QStringLiteral("application/pdf")}});
        tx.commit();
    }
};

NotesBenchFile& benchFile()
{
    static NotesBenchFile file;
    return file;
}

class CardPaints : public QObject {
public:
    explicit CardPaints(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    ~CardPaints() override { qApp->removeEventFilter(this); }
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

void BM_DetailsPageToNotesFirstPaint(benchmark::State& state)
{
    NotesBenchFile& file = benchFile();
    for (auto _ : state) {
        QWidget host;
        host.resize(1200, 800);
        CardPaints cards(&host);
        QElapsedTimer clock;
        clock.start();
        ContactDetailsOptions options;
        options.contact = file.contact;
        options.initialTabIndex = 2;
        auto* page = new ContactDetailsPage(*file.db, options, {}, &host);
        page->resize(1200, 800);
        host.show();
        if (!QTest::qWaitFor([&] { return cards.paints > 0; }, 60000)) {
            state.SkipWithError("no note card was painted");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (page->notesTab()->noteCount() != kNotes) state.SkipWithError("not every note was listed");
    }
}

void BM_NoteTextsAlone(benchmark::State& state)
{
    NotesBenchFile& file = benchFile();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto rows = file.db->connection().query(
            "SELECT id, note, created_at, created_by FROM contact_notes WHERE contact_id = ? AND deleted_at IS NULL "
            "ORDER BY created_at DESC",
            {*file.contact.id});
        benchmark::DoNotOptimize(rows.size());
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_NotesListOfTheService(benchmark::State& state)
{
    NotesBenchFile& file = benchFile();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto notes = ContactNotesService(*file.db).getNotesByContactId(*file.contact.id);
        benchmark::DoNotOptimize(notes.size());
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_WholeRowsWithContents(benchmark::State& state)
{
    NotesBenchFile& file = benchFile();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto rows = file.db->contactNotes().select(
            QStringLiteral("WHERE contact_id = ? AND deleted_at IS NULL ORDER BY created_at DESC"), {*file.contact.id});
        benchmark::DoNotOptimize(rows.size());
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}

}  // namespace

BENCHMARK(BM_DetailsPageToNotesFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_NoteTextsAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_NotesListOfTheService)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_WholeRowsWithContents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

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
