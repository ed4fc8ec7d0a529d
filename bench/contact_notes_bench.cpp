// A contact with 50 notes holding 200 MB of attachments (one 4 MB file a
// note): the details page built and shown on its Notes tab until the first
// note card painted, against reading the note texts alone with bare SQL, and
// against reading whole rows (contents included) as a list that decoded them
// would, and the notes service's list (texts, names and types). Median of
// repetitions; the ratio page/texts is the figure asked for.
#include "bench/notes_bench_fixture.h"

#include "app/data/data_service/contact_data_service.h"
#include "app/data/tables/contacts_tables.h"
#include "app/features/contacts/services/contact_notes_service.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/features/contacts/widgets/contact_notes_tab.h"
#include "app/services/money/money_settings_loader.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

using namespace orvo;
using namespace orvo::bench;

namespace {

struct ContactNotesBenchFile : NotesBenchFile {
    Contact contact;

    ContactNotesBenchFile() : NotesBenchFile(QStringLiteral("notes_bench.db"))
    {
        MoneySettingsLoader::load(*db);
        contact.name = QStringLiteral("Rana Haddad");
        contact.id = ContactDataService(*db).addContact(contact);
        const QByteArray file = attachment();
        ContactNotesService notes(*db);
        sql::Transaction tx(db->connection());
        for (int n = 0; n < kNotes; ++n)
            notes.addNote(*contact.id, QStringLiteral("amal"), QStringLiteral("Visit %1: delivery notes and the signed sheet.").arg(n),
                          {QStringList{QStringLiteral("sheet-%1.pdf").arg(n)}, QList<QByteArray>{file},
                           QStringList{QStringLiteral("application/pdf")}});
        tx.commit();
    }
};

ContactNotesBenchFile& benchFile()
{
    static ContactNotesBenchFile file;
    return file;
}

void BM_DetailsPageToNotesFirstPaint(benchmark::State& state)
{
    ContactNotesBenchFile& file = benchFile();
    timeToFirstNoteCard(
        state,
        [&](QWidget* host) -> QWidget* {
            ContactDetailsOptions options;
            options.contact = file.contact;
            options.initialTabIndex = 2;
            return new ContactDetailsPage(*file.db, options, {}, host);
        },
        [](QWidget* page) { return static_cast<ContactDetailsPage*>(page)->notesTab()->noteCount(); });
}

void BM_NoteTextsAlone(benchmark::State& state)
{
    ContactNotesBenchFile& file = benchFile();
    timeRead(state, [&] {
        return file.db->connection()
            .query("SELECT id, note, created_at, created_by FROM contact_notes WHERE contact_id = ? AND deleted_at IS NULL "
                   "ORDER BY created_at DESC",
                   {*file.contact.id})
            .size();
    });
}

void BM_NotesListOfTheService(benchmark::State& state)
{
    ContactNotesBenchFile& file = benchFile();
    timeRead(state, [&] { return ContactNotesService(*file.db).getNotesByContactId(*file.contact.id).size(); });
}

void BM_WholeRowsWithContents(benchmark::State& state)
{
    ContactNotesBenchFile& file = benchFile();
    timeRead(state, [&] {
        return file.db->contactNotes()
            .select(QStringLiteral("WHERE contact_id = ? AND deleted_at IS NULL ORDER BY created_at DESC"), {*file.contact.id})
            .size();
    });
}

}  // namespace

BENCHMARK(BM_DetailsPageToNotesFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_NoteTextsAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_NotesListOfTheService)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_WholeRowsWithContents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return notesBenchMain(argc, argv); }
