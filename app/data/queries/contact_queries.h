// Hand-written reads and writes of the `contacts` table.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/contacts_tables.h"

#include <QString>

#include <vector>

namespace orvo {

class ContactQueries {
public:
    explicit ContactQueries(db::AppDatabaseBase& db) : db_(db) {}

    // Every contact, soft-deleted ones included.
    [[nodiscard]] std::vector<db::Contact> getAllContacts() const;
    [[nodiscard]] std::vector<db::Contact> getContactsByGroupId(qint64 groupId) const;
    // Inserts the row, setting unset created/updated times to one reading of
    // now; answers the stored id.
    QString addContact(db::ContactsCompanion companion);

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
