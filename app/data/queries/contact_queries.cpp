/*
 * Reads contacts whole or by group, and inserts new ones with their times filled in.
 */
#include "app/data/queries/contact_queries.h"
#include "app/data/tables/contacts_tables.h"

namespace orvo {

std::vector<db::Contact> ContactQueries::getAllContacts() const
{
    return db_.contacts().select();
}

std::vector<db::Contact> ContactQueries::getContactsByGroupId(qint64 groupId) const
{
    return db_.contacts().select(QStringLiteral("WHERE group_id = ?"), {groupId});
}

QString ContactQueries::addContact(db::ContactsCompanion companion)
{
    const sql::DateTime now = sql::DateTime::currentDateTime();
    if (!companion.createdAt.present()) companion.createdAt = now;
    if (!companion.updatedAt.present()) companion.updatedAt = now;
    const qint64 rowid = db_.contacts().insert(companion);
    // The insert answers SQLite's rowid while callers need the text id, so the id is read back
    // from the stored row, with the companion's own id as fallback.
    const auto id = db_.connection().queryValue("SELECT id FROM contacts WHERE rowid = ?", {rowid});
    return id ? id->text() : companion.id.value();
}

}  // namespace orvo
