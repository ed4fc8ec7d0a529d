// Contacts of the data service: the contact screens' reads and writes, the
// uniqueness of user names and phone numbers, the walk-in customer, and the
// per-contact documents, balance and open tasks. Stateless over the database
// it is given; used on that database's thread.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/models/contact.h"
#include "app/models/invoice.h"
#include "app/data/tables/planning_tables.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class ContactDataService {
public:
    explicit ContactDataService(AppDatabase& db) : db_(db) {}

    [[nodiscard]] std::optional<Contact> loadContact(const QString& id) const;
    [[nodiscard]] std::vector<Contact> loadContacts() const;
    [[nodiscard]] std::vector<Contact> loadDeletedContacts() const;
    // Throws BusinessRuleError when the user name or phone number is taken.
    QString addContact(const Contact& contact);
    void updateContact(const Contact& contact);
    // Saves a form's edit of `original`: only the fields the form changed are
    // written over the row as it is stored now, so what changed meanwhile (a
    // group move, a pulled edit) is kept. Returns the contact as stored.
    Contact updateContactEdit(const Contact& original, const Contact& edited);
    // Refuses the walk-in customer; marks the row for sync and asks for one.
    void softDeleteContact(const QString& id);
    void restoreContact(const QString& id);
    // Case-insensitive over every contact, deleted ones included.
    [[nodiscard]] bool isUsernameAvailable(const QString& username,
                                           const std::optional<QString>& excludeContactId = std::nullopt) const;
    // Exact text over every contact, deleted ones included.
    [[nodiscard]] bool isPhoneNumberAvailable(const QString& phoneNumber,
                                              const std::optional<QString>& excludeContactId = std::nullopt) const;
    // Found by name in any letter case, else created; search and insert are
    // one immediate transaction so two callers never make two.
    Contact getOrCreateWalkInCustomer();
    // The local customer of a document pulled from the server. The server
    // empties a document's customer when that contact is deleted there, while
    // a document here always has one: such a document is kept and becomes a
    // walk-in sale. A named customer is taken as it is.
    [[nodiscard]] QString customerIdForPulledDocument(const std::optional<QString>& remoteCustomerId);

    [[nodiscard]] std::vector<Invoice> getContactOrders(const QString& contactId) const;
    // Live documents only, cancelled ones and quotations included.
    [[nodiscard]] qint64 getContactOrderCount(const QString& contactId) const;
    // What the contact owes, in USD: each live document's open remainder is
    // converted with its own stored currency and rate before summing;
    // purchases, returns and credit notes count against it.
    [[nodiscard]] double getContactBalance(const QString& contactId) const;
    [[nodiscard]] std::vector<db::Task> getContactUnclosedTasks(const QString& contactId) const;
    [[nodiscard]] qint64 getContactUnclosedTaskCount(const QString& contactId) const;

private:
    void checkUnique(const Contact& contact, const std::optional<QString>& excludeId) const;
    void ensureSchema(const char* operation) const;
    // No contact but the excluded one has the value `match` (one placeholder) asks for.
    [[nodiscard]] bool noOtherContact(const char* match, const QString& value,
                                      const std::optional<QString>& excludeContactId) const;

    AppDatabase& db_;
};

}  // namespace orvo
