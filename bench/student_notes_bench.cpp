// A student with 50 notes holding 200 MB of attachments (one 4 MB file a
// note): the details page built and shown on its Notes tab until the first
// note card painted, against reading the note texts alone with bare SQL, and
// against whole rows with their contents, which a list that decoded them
// would read. Median of repetitions; the ratio page/texts is the figure.
#include "bench/notes_bench_fixture.h"

#include "app/data/tables/school_tables.h"
#include "app/features/nursery/pages/student_details_page.h"
#include "app/features/nursery/services/student_notes_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/widgets/student_notes_tab.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "tests/support/stand_in_contact_screens.h"

using namespace orvo;
using namespace orvo::bench;

namespace {

// Compares opening a student's page on its notes with two plain reads of the same notes. The
// constructor fills the database with one student and kNotes notes, each with an attachment, and
// studentBenchFile hands that one filled file to the three benchmarks. These only read it, so
// their order does not matter. The timing loops are timeToFirstNoteCard and timeRead, which get
// the work as lambdas.
struct StudentNotesBenchFile : NotesBenchFile {
    db::Student student;

    StudentNotesBenchFile() : NotesBenchFile(QStringLiteral("student_notes_bench.db"))
    {
        NewStudent s;
        s.firstName = QStringLiteral("Maya");
        s.lastName = QStringLiteral("Haddad");
        s.dateOfBirth = sql::DateTime::fromLocal(2021, 3, 7);
        s.parentName = QStringLiteral("Rita Haddad");
        s.parentPhone = QStringLiteral("+961 3123456");
        const qint64 id = StudentProfileService(*db).createStudent(s);
        // Reads the stored row back by its new id, because the page options take a db::Student and
        // not the NewStudent used for input. The row must exist, as the result is dereferenced
        // unchecked.
        student = *db->students().selectOne(QStringLiteral("WHERE id = ?"), {id});
        // Made once; the notes share these bytes under different file names.
        const QByteArray file = attachment();
        StudentNotesService notes(*db);
        // One transaction around the loop saves a commit for each note, and the notes are kept
        // only once commit below is reached.
        sql::Transaction tx(db->connection());
        for (int n = 0; n < kNotes; ++n)
            notes.addNote(id, QStringLiteral("Day %1: nap, lunch and the signed pickup sheet.").arg(n), QStringLiteral("amal"),
                          {QStringList{QStringLiteral("sheet-%1.pdf").arg(n)}, QList<QByteArray>{file},
                           QStringList{QStringLiteral("application/pdf")}});
        tx.commit();
    }
};

// The static is built on the first call. Each benchmark calls this before its timing helper, so
// filling the file stays out of the measured time.
StudentNotesBenchFile& studentBenchFile()
{
    static StudentNotesBenchFile file;
    return file;
}

void BM_StudentPageToNotesFirstPaint(benchmark::State& state)
{
    StudentNotesBenchFile& file = studentBenchFile();
    timeToFirstNoteCard(
        state,
        [&](QWidget* host) -> QWidget* {
            StudentDetailsOptions options{.contactDetails = &test::standInContactDetails};
            options.student = file.student;
            // Opens directly on the notes tab, so no tab switch is part of the figure.
            options.initialTabIndex = StudentDetailsPage::notesTab;
            return new StudentDetailsPage(*file.db, options, {}, host);
        },
        [](QWidget* page) { return static_cast<StudentDetailsPage*>(page)->notes()->noteCount(); });
}

// The lower bound: the query names no attachment column and leaves out deleted notes. Returning
// the row count gives the lambda a result that depends on the read.
void BM_StudentNoteTextsAlone(benchmark::State& state)
{
    StudentNotesBenchFile& file = studentBenchFile();
    timeRead(state, [&] {
        return file.db->connection()
            .query("SELECT id, note, created_at, created_by FROM student_notes WHERE student_id = ? AND deleted_at IS NULL "
                   "ORDER BY created_at DESC",
                   {file.student.id})
            .size();
    });
}

void BM_StudentNoteRowsWithContents(benchmark::State& state)
{
    StudentNotesBenchFile& file = studentBenchFile();
    // Goes through the service, so the cost of turning rows into note objects is included, unlike
    // in the bare query.
    timeRead(state, [&] { return StudentNotesService(*file.db).getNotesByStudentId(file.student.id).size(); });
}

}  // namespace

// One iteration per repetition makes each sample a single opening, and the reported aggregates
// cover seven of them.
BENCHMARK(BM_StudentPageToNotesFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StudentNoteTextsAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StudentNoteRowsWithContents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return notesBenchMain(argc, argv); }
