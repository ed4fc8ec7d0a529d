// Student notes on a real business file: the 10 MiB bound at its edge, the
// paired lists, default types, edits that replace, clear or keep the
// attachments, missing notes reported, and one notes sync per write.
#include "app/features/nursery/services/student_notes_service.h"
#include "app/models/business_rule_error.h"
#include "tests/features/nursery/school_fixture.h"

namespace orvo {
namespace {

class StudentNotesServiceTest : public test::SchoolFixture {
protected:
    // The base must run first, since it opens the database the student is written to. Creating the
    // student requests syncs of its own, so the record is emptied for the notes' requests.
    void SetUp() override
    {
        SchoolFixture::SetUp();
        student = StudentProfileService(*db).createStudent(ann());
        triggers.tables.clear();
    }
    [[nodiscard]] StudentNotesService service() const { return StudentNotesService(*db); }
    [[nodiscard]] db::StudentNote row(qint64 id) const { return *db->studentNotes().findByKey(id); }
    // Counts rows in the table itself, deleted notes included, so it shows whether anything was
    // written at all.
    [[nodiscard]] qint64 noteCount() const
    {
        return db->connection().query("SELECT COUNT(*) FROM student_notes").front().valueAt(0).integer();
    }

    // Leaving out the types passes no list, which is not the same as an empty one: the service
    // then fills in a default for each name.
    static NoteAttachmentLists files(QStringList names, QList<QByteArray> data, std::optional<QStringList> types = {})
    {
        return NoteAttachmentLists{std::move(names), std::move(data), std::move(types)};
    }

    qint64 student = 0;
};

TEST_F(StudentNotesServiceTest, AddChecksTextAndAttachmentsBeforeWriting)
{
    struct Case {
        const char* what;
        QString text;
        NoteAttachmentLists lists;
        QString error;
    };
    // Exactly the largest size allowed. Adding one byte to it must fail in the cases, while the
    // same content unchanged is stored further down.
    const QByteArray limit(StudentNotesService::kMaxAttachmentBytes, 'a');
    const std::vector<Case> cases{
        {"blank text", "   ", {}, "Note cannot be empty"},
        {"one byte over", "x", files({"big.bin"}, {limit + 'b'}), "Attachment \"big.bin\" exceeds 10MB limit"},
        {"two names, one content", "x", files({"a", "b"}, {"1"}),
         "Attachment names and data lists must have the same length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            service().addNote(student, c.text, std::nullopt, c.lists);
            // Reached only if addNote did not throw. Without it a case that wrongly succeeds would
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const BusinessRuleError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), c.error);
        }
    }
    // Checked after all the refused cases: none may leave a row or request a sync, so the checks
    // have to come before the write.
    EXPECT_EQ(noteCount(), 0);
    EXPECT_TRUE(triggers.tables.isEmpty());

    const qint64 id = service().addNote(student, "  fits  ", QStringLiteral("sara"), files({"edge.bin"}, {limit}));
    // The text is stored trimmed, which is also why a note of blanks alone counts as empty.
    EXPECT_EQ(row(id).note, "fits");
    EXPECT_EQ(row(id).attachmentNames, QStringLiteral("[\"edge.bin\"]"));
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("student_notes")));
}

TEST_F(StudentNotesServiceTest, TypesDefaultPerNameAndNamesWithoutContentsStoreNothing)
{
    const qint64 untyped = service().addNote(student, "a", std::nullopt, files({"a", "b"}, {"1", "2"}));
    EXPECT_EQ(row(untyped).attachmentTypes,
              QStringLiteral("[\"application/octet-stream\",\"application/octet-stream\"]"));
    // Contents are stored as a JSON list of Base64 texts: the single byte "1" becomes "MQ==" and
    // "2" becomes "Mg==".
    EXPECT_EQ(row(untyped).attachmentData, QStringLiteral("[\"MQ==\",\"Mg==\"]"));

    // Names with no content list at all are accepted, unlike two lists of different lengths, and
    // all three columns stay null.
    const qint64 bare = service().addNote(student, "b", std::nullopt, NoteAttachmentLists{QStringList{"a"}, {}, {}});
    EXPECT_FALSE(row(bare).attachmentNames);
    EXPECT_FALSE(row(bare).attachmentData);
    EXPECT_FALSE(row(bare).attachmentTypes);
}

TEST_F(StudentNotesServiceTest, EditsReplaceClearOrKeepTheAttachments)
{
    const qint64 id = service().addNote(student, "a", std::nullopt, files({"a.txt"}, {"1"}, QStringList{"text/plain"}));
    // No list is given, so the stored attachments stay and only the text changes.
    service().updateNote(id, "kept", {});
    EXPECT_EQ(row(id).attachmentNames, QStringLiteral("[\"a.txt\"]"));

    service().updateNote(id, "replaced", files({"b.pdf"}, {"22"}));
    EXPECT_EQ(row(id).attachmentNames, QStringLiteral("[\"b.pdf\"]"));
    // The old "text/plain" must not carry over to the new file: replacing without types falls back
    // to the default type.
    EXPECT_EQ(row(id).attachmentTypes, QStringLiteral("[\"application/octet-stream\"]"));

    // Lists that are given but empty clear the attachments. The columns become null, not the text
    // "[]".
    service().updateNote(id, "cleared", NoteAttachmentLists{QStringList{}, QList<QByteArray>{}, QStringList{}});
    const auto cleared = row(id);
    EXPECT_EQ(cleared.note, "cleared");
    EXPECT_FALSE(cleared.attachmentNames);
    EXPECT_FALSE(cleared.attachmentData);
    EXPECT_FALSE(cleared.attachmentTypes);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("student_notes")));
}

TEST_F(StudentNotesServiceTest, MissingNotesAreReportedAndNotSynced)
{
    // An unknown id throws here, whereas the class and student services answer false.
    EXPECT_THROW(service().updateNote(404, "x"), BusinessRuleError);
    EXPECT_THROW(service().deleteNote(404), BusinessRuleError);
    EXPECT_TRUE(triggers.tables.isEmpty());
}

TEST_F(StudentNotesServiceTest, ListIsNewestFirstWithoutDeletedNotes)
{
    const qint64 older = service().addNote(student, "older", std::nullopt);
    const qint64 newer = service().addNote(student, "newer", std::nullopt);
    const qint64 gone = service().addNote(student, "gone", std::nullopt);
    // Notes added one right after another could carry the same time, so fixed times make the order
    // certain. Insertion order alone would give the older one first.
    db->connection().execute("UPDATE student_notes SET created_at = 100 WHERE id = ?", {older});
    db->connection().execute("UPDATE student_notes SET created_at = 200 WHERE id = ?", {newer});
    service().deleteNote(gone);
    const auto notes = service().getNotesByStudentId(student);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].note, "newer");
    EXPECT_EQ(notes[1].note, "older");
    // Deleting only stamps the row, so it can still be read by key after it has left the list.
    EXPECT_TRUE(row(gone).deletedAt);
}

}  // namespace
}  // namespace orvo
