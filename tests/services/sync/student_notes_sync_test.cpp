// Student notes between two devices of one account on the test cluster:
// attachments in batches, server changes reaching a sent note, a note whose student is
// sent or fetched first, and notes in the full sync beside students.
#include "app/services/sync/sync_progress_service.h"
#include "tests/services/sync/school_test_support.h"

#include <QSet>

namespace orvo::test {
namespace {

using StudentNotesSyncTest = SchoolSyncTest;

void addNote(const Device& d, qint64 student, const QString& text, qint64 updatedAt = nowSecs())
{
    localExec(d,
              "INSERT INTO student_notes (student_id, note, created_at, updated_at, created_by, attachment_names, "
              "attachment_data, attachment_types, is_pushed) VALUES (?, ?, ?, ?, 'teacher', ?, ?, ?, 0)",
              {sql::SqlValue(student), text, sql::SqlValue(updatedAt - 100), sql::SqlValue(updatedAt),
               QStringLiteral("[\"%1.png\"]").arg(text), QStringLiteral("[\"%1\"]").arg(QString::fromLatin1(text.toUtf8().toBase64())),
               QStringLiteral("[\"image/png\"]")});
}

// 120 notes of a student the server lacks: the student first, every note, the attachments equal on B.
TEST_F(StudentNotesSyncTest, ManyNotesWithAttachmentsReachTheOtherDevice)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const qint64 student = addStudent(a, QStringLiteral("Rami"));
    for (int i = 0; i < 120; ++i) addNote(a, student, QStringLiteral("note %1").arg(i));
    sync(a, "student_notes");
    EXPECT_EQ(remote("SELECT count(*) FROM public.student_notes"), QStringLiteral("120"));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM student_notes WHERE is_pushed = 1 AND remote_id IS NOT NULL"),
              QStringLiteral("120"));
    sync(b, "student_notes");
    const std::string fields = "SELECT group_concat(note || attachment_names || attachment_data || attachment_types || "
                               "created_by, '|') FROM (SELECT * FROM student_notes ORDER BY note)";
    EXPECT_EQ(localText(b, fields), localText(a, fields));
    EXPECT_EQ(localText(b, "SELECT first_name FROM students"), QStringLiteral("Rami")) << "fetched for its notes";
    sync(a, "student_notes");
    EXPECT_EQ(remote("SELECT count(*) FROM public.student_notes"), QStringLiteral("120"));
}

// A change on the server reaches a note sent from here whatever its stamp says (the server's
// row is what every device converges on), and so does a deletion there.
TEST_F(StudentNotesSyncTest, AServerChangeReachesASentNote)
{
    const Device a = account_->newDevice();
    const qint64 student = addStudent(a, QStringLiteral("Dana"));
    addNote(a, student, QStringLiteral("kept"));
    addNote(a, student, QStringLiteral("gone"));
    sync(a, "student_notes");
    // The server's text changes but its time stays the local one.
    remoteExec("UPDATE public.student_notes SET note = 'server text' WHERE note = 'kept'");
    remoteExec("UPDATE public.student_notes SET deleted_at = now() + interval '1 minute' WHERE note = 'gone'");
    sync(a, "student_notes");
    EXPECT_EQ(localText(a, "SELECT count(*) FROM student_notes WHERE note = 'server text'"), QStringLiteral("1"));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM student_notes WHERE is_pushed = 0"), QStringLiteral("0"));
    EXPECT_EQ(localText(a, "SELECT deleted_at IS NOT NULL FROM student_notes WHERE note = 'gone'"), QStringLiteral("1"));
}

// A note's names, contents and types pair up position by position, so they
// merge as one: B adds a file while A, offline and later, replaces the
// contents of the one file under its old name. Whichever side wins, the
// server and both devices hold one side's lists whole, and the other side's
// are on record.
TEST_F(StudentNotesSyncTest, AttachmentListsMergeAsOne)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const qint64 student = addStudent(a, QStringLiteral("Rola"));
    addNote(a, student, QStringLiteral("a"));
    sync(a, "student_notes");
    sync(b, "student_notes");
    const std::string edit = "UPDATE student_notes SET attachment_names = ?, attachment_data = ?, attachment_types = ?, "
                             "updated_at = ?, is_pushed = 0";
    localExec(b, edit,
              {QStringLiteral("[\"a.png\",\"b.png\"]"), QStringLiteral("[\"YQ==\",\"Yg==\"]"),
               QStringLiteral("[\"image/png\",\"image/png\"]"), sql::SqlValue(nowSecs() - 20)});
    sync(b, "student_notes");
    // Only the contents differ from what A had: the names and types stay as they were.
    localExec(a, edit,
              {QStringLiteral("[\"a.png\"]"), QStringLiteral("[\"QQ==\"]"), QStringLiteral("[\"image/png\"]"),
               sql::SqlValue(nowSecs() - 10)});
    sync(a, "student_notes");
    sync(b, "student_notes");
    const std::string later = R"(["a.png"] ["QQ=="] ["image/png"])";
    EXPECT_EQ(remote("SELECT " + kAttachmentLists + " FROM public.student_notes").toStdString(), later);
    for (const Device* d : {&a, &b})
        EXPECT_EQ(localText(*d, "SELECT " + kAttachmentLists + " FROM student_notes").toStdString(), later);
    EXPECT_EQ(localText(a, "SELECT group_concat(column_name || '=' || lost_value, ' ') FROM (SELECT * FROM sync_conflicts "
                           "WHERE table_name = 'student_notes' ORDER BY column_name)")
                  .toStdString(),
              R"(attachment_data=["YQ==","Yg=="] attachment_names=["a.png","b.png"] )"
              R"(attachment_types=["image/png","image/png"])");
}

class NurseryOn : public SyncRunEnvironment {
public:
    void checkAppVersion() override {}
    bool isFeatureEnabled(const QString& id) override { return id == QLatin1String("nursery"); }
    std::optional<QString> accountDatabase() override { return std::nullopt; }
    void checkStillCurrent() override {}
    void triggerSupabaseNurserySync() override {}
    SyncClashResolver productClashResolver() override { return {}; }
};

// A note and a student changed moments apart both reach B through one full sync.
TEST_F(StudentNotesSyncTest, FullSyncCarriesNotesBesideStudents)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const qint64 first = addStudent(a, QStringLiteral("Tala"));
    sync(a);
    addNote(a, first, QStringLiteral("new note"));
    addStudent(a, QStringLiteral("Fadi"));
    SyncServiceRegistry registry;
    addTableSyncSteps(registry);
    std::vector<FullSyncStep> full;
    for (const char* key : {"student_groups", "students", "student_notes"})
        full.push_back({{.key = QString::fromLatin1(key), .feature = QStringLiteral("nursery")},
                        registry.service(QString::fromLatin1(key)), {}});
    for (const Device* d : {&a, &b}) {
        d->run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            NurseryOn environment;
            SyncProgressService::instance().startSync(full, environment);
        });
    }
    EXPECT_EQ(localText(b, "SELECT group_concat(first_name, ',') FROM (SELECT first_name FROM students ORDER BY 1)"),
              QStringLiteral("Fadi,Tala"));
    EXPECT_EQ(localText(b, "SELECT s.first_name FROM student_notes n JOIN students s ON s.id = n.student_id"),
              QStringLiteral("Tala"));
}

}  // namespace
}  // namespace orvo::test
