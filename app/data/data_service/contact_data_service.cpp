/*
 * Reads and writes contacts, and works out what hangs on them: orders, open balance and unclosed
 * tasks. Writes first ensure the table's columns, then check that username and phone number are
 * free, and mark the row unpushed so that it is synced. Deleting only marks a row, and such rows
 * still count in the uniqueness checks. The two operations that decide from a stored row what to
 * write, merging an edit and finding or creating the walk-in customer, do so in an immediate
 * transaction.
 */
#include "app/data/data_service/contact_data_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/document_reader.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/queries/contact_queries.h"
#include "app/data/queries/planning_queries.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"
#include "app/models/money_settings.h"
#include "app/models/order_type.h"
#include "app/models/return_credit_cap.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/planning_tables.h"
#include "app/data/tables/sales_tables.h"

#include <QSet>
#include <QUuid>

#include <cmath>

namespace orvo {

namespace {

// Makes a null column and an empty text compare as equal, so a form that turns "no value" into ""
// does not count as a change.
QString orEmpty(const std::optional<QString>& v)
{
    return v.value_or(QString());
}

// Whether the editable fields of the stored row and the model differ.
bool differs(const db::Contact& row, const Contact& c)
{
    // Spaces around the name are ignored, so an edit that only adds or removes them is not
    // written.
    if (row.name.trimmed() != c.name.trimmed()) return true;
    if (orEmpty(row.username) != orEmpty(c.username) || orEmpty(row.phoneNumber) != orEmpty(c.phoneNumber) ||
        orEmpty(row.address) != orEmpty(c.address) || orEmpty(row.businessType) != orEmpty(c.businessType) ||
        orEmpty(row.email) != orEmpty(c.email) || orEmpty(row.company) != orEmpty(c.company) ||
        orEmpty(row.position) != orEmpty(c.position)) {
        return true;
    }
    if (row.type != c.type) return true;
    if (row.isCustomer != c.isCustomer || row.isVendor != c.isVendor) return true;
    // Presence is compared first; the next line may then read `c.image` whenever the row has an
    // avatar.
    if (row.avatar.has_value() != c.image.has_value()) return true;
    if (row.avatar && *row.avatar != *c.image) return true;
    // No group is compared as -1, so a missing group on both sides is equal.
    return row.groupId.value_or(-1) != c.groupId.value_or(-1);
}

// Every write built here carries a new update time and is unpushed. The id is left to the callers:
// addContact may create one, updateContact requires it.
db::ContactsCompanion editableColumns(const Contact& c)
{
    db::ContactsCompanion row;
    row.name = c.name;
    row.username = c.username;
    row.phoneNumber = c.phoneNumber;
    row.address = c.address;
    row.type = c.type;
    row.businessType = c.businessType;
    row.email = c.email;
    row.company = c.company;
    row.position = c.position;
    row.avatar = c.image;
    row.groupId = c.groupId;
    row.isCustomer = c.isCustomer;
    row.isVendor = c.isVendor;
    row.updatedAt = sql::DateTime::currentDateTime();
    row.isPushed = false;
    return row;
}

}  // namespace

// `operation` is appended to the log text as it is, hence the leading space in the callers'
// strings. The error is thrown on: writes and availability checks stop there, while the list loads
// catch it and try to read anyway.
void ContactDataService::ensureSchema(const char* operation) const
{
    try {
        db_.ensureContactsTableSchema();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to ensure contacts table schema") + QString::fromLatin1(operation), error);
        throw;
    }
}

std::optional<Contact> ContactDataService::loadContact(const QString& id) const
{
    try {
        // A missing row and a failed read both end as nullopt. Deleted contacts are found too,
        // since the lookup is by key alone.
        if (const auto row = db_.contacts().findByKey(id)) return convert::contact(*row);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::vector<Contact> ContactDataService::loadContacts() const
{
    try {
        // The failure is already logged by ensureSchema. The select below is not guarded, so an
        // error there does reach the caller.
        ensureSchema("");
    } catch (const std::exception&) {
    }
    std::vector<Contact> result;
    for (const auto& row : db_.contacts().select(QStringLiteral("WHERE deleted_at IS NULL"))) {
        result.push_back(convert::contact(row));
    }
    return result;
}

std::vector<Contact> ContactDataService::loadDeletedContacts() const
{
    try {
        ensureSchema("");
    } catch (const std::exception&) {
    }
    const auto rows = ContactQueries(db_).getAllContacts();
    AppLogger::i(QStringLiteral("loadDeletedContacts: total DB contacts = %1").arg(rows.size()));
    std::vector<Contact> result;
    for (const auto& row : rows) {
        // getAllContacts returns live and deleted rows alike; only those with a deletion time are
        // kept.
        if (!row.deletedAt) continue;
        AppLogger::i(QStringLiteral("Found deleted contact: ") + row.name);
        result.push_back(convert::contact(row));
    }
    AppLogger::i(QStringLiteral("loadDeletedContacts: found %1 deleted").arg(result.size()));
    return result;
}

bool ContactDataService::isUsernameAvailable(const QString& username,
                                             const std::optional<QString>& excludeContactId) const
{
    ensureSchema(" during isUsernameAvailable");
    // Usernames are compared without regard to letter case; phone numbers below must match
    // exactly, so "555 1" and "5551" count as different.
    return noOtherContact("lower(username) = lower(?)", username, excludeContactId);
}

bool ContactDataService::isPhoneNumberAvailable(const QString& phoneNumber,
                                                const std::optional<QString>& excludeContactId) const
{
    ensureSchema(" during isPhoneNumberAvailable");
    return noOtherContact("phone_number = ?", phoneNumber, excludeContactId);
}

// `match` is pasted into the statement, so it must be a constant of this class with exactly one
// placeholder, which `value` fills. A null `excludeContactId` makes the IS NULL test true and
// excludes nobody. Deleted contacts are not filtered out, so they keep their username and phone
// number reserved.
bool ContactDataService::noOtherContact(const char* match, const QString& value,
                                        const std::optional<QString>& excludeContactId) const
{
    const std::string sql =
        std::string("SELECT id FROM contacts WHERE ") + match + " AND (? IS NULL OR id != ?) LIMIT 1";
    return !db_.connection().queryValue(sql, {value, excludeContactId, excludeContactId}).has_value();
}

void ContactDataService::checkUnique(const Contact& contact, const std::optional<QString>& excludeId) const
{
    // Null and empty values are skipped, so any number of contacts may go without a username or
    // phone number.
    if (contact.username && !contact.username->isEmpty() && !isUsernameAvailable(*contact.username, excludeId)) {
        throw BusinessRuleError(
            QStringLiteral("Username \"%1\" is already used by another contact").arg(*contact.username));
    }
    if (contact.phoneNumber && !contact.phoneNumber->isEmpty() &&
        !isPhoneNumberAvailable(*contact.phoneNumber, excludeId)) {
        throw BusinessRuleError(
            QStringLiteral("Phone number \"%1\" is already used by another contact").arg(*contact.phoneNumber));
    }
}

QString ContactDataService::addContact(const Contact& contact)
{
    ensureSchema(" during addContact");
    checkUnique(contact, std::nullopt);
    db::ContactsCompanion row = editableColumns(contact);
    // An id the caller already chose is kept; otherwise a new UUID is made.
    row.id = contact.id.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString id = ContactQueries(db_).addContact(row);
    return id;
}

void ContactDataService::updateContact(const Contact& contact)
{
    if (!contact.id) throw BusinessRuleError(QStringLiteral("Contact ID is required for update"));
    ensureSchema(" during updateContact");
    // The contact's own id is excluded, or saving it with an unchanged username would clash with
    // itself.
    checkUnique(contact, contact.id);
    const auto stored = db_.contacts().findByKey(*contact.id);
    // An unchanged contact is not written, which keeps its update time and push flag and so causes
    // no needless sync.
    if (stored && !differs(*stored, contact)) return;
    db::ContactsCompanion row = editableColumns(contact);
    row.id = *contact.id;
    db_.contacts().updateByKey(row);
}

// Merges three versions: `original` as the form loaded it, `edited` as the user left it, and the
// stored row. If the user changes the phone number while a sync changes the email, both changes
// survive. If both changed the same field, the user's value wins.
Contact ContactDataService::updateContactEdit(const Contact& original, const Contact& edited)
{
    if (!edited.id) throw BusinessRuleError(QStringLiteral("Contact ID is required for update"));
    // Immediate mode takes the write lock before the row is read, so no other connection can
    // change it between the read and the update.
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    const auto stored = db_.contacts().findByKey(*edited.id);
    if (!stored) {
        updateContact(edited);
        tx.commit();
        return edited;
    }
    Contact merged = convert::contact(*stored);
    // Compares with `original`, not with the stored row: a field the user left alone must not put
    // its old value back over a newer stored one. An editable field added to Contact needs its own
    // `take` line, or edits to it are lost here.
    const auto take = [&](auto member) {
        if (edited.*member != original.*member) merged.*member = edited.*member;
    };
    take(&Contact::name);
    take(&Contact::username);
    take(&Contact::phoneNumber);
    take(&Contact::address);
    take(&Contact::type);
    take(&Contact::businessType);
    take(&Contact::email);
    take(&Contact::company);
    take(&Contact::position);
    take(&Contact::image);
    take(&Contact::groupId);
    take(&Contact::isCustomer);
    take(&Contact::isVendor);
    updateContact(merged);
    tx.commit();
    return merged;
}

void ContactDataService::softDeleteContact(const QString& id)
{
    ensureSchema(" during softDeleteContact");
    const auto stored = db_.contacts().findByKey(id);
    // The guard goes by name, so it covers any contact bearing the walk-in name, not one fixed id.
    if (stored && Contact::isWalkInName(stored->name)) {
        throw BusinessRuleError(QStringLiteral("The walk-in customer cannot be deleted"));
    }
    try {
        db_.contacts().updateByKey(convert::deletionMark<db::ContactsCompanion>(id, true));
        AppLogger::i(QStringLiteral("Soft deleted contact ") + id);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error soft deleting contact ") + id, error);
        throw;
    }
}

// No uniqueness check is needed against contacts added or edited here meanwhile: the deleted row
// kept its username and phone number reserved.
void ContactDataService::restoreContact(const QString& id)
{
    ensureSchema(" during restoreContact");
    try {
        db_.contacts().updateByKey(convert::deletionMark<db::ContactsCompanion>(id, false));
        AppLogger::i(QStringLiteral("Restored contact ") + id);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error restoring contact ") + id, error);
        throw;
    }
}

// Returns a short contact: id, name, type and the two role flags. The other fields stay at their
// defaults even when the stored row has more, so it is meant for reference, not for saving back.
Contact ContactDataService::getOrCreateWalkInCustomer()
{
    AppLogger::i(QStringLiteral("getOrCreateWalkInCustomer called"));
    // The search and the insert share one write lock; otherwise two connections could both find
    // nothing and each create a walk-in customer.
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    const auto rows = ContactQueries(db_).getAllContacts();
    AppLogger::i(QStringLiteral("Searching %1 contacts for the walk-in customer").arg(rows.size()));
    Contact walkIn;
    walkIn.type = QStringLiteral("individual");
    for (const auto& row : rows) {
        // The first match is taken, deleted or not, so a walk-in row marked deleted is reused
        // instead of gaining a twin.
        if (Contact::isWalkInName(row.name)) {
            AppLogger::i(QStringLiteral("Found walk-in customer: ") + row.id);
            walkIn.id = row.id;
            walkIn.name = row.name;
            walkIn.isCustomer = row.isCustomer;
            walkIn.isVendor = row.isVendor;
            tx.commit();
            return walkIn;
        }
    }
    AppLogger::w(QStringLiteral("Walk-in customer not found, creating one"));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        auto row = db::ContactsCompanion::insert(id, QString::fromLatin1(Contact::kWalkInName));
        const sql::DateTime now = sql::DateTime::currentDateTime();
        row.createdAt = now;
        row.updatedAt = now;
        row.isPushed = false;
        row.isCustomer = true;
        db_.contacts().insert(row);
        tx.commit();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating walk-in customer"), error);
        throw;
    }
    AppLogger::i(QStringLiteral("Created walk-in customer: ") + id);
    walkIn.id = id;
    walkIn.name = QString::fromLatin1(Contact::kWalkInName);
    walkIn.isCustomer = true;
    return walkIn;
}

QString ContactDataService::customerIdForPulledDocument(const std::optional<QString>& remoteCustomerId)
{
    // An id of blanks counts as missing. Any other id is returned as it came, without checking
    // that such a contact exists.
    if (remoteCustomerId && !remoteCustomerId->trimmed().isEmpty()) return *remoteCustomerId;
    return getOrCreateWalkInCustomer().id.value();
}

std::vector<Invoice> ContactDataService::getContactOrders(const QString& contactId) const
{
    return DocumentReader(db_).loadInvoicesOfCustomer(contactId);
}

qint64 ContactDataService::getContactOrderCount(const QString& contactId) const
{
    // The documents the contact's list shows: a deleted one is no longer listed.
    const auto value = db_.connection().queryValue(
        "SELECT COUNT(*) FROM invoices WHERE customer_id = ? AND deleted_at IS NULL", {contactId});
    return value ? value->integer() : 0;
}

// Positive means the contact owes the business, negative the reverse, in US dollars. For dollar
// documents, an invoice of 100 with 40 paid adds 60 and an unpaid purchase order of 50 takes off
// 50, leaving 10.
double ContactDataService::getContactBalance(const QString& contactId) const
{
    double balance = 0.0;
    const auto rows =
        db_.invoices().select(QStringLiteral("WHERE customer_id = ? AND deleted_at IS NULL"), {contactId});
    // A vendor's credit note on a purchase lowers what is owed to the vendor,
    // as a purchase return does; its purchase is this contact's too.
    QSet<qint64> purchases;
    // Filled from all documents before any rest is asked for: the select has no order, so a return
    // or credit note may come before the document it refers to.
    ReturnCreditCap returns;
    for (const auto& row : rows) {
        if (row.orderType == QLatin1String("purchaseOrder") || row.orderType.startsWith(QLatin1String("purchaseOrder_")))
            purchases.insert(row.id);
        returns.addDocument(row.id, row.paymentStatus == QLatin1String("paid"), row.total, row.amountPaid);
    }
    for (const auto& row : rows) {
        const QString& t = row.orderType;
        const bool refund = isRefundKind(parseStoredOrderType(t));
        const bool paid = row.paymentStatus == QLatin1String("paid");
        // Cancelled documents and quotations carry no debt, and a paid sale or purchase has
        // nothing open. A paid refund is not skipped here; creditedRest decides what it still
        // counts for.
        if (isCancelledOrderText(t) || t == QLatin1String("quotation") || t.startsWith(QLatin1String("quotation_")) ||
            (!refund && paid)) {
            continue;
        }
        const double open = refund ? returns.creditedRest(paid, row.total, row.amountPaid, row.originalInvoiceId)
                                   : row.total - row.amountPaid;
        // Rests of up to 0.01 either way are treated as rounding. The test is made in the
        // document's own currency, before conversion.
        if (std::abs(open) <= 0.01) continue;
        const double usd = MoneySettings::storedAmountToUsd(row.historicalMainCurrency, open, row.historicalExchangeRate);
        // These kinds lower the balance. A credit note does so unless its original is among this
        // contact's purchases; then it is added, like a purchase return, because it reduces the
        // debt to the vendor.
        const bool against = t == QLatin1String("purchaseOrder") || t.startsWith(QLatin1String("purchaseOrder_")) ||
                             t == QLatin1String("salesReturn") ||
                             (t == QLatin1String("creditNote") &&
                              !(row.originalInvoiceId && purchases.contains(*row.originalInvoiceId)));
        // The absolute value makes these kinds subtract whichever sign their amounts are stored
        // with.
        balance += against ? -std::abs(usd) : usd;
    }
    return balance;
}

std::vector<db::Task> ContactDataService::getContactUnclosedTasks(const QString& contactId) const
{
    PlanningQueries planning(db_);
    const auto links = planning.getContactTasks(contactId);
    std::vector<db::Task> result;
    // Without links the full task list is not read at all.
    if (links.empty()) return result;
    const auto tasks = planning.getAllTasks();
    for (const auto& link : links) {
        for (const auto& task : tasks) {
            // The result follows the order of the links. A link whose task is not in the list adds
            // nothing, and the search stops at the first task with the id.
            if (task.id != link.taskId) continue;
            if (!task.isCompleted && !task.isCancelled) result.push_back(task);
            break;
        }
    }
    return result;
}

qint64 ContactDataService::getContactUnclosedTaskCount(const QString& contactId) const
{
    // Counted from the same list, so the number always matches what getContactUnclosedTasks shows.
    return qint64(getContactUnclosedTasks(contactId).size());
}

}  // namespace orvo
