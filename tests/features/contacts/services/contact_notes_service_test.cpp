// Notes on a real business file: validation, the 10 MiB limit, packing of the
// three attachment columns, update rules, soft delete, and the lists reading
// names and types without the contents.
#include "app/features/contacts/services/contact_notes_service.h"
#include "tests/data/data_service/data_service_fixture.h"

#include "base/sqlite/connection.h"
#include "app/models/business_rule_error.h"

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Writes notes through ContactNotesService and checks them either through the service's own
// readers or as raw columns of contact_notes, so a fault shared by writing and reading can still
// show. notes() builds a new service for each call, so whatever one call leaves for the next lives
// in the database behind db. The helpers column() and rows() read the table past the service,
// soft-deleted rows included, while expectRefused() runs a write that has to end in a
// BusinessRuleError with an exact message. The last test needs no stored note and feeds column
// text straight to NoteAttachmentCodec::decode.
class ContactNotesServiceTest : public DataServiceFixture {
protected:
    ContactNotesService notes() { return ContactNotesService(*db); }
    // A NULL column and a missing row both come back as the text <null>, so that result alone does
    // not prove the row exists. The column name is joined into the SQL because a name cannot be
    // bound as a parameter; the id is bound.
    QString column(qint64 id, const char* name)
    {
        const auto v = db->connection().queryValue(
            std::string("SELECT ") + name + " FROM contact_notes WHERE id = ?", {id});
        return v && !v->isNull() ? v->text() : QStringLiteral("<null>");
    }
    qint64 rows() { return scalar("SELECT COUNT(*) FROM contact_notes"); }

    // A write that returns normally is recorded by ADD_FAILURE, which lets the rest of the test
    // run. Only BusinessRuleError is caught, so another exception type leaves the helper and fails
    // the test.
    void expectRefused(const std::function<void()>& write, const QString& message)
    {
        try {
            write();
            ADD_FAILURE() << "not refused: " << message.toStdString();
        } catch (const BusinessRuleError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }
};

TEST_F(ContactNotesServiceTest, RefusesBadInputWithThePartsMessagesAndWritesNothing)
{
    const QString contactId = *customer().id;
    // The two buffers differ by one byte: exactly kMaxAttachmentBytes has to be accepted further
    // down, and one byte more refused.
    const QByteArray limit(ContactNotesService::kMaxAttachmentBytes, 'a');
    const QByteArray over(ContactNotesService::kMaxAttachmentBytes + 1, 'a');
    expectRefused([&] { (void)notes().addNote(contactId, {}, QStringLiteral("  \n ")); },
                  QStringLiteral("Note cannot be empty"));
    // Two names against one content is a mismatch and refused. Names with the data list left unset
    // are a different case, which is accepted and stored as no attachments.
    expectRefused(
        [&] {
            (void)notes().addNote(contactId, {}, QStringLiteral("x"),
                                  {QStringList{"a.pdf", "b.pdf"}, QList<QByteArray>{"1"}, {}});
        },
        QStringLiteral("Attachment names and data lists must have the same length"));
    // The acceptable file comes first, so the message has to name the second one, and one
    // oversized file refuses the whole note.
    expectRefused(
        [&] {
            (void)notes().addNote(contactId, {}, QStringLiteral("x"),
                                  {QStringList{"ok.bin", "big.bin"}, QList<QByteArray>{limit, over}, {}});
        },
        QStringLiteral("Attachment \"big.bin\" exceeds 10MB limit"));
    EXPECT_EQ(rows(), 0);

    // The spaces around the text are trimmed before storing, which the raw column shows; the
    // attachment is then read back byte for byte.
    const qint64 id = notes().addNote(contactId, QStringLiteral("amal"), QStringLiteral("  exactly the limit "),
                                      {QStringList{"ok.bin"}, QList<QByteArray>{limit}, {}});
    EXPECT_EQ(column(id, "note"), QStringLiteral("exactly the limit"));
    EXPECT_EQ(notes().loadAttachments(id, {}).data.value(0), limit);
}

TEST_F(ContactNotesServiceTest, PacksThreeArraysAndFillsMissingTypes)
{
    const QString contactId = *customer().id;
    // The second content holds the bytes 01 and FF, which are not valid UTF-8 and could not stand
    // in a JSON string as they are.
    const qint64 noTypes = notes().addNote(contactId, {}, QStringLiteral("a"),
                                           {QStringList{"x.bin", "y.bin"}, QList<QByteArray>{"hi", "\x01\xff"}, {}});
    EXPECT_EQ(column(noTypes, "attachment_names"), QStringLiteral(R"(["x.bin","y.bin"])"));
    // Each content is Base64 on its own, in the order of the names: "hi" becomes aGk= and the
    // bytes 01 FF become Af8=.
    EXPECT_EQ(column(noTypes, "attachment_data"), QStringLiteral(R"(["aGk=","Af8="])"));
    EXPECT_EQ(column(noTypes, "attachment_types"),
              QStringLiteral(R"(["application/octet-stream","application/octet-stream"])"));
    // Names without data: no attachments at all, whatever the types say.
    const qint64 namesOnly =
        notes().addNote(contactId, {}, QStringLiteral("b"), {QStringList{"x"}, {}, QStringList{"text/plain"}});
    EXPECT_EQ(column(namesOnly, "attachment_names"), QStringLiteral("<null>"));
    EXPECT_EQ(column(namesOnly, "attachment_types"), QStringLiteral("<null>"));
}

TEST_F(ContactNotesServiceTest, UpdateReplacesClearsOrKeepsAttachments)
{
    const QString contactId = *customer().id;
    const qint64 id = notes().addNote(contactId, QStringLiteral("amal"), QStringLiteral("first"),
                                      {QStringList{"a.txt", "b.txt"}, QList<QByteArray>{"A", "B"},
                                       QStringList{"text/plain", "text/plain"}});
    // Lists left unset mean the attachments are not touched, so both files survive a change of
    // text.
    notes().updateNote(id, QStringLiteral("kept "), {});
    EXPECT_EQ(notes().loadAttachments(id, {}).names, (QStringList{"a.txt", "b.txt"}));
    notes().updateNote(id, QStringLiteral("one left"),
                       {QStringList{"b.txt"}, QList<QByteArray>{"B"}, QStringList{"text/plain"}});
    EXPECT_EQ(notes().loadAttachments(id, {}).names, QStringList{"b.txt"});
    // A name without a data list changes nothing: "z" is not stored and b.txt stays, though the
    // text is still updated.
    notes().updateNote(id, QStringLiteral("names without data keep"), {QStringList{"z"}, {}, {}});
    EXPECT_EQ(notes().loadAttachments(id, {}).names, QStringList{"b.txt"});
    // Lists that are set but empty clear the attachments, unlike unset ones. The columns go back
    // to NULL rather than to an empty JSON array.
    notes().updateNote(id, QStringLiteral("cleared"), {QStringList{}, QList<QByteArray>{}, {}});
    EXPECT_EQ(column(id, "attachment_names"), QStringLiteral("<null>"));
    EXPECT_EQ(column(id, "attachment_data"), QStringLiteral("<null>"));
    EXPECT_EQ(column(id, "note"), QStringLiteral("cleared"));
    EXPECT_EQ(column(id, "created_by"), QStringLiteral("amal"));
    EXPECT_EQ(scalar("SELECT is_pushed FROM contact_notes"), 0);
}

// An edit of a note that was deleted meanwhile (or never existed) is refused,
// so the screen does not report "updated" for text nobody will see again.
TEST_F(ContactNotesServiceTest, AnEditOfADeletedNoteIsRefused)
{
    const QString contactId = *customer().id;
    const qint64 id = notes().addNote(contactId, {}, QStringLiteral("first"));
    notes().deleteNote(id);
    // These are the three shapes an update can take: keep, clear and replace the attachments. Each
    // has to notice the deleted note, so none may write without that check.
    for (const NoteAttachmentLists& lists :
         {NoteAttachmentLists{}, NoteAttachmentLists{QStringList{}, QList<QByteArray>{}, {}},
          NoteAttachmentLists{QStringList{"a.txt"}, QList<QByteArray>{"A"}, {}}}) {
        expectRefused([&] { notes().updateNote(id, QStringLiteral("lost"), lists); },
                      QStringLiteral("This note no longer exists"));
    }
    expectRefused([&] { notes().updateNote(id + 100, QStringLiteral("lost"), {}); },
                  QStringLiteral("This note no longer exists"));
    // The soft-deleted row is still in the table, so its text can be read to show that no refused
    // edit reached it.
    EXPECT_EQ(column(id, "note"), QStringLiteral("first"));
}

TEST_F(ContactNotesServiceTest, ListsNewestFirstWithNamesAndTypesAndKeepsDeletedRows)
{
    const QString contactId = *customer().id;
    const qint64 older = notes().addNote(contactId, {}, QStringLiteral("older"));
    const qint64 newer = notes().addNote(contactId, {}, QStringLiteral("newer"),
                                         {QStringList{"p.png"}, QList<QByteArray>{"png"}, QStringList{"image/png"}});
    // Two notes written back to back may carry the same created_at, which would leave their order
    // open. Moving the older one back by 60 makes newest first a definite result.
    db->connection().execute("UPDATE contact_notes SET created_at = created_at - 60 WHERE id = ?", {older});
    auto listed = notes().getNotesByContactId(contactId);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, newer);
    EXPECT_EQ(listed[0].attachmentNames, QStringList{"p.png"});
    EXPECT_EQ(listed[0].attachmentTypes, QStringList{"image/png"});
    EXPECT_TRUE(listed[1].attachmentNames.isEmpty());

    notes().deleteNote(newer);
    listed = notes().getNotesByContactId(contactId);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, older);
    // Both rows remain although the list now shows one: deleting sets deleted_at and the list
    // leaves such rows out.
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contact_notes WHERE id = ? AND deleted_at IS NOT NULL", {newer}), 1);
}

// Stored rows are outside input: whatever they hold, the notes still show.
TEST_F(ContactNotesServiceTest, BrokenStoredColumnsShowAsFarAsTheyPair)
{
    // The middle three fields are raw column text. A null types stands for a NULL column and
    // reaches the decoder as nullopt; names and data are given in each case.
    struct Case {
        const char* what;
        const char* names;
        const char* data;
        const char* types;
        QStringList expectedNames;
        QStringList expectedTypes;
    };
    const QString octet = QString::fromLatin1(kOctetStream);
    // Names and contents pair by position, and the list ends at the first pair that cannot be
    // made. In the second case "!!" is not Base64, so only "a" is kept and "c" is dropped despite
    // its valid content. A missing or unreadable type costs no attachment: in the last case "b"
    // has no type of its own and gets the octet-stream default.
    const std::vector<Case> cases{
        {"names not JSON", "[oops", R"(["QQ=="])", nullptr, {}, {}},
        {"bad Base64 ends the list", R"(["a","b","c"])", R"(["QQ==","!!","Qw=="])", nullptr, {"a"}, {octet}},
        {"more names than contents", R"(["a","b"])", R"(["QQ=="])", R"(["text/plain","x/y"])", {"a"}, {"text/plain"}},
        {"types not JSON", R"(["a"])", R"(["QQ=="])", "{", {"a"}, {octet}},
        {"short type list", R"(["a","b"])", R"(["QQ==","Qg=="])", R"(["image/png"])", {"a", "b"}, {"image/png", octet}},
    };
    for (const Case& c : cases) {
        const auto decoded = NoteAttachmentCodec::decode(QString::fromUtf8(c.names), QString::fromUtf8(c.data),
                                                         c.types ? std::optional(QString::fromUtf8(c.types))
                                                                 : std::nullopt,
                                                         QStringLiteral("Error parsing note attachments"));
        EXPECT_EQ(decoded.names, c.expectedNames) << c.what;
        EXPECT_EQ(decoded.types, c.expectedTypes) << c.what;
        // Readers match name and content by index, so the two lists must have equal length even
        // after damaged input.
        EXPECT_EQ(decoded.data.size(), decoded.names.size()) << c.what;
    }
}

}  // namespace
}  // namespace orvo::test
