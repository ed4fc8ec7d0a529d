// Contacts, contact groups and contact notes: insert checks, defaults, unique
// columns, references and delete chains, restore, row reading and equality.
#include "tests/data/tables/local_business_file.h"
#include "tests/data/tables/problem_fields.h"

#include "base/sqlite/result_row.h"
#include "base/sqlite/sql_error.h"
#include "app/data/tables/contacts_tables.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvo;
using orvo::test::LocalBusinessFile;
using orvo::test::nowSeconds;

namespace contacts_tables_test {

using Step = std::function<void(LocalBusinessFile&)>;

using orvo::test::fieldsOf;

// Google Test builds a new fixture object for each test, so a test starts with its own empty file
// and can reuse ids such as "c1" freely. The accessors return references into that file's
// database, which must not outlive the fixture.
class ContactsTables : public ::testing::Test {
protected:
    LocalBusinessFile file;
    // Members are initialised in declaration order, so this is read after the schema has been
    // created and before the test body runs. That makes it a lower limit for time stamps that the
    // body's inserts produce; keep it below the file member.
    qint64 before = nowSeconds();

    db::ContactsTable& contacts() { return file.db().contacts(); }
    db::GroupsTable& groups() { return file.db().groups(); }
    db::ContactNotesTable& notes() { return file.db().contactNotes(); }

    // Both limits are inclusive because stamps are whole seconds: a row written in the second the
    // fixture was built has a value equal to the lower limit. The upper limit is read at the
    // moment of the check, so call this after the insert.
    void expectNow(const sql::DateTime& value) const
    {
        EXPECT_GE(value.toSecsSinceEpoch(), before);
        EXPECT_LE(value.toSecsSinceEpoch(), nowSeconds());
    }
};

TEST_F(ContactsTables, InsertChecksAskForKeysAndNamesOnInsertOnly)
{
    // The problem fields are compared as an ordered list, so the check must report "id" before
    // "name" as well as report both.
    EXPECT_EQ(fieldsOf(contacts().validateIntegrity(db::ContactsCompanion{}, true)), QStringList({"id", "name"}));
    db::ContactsCompanion noId;
    noId.name = QStringLiteral("Rania");
    EXPECT_EQ(fieldsOf(contacts().validateIntegrity(noId, true)), QStringList{"id"});
    // With the insert flag off, an empty companion passes. Updates depend on this, because they
    // carry just the columns they change.
    EXPECT_TRUE(contacts().validateIntegrity(db::ContactsCompanion{}, false).isEmpty());
    EXPECT_TRUE(contacts().validateIntegrity(db::ContactsCompanion::insert("c1", "Rania"), true).isEmpty());

    db::GroupsCompanion onlyDescription;
    onlyDescription.description = std::optional<QString>("Morning class");
    EXPECT_EQ(fieldsOf(groups().validateIntegrity(onlyDescription, true)), QStringList{"name"});
    EXPECT_EQ(fieldsOf(notes().validateIntegrity(db::ContactNotesCompanion{}, true)), QStringList({"contactId", "note"}));

    // The same companions that failed the checks above go to insert, which must turn the problems
    // into an exception instead of leaving them to a database constraint.
    EXPECT_THROW(contacts().insert(noId), sql::InvalidDataError);
    EXPECT_THROW(groups().insert(onlyDescription), sql::InvalidDataError);
    EXPECT_THROW(notes().insert(db::ContactNotesCompanion{}), sql::InvalidDataError);
    // Row counts cannot be negative, so a sum of 0 means that each of the three tables is still
    // empty after the refused inserts.
    EXPECT_EQ(file.count("contacts") + file.count("groups") + file.count("contact_notes"), 0);
}

// Expected rows start from a default-built struct and set just the fields a minimal insert should
// fill. Whole-row equality then also checks that the other fields kept their default state, so a
// new column with a default value will show up here.
TEST_F(ContactsTables, MinimalRowsTakeTheirDefaults)
{
    file.addContact("c1");
    const auto contact = contacts().findByKey("c1");
    ASSERT_TRUE(contact.has_value());
    expectNow(contact->createdAt);
    db::Contact expectedContact;
    expectedContact.id = "c1";
    expectedContact.name = "Contact c1";
    expectedContact.type = "individual";
    // The exact time cannot be known beforehand, so the stored creation time is checked by range
    // and then copied. Using it for the update time too means that both stamps must be the same
    // second.
    expectedContact.createdAt = contact->createdAt;
    expectedContact.updatedAt = contact->createdAt;
    EXPECT_EQ(*contact, expectedContact) << qPrintable(contact->toString());

    const qint64 groupId = file.addGroup("Swimmers");
    const auto group = groups().findByKey(groupId);
    ASSERT_TRUE(group.has_value());
    expectNow(group->createdAt);
    db::Group expectedGroup;
    expectedGroup.id = groupId;
    expectedGroup.name = "Swimmers";
    expectedGroup.groupType = "custom";
    expectedGroup.createdAt = group->createdAt;
    expectedGroup.updatedAt = group->createdAt;
    EXPECT_EQ(*group, expectedGroup) << qPrintable(group->toString());

    const qint64 noteId = notes().insert(db::ContactNotesCompanion::insert("c1", "Prefers email"));
    const auto note = notes().findByKey(noteId);
    ASSERT_TRUE(note.has_value());
    expectNow(note->createdAt);
    db::ContactNote expectedNote;
    expectedNote.id = noteId;
    expectedNote.contactId = "c1";
    expectedNote.note = "Prefers email";
    expectedNote.createdAt = note->createdAt;
    expectedNote.updatedAt = note->createdAt;
    EXPECT_EQ(*note, expectedNote) << qPrintable(note->toString());
    // The default stamp has no fraction of a second, so its JSON form in milliseconds must divide
    // evenly: 1700000000000 leaves 0, while 1700000000250 would leave 250.
    EXPECT_EQ(note->toJson().value("createdAt").toInteger() % 1000, 0);
}

TEST_F(ContactsTables, FullRowsReadBackEqual)
{
    // The contact below refers to this group, and the reference is enforced, so the group has to
    // be stored first.
    const qint64 groupId = file.addGroup("Club");
    const auto t = [](qint64 s) { return sql::DateTime::fromSecsSinceEpoch(s); };
    // Values are matched to fields by position, so reordering the struct's fields changes what
    // this row means. The three times differ, which makes a mix-up between time columns break the
    // equality. The avatar is given its length of 2 because its first byte is zero and would
    // otherwise end the literal.
    const db::Contact contact{"c1",  17,       "Rania", "rania", "+961 1 234", "Beirut", "business", "Bakery",
                              "r@x", "Oven Co", "Owner", QByteArray("\x00\xff", 2), groupId, t(10), t(20), t(30),
                              true,  true,     true};
    contacts().insert(contact);
    EXPECT_EQ(contacts().findByKey("c1"), contact);

    // The leading 5 is the note's own key, chosen here and not assigned by the database; the read
    // below looks the note up by it.
    const db::ContactNote note{5, 3, "c1", "Called back", t(1), t(2), "System", "[\"a.txt\"]", "[\"YQ==\"]",
                               "[\"text/plain\"]", t(3), true};
    notes().insert(note);
    EXPECT_EQ(notes().findByKey(5), note);
}

// Two writes against one new file. The first must succeed, since it runs outside any check; the
// flag says whether the second must be refused as a duplicate or accepted.
struct ConflictCase {
    const char* name;
    Step first;
    Step second;
    bool refused;
};

// Uses no fixture because the cases reuse the same ids and names; a shared file would let one case
// collide with rows of another.
TEST(ContactsTableKeys, UniqueColumnsRefuseASecondRowLiveOrDeleted)
{
    const auto contact = [](const char* id, std::optional<QString> username, std::optional<QString> phone) {
        // The returned step runs long after this helper has returned, so it captures by value;
        // references to the parameters would dangle. The id is copied as a pointer, which holds
        // because the callers pass string literals.
        return [=](LocalBusinessFile& f) {
            auto c = db::ContactsCompanion::insert(id, "Someone");
            // Name and phone are assigned even when they are nullopt, so those cases write an
            // explicit NULL. SQLite treats NULLs as distinct in a unique index, which is why two
            // contacts without either are accepted.
            c.username = username;
            c.phoneNumber = phone;
            f.db().contacts().insert(c);
        };
    };
    const auto group = [](const char* name) { return [=](LocalBusinessFile& f) { f.addGroup(name); }; };
    const Step deleteGroups = [](LocalBusinessFile& f) { f.connection().exec("UPDATE \"groups\" SET deleted_at = 1"); };
    // Chains two steps into one, so a case can prepare more than one write as its first step. If
    // the first throws, the second does not run.
    const auto then = [](Step a, Step b) { return [=](LocalBusinessFile& f) { a(f); b(f); }; };

    // A soft-deleted group still occupies its name, so the name cannot be reused while the row
    // exists. Comparison is case-sensitive: "Swimmers" and "swimmers" can stand side by side.
    const ConflictCase cases[] = {
        {"same user name", contact("c1", "rania", std::nullopt), contact("c2", "rania", std::nullopt), true},
        {"same phone number", contact("c1", std::nullopt, "+1 555"), contact("c2", std::nullopt, "+1 555"), true},
        {"neither user name nor phone", contact("c1", std::nullopt, std::nullopt),
         contact("c2", std::nullopt, std::nullopt), false},
        {"same id", contact("c1", "a", std::nullopt), contact("c1", "b", std::nullopt), true},
        {"same group name", group("Swimmers"), group("Swimmers"), true},
        {"same group name, first deleted", then(group("Swimmers"), deleteGroups), group("Swimmers"), true},
        {"group names differ in case", group("Swimmers"), group("swimmers"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalBusinessFile file;
        c.first(file);
        if (!c.refused) {
            EXPECT_NO_THROW(c.second(file));
            continue;
        }
        try {
            c.second(file);
            // Reached when the insert did not throw. It records a failure without throwing, so the
            // handler below does not swallow it and the loop goes on to the next case.
            ADD_FAILURE() << "the second row was accepted";
        } catch (const sql::SqlError& error) {
            // The constraint check alone would also accept a failed foreign key or NOT NULL, so
            // the message text pins the refusal to uniqueness. A repeated text primary key is
            // reported by SQLite with the same words.
            EXPECT_TRUE(error.isConstraint());
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains("UNIQUE constraint failed")) << error.what();
        }
    }
}

TEST_F(ContactsTables, GroupReferencesAndNoteCascade)
{
    auto inNoGroup = db::ContactsCompanion::insert("c0", "Lost");
    inNoGroup.groupId = std::optional<qint64>(404);
    EXPECT_THROW(contacts().insert(inNoGroup), sql::SqlError);
    EXPECT_THROW(notes().insert(db::ContactNotesCompanion::insert("nobody", "x")), sql::SqlError);

    const qint64 groupId = file.addGroup("Swimmers");
    auto member = db::ContactsCompanion::insert("c1", "Member");
    member.groupId = std::optional<qint64>(groupId);
    contacts().insert(member);

    // A group that still has members cannot be deleted outright; a soft delete leaves them in it.
    EXPECT_THROW(groups().deleteByKey(groupId), sql::SqlError);
    file.connection().execute("UPDATE \"groups\" SET deleted_at = 1 WHERE id = ?", {groupId});
    EXPECT_EQ(contacts().findByKey("c1")->groupId, groupId);

    notes().insert(db::ContactNotesCompanion::insert("c1", "live"));
    auto deleted = db::ContactNotesCompanion::insert("c1", "deleted");
    deleted.deletedAt = std::optional(sql::DateTime::fromSecsSinceEpoch(5));
    notes().insert(deleted);
    // A second contact with a note of its own serves as a control: it shows that the cascade stops
    // at the deleted contact.
    file.addContact("c2");
    notes().insert(db::ContactNotesCompanion::insert("c2", "other"));

    contacts().deleteByKey("c1");  // its notes, live or deleted, go with it
    // Three notes exist before the delete, two for c1 and one for c2, so one must remain.
    EXPECT_EQ(notes().count(), 1);
    EXPECT_EQ(notes().select()[0].contactId, QStringLiteral("c2"));
}

// The three updates build on one another and must stay in this order: delete softly, rename while
// deleted, restore. They show the difference between a companion field that is absent and one that
// is set to null.
TEST_F(ContactsTables, RestoreWritesNullAndOtherUpdatesLeaveDeletedAtAlone)
{
    file.addContact("c1");
    db::ContactsCompanion softDelete;
    softDelete.id = QStringLiteral("c1");
    softDelete.deletedAt = std::optional(sql::DateTime::fromSecsSinceEpoch(1'700'000'000));
    contacts().updateByKey(softDelete);

    db::ContactsCompanion rename;
    rename.id = QStringLiteral("c1");
    rename.name = QStringLiteral("Renamed");
    contacts().updateByKey(rename);
    // The rename left the deletion time absent, so the update must not have touched that column.
    EXPECT_EQ(contacts().findByKey("c1")->deletedAt, sql::DateTime::fromSecsSinceEpoch(1'700'000'000));

    db::ContactsCompanion restore;
    restore.id = QStringLiteral("c1");
    // An empty optional is a present value that means NULL. Leaving the field unassigned would
    // instead keep the old deletion time and restore nothing.
    restore.deletedAt = std::optional<sql::DateTime>();
    contacts().updateByKey(restore);
    const auto row = contacts().findByKey("c1");
    EXPECT_FALSE(row->deletedAt.has_value());
    EXPECT_EQ(row->name, QStringLiteral("Renamed"));
}

TEST_F(ContactsTables, EditingAGroupByUpsertKeepsItsSyncColumns)
{
    db::GroupsCompanion pulled = db::GroupsCompanion::insert("Swimmers");
    pulled.remoteId = std::optional<qint64>(77);
    pulled.coachUserId = std::optional<QString>("c9");
    const qint64 id = groups().insert(pulled);

    db::GroupsCompanion edit;
    // Carrying the existing key makes the upsert meet the stored row, so it takes the update path
    // and does not add a second group.
    edit.id = id;
    edit.name = QStringLiteral("Swimmers A");
    edit.groupType = QStringLiteral("club");
    edit.isPushed = false;
    groups().upsert(edit);

    const auto row = groups().findByKey(id);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->name, QStringLiteral("Swimmers A"));
    // The edit never mentions these two columns. Replacing the whole row would have reset them to
    // null, so finding 77 and "c9" shows that the upsert wrote just the supplied columns.
    EXPECT_EQ(row->remoteId, 77);
    EXPECT_EQ(row->coachUserId, QStringLiteral("c9"));
}

TEST_F(ContactsTables, MapReadsPrefixedColumnsAndRefusesNullInNonNullOnes)
{
    auto c = db::ContactsCompanion::insert("c1", "Rania");
    c.avatar = std::optional<QByteArray>(QByteArray("\x01\x02", 2));
    contacts().insert(c);
    // The generated column list names its results with the table in front, such as
    // "contacts.is_vendor", so rows of joined tables can be told apart. The reader therefore needs
    // the same prefix to find them.
    const auto rows = file.connection().query("SELECT " + contacts().selectColumnsSql().toStdString() + " FROM contacts");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(contacts().map(rows[0], QStringLiteral("contacts")), *contacts().findByKey("c1"));
    EXPECT_THROW((void)contacts().map(rows[0]), sql::MappingError);  // bare names are not there

    // Copies the good row cell by cell and swaps one flag for NULL. Since everything else is still
    // valid, the mapping error can come from that column alone.
    sql::ResultRow withNull;
    for (int i = 0; i < rows[0].size(); ++i) {
        const bool vendorFlag = rows[0].nameAt(i) == QLatin1String("contacts.is_vendor");
        withNull.insert(rows[0].nameAt(i), vendorFlag ? sql::SqlValue() : rows[0].valueAt(i));
    }
    EXPECT_THROW((void)contacts().map(withNull, QStringLiteral("contacts")), sql::MappingError);
}

TEST(ContactsRows, EqualityComparesBytesByContentAndEveryFlag)
{
    db::Contact a;
    a.id = "c1";
    a.avatar = QByteArray("\x07\x08", 2);
    db::Contact b = a;
    // Copying a shares its byte buffer, so equality could pass without looking at the bytes. This
    // builds 07 07 in a new buffer and the next line turns it into 07 08, the same content at
    // another address.
    b.avatar = QByteArray(2, '\x07');
    (*b.avatar)[1] = '\x08';
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    a.avatar.reset();
    b.avatar = QByteArray();
    EXPECT_NE(a, b);  // absent is not empty

    db::Group g1;
    g1.image = QByteArray("\x01", 1);
    db::Group g2 = g1;
    g2.image = QByteArray(1, '\x01');
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(g1.hashCode(), g2.hashCode());
    // The groups were equal just before, so this single flag has to be enough to make them differ.
    g2.isPushed = true;
    EXPECT_NE(g1, g2);

    db::ContactNote n1;
    db::ContactNote n2;
    n2.createdBy = "System";
    EXPECT_NE(n1, n2);
}

}  // namespace contacts_tables_test
