// Contacts: the uniqueness rules, the walk-in customer, and what a contact
// owes (per-document currency, deleted and cancelled documents left out).
#include "tests/data/data_service/data_service_fixture.h"

#include "app/models/business_rule_error.h"
#include "app/data/tables/contacts_tables.h"

#include <functional>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

class ContactsTest : public DataServiceFixture {
protected:
    // A document row written directly, with its currency snapshot.
    void addDocument(const QString& customerId, const char* type, double total, double paid, const char* status,
                     const char* currency = "USD", double rate = 1.0, bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, payment_status, amount_paid, "
            "historical_main_currency, historical_exchange_rate, deleted_at) VALUES (0, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)",
            {customerId, total, total, type, status, paid, currency, rate,
             deleted ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
    }
};

}  // namespace

TEST_F(ContactsTest, UserNamesAreUniqueInAnyCaseAndPhonesExactly)
{
    Contact a;
    a.name = QStringLiteral("Old");
    a.username = QStringLiteral("Sami");
    a.phoneNumber = QStringLiteral("+961 1");
    a.id = ds().contacts().addContact(a);
    ds().contacts().softDeleteContact(*a.id);

    Contact b;
    b.name = QStringLiteral("New");
    b.username = QStringLiteral("SAMI");
    try {
        ds().contacts().addContact(b);
        FAIL() << "a deleted contact's user name in other letters was accepted";
    } catch (const BusinessRuleError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Username \"SAMI\" is already used by another contact"));
    }
    b.username = QStringLiteral("rami");
    b.phoneNumber = QStringLiteral("+961 1");
    EXPECT_THROW(ds().contacts().addContact(b), BusinessRuleError);
    b.phoneNumber = QStringLiteral("+961 1 ");  // compared exactly as stored
    b.id = ds().contacts().addContact(b);

    // Its own user name and phone pass the checks on update.
    b.address = QStringLiteral("Hamra");
    EXPECT_NO_THROW(ds().contacts().updateContact(b));
    EXPECT_EQ(ds().contacts().loadContact(*b.id)->address, QStringLiteral("Hamra"));
}

// The availability checks repair an older contacts table first, as the writes
// do, and fail on a file that cannot be repaired instead of answering.
TEST_F(ContactsTest, AvailabilityChecksRepairTheTableFirst)
{
    const struct {
        const char* what;
        std::function<bool()> check;
    } cases[] = {
        {"user name", [this] { return ds().contacts().isUsernameAvailable(QStringLiteral("sami"), std::nullopt); }},
        {"phone", [this] { return ds().contacts().isPhoneNumberAvailable(QStringLiteral("+961 1"), std::nullopt); }},
    };
    for (const auto& k : cases) {
        db->connection().exec("DROP INDEX IF EXISTS idx_contacts_remote_id; ALTER TABLE contacts DROP COLUMN remote_id");
        EXPECT_TRUE(k.check()) << k.what;
        EXPECT_TRUE(db->connection().queryValue("SELECT count(*) FROM pragma_table_info('contacts') "
                                                "WHERE name = 'remote_id'")->integer() == 1)
            << k.what;
    }
}

TEST_F(ContactsTest, UnchangedUpdateWritesNothingAndKeepsTheGroup)
{
    db->connection().exec("INSERT INTO \"groups\" (name) VALUES ('VIP')");
    Contact c;
    c.name = QStringLiteral("Lina");
    c.groupId = 1;
    c.id = ds().contacts().addContact(c);
    db->connection().exec("UPDATE contacts SET is_pushed = 1");
    triggers.tables.clear();

    Contact loaded = *ds().contacts().loadContact(*c.id);
    loaded.name = QStringLiteral("  Lina ");
    ds().contacts().updateContact(loaded);
    EXPECT_EQ(scalar("SELECT is_pushed FROM contacts"), 1);
    EXPECT_TRUE(triggers.tables.isEmpty());

    loaded.email = QStringLiteral("lina@example.com");
    ds().contacts().updateContact(loaded);
    EXPECT_EQ(scalar("SELECT is_pushed FROM contacts"), 0);
    EXPECT_EQ(scalar("SELECT group_id FROM contacts"), 1);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("contacts")));
}

TEST_F(ContactsTest, TheCustomerAndVendorFlagsOfTheFormAreStored)
{
    Contact c;
    c.name = QStringLiteral("Dairy Co");
    c.isVendor = true;
    c.id = ds().contacts().addContact(c);
    EXPECT_TRUE(ds().contacts().loadContact(*c.id)->isVendor);
    EXPECT_FALSE(ds().contacts().loadContact(*c.id)->isCustomer);

    const struct {
        bool customer;
        bool vendor;
    } edits[] = {{true, true}, {true, false}, {false, false}};
    for (const auto& edit : edits) {
        db->connection().exec("UPDATE contacts SET is_pushed = 1");
        triggers.tables.clear();
        Contact loaded = *ds().contacts().loadContact(*c.id);
        loaded.isCustomer = edit.customer;  // only a flag changes
        loaded.isVendor = edit.vendor;
        ds().contacts().updateContact(loaded);
        const Contact stored = *ds().contacts().loadContact(*c.id);
        EXPECT_EQ(stored.isCustomer, edit.customer);
        EXPECT_EQ(stored.isVendor, edit.vendor);
        EXPECT_EQ(scalar("SELECT is_pushed FROM contacts"), 0);
        EXPECT_TRUE(triggers.tables.contains(QStringLiteral("contacts")));
    }
}

TEST_F(ContactsTest, WalkInCustomerIsFoundInAnyCaseAndCannotBeDeleted)
{
    Contact shouting;
    shouting.name = QStringLiteral("WALK-IN CUSTOMER");
    shouting.id = ds().contacts().addContact(shouting);
    const Contact walkIn = ds().contacts().getOrCreateWalkInCustomer();
    EXPECT_EQ(walkIn.id, shouting.id);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts"), 1);
    try {
        ds().contacts().softDeleteContact(*walkIn.id);
        FAIL() << "the walk-in customer was deleted";
    } catch (const BusinessRuleError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The walk-in customer cannot be deleted"));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts WHERE deleted_at IS NULL"), 1);

    db->connection().exec("DELETE FROM contacts");
    const Contact created = ds().contacts().getOrCreateWalkInCustomer();
    EXPECT_EQ(created.name, QStringLiteral("Walk-in Customer"));
    EXPECT_EQ(ds().contacts().getOrCreateWalkInCustomer().id, created.id);
    EXPECT_EQ(scalar("SELECT is_customer FROM contacts"), 1);
}

TEST_F(ContactsTest, DeleteAndRestoreMarkTheRowAndAskForSync)
{
    const Contact c = customer();
    db->connection().exec("UPDATE contacts SET is_pushed = 1");
    triggers.tables.clear();
    ds().contacts().softDeleteContact(*c.id);
    EXPECT_EQ(scalar("SELECT is_pushed FROM contacts"), 0);
    EXPECT_EQ(ds().contacts().loadDeletedContacts().size(), 1u);
    EXPECT_TRUE(ds().contacts().loadContacts().empty());
    ds().contacts().restoreContact(*c.id);
    EXPECT_EQ(ds().contacts().loadContacts().size(), 1u);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("contacts")));
}

TEST_F(ContactsTest, BalanceSumsOpenRemaindersOfLiveDocuments)
{
    const QString id = *customer().id;
    addDocument(id, "posOrder", 100, 100, "paid");
    addDocument(id, "posOrder", 50, 20, "partiallyPaid");
    addDocument(id, "creditNote", 10, 0, "unpaid");
    EXPECT_DOUBLE_EQ(ds().contacts().getContactBalance(id), 20);

    addDocument(id, "salesOrder", 0.005, 0, "unpaid");         // too small to count
    addDocument(id, "salesOrder_CANCELLED", 40, 0, "unpaid");  // cancelled
    addDocument(id, "quotation", 40, 0, "unpaid");
    addDocument(id, "posOrder", 70, 0, "unpaid", "USD", 1, true);  // deleted
    EXPECT_DOUBLE_EQ(ds().contacts().getContactBalance(id), 20);

    addDocument(id, "salesReturn", -30, 0, "unpaid");
    EXPECT_DOUBLE_EQ(ds().contacts().getContactBalance(id), -10);
    addDocument(id, "salesOrder", 0.02, 0, "unpaid");
    EXPECT_NEAR(ds().contacts().getContactBalance(id), -9.98, 1e-9);
    EXPECT_EQ(ds().contacts().getContactOrderCount(id), 8);  // the deleted one is not counted
}

// The side panel's "Orders" figure counts what the contact's list shows: a
// deleted document once made a contact with nothing left read "1" and open an
// empty list instead of "No orders for this contact".
TEST_F(ContactsTest, OrderCountLeavesOutDeletedDocuments)
{
    const QString id = *customer().id;
    addDocument(id, "posOrder", 70, 0, "unpaid", "USD", 1, true);
    EXPECT_EQ(ds().contacts().getContactOrderCount(id), 0);
    addDocument(id, "salesOrder_CANCELLED", 40, 0, "unpaid");
    addDocument(id, "quotation", 40, 0, "unpaid");
    EXPECT_EQ(ds().contacts().getContactOrderCount(id), 2);
}

// The return of a part-paid order's last units gives back what was paid and
// is stored as paid, the rest of it settling what was still owed on that
// order: read as settled, the order's open rest stayed in the balance. Of a
// fully paid order, the rest of the last return is rounding, owed to nobody.
TEST_F(ContactsTest, AReturnThatSettledAPartPaidOrderLeavesNothingOwed)
{
    const QString id = *customer().id;
    const auto returnOf = [&](double total, double givenBack) {
        const qint64 original = db->connection().lastInsertRowId();
        addDocument(id, "salesReturn", total, givenBack, "paid");
        db->connection().execute("UPDATE invoices SET original_invoice_id = ? WHERE id = ?",
                                 {original, db->connection().lastInsertRowId()});
    };
    addDocument(id, "posOrder", 22, 10, "partiallyPaid");
    returnOf(22, 10);
    EXPECT_NEAR(ds().contacts().getContactBalance(id), 0, 1e-9);
    addDocument(id, "posOrder", 15, 15, "paid");
    returnOf(15.02, 15);  // returned unit by unit, the parts' rounding a cent or two over
    EXPECT_NEAR(ds().contacts().getContactBalance(id), 0, 1e-9);
    addDocument(id, "posOrder", 40, 0, "unpaid");
    EXPECT_NEAR(ds().contacts().getContactBalance(id), 40, 1e-9);
}

TEST_F(ContactsTest, BalanceConvertsEachDocumentWithItsOwnCurrency)
{
    const QString id = *customer().id;
    addDocument(id, "posOrder", 20, 0, "unpaid");                             // $20
    addDocument(id, "posOrder", 895000, 0, "unpaid", "LBP", 89500);           // $10
    addDocument(id, "purchaseOrder", 450000, 0, "unpaid", "LBP", 90000);      // -$5
    EXPECT_NEAR(ds().contacts().getContactBalance(id), 25, 1e-9);
}

// A vendor's credit note on a purchase lowers what is owed to the vendor (as a
// purchase return does); one on a sale is owed to the customer. Before, both
// counted against the contact, so the vendor's credit raised the debt.
TEST_F(ContactsTest, AVendorsCreditNoteLowersWhatIsOwedToTheVendor)
{
    const QString id = *customer().id;
    const auto last = [this] { return db->connection().lastInsertRowId(); };
    addDocument(id, "purchaseOrder", 400, 0, "unpaid");
    const qint64 purchase = last();
    addDocument(id, "creditNote", 40, 0, "unpaid");
    db->connection().execute("UPDATE invoices SET original_invoice_id = ? WHERE id = ?", {purchase, last()});
    EXPECT_DOUBLE_EQ(ds().contacts().getContactBalance(id), -360);
    addDocument(id, "posOrder", 100, 0, "unpaid");
    const qint64 sale = last();
    addDocument(id, "creditNote", 30, 0, "unpaid");
    db->connection().execute("UPDATE invoices SET original_invoice_id = ? WHERE id = ?", {sale, last()});
    EXPECT_DOUBLE_EQ(ds().contacts().getContactBalance(id), -360 + 100 - 30);
}

TEST_F(ContactsTest, UnclosedTasksOfAContact)
{
    const QString id = *customer().id;
    db->connection().exec("INSERT INTO tasks (title, description, task_date_time, color, is_completed, is_cancelled, "
                          "deleted_at) VALUES ('open', '', 0, 1, 0, 0, NULL), ('done', '', 0, 1, 1, 0, NULL), "
                          "('gone', '', 0, 1, 0, 0, 5)");
    for (int task = 1; task <= 3; ++task) {
        db->connection().execute("INSERT INTO task_contacts (task_id, contact_id) VALUES (?, ?)", {task, id});
    }
    const auto tasks = ds().contacts().getContactUnclosedTasks(id);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks.front().title, QStringLiteral("open"));
    EXPECT_EQ(ds().contacts().getContactUnclosedTaskCount(id), 1);
}

// A form saves what it changed over the row as stored now: a group move and
// an address stored since the form opened survive a save of the phone alone,
// and the contact handed back is the stored one.
TEST_F(ContactsTest, AnEditFromAnOlderFormKeepsWhatChangedMeanwhile)
{
    db->connection().exec("INSERT INTO \"groups\" (id, name) VALUES (7, 'Morning')");
    const Contact opened = *ds().contacts().loadContact(*customer().id);
    Contact meanwhile = opened;
    meanwhile.groupId = 7;
    meanwhile.address = QStringLiteral("Hamra St");
    ds().contacts().updateContact(meanwhile);

    Contact edited = opened;
    edited.phoneNumber = QStringLiteral("+961 70123456");
    const Contact saved = ds().contacts().updateContactEdit(opened, edited);
    const Contact reread = *ds().contacts().loadContact(*opened.id);
    EXPECT_EQ(reread.groupId, 7);
    EXPECT_EQ(reread.address, QStringLiteral("Hamra St"));
    EXPECT_EQ(reread.phoneNumber, QStringLiteral("+961 70123456"));
    EXPECT_EQ(saved.groupId, 7);
    EXPECT_EQ(saved.address, QStringLiteral("Hamra St"));

    // A field the form did change wins, also over a change made meanwhile.
    edited = opened;
    edited.address = QStringLiteral("Verdun");
    edited.groupId = std::nullopt;
    (void)ds().contacts().updateContactEdit(opened, edited);
    EXPECT_EQ(ds().contacts().loadContact(*opened.id)->address, QStringLiteral("Verdun"));
    EXPECT_EQ(ds().contacts().loadContact(*opened.id)->groupId, 7) << "the form never had a group to take away";
}
